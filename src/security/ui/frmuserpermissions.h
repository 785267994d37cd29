#pragma once
#include "security/groupadmin.h"
#include "core/ui/formwindow.h"

class QLineEdit;
class QTableWidget;

namespace qm::security {

// "User Permissions": the modules granted to a user group.
class frmUserPermissions : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmUserPermissions(QWidget* parent = nullptr);
    ui::PopupComboBox* groupBox() const { return m_group; }
    QLineEdit* idBox() const { return m_id; }
    QTableWidget* moduleList() const { return m_modules; }
    QTableWidget* accessList() const { return m_access; }

    // Moves row r of the module list to the end of the access list, and back.
    void GiveModuleRow(int r);
    void RemoveModuleRow(int r);

private:
    void loadGroup();
    void save();
    static void moveRow(QTableWidget* from, int r, QTableWidget* to);
    static void fill(QTableWidget* grid, const QList<ModuleRow>& rows);
    static int currentRow(QTableWidget* grid);
    static QList<int> ids(QTableWidget* grid);

    std::unique_ptr<ui::CommandRow> m_commands;
    ui::PopupComboBox* m_group = nullptr;
    QLineEdit* m_id = nullptr;
    QTableWidget* m_modules = nullptr;
    QTableWidget* m_access = nullptr;
};

}  // namespace qm::security
