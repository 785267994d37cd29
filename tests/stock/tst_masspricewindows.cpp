// The mass price windows and the sales promotions on the offscreen platform:
// the department and supplier choice (the pick list hands the supplier back
// by its code), the percentage refused on leaving its box, a run from the
// Process button with the supplier and the percentage emptied after it, the promotion run with
// the administrator's authorisation on its rows, and the supplier list
// opening above the promotions window in the main window's work area.
#include "answering.h"
#include "catalogue/chosensupplier.h"
#include "catalogue/lookups.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "pricefixture.h"
#include "stock/ui/frmmasspricechange.h"
#include "suppliers/ui/frmsuppliernames.h"
#include "statuslines.h"
#include "testmain.h"
#include "windowtest.h"
#include "workarea.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QWindow>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QtTest>

namespace tst_masspricewindows {

using namespace qm;
using namespace qm::stock;
using namespace pricefixture;
using test::control;
using test::typeInto;

// The supplier pick list as the windows open it: it records the search and
// hands back the supplier the test chose (none: left with Esc).
struct Pick {
    static inline QStringList searches;
    static inline std::optional<catalogue::ChosenSupplier> answer;
};
class FakeSupplierNames : public ui::FormWindow,
                          public ui::ResultOf<catalogue::ChosenSupplier>,
                          public ui::InputOf<catalogue::SupplierSearch> {
public:
    FakeSupplierNames() : FormWindow(QStringLiteral("frmSupplierNames"), QStringLiteral("Suppliers")) {}
    void takeInput(const catalogue::SupplierSearch& s) override { Pick::searches << s.namePrefix; }

protected:
    void opened() override
    {
        if (Pick::answer) setResult(*Pick::answer);
        QTimer::singleShot(0, this, [this] { close(); });
    }
};

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    int authoriser = 0;  // who the authorisation dialog names (an administrator)
    Env()
    {
        Session s;
        s.user.id = 4;
        s.branch.branchNo = QStringLiteral("1");
        beginSession(s);
        seed(db());
        db().execute("UPDATE SETUP SET DISPENSARYSECTIONID = 2, ROUNDOFFPRICE = 1");
        db().execute("UPDATE CONTROLS SET ROUNDOFFACTOR = 0.5");
        db().execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (1, 'Acme'), (2, 'Bolt')");
        for (int code : {10, 11, 12}) {
            db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, DEPTID, SUPPLIERCODE, TAXCODE, MARKUP) VALUES (?, 'P', ?, ?, 1, 25)",
                         {code, code == 11 ? 6 : 5, code == 12 ? 2 : 1});
            line(db(), code, 1, "6", "2", "4.50");
        }
        Pick::searches.clear();
        Pick::answer.reset();
        WindowRegistry::instance().registerWindow(catalogue::kSupplierNames, [] { return new FakeSupplierNames; });
        test::setAnsweringOpener([this](const QString& name, WindowMode) {
            if (name == "frmAuthorise") test::answerAuthorisation(authoriser, authoriser != 0);
        });
    }
    ~Env()
    {
        setWindowOpener(nullptr);
        endSession();
    }
    Money selling(int code) { return Money::fromVariant(db().scalar("SELECT SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = ?", {code})); }
};

QLineEdit* box(QWidget& w, const char* name) { return control<QLineEdit>(w, name); }

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void leave(QWidget* box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Tab);
}

class TstMassPriceWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sellingPricesOfASupplierInADepartment()
    {
        Env e;
        frmMassPriceChange w;
        activate(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Mass Selling Price Change"));
        auto* dept = control<QComboBox>(w, "cboDeptName");
        QStringList items;
        for (int i = 0; i < dept->count(); ++i) items << dept->itemText(i);
        QCOMPARE(items, (QStringList{"All", "Toiletries"}));  // not the dispensary
        QCOMPARE(box(w, "txtSuppCode")->text(), QStringLiteral("ALL"));
        QCOMPARE(box(w, "txtMarkUp")->text(), QStringLiteral("10"));

        // A name that matches no department goes back to "All".
        dept->setEditText("Toys");
        leave(dept);
        QCOMPARE(dept->currentText(), QStringLiteral("All"));
        QCOMPARE(box(w, "txtDeptId")->text(), QStringLiteral("0"));
        dept->setEditText("toiletries");
        leave(dept);
        QCOMPARE(box(w, "txtDeptId")->text(), QStringLiteral("5"));

        // The supplier by name: the pick list hands back the supplier's code.
        Pick::answer = catalogue::ChosenSupplier{1, QStringLiteral("Acme")};
        box(w, "txtSupplier")->setFocus();
        typeInto(box(w, "txtSupplier"), "Ac");
        QTest::keyClick(box(w, "txtSupplier"), Qt::Key_Tab);
        QCOMPARE(Pick::searches, QStringList{"Ac"});
        QCOMPARE(box(w, "txtSuppCode")->text(), QStringLiteral("1"));
        QCOMPARE(box(w, "txtSupplier")->text(), QStringLiteral("Acme"));
        activate(w);  // back from the pick list

        // The percentage refused when its box is left.
        box(w, "txtMarkUp")->setFocus();
        typeInto(box(w, "txtMarkUp"), "-100");
        QTest::keyClick(box(w, "txtMarkUp"), Qt::Key_Tab);
        QCOMPARE(e.env.messages().texts(), QStringList{"Percentage must be greater than -100"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Mass Price Change Error"});
        QCOMPARE(QApplication::focusWidget(), box(w, "txtMarkUp"));

        // +10% of 4.50 is 4.95, up to the step of 0.50: 5.00; only product
        // 10 (supplier 1 in Toiletries) changes.
        e.env.messages().clear();
        typeInto(box(w, "txtMarkUp"), "10");
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(control<QPushButton>(w, "cmdProcess"), Qt::LeftButton);
        QCOMPARE(e.env.messages().texts(),
                 (QStringList{"Are You Sure You Want To Do A Mass Selling Price Change\rDepartment Toiletries, supplier Acme (1), 10%: 1 stock line",
                              "Selling Prices Changed by 10%"}));
        QCOMPARE(e.selling(10), Money(5));
        QCOMPARE(e.selling(11), *Money::parse("4.5"));
        QCOMPARE(e.selling(12), *Money::parse("4.5"));
        // The next run's supplier and percentage are chosen and typed again;
        // the department is "All" again, with the keys in its box.
        QCOMPARE(box(w, "txtSuppCode")->text(), QString());
        QCOMPARE(box(w, "txtSupplier")->text(), QString());
        QCOMPARE(box(w, "txtMarkUp")->text(), QString());
        QCOMPARE(dept->currentText(), QStringLiteral("All"));
        QCOMPARE(box(w, "txtDeptId")->text(), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), dept);
        QCOMPARE(e.db().scalar("SELECT USERID FROM PRICEHISTORY").toInt(), 4);
    }

    // Before its question the window shows the scope the run will take, as
    // the boxes were left: a department not found runs over every department
    // outside the dispensary, and the line says so. Answered No: nothing moves.
    void theScopeIsShownBeforeTheQuestion_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("supplierCode");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("scope");
        QTest::newRow("a department not found") << "Bev" << "ALL" << "5" << "All departments, all suppliers, 5%: 2 stock lines";
        QTest::newRow("a department") << "Toiletries" << "ALL" << "5" << "Department Toiletries, all suppliers, 5%: 2 stock lines";
        QTest::newRow("a supplier in a department") << "Toiletries" << "2" << "-2.5"
                                                   << "Department Toiletries, supplier Bolt (2), -2.5%: 1 stock line";
        QTest::newRow("a supplier in all departments") << "" << "1" << "10" << "All departments, supplier Acme (1), 10%: 1 stock line";
        // A line longer than the window is wide goes on to a second line.
        QTest::newRow("a supplier of a long name")
            << "Toiletries" << "3" << "12.5"
            << "Department Toiletries, supplier Consolidated Pharma Wholesaler (3), 12.5%: 0 stock lines";
    }
    void theScopeIsShownBeforeTheQuestion()
    {
        QFETCH(QString, department);
        QFETCH(QString, supplierCode);
        QFETCH(QString, percent);
        QFETCH(QString, scope);
        Env e;
        e.db().execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (3, 'Consolidated Pharma Wholesaler')");
        frmMassPriceChange w;
        activate(w);
        auto* dept = control<QComboBox>(w, "cboDeptName");
        if (!department.isEmpty()) {
            dept->setFocus();
            dept->setEditText(department);
            leave(dept);
        }
        typeInto(box(w, "txtSuppCode"), supplierCode);
        leave(box(w, "txtSuppCode"));
        typeInto(box(w, "txtMarkUp"), percent);
        QString shownAtQuestion;
        QString cutAtQuestion;
        e.env.messages().onShow = [&](const Message&) {
            shownAtQuestion = control<QLabel>(w, "lblScope")->text();
            cutAtQuestion = test::cutText(control<QLabel>(w, "lblScope"));
        };
        e.env.messages().answer(MsgAnswer::No);
        QTest::keyClick(box(w, "txtMarkUp"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(w, "cmdProcess"));
        QTest::keyClick(control<QPushButton>(w, "cmdProcess"), Qt::Key_Return);
        e.env.messages().onShow = nullptr;
        // The question names the scope too, and No is its default.
        QCOMPARE(e.env.messages().texts(), QStringList{"Are You Sure You Want To Do A Mass Selling Price Change\r" + scope});
        QCOMPARE(e.env.messages().boxes.at(0).defaultButton, 1);
        QCOMPARE(shownAtQuestion, scope);
        // Whole inside the window, however long.
        QVERIFY2(cutAtQuestion.isEmpty(), qPrintable(cutAtQuestion));
        QCOMPARE(e.selling(10), *Money::parse("4.5"));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM PRICEHISTORY").toInt(), 0);
    }

    void costPricesByTypedCode()
    {
        Env e;
        frmMassCostChange w;
        activate(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Mass Cost Price Change"));
        typeInto(box(w, "txtSuppCode"), "2");
        leave(box(w, "txtSuppCode"));
        QCOMPARE(box(w, "txtSupplier")->text(), QStringLiteral("Bolt"));
        box(w, "txtMarkUp")->setFocus();
        typeInto(box(w, "txtMarkUp"), "50");
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(control<QPushButton>(w, "cmdProcess"), Qt::LeftButton);
        QCOMPARE(e.env.messages().texts().last(), QStringLiteral("Cost Prices Changed by 50%"));
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = 12")), Money(3));
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = 10")), Money(2));
        // 6 units at a cost 1.00 higher.
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT SUM(DR_AMOUNT) FROM ACC_GLTRANSACTIONS")), Money(6));
    }

    void promotionAuthorisedByAnAdministrator()
    {
        Env e;
        frmSalesPromotions w;
        activate(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Sales Promotions"));
        QCOMPARE(control<QDateEdit>(w, "dtpSDate")->date(), Clock::today());
        box(w, "txtMarkUp")->setFocus();
        typeInto(box(w, "txtMarkUp"), "150");
        QTest::keyClick(box(w, "txtMarkUp"), Qt::Key_Tab);
        QCOMPARE(e.env.messages().texts(), QStringList{"Discount % must be between 0 and 100"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Sales Promotion Error"});
        e.env.messages().clear();
        typeInto(box(w, "txtMarkUp"), "20");
        control<QDateEdit>(w, "dtpEDate")->setDate(Clock::today().addDays(3));

        // Nobody authorises: nothing, without a word.
        QTest::mouseClick(control<QPushButton>(w, "cmdProcess"), Qt::LeftButton);
        QVERIFY(e.env.messages().texts().isEmpty());
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM PRODUCTPROMOTIONPRICES").toInt(), 0);

        e.authoriser = 3;
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(control<QPushButton>(w, "cmdProcess"), Qt::LeftButton);
        QCOMPARE(e.env.messages().texts(),
                 (QStringList{"Are You Sure You Want To Do A Mass Promotion\rAll departments, all suppliers, 20%: 1 stock line, from "
                                  + fmt::date(Clock::today()) + " to " + fmt::date(Clock::today().addDays(3)),
                              "Promotion Prices Discounted by 20%"}));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM PRODUCTPROMOTIONPRICES WHERE AUTHORIZEDBY = 3 AND USERID = 4").toInt(), 1);
        QCOMPARE(GetPromotionPrice(12, 1), *Money::parse("3.6"));
        QCOMPARE(GetPromotionPrice(10, 1), Money());  // code 10 is never promoted
        QCOMPARE(GetPromotionPrice(11, 1), Money());  // the dispensary
        QCOMPARE(box(w, "txtMarkUp")->text(), QString());
        QCOMPARE(box(w, "txtSuppCode")->text(), QString());
    }

    // Typing a supplier name and leaving the box: a name no supplier begins
    // with opens no list and leaves the code empty (a run is refused); one
    // that matches opens the list and takes the supplier chosen there.
    void promotionSupplierList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("no supplier") << "Zed" << QStringList{} << "" << "Zed";
        QTest::newRow("a supplier") << "Bo" << QStringList{"Bo"} << "2" << "Bolt";
    }
    void promotionSupplierList()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, searches);
        Env e;
        Pick::answer = catalogue::ChosenSupplier{2, QStringLiteral("Bolt")};
        frmSalesPromotions w;
        activate(w);
        auto* supplier = box(w, "txtSupplier");
        supplier->setFocus();
        typeInto(supplier, typed);
        QTest::keyClick(supplier, Qt::Key_Tab);
        QCOMPARE(Pick::searches, searches);
        QTEST(box(w, "txtSuppCode")->text(), "code");
        QTEST(supplier->text(), "name");
        QVERIFY(e.env.messages().texts().isEmpty());
    }

    // The promotions window in the main window's work area, a name two
    // suppliers begin with typed into Supplier and Tab: the supplier list
    // shows above the window, active with the focus in its grid; the second
    // supplier picked there fills the code and the name, and the promotions
    // window is active again with the focus in the code box Tab went to.
    void promotionSupplierListOpensAboveTheWindow()
    {
        Env e;
        e.db().execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (3, 'Bolton')");
        auto& r = WindowRegistry::instance();
        r.registerWindow(catalogue::kSupplierNames, [] { return new catalogue::frmSupplierNames; });
        r.registerWindow(QStringLiteral("frmSalesPromotions"), [] { return new frmSalesPromotions; });
        test::WorkArea area;
        QVERIFY(area.active);
        QWidget* w = area.open(QStringLiteral("frmSalesPromotions"), "txtSupplier");
        QVERIFY(w);
        auto* frame = area.mdi->activeSubWindow();
        QCOMPARE(frame, w->parentWidget());
        auto* supplier = box(*w, "txtSupplier");
        typeInto(supplier, "bo");

        struct {
            int rows = -1;
            bool active = false;
            bool above = false;
        } seen;
        std::function<void(int)> onList = [&](int tries) {
            auto* list = qobject_cast<catalogue::frmSupplierNames*>(QApplication::activeModalWidget());
            if (!list) {
                if (tries > 0) QTimer::singleShot(10, [&onList, tries] { onList(tries - 1); });
                return;
            }
            seen.rows = list->grid()->rowCount();
            seen.active = QApplication::activeWindow() == list && QApplication::focusWidget() == list->grid();
            seen.above = list->windowHandle() && list->windowHandle()->transientParent() == area.main.windowHandle();
            QTest::keyClick(list->grid(), Qt::Key_Down);
            QTest::keyClick(list->grid(), Qt::Key_Return);
            if (list->isVisible()) list->close();
        };
        QTimer::singleShot(10, [&onList] { onList(200); });
        QTest::keyClick(supplier, Qt::Key_Tab);
        QCOMPARE(seen.rows, 2);
        QVERIFY(seen.active);
        QVERIFY(seen.above);
        QCOMPARE(box(*w, "txtSuppCode")->text(), QStringLiteral("3"));
        QCOMPARE(supplier->text(), QStringLiteral("Bolton"));
        QTRY_COMPARE(QGuiApplication::focusWindow(), area.main.windowHandle());
        QCOMPARE(QApplication::activeWindow(), &area.main);
        QCOMPARE(area.mdi->activeSubWindow(), frame);
        QCOMPARE(QApplication::focusWidget(), box(*w, "txtSuppCode"));
        QVERIFY(e.env.messages().texts().isEmpty());
    }
};

}  // namespace tst_masspricewindows

QM_TEST_MAIN(tst_masspricewindows::TstMassPriceWindows)
#include "tst_masspricewindows.moc"
