#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QLineEdit;
class QComboBox;
class QPushButton;

namespace qm::debtors {

// "Account Class": debtor classes with their period, discount and interest.
class frmAccountClasses : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmAccountClasses(QWidget* parent = nullptr);

    // The window's handlers, also run by its controls.
    void lookUpByNumber();
    void lookUpByName();
    void fillNameList();
    void add();
    void save();
    void remove();
    void cancel();

private:
    void enterInHand();
    QLineEdit* m_classId;
    QComboBox* m_className;
    QLineEdit* m_period;
    QLineEdit* m_discount;
    QLineEdit* m_interest;
    QPushButton* m_add;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::debtors
