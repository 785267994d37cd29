/*
 * Feeds a table view page by page from a fetch function that continues after the last row already
 * held. reset() installs the function and loads the first page; the view then asks through
 * canFetchMore() and fetchMore() until a short page or a failure marks the end.
 */
#include "core/ui/pagedtablemodel.h"

#include "core/ui/kit.h"

namespace qm {

// At least 1: with a page size of 0 no page could be shorter than it, so the end would never be
// found.
PagedTableModel::PagedTableModel(const QStringList& headers, QObject* parent, int pageSize)
    : QAbstractTableModel(parent), m_headers(headers), m_pageSize(qMax(1, pageSize))
{
}

// The fetch gets the last row held, or null for the first page. With a page size of 50, 120 rows
// come as 50, 50 and 20, and the 20 ends the list; 100 rows need a third, empty fetch to show the
// end.
QList<PagedTableModel::Row> PagedTableModel::nextPage()
{
    if (!m_fetch) return {};
    QList<Row> page = m_fetch(m_rows.isEmpty() ? nullptr : &m_rows.constLast(), m_pageSize);
    m_atEnd = page.size() < m_pageSize;
    return page;
}

void PagedTableModel::reset(Fetch fetch)
{
    beginResetModel();
    m_rows.clear();
    m_fetch = std::move(fetch);
    // The model is consistent again even when the first page fails.
    struct End {
        PagedTableModel* m;
        ~End() { m->endResetModel(); }
    } end{this};
    // Set before the fetch, so that if it throws the model stays empty and asks for nothing more;
    // the exception still reaches the caller.
    m_atEnd = true;
    m_rows = nextPage();
}

void PagedTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_fetch = {};
    m_atEnd = true;
    endResetModel();
}

QString PagedTableModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size()) return {};
    const QStringList& cells = m_rows.at(row).cells;
    return column >= 0 && column < cells.size() ? cells.at(column) : QString();
}

// A row may hold fewer cells than there are headers: setting column 4 of a row with two cells
// first adds three empty ones.
void PagedTableModel::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size()) return;
    QStringList& cells = m_rows[row].cells;
    while (cells.size() <= column) cells << QString();
    cells[column] = text;
    emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
}

int PagedTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int PagedTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

QVariant PagedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), index.column());
    case Qt::BackgroundRole:
        if (!r.background.isValid()) return {};
        // An empty column list colours the whole row.
        return r.backgroundColumns.isEmpty() || r.backgroundColumns.contains(index.column()) ? QVariant(r.background) : QVariant();
    case Qt::DecorationRole: return !r.icon.isNull() && index.column() == r.iconColumn ? QVariant(r.icon) : QVariant();
    case Qt::TextAlignmentRole:
        return m_right.contains(index.column()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default: return {};
    }
}

QVariant PagedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool PagedTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !m_atEnd && m_fetch; }

void PagedTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    QList<Row> page;
    // The view asks from its event loop: a failure shows the standard box,
    // and the list ends where it is rather than asking again and again.
    if (!ui::runGuarded([&] { page = nextPage(); })) {
        m_atEnd = true;
        return;
    }
    // Inserting no rows would give a last index below the first.
    if (page.isEmpty()) return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
    m_rows << page;
    endInsertRows();
}

}  // namespace qm
