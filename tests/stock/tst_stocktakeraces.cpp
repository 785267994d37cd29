// Stocktakes run from several workstations at once. Each race first holds
// the helpers back behind another session's lock, so they meet at a known
// point: two preparations of one bin, eight captures of one line, a capture
// against the close of its bin (either first), two closes of the same bins,
// and a sale against the close of its line.
#include "core/counters.h"
#include "jobs.h"
#include "stocktakefixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_stocktakeraces {

using namespace qm;
using namespace stocktakefixture;

std::unique_ptr<test::JobHelper> worker(test::TestEnv& env) { return test::startWorkerJobs(env, QStringLiteral(QM_STOCKTAKE_WORKER)); }

// What the helper printed for its job (checked to have ended well).
QString answer(test::JobHelper& t)
{
    const test::JobHelper::Done d = t.finish();
    if (d.code != 0) qWarning("worker: %s", qPrintable(d.output));
    return d.code == 0 ? d.output.trimmed() : QStringLiteral("failed: ") + d.output;
}

Quantity counted(DbConnection& db, int code)
{
    return Quantity::fromVariant(db.scalar("SELECT ACTUALQTY FROM STOCKTAKES WHERE PRODUCTCODE = ?", {code}));
}

class TstStocktakeRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoPreparationsOfOneBin()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        stocked(db, 20, kBinX, 1, "5");
        stocked(db, 21, kBinX, 1, "6");
        auto a = worker(env);
        auto b = worker(env);
        {
            // Another workstation is opening the bin; it gives up.
            test::LockHolder h(env);
            h.db->execute("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY) VALUES (9, 1, 1, 0)");
            a->send({"prepare", "1", "1"});
            b->send({"prepare", "1", "1"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.tx.reset();
        }
        QStringList answers{answer(*a), answer(*b)};
        answers.sort();
        QCOMPARE(answers, (QStringList{"OPENED 0 SKIPPED 1", "OPENED 1 SKIPPED 0"}));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKTAKELOGS WHERE LOCATIONID = 1 AND CLOSEDBY = 0").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKTAKES").toInt(), 2);
    }

    void eightCapturesOfOneLine()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        stocked(db, 20, kBinX, 1, "50");
        const int id = prepareNew(db, {kBinX});
        std::vector<std::unique_ptr<test::JobHelper>> counters;
        for (int i = 0; i < 8; ++i) counters.push_back(worker(env));
        int sum = 0;
        {
            test::LockHolder h(env);
            h.db->execute("UPDATE STOCKTAKES SET ACTUALQTY = ACTUALQTY WHERE PRODUCTCODE = 20");
            for (int i = 0; i < 8; ++i) {
                counters[size_t(i)]->send({"capture", QString::number(id), "20", QString::number(i + 1)});
                sum += i + 1;
            }
            QVERIFY(test::waitForLockWaiters(db, 8));
            h.release();
        }
        for (auto& c : counters) QCOMPARE(answer(*c), QStringLiteral("UNSAVED 0"));
        // Then free rounds, all eight at once.
        for (int round = 0; round < 3; ++round) {
            QList<QStringList> jobs;
            for (int i = 0; i < 8; ++i) {
                jobs << QStringList{"capture", QString::number(id), "20", QString::number(10 * round + i)};
                sum += 10 * round + i;
            }
            test::sendRound(counters, jobs, round);
            for (auto& c : counters) QCOMPARE(answer(*c), QStringLiteral("UNSAVED 0"));
        }
        QCOMPARE(counted(db, 20), Quantity(sum));
    }

    void captureAgainstClose_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("the close first: the capture is reported unsaved") << true;
        QTest::newRow("the capture first: the close counts it") << false;
    }
    void captureAgainstClose()
    {
        QFETCH(bool, closeFirst);
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        stocked(db, 20, kBinX, 1, "50");
        const int id = prepareNew(db, {kBinX});
        QVERIFY(capture(db, id, 20, 1, "40").isEmpty());
        auto counter = worker(env);
        auto closer = worker(env);
        {
            test::LockHolder h(env);
            h.db->execute("UPDATE STOCKTAKELOGS SET USERID = USERID WHERE LOCATIONID = 1");
            test::JobHelper& first = closeFirst ? *closer : *counter;
            test::JobHelper& second = closeFirst ? *counter : *closer;
            first.send(closeFirst ? QStringList{"close", "1", "1"} : QStringList{"capture", QString::number(id), "20", "5"});
            QVERIFY(test::waitForLockWaiters(db, 1));
            second.send(closeFirst ? QStringList{"capture", QString::number(id), "20", "5"} : QStringList{"close", "1", "1"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
        }
        const QString captured = answer(*counter);
        QCOMPARE(answer(*closer), QStringLiteral("POSTED 1"));
        // Never lost: the count is in the close, or the capture says it was
        // not saved.
        if (captured == QLatin1String("UNSAVED 0")) {
            QCOMPARE(counted(db, 20), Quantity(45));
            QCOMPARE(stockOf(db, 20), Quantity(45));
        } else {
            QCOMPARE(captured, QStringLiteral("UNSAVED 1"));
            QCOMPARE(counted(db, 20), Quantity(40));
            QCOMPARE(stockOf(db, 20), Quantity(40));
        }
        // On the server the waiting order decides which.
        if (test::onPostgres()) QCOMPARE(captured, closeFirst ? QStringLiteral("UNSAVED 1") : QStringLiteral("UNSAVED 0"));
    }

    void twoClosesAtOnce()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        stocked(db, 20, kBinX, 1, "50");
        stocked(db, 21, kBinY, 1, "12");
        stocked(db, 22, kBinZ, 1, "8");
        Counters::set(db, "NEXTTRANSACTIONNO", 500);
        const int id = prepareNew(db, {kBinX, kBinY, kBinZ});
        QVERIFY(capture(db, id, 20, 1, "54").isEmpty());
        QVERIFY(capture(db, id, 22, 1, "9").isEmpty());
        auto a = worker(env);
        auto b = worker(env);
        // Both close bin X, one of them bin Y too; bin Z stays.
        {
            test::LockHolder h(env);
            h.db->execute("UPDATE SETUP SET STOCKTAKERUNNING = STOCKTAKERUNNING");
            a->send({"close", "1,2", "0"});
            b->send({"close", "1", "0"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
        }
        // Bin X goes with whichever close ran first: 2 and 0, or 1 and 1.
        QStringList answers{answer(*a), answer(*b)};
        QVERIFY2(answers == (QStringList{"POSTED 2", "POSTED 0"}) || answers == (QStringList{"POSTED 1", "POSTED 1"}),
                 qPrintable(answers.join(", ")));
        // Then the last bin from both at once: one posts it, one finds it closed.
        a->send({"close", "3", "1"});
        b->send({"close", "3", "1"});
        answers = QStringList{answer(*a), answer(*b)};
        answers.sort();
        QCOMPARE(answers, (QStringList{"POSTED 0", "POSTED 1"}));
        // Each line posted once, into the stocktake's two documents.
        QCOMPARE(varianceLines(db), (QStringList{"500/1/1: 21 12", "501/1/1: 20 4", "501/1/2: 22 1"}));
        QCOMPARE(stockOf(db, 20), Quantity(54));
        QCOMPARE(stockOf(db, 21), Quantity(0));
        QCOMPARE(stockOf(db, 22), Quantity(9));
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 502);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKTAKELOGS WHERE CLOSEDBY = 0").toInt(), 0);
    }

    void saleAgainstClose_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("the close first: the sale moves from the count") << true;
        QTest::newRow("the sale first: the count replaces what it left") << false;
    }
    void saleAgainstClose()
    {
        QFETCH(bool, closeFirst);
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        stocked(db, 20, kBinX, 1, "50");
        const int id = prepareNew(db, {kBinX});
        QVERIFY(capture(db, id, 20, 1, "45").isEmpty());
        auto till = worker(env);
        auto closer = worker(env);
        {
            test::LockHolder h(env);
            h.db->execute("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = 20");
            test::JobHelper& first = closeFirst ? *closer : *till;
            test::JobHelper& second = closeFirst ? *till : *closer;
            first.send(closeFirst ? QStringList{"close", "1", "1"} : QStringList{"sell", "20", "3"});
            QVERIFY(test::waitForLockWaiters(db, 1));
            second.send(closeFirst ? QStringList{"sell", "20", "3"} : QStringList{"close", "1", "1"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
        }
        QCOMPARE(answer(*till), QString());
        QCOMPARE(answer(*closer), QStringLiteral("POSTED 1"));
        // No unit is moved twice: the count, less a sale made after it.
        const Quantity left = stockOf(db, 20);
        QVERIFY2(left == Quantity(42) || left == Quantity(45), qPrintable(left.toString()));
        if (test::onPostgres()) QCOMPARE(left, closeFirst ? Quantity(42) : Quantity(45));
        // The variance line is the count against the snapshot, whatever the sale.
        QCOMPARE(varianceLines(db), QStringList{QStringLiteral("1/1/1: 20 5")});
    }
};

}  // namespace tst_stocktakeraces

QM_TEST_GUILESS_MAIN(tst_stocktakeraces::TstStocktakeRaces)
#include "tst_stocktakeraces.moc"
