#pragma once
// The new-quantity prompt (kReQty, sale/quantityrule.h): handed the line's
// quantity, it hands an accepted quantity back when it closes; Esc or a
// refused entry hands back nothing and the line keeps its quantity.
#include "core/money.h"
#include "core/ui/formwindow.h"

class QLineEdit;

namespace qm::pos {

class frmReQTY : public ui::FormWindow, public ui::ResultOf<Quantity>, public ui::InputOf<Quantity> {
    Q_OBJECT
public:
    explicit frmReQTY(QWidget* parent = nullptr);
    QLineEdit* txtQTY() const { return m_qty; }
    void takeInput(const Quantity& current) override { m_current = current; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void enter();
    QLineEdit* m_qty;
    Quantity m_current;
};

}  // namespace qm::pos
