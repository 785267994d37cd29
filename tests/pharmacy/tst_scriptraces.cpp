// Two tills loading one script: the register lets exactly one of them have
// it, also when both asked at the same moment.
#include "jobs.h"
#include "scriptfixture.h"
#include "testmain.h"

#include <QtTest>

using namespace qm;

namespace tst_scriptraces {

// Two tills, each a helper process on a session of its own, serving loads.
using Tills = std::vector<std::unique_ptr<test::JobHelper>>;

Tills startTills(test::ScriptFixture& f)
{
    Tills tills;
    for (int i = 0; i < 2; ++i)
        tills.push_back(test::startWorkerJobs(f.env, QStringLiteral(QM_SCRIPTS_WORKER)));
    return tills;
}

// Both tills ask for the script at one moment (operators 1 and 2).
void loadScript(Tills& tills, int scriptNo)
{
    test::sendRound(tills, {{QStringLiteral("1"), QString::number(scriptNo)}, {QStringLiteral("2"), QString::number(scriptNo)}}, scriptNo);
}

// Both tills answered; exactly one got the script's line and the other was
// told who holds it; the register holds one row, of the winner.
void checkOneWinner(test::ScriptFixture& f, Tills& tills, int scriptNo)
{
    int winners = 0, winner = 0;
    for (int i = 0; i < 2; ++i) {
        const test::JobHelper::Done done = tills[i]->finish();
        QVERIFY2(done.code == 0, qPrintable(done.output));
        if (done.output.contains(QLatin1String("lines 1"))) {
            ++winners;
            winner = i + 1;
        } else {
            QVERIFY2(done.output.contains(QLatin1String("lines 0")), qPrintable(done.output));
            QVERIFY2(done.output.contains(QStringLiteral("box Script Sales Error: Script No %1 is already in a sale held by").arg(scriptNo)),
                     qPrintable(done.output));
        }
    }
    QCOMPARE(winners, 1);
    QCOMPARE(f.registerRows(), QStringLiteral("%1:1:%2").arg(scriptNo).arg(winner));
}

class TstScriptRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A third session holds the script's register row while both tills try
    // to claim it; when it lets go, one till wins.
    void bothAskAtOnce()
    {
        test::ScriptFixture f;
        f.add({});
        test::LockHolder h(f.env);
        h.db->execute("INSERT INTO SCRIPTSALESCURRENT (SCRIPTNO, ISSHORTFALL, USERID) VALUES (7, 1, 9)");
        Tills tills = startTills(f);
        loadScript(tills, 7);
        QVERIFY(test::waitForLockWaiters(f.db(), 2));
        h.tx.reset();  // rolled back: the script is free again
        checkOneWinner(f, tills, 7);
    }

    // Free-running rounds, each on a script of its own, with the same two
    // tills.
    void freeRounds()
    {
        test::ScriptFixture f;
        Tills tills = startTills(f);
        for (int round = 1; round <= 10; ++round) {
            f.add({.scriptNo = 100 + round});
            loadScript(tills, 100 + round);
            checkOneWinner(f, tills, 100 + round);
            if (QTest::currentTestFailed()) return;
            f.db().execute("DELETE FROM SCRIPTSALESCURRENT");
        }
    }
};

}  // namespace tst_scriptraces

QM_TEST_GUILESS_MAIN(tst_scriptraces::TstScriptRaces)
#include "tst_scriptraces.moc"
