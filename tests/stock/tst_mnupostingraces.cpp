// Materials of manufacturing orders posted from several workstations at
// once. Two postings that each complete one order, and an issue closing it,
// are held back by another session's lock on the order's lines, then all go
// on: all commit, and the order has one closing row. Then free-running
// rounds of Manu and D-Manu on shared orders and materials: no transaction
// number twice, every material's stock what its rows say, and D-Manus
// racing for one order's material return no more than was taken.
#include "jobs.h"
#include "mnupostingfixture.h"
#include "testmain.h"

#include <QSet>
#include <QtTest>

namespace tst_mnupostingraces {

using namespace qm;
using namespace qm::stock;
using namespace mnupostingfixture;

using Helpers = std::vector<std::unique_ptr<test::JobHelper>>;

Helpers start(const test::TestEnv& env, int n)
{
    Helpers h;
    for (int i = 0; i < n; ++i) h.push_back(test::startWorkerJobs(env, QStringLiteral(QM_MNUPOSTING_WORKER)));
    return h;
}

// The order's further orders: copies of order 57 under the numbers given.
void copyOrder(DbConnection& db, qint32 orderNo)
{
    save(db, order({orderLine(kTablets, "12", "12", "8", "24"), orderLine(kCream, "3", "1", "10", "14.50")}));
    QCOMPARE(db.scalar("SELECT MAX(ORDERNO) FROM MNU_ORDERS").toInt(), orderNo);
}

class TstMnuPostingRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldBackThenClosingTogether()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        Helpers w = start(env, 3);
        {
            // Another workstation is issuing the order and holds its lines.
            test::LockHolder h(env);
            h.db->execute("UPDATE MNU_ORDERS SET QTYGIVEN = QTYGIVEN WHERE ORDERNO = ?", {kOrder});
            w[0]->send({"manu", "57", "1", QString::number(kCream), "2"});
            w[1]->send({"manu", "57", "2", QString::number(kTablets), "3"});
            w[2]->send({"close", "57"});
            QVERIFY(test::waitForLockWaiters(db, 3));
            h.release();
        }
        QStringList closedBy;
        for (int i = 0; i < 2; ++i) {
            const test::JobHelper::Done d = w[size_t(i)]->finish();
            QVERIFY2(d.code == 0, qPrintable(d.output));
            closedBy << d.output.trimmed().section(' ', 1);
        }
        const test::JobHelper::Done c = w[2]->finish();
        QVERIFY2(c.code == 0, qPrintable(c.output));
        closedBy << c.output.trimmed();
        // Whoever came last to a complete order found it closed.
        QCOMPARE(closedBy.count("1"), 1);
        QCOMPARE(closings(db), 1);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), 2);
        QCOMPARE(stockOf(db, kCream), "98");
        QCOMPARE(stockOf(db, kTablets), "97");
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 847);
    }

    void freeRunningRounds()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        copyOrder(db, 58);
        constexpr int kWorkers = 8, kRounds = 15;
        Helpers w = start(env, kWorkers);
        // Two orders, two materials, both lines: each order and each stock
        // line is posted to by four workers at once.
        QList<QStringList> jobs;
        for (int i = 0; i < kWorkers; ++i)
            jobs << QStringList{"rounds", QString::number(57 + i % 2), QString::number(1 + (i / 2) % 2), QString::number(i % 4 < 2 ? kCream : kTablets),
                                QString::number(kRounds)};
        test::sendRound(w, jobs, 0);
        QSet<qint64> numbers;
        int given = 0;
        for (auto& h : w) {
            const test::JobHelper::Done d = h->finish();
            QVERIFY2(d.code == 0, qPrintable(d.output));
            for (const QString& n : d.output.trimmed().split(' ')) {
                numbers.insert(n.toLongLong());
                ++given;
            }
        }
        QCOMPARE(given, kWorkers * kRounds * 2);
        QCOMPARE(int(numbers.size()), given);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), given);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 845 + given);
        // Every unit that left came back.
        QCOMPARE(stockOf(db, kCream), "100");
        QCOMPARE(stockOf(db, kTablets), "100");
        const ManufactureTypes t = *manufactureTypes(db);
        for (const qint32 o : {57, 58}) QVERIFY(ManufacturingPostings::posted(db, o, t).isEmpty());
    }

    void deManusRacingForOneMaterial()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        QVERIFY(std::holds_alternative<PostedMaterials>(ManufacturingPostings::manufacture(db, posting({material(kCream, "10", 1)}))));
        constexpr int kWorkers = 8;
        Helpers w = start(env, kWorkers);
        {
            test::LockHolder h(env);
            h.db->execute("UPDATE MNU_ORDERS SET QTYGIVEN = QTYGIVEN WHERE ORDERNO = ?", {kOrder});
            w[0]->send({"demanu", "57", "1", QString::number(kCream), "3"});
            QVERIFY(test::waitForLockWaiters(db, 1));
            h.release();
        }
        Helpers rest;
        for (int i = 1; i < kWorkers; ++i) rest.push_back(std::move(w[size_t(i)]));
        QList<QStringList> jobs;
        for (int i = 1; i < kWorkers; ++i) jobs << QStringList{"demanu", "57", "1", QString::number(kCream), "3"};
        test::sendRound(rest, jobs, 0);
        int posted = 0, refused = 0;
        const auto collect = [&](test::JobHelper& h) {
            const test::JobHelper::Done d = h.finish();
            if (d.code == 0) ++posted;
            else if (d.output.startsWith(QLatin1String("refused Aqueous Cream: this order's postings took"))) ++refused;
            else QFAIL(qPrintable(d.output));
        };
        collect(*w[0]);
        for (auto& h : rest) collect(*h);
        // Ten taken: three D-Manus of three go through, the others find too little.
        QCOMPARE(posted, 3);
        QCOMPARE(refused, kWorkers - 3);
        QCOMPARE(stockOf(db, kCream), "99");
        const QList<PostedMaterial> left = ManufacturingPostings::posted(db, kOrder, *manufactureTypes(db));
        QCOMPARE(left.size(), 1);
        QCOMPARE(fmt::plain(left[0].units), QStringLiteral("1"));
    }
};

}  // namespace tst_mnupostingraces

QM_TEST_GUILESS_MAIN(tst_mnupostingraces::TstMnuPostingRaces)
#include "tst_mnupostingraces.moc"
