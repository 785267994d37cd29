// The two write-off windows on the offscreen platform: the texts of each
// kind, a stock line loaded and accepted into the grid, Delete and Cancel,
// the save with F2 and its print 2.5 s later (none after the window closed,
// none while exits wait for confirmation), and the reprint by number.
#include "answering.h"
#include "core/globals.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "platform/reporttemplate.h"
#include "pos/productlists.h"
#include "stock/ui/frmstockmoveconfirmation.h"
#include "stock/ui/frmwriteoff.h"
#include "statuslines.h"
#include "testmain.h"
#include "drugfinder.h"
#include "windowtest.h"
#include "writeofffixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace tst_writeoffwindow {

using namespace qm;
using namespace qm::stock;
using namespace writeofffixture;
using test::control;

// The number prompt as the reprint opens it: the look-up of the number the
// test names, then it closes with what it found.
QString g_typedNumber;
class FakeTransNo : public ui::FormWindow, public ui::InputOf<pos::ReprintSearch>, public ui::ResultOf<pos::ReprintDocument> {
public:
    FakeTransNo() : FormWindow(QStringLiteral("frmTransNO"), QStringLiteral("  Trans No")) {}
    void takeInput(const pos::ReprintSearch& s) override { m_search = s; }

protected:
    void showEvent(QShowEvent* e) override
    {
        FormWindow::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            if (const auto d = pos::lookUpReprint(db(), m_search.categoryId, g_typedNumber)) setResult(*d);
            close();
        });
    }

private:
    pos::ReprintSearch m_search;
};

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    QStringList opened;
    QStringList printed;  // title, then the number printed, for each print
    int authoriser = 0;   // who the authorisation dialog names (0: refused)
    Env()
    {
        test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
        Session s;
        s.user.id = kOperator;
        s.tillNo = 2;
        s.branch.branchNo = QStringLiteral("1");
        beginSession(s);
        Clock::setFixed(QDateTime(kToday, QTime(10, 30)));
        seed(db());
        test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
        test::setAnsweringOpener([this](const QString& name, WindowMode) {
            opened << name;
            if (name == "frmAuthorise") test::answerAuthorisation(authoriser, authoriser != 0);
        });
        WindowRegistry::instance().registerWindow(pos::kTransNo, [] { return new FakeTransNo; });
        ReportTemplate::setPrintHandler([this](const QString& title, const QString& html) {
            printed << title;
            const qsizetype at = html.indexOf(QLatin1String("Trans No: "));
            printed << html.mid(at + 10).section(QLatin1Char('<'), 0, 0);
        });
    }
    ~Env()
    {
        ReportTemplate::setPrintHandler({});
        setWindowOpener(nullptr);
        Clock::setFixed(QDateTime());
        endSession();
    }
};

QLineEdit* box(QWidget& w, const char* name) { return control<QLineEdit>(w, name); }

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// A stock line as a pick from the drug list leaves it.
void pick(frmWriteOff& w, int code, int pack, int warehouse = 1)
{
    box(w, "txtPCode")->setText(QString::number(code));
    box(w, "txtPackSize")->setText(QString::number(pack));
    box(w, "txtBinLocationId")->setText(QString::number(warehouse));
    w.stockLineLookUp();
}

QString cell(frmWriteOff& w, int r, int c)
{
    const auto* model = control<QTableView>(w, "dgCode")->model();
    return model->data(model->index(r, c)).toString();
}

void acceptLine(frmWriteOff& w, int code, int pack, const char* units)
{
    pick(w, code, pack);
    box(w, "TxtQty")->setText(QString::fromLatin1(units));
    QTest::keyClick(box(w, "TxtQty"), Qt::Key_F3);
}

class TstWriteOffWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A quantity no write-off reaches, typed by the keys (a scan, or a
    // figure of 15 digits), left by Tab or Enter or accepted with F3 at
    // once: refused in the box's words, the keys kept in the box, no line
    // taken, and F2 then saves nothing (Tab showed "6 Overflow" and went on
    // to Accept; F3 then ended the program, and four scans were saved as a
    // line of 2,000,000,001,234 units after the authorisation).
    void aQuantityBeyondTheLimitIsRefusedByTheKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leftBy");
        QTest::newRow("15 digits, Tab") << "900000000000000" << int(Qt::Key_Tab);
        QTest::newRow("a scan, Enter") << "2000000001234" << int(Qt::Key_Return);
        QTest::newRow("a scan, F3 at once") << "2000000001234" << int(Qt::Key_F3);
    }
    void aQuantityBeyondTheLimitIsRefusedByTheKeys()
    {
        QFETCH(QString, typed);
        QFETCH(int, leftBy);
        Env e;
        e.authoriser = kSupervisor;
        frmWriteOff w(WriteOffKind::Breakages);
        activate(w);
        pick(w, 10, 24);
        QLineEdit* qty = box(w, "TxtQty");
        qty->setFocus();
        qty->selectAll();
        e.env.messages().clear();
        QTest::keyClicks(qty, typed);
        QTest::keyClick(qty, Qt::Key(leftBy));
        QCOMPARE(e.env.messages().texts(), QStringList{"Quantity must not be above 9,999,999"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Write-Off Error"});
        QCOMPARE(QApplication::focusWidget(), qty);
        QTRY_COMPARE(qty->selectedText(), typed);
        // F3, then F2, as the next keys: nothing taken, nothing saved.
        e.env.messages().clear();
        test::userpace::press(Qt::Key_F3);
        test::userpace::press(Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(w.lines().count(), 0);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
    }

    // A code typed into the product box is looked up as the box is left with
    // Tab, as with Enter; the box left empty searches nothing.
    void aCodeIsLookedUpOnLeavingTheBox()
    {
        Env e;
        const auto finder = test::DrugFinderStandIn::install(test::DrugFinderStandIn::stockLine(11, 3));
        frmWriteOff w(WriteOffKind::Breakages);
        activate(w);
        test::typeInto(box(w, "txtProduct"), "11");
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_Tab);
        activate(w);  // back from the finder
        QCOMPARE(test::DrugFinderStandIn::asked, QStringList{"11"});
        QCOMPARE(box(w, "txtProduct")->text(), QStringLiteral("Product 11"));
        QCOMPARE(box(w, "txtPCode")->text(), QStringLiteral("11"));
        QCOMPARE(QApplication::focusWidget(), box(w, "TxtQty"));
        QTest::keyClick(box(w, "TxtQty"), Qt::Key_F3);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(w.lines().count(), 1);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_Tab);
        QCOMPARE(test::DrugFinderStandIn::asked.size(), 1);
    }

    // Each kind's window, caption, grid heading and message titles.
    void kindTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("errorTitle");
        QTest::addColumn<QString>("itemTitle");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("tradingTitle");
        QTest::newRow("breakages") << int(WriteOffKind::Breakages) << "frmBreakages" << "Write-Off / Breakages" << " Unit Cost "
                                   << "Write-Off Error" << "Write-Off" << "Do you Want delete all items already received"
                                   << "Write-Off Breakages Error";
        QTest::newRow("expired stock") << int(WriteOffKind::ExpiredStock) << "frmExpireProducts" << "Expired Drugs" << " Unit Cost"
                                       << "Expire Drugs Error" << "Expire Drugs" << "Do you Want to delete all items already captured"
                                       << "Expire Products Error";
    }
    void kindTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        QFETCH(QString, errorTitle);
        QFETCH(QString, itemTitle);
        QFETCH(QString, question);
        QFETCH(QString, tradingTitle);
        Env e;
        frmWriteOff w(static_cast<WriteOffKind>(kind));
        activate(w);
        QCOMPARE(w.objectName(), window);
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(control<QLabel>(w, "lblUnitCost")->text(), heading);
        QVERIFY(e.env.messages().boxes.isEmpty());
        auto& msgs = e.env.messages();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F3);
        pick(w, 999, 1);
        msgs.answer(MsgAnswer::No);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F6);
        e.db().execute("UPDATE WORKPLANLOGS SET ZREADID = 1");
        acceptLine(w, 11, 3, "2");
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(msgs.texts(), (QStringList{"Enter Product Code and Description", "Product not found", question,
                                            "Invalid Transaction Date. Your Date is outside the trading day(s) range"}));
        QCOMPARE(msgs.titles(), (QStringList{errorTitle, itemTitle, itemTitle, tradingTitle}));
        QCOMPARE(w.lines().count(), 1);  // a refused save keeps the lines
        // Without a transaction type of its module the window says so as it opens.
        e.db().execute("DELETE FROM TRANTYPE WHERE MODULE = ?", {writeOffTexts(static_cast<WriteOffKind>(kind)).module});
        msgs.clear();
        frmWriteOff other(static_cast<WriteOffKind>(kind));
        activate(other);
        QCOMPARE(msgs.texts(), QStringList{"Transaction Type Not Found\nCall Helpdesk For Assistance"});
        QCOMPARE(msgs.titles(), QStringList{errorTitle});
    }

    // A stock line loaded: the cost held with two decimals, quantity 1 and
    // its line cost; accepted with 5 units into the grid; the entry reset.
    void captureAndAccept()
    {
        Env e;
        e.db().execute("UPDATE STOCKMAST SET COSTPRICE = 25.004, SELLINGPRICE = 40, PACKSIZE = 10 WHERE PRODUCTCODE = 10 AND WAREHOUSEID = 1");
        frmWriteOff w(WriteOffKind::Breakages);
        activate(w);
        pick(w, 10, 10);
        QCOMPARE(box(w, "txtProduct")->text(), QStringLiteral("Product 10"));
        QCOMPARE(box(w, "TxtCost")->text(), QStringLiteral("25.00"));
        QCOMPARE(box(w, "txtSelling")->text(), QStringLiteral("40.00"));
        QCOMPARE(box(w, "TxtQty")->text(), QStringLiteral("1"));
        QCOMPARE(box(w, "txtTotal")->text(), QStringLiteral("2.50"));
        QCOMPARE(QApplication::focusWidget(), box(w, "TxtQty"));
        box(w, "TxtQty")->setText("5");
        QTest::keyClick(box(w, "TxtQty"), Qt::Key_F3);
        QVERIFY(e.env.messages().boxes.isEmpty());
        QCOMPARE((QStringList{cell(w, 0, 0), cell(w, 0, 1), cell(w, 0, 2), cell(w, 0, 3), cell(w, 0, 4)}),
                 (QStringList{"10", "Product 10", "5", "25.0000", "12.50"}));
        QCOMPARE(w.lines().at(0).cost, receivefixture::m("25"));
        QCOMPARE(box(w, "txtPCode")->text(), QString());
        QCOMPARE(box(w, "TxtCost")->text(), QStringLiteral("0.0000"));
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
        // The same line twice gives two lines; Delete takes the current one.
        acceptLine(w, 11, 3, "1");
        acceptLine(w, 11, 3, "2");
        QCOMPARE(w.lines().count(), 3);
        auto* grid = control<QTableView>(w, "dgCode");
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(w.lines().count(), 2);
        QCOMPARE(cell(w, 1, 2), QStringLiteral("2"));
        // Cancel answered Yes drops every line.
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F6);
        QCOMPARE(w.lines().count(), 0);
    }

    // F2 with exits leaving at once: the document saved, the grid emptied,
    // the print armed; its tick prints the kind's document once.
    void saveThenPrint()
    {
        Env e;
        frmWriteOff w(WriteOffKind::ExpiredStock);
        activate(w);
        acceptLine(w, 10, 24, "12");
        e.env.messages().clear();
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(e.env.messages().boxes.isEmpty(), qPrintable(e.env.messages().texts().join('|')));
        QCOMPARE(w.lines().count(), 0);
        const qint64 trans = e.db().scalar("SELECT TRANSNO FROM TRANSACTIONS").toLongLong();
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 10 AND WAREHOUSEID = 1")),
                 Quantity(88));
        QVERIFY(w.printTimer().isActive());
        QCOMPARE(w.printTimer().interval(), 2500);
        QVERIFY(e.printed.isEmpty());
        w.tick();
        QCOMPARE(e.printed, (QStringList{"Expired Stock Write-Off", QString::number(trans)}));
        QVERIFY(!w.printTimer().isActive());
    }

    // Printed to a file, the document is named on the status line by the
    // file's name alone, its full path in the line's tool tip; the line is
    // whole inside the window at its size.
    void statusLineNamesItsFileWhole()
    {
        Env e;
        test::PrintingToFiles files;
        frmWriteOff w(WriteOffKind::ExpiredStock);
        activate(w);
        acceptLine(w, 10, 24, "12");
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        w.tick();
        const QString wrong = files.namedWholeOn(control<QLabel>(w, "lblStatus"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        test::saveShot(w, QStringLiteral("writeoff-status-line"));
    }

    // Closing before the tick: saved, never printed.
    void closingBeforeTheTickPrintsNothing()
    {
        Env e;
        auto* w = new frmWriteOff(WriteOffKind::Breakages);
        activate(*w);
        acceptLine(*w, 11, 3, "1");
        QTest::keyClick(box(*w, "txtProduct"), Qt::Key_F2);
        QVERIFY(w->printTimer().isActive());
        QTest::keyClick(box(*w, "txtProduct"), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QTest::qWait(2700);
        QVERIFY(e.printed.isEmpty());
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 1);
        delete w;
    }

    // While exits wait for confirmation: Reprint disabled (F9 opens
    // nothing), the save leaves the stock and prints nothing.
    void waitingExitsPrintNothing()
    {
        Env e;
        e.db().execute("UPDATE SETUP SET REAUTHORIZESTOCKADJUSTMENTS = 1");
        frmWriteOff w(WriteOffKind::Breakages);
        activate(w);
        QVERIFY(!control<QPushButton>(w, "cmdReprint")->isEnabled());
        g_typedNumber = "1";
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F9);
        w.reprint();
        QVERIFY(!w.printTimer().isActive());
        acceptLine(w, 10, 24, "12");
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE CONFIRMEDBY = 0 AND DISCONFIRMEDBY = 0").toInt(), 1);
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 10 AND WAREHOUSEID = 1")),
                 Quantity(100));
        QVERIFY(!w.printTimer().isActive());
        QVERIFY(e.printed.isEmpty());
    }

    // Reprint: a number that is no write-off prints nothing; a breakage
    // number reprinted from the expired-stock window prints on its template.
    void reprintByNumber()
    {
        Env e;
        frmWriteOff b(WriteOffKind::Breakages);
        activate(b);
        acceptLine(b, 11, 3, "1");
        QTest::keyClick(box(b, "txtProduct"), Qt::Key_F2);
        b.tick();
        const qint64 trans = e.db().scalar("SELECT TRANSNO FROM TRANSACTIONS").toLongLong();
        b.close();
        e.printed.clear();
        frmWriteOff w(WriteOffKind::ExpiredStock);
        activate(w);
        e.env.messages().clear();
        g_typedNumber = QString::number(trans + 50);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F9);
        QCOMPARE(e.env.messages().texts(), QStringList{"Transaction NOT FOUND"});
        QVERIFY(!w.printTimer().isActive());
        g_typedNumber = QString::number(trans);
        QTest::keyClick(box(w, "txtProduct"), Qt::Key_F9);
        QVERIFY(w.printTimer().isActive());
        w.tick();
        QCOMPARE(e.printed, (QStringList{"Expired Stock Write-Off", QString::number(trans)}));
    }

    // The confirmation window: the waiting write-off listed and current,
    // its lines shown; the refusals (no authorisation, the capturer) change
    // nothing; Confirm takes the stock off and prints its document; then
    // nothing is selected and Confirm says so.
    void confirmationWindow()
    {
        Env e;
        e.db().execute("UPDATE SETUP SET REAUTHORIZESTOCKADJUSTMENTS = 1");
        {
            frmWriteOff w(WriteOffKind::Breakages);
            activate(w);
            acceptLine(w, 10, 24, "12");
            acceptLine(w, 11, 3, "1");
            QTest::keyClick(box(w, "txtProduct"), Qt::Key_F2);
        }
        const qint64 trans = e.db().scalar("SELECT MAX(TRANSNO) FROM TRANSACTIONS").toLongLong();
        frmStockMoveConfirmation c;
        activate(c);
        QCOMPARE(c.selectedTransNo(), trans);
        auto* list = control<QTableView>(c, "dgStockMoveList");
        auto* detail = control<QTableView>(c, "dbStockMoveDetail");
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->data(list->model()->index(0, 2)).toString(), QStringLiteral("5.33"));
        QCOMPARE(list->model()->data(list->model()->index(0, 5)).toString(), QString());  // nobody was asked at the save
        QCOMPARE(detail->model()->rowCount(), 2);
        e.env.messages().clear();
        e.authoriser = 0;
        QTest::keyClick(list, Qt::Key_F2);
        e.authoriser = kOperator;  // the capturer
        QTest::keyClick(list, Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), (QStringList{"User failed to authorize", "Authorization cannot be done by the logged in operator"}));
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 10 AND WAREHOUSEID = 1")),
                 Quantity(100));
        e.env.messages().clear();
        e.authoriser = kSupervisor;
        QTest::keyClick(list, Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Stock Movement Confirmed Successfully"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Sock Confirmations"});
        QCOMPARE(e.printed, (QStringList{"Breakages Write-Off", QString::number(trans)}));
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 10 AND WAREHOUSEID = 1")),
                 Quantity(88));
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(c.selectedTransNo(), 0);
        e.env.messages().clear();
        QTest::keyClick(list, Qt::Key_F8);
        QCOMPARE(e.env.messages().texts(), QStringList{"No stock exit selected"});
    }

    // Dis-Confirm: asked first; then the document leaves the list, no stock
    // moves and nothing prints.
    void disConfirmationWindow()
    {
        Env e;
        WriteOffDocument d = document(e.db(), {writeOffLine(10, 24, "12", "10")});
        d.reauthorize = true;
        const qint64 trans = std::get<SavedWriteOff>(postWriteOff(e.db(), d)).transNo;
        frmStockMoveConfirmation c;
        activate(c);
        QCOMPARE(c.selectedTransNo(), trans);
        e.authoriser = kSupervisor;
        e.env.messages().answer(MsgAnswer::No);
        QTest::keyClick(control<QTableView>(c, "dgStockMoveList"), Qt::Key_F8);
        QCOMPARE(c.selectedTransNo(), trans);
        e.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(control<QTableView>(c, "dgStockMoveList"), Qt::Key_F8);
        QCOMPARE(e.env.messages().texts(), (QStringList{"Are you sure you want to Dis-Confirm this Transaction",
                                                        "Are you sure you want to Dis-Confirm this Transaction",
                                                        "Stock Exit Dis-Confirmed successfully"}));
        QCOMPARE(e.db().scalar("SELECT DISCONFIRMEDBY FROM TRANSACTIONS WHERE TRANSNO = ?", {trans}).toInt(), kSupervisor);
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 10 AND WAREHOUSEID = 1")),
                 Quantity(100));
        QVERIFY(e.printed.isEmpty());
        QCOMPARE(c.selectedTransNo(), 0);
    }
};

}  // namespace tst_writeoffwindow

QM_TEST_MAIN(tst_writeoffwindow::TstWriteOffWindow)
#include "tst_writeoffwindow.moc"
