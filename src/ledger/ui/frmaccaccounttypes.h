#pragma once
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace qm::ledger {

// "Account Types": add types and change a type's name and reporting order.
class frmAccAccountTypes : public QWidget {
    Q_OBJECT
public:
    explicit frmAccAccountTypes(QWidget* parent = nullptr);

    void addType();
    void lookupType();
    void saveType();
    void cancel();

private:
    QLineEdit* m_id;
    QLineEdit* m_name;
    QLineEdit* m_order;
};

}  // namespace qm::ledger
