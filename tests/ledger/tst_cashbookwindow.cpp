// The cash book's windows driven through their widgets: the chooser's typed
// result, the header of the account opened, the receipts / payments lock and
// Cancel, lines captured within the payment limit, taken back and deleted,
// the save with its question, the unposted list with its reload, F2
// posting at the tender's rate, and the line's date typed by keys.
#include "cashbookfixture.h"
#include "columnscheck.h"
#include "journalwindowdriver.h"
#include "core/dataenvironment.h"
#include "core/formats.h"
#include "core/ui/windowregistry.h"
#include "ledger/ui/frmacccashbook.h"
#include "ledger/ui/frmacccashbooklistings.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_cashbookwindow {

using namespace qm;
using namespace qm::ledger;
using Env = test::CashBookEnv;

struct CashWindow : test::JournalWindowDriver<frmAccCashBook> {
    explicit CashWindow(int account = Env::kCashBook, const char* rate = "1")
    {
        JournalPickers p = pickers();
        p.ledgerAccount = nullptr;
        w.setPickers(p);
        w.takeInput(CashBookOpening{account, *Rate::parse(QString::fromLatin1(rate))});
        show();
    }
    // Leaves the Process box with the mode chosen.
    void mode(const QString& process)
    {
        combo("cboProcess")->setFocus();
        combo("cboProcess")->setCurrentText(process);
        date()->setFocus();
    }
    QStringList rows() { return JournalWindowDriver::rows({0, 3, 4, 5, 6, 7, 8, 9, 10}); }
    QString totals() { return edit("txtDRTotAmount")->text() + QLatin1Char('/') + edit("txtCRTotAmount")->text(); }
};

class TstCashBookWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The chooser lists the cash-book accounts and hands the chosen id back
    // (past 16 bits too); the empty row and Esc hand nothing back.
    void chooser_data()
    {
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<int>("row");   // -1: Esc
        QTest::addColumn<int>("chosen");  // 0: nothing
        QTest::newRow("id past 16 bits") << true << 1 << 40000;
        QTest::newRow("first account") << true << 0 << 20;
        QTest::newRow("Esc") << true << -1 << 0;
        QTest::newRow("no cash book: the empty row") << false << 0 << 0;
    }
    void chooser()
    {
        QFETCH(bool, accounts);
        QFETCH(int, row);
        QFETCH(int, chosen);
        Env e;
        if (accounts)
            e.db().execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, USERID) "
                           "VALUES (40000, '1200', '002', 1, 'Dollar Cash', 1, 1)");
        else
            e.db().execute("UPDATE ACC_ACCOUNTNAMES SET ISCASHACC = 0");
        auto& r = WindowRegistry::instance();
        r.registerWindow(kCashBookAccounts, [] { return new frmAccCashBookListings; });
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* list = qobject_cast<frmAccCashBookListings*>(QApplication::activeModalWidget());
            QVERIFY(list);
            QCOMPARE(list->windowTitle(), QStringLiteral("CashBooks"));
            for (int i = 0; i < list->grid()->rowCount(); ++i) shown << list->rowCells(i).mid(1).join(QLatin1Char(' ')).trimmed();
            if (row < 0) {
                QTest::keyClick(list->grid(), Qt::Key_Escape);
                return;
            }
            list->grid()->setCurrentCell(row, 2);
            QTest::keyClick(list->grid(), Qt::Key_Return);
        });
        const std::optional<int> got = r.openModal(kCashBookAccounts);
        QCOMPARE(got.value_or(0), chosen);
        QCOMPARE(shown, (accounts ? QStringList{"1200-001 Petty Cash", "1200-002 Dollar Cash"} : QStringList{""}));
    }

    // The header of the account opened, the mode locking one amount field
    // until Cancel, and Cancel leaving the header as it was.
    void headerModeAndCancel()
    {
        Env e;
        e.movement(Env::kCashBook, QDate(2026, 6, 2), "250.5", "0");
        CashWindow t(Env::kCashBook, "2");
        QCOMPARE(t.w.windowTitle(), QStringLiteral("Cashbook"));
        QCOMPARE(t.edit("txtCashAccNo")->text(), QStringLiteral("1200-001"));
        QCOMPARE(t.w.findChild<QLabel*>("lblCashBook")->text(), QStringLiteral("Petty Cash"));
        QCOMPARE(t.edit("txtCashBalance")->text(), QStringLiteral("1,250.50"));
        QCOMPARE(t.edit("txtTenderExchange")->text(), QStringLiteral("2"));
        QCOMPARE(t.edit("txtContraCashAccount")->text(), QStringLiteral("21"));
        QCOMPARE(t.edit("txtCashAccID")->text(), QStringLiteral("20"));
        QCOMPARE(t.date()->text(), QStringLiteral("15/06/2026"));
        QCOMPARE(t.combo("cboProcess")->currentText(), QStringLiteral("Receipts"));
        QCOMPARE(QApplication::focusWidget(), t.combo("cboProcess"));
        t.mode("Payments");
        QVERIFY(t.edit("txtDRAmount")->isReadOnly());
        QCOMPARE(t.edit("txtDRAmount")->text(), QStringLiteral("0.00"));
        QVERIFY(!t.edit("txtCRAmount")->isReadOnly());
        QVERIFY(!t.combo("cboProcess")->isEnabled());
        // F3 and F5 in an entry field do nothing; F6, F7 and Esc neither.
        for (Qt::Key k : {Qt::Key_F3, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_Escape})
            QTest::keyClick(t.edit("txtDetails"), k);
        QVERIFY(t.w.isVisible());
        QVERIFY(e.messages().boxes.isEmpty());
        t.edit("txtDetails")->setText("Kept");
        t.button("cmdCancel")->click();
        QVERIFY(t.combo("cboProcess")->isEnabled());
        QVERIFY(t.edit("txtDetails")->text().isEmpty());
        QCOMPARE(t.edit("txtCashTransID")->text(), QStringLiteral("0"));
        t.mode("Receipts");
        QVERIFY(t.edit("txtCRAmount")->isReadOnly());
        QVERIFY(!t.edit("txtDRAmount")->isReadOnly());
        QCOMPARE(t.edit("txtCashBalance")->text(), QStringLiteral("1,250.50"));
        QCOMPARE(t.edit("txtTenderExchange")->text(), QStringLiteral("2"));
    }

    // The entry row over the columns it fills, the labels over them and the
    // totals under the amounts, at the usual font and a large one, at the
    // design size and a large window; the details column takes the room to
    // the grid's right edge.
    void theEntryRowAndTotalsStandOverTheirColumns_data()
    {
        QTest::addColumn<int>("points");  // 0: the usual font
        QTest::addColumn<QSize>("size");
        QTest::newRow("usual font, design size") << 0 << QSize(720, 560);
        QTest::newRow("20 points, 1600 x 1000") << 20 << QSize(1600, 1000);
    }
    void theEntryRowAndTotalsStandOverTheirColumns()
    {
        QFETCH(int, points);
        QFETCH(QSize, size);
        Env e;
        test::AppFont font(points);
        CashWindow t;
        t.w.resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(&t.w));
        t.mode("Payments");
        t.typeLine("GL", "100-001", "Wages", "", "300");
        QCOMPARE(t.rows().size(), 1);
        QApplication::processEvents();
        const QStringList off = test::offTheirColumns(t.w);
        QVERIFY2(off.isEmpty(), qPrintable(off.join("; ")));
        for (const char* box : {"txtTransDate", "txtCRAmount", "txtCRTotAmount"})
            QVERIFY2(t.w.template findChild<QWidget*>(box)->isVisible() &&
                         t.w.template findChild<QWidget*>(box)->parentWidget()->inherits("qm::ui::ColumnControls"),
                     box);
        QTableView* grid = t.grid("dgClaims");
        QCOMPARE(test::columnsEnd(grid), grid->viewport()->width());
    }

    // Payments kept within the balance; a line taken back leaves the totals
    // and is checked against the other payments; Delete renumbers.
    void paymentsWithinTheBalance()
    {
        Env e;
        CashWindow t;
        t.mode("Payments");
        t.typeLine("GL", "100-001", "Wages", "", "600");
        QCOMPARE(t.rows(), QStringList{"01|GL|100-001|10|0|Wages||0.00|600.00"});
        QCOMPARE(t.totals(), QStringLiteral("0.00/600.00"));
        // Details stay for the next line; the account and amounts go.
        QCOMPARE(t.edit("txtDetails")->text(), QStringLiteral("Wages"));
        QVERIFY(t.edit("txtAccountNo")->text().isEmpty());
        QCOMPARE(t.edit("txtAccountID")->text(), QStringLiteral("0"));
        t.typeLine("GL", "600-002", "Rent", "", "400.01");
        QCOMPARE(e.messages().texts(), QStringList{"The total payments are exceeding the cashbook balance\r\nYou can pay a maximum of 400.00"});
        QCOMPARE(t.rows().size(), 1);
        e.messages().clear();
        t.edit("txtCRAmount")->setFocus();
        t.edit("txtCRAmount")->setText("400");
        t.grid("dgClaims")->setFocus();
        QCOMPARE(t.rows().last(), QStringLiteral("02|GL|600-002|14|0|Rent||0.00|400.00"));
        QCOMPARE(t.totals(), QStringLiteral("0.00/1,000.00"));
        t.pick = 7;
        t.typeLine("AP", "Acm", "Supplier", "", "1");
        QCOMPARE(e.messages().texts(), QStringList{"The total payments are exceeding the cashbook balance"});
        e.messages().clear();

        // Line 01 taken back: out of the totals, then paid at 550.
        QTableWidget* g = t.grid("dgClaims");
        g->setFocus();
        g->setCurrentCell(0, 0);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(t.edit("txtClaimLine")->text(), QStringLiteral("01"));
        QCOMPARE(t.totals(), QStringLiteral("0.00/400.00"));
        t.edit("txtCRAmount")->setFocus();
        t.edit("txtCRAmount")->setText("550");
        g->setFocus();
        QCOMPARE(t.rows(), (QStringList{"01|GL|100-001|10|0|Wages||0.00|550.00", "02|GL|600-002|14|0|Rent||0.00|400.00"}));
        QCOMPARE(t.totals(), QStringLiteral("0.00/950.00"));
        t.pick = 7;
        t.typeLine("AP", "Acm", "Supplier", "", "50");
        QCOMPARE(t.rows().last(), QStringLiteral("03|AP|Acme|13|7|Supplier||0.00|50.00"));
        // Deleting line 02 moves line 03 up; the totals follow the lines.
        g->setFocus();
        g->setCurrentCell(1, 0);
        QTest::keyClick(g, Qt::Key_Delete);
        QCOMPARE(t.rows(), (QStringList{"01|GL|100-001|10|0|Wages||0.00|550.00", "02|AP|Acme|13|7|Supplier||0.00|50.00"}));
        QCOMPARE(t.totals(), QStringLiteral("0.00/600.00"));
        QVERIFY(e.messages().boxes.isEmpty());
    }

    // By the keys alone, with Enter or with Tab: the mode, the line type,
    // the account looked up as the key leaves it, details, reference, then
    // the amount typed straight after the reference: the amount box the mode
    // locks is passed by, so the amount lands in the open one and the line
    // goes in with every key typed (leaving the open box adds it); the
    // focus is back in the date box. Enter on Save saves, Yes posts, and
    // the balance box shows the balance after the posting at once.
    void aLineByTheKeys_data()
    {
        QTest::addColumn<QString>("process");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("balance");  // after the posting
        QTest::newRow("payment, Enter") << "Payments" << int(Qt::Key_Return) << "01|GL|100-001|10|0|Wages|P1|0.00|300.00" << "700.00";
        QTest::newRow("payment, Tab") << "Payments" << int(Qt::Key_Tab) << "01|GL|100-001|10|0|Wages|P1|0.00|300.00" << "700.00";
        QTest::newRow("receipt, Enter") << "Receipts" << int(Qt::Key_Return) << "01|GL|100-001|10|0|Wages|P1|300.00|0.00" << "1,300.00";
        QTest::newRow("receipt, Tab") << "Receipts" << int(Qt::Key_Tab) << "01|GL|100-001|10|0|Wages|P1|300.00|0.00" << "1,300.00";
    }
    void aLineByTheKeys()
    {
        QFETCH(QString, process);
        QFETCH(int, key);
        QFETCH(QString, row);
        QFETCH(QString, balance);
        Env e;
        CashWindow t;
        QVERIFY(QTest::qWaitForWindowActive(&t.w));
        QCOMPARE(t.edit("txtCashBalance")->text(), QStringLiteral("1,000.00"));
        const auto type = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
        const auto next = [key] { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); };
        t.combo("cboProcess")->setFocus();
        if (process == QLatin1String("Payments")) QTest::keyClick(t.combo("cboProcess"), Qt::Key_Down);
        QCOMPARE(t.combo("cboProcess")->currentText(), process);
        next();
        QCOMPARE(QApplication::focusWidget(), t.date());
        next();
        QCOMPARE(QApplication::focusWidget(), t.combo("cboJNLTypes"));
        t.combo("cboJNLTypes")->setCurrentText("GL");
        next();
        type("100-001");
        next();
        QCOMPARE(t.edit("txtAccountID")->text(), QStringLiteral("10"));
        QCOMPARE(QApplication::focusWidget(), t.edit("txtDetails"));
        type("Wages");
        next();
        type("P1");
        next();
        QCOMPARE(QApplication::focusWidget(), t.edit(process == QLatin1String("Payments") ? "txtCRAmount" : "txtDRAmount"));
        type("300");
        next();
        QCOMPARE(e.messages().texts().join(" | "), QString());
        QCOMPARE(t.rows(), QStringList{row});
        QCOMPARE(QApplication::focusWidget(), t.date());

        e.messages().answer(MsgAnswer::Yes);
        t.button("cmdSave")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(e.messages().texts(),
                 (QStringList{"Cashbook transactions saved successfully.\rDo you want to post the transactions", "Journal posted successfully"}));
        QCOMPARE(t.edit("txtCashBalance")->text(), balance);
    }

    // The line's date typed by keys over the date the box shows, with
    // slashes or as digits: the date the date box takes is the date stored
    // (a two-digit year is this century's); a text that is no date is
    // refused as the box is left, and the date shown before stays.
    void theLineDateTypedByKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<QDate>("stored");  // invalid: refused
        const int tab = Qt::Key_Tab, enter = Qt::Key_Return;
        const QDate dec15(2026, 12, 15);
        QTest::newRow("slashes, two-digit year") << "15/12/26" << enter << dec15;
        QTest::newRow("six digits") << "151226" << tab << dec15;
        QTest::newRow("slashes, four-digit year") << "15/12/2026" << tab << dec15;
        QTest::newRow("eight digits") << "15122026" << enter << dec15;
        QTest::newRow("31 November, two-digit year, refused") << "31/11/26" << enter << QDate();
        QTest::newRow("31 November in six digits, refused") << "311126" << tab << QDate();
    }
    void theLineDateTypedByKeys()
    {
        QFETCH(QString, typed);
        QFETCH(int, leaveKey);
        QFETCH(QDate, stored);
        Env e;
        CashWindow t;
        QVERIFY(QTest::qWaitForWindowActive(&t.w));
        t.mode("Receipts");
        // Back into the date from the type, as the operator comes back to it.
        t.combo("cboJNLTypes")->setFocus();
        QTest::keyClick(t.combo("cboJNLTypes"), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), t.date());
        QTest::keyClicks(t.date(), typed);
        QTest::keyClick(t.date(), Qt::Key(leaveKey));
        if (!stored.isValid()) {
            QCOMPARE(e.messages().titles(), QStringList{"Date"});
            QVERIFY(e.messages().texts().constFirst().startsWith("\"" + typed + "\" is not a date"));
            QCOMPARE(QApplication::focusWidget(), t.date());
            QCOMPARE(t.date()->date(), QDate(2026, 6, 15));
            QVERIFY(t.w.lines().isEmpty());
            return;
        }
        QCOMPARE(e.messages().texts(), QStringList{});
        QCOMPARE(QApplication::focusWidget(), t.combo("cboJNLTypes"));
        QCOMPARE(t.date()->text(), fmt::date(stored));
        // Both lines keep the date typed; the saved journal holds it.
        t.typeLine("GL", "100-001", "Takings", "100", "");
        t.typeLine("GL", "600-002", "Refund", "5", "");
        QCOMPARE(t.w.lines().size(), 2);
        e.messages().answer(MsgAnswer::No);
        t.button("cmdSave")->click();
        QCOMPARE(e.messages().texts(), QStringList{"Cashbook transactions saved successfully.\rDo you want to post the transactions"});
        QSqlQuery q = e.db().exec("SELECT TRANSDATE, ACCPERIODID FROM ACC_JOURNALS WHERE JOURNALID = 500 ORDER BY JOURNAL_LINENO");
        int rows = 0;
        for (; q.next(); ++rows) {
            QCOMPARE(q.value(0).toDate(), stored);
            QCOMPARE(q.value(1).toInt(), stored.month());
        }
        QCOMPARE(rows, 2);
    }

    // Save with No, Cancel, the list, Enter reloads; F2 posts at the rate.
    void saveListReloadPost()
    {
        Env e;
        DataEnvironment::instance().setConnection(g().DbConnection);
        CashWindow t(Env::kCashBook, "2");
        t.mode("Receipts");
        t.edit("txtRef")->setText("RC1");
        t.typeLine("GL", "100-001", "Takings", "100", "");
        t.pick = 5;
        t.typeLine("AR", "Smi", "Smith paid", "80", "");
        e.messages().answer(MsgAnswer::No);
        t.button("cmdSave")->click();
        QCOMPARE(e.messages().texts(), QStringList{"Cashbook transactions saved successfully.\rDo you want to post the transactions"});
        QCOMPARE(t.edit("txtJournalID")->text(), QStringLiteral("500"));
        QCOMPARE(t.edit("txtCashTransID")->text(), QStringLiteral("40"));

        t.button("cmdCancel")->click();
        QVERIFY(t.w.lines().isEmpty());
        QVERIFY(t.edit("txtJournalID")->text().isEmpty());
        t.button("cmdSearch")->click();
        QVERIFY(t.w.findChild<QFrame*>("fmeUnPosted")->isVisible());
        QTableWidget* list = t.grid("dgJNList");
        QCOMPARE(list->rowCount(), 1);
        auto* preview = qobject_cast<QSqlQueryModel*>(t.w.findChild<QTableView*>("dgJnlPreview")->model());
        QVERIFY(preview);
        QCOMPARE(preview->rowCount(), 2);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!t.w.findChild<QFrame*>("fmeUnPosted")->isVisible());
        QCOMPARE(t.rows(), (QStringList{"01|GL|3-100-001|10|0|Takings|RC1|100.00|0.00", "02|AR|SMI001|12|5|Smith paid|RC1|80.00|0.00"}));
        QCOMPARE(t.edit("txtCashTransID")->text(), QStringLiteral("40"));
        QCOMPARE(t.totals(), QStringLiteral("180.00/0.00"));

        e.messages().clear();
        t.edit("txtDetails")->setFocus();
        QTest::keyClick(t.edit("txtDetails"), Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{"Journal posted successfully"});
        QCOMPARE(e.glRows(500), (QStringList{"1 a10 0.00/50.00 x1 RC1 t9000 b3 p6", "2 a21 50.00/0.00 x1 RC1 t9000 b3 p6",
                                             "3 a20 100.00/0.00 x2 RC1 t9000 b3 p6", "4 a21 40.00/0.00 x1 RC1 t9000 b3 p6",
                                             "6 a12 0.00/40.00 x1 RC1 t9000 b3 p6", "7 a20 80.00/0.00 x2 RC1 t9000 b3 p6"}));
        QCOMPARE(t.grid("dgClaims")->rowCount(), 0);
        QVERIFY(t.combo("cboProcess")->isEnabled());
    }

    // With the unposted list open, the journal posted from the window
    // leaves it and its preview; the other stays, current, with its own.
    void aJournalPostedLeavesTheOpenList()
    {
        Env e;
        DataEnvironment::instance().setConnection(g().DbConnection);
        CashWindow t;
        t.mode("Receipts");
        t.typeLine("GL", "100-001", "Takings", "100", "");
        e.messages().answer(MsgAnswer::No);
        t.button("cmdSave")->click();
        t.button("cmdCancel")->click();
        t.mode("Receipts");
        t.typeLine("GL", "100-001", "Float", "20", "");
        t.button("cmdSave")->click();
        QCOMPARE(t.edit("txtJournalID")->text(), QStringLiteral("501"));
        t.button("cmdSearch")->click();
        QTableWidget* list = t.grid("dgJNList");
        const auto listed = [list] {
            QStringList ids;
            for (int r = 0; r < list->rowCount(); ++r) ids << list->item(r, 0)->text();
            return ids;
        };
        QCOMPARE(listed(), (QStringList{"501", "500"}));
        e.messages().clear();
        t.button("cmdPost")->click();
        QCOMPARE(e.messages().texts(), QStringList{"Journal posted successfully"});
        QCOMPARE(listed(), QStringList{"500"});
        QAbstractItemModel* preview = t.w.findChild<QTableView*>("dgJnlPreview")->model();
        QVERIFY(preview);
        QCOMPARE(preview->rowCount(), 1);
        QCOMPARE(preview->data(preview->index(0, 0)).toString(), QStringLiteral("500"));
    }

    // The posting declined after the save: the keys typed on at once
    // neither save the journal again (its time stamp stays) nor post it; a
    // save given again on purpose writes nothing and asks with No as the
    // default; only a command given on purpose posts it. Typed as the
    // operator types, into the program's own boxes.
    void aDeclinedPostingIsPostedByNoEnter_data() { test::declinedPostingRows(); }
    void aDeclinedPostingIsPostedByNoEnter()
    {
        Env e;
        CashWindow t;
        t.mode("Payments");
        t.typeLine("GL", "600-002", "Rent", "", "3");
        test::verifyDeclinedPosting(e, t, QStringLiteral("Cashbook transactions saved successfully.\rDo you want to post the transactions"), 1,
                                    QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = 20"), 1);
    }

    // Yes to the question posts at once; a line changed after the save is
    // refused until it is saved again.
    void saveAndPost()
    {
        Env e;
        CashWindow t;
        t.mode("Receipts");
        t.typeLine("GL", "100-001", "Takings", "30", "");
        e.messages().answer(MsgAnswer::No);
        t.button("cmdSave")->click();
        t.typeLine("GL", "600-002", "Refund", "5", "");
        e.messages().clear();
        t.button("cmdPost")->click();
        QCOMPARE(e.messages().texts(), QStringList{"First save the journal before you post"});
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 0);
        e.messages().clear();
        e.messages().answer(MsgAnswer::Yes);
        t.button("cmdSave")->click();
        QCOMPARE(e.messages().texts(),
                 (QStringList{"Cashbook transactions saved successfully.\rDo you want to post the transactions", "Journal posted successfully"}));
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = 20"), 2);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE JOURNALID = 500 AND POSTEDBY = 7"), 2);
    }

    // Handed another cash book while open, the window starts again on it.
    void anotherCashBookWhileOpen()
    {
        Env e;
        e.db().execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, USERID) "
                       "VALUES (40000, '1200', '002', 1, 'Dollar Cash', 1, 1)");
        e.openingBalance(40000, "0", "70");
        CashWindow t;
        t.mode("Receipts");
        t.typeLine("GL", "100-001", "Takings", "30", "");
        t.w.takeInput(CashBookOpening{40000, *Rate::parse("1.5")});
        QCOMPARE(t.edit("txtCashAccNo")->text(), QStringLiteral("1200-002"));
        QCOMPARE(t.edit("txtCashBalance")->text(), QStringLiteral("-70.00"));
        QCOMPARE(t.edit("txtTenderExchange")->text(), QStringLiteral("1.5"));
        QCOMPARE(t.edit("txtCashAccID")->text(), QStringLiteral("40000"));
        QVERIFY(t.w.lines().isEmpty());
        QVERIFY(t.combo("cboProcess")->isEnabled());
    }

    // No SETUP row: the message as the window opens, "0" as the control account.
    void withoutSettings()
    {
        Env e;
        e.db().execute("DELETE FROM SETUP");
        CashWindow t;
        QCOMPARE(e.messages().texts(), QStringList{"Cashbook settings not set properly"});
        QCOMPARE(e.messages().titles(), QStringList{"Cashbook Error"});
        QCOMPARE(t.edit("txtContraCashAccount")->text(), QStringLiteral("0"));
    }
};

}  // namespace tst_cashbookwindow

QM_TEST_MAIN(tst_cashbookwindow::TstCashBookWindow)
#include "tst_cashbookwindow.moc"
