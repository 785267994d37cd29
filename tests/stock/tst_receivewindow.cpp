// The receiving window on the offscreen platform: Enter moving on through
// the fields (and a product box left as it was searching nothing), Accept's
// refusals in their order, a line accepted into the grid and the totals,
// Delete and Cancel, the question before a window holding lines closes,
// and a note saved with F2.
#include "answering.h"
#include "core/globals.h"
#include "core/sessionwriter.h"
#include "core/windows.h"
#include "receivefixture.h"
#include "stock/ui/frmreceive.h"
#include "testmain.h"
#include "tillcash/tillcashschema.h"
#include "windowtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace tst_receivewindow {

using namespace qm;
using namespace qm::stock;
using namespace receivefixture;
using test::control;

QList<SchemaModule> windowModules()
{
    QList<SchemaModule> m = modules();
    m << tillcash::tradingPeriodsSchemaModule();
    return m;
}

struct Env {
    struct Reset {
        Reset() { resetGlobals(); }
    } reset;
    test::TestEnv env{windowModules()};
    DbConnection& db() { return env.db(); }
    QStringList opened;
    int authoriser = 0;  // who the authorisation dialog names (0: refused)
    Env()
    {
        g().LocalBranchNo = QStringLiteral("1");
        Session s;
        s.user.id = 4;
        s.tillNo = 2;
        s.branch.branchNo = QStringLiteral("1");
        beginSession(s);
        Clock::setFixed(QDateTime(kToday, QTime(10, 30)));
        seed(db());
        product(db(), 10);
        line(db(), 10, 1, "6", "10", "23", 1, "20");
        test::setAnsweringOpener([this](const QString& name, WindowMode) {
            opened << name;
            if (name == "frmAuthorise") test::answerAuthorisation(authoriser, authoriser != 0);
        });
    }
    ~Env()
    {
        setWindowOpener(nullptr);
        Clock::setFixed(QDateTime());
        endSession();
    }
    void openTradingDay() { db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)", {kToday, kToday}); }
};

QLineEdit* box(QWidget& w, const char* name) { return control<QLineEdit>(w, name); }

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// The line of product 10 as a pick from the product list leaves it.
void pickProduct10(frmReceive& w)
{
    box(w, "TxtPCode")->setText("10");
    box(w, "txtPackSize")->setText("1");
    box(w, "txtBinLocationId")->setText("1");
    w.LookUpProduct();
}

class TstReceiveWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Enter moves on as Tab does; in the product box only when its text is
    // the one it had on entry (no search).
    void enterMovesOn()
    {
        Env e;
        frmReceive w;
        activate(w);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtVATCode"));
        QTest::keyClick(box(w, "txtVATCode"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtSupplier"));
        QVERIFY(e.env.messages().boxes.isEmpty());
        box(w, "TxtInvNo")->setFocus();
        QTest::keyClick(box(w, "TxtInvNo"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "TxtGrnNo"));
    }

    // Accept's refusals, each with its box and nothing accepted.
    void acceptRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no product") << "TxtPCode" << "" << "Enter Product Code and Description";
        QTest::newRow("full packs no number") << "txtQtyFull" << "x" << "Enter valid quantity figures";
        QTest::newRow("nothing received") << "txtQtyFull" << "0" << "Enter valid quantity figure";
        QTest::newRow("negative cost") << "TxtCost" << "-1" << "Enter Valid cost price";
        QTest::newRow("no selling price") << "txtSelling" << "0" << "Invalid Selling Price";
        QTest::newRow("no price before VAT") << "TxtPriceB4Tax" << "0" << "Invalid Price before VAT";
        QTest::newRow("no supplier code") << "txtSuppCode" << "" << "Invalid supplier code";
        QTest::newRow("no invoice number") << "TxtInvNo" << "" << "Enter Invoice number";
        QTest::newRow("no VAT percent") << "txtTaxPecent" << "" << "Invalid VAT code";
    }
    void acceptRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Env e;
        frmReceive w;
        activate(w);
        pickProduct10(w);
        box(w, field.toLatin1())->setText(value);
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtBatchNo"), Qt::Key_F3);
        QCOMPARE(e.env.messages().texts(), QStringList{message});
        QCOMPARE(e.env.messages().titles(), QStringList{"Receiving Error"});
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(control<QTableWidget>(w, "dgCode")->rowCount(), 0);
        if (field == "txtTaxPecent") QCOMPARE(QApplication::focusWidget(), box(w, "txtVATCode"));
    }

    // A product looked up fills the line; Accept takes it into the grid and
    // the totals and empties the line for the next one; the supplier stays.
    void acceptDeleteAndCancel()
    {
        Env e;
        frmReceive w;
        activate(w);
        pickProduct10(w);
        QCOMPARE(box(w, "txtProduct")->text(), QStringLiteral("Product 10"));
        QCOMPARE(box(w, "txtSupplier")->text(), QStringLiteral("Best Pharma"));
        QCOMPARE(box(w, "txtTaxPecent")->text(), QStringLiteral("15"));
        QCOMPARE(box(w, "txtSelling")->text(), QStringLiteral("23.00"));
        box(w, "txtQtyFull")->setText("2");
        box(w, "TxtCost")->setText("11.50");
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        auto* grid = control<QTableWidget>(w, "dgCode");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("2"));
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("23.00"));
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("23.00"));
        QCOMPARE(box(w, "txtVatTot")->text(), QStringLiteral("3.00"));
        QCOMPARE(box(w, "txtExcluciveTot")->text(), QStringLiteral("20.00"));
        QCOMPARE(box(w, "TxtPCode")->text(), QString());
        QCOMPARE(box(w, "txtSuppCode")->text(), QString::number(kOtherSupplier));
        // Delete on the grid takes the line and its totals off.
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("0.00"));
        // Cancel answered Yes clears the note and its supplier.
        pickProduct10(w);
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        QCOMPARE(w.lines().count(), 1);
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F6);
        QCOMPARE(e.env.messages().texts(), QStringList{"Do you want to delete all items already received"});
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(box(w, "txtSupplier")->text(), QString());
    }

    // The cost keyed without VAT gets it once: leaving the box again with
    // the derived figure in it adds nothing more.
    void costDerivedOnce()
    {
        Env e;
        frmReceive w;
        activate(w);
        pickProduct10(w);
        control<QCheckBox>(w, "chkIsVatIncluded")->setChecked(false);
        box(w, "txtDiscount")->setText("12.5");
        test::typeInto(box(w, "TxtCost"), "100");
        QTest::keyClick(box(w, "TxtCost"), Qt::Key_Tab);
        QCOMPARE(box(w, "TxtCost")->text(), QStringLiteral("101.2000"));  // 115 × 0.88
        box(w, "TxtCost")->setFocus();
        QTest::keyClick(box(w, "TxtCost"), Qt::Key_Tab);
        QCOMPARE(box(w, "TxtCost")->text(), QStringLiteral("101.2000"));
    }

    // A window holding lines asks before it closes; No keeps it all.
    void closeQuestion()
    {
        Env e;
        frmReceive w;
        activate(w);
        pickProduct10(w);
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::No);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_Escape);
        QCOMPARE(e.env.messages().texts(), QStringList{"The you have unprocessed items. Do still want to exit"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Stoking Operations"});
        QVERIFY(w.isVisible());
        QCOMPARE(w.lines().count(), 1);
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F7);
        QVERIFY(!w.isVisible());
    }

    // An empty window closes without a question.
    void emptyWindowClosesAtOnce()
    {
        Env e;
        frmReceive w;
        activate(w);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(e.env.messages().boxes.isEmpty());
    }

    // Who authorised a note: nobody asked without the settings; the one
    // authoriser with receiving security; with two, the opening gate's
    // authoriser first and the save's second, never the same one, and never
    // an authoriser left over from an earlier dialog.
    void authorisers_data()
    {
        QTest::addColumn<bool>("byTwo");
        QTest::addColumn<bool>("enforce");
        QTest::addColumn<int>("openedBy");  // the opening gate's authoriser (-1: the gate asked nobody)
        QTest::addColumn<int>("dialog");    // whom the save's dialog names (0: refused)
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("first");     // -1: nothing saved
        QTest::addColumn<int>("second");
        QTest::newRow("no security: no dialog, both 0") << false << false << -1 << 5 << "" << 0 << 0;
        QTest::newRow("receiving security: the one authoriser") << false << true << -1 << 5 << "" << 5 << 0;
        QTest::newRow("two: the opening one and the save's") << true << false << 3 << 5 << "" << 3 << 5;
        QTest::newRow("two: the same one refused") << true << false << 3 << 3
                                                   << "First Authorizer cannot not be the same as second authorizer" << -1 << 0;
        QTest::newRow("two: an opening that asked nobody names 0") << true << true << -1 << 5 << "" << 0 << 5;
        QTest::newRow("dialog refused: nothing saved") << false << true << -1 << 0 << "" << -1 << 0;
    }
    void authorisers()
    {
        QFETCH(bool, byTwo);
        QFETCH(bool, enforce);
        QFETCH(int, openedBy);
        QFETCH(int, dialog);
        QFETCH(QString, message);
        QFETCH(int, first);
        QFETCH(int, second);
        Env e;
        e.openTradingDay();
        e.db().execute("UPDATE SETUP SET AUTHORIZEDBYTWO = ?, ENFORCERECEIVINGSECURITY = ?", {int(byTwo), int(enforce)});
        g().SeekAuthorisation = true;
        frmReceive w;
        Authorisation opening;
        opening.by = openedBy < 0 ? 9 : openedBy;
        opening.asked = openedBy >= 0;
        w.takeInput(opening);
        activate(w);
        pickProduct10(w);
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        nameAuthoriser(9, 0);  // left by some earlier dialog
        e.authoriser = dialog;
        e.env.messages().clear();
        e.opened.clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.opened.contains("frmAuthorise"), byTwo || enforce);
        if (!message.isEmpty()) QCOMPARE(e.env.messages().texts(), QStringList{message});
        const auto row = e.db().firstRow("SELECT AUTHORIZEDBY, AUTHORIZERTWO FROM TRANSACTIONS");
        if (first < 0) {
            QVERIFY(!row);
            QCOMPARE(w.lines().count(), 1);
            return;
        }
        QVERIFY(row);
        QCOMPARE(row->value(0).toInt(), first);
        QCOMPARE(row->value(1).toInt(), second);
    }

    // F2 refuses outside the trading day and saves inside it: the note
    // posted, the window emptied, the tick saying it was saved.
    void saveWithF2()
    {
        Env e;
        frmReceive w;
        activate(w);
        pickProduct10(w);
        box(w, "txtQtyFull")->setText("4");
        box(w, "TxtCost")->setText("12");
        QTest::keyClick(box(w, "txtQtyFull"), Qt::Key_F3);
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid Transaction Date. Your Date is outside the trading day(s) range"});
        QCOMPARE(w.lines().count(), 1);
        e.openTradingDay();
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(box(w, "TxtReceivedTot")->text(), QStringLiteral("0.00"));
        QVERIFY(!box(w, "txtDocNo")->text().isEmpty());
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 10")), Quantity(10));
        QCOMPARE(e.db().scalar("SELECT SUPPLIERCODE FROM TRANSACTIONS").toInt(), kOtherSupplier);
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {kOtherSupplier})),
                 m("148"));
        w.tick();
        QCOMPARE(e.env.messages().texts(), QStringList{"Goods Received Successfully.\rSystem is not configured to print GRNs."});
    }
};

}  // namespace tst_receivewindow

QM_TEST_MAIN(tst_receivewindow::TstReceiveWindow)
#include "tst_receivewindow.moc"
