#pragma once
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qm::reference {

// "Locations": stock locations (shelf bins) added with the next number,
// renamed or deleted.
class frmLocations : public QWidget {
    Q_OBJECT
public:
    explicit frmLocations(QWidget* parent = nullptr);

public Q_SLOTS:
    void fillNames();
    void lookUpNumber();
    void lookUpName();
    void add();
    void save();
    void remove();
    void cancel();

private:
    void fix();
    QLineEdit* m_no = nullptr;
    QPushButton* m_add = nullptr;
    QComboBox* m_name = nullptr;
};

}  // namespace qm::reference
