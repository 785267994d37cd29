#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QCheckBox;
class QLineEdit;

namespace qm::stock {

// "Pricing Structure": the branch's default markup, round-up factor,
// exchange rate and account markup, and on request the default markup set on
// the products of section 2.
class frmPricingStructure : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmPricingStructure(QWidget* parent = nullptr);
    void save();

protected:
    void opened() override;

private:
    void updateAllClicked(bool ticked);

    QLineEdit* txtDefaultMarkup;
    QLineEdit* txtRoundOff;
    QLineEdit* txtExchangeRate;
    QLineEdit* txtAccountMarkUpPercent;
    QCheckBox* chkUpdateAll;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::stock
