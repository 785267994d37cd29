// The claim export and the claim window's list over 2,000,000 script lines
// (500,000 scripts of four lines, two societies taking turns, one sale line
// per script on the society's account, spread over two years). Everything
// before March 2026 is claimed; March holds 2,500 unclaimed scripts, 1,250
// of them (5,000 lines) CIMAS's. Each run alternately with its floor in one
// loop, on real time:
//   * CIMAS's March export (claim numbers, both files, marks, EDICLAIMS row),
//     beside its floor: the same selection read to the end and the same
//     bytes written to two files. The run is rolled back afterwards (it sits
//     in a transaction the benchmark opens), so every round claims the same.
//   * the same run beside a floor that also writes the same marks on the
//     same rows in one bare UPDATE.
//   * the window's list of CIMAS's account for a year, beside reading the
//     same transaction lines by account and script number.
// The lines are generated in the database (INSERT ... SELECT over a counting
// query). The plans go to stderr.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_claims
// QM_BENCH_CLAIM_LINES changes the number of lines.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "debtors/debtorsschema.h"
#include "pharmacy/claimexport.h"
#include "pharmacy/claimreview.h"
#include "pharmacy/pharmacyschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;
using namespace qm::pharmacy;

namespace {

const int kLines = bench::sizeFromEnvironment("QM_BENCH_CLAIM_LINES", 2000000);
constexpr int kLinesPerScript = 4;
const int kMonthScripts = bench::dataSize(2500, 100);  // both societies
constexpr int kMembers = 5000;
int scripts() { return kLines / kLinesPerScript; }
int firstMonthScript() { return scripts() - kMonthScripts + 1; }

// The floor of the export's selection: the same rows with the same joins,
// read straight off the unclaimed lines (in this data set CIMAS's scripts
// are exactly those it was dispensed for). Written out in full, so the floor
// stays put whatever form the export's own statement takes.
const char* kSelectionFloor =
    "SELECT S.SCRIPTNO, S.SCRIPTLINENO, S.MIXTURENAME, S.QUANTITY, S.SELLINGPRICE, S.TIMETRANS, S.AUTHCODE, S.MEDAIDCLAIMID, "
    "D.DEPENDENTFIRSTNAME, D.DEPENDENTSURNAME, D.DEPENDENTSUFFIX, D.DATEOFBIRTH, M.SURNAME, M.CLAIMNUMBER, R.PRACTICENO, "
    "P.PRODUCTCODE AS PCODE, P.PRODUCTNAME, P.FORMCODE, P.STRENGTH, P.NAMASCODE, N.PRODUCTCODE AS NCODE, N.OTHERNMMASCODE "
    "FROM SCRIPT S INNER JOIN PATIENTDEPENDENTS D ON D.MEMBERCODE = S.MEMBERCODE AND D.DEPENDENTID = S.DEPENDENTID "
    "INNER JOIN PATIENTS M ON M.MEMBERCODE = S.MEMBERCODE INNER JOIN DOCTORS R ON R.DOCTORCODE = S.DOCTORCODE "
    "LEFT JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE "
    "LEFT JOIN PRODUCTNMMASCODES N ON N.PRODUCTCODE = S.PRODUCTCODE AND N.MEDICALAIDCODE = ? "
    "WHERE S.EDIFILENO = 0 AND S.MEDICALAIDCODE = 1 AND S.TIMETRANS >= ? AND S.TIMETRANS <= ? "
    "ORDER BY S.SCRIPTNO, S.SCRIPTLINENO, S.INGREDIENTID";
// The same transaction lines as the window's list, by account and script.
const char* kListFloor = "SELECT T.TIMETRANS, T.TRANSNO, P.PRODUCTNAME, T.LINETOTAL, T.ACC_PAYMENT + T.DISCOUNTAMOUNT AS PAYMENT "
                         "FROM TRANSACTIONS T LEFT JOIN PRODUCTS P ON P.PRODUCTCODE = T.PRODUCTCODE "
                         "WHERE T.ACCOUNTID = ? AND T.SCRIPTNO >= ?";

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;
QTemporaryDir folder;

// The tables and indexes as the program has them; a kept database is
// brought up to date before it is measured (new indexes included).
void upgradeSchema(DbConnection& c)
{
    bench::upgradeSchema(c, {reference::schemaModule(), security::schemaModule(), catalogue::schemaModule(), stock::schemaModule(),
                             debtors::schemaModule(), pos::transactionsSchemaModule(), pharmacy::schemaModule()});
}

void build(DbConnection& c)
{
    upgradeSchema(c);
    bench::bulkInsert(c, QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, FORMCODE, STRENGTH, NAMASCODE) VALUES "), 5, 1000,
                      [](int i, QVariantList& v) { v << 1000 + i << QStringLiteral("Medicine %1").arg(i) << "TAB" << "50mg" << QString::number(700000 + i); });
    bench::bulkInsert(c, QStringLiteral("INSERT INTO PATIENTS (MEMBERCODE, SURNAME, CLAIMNUMBER) VALUES "), 3, kMembers,
                      [](int i, QVariantList& v) { v << 1 + i << QStringLiteral("Member %1").arg(i) << QString::number(40000000 + i); });
    bench::bulkInsert(c, QStringLiteral("INSERT INTO PATIENTDEPENDENTS (MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME, "
                                        "DEPENDENTSUFFIX, DATEOFBIRTH) VALUES "),
                      6, kMembers, [](int i, QVariantList& v) { v << 1 + i << 0 << QString() << "Patient" << "0" << QDate(1980, 1, 1); });
    bench::bulkInsert(c, QStringLiteral("INSERT INTO PRODUCTNMMASCODES (PRODUCTCODE, MEDICALAIDCODE, OTHERNMMASCODE) VALUES "), 3, 500,
                      [](int i, QVariantList& v) { v << 1000 + 2 * i << 1 << QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')); });
    c.execute(QStringLiteral("INSERT INTO DOCTORS (DOCTORCODE, PRACTICENO) VALUES ('D1', '123456')"));
    c.execute(QStringLiteral("INSERT INTO MEDICALAIDSOCIETIES (MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID, CLAIMINGCODE, MIXTURECLAIMCODE, "
                             "NEXTEDIFILENO, STARTCLAIMID, ENDCLAIMID, NEXTCLAIMID) VALUES (1, 'CIMAS', 45, '', '', 10, 1000000, 9999999, 1000000), "
                             "(2, 'PSMAS', 46, '', '', 10, 1000000, 9999999, 1000000)"));
    c.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, FIRSTNAME) VALUES (45, 'CIM001', 'Cimas', ''), "
                             "(46, 'PSM001', 'Psmas', '')"));
    // The days: keys 0-27 are March 2026, 100-123 the 15th of the 24 months before.
    c.ddl(QStringLiteral("CREATE TABLE BENCHDAYS (K INTEGER PRIMARY KEY, D {DATE}, T {DATETIME})"));
    for (int k = 0; k < 28; ++k)
        c.execute(QStringLiteral("INSERT INTO BENCHDAYS (K, D, T) VALUES (?, ?, ?)"),
                  {k, QDate(2026, 3, 1 + k), QDateTime(QDate(2026, 3, 1 + k), QTime(9, 0))});
    for (int k = 0; k < 24; ++k) {
        const QDate d = QDate(2026, 2, 15).addMonths(-k);
        c.execute(QStringLiteral("INSERT INTO BENCHDAYS (K, D, T) VALUES (?, ?, ?)"), {100 + k, d, QDateTime(d, QTime(9, 0))});
    }
    const int old = firstMonthScript() - 1;
    const QString dayKey = QStringLiteral("CASE WHEN X.SN >= %1 THEN X.SN %% 28 ELSE 100 + (%2 - X.SN) * 24 / %3 END")
                               .arg(firstMonthScript())
                               .arg(old)
                               .arg(old + 1)
                               .replace(QStringLiteral("%%"), QStringLiteral("%"));
    bench::withIndexesAfter(c, {QStringLiteral("SCRIPT"), QStringLiteral("TRANSACTIONS")}, [&] {
        Transaction tx(c);
        c.execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, DOCTORCODE, "
                                 "PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE, SHORTFALL, POS_AMOUNTPAID, POS_MEDAIDPAID, "
                                 "TIMETRANS, AUTHCODE, MEDAIDCLAIMID, EDIFILENO) "
                                 "SELECT X.SN, X.LN, 1, X.SN %% %1 + 1, 0, X.SN %% 2 + 1, 'D1', 1000 + X.I %% 1000, 1, 1, 10, 50, 100, 30, 30, 70, "
                                 "B.T, 'A1', CASE WHEN X.SN >= %2 THEN 0 ELSE X.SN END, CASE WHEN X.SN >= %2 THEN 0 ELSE 1 END "
                                 "FROM (SELECT I, I / 4 + 1 AS SN, I %% 4 + 1 AS LN FROM %3) X INNER JOIN BENCHDAYS B ON B.K = %4")
                      .arg(kMembers)
                      .arg(firstMonthScript())
                      .arg(bench::numbers(c, kLines), dayKey)
                      .replace(QStringLiteral("%%"), QStringLiteral("%")));
        c.execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, SCRIPTNO, PRODUCTCODE, LINETOTAL, TIMETRANS) "
                                 "SELECT X.SN, 1, 45 + X.SN %% 2, X.SN, 1000 + X.SN %% 1000, 280, B.D "
                                 "FROM (SELECT I + 1 AS SN FROM %1) X INNER JOIN BENCHDAYS B ON B.K = %2")
                      .arg(bench::numbers(c, scripts()), dayKey)
                      .replace(QStringLiteral("%%"), QStringLiteral("%")));
        tx.commit();
    });
}

std::shared_ptr<DbConnection> claimsDb(const QString& engine)
{
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_claims_%1").arg(kLines));
    c = d->open();
    if (!d->existedBefore()) {
        build(*c);
    } else {
        upgradeSchema(*c);
    }
    // The statistics, and on PostgreSQL the visibility map a shop's
    // autovacuum keeps (rounds rolled back leave dead rows behind).
    c->exec(engine == QLatin1String("postgres") ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE")).finish();
    g().DbConnection = c;
    const QString explain = engine == QLatin1String("postgres") ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
    // The plans, with the values written in (EXPLAIN takes no bound values on PostgreSQL).
    auto literal = [](QString sql, const QStringList& values) {
        for (const QString& v : values) sql.replace(sql.indexOf(QLatin1Char('?')), 1, v);
        return sql;
    };
    const QStringList selectionValues{"'2026-03-01 00:00:00'", "'2026-04-01 00:00:00'", "45", "''"};
    const QList<QPair<const char*, QString>> plans{
        {"export selection", literal(claimSelectionSql(ClaimChoice::NewClaims, c->dialect().engine()), selectionValues)},
        {"window list", literal(claimListSql(c->dialect(), true),
                                {"45", "''", QString::number(firstMonthScript()), QString::number(scripts()), "'2025-04-01'", "'2026-03-31'"})}};
    for (const auto& [name, sql] : plans) {
        fprintf(stderr, "-- plan (%s): %s\n", qPrintable(engine), name);
        QSqlQuery q = c->exec(explain + sql);
        while (q.next()) fprintf(stderr, "   %s\n", qPrintable(q.value(q.record().count() - 1).toString()));
    }
    return c;
}

ClaimRunInput march(const QString& engine)
{
    ClaimRunInput in;
    in.societyCode = 1;
    in.societyName = QStringLiteral("CIMAS");
    in.accountId = 45;
    in.folder = folder.filePath(engine);
    in.pharmRegNo = QStringLiteral("123456");
    in.from = QDate(2026, 3, 1);
    in.to = QDate(2026, 3, 31);
    in.runDate = QDate(2026, 4, 1);
    return in;
}

// With `withMarks` the floor also writes the same marks on the same rows
// (one bare UPDATE, rolled back like the run): the writes a claim run cannot
// do without.
void exportRun(benchmark::State& s, const QString& engine, bool withMarks)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = claimsDb(engine);
    const ClaimRunInput in = march(engine);
    auto run = [&] {
        Transaction outer(*db);  // rolled back: every round claims the same scripts
        return ExportClaims(*db, in);
    };
    const ClaimRunResult first = run();
    if (first.claims != kMonthScripts / 2) {
        s.SkipWithError("wrong claim count");
        return;
    }
    QFile h(first.headerFile), d(first.detailFile);
    h.open(QIODevice::ReadOnly);
    d.open(QIODevice::ReadOnly);
    const QByteArray headerBytes = h.readAll(), detailBytes = d.readAll();
    const QString floorFile = in.folder + QStringLiteral("/floor.txt");
    const QString floorSql = QLatin1String(kSelectionFloor);
    bench::interleaved(
        s,
        [&] {
            QSqlQuery q = db->exec(floorSql, {1, in.from.startOfDay(), in.to.addDays(1).startOfDay()});
            int n = 0;
            while (q.next()) n += q.value(0).toInt() != 0;
            benchmark::DoNotOptimize(n);
            writePrivateFile(floorFile, headerBytes);
            writePrivateFile(floorFile, detailBytes);
            if (withMarks) {
                Transaction outer(*db);
                db->execute(QStringLiteral("UPDATE SCRIPT SET MEDAIDCLAIMID = SCRIPTNO, EDIFILENO = 10, CLAIMDATE = ? "
                                           "WHERE EDIFILENO = 0 AND MEDICALAIDCODE = 1 AND TIMETRANS >= ? AND TIMETRANS <= ?"),
                            {in.runDate, in.from.startOfDay(), in.to.addDays(1).startOfDay()});
            }
        },
        [&] {
            if (run().claims != kMonthScripts / 2) s.SkipWithError("wrong claim count");
        });
}

void exportMonth(benchmark::State& s, const QString& engine) { exportRun(s, engine, false); }
void exportMonthBesideMarks(benchmark::State& s, const QString& engine) { exportRun(s, engine, true); }

void windowListYear(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = claimsDb(engine);
    bench::interleaved(
        s,
        [&] {
            QSqlQuery q = db->exec(QLatin1String(kListFloor), {45, firstMonthScript()});
            int n = 0;
            while (q.next()) n += q.value(1).toInt() != 0;
            benchmark::DoNotOptimize(n);
        },
        [&] {
            if (claimListLines(*db, 45, QDate(2025, 4, 1), QDate(2026, 3, 31)).size() != kMonthScripts / 2) s.SkipWithError("wrong list");
        });
}

}  // namespace

QM_BOTH(exportMonth, benchmark::kMillisecond, ->MinTime(2.0))
QM_BOTH(exportMonthBesideMarks, benchmark::kMillisecond, ->MinTime(2.0))
QM_BOTH(windowListYear, benchmark::kMillisecond, ->MinTime(2.0))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A user logged in, as the paths run in the program.
    test::editSession([](Session& s) { s.user.id = 2; });
    return bench::runBenchmarks(argc, argv, [] {
        g().DbConnection.reset();
        conns.clear();
        dbs.clear();
    });
}
