#pragma once
// The whole-sale discount prompt: a percent checked against the branch's cap.
// It hands back its verdict; the sale applies it.
#include "core/ui/formwindow.h"
#include "sale/discountrules.h"

#include <memory>

class QLineEdit;

namespace qm::pos {

class frmDiscount : public ui::FormWindow, public ui::ResultOf<DiscountVerdict> {
    Q_OBJECT
public:
    explicit frmDiscount(QWidget* parent = nullptr);
    QLineEdit* txtDiscount() const { return m_percent; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ok();
    void backToZero();
    // A percentage that is no number: "Discount % must be numeric", the box
    // back to 0 and selected; false. True for a number.
    bool refuseUnlessNumber();
    QLineEdit* m_percent;
    std::unique_ptr<ui::CommandRow> m_commands;
    int m_cap = 10;
};

}  // namespace qm::pos
