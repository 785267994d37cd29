#pragma once
// "  Trans No": the number of an earlier stock document to print again. The
// caller sets ReprintCategoryID (and CurrentTransNo to 0) and shows the
// prompt modally; afterwards a non-zero CurrentTransNo is the document found,
// with ReprintBranchNo and ReprintBranchName for transfers. Opened through
// kTransNo it is handed the category and hands the document found back.
#include "core/ui/formwindow.h"
#include "pos/productlists.h"

class QLineEdit;

namespace qm::pos {

class frmTransNO : public ui::FormWindow, public ui::InputOf<ReprintSearch>, public ui::ResultOf<ReprintDocument> {
    Q_OBJECT
public:
    explicit frmTransNO(QWidget* parent = nullptr);
    void enter();
    void escape();
    void takeInput(const ReprintSearch& s) override { m_search = s; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* txtTransNo;
    bool m_closing = false;
    std::optional<ReprintSearch> m_search;
};

}  // namespace qm::pos
