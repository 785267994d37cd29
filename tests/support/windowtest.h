#pragma once
// What window tests do to a window's controls.

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QString>
#include <QTableView>
#include <QTest>
#include <QWidget>

namespace qm::test {

// The window's control of that object name; a missing one stops the test
// program (a renamed control is the test's fault, not a failing check).
template <class W>
W* control(QWidget& w, const char* name)
{
    W* c = w.findChild<W*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// Types over what the box holds, as a user who selected it all.
inline void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// With QM_TEST_SHOTS naming a folder, saves the window's picture there as
// <name>.png, to look at what a test left on the screen (a larger font, a
// prompt laid over a window); otherwise nothing.
inline void saveShot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("QM_TEST_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// What a grid cuts, as the operator would see it: the first shown column
// narrower than its caption or its widest cell (`giving`, the column that
// gives way, only than its caption), or columns wider than the grid; empty
// when every caption and cell shows whole.
inline QString cutColumns(QTableView* grid, int giving)
{
    QHeaderView* header = grid->horizontalHeader();
    int total = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        const int caption = header->sectionSizeHint(c);
        const int cells = static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c);
        const int needs = c == giving ? caption : std::max(caption, cells);
        if (grid->columnWidth(c) < needs)
            return QStringLiteral("column %1 is %2 wide and needs %3").arg(c).arg(grid->columnWidth(c)).arg(needs);
        total += grid->columnWidth(c);
    }
    if (total > grid->viewport()->width())
        return QStringLiteral("the columns take %1 of the grid's %2").arg(total).arg(grid->viewport()->width());
    return {};
}

}  // namespace qm::test
