#include "ledger/ui/frmaccglsearch.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "ledger/accountsearch.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm::ledger {

frmAccGLSearch::frmAccGLSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAccGLSearch"));
    setWindowTitle(QStringLiteral("Search"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    resize(657, 371);  // about 493 x 278 pt
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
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
    layout->addWidget(m_grid);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
}

void frmAccGLSearch::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    loadList();
}

void frmAccGLSearch::loadList()
{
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
    try {
        const QVector<AccountHit> hits = searchAccounts(db(), g().SearchString, GlAccountsOnly);
        m_grid->setRowCount(1 + hits.size());
        for (int i = 0; i < hits.size(); ++i) {
            m_grid->setItem(i + 1, 0, new QTableWidgetItem());
            m_grid->setItem(i + 1, 1, new QTableWidgetItem(hits[i].accountId));
            m_grid->setItem(i + 1, 2, new QTableWidgetItem(hits[i].accountNo));
            m_grid->setItem(i + 1, 3, new QTableWidgetItem(hits[i].accountName));
        }
        m_grid->setCurrentCell(hits.isEmpty() ? 0 : 1, 0);
    } catch (const AppError& e) {
        showStandardError(e);
    }
    m_grid->setFocus();
}

void frmAccGLSearch::choose(int row)
{
    if (row <= 0) {
        g().SearchString.clear();
        return;
    }
    g().SearchString = m_grid->item(row, 1)->text();
    accept();
}

bool frmAccGLSearch::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_grid && ev->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(ev)->key();
        if (key == Qt::Key_Escape) {
            g().SearchString.clear();
            reject();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = m_grid->currentRow();
            if (row >= 1) choose(row);
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

}  // namespace qm::ledger
