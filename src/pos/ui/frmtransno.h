#pragma once
// "  Trans No": the number of an earlier stock document to print again.
// Opened through kTransNo it is handed the category and hands the document
// found back (its number, with the branch for transfers).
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
