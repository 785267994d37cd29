// The kit's fit of a grid's columns (keepValuesWhole, keepColumnsWhole) as
// rows come in a page at a time, are added, changed, taken out and loaded
// again: each row is read once as it comes in or changes, never again for
// every later page, and every value still shows whole.
#include "core/ui/kit.h"
#include "testmain.h"
#include "windowtest.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace tst_gridfit {

using namespace qm;

// A list of code, name and amount read a page at a time, counting how often
// each line's cells are read (by its code, which stays with the line as
// lines come and go).
class Lines : public QAbstractTableModel {
public:
    mutable QHash<QString, int> reads;

    static QStringList line(int code, const QString& amount)
    {
        return {QString::number(code), QStringLiteral("Product with a rather long name %1").arg(code), amount};
    }

    // Starts over with `all`, the first `shown` of them at once.
    void load(const QList<QStringList>& all, int shown)
    {
        beginResetModel();
        m_rows = all.mid(0, shown);
        m_later = all.mid(shown);
        endResetModel();
    }
    void insert(int at, const QStringList& line)
    {
        beginInsertRows({}, at, at);
        m_rows.insert(at, line);
        endInsertRows();
    }
    void remove(int first, int last)
    {
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    }
    void set(int row, const QString& amount)
    {
        m_rows[row][2] = amount;
        emit dataChanged(index(row, 2), index(row, 2));
    }
    int readsOf(int row) const { return reads.value(m_rows.at(row).at(0)); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QStringList& row = m_rows.at(index.row());
        if (role == Qt::DisplayRole) {
            ++reads[row.at(0)];
            return row.at(index.column());
        }
        if (role == Qt::TextAlignmentRole && index.column() == 2) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return QStringList{"Code", "Name", "Amount"}.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !m_later.isEmpty(); }
    void fetchMore(const QModelIndex& parent) override
    {
        if (!canFetchMore(parent)) return;
        const int n = int(std::min<qsizetype>(50, m_later.size()));
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size()) + n - 1);
        m_rows << m_later.mid(0, n);
        m_later.remove(0, n);
        endInsertRows();
    }

private:
    QList<QStringList> m_rows, m_later;
};

// `count` lines of 40.00, the last one's amount `last`.
QList<QStringList> lines(int count, const QString& last = QStringLiteral("40.00"))
{
    QList<QStringList> out;
    for (int i = 0; i < count; ++i) out << Lines::line(1000 + i, i == count - 1 ? last : QStringLiteral("40.00"));
    return out;
}

enum class Fit { Values, KeptCells, KeptValues };

// The grid under the fit: the name (column 1) gives way in a kept grid.
void keep(QTableView* grid, Fit fit)
{
    if (fit == Fit::Values) ui::keepValuesWhole(grid);
    else ui::keepColumnsWhole(grid, 1, fit == Fit::KeptCells ? ui::Whole::EveryCell : ui::Whole::Values);
}

// What the fit cuts, as the operator sees it.
QString cut(QTableView* grid, Fit fit) { return fit == Fit::KeptCells ? test::cutColumns(grid, 1) : test::cutValues(grid); }

class tst_GridFit : public QObject {
    Q_OBJECT
private:
    static void fits()
    {
        QTest::addColumn<Fit>("fit");
        QTest::newRow("values whole (every grid)") << Fit::Values;
        QTest::newRow("kept grid, every cell") << Fit::KeptCells;
        QTest::newRow("kept grid, values") << Fit::KeptValues;
    }

private Q_SLOTS:
    // Paged to its end, a long list reads each line once, as its page comes
    // in: the lines of the first page below the grid's window are never read
    // again, however many pages follow; every page is read, those after the
    // first 2,000 lines too, and the widest amount, on the last page, shows
    // whole.
    void aPageReadsOnlyItsOwnLines_data() { fits(); }
    void aPageReadsOnlyItsOwnLines()
    {
        QFETCH(Fit, fit);
        Lines model;
        model.load(lines(2600, QStringLiteral("123,456,789.00")), 50);
        QTableView grid;
        grid.setModel(&model);
        grid.setFixedSize(420, 200);
        const int design[] = {50, 200, 60};
        for (int c = 0; c < 3; ++c) grid.setColumnWidth(c, design[c]);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        keep(&grid, fit);
        QApplication::processEvents();
        QVERIFY(model.readsOf(49) > 0);
        // Lines 20 to 49 lie below the grid's window: nothing paints them.
        QList<int> firstPage;
        for (int r = 20; r < 50; ++r) firstPage << model.readsOf(r);
        while (model.canFetchMore({})) {
            model.fetchMore({});
            QApplication::processEvents();
        }
        QTRY_VERIFY(model.readsOf(2599) > 0);
        QApplication::processEvents();
        for (int r = 20; r < 50; ++r) QCOMPARE(model.readsOf(r), firstPage.at(r - 20));
        for (int r = 50; r < 2600; r += 50) QVERIFY2(model.readsOf(r) > 0, qPrintable(QString::number(r)));
        QCOMPARE(cut(&grid, fit), QString());
        QVERIFY(grid.columnWidth(2) > design[2]);
    }

    // Lines added among those read, an amount changed, lines taken out
    // before a change is read, a line hidden and shown again, a list loaded
    // at once far beyond what one fit reads: every value shows whole after
    // each.
    void valuesStayWholeAsLinesComeChangeAndGo_data() { fits(); }
    void valuesStayWholeAsLinesComeChangeAndGo()
    {
        QFETCH(Fit, fit);
        Lines model;
        model.load(lines(40), 40);
        QTableView grid;
        grid.setModel(&model);
        grid.setFixedSize(420, 200);
        for (int c = 0; c < 3; ++c) grid.setColumnWidth(c, 50);
        keep(&grid, fit);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_COMPARE(cut(&grid, fit), QString());
        int before = grid.columnWidth(2);

        model.insert(5, Lines::line(2000, QStringLiteral("1,227.40")));
        QTRY_VERIFY(grid.columnWidth(2) > before);
        QCOMPARE(cut(&grid, fit), QString());
        before = grid.columnWidth(2);

        model.set(30, QStringLiteral("45,678.90"));
        QTRY_VERIFY(grid.columnWidth(2) > before);
        QCOMPARE(cut(&grid, fit), QString());
        before = grid.columnWidth(2);

        // A change, then lines taken out and added above it, all before the
        // fit runs: the change is read where its line went.
        model.set(35, QStringLiteral("99,999,999.00"));
        model.remove(0, 9);
        model.insert(0, Lines::line(2001, QStringLiteral("1.00")));
        model.insert(0, Lines::line(2002, QStringLiteral("2.00")));
        QTRY_VERIFY(grid.columnWidth(2) > before);
        QCOMPARE(cut(&grid, fit), QString());
        before = grid.columnWidth(2);

        // A hidden line changed, then shown again.
        grid.setRowHidden(3, true);
        model.set(3, QStringLiteral("-123,456,789.00"));
        QApplication::processEvents();
        grid.setRowHidden(3, false);
        QTRY_VERIFY(grid.columnWidth(2) > before);
        QCOMPARE(cut(&grid, fit), QString());

        // A long list at once: read over several turns of the event loop,
        // its widest amount on its last line.
        model.load(lines(5000, QStringLiteral("(1,234,567,890.00)")), 5000);
        QTRY_VERIFY(model.readsOf(4999) > 0);
        QTRY_COMPARE(cut(&grid, fit), QString());
        QVERIFY(grid.columnWidth(2) > grid.sizeHintForIndex(model.index(4999, 2)).width());
    }

    // What reads as a value, which a grid shows whole: a number, an amount,
    // a date or a time, with a sign or brackets and blanks around; other
    // text keeps the width it was given.
    void whatReadsAsAValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        QTest::newRow("an amount") << "1,227,400.00" << true;
        QTest::newRow("negative") << "-1,227,400.00" << true;
        QTest::newRow("in brackets") << "(1,227,400.00)" << true;
        QTest::newRow("a sign, a blank") << "+ 1,227,400" << true;
        QTest::newRow("a percentage") << "1,227,412.5%" << true;
        QTest::newRow("a date and time") << "16/12/2026 09:30:15" << true;
        QTest::newRow("blanks and a tab around") << " \t 1,227,400.00  " << true;
        QTest::newRow("a bracket left open") << "(1,227,400.00" << true;
        QTest::newRow("letters before") << "No 1,227,400.00" << false;
        QTest::newRow("letters after") << "1,227,400.00 units" << false;
        QTest::newRow("two signs") << "--1,227,400.00" << false;
        QTest::newRow("a sign in brackets") << "(-1,227,400.00)" << false;
        QTest::newRow("two closing marks") << "1,227,400.00%%" << false;
        QTest::newRow("no digit") << "-,./:" << false;
        QTest::newRow("blank") << "   " << false;
    }
    void whatReadsAsAValue()
    {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, new QStandardItem(text));
        QTableView grid;
        grid.setModel(&model);
        grid.horizontalHeader()->hide();
        grid.setFixedSize(400, 100);
        grid.setColumnWidth(0, 20);
        const int given = grid.columnWidth(0);  // at least the heading's least section
        ui::keepValuesWhole(&grid);
        QApplication::processEvents();
        QCOMPARE(grid.columnWidth(0) > given, value);
        if (value) QCOMPARE(grid.columnWidth(0), grid.sizeHintForIndex(model.index(0, 0)).width() + 1);
    }

    // A kept grid loaded again starts afresh: its amounts narrower than
    // before, the column goes back to the width the window gave it, as it
    // does when every line is taken out and new ones come.
    void aListLoadedAgainIsMeasuredAfresh()
    {
        Lines model;
        model.load(lines(30, QStringLiteral("123,456,789.00")), 30);
        QTableView grid;
        grid.setModel(&model);
        grid.setFixedSize(420, 200);
        const int design[] = {50, 200, 60};
        for (int c = 0; c < 3; ++c) grid.setColumnWidth(c, design[c]);
        keep(&grid, Fit::KeptCells);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_VERIFY(grid.columnWidth(2) > design[2]);
        model.load(lines(30), 30);
        QTRY_COMPARE(grid.columnWidth(2), design[2]);
        QCOMPARE(cut(&grid, Fit::KeptCells), QString());

        model.set(29, QStringLiteral("123,456,789.00"));
        QTRY_VERIFY(grid.columnWidth(2) > design[2]);
        model.remove(0, 29);
        model.insert(0, Lines::line(3000, QStringLiteral("1.00")));
        QTRY_COMPARE(grid.columnWidth(2), design[2]);
        QCOMPARE(cut(&grid, Fit::KeptCells), QString());
    }

    // A column widened to its text (a bin's name) takes its room from the
    // column that gives it (a description), which also gives up what the
    // columns take beyond the grid, down to its caption: the widened column
    // is seen whole without scrolling sideways while the other has room.
    void aColumnWidenedToItsTextTakesTheRoomFromAnother_data()
    {
        QTest::addColumn<QString>("bin");
        QTest::addColumn<int>("gridWidth");
        QTest::newRow("fits already") << "Shelf" << 340;
        QTest::newRow("two words") << "Main Warehouse" << 340;
        QTest::newRow("a grid narrower than the design") << "Main Warehouse" << 280;
        QTest::newRow("more than the description has") << QString(60, QLatin1Char('W')) << 340;
    }
    void aColumnWidenedToItsTextTakesTheRoomFromAnother()
    {
        QFETCH(QString, bin);
        QFETCH(int, gridWidth);
        QStandardItemModel model(1, 3);
        model.setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Bin")});
        model.setItem(0, 0, new QStandardItem(QStringLiteral("250")));
        model.setItem(0, 1, new QStandardItem(QStringLiteral("Aluminium Foil")));
        model.setItem(0, 2, new QStandardItem(bin));
        QTableView grid;
        grid.setModel(&model);
        grid.setFixedSize(gridWidth, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int design[] = {50, 200, 60};
        for (int c = 0; c < 3; ++c) grid.setColumnWidth(c, design[c]);
        ui::widenToContents(&grid, 2, 1);
        QCOMPARE(grid.columnWidth(0), design[0]);
        QVERIFY(grid.columnWidth(2) >= std::max(design[2], grid.sizeHintForIndex(model.index(0, 2)).width()));
        const int caption = grid.horizontalHeader()->sectionSizeHint(1);
        QVERIFY(grid.columnWidth(1) >= caption);
        const int total = grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2);
        // Inside the grid, or the description down to its caption.
        if (grid.columnWidth(1) > caption) QVERIFY2(total <= grid.viewport()->width(), qPrintable(QString::number(total)));
        // The description gives nothing it need not.
        if (total < grid.viewport()->width()) QCOMPARE(grid.columnWidth(1), design[1]);
    }
};

}  // namespace tst_gridfit

QM_TEST_MAIN(tst_gridfit::tst_GridFit)
#include "tst_gridfit.moc"
