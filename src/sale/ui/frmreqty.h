#pragma once
// The new-quantity prompt: the caller puts the current quantity into
// ReQtyValue and opens the prompt modally; an accepted quantity comes back as
// the prompt's result and in ReQtyValue, which is unchanged otherwise.
#include "core/money.h"
#include "core/ui/formwindow.h"

class QLineEdit;

namespace qm::pos {

class frmReQTY : public ui::FormWindow, public ui::ResultOf<Quantity> {
    Q_OBJECT
public:
    explicit frmReQTY(QWidget* parent = nullptr);
    QLineEdit* txtQTY() const { return m_qty; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void enter();
    QLineEdit* m_qty;
};

}  // namespace qm::pos
