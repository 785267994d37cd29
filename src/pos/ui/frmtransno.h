#pragma once
// "  Trans No": the number of an earlier stock document to print again.
// Opened through kTransNO with the kind of document it looks for, it hands
// back the document found (the program-wide CurrentTransNo, ReprintBranchNo
// and ReprintBranchName are set as well). Opened by name, it looks for the
// kind in ReprintCategoryID.
#include "core/ui/formwindow.h"
#include "pos/productlists.h"

class QLineEdit;

namespace qm::pos {

class frmTransNO : public ui::FormWindow, public ui::InputOf<ReprintSearch>, public ui::ResultOf<ReprintDocument> {
    Q_OBJECT
public:
    explicit frmTransNO(QWidget* parent = nullptr);
    void takeInput(const ReprintSearch& search) override
    {
        m_categoryId = search.categoryId;
        clearResult();
    }
    void enter();
    void escape();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* txtTransNo;
    bool m_closing = false;
    std::optional<int> m_categoryId;
};

}  // namespace qm::pos
