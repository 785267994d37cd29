// Two workstations exporting one society's claims at once: every script goes
// into exactly one claim file, and the runs that wrote files have distinct
// file numbers.
#include "claimfixture.h"
#include "jobs.h"
#include "testmain.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

using namespace qm;

namespace tst_claimraces {

// Two workstations, each a helper process on a session of its own, serving
// exports; the output of each one's last run.
struct Workstations {
    std::vector<std::unique_ptr<test::JobHelper>> helpers;
    QStringList output{QString(), QString()};
};

Workstations startWorkstations(test::ClaimFixture& f)
{
    Workstations ws;
    for (int i = 0; i < 2; ++i)
        ws.helpers.push_back(test::startWorkerJobs(f.env, QStringLiteral(QM_CLAIMS_WORKER)));
    return ws;
}

// Both workstations start a run at one moment (operators 1 and 2).
void startExports(test::ClaimFixture& f, Workstations& ws)
{
    for (int i = 0; i < 2; ++i) ws.helpers[i]->send({QString::number(i + 1), f.claimFolder()});
}

void waitForAll(Workstations& ws)
{
    for (int i = 0; i < 2; ++i) {
        const test::JobHelper::Done done = ws.helpers[i]->finish();
        ws.output[i] = done.output;
        QVERIFY2(done.code == 0, qPrintable(done.output));
    }
}

// Every script of the set is claimed once: its rows carry one file number,
// that file's detail lines name it, no other file does; the EDICLAIMS rows
// have distinct numbers and the society's counter stands behind the last.
void checkClaimedOnce(test::ClaimFixture& f, const QList<int>& scripts, int firstFileNo)
{
    QMap<int, QString> fileOfScript;
    for (int s : scripts) {
        const QVariant n = f.db().scalar("SELECT MIN(EDIFILENO) FROM SCRIPT WHERE SCRIPTNO = ? HAVING MIN(EDIFILENO) = MAX(EDIFILENO)", {s});
        QVERIFY2(n.isValid() && n.toInt() > 0, qPrintable(QStringLiteral("script %1 not claimed once").arg(s)));
        fileOfScript[s] = QStringLiteral("CIMAS120345_%1DTL.txt").arg(n.toInt(), 6, 10, QLatin1Char('0'));
    }
    const QDir folder(f.claimFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*DTL.txt")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (int s : scripts) {
            const int claimId = f.db().scalar("SELECT MAX(MEDAIDCLAIMID) FROM SCRIPT WHERE SCRIPTNO = ?", {s}).toInt();
            const bool named = bytes.contains(QStringLiteral("LNE%1").arg(claimId, 9, 10, QLatin1Char('0')).toLatin1());
            QVERIFY2(named == (fileOfScript[s] == name), qPrintable(QStringLiteral("script %1 in %2").arg(s).arg(name)));
        }
    }
    QSqlQuery q = f.db().exec("SELECT FILENO FROM EDICLAIMS ORDER BY FILENO");
    QList<int> numbers;
    while (q.next()) numbers << q.value(0).toInt();
    for (int i = 1; i < numbers.size(); ++i) QVERIFY(numbers[i] != numbers[i - 1]);
    QVERIFY(!numbers.isEmpty());
    QCOMPARE(f.counters().section(':', 0, 0).toInt(), numbers.last() + 1);
    QVERIFY(numbers.first() >= firstFileNo);
    // Distinct claim numbers for distinct scripts.
    QCOMPARE(f.db().scalar("SELECT COUNT(DISTINCT MEDAIDCLAIMID) FROM SCRIPT WHERE SCRIPTNO IN (SELECT SCRIPTNO FROM TRANSACTIONS)").toInt(),
             int(scripts.size()));
}

class TstClaimRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A third session holds the society's row while both workstations start
    // their runs; when it lets go, one run claims the scripts and the other
    // finds nothing left and takes no number.
    void bothExportAtOnce()
    {
        test::ClaimFixture f;
        f.standardScripts();
        test::LockHolder h(f.env);
        h.db->execute("UPDATE MEDICALAIDSOCIETIES SET NEXTEDIFILENO = NEXTEDIFILENO WHERE MEDICALAIDCODE = 1");
        Workstations ws = startWorkstations(f);
        startExports(f, ws);
        QVERIFY(test::waitForLockWaiters(f.db(), 2));
        h.tx.reset();  // rolled back: the society is free again
        waitForAll(ws);
        if (QTest::currentTestFailed()) return;
        const QString both = ws.output[0] + ws.output[1];
        QVERIFY2(both.contains("outcome 2 file 42 claims 2 selected 5"), qPrintable(both));
        QVERIFY2(both.contains("outcome 1 file 43 claims 0 selected 0"), qPrintable(both));
        checkClaimedOnce(f, {7, 8}, 42);
        QCOMPARE(f.counters(), QStringLiteral("43:1001"));
    }

    // Free-running rounds, each with new scripts dispensed before it, with
    // the same two workstations.
    void freeRounds()
    {
        test::ClaimFixture f;
        Workstations ws = startWorkstations(f);
        QList<int> scripts;
        for (int round = 1; round <= 8; ++round) {
            for (int k = 0; k < 3; ++k) {
                const int s = 100 + round * 10 + k;
                f.row({.scriptNo = s, .selling = "2"});
                f.row({.scriptNo = s, .lineNo = 2, .selling = "3"});
                scripts << s;
            }
            startExports(f, ws);
            waitForAll(ws);
            if (QTest::currentTestFailed()) return;
            checkClaimedOnce(f, scripts, 42);
            if (QTest::currentTestFailed()) return;
        }
    }
};

}  // namespace tst_claimraces

QM_TEST_GUILESS_MAIN(tst_claimraces::TstClaimRaces)
#include "tst_claimraces.moc"
