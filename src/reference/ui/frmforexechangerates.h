#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QLineEdit;

namespace qm::reference {

// "Exchange Rate": the one rate of the forex-rated departments' products.
class frmForexEchangeRates : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmForexEchangeRates(QWidget* parent = nullptr);
    void loadValue();

public Q_SLOTS:
    void save();

private:
    QLineEdit* m_rate = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reference
