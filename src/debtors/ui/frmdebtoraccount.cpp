/*
 * Builds a one-page form for a debtor account and carries its values between the boxes and the
 * DEBTORS functions. Leaving the number box runs lookUpAccount(), which fills the form from the
 * stored record; leaving the class or tender box turns the name shown into a code kept in a hidden
 * box. save() gathers the boxes into a DebtorRecord, remove() works from the account number alone,
 * and both end in cancel(), which empties the form for the next account. The hidden boxes sit in
 * the same map as the visible ones, so edit() reaches both.
 */
#include "debtors/ui/frmdebtoraccount.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/keys.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "debtors/accountsearch.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::debtors {

namespace {
const QString kTitle = QStringLiteral("Debtors Error");
}

frmDebtorAccount::frmDebtorAccount(QWidget* parent)
    : FormWindow(QStringLiteral("frmDebtorAccount"), QStringLiteral("Debtor Accounts"), parent)
{
    // The size is fixed because each control below is placed by absolute coordinates.
    setFixedSize(556, 474);
    int row = 0;
    // One row of label and control, top to bottom.
    auto place = [&](QWidget* w, const char* caption) {
        // Rows are 26 pixels apart: the first stands at y = 8, the second at 34, and the fifteenth
        // and last at 8 + 14 * 26 = 372, clear of the buttons at 436.
        const int y = 8 + row++ * 26;
        // The label takes the control's name with its three-letter prefix exchanged, so txtSurname
        // gets lblSurname. The object name therefore has to be set before place() is called.
        if (caption) label(QString::fromLatin1(caption), QStringLiteral("lbl") + w->objectName().mid(3))->setGeometry(8, y, 100, 21);
        w->setGeometry(112, y, 260, 21);
    };
    auto addEdit = [&](const char* name, const char* caption, int limit) {
        auto* e = ui::namedEdit(this, QString::fromLatin1(name), limit);
        m_edits.insert(QString::fromLatin1(name), e);
        place(e, caption);
        return e;
    };
    auto addCombo = [&](const char* name, const char* caption, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        // Without NoInsert, Enter on a typed title would add it to the list.
        if (editable) c->setInsertPolicy(QComboBox::NoInsert);
        place(c, caption);
        return c;
    };
    addEdit("txtAccountNo", "Account No ", 8);
    m_class = addCombo("cboClass", "Class Code ", false);
    addEdit("txtSurname", "Surname ", 20);
    addEdit("txtName", "First Name ", 20);
    addEdit("txtIDNO", "National ID ", 15);
    m_title = addCombo("cboTitle", "Title ", true);
    addEdit("txtStreet", "Street ", 25);
    addEdit("txtArea", "Area ", 25);
    addEdit("txtCity", "City ", 25);
    addEdit("txtTelNo", "Telephone ", 20);
    addEdit("txtEmail", "Email ", 50);
    addEdit("txtCreditLimit", "Buying Power ", 0);
    m_onHold = new QCheckBox(QStringLiteral("      Blocked"), this);
    m_onHold->setObjectName(QStringLiteral("cheOnHold"));
    place(m_onHold, nullptr);
    addEdit("txtLinkAccNo", "Link Acc No ", 50);
    m_tender = addCombo("cmbTType", "Acc Currency ", false);
    // Hidden values beside the visible fields.
    for (const char* hidden : {"txtAccountID", "txtClassCode", "txtCurrencyId", "txtMainAccount", "txtGLAccountTypeId"}) {
        // These go straight into the map and not through place(), so they use up no row of the
        // layout.
        m_edits.insert(QString::fromLatin1(hidden), ui::hiddenEdit(this, QString::fromLatin1(hidden)));
    }
    // 0 stands for "no stored account", the same value lookUpAccount() writes when a number is not
    // found.
    edit("txtAccountID")->setText(QStringLiteral("0"));
    ui::limitToColumns(QStringLiteral("DEBTORS"),
                       {{edit("txtAccountNo"), "ACCOUNTNO"}, {edit("txtSurname"), "SURNAME"}, {edit("txtName"), "FIRSTNAME"},
                        {edit("txtIDNO"), "IDNO"}, {m_title->lineEdit(), "TITLE"}, {edit("txtStreet"), "STREET"}, {edit("txtArea"), "AREA"},
                        {edit("txtCity"), "CITY"}, {edit("txtTelNo"), "TEL"}, {edit("txtEmail"), "EMAIL"}, {edit("txtLinkAccNo"), "LINKACCOUNTNO"}});
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
        {QStringLiteral("&Search (F5)"), QStringLiteral("cmdSearch"), [this] { search(); }, Qt::Key_F5},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
        {QStringLiteral("&Delete (F8)"), QStringLiteral("cmdDelete"), [this] { remove(); }, Qt::Key_F8},
    });
    m_commands->place(8, 436, 100, 28, 8);

    ui::onFocusOut(edit("txtAccountNo"), [this] { lookUpAccount(); });
    ui::onFocusOut(m_class, [this] { lookUpClass(); });
    ui::onFocusOut(m_tender, [this] { lookUpTender(); });
    // Unlike the look-ups above, this handler gives a verdict: Refused when the text does not
    // parse as money.
    ui::onLeaving(edit("txtCreditLimit"), [this] { return checkBuyingPower() ? ui::Leave::Taken : ui::Leave::Refused; });
    ui::limitFigure(edit("txtCreditLimit"), Figure::Amount, kTitle, QStringLiteral("Buying Power"));
    installHelpKey(this, QStringLiteral("Debtors"));
    // This comes last because loadLists() writes to the combos and boxes created above; edit()
    // would return null for a box not yet in the map.
    ui::runGuarded([this] { loadLists(); });
}

// Fills the combos and reads the ledger setup that save() later hands to saveDebtor(). Each combo
// is cleared before it is filled, so calling this again does not double the entries.
void frmDebtorAccount::loadLists()
{
    m_title->clear();
    m_title->addItems({QStringLiteral("Mr"), QStringLiteral("Mrs"), QStringLiteral("Miss"), QStringLiteral("Ms"), QStringLiteral("Dr")});
    m_title->setCurrentIndex(0);
    edit("txtCreditLimit")->setText(QStringLiteral("0"));
    edit("txtCreditLimit")->selectAll();
    DbConnection& c = db();
    m_class->clear();
    m_class->addItems(classNames(c));
    m_setup = readDebtorLedgerSetup(c);
    edit("txtMainAccount")->setText(m_setup.mainAccount);
    edit("txtGLAccountTypeId")->setText(QString::number(m_setup.accountTypeId));
    m_tender->clear();
    const QStringList tenders = tillTenderNames(c);
    m_tender->addItems(tenders);
    // A preset only: once tenders are listed the combo shows the first of them, and lookUpTender()
    // replaces this value with that tender's id when the box is left or the account saved.
    if (!tenders.isEmpty()) edit("txtCurrencyId")->setText(QStringLiteral("8"));
}

// Fills the form from the account whose number is in the box. A number that is not found only sets
// the hidden id to 0 and leaves the other boxes as they are, so details typed for a new account
// survive.
void frmDebtorAccount::lookUpAccount()
{
    const auto d = findDebtorByNumber(db(), edit("txtAccountNo")->text());
    if (!d) {
        edit("txtAccountID")->setText(QStringLiteral("0"));
        return;
    }
    // The number as stored replaces the number as typed.
    edit("txtAccountNo")->setText(d->accountNo);
    edit("txtAccountID")->setText(QString::number(d->accountId));
    edit("txtClassCode")->setText(QString::number(d->classCode));
    // The record holds a code and the combo shows names, so the code is translated here;
    // lookUpClass() does the reverse.
    if (const auto name = classNameOf(db(), d->classCode)) m_class->setCurrentText(*name);
    edit("txtName")->setText(d->firstName);
    edit("txtSurname")->setText(d->surname);
    edit("txtIDNO")->setText(d->idNo);
    m_title->setCurrentText(d->title);
    edit("txtStreet")->setText(d->street);
    edit("txtArea")->setText(d->area);
    edit("txtCity")->setText(d->city);
    edit("txtTelNo")->setText(d->tel);
    edit("txtEmail")->setText(d->email);
    edit("txtCreditLimit")->setText(fmt::money(d->creditLimit));
    edit("txtLinkAccNo")->setText(d->linkAccountNo);
    m_onHold->setChecked(d->onHold);
    edit("txtCurrencyId")->setText(QString::number(d->defaultTenderType));
    if (d->defaultTenderType > 0)
        if (const auto t = tenderNameOf(db(), d->defaultTenderType)) m_tender->setCurrentText(*t);
    // Selected text is replaced by the next key typed, so a stored value can be overtyped without
    // deleting it first.
    for (const char* n : {"txtName", "txtSurname", "txtIDNO", "txtStreet", "txtArea", "txtCity", "txtTelNo", "txtEmail",
                          "txtCreditLimit", "txtLinkAccNo"})
        edit(n)->selectAll();
}

// Keeps the hidden class code in step with the name shown; validation and saving read the hidden
// box, not the combo.
void frmDebtorAccount::lookUpClass()
{
    edit("txtClassCode")->setText(QString::number(classCodeByName(db(), m_class->currentText())));
}

void frmDebtorAccount::lookUpTender()
{
    // With nothing chosen the hidden currency id keeps its present value.
    if (m_tender->currentText().isEmpty()) return;
    edit("txtCurrencyId")->setText(QString::number(tenderIdByName(db(), m_tender->currentText())));
}

// Accepts the limit only if fmt::parseMoney() can read it, and then rewrites it in the standard
// money format. On false the text is left as typed for the operator to correct.
bool frmDebtorAccount::checkBuyingPower()
{
    const auto m = fmt::parseMoney(edit("txtCreditLimit")->text());
    if (!m) {
        msgBox(QStringLiteral("Credit Limit must be numeric"), kTitle, MsgIcon::Warning);
        return false;

    }
    edit("txtCreditLimit")->setText(fmt::money(*m));
    return true;
}

// Saves the form in a fixed order: refresh the codes, validate, turn away system numbers, then
// write. A validation message leaves the boxes untouched for correction, while a system number or
// a finished save empties them through cancel().
void frmDebtorAccount::save()
{
    const QString accountNo = edit("txtAccountNo")->text();
    // The class the box shows, whether or not the keys went through the box
    // (a click past it, or the box left as a Cancel put it).
    if (!m_class->currentText().isEmpty()) lookUpClass();
    // An empty string means that no problem was found; otherwise the text is shown to the operator
    // as it stands.
    const QString problem = validateDebtor(accountNo, edit("txtClassCode")->text(), edit("txtSurname")->text(),
                                           edit("txtStreet")->text(), edit("txtCreditLimit")->text());
    if (!problem.isEmpty()) {
        msgBox(problem, kTitle, MsgIcon::Warning);
        return;
    }
    lookUpClass();
    lookUpTender();
    if (isSystemAccountNo(accountNo)) {
        // Every number beginning "Sys" is the system's: none can be saved here.
        msgBox(QStringLiteral("User not permitted to update this account"), QStringLiteral("Debtor Account"), MsgIcon::Information);
        cancel();
        return;
    }
    DebtorRecord r;
    r.accountNo = accountNo;
    r.classCode = edit("txtClassCode")->text().toInt();
    r.firstName = edit("txtName")->text();
    r.surname = edit("txtSurname")->text();
    r.idNo = edit("txtIDNO")->text();
    r.title = m_title->currentText();
    r.street = edit("txtStreet")->text();
    r.area = edit("txtArea")->text();
    r.city = edit("txtCity")->text();
    r.tel = edit("txtTelNo")->text();
    r.email = edit("txtEmail")->text();
    // The result is dereferenced with no test of its own, so the text must already be known to
    // parse as money when this line is reached.
    r.creditLimit = *fmt::parseMoney(edit("txtCreditLimit")->text());
    r.linkAccountNo = edit("txtLinkAccNo")->text();
    r.onHold = m_onHold->isChecked();
    r.defaultTenderType = edit("txtCurrencyId")->text().toInt();
    const int id = saveDebtor(db(), m_setup, r, session().user.id);
    // The id stays in the hidden box only while the message below is up; cancel() then sets it
    // back to 0.
    edit("txtAccountID")->setText(QString::number(id));
    msgBox(QStringLiteral("Update Successfull"), QStringLiteral("Debtors"), MsgIcon::Information);
    cancel();
}

// Opens the account search and acts on how it ended. No ending, or one with neither an account nor
// Cancel, leaves the form alone.
void frmDebtorAccount::search()
{
    const std::optional<ChooserEnding> ending =
        WindowRegistry::instance().openModal(kAccountSearchEnding, ChooserMode::DebtorAccount);
    if (!ending) return;
    if (const std::optional<ChosenAccount>& chosen = ending->account) {
        edit("txtAccountNo")->setText(chosen->accountNo);
        // Filling the box from code is not the operator leaving it, so the look-up is called
        // directly. A blank number is not looked up.
        if (!chosen->accountNo.trimmed().isEmpty()) lookUpAccount();
    } else if (ending->end == ChooserEnd::Cancel) {
        // Cancel in the search empties the personal details here but leaves the class, link
        // number, hold mark and currency, which only this window's own cancel() goes further to
        // reset in part.
        for (const char* n : {"txtAccountNo", "txtName", "txtSurname", "txtIDNO", "txtStreet", "txtArea", "txtCity", "txtTelNo",
                              "txtEmail"})
            edit(n)->clear();
        m_title->setCurrentText(QString());
        edit("txtCreditLimit")->setText(QStringLiteral("0"));
    }
}

// Empties the form and puts the keys in the account number box. The hidden class code is cleared
// while the class combo goes on showing its name, which is why save() looks the code up again
// before validating. The tender combo and its hidden id are both kept for the next account.
void frmDebtorAccount::cancel()
{
    for (const char* n : {"txtAccountNo", "txtClassCode", "txtName", "txtSurname", "txtStreet", "txtArea", "txtCity", "txtIDNO",
                          "txtEmail", "txtTelNo", "txtLinkAccNo"})
        edit(n)->clear();
    edit("txtAccountID")->setText(QStringLiteral("0"));
    m_title->setCurrentText(QString());
    m_onHold->setChecked(false);
    edit("txtCreditLimit")->setText(QStringLiteral("0"));
    edit("txtCreditLimit")->selectAll();
    edit("txtAccountNo")->setFocus();
}

// Deletes the account whose number is in the box, whether or not its details were loaded. The
// check runs before the question, so the operator is not asked to confirm a delete that would be
// refused.
void frmDebtorAccount::remove()
{
    const QString accountNo = edit("txtAccountNo")->text();
    if (accountNo.isEmpty()) {
        msgBox(QStringLiteral("Enter Account Number"), kTitle, MsgIcon::Warning);
        return;
    }
    // A balance, or scripts the day end still charges to the account, stop
    // the delete; checked again as it deletes.
    if (const QString refusal = deletionRefusal(deletionCheck(db(), accountNo)); !refusal.isEmpty()) {
        msgBox(refusal, QStringLiteral("Delete debtor"), MsgIcon::Warning);
        return;
    }
    if (!askYesNo(QStringLiteral("Are you sure you want to delete this Account"), QString(), MsgIcon::Question, true)) return;
    // deleteDebtorAccount() gives its own verdict, since the account may have changed while the
    // question was on screen. A refusal here leaves the form filled.
    if (const QString refusal = deletionRefusal(deleteDebtorAccount(db(), accountNo)); !refusal.isEmpty()) {
        msgBox(refusal, QStringLiteral("Delete debtor"), MsgIcon::Warning);
        return;
    }
    msgBox(QStringLiteral("Account Record Deleted"), QStringLiteral("Delete Debtor"), MsgIcon::Information);
    cancel();
}

}  // namespace qm::debtors
