// The till's script lists over 2,000,000 script lines (500,000 scripts of
// four lines, 5,000 members) of which the last 500 lines (125 scripts) are
// due on both sides, all others paid and charged. Each run alternately with
// its floor in one loop, on real time:
//   * the shortfall list and the medical-aid list (built per script), each
//     beside a bare select of the keys of the lines due on that side;
//   * HasUnprocessedScripts, when the first due script answers, and when
//     every due script is held by an open sale (both lists read to the end),
//     beside the bare select of the shortfall keys.
// The lines are generated in the database (one INSERT ... SELECT over a
// counting query), so the data set builds in minutes. The plans go to stderr.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_scripts
// QM_BENCH_SCRIPT_LINES changes the number of lines.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "pharmacy/pharmacyschema.h"
#include "pharmacy/scriptdue.h"
#include "pharmacy/scriptlist.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;
using namespace qm::pharmacy;

namespace {


const int kLines = bench::sizeFromEnvironment("QM_BENCH_SCRIPT_LINES", 2000000);
constexpr int kLinesPerScript = 4;
constexpr int kDueLines = 500;
constexpr int kMembers = 5000;
int scripts() { return kLines / kLinesPerScript; }
int firstDueScript() { return scripts() - kDueLines / kLinesPerScript + 1; }

// The floors: the keys of the lines due on each side.
const QString kShortfallKeys = QStringLiteral("SELECT SCRIPTNO, SCRIPTLINENO FROM SCRIPT WHERE ") + due::shortfallListed();
const QString kMedAidKeys = QStringLiteral("SELECT SCRIPTNO, SCRIPTLINENO FROM SCRIPT WHERE ") + due::medicalAidListed();

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

void build(DbConnection& c)
{
    SchemaRegistry r;
    for (const auto& m : {reference::schemaModule(), security::schemaModule(), catalogue::schemaModule(), pharmacy::schemaModule()}) r.add(m);
    r.upgrade(c);
    bench::bulkInsert(c, QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES "), 2, 1000,
                      [](int i, QVariantList& v) { v << 1000 + i << QStringLiteral("Medicine %1").arg(i); });
    bench::bulkInsert(c, QStringLiteral("INSERT INTO PATIENTS (MEMBERCODE, SURNAME) VALUES "), 2, kMembers,
                      [](int i, QVariantList& v) { v << 1 + i << QStringLiteral("Member %1").arg(i); });
    bench::bulkInsert(c, QStringLiteral("INSERT INTO PATIENTDEPENDENTS (MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME) VALUES "), 4,
                      kMembers, [](int i, QVariantList& v) { v << 1 + i << 0 << QString() << QStringLiteral("Patient"); });
    c.execute(QStringLiteral("INSERT INTO MEDICALAIDSOCIETIES (MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID) VALUES (1, 'CIMAS', 45), "
                             "(2, 'PSMAS', 46)"));
    // Every line generated in one statement: the due lines are the last ones.
    Transaction tx(c);
    c.execute(QStringLiteral(
                  "INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, PRODUCTCODE, "
                  "PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE, SHORTFALL, POS_AMOUNTPAID, POS_MEDAIDPAID, TIMETRANS) "
                  "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < ?) "
                  "SELECT I / 4 + 1, I % 4 + 1, 1, (I / 4) % ? + 1, 0, (I / 4) % 2 + 1, 1000 + I % 1000, 1, 1, 10, 50, 100, 30, "
                  "CASE WHEN I / 4 + 1 >= ? THEN 0 ELSE 30 END, CASE WHEN I / 4 + 1 >= ? THEN 0 ELSE 70 END, ? FROM N"),
              {kLines - 1, kMembers, firstDueScript(), firstDueScript(), QDateTime(QDate(2026, 3, 9), QTime(9, 0))});
    tx.commit();
    c.exec(QStringLiteral("ANALYZE")).finish();
}

std::shared_ptr<DbConnection> scriptsDb(const QString& engine)
{
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_scripts_%1").arg(kLines));
    c = d->open();
    if (!d->existedBefore()) build(*c);
    const QString explain = engine == QLatin1String("postgres") ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
    for (const QString& sql : {kShortfallKeys, kMedAidKeys}) {
        fprintf(stderr, "-- plan (%s): %s\n", qPrintable(engine), qPrintable(sql));
        QSqlQuery q = c->exec(explain + sql);
        while (q.next()) fprintf(stderr, "   %s\n", qPrintable(q.value(q.record().count() - 1).toString()));
    }
    return c;
}

void keys(DbConnection& db, const QString& sql)
{
    QSqlQuery q = db.exec(sql);
    int n = 0;
    while (q.next()) ++n;
    benchmark::DoNotOptimize(n);
}

void list(benchmark::State& s, const QString& engine, ScriptMoney kind)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = scriptsDb(engine);
    const QString& floor = kind == ScriptMoney::Shortfall ? kShortfallKeys : kMedAidKeys;
    bench::interleaved(
        s, [&] { keys(*db, floor); },
        [&] {
            if (dueScripts(*db, kind).size() != kDueLines / kLinesPerScript) s.SkipWithError("wrong list");
        });
}

void shortfallList(benchmark::State& s, const QString& engine) { list(s, engine, ScriptMoney::Shortfall); }
void medicalAidList(benchmark::State& s, const QString& engine) { list(s, engine, ScriptMoney::MedicalAid); }

void hasUnprocessed(benchmark::State& s, const QString& engine, bool allHeld)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = scriptsDb(engine);
    if (allHeld)
        db->execute(QStringLiteral("INSERT INTO SCRIPTSALESCURRENT (SCRIPTNO, ISSHORTFALL, USERID) SELECT DISTINCT SCRIPTNO, K.F, 1 "
                                   "FROM SCRIPT, (SELECT 0 AS F UNION ALL SELECT 1) K WHERE SCRIPTNO >= ?"),
                    {firstDueScript()});
    bench::interleaved(
        s, [&] { keys(*db, kShortfallKeys); },
        [&] {
            if (HasUnprocessedScripts(*db) == allHeld) s.SkipWithError("wrong answer");
        });
    db->execute(QStringLiteral("DELETE FROM SCRIPTSALESCURRENT"));
}

void hasUnprocessedFirstDue(benchmark::State& s, const QString& engine) { hasUnprocessed(s, engine, false); }
void hasUnprocessedAllHeld(benchmark::State& s, const QString& engine) { hasUnprocessed(s, engine, true); }

}  // namespace

QM_BOTH(shortfallList, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(medicalAidList, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(hasUnprocessedFirstDue, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(hasUnprocessedAllHeld, benchmark::kMicrosecond, ->MinTime(1.0))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
