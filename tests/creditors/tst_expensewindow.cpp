// The "Operational Expenses" window driven through its widgets: a line
// captured with the supplier pick list and the type list, the total, a row
// edited in place, a second row double-clicked while one is under edit,
// Cancel, closing with unsaved lines, the save, and the "Expense View" tab's
// listing and preview.
#include "core/sessionwriter.h"
#include "core/ui/pagedtablemodel.h"
#include "core/ui/windowregistry.h"
#include "creditors/ui/frmexpenses.h"
#include "expensefixture.h"
#include "platform/reporttemplate.h"
#include "suppliers/ui/frmsuppliernames.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace tst_expensewindow {

using namespace qm;
using namespace qm::creditors;
using test::control;
using test::ExpenseEnv;
using test::kToday;

int expensePickerGeneration = 0;

// Chooses the pick list's row with this code once the list is shown.
void chooseSupplierCode(bool* driven, int code, int tries = 200, int generation = -1)
{
    if (generation < 0) generation = expensePickerGeneration;
    QTimer::singleShot(10, [driven, code, tries, generation] {
        if (generation != expensePickerGeneration) return;
        auto* p = qobject_cast<catalogue::frmSupplierNames*>(QApplication::activeModalWidget());
        if (!p) {
            if (tries > 0) chooseSupplierCode(driven, code, tries - 1, generation);
            return;
        }
        *driven = true;
        for (int r = 0; r < p->grid()->rowCount(); ++r)
            if (p->grid()->item(r, 0) && p->grid()->item(r, 0)->text().toInt() == code) p->grid()->setCurrentCell(r, 1);
        QTest::keyClick(p->grid(), Qt::Key_Enter);
        if (p->isVisible()) p->close();
    });
}

struct WindowEnv : ExpenseEnv {
    WindowEnv()
    {
        Session s;
        s.user.id = 7;
        s.tillNo = 2;
        s.branch.branchNo = QStringLiteral("3");
        s.branch.name = QStringLiteral("Main Street");
        beginSession(s);
    }
    ~WindowEnv() { endSession(); }
};

frmExpenses* openExpenses()
{
    auto& r = WindowRegistry::instance();
    r.show(QStringLiteral("frmExpenses"));
    auto* w = r.window<frmExpenses>(QStringLiteral("frmExpenses"));
    if (w) {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w)) qWarning("window not active");
    }
    return w;
}

QLineEdit* box(frmExpenses* w, const char* name) { return control<QLineEdit>(*w, name); }

// The grid's shown cells, a row a line.
QStringList gridRows(QTableWidget* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->columnCount(); ++c) cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList viewRows(QTableView* v)
{
    QStringList out;
    auto* m = static_cast<PagedTableModel*>(v->model());
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) cells << m->text(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The second line's entry, typed without the pick list (its code set as the
// list would), the type passed through on the way to the description; the
// amount box left for the date unless told to keep the focus.
void enterLine(frmExpenses* w, int code, const QString& name, const QString& type, const QString& description, const QString& amount,
               bool leaveAmount = true)
{
    box(w, "TxtSupCode")->setText(QString::number(code));
    box(w, "TxtSupName")->setText(name);
    auto* types = control<QComboBox>(*w, "cboExpense");
    types->setFocus();
    types->setCurrentText(type);
    box(w, "txtDescription")->setFocus();
    box(w, "txtDescription")->setText(description);
    box(w, "txtAmountPaid")->setFocus();
    box(w, "txtAmountPaid")->setText(amount);
    if (leaveAmount) control<QDateEdit>(*w, "dtpDate")->setFocus();
}

void doubleClickRow(QTableWidget* g, int row)
{
    // The first click selects the row, the second makes it a double-click.
    const QRect rect = g->visualRect(g->model()->index(row, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, rect.center());
}

class TstExpenseWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        auto& r = WindowRegistry::instance();
        r.registerWindow(catalogue::kSupplierNames, [] { return new catalogue::frmSupplierNames; });
        r.registerWindow(QStringLiteral("frmExpenses"), [] { return new frmExpenses; });
        r.installAsOpener();
    }
    void cleanup()
    {
        ++expensePickerGeneration;
        ReportTemplate::setPreviewHandler({});
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowRegistry::instance().installAsOpener();
    }

    // The date typed by keys is the line's date, and Tab or Enter goes on to
    // the supplier: what is typed next is the supplier's name.
    void dateTypedThenTheSupplier_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<QDate>("date");
        QTest::newRow("slashes, Tab") << "31/07/2026" << int(Qt::Key_Tab) << QDate(2026, 7, 31);
        QTest::newRow("digits, Enter") << "31072026" << int(Qt::Key_Return) << QDate(2026, 7, 31);
        QTest::newRow("over the month end, Tab") << "01/07/2026" << int(Qt::Key_Tab) << QDate(2026, 7, 1);
    }
    void dateTypedThenTheSupplier()
    {
        QFETCH(QString, typed);
        QFETCH(int, leaveKey);
        QFETCH(QDate, date);
        WindowEnv e;
        auto* w = openExpenses();
        QVERIFY(w);
        auto* day = control<QDateEdit>(*w, "dtpDate");
        QCOMPARE(day->date(), kToday);
        // Where the window opens (and where each accepted line sends it
        // back): typing replaces the date shown.
        QTRY_COMPARE(QApplication::focusWidget(), day);
        QTest::keyClicks(day, typed);
        QTest::keyClick(day, Qt::Key(leaveKey));
        QCOMPARE(QApplication::focusWidget(), box(w, "TxtSupName"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Sparkle"));
        QCOMPARE(box(w, "TxtSupName")->text(), QStringLiteral("Sparkle"));
        QCOMPARE(day->date(), date);
        QVERIFY(e.messages().boxes.isEmpty());
    }

    // Lines captured, edited in place and cancelled, with the total
    // following the rows not under edit.
    void capture()
    {
        WindowEnv e;
        auto* w = openExpenses();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Operational Expenses"));
        auto* types = control<QComboBox>(*w, "cboExpense");
        QCOMPARE(types->count(), ExpenseJournal::LoadExpenseTypes(e.db()).size());
        QCOMPARE(types->currentText(), QStringLiteral("Advertising"));
        QCOMPARE(box(w, "txtTotalPaid")->text(), QStringLiteral("0.00"));
        QCOMPARE(control<QDateEdit>(*w, "dtpDate")->date(), kToday);
        QCOMPARE(box(w, "txtExpenseId")->text(), QString());

        // Leaving the amount with nothing chosen: the supplier first.
        box(w, "txtAmountPaid")->setFocus();
        box(w, "txtAmountPaid")->setText(QStringLiteral("5"));
        control<QDateEdit>(*w, "dtpDate")->setFocus();
        QCOMPARE(e.messages().texts(), QStringList{"Select the supplier of the service"});
        QCOMPARE(w->captureGrid()->rowCount(), 0);
        e.messages().clear();

        // The first line: the supplier through the pick list.
        bool driven = false;
        chooseSupplierCode(&driven, 4);
        box(w, "TxtSupName")->setFocus();
        QTest::keyClicks(box(w, "TxtSupName"), QStringLiteral("Ac"));
        QTest::keyClick(box(w, "TxtSupName"), Qt::Key_Tab);
        QTRY_VERIFY(driven);
        QCOMPARE(box(w, "TxtSupCode")->text(), QStringLiteral("4"));
        QCOMPARE(box(w, "TxtSupName")->text(), QStringLiteral("Acme Cleaning"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        types->setFocus();
        types->setCurrentText(QStringLiteral("Rent"));
        QTest::keyClick(types, Qt::Key_Tab);
        QCOMPARE(box(w, "txtExpenseId")->text(), QString::number(e.type("Rent")));
        QTest::keyClicks(box(w, "txtDescription"), QStringLiteral("June rent"));
        QTest::keyClick(box(w, "txtDescription"), Qt::Key_Tab);
        QTest::keyClicks(box(w, "txtAmountPaid"), QStringLiteral("1500"));
        QTest::keyClick(box(w, "txtAmountPaid"), Qt::Key_Tab);
        QVERIFY(e.messages().boxes.isEmpty());
        const QString rent = QString::number(e.type("Rent")), water = QString::number(e.type("Water"));
        QCOMPARE(gridRows(w->captureGrid()), QStringList{"15/06/2026|Acme Cleaning|4|Rent|" + rent + "|June rent|1,500.00"});
        QCOMPARE(box(w, "txtTotalPaid")->text(), QStringLiteral("1,500.00"));
        // The entry is emptied for the next line; the type list keeps its text
        // but its id is 0.
        QCOMPARE(box(w, "TxtSupName")->text(), QString());
        QCOMPARE(box(w, "TxtSupCode")->text(), QString());
        QCOMPARE(box(w, "txtExpenseId")->text(), QStringLiteral("0"));
        QCOMPARE(types->currentText(), QStringLiteral("Rent"));
        QVERIFY(control<QDateEdit>(*w, "dtpDate")->hasFocus());

        enterLine(w, 5, QStringLiteral("O'Neill Power"), QStringLiteral("Water"), QStringLiteral("Meter"), QStringLiteral("-20"));
        QCOMPARE(w->captureGrid()->rowCount(), 2);
        QCOMPARE(box(w, "txtTotalPaid")->text(), QStringLiteral("1,480.00"));

        // Edit in place: the row's cells come back into the entry and its
        // amount leaves the total until it is accepted again.
        doubleClickRow(w->captureGrid(), 0);
        QCOMPARE(w->capture().rowUnderEdit(), 0);
        QCOMPARE(box(w, "TxtSupName")->text(), QStringLiteral("Acme Cleaning"));
        QCOMPARE(box(w, "TxtSupCode")->text(), QStringLiteral("4"));
        QCOMPARE(types->currentText(), QStringLiteral("Rent"));
        QCOMPARE(box(w, "txtExpenseId")->text(), rent);
        QCOMPARE(box(w, "txtDescription")->text(), QStringLiteral("June rent"));
        QCOMPARE(box(w, "txtAmountPaid")->text(), QStringLiteral("1,500.00"));
        QCOMPARE(box(w, "txtTotalPaid")->text(), QStringLiteral("-20.00"));
        box(w, "txtAmountPaid")->setFocus();
        box(w, "txtAmountPaid")->setText(QStringLiteral("1600"));
        control<QDateEdit>(*w, "dtpDate")->setFocus();
        QCOMPARE(gridRows(w->captureGrid()), (QStringList{"15/06/2026|Acme Cleaning|4|Rent|" + rent + "|June rent|1,600.00",
                                                          "15/06/2026|O'Neill Power|5|Water|" + water + "|Meter|-20.00"}));
        QCOMPARE(box(w, "txtTotalPaid")->text(), QStringLiteral("1,580.00"));

        // A second row double-clicked while the first is under edit: the
        // first counts again.
        doubleClickRow(w->captureGrid(), 0);
        QCOMPARE(box(w, "txtTotalPaid")->text(), QStringLiteral("-20.00"));
        doubleClickRow(w->captureGrid(), 1);
        QCOMPARE(w->capture().rowUnderEdit(), 1);
        QCOMPARE(box(w, "txtTotalPaid")->text(), QStringLiteral("1,600.00"));

        // Cancel (F6) ends the edit and empties grid and total.
        QTest::keyClick(control<QDateEdit>(*w, "dtpDate"), Qt::Key_F6);
        QCOMPARE(w->captureGrid()->rowCount(), 0);
        QCOMPARE(w->capture().rowUnderEdit(), -1);
        QCOMPARE(box(w, "txtTotalPaid")->text(), QStringLiteral("0.00"));
        QCOMPARE(e.messages().texts(), QStringList{});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM EXPENSEJOURNALS")), 0);
    }

    // Closing with unsaved lines asks (No by default on the capture tab,
    // Yes on the view tab); No leaves everything; an empty grid closes unasked.
    void closeWithUnsavedLines()
    {
        WindowEnv e;
        auto* w = openExpenses();
        QVERIFY(w);
        enterLine(w, 4, QStringLiteral("Acme Cleaning"), QStringLiteral("Rent"), QStringLiteral("June"), QStringLiteral("10"));
        QCOMPARE(w->captureGrid()->rowCount(), 1);
        e.messages().answer(MsgAnswer::No);
        QTest::mouseClick(control<QPushButton>(*w, "cmdClose"), Qt::LeftButton);
        QCOMPARE(e.messages().texts(), QStringList{"There are expenses that you have not yet saved\nAre you sure you want to exit"});
        QCOMPARE(e.messages().titles(), QStringList{"Expenses"});
        QCOMPARE(e.messages().boxes.at(0).buttons, MsgButtons::YesNo);
        QCOMPARE(e.messages().boxes.at(0).defaultButton, 1);
        QVERIFY(w->isVisible());
        QCOMPARE(w->captureGrid()->rowCount(), 1);
        QCOMPARE(box(w, "txtTotalPaid")->text(), QStringLiteral("10.00"));

        e.messages().clear();
        e.messages().answer(MsgAnswer::Yes);
        w->tabs()->setCurrentIndex(1);
        QTest::mouseClick(control<QPushButton>(*w, "cmdExit"), Qt::LeftButton);
        QCOMPARE(e.messages().boxes.size(), 1);
        QCOMPARE(e.messages().boxes.at(0).defaultButton, 0);
        QTRY_VERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmExpenses")));

        e.messages().clear();
        w = openExpenses();
        QVERIFY(w);
        QTest::keyClick(control<QDateEdit>(*w, "dtpDate"), Qt::Key_Escape);
        QVERIFY(e.messages().boxes.isEmpty());
        QTRY_VERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmExpenses")));
    }

    // F2 saves the grid as one journal (no dialog here: no authoriser) and
    // empties the window; a second F2 says there is nothing to save.
    void save()
    {
        WindowEnv e;
        auto* w = openExpenses();
        QVERIFY(w);
        const qint64 journal = e.counter();
        enterLine(w, 4, QStringLiteral("Acme Cleaning"), QStringLiteral("Rent"), QStringLiteral("June"), QStringLiteral("1500"));
        enterLine(w, 5, QStringLiteral("O'Neill Power"), QStringLiteral("Water"), QStringLiteral("O'Neill's meter"), QStringLiteral("80.5"));
        QTest::keyClick(control<QDateEdit>(*w, "dtpDate"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{"Expenses saved successfully"});
        const QString rent = QString::number(e.type("Rent")), water = QString::number(e.type("Water"));
        QCOMPARE(e.stored(), (QStringList{QString::number(journal) + "/1/4/" + rent + "/June/1500.00/2026-06-15/7/0",
                                          QString::number(journal) + "/2/5/" + water + "/O'Neill's meter/80.50/2026-06-15/7/0"}));
        QCOMPARE(w->captureGrid()->rowCount(), 0);
        QCOMPARE(box(w, "txtTotalPaid")->text(), QStringLiteral("0.00"));
        e.messages().clear();
        QTest::keyClick(control<QDateEdit>(*w, "dtpDate"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{"There is nothing to save"});
        QCOMPARE(e.counter(), journal + 1);
    }

    // F2 pressed in the amount box leaves it first, as a click on Save does:
    // the line being keyed is taken and saved with the others.
    void saveFromTheAmountBox()
    {
        WindowEnv e;
        auto* w = openExpenses();
        QVERIFY(w);
        enterLine(w, 4, QStringLiteral("Acme Cleaning"), QStringLiteral("Rent"), QStringLiteral("June"), QStringLiteral("1500"));
        enterLine(w, 5, QStringLiteral("O'Neill Power"), QStringLiteral("Water"), QStringLiteral("Meter"), QStringLiteral("80.5"), false);
        QTest::keyClick(box(w, "txtAmountPaid"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{"Expenses saved successfully"});
        QCOMPARE(e.stored().size(), 2);
        QVERIFY(e.stored().at(1).contains("/Meter/80.50/"));
        QCOMPARE(w->captureGrid()->rowCount(), 0);
    }

    // A second line with no description, and Save given from its amount by
    // every way (F2, Alt+S, a click): "Specify the reason for payment" once,
    // the focus in the description, nothing saved, the line as typed; put
    // right, the same F2 saves both lines.
    void aLineRefusedStopsTheSave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F2") << "F2";
        QTest::newRow("Alt+S") << "Alt+S";
        QTest::newRow("a click on Save") << "click";
    }
    void aLineRefusedStopsTheSave()
    {
        QFETCH(QString, how);
        WindowEnv e;
        auto* w = openExpenses();
        QVERIFY(w);
        const qint64 journal = e.counter();
        enterLine(w, 4, QStringLiteral("Acme Cleaning"), QStringLiteral("Rent"), QStringLiteral("June"), QStringLiteral("1500"));
        enterLine(w, 5, QStringLiteral("O'Neill Power"), QStringLiteral("Water"), QString(), QStringLiteral("9.00"), false);
        e.messages().clear();
        const auto give = [&] { test::giveFrom(box(w, "txtAmountPaid"), control<QPushButton>(*w, "cmdSave"), how); };
        give();
        QCOMPARE(e.messages().texts(), QStringList{"Specify the reason for payment"});
        QCOMPARE(QApplication::focusWidget(), box(w, "txtDescription"));
        QCOMPARE(e.stored(), QStringList{});
        QCOMPARE(e.counter(), journal);
        QCOMPARE(w->captureGrid()->rowCount(), 1);
        QCOMPARE(box(w, "txtAmountPaid")->text(), QStringLiteral("9.00"));
        QCOMPARE(box(w, "TxtSupName")->text(), QStringLiteral("O'Neill Power"));
        // Put right: the line is taken as the amount is left, then saved.
        box(w, "txtDescription")->setText(QStringLiteral("Meter"));
        box(w, "txtAmountPaid")->setFocus();
        e.messages().clear();
        give();
        QCOMPARE(e.messages().texts(), QStringList{"Expenses saved successfully"});
        QCOMPARE(e.stored().size(), 2);
        QVERIFY(e.stored().at(1).contains("/Meter/9.00/"));
    }

    // The view tab: a click on its heading sets both dates to today and
    // lists today's lines; the kind of date and the range with Refresh (F8);
    // Preview (F4) in the capture fields opens the matching report.
    void view()
    {
        WindowEnv e;
        const int rent = e.type("Rent"), water = e.type("Water");
        e.saved(20, 1, 4, rent, QStringLiteral("June rent"), "1500", kToday, QDateTime(kToday.addDays(-2), QTime(9, 5, 0)));
        e.saved(20, 2, 5, water, QStringLiteral("Meter"), "-20", kToday.addDays(-1), QDateTime(kToday.addDays(-2), QTime(9, 5, 0)), 8);
        auto* w = openExpenses();
        QVERIFY(w);
        auto* from = control<QDateEdit>(*w, "dtpSDate");
        auto* to = control<QDateEdit>(*w, "dtpEDate");
        from->setDate(kToday.addDays(-30));
        QCOMPARE(box(w, "txtToatalExpense")->text(), QStringLiteral("0"));
        QTabBar* bar = w->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(w->tabs()->currentIndex(), 1);
        QCOMPARE(from->date(), kToday);
        QCOMPARE(to->date(), kToday);
        QVERIFY(control<QRadioButton>(*w, "optByEffectDate")->isChecked());
        auto* model = static_cast<PagedTableModel*>(w->viewGrid()->model());
        QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Date Done"));
        QCOMPARE(viewRows(w->viewGrid()), QStringList{"15/06/2026|20|1|Acme Cleaning|Rent|June rent|Thandi Clerk|13/06/2026 09:05|1,500.00"});
        QCOMPARE(box(w, "txtToatalExpense")->text(), QStringLiteral("1,500.00"));

        from->setDate(kToday.addDays(-2));
        to->setDate(kToday.addDays(-2));
        control<QRadioButton>(*w, "optByDateCaptured")->setChecked(true);
        QTest::keyClick(w->viewGrid(), Qt::Key_F8);
        QCOMPARE(viewRows(w->viewGrid()).size(), 2);
        QCOMPARE(viewRows(w->viewGrid()).at(1), QStringLiteral("14/06/2026|20|2|O'Neill Power|Water|Meter|Sipho Manager|13/06/2026 09:05|-20.00"));
        QCOMPARE(box(w, "txtToatalExpense")->text(), QStringLiteral("1,480.00"));

        QString previewed;
        ReportTemplate::setPreviewHandler([&](const QString& title, const QString& html) { previewed = title + QLatin1Char('\n') + html; });
        w->tabs()->setCurrentIndex(0);
        QTest::keyClick(box(w, "txtDescription"), Qt::Key_F4);
        QVERIFY(previewed.startsWith(QStringLiteral("Expenses By Capturing Date")));
        QVERIFY(previewed.contains(QStringLiteral("Main Street")));
        QVERIFY(previewed.contains(QStringLiteral("1,480.00")));

        // A range the wrong way round lists nothing.
        w->tabs()->setCurrentIndex(1);
        from->setDate(kToday);
        to->setDate(kToday.addDays(-1));
        QTest::mouseClick(control<QPushButton>(*w, "cmdLoad"), Qt::LeftButton);
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(box(w, "txtToatalExpense")->text(), QStringLiteral("0"));
    }

    // The view's dates, numbers and amounts show whole inside the listing,
    // with a few lines and with lines enough for the vertical scroll bar; the
    // names keep their widths and the description takes what is left.
    void viewShowsEveryDateAndAmountWhole_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("a few lines") << 3;
        QTest::newRow("lines enough for a scroll bar") << 40;
    }
    void viewShowsEveryDateAndAmountWhole()
    {
        QFETCH(int, rows);
        WindowEnv e;
        const int rent = e.type("Rent");
        for (int i = 0; i < rows; ++i)
            e.saved(20 + i, 1, 4, rent, QStringLiteral("Rent for the shop and the store room behind it"), i == rows - 1 ? "123456789.00" : "1227.40",
                    kToday, QDateTime(kToday, QTime(16, 45, 0)));
        auto* w = openExpenses();
        QVERIFY(w);
        QTabBar* bar = w->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QTableView* grid = w->viewGrid();
        while (grid->model()->canFetchMore({})) grid->model()->fetchMore({});
        QCOMPARE(grid->model()->rowCount(), rows);
        QCOMPARE(grid->model()->index(0, 8).data().toString(), QStringLiteral("1,227.40"));
        QApplication::processEvents();
        QCOMPARE(test::cutValues(grid), QString());
        QTRY_VERIFY(!grid->horizontalScrollBar()->isVisible());
        QCOMPARE(grid->verticalScrollBar()->isVisible(), rows > 10);
        // The names keep their widths: the description keeps at least its own.
        QVERIFY2(grid->columnWidth(5) >= 125 * 20 / 15, qPrintable(QString::number(grid->columnWidth(5))));
        test::saveShot(*w, QStringLiteral("expense-view-%1").arg(rows));
    }
};

}  // namespace tst_expensewindow

QM_TEST_MAIN(tst_expensewindow::TstExpenseWindow)
#include "tst_expensewindow.moc"
