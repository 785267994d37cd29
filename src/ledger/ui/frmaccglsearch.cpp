/*
 * Shows the ledger accounts a search finds and hands the one picked back to the caller. Opening
 * the window runs the search it was given and fills m_rows and the grid together, the grid lying
 * one row lower because of its heading. choose() relies on that offset to turn a grid row back
 * into an account.
 */
#include "ledger/ui/frmaccglsearch.h"

#include "core/globals.h"

#include "ledger/accountsearch.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>

namespace qm::ledger {

frmAccGLSearch::frmAccGLSearch(QWidget* parent) : FormWindow(QStringLiteral("frmAccGLSearch"), QStringLiteral("Search"), parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(657, 371);  // about 493 x 278 pt
    m_grid = new QTableWidget(1, 4, this);
    m_grid->setObjectName(QStringLiteral("dgSearch"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(0, 7);
    m_grid->setColumnHidden(1, true);
    m_grid->setColumnWidth(2, 100);
    m_grid->setColumnWidth(3, 267);
    m_grid->setGeometry(8, 8, 641, 355);
    on(m_grid, &QTableWidget::cellDoubleClicked, [this] { choose(m_grid->currentRow()); });
    // Enter picks the row here rather than moving on; the heading row is no pick.
    auto enter = [this] {
        if (m_grid->currentRow() >= 1) choose(m_grid->currentRow());
    };
    keys()->bindKey(Qt::Key_Return, enter);
    // The keypad's Enter arrives as its own key with the keypad modifier, so it needs a binding
    // apart from Return.
    keys()->bindKey(Qt::Key_Enter | Qt::KeypadModifier, enter);
    keys()->bindKey(Qt::Key_Escape, [this] { escape(); }, ui::Gate::Abandons);
}

void frmAccGLSearch::showEvent(QShowEvent* e)
{
    FormWindow::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising;
    // skipping it keeps the operator's place in the list.
    if (!e->spontaneous()) loadList();
}

void frmAccGLSearch::loadList()
{
    clearResult();
    m_rows.clear();
    // Row 0 is the heading row; accounts fill rows 1 onwards.
    m_grid->setRowCount(1);
    const QStringList headings{QString(), QStringLiteral("AccountId"), QStringLiteral("Account"), QStringLiteral("Account Name")};
    for (int c = 0; c < headings.size(); ++c) {
        auto* item = new QTableWidgetItem(headings[c]);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        m_grid->setItem(0, c, item);
    }
    ui::runGuarded([this] {
        m_rows = searchAccounts(db(), m_search.namePrefix, m_search.glAccountsOnly);
        m_grid->setRowCount(1 + m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i) {
            const ChosenLedgerAccount& a = m_rows[i];
            m_grid->setItem(i + 1, 0, new QTableWidgetItem());
            m_grid->setItem(i + 1, 1, new QTableWidgetItem(QString::number(a.accountId)));
            m_grid->setItem(i + 1, 2, new QTableWidgetItem(a.accountNo));
            m_grid->setItem(i + 1, 3, new QTableWidgetItem(a.accountName));
        }
        // With no accounts found the heading row is current, and Enter does nothing there since it
        // needs row 1 or more.
        m_grid->setCurrentCell(m_rows.isEmpty() ? 0 : 1, 0);
    });
    m_grid->setFocus();
}

void frmAccGLSearch::choose(int row)
{
    // With 3 accounts, rows 1 to 3 choose m_rows[0] to m_rows[2]; row 0, row 4 and the -1 of no
    // current row are ignored.
    if (row <= 0 || row > m_rows.size()) return;
    setResult(m_rows[row - 1]);
    close();
}

void frmAccGLSearch::escape()
{
    clearResult();
    close();
}

}  // namespace qm::ledger
