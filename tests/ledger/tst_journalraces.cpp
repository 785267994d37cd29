// Journals written by two workstations at once. A second connection holds
// the rows the writers need while both start, so that they meet at that
// point; then it lets go.
#include "jobs.h"
#include "journalfixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_journalraces {

using namespace qm;
using namespace qm::ledger;
using test::line;
using T = JournalLineType;

const QString kWorker = QStringLiteral(QM_JOURNAL_WORKER);

class TstJournalRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two workstations post one journal: its ledger rows are written once,
    // it is stamped once, and one of them is refused.
    void twoPostingsOfOneJournal()
    {
        test::JournalEnv e;
        const auto lines = test::numbered({line(T::GL, 10, "100-001", "40", "0"), line(T::AR, 12, "1100-001", "0", "40", "R", 5)});
        const qint64 id = JournalStore::save(e.db(), std::nullopt, lines, e.writer()).journalId;
        const QStringList post{QStringLiteral("post"), QString::number(id)};
        const auto race = test::raceJournalJobs(e, kWorker, "JOURNALID", "ACC_JOURNALS", QStringLiteral("JOURNALID = %1").arg(id), post, post);
        QVERIFY(race.met);
        race.verifyOnePosted();
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ?", {id}), 2);
        QCOMPARE(e.count("SELECT COUNT(*) FROM TRANSACTIONS WHERE DOCNO = ?", {id}), 1);
        QCOMPARE(e.count("SELECT COUNT(DISTINCT TRANSNO) FROM ACC_GLTRANSACTIONS"), 1);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 7"), 2);
    }

    // Two workstations save new journals while the counters' row is held:
    // each gets a number of its own.
    void twoNewJournalsGetTwoNumbers()
    {
        test::JournalEnv e;
        const auto race = test::raceJournalJobs(e, kWorker, "NEXTJOURNALID", "CONTROLS", "1 = 1", {"save"}, {"save"});
        QVERIFY(race.met);
        race.verifyBothSavedApart();
        QCOMPARE(e.count("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_JOURNALS"), 2);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS"), 4);
        QCOMPARE(e.count("SELECT MAX(NEXTJOURNALID) FROM CONTROLS"), 502);
    }
};

}  // namespace tst_journalraces

QM_TEST_GUILESS_MAIN(tst_journalraces::TstJournalRaces)
#include "tst_journalraces.moc"
