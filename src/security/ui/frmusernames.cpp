#include "security/ui/frmusernames.h"

#include "core/ui/kit.h"
#include "core/globals.h"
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
    m_grid->setColumnHidden(1, true);
    m_grid->setColumnHidden(2, true);
    m_grid->setColumnWidth(3, 336);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    resize(360, 260);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
    // Enter takes the current user; Esc hands back nothing (the close box
    // leaves the search text as it was).
    ui::onKey(m_grid, Qt::Key_Return, [this] { choose(m_grid->currentRow()); });
    setDialogKeys(nullptr, [this] {
        g().SearchString.clear();
        unload();
    });
    ui::runGuarded([this] {
        const auto users = findUsersForPicker(g().SearchString);
        m_grid->setRowCount(users.size());
        for (int i = 0; i < users.size(); ++i) {
            m_grid->setItem(i, 1, new QTableWidgetItem(QString::number(users[i].userId)));
            m_grid->setItem(i, 2, new QTableWidgetItem(users[i].userName));
            m_grid->setItem(i, 3, new QTableWidgetItem(users[i].fullName));
        }
        if (!users.isEmpty()) m_grid->setCurrentCell(0, 3);
    });
}

void frmUserNames::choose(int row)
{
    if (row < 0 || row >= m_grid->rowCount() || !m_grid->item(row, 2)) return;
    g().SearchString = m_grid->item(row, 2)->text();
    unload();
}

}  // namespace qm::security
