// Manufacturing orders saved from eight workstations at once: one is held
// back by another session's lock on the counter row as they start, then all
// run free. No order number is given twice, and every order is whole: its
// lines numbered 1, 2, 3 under its own number.
#include "jobs.h"
#include "mnuorderfixture.h"
#include "testmain.h"

#include <QSet>
#include <QtTest>

namespace tst_mnuorderraces {

using namespace qm;
using namespace qm::stock;
using namespace mnuorderfixture;

class TstMnuOrderRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eightWorkstationsSaving()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        constexpr int kTills = 8, kOrders = 50, kLines = 3;
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        for (int i = 0; i < kTills; ++i) tills.push_back(test::startWorkerJobs(env, QStringLiteral(QM_MNUORDER_WORKER)));
        {
            // Another workstation is saving an order and holds the counters.
            test::LockHolder h(env);
            h.db->execute("UPDATE CONTROLS SET NEXTMNUORDERNO = NEXTMNUORDERNO");
            tills[0]->send({"orders", QString::number(kOrders), QString::number(kLines)});
            QVERIFY(test::waitForLockWaiters(db, 1));
            h.release();
        }
        QList<QStringList> jobs;
        for (int i = 1; i < kTills; ++i) jobs << QStringList{"orders", QString::number(kOrders), QString::number(kLines)};
        std::vector<std::unique_ptr<test::JobHelper>> others;
        for (int i = 1; i < kTills; ++i) others.push_back(std::move(tills[size_t(i)]));
        test::sendRound(others, jobs, 0);
        QSet<int> numbers;
        int given = 0;
        const auto collect = [&](test::JobHelper& t) {
            const test::JobHelper::Done d = t.finish();
            QVERIFY2(d.code == 0, qPrintable(d.output));
            for (const QString& n : d.output.trimmed().split(' ')) {
                numbers.insert(n.toInt());
                ++given;
            }
        };
        collect(*tills[0]);
        for (auto& t : others) collect(*t);
        QCOMPARE(given, kTills * kOrders);
        QCOMPARE(int(numbers.size()), kTills * kOrders);
        QCOMPARE(Counters::peek(db, "NEXTMNUORDERNO"), 57 + kTills * kOrders);
        QCOMPARE(db.scalar("SELECT MIN(ORDERNO) FROM MNU_ORDERS").toInt(), 57);
        QCOMPARE(db.scalar("SELECT MAX(ORDERNO) FROM MNU_ORDERS").toInt(), 56 + kTills * kOrders);
        // Every order whole: three lines, 1 to 3.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM (SELECT ORDERNO FROM MNU_ORDERS GROUP BY ORDERNO "
                           "HAVING COUNT(*) <> 3 OR MIN(ORDERLINENO) <> 1 OR MAX(ORDERLINENO) <> 3) X")
                     .toInt(),
                 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM MNU_ORDERS").toInt(), kTills * kOrders * kLines);
    }
};

}  // namespace tst_mnuorderraces

QM_TEST_GUILESS_MAIN(tst_mnuorderraces::TstMnuOrderRaces)
#include "tst_mnuorderraces.moc"
