#pragma once
#include "core/ui/formwindow.h"

class QTableView;

namespace qm {
class PagedTableModel;
}

namespace qm::pos {

// "Other Branch Stock Enquiry": the answers of one remote-branch stock
// request, every branch together, as the database gives them. The finder
// names the request before it shows the window.
class frmOtherBranchStock : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmOtherBranchStock(QWidget* parent = nullptr);
    void setRequestId(qint64 id) { m_requestId = id; }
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
