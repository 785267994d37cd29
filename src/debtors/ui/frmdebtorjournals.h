/*
 * Declares the journal variant of the debtor entry window, which overrides the steps that differ:
 * opening, saving, the missing-account refusal and placing the keys.
 */
#pragma once
#include "debtors/debtorjournals.h"
#include "debtors/ui/debtorentrywindow.h"

class QComboBox;

namespace qm::debtors {

// "Account Journals": one debit or credit journal on one debtor account.
class frmDebtorJournals : public DebtorEntryWindow {
    Q_OBJECT
public:
    explicit frmDebtorJournals(QWidget* parent = nullptr);
    QComboBox* types() const { return cboTransType; }

protected:
    void opened() override;
    std::optional<PostingRefusal> saveEntry() override;
    PostingRefusal accountMissing() const override { return DebtorJournals::accountMissing(); }
    void goTo(PostingField field) override;

private:
    QComboBox* cboTransType = nullptr;
    // Kept from opened() so that saveEntry() can turn the combo's text back into a type.
    QList<JournalTypeItem> m_types;
};

}  // namespace qm::debtors
