#pragma once
// "Stock Enquiry Other Branch": another branch's stock lines and prices, read
// on that branch's own database. The branch list, the product box, Search
// (F5) and Close (F7, Esc).
#include "core/ui/formwindow.h"
#include "pos/otherbranchenquiry.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace qm::pos {

class frmStockEnquiryOtherBranch : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmStockEnquiryOtherBranch(QWidget* parent = nullptr);
    void SearchOtherBranch();
    // The branch whose settings the next search uses (taken when the branch
    // list loses the focus); the settings text itself is never shown.
    const std::optional<BranchConnection>& chosenBranch() const { return m_branch; }

private:
    void branchLeft();
    void showRows(const QList<OtherBranchStockRow>& rows);

    QComboBox* cboBranchName;
    QLineEdit* txtProduct;
    QTableWidget* dgProducts;
    std::unique_ptr<ui::CommandRow> m_commands;
    std::optional<BranchConnection> m_branch;
};

}  // namespace qm::pos
