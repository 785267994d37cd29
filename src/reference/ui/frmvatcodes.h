#pragma once
#include <QWidget>

class QLineEdit;

namespace qm::reference {

// "V.A.T Codes": creates a VAT code or changes an existing code's percent.
class frmVATCodes : public QWidget {
    Q_OBJECT
public:
    explicit frmVATCodes(QWidget* parent = nullptr);

public Q_SLOTS:
    void lookUp();
    void save();

private:
    void reset();
    QLineEdit* m_code = nullptr;
    QLineEdit* m_rate = nullptr;
};

}  // namespace qm::reference
