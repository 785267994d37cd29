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
#include "journalbench.h"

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
// Journals saved ahead of the posting case (one a round).
const int kPostings = bench::dataSize(300, 1);
const QDate kDay(2026, 3, 10);

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

const JournalWriter kWho{1, 1};

JournalLine benchLine(int i)
{
    JournalLine l = bench::benchJournalLine(i, kDay, 10, QStringLiteral("Journal line"), QStringLiteral("B"));
    // Debits on the even lines, the same credits on the odd ones.
    (i % 2 == 0 ? l.debit : l.credit) = Money::fromUnits(10000 + 100 * (i / 2));
    return l;
}

QVector<JournalLine> benchJournal()
{
    QVector<JournalLine> lines;
    for (int i = 0; i < bench::kBenchJournalLines; ++i) lines << benchLine(i);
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
        bench::createPostingFloorTables(*c);
        c->exec(QStringLiteral("ANALYZE")).finish();
    }
    bench::addJournalParties(*c, kDay);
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

void postJournal(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = store(engine);
    // The journals to post, saved before the loop; the floor's journal rows beside them.
    const QVector<JournalLine> lines = benchJournal();
    const QVector<qint64> saved =
        bench::saveBenchJournals(*db, kPostings + 5, [&] { return JournalStore::save(*db, std::nullopt, lines, kWho).journalId; });
    int next = 0;
    bench::interleaved(
        s,
        [&] {
            bench::floorPosting(*db, saved.at(next), bench::kBenchJournalLines + 6, kDay, 10, QStringLiteral("Journal line"),
                                QStringLiteral("B1"));
        },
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
