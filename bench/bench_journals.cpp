// The general journal's store among 1,000,000 posted journal lines (500,000
// posted journals of two lines) and 20 unposted journals, each path run
// alternately with its floor in one loop, on real time:
//   * the unposted list (JournalStore::unposted) beside the floor of a bare
//     indexed select of the same rows (WHERE POSTEDBY = 0);
//   * posting a saved 50-line journal (44 ledger lines, 3 debtor and 3
//     creditor lines: 56 ledger and debtor/creditor rows, the counter and
//     the stamp) beside the floor of the same 56 bare single-row inserts, a
//     bare counter update and the update of the 50 journal rows, in one
//     transaction.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_journals
// QM_BENCH_JOURNAL_LINES changes the number of posted lines.
#include "benchsupport.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "ledger/journalstore.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <map>

using namespace qm;
using namespace qm::ledger;

namespace {

const int kPostedLines = bench::sizeFromEnvironment("QM_BENCH_JOURNAL_LINES", 1000000);
constexpr int kUnposted = 20;
constexpr int kJournalLines = 50;
// Journals saved ahead of the posting case (one a round).
const int kPostings = bench::dataSize(300, 1);
const QDate kDay(2026, 3, 10);

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

const JournalWriter kWho{1, 1};

JournalLine benchLine(int i)
{
    JournalLine l;
    l.lineNo = i + 1;
    l.date = kDay;
    l.periodId = 3;
    l.type = i < 44 ? JournalLineType::GL : i < 47 ? JournalLineType::AR : JournalLineType::AP;
    l.accountId = 10 + i % 5;
    l.accountNo = QStringLiteral("100-00%1").arg(i % 5);
    l.debtorAccountId = l.type == JournalLineType::AR ? 5 : 0;
    l.creditorId = l.type == JournalLineType::AP ? 7 : 0;
    l.details = QStringLiteral("Journal line %1").arg(i + 1);
    l.ref = QStringLiteral("B%1").arg(i + 1);
    // Debits on the even lines, the same credits on the odd ones.
    (i % 2 == 0 ? l.debit : l.credit) = Money::fromUnits(10000 + 100 * (i / 2));
    return l;
}

QVector<JournalLine> benchJournal()
{
    QVector<JournalLine> lines;
    for (int i = 0; i < kJournalLines; ++i) lines << benchLine(i);
    return lines;
}

std::shared_ptr<DbConnection> store(const QString& engine)
{
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_journals_%1").arg(kPostedLines));
    c = d->open();
    test::editSession([&](Session& edited) {
        edited.user.id = 1;
        edited.branch.branchNo = QStringLiteral("1");
    });
    if (!d->existedBefore()) {
        SchemaRegistry r;
        for (const auto& m : {reference::schemaModule(), pos::transactionsSchemaModule(), ledger::schemaModule(), debtors::schemaModule()}) r.add(m);
        r.upgrade(*c);
        bench::withIndexesAfter(*c, {QStringLiteral("ACC_JOURNALS")}, [&] {
            bench::bulkInsert(*c,
                              QStringLiteral("INSERT INTO ACC_JOURNALS (JOURNALID, JOURNAL_LINENO, TRANSDATE, ACCPERIODID, JNLACCTYPE, "
                                             "BRANCHNO, ACCOUNTID, DEBTORACCOUNTID, CREDITORID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, "
                                             "POSTEDBY, POSTEDON, USERID) VALUES "),
                              16, kPostedLines, [&](int i, QVariantList& v) {
                                  const int journal = 1 + i / 2;
                                  v << journal << 1 + i % 2 << kDay << 3 << QStringLiteral("GL") << 1 << 10 + i % 5 << 0 << 0
                                    << QStringLiteral("Posted") << QStringLiteral("GL-%1").arg(journal)
                                    << (i % 2 ? QStringLiteral("0") : QStringLiteral("25")) << (i % 2 ? QStringLiteral("25") : QStringLiteral("0"))
                                    << 1 + i % 9 << kDay << 1;
                              });
        });
        c->execute(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = ?, NEXTTRANSACTIONNO = 1"), {kPostedLines / 2 + 1});
        QVector<JournalLine> two{benchLine(0), benchLine(1)};
        two[1].credit = two[0].debit;
        for (int j = 0; j < kUnposted; ++j) JournalStore::save(*c, std::nullopt, two, kWho);
        c->ddl(QStringLiteral(
            "CREATE TABLE BENCH_BARE (BRANCHNO SMALLINT, JOURNALID INTEGER, JOURNAL_LINENO SMALLINT, TRANSNO INTEGER, "
            "TRANSDATE {DATE}, PERIODID SMALLINT, ACCOUNTID INTEGER, DEBTORACCOUNTID INTEGER, CREDITORID INTEGER, "
            "DETAILS VARCHAR(100), REF VARCHAR(100), DR_AMOUNT {MONEY}, CR_AMOUNT {MONEY}, EXCHANGERATE {RATE}, "
            "USERID SMALLINT, TIMETRANS {DATETIME})"));
        c->ddl(QStringLiteral("CREATE TABLE BENCH_JOURNAL (JOURNALID INTEGER, JOURNAL_LINENO SMALLINT, POSTEDBY SMALLINT, POSTEDON {DATE})"));
        c->ddl(QStringLiteral("CREATE INDEX IX_BENCH_JOURNAL ON BENCH_JOURNAL (JOURNALID)"));
        c->exec(QStringLiteral("ANALYZE")).finish();
    }
    return c;
}

void floorList(DbConnection& db)
{
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT JOURNALID FROM ACC_JOURNALS WHERE POSTEDBY = 0"));
    while (q.next()) benchmark::DoNotOptimize(q.value(0));
    q.finish();
}

void unpostedList(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = store(engine);
    bench::interleaved(
        s, [&] { floorList(*db); },
        [&] {
            if (JournalStore::unposted(*db).size() < kUnposted) s.SkipWithError("list short");
        });
}

// The floor of a posting: its inserts and updates, bare, in one transaction.
void floorPost(DbConnection& db, qint64 n)
{
    static const QString insert = QStringLiteral(
        "INSERT INTO BENCH_BARE (BRANCHNO, JOURNALID, JOURNAL_LINENO, TRANSNO, TRANSDATE, PERIODID, ACCOUNTID, DEBTORACCOUNTID, "
        "CREDITORID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, EXCHANGERATE, USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Transaction tx(db);
    db.execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTCASHTRANSID = COALESCE(NEXTCASHTRANSID, 0) + 1")).finish();
    for (int i = 0; i < kJournalLines + 6; ++i)
        db.execPrepared(insert, {1, n, i + 1, n, kDay, 3, 10 + i % 5, 0, 0, QStringLiteral("Journal line"), QStringLiteral("B1"),
                                 QStringLiteral("100.0000"), QStringLiteral("0.0000"), QStringLiteral("1.0000000000"), 1,
                                 QDateTime::currentDateTime()})
            .finish();
    db.execPrepared(QStringLiteral("UPDATE BENCH_JOURNAL SET POSTEDBY = 1, POSTEDON = ? WHERE JOURNALID = ? AND POSTEDBY = 0"), {kDay, n})
        .finish();
    tx.commit();
}

void postJournal(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = store(engine);
    // The journals to post, saved before the loop; the floor's journal rows beside them.
    const QVector<JournalLine> lines = benchJournal();
    QVector<qint64> saved;
    for (int j = 0; j < kPostings + 5; ++j) {
        const qint64 id = JournalStore::save(*db, std::nullopt, lines, kWho).journalId;
        saved << id;
        Transaction tx(*db);
        for (int i = 0; i < kJournalLines; ++i)
            db->execPrepared(QStringLiteral("INSERT INTO BENCH_JOURNAL (JOURNALID, JOURNAL_LINENO, POSTEDBY) VALUES (?, ?, 0)"), {id, i + 1})
                .finish();
        tx.commit();
    }
    int next = 0;
    bench::interleaved(
        s, [&] { floorPost(*db, saved.at(next)); },
        [&] {
            if (JournalStore::post(*db, saved.at(next), lines, kWho) != JournalStore::PostResult::Posted) s.SkipWithError("not posted");
            ++next;
        });
}

}  // namespace

QM_BOTH(unpostedList, benchmark::kMillisecond, ->MinTime(1.0))
QM_BOTH(postJournal, benchmark::kMillisecond, ->Iterations(kPostings))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
