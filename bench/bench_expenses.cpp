// The business expense listing of a month, by effective date and by
// capturing date, each run alternately with its floor in one loop:
//   * 5,000 lines of the month among 1,000,000 (about 200 months), read
//     through the listing (types, users and suppliers joined, by journal and
//     line, the total summed), beside a bare select of the same lines through
//     the date's index.
// The plans of both statements are printed first; listingStatementOnly reads
// the listing's statement bare, to tell the statement's share from the rest.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_expenses
// Run PostgreSQL with fsync on (scripts/pg-server.sh ... --durable).
// QM_BENCH_EXPENSES makes the history smaller; it is built once per engine
// and size (database "qmb_expenses_<rows>") and, with QM_BENCH_KEEP=1, kept.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "creditors/expensejournal.h"
#include "creditors/expensesschema.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

const int kLines = bench::sizeFromEnvironment("QM_BENCH_EXPENSES", 1000000);
constexpr int kPerMonth = 5000;
constexpr int kLinesPerJournal = 5;
constexpr int kSuppliers = 500;
constexpr int kUsers = 20;
const QDate kFirstDay(2010, 1, 1);

// The day of line i: the months follow one another, kPerMonth lines each.
QDate expenseBenchDay(int i)
{
    const QDate month = kFirstDay.addMonths(i / kPerMonth);
    return month.addDays(qint64(i % kPerMonth) * month.daysInMonth() / kPerMonth);
}

// The month measured: the last whole month of the history.
QDate measuredMonth() { return kFirstDay.addMonths(kLines / kPerMonth - 1); }

void insertExpenseChunks(DbConnection& db, const QString& head, int rows, const std::function<QString(int)>& row)
{
    constexpr int kPerStatement = 1000;
    constexpr int kPerTransaction = 250000;
    for (int done = 0; done < rows;) {
        Transaction tx(db);
        const int end = std::min(rows, done + kPerTransaction);
        while (done < end) {
            QString sql = head;
            sql.reserve(head.size() + kPerStatement * 120);
            const int n = std::min(kPerStatement, end - done);
            for (int k = 0; k < n; ++k) {
                if (k) sql += QLatin1Char(',');
                sql += row(done + k);
            }
            db.execute(sql);
            done += n;
        }
        tx.commit();
    }
}

void buildExpenses(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
                              stock::schemaModule(), ledger::schemaModule(), catalogue::suppliers::schemaModule(),
                              security::schemaModule(), creditors::expensesSchemaModule()});
    insertExpenseChunks(db, QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID) VALUES "), kSuppliers,
                        [](int i) { return QStringLiteral("(%1,'Supplier %1',0)").arg(i + 1); });
    insertExpenseChunks(db, QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, DEACTIVATED) VALUES "), kUsers,
                        [](int i) { return QStringLiteral("(%1,'user%1','User %1',0)").arg(i + 1); });
    // Journals of five lines saved in date order; captured on the day they
    // take effect, during the working day.
    insertExpenseChunks(db,
                        QStringLiteral("INSERT INTO EXPENSEJOURNALS (EXPENSEJOURNALID, EXPENSEJOURNALLINENO, SUPPLIERCODE, EXPENSETYPEID, "
                                       "DESCRIPTION, AMOUNT, EFFECTIVEDATE, USERID, AUTHORIZEDBY, TIMETRANS) VALUES "),
                        kLines, [](int i) {
                            const QDate day = expenseBenchDay(i);
                            return QStringLiteral("(%1,%2,%3,%4,'Expense line %5',%6.%7,'%8',%9,0,'%8 %10:%11:00')")
                                .arg(i / kLinesPerJournal + 1)
                                .arg(i % kLinesPerJournal + 1)
                                .arg(1 + (i * 37) % kSuppliers)
                                .arg(1 + i % 12)
                                .arg(i)
                                .arg(i % 2000)
                                .arg(i % 100, 2, 10, QLatin1Char('0'))
                                .arg(day.toString(Qt::ISODate))
                                .arg(1 + i % kUsers)
                                .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                                .arg(i % 60, 2, 10, QLatin1Char('0'));
                        });
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    db.execute(QStringLiteral("ANALYZE"));
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE EXPENSEJOURNALS")).finish();
    std::fprintf(stderr, "expenses built on %s in %.1f s\n", qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

QString bareSql(bool byCapture)
{
    const QString column = byCapture ? QStringLiteral("TIMETRANS") : QStringLiteral("EFFECTIVEDATE");
    return QStringLiteral("SELECT EFFECTIVEDATE, EXPENSEJOURNALID, EXPENSEJOURNALLINENO, SUPPLIERCODE, EXPENSETYPEID, DESCRIPTION, USERID, "
                          "TIMETRANS, AMOUNT FROM EXPENSEJOURNALS WHERE ")
           + column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?");
}

void explainExpenses(DbConnection& db, const QString& title, const QString& sql, const QVariantList& binds)
{
    const bool sqlite = db.engine() == Engine::SQLite;
    std::fprintf(stderr, "plan (%s, %s):\n", qPrintable(db.dialect().name()), qPrintable(title));
    if (sqlite) {
        auto rows = db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds);
        while (rows.next()) std::fprintf(stderr, "  %s\n", qPrintable(rows.value(3).toString()));
        return;
    }
    QString shown = sql;
    for (const QVariant& v : binds) shown.replace(shown.indexOf(QLatin1Char('?')), 1, QStringLiteral("DATE '%1'").arg(v.toDate().toString(Qt::ISODate)));
    auto rows = db.rows(QStringLiteral("EXPLAIN ") + shown);
    while (rows.next()) std::fprintf(stderr, "  %s\n", qPrintable(rows.value(0).toString()));
}

std::shared_ptr<DbConnection> expenseHistory(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_expenses_%1").arg(kLines));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) buildExpenses(*c);
        conns[engine] = c;
        const QDate month = measuredMonth();
        const QVariantList range{month, month.addMonths(1)};
        for (bool byCapture : {false, true}) {
            explainExpenses(*c, byCapture ? QStringLiteral("listing by capturing date") : QStringLiteral("listing by effective date"),
                            creditors::ExpenseJournal::listingSql(byCapture), range);
            explainExpenses(*c, QStringLiteral("bare select"), bareSql(byCapture), range);
        }
    }
    return conns[engine];
}

int bareExpenses(DbConnection& db, bool byCapture)
{
    const QDate month = measuredMonth();
    Rows q = db.rows(bareSql(byCapture), {month, month.addMonths(1)});
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < 9; ++c) benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    return n;
}

void monthListing(benchmark::State& s, const QString& engine, bool byCapture)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = expenseHistory(engine);
    const QDate month = measuredMonth();
    int bare = 0;
    qsizetype listed = 0;
    bench::interleaved(
        s, [&] { bare = bareExpenses(*db, byCapture); },
        [&] {
            const creditors::ExpenseListing l =
                creditors::ExpenseJournal::LoadExpenses(*db, creditors::ExpenseRange{month, month.addMonths(1).addDays(-1), byCapture});
            listed = l.lines.size();
            benchmark::DoNotOptimize(l.total);
        });
    s.counters["rows"] = bare;
    s.counters["listed"] = double(listed);
}

// Where the listing's time goes: its own statement (joins and order) read
// bare, every column as it comes, beside the same floor.
void listingStatementOnly(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = expenseHistory(engine);
    const QDate month = measuredMonth();
    bench::interleaved(
        s, [&] { bareExpenses(*db, false); },
        [&] {
            Rows q = db->rows(creditors::ExpenseJournal::listingSql(false), {month, month.addMonths(1)});
            while (q.next())
                for (int c = 0; c < 9; ++c) benchmark::DoNotOptimize(q.value(c));
        });
}

void byEffectiveDate(benchmark::State& s, const QString& engine) { monthListing(s, engine, false); }
void byCapturingDate(benchmark::State& s, const QString& engine) { monthListing(s, engine, true); }

QM_BOTH(byEffectiveDate, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(byCapturingDate, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(listingStatementOnly, benchmark::kMillisecond, ->MinTime(3.0))

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
