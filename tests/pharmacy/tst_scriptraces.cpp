// Two tills loading one script: the register lets exactly one of them have
// it, also when both asked at the same moment.
#include "scriptfixture.h"
#include "testmain.h"

#include <QProcess>
#include <QtTest>

using namespace qm;

namespace tst_scriptraces {

struct Till {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString output;
};

std::vector<Till> startTills(test::ScriptFixture& f, int scriptNo)
{
    std::vector<Till> tills(2);
    for (int i = 0; i < 2; ++i) {
        tills[i].process->setProcessEnvironment(f.env.processEnvironment());
        tills[i].process->start(QStringLiteral(QM_SCRIPTS_WORKER), {QString::number(i + 1), QString::number(scriptNo)});
    }
    return tills;
}

// Both tills ended; exactly one got the script's line and the other was
// told who holds it; the register holds one row, of the winner.
void checkOneWinner(test::ScriptFixture& f, std::vector<Till>& tills, int scriptNo)
{
    int winners = 0, winner = 0;
    for (int i = 0; i < 2; ++i) {
        QProcess& p = *tills[i].process;
        QVERIFY(p.waitForFinished(120000));
        tills[i].output = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        if (tills[i].output.contains(QLatin1String("lines 1"))) {
            ++winners;
            winner = i + 1;
        } else {
            QVERIFY2(tills[i].output.contains(QLatin1String("lines 0")), qPrintable(tills[i].output));
            QVERIFY2(tills[i].output.contains(QStringLiteral("box Script Sales Error: Script No %1 is already in a sale held by").arg(scriptNo)),
                     qPrintable(tills[i].output));
        }
    }
    QCOMPARE(winners, 1);
    QCOMPARE(f.registerRows(), QStringLiteral("%1:1:%2").arg(scriptNo).arg(winner));
}

}  // namespace tst_scriptraces

using namespace tst_scriptraces;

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
        std::vector<Till> tills = startTills(f, 7);
        QVERIFY(test::waitForLockWaiters(f.db(), 2));
        h.tx.reset();  // rolled back: the script is free again
        checkOneWinner(f, tills, 7);
    }

    // Free-running rounds, each on a script of its own.
    void freeRounds()
    {
        test::ScriptFixture f;
        for (int round = 1; round <= 10; ++round) {
            f.add({.scriptNo = 100 + round});
            std::vector<Till> tills = startTills(f, 100 + round);
            checkOneWinner(f, tills, 100 + round);
            if (QTest::currentTestFailed()) return;
            f.db().execute("DELETE FROM SCRIPTSALESCURRENT");
        }
    }
};

QM_TEST_GUILESS_MAIN(TstScriptRaces)
#include "tst_scriptraces.moc"
