// The supplier window (save, reload through the pick list, the closing
// pass), the supplier pick list, and the two merge windows driven through
// their widgets.
#include "suppliers/ui/frmproductmerge.h"
#include "suppliers/ui/frmsupplier.h"
#include "suppliers/ui/frmsuppliermerge.h"
#include "suppliers/ui/frmsuppliernames.h"
#include "core/ui/windowregistry.h"
#include "supplierfixture.h"
#include "testmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace tst_supplierwindows {

using namespace qm;
using namespace qm::catalogue;

// The extended product search: it hands back "code:pack" typed as a line of
// that code and pack, nothing for any other text, and closes at once.
class FakeProductSearch : public ui::FormWindow, public ui::ResultOf<ChosenStockLine>, public ui::InputOf<ProductSearch> {
public:
    FakeProductSearch() : FormWindow(QStringLiteral("frmProdSearch"), QStringLiteral("Extended Product Search")) {}
    // Splits the typed text at its first colon: "21:1.00" gives code 21 and pack "1.00". A text
    // without a colon sets no result, which the merge window under test answers with "Product Not
    // found".
    void takeInput(const ProductSearch& search) override
    {
        // Without this, a search that finds nothing could hand back the product of an earlier
        // search made on the same window.
        clearResult();
        // A failed check returns from takeInput at once, so the window then closes with no result.
        QVERIFY(!search.includeDiscontinued);
        const QString code = search.text.section(QLatin1Char(':'), 0, 0);
        if (search.text.contains(QLatin1Char(':')))
            setResult({code.toInt(), QStringLiteral("Product ") + code, QStringLiteral("Each"), search.text.section(QLatin1Char(':'), 1, 1), 1});
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        FormWindow::showEvent(e);
        // The zero timer puts the close off until the event loop runs again. Closing directly here
        // would shut the window while it is still being shown.
        QTimer::singleShot(0, this, [this] { close(); });
    }
};

// Looks the box up by object name at any depth below w. A missing box ends the whole run with
// qFatal, because QVERIFY cannot be used in a function that returns a value; callers therefore
// need no null check.
QLineEdit* edit(QWidget* w, const char* name)
{
    auto* e = w->findChild<QLineEdit*>(QLatin1String(name));
    if (!e) qFatal("no box %s", name);
    return e;
}

void click(QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(QLatin1String(name));
    if (!b) qFatal("no button %s", name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types into a box that has the focus and leaves it with Tab.
void typeAndLeave(QLineEdit* e, const QString& text)
{
    // The offscreen platform does not give the window back its activation
    // when a modal list closes, as a desktop does.
    e->window()->activateWindow();
    // Only a warning: the test goes on, and its own checks decide whether the missing activation
    // mattered.
    if (!QTest::qWaitForWindowActive(e->window())) qWarning("window not active");
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, text);
    // Leaving the box may open the modal pick list, and this call then comes back only once that
    // list has closed. So onPickList has to be called before typeAndLeave, never after it.
    QTest::keyClick(e, Qt::Key_Tab);
}

// Each waiting driver remembers the value this had when it was started. Raising it makes them all
// give up at their next tick, without keeping a list of timers.
int pickerGeneration = 0;
// Stops the pick-list drivers still waiting (a list that was not expected).
void stopPickers() { ++pickerGeneration; }

// Acts on the pick list once it is shown modally (it is looked for every
// 10 ms, for at most 2 s).
void onPickList(const std::function<void(frmSupplierNames*)>& act, bool* driven, int tries = 200, int generation = -1)
{
    // Only the first call takes the current generation. Retries pass their own along; if they read
    // it afresh, a driver would survive a stopPickers made between two ticks.
    if (generation < 0) generation = pickerGeneration;
    // act is copied into the timer, but driven stays a pointer to a local variable of the test, as
    // does whatever act captured by reference. The driver must have finished or been stopped
    // before those go out of scope; cleanup sees to it for a test that ends early.
    QTimer::singleShot(10, [act, driven, tries, generation] {
        if (generation != pickerGeneration) return;
        // The timer still fires while a modal list is open, because the list runs an event loop of
        // its own. Another kind of modal window gives null here and counts as not found yet.
        auto* w = qobject_cast<frmSupplierNames*>(QApplication::activeModalWidget());
        if (!w) {
            if (tries > 0) onPickList(act, driven, tries - 1, generation);
            return;
        }
        *driven = true;
        // driven is set before this, so a list that appeared is recorded even when a check in act
        // fails. Such a failure returns from act alone, and the closing below still runs.
        act(w);
        // A list that failed to close must not hang the run.
        if (w->isVisible()) w->close();
    });
}

// name must be one registered beforehand, with T the class its factory makes. The wait for
// activation is there because the tests send keys that depend on focus.
template <class T>
T* openWindow(const char* name)
{
    auto& r = WindowRegistry::instance();
    r.show(QString::fromLatin1(name));
    auto* w = r.window<T>(QString::fromLatin1(name));
    if (w && !QTest::qWaitForWindowActive(w)) qWarning("window not active");
    return w;
}

// The windows are registered once for all tests, and each test builds its own SupplierEnv. As that
// is a local variable, it is already gone when cleanup unloads the windows the test left open.
class TstSupplierWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmSupplier"), [] { return new frmSupplier; });
        r.registerWindow(QStringLiteral("frmSupplierNames"), [] { return new frmSupplierNames; });
        r.registerWindow(QStringLiteral("frmSupplierMerge"), [] { return new frmSupplierMerge; });
        r.registerWindow(QStringLiteral("frmProductMerge"), [] { return new frmProductMerge; });
        r.installAsOpener();
    }
    // Runs after every test, also one that a failed check ended early, so no driver or window is
    // carried into the next. The drivers are stopped first, since the variables they point to no
    // longer exist.
    void cleanup()
    {
        stopPickers();
        WindowRegistry::instance().unloadAll();
        // Objects given to deleteLater are normally destroyed by an event loop, and none need run
        // between two tests. Sending these events here destroys them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowRegistry::instance().installAsOpener();
    }

    // The steps build on each other in one window: the supplier saved first is the one found,
    // renamed and saved again later, so a step cannot be moved or dropped alone.
    void supplierSaveAndReload()
    {
        test::SupplierEnv e;
        auto* w = openWindow<frmSupplier>("frmSupplier");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Supplier"));
        QCOMPARE(edit(w, "txtMainAccount")->text(), QStringLiteral("200"));
        QCOMPARE(edit(w, "txtGLAccountTypeId")->text(), QStringLiteral("5"));

        // A new name: the pick list finds nobody, Esc keeps a new supplier.
        bool driven = false;
        onPickList([](frmSupplierNames* p) {
            QCOMPARE(p->grid()->rowCount(), 0);
            QTest::keyClick(p->grid(), Qt::Key_Escape);
        }, &driven);
        typeAndLeave(edit(w, "TxtSupName"), QStringLiteral("Acme Wholesale"));
        QVERIFY(driven);
        // The empty code is what marks the supplier as new; the save below then creates one
        // instead of updating.
        QCOMPARE(edit(w, "TxtSupCode")->text(), QString());
        QTest::keyClicks(edit(w, "TxtStreet"), QStringLiteral("1 Long Road"));
        edit(w, "TxtCity")->setText(QStringLiteral("Harbour"));
        edit(w, "txtLinkAccNo")->setText(QStringLiteral("LNK-1"));
        click(w, "CmdSave");
        // The whole list is compared, so an additional message fails the test as well as a wrong
        // one.
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("New Supplier Created")});
        QCOMPARE(edit(w, "TxtSupName")->text(), QString());
        QCOMPARE(edit(w, "TxtStreet")->text(), QString());
        // The first supplier in the empty table gets code 1, and the save gives it ledger account
        // 2 as well.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS WHERE SUPPLIERCODE = 1 AND GLACCOUNTID = 2")), 1);

        // Reload it by the beginning of its name.
        driven = false;
        onPickList([](frmSupplierNames* p) {
            QCOMPARE(p->grid()->rowCount(), 1);
            QTest::keyClick(p->grid(), Qt::Key_Return);
        }, &driven);
        // Lower case on purpose: "acme" has to find "Acme Wholesale", and the name box must then
        // show the stored spelling, not the typed one.
        typeAndLeave(edit(w, "TxtSupName"), QStringLiteral("acme"));
        QVERIFY(driven);
        QCOMPARE(edit(w, "TxtSupCode")->text(), QStringLiteral("1"));
        QCOMPARE(edit(w, "TxtSupName")->text(), QStringLiteral("Acme Wholesale"));
        QCOMPARE(edit(w, "TxtStreet")->text(), QStringLiteral("1 Long Road"));
        QCOMPARE(edit(w, "TxtCity")->text(), QStringLiteral("Harbour"));
        QCOMPARE(edit(w, "txtLinkAccNo")->text(), QStringLiteral("LNK-1"));

        // Renaming a chosen supplier opens no list and updates it.
        driven = false;
        // A driver is started although no list should come. If one does open, Esc closes it and
        // driven turns true, so the test fails at its check instead of hanging in the modal list.
        onPickList([](frmSupplierNames* p) { QTest::keyClick(p->grid(), Qt::Key_Escape); }, &driven);
        typeAndLeave(edit(w, "TxtSupName"), QStringLiteral("Acme Wholesale Ltd"));
        // Ends the driver that is still looking, before any later modal window can set it off.
        stopPickers();
        QVERIFY(!driven);
        e.messages().clear();
        click(w, "CmdSave");
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Supplier Updated")});
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = 1")).toString(),
                 QStringLiteral("Acme Wholesale Ltd"));
        // Still one row: the rename changed supplier 1 and did not add a second supplier.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), 1);

        // Save with an empty name.
        e.messages().clear();
        // The save before emptied the form, so this click meets an empty name without any further
        // typing.
        click(w, "CmdSave");
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Enter Supplier Name")});

        // Closing links a supplier that came without a ledger account.
        e.supplier(5, QStringLiteral("Imported Supplier"), 0);
        QTest::keyClick(edit(w, "TxtSupName"), Qt::Key_Escape);
        QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmSupplier")));
        // The query gives the account number itself, not a number of rows. Account 2 belongs to
        // the supplier saved above, so a newly made account must be higher.
        QVERIFY(e.count(QStringLiteral("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = 5")) > 2);
    }

    void supplierDeleteAsksTwice()
    {
        test::SupplierEnv e;
        e.supplier(1, QStringLiteral("Acme"), 0);
        auto* w = openWindow<frmSupplier>("frmSupplier");
        bool driven = false;
        onPickList([](frmSupplierNames* p) { QTest::keyClick(p->grid(), Qt::Key_Return); }, &driven);
        typeAndLeave(edit(w, "TxtSupName"), QStringLiteral("Ac"));
        QVERIFY(driven);
        // The answers are set before the click, because both questions are asked while the click
        // is being handled. They are used in this order: Yes for the first, Ok for the second.
        e.messages().answer(MsgAnswer::Yes);
        e.messages().answer(MsgAnswer::Ok);
        click(w, "cmdDelete");
        QCOMPARE(e.messages().texts().size(), 2);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), 0);
        QCOMPARE(edit(w, "TxtSupCode")->text(), QString());
    }

    // The rows rest on three suppliers made in pickList: 1 "Acme", 2 "Beta" and 3 "ACME". "ac"
    // finds 1 and 3, the empty search finds all three, and "zz" finds none. An empty code and name
    // stand for no choice.
    void pickList_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("row");  // row to make current, -1 for none
        QTest::addColumn<int>("key");  // 0: double-click
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("Enter on the first") << "ac" << 0 << int(Qt::Key_Return) << 2 << "1" << "Acme";
        // Both names are equal but for case, so the choice must come from the current row: row 1
        // is supplier 3, where row 0 would give supplier 1.
        QTest::newRow("two of one name: the row decides") << "acme" << 1 << int(Qt::Key_Return) << 2 << "3" << "ACME";
        // Expecting "Beta" in row 2 also checks the order of the list: both spellings of Acme come
        // before it, though its code 2 lies between theirs.
        QTest::newRow("double-click") << "" << 2 << 0 << 3 << "2" << "Beta";
        QTest::newRow("Esc: nothing") << "ac" << 0 << int(Qt::Key_Escape) << 2 << "" << "";
        QTest::newRow("nobody: Enter stays, Esc: nothing") << "zz" << -1 << int(Qt::Key_Escape) << 0 << "" << "";
    }
    void pickList()
    {
        QFETCH(QString, search);
        QFETCH(int, row);
        QFETCH(int, key);
        QFETCH(int, rows);
        QFETCH(QString, code);
        QFETCH(QString, name);
        test::SupplierEnv e;
        e.supplier(1, QStringLiteral("Acme"));
        e.supplier(2, QStringLiteral("Beta"));
        e.supplier(3, QStringLiteral("ACME"));
        bool driven = false;
        // Capturing by reference is fine here: the driver runs while openModal below is still
        // waiting, so the test's variables are alive.
        onPickList([&](frmSupplierNames* p) {
            QCOMPARE(p->grid()->rowCount(), rows);
            QCOMPARE(p->grid()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Supplier Name"));
            // With no row to choose, Enter must neither close the list nor hand anything back. The
            // Esc sent further down is what closes it.
            if (rows == 0) {
                QTest::keyClick(p->grid(), Qt::Key_Return);
                QVERIFY(p->isVisible());
            }
            if (row >= 0) p->grid()->setCurrentCell(row, 1);
            if (key == 0) {
                // The signal is emitted directly, so this row tests what the list does on a
                // double-click, not how the mouse reaches the cell.
                emit p->grid()->cellDoubleClicked(row, 1);
            } else {
                QTest::keyClick(p->grid(), Qt::Key(key));
            }
        }, &driven);
        // The search goes in typed; the choice comes back typed.
        const std::optional<ChosenSupplier> chosen = WindowRegistry::instance().openModal(kSupplierNames, SupplierSearch{search});
        QVERIFY(driven);
        QCOMPARE(chosen ? QString::number(chosen->code) : QString(), code);
        QCOMPARE(chosen ? chosen->name : QString(), name);
        QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmSupplierNames")));
    }

    // Opened with a search text, the list hands its choice back as a typed
    // value and leaves the program-wide values alone.
    void pickListTypedResult()
    {
        test::SupplierEnv e;
        e.supplier(1, QStringLiteral("Acme"));
        e.supplier(7, QStringLiteral("Acorn Traders"));
        e.supplier(2, QStringLiteral("Beta"));
        auto& r = WindowRegistry::instance();
        bool driven = false;
        onPickList([](frmSupplierNames* p) {
            QCOMPARE(p->grid()->rowCount(), 2);
            p->grid()->setCurrentCell(1, 1);
            // Key_Enter is the key of the number pad; the other tests send Key_Return, so both
            // keys are covered.
            QTest::keyClick(p->grid(), Qt::Key_Enter);
        }, &driven);
        const std::optional<ChosenSupplier> chosen = r.openModal(kSupplierNames, SupplierSearch{QStringLiteral("aC")});
        QVERIFY(driven);
        // Has to come before the two checks below, which read through the optional.
        QVERIFY(chosen);
        QCOMPARE(chosen->code, 7);
        QCOMPARE(chosen->name, QStringLiteral("Acorn Traders"));

        driven = false;
        onPickList([](frmSupplierNames* p) { QTest::keyClick(p->grid(), Qt::Key_Escape); }, &driven);
        // "b" does find Beta, so the empty result comes from Esc and not from an empty list.
        QVERIFY(!r.openModal(kSupplierNames, SupplierSearch{QStringLiteral("b")}));
        QVERIFY(driven);
        QVERIFY(!r.loaded(QStringLiteral("frmSupplierNames")));
    }

    void supplierMergeWindow()
    {
        test::SupplierEnv e;
        e.supplier(1, QStringLiteral("Acme"));
        e.supplier(2, QStringLiteral("Acme Dup"));
        e.balance(1, "10", "1");
        e.balance(2, "5", "2");
        auto* w = openWindow<frmSupplierMerge>("frmSupplierMerge");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Merge Suppliers"));
        // Merge with nothing chosen.
        QTest::keyClick(edit(w, "txtSourceSupName"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Select source supplier")});

        // Makes a driver that chooses row r. The inner function copies r, because it runs from a
        // timer long after the call to pickRow has returned.
        auto pickRow = [](int r) {
            return [r](frmSupplierNames* p) {
                p->grid()->setCurrentCell(r, 1);
                QTest::keyClick(p->grid(), Qt::Key_Return);
            };
        };
        bool driven = false;
        onPickList(pickRow(1), &driven);  // "Acme Dup"
        // "Acme" is the beginning of both names, so the list has two rows: row 0 is supplier 1 and
        // row 1 is supplier 2.
        typeAndLeave(edit(w, "txtSourceSupName"), QStringLiteral("Acme"));
        QVERIFY(driven);
        QCOMPARE(edit(w, "txtSourceSupCode")->text(), QStringLiteral("2"));
        QCOMPARE(edit(w, "txtSourceSupName")->text(), QStringLiteral("Acme Dup"));

        // The source again as destination is refused at once.
        e.messages().clear();
        driven = false;
        onPickList(pickRow(1), &driven);
        typeAndLeave(edit(w, "txtDestinSupName"), QStringLiteral("Acme"));
        QVERIFY(driven);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Destination Supplier May not be the same as source")});

        driven = false;
        onPickList(pickRow(0), &driven);
        typeAndLeave(edit(w, "txtDestinSupName"), QStringLiteral("Acm"));
        QVERIFY(driven);
        QCOMPARE(edit(w, "txtDestinSupCode")->text(), QStringLiteral("1"));

        e.messages().clear();
        QTest::keyClick(edit(w, "txtSourceSupName"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Supplier merged Surccessfully")});
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Supplier Merging")});
        // After a merge this window shows 0 for no supplier, whereas the supplier window leaves
        // its code box empty.
        QCOMPARE(edit(w, "txtSourceSupCode")->text(), QStringLiteral("0"));
        QCOMPARE(edit(w, "txtDestinSupCode")->text(), QStringLiteral("0"));
        QCOMPARE(edit(w, "txtSourceSupName")->text(), QString());
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), 1);
        // Both balances of the source are added to those of the destination: opening 10 + 5 = 15,
        // current 1 + 2 = 3.
        QCOMPARE(e.money(QStringLiteral("SELECT OPENING_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 1")).toString(2),
                 QStringLiteral("15.00"));
        QCOMPARE(e.money(QStringLiteral("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 1")).toString(2),
                 QStringLiteral("3.00"));
    }

    void productMergeWindow()
    {
        test::SupplierEnv e;
        e.supplier(1, QStringLiteral("Acme"));
        e.product(20, QStringLiteral("Soap"), 1);
        e.product(21, QStringLiteral("Soap dup"), 1);
        e.line(20, "1", 1, "10");
        e.line(21, "1", 1, "5");
        e.line(21, "6", 1, "12");
        // The product finder, opened through its typed reference: the typed
        // text is the code, pack from "code:pack".
        WindowRegistry::instance().registerWindow(kProductSearch, [] { return new FakeProductSearch; });
        auto* w = openWindow<frmProductMerge>("frmProductMerge");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Merge Products"));
        auto enter = [](QLineEdit* box, const QString& text) {
            box->setFocus();
            box->setText(text);
            QTest::keyClick(box, Qt::Key_Return);
        };
        QLineEdit* source = edit(w, "txtSourceProd");
        QLineEdit* dest = edit(w, "txtProduct");
        click(w, "cmdSave");
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Select source products to merge")});
        e.messages().clear();
        enter(source, QStringLiteral("nothing"));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Product Not found")});
        enter(source, QStringLiteral("21:1"));
        // The same product with another pack is a source line of its own, so the grid holds two
        // rows for product 21.
        enter(source, QStringLiteral("21:6"));
        QCOMPARE(w->sourceGrid()->rowCount(), 2);
        QCOMPARE(source->text(), QString());
        e.messages().clear();
        // Packs are compared by value and not as text: "1.00" is the same pack as the "1" already
        // chosen.
        enter(source, QStringLiteral("21:1.00"));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Source Product Already Selected")});
        e.messages().clear();
        // Pack 10 of product 21 is not among the sources, yet it is refused: the destination is
        // checked by product code alone.
        enter(dest, QStringLiteral("21:10"));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Destination Product Already Selected As Source")});
        QCOMPARE(edit(w, "TxtProductCode")->text(), QString());
        enter(dest, QStringLiteral("20:1"));
        QCOMPARE(edit(w, "TxtProductCode")->text(), QStringLiteral("20"));
        // "Product 20" is the name made up by the fake search, while the database says "Soap". So
        // the box shows what the search handed back.
        QCOMPARE(dest->text(), QStringLiteral("Product 20"));
        QCOMPARE(edit(w, "txtPackSize")->text(), QStringLiteral("1"));
        // A source of the destination's product is refused too.
        e.messages().clear();
        enter(source, QStringLiteral("20:6"));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Destination Product Already Selected As Source")});
        QCOMPARE(w->sourceGrid()->rowCount(), 2);

        e.messages().clear();
        click(w, "cmdSave");
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Products saved successfully")});
        QCOMPARE(w->sourceGrid()->rowCount(), 0);
        QCOMPARE(edit(w, "TxtProductCode")->text(), QString());
        // The stock is the plain sum of the three lines, 10 + 5 + 12 = 27; the pack sizes do not
        // weigh the amounts.
        QCOMPARE(Quantity::fromVariant(e.db().scalar(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 20"))),
                 Quantity::fromWhole(27));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS")), 1);
    }

    void productMergeDeleteKeyRemovesARow()
    {
        test::SupplierEnv e;
        auto* w = openWindow<frmProductMerge>("frmProductMerge");
        QTableWidget* grid = w->sourceGrid();
        // The rows are put straight into the grid with codes 30, 31 and 32, so no search and no
        // stored product is needed.
        grid->setRowCount(3);
        for (int r = 0; r < 3; ++r) grid->setItem(r, 0, new QTableWidgetItem(QString::number(30 + r)));
        grid->setFocus();
        grid->setCurrentCell(1, 0);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->rowCount(), 2);
        // Removing row 1 takes out 31 and moves 32 up into its place. The row count alone would
        // not show that the right row went.
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("32"));
    }
};

}  // namespace tst_supplierwindows

QM_TEST_MAIN(tst_supplierwindows::TstSupplierWindows)
#include "tst_supplierwindows.moc"
