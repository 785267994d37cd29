/*
 * Puts a fill, pick or cancel cycle around one read-only grid. Each showing clears m_decided and
 * calls the derived fill; a pick that is accepted, or giving up, sets the flag before closing, so
 * closeEvent can tell those ways out from the close box and calls closedByBox for that one alone.
 * Longer lists grow through wantMore, which the cursor and the scroll bar both trigger and which
 * m_moreLeft and m_fetching hold back.
 */
#include "core/ui/picklistwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidget>

namespace qm::ui {

PickListWindow::PickListWindow(const QString& name, const QString& caption, QWidget* parent) : FormWindow(name, caption, parent)
{
    m_grid = new QTableWidget(0, 0, this);
    m_grid->setObjectName(QStringLiteral("dgCustomer"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    on(m_grid, &QTableWidget::cellDoubleClicked, [this] { pickCurrent(); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // With 200 rows, reaching row 199 asks for more. Row -1 means no current cell and asks for
        // nothing.
        if (row >= 0 && row >= m_grid->rowCount() - 1) wantMore();
    });
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // A list that fits its window has a maximum of 0, so the check on value keeps it from
        // fetching.
        if (value > 0 && value >= m_grid->verticalScrollBar()->maximum()) wantMore();
    });
    // Both keys are bound to giveUp below, so that cancel runs and m_decided is set before the
    // window closes.
    keys()->setCloseOnF7Esc(false);
    keys()->bindKey(Qt::Key_Return, [this] { pickCurrent(); });
    keys()->bindKey(Qt::Key_Enter, [this] { pickCurrent(); });
    keys()->bindKey(Qt::Key_Escape, [this] { giveUp(); }, ui::Gate::Abandons);
    keys()->bindKey(Qt::Key_F7, [this] { giveUp(); }, ui::Gate::Abandons);
}

void PickListWindow::setColumns(const QList<PickColumn>& columns)
{
    m_grid->setColumnCount(int(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        auto* head = new QTableWidgetItem(columns[c].caption);
        if (columns[c].leftAligned) head->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->setHorizontalHeaderItem(c, head);
        m_grid->setColumnWidth(c, columns[c].width);
        m_grid->setColumnHidden(c, columns[c].width == 0);
    }
}

void PickListWindow::setRows(const QList<QStringList>& rows)
{
    // An empty list still gets one row without items, which rowCells reads as empty texts.
    m_grid->setRowCount(rows.isEmpty() ? 1 : int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem);
        // Cell c lands in column c + 1: with four columns, cells 0 to 2 fill columns 1 to 3 and
        // further cells are dropped.
        for (int c = 0; c < rows[r].size() && c + 1 < m_grid->columnCount(); ++c)
            m_grid->setItem(r, c + 1, new QTableWidgetItem(rows[r][c]));
    }
    m_grid->setCurrentCell(0, 0);
}

void PickListWindow::appendRows(const QList<QStringList>& rows)
{
    const int first = m_grid->rowCount();
    m_grid->setRowCount(first + int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->setItem(first + r, 0, new QTableWidgetItem);
        for (int c = 0; c < rows[r].size() && c + 1 < m_grid->columnCount(); ++c)
            m_grid->setItem(first + r, c + 1, new QTableWidgetItem(rows[r][c]));
    }
}

void PickListWindow::setMoreRows(std::function<bool()> more)
{
    m_more = std::move(more);
    // An empty function turns paging off, so wantMore never calls an empty std::function, which
    // would throw.
    m_moreLeft = bool(m_more);
}

void PickListWindow::wantMore()
{
    // Rows appended by m_more can move the scroll bar or its range and lead back here; m_fetching
    // stops a second page from starting inside the first.
    if (!m_moreLeft || m_fetching) return;
    m_fetching = true;
    runGuarded([this] { m_moreLeft = m_more(); });
    m_fetching = false;
}

QStringList PickListWindow::rowCells(int row) const
{
    QStringList cells;
    if (row < 0 || row >= m_grid->rowCount()) return cells;
    for (int c = 1; c < m_grid->columnCount(); ++c) {
        const QTableWidgetItem* item = m_grid->item(row, c);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

void PickListWindow::pickCurrent()
{
    // A refused pick leaves the list open and undecided.
    if (!pick(rowCells(m_grid->currentRow()))) return;
    m_decided = true;
    close();
}

void PickListWindow::giveUp()
{
    cancel();
    m_decided = true;
    close();
}

void PickListWindow::showEvent(QShowEvent* e)
{
    FormWindow::showEvent(e);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // the rows and the cursor then stay as they are.
    if (e->spontaneous()) return;
    m_decided = false;
    m_grid->setFocus();
    // A caller may have left the wait pointer showing.
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    runGuarded([this] { fill(); });
}

void PickListWindow::closeEvent(QCloseEvent* e)
{
    if (!m_decided) {
        // Set before the hook runs, so a close from inside it does not call the hook again.
        m_decided = true;
        runGuarded([this] { closedByBox(); });
    }
    FormWindow::closeEvent(e);
}

}  // namespace qm::ui
