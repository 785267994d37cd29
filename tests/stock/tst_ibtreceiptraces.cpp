// Transfer receipts from several workstations at once (two onto one locked
// stock line: tst_goodsreceivedraces). Two receipts that both make a missing
// stock line wait on the product, so the second averages over the first
// instead of making the line again; then four workstations receive freely
// while a till sells: every unit counted once, each receipt's cost the
// average of the one it replaced, no number given twice.
#include "catalogue/lookups.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "ibtfixture.h"
#include "receiveraces.h"
#include "testmain.h"

#include <QSet>
#include <QSqlQuery>
#include <QtTest>

namespace tst_ibtreceiptraces {

using namespace qm;
using namespace ibtfixture;
using namespace receiveraces;

class TstIbtReceiptRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two receipts both making the product's line in the back store, held
    // back by locks on the product and its line in the front shop: one line of 20 units at the average of
    // both (9.00), not the second receipt's own cost over the first's line.
    void twoReceiptsMakeOneLine()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seedTransfers(db);
        product(db, 20);
        line(db, 20, 1, "5", "5", "100");
        auto a = worker(env);
        auto b = worker(env);
        {
            test::LockHolder h(env);
            h.db->execute(QStringLiteral("UPDATE PRODUCTS SET PRODUCTNAME = PRODUCTNAME WHERE PRODUCTCODE = 20"));
            h.db->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = 20"));
            a->send({"transfer", "2", "20", "2", "10", "7"});
            b->send({"transfer", "2", "20", "2", "10", "11"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
            QCOMPARE(answer(*a).code, 0);
            QCOMPARE(answer(*b).code, 0);
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE = 20 AND WAREHOUSEID = 2").toInt(), 1);
        const auto l = db.firstRow("SELECT QUANTITY, COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = 20 AND WAREHOUSEID = 2");
        QCOMPARE(Quantity::fromVariant(l->value(0)), Quantity(20));
        QCOMPARE(money2(l->value(1)), QStringLiteral("9.00"));
        // The second saw the first's line: one row made it, one averaged.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE ORIGINALQTY = 0").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE ORIGINALQTY = 10").toInt(), 1);
    }

    // Four workstations × 25 receipts and a till selling from the same
    // lines: units = start + received - sold, line by line; replaying the
    // receipts in the order they held the line (their numbers) gives each
    // line's cost; no transaction or purchase number twice.
    void fourReceiversAndATill()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seedTransfers(db);
        for (int code = 10; code <= 12; ++code) {
            product(db, code);
            line(db, code, 1, "500", "5", "100");
        }
        constexpr int kReceivers = 4;
        constexpr int kRounds = 25;
        std::vector<std::unique_ptr<test::JobHelper>> helpers;
        for (int i = 0; i <= kReceivers; ++i) helpers.push_back(worker(env));
        QMap<int, int> received;
        QMap<int, int> sold;
        QSet<qint64> transNos, docNos;
        for (int round = 0; round < kRounds; ++round) {
            QList<QStringList> jobs;
            for (int w = 0; w < kReceivers; ++w) {
                const int p1 = 10 + (w + round) % 3, p2 = 10 + (w + round + 1) % 3;
                const int units1 = 1 + (w + round) % 5, units2 = 2;
                const QString cost1 = QStringLiteral("%1.25").arg(4 + w % 3), cost2 = QStringLiteral("6.10");
                jobs.append({"transfer", QString::number(2 + w % 2), QString::number(p2), "1", QString::number(units2), cost2,
                             QString::number(p1), "1", QString::number(units1), cost1});
                received[p1] += units1;
                received[p2] += units2;
            }
            jobs.append({"sell", QString::number(10 + round % 3), "3"});
            sold[10 + round % 3] += 3;
            test::sendRound(helpers, jobs, round);
            takeReceipts(helpers, kReceivers, transNos, docNos);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(answer(*helpers[kReceivers]).code, 0);
        }
        for (int code = 10; code <= 12; ++code) {
            const auto l = db.firstRow("SELECT QUANTITY, COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = ? AND WAREHOUSEID = 1", {code});
            QCOMPARE(Quantity::fromVariant(l->value(0)), Quantity(500 + received[code] - sold[code]));
            // Each receipt averaged over the cost the one before it left.
            Money cost(5);
            QSqlQuery& q = db.execPrepared(
                "SELECT ORIGINALQTY, QUANTITY, COSTPRICE FROM TRANSACTIONS WHERE PRODUCTCODE = ? ORDER BY TRANSNO, TRANSLINENO", {code});
            int receipts = 0;
            while (q.next()) {
                Quantity before = Quantity::fromVariant(q.value(0));
                cost = CalcAverageCost(before, cost, Quantity::fromVariant(q.value(1)), Money::fromVariant(q.value(2)), Quantity(1));
                ++receipts;
            }
            QVERIFY(receipts > 0);
            QCOMPARE(Money::fromVariant(l->value(1)), cost);
        }
        QCOMPARE(transNos.size(), kReceivers * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), kReceivers * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS").toInt(), kReceivers * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE GRNO <> TRANSNO").toInt(), 0);
        QCOMPARE(money2(db.scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS")), QStringLiteral("0.00"));
    }
};

}  // namespace tst_ibtreceiptraces

QM_TEST_GUILESS_MAIN(tst_ibtreceiptraces::TstIbtReceiptRaces)
#include "tst_ibtreceiptraces.moc"
