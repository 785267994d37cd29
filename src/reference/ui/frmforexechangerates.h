#pragma once
#include <QWidget>

class QLineEdit;

namespace qm::reference {

// "Exchange Rate": the one rate of the forex-rated departments' products.
class frmForexEchangeRates : public QWidget {
    Q_OBJECT
public:
    explicit frmForexEchangeRates(QWidget* parent = nullptr);
    void loadValue();

public Q_SLOTS:
    void save();

private:
    QLineEdit* m_rate = nullptr;
};

}  // namespace qm::reference
