#pragma once
#include "debtors/debtorpayments.h"
#include "debtors/ui/debtorentrywindow.h"

namespace qm::debtors {

// "Debtor Payments": one payment into one debtor account, with its slip.
class frmDebtorPayments : public DebtorEntryWindow {
    Q_OBJECT
public:
    explicit frmDebtorPayments(QWidget* parent = nullptr);
    // Leaving the surname: the account chooser, then the look-up of the
    // number it hands back.
    void ChooseAccount();
    void clear() override;

protected:
    void opened() override;
    std::optional<PostingRefusal> saveEntry() override;
    PostingRefusal accountMissing() const override { return DebtorPayments::accountMissing(); }

private:
    QLineEdit* txtRef = nullptr;
    bool m_slip32Columns = false;
};

}  // namespace qm::debtors
