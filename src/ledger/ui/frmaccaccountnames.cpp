/*
 * Builds the window where a ledger account is looked up by number, filled in and saved, with the
 * ids behind the visible boxes held as text in hidden line edits. Leaving the number box runs
 * lookupAccount(), which fills the form when the account is found. Leaving the type list runs
 * chooseType(), which turns the chosen name into the id handed to SaveAccount(). saveAccount()
 * gathers the box texts into an AccountForm, and once that is saved cancel() clears the form for
 * the next account.
 */
#include "ledger/ui/frmaccaccountnames.h"

#include "core/ui/figurebox.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/nextdocument.h"
#include "core/valueconv.h"
#include "ledger/accountnumbers.h"
#include "ledger/accounttypes.h"
#include "ledger/chartofaccounts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::ledger {

frmAccAccountNames::frmAccAccountNames(QWidget* parent)
    : FormWindow(QStringLiteral("frmAccAccountNames"), QStringLiteral("Account Names"), parent)
{
    setFixedSize(420, 250);
    label(QStringLiteral("Account No "), QStringLiteral("lblAccNo"))->setGeometry(8, 10, 100, 21);
    m_accNo = ui::namedEdit(this, QStringLiteral("txtAccNo"), 20);
    m_accNo->setGeometry(112, 10, 120, 21);
    label(QStringLiteral("Account Name "), QStringLiteral("lblAccName"))->setGeometry(8, 40, 100, 21);
    m_accName = ui::namedEdit(this, QStringLiteral("txtAccName"), 100);
    m_accName->setGeometry(112, 40, 296, 21);
    ui::limitToColumns(QStringLiteral("ACC_ACCOUNTNAMES"), {{m_accNo, "MAINACCOUNTNO"}, {m_accName, "ACCOUNTNAME"}});
    label(QStringLiteral("Account Type "), QStringLiteral("lblAccType"))->setGeometry(8, 70, 100, 21);
    m_accType = new QComboBox(this);
    m_accType->setObjectName(QStringLiteral("cboAccType"));
    m_accType->setGeometry(112, 70, 200, 23);
    m_cashBook = new QCheckBox(QStringLiteral("CashBook"), this);
    m_cashBook->setObjectName(QStringLiteral("chkCashBook"));
    m_cashBook->setGeometry(112, 100, 120, 21);
    m_openingLabel = label(QStringLiteral("Opening Bal "), QStringLiteral("lblOpeningBalance"));
    m_openingLabel->setGeometry(8, 130, 100, 21);
    m_opening = ui::namedEdit(this, QStringLiteral("txtOpeningBalance"), 100);
    m_opening->setGeometry(112, 130, 120, 21);
    ui::limitFigure(m_opening, Figure::Amount, QStringLiteral("Account Creation Error"), QStringLiteral("Opening Bal"));
    m_rateLabel = label(QStringLiteral(" Exch Rate "), QStringLiteral("lblTenderExchange"));
    m_rateLabel->setGeometry(8, 160, 100, 21);
    m_rate = ui::namedEdit(this, QStringLiteral("txtTenderExchange"));
    m_rate->setGeometry(112, 160, 120, 21);
    // The ids the window works on, kept beside the visible fields.
    m_accountId = ui::namedEdit(this, QStringLiteral("txtAccountID"));
    m_accTypeId = ui::namedEdit(this, QStringLiteral("txtAccTypeID"));
    m_contraCash = ui::namedEdit(this, QStringLiteral("txtContraCashAccount"));
    for (QLineEdit* hidden : {m_accountId, m_accTypeId, m_contraCash}) {
        hidden->setFocusPolicy(Qt::NoFocus);
        hidden->hide();
    }
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { saveAccount(); }, Qt::Key_F2},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 210, 110, 27, 4);
    const auto& b = m_commands->buttons();
    ui::tabOrder({m_accNo, m_accName, m_accType, m_cashBook, m_opening, b[0], b[1], b[2], m_rate});

    // toggled also fires when code changes the tick, so lookupAccount() and cancel() reach
    // cashBookChanged() through setChecked().
    on(m_cashBook, &QCheckBox::toggled, [this] { cashBookChanged(m_cashBook->isChecked()); });
    ui::onFocusOut(m_accNo, [this] { lookupAccount(); });
    // The id follows the list only when the list loses focus; setting the index from code leaves
    // m_accTypeId alone.
    ui::onFocusOut(m_accType, [this] { chooseType(); });

    m_rate->hide();
    m_rateLabel->hide();
    ui::runGuarded([this] {
        m_accType->addItems(accountTypeNames(db()));
        // Qt selects the first item added to an empty list, so the index is put back to -1 and no
        // type is preselected.
        m_accType->setCurrentIndex(-1);
        const auto control = cashControlAccount(db());
        // Without a control account the box holds "0" and a message is shown, but the window still
        // opens.
        m_contraCash->setText(control ? *control : QStringLiteral("0"));
        if (!control)
            msgBox(QStringLiteral("Cashbook settings not set properly"), QStringLiteral("Cashbook Error"), MsgIcon::Stop);
    });
}

void frmAccAccountNames::chooseType()
{
    // A text that matches no type, such as the empty one at index -1, leaves the id empty.
    m_accTypeId->setText(accountTypeIdByName(db(), m_accType->currentText()).value_or(QString()));
}

void frmAccAccountNames::cashBookChanged(bool ticked)
{
    // Either change of the tick discards a typed opening balance.
    m_opening->setText(QStringLiteral("0.00"));
    m_opening->setEnabled(ticked);
    m_opening->setVisible(ticked);
    m_openingLabel->setVisible(ticked);
    if (ticked) {
        m_opening->selectAll();
        // The rate is hidden below, yet saveAccount() still reads its text, so a newly ticked cash
        // book goes in with rate 1.
        m_rate->setText(QStringLiteral("1"));
    }
    m_rate->hide();
    m_rateLabel->hide();
}

void frmAccAccountNames::lookupAccount()
{
    QString mainNo, subNo, branch;
    if (!m_accNo->text().isEmpty()) SplitGLAccountNo(false, m_accNo->text(), mainNo, subNo, branch);
    const auto a = findAccount(db(), mainNo, subNo);
    // A number that is not found leaves the typed entries untouched.
    if (!a) return;
    m_accountId->setText(QString::number(a->id));
    m_accName->setText(a->name);
    m_accName->selectAll();
    m_accTypeId->setText(a->typeId);
    // A changed tick runs cashBookChanged() at once, which resets the opening balance and hides
    // the rate. The opening balance block below must therefore stay after this line, or its boxes
    // would be hidden again.
    m_cashBook->setChecked(a->cashBook);
    // An existing cash book cannot be unticked here; cancel() enables the box again.
    if (a->cashBook) m_cashBook->setEnabled(false);
    const int typeId = isNumeric(a->typeId) ? toInt16(a->typeId) : 0;
    const auto name = accountTypeName(db(), typeId);
    const int at = name ? m_accType->findText(*name) : -1;
    // With the name at index 2 the list shows 2; a name not found shows the first entry, and an
    // empty list stays at -1. m_accTypeId keeps the stored id until the list is left.
    m_accType->setCurrentIndex(at >= 0 ? at : (m_accType->count() ? 0 : -1));
    if (FindOpeningBalanceEntry(db(), a->id)) {
        m_opening->setText(QStringLiteral("0.00"));
        m_opening->setEnabled(true);
        m_opening->show();
        m_openingLabel->show();
        m_opening->selectAll();
        m_rate->setText(cashBookRate(db(), a->id).toString(6));
        m_rate->show();
        m_rateLabel->show();
    }
}

void frmAccAccountNames::saveAccount()
{
    AccountForm f;
    f.accountId = m_accountId->text();
    f.typeId = m_accTypeId->text();
    f.number = m_accNo->text();
    f.name = m_accName->text();
    f.cashBook = m_cashBook->isChecked();
    f.openingBalance = m_opening->text();
    f.rate = m_rate->text();
    const SaveOutcome out = SaveAccount(db(), f);
    // A refused save keeps all entries and moves the focus to the box named in the outcome; None
    // leaves the focus where it is.
    if (!out.saved) {
        switch (out.focus) {
        case SaveField::Type: m_accType->setFocus(); break;
        case SaveField::Number: m_accNo->setFocus(); break;
        case SaveField::Name: m_accName->setFocus(); break;
        case SaveField::None: break;
        }
        return;
    }
    // A posted opening balance is not offered again to the next account.
    if (out.journalId) m_opening->setText(QStringLiteral("0.00"));
    cancel();
    ui::nextDocument(m_accNo);
}

void frmAccAccountNames::cancel()
{
    m_accNo->clear();
    m_accName->clear();
    m_accountId->clear();
    m_accTypeId->clear();
    // Unticking resets and hides the opening balance and hides the rate through cashBookChanged(),
    // but only if the box was ticked, since an unchanged state sends no signal.
    m_cashBook->setChecked(false);
    m_cashBook->setEnabled(true);
    // The type is chosen for each account, as when the window opens.
    m_accType->setCurrentIndex(-1);
    // The id ends as "0" rather than empty, and stays so until lookupAccount() finds an account.
    m_accountId->setText(QStringLiteral("0"));
    m_accNo->setFocus();
}

}  // namespace qm::ledger
