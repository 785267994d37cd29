#pragma once
#include "core/ui/picklistwindow.h"
#include "core/windowref.h"

namespace qm::ledger {

// "CashBooks": the cash-book accounts to choose from (kCashBookAccounts).
// Enter or a double-click on an account hands its ACCOUNTID back; the empty
// row, Esc and the close box hand nothing back.
class frmAccCashBookListings : public ui::PickListWindow, public ui::ResultOf<int> {
    Q_OBJECT
public:
    explicit frmAccCashBookListings(QWidget* parent = nullptr);

protected:
    void fill() override;
    bool pick(const QStringList& cells) override;
    void cancel() override;
};

}  // namespace qm::ledger
