// The cash book among 5,000,000 ledger rows, 100,000 of them on the cash-book
// account over two years (about half dated after the last ageing day), each
// path run alternately with its floor in one loop, on real time:
//   * the header of the cash book (CashBook::header: the account with its
//     balance row, the last ageing day, the sum of the movements after it)
//     beside the floor of a bare indexed sum of the same rows;
//   * posting a saved 50-line cash journal (44 ledger, 3 debtor and 3
//     creditor lines: 150 ledger rows, 6 debtor/creditor rows, the counter
//     and the stamp) beside the floor of the same 156 bare single-row
//     inserts, a bare counter update and the update of the 50 journal rows,
//     in one transaction.
// The plans of the header's sum and of the floor go to stderr.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_cashbook
// QM_BENCH_CASHBOOK_ROWS changes the number of ledger rows (one in 50 on the cash book).
#include "benchsupport.h"
#include "journalbench.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "ledger/cashbook.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;
using namespace qm::ledger;

namespace {

const int kLedgerRows = bench::sizeFromEnvironment("QM_BENCH_CASHBOOK_ROWS", 5000000);
constexpr int kCashBookAccount = 20;
constexpr int kControlAccount = 21;
// Journals saved ahead of the posting case (one a round).
const int kPostings = bench::dataSize(300, 1);
const QDate kDay(2026, 3, 10);
const QDate kLastAgeing(2025, 12, 31);

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

const JournalWriter kWho{1, 1};

const QString kFloorSum = QStringLiteral("SELECT SUM(DR_AMOUNT - CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ? AND TRANSDATE >= ?");

JournalLine cashBenchLine(int i)
{
    JournalLine l = bench::benchJournalLine(i, kDay, 100, QStringLiteral("Cash line"), QStringLiteral("C"));
    l.debit = Money::fromUnits(10000 + 100 * i);
    return l;
}

void explainCashBook(DbConnection& db, const QString& title, const QString& sql)
{
    const bool sqlite = db.engine() == Engine::SQLite;
    std::fprintf(stderr, "plan (%s, %s):\n", qPrintable(db.dialect().name()), qPrintable(title));
    const QString shown = QString(sql)
                              .replace(sql.indexOf(QLatin1Char('?')), 1, QString::number(kCashBookAccount))
                              .replace(QStringLiteral("?"), QStringLiteral("'%1'").arg(kLastAgeing.addDays(1).toString(Qt::ISODate)));
    auto rows = db.rows((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + shown);
    while (rows.next()) std::fprintf(stderr, "  %s\n", qPrintable(rows.value(sqlite ? 3 : 0).toString()));
}

std::shared_ptr<DbConnection> cashStore(const QString& engine)
{
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_cashbook_%1").arg(kLedgerRows));
    c = d->open();
    test::editSession([&](Session& edited) {
        edited.user.id = 1;
        edited.branch.branchNo = QStringLiteral("1");
    });
    // The debtors beside the ledger, as in every shop: the accounting
    // periods and the debtor records the journal's lines charge (a kept data
    // set takes them too).
    SchemaRegistry r;
    for (const auto& m : {reference::schemaModule(), pos::transactionsSchemaModule(), ledger::schemaModule(), debtors::schemaModule()})
        r.add(m);
    r.upgrade(*c);
    if (!d->existedBefore()) {
        const bool pg = c->engine() == Engine::PostgreSQL;
        // One row in 50 on the cash book, spread over two years; the rest on 2,000 other accounts.
        const QString day = pg ? QStringLiteral("DATE '2025-01-01' + CAST((I / 50) % 730 AS INTEGER)")
                               : QStringLiteral("date('2025-01-01', '+' || ((I / 50) % 730) || ' days')");
        bench::withIndexesAfter(*c, {QStringLiteral("ACC_GLTRANSACTIONS")}, [&] {
            Transaction tx(*c);
            c->exec(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (BRANCHNO, JOURNALID, JOURNAL_LINENO, TRANSNO, TRANSDATE, PERIODID, "
                                   "ACCOUNTID, DEBTORACCOUNTID, CREDITORID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, EXCHANGERATE, USERID) "
                                   "SELECT 1, 1 + I / 3, 1 + I % 3, 1 + I / 3, %1, 1, CASE WHEN I % 50 = 0 THEN %2 ELSE 1000 + I % 2000 END, "
                                   "0, 0, 'Ledger row', 'B', CASE WHEN I % 2 = 0 THEN 12.5 ELSE 0 END, CASE WHEN I % 2 = 0 THEN 0 ELSE 7.25 END, "
                                   "1, 1 FROM %3")
                        .arg(day)
                        .arg(kCashBookAccount)
                        .arg(bench::numbers(*c, kLedgerRows)))
                .finish();
            tx.commit();
        });
        c->execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, "
                                  "USERID) VALUES (?, '1300', '001', 1, 'Petty Cash', 1, 1), (?, '1300', '009', 1, 'Cash Control', 0, 1)"),
                   {kCashBookAccount, kControlAccount});
        c->execute(QStringLiteral("INSERT INTO ACC_ACCOUNTBALS (ACCOUNTID, OPENINGBALANCE_DR, OPENINGBALANCE_CR, USERID) VALUES (?, 1000, 0, 1)"),
                   {kCashBookAccount});
        c->execute(QStringLiteral("UPDATE SETUP SET CASHCONTROLACCOUNT = ?"), {QString::number(kControlAccount)});
        c->execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?, NEXTJOURNALID = ?, NEXTTRANSACTIONNO = ?, NEXTCASHTRANSID = 1"),
                   {kLastAgeing, kLedgerRows, kLedgerRows});
        bench::createPostingFloorTables(*c);
        c->exec(QStringLiteral("ANALYZE")).finish();
    }
    bench::addJournalParties(*c, kDay);
    explainCashBook(*c, QStringLiteral("header's sum"), QStringLiteral("SELECT SUM(DR_AMOUNT - CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE "
                                                                       "ACCOUNTID = ? AND TRANSDATE >= ?"));
    return c;
}

void floorHeader(DbConnection& db)
{
    QSqlQuery& q = db.execPrepared(kFloorSum, {kCashBookAccount, kLastAgeing.addDays(1)});
    if (q.next()) benchmark::DoNotOptimize(q.value(0));
    q.finish();
}

void cashBookHeader(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = cashStore(engine);
    bench::interleaved(
        s, [&] { floorHeader(*db); },
        [&] {
            const CashBookHeader h = CashBook::header(*db, kCashBookAccount);
            if (!h.balance) s.SkipWithError("no balance");
            benchmark::DoNotOptimize(h.balance);
        });
}

void postCashJournal(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = cashStore(engine);
    QVector<JournalLine> lines;
    for (int i = 0; i < bench::kBenchJournalLines; ++i) lines << cashBenchLine(i);
    // The journals to post, saved before the loop; the floor's journal rows beside them.
    const QVector<qint64> saved = bench::saveBenchJournals(
        *db, kPostings + 5, [&] { return CashBook::save(*db, std::nullopt, kCashBookAccount, lines, kWho).journalId; });
    int next = 0;
    bench::interleaved(
        s, [&] { bench::floorPosting(*db, saved.at(next), 44 * 3 + 6 * 4, kDay, 100, QStringLiteral("Cash line"), QStringLiteral("C1")); },
        [&] {
            if (CashBook::post(*db, saved.at(next), kCashBookAccount, Rate(2), lines, kWho) != CashBook::PostResult::Posted)
                s.SkipWithError("not posted");
            ++next;
        });
}

}  // namespace

QM_BOTH(cashBookHeader, benchmark::kMillisecond, ->Iterations(12))
QM_BOTH(postCashJournal, benchmark::kMillisecond, ->Iterations(kPostings))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
