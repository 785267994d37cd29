#include "customers/ui/frmloyaltyprefund.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/tenderuse.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/windowregistry.h"
#include "core/valueconv.h"
#include "customers/customers.h"
#include "customers/loyaltyfunding.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace qm::pos {

namespace {
const QString kZero = QStringLiteral("0.00");
const QString kFundingError = QStringLiteral("Loyalty Funding Error");

// An amount as shown or typed (group separators allowed); nothing when the
// text is no number.
std::optional<Money> amountIn(const QLineEdit* e) { return fmt::parseMoney(e->text().trimmed()); }

Rate rateIn(const QLineEdit* e)
{
    const auto r = Rate::parse(e->text().trimmed());
    return r ? *r : Rate(1);
}

void colour(QLineEdit* e, const QColor& text, bool buttonFace)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Text, text);
    if (buttonFace) p.setColor(QPalette::Base, p.color(QPalette::Button));
    e->setPalette(p);
}
}  // namespace

QLineEdit* frmLoyaltyPrefund::edit(const QString& caption, const QString& name, int row)
{
    QLineEdit* e = ui::namedEdit(this, name);
    ui::labelled(this, caption, QStringLiteral("lbl") + name.mid(3), e, 8, 12 + 30 * row, 100, 300);
    return e;
}

frmLoyaltyPrefund::frmLoyaltyPrefund(QWidget* parent)
    : FormWindow(QStringLiteral("frmLoyaltyPrefund"), QStringLiteral("Loyalty Points"), parent)
{
    setFixedSize(440, 340);
    txtCustomerName = edit(QStringLiteral(" Customer"), QStringLiteral("txtCustomerName"), 0);
    txtAddress = edit(QStringLiteral(" Address"), QStringLiteral("txtAddress"), 1);
    txtTransno = edit(QStringLiteral(" Trans No"), QStringLiteral("txtTransno"), 2);
    txtTransDate = edit(QStringLiteral(" Trans Date"), QStringLiteral("txtTransDate"), 3);
    txtTillOperator = edit(QStringLiteral(" Till Operator"), QStringLiteral("txtTillOperator"), 4);
    cmbTType = new QComboBox(this);
    cmbTType->setObjectName(QStringLiteral("cmbTType"));
    ui::labelled(this, QStringLiteral(" Tender"), QStringLiteral("lblTType"), cmbTType, 8, 12 + 30 * 5, 100, 300);
    txtChangeAmount = edit(QStringLiteral(" Change Amt"), QStringLiteral("txtChangeAmount"), 6);
    txtPrefundAmount = edit(QStringLiteral(" Prefund Amt"), QStringLiteral("txtPrefundAmount"), 7);
    txtPointsEarned = edit(QStringLiteral(" Points"), QStringLiteral("txtPointsEarned"), 8);
    for (QLineEdit* e : {txtCustomerName, txtAddress}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    txtTransDate->setEnabled(false);
    txtTillOperator->setEnabled(false);
    txtChangeAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    colour(txtChangeAmount, Qt::darkGreen, false);
    txtPrefundAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The points follow from the money and the rate; nobody types them.
    txtPointsEarned->setReadOnly(true);
    colour(txtPointsEarned, Qt::red, true);
    for (QLineEdit* e : {txtChangeAmount, txtPrefundAmount, txtPointsEarned}) e->setText(kZero);

    QLineEdit** hidden[] = {&txtCustomerID, &txtClientId, &txtTranType, &txtTenderTypeId, &txtTenderExchange};
    const char* hiddenNames[] = {"txtCustomerID", "txtClientId", "txtTranType", "txtTenderTypeId", "txtTenderExchange"};
    for (int i = 0; i < 5; ++i) {
        *hidden[i] = ui::namedEdit(this, QString::fromLatin1(hiddenNames[i]));
        (*hidden[i])->setVisible(false);
        (*hidden[i])->setFocusPolicy(Qt::NoFocus);
    }

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("Save (F2)"), QStringLiteral("cmdSave"), [this] { Save(); }, Qt::Key_F2},
                  ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { Cancel(); }, Qt::Key_F6}),
                  ui::abandoning({QStringLiteral("Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
              });
    m_commands->place(8, 290, 120, 30, 6);
    const auto& b = m_commands->buttons();
    ui::tabOrder({txtTransno, cmbTType, txtChangeAmount, txtPrefundAmount, b[0], b[2], txtPointsEarned, b[1]});

    // Enter in Trans No looks the sale up once the box has taken its number:
    // a scan there is refused in the box's words.
    ui::limitFigure(txtTransno, Figure::DocumentNo, kFundingError, QStringLiteral("Trans No"));
    ui::onCommandKey(txtTransno, Qt::Key_Return, [this] { transNoEntered(); });
    // Leaving a box works its value out, not a window going away.
    ui::onFocusOut(cmbTType, [this] {
        if (isVisible()) tenderChosen();
    });
    ui::onFocusIn(txtChangeAmount, [this] { changeEntered(); });
    // An amount put back as the operator moves on (a change that is no
    // number or above the sale's, a prefund that is no number) stops a
    // command given from its box, as typed: the points the save takes are
    // worked out of the amount left.
    ui::onLeaving(txtChangeAmount, [this] {
        if (!isVisible()) return ui::Leave::Taken;
        if (const auto why = changeRefusal(txtChangeAmount->text(), m_changeWhenEntered)) {
            const QString lowered = fmt::money(loweredChange(txtChangeAmount->text(), m_changeWhenEntered));
            const ui::Leave answer = ui::putBack(txtChangeAmount, lowered, [why] { msgBox(*why, kFundingError, MsgIcon::Warning); });
            if (answer == ui::Leave::Refused) return answer;
        }
        changeLeft();
        return ui::Leave::Taken;
    });
    // A scan in an amount box is none.
    ui::limitFigure(txtChangeAmount, Figure::Amount, kFundingError, QStringLiteral("Change Amt"));
    ui::limitFigure(txtPrefundAmount, Figure::Amount, kFundingError, QStringLiteral("Prefund Amt"));
    ui::onFocusIn(txtPrefundAmount, [this] { prefundEntered(); });
    ui::onLeaving(txtPrefundAmount, [this] {
        if (!isVisible()) return ui::Leave::Taken;
        if (!amountIn(txtPrefundAmount)
            && ui::putBack(txtPrefundAmount, kZero, [] { msgBox(QStringLiteral("Prefund amount must be numeric"), kFundingError, MsgIcon::Warning); })
                   == ui::Leave::Refused)
            return ui::Leave::Refused;
        prefundLeft();
        return ui::Leave::Taken;
    });

    ui::runGuarded([this] {
        fillTillTenders();
        if (const auto t = loyaltyTranType(db())) txtTranType->setText(QString::number(*t));
    });
    txtTransno->setFocus();
}

void frmLoyaltyPrefund::takeInput(const FundingCustomer& c)
{
    txtCustomerID->setText(QString::number(c.customerId));
    txtClientId->setText(QString::number(c.clientId));
    txtCustomerName->setText(c.name);
    txtAddress->setText(c.address);
}

void frmLoyaltyPrefund::fillTillTenders()
{
    const QStringList names = tillTenderNames(db(), TenderUse::PointsFunding);
    if (names.isEmpty()) return;
    cmbTType->clear();
    cmbTType->addItems(names);
    cmbTType->setCurrentIndex(0);
}

void frmLoyaltyPrefund::fillSaleTenders(qint64 transNo)
{
    cmbTType->clear();
    const QStringList names = saleTenders(db(), transNo);
    if (names.isEmpty()) {
        cmbTType->setEnabled(false);
        return;
    }
    cmbTType->addItems(names);
    cmbTType->setCurrentIndex(0);
    cmbTType->setEnabled(true);
}

void frmLoyaltyPrefund::tenderChosen()
{
    if (cmbTType->currentText().isEmpty()) return;
    const NamedTender t = tenderByName(db(), cmbTType->currentText());
    txtTenderTypeId->setText(QString::number(t.id));
    txtTenderExchange->setText(t.rate.toString());
}

void frmLoyaltyPrefund::showPoints(Money amount) { txtPointsEarned->setText(fmt::money(pointsFor(amount, rateIn(txtTenderExchange)))); }

void frmLoyaltyPrefund::transNoEntered()
{
    if (isNumeric(txtTransno->text())) {
        const qint64 transNo = toInt32(txtTransno->text());
        const std::optional<SaleChange> sale = loadSaleChange(db(), transNo, recordIdOf(txtCustomerID->text()));
        if (!sale) {
            // A number that finds no change to fund is said so, and the keys
            // stay in Trans No: a code typed there (the next customer's, the
            // window left open after a funding) never moves on to the
            // amounts, where its Enter keys would fund what nobody paid.
            Cancel();
            msgBox(QStringLiteral("Transaction %1 has no change of this customer's left to fund").arg(transNo), kFundingError,
                   MsgIcon::Warning);
            return;
        }
        txtTransDate->setText(fmt::date(sale->date.date()));
        txtTillOperator->setText(sale->operatorName);
        txtChangeAmount->setEnabled(true);
        txtChangeAmount->setText(fmt::money(sale->change));
        txtChangeAmount->selectAll();
        txtTenderExchange->setText(sale->rate.toString());
        txtPrefundAmount->setText(kZero);
        txtPrefundAmount->setEnabled(false);
        showPoints(sale->change);
        fillSaleTenders(transNo);
    } else {
        // The prefund mode: the tender the money came in is chosen, not the
        // list's first put there for an Enter to carry on to a funding.
        txtTransno->clear();
        fillTillTenders();
        cmbTType->setCurrentIndex(-1);
        txtTenderTypeId->clear();
        txtChangeAmount->setText(kZero);
        txtChangeAmount->setEnabled(false);
    }
    focusNextChild();
}

void frmLoyaltyPrefund::changeEntered() { m_changeWhenEntered = txtChangeAmount->text(); }

void frmLoyaltyPrefund::changeLeft()
{
    const Money change = loweredChange(txtChangeAmount->text(), m_changeWhenEntered);
    txtChangeAmount->setText(fmt::money(change));
    showPoints(change);
}

void frmLoyaltyPrefund::prefundEntered()
{
    if (!amountIn(txtPrefundAmount)) txtPrefundAmount->setText(kZero);
    txtPrefundAmount->selectAll();
}

void frmLoyaltyPrefund::prefundLeft()
{
    const Money prefund = fundingAmount(txtPrefundAmount->text());
    txtPrefundAmount->setText(fmt::money(prefund));
    showPoints(prefund);
}

void frmLoyaltyPrefund::Save()
{
    // The tender the list shows is the one saved, chosen or not by leaving it.
    if (txtTenderTypeId->text().isEmpty()) tenderChosen();
    if (!amountIn(txtChangeAmount)) txtChangeAmount->setText(kZero);
    if (!amountIn(txtPrefundAmount)) txtPrefundAmount->setText(kZero);
    Funding f;
    f.customerId = recordIdOf(txtCustomerID->text());
    f.clientId = recordIdOf(txtClientId->text());
    f.saleTransNo = isNumeric(txtTransno->text()) ? toInt32(txtTransno->text()) : 0;
    if (isNumeric(txtTenderTypeId->text())) f.tenderId = toInt32(txtTenderTypeId->text());
    f.rate = rateIn(txtTenderExchange);
    f.change = fundingAmount(txtChangeAmount->text());
    f.prefund = fundingAmount(txtPrefundAmount->text());
    if (fundLoyaltyPoints(db(), f).outcome == FundingOutcome::Funded) Cancel();
}

void frmLoyaltyPrefund::Cancel()
{
    txtTransDate->clear();
    txtTillOperator->clear();
    for (QLineEdit* e : {txtChangeAmount, txtPrefundAmount, txtPointsEarned}) e->setText(kZero);
    cmbTType->setEnabled(true);
    txtPrefundAmount->setEnabled(true);
    txtChangeAmount->setEnabled(true);
    txtTransno->clear();
    txtTenderTypeId->clear();
    fillTillTenders();
    txtTransno->setFocus();
}

void frmLoyaltyPrefund::closeEvent(QCloseEvent* e)
{
    // Every closing tells the companion, whatever the settings.
    if (!startLoyaltyCompanion(3)) showStandardError(AppError::fileNotFound());
    FormWindow::closeEvent(e);
}

bool openLoyaltyFunding(const std::optional<PickedPerson>& customer)
{
    if (!customer) return false;
    FundingCustomer c;
    c.customerId = customer->id;
    c.clientId = customer->clientId;
    c.name = customer->fullName();
    c.address = customer->shortAddress();
    WindowRegistry::instance().openModal(kLoyaltyPrefund, c);
    return true;
}

}  // namespace qm::pos
