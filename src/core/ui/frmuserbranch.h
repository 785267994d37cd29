#pragma once
#include "core/ui/formwindow.h"

class QTableWidget;
class QLineEdit;

namespace qm {

// "User Branch Selection": the branches of BranchServerSetup.ini; choosing
// one (double-click or Enter) points this workstation at its database server
// from the next start and closes the main window. Esc, F6 and F7 close
// without a change.
class frmUserBranch : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmUserBranch(QWidget* parent = nullptr);
    // Chooses the current row.
    void chooseBranch();

private:
    void loadBranches();
    void unloadSelf();
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_windowsVersion = nullptr;
};

}  // namespace qm
