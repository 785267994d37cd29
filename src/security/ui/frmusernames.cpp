/*
 * Lists the users a search text finds and hands back the one picked. takeInput() fills m_users and
 * the grid in the same order, so a grid row number is also an index into m_users. A double click
 * and Enter both go through choose(), which relies on that match; Esc unloads without setting a
 * result.
 */
#include "security/ui/frmusernames.h"

#include "core/ui/kit.h"
#include "core/messages.h"
#include "core/ui/windowregistry.h"
#include "security/access.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm::security {

namespace {
const QString kUserNamesWindow = QStringLiteral("frmUserNames");
}

frmUserNames::frmUserNames(QWidget* parent) : FormWindow(kUserNamesWindow, QStringLiteral("Users"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowModality(Qt::ApplicationModal);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("dgUsers"));
    m_grid->setColumnCount(4);
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("UserId"), QStringLiteral("UserName"), QStringLiteral("User")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(0, 7);
    // The id and the user name are kept in the grid out of sight; the operator picks by the full
    // name in column 3.
    m_grid->setColumnHidden(1, true);
    m_grid->setColumnHidden(2, true);
    m_grid->setColumnWidth(3, 336);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    resize(360, 260);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
    // Enter takes the current user; Esc and the close box hand back nothing.
    ui::onKey(m_grid, Qt::Key_Return, [this] { choose(m_grid->currentRow()); });
    setDialogKeys(nullptr, [this] { unload(); });
}

void frmUserNames::takeInput(const UserSearch& search)
{
    ui::runGuarded([this, &search] {
        m_users = findUsersForPicker(search.text);
        // The rows must exist before setItem() can place anything in them. Sorting stays off,
        // since reordered rows would no longer match m_users.
        m_grid->setRowCount(m_users.size());
        for (int i = 0; i < m_users.size(); ++i) {
            m_grid->setItem(i, 1, new QTableWidgetItem(QString::number(m_users[i].userId)));
            m_grid->setItem(i, 2, new QTableWidgetItem(m_users[i].userName));
            m_grid->setItem(i, 3, new QTableWidgetItem(m_users[i].fullName));
        }
        // Starting on the first user lets Enter take it at once. With no users found there is no
        // current row.
        if (!m_users.isEmpty()) m_grid->setCurrentCell(0, 3);
    });
}

void frmUserNames::choose(int row)
{
    // A grid without a current row gives -1, which is ignored and leaves the window open. With
    // three users, rows 0 to 2 are taken and 3 is not.
    if (row < 0 || row >= m_users.size()) return;
    setResult(m_users[row]);
    unload();
}

}  // namespace qm::security
