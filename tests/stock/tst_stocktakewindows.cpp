// The stocktake windows on the offscreen platform: the preparation's bin
// lists and Run (once), a batch keyed into the capture and saved with F2,
// the lines the capture could not save, a row looked up on leaving its
// Search box by Tab, the bins named in the prepare and close questions, and
// the close of the chosen bins.
#include "core/globals.h"
#include "core/sessionwriter.h"
#include "core/settingsrow.h"
#include "stock/ui/frmstocktakecapture.h"
#include "stock/ui/frmstocktakeclose.h"
#include "stock/ui/frmstocktakeprepare.h"
#include "stocktakefixture.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace tst_stocktakewindows {

using namespace qm;
using namespace qm::stock;
using namespace stocktakefixture;
using test::control;
using test::typeInto;

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules(), shopSeed()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        Session s;
        s.user.id = kUser;
        s.branch.branchNo = QStringLiteral("1");
        beginSession(s);
        const QDate today = Clock::today();
        db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 1, 0)",
                     {today.addDays(-1), today.addDays(1)});
        stocked(db(), 20, kBinX, 10, "50");
        stocked(db(), 21, kBinY, 1, "12");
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

QStringList names(const ui::ListPair& pair, ui::ListPair::Side side)
{
    QStringList out;
    for (const ui::ListItem& i : pair.items(side)) out << i.name;
    return out;
}

class TstStocktakeWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void prepareRunsOnce()
    {
        Env e;
        frmStockTakePrepare w;
        w.takeInput(PrepareOpening{0});
        activate(w);
        // Every free bin stands on the stocktake as the window opens.
        QCOMPARE(names(w.bins(), ui::ListPair::Side::Left), QStringList{});
        QCOMPARE(names(w.bins(), ui::ListPair::Side::Right), (QStringList{"Bin X", "Bin Y", "Bin Z"}));
        auto* chosen = control<QTableWidget>(w, "dgSectionChosen");
        chosen->setCurrentCell(1, 1);
        control<QPushButton>(w, "cmdRemoveOne")->click();  // Bin Y stays out
        QCOMPARE(names(w.bins(), ui::ListPair::Side::Left), QStringList{"Bin Y"});
        control<QPushButton>(w, "cmdRemoveAll")->click();
        control<QPushButton>(w, "cmdGiveAll")->click();
        // Moved rows go to the end, in their order.
        QCOMPARE(names(w.bins(), ui::ListPair::Side::Right), (QStringList{"Bin Y", "Bin X", "Bin Z"}));
        chosen->setCurrentCell(0, 1);
        control<QPushButton>(w, "cmdRemoveOne")->click();

        e.env.messages().answer(MsgAnswer::Yes);
        e.env.messages().answer(MsgAnswer::Yes);
        control<QPushButton>(w, "cmdRun")->setFocus();
        key(Qt::Key_F2);
        // The first question names the bins the run takes in, in their order.
        QCOMPARE(e.env.messages().texts(), (QStringList{"You are about to prepare for a stocktake\nBins: Bin X, Bin Z",
                                                        "Do You Want To Continue", "Preparation Completed"}));
        QCOMPARE(e.env.messages().boxes[1].defaultButton, 1);  // No
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKTAKELOGS WHERE CLOSEDBY = 0").toInt(), 2);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKTAKES WHERE LOCATIONID = 1 AND STOCKTAKEID = 1").toInt(), 1);
        QCOMPARE(e.db().scalar("SELECT STOCKTAKERUNNING FROM SETUP").toInt(), 1);
        // Run is spent: F2 does nothing more.
        QVERIFY(!control<QPushButton>(w, "cmdRun")->isEnabled());
        e.env.messages().clear();
        key(Qt::Key_F2);
        QVERIFY(e.env.messages().boxes.isEmpty());
    }

    void prepareRefusedAnswersKeepTheIdTaken()
    {
        Env e;
        Counters::set(e.db(), "NEXTSTOCKTAKEID", 7);
        frmStockTakePrepare w;
        w.takeInput(PrepareOpening{0});
        activate(w);
        e.env.messages().answer(MsgAnswer::Yes);
        e.env.messages().answer(MsgAnswer::No);
        control<QPushButton>(w, "cmdRun")->click();
        QCOMPARE(Counters::peek(e.db(), "NEXTSTOCKTAKEID"), 8);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKTAKELOGS").toInt(), 0);
        QVERIFY(!control<QPushButton>(w, "cmdRun")->isEnabled());
    }

    void captureBatchWithF2()
    {
        Env e;
        const int id = prepareNew(e.db(), {kBinX});
        frmStockTakeCapture w;
        activate(w);
        QCOMPARE(control<QComboBox>(w, "cboWareHouse")->currentText(), QStringLiteral("Main Warehouse"));
        QCOMPARE(control<QLineEdit>(w, "txtHeaderWareHouseId")->text(), QStringLiteral("1"));
        // A product by its code: 5 full packs of 10 and 4 loose units.
        typeInto(control<QLineEdit>(w, "txtDesc_0"), "20");
        key(Qt::Key_Return);
        QCOMPARE(control<QLineEdit>(w, "txtDesc_0")->text(), QStringLiteral("Product 20"));
        QCOMPARE(control<QLineEdit>(w, "txtPackSize_0")->text(), QStringLiteral("10"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "txtFullPacks_0"));
        QTest::keyClicks(QApplication::focusWidget(), "5");
        key(Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "4");
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "txtDesc_1"));
        // A product the stocktake has no line of.
        typeInto(control<QLineEdit>(w, "txtDesc_1"), "21");
        key(Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "2");
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(),
                 QStringList{"These lines were not saved:\n21 Product 21 (pack size 1.0000): no line of it in this stocktake's warehouse"});
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT ACTUALQTY FROM STOCKTAKES WHERE STOCKTAKEID = ?", {id})), Quantity(54));
        QVERIFY(control<QLineEdit>(w, "txtDesc_0")->text().isEmpty());
        // Only product 20 again: "Batch Saved".
        e.env.messages().clear();
        typeInto(control<QLineEdit>(w, "txtDesc_0"), "20");
        key(Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "1");
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Batch Saved"});
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT ACTUALQTY FROM STOCKTAKES WHERE STOCKTAKEID = ?", {id})), Quantity(64));
    }

    // A product picked and nothing counted: Enter on its empty boxes puts
    // no count of 0 there, and the save hands the line back unsaved in words
    // (nothing written); a 0 typed is a count.
    void aRowNobodyCountedIsNotSaved()
    {
        Env e;
        const int id = prepareNew(e.db(), {kBinX});
        const auto count = [&] {
            return Quantity::fromVariant(e.db().scalar("SELECT ACTUALQTY FROM STOCKTAKES WHERE STOCKTAKEID = ? AND PRODUCTCODE = 20", {id}));
        };
        const Quantity before = count();
        frmStockTakeCapture w;
        activate(w);
        const auto pickAndEnter = [&](const char* typed) {
            typeInto(control<QLineEdit>(w, "txtDesc_0"), "20");
            key(Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), typed);
            key(Qt::Key_Return);
            key(Qt::Key_Return);
        };
        pickAndEnter("");
        QCOMPARE(control<QLineEdit>(w, "txtFullPacks_0")->text(), QString());
        QCOMPARE(control<QLineEdit>(w, "txtLoose_0")->text(), QString());
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "txtDesc_1"));
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(),
                 QStringList{"These lines were not saved:\n20 Product 20 (pack size 10.0000): nothing was counted (type 0 for none)"});
        QCOMPARE(count(), before);
        // A 0 typed is a count made; full packs typed count 0 loose units.
        e.env.messages().clear();
        pickAndEnter("0");
        QCOMPARE(control<QLineEdit>(w, "txtLoose_0")->text(), QStringLiteral("0"));
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Batch Saved"});
        QCOMPARE(count(), before);
    }

    // A row filled by what is typed into its Search box and the key that
    // leaves it: Tab looks a code or barcode up as Enter does (a scanner
    // that ends with Tab), a name waits for Enter and the finder.
    void captureLeavingTheSearchBox_data()
    {
        QTest::addColumn<bool>("barcodeOnly");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("search");  // the Search box after Tab
        QTest::addColumn<QString>("packSize");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("a supplier's barcode") << false << "6001234567890" << "Product 22" << "6" << QStringList{};
        QTest::newRow("a product code") << false << "20" << "Product 20" << "10" << QStringList{};
        QTest::newRow("an in-store label, barcode-only site") << true << "200000000022001" << "Product 22" << "6" << QStringList{};
        QTest::newRow("a product code, barcode-only site: refused")
            << true << "20" << "20" << "" << QStringList{"Barcode not valid. Search Using Supplier's Barcode"};
        QTest::newRow("the start of a name") << false << "Prod" << "Prod" << "" << QStringList{};
    }
    void captureLeavingTheSearchBox()
    {
        QFETCH(bool, barcodeOnly);
        QFETCH(QString, typed);
        QFETCH(QString, search);
        QFETCH(QString, packSize);
        QFETCH(QStringList, messages);
        Env e;
        product(e.db(), 22, kBinX, QStringLiteral("6001234567890"));
        line(e.db(), 22, 6, "30");
        const int id = prepareNew(e.db(), {kBinX});
        e.db().execute("UPDATE SETUP SET SEARCHBYBARCODE = ?", {barcodeOnly ? 1 : 0});
        frmStockTakeCapture w;
        activate(w);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "txtFullPacks_0"));
        QCOMPARE(control<QLineEdit>(w, "txtDesc_0")->text(), search);
        QCOMPARE(control<QLineEdit>(w, "txtPackSize_0")->text(), packSize);
        QCOMPARE(e.env.messages().texts(), messages);
        if (packSize.isEmpty()) return;
        // Two full packs, Enter on to the loose units and the next row, F2.
        QTest::keyClicks(QApplication::focusWidget(), "2");
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "txtDesc_1"));
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Batch Saved"});
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT SUM(ACTUALQTY) FROM STOCKTAKES WHERE STOCKTAKEID = ?", {id})),
                 Quantity(2 * packSize.toInt()));
    }

    // Both questions name the bins: Alt+T with every bin chosen, then again
    // with one left on the stocktake.
    void closeQuestionNamesTheBins()
    {
        Env e;
        prepareNew(e.db(), {kBinX, kBinY});
        frmStocktakeClose w;
        activate(w);
        e.env.messages().answer(MsgAnswer::No);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);  // the button's press shows first
        QTRY_COMPARE(e.env.messages().texts(),
                 QStringList{"Are you sure you want to terminate the currently running Stocktake\nBins to close: Bin X, Bin Y"});
        control<QTableWidget>(w, "dgSectionChosen")->setCurrentCell(0, 1);
        control<QPushButton>(w, "cmdRemoveOne")->click();  // Bin X stays
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(e.env.messages().texts(),
                 (QStringList{"Are you sure you want to terminate the currently running Stocktake\nBins to close: Bin Y\n"
                              "Bins staying on the stocktake: Bin X",
                              "You are about to terminate the currently running Stocktake.\nDo you want to really want to terminate the Stocktake",
                              "Some Bins taken off the stocktake successfully"}));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKTAKELOGS WHERE CLOSEDBY = 0").toInt(), 1);
    }

    void closeTheChosenBins()
    {
        Env e;
        Counters::set(e.db(), "NEXTTRANSACTIONNO", 500);
        const int id = prepareNew(e.db(), {kBinX, kBinY});
        QVERIFY(capture(e.db(), id, 20, 10, "5", "4").isEmpty());
        frmStocktakeClose w;
        activate(w);
        QCOMPARE(names(w.bins(), ui::ListPair::Side::Right), (QStringList{"Bin X", "Bin Y"}));
        // Bin Y stays on the stocktake.
        control<QTableWidget>(w, "dgSectionChosen")->setCurrentCell(1, 1);
        control<QPushButton>(w, "cmdRemoveOne")->click();
        e.env.messages().answer(MsgAnswer::Yes);
        e.env.messages().answer(MsgAnswer::Yes);
        control<QPushButton>(w, "cmdEndCurrentStocktake")->click();
        QCOMPARE(e.env.messages().texts().last(), QStringLiteral("Some Bins taken off the stocktake successfully"));
        QVERIFY(!control<QPushButton>(w, "cmdEndCurrentStocktake")->isEnabled());
        QCOMPARE(stockOf(e.db(), 20, 10), Quantity(54));
        QCOMPARE(stockOf(e.db(), 21), Quantity(12));
        QCOMPARE(SettingsRow::setupSwitch(e.db(), QStringLiteral("STOCKTAKERUNNING")), true);
        // Opened again, the last bin; a No ends the close with nothing written.
        w.close();
        frmStocktakeClose again;
        activate(again);
        QCOMPARE(names(again.bins(), ui::ListPair::Side::Right), QStringList{"Bin Y"});
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::No);
        control<QPushButton>(again, "cmdEndCurrentStocktake")->click();
        QCOMPARE(e.env.messages().boxes.size(), 1);
        e.env.messages().answer(MsgAnswer::Yes);
        e.env.messages().answer(MsgAnswer::Yes);
        control<QPushButton>(again, "cmdEndCurrentStocktake")->click();
        QCOMPARE(e.env.messages().texts().last(), QStringLiteral("Stocktake closed successfully"));
        QCOMPARE(stockOf(e.db(), 21), Quantity(0));
        QCOMPARE(SettingsRow::setupSwitch(e.db(), QStringLiteral("STOCKTAKERUNNING")), false);
        QCOMPARE(varianceLines(e.db()), (QStringList{"500/1/1: 21 12", "501/1/1: 20 4"}));
    }
};

}  // namespace tst_stocktakewindows

QM_TEST_MAIN(tst_stocktakewindows::TstStocktakeWindows)
#include "tst_stocktakewindows.moc"
