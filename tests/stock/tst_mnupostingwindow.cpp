// The order manufacturing window on the offscreen platform: handed order 57
// by the order control, it lists the order's lines a second after opening;
// materials found through the finder are stored per line (the line then
// shows "Closed"), edited by a click, posted with Manu (the order closes,
// the note prints two seconds later) and taken back with D-Manu; Manu with
// nothing captured is refused.
#include "core/globals.h"
#include "core/session.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "mnupostingfixture.h"
#include "platform/reporttemplate.h"
#include "pos/productlists.h"
#include "processfilemoves.h"
#include "stock/ui/frmmnuordermain.h"
#include "stock/ui/frmmnuordermanufacturing.h"
#include "testmain.h"
#include "windowtest.h"
#include "answering.h"
#include "answeredboxes.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_mnupostingwindow {

using namespace qm;
using namespace qm::stock;
using namespace mnupostingfixture;
using test::control;
using test::typeInto;

// The finder, picking the product and pack size at once.
class FakeFinder : public QDialog, public ui::InputOf<pos::DrugSearch>, public ui::ResultOf<pos::DrugPick> {
public:
    FakeFinder(int code, int pack) : m_code(code), m_pack(pack) {}
    void takeInput(const pos::DrugSearch&) override { ui::ResultOf<pos::DrugPick>::clearResult(); }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            pos::DrugPick p;
            p.productCode = m_code;
            p.packSize = Quantity(m_pack);
            ui::ResultOf<pos::DrugPick>::setResult(p);
            accept();
        });
    }

private:
    int m_code;
    int m_pack;
};

void answerProduct(int code, int pack)
{
    WindowRegistry::instance().unload(pos::kDrugDetails.name());
    WindowRegistry::instance().registerWindow(pos::kDrugDetails, [code, pack] { return new FakeFinder(code, pack); });
}

struct Printed {
    QStringList pages;
    Printed()
    {
        ReportTemplate::setPrintHandler([this](const QString& title, const QString& html) { pages << title + "|" + html; });
    }
    ~Printed() { ReportTemplate::setPrintHandler({}); }
};

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules(), orderSeed()};
    ScopedClock clock{QDateTime(kToday, QTime(11, 0))};
    DbConnection& db() { return env.db(); }
    Env()
    {
        Session s;
        s.user.id = kUser;
        s.branch.branchNo = QStringLiteral("1");
        beginSession(s);
        if (!db().exists("SELECT 1 FROM SETUP")) db().execute("INSERT INTO SETUP (PRINTGRNS) VALUES (0)");
        db().execute("UPDATE SETUP SET USEFOREXFACTOR = 0, SEEKAUTHORIZATION = 0, AUTHORIZEDSTELSEWHERE = 1");
    }
    ~Env() { endSession(); }
};

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

QLineEdit* box(QWidget& w, const char* name) { return control<QLineEdit>(w, name); }

void focusOn(QWidget* box)
{
    QApplication::setActiveWindow(box->window());
    QVERIFY(QTest::qWaitForWindowActive(box->window()));
    box->setFocus();
}

QString cell(QWidget& w, const char* grid, int row, int column)
{
    const QTableWidgetItem* i = control<QTableWidget>(w, grid)->item(row, column);
    return i ? i->text() : QStringLiteral("(none)");
}

// The window handed order 57 and shown, its lines listed at once.
void openOnTheOrder(frmMNUOrderManufacturing& w)
{
    w.takeInput(MnuOrderOpening{kOrder});
    activate(w);
    w.LoadOrderLines();
}

// Takes the order line of the row: current, then Enter in the grid.
void takeLine(frmMNUOrderManufacturing& w, int row)
{
    control<QTabWidget>(w, "sstManu")->setCurrentIndex(0);
    auto* grid = control<QTableWidget>(w, "dgOrderLines");
    grid->setCurrentCell(row, 0);
    focusOn(grid);
    key(Qt::Key_Return);
}

// A material found by typing into the product box, its units typed, then
// the quantity box left.
void enterMaterial(frmMNUOrderManufacturing& w, const QString& typed, int code, int pack, const QString& units)
{
    answerProduct(code, pack);
    focusOn(box(w, "txtProduct"));
    typeInto(box(w, "txtProduct"), typed);
    key(Qt::Key_Return);
    focusOn(box(w, "txtQtyIssued"));
    box(w, "txtQtyIssued")->setText(units);
    focusOn(box(w, "txtProduct"));
}

class TstMnuPostingWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captureManuAndDeManu()
    {
        Env e;
        Printed printed;
        frmMNUOrderManufacturing w;
        w.takeInput(MnuOrderOpening{kOrder});
        activate(w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Order Manufacturing"));
        QVERIFY(w.refreshTimer().isActive());
        QCOMPARE(w.refreshTimer().interval(), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(w.orderLines().size(), qsizetype(2), 5000);
        QCOMPARE(cell(w, "dgOrderLines", 0, 0), QStringLiteral("57"));
        QCOMPARE(cell(w, "dgOrderLines", 0, 1), QStringLiteral("Vitamin C Tablets"));
        QCOMPARE(cell(w, "dgOrderLines", 0, 4), QStringLiteral("12"));
        QCOMPARE(cell(w, "dgOrderLines", 1, 1), QStringLiteral("Aqueous Cream"));
        QCOMPARE(cell(w, "dgOrderLines", 1, 5), QStringLiteral("Open"));

        // Line 1: loose tablets, one pack proposed, 30 units typed.
        takeLine(w, 0);
        QCOMPARE(control<QTabWidget>(w, "sstManu")->currentIndex(), 1);
        QCOMPARE(box(w, "txtOrderNo")->text(), QStringLiteral("57"));
        QCOMPARE(box(w, "txtOrderItem")->text(), QStringLiteral("Vitamin C Tablets"));
        answerProduct(kTablets, 1);
        focusOn(box(w, "txtProduct"));
        typeInto(box(w, "txtProduct"), "vit");
        key(Qt::Key_Return);
        QCOMPARE(box(w, "txtProductCode")->text(), QStringLiteral("11"));
        QCOMPARE(box(w, "txtProduct")->text(), QStringLiteral("Vitamin C Tablets"));
        QCOMPARE(box(w, "txtQtyIssued")->text(), QStringLiteral("1"));
        QCOMPARE(box(w, "txtUnitPrice")->text(), QStringLiteral("2.50"));
        QCOMPARE(box(w, "txtLineTotal")->text(), QStringLiteral("2.50"));
        focusOn(box(w, "txtQtyIssued"));
        box(w, "txtQtyIssued")->setText("30");
        focusOn(box(w, "txtProduct"));
        QCOMPARE(w.materials().size(), qsizetype(1));
        QCOMPARE(cell(w, "dgMaterialsUsed", 0, 0), QStringLiteral("11"));
        QCOMPARE(cell(w, "dgMaterialsUsed", 0, 3), QStringLiteral("30"));
        QCOMPARE(cell(w, "dgMaterialsUsed", 0, 6), QStringLiteral("75.00"));
        QCOMPARE(cell(w, "dgMaterialsUsed", 0, 7), QStringLiteral("1"));
        QCOMPARE(cell(w, "dgOrderLines", 0, 5), QStringLiteral("Closed"));
        QVERIFY(box(w, "txtProduct")->text().isEmpty());

        // A line that has its materials is refused, but stays the line taken.
        takeLine(w, 0);
        QCOMPARE(e.env.messages().texts(), QStringList{"Order line already has manufacturing items captured"});
        QCOMPARE(control<QTabWidget>(w, "sstManu")->currentIndex(), 0);
        e.env.messages().clear();

        // Line 2: cream, then its quantity changed through a click on the row.
        takeLine(w, 1);
        enterMaterial(w, "cream", kCream, 1, "3");
        QCOMPARE(w.materials().size(), qsizetype(2));
        QCOMPARE(w.materials()[1].orderLineNo, 2);
        QTest::mouseClick(control<QTableWidget>(w, "dgMaterialsUsed")->viewport(), Qt::LeftButton, {},
                          control<QTableWidget>(w, "dgMaterialsUsed")->visualItemRect(control<QTableWidget>(w, "dgMaterialsUsed")->item(1, 1)).center());
        QCOMPARE(w.editRow(), 1);
        QCOMPARE(box(w, "txtQtyIssued")->text(), QStringLiteral("3"));
        focusOn(box(w, "txtQtyIssued"));
        box(w, "txtQtyIssued")->setText("4");
        focusOn(box(w, "txtProduct"));
        QCOMPARE(w.materials().size(), qsizetype(2));
        QCOMPARE(fmt::plain(w.materials()[1].units), QStringLiteral("4"));
        QCOMPARE(w.editRow(), -1);
        QVERIFY(e.env.messages().boxes.isEmpty());

        // Manu: asked twice, posted, the order closed; the note two seconds on.
        e.env.messages().answer(MsgAnswer::Yes);
        e.env.messages().answer(MsgAnswer::Yes);
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), (QStringList{"Are you sure you want to save the captured row materials",
                                                         "Are you sure you want to save the captured row materials",
                                                         "Materials saved Successfully"}));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 845 AND DOCNO = 57").toInt(), 2);
        QCOMPARE(stockOf(e.db(), kTablets), "70");
        QCOMPARE(stockOf(e.db(), kCream), "96");
        QCOMPARE(closings(e.db()), 1);
        QVERIFY(!control<QPushButton>(w, "cmdManufacture")->isEnabled());
        QVERIFY(!control<QTableWidget>(w, "dgOrderLines")->isEnabled());
        QVERIFY(control<QPushButton>(w, "cmdDeManufacture")->isEnabled());
        QCOMPARE(w.materials().size(), qsizetype(2));
        QVERIFY(w.printTimer().isActive());
        QCOMPARE(w.printTimer().interval(), 2000);
        QVERIFY(printed.pages.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(printed.pages.size(), 1, 5000);
        QVERIFY(printed.pages[0].startsWith("Order Collection|"));
        QVERIFY(printed.pages[0].contains("Order No: 57"));
        // F2 does nothing more while Manu is disabled.
        e.env.messages().clear();
        key(Qt::Key_F2);
        QVERIFY(e.env.messages().boxes.isEmpty());

        // D-Manu sends the same rows back (nobody asked: not sought).
        e.env.messages().answer(MsgAnswer::Yes);
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(control<QPushButton>(w, "cmdDeManufacture"), Qt::LeftButton);
        QCOMPARE(e.env.messages().texts(), (QStringList{"Are you sure you want to remove captured row materials for the open order",
                                                         "Are you sure you want to save the captured row materials",
                                                         "Materials saved Successfully"}));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 846 AND CONFIRMEDBY = 0").toInt(), 2);
        QCOMPARE(stockOf(e.db(), kTablets), "100");
        QCOMPARE(stockOf(e.db(), kCream), "100");
        QCOMPARE(closings(e.db()), 1);
        w.close();
    }

    void manuWithNothingCaptured()
    {
        Env e;
        frmMNUOrderManufacturing w;
        openOnTheOrder(w);
        // A quantity typed before any product was chosen stores nothing.
        takeLine(w, 0);
        focusOn(box(w, "txtQtyIssued"));
        box(w, "txtQtyIssued")->setText("5");
        focusOn(box(w, "txtProduct"));
        QCOMPARE(e.env.messages().texts(), QStringList{"Choose Products to use in the manufacture"});
        QVERIFY(w.materials().isEmpty());
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        e.env.messages().answer(MsgAnswer::Yes);
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts().last(), QStringLiteral("No materials captured"));
        QCOMPARE(e.env.messages().titles().last(), QStringLiteral("Order Processing"));
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), 845);
        QVERIFY(control<QPushButton>(w, "cmdManufacture")->isEnabled());
        QVERIFY(!w.printTimer().isActive());
        w.close();
    }

    // A material looked up on a product made here (the cream) whose code
    // Process File then gives to the central branch's product: Manu is
    // refused in words, nothing posted, no number taken and no stock moved;
    // the material looked up again is posted on the cream's new code.
    void manuOnAMaterialProcessFileMovedIsRefused()
    {
        Env e;
        e.db().execute("UPDATE PRODUCTS SET MADEHERE = 1, OWNKEY = '1-cream' WHERE PRODUCTCODE = ?", {kCream});
        frmMNUOrderManufacturing w;
        openOnTheOrder(w);
        takeLine(w, 1);
        enterMaterial(w, "cream", kCream, 1, "3");
        QCOMPARE(w.materials().size(), qsizetype(1));
        const int movedTo = test::centralProductTakesCode(e.db(), kCream, kSupplier);
        QVERIFY(movedTo != kCream && movedTo > 0);
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        e.env.messages().answer(MsgAnswer::Yes);
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts().last(),
                 QStringLiteral("Product %1 was given a new number by Process File: choose it again").arg(kCream));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), 845);
        QCOMPARE(stockOf(e.db(), movedTo), "100");
        QVERIFY(control<QPushButton>(w, "cmdManufacture")->isEnabled());

        // Clicked and looked up again: posted on the cream under its new code.
        auto* grid = control<QTableWidget>(w, "dgMaterialsUsed");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 1)).center());
        QCOMPARE(w.editRow(), 0);
        enterMaterial(w, "cream", movedTo, 1, "3");
        QCOMPARE(w.materials().size(), qsizetype(1));
        QCOMPARE(w.materials()[0].productCode, movedTo);
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        e.env.messages().answer(MsgAnswer::Yes);
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts().last(), QStringLiteral("Materials saved Successfully"));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = ?", {movedTo}).toInt(), 1);
        QCOMPARE(stockOf(e.db(), movedTo), "97");
        w.close();
    }

    // The material's product chosen by Enter, the keys go on to Pack with
    // its figure selected. A Pack beyond its limit, left by Tab, on screen:
    // said once, the keys
    // back in Pack with the figure selected. Quantity, which Tab was taking
    // the keys to, is not left as the window comes back (its store would
    // refuse the Pack again and hold the keys there, Pack out of reach).
    // Typed right, the material is stored as Quantity is left.
    void aPackBeyondItsLimitKeepsTheKeysInPack()
    {
        Env e;
        frmMNUOrderManufacturing w;
        openOnTheOrder(w);
        takeLine(w, 0);
        answerProduct(kTablets, 1);
        focusOn(box(w, "txtProduct"));
        typeInto(box(w, "txtProduct"), "vit");
        key(Qt::Key_Return);
        QLineEdit* pack = box(w, "txtPackSize");
        QCOMPARE(box(w, "txtProductCode")->text(), QString::number(kTablets));
        // The product chosen, the keys are in Pack with its figure selected,
        // as Tab into it selects it: the pack typed next replaces it.
        QTRY_COMPARE(QApplication::focusWidget(), pack);
        QTRY_COMPARE(pack->selectedText(), pack->text());
        QVERIFY(!pack->text().isEmpty());
        focusOn(pack);
        pack->setText(QStringLiteral("99999999"));
        pack->selectAll();
        {
            auto boxes = std::make_shared<test::AnsweredBoxes>();
            setMessageService(boxes);
            const auto scripted = qScopeGuard([&e] { setMessageService(std::shared_ptr<MessageService>(&e.env.messages(), [](MessageService*) {})); });
            key(Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), pack);
            QTRY_VERIFY(w.isActiveWindow());
            QCOMPARE(boxes->shown, QStringList{"Manufacturing Error|Pack must not be above 99,999"});
        }
        QTRY_COMPARE(pack->selectedText(), QStringLiteral("99999999"));
        QVERIFY(w.materials().isEmpty());
        QTest::keyClicks(pack, QStringLiteral("1"));
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtQtyIssued"));
        key(Qt::Key_Tab);
        QCOMPARE(w.materials().size(), qsizetype(1));
        QCOMPARE(cell(w, "dgMaterialsUsed", 0, 0), QString::number(kTablets));
        QCOMPARE(cell(w, "dgMaterialsUsed", 0, 2), QStringLiteral("1"));
        QVERIFY(e.env.messages().texts().isEmpty());
        w.close();
    }

    void deManuAuthorisedByAnotherOnly()
    {
        // Where authorisations are sought and given elsewhere, the operator
        // may not authorise his own D-Manu; another administrator may.
        Env e;
        e.db().execute("UPDATE SETUP SET SEEKAUTHORIZATION = 1, AUTHORIZEDSTELSEWHERE = 1");
        QVERIFY(std::holds_alternative<PostedMaterials>(ManufacturingPostings::manufacture(e.db(), posting({material(kCream, "5", 1)}))));
        int answerBy = kUser;
        int asked = 0;
        test::setAnsweringOpener([&](const QString& name, WindowMode) {
            if (name != QLatin1String("frmAuthorise")) return;
            ++asked;
            test::answerAuthorisation(answerBy, true);
        });
        frmMNUOrderManufacturing w;
        openOnTheOrder(w);
        takeLine(w, 1);
        enterMaterial(w, "cream", kCream, 1, "2");
        QCOMPARE(w.materials().size(), qsizetype(1));
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(control<QPushButton>(w, "cmdDeManufacture"), Qt::LeftButton);
        QCOMPARE(asked, 1);
        QCOMPARE(e.env.messages().texts(), (QStringList{"Are you sure you want to remove captured row materials for the open order",
                                                         "Authorization cannot be done by the logged in operator"}));
        QCOMPARE(e.env.messages().titles().last(), QStringLiteral("Authorization Error"));
        QCOMPARE(stockOf(e.db(), kCream), "95");
        // Another administrator's answer lets it through, and stands on its rows.
        answerBy = 9;
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(control<QPushButton>(w, "cmdDeManufacture"), Qt::LeftButton);
        QCOMPARE(asked, 2);
        QCOMPARE(e.env.messages().texts().last(), QStringLiteral("Materials saved Successfully"));
        QCOMPARE(stockOf(e.db(), kCream), "97");
        QCOMPARE(e.db().scalar("SELECT AUTHORIZEDBY FROM TRANSACTIONS WHERE TRANSNO = 846").toInt(), 9);
        test::setAnsweringOpener({});
        w.close();
    }

    void openedByTheOrderControl()
    {
        Env e;
        WindowRegistry::instance().registerWindow(kMNUOrderManufacturing, [] { return new frmMNUOrderManufacturing; });
        WindowRegistry::instance().installAsOpener();
        frmMNUOrderMain list;
        activate(list);
        QVERIFY(control<QPushButton>(list, "cmdManufacture")->isVisible());
        QTest::mouseClick(control<QPushButton>(list, "cmdManufacture"), Qt::LeftButton);
        auto* w = qobject_cast<frmMNUOrderManufacturing*>(WindowRegistry::instance().loaded(kMNUOrderManufacturing.name()));
        QVERIFY(w);
        QCOMPARE(w->orderNo(), kOrder);
        QTRY_COMPARE_WITH_TIMEOUT(w->orderLines().size(), qsizetype(2), 5000);
        w->close();
        list.close();
    }
};

}  // namespace tst_mnupostingwindow

QM_TEST_MAIN(tst_mnupostingwindow::TstMnuPostingWindow)
#include "tst_mnupostingwindow.moc"
