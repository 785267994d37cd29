#pragma once
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qm::catalogue {

// A combo box whose drop-down list is refilled each time it opens.
class RefillingComboBox;

// "Departments": find, add, save (optionally applying the markup to the
// department's products) and delete departments.
class frmDepartments : public QWidget {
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit *txtDeptID, *txtMarkup, *txtSectionID;
    RefillingComboBox* cboDeptName;
    QComboBox* cboSectName;
    QCheckBox* chkAppyMarkup;
    QPushButton *cmdAdd, *cmdSave, *cmdCancel, *cmdDelete, *cmdClose;
};

// "Section": find, add and save shop sections.
class frmShopSection : public QWidget {
    Q_OBJECT
public:
    explicit frmShopSection(QWidget* parent = nullptr);
    void refillNames();
    void lookupByNumber();
    void lookupByName();
    void add();
    void save();
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* txtSectionId;
    RefillingComboBox* cboSectName;
    QPushButton *cmdClose, *cmdSave, *cmdCancel, *cmdAdd;
};

}  // namespace qm::catalogue
