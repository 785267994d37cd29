// The till readings over large data, printing to the file sink:
//   * the X reading (Detailed, and Summary, every operator) of a month of 500,000 till
//     lines among 5,000,000 (QM_BENCH_XREAD_LINES; 300 days, 20 operators,
//     five lines a document), beside the floor of a bare grouped sum of the
//     month's lines by operator and tender;
//   * the Z reading's 40-column slip over 200,000 documents
//     (QM_BENCH_ZREAD_DOCUMENTS, one tender record each), beside the floor of
//     a bare grouped sum of those records by operator and tender.
// Each path runs alternately with its floor in one loop, on real time.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_readings
#include "benchsupport.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/rowreader.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "documents/documentsschema.h"
#include "pharmacy/pharmacyschema.h"
#include "platform/rawprint.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "tillcash/tillcashschema.h"
#include "tillcash/xreading.h"
#include "tillcash/zreadprint.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

const int kLines = bench::sizeFromEnvironment("QM_BENCH_XREAD_LINES", 5000000);
const int kDocuments = bench::sizeFromEnvironment("QM_BENCH_ZREAD_DOCUMENTS", 200000);
constexpr int kDays = 300;
constexpr int kOperators = 20;
const QDate kFirstDay(2026, 1, 1);
const QDate kMonthFrom = kFirstDay.addDays(100);
const QDate kMonthTo = kMonthFrom.addDays(29);

class Silent : public MessageService {
public:
    MsgAnswer show(const Message&) override { return MsgAnswer::Ok; }
};

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> data(const QString& engine)
{
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_readings1_%1_%2").arg(kLines).arg(kDocuments));
    c = d->open();
    SchemaRegistry r;
    for (const auto& m : {reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(), documents::schemaModule(),
                          tillcash::tradingPeriodsSchemaModule(), tillcash::schemaModule(), pharmacy::schemaModule()})
        r.add(m);
    if (c->tableExists(QStringLiteral("BENCH_READY"))) {
        r.upgrade(*c);
        return c;
    }
    QElapsedTimer t;
    t.start();
    Transaction tx(*c);
    r.upgrade(*c);
    for (int u = 1; u <= kOperators; ++u)
        c->execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (?, ?, ?)"),
                   {u, QStringLiteral("OP%1").arg(u), QStringLiteral("Operator %1").arg(u)});
    bench::withIndexesAfter(*c, {QStringLiteral("TRANSACTIONS"), QStringLiteral("TRANSACTIONTOTALS")}, [&] {
        // Five lines a document, the documents of a day together; cash,
        // every fourth document by card, every 50th a till return.
        const QString doc = QStringLiteral("(I / 5)");
        const QString dayOf = c->engine() == Engine::PostgreSQL ? QStringLiteral("DATE '2026-01-01' + CAST(%1 / %2 AS INTEGER)")
                                                                : QStringLiteral("date('2026-01-01', '+' || (%1 / %2) || ' days')");
        c->execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, TRANSNO, TRANSLINENO, "
                                  "USERID, TIMETRANS, TTIME, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT) "
                                  "SELECT '1', 1000 + I % 5000, CASE WHEN %1 % 50 = 0 THEN 14 WHEN %1 % 4 = 0 THEN 2 ELSE 8 END, "
                                  "CASE WHEN %1 % 4 = 0 AND %1 % 50 <> 0 THEN 2 ELSE 8 END, 0, 1 + %1, 1 + I % 5, 1 + %1 % %2, "
                                  "%3, ?, 10, CASE WHEN %1 % 50 = 0 THEN 10 ELSE 0 END, 0 FROM ")
                       .arg(doc)
                       .arg(kOperators)
                       .arg(dayOf.arg(doc).arg(kLines / 5 / kDays + 1))
                   + bench::numbers(*c, kLines),
                   {QTime(12, 0)});
        c->execute(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, USERID, "
                                  "TIMETRANS, DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID) "
                                  "SELECT 1 + I, CASE WHEN I % 4 = 0 THEN 2 ELSE 8 END, 52, 2, 1, 1 + I % %1, ?, '1', "
                                  "CASE WHEN I % 50 = 0 THEN 14 WHEN I % 4 = 0 THEN 2 ELSE 8 END, 0 FROM ")
                       .arg(kOperators)
                   + bench::numbers(*c, kDocuments),
                   {QDateTime(kMonthFrom, QTime(12, 0))});
    });
    c->execute(QStringLiteral("UPDATE SETUP SET REPORTCASHPICKUPS = 0"));
    c->execute(QStringLiteral("INSERT INTO TILLFLOAT (TILLOPERATOR, AMOUNT, USERID) VALUES (1, 100, 1)"));
    c->ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    tx.commit();
    c->exec(QStringLiteral("ANALYZE")).finish();
    if (c->engine() == Engine::PostgreSQL) c->exec(QStringLiteral("VACUUM ANALYZE")).finish();
    fprintf(stderr, "%d lines and %d documents built on %s in %.1f s\n", kLines, kDocuments, qPrintable(engine), t.elapsed() / 1000.0);
    return c;
}

void drain(QSqlQuery q)
{
    while (q.next()) benchmark::DoNotOptimize(q.value(2));
}

// The X readings' floor: a bare grouped sum of the month's lines by
// operator and tender.
void monthFloor(DbConnection& db)
{
    drain(db.exec(QStringLiteral("SELECT USERID, TENDER_TYPE, SUM(LINETOTAL + ACC_PAYMENT - DISCOUNTAMOUNT) FROM TRANSACTIONS "
                                 "WHERE TIMETRANS BETWEEN ? AND ? GROUP BY USERID, TENDER_TYPE"),
                  {kMonthFrom, kMonthTo}));
}

struct Sink {
    QTemporaryDir dir;
    Sink()
    {
        Workstation::setProgramFolder(dir.path());
        // The till of the shop's branch (its rows are branch 1's).
        test::editSession([&](Session& edited) {
            edited.printers.pos = QStringLiteral("file:") + dir.filePath(QStringLiteral("receipt.prn"));
            edited.branch.branchNo = QStringLiteral("1");
        });
        setMessageService(std::make_shared<Silent>());
    }
    ~Sink() { setMessageService(nullptr); }
    void clear() { QFile::remove(dir.filePath(QStringLiteral("receipt.prn"))); }
};

void xReadingOf(benchmark::State& s, const QString& engine, const QString& reportType)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = data(engine);
    g().DbConnection = db;
    Sink sink;
    tillcash::XReadRequest r;
    r.from = kMonthFrom;
    r.to = kMonthTo;
    r.operatorText = QStringLiteral("ALL");
    r.reportType = reportType;
    r.branchName = QStringLiteral("BENCH");
    r.pickupsReported = false;
    bench::interleaved(
        s,
        [&] { monthFloor(*db); },
        [&] {
            sink.clear();
            if (tillcash::PrintXRead(*db, tillcash::ReadingForm::Slip40, r) != tillcash::ReadingOutcome::Printed) s.SkipWithError("not printed");
        });
    g().DbConnection.reset();
}

// The rows the detailed reading's connection reads, alone: the lines of
// the month on SQLite, of its earlier fifteen days on PostgreSQL (whose
// side session reads the later days at the same time), every value read as
// the reading reads it, nothing done with them; beside the same floor. The
// reading can be no faster than this read.
void xReadingRowsAlone(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = data(engine);
    const bool halves = db->engine() == Engine::PostgreSQL;
    const QDate until = halves ? kMonthFrom.addDays(15) : kMonthTo.addDays(1);
    const Dialect& d = db->dialect();
    const QString sql = QStringLiteral(
        "SELECT T.USERID, T.TENDER_TYPE, T.TRANTYPE, CASE WHEN T.ACCOUNTID IS NULL THEN -1 WHEN T.ACCOUNTID = 0 THEN 0 ELSE 1 END, "
        "T.LINETOTAL, T.ACC_PAYMENT, T.DISCOUNTAMOUNT, T.TRANSNO, T.TTIME, T.TRANSLINENO FROM TRANSACTIONS T "
        "WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? AND T.TRANTYPE IN (SELECT TRANTYPE FROM TRANTYPE WHERE CATEGORYID IN (1, 2, 5, 6))");
    bench::interleaved(
        s,
        [&] { monthFloor(*db); },
        [&] {
            LocalSettings settings(*db, {d.oneSnapshot(), d.withoutCompiledPlans(), d.withoutParallelPlans()});
            RowReader q(*db, sql, {kMonthFrom, until});
            qint64 sum = 0;
            while (q.next()) {
                sum += q.int32(0) + q.int32(1) + q.int32(2) + q.int32(3) + q.int64(7) + q.int32(9);
                sum += (q.money(4) + q.money(5) - q.money(6)).units() + q.time(8).msecsSinceStartOfDay();
            }
            benchmark::DoNotOptimize(sum);
            settings.end();
        });
}

void xReading(benchmark::State& s, const QString& engine) { xReadingOf(s, engine, QStringLiteral("Detailed")); }
void xReadingSummary(benchmark::State& s, const QString& engine) { xReadingOf(s, engine, QStringLiteral("Summary")); }

void zReading(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = data(engine);
    g().DbConnection = db;
    Sink sink;
    const tillcash::ZReadChoice choice{1, 1, kDocuments, false};
    bench::interleaved(
        s,
        [&] {
            drain(db->exec(QStringLiteral("SELECT USERID, TENDERTYPE, SUM(AMOUNTTENDERED - CHANGEAMOUNT) FROM TRANSACTIONTOTALS "
                                          "WHERE TRANSNO BETWEEN ? AND ? GROUP BY USERID, TENDERTYPE"),
                           {1, kDocuments}));
        },
        [&] {
            sink.clear();
            if (tillcash::PrintZRead(*db, tillcash::ReadingForm::Slip40, choice) != tillcash::ReadingOutcome::Printed)
                s.SkipWithError("not printed");
        });
    g().DbConnection.reset();
}

}  // namespace

QM_BOTH(xReading, benchmark::kMillisecond, ->MinTime(2.0))
QM_BOTH(xReadingSummary, benchmark::kMillisecond, ->MinTime(2.0))
QM_BOTH(xReadingRowsAlone, benchmark::kMillisecond, ->MinTime(2.0))
QM_BOTH(zReading, benchmark::kMillisecond, ->MinTime(2.0))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
