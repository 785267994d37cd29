#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qm::catalogue {

// "Departments": find, add, save (optionally applying the markup to the
// department's products) and delete departments.
class frmDepartments : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmDepartments(QWidget* parent = nullptr);
    void loadSections();
    void refillNames();
    void lookupByNumber();
    void lookupByName();
    void chooseSection();
    void add();
    void save();
    void remove();
    void cancel();

private:
    QLineEdit *txtDeptID, *txtMarkup, *txtSectionID;
    ui::PopupComboBox* cboDeptName;
    QComboBox* cboSectName;
    QCheckBox* chkAppyMarkup;
    QPushButton* cmdAdd;
    std::unique_ptr<ui::CommandRow> m_add;
    std::unique_ptr<ui::CommandRow> m_commands;
    // The number of the department loaded (by number or by name); empty
    // while the window holds a new one.
    QString m_loaded;
};

// "Section": find, add and save shop sections.
class frmShopSection : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmShopSection(QWidget* parent = nullptr);
    void refillNames();
    void lookupByNumber();
    void lookupByName();
    void add();
    void save();
    void cancel();

private:
    QLineEdit* txtSectionId;
    ui::PopupComboBox* cboSectName;
    QPushButton* cmdAdd;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::catalogue
