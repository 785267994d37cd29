#pragma once
// "  Trans No": the number of an earlier stock document to print again. The
// caller sets ReprintCategoryID (and CurrentTransNo to 0) and shows the
// prompt modally; afterwards a non-zero CurrentTransNo is the document found,
// with ReprintBranchNo and ReprintBranchName for transfers.
#include "core/ui/formwindow.h"

class QLineEdit;

namespace qm::pos {

class frmTransNO : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmTransNO(QWidget* parent = nullptr);
    void enter();
    void escape();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* txtTransNo;
    bool m_closing = false;
};

}  // namespace qm::pos
