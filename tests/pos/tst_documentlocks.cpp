// Documents of several tills on the same rows: every writer takes its rows in
// one order, so a sale, an account payment and a return never wait on each
// other in a circle. Forced: a third session holds a row the first document
// needs until both documents wait, in the order that used to deadlock; then
// eight tills writing a mix of documents freely. And a script's shortfall
// that two tills sell at once is taken once.
#include "core/documentwrite.h"
#include "jobs.h"
#include "returnfixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_documentlocks {

using namespace qm;
namespace shop = qm::test::shop;
namespace rt = qm::test::returns;

Money mv(const QVariant& v) { return Money::fromVariant(v); }

using Tills = std::vector<std::unique_ptr<test::JobHelper>>;

struct Env {
    std::unique_ptr<test::TestEnv> env;
    Env()
    {
        test::resetTestSession();
        env = std::make_unique<test::TestEnv>(rt::modules(), rt::seeded());
        shop::tillGlobals();
    }
    DbConnection& db() const { return env->db(); }
    Tills tills(int n) const
    {
        Tills t;
        for (int i = 0; i < n; ++i) t.push_back(test::startWorkerJobs(*env, QStringLiteral(QM_DOCUMENTS_WORKER)));
        return t;
    }
    Money balance() const
    {
        return mv(db().scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId}));
    }
    // Deadlocks the server broke in this database so far (the sessions that
    // broke them have ended and reported).
    qint64 deadlocks() const
    {
        db().exec(QStringLiteral("SELECT pg_stat_clear_snapshot()")).finish();
        return db().scalar(QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()")).toLongLong();
    }
};

// A job's answer: it ran, saved its documents and wrote none of them again.
void checkSaved(test::JobHelper& till, int documents = 1)
{
    const test::JobHelper::Done done = till.finish();
    QVERIFY2(done.code == 0, qPrintable(done.output));
    QCOMPARE(done.output.count(QLatin1String("saved ")), documents);
    QVERIFY2(done.output.contains(QLatin1String("retries 0\n")), qPrintable(done.output));
}

class tst_DocumentLocks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An account sale has taken its stock and waits for the debtor's
    // balance; an account payment of the same debtor comes next. The payment
    // used to take the counters first and then wait for the balance, while
    // the sale waited for the counters: a deadlock, one of them lost.
    void accountSaleAndPayment()
    {
        if (!test::onPostgres()) QSKIP("Row locks between tills are a branch server's case (PostgreSQL)");
        Env e;
        test::LockHolder holder(*e.env);
        holder.db->execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = CURRENT_BALANCE WHERE ACCOUNTID = ?"), {shop::kDebtorId});
        Tills t = e.tills(2);
        t[0]->send({"sale", "1", "101", "5", "1"});
        QVERIFY(test::waitForLockWaiters(e.db(), 1));
        t[1]->send({"pay", "2"});
        QVERIFY(test::waitForLockWaiters(e.db(), 2));
        holder.release();
        checkSaved(*t[0]);
        checkSaved(*t[1]);
        // 500 + 5 lines of 10.00 .. 14.00 - 10.00 paid.
        QCOMPARE(e.balance(), Money(550));
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS")).toInt(), 2);
    }

    // A sale holds the stock of product 101 and waits for 103; a return of
    // product 101 comes next. The return used to take the counters first
    // and then wait for 101, while the sale waited for the counters.
    void saleAndReturn()
    {
        if (!test::onPostgres()) QSKIP("Row locks between tills are a branch server's case (PostgreSQL)");
        Env e;
        const qint64 sold = rt::sell(e.db(), shop::basket(5));
        test::LockHolder holder(*e.env);
        holder.db->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = 103"));
        Tills t = e.tills(2);
        t[0]->send({"sale", "1", "101", "5", "0"});
        QVERIFY(test::waitForLockWaiters(e.db(), 1));
        t[1]->send({"return", "2", QString::number(sold), "101", "10.00"});
        QVERIFY(test::waitForLockWaiters(e.db(), 2));
        holder.release();
        checkSaved(*t[0]);
        checkSaved(*t[1]);
        // Two sales of one unit each, one unit back.
        QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 101"))), Money(shop::kStartStock - 1));
        QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 103"))), Money(shop::kStartStock - 2));
    }

    // Eight tills selling (every other sale on the debtor's account), with
    // an account payment every 10th document and a return every 20th: every
    // document is saved at the first try, stock and the debtor's balance add
    // up, and the server broke no deadlock.
    void eightTillsFreeRunning()
    {
        if (!test::onPostgres()) QSKIP("Several tills at once are a branch server's case (PostgreSQL)");
        Env e;
        const qint64 deadlocksBefore = e.deadlocks();
        constexpr int kTills = 8, kDocuments = 40;
        {
            Tills t = e.tills(kTills);
            QList<QStringList> jobs;
            for (int i = 0; i < kTills; ++i) jobs << QStringList{"mix", QString::number(i + 1), QString::number(kDocuments)};
            test::sendRound(t, jobs, 0);
            for (auto& till : t) {
                checkSaved(*till, kDocuments);
                if (QTest::currentTestFailed()) return;
            }
        }  // the tills end, and their sessions report to the server's statistics
        QCOMPARE(e.deadlocks(), deadlocksBefore);
        DbConnection& db = e.db();
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS")).toInt(), kTills * kDocuments);
        // Stock = start - units sold + units returned, product by product.
        QSqlQuery q = db.exec(QStringLiteral(
            "SELECT S.PRODUCTCODE, S.QUANTITY, COALESCE((SELECT SUM(CASE WHEN T.TRANTYPE = ? THEN -T.QUANTITY ELSE T.QUANTITY END) "
            "FROM TRANSACTIONS T WHERE T.PRODUCTCODE = S.PRODUCTCODE), 0) FROM STOCKMAST S WHERE S.PRODUCTCODE > 10"),
                              {int(rt::PosReturn)});
        while (q.next()) QCOMPARE(mv(q.value(1)) + mv(q.value(2)), Money(shop::kStartStock));
        // The balance = 500 + account sales - payments.
        const Money sales = mv(db.scalar(QStringLiteral("SELECT COALESCE(SUM(LINETOTAL - DISCOUNTAMOUNT), 0) FROM TRANSACTIONS "
                                                        "WHERE ACCOUNTID = ? AND PRODUCTCODE > 10 AND TRANTYPE = ?"),
                                         {shop::kDebtorId, int(shop::AccountSale)}));
        const Money paid = mv(db.scalar(QStringLiteral("SELECT COALESCE(SUM(ACC_PAYMENT), 0) FROM TRANSACTIONS WHERE ACCOUNTID = ? AND PRODUCTCODE = 2"),
                                        {shop::kDebtorId}));
        QCOMPARE(e.balance(), Money(500) + sales - paid);
    }

    // Two tills each hold the shortfall of script 5 in a sale (the register
    // was reset meanwhile) and save at once, while a third session holds the
    // script's lines: the first takes the 30.00, the second is refused with
    // the script's number and writes nothing.
    void scriptShortfallSoldAtTwoTills()
    {
        if (!test::onPostgres()) QSKIP("Row locks between tills are a branch server's case (PostgreSQL)");
        Env e;
        e.db().execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, SELLINGPRICE, SHORTFALL, POS_AMOUNTPAID, POS_MEDAIDPAID) "
                                      "VALUES (5, 1, 100, 30, 0, 0)"));
        test::LockHolder holder(*e.env);
        holder.db->execute(QStringLiteral("UPDATE SCRIPT SET POS_AMOUNTPAID = POS_AMOUNTPAID WHERE SCRIPTNO = 5"));
        Tills t = e.tills(2);
        test::sendRound(t, {{"script", "1", "5"}, {"script", "2", "5"}}, 0);
        QVERIFY(test::waitForLockWaiters(e.db(), 2));
        holder.release();
        QStringList outputs;
        for (auto& till : t) {
            const test::JobHelper::Done done = till->finish();
            QVERIFY2(done.code == 0, qPrintable(done.output));
            outputs << done.output.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 0, 0);
            if (done.output.startsWith(QLatin1String("refused")))
                QCOMPARE(done.output, QStringLiteral("refused Script No 5 has already been paid. The sale has not been saved.\nretries 0\n"));
        }
        std::sort(outputs.begin(), outputs.end());
        QCOMPARE(outputs, (QStringList{"refused", "saved"}));
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS")).toInt(), 1);
        QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT POS_AMOUNTPAID FROM SCRIPT WHERE SCRIPTNO = 5"))), Money(30));
    }

    // A deadlock the server broke (rows locked by another program in the
    // other order) is invisible to the cashier: the document is written
    // again from the start and saved once.
    void brokenDeadlockWrittenAgain()
    {
        if (!test::onPostgres()) QSKIP("Deadlocks are a branch server's case (PostgreSQL)");
        Env e;
        // The other session locks the counters, then the debtor's balance,
        // while the sale holds the balance and waits for the counters; it
        // waits longer before it looks for a deadlock, so the server breaks
        // it on the till's side.
        test::LockHolder holder(*e.env);
        holder.db->execute(QStringLiteral("SET deadlock_timeout = '60s'"));
        holder.db->execute(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID"));
        Tills t = e.tills(1);
        t[0]->send({"sale", "1", "101", "3", "1"});
        QVERIFY(test::waitForLockWaiters(e.db(), 1));
        holder.db->execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = CURRENT_BALANCE WHERE ACCOUNTID = ?"), {shop::kDebtorId});
        holder.release();
        const test::JobHelper::Done done = t[0]->finish();
        QVERIFY2(done.code == 0, qPrintable(done.output));
        QCOMPARE(done.output.section(QLatin1Char(' '), 0, 0), QStringLiteral("saved"));
        QVERIFY2(done.output.endsWith(QLatin1String("retries 1\n")), qPrintable(done.output));
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS")).toInt(), 1);
        QCOMPARE(e.balance(), Money(500 + 10 + 11 + 12));
    }
};

}  // namespace tst_documentlocks

QM_TEST_MAIN(tst_documentlocks::tst_DocumentLocks)

#include "tst_documentlocks.moc"
