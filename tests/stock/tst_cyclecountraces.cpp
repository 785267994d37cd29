// Cycle counts posted from several workstations at once. Each race first
// holds the helpers back behind another session's lock, so they meet at a
// known point: two confirmers of one count, a confirm against a
// dis-confirm, and a posting against a till sale of its line, then free
// rounds of counts and sales.
#include "core/counters.h"
#include "cyclecountfixture.h"
#include "jobs.h"
#include "testmain.h"

#include <QSet>
#include <QtTest>

namespace tst_cyclecountraces {

using namespace qm;
using namespace cyclecountfixture;

std::unique_ptr<test::JobHelper> worker(test::TestEnv& env) { return test::startWorkerJobs(env, QStringLiteral(QM_CYCLECOUNT_WORKER)); }

// What the helper printed for its job (checked to have ended well).
QString answer(test::JobHelper& t)
{
    const test::JobHelper::Done d = t.finish();
    if (d.code != 0) qWarning("worker: %s", qPrintable(d.output));
    return d.code == 0 ? d.output.trimmed() : QStringLiteral("failed: ") + d.output;
}

class TstCycleCountRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoConfirmersPostOnce()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        stocked(db, 20, 10, "50");
        Counters::set(db, "NEXTTRANSACTIONNO", 70);
        const qint64 id = save(db, {counted(20, 10, "50", "47")});
        auto a = worker(env);
        auto b = worker(env);
        {
            // Another workstation holds the count's rows.
            test::LockHolder h(env);
            h.db->execute("UPDATE STOCKCYCLECOUNT SET USERID = USERID WHERE CYCLECOUNTID = ?", {id});
            a->send({"confirm", QString::number(id), QString::number(kSupervisor)});
            QVERIFY(test::waitForLockWaiters(db, 1));
            b->send({"confirm", QString::number(id), QString::number(kOther)});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
        }
        QStringList answers{answer(*a), answer(*b)};
        answers.sort();
        QCOMPARE(answers, (QStringList{"ALREADY", "POSTED"}));
        QCOMPARE(varianceLines(db), QStringList{"70/1/1 loss: 20 3 7.50"});
        QCOMPARE(stockOf(db, 20, 10), Quantity(47));
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS").toInt(), 1);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 71);
        const int by = db.scalar("SELECT CONFIRMEDBY FROM STOCKCYCLECOUNT WHERE CYCLECOUNTID = ?", {id}).toInt();
        // Either confirmer may win: the server does not promise that the
        // first session to wait gets the rows first.
        QVERIFY(by == kSupervisor || by == kOther);
    }

    void confirmAgainstDisconfirm_data()
    {
        QTest::addColumn<bool>("confirmFirst");
        QTest::newRow("the confirm first") << true;
        QTest::newRow("the dis-confirm first") << false;
    }
    void confirmAgainstDisconfirm()
    {
        QFETCH(bool, confirmFirst);
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        stocked(db, 20, 10, "50");
        const qint64 id = save(db, {counted(20, 10, "50", "47")});
        auto confirmer = worker(env);
        auto refuser = worker(env);
        {
            test::LockHolder h(env);
            h.db->execute("UPDATE STOCKCYCLECOUNT SET USERID = USERID WHERE CYCLECOUNTID = ?", {id});
            test::JobHelper& first = confirmFirst ? *confirmer : *refuser;
            test::JobHelper& second = confirmFirst ? *refuser : *confirmer;
            first.send({confirmFirst ? "confirm" : "disconfirm", QString::number(id), QString::number(kSupervisor)});
            QVERIFY(test::waitForLockWaiters(db, 1));
            second.send({confirmFirst ? "disconfirm" : "confirm", QString::number(id), QString::number(kOther)});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
        }
        const QString confirmed = answer(*confirmer), refused = answer(*refuser);
        // Exactly one wins.
        QVERIFY2((confirmed == QLatin1String("POSTED")) != (refused == QLatin1String("MARKED")),
                 qPrintable(confirmed + QLatin1Char(' ') + refused));
        QVERIFY(confirmed == QLatin1String("POSTED") || confirmed == QLatin1String("ALREADY"));
        QVERIFY(refused == QLatin1String("MARKED") || refused == QLatin1String("ALREADY"));
        // Either may be the one: the server does not promise that the first
        // session to wait gets the rows first (a loaded machine showed so).
        const bool posted = confirmed == QLatin1String("POSTED");
        QCOMPARE(stockOf(db, 20, 10), posted ? Quantity(47) : Quantity(50));
        QCOMPARE(varianceLines(db).size(), posted ? 1 : 0);
        const auto m = db.firstRow("SELECT MAX(CONFIRMEDBY), MAX(DISCONFIRMEDBY) FROM STOCKCYCLECOUNT WHERE CYCLECOUNTID = ?", {id});
        QCOMPARE(m->value(0).toInt() != 0, posted);
        QCOMPARE(m->value(1).toInt() != 0, !posted);
    }

    void postingAgainstSale()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        stocked(db, 20, 1, "50");
        Counters::set(db, "NEXTTRANSACTIONNO", 900);
        const qint64 id = save(db, {counted(20, 1, "50", "47")});
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        for (int i = 0; i < 4; ++i) tills.push_back(worker(env));
        Quantity expected(50);
        {
            // The posting takes the line first; the sale waits for it.
            test::LockHolder h(env);
            h.db->execute("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = 20");
            tills[0]->send({"confirm", QString::number(id), QString::number(kSupervisor)});
            QVERIFY(test::waitForLockWaiters(db, 1));
            tills[1]->send({"sell", "20", "1", "3"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
        }
        QCOMPARE(answer(*tills[0]), QStringLiteral("POSTED"));
        QCOMPARE(answer(*tills[1]), QString());
        expected = expected - Quantity(3) + (Quantity(47) - Quantity(50));
        QCOMPARE(stockOf(db, 20, 1), expected);
        // Free rounds: two counts and two sales of the line at once.
        QList<qint64> numbers{900};
        for (int round = 0; round < 3; ++round) {
            const QList<QStringList> jobs{{"count", "20", "1", "40", QString::number(40 + round + 1)},
                                          {"sell", "20", "1", "2"},
                                          {"count", "20", "1", "30", QString::number(30 - round - 2)},
                                          {"sell", "20", "1", "1"}};
            test::sendRound(tills, jobs, round);
            for (size_t i = 0; i < tills.size(); ++i) {
                const QString out = answer(*tills[i]);
                if (i % 2 == 1) {
                    QCOMPARE(out, QString());
                    continue;
                }
                const QStringList f = out.split(QLatin1Char(' '));
                QCOMPARE(f.value(0), QStringLiteral("COUNTED"));
                for (const QString& n : f.mid(1))
                    if (n.toLongLong() != 0) numbers << n.toLongLong();
            }
            expected = expected + Quantity(round + 1) - Quantity(2) - Quantity(round + 2) - Quantity(1);
        }
        // Every unit accounted for: start - sold + counted - held, whatever the order.
        QCOMPARE(stockOf(db, 20, 1), expected);
        // No number given twice, and each document its own number.
        QCOMPARE(QSet<qint64>(numbers.begin(), numbers.end()).size(), numbers.size());
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), numbers.size());
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), numbers.size());
    }
};

}  // namespace tst_cyclecountraces

QM_TEST_GUILESS_MAIN(tst_cyclecountraces::TstCycleCountRaces)
#include "tst_cyclecountraces.moc"
