#pragma once
#include "core/ui/formwindow.h"
#include "sale/branchstock.h"

class QTableView;

namespace qm {
class PagedTableModel;
}

namespace qm::pos {

// "Other Branch Stock Enquiry": the answers of one remote-branch stock
// request, every branch together, as the database gives them. The finder
// hands it the request as it opens it (kOtherBranchStock).
class frmOtherBranchStock : public ui::FormWindow, public ui::InputOf<BranchStockRequest> {
    Q_OBJECT
public:
    explicit frmOtherBranchStock(QWidget* parent = nullptr);
    void takeInput(const BranchStockRequest& request) override { m_requestId = request.requestId; }
    void loadAnswers();
    PagedTableModel* model() const { return m_model; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTableView* dgProducts;
    PagedTableModel* m_model;
    qint64 m_requestId = 0;
};

}  // namespace qm::pos
