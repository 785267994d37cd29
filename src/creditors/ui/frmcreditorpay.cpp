/*
 * Gives the shared creditor entry window its two uses, a payment and a journal, by handing the
 * texts of its boxes to the matching save. A refusal goes back to the base window; nothing is
 * parsed or shown here.
 */
#include "creditors/ui/frmcreditorpay.h"

#include "core/globals.h"
#include "creditors/creditorjournals.h"
#include "creditors/creditorpayments.h"

#include <QComboBox>
#include <QLineEdit>

namespace qm::creditors {

frmCreditorPay::frmCreditorPay(QWidget* parent)
    : CreditorEntryWindow(QStringLiteral("frmCreditorPay"), QStringLiteral("Creditor Payments"), false, parent)
{
}

std::optional<Refusal> frmCreditorPay::saveEntry()
{
    return CreditorPayments::SavePayment(db(), PaymentForm{txtPayment->text(), txtSuppCode->text()}, Clerk::ofSession());
}

frmCreditorJournals::frmCreditorJournals(QWidget* parent)
    : CreditorEntryWindow(QStringLiteral("frmCreditorJournals"), QStringLiteral("Creditor Journals"), true, parent)
{
}

void frmCreditorJournals::opened()
{
    // The list is filled once, when the window opens.
    cboTransType->clear();
    // Emptied first, so a second opening would not list the types twice.
    cboTransType->addItems(CreditorJournals::LoadJournalTypes(db()));
    if (cboTransType->count() > 0) cboTransType->setCurrentIndex(0);
}

std::optional<Refusal> frmCreditorJournals::saveEntry()
{
    // The journal type travels as its shown text, not as its place in the list.
    return CreditorJournals::SaveJournal(db(), JournalForm{txtPayment->text(), txtSuppCode->text(), cboTransType->currentText()},
                                         Clerk::ofSession());
}

}  // namespace qm::creditors
