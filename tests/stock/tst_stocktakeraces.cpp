// Stocktakes run from several workstations at once. Each race first holds
// the helpers back behind another session's lock, so they meet at a known
// point: two preparations of one bin, eight captures of one line, a capture
// against the close of its bin (either first), two closes of the same bins,
// and a sale against the close of its line; then a close beside a till's
// sale held at its stock line, and rounds of closes beside selling tills.
#include "core/counters.h"
#include "jobs.h"
#include "stocktakefixture.h"
#include "testmain.h"

#include <QHash>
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
            // On the server the line is held without a new version of it, so
            // the two waiting for it go in the order they came; SQLite's
            // writers wait for the holder's write.
            if (test::onPostgres())
                h.db->exec(h.db->dialect().selectForUpdate(QStringLiteral("QUANTITY"), QStringLiteral("STOCKMAST"),
                                                           QStringLiteral("PRODUCTCODE = 20")));
            else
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
        // The loss line is what the close moved: the count against the stock
        // on hand, after the sale when it came first. Every unit is recorded.
        const QString loss = left == Quantity(42) ? QStringLiteral("1/1/1: 20 5") : QStringLiteral("1/1/1: 20 2");
        QCOMPARE(varianceLines(db), QStringList{loss});
    }

    // A till's sale takes its stock lines and then its transaction number. A
    // close that took its document numbers before the bins' stock lines met
    // such a sale in a deadlock, which the server broke by failing the close.
    // Here a second session holds a counted line as a sale does while the
    // close waits for it, then takes its number: both go through.
    void closeBesideATillsSale()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        stocked(db, 20, kBinX, 1, "50");
        Counters::set(db, "NEXTTRANSACTIONNO", 500);
        const int id = prepareNew(db, {kBinX});
        QVERIFY(capture(db, id, 20, 1, "45").isEmpty());
        auto closer = worker(env);
        {
            test::LockHolder h(env);
            h.db->execute("UPDATE STOCKMAST SET QUANTITY = QUANTITY - 3 WHERE PRODUCTCODE = 20");
            closer->send({"close", "1", "1"});
            QVERIFY(test::waitForLockWaiters(db, 1));
            QString failed;
            try {
                QCOMPARE(Counters::take(*h.db, "NEXTTRANSACTIONNO"), 500);
                h.release();
            } catch (const AppError& e) {
                failed = QString::fromUtf8(e.what());
            }
            QCOMPARE(failed, QString());
        }
        QCOMPARE(answer(*closer), QStringLiteral("POSTED 1"));
        QCOMPARE(stockOf(db, 20), Quantity(45));
        QCOMPARE(varianceLines(db), QStringList{QStringLiteral("501/1/1: 20 2")});
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 502);
    }

    // Rounds of a whole stocktake (two bins prepared, counted and closed)
    // while four tills sell the counted products, each sale taking its stock
    // lines and then its number. Every close completes, and every unit is
    // accounted for: what a product holds is what it began with, less what
    // was sold, plus the gains and less the losses of the stocktakes.
    void closesBesideSellingTills()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        constexpr int kTills = 4, kRounds = 7, kSales = 40, kStart = 1000;
        const QList<int> codes{20, 21, 22, 23, 24, 25, 26, 27};
        for (int code : codes) stocked(db, code, code < 24 ? kBinX : kBinY, 1, QString::number(kStart));
        std::vector<std::unique_ptr<test::JobHelper>> helpers;
        for (int i = 0; i <= kTills; ++i) helpers.push_back(worker(env));
        test::JobHelper& closer = *helpers[kTills];
        int closes = 0, deadlocks = 0;
        QStringList failures;
        for (int round = 0; round < kRounds; ++round) {
            const int id = prepareNew(db, {kBinX, kBinY});
            // Counts a little off what the shelves hold: gains, losses and none.
            for (int code : codes)
                QVERIFY(capture(db, id, code, 1, (stockOf(db, code) + Quantity((code + round) % 3 - 1)).toString()).isEmpty());
            // Each till sells one product of each bin, two tills per product.
            for (int t = 0; t < kTills; ++t)
                helpers[size_t(t)]->send({"sales", QStringLiteral("%1,%2").arg(20 + t % 2 + 2 * (round % 2)).arg(24 + (t + round) % 4),
                                          QString::number(kSales)});
            closer.send({"close", "1,2", "1"});
            for (int t = 0; t < kTills; ++t) QCOMPARE(answer(*helpers[size_t(t)]), QStringLiteral("SOLD %1").arg(kSales));
            const QString closed = answer(closer);
            ++closes;
            if (closed != QLatin1String("POSTED 2")) {
                failures << closed;
                deadlocks += closed.contains(QLatin1String("40P01")) ? 1 : 0;
                // Closed again with the tills at rest, for the next round.
                closer.send({"close", "1,2", "1"});
                QCOMPARE(answer(closer), QStringLiteral("POSTED 2"));
            }
        }
        long retries = 0;
        for (auto& h : helpers) {
            h->send({"retries"});
            retries += answer(*h).toLong();
        }
        qInfo("%d stocktake closes beside %d selling tills: %d failed (%d deadlocked), %ld documents run again", closes, kTills,
              int(failures.size()), deadlocks, retries);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKTAKELOGS WHERE CLOSEDBY = 0").toInt(), 0);
        const int receiving = db.scalar("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'StocktakeReceiving'").toInt();
        QHash<int, int> sold;
        for (int round = 0; round < kRounds; ++round)
            for (int t = 0; t < kTills; ++t) {
                sold[20 + t % 2 + 2 * (round % 2)] += kSales;
                sold[24 + (t + round) % 4] += kSales;
            }
        for (int code : codes) {
            const Quantity recorded = Quantity::fromVariant(
                db.scalar("SELECT COALESCE(SUM(CASE WHEN TRANTYPE = ? THEN QUANTITY ELSE 0 - QUANTITY END), 0) FROM TRANSACTIONS "
                          "WHERE PRODUCTCODE = ?",
                          {receiving, code}));
            QCOMPARE(stockOf(db, code), Quantity(kStart - sold.value(code)) + recorded);
        }
    }
};

}  // namespace tst_stocktakeraces

QM_TEST_GUILESS_MAIN(tst_stocktakeraces::TstStocktakeRaces)
#include "tst_stocktakeraces.moc"
