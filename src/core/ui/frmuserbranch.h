#pragma once
#include <QWidget>

class QTableWidget;
class QLineEdit;

namespace qm {

// "User Branch Selection": the branches of BranchServerSetup.ini; choosing
// one (double-click or Enter) points this workstation at its database server
// from the next start and closes the main window. Esc, F6 and F7 close
// without a change.
class frmUserBranch : public QWidget {
    Q_OBJECT
public:
    explicit frmUserBranch(QWidget* parent = nullptr);
    // Chooses the current row.
    void chooseBranch();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void loadBranches();
    void unloadSelf();
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_windowsVersion = nullptr;
};

}  // namespace qm
