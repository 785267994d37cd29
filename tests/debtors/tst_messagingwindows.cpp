// The debtor management, account history, SMS and e-mail windows driven
// through their controls on the offscreen platform.
#include "answering.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "debtors/balancewalk.h"
#include "debtors/ui/frmacchistory.h"
#include "debtors/ui/frmdebtoraccount.h"
#include "debtors/ui/frmdebtormanagement.h"
#include "debtors/ui/frmemailing.h"
#include "debtors/ui/frmsms.h"
#include "messagingfixture.h"
#include "platform/reporttemplate.h"
#include "testsupport.h"
#include "testmain.h"
#include "windowtest.h"
#include "workarea.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_messagingwindows {

using namespace qm;
using namespace qm::debtors;

template <class T = QLineEdit>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// The statement read again after a change comes a moment later (the
// window's timer): that moment is given at once.
void readAgainNow(QWidget* w) { QVERIFY(qm::test::userpace::runTimerNow(child<QTimer>(w, "Timer"))); }

// Debtor Management in the work area, driven by the keys: A007 holds a
// second sale (4712) beside the fixture's, and A010 is a second target.
struct ManagementByKeys {
    explicit ManagementByKeys(DbConnection& db)
    {
        dm::addDebtor(db, 10, "A010", "Mwale", "0");
        dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 3), dm::Sale, 4712, 12, "20", "0", "0", "2", "10", 1});
        w = area.open(QStringLiteral("frmDebtorManagement"), "txtAccountNo");
        if (w) grid = child<QTableWidget>(w, "dgAccountTrans");
    }
    // A007's statement, looked up as the operator does it: Alt+D, the
    // number over what the box holds, Enter; the keys then in the statement.
    void lookUpA007(int rows) const
    {
        qm::test::userpace::press(Qt::Key_D, Qt::AltModifier);
        child(w, "txtAccountNo")->setFocus();
        qm::test::userpace::press(Qt::Key_A, Qt::ControlModifier);
        qm::test::userpace::type(QStringLiteral("A007"));
        qm::test::userpace::press(Qt::Key_Return);
        QCOMPARE(grid->rowCount(), rows);
        QCOMPARE(QApplication::focusWidget(), grid);
    }
    test::WorkArea area{{QStringLiteral("&Tools")}};
    QWidget* w = nullptr;
    QTableWidget* grid = nullptr;
};

class TstMessagingWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmDebtorManagement"), [] { return new frmDebtorManagement; });
        r.registerWindow(QStringLiteral("frmAccHistory"), [] { return new frmAccHistory; });
        r.registerWindow(QStringLiteral("frmSMS"), [] { return new frmSMS; });
        r.registerWindow(QStringLiteral("frmEmailing"), [] { return new frmEmailing; });
        r.registerWindow(QStringLiteral("frmDebtorAccount"), [] { return new frmDebtorAccount; });
    }
    void init()
    {
        env = std::make_unique<test::TestEnv>(dm::modules());
        Workstation::setProgramFolder(env->folder());
        DbConnection& db = env->db();
        dm::addTypes(db);
        dm::addProduct(db, 12, "Aspirin");
        dm::setBranch("Quill <Branch>");
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?, LASTDAY = ?", {QDate(2024, 3, 31), QDate(2024, 3, 31)});
        dm::addDebtor(db, 7, "A007", "Smith", "500", "0771234567");
        dm::addDebtor(db, 9, "A009", "Jones", "0");
        dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 2), dm::Sale, 4711, 12, "30", "0", "0", "3", "10", 1});
        grantAuthorisation = true;
        opened.clear();
        test::setAnsweringOpener([this](const QString& name, WindowMode) {
            opened << name;
            if (name == "frmAuthorise") test::answerAuthorisation(0, grantAuthorisation);
        });
    }
    void cleanup()
    {
        setWindowOpener({});
        setOperatorClass({});
        ReportTemplate::setPreviewHandler({});
        env.reset();
    }

    void managementMoveAfterAuthorisation()
    {
        frmDebtorManagement w;
        w.findChild<QLineEdit*>("txtAccountNo")->setText("a007");
        w.sourceNumberLeft();
        QCOMPARE(w.findChild<QLineEdit*>("txtAccountID")->text(), QString("7"));
        auto* grid = w.findChild<QTableWidget*>("dgAccountTrans");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 5)->text(), QString("30.00"));
        QCOMPARE(w.findChild<QLineEdit*>("txtClosingBalance")->text(), QString("30.00"));
        grid->setCurrentCell(0, 1);
        w.transfer();
        QCOMPARE(w.findChild<QLineEdit*>("txtTransNo")->text(), QString("4711"));
        QVERIFY(w.findChild<QLineEdit*>("txtTransNo")->isReadOnly());
        QVERIFY(!w.saveEnabled());
        w.findChild<QLineEdit*>("txtAccountNo2")->setText("A009");
        w.targetNumberLeft();
        QVERIFY(w.saveEnabled());
        env->messages().answer(MsgAnswer::Yes);
        w.save();
        QCOMPARE(env->messages().texts(), QStringList{"Are you sure you want to\rtransfer this transaction"});
        QCOMPARE(env->messages().titles(), QStringList{"Bebt Transfer"});
        QCOMPARE(dm::balanceOf(env->db(), 7), dm::m("470"));
        QCOMPARE(dm::balanceOf(env->db(), 9), dm::m("30"));
        QCOMPARE(env->db().scalar("SELECT NEWACCOUNTID FROM DEBT_LOG").toInt(), 9);
        QVERIFY(!w.saveEnabled());
        QVERIFY(w.findChild<QLineEdit*>("txtTransNo")->text().isEmpty());
    }

    // The statement is read again 2.5 s after each correction, which sets
    // its current row back to the first. The reading keeps the row the
    // operator has chosen since, and Delete and F8 take the transaction
    // current as their key was pressed, even when the statement is read
    // while the question or the authorisation is up.
    void managementActsOnTheRowChosenWhateverTheReading()
    {
        setOperatorClass([] { return 2; });  // may delete
        DbConnection& db = env->db();
        dm::addProduct(db, 2, "PAYMENT");
        dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 3), dm::Payment, 4712, 2, "0", "20", "0", "0", "0", 1});
        dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 4), dm::Payment, 4713, 2, "0", "5", "0", "0", "0", 1});
        frmDebtorManagement w;
        w.findChild<QLineEdit*>("txtAccountNo")->setText("A007");
        w.sourceNumberLeft();
        auto* grid = w.findChild<QTableWidget*>("dgAccountTrans");
        QCOMPARE(grid->rowCount(), 3);
        const auto current = [grid] { return grid->item(grid->currentRow(), 1)->text(); };
        grid->setCurrentCell(2, 1);
        w.afterCorrection();
        QCOMPARE(current(), QString("4713"));

        // Delete, the statement read while the question is up.
        env->messages().onShow = [&](const Message&) { w.LoadAccountTransactions(); };
        env->messages().answer(MsgAnswer::Yes);
        w.deleteCurrent();
        QCOMPARE(db.scalar("SELECT ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = 4713").toInt(), 1);
        QCOMPARE(db.scalar("SELECT ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = 4711").toInt(), 7);
        env->messages().onShow = {};
        w.afterCorrection();
        QCOMPARE(grid->rowCount(), 2);

        // F8, the statement read while the authorisation is asked.
        grid->setCurrentCell(1, 1);
        QCOMPARE(current(), QString("4712"));
        test::setAnsweringOpener([&](const QString& name, WindowMode) {
            if (name != "frmAuthorise") return;
            w.LoadAccountTransactions();
            test::answerAuthorisation(0, true);
        });
        w.transfer();
        QCOMPARE(w.findChild<QLineEdit*>("txtTransNo")->text(), QString("4712"));
        QCOMPARE(w.authorised()->transNo, 4712);
    }

    void changingTheTargetWithdrawsTheAuthorisation()
    {
        dm::addDebtor(env->db(), 10, "A010", "Brown", "0");
        frmDebtorManagement w;
        w.findChild<QLineEdit*>("txtAccountNo")->setText("A007");
        w.sourceNumberLeft();
        w.findChild<QTableWidget*>("dgAccountTrans")->setCurrentCell(0, 1);
        w.transfer();
        w.findChild<QLineEdit*>("txtAccountNo2")->setText("A009");
        w.targetNumberLeft();
        QCOMPARE(w.authorised()->targetId, 9);
        w.findChild<QLineEdit*>("txtAccountNo2")->setText("A010");
        w.targetNumberLeft();
        QVERIFY(!w.authorised());
        env->messages().answer(MsgAnswer::Yes);
        w.save();
        QCOMPARE(env->messages().texts().last(), QString("Your account does not have administrative rights"));
        QCOMPARE(env->db().scalar("SELECT COUNT(*) FROM DEBT_LOG").toInt(), 0);
        QCOMPARE(dm::balanceOf(env->db(), 7), dm::m("500"));
    }

    void changingTheSourceWithdrawsTheAuthorisation()
    {
        frmDebtorManagement w;
        w.findChild<QLineEdit*>("txtAccountNo")->setText("A007");
        w.sourceNumberLeft();
        w.findChild<QTableWidget*>("dgAccountTrans")->setCurrentCell(0, 1);
        w.transfer();
        QVERIFY(w.authorised());
        w.findChild<QLineEdit*>("txtAccountNo2")->setText("A009");
        w.targetNumberLeft();
        w.findChild<QLineEdit*>("txtAccountNo")->setText("A009");
        w.sourceNumberLeft();
        QVERIFY(!w.authorised());
        QVERIFY(w.findChild<QLineEdit*>("txtTransNo")->text().isEmpty());
        QVERIFY(!w.saveEnabled());  // the same account in both panels
    }

    void managementRefusals()
    {
        frmDebtorManagement w;
        w.findChild<QLineEdit*>("txtAccountNo")->setText("sys00001");
        w.sourceNumberLeft();
        QCOMPARE(env->messages().texts(), QStringList{"Access Denied"});
        QCOMPARE(w.findChild<QLineEdit*>("txtAccountID")->text(), QString("0"));
        env->messages().clear();
        grantAuthorisation = false;
        w.transfer();
        QCOMPARE(w.findChild<QLineEdit*>("txtTransNo")->text(), QString("0"));
        QCOMPARE(env->messages().texts(), QStringList{"Your account does not have administrative rights"});
        env->messages().clear();
        // A user without a rights class of 2 or lower may not delete.
        w.deleteCurrent();
        QCOMPARE(env->messages().texts(), QStringList{"User Account not allowed to make Account Deletions"});
    }

    void historyOpenedFromTheChooser()
    {
        frmAccHistory w;
        w.takeInput(AccountShown{"A007", 7});
        w.show();
        auto* grid = w.findChild<QTableWidget*>("gridDebtor");
        QTRY_COMPARE(grid->rowCount(), 1);
        QCOMPARE(w.findChild<QDateEdit*>("dtpSDate")->date(), QDate(2024, 4, 1));
        QCOMPARE(w.findChild<QLineEdit*>("txtClosingBalance")->text(), QString("30.00"));
        QVERIFY(!w.findChild<QComboBox*>("cboRate")->isVisible());
        QString html;
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& h) { html = h; });
        w.preview();
        QVERIFY(html.contains("Quill &lt;Branch&gt;"));
        QVERIFY(html.contains("Aspirin"));
        QVERIFY(html.contains("REAL TIME STATEMENT"));
        w.close();
    }

    void smsWindowQueuesTheTypedMessage()
    {
        frmSMS w;
        w.opening();
        w.findChild<QLineEdit*>("txtCellNo")->setText("0771");
        w.findChild<QLineEdit*>("txtMessage")->setText("   ");
        w.messageEntry();
        QCOMPARE(env->messages().texts(), QStringList{"Invalid Message"});
        w.findChild<QLineEdit*>("txtMessage")->setText("Hello");
        w.messageEntry();
        QCOMPARE(w.rows().size(), 1);
        env->messages().clear();
        env->db().execute("UPDATE SETUP SET SMSUSER = ''");
        w.send();
        QCOMPARE(env->messages().texts(), QStringList{"Invalid sms setup call helpdesk for assistance"});
        env->db().execute("UPDATE SETUP SET SMSUSER = 'quill'");
        w.exchange().requestDelayMs = 100000;  // the companion is not started here
        w.send();
        QVERIFY(!w.findChild<QPushButton*>("smsSend")->isEnabled());
        QCOMPARE(env->db().scalar("SELECT SMSMESSAGE FROM SMSTEXTINGMESSAGES").toString(), QString("Hello. Quill <Branch>"));
        w.cancel();
        QVERIFY(w.findChild<QPushButton*>("smsSend")->isEnabled());
        QVERIFY(w.rows().isEmpty());
        w.close();
    }

    void emailingDefaultDates()
    {
        frmEmailing w;
        w.opening();
        QCOMPARE(w.findChild<QDateEdit*>("dtpSDate")->date(), QDate(2024, 4, 1));
        QCOMPARE(w.findChild<QDateEdit*>("dtpEDate")->date(), QDate(2024, 4, 30));
        QCOMPARE(w.findChild<QLineEdit*>("txtStatementMsg")->maxLength(), 80);
        QCOMPARE(w.findChild<QLineEdit*>("txtMailPassword")->echoMode(), QLineEdit::Password);
    }

    // Inside the main window's work area: Enter moves on (and its leaving
    // looks the account up), F8 transfers, F12 refreshes and F2 saves from
    // whichever page is in front, the window's Alt+T beats the menu bar's,
    // and F7 takes the frame along.
    void managementKeysInsideTheWorkArea()
    {
        test::WorkArea area({QStringLiteral("&Tools")});
        QWidget* w = area.open(QStringLiteral("frmDebtorManagement"), "txtAccountNo");
        QVERIFY(w);
        auto* tabs = child<QTabWidget>(w, "tabAccount");
        QTest::keyClicks(child(w, "txtAccountNo"), "A007");
        QTest::keyClick(child(w, "txtAccountNo"), Qt::Key_Return);
        QCOMPARE(child(w, "txtAccountID")->text(), QString("7"));
        QCOMPARE(child(w, "txtClosingBalance")->text(), QString("30.00"));
        QCOMPARE(tabs->currentIndex(), 1);
        auto* grid = child<QTableWidget>(w, "dgAccountTrans");
        QCOMPARE(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_F8);
        QCOMPARE(opened, QStringList{"frmAuthorise"});
        QCOMPARE(child(w, "txtTransNo")->text(), QString("4711"));
        QCOMPARE(tabs->currentIndex(), 2);
        // Refresh's button sits on the statement page, out of sight now.
        QTest::keyClick(child(w, "txtAccountNo2"), Qt::Key_F12);
        QCOMPARE(tabs->currentIndex(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(tabs->currentIndex(), 2);
        QCOMPARE(area.menusOpened, 0);
        QCOMPARE(child(w, "txtTransNo")->text(), QString("4711"));
        child(w, "txtAccountNo2")->setFocus();
        QTest::keyClicks(child(w, "txtAccountNo2"), "A009");
        QTest::keyClick(child(w, "txtAccountNo2"), Qt::Key_Return);
        QCOMPARE(child(w, "txtAccountID2")->text(), QString("9"));
        env->messages().answer(MsgAnswer::Yes);
        // Save from the details page, where its button is not to be seen.
        tabs->setCurrentIndex(0);
        QTest::keyClick(child(w, "txtSurname"), Qt::Key_F2);
        QCOMPARE(env->messages().texts(), QStringList{"Are you sure you want to\rtransfer this transaction"});
        QCOMPARE(dm::balanceOf(env->db(), 9), dm::m("30"));
        QVERIFY(area.closesWith(w, "txtSurname", Qt::Key_F7));
    }

    // The statement read, another workstation's year-end then closes the
    // debtors' period through the transaction's day (30 April) while the
    // window stays open. Delete in the statement, and Transfer (F8), the
    // target and Save (F2), each by its keys, are refused in the till's
    // words and write nothing; the statement is read again as the period now
    // stands, without the transaction. With its day open again, Refresh
    // (F12), or the account looked up again, brings it back, and the same
    // keys move it to the target.
    void managementCorrectionsInAClosedPeriodAreRefused()
    {
        setOperatorClass([] { return 2; });  // may delete
        test::WorkArea area({QStringLiteral("&Tools")});
        QWidget* w = area.open(QStringLiteral("frmDebtorManagement"), "txtAccountNo");
        QVERIFY(w);
        auto* grid = child<QTableWidget>(w, "dgAccountTrans");
        QTest::keyClicks(child(w, "txtAccountNo"), "A007");
        QTest::keyClick(child(w, "txtAccountNo"), Qt::Key_Return);
        QCOMPARE(grid->rowCount(), 1);
        const QString closed = QStringLiteral("Invalid Transaction Date. Your Date Does Not Fall Into The Current Debtors Period");
        const auto state = [&] {
            return QStringList{env->db().scalar("SELECT ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = 4711").toString(),
                               dm::balanceOf(env->db(), 7).toString(2), dm::balanceOf(env->db(), 9).toString(2),
                               env->db().scalar("SELECT COUNT(*) FROM DEBT_LOG").toString()};
        };
        const QStringList before = state();
        QCOMPARE(before, (QStringList{"7", "500.00", "0.00", "0"}));
        const auto closeThroughApril = [&] { env->db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 4, 30)}); };
        const auto transferTo9 = [&] {
            QTest::keyClick(grid, Qt::Key_F8);
            QCOMPARE(child(w, "txtTransNo")->text(), QString("4711"));
            QCOMPARE(QApplication::focusWidget(), child(w, "txtAccountNo2"));
            // Over the number the panel still shows.
            QTest::keyClick(child(w, "txtAccountNo2"), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(child(w, "txtAccountNo2"), "A009");
            QTest::keyClick(child(w, "txtAccountNo2"), Qt::Key_Return);
            QCOMPARE(child(w, "txtAccountID2")->text(), QString("9"));
        };

        // Delete.
        closeThroughApril();
        env->messages().answer(MsgAnswer::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(env->messages().texts(), (QStringList{"Are you sure you want to \rdelete this transaction", closed}));
        QCOMPARE(env->messages().boxes.last().title, QString("Debtors Error"));
        QCOMPARE(env->messages().boxes.last().icon, MsgIcon::Stop);
        QCOMPARE(opened, QStringList{"frmAuthorise"});
        QCOMPARE(state(), before);
        readAgainNow(w);
        QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 0, 20000);

        // Transfer and Save, the year-end run between them.
        env->messages().clear();
        env->db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 3, 31)});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(QApplication::focusWidget(), grid);
        transferTo9();
        closeThroughApril();
        env->messages().answer(MsgAnswer::Yes);
        QTest::keyClick(child(w, "txtAccountNo2"), Qt::Key_F2);
        QCOMPARE(env->messages().texts(), (QStringList{"Are you sure you want to\rtransfer this transaction", closed}));
        QCOMPARE(env->messages().boxes.last().title, QString("Debtors Error"));
        QCOMPARE(state(), before);
        QVERIFY(!w->findChild<QPushButton*>("cmdProcess")->isEnabled());
        readAgainNow(w);
        QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 0, 20000);

        // The day open: after a Save both accounts are looked up again, and
        // the same keys move it.
        env->messages().clear();
        env->db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 3, 31)});
        qm::test::userpace::press(Qt::Key_D, Qt::AltModifier);
        child(w, "txtAccountNo")->setFocus();
        qm::test::userpace::press(Qt::Key_A, Qt::ControlModifier);
        qm::test::userpace::type(QStringLiteral("A007"));
        qm::test::userpace::press(Qt::Key_Return);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(QApplication::focusWidget(), grid);
        transferTo9();
        env->messages().answer(MsgAnswer::Yes);
        QTest::keyClick(child(w, "txtAccountNo2"), Qt::Key_F2);
        QCOMPARE(env->messages().texts(), QStringList{"Are you sure you want to\rtransfer this transaction"});
        QCOMPARE(state(), (QStringList{"9", "470.00", "30.00", "1"}));
        setOperatorClass({});
    }

    // At the central branch (3 here), the bookkeeper corrects A007 by the
    // keys: its statement lists the central's sale 4711 (30.00) and branch
    // 7's account sale 4711 (45.50), which branch 7's file brought under its
    // own number. Transfer (F8) and Delete on the branch's line are refused
    // in words before anything is asked or authorised, and write nothing;
    // F8 on the central's line, the target and Save (F2) move the central's
    // sale alone: A009 owes 30.00, the branch's line stays on A007.
    void managementLeavesABranchsDocumentOfTheSameNumberAlone()
    {
        setOperatorClass([] { return 2; });  // may delete
        DbConnection& db = env->db();
        db.execute("INSERT INTO TRANSACTIONS (BRANCHNO, ACCOUNTID, TIMETRANS, TRANTYPE, TENDER_TYPE, TRANSNO, TRANSLINENO, PRODUCTCODE, "
                   "LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, QUANTITY, SELLINGPRICE, PACKSIZE, BASECURRENCYRATE) "
                   "VALUES ('7', 7, ?, 10, 10, 4711, 1, 12, 45.5, 0, 0, 1, 45.5, 1, 1)",
                   {QDate(2024, 4, 2)});
        const auto state = [&] {
            return QStringList{db.scalar("SELECT ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = 4711 AND BRANCHNO IS NULL").toString(),
                               db.scalar("SELECT ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = 4711 AND BRANCHNO = '7'").toString(),
                               dm::balanceOf(db, 7).toString(2), dm::balanceOf(db, 9).toString(2),
                               db.scalar("SELECT COUNT(*) FROM DEBT_LOG").toString()};
        };
        const QStringList before = state();
        QCOMPARE(before, (QStringList{"7", "7", "500.00", "0.00", "0"}));
        test::WorkArea area({QStringLiteral("&Tools")});
        QWidget* w = area.open(QStringLiteral("frmDebtorManagement"), "txtAccountNo");
        QVERIFY(w);
        auto* tabs = child<QTabWidget>(w, "tabAccount");
        auto* grid = child<QTableWidget>(w, "dgAccountTrans");
        QTest::keyClicks(child(w, "txtAccountNo"), "A007");
        QTest::keyClick(child(w, "txtAccountNo"), Qt::Key_Return);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(child(w, "txtClosingBalance")->text(), QString("75.50"));
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->item(0, 1)->text(), QString("4711"));
        QCOMPARE(grid->item(1, 1)->text(), QString("4711"));
        QCOMPARE(grid->item(1, 5)->text(), QString("45.50"));
        const QString words = QStringLiteral("Transaction 4711 is branch 7's, taken in from its file: it stays as branch 7 saved it. "
                                             "To correct the account here, use Debtor Journals");

        // The branch's line: F8, then Delete.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentRow(), 1);
        QTest::keyClick(grid, Qt::Key_F8);
        QCOMPARE(env->messages().texts(), QStringList{words});
        QCOMPARE(env->messages().boxes.last().title, QString("Debtor Management"));
        QCOMPARE(opened, QStringList());
        QCOMPARE(child(w, "txtTransNo")->text(), QString());
        QCOMPARE(tabs->currentIndex(), 1);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(env->messages().texts(), (QStringList{words, words}));
        QCOMPARE(opened, QStringList());
        QCOMPARE(state(), before);

        // The central's line, by the same keys: moved to A009.
        env->messages().clear();
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->currentRow(), 0);
        QTest::keyClick(grid, Qt::Key_F8);
        QCOMPARE(opened, QStringList{"frmAuthorise"});
        QCOMPARE(child(w, "txtTransNo")->text(), QString("4711"));
        QCOMPARE(QApplication::focusWidget(), child(w, "txtAccountNo2"));
        QTest::keyClicks(child(w, "txtAccountNo2"), "A009");
        QTest::keyClick(child(w, "txtAccountNo2"), Qt::Key_Return);
        env->messages().answer(MsgAnswer::Yes);
        QTest::keyClick(child(w, "txtAccountNo2"), Qt::Key_F2);
        QCOMPARE(env->messages().texts(), QStringList{"Are you sure you want to\rtransfer this transaction"});
        QCOMPARE(state(), (QStringList{"9", "7", "470.00", "30.00", "1"}));
        readAgainNow(w);
        QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 1, 20000);
        QCOMPARE(child(w, "txtClosingBalance")->text(), QString("45.50"));
        setOperatorClass({});
        QVERIFY(area.closesWith(w, "txtAccountNo", Qt::Key_F7));
    }

    // By the keys, on A011 (a debit journal of 115.00, a sale of 14.37 less
    // 1.44 discount, a payment of 50.00: 77.93 owed): the journal and the
    // sale moved to A012, the payment deleted. Each moves what it adds to
    // the balance (115.00, 12.93, -50.00): A011 owes nothing, A012 127.93,
    // the system account -50.00, each as stored, as its statement closes and
    // as its rows make it, and each account's own ledger account holds the
    // same. Then Account Info's Delete (F8) of each account: A012 refused for
    // what it owes, A011 deleted.
    void managementMovesTheWholeDebtThenAccountInfoDeletes()
    {
        setOperatorClass([] { return 2; });  // may delete
        DbConnection& db = env->db();
        dm::addProduct(db, 2, "PAYMENT");
        dm::addProduct(db, 5, "Debit Journal");
        dm::addDebtor(db, 11, "A011", "Banda", "77.93");
        dm::addDebtor(db, 12, "A012", "Phiri", "0");
        dm::addTxn(db, dm::Txn{11, QDate(2024, 4, 2), 32, 5001, 5, "115", "0", "0", "1", "115", 1});
        dm::addTxn(db, dm::Txn{11, QDate(2024, 4, 3), dm::Sale, 5002, 12, "14.37", "0", "1.44", "1", "14.37", 1});
        dm::addTxn(db, dm::Txn{11, QDate(2024, 4, 4), dm::Payment, 5003, 2, "0", "50", "0", "0", "0", 1});
        const Money systemBefore = dm::balanceOf(db, 1);
        test::WorkArea area({QStringLiteral("&Tools")});
        QWidget* w = area.open(QStringLiteral("frmDebtorManagement"), "txtAccountNo");
        QVERIFY(w);
        auto* grid = child<QTableWidget>(w, "dgAccountTrans");
        const auto lookUpA011 = [&](int rows) {
            qm::test::userpace::press(Qt::Key_D, Qt::AltModifier);
            child(w, "txtAccountNo")->setFocus();
            qm::test::userpace::press(Qt::Key_A, Qt::ControlModifier);
            qm::test::userpace::type(QStringLiteral("A011"));
            qm::test::userpace::press(Qt::Key_Return);
            QCOMPARE(grid->rowCount(), rows);
            QCOMPARE(QApplication::focusWidget(), grid);
        };
        // The statement's current row (its first) moved to A012 by F8, the target and F2.
        const auto moveFirstRowToA012 = [&](int rowsLeft) {
            QTest::keyClick(grid, Qt::Key_F8);
            QCOMPARE(QApplication::focusWidget(), child(w, "txtAccountNo2"));
            QTest::keyClick(child(w, "txtAccountNo2"), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(child(w, "txtAccountNo2"), "A012");
            QTest::keyClick(child(w, "txtAccountNo2"), Qt::Key_Return);
            env->messages().answer(MsgAnswer::Yes);
            QTest::keyClick(child(w, "txtAccountNo2"), Qt::Key_F2);
            readAgainNow(w);
            QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), rowsLeft, 20000);
        };
        // What the account owes as stored, as its rows make it and as its
        // statement closes, all the same; and what its own ledger account holds.
        const auto owes = [&](int account, const char* amount) {
            QCOMPARE(dm::balanceOf(db, account), dm::m(amount));
            QCOMPARE(balanceByRows(db, account), dm::m(amount));
            QCOMPARE(LoadAccountTransactions(db, account).closing, dm::m(amount));
        };
        const auto ownLedger = [&](int account) {
            return Money::fromVariant(db.scalar("SELECT SUM(G.DR_AMOUNT) - SUM(G.CR_AMOUNT) FROM ACC_GLTRANSACTIONS G INNER JOIN DEBTORS D "
                                                "ON D.GLACCOUNTID = G.ACCOUNTID WHERE D.ACCOUNTID = ?",
                                                {account}));
        };

        lookUpA011(3);
        QCOMPARE(child(w, "txtClosingBalance")->text(), QString("77.93"));
        moveFirstRowToA012(2);  // the journal
        owes(12, "115");
        QCOMPARE(ownLedger(12), dm::m("115"));
        lookUpA011(2);
        QCOMPARE(grid->item(0, 5)->text(), QString("14.37"));
        moveFirstRowToA012(1);  // the sale
        owes(12, "127.93");
        lookUpA011(1);
        env->messages().answer(MsgAnswer::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);  // the payment
        readAgainNow(w);
        QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 0, 20000);
        QCOMPARE(child(w, "txtClosingBalance")->text(), QString("0.00"));
        owes(11, "0");
        owes(12, "127.93");
        QCOMPARE(dm::balanceOf(db, 1), systemBefore - dm::m("50"));
        QCOMPARE(balanceByRows(db, 1), dm::m("-50"));
        QCOMPARE(ownLedger(11), dm::m("-77.93"));
        QCOMPARE(ownLedger(12), dm::m("127.93"));
        QCOMPARE(ownLedger(1), dm::m("-50"));
        QCOMPARE(Money::fromVariant(db.scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS")), Money());
        QVERIFY(area.closesWith(w, "txtAccountNo", Qt::Key_F7));

        // Account Info: the account number, then Delete (F8).
        env->messages().clear();
        QWidget* info = area.open(QStringLiteral("frmDebtorAccount"), "txtAccountNo");
        QVERIFY(info);
        const auto deleteByKeys = [&](const char* accountNo) {
            child(info, "txtAccountNo")->setFocus();
            QTest::keyClick(child(info, "txtAccountNo"), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(child(info, "txtAccountNo"), accountNo);
            QTest::keyClick(child(info, "txtAccountNo"), Qt::Key_F8);
        };
        deleteByKeys("A012");
        QCOMPARE(env->messages().texts(), QStringList{"The Account has a balance of \r127.93 "});
        env->messages().clear();
        env->messages().answer(MsgAnswer::Yes);
        deleteByKeys("A011");
        QCOMPARE(env->messages().texts(), (QStringList{"Are you sure you want to delete this Account", "Account Record Deleted"}));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS WHERE ACCOUNTID IN (11, 12)").toInt(), 1);
        setOperatorClass({});
    }

    // Two moves by the keys, one after the other: the target box still shows
    // the first move's target when F8 brings the keys to it again, and the
    // second target typed straight away replaces it (it ran on after it:
    // "A009A010", "Account not found").
    void managementSecondTargetTypedOverTheFirst()
    {
        DbConnection& db = env->db();
        ManagementByKeys m(db);
        QWidget* w = m.w;
        QVERIFY(w);
        QTableWidget* grid = m.grid;
        const auto lookUpA007 = [&m](int rows) { m.lookUpA007(rows); };
        const auto moveFirstRowTo = [&](const char* target, int rowsLeft) {
            QTest::keyClick(grid, Qt::Key_F8);
            QLineEdit* box = child(w, "txtAccountNo2");
            QCOMPARE(QApplication::focusWidget(), box);
            QTest::keyClicks(box, target);
            QCOMPARE(box->text(), QString::fromLatin1(target));
            QTest::keyClick(box, Qt::Key_Return);
            env->messages().answer(MsgAnswer::Yes);
            QTest::keyClick(box, Qt::Key_F2);
            readAgainNow(w);
            QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), rowsLeft, 20000);
        };
        lookUpA007(2);
        moveFirstRowTo("A009", 1);
        QCOMPARE(child(w, "txtAccountNo2")->text(), QString("A009"));
        lookUpA007(1);
        moveFirstRowTo("A010", 0);
        QCOMPARE(env->messages().texts(), (QStringList{"Are you sure you want to\rtransfer this transaction",
                                                       "Are you sure you want to\rtransfer this transaction"}));
        QCOMPARE(dm::balanceOf(db, 7), dm::m("450"));
        QCOMPARE(dm::balanceOf(db, 9), dm::m("30"));
        QCOMPARE(dm::balanceOf(db, 10), dm::m("20"));
        QVERIFY(m.area.closesWith(w, "txtAccountNo2", Qt::Key_F7));
    }

    // The statement read again after a move (the timer) brings it forward
    // with the keys in it only while the keys are where the move left them:
    // the next target typed in the meantime keeps its box and its page.
    void managementReadingAfterAMoveLeavesTheNextTargetBeingTyped()
    {
        DbConnection& db = env->db();
        ManagementByKeys m(db);
        QWidget* w = m.w;
        QVERIFY(w);
        QTableWidget* grid = m.grid;
        auto* tabs = w->findChild<QTabWidget*>("tabAccount");
        QLineEdit* target = child(w, "txtAccountNo2");
        const auto moveFirstRowOfA007 = [&](const char* to, int rowsLeft, bool typeOn) {
            m.lookUpA007(rowsLeft + 1);
            QTest::keyClick(grid, Qt::Key_F8);
            QCOMPARE(QApplication::focusWidget(), target);
            QTest::keyClicks(target, to);
            QTest::keyClick(target, Qt::Key_Return);
            env->messages().answer(MsgAnswer::Yes);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            if (typeOn) {
                // The next target begun before the timer runs out: back
                // to its box, the number typed over the last one.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
                QCOMPARE(QApplication::focusWidget(), target);
                QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(target, "A01");
            }
            readAgainNow(w);
            QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), rowsLeft, 20000);
        };
        moveFirstRowOfA007("A009", 1, true);
        QCOMPARE(QApplication::focusWidget(), target);
        QCOMPARE(tabs->currentIndex(), 2);
        QTest::keyClicks(target, "0");
        QCOMPARE(target->text(), QString("A010"));
        // Nothing typed after the move: the statement comes forward with the keys.
        moveFirstRowOfA007("A010", 0, false);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(dm::balanceOf(db, 9), dm::m("30"));
        QCOMPARE(dm::balanceOf(db, 10), dm::m("20"));
    }

    // Opened from the menu, the keys are in Account No at once: an account
    // number typed straight away is looked up. The window's own tab letters
    // come before the main menu's: Alt+A is "&Account Statement", not the
    // menu "&Administration"; Alt+F is "Trans&fer Transactions", not "&File".
    void managementStartsAtTheAccountNumberAndKeepsItsLetters()
    {
        test::WorkArea area({QStringLiteral("&File"), QStringLiteral("&Administration"), QStringLiteral("&Debtors")});
        WindowRegistry::instance().show(QStringLiteral("frmDebtorManagement"));
        QWidget* w = WindowRegistry::instance().loaded(QStringLiteral("frmDebtorManagement"));
        QVERIFY(w);
        QCOMPARE(QApplication::focusWidget(), child(w, "txtAccountNo"));
        QTest::keyClicks(QApplication::focusWidget(), "A007");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(child(w, "txtAccountID")->text(), QString("7"));
        auto* tabs = child<QTabWidget>(w, "tabAccount");
        tabs->setCurrentIndex(0);
        child(w, "txtSurname")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(tabs->currentWidget()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        // From an empty account number, which sends the keys to Surname as
        // it is left: the page comes up all the same.
        child(w, "txtAccountNo")->clear();
        child(w, "txtAccountNo")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(area.menusOpened, 0);
        QVERIFY(!QApplication::activePopupWidget());
    }

    void historyKeysInsideTheWorkArea()
    {
        test::WorkArea area({QStringLiteral("&Purchases")});
        // Handed the account as the chooser hands it over, then shown.
        dynamic_cast<ui::InputOf<AccountShown>*>(WindowRegistry::instance().window(QStringLiteral("frmAccHistory")))
            ->takeInput(AccountShown{"A007", 7});
        QWidget* w = area.open(QStringLiteral("frmAccHistory"), "dtpSDate");
        QVERIFY(w);
        auto* grid = child<QTableWidget>(w, "gridDebtor");
        QTRY_COMPARE(grid->rowCount(), 1);
        // Enter moves on; F8 loads again with the days as they now stand.
        QTest::keyClick(child<QDateEdit>(w, "dtpSDate"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QDateEdit>(w, "dtpEDate"));
        child<QDateEdit>(w, "dtpSDate")->setDate(QDate(2024, 4, 3));
        QTest::keyClick(child<QDateEdit>(w, "dtpEDate"), Qt::Key_F8);
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(child(w, "txtOpeningBalance")->text(), QString("30.00"));
        // The window's Alt+P previews; the Purchases menu stays shut.
        QString html;
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& h) { html = h; });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(html.contains("REAL TIME STATEMENT"));
        QCOMPARE(area.menusOpened, 0);
        html.clear();
        QTest::keyClick(child<QDateEdit>(w, "dtpEDate"), Qt::Key_F9);
        QVERIFY(html.contains("REAL TIME STATEMENT"));
        QVERIFY(area.closesWith(w, "dtpEDate", Qt::Key_Escape));
    }

    // Typing a number, Enter, a message and Enter lists the message; F2 sends
    // even while Send is disabled; Alt+L (Cancel) beats the menu bar's.
    void smsKeysInsideTheWorkArea()
    {
        test::WorkArea area({QStringLiteral("&Ledger")});
        QWidget* w = area.open(QStringLiteral("frmSMS"), "txtCellNo");
        QVERIFY(w);
        auto* smsWindow = qobject_cast<frmSMS*>(w);
        child<QTimer>(w, "TimerInit")->stop();  // no balance list while the keys are tried
        QTest::keyClicks(child(w, "txtCellNo"), "0771");
        QTest::keyClick(child(w, "txtCellNo"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child(w, "txtMessage"));
        QTest::keyClicks(child(w, "txtMessage"), "Hello");
        QTest::keyClick(child(w, "txtMessage"), Qt::Key_Return);
        QCOMPARE(smsWindow->rows().size(), 1);
        QVERIFY(env->messages().texts().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
        QTRY_VERIFY(smsWindow->rows().isEmpty());
        QCOMPARE(area.menusOpened, 0);
        child<QPushButton>(w, "smsSend")->setEnabled(false);
        QTest::keyClick(child(w, "txtCellNo"), Qt::Key_F2);
        QCOMPARE(env->messages().texts(), QStringList{"There are no messages to send on SMS"});
        QVERIFY(area.closesWith(w, "txtCellNo", Qt::Key_F7));
    }

    void emailingKeysInsideTheWorkArea()
    {
        test::WorkArea area({QStringLiteral("&Stocktake")});
        QWidget* w = area.open(QStringLiteral("frmEmailing"), "dtpSDate");
        QVERIFY(w);
        QVERIFY(!(w->parentWidget()->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(child<QDateEdit>(w, "dtpSDate")->date(), QDate(2024, 4, 1));
        QTest::keyClick(child<QDateEdit>(w, "dtpSDate"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QDateEdit>(w, "dtpEDate"));
        QTest::keyClick(child<QDateEdit>(w, "dtpEDate"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child(w, "txtStatementMsg"));
        QTest::keyClicks(child(w, "txtStatementMsg"), "Thank you");
        // Closing forgets what was typed: the next opening starts empty.
        QVERIFY(area.closesWith(w, "txtStatementMsg", Qt::Key_Escape));
        w = area.open(QStringLiteral("frmEmailing"), "txtStatementMsg");
        QVERIFY(w);
        QVERIFY(child(w, "txtStatementMsg")->text().isEmpty());
    }

    // The history's dates and amounts whole inside its grid, with rows
    // enough for the vertical scroll bar and no horizontal one: the
    // description gives way.
    void historyShowsEveryDateAndAmountWhole()
    {
        for (int i = 0; i < 30; ++i)
            dm::addTxn(env->db(), dm::Txn{7, QDate(2024, 4, 3).addDays(i % 20), dm::Sale, 4800 + i, 12, i == 29 ? "123456.78" : "30"});
        frmAccHistory w;
        w.takeInput(AccountShown{"A007", 7});
        w.show();
        auto* grid = child<QTableWidget>(&w, "gridDebtor");
        QTRY_COMPARE(grid->rowCount(), 31);
        QApplication::processEvents();
        QCOMPARE(grid->item(0, 0)->text(), QString("02/04/2024"));
        QCOMPARE(test::cutColumns(grid, 2), QString());
        QTRY_VERIFY(!grid->horizontalScrollBar()->isVisible());
        QVERIFY(grid->verticalScrollBar()->isVisible());
        w.close();
    }

    // Management's statement shows every date and amount whole inside its
    // grid (December's dates, amounts in thousands), with a few rows and with
    // rows enough for the vertical scroll bar: the description gives way.
    void managementStatementShowsEveryDateAndAmountWhole_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("a few rows") << 3;
        QTest::newRow("rows enough for a scroll bar") << 40;
    }
    void managementStatementShowsEveryDateAndAmountWhole()
    {
        QFETCH(int, rows);
        env->db().execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2026, 11, 30)});
        for (int i = 0; i < rows; ++i)
            dm::addTxn(env->db(), dm::Txn{7, QDate(2026, 12, 16), dm::Sale, 4800 + i, 12, i == rows - 1 ? "123456.78" : "1227.40", "0", "40"});
        frmDebtorManagement w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QLineEdit*>("txtAccountNo")->setText("A007");
        w.sourceNumberLeft();
        auto* grid = child<QTableWidget>(&w, "dgAccountTrans");
        QCOMPARE(grid->rowCount(), rows);
        QCOMPARE(grid->item(0, 0)->text(), QString("16/12/2026"));
        QCOMPARE(grid->item(0, 5)->text(), QString("1,227.40"));
        QApplication::processEvents();
        QCOMPARE(test::cutColumns(grid, 3), QString());
        QTRY_VERIFY(!grid->horizontalScrollBar()->isVisible());
        QCOMPARE(grid->verticalScrollBar()->isVisible(), rows > 10);
        test::saveShot(w, QStringLiteral("debtor-statement-%1").arg(rows));
        w.close();
    }

private:
    std::unique_ptr<test::TestEnv> env;
    QStringList opened;
    bool grantAuthorisation = true;
};

}  // namespace tst_messagingwindows

QM_TEST_MAIN(tst_messagingwindows::TstMessagingWindows)
#include "tst_messagingwindows.moc"
