// Purchase returns from several workstations at once. A return and a till
// sale of one stock line wait behind another session's lock on it and both
// count; two returns of 15 from 20 units under the negative-stock rule wait
// on the same lock and only one of them is saved; then eight workstations
// return freely while a till sells from the same lines: every unit is
// counted once, no number is given twice, the journals balance and the
// supplier, without a ledger account of its own at first, gets one.
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "jobs.h"
#include "returnfixture.h"
#include "testmain.h"

#include <QSet>
#include <QSqlQuery>
#include <QtTest>

namespace tst_purchasereturnraces {

using namespace qm;
using namespace returnfixture;

std::unique_ptr<test::JobHelper> returnWorker(test::TestEnv& env)
{
    return test::startWorkerJobs(env, QStringLiteral(QM_PURCHASERETURN_WORKER));
}

test::JobHelper::Done returnAnswer(test::JobHelper& t)
{
    test::JobHelper::Done d = t.finish();
    if (d.code != 0) qWarning("worker: %s", qPrintable(d.output));
    return d;
}

Quantity returnStockOf(DbConnection& db, int code, int pack, int warehouse)
{
    return Quantity::fromVariant(
        db.scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?", {code, pack, warehouse}));
}

class TstPurchaseReturnRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A return of 6 and a sale of 3 held back by a lock on the line: 11 of
    // 20 left (a lost update would leave 14 or 17).
    void returnAndSaleOnOneLockedLine()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        auto a = returnWorker(env);
        auto b = returnWorker(env);
        {
            test::LockHolder h(env);
            h.db->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = ? AND WAREHOUSEID = 1"), {kProduct});
            a->send({"return", "0", QString::number(kProduct), "12", "1", "6"});
            b->send({"sell", QString::number(kProduct), "12", "3"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
            const auto d = returnAnswer(*a);
            QCOMPARE(d.code, 0);
            QVERIFY2(d.output.contains("TRANS "), qPrintable(d.output));
            QCOMPARE(returnAnswer(*b).code, 0);
        }
        QCOMPARE(returnStockOf(db, kProduct, 12, 1), Quantity(11));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 1);
    }

    // Two returns of 15 from 20 with the negative-stock rule, both held back
    // by a lock on the line: one is saved, the other refused with nothing
    // written and no number taken.
    void twoReturnsBeyondTheStock()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        const qint64 docBefore = Counters::peek(db, "NEXTPURCHASERETURNNO");
        auto a = returnWorker(env);
        auto b = returnWorker(env);
        {
            test::LockHolder h(env);
            h.db->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = ? AND WAREHOUSEID = 1"), {kProduct});
            a->send({"return", "1", QString::number(kProduct), "12", "1", "15"});
            b->send({"return", "1", QString::number(kProduct), "12", "1", "15"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
            const auto da = returnAnswer(*a);
            const auto db2 = returnAnswer(*b);
            QCOMPARE(da.code, 0);
            QCOMPARE(db2.code, 0);
            QCOMPARE(int(da.output.contains("REFUSED")) + int(db2.output.contains("REFUSED")), 1);
            QVERIFY((da.output + db2.output).contains("REFUSED There is less stock than the one on your Purchase Return"));
        }
        QCOMPARE(returnStockOf(db, kProduct, 12, 1), Quantity(5));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONTOTALS").toInt(), 1);
        QCOMPARE(Counters::peek(db, "NEXTPURCHASERETURNNO"), docBefore + 1);
    }

    // Eight workstations × 40 returns over three shared lines, in changing
    // orders, and a till selling from two of them.
    void eightReturnersAndATill()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        struct Line {
            int code, pack, warehouse;
        };
        const Line lines[] = {{10, 24, 1}, {kProduct, 12, 1}, {10, 24, 2}};
        const Quantity start[] = {returnStockOf(db, 10, 24, 1), returnStockOf(db, kProduct, 12, 1), returnStockOf(db, 10, 24, 2)};
        constexpr int kWriters = 8;
        constexpr int kRounds = 40;
        std::vector<std::unique_ptr<test::JobHelper>> helpers;
        for (int i = 0; i <= kWriters; ++i) helpers.push_back(returnWorker(env));
        int out[3] = {0, 0, 0};
        QSet<qint64> transNos, docNos;
        for (int round = 0; round < kRounds; ++round) {
            QList<QStringList> jobs;
            for (int w = 0; w < kWriters; ++w) {
                const int first = (w + round) % 3, second = (w + round + 1 + w % 2) % 3;
                const int u1 = 1 + (w + round) % 4, u2 = 2;
                QStringList job{"return", "0"};
                for (const auto& [i, units] : {std::pair{first, u1}, std::pair{second, u2}}) {
                    job << QString::number(lines[i].code) << QString::number(lines[i].pack) << QString::number(lines[i].warehouse)
                        << QString::number(units);
                    out[i] += units;
                }
                jobs.append(job);
            }
            const int sold = round % 2;  // line 0 or line 1
            jobs.append({"sell", QString::number(lines[sold].code), QString::number(lines[sold].pack), "3"});
            out[sold] += 3;
            test::sendRound(helpers, jobs, round);
            for (int w = 0; w < kWriters; ++w) {
                const auto d = returnAnswer(*helpers[w]);
                QCOMPARE(d.code, 0);
                const QStringList f = d.output.split('\n').filter("TRANS ").value(0).split(' ');
                QVERIFY2(f.size() >= 4, qPrintable(d.output));
                QVERIFY2(!transNos.contains(f[1].toLongLong()), "a transaction number given twice");
                QVERIFY2(!docNos.contains(f[3].toLongLong()), "a purchase-return number given twice");
                transNos.insert(f[1].toLongLong());
                docNos.insert(f[3].toLongLong());
            }
            QCOMPARE(returnAnswer(*helpers[kWriters]).code, 0);
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(returnStockOf(db, lines[i].code, lines[i].pack, lines[i].warehouse), start[i] - Quantity(out[i]));
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), kWriters * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS").toInt(), kWriters * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 2 * kWriters * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONTOTALS").toInt(), kWriters * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM (SELECT TRANSNO FROM ACC_GLTRANSACTIONS GROUP BY TRANSNO "
                           "HAVING SUM(DR_AMOUNT) <> SUM(CR_AMOUNT)) X")
                     .toInt(),
                 0);
        // Each return's journal and its debit on the supplier's own ledger
        // account, which the supplier had not had: the first returns, at
        // once, opened one between them.
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS").toInt(), 2 * kWriters * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES WHERE MAINACCOUNTNO = '2200' AND SUBACCOUNTNO <> '000'").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS G INNER JOIN SUPPLIERS S ON S.GLACCOUNTID = G.ACCOUNTID "
                           "WHERE S.SUPPLIERCODE = ?",
                           {receivefixture::kOtherSupplier})
                     .toInt(),
                 kWriters * kRounds);
    }
};

}  // namespace tst_purchasereturnraces

QM_TEST_GUILESS_MAIN(tst_purchasereturnraces::TstPurchaseReturnRaces)
#include "tst_purchasereturnraces.moc"
