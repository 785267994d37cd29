#pragma once
// What the tests of capture windows check of the lines: each label above the
// grid and each control tied to a column (an entry row, totals) stands over
// its own column, the same x within a pixel and the same width, and shows
// its whole text; where a column stretches, the shown columns reach the
// grid's right edge. Header only: a test that includes it links the kit.
#include "core/ui/capturewindow.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTableView>

namespace qm::test {

// The application's font at so many points while it lives (0: as it is);
// the font before comes back after it, a failed check included.
class AppFont {
public:
    explicit AppFont(int points) : m_before(QApplication::font())
    {
        if (points <= 0) return;
        QFont f = m_before;
        f.setPointSize(points);
        QApplication::setFont(f);
    }
    ~AppFont() { QApplication::setFont(m_before); }
    AppFont(const AppFont&) = delete;
    AppFont& operator=(const AppFont&) = delete;

private:
    QFont m_before;
};

// Where a control (a label, a box) of the window stands off the lines'
// column: empty when it is over it, the same x within a pixel and the same
// width.
inline QString offColumn(ui::CaptureWindow& w, QWidget* c, int column)
{
    QTableView* grid = w.lines();
    QHeaderView* header = grid->horizontalHeader();
    const int x = c->mapTo(&w, QPoint()).x();
    const int columnX = grid->viewport()->mapTo(&w, QPoint()).x() + header->sectionViewportPosition(column);
    if (c->isVisible() && std::abs(x - columnX) <= 1 && c->width() == header->sectionSize(column)) return {};
    return QStringLiteral("%1 at %2, %3 wide%4; its column %5 at %6, %7 wide")
        .arg(c->objectName())
        .arg(x)
        .arg(c->width())
        .arg(c->isVisible() ? QString() : QStringLiteral(", hidden"))
        .arg(column)
        .arg(columnX)
        .arg(header->sectionSize(column));
}

// Where the grid's shown columns end, from the viewport's left edge.
inline int columnsEnd(const QTableView* grid)
{
    const QHeaderView* header = grid->horizontalHeader();
    int end = 0;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c)) end += header->sectionSize(c);
    return end;
}

// What stands off its column in the window, one line each; empty when all
// is over its column.
inline QStringList offTheirColumns(ui::CaptureWindow& w)
{
    QStringList off;
    QTableView* grid = w.lines();
    if (!grid || !w.columnLabels()) return {QStringLiteral("no lines")};
    QHeaderView* header = grid->horizontalHeader();
    const auto shown = [header](int c) { return c < header->count() && !header->isSectionHidden(c) && header->sectionSize(c) > 0; };
    const auto over = [&](QWidget* c, int column) {
        if (const QString o = offColumn(w, c, column); !o.isEmpty()) off << o;
    };
    for (int c = 0; c < header->count(); ++c) {
        QLabel* l = w.columnLabels()->label(c);
        if (!l) continue;
        if (l->isVisible() != shown(c)) {
            off << QStringLiteral("%1 %2 over column %3").arg(l->objectName(), l->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")).arg(c);
            continue;
        }
        if (!shown(c)) continue;
        over(l, c);
        if (l->width() < l->sizeHint().width()) off << QStringLiteral("%1 cut").arg(l->objectName());
    }
    for (ui::ColumnControls* row : w.findChildren<ui::ColumnControls*>()) {
        for (const ui::ColumnControl& c : row->controls()) {
            if (!shown(c.column) || !c.control->isVisible()) continue;
            over(c.control, c.column);
            // A masked box (a date) shows the whole of what it holds.
            if (auto* edit = qobject_cast<QLineEdit*>(c.control); edit && !edit->inputMask().isEmpty()) {
                if (edit->fontMetrics().horizontalAdvance(edit->displayText()) + 8 > edit->width())
                    off << QStringLiteral("%1 cut").arg(edit->objectName());
            }
        }
    }
    // A stretching column takes the room the others leave.
    const int end = columnsEnd(grid);
    bool stretches = false;
    for (int c = 0; c < header->count(); ++c) stretches = stretches || (shown(c) && header->sectionResizeMode(c) == QHeaderView::Stretch);
    if (stretches && std::abs(end - grid->viewport()->width()) > 1)
        off << QStringLiteral("the columns end at %1 of %2").arg(end).arg(grid->viewport()->width());
    return off;
}

}  // namespace qm::test
