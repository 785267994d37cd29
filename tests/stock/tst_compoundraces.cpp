// Compounds made from several workstations at once. Each race first holds
// the helpers back behind another session's lock, so they meet at a known
// point, then lets them run free for a few rounds: two runs on the stock of
// one never both pass, the units of an ingredient and of the compound made
// from it add up, and two new compounds get numbers and products of their own.
#include "compoundfixture.h"
#include "jobs.h"
#include "testmain.h"

#include <QSet>
#include <QtTest>

namespace tst_compoundraces {

using namespace qm;
using namespace qm::stock;
using namespace compoundfixture;

std::unique_ptr<test::JobHelper> worker(test::TestEnv& env) { return test::startWorkerJobs(env, QStringLiteral(QM_COMPOUND_WORKER)); }

QString answer(test::JobHelper& t)
{
    const test::JobHelper::Done d = t.finish();
    if (d.code != 0) qWarning("worker: %s", qPrintable(d.output));
    return d.code == 0 ? d.output.trimmed() : QStringLiteral("failed: ") + d.output;
}

class TstCompoundRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoRunsOnStockForOne()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        const RecipeSaved saved = save(db, ointment());
        QCOMPARE(saved.compoundId, 1);
        // Salicylic acid (B) for one unit: 2 of its 3 units a run.
        db.execute("UPDATE STOCKMAST SET QUANTITY = 3 WHERE PRODUCTCODE = ?", {kB});
        auto a = worker(env);
        auto b = worker(env);
        {
            // Another workstation holds the shared ingredient's line.
            test::LockHolder h(env);
            h.db->execute("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = ?", {kB});
            a->send({"make", "1"});
            b->send({"make", "1"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
        }
        QStringList answers{answer(*a), answer(*b)};
        answers.sort();
        QCOMPARE(answers, (QStringList{"DONE", "SHORT"}));
        QCOMPARE(stockOf(db, kB), Quantity(1));
        QCOMPARE(stockOf(db, saved.productCode), Quantity(1));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 3);

        // Then free rounds of makes and unmakes: whatever passes, the units
        // of each ingredient and of the compound add up.
        db.execute("UPDATE STOCKMAST SET QUANTITY = 41 WHERE PRODUCTCODE = ?", {kB});
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        tills.push_back(std::move(a));
        tills.push_back(std::move(b));
        for (int i = 0; i < 4; ++i) tills.push_back(worker(env));
        for (int round = 0; round < 4; ++round) {
            QList<QStringList> jobs;
            for (size_t i = 0; i < tills.size(); ++i) jobs << QStringList{i % 3 == 2 ? "unmake" : "make", QString::number(1 + int(i) % 2)};
            test::sendRound(tills, jobs, round);
            for (auto& t : tills) {
                const QString out = answer(*t);
                QVERIFY2(out == QLatin1String("DONE") || out == QLatin1String("SHORT"), qPrintable(out));
            }
        }
        const Quantity made = stockOf(db, saved.productCode);
        QVERIFY(stockOf(db, kB) >= Quantity());
        QVERIFY(made >= Quantity());
        QCOMPARE(stockOf(db, kB) + made * 2, Quantity(43));
        QCOMPARE(stockOf(db, kA, "10") + made * 4, Quantity(100));
    }

    void twoNewCompoundsAtOnce()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        auto a = worker(env);
        auto b = worker(env);
        {
            // Another workstation is storing compound 1 and holds the counters.
            test::LockHolder h(env);
            h.db->execute("INSERT INTO COMPOUNDS (COMPOUNDID, COMPOUNDLINENO, COMPOUNDNAME, DISCONTINUED) VALUES (1, 1, 'held', 1)");
            h.db->execute("UPDATE CONTROLS SET NEXTPRODUCTNO = NEXTPRODUCTNO");
            a->send({"new", "first"});
            b->send({"new", "second"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
        }
        QStringList answers{answer(*a), answer(*b)};
        for (int round = 0; round < 3; ++round) {
            std::vector<std::unique_ptr<test::JobHelper>> tills;
            tills.push_back(std::move(a));
            tills.push_back(std::move(b));
            test::sendRound(tills, {{"new", QStringLiteral("a%1").arg(round)}, {"new", QStringLiteral("b%1").arg(round)}}, round);
            answers << answer(*tills[0]) << answer(*tills[1]);
            a = std::move(tills[0]);
            b = std::move(tills[1]);
        }
        QSet<QString> ids, codes;
        for (const QString& s : answers) {
            const QStringList p = s.split(' ');
            QCOMPARE(p.size(), 4);
            ids.insert(p[1]);
            codes.insert(p[3]);
        }
        QCOMPARE(ids.size(), answers.size());
        QCOMPARE(codes.size(), answers.size());
        QVERIFY(!ids.contains("1"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM COMPOUNDS").toInt(), 1 + 2 * int(answers.size()));
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT COMPOUNDPRODUCTCODE) FROM COMPOUNDS WHERE COMPOUNDLINENO = 1 AND DISCONTINUED = 0").toInt(),
                 int(answers.size()));
    }
};

}  // namespace tst_compoundraces

QM_TEST_GUILESS_MAIN(tst_compoundraces::TstCompoundRaces)
#include "tst_compoundraces.moc"
