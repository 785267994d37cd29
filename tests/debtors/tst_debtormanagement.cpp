// Debtor management: account look-ups with the system-account guard, the
// statement, and moving and deleting transactions with their balances and log.
#include "debtors/debtormanagement.h"
#include "messagingfixture.h"
#include "testsupport.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace tst_debtormanagement {

using namespace qm;
using namespace qm::debtors;

class TstDebtorManagement : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        env = std::make_unique<test::TestEnv>(dm::modules());
        DbConnection& db = env->db();
        dm::addTypes(db);
        dm::addProduct(db, 2, "PAYMENT");
        dm::addProduct(db, 12, "Aspirin");
        dm::setBranch("Branch");
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 3, 31)});
        dm::addDebtor(db, 7, "A007", "Smith", "500");
        dm::addDebtor(db, 8, "A008", "Smythe", "100");
        dm::addDebtor(db, 9, "A9%", "Jones", "0");
    }
    void cleanup() { env.reset(); }

    void sourceLookupGuardsSystemAccounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("accountId");
        QTest::newRow("ordinary") << "a007" << false << int(SourceLookup::Found) << 7;
        QTest::newRow("system refused") << "sys00001" << false << int(SourceLookup::AccessDenied) << 0;
        QTest::newRow("system for admin") << "SYS00001" << true << int(SourceLookup::Found) << 1;
        QTest::newRow("wildcard is not a pattern") << "%" << false << int(SourceLookup::NotFound) << 0;
        QTest::newRow("wildcard prefix") << "_YS00001" << false << int(SourceLookup::NotFound) << 0;
        QTest::newRow("percent in a real number") << "A9%" << false << int(SourceLookup::Found) << 9;
        QTest::newRow("unknown") << "B123" << false << int(SourceLookup::NotFound) << 0;
    }
    void sourceLookupGuardsSystemAccounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, admin);
        QFETCH(int, outcome);
        QFETCH(int, accountId);
        std::optional<ManagedAccount> a;
        QCOMPARE(int(findSourceAccount(env->db(), typed, admin, a)), outcome);
        QCOMPARE(a ? a->accountId : 0, accountId);
    }

    void targetAndListsLeaveSystemAccountsOut()
    {
        DbConnection& db = env->db();
        QVERIFY(!findOrdinaryAccount(db, "SYS00001"));
        QVERIFY(!findOrdinaryAccount(db, "A00_"));
        QCOMPARE(findOrdinaryAccount(db, "a008")->accountId, 8);
        const auto list = listBySurname(db, "SM");
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].accountNo, QString("A007"));
        QVERIFY(listBySurname(db, "SYS").isEmpty());
        QVERIFY(listBySurname(db, "%").isEmpty());
        QCOMPARE(firstBySurname(db, "smy")->accountId, 8);
    }

    void statementBalancesAndLines()
    {
        DbConnection& db = env->db();
        db.execute("UPDATE DEBTOR_BALS SET OPENING_BALANCE = 50, BASECURRENCYRATE = 1 WHERE ACCOUNTID = 7");
        using dm::Txn;
        dm::addTxn(db, Txn{7, QDate(2024, 3, 30), dm::Sale, 1, 12, "999"});                   // before the ageing day
        dm::addTxn(db, Txn{7, QDate(2024, 4, 2), dm::Sale, 2, 12, "100", "0", "10", "1", "0", "1"});
        dm::addTxn(db, Txn{7, QDate(2024, 4, 3), dm::Payment, 3, 2, "0", "30", "5"});
        dm::addTxn(db, Txn{7, QDate(2024, 4, 4), dm::Interest, 4, 2, "7"});
        dm::addTxn(db, Txn{7, QDate(2024, 4, 5), dm::Sale, 5, 77, "20"});                     // no such product: counted, not listed
        const AccountStatement st = LoadAccountTransactions(db, 7);
        QCOMPARE(st.opening, dm::m("50"));
        QCOMPARE(st.closing, dm::m("130"));  // 50 + 90 - 30 + 20
        QCOMPARE(st.lines.size(), 3);
        QCOMPARE(st.lines[0].transNo, qint64(2));
        QCOMPARE(st.lines[0].invoice, dm::m("100"));
        QCOMPARE(st.lines[0].receipt, dm::m("10"));
        QCOMPARE(st.lines[0].packSize, QString("1"));
        QCOMPARE(st.lines[1].receipt, dm::m("35"));
        QVERIFY(st.lines[1].packSize.isEmpty());

        db.execute("DELETE FROM DEBTOR_BALS WHERE ACCOUNTID = 7");
        const AccountStatement none = LoadAccountTransactions(db, 7);
        QCOMPARE(none.opening, Money());
        QCOMPARE(none.closing, Money());
        QVERIFY(none.lines.isEmpty());
    }

    // The delivered interest charge raises the statement's closing balance
    // and the debtor discount lowers it; both are listed by their system
    // products' names.
    void interestAndDiscountCount()
    {
        DbConnection& db = env->db();
        db.execute("UPDATE DEBTOR_BALS SET OPENING_BALANCE = 50, BASECURRENCYRATE = 1 WHERE ACCOUNTID = 7");
        dm::addProduct(db, 1, "Interest Charge");
        dm::addProduct(db, 4, "Debtor Discount");
        using dm::Txn;
        dm::addTxn(db, Txn{7, QDate(2024, 4, 4), dm::InterestCharge, 4, 1, "7.25"});
        dm::addTxn(db, Txn{7, QDate(2024, 4, 5), dm::DebtorDiscount, 5, 4, "0", "2.5"});
        const AccountStatement st = LoadAccountTransactions(db, 7);
        QCOMPARE(st.closing, dm::m("54.75"));
        QCOMPARE(st.lines.size(), 2);
        QCOMPARE(st.lines[0].description, QString("Interest Charge"));
        QCOMPARE(st.lines[0].invoice, dm::m("7.25"));
        QCOMPARE(st.lines[1].description, QString("Debtor Discount"));
        QCOMPARE(st.lines[1].receipt, dm::m("2.5"));
    }

    // A move takes what the rows add to the balance, each by its type's
    // category: a sale its total less payment and discount, a payment, a
    // credit or a return less its payment, an adjustment nothing.
    void moveAdjustsBothBalancesAndLogs_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QString>("amount");
        QTest::newRow("sale rows") << QList<int>{dm::Sale, dm::Sale} << "176";  // 2 x (99 - 8 - 3)
        QTest::newRow("payment and journal") << QList<int>{dm::Payment, dm::CreditJournal} << "-16";
        QTest::newRow("an adjustment and a return") << QList<int>{dm::Interest, dm::Return} << "-8";
        QTest::newRow("mixed") << QList<int>{dm::Sale, dm::Payment} << "80";
    }
    void moveAdjustsBothBalancesAndLogs()
    {
        QFETCH(QList<int>, types);
        QFETCH(QString, amount);
        DbConnection& db = env->db();
        // Row i: a total of 99, payment 8, discount 3 (its quantity i+1 x price 5 plays no part).
        for (int i = 0; i < types.size(); ++i)
            dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 2), types[i], 4711, 12, "99", "8", "3", QString::number(2 * (i + 1)), "5"});
        dm::addTxn(db, dm::Txn{8, QDate(2024, 4, 2), dm::Sale, 4711, 12, "1", "0", "0", "1", "1"});  // same number, other account
        const auto auth = authoriseMove(db, 4711, 7);
        QVERIFY(auth);
        QCOMPARE(auth->rowCount, int(types.size()));
        const CorrectionResult r = moveTransaction(db, *auth, 9);
        const Money expected = *Money::parse(amount);
        QCOMPARE(r.amount, expected);
        QCOMPARE(dm::balanceOf(db, 7), dm::m("500") - expected);
        QCOMPARE(dm::balanceOf(db, 9), expected);
        QCOMPARE(dm::balanceOf(db, 8), dm::m("100"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 4711 AND ACCOUNTID = 9").toInt(), int(types.size()));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 4711 AND ACCOUNTID = 8").toInt(), 1);
        const auto log = db.firstRow("SELECT OLDACCOUNTID, NEWACCOUNTID, TRANSNO, USERID, TIMETRANS, TTIME FROM DEBT_LOG");
        QVERIFY(log);
        QCOMPARE(log->value(0).toInt(), 7);
        QCOMPARE(log->value(1).toInt(), 9);
        QCOMPARE(log->value(2).toInt(), 4711);
        QCOMPARE(log->value(3).toInt(), 5);
        QVERIFY(!log->value(4).isNull());
        QVERIFY(log->value(5).isNull());
    }

    void authorisedMoveIsFrozen()
    {
        DbConnection& db = env->db();
        dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 2), dm::Sale, 50, 12, "10", "0", "0", "1", "10"});
        const auto auth = authoriseMove(db, 50, 7);
        QVERIFY(auth);
        QVERIFY(!authoriseMove(db, 51, 7));
        // A row joins the transaction after the authorisation: the move is refused whole.
        dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 2), dm::Sale, 50, 12, "10", "0", "0", "1", "10"});
        QVERIFY_THROWS_EXCEPTION(AppError, moveTransaction(db, *auth, 8));
        // To itself or to the system account: refused.
        const auto again = authoriseMove(db, 50, 7);
        QVERIFY_THROWS_EXCEPTION(AppError, moveTransaction(db, *again, 7));
        QVERIFY_THROWS_EXCEPTION(AppError, moveTransaction(db, *again, 1));
        // Bound to a target: another target is refused.
        AuthorisedMove bound = *again;
        bound.targetId = 9;
        QVERIFY_THROWS_EXCEPTION(AppError, moveTransaction(db, bound, 8));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBT_LOG").toInt(), 0);
        QCOMPARE(dm::balanceOf(db, 7), dm::m("500"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = 7").toInt(), 2);
    }

    void moveRollsBackWhenTheTargetBalanceFails()
    {
        DbConnection& db = env->db();
        dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 2), dm::Sale, 60, 12, "10", "0", "0", "2", "10"});
        refuseBalanceUpdatesOf(8);
        const auto auth = authoriseMove(db, 60, 7);
        QVERIFY_THROWS_EXCEPTION(AppError, moveTransaction(db, *auth, 8));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBT_LOG").toInt(), 0);
        QCOMPARE(db.scalar("SELECT ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = 60").toInt(), 7);
        QCOMPARE(dm::balanceOf(db, 7), dm::m("500"));
    }

    // A deletion is a move to the system account: what the rows add to the
    // balance comes off the source's and onto the system account's.
    void deleteMovesToTheSystemAccount()
    {
        DbConnection& db = env->db();
        dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 2), dm::Sale, 70, 12, "10", "5", "0", "1", "10"});
        dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 2), dm::Sale, 70, 12, "20", "8", "0", "2", "10"});
        const Money systemBefore = dm::balanceOf(db, 1);
        const CorrectionResult r = deleteTransaction(db, 70, 7);
        QCOMPARE(r.rows, 2);
        QCOMPARE(r.amount, dm::m("17"));  // 10 - 5 + 20 - 8
        QCOMPARE(dm::balanceOf(db, 7), dm::m("483"));
        QCOMPARE(dm::balanceOf(db, 1), systemBefore + dm::m("17"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 70 AND ACCOUNTID = 1").toInt(), 2);
        const auto log = db.firstRow("SELECT OLDACCOUNTID, NEWACCOUNTID, TRANSNO, USERID, TTIME FROM DEBT_LOG");
        QVERIFY(log);
        QCOMPARE(log->value(0).toInt(), 7);
        QCOMPARE(log->value(1).toInt(), 1);
        QCOMPARE(log->value(2).toInt(), 70);
        QVERIFY(!log->value(4).isNull());
        // A number with no rows on the account writes nothing.
        QCOMPARE(deleteTransaction(db, 70, 7).rows, 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBT_LOG").toInt(), 1);
    }

    void deleteRollsBackWhenTheBalanceFails()
    {
        DbConnection& db = env->db();
        dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 2), dm::Sale, 80, 12, "10", "5", "0", "1", "10"});
        refuseBalanceUpdatesOf(7);
        QVERIFY_THROWS_EXCEPTION(AppError, deleteTransaction(db, 80, 7));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBT_LOG").toInt(), 0);
        QCOMPARE(db.scalar("SELECT ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = 80").toInt(), 7);
    }

    // A correction leaves the transaction's date as it was, so it changes
    // balances only in the open debtors period. Dated on or before the last
    // ageing day (31 March, or 30 April once a year-end closed that day
    // after the move was authorised or the statement read), it is refused
    // in the till's words and nothing is written: no log, its rows on the
    // source, no balance changed and none made for a target without one.
    // Dated in the open period it is moved to that target and back again,
    // or deleted.
    void correctionsOnlyInTheOpenPeriod_data()
    {
        QTest::addColumn<QString>("correction");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("closedThrough");
        QTest::addColumn<bool>("refused");
        const QDate ageing(2024, 3, 31);
        QTest::newRow("move, the first open day") << "move" << QDate(2024, 4, 1) << ageing << false;
        QTest::newRow("move, on the last ageing day") << "move" << ageing << ageing << true;
        QTest::newRow("move, a year before") << "move" << QDate(2023, 3, 31) << ageing << true;
        QTest::newRow("move, its day closed after the authorisation") << "move" << QDate(2024, 4, 2) << QDate(2024, 4, 30) << true;
        QTest::newRow("delete, the first open day") << "delete" << QDate(2024, 4, 1) << ageing << false;
        QTest::newRow("delete, on the last ageing day") << "delete" << ageing << ageing << true;
        QTest::newRow("delete, its day closed since the statement") << "delete" << QDate(2024, 4, 2) << QDate(2024, 4, 30) << true;
    }
    void correctionsOnlyInTheOpenPeriod()
    {
        QFETCH(QString, correction);
        QFETCH(QDate, day);
        QFETCH(QDate, closedThrough);
        QFETCH(bool, refused);
        DbConnection& db = env->db();
        dm::addDebtor(db, 10, "A010", "Brown", "0", QString(), QString(), false);
        // One transaction: a sale of 2 x 5.00 and a payment of 3.00.
        dm::addTxn(db, dm::Txn{7, day, dm::Sale, 90, 12, "10", "0", "0", "2", "5", 1});
        dm::addTxn(db, dm::Txn{7, day, dm::Payment, 90, 2, "0", "3"});
        const auto auth = authoriseMove(db, 90, 7);
        QVERIFY(auth);
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {closedThrough});
        const QStringList before = state();
        const CorrectionResult r = correction == "move" ? moveTransaction(db, *auth, 10) : deleteTransaction(db, 90, 7);
        if (refused) {
            QVERIFY(r.refused);
            QCOMPARE(r.refused->text, QString("Invalid Transaction Date. Your Date Does Not Fall Into The Current Debtors Period"));
            QCOMPARE(r.refused->title, QString("Debtors Error"));
            QCOMPARE(r.refused->icon, MsgIcon::Stop);
            QCOMPARE(state(), before);
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 10").toInt(), 0);
            return;
        }
        QVERIFY(!r.refused);
        if (correction == "delete") {
            QCOMPARE(r.amount, dm::m("7"));  // the sale's 10.00 less the payment's 3.00
            QCOMPARE(dm::balanceOf(db, 7), dm::m("493"));
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 90 AND ACCOUNTID = 1").toInt(), 2);
            return;
        }
        QCOMPARE(r.amount, dm::m("7"));
        QCOMPARE(dm::balanceOf(db, 7), dm::m("493"));
        QCOMPARE(dm::balanceOf(db, 10), dm::m("7"));
        // And back from that account: both balances as they were.
        const auto back = authoriseMove(db, 90, 10);
        QVERIFY(back);
        const CorrectionResult again = moveTransaction(db, *back, 7);
        QVERIFY(!again.refused);
        QCOMPARE(again.amount, dm::m("7"));
        QCOMPARE(dm::balanceOf(db, 7), dm::m("500"));
        QCOMPARE(dm::balanceOf(db, 10), Money());
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 90 AND ACCOUNTID = 7").toInt(), 2);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBT_LOG").toInt(), 2);
    }

private:
    // What a correction writes: the rows' accounts, the balances and the log.
    QStringList state()
    {
        QStringList out;
        for (const char* sql : {"SELECT TRANSNO, TRANTYPE, ACCOUNTID FROM TRANSACTIONS ORDER BY TRANSNO, TRANTYPE, ACCOUNTID",
                                "SELECT ACCOUNTID, CURRENT_BALANCE FROM DEBTOR_BALS ORDER BY ACCOUNTID", "SELECT COUNT(*) FROM DEBT_LOG"}) {
            QSqlQuery q = env->db().exec(QString::fromLatin1(sql));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
                out << cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    // Any update of this account's balance row fails (a trigger), so that a
    // correction breaks after its first writes.
    void refuseBalanceUpdatesOf(int account)
    {
        DbConnection& db = env->db();
        if (test::onPostgres()) {
            db.execute(QStringLiteral("CREATE FUNCTION refuse_bal() RETURNS trigger AS $$ BEGIN IF NEW.ACCOUNTID = %1 THEN "
                                      "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql").arg(account));
            db.execute("CREATE TRIGGER refuse_bal BEFORE UPDATE ON DEBTOR_BALS FOR EACH ROW EXECUTE FUNCTION refuse_bal()");
        } else {
            db.execute(QStringLiteral("CREATE TRIGGER refuse_bal BEFORE UPDATE ON DEBTOR_BALS WHEN NEW.ACCOUNTID = %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(account));
        }
    }

    std::unique_ptr<test::TestEnv> env;
};

}  // namespace tst_debtormanagement

QM_TEST_GUILESS_MAIN(tst_debtormanagement::TstDebtorManagement)
#include "tst_debtormanagement.moc"
