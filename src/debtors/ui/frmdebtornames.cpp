#include "debtors/ui/frmdebtornames.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "debtors/accountsearch.h"
#include "debtors/ui/uihelpers.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm::debtors {

frmDebtorNames::frmDebtorNames(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDebtorNames"));
    setWindowTitle(QStringLiteral("Debtors"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    resize(657, 343);  // 493 x 257 pt
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(8, 8, 8, 8);
    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(QStringLiteral("dgDebtors"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setVisible(false);
    l->addWidget(m_grid);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { guarded([this] { choose(); }); });
    installKeys(this, {{Qt::Key_Return, [this] { guarded([this] { choose(); }); }},
                       {Qt::Key_Enter, [this] { guarded([this] { choose(); }); }},
                       {Qt::Key_Escape, [this] { escape(); }}});
}

void frmDebtorNames::FormatDebtorGrid()
{
    m_grid->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Account No"), QStringLiteral("Surname"),
                                       QStringLiteral("Name"), QStringLiteral("Street"), QStringLiteral("Area")});
    const int widths[] = {7, 0, 80, 133, 133, 133, 133};  // 5, 0, 60, 100 pt
    for (int c = 0; c < 7; ++c) m_grid->setColumnWidth(c, widths[c]);
    m_grid->setColumnHidden(1, true);
}

void frmDebtorNames::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) guarded([this] { opening(); });
}

void frmDebtorNames::opening()
{
    m_grid->setRowCount(0);
    FormatDebtorGrid();
    const auto rows = debtorNamesList(db(), g().SearchString);
    m_grid->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem);
        for (int c = 0; c < 6; ++c) m_grid->setItem(r, c + 1, new QTableWidgetItem(rows[r][c]));
    }
    if (!rows.isEmpty()) m_grid->setCurrentCell(0, 0);
    m_grid->setFocus();
}

void frmDebtorNames::choose()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_grid->rowCount() || !m_grid->item(row, 1)) return;
    g().SearchString = m_grid->item(row, 1)->text();
    accept();
}

void frmDebtorNames::escape()
{
    g().SearchString.clear();
    reject();
}

}  // namespace qm::debtors
