#pragma once
// A read-only table that fetches its rows a page at a time as the view
// scrolls (canFetchMore/fetchMore), for lists that may hold many thousands of
// rows: the first page shows at once and nothing more is read until wanted.
// The rows come from a fetch function of the subsystem's headless code, which
// reads the page after a given row through an index (keyset paging).

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace qm {

class PagedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        QStringList cells;  // the texts shown, one per column
        QVariant key;       // what the fetch function needs to go on after this row
        QColor background;  // invalid: none
        QList<int> backgroundColumns = {};  // the cells the background fills; empty: the whole row
        QIcon icon = {};               // a picture in one cell; null: none
        int iconColumn = 0;
    };
    // Up to `rows` rows after `after` (the first rows when null).
    using Fetch = std::function<QList<Row>(const Row* after, int rows)>;

    explicit PagedTableModel(const QStringList& headers, QObject* parent = nullptr, int pageSize = 200);

    // Starts over with a new fetch function: the first page is read now.
    void reset(Fetch fetch);
    void clear();
    // Right-aligned columns (amounts).
    void setRightAligned(const QList<int>& columns) { m_right = columns; }

    const Row& row(int index) const { return m_rows.at(index); }
    QString text(int row, int column) const;
    // Rewrites one shown cell (the row's other cells and its key stay).
    void setText(int row, int column, const QString& text);
    int pageSize() const { return m_pageSize; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    QList<Row> nextPage();

    QStringList m_headers;
    int m_pageSize;
    Fetch m_fetch;
    QList<Row> m_rows;
    bool m_atEnd = true;
    QList<int> m_right;
};

}  // namespace qm
