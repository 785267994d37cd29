/*
 * Lists the branches with their servers and lets the operator pick the one to connect to.
 * loadBranches() fills the grid once, at the end of the constructor; a double click or Enter then
 * runs chooseBranch(), which stores the server of the current row, closes this window and then the
 * main window if it is loaded. Esc, F6 and F7 go straight to unloadSelf(), so nothing is stored.
 */
#include "core/ui/frmuserbranch.h"

#include "core/ui/kit.h"

#include "core/apperror.h"
#include "core/branchservers.h"
#include "core/messages.h"
#include "core/ui/windowregistry.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm {

frmUserBranch::frmUserBranch(QWidget* parent)
    : FormWindow(QStringLiteral("frmUserBranch"), QStringLiteral("User Branch Selection"), parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // chooseBranch() relies on this column order: 0 stays blank, 1 holds the branch, 2 its server.
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("dgBranches"));
    m_grid->setHorizontalHeaderLabels({QString(), QString(), QString()});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_grid);
    m_windowsVersion = new QLineEdit(QStringLiteral("11"), this);
    m_windowsVersion->setObjectName(QStringLiteral("txtWindowsVersion"));
    m_windowsVersion->setEnabled(false);
    m_windowsVersion->hide();
    resize(380, 260);
    ui::openCentredOnScreen(this);

    on(m_grid, &QTableWidget::cellDoubleClicked, [this] { chooseBranch(); });
    // Enter on the list chooses; Esc, F6 and F7 close without a change.
    ui::onKey(m_grid, Qt::Key_Return, [this] { chooseBranch(); });
    keys()->setCloseOnF7Esc(false);
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_F6, Qt::Key_F7}) keys()->bindKey(key, [this] { unloadSelf(); }, ui::Gate::Abandons);
    loadBranches();
}

void frmUserBranch::loadBranches()
{
    BranchServerSetup setup;
    // A failed read does not stop the window from opening: the grid shows whatever reached setup
    // before the failure, possibly no rows.
    ui::runGuarded([&setup] { readBranchServerSetup(setup); });
    m_windowsVersion->setText(setup.windowsVersion);
    m_grid->setRowCount(int(setup.branches.size()));
    for (int row = 0; row < setup.branches.size(); ++row) {
        m_grid->setItem(row, 0, new QTableWidgetItem);
        m_grid->setItem(row, 1, new QTableWidgetItem(setup.branches.at(row).branch));
        m_grid->setItem(row, 2, new QTableWidgetItem(setup.branches.at(row).server));
    }
    // 0.21 and 3.47 inches; the server column is not shown.
    m_grid->setColumnWidth(0, 20);
    m_grid->setColumnWidth(1, 333);
    m_grid->setColumnHidden(2, true);
    // Makes Enter work at once; with no rows currentRow() stays -1 and chooseBranch() refuses.
    if (m_grid->rowCount() > 0) m_grid->setCurrentCell(0, 1);
}

void frmUserBranch::chooseBranch()
{
    const int row = m_grid->currentRow();
    const QTableWidgetItem* branch = row >= 0 ? m_grid->item(row, 1) : nullptr;
    if (!branch || branch->text().isEmpty()) {
        msgBox(QStringLiteral("Invalid Branch Selected. Try Again"), QStringLiteral("Set User Branch Error"), MsgIcon::Warning);
        return;
    }
    const QTableWidgetItem* server = m_grid->item(row, 2);
    // Done while the grid still exists, as server points into it. On failure this window stays
    // open and the main window is not closed.
    if (!ui::runGuarded([server] { setBranchServer(server ? server->text() : QString()); })) return;
    // Goes before the main window closes, so that the close procedure does not count it among the
    // windows still open.
    unloadSelf();
    // The main window closes the way it always does (its close procedure
    // records the logout); the next start connects to the new server.
    if (QWidget* main = WindowRegistry::instance().loaded(QStringLiteral("frmMenu"))) main->close();
}

void frmUserBranch::unloadSelf()
{
    // Closed first: opened at start-up it is the program's last window, and
    // the program ends with it.
    close();
    // The name alone is not enough: the registry unloads only if the instance it holds is this
    // one.
    auto& r = WindowRegistry::instance();
    if (r.loaded(objectName()) == this) r.unload(objectName());
}

}  // namespace qm
