/*
 * Fills a read-only grid with debtors for a surname prefix and hands the row picked back to the
 * caller as the window's result. The list is read afresh when the program shows the window, so the
 * prefix has to be handed in before that. Grid row r shows m_rows[r], and choosing depends on this
 * match: sorting or filtering the grid alone would hand back the wrong debtor.
 */
#include "debtors/ui/frmdebtornames.h"

#include "core/dbconnection.h"
#include "core/globals.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>

namespace qm::debtors {

frmDebtorNames::frmDebtorNames(QWidget* parent) : FormWindow(QStringLiteral("frmDebtorNames"), QStringLiteral("Debtors"), parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(657, 343);  // 493 x 257 pt
    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(QStringLiteral("dgDebtors"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setGeometry(8, 8, 641, 327);
    on(m_grid, &QTableWidget::cellDoubleClicked, [this] { choose(); });
    // Enter picks the row here rather than moving on.
    keys()->bindKey(Qt::Key_Return, [this] { choose(); });
    keys()->bindKey(Qt::Key_Enter, [this] { choose(); });
    keys()->bindKey(Qt::Key_Escape, [this] { escape(); }, ui::Gate::Abandons);
}

void frmDebtorNames::FormatDebtorGrid()
{
    m_grid->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Account No"), QStringLiteral("Surname"),
                                       QStringLiteral("Name"), QStringLiteral("Street"), QStringLiteral("Area")});
    const int widths[] = {7, 0, 80, 133, 133, 133, 133};  // 5, 0, 60, 100 pt
    for (int c = 0; c < 7; ++c) m_grid->setColumnWidth(c, widths[c]);
    // Column 1 holds the account id, filled like the others but kept out of sight; choose() takes
    // the debtor from m_rows, not from the cells.
    m_grid->setColumnHidden(1, true);
}

void frmDebtorNames::showEvent(QShowEvent* e)
{
    FormWindow::showEvent(e);
    // Spontaneous shows come from the window system, such as restoring a minimised window;
    // reloading then would lose the current row.
    if (!e->spontaneous()) ui::runGuarded([this] { opening(); });
}

void frmDebtorNames::opening()
{
    // Cleared ahead of the read, so closing without a choice hands back nothing from an earlier
    // opening.
    clearResult();
    m_rows.clear();
    m_grid->setRowCount(0);
    FormatDebtorGrid();
    m_rows = debtorNamesList(db(), m_search.surnamePrefix);
    m_grid->setRowCount(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r) {
        const DebtorNameRow& d = m_rows[r];
        const QStringList cells{QString(), QString::number(d.accountId), d.accountNo, d.surname, d.firstName, d.street, d.area};
        for (int c = 0; c < cells.size(); ++c) m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (!m_rows.isEmpty()) m_grid->setCurrentCell(0, 0);
    m_grid->setFocus();
}

void frmDebtorNames::choose()
{
    const int row = m_grid->currentRow();
    // An empty list has current row -1, so Enter does nothing and the window stays open.
    if (row < 0 || row >= m_rows.size()) return;
    setResult(m_rows[row]);
    close();
}

void frmDebtorNames::escape()
{
    clearResult();
    close();
}

}  // namespace qm::debtors
