// Cash-book journals written by two workstations at once. A second
// connection holds the rows the writers need while both start, so that they
// meet at that point; then it lets go.
#include "cashbookfixture.h"
#include "core/counters.h"
#include "jobs.h"
#include "ledger/cashbook.h"
#include "testmain.h"

#include <QtTest>

namespace tst_cashbookraces {

using namespace qm;
using namespace qm::ledger;
using Env = test::CashBookEnv;

const QString kCashWorker = QStringLiteral(QM_JOURNAL_WORKER);

Money totalOn(Env& e, int account)
{
    return Money::fromVariant(e.db().scalar("SELECT SUM(DR_AMOUNT - CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?", {account}));
}

class TstCashBookRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two workstations post one cash journal: its rows are written once, it
    // is stamped once, and one of them is refused.
    void twoPostingsOfOneCashJournal()
    {
        Env e;
        JournalLine gl = test::line(JournalLineType::GL, 10, "100-001", "100", "0");
        JournalLine ar = test::line(JournalLineType::AR, 12, "SMI001", "80", "0", "R", 5);
        const QVector<JournalLine> lines = test::numbered({gl, ar});
        const qint64 id = CashBook::save(e.db(), std::nullopt, Env::kCashBook, lines, e.writer()).journalId;
        const QStringList post{QStringLiteral("cashpost"), QString::number(id), QStringLiteral("1")};
        const auto race =
            test::raceJournalJobs(e, kCashWorker, "JOURNALID", "ACC_JOURNALS", QStringLiteral("JOURNALID = %1").arg(id), post, post);
        QVERIFY(race.met);
        race.verifyOnePosted();
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ?", {id}), 6);
        QCOMPARE(e.count("SELECT COUNT(*) FROM TRANSACTIONS WHERE DOCNO = ?", {id}), 1);
        QCOMPARE(e.count("SELECT COUNT(DISTINCT TRANSNO) FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ?", {id}), 1);
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), 9001);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 7"), 2);
        QCOMPARE(totalOn(e, Env::kControl).toString(2), QStringLiteral("180.00"));
    }

    // Two workstations save new cash journals while the counters' row is
    // held: each gets a journal number and a cash number of its own.
    void twoNewCashJournalsGetTheirOwnNumbers()
    {
        Env e;
        const auto race = test::raceJournalJobs(e, kCashWorker, "NEXTJOURNALID", "CONTROLS", "1 = 1", {"cashsave", "10"}, {"cashsave", "20"});
        QVERIFY(race.met);
        race.verifyBothSavedApart();
        QCOMPARE(e.count("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_JOURNALS"), 2);
        QCOMPARE(e.count("SELECT COUNT(DISTINCT CASHJOURNALID) FROM ACC_JOURNALS"), 2);
        QCOMPARE(e.count("SELECT MIN(CASHJOURNALID) FROM ACC_JOURNALS"), 40);
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), 502);
        QCOMPARE(Counters::peek(e.db(), "NEXTCASHTRANSID"), 42);
    }

    // Two workstations save and post at once at a foreign rate: the control
    // account holds exactly the base amounts posted, the cash book the
    // amounts as captured.
    void controlAccountHoldsThePostedBaseAmounts()
    {
        Env e;
        const auto race = test::raceJournalJobs(e, kCashWorker, "NEXTJOURNALID", "CONTROLS", "1 = 1", {"cashsavepost", "12.50", "2"},
                                                {"cashsavepost", "7.25", "2"});
        QVERIFY(race.met);
        QCOMPARE(race.first.code, 0);
        QCOMPARE(race.second.code, 0);
        QCOMPARE(e.count("SELECT COUNT(DISTINCT TRANSNO) FROM ACC_GLTRANSACTIONS"), 2);
        QCOMPARE(totalOn(e, Env::kControl).toString(2), QStringLiteral("9.87"));  // 6.25 + 3.62
        QCOMPARE(totalOn(e, 10).toString(2), QStringLiteral("-9.87"));
        QCOMPARE(totalOn(e, Env::kCashBook).toString(2), QStringLiteral("19.75"));
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 7"), 2);
    }
};

}  // namespace tst_cashbookraces

QM_TEST_GUILESS_MAIN(tst_cashbookraces::TstCashBookRaces)
#include "tst_cashbookraces.moc"
