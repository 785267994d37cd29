#pragma once
// "Order No": the number of an earlier manufacturing order to print again.
// Enter looks the number up and closes the prompt, handing back the order
// found (nothing for text that is no number or a number no order has, each
// after its message); Esc closes it with nothing chosen.
#include "core/ui/formwindow.h"
#include "stock/mnuorders.h"

class QLineEdit;

namespace qm::stock {

class frmMnuOrderNo : public ui::FormWindow, public ui::ResultOf<qint32> {
    Q_OBJECT
public:
    explicit frmMnuOrderNo(QWidget* parent = nullptr);
    void enter();
    void escape();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* txtTransNo;
    bool m_closing = false;
};

}  // namespace qm::stock
