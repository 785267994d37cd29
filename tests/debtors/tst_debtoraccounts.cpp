// Debtor accounts and classes: saving and deleting by exact number, new ids
// and ledger sub-accounts, the back-fill on closing, and the class window.
#include "core/apperror.h"
#include "core/counters.h"
#include "core/globals.h"
#include "debtorfixture.h"
#include "core/windows.h"
#include "debtors/accountsearch.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtorclasses.h"
#include "debtors/ledgerlink.h"
#include "core/ui/windowregistry.h"
#include "debtors/ui/frmaccountclasses.h"
#include "debtors/ui/frmaccountsearch.h"
#include "debtors/ui/frmdebtoraccount.h"
#include "testsupport.h"
#include "testmain.h"
#include "workarea.h"

#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_debtoraccounts {

using namespace qm;
using namespace qm::debtors;

// Fills in a debtor with the number, surname and street that validateDebtor asks for, plus a first
// name and a 500 credit limit. The other fields keep the defaults of DebtorRecord, so a test that
// needs one, such as the e-mail, sets it on the returned copy. The first name matters to the
// ledger checks: Brown gives the account name "Brown Bea".
DebtorRecord record(const QString& no, const QString& surname)
{
    DebtorRecord r;
    r.accountNo = no;
    r.surname = surname;
    r.firstName = "Bea";
    r.street = "2 Long St";
    r.creditLimit = fixture::m("500");
    return r;
}

// Qt Test runs each private slot here as a test, and a slot ending in _data feeds its rows to the
// slot of the same name, once per row. Tests that touch the database build their own TestEnv,
// whose DEBTORS table starts with just the system account, id 1. That is why the first debtor
// saved is expected under id 2 and row counts include one extra.
class TstDebtorAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Follows one new debtor through the tables a save touches: its own row, its ledger account,
    // that account's balance row and the debtor's balance row. A second save under the same number
    // must then update in place instead of adding anything.
    void newAccountGetsIdBalanceRowAndSubAccount()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addDebtorChart(db);
        // Gives the numbering something to go on from. The new ledger account must take the next
        // id, 4001 to 4002, and the next sub-account under 300, '041' to '042'.
        db.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTNAME) VALUES (4001, '300', '041', 'X')");
        test::editSession([&](Session& edited) { edited.user.id = 7; });
        const auto setup = readDebtorLedgerSetup(db);
        const int id = saveDebtor(db, setup, record("B100", "Brown"), 7);
        QCOMPARE(id, 2);  // after the system account
        auto row = db.firstRow("SELECT GLACCOUNTID, USERID FROM DEBTORS WHERE ACCOUNTID = 2");
        QCOMPARE(row->value(0).toInt(), 4002);
        QCOMPARE(row->value(1).toInt(), 7);
        auto gl = db.firstRow("SELECT MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC FROM ACC_ACCOUNTNAMES "
                              "WHERE ACCOUNTID = 4002");
        QCOMPARE(gl->value(0).toString(), QStringLiteral("300"));
        QCOMPARE(gl->value(1).toString(), QStringLiteral("042"));
        QCOMPARE(gl->value(2).toInt(), 4);
        QCOMPARE(gl->value(3).toString(), QStringLiteral("Brown Bea"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ACC_ACCOUNTBALS WHERE ACCOUNTID = 4002").toInt(), 1);
        // The debtor's balance row has to exist straight after the save, with its figures at zero.
        auto bal = db.firstRow("SELECT OPENING_BALANCE, CURRENT_BALANCE, ARREARS_120DAYS FROM DEBTOR_BALS WHERE ACCOUNTID = 2");
        for (int i = 0; i < 3; ++i) QVERIFY(Money::fromVariant(bal->value(i)).isZero());

        // Saving it again changes details, never its number, id or sub-account.
        auto again = record("b100", "Browne");
        // The number is now typed as b100. It must match B100 regardless of letter case, return
        // the old id 2 and leave the stored number in capitals, while the surname and the limit
        // (500 to 750) do change.
        again.creditLimit = fixture::m("750");
        QCOMPARE(saveDebtor(db, setup, again, 7), 2);
        row = db.firstRow("SELECT ACCOUNTNO, SURNAME, GLACCOUNTID, CREDITLIMIT FROM DEBTORS WHERE ACCOUNTID = 2");
        QCOMPARE(row->value(0).toString(), QStringLiteral("B100"));
        QCOMPARE(row->value(1).toString(), QStringLiteral("Browne"));
        QCOMPARE(row->value(2).toInt(), 4002);
        QCOMPARE(Money::fromVariant(row->value(3)), fixture::m("750"));
        // Two rows are the system account and B100; a third would mean that the lower-case number
        // had been taken for a new debtor.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS").toInt(), 2);
    }

    // The next sub-account is the highest one in use plus one, padded to three digits. It is
    // neither a count nor the last one inserted: with 000, 041 and 007 on file the answer is 042,
    // not 003 or 008.
    void subAccountNumbers_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("next");
        QTest::newRow("only the header") << QStringList{"000"} << "001";
        QTest::newRow("none") << QStringList{} << "001";
        QTest::newRow("after 041") << QStringList{"000", "041", "007"} << "042";
        // Three digits are a minimum width, not a limit: after 999 the number grows to 1000
        // instead of wrapping round or being cut.
        QTest::newRow("past 999") << QStringList{"000", "999"} << "1000";
    }
    void subAccountNumbers()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, next);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addDebtorChart(db);
        // Clears whatever the chart fixture put in, so that the rows of the data table are the
        // only sub-accounts under 300 and the row "none" really has none.
        db.execute("DELETE FROM ACC_ACCOUNTNAMES");
        int id = 1;
        for (const QString& s : existing)
            db.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO) VALUES (?, '300', ?)", {id++, s});
        // A sub-account under another main account, 301, must not count. If it did, the row "only
        // the header" would give 501 instead of 001.
        db.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO) VALUES (?, '301', '500')", {id++});
        QCOMPARE(NextDebtorSubAccountNo(db, "300"), next);
    }

    // In an SQL LIKE comparison % stands for any text and _ for any one character, so a typed
    // "A00_" would match A001. Find, delete and save must compare the number as plain text,
    // ignoring only letter case.
    void patternsNeverReachAnotherAccount()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addDebtor(db, 2, "A001", "Smith");
        const auto setup = readDebtorLedgerSetup(db);
        QVERIFY(!findDebtorByNumber(db, "%"));
        QVERIFY(!findDebtorByNumber(db, "A00_"));
        QVERIFY(!deleteDebtor(db, "%"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS").toInt(), 2);
        // A number made of wildcards is just a new account's number.
        const int id = saveDebtor(db, setup, record("A00%", "Other"), 1);
        // Id 3 shows that a new row was made. Had A00% been matched as a pattern, the save would
        // have found A001, returned 2 and overwritten Smith.
        QCOMPARE(id, 3);
        QCOMPARE(db.scalar("SELECT SURNAME FROM DEBTORS WHERE ACCOUNTID = 2").toString(), QStringLiteral("Smith"));
        // Deleting a001 removes A001 whatever its letter case, and must leave its neighbour A00%
        // alone.
        QVERIFY(deleteDebtor(db, "a001"));
        QCOMPARE(db.scalar("SELECT SURNAME FROM DEBTORS WHERE ACCOUNTID = 3").toString(), QStringLiteral("Other"));
        // The balance row stays, and its id is never handed out again.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 2").toInt(), 1);
        // DEBTORS is now down to the system account, yet the next id is 4. Counting on from the
        // highest id in DEBTORS would give 2 and tie the new debtor to the balance row that Smith
        // left behind.
        QVERIFY(deleteDebtor(db, "A00%"));
        QCOMPARE(saveDebtor(db, setup, record("A002", "New"), 1), 4);
    }

    // To find and delete, a system number looks like one that does not exist; to save, it is an
    // error. The save is refused for sYs00009 too, an account this test has not created, so the
    // rule covers more than the number SYS00001. Letter case must not get round it in any of the
    // three.
    void systemAccountsAreNeverFound()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        QVERIFY(!findDebtorByNumber(db, "SYS00001"));
        QVERIFY(!findDebtorByNumber(db, "sys00001"));
        QVERIFY(!deleteDebtor(db, "Sys00001"));
        QVERIFY_THROWS_EXCEPTION(AppError, saveDebtor(db, readDebtorLedgerSetup(db), record("sYs00009", "X"), 1));
        QCOMPARE(db.scalar("SELECT FIRSTNAME FROM DEBTORS WHERE ACCOUNTID = 1").toString(), QStringLiteral("SYSTEM"));
    }

    // Each row but the last has one wrong field and names the message expected for it; an empty
    // message means the fields are accepted.
    void validation_data()
    {
        QTest::addColumn<QStringList>("fields");  // number, class, surname, street, credit
        QTest::addColumn<QString>("message");
        QTest::newRow("no number") << QStringList{"", "1", "S", "St", "0"} << "Enter Account Number";
        // A class that is no number gets both sentences, parted by a carriage return. A number
        // outside the range, such as 0 or 100, gets just the second.
        QTest::newRow("class not numeric") << QStringList{"A1", "", "S", "St", "0"}
                                           << "Class Code is a numeric field.\rValid class range is between 1 and 99";
        QTest::newRow("class 100") << QStringList{"A1", "100", "S", "St", "0"} << "Valid class range is between 1 and 99";
        QTest::newRow("class 0") << QStringList{"A1", "0", "S", "St", "0"} << "Valid class range is between 1 and 99";
        QTest::newRow("no surname") << QStringList{"A1", "99", "", "St", "0"} << "Enter Surname";
        QTest::newRow("no street") << QStringList{"A1", "1", "S", "", "0"} << "Enter Street Address";
        QTest::newRow("credit text") << QStringList{"A1", "1", "S", "St", "lots"} << "Credit Limit must be numeric";
        // The credit limit may carry a thousands separator, the form in which the window itself
        // shows it after checkBuyingPower.
        QTest::newRow("fine") << QStringList{"A1", "1", "S", "St", "1,000.00"} << "";
    }
    void validation()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        QCOMPARE(validateDebtor(fields[0], fields[1], fields[2], fields[3], fields[4]), message);
    }

    // Account ids 1, 2 and 3 are SYSTEM, Zulu and Adams, so numbering by id would give another
    // result than the one expected. The returned figure is the number of accounts that were given
    // a sub-account.
    void backfillGivesSubAccountsInSurnameOrder()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addDebtor(db, 2, "A001", "Zulu");
        fixture::addDebtor(db, 3, "A002", "Adams");
        // Takes the ledger account away from all debtors, the system account included, which is
        // why the back-fill reports 3 and not 2.
        db.execute("UPDATE DEBTORS SET GLACCOUNTID = 0");
        fixture::addDebtorChart(db);
        QCOMPARE(backfillLedgerAccounts(db, readDebtorLedgerSetup(db)), 3);
        // Goes from the debtor through GLACCOUNTID to the ledger row, so it also proves that the
        // id stored on the debtor points at a row that exists.
        const auto sub = [&](int id) {
            return db.scalar("SELECT N.SUBACCOUNTNO FROM DEBTORS D INNER JOIN ACC_ACCOUNTNAMES N ON N.ACCOUNTID = D.GLACCOUNTID "
                             "WHERE D.ACCOUNTID = ?",
                             {id}).toString();
        };
        QCOMPARE(sub(3), QStringLiteral("001"));  // Adams
        QCOMPARE(sub(1), QStringLiteral("002"));  // SYSTEM
        QCOMPARE(sub(2), QStringLiteral("003"));  // Zulu
        // A second run finds nothing left to do. The back-fill can therefore be repeated without
        // opening a second set of accounts.
        QCOMPARE(backfillLedgerAccounts(db, readDebtorLedgerSetup(db)), 0);
    }

    // The account's own ledger account, as every document asks for it: the
    // account its row names when the chart holds it; else (0, empty, an id
    // the chart does not hold) a sub-account opened now under the debtors'
    // main account, named surname, blank, first name, and stored on its
    // row, once: asked again, the same account comes back.
    void debtorLedgerAccountOpensOneWhereNoneIs_data()
    {
        QTest::addColumn<QVariant>("held");
        QTest::addColumn<bool>("opens");
        QTest::newRow("none (0)") << QVariant(0) << true;
        // A null QVariant of type int, which the query binds as SQL NULL; it is a different case
        // from the 0 above.
        QTest::newRow("empty") << QVariant(QMetaType::fromType<int>()) << true;
        QTest::newRow("an account the chart does not hold") << QVariant(99) << true;
        QTest::newRow("its own account") << QVariant(4001) << false;
    }
    void debtorLedgerAccountOpensOneWhereNoneIs()
    {
        QFETCH(QVariant, held);
        QFETCH(bool, opens);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addDebtor(db, 2, "A001", "Zulu", "Thandi");
        fixture::addDebtorChart(db);
        // Takes 300-001 under the very name the debtor would get. In the rows that open an account
        // the result must still be 300-002, so an account that merely has the same name is not
        // picked up; only the id on the debtor's row counts.
        db.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC) "
                   "VALUES (4001, '300', '001', 4, 'Zulu Thandi', 0)");
        db.execute("UPDATE DEBTORS SET GLACCOUNTID = ? WHERE ACCOUNTID = 2", {held});
        // Counted before the first call, so that the later comparison shows exactly one new
        // account where one is opened and none where the debtor's own is found, even after two
        // calls.
        const int accounts = db.scalar("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES").toInt();
        const qint64 first = debtorLedgerAccount(db, 2);
        QCOMPARE(debtorLedgerAccount(db, 2), first);
        QCOMPARE(db.scalar("SELECT GLACCOUNTID FROM DEBTORS WHERE ACCOUNTID = 2").toLongLong(), first);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES").toInt(), accounts + (opens ? 1 : 0));
        const auto a = db.firstRow("SELECT MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTNAME, ACCOUNTYPEID FROM ACC_ACCOUNTNAMES WHERE ACCOUNTID = ?",
                                   {first});
        QVERIFY(a);
        // The first arg call fills in the three texts together and the second the type, giving for
        // example "300-002 Zulu Thandi 4". One comparison thus covers main account, sub-account,
        // name and type.
        QCOMPARE(QStringLiteral("%1-%2 %3 %4").arg(a->value(0).toString(), a->value(1).toString(), a->value(2).toString()).arg(a->value(3).toInt()),
                 opens ? QStringLiteral("300-002 Zulu Thandi 4") : QStringLiteral("300-001 Zulu Thandi 4"));
        // No such account: nothing.
        QCOMPARE(debtorLedgerAccount(db, 9), qint64(0));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES").toInt(), accounts + (opens ? 1 : 0));
    }

    // Closing the window, by any of its ways, writes nothing: no ledger
    // account for the system account or for an account without one.
    void closingWritesNothing_data()
    {
        QTest::addColumn<int>("key");  // 0: the title bar's close box
        QTest::newRow("F7") << int(Qt::Key_F7);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("close box") << 0;
    }
    void closingWritesNothing()
    {
        QFETCH(int, key);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addTypes(db);
        fixture::addDebtor(db, 2, "A001", "Smith");
        // Leaves both debtors without a ledger account while the chart to open one in exists.
        // Anything that opened accounts on closing would have work to do here, and the two counts
        // below would show it.
        db.execute("UPDATE DEBTORS SET GLACCOUNTID = 0");
        fixture::addDebtorChart(db);
        const int ledgerAccounts = db.scalar("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES").toInt();
        frmDebtorAccount w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* no = w.findChild<QLineEdit*>("txtAccountNo");
        no->setFocus();
        // The key goes to the field that has the focus, as it would for an operator, so the window
        // has to notice it although a child receives it.
        if (key != 0) QTest::keyClick(no, Qt::Key(key));
        else w.close();
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES").toInt(), ledgerAccounts);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS WHERE GLACCOUNTID <> 0").toInt(), 0);
        QVERIFY(env.messages().boxes.isEmpty());
    }

    void windowSavesAndDeletes()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addTypes(db);
        // Class 3 with a period of 30 and no discount or interest. The code differs from 1, the
        // first valid class, so a default could not pass for the class that was chosen.
        saveClass(db, "3", "Retail", "30", "0", "0", 1);
        // The window stamps the account with the user logged in.
        test::editSession([&](Session& edited) { edited.user.id = 9; });
        frmDebtorAccount w;
        w.show();
        auto* no = w.findChild<QLineEdit*>("txtAccountNo");
        no->setText("C100");
        // Setting the text from code does not move the focus, so the lookup is called directly. An
        // id of 0 in the window stands for a number that is not on file yet.
        w.lookUpAccount();
        QCOMPARE(w.findChild<QLineEdit*>("txtAccountID")->text(), QStringLiteral("0"));
        w.findChild<QComboBox*>("cboClass")->setCurrentText("Retail");
        w.lookUpClass();
        QCOMPARE(w.findChild<QLineEdit*>("txtClassCode")->text(), QStringLiteral("3"));
        w.findChild<QLineEdit*>("txtSurname")->setText("Cole");
        w.findChild<QLineEdit*>("txtStreet")->setText("3 Bay Rd");
        w.findChild<QLineEdit*>("txtCreditLimit")->setText("1000");
        // The check also tidies the box: 1000 is accepted and rewritten as 1,000.00, and the save
        // has to read that form back.
        QVERIFY(w.checkBuyingPower());
        QCOMPARE(w.findChild<QLineEdit*>("txtCreditLimit")->text(), QStringLiteral("1,000.00"));
        w.findChild<QComboBox*>("cmbTType")->setCurrentText("US Dollar");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Update Successfull"});
        auto row = db.firstRow("SELECT CLASSCODE, DEFAULTTENDERTYPE, CREDITLIMIT, USERID FROM DEBTORS WHERE ACCOUNTNO = 'C100'");
        QVERIFY(row);
        QCOMPARE(row->value(0).toInt(), 3);
        QCOMPARE(row->value(1).toInt(), int(fixture::Dollar));
        QCOMPARE(row->value(3).toInt(), 9);
        // A successful save empties the number, so the delete below has to enter C100 again.
        QCOMPARE(no->text(), QString());

        // A balance stops the delete, as the account's rows make it (the
        // stored figure, left wrong here, plays no part); without one only
        // the account row goes.
        env.messages().clear();
        fixture::addTxn(db, 2, Clock::today(), fixture::Sale, "250.5", "0", "0");
        no->setText("C100");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"The Account has a balance of \r250.50 "});
        QCOMPARE(env.messages().boxes[0].title, QStringLiteral("Delete debtor"));
        env.messages().clear();
        // Brings the account's rows to 250.5 - 250.5 = 0. The next line sets the stored balance to
        // 250.5 all the same; a delete that went by that column would refuse again.
        fixture::addTxn(db, 2, Clock::today(), fixture::Payment, "0", "250.5", "0");
        db.execute("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = 250.5 WHERE ACCOUNTID = 2");
        // The answer is put in place before the click, because the question comes up, and must be
        // answered, while the click is still being handled.
        env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), (QStringList{"Are you sure you want to delete this Account", "Account Record Deleted"}));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS WHERE ACCOUNTNO = 'C100'").toInt(), 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 2").toInt(), 1);

        // The system account's number is refused in any letter case.
        env.messages().clear();
        no->setText("sys00001");
        // The rest of the form is filled in properly so that the account number is the one thing
        // left to refuse.
        w.findChild<QLineEdit*>("txtSurname")->setText("Cole");
        w.findChild<QLineEdit*>("txtStreet")->setText("3 Bay Rd");
        w.findChild<QLineEdit*>("txtClassCode")->setText("3");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"User not permitted to update this account"});
    }

    // The class the box shows is saved, though the keys never went through
    // the box: a new account, and the next one after a Cancel.
    void theClassShownIsSaved()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addTypes(db);
        saveClass(db, "3", "Retail", "30", "0", "0", 1);
        saveClass(db, "5", "Wholesale", "30", "0", "0", 1);
        frmDebtorAccount w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* classes = w.findChild<QComboBox*>("cboClass");
        // Fills in what a save needs but says nothing of the class, so that the class saved can
        // only come from what the box shows.
        const auto fill = [&](const char* no) {
            w.findChild<QLineEdit*>("txtAccountNo")->setText(no);
            w.findChild<QLineEdit*>("txtSurname")->setText("Cole");
            w.findChild<QLineEdit*>("txtStreet")->setText("3 Bay Rd");
            w.findChild<QLineEdit*>("txtCreditLimit")->setText("100");
        };
        // With nothing chosen the box already shows the first class. The save must store its code,
        // 3, though lookUpClass was not called here.
        QCOMPARE(classes->currentText(), QStringLiteral("Retail"));
        fill("C200");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Update Successfull"});
        QCOMPARE(db.scalar("SELECT CLASSCODE FROM DEBTORS WHERE ACCOUNTNO = 'C200'").toInt(), 3);
        env.messages().clear();
        QTest::mouseClick(w.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        // Changes the box without lookUpClass. A code held over from the first account would store
        // 3 for C201 instead of 5.
        classes->setCurrentText("Wholesale");
        fill("C201");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Update Successfull"});
        QCOMPARE(db.scalar("SELECT CLASSCODE FROM DEBTORS WHERE ACCOUNTNO = 'C201'").toInt(), 5);
    }

    // Covers the three ways back from the chooser: OK brings the account in, the close box leaves
    // the form as it was, and Cancel clears it.
    void searchThroughTheChooser()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addTypes(db);
        fixture::addDebtor(db, 2, "A001", "Smith");
        frmDebtorAccount w;
        w.show();
        auto* no = w.findChild<QLineEdit*>("txtAccountNo");
        auto* surname = w.findChild<QLineEdit*>("txtSurname");
        auto* credit = w.findChild<QLineEdit*>("txtCreditLimit");
        auto& r = WindowRegistry::instance();
        r.registerWindow(kAccountSearch, [] { return new frmAccountSearch; });
        // What the operator does in the chooser once it is open.
        auto inChooser = [this, &r](std::function<void(frmAccountSearch*)> act) {
            // The search does not return until the chooser is done with, so the operator's part is
            // queued first and runs from the event loop once the chooser is up. The action is
            // captured by value because inChooser has returned by then. The mode is checked on
            // each opening.
            QTimer::singleShot(0, this, [&r, act] {
                auto* c = qobject_cast<frmAccountSearch*>(r.loaded(QStringLiteral("frmAccountSearch")));
                QVERIFY(c);
                QCOMPARE(int(c->mode()), int(ChooserMode::DebtorAccount));
                act(c);
            });
        };
        // Opened by the till before: the debtor window's own mode is handed over.
        {
            frmAccountSearch* c = r.window<frmAccountSearch>(QStringLiteral("frmAccountSearch"));
            // Leaves the chooser in the till's mode. The first search must switch it to
            // DebtorAccount, or the mode check in inChooser fails.
            c->takeInput(ChooserMode::Sales);
        }
        inChooser([](frmAccountSearch* c) {
            c->findChild<QLineEdit*>("txtAccountNo")->setText("A001");
            QTest::mouseClick(c->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        w.search();
        QCOMPARE(no->text(), QStringLiteral("A001"));
        QCOMPARE(surname->text(), QStringLiteral("Smith"));
        QCOMPARE(credit->text(), QStringLiteral("1,000.00"));
        inChooser([](frmAccountSearch* c) { c->close(); });  // the title bar's close box writes nothing
        w.search();
        QCOMPARE(surname->text(), QStringLiteral("Smith"));
        inChooser([](frmAccountSearch* c) { QTest::mouseClick(c->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton); });
        w.search();
        QCOMPARE(no->text(), QString());
        QCOMPARE(surname->text(), QString());
        // Cancel puts the credit limit back to 0, not to an empty box, unlike the number and the
        // surname.
        QCOMPARE(credit->text(), QStringLiteral("0"));
    }

    void keysInsideTheMainWindowsWorkArea()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addTypes(db);
        fixture::addDebtor(db, 2, "A001", "Smith");
        QMainWindow main;
        auto* mdi = new QMdiArea(&main);
        main.setCentralWidget(mdi);
        main.resize(900, 700);
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmDebtorAccount"), [] { return new frmDebtorAccount; });
        r.registerWindow(QStringLiteral("frmAccountSearch"), [] { return new frmAccountSearch; });
        // The registry has to know the work area before it shows the window, otherwise the window
        // would not open inside it.
        r.setMdiArea(mdi);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        r.show(QStringLiteral("frmDebtorAccount"));
        auto* w = qobject_cast<frmDebtorAccount*>(r.loaded(QStringLiteral("frmDebtorAccount")));
        QVERIFY(w);
        // For a widget inside another, window() gives the outermost one. Getting the main window
        // here proves that the debtor window is embedded and not a window of its own.
        QCOMPARE(w->window(), &main);
        auto* no = w->findChild<QLineEdit*>("txtAccountNo");
        no->setFocus();
        QApplication::processEvents();
        // Enter moves on as Tab does.
        QTest::keyClick(no, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->findChild<QComboBox*>("cboClass"));
        // F5 opens the chooser, whose account comes back into the window.
        QTimer::singleShot(0, this, [&r] {
            auto* c = r.loaded(QStringLiteral("frmAccountSearch"));
            QVERIFY(c);
            c->findChild<QLineEdit*>("txtAccountNo")->setText("A001");
            // F2 does in the chooser what its OK button does: A001 is handed back and the chooser
            // closes.
            QTest::keyClick(c->findChild<QLineEdit*>("txtAccountNo"), Qt::Key_F2);
        });
        QTest::keyClick(w->findChild<QComboBox*>("cboClass"), Qt::Key_F5);
        QCOMPARE(no->text(), QStringLiteral("A001"));
        QCOMPARE(w->findChild<QLineEdit*>("txtSurname")->text(), QStringLiteral("Smith"));
        // F7 closes the window and its frame; the next opening starts empty.
        QTest::keyClick(no, Qt::Key_F7);
        QApplication::processEvents();
        QVERIFY(!r.loaded(QStringLiteral("frmDebtorAccount")));
        // The frame may go a little later than the window, so the check waits for it instead of
        // looking once.
        QTRY_COMPARE(mdi->subWindowList().size(), 0);
        // The registry is shared between tests, while this work area is destroyed with the main
        // window at the end of this one, so it is detached first.
        r.setMdiArea(nullptr);
    }

    // Inside the main window's work area: Enter moves on, the window's Alt+S
    // saves before the menu bar's Stocktake menu opens, Esc takes the frame along.
    void classWindowInsideTheWorkArea()
    {
        test::TestEnv env(fixture::modules());
        WindowRegistry::instance().registerWindow(QStringLiteral("frmAccountClasses"), [] { return new frmAccountClasses; });
        // Stocktake has S as its menu letter, the same Alt+S that the class window uses for
        // saving.
        test::WorkArea area({QStringLiteral("&Stocktake")});
        QWidget* w = area.open(QStringLiteral("frmAccountClasses"), "txtClassID");
        QVERIFY(w);
        auto* name = w->findChild<QComboBox*>("cboClassName");
        QTest::keyClick(w->findChild<QLineEdit*>("txtClassID"), Qt::Key_Return);
        QWidget* focus = QApplication::focusWidget();
        // An editable combo box gives the focus to the line edit inside it, so either the box or
        // something within it counts as having arrived.
        QVERIFY(focus == name || name->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_S, Qt::AltModifier);
        // The name is still empty, so this message is the proof that Alt+S reached the save; the
        // menu count then shows that the menu bar did not take the key as well.
        QTRY_COMPARE(env.messages().texts(), QStringList{"Enter Account Class Name"});
        QCOMPARE(area.menusOpened, 0);
        QVERIFY(area.closesWith(w, "cmdSave", Qt::Key_Escape));
    }

    // Text that is no number becomes 0, the discount is held at 30, and the interest has no such
    // cap, so 45 stays. Negative values pass unchanged.
    void classTerms_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("interest");
        QTest::addColumn<QString>("discountSaved");
        QTest::addColumn<QString>("interestSaved");
        QTest::newRow("letters") << "abc" << "abc" << "0" << "0";
        QTest::newRow("31 capped") << "31" << "45" << "30" << "45";
        QTest::newRow("30.4 stays") << "30.4" << "1.5" << "30.4" << "1.5";
        // The cap looks at the rounded value but keeps the typed one. 30.5 rounds to the even 30,
        // which is not above 30, so it stays 30.5; 30.6 rounds to 31 and is cut to 30.
        QTest::newRow("30.5 rounds to even 30") << "30.5" << "0" << "30.5" << "0";
        QTest::newRow("30.6 capped") << "30.6" << "0" << "30" << "0";
        QTest::newRow("negative stays") << "-5" << "0" << "-5" << "0";
    }
    void classTerms()
    {
        QFETCH(QString, discount);
        QFETCH(QString, interest);
        QFETCH(QString, discountSaved);
        QFETCH(QString, interestSaved);
        // Both texts are changed in place, so the fetched values are themselves the result.
        normaliseClassTerms(discount, interest);
        QCOMPARE(discount, discountSaved);
        QCOMPARE(interest, interestSaved);
    }

    // A scan, a letter or an over-long number in a class's box (its number,
    // its period, a term beyond a percentage) is refused in the box's
    // words, never taken as 30, stored or answered with a coded error:
    // nothing is written.
    void classEntriesRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("interest");
        QTest::addColumn<QString>("message");
        QTest::newRow("a scan as the discount") << "3" << "30" << "2000000000268" << "2" << "Discount % must not be above 100";
        QTest::newRow("a scan as the interest") << "3" << "30" << "5" << "6001234567890" << "Interest % must not be above 100";
        // These 26 digits do not fit a 64-bit integer. They must still be reported as too large,
        // not as something that is no number.
        QTest::newRow("scans run together as the interest") << "3" << "30" << "5" << "20000000002686001234567890" << "Interest % must not be above 100";
        QTest::newRow("a percentage just past it") << "3" << "30" << "100.01" << "0" << "Discount % must not be above 100";
        QTest::newRow("a scan as the period") << "3" << "2000000000268" << "0" << "0" << "Acc Period must not be above 9,999";
        QTest::newRow("a period just past it") << "3" << "10000" << "0" << "0" << "Acc Period must not be above 9,999";
        // The second character is the letter O, not a zero. Reading only the leading digit would
        // quietly store a period of 3 days.
        QTest::newRow("a letter as the period") << "3" << "3O" << "0" << "0" << "Acc Period must be a whole number";
        QTest::newRow("a period of part days") << "3" << "30.5" << "0" << "0" << "Acc Period must be a whole number";
        QTest::newRow("a scan as the class") << "6001234567890" << "30" << "0" << "0" << "Class ID must not be above 999,999,999";
        QTest::newRow("an over-long class") << "99999999999999999999999" << "30" << "0" << "0" << "Class ID must not be above 999,999,999";
        QTest::newRow("a letter as the class") << "x" << "30" << "0" << "0" << "Class ID must be a whole number";
        QTest::newRow("no class") << "" << "30" << "0" << "0" << "Class ID must be a whole number";
    }
    void classEntriesRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, period);
        QFETCH(QString, discount);
        QFETCH(QString, interest);
        QFETCH(QString, message);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        // The check is asked directly first and then through saveClass. The single message counted
        // afterwards shows that the check itself only returns its words and that the save is what
        // displays them.
        const auto refused = classEntryRefusal(code, period, discount, interest);
        QVERIFY(refused);
        QCOMPARE(refused->text, message);
        QVERIFY(!saveClass(db, code, "Retail", period, discount, interest, 1));
        QCOMPARE(env.messages().texts(), QStringList{message});
        QCOMPARE(env.messages().titles(), QStringList{"Classes Error"});
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_CLASSES").toInt(), 0);
        // At the limits, and with no period, all is taken.
        QVERIFY(!classEntryRefusal("999999999", "9999", "100", "0.5"));
        QVERIFY(!classEntryRefusal("3", "", "0", "0"));
    }

    void classWindow()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        // Add takes the number 5 from this counter and moves it on to 6 at once, before anything
        // is saved. The button is then disabled, so a second click cannot use up another number.
        db.execute("UPDATE CONTROLS SET NEXTACCCLASSNO = 5");
        frmAccountClasses w;
        w.show();
        auto* id = w.findChild<QLineEdit*>("txtClassID");
        auto* name = w.findChild<QComboBox*>("cboClassName");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdAdd"), Qt::LeftButton);
        QCOMPARE(id->text(), QStringLiteral("5"));
        QVERIFY(!w.findChild<QPushButton*>("cmdAdd")->isEnabled());
        QCOMPARE(Counters::peek(db, "NEXTACCCLASSNO"), 6);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(env.messages().texts(), QStringList{"Enter Account Class Name"});
        // The name is cut to 20 characters: "Wholesale" and "customers" with a blank after each
        // make exactly 20, so the stored name ends in a blank and the lookup below has to type it.
        name->setCurrentText("Wholesale customers abroad");  // 26 characters
        w.findChild<QLineEdit*>("txtAccPeriodDays")->setText("30");
        // The save normalises the terms first: a discount of 31 is stored as 30 and an interest of
        // x as 0.
        w.findChild<QLineEdit*>("txtDiscount")->setText("31");
        w.findChild<QLineEdit*>("txtInterest")->setText("x");
        QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        auto row = db.firstRow("SELECT CLASSNAME, ACCOUNTPERIODDAYS, DISCOUNTPERCENT, INTERESTPERCENT FROM DEBTOR_CLASSES "
                               "WHERE CLASSCODE = 5");
        QCOMPARE(row->value(0).toString(), QStringLiteral("Wholesale customers "));
        QCOMPARE(row->value(1).toInt(), 30);
        QCOMPARE(Money::fromVariant(row->value(2)), fixture::m("30"));
        QCOMPARE(Money::fromVariant(row->value(3)), fixture::m("0"));
        QCOMPARE(id->text(), QString());  // cleared as Cancel does
        QCOMPARE(w.findChild<QLineEdit*>("txtDiscount")->text(), QStringLiteral("30"));  // kept for the next class

        // Found by name, as typed and in any letter case.
        name->setCurrentText("WHOLESALE CUSTOMERS ");
        w.lookUpByName();
        QCOMPARE(id->text(), QStringLiteral("5"));
        QCOMPARE(w.findChild<QLineEdit*>("txtAccPeriodDays")->text(), QStringLiteral("30"));

        env.messages().clear();
        env.messages().answer(MsgAnswer::No);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_CLASSES").toInt(), 1);
        // The number is entered again before each further delete, so the test does not depend on
        // what the click before left in the box.
        id->setText("5");
        env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_CLASSES").toInt(), 0);
        id->setText("5");
        env.messages().clear();
        env.messages().answer(MsgAnswer::Yes);
        QTest::mouseClick(w.findChild<QPushButton*>("cmdDelete"), Qt::LeftButton);
        // The question comes before the search for the class, so the operator is asked even about
        // a class that is already gone.
        QCOMPARE(env.messages().texts(), (QStringList{"Are you sure you want to delete this account class", "Account Class Not Found"}));

        // An empty number, or a period that is no number, is refused by the
        // save in words, the box's text selected; nothing is written.
        for (const auto& [code, period, said, box] : std::initializer_list<std::tuple<QString, QString, QString, QString>>{
                 {"", "30", "Class ID must be a whole number", "txtClassID"},
                 {"5", "3O", "Acc Period must be a whole number", "txtAccPeriodDays"}}) {
            env.messages().clear();
            id->setText(code);
            w.findChild<QLineEdit*>("txtAccPeriodDays")->setText(period);
            name->setCurrentText("Staff");
            QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
            QCOMPARE(env.messages().texts(), QStringList{said});
            QCOMPARE(env.messages().titles(), QStringList{"Classes Error"});
            // The window's own focusWidget is used because it names the child with the focus even
            // when the window is not the active one.
            QCOMPARE(w.focusWidget(), w.findChild<QLineEdit*>(box));
            // With the empty number both sides are empty, so it is the period 3O that shows the
            // text being selected, ready to be typed over.
            QCOMPARE(w.focusWidget()->property("selectedText").toString(), w.findChild<QLineEdit*>(box)->text());
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_CLASSES").toInt(), 0);
        }
    }

    // Hostile or overlong typed text never reaches the table: the save says
    // which field, on SQLite (which would keep it) as on PostgreSQL (which
    // would refuse it with a server error).
    void typedTextIsChecked_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("problem");
        // Each problem text is the start of the error expected, and an empty one means that the
        // save must succeed. The limits are inclusive: 21 characters are refused here, while the
        // last row has 20 and is stored.
        QTest::newRow("surname too long") << "C1" << QString(21, 'x') << "" << "Surname is too long: at most 20 characters (21 typed)";
        QTest::newRow("number too long") << "C12345678" << "Cole" << "" << "Account Number is too long: at most 8 characters (9 typed)";
        // The zero character is added as a QChar because a C string literal would end at it,
        // leaving just "Co" to be tested.
        QTest::newRow("NUL in the surname") << "C1" << QString("Co") + QChar(0) + "le" << "" << "Surname holds a control character";
        QTest::newRow("line break in the e-mail") << "C1" << "Cole" << "a@b.c\r\nBcc: x@y.z" << "E-mail holds a control character";
        QTest::newRow("longest surname") << "C1" << QString(20, 'x') << "" << "";
    }
    void typedTextIsChecked()
    {
        QFETCH(QString, number);
        QFETCH(QString, surname);
        QFETCH(QString, email);
        QFETCH(QString, problem);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addDebtorChart(db);
        auto r = record(number, surname);
        r.email = email;
        try {
            saveDebtor(db, readDebtorLedgerSetup(db), r, 1);
            // Reached only when the save did not throw, so a row that expected a problem fails
            // here. A refused save goes to the catch below instead, where the count of 1 shows
            // that just the system account is on file.
            QVERIFY2(problem.isEmpty(), "saved");
            QCOMPARE(db.scalar("SELECT SURNAME FROM DEBTORS WHERE ACCOUNTID = 2").toString(), surname);
        } catch (const AppError& e) {
            QVERIFY2(!problem.isEmpty() && e.description().startsWith(problem), qPrintable(e.text()));
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS").toInt(), 1);
        }
    }
};

}  // namespace tst_debtoraccounts

// The class uses Q_OBJECT inside a source file, so the code that moc generates for it has to be
// included at the end of this same file, after the class is complete.
QM_TEST_MAIN(tst_debtoraccounts::TstDebtorAccounts)
#include "tst_debtoraccounts.moc"
