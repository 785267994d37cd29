// Chart of accounts, account types, journal setups and the account pick list:
// the rules of the logic, and the windows driven through their controls.
#include "core/counters.h"
#include "core/formats.h"
#include "core/ui/windowregistry.h"
#include "ledger/accountsearch.h"
#include "ledger/accounttypes.h"
#include "ledger/chartofaccounts.h"
#include "ledger/journalsetup.h"
#include "ledger/postingengine.h"
#include "ledger/ui/frmaccaccountnames.h"
#include "ledger/ui/frmaccaccounttypes.h"
#include "ledger/ui/frmaccglsearch.h"
#include "ledger/ui/journalsetupwindow.h"
#include "ledgerfixture.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

namespace tst_chartofaccounts {

using namespace qm;
using namespace qm::ledger;

// Flattens the account table into one string per row, such as "2:200-005:Stock" for id 2, main
// 200, sub 005. Comparing the whole list checks ids, numbers and names at once and also catches a
// row too many. An empty table gives an empty list, which is what the refusal tests compare with.
QStringList accounts(DbConnection& db)
{
    // The order by id is part of the contract: the expected lists in the tests are written in id
    // order, and SQL promises no order without it.
    QSqlQuery q = db.exec("SELECT ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTNAME FROM ACC_ACCOUNTNAMES ORDER BY ACCOUNTID");
    QStringList out;
    while (q.next()) out << QStringLiteral("%1:%2-%3:%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    return out;
}

// Account id "0" stands for an account not yet stored, so saving this form inserts one. A test
// that wants to change a stored account overwrites accountId with its id, and one that wants a
// cash book sets cashBook afterwards. The type is 1, which the environment delivers.
AccountForm form(const QString& number, const QString& name, const QString& opening = {}, const QString& rate = {})
{
    AccountForm f;
    f.accountId = "0";
    f.typeId = "1";
    f.number = number;
    f.name = name;
    f.openingBalance = opening;
    f.rate = rate;
    return f;
}

// Checks the ledger setup logic first by direct calls, then through the windows by key strokes. Qt
// Test runs a slot once for each row of its _data partner. The test slots build their own
// LedgerEnv, so ids start afresh and no test relies on rows of another; it is declared before the
// window under test, so the window is destroyed while the environment still exists. Messages are
// collected in e.messages() and compared as whole lists, which also shows that no further box came
// up.
class TstChartOfAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row breaks one rule and leaves the other fields valid, so the message can be traced to
    // that rule. Blanks alone count as empty for the number and for the name. "100-" has a
    // separator with nothing after it and gets the format message, while "1A0-001" has the right
    // shape but letters in it, and is reported under another title.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("typeId");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("no type") << "" << "100-001" << "Bank" << "Select Account type" << "Account Creation Error";
        QTest::newRow("no number") << "1" << "  " << "Bank" << "Enter account number" << "Account Creation Error";
        QTest::newRow("no name") << "1" << "100-001" << " " << "Enter account name" << "Account Creation Error";
        QTest::newRow("numeric name") << "1" << "100-001" << "123" << "Account name is not a numeric field" << "Account Creation Error";
        QTest::newRow("empty sub") << "1" << "100-" << "Bank" << "Invalid Account Number Format. Correct format is ###-###"
                                   << "Account Creation Error";
        QTest::newRow("letters") << "1" << "1A0-001" << "Bank" << "Invalid account number" << "Application Error";
        // One character over the limit of 100, the nearest length that must be refused; the
        // message repeats the length typed, 101.
        QTest::newRow("name too long") << "1" << "100-001" << QString(101, 'b')
                                       << "Account name is too long: at most 100 characters (101 typed)" << "Account Creation Error";
        // The hex escape ends at the n because n is no hex digit. A letter from a to f in its
        // place would be read as part of the escape and change the character tested.
        QTest::newRow("control character") << "1" << "100-001" << "Ba\x01nk" << "Account name holds a control character (such as a NUL or a line break) that cannot be stored. Type it again without it"
                                           << "Account Creation Error";
    }
    void saveRefusals()
    {
        QFETCH(QString, typeId);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, title);
        test::LedgerEnv e;
        AccountForm f = form(number, name, "50");
        f.typeId = typeId;
        QVERIFY(!SaveAccount(e.db(), f).saved);
        // Comparing the full list first also guards the next two lines: QCOMPARE leaves the test
        // on a mismatch, so boxes[0] is read only when there is a box.
        QCOMPARE(e.messages().texts(), QStringList{message});
        QCOMPARE(e.messages().boxes[0].title, title);
        QCOMPARE(e.messages().boxes[0].icon, MsgIcon::Warning);
        QCOMPARE(accounts(e.db()), QStringList());
        QCOMPARE(e.glCount(), 0);
    }

    // The expected lists show which rows one save creates. For "200-005" the main account 200-000
    // is inserted first and takes id 1, then the sub-account takes id 2, both under the name
    // typed.
    void numberForms_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("new sub-account adds its main account first")
            << "200-005" << QStringList{"1:200-000:Stock", "2:200-005:Stock"};
        QTest::newRow("slash") << "100/001" << QStringList{"1:100-000:Stock", "2:100-001:Stock"};
        // The sub-number is stored as text and not padded: "1" stays "1" and does not become
        // "001".
        QTest::newRow("sub-number kept as typed") << "100-1" << QStringList{"1:100-000:Stock", "2:100-1:Stock"};
        // A sub-number of zero is itself the main account, so a single row is written. It is
        // judged by value here, since "0" is treated like "000".
        QTest::newRow("zero sub-number: no main account") << "100-0" << QStringList{"1:100-0:Stock"};
        QTest::newRow("no separator") << "100" << QStringList{"1:0-0:Stock"};
    }
    void numberForms()
    {
        QFETCH(QString, number);
        QFETCH(QStringList, expected);
        test::LedgerEnv e;
        QVERIFY(SaveAccount(e.db(), form(number, "Stock")).saved);
        QCOMPARE(accounts(e.db()), expected);
        // Every account inserted gets its balance row too, the main account made on the way
        // included: two for "200-005", one for "100-0".
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_ACCOUNTBALS").toInt(), expected.size());
        QCOMPARE(e.messages().boxes.size(), 0);
    }

    // The main account is added only when it is missing. The first save makes 200-000 and 200-005
    // as ids 1 and 2; the second finds 200-000 in place and adds just id 3, and the main account
    // keeps the name of the first save.
    void secondSubAccountAddsOnlyItself()
    {
        test::LedgerEnv e;
        QVERIFY(SaveAccount(e.db(), form("200-005", "Stock A")).saved);
        QVERIFY(SaveAccount(e.db(), form("200-006", "Stock B")).saved);
        QCOMPARE(accounts(e.db()), (QStringList{"1:200-000:Stock A", "2:200-005:Stock A", "3:200-006:Stock B"}));
        // Saving a loaded account changes it in place.
        AccountForm f = form("200-007", "Stock B renamed");
        // An id other than "0" turns the save into an update. The balance rows must still number
        // three afterwards, so the update adds none.
        f.accountId = "3";
        QVERIFY(SaveAccount(e.db(), f).saved);
        QCOMPARE(accounts(e.db()).last(), QStringLiteral("3:200-007:Stock B renamed"));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_ACCOUNTBALS").toInt(), 3);
    }

    // A cash book's opening balance: its own row, in its currency at its
    // rate; nothing on the cash control account, whose row would stand
    // alone in the ledger (the cash books' own rows are kept beside it).
    // An account that is no cash book posts none: its row would stand alone.
    void openingBalance()
    {
        test::LedgerEnv e;
        // Setting the counter to 70 makes the journal number recognisable. As the cash book's save
        // below still gets 70, the ledger account saved before it has drawn no number.
        e.db().execute("UPDATE CONTROLS SET NEXTJOURNALID = 70");
        AccountForm ledgerAccount = form("310-001", "Shop Fittings", "150");
        QVERIFY(SaveAccount(e.db(), ledgerAccount).saved);
        QCOMPARE(e.glCount(), 0);
        AccountForm cashBook = form("300-001", "Foreign Cash Account Number One", "150", "1.5");
        // This flag decides whether the opening balance is posted: the form above carries the same
        // 150 without it and leaves the ledger empty.
        cashBook.cashBook = true;
        const SaveOutcome out = SaveAccount(e.db(), cashBook);
        QVERIFY(out.saved);
        QCOMPARE(out.journalId, 70);
        QSqlQuery q = e.db().exec("SELECT JOURNALID, JOURNAL_LINENO, ACCOUNTID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, TRANSNO, PERIODID, "
                                  "BRANCHNO, EXCHANGERATE FROM ACC_GLTRANSACTIONS ORDER BY JOURNAL_LINENO");
        QStringList rows;
        // The first arg call fills the nine markers %1 to %9, the second the remaining %10 and %11
        // with branch and rate. Keep nine values in the first call, or the later ones move to the
        // wrong markers.
        while (q.next())
            rows << QStringLiteral("%1/%2 acc %3 '%4' %5 dr %6 cr %7 t%8 p%9 b%10 r%11")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                             q.value(4).toString(), Money::fromVariant(q.value(5)).toString(2),
                             Money::fromVariant(q.value(6)).toString(2), q.value(7).toString(), q.value(8).toString())
                        .arg(q.value(9).toString(), fmt::plain(Rate::fromVariant(q.value(10))));
        // The amount stays in the cash book's own currency: 150.00 is stored with rate 1.5 beside
        // it, not the product 225.00. The single row carries line number 2. The account id comes
        // from the outcome because the earlier saves use up ids: 310-000 and 310-001 take 1 and 2,
        // 300-000 takes 3, so the cash book is 4.
        QCOMPARE(rows, QStringList{QStringLiteral("70/2 acc %1 'Opening Balance' New Acc dr 150.00 cr 0.00 t0 p6 b3 r1.5").arg(out.accountId)});
        // Saving the account again with the balance still in the field posts nothing more.
        AccountForm again = cashBook;
        again.accountId = QString::number(out.accountId);
        const SaveOutcome second = SaveAccount(e.db(), again);
        QVERIFY(second.saved);
        // A journal id of 0 is how the outcome tells that the account was saved but no journal was
        // posted.
        QCOMPARE(second.journalId, 0);
        QCOMPARE(e.glCount(), 1);
        // Read these two lines together, as the name suggests the reverse: the result is false for
        // the cash book whose opening row is in the ledger, and true for account 1, which has
        // none.
        QVERIFY(!FindOpeningBalanceEntry(e.db(), out.accountId));
        QVERIFY(FindOpeningBalanceEntry(e.db(), 1));
    }

    void noOpeningBalancePosted_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-10";
        QTest::newRow("empty") << "";
    }
    void noOpeningBalancePosted()
    {
        QFETCH(QString, opening);
        test::LedgerEnv e;
        QVERIFY(SaveAccount(e.db(), form("300-001", "Cash", opening)).saved);
        QCOMPARE(e.glCount(), 0);
        // A journal number drawn and then left unused would not show in the ledger count, only
        // here, where the counter must still stand at 1.
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), 1);
    }

    void badRateWritesNothing()
    {
        test::LedgerEnv e;
        // Unlike the refusals above, a rate of 0 or an amount that cannot be read throws AppError
        // instead of returning saved as false. The empty account list afterwards shows that
        // neither the account nor its main account was left behind.
        QVERIFY_THROWS_EXCEPTION(AppError, SaveAccount(e.db(), form("300-001", "Cash", "10", "0")));
        QVERIFY_THROWS_EXCEPTION(AppError, SaveAccount(e.db(), form("300-001", "Cash", "ten")));
        QCOMPARE(accounts(e.db()), QStringList());
    }

    // The next id is the highest one stored plus one: 1 for an empty table, 42 after 41. Asking
    // for it reserves nothing, which is why insertAccount gets the same 42 just reported.
    void newAccountIds()
    {
        test::LedgerEnv e;
        QCOMPARE(NewAccountID(e.db()), 1);
        e.account(41, "100", "001", "Bank");
        QCOMPARE(NewAccountID(e.db()), 42);
        QCOMPARE(insertAccount(e.db(), "100", "002", 1, "Petty", false), 42);
        // Ids go past the old 16-bit limit: a branch with many debtors needs them.
        e.account(32767, "100", "003", "Many");
        QCOMPARE(NewAccountID(e.db()), 32768);
        // This is the largest 32-bit signed integer. One more would overflow, so the call must
        // throw rather than hand out a wrapped id.
        e.account(2147483647, "100", "004", "Last");
        QVERIFY_THROWS_EXCEPTION(AppError, NewAccountID(e.db()));
    }

    // Another till adds an account with the id this one is about to take and
    // commits while this one waits: the save takes the next id instead.
    void accountIdTakenByAnotherTill()
    {
        test::LedgerEnv e;
        // Shared by both threads, hence atomic. It turns 1 once the other till's row is inserted
        // but not committed, and only then does this thread start its own save.
        std::atomic<int> stage{0};
        const DbSettings settings = e.env->settings();
        std::thread other([&] {
            // The connection is opened, used and closed inside the thread, because Qt allows an
            // SQL connection to be used only from the thread that created it.
            auto c = DbConnection::open(settings);
            {
                Transaction tx(*c);
                c->execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTNAME) VALUES (1, '900', '001', 'Other till')");
                stage = 1;
                // Holds the transaction open long enough for the save in the main thread to run
                // into the uncommitted id 1. Without the pause the commit could come first, and
                // the save would simply read 1 as taken.
                QThread::msleep(400);
                tx.commit();
            }
            c->close();
        });
        while (stage == 0) QThread::msleep(5);
        int id = 0;
        try {
            id = insertAccount(e.db(), "100", "001", 1, "Mine", false);
        } catch (const AppError& err) {
            // Join before QFAIL: the macro returns from the test, and destroying a std::thread
            // that is still joinable ends the whole program.
            other.join();
            QFAIL(qPrintable(err.text()));
        }
        other.join();
        QCOMPARE(id, 2);
        QCOMPARE(accounts(e.db()), (QStringList{"1:900-001:Other till", "2:100-001:Mine"}));
        // The other till wrote only the name row, so the one balance row must belong to this save.
        // Its id of 2 shows that the balance follows the id finally taken and not the 1 tried
        // first.
        QCOMPARE(e.db().scalar("SELECT ACCOUNTID FROM ACC_ACCOUNTBALS").toInt(), 2);
    }

    void accountTypes()
    {
        test::LedgerEnv e;
        QCOMPARE(nextAccountTypeId(e.db()), 12);  // delivered with 1, 4 and 11
        // The return value names the field to correct, and TypeField::None means saved. The calls
        // up to the message check each fail on one field, and their messages are compared in the
        // same order.
        QCOMPARE(saveAccountType(e.db(), "x", "Bank", "1"), TypeField::Id);
        QCOMPARE(saveAccountType(e.db(), "12", "  ", "1"), TypeField::Name);
        QCOMPARE(saveAccountType(e.db(), "12", "2024", "1"), TypeField::Name);
        QCOMPARE(saveAccountType(e.db(), "12", "Bank", "first"), TypeField::Order);
        // Too long for a 64-bit integer, yet it must be reported as above 32,767 and not as text
        // that is no number.
        QCOMPARE(saveAccountType(e.db(), "99999999999999999999999", "Bank", "1"), TypeField::Id);
        QCOMPARE(saveAccountType(e.db(), "12", "Bank", "99999"), TypeField::Order);
        QCOMPARE(e.messages().texts(), (QStringList{"Select Account type", "Enter account type name",
                                                    "Account type name must not be numeric", "Reporting order must be a number",
                                                    "Acc Type ID must not be above 32,767", "Reporting Order must not be above 32,767"}));
        QCOMPARE(saveAccountType(e.db(), "12", "Bank 2", "5"), TypeField::None);
        QCOMPARE(findAccountType(e.db(), 12)->name, QStringLiteral("Bank 2"));
        QCOMPARE(saveAccountType(e.db(), "12", "Banks", "6"), TypeField::None);
        QCOMPARE(findAccountType(e.db(), 12)->reportingOrder, QStringLiteral("6"));
        // Three types are delivered and number 12 was saved twice, so four rows show that the
        // second save changed the row instead of adding one.
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_ACCOUNTTYPES").toInt(), 4);
        e.db().execute("DELETE FROM ACC_ACCOUNTTYPES");
        QCOMPARE(nextAccountTypeId(e.db()), 1);
    }

    void setupsReplaceInOrder()
    {
        test::LedgerEnv e;
        e.account(5, "400", "001", "Sales");
        e.account(6, "500", "001", "Cost of sales");
        e.account(7, "600", "001", "VAT");
        e.setup(10, 9, 1, "DR");
        // Replaces the one row set up above, so three lines come back and not four. The accounts
        // run 7, 5, 6, which no sort by account id could produce, so the order read back must be
        // the order given. The number and name fields are left empty here; loading fills them from
        // the account and the cost type.
        saveTranTypeSetup(e.db(), 10, {{"", 7, "", "", 3, "CR"}, {"", 5, "", "", 2, "CR"}, {"", 6, "", "", 1, "DR"}});
        const auto lines = loadTranTypeSetup(e.db(), 10);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].accountNo, QStringLiteral("600-001"));
        QCOMPARE(lines[0].costTypeName, QStringLiteral("VAT"));
        QCOMPARE(lines[2].accountId, 6);
        saveTranTypeSetup(e.db(), 10, {});  // an empty grid keeps the stored rows
        QCOMPARE(loadTranTypeSetup(e.db(), 10).size(), 3);
        // The engine posts them in the saved order.
        const CostAmounts a{.goodsCost = Money(1), .netOfVat = Money(2), .vat = Money(3), .discount = Money(4),
                            .tendered = Money(5), .grossTotal = Money(6)};
        const qint64 j = postTranTypeJournal(e.db(), 10, a, QDate(2026, 6, 1), {"SLS-", 1, "Sale"});
        QSqlQuery q = e.db().exec("SELECT ACCOUNTID FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ? ORDER BY JOURNAL_LINENO", {j});
        QList<int> order;
        while (q.next()) order << q.value(0).toInt();
        QCOMPARE(order, (QList<int>{7, 5, 6}));
    }

    // The cashBook flag picks the kind of account accepted: false takes only accounts that are no
    // cash book, true only cash books. An account of the wrong kind is reported as not found. A
    // number without a sub-number, or with sub-number 000, is refused earlier as a main account
    // with its own message.
    void setupAccounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cashBook");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("main account") << "100-000" << false << 0 << "Invalid Account Number. Main Account can not be posted  to.";
        QTest::newRow("no separator") << "100" << false << 0 << "Invalid Account Number. Main Account can not be posted  to.";
        QTest::newRow("ledger account") << "100-001" << false << 11 << "";
        QTest::newRow("cash account refused for a type") << "100-002" << false << 0 << "Account number not found";
        QTest::newRow("cash account for a tender") << "100/002" << true << 12 << "";
        QTest::newRow("non-cash account refused for a tender") << "100-001" << true << 0 << "Account number not found";
    }
    void setupAccounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, cashBook);
        QFETCH(int, id);
        QFETCH(QString, message);
        test::LedgerEnv e;
        e.account(10, "100", "000", "Header");
        e.account(11, "100", "001", "Debtors control");
        e.account(12, "100", "002", "Till cash", true);
        const auto found = findSetupAccount(e.db(), typed, cashBook);
        QCOMPARE(found ? found->accountId : 0, id);
        QCOMPARE(e.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void search()
    {
        test::LedgerEnv e;
        e.account(1, "200", "001", "Bank");
        e.account(2, "100", "001", "Bank");
        e.account(3, "100", "000", "Bank header");
        e.account(4, "300", "001", "O'Brien loan");
        e.account(5, "300", "002", "Cash", true);
        auto ids = [](const QVector<ChosenLedgerAccount>& hits) {
            QStringList out;
            for (const auto& h : hits) out << QString::number(h.accountId);
            return out;
        };
        // Sorted by name, then by number: both accounts called Bank come first, with 100-001 (id
        // 2) ahead of 200-001 (id 1), then Bank header, Cash and O'Brien loan.
        QCOMPARE(ids(searchAccounts(e.db(), "", false)), (QStringList{"2", "1", "3", "5", "4"}));
        QCOMPARE(ids(searchAccounts(e.db(), "bank", false)), (QStringList{"2", "1", "3"}));
        // The apostrophe would end an SQL string literal if the text were pasted into the
        // statement unescaped, so this search has to find the loan by it.
        QCOMPARE(ids(searchAccounts(e.db(), "O'B", false)), QStringList{"4"});
        QCOMPARE(ids(searchAccounts(e.db(), "zzz", false)), QStringList());
        // With the flag set, the main account (id 3, sub-number 000) and the cash account (id 5)
        // drop out, leaving those a journal line may use.
        QCOMPARE(ids(searchAccounts(e.db(), "", true)), (QStringList{"2", "1", "4"}));
        QCOMPARE(searchAccounts(e.db(), "Bank", false)[0].accountNo, QStringLiteral("100-001"));
    }

    // The window: a typed number is looked up when the field is left, F2 saves.
    void accountNamesWindow()
    {
        test::LedgerEnv e;
        e.db().execute("UPDATE SETUP SET CASHCONTROLACCOUNT = '900'");
        e.account(8, "100", "001", "Till cash", true, 4);
        frmAccAccountNames w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Key handling here depends on real focus changes: the lookup runs as the field is left,
        // and that needs the window to be active.
        QApplication::setActiveWindow(&w);
        auto* no = w.findChild<QLineEdit*>("txtAccNo");
        auto* name = w.findChild<QLineEdit*>("txtAccName");
        auto* type = w.findChild<QComboBox*>("cboAccType");
        auto* cash = w.findChild<QCheckBox*>("chkCashBook");
        auto* opening = w.findChild<QLineEdit*>("txtOpeningBalance");
        QCOMPARE(type->count(), 3);
        QCOMPARE(type->currentIndex(), -1);
        no->setFocus();
        QTest::keyClicks(no, "100/001");
        QTest::keyClick(no, Qt::Key_Return);  // moves on: the lookup loads the account
        QCOMPARE(name->text(), QStringLiteral("Till cash"));
        QCOMPARE(w.findChild<QLineEdit*>("txtAccountID")->text(), QStringLiteral("8"));
        QVERIFY(cash->isChecked());
        // The cash book mark can be set only while the account is new; a loaded account shows it
        // locked, and clearing the form below unlocks it.
        QVERIFY(!cash->isEnabled());
        QCOMPARE(type->currentText(), QStringLiteral("EXPENSES"));
        QVERIFY(opening->isVisible());
        QCOMPARE(opening->text(), QStringLiteral("0.00"));
        opening->setText("25");
        QTest::keyClick(name, Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList());
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES").toInt(), 2);  // 100-000 made for it
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT DR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = 8")), Money(25));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS").toInt(), 1);  // nothing on the control account
        // Cleared for the next account.
        QCOMPARE(no->text(), QString());
        QVERIFY(cash->isEnabled());
        QCOMPARE(w.findChild<QLineEdit*>("txtAccountID")->text(), QStringLiteral("0"));
        // F2 with no type chosen is refused.
        w.findChild<QLineEdit*>("txtAccTypeID")->clear();
        QTest::keyClicks(no, "100-002");
        QTest::keyClick(no, Qt::Key_F2);
        QCOMPARE(e.messages().texts(), QStringList{"Select Account type"});
    }

    void accountNamesWindowWithoutSetup()
    {
        test::LedgerEnv e;
        e.db().execute("DELETE FROM SETUP");
        frmAccAccountNames w;
        // The window is never shown, so the message must come from its constructor. That is why
        // the SETUP row is deleted before the window is declared.
        QCOMPARE(e.messages().texts(), QStringList{"Cashbook settings not set properly"});
        QCOMPARE(e.messages().boxes[0].title, QStringLiteral("Cashbook Error"));
        QCOMPARE(e.messages().boxes[0].icon, MsgIcon::Stop);
        QCOMPARE(w.findChild<QLineEdit*>("txtContraCashAccount")->text(), QStringLiteral("0"));
    }

    void accountTypesWindow()
    {
        test::LedgerEnv e;
        frmAccAccountTypes w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        auto* id = w.findChild<QLineEdit*>("txtAccTypeID");
        id->setFocus();
        QTest::keyClicks(id, "4");
        QTest::keyClick(id, Qt::Key_Return);
        QCOMPARE(w.findChild<QLineEdit*>("txtTypeName")->text(), QStringLiteral("EXPENSES"));
        // Add puts the next free number, 12, into the id box but leaves the name, so the F2 that
        // follows stores a second type called EXPENSES under 12.
        QTest::mouseClick(w.findChild<QPushButton*>("cmdAdd"), Qt::LeftButton);
        QCOMPARE(id->text(), QStringLiteral("12"));
        QCOMPARE(w.findChild<QLineEdit*>("txtTypeName")->text(), QStringLiteral("EXPENSES"));  // kept
        QTest::keyClick(w.findChild<QLineEdit*>("txtTypeName"), Qt::Key_F2);
        QCOMPARE(findAccountType(e.db(), 12)->name, QStringLiteral("EXPENSES"));
        QCOMPARE(id->text(), QString());
    }

    void journalSetupWindow()
    {
        test::LedgerEnv e;
        e.tranType(10, "CASH SALE", "Cash");
        e.account(5, "400", "001", "Sales");
        e.account(6, "500", "001", "Cost of sales");
        frmAccJournalSetup w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        auto* type = w.findChild<QComboBox*>("cboTranType");
        auto* account = w.findChild<QLineEdit*>("txtAccountNo");
        auto* cost = w.findChild<QComboBox*>("cboCostType");
        auto* side = w.findChild<QComboBox*>("cboPostSide");
        auto* grid = w.findChild<QTableWidget*>("dgSetup");
        QCOMPARE(type->currentText(), QStringLiteral("10"));
        type->setFocus();
        QTest::keyClick(type, Qt::Key_Tab);
        QCOMPARE(w.findChild<QLineEdit*>("txtTranDesc")->text(), QStringLiteral("CASH SALE"));
        QVERIFY(account->hasFocus());
        // Enters one setup line as an operator would. Tab out of the account box looks the number
        // up, and Tab out of the side box adds the line to the grid, so the three steps must keep
        // this order.
        auto enter = [&](const QString& no, const QString& costName, const QString& s) {
            account->setFocus();
            QTest::keyClicks(account, no);
            QTest::keyClick(account, Qt::Key_Tab);
            cost->setCurrentText(costName);
            QTest::keyClick(cost, Qt::Key_Tab);
            side->setCurrentText(s);
            QTest::keyClick(side, Qt::Key_Tab);
        };
        enter("400-001", "Value Before VAT", "CR");
        enter("500-001", "Cost Value", "DR");
        QCOMPARE(grid->rowCount(), 2);
        // The account alone decides what counts as a duplicate: 400-001 is refused although its
        // cost type differs from that of the first line.
        enter("400-001", "VAT", "CR");
        QCOMPARE(e.messages().texts(), QStringList{"Account already selected"});
        QCOMPARE(grid->rowCount(), 2);
        QTest::keyClick(grid, Qt::Key_F2);
        QCOMPARE(e.messages().texts().last(), QStringLiteral("Setup saved successfully"));
        const auto lines = loadTranTypeSetup(e.db(), 10);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].accountId, 5);
        // The grid works with names and the table with ids: "Value Before VAT" is stored as 2 and
        // "Cost Value" as 1, in the order entered.
        QCOMPARE(lines[0].costTypeId, 2);
        QCOMPARE(lines[0].side, QStringLiteral("CR"));
        QCOMPARE(lines[1].costTypeId, 1);
        QCOMPARE(grid->rowCount(), 0);  // cleared after saving
    }

    void tenderSetupWindow()
    {
        test::LedgerEnv e;
        e.db().execute("INSERT INTO TENDERS (TENDERTYPE, TENDERNAME) VALUES (1, 'Cash')");
        e.account(12, "100", "002", "Till cash", true);
        e.account(13, "100", "003", "Sales ledger");
        frmAccJournalSetUpTenders w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        auto* tender = w.findChild<QComboBox*>("cboTenderType");
        auto* account = w.findChild<QLineEdit*>("txtAccountNo");
        auto* side = w.findChild<QComboBox*>("cboPostSide");
        tender->setFocus();
        QTest::keyClick(tender, Qt::Key_Tab);
        QCOMPARE(w.findChild<QLineEdit*>("txtTenderName")->text(), QStringLiteral("Cash"));
        // 100-003 exists but is no cash book, so a tender cannot use it and the lookup answers as
        // if it were missing.
        QTest::keyClicks(account, "100-003");
        QTest::keyClick(account, Qt::Key_Tab);
        QCOMPARE(e.messages().texts(), QStringList{"Account number not found"});
        account->setFocus();
        // The box is emptied first because keyClicks types into the text already there.
        account->clear();
        QTest::keyClicks(account, "100-002");
        QTest::keyClick(account, Qt::Key_Tab);
        QCOMPARE(w.findChild<QLineEdit*>("txtCashBookName")->text(), QStringLiteral("Till cash"));
        QVERIFY(side->hasFocus());
        // The side is left as the window preset it; going out of the box is enough to add the
        // line.
        QTest::keyClick(side, Qt::Key_Tab);
        QCOMPARE(w.findChild<QTableWidget*>("dgSetup")->rowCount(), 1);
        QTest::keyClick(account, Qt::Key_F2);
        QCOMPARE(e.messages().texts().last(), QStringLiteral("Setup saved successfully"));
        QCOMPARE(e.messages().boxes.last().title, QStringLiteral("Tender Setup"));
        // The grid keeps its line after saving, unlike the journal setup window above, which
        // empties it.
        QCOMPARE(w.findChild<QTableWidget*>("dgSetup")->rowCount(), 1);  // not cleared
        QCOMPARE(loadTenderSetup(e.db(), 1).size(), 1);
        QCOMPARE(loadTenderSetup(e.db(), 1)[0].accountId, 12);
    }

    // A chosenId of 0 means that nothing is handed back. For "Ba" both accounts match, and 100-001
    // (id 2) is listed before 200-001, so Enter gives 2.
    void pickList_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("chosenId");
        QTest::newRow("Enter takes the first account") << "Ba" << int(Qt::Key_Return) << 2;
        QTest::newRow("Esc returns nothing") << "Ba" << int(Qt::Key_Escape) << 0;
        QTest::newRow("Enter on an empty list does nothing, Esc then") << "zzz" << int(Qt::Key_Return) << 0;
    }
    // Opened as the program opens it: modally through the registry, with the
    // chosen account handed back typed.
    void pickList()
    {
        QFETCH(QString, search);
        QFETCH(int, key);
        QFETCH(int, chosenId);
        test::LedgerEnv e;
        e.account(1, "200", "001", "Bank");
        e.account(2, "100", "001", "Bank");
        auto& registry = WindowRegistry::instance();
        registry.registerWindow(kAccGLSearchFor, [] { return new frmAccGLSearch; });
        // The search goes in typed,
        // the choice comes back typed.
        bool stillOpen = false;
        // openModal does not return until the window closes, so the keys have to be queued before
        // the call; the timer fires once the modal event loop is running.
        QTimer::singleShot(0, [&] {
            auto* w = registry.window<frmAccGLSearch>(QStringLiteral("frmAccGLSearch"));
            QTest::keyClick(w->grid(), Qt::Key(key));
            stillOpen = w->isVisible();
            // Enter on the empty list leaves the window open, and without this Esc openModal would
            // never return and the test would hang.
            if (stillOpen) QTest::keyClick(w->grid(), Qt::Key_Escape);
        });
        const std::optional<ChosenLedgerAccount> chosen = registry.openModal(kAccGLSearchFor, LedgerAccountSearch{search, false});
        QCOMPARE(stillOpen, search == QLatin1String("zzz"));
        QCOMPARE(chosen.has_value(), chosenId != 0);
        if (chosen) {
            QCOMPARE(chosen->accountId, chosenId);
            QCOMPARE(chosen->accountNo, QStringLiteral("100-001"));
            QCOMPARE(chosen->accountName, QStringLiteral("Bank"));
        }
        // No event loop runs here to carry out deferred deletions, so they are forced before
        // asking whether the registry has let go of the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!registry.loaded(QStringLiteral("frmAccGLSearch")));
    }

    void pickListCloseBoxKeepsText()
    {
        test::LedgerEnv e;
        e.account(1, "200", "001", "Bank");
        frmAccGLSearch w;
        w.takeInput(LedgerAccountSearch{QStringLiteral("Ba"), false});
        w.show();
        auto* grid = w.grid();
        // One account matches, yet the grid has two rows: row 0 is the heading, so the accounts
        // start at row 1.
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("200-001"));
        w.choose(0);  // the heading row: nothing chosen, window stays
        QVERIFY(w.isVisible());
        QVERIFY(!w.result());
        w.close();
        QVERIFY(!w.result());
    }
};

}  // namespace tst_chartofaccounts

// The moc file is included after this because the class with Q_OBJECT is declared in a source
// file, and its generated code needs the full class definition in view.
QM_TEST_MAIN(tst_chartofaccounts::TstChartOfAccounts)
#include "tst_chartofaccounts.moc"
