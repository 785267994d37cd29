// The cycle count windows on the offscreen platform: lines picked, counted,
// edited and deleted in the capture, its 70-line limit, the save posted by
// the timer (the window kept open meanwhile) or left waiting, the
// authoriser the menu hands over; and the confirmation's list, lines,
// Confirm and Dis-Confirm.
#include "../core/menutesting.h"
#include "core/menucommands.h"
#include "core/sessionwriter.h"
#include "cyclecountfixture.h"
#include "pos/productlists.h"
#include "stock/ui/frmcyclecountcapture.h"
#include "stock/ui/frmcyclecountconfirm.h"
#include "core/ui/pagedtablemodel.h"
#include "testmain.h"
#include "windowtest.h"
#include "userpace.h"
#include "core/ui/qtmessageservice.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace tst_cyclecountwindows {

using namespace qm;
using namespace qm::stock;
using namespace cyclecountfixture;
using test::control;

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules(), shopSeed()};
    DbConnection& db() { return env.db(); }
    explicit Env(int user = kOperator)
    {
        Session s;
        s.user.id = user;
        s.branch.branchNo = QStringLiteral("1");
        s.branch.name = QStringLiteral("Main Street");
        beginSession(s);
        stocked(db(), 20, 10, "49.995");
        stocked(db(), 21, 1, "8", "2.40");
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

pos::DrugPick pick(int code)
{
    pos::DrugPick p;
    p.productCode = code;
    p.productName = QStringLiteral("Product %1").arg(code);
    p.strength = QStringLiteral("5mg");
    p.formCode = QStringLiteral("TAB");
    p.packSize = code == 20 ? Quantity(10) : Quantity(1);
    p.costPrice = code == 20 ? Money(25) : *Money::parse("2.40");
    p.quantity = code == 20 ? Quantity(50) : Quantity(8);  // as the finder shows it
    p.warehouseId = 1;
    return p;
}

// A line picked and counted, the quantity box left with Enter.
void countLine(frmCycleCountCapture& w, int code, const QString& qty)
{
    w.productPicked(pick(code));
    control<QLineEdit>(w, "txtActualQTY")->setFocus();
    control<QLineEdit>(w, "txtActualQTY")->setText(qty);
    key(Qt::Key_Return);
}

Authorisation opening(int by, bool asked)
{
    Authorisation a;
    a.by = by;
    a.asked = asked;
    return a;
}

class TstCycleCountWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void capturePostedByTheTimer()
    {
        Env e;
        frmCycleCountCapture w;
        w.takeInput(opening(kSupervisor, true));
        activate(w);
        QCOMPARE(control<QLineEdit>(w, "txtAuthorizedBy")->text(), QStringLiteral("5"));
        w.productPicked(pick(20));
        // The stock line's own quantity, not the finder's rounded one.
        QCOMPARE(control<QLineEdit>(w, "txtSysQty")->text(), QStringLiteral("49.995"));
        // The count is typed: the box is empty after the pick.
        QCOMPARE(control<QLineEdit>(w, "txtActualQTY")->text(), QString());
        control<QLineEdit>(w, "txtComment")->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), "top shelf");
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "txtActualQTY"));
        QTest::keyClicks(QApplication::focusWidget(), "47");
        key(Qt::Key_Return);
        QCOMPARE(w.lines().size(), 1);
        QCOMPARE(control<QTableWidget>(w, "dgCycleCount")->item(0, 8)->text(), QStringLiteral("47"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "txtProduct"));
        // The comment stays for the next line.
        QCOMPARE(control<QLineEdit>(w, "txtComment")->text(), QStringLiteral("top shelf"));

        key(Qt::Key_F2);
        QVERIFY(w.postingPending());
        QVERIFY(e.env.messages().boxes.isEmpty());
        // The count waits for its posting: the window stays open.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(stockOf(e.db(), 20, 10), *Quantity::parse("49.995"));
        // Meanwhile the save is not given again, whichever way: its key, the
        // Enter that the empty product box carries on to Save, a click.
        const int counted = e.db().scalar("SELECT COUNT(*) FROM STOCKCYCLECOUNT").toInt();
        key(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "txtProduct"));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(w, "cmdSave"));
        key(Qt::Key_Return);
        QTest::mouseClick(control<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKCYCLECOUNT").toInt(), counted);
        QCOMPARE(e.db().scalar("SELECT COUNT(DISTINCT CYCLECOUNTID) FROM STOCKCYCLECOUNT").toInt(), 1);
        QVERIFY(e.env.messages().boxes.isEmpty());
        QVERIFY(w.postingPending());
        w.tick();
        QVERIFY(!w.postingPending());
        QCOMPARE(e.env.messages().texts(), QStringList{"Cycle count capture saved"});
        // No printout asked for (the branch's setting is off): the line says the count went.
        QCOMPARE(control<QLabel>(w, "lblStatus")->text(), QStringLiteral("Cycle count %1 posted").arg(w.cycleCountId()));
        QVERIFY(w.lines().isEmpty());
        QCOMPARE(control<QTableWidget>(w, "dgCycleCount")->rowCount(), 0);
        QCOMPARE(stockOf(e.db(), 20, 10), Quantity(47));
        const auto row = e.db().firstRow("SELECT PRIORQTY, AUTHORIZEDBY, COMMENT, CONFIRMEDBY FROM STOCKCYCLECOUNT");
        QCOMPARE(Quantity::fromVariant(row->value(0)), *Quantity::parse("49.995"));
        QCOMPARE(row->value(1).toInt(), kSupervisor);
        QCOMPARE(row->value(2).toString(), QStringLiteral("top shelf"));
        QCOMPARE(row->value(3).toInt(), kOperator);
        QVERIFY(w.close());
    }

    // The count's gain or loss transaction type missing: F2 writes nothing
    // and says what to set up, the lines stay for the save once they are
    // set up, and F2 again writes nothing either. Typed as the operator
    // types, into the program's own boxes.
    void aCountThatCannotBePostedIsNotSaved_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("the gains' type missing") << "CycleCountReceiving";
        QTest::newRow("the losses' type missing") << "CycleCountReturns";
    }
    void aCountThatCannotBePostedIsNotSaved()
    {
        QFETCH(QString, module);
        Env e;
        e.db().execute("DELETE FROM TRANTYPE WHERE MODULE = ?", {module});
        const int next = e.db().scalar("SELECT NEXTCYCLECOUNTNO FROM CONTROLS").toInt();
        frmCycleCountCapture w;
        w.takeInput(opening(kSupervisor, true));
        activate(w);
        countLine(w, 20, "47");
        countLine(w, 21, "9");
        setMessageService(std::make_shared<QtMessageService>());
        test::userpace::Typist typed(&w, {"<F2>", "<Return>", "<F2>", "<Return>"});
        const bool done = typed.run();
        setMessageService(std::shared_ptr<MessageService>(&e.env.messages(), [](MessageService*) {}));
        QVERIFY(done);
        QCOMPARE(typed.texts(), QStringList(2, cycleCountTypesMissingText()));
        QVERIFY(cycleCountTypesMissingText().contains(module));
        QVERIFY(!w.postingPending());
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKCYCLECOUNT").toInt(), 0);
        QCOMPARE(e.db().scalar("SELECT NEXTCYCLECOUNTNO FROM CONTROLS").toInt(), next);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        QCOMPARE(stockOf(e.db(), 20, 10), *Quantity::parse("49.995"));
        QCOMPARE(w.lines().size(), 2);
    }

    // The types gone between the save and its posting: the count stays
    // saved, waiting for its confirmation, the window says so, and its lines
    // go, so that F2 again saves no second count.
    void aPostingThatFailsLeavesTheCountWaiting()
    {
        Env e;
        frmCycleCountCapture w;
        w.takeInput(opening(kSupervisor, true));
        activate(w);
        countLine(w, 20, "47");
        key(Qt::Key_F2);
        QVERIFY(w.postingPending());
        e.db().execute("DELETE FROM TRANTYPE WHERE MODULE = 'CycleCountReturns'");
        w.tick();
        QVERIFY(!w.postingPending());
        QCOMPARE(e.env.messages().texts(), QStringList{"Transaction Type Not Found\nCall Helpdesk For Assistance "});
        QCOMPARE(control<QLabel>(w, "lblStatus")->text(),
                 QStringLiteral("Cycle count %1 saved, not posted: it waits in Confirm Cycle Count").arg(w.cycleCountId()));
        QVERIFY(w.lines().isEmpty());
        e.env.messages().clear();
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Nothing has been captured"});
        QCOMPARE(e.db().scalar("SELECT COUNT(DISTINCT CYCLECOUNTID) FROM STOCKCYCLECOUNT").toInt(), 1);
        QCOMPARE(waitingCycleCounts(e.db()).size(), 1);
        QCOMPARE(stockOf(e.db(), 20, 10), *Quantity::parse("49.995"));
    }

    void waitingModeAndAnOpeningWithoutDialog()
    {
        Env e;
        e.db().execute("UPDATE SETUP SET REAUTHORIZESTOCKADJUSTMENTS = 1");
        frmCycleCountCapture w;
        // The gate showed no dialog: whoever authorised last is not the count's authoriser.
        w.takeInput(opening(kOther, false));
        activate(w);
        QCOMPARE(control<QLineEdit>(w, "txtAuthorizedBy")->text(), QStringLiteral("0"));
        countLine(w, 20, "47");
        countLine(w, 21, "9");
        key(Qt::Key_F2);
        QVERIFY(!w.postingPending());
        QCOMPARE(e.env.messages().texts(), QStringList{"Cycle count capture saved. Ask Another Operator to AUTHORIZE for you"});
        QVERIFY(w.lines().isEmpty());
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKCYCLECOUNT WHERE AUTHORIZEDBY = 0").toInt(), 2);
        // Nothing moves until another operator confirms.
        QCOMPARE(stockOf(e.db(), 20, 10), *Quantity::parse("49.995"));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        QCOMPARE(waitingCycleCounts(e.db()).size(), 1);
    }

    void theMenuHandsTheAuthoriser()
    {
        Env e;
        frmCycleCountCapture w;
        test::RecordingOpener opener(test::Authoriser::AdminOther);
        // The menu's typed opening reaches the real window.
        setWindowInputOpener([&](const QString&, WindowMode, const InputHandOver& handOver) { handOver(&w); });
        test::editSession([&](Session& edited) { edited.user.id = kOperator; });
        test::setBranchSetting(&BranchSettings::authoriseElsewhere, true);
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        MenuServices services;
        services.isStocktakeRunning = [] { return false; };
        MenuCommands commands(services);
        commands.run("mnuCycleCount");
        QCOMPARE(opener.dialogs, 1);
        QCOMPARE(control<QLineEdit>(w, "txtAuthorizedBy")->text(), QStringLiteral("7"));
        // No dialog: the id an earlier authorisation left is not the count's.
        test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
        nameAuthoriser(3, 2);
        commands.run("mnuCycleCount");
        QCOMPARE(opener.dialogs, 1);
        QCOMPARE(control<QLineEdit>(w, "txtAuthorizedBy")->text(), QStringLiteral("0"));
        e.db().execute("UPDATE SETUP SET REAUTHORIZESTOCKADJUSTMENTS = 1");
        activate(w);
        countLine(w, 20, "47");
        key(Qt::Key_F2);
        QCOMPARE(e.db().scalar("SELECT AUTHORIZEDBY FROM STOCKCYCLECOUNT").toInt(), 0);
        setWindowInputOpener({});
    }

    // A count that is no number, and Save given from its box: "Invalid
    // Quantity Captured" once, nothing saved, the line still in the entry
    // boxes; a full count (70 lines) still saves from the empty product box.
    void aCountRefusedStopsTheSave()
    {
        Env e;
        frmCycleCountCapture w;
        w.takeInput(opening(kSupervisor, true));
        activate(w);
        countLine(w, 20, "47");
        w.productPicked(pick(21));
        auto* qty = control<QLineEdit>(w, "txtActualQTY");
        qty->setFocus();
        qty->selectAll();
        QTest::keyClicks(qty, "abc");
        e.env.messages().clear();
        QTest::keyClick(qty, Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid Quantity Captured"});
        QVERIFY(!w.postingPending());
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKCYCLECOUNT").toInt(), 0);
        QCOMPARE(w.lines().size(), 1);
        QCOMPARE(control<QLineEdit>(w, "txtProduct")->text(), QStringLiteral("Product 21"));
        QCOMPARE(qty->text(), QStringLiteral("abc"));
        QCOMPARE(QApplication::focusWidget(), qty);
        // Put right, the same F2 takes the line and saves both.
        qty->selectAll();
        QTest::keyClicks(qty, "9");
        QTest::keyClick(qty, Qt::Key_F2);
        QVERIFY(w.postingPending());
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKCYCLECOUNT").toInt(), 2);
        w.tick();

        // Seventy lines: the product box refuses a new product on Tab, and
        // F2 from it, empty, saves the count.
        e.env.messages().clear();
        for (int i = 0; i < kCycleCountMaxLines; ++i) {
            w.productPicked(pick(21));
            qty->setText(QString::number(i));
            w.quantityLeft();
        }
        auto* product = control<QLineEdit>(w, "txtProduct");
        product->setFocus();
        QTest::keyClick(product, Qt::Key_Tab);
        QCOMPARE(e.env.messages().boxes.size(), 1);
        QCOMPARE(QApplication::focusWidget(), product);
        QTest::keyClick(product, Qt::Key_F2);
        QVERIFY(w.postingPending());
        QCOMPARE(e.env.messages().boxes.size(), 1);
        w.tick();
    }

    void editDeleteAndTheLimit()
    {
        Env e;
        frmCycleCountCapture w;
        w.takeInput(opening(kSupervisor, true));
        activate(w);
        countLine(w, 20, "47");
        countLine(w, 21, "9");
        auto* grid = control<QTableWidget>(w, "dgCycleCount");
        // Enter on the first line takes it back into the entry; an unchanged
        // product starts no search, and the line is rewritten in place.
        grid->setFocus();
        grid->setCurrentCell(0, 1);
        key(Qt::Key_Return);
        QCOMPARE(w.editRow(), 0);
        QCOMPARE(control<QLineEdit>(w, "txtProduct")->text(), QStringLiteral("Product 20"));
        QCOMPARE(control<QLineEdit>(w, "txtActualQTY")->text(), QStringLiteral("47"));
        control<QLineEdit>(w, "txtActualQTY")->setFocus();
        control<QLineEdit>(w, "txtActualQTY")->setText("45");
        key(Qt::Key_Return);
        QCOMPARE(w.lines().size(), 2);
        QCOMPARE(w.lines().at(0).actualQty, Quantity(45));
        QCOMPARE(w.editRow(), -1);
        // An invalid count is refused and the line stays in the entry.
        w.productPicked(pick(21));
        control<QLineEdit>(w, "txtActualQTY")->setFocus();
        control<QLineEdit>(w, "txtActualQTY")->setText("x");
        w.quantityLeft();
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid Quantity Captured"});
        QCOMPARE(w.lines().size(), 2);
        // Delete while the second line is being edited: the edit follows its line.
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        w.editLine();
        grid->setFocus();
        grid->setCurrentCell(0, 1);
        key(Qt::Key_Delete);
        QCOMPARE(w.lines().size(), 1);
        QCOMPARE(w.editRow(), 0);
        QCOMPARE(w.lines().at(0).productCode, 21);
        w.cancel();

        // The 70th line commits; from then on leaving the product box is refused.
        e.env.messages().clear();
        for (int i = 0; i < kCycleCountMaxLines; ++i) {
            w.productPicked(pick(21));
            control<QLineEdit>(w, "txtActualQTY")->setText(QString::number(i));
            w.quantityLeft();
        }
        QCOMPARE(w.lines().size(), 70);
        QVERIFY(e.env.messages().boxes.isEmpty());
        w.productLeft();
        QCOMPARE(e.env.messages().texts(),
                 QStringList{"You have reached the maximum lines allowed per Cycle Count.\rYou are allowed a maximum of 70 lines"});
        // Deleting a line lifts the block.
        grid->setCurrentCell(3, 1);
        w.deleteLine();
        e.env.messages().clear();
        control<QLineEdit>(w, "txtProduct")->setText(QStringLiteral("Product 21"));
        w.productLeft();
        QVERIFY(e.env.messages().boxes.isEmpty());
    }

    void confirmAndDisconfirmFromTheList()
    {
        Env e(kSupervisor);
        e.db().execute("UPDATE SETUP SET REAUTHORIZESTOCKADJUSTMENTS = 1");
        const qint64 a = save(e.db(), {counted(20, 10, "49.995", "47")});
        const qint64 b = save(e.db(), {counted(21, 1, "8", "9", "2.40")}, kOperator, 0);
        frmCycleCountConfirm w;
        w.setAuthoriserForTests([] {
            AuthoriserAnswer x;
            x.by = kOther;
            x.authorised = true;
            return x;
        });
        activate(w);
        // Newest first, the authoriser-less count included; the first selected.
        QCOMPARE(w.list().rowCount(), 2);
        QCOMPARE(w.list().text(0, 1), QString::number(b));
        QCOMPARE(w.list().text(0, 2), QStringLiteral("2.40"));
        QCOMPARE(w.list().text(0, 5), QString());
        QCOMPARE(w.list().text(1, 2), QStringLiteral("-7.49"));
        QCOMPARE(w.list().text(1, 4), QStringLiteral("Till Operator"));
        QCOMPARE(w.list().text(1, 5), QStringLiteral("Shift Supervisor"));
        QCOMPARE(w.cycleCountId(), b);
        QCOMPARE(w.detail().rowCount(), 1);
        QCOMPARE(w.detail().text(0, 2), QStringLiteral("Product 21"));
        // Another row: its lines.
        control<QTableView>(w, "dgCyCleCountList")->setCurrentIndex(w.list().index(1, 2));
        QCOMPARE(w.cycleCountId(), a);
        QCOMPARE(w.detail().text(0, 6), QStringLiteral("-7.49"));

        control<QTableView>(w, "dgCyCleCountList")->setFocus();
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Cycle count capture saved"});
        QCOMPARE(control<QLabel>(w, "lblStatus")->text(), QStringLiteral("Cycle count %1 posted").arg(a));
        QCOMPARE(stockOf(e.db(), 20, 10), Quantity(47));
        QCOMPARE(w.list().rowCount(), 1);
        QCOMPARE(w.cycleCountId(), b);

        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        control<QPushButton>(w, "CmdDisConfirm")->click();
        QCOMPARE(e.env.messages().texts().last(), QStringLiteral("Cycle count Dis-Confirmed successfully"));
        QCOMPARE(w.list().rowCount(), 0);
        QCOMPARE(w.cycleCountId(), 0);
        QCOMPARE(w.detail().rowCount(), 0);
        QCOMPARE(stockOf(e.db(), 21, 1), Quantity(8));
        // Nothing selected now: Confirm says so.
        e.env.messages().clear();
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Select the cycle count to confirm"});
    }
};

}  // namespace tst_cyclecountwindows

QM_TEST_MAIN(tst_cyclecountwindows::TstCycleCountWindows)
#include "tst_cyclecountwindows.moc"
