/*
 * Adds a cheque number box to the shared debtor entry window and supplies the steps particular to
 * payments. Leaving the surname opens the account chooser, whose number goes through the look-up,
 * and saving gathers the boxes into a PaymentForm for DebtorPayments::SavePayment. The slip width
 * read in opened() is used by every later save, so opened() has to run before saveEntry().
 */
#include "debtors/ui/frmdebtorpayments.h"

#include "core/globals.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "debtors/accountsearch.h"

#include <QLineEdit>

namespace qm::debtors {

frmDebtorPayments::frmDebtorPayments(QWidget* parent)
    : DebtorEntryWindow(QStringLiteral("frmDebtorPayments"), QStringLiteral("Debtor Payments"), QStringLiteral("txtAccountId"), QString(),
                        QStringLiteral("Debtor Payment Error"), QStringLiteral("00.00"), parent)
{
    build(
        [this](int& y) {
            txtRef = ui::namedEdit(this, QStringLiteral("txtRef"), 20);
            row(txtRef, QStringLiteral("Cheque No "), QStringLiteral("lblRef"), y, 180);
        },
        {
            {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
            ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), [this] { clear(); }}),
            ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
        });
    ui::limitToColumns(QStringLiteral("DEBTORS"), {{txtSurname, QStringLiteral("SURNAME")},
                                                   {txtFirstName, QStringLiteral("FIRSTNAME")},
                                                   {txtStreet, QStringLiteral("STREET")},
                                                   {txtArea, QStringLiteral("AREA")},
                                                   {txtCity, QStringLiteral("CITY")}});
    ui::onFocusOut(txtSurname, [this] { ChooseAccount(); });
    const auto& b = m_commands->buttons();
    // The cheque number comes between the address and the amount. b[0] to b[2] follow the command
    // list given to build(), Save, Cancel, Close, so a command added there has to be matched here.
    ui::tabOrder({txtAccountNo, txtSurname, txtFirstName, txtStreet, txtArea, txtCity, txtRef, txtAmount, b[0], b[1], b[2]});
}

void frmDebtorPayments::opened()
{
    // The slip width is read once, when the window opens.
    m_slip32Columns = DebtorPayments::slipIs32Columns(db());
    txtAccountNo->setFocus();
}

void frmDebtorPayments::ChooseAccount()
{
    // The cheque number and amount typed on after leaving the surname are
    // not the chooser's search text.
    std::optional<ChosenAccount> chosen;
    {
        // The inner scope ends this guard as soon as the chooser closes, before the number box is
        // set and looked up.
        ui::DropKeysTypedAhead typedAhead;
        chosen = WindowRegistry::instance().openModal(kAccountSearch, ChooserMode::Number);
    }
    // OK hands back the chosen number (empty when none was shown); Cancel
    // leaves the number box as it was.
    if (chosen) txtAccountNo->setText(chosen->accountNo);
    // Runs after Cancel as well, looking up whatever number the box still holds.
    LookUpAccount();
}

void frmDebtorPayments::clear()
{
    // The base window knows nothing of this box, so it is emptied here before the shared ones.
    txtRef->clear();
    DebtorEntryWindow::clear();
}

std::optional<PostingRefusal> frmDebtorPayments::saveEntry()
{
    PaymentForm form;
    // The amount goes over as typed, with no conversion here; a refusal is returned to the base
    // window rather than shown.
    form.amount = txtAmount->text();
    form.accountNo = txtAccountNo->text();
    form.surname = txtSurname->text();
    form.firstName = txtFirstName->text();
    form.street = txtStreet->text();
    form.chequeNo = txtRef->text();
    form.accountId = accountId();
    return DebtorPayments::SavePayment(db(), form, PostingClerk::ofSession(), m_slip32Columns);
}

}  // namespace qm::debtors
