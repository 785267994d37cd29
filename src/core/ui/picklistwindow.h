#pragma once
// The shape of the small modal pick lists: one grid filling the window, a
// narrow fixed column 0 without content, the row's id in column 1 (hidden,
// but it decides a pick), then the data columns. Enter and a double-click
// pick the current row; Escape and F7 give up; the close box gives up too,
// so a caller never reads the search text it put in as a chosen id.
//
// A derived window fills the rows when it is shown (fill), decides what a
// pick means (pick: true closes the list) and what giving up means (cancel).

#include "core/ui/formwindow.h"

#include <QList>
#include <QStringList>
#include <functional>

class QTableWidget;

namespace qm::ui {

struct PickColumn {
    QString caption;
    int width = 0;         // pixels; 0 hides the column
    bool leftAligned = false;  // the caption left-aligned and centred vertically
};

class PickListWindow : public FormWindow {
    Q_OBJECT
public:
    PickListWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);
    QTableWidget* grid() const { return m_grid; }
    // The grid's columns, the fixed column 0 first.
    void setColumns(const QList<PickColumn>& columns);
    // The data rows (cells from column 1 on, as the grid shows them): the
    // cursor on the first row. No rows: the caption row and one empty row.
    void setRows(const QList<QStringList>& rows);
    // More data rows after the last one, the cursor left where it is.
    void appendRows(const QList<QStringList>& rows);
    // A list read a page at a time: `more` appends the next page (through
    // appendRows) and answers whether any rows are left after it. It runs
    // when the cursor reaches the last row or the list is scrolled to its
    // end; setRows starts the paging over.
    void setMoreRows(std::function<bool()> more);
    // The cells of a grid row from column 1 on (empty cells for the empty row).
    QStringList rowCells(int row) const;
    // Enter and double-click: the current row.
    void pickCurrent();
    // Escape, F7 and the close box.
    void giveUp();

protected:
    virtual void fill() = 0;
    virtual bool pick(const QStringList& cells) = 0;
    virtual void cancel() = 0;
    // The close box: gives up as Escape does, unless a list says otherwise
    // (some lists leave every value as it was).
    virtual void closedByBox() { cancel(); }
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void wantMore();

    QTableWidget* m_grid;
    bool m_decided = false;
    std::function<bool()> m_more;
    bool m_moreLeft = false;
    bool m_fetching = false;
};

}  // namespace qm::ui
