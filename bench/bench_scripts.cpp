// The till's script lists over 2,000,000 script lines (500,000 scripts of
// four lines, 5,000 members) of which the last 500 lines (125 scripts) are
// due on both sides, all others paid and charged. Each run alternately with
// its floor in one loop, on real time:
//   * the shortfall list and the medical-aid list (built per script), each
//     beside a bare select of the keys of the lines due on that side;
//   * HasUnprocessedScripts, when the first due script answers, and when
//     every due script is held by an open sale (both lists read to the end),
//     beside the bare select of the shortfall keys;
//   * what each engine alone spends on the least work a list must do, through
//     its own client library (sqlite3, libpq) with no program work, each step
//     beside the same bare select: the floor itself read that way, the due
//     lines with the columns a list shows, the same with their product found,
//     the product check once per distinct product, and the names of the
//     lines' distinct keys (patients, dependants, societies). Each step's
//     median goes out as a counter, and its share of the floor (x_...).
// The lines are generated in the database (one INSERT ... SELECT over a
// counting query), so the data set builds in minutes. The plans go to stderr.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_scripts
// QM_BENCH_SCRIPT_LINES changes the number of lines.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/globals.h"
#include "core/pgclient.h"
#include "pharmacy/pharmacyschema.h"
#include "pharmacy/scriptdue.h"
#include "pharmacy/scriptlist.h"
#include "pharmacy/scriptlistsql.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"

#include <QCoreApplication>
#include <QSet>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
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
    for (const auto& m : {reference::schemaModule(), security::schemaModule(), catalogue::schemaModule(), stock::schemaModule(), pharmacy::schemaModule()}) r.add(m);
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

// The engines alone. Each step but the list itself runs a statement prepared
// once on a connection of its own and reads every value of every row, as a
// list's program reads them at least.
struct EngineStep {
    std::string name;
    std::function<void()> run;
};

// A statement of the bench's SQLite file, on a connection of its own.
class SqliteStep {
public:
    SqliteStep(sqlite3* h, const QString& sql, const QStringList& bound = {})
    {
        for (const QString& b : bound) m_bound << b.toUtf8();
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sqlite3_errmsg(h), text.constData());
    }
    ~SqliteStep() { sqlite3_finalize(m_stmt); }
    SqliteStep(const SqliteStep&) = delete;
    SqliteStep& operator=(const SqliteStep&) = delete;
    // Steps through every row and touches every value; gives the row count.
    int run()
    {
        sqlite3_reset(m_stmt);
        for (int i = 0; i < m_bound.size(); ++i)
            sqlite3_bind_text(m_stmt, i + 1, m_bound[i].constData(), int(m_bound[i].size()), SQLITE_STATIC);
        const int columns = sqlite3_column_count(m_stmt);
        int rows = 0;
        int64_t sum = 0;
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(m_stmt, c)) {
                case SQLITE_INTEGER: sum += sqlite3_column_int64(m_stmt, c); break;
                case SQLITE_FLOAT: sum += int64_t(sqlite3_column_double(m_stmt, c)); break;
                case SQLITE_NULL: break;
                default: sum += sqlite3_column_bytes(m_stmt, c) + *sqlite3_column_text(m_stmt, c); break;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        return rows;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    QList<QByteArray> m_bound;
};

// A statement of the bench's PostgreSQL database, prepared on a libpq
// connection of its own.
class PqStep {
public:
    PqStep(PGconn* c, const QString& sql, const QStringList& bound = {}) : m_conn(c), m_name(QByteArray("s") + QByteArray::number(++s_count))
    {
        for (const QString& b : bound) m_bound << b.toUtf8();
        for (const QByteArray& b : m_bound) m_values.push_back(b.constData());
        PGresult* r = PQprepare(c, m_name.constData(), pg::numberedPlaceholders(sql).constData(), int(m_values.size()), nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) qFatal("%s: %s", PQerrorMessage(c), qPrintable(sql));
        PQclear(r);
    }
    int run()
    {
        PGresult* r = PQexecPrepared(m_conn, m_name.constData(), int(m_values.size()), m_values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) qFatal("%s", PQerrorMessage(m_conn));
        const int rows = PQntuples(r);
        const int columns = PQnfields(r);
        int64_t sum = 0;
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < columns; ++c) sum += PQgetlength(r, i, c) + *PQgetvalue(r, i, c);
        benchmark::DoNotOptimize(sum);
        PQclear(r);
        return rows;
    }

private:
    static inline int s_count = 0;
    PGconn* m_conn;
    QByteArray m_name;
    QList<QByteArray> m_bound;
    std::vector<const char*> m_values;
};

// The statements of the steps in the engine's SQL. Keys are bound as one
// value each (the dialect's integer table): the products, or the members and
// then the societies for the names.
struct StepSql {
    QString lines, linesWithProduct, groupedWithProduct, products, names;
};

StepSql stepSql(ScriptMoney kind, const Dialect& d)
{
    const auto keys = [&](const QString& alias) { return d.integerTable(alias); };
    const QString due = listsql::dueLine(kind);
    const QString part = listsql::duePart(kind);
    // The list's own statements where it has them; the steps between are
    // those with a part left out.
    StepSql q;
    q.linesWithProduct = listsql::dueLinesSql(kind);
    const QString productJoin = QStringLiteral(" INNER JOIN PRODUCTS PR ON PR.PRODUCTCODE = S.PRODUCTCODE");
    if (!q.linesWithProduct.contains(productJoin)) qFatal("the list's lines statement has no product join to leave out");
    q.lines = QString(q.linesWithProduct).remove(productJoin);
    q.groupedWithProduct = QStringLiteral("SELECT S.SCRIPTNO, S.MEMBERCODE, S.DEPENDENTID, S.MEDICALAIDCODE, SUM(") + part +
                           QStringLiteral("), MAX(S.SCRIPTLINENO), MAX(S.TIMETRANS) FROM SCRIPT S") + productJoin + QStringLiteral(" WHERE ") +
                           due + QStringLiteral(" GROUP BY S.SCRIPTNO, S.MEMBERCODE, S.DEPENDENTID, S.MEDICALAIDCODE ORDER BY S.SCRIPTNO DESC");
    q.products = QStringLiteral("SELECT PR.PRODUCTCODE FROM ") + keys(QStringLiteral("K")) +
                 QStringLiteral(" CROSS JOIN PRODUCTS PR WHERE PR.PRODUCTCODE = K.VALUE");
    q.names = listsql::keysSql(d, kind);
    return q;
}

// The distinct products, members and societies of the lines due on the side,
// each as the one bound value (a JSON array).
struct DueKeys {
    QString products, members, societies;
};

DueKeys dueKeys(DbConnection& db, ScriptMoney kind)
{
    QSet<int> products, members, societies;
    // The products of every due line (what a check per distinct product
    // would look up); the members and societies of the lines the list's own
    // statement reads, where all their keys are there (what the list binds).
    QSqlQuery p = db.exec(QStringLiteral("SELECT S.PRODUCTCODE FROM SCRIPT S WHERE ") + listsql::dueLine(kind));
    while (p.next()) products << p.value(0).toInt();
    QSqlQuery q = db.exec(listsql::dueLinesSql(kind));
    while (q.next()) {
        if (q.value(2).isNull() || q.value(3).isNull() || q.value(4).isNull()) continue;
        members << q.value(2).toInt();
        societies << q.value(4).toInt();
    }
    auto json = [](const QSet<int>& keys) {
        QList<int> l(keys.begin(), keys.end());
        std::sort(l.begin(), l.end());
        return Dialect::integerList(l);
    };
    return {json(products), json(members), json(societies)};
}

// Times the steps alternately in one loop, the bench's floor first: each
// step's median in microseconds, and its share of the floor's median.
void timeSteps(benchmark::State& s, const std::function<void()>& floor, const std::vector<EngineStep>& steps)
{
    std::vector<std::vector<double>> t(steps.size() + 1);
    for (auto _ : s) {
        for (size_t i = 0; i <= steps.size(); ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            if (i == 0) floor();
            else steps[i - 1].run();
            t[i].push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    if (t[0].empty()) return;
    std::vector<double> med;
    for (auto& v : t) {
        std::sort(v.begin(), v.end());
        med.push_back(v[v.size() / 2]);
    }
    s.counters["floor_us"] = med[0];
    for (size_t i = 0; i < steps.size(); ++i) {
        s.counters[steps[i].name + "_us"] = med[i + 1];
        s.counters["x_" + steps[i].name] = med[i + 1] / std::max(med[0], 1e-9);
    }
    s.counters["load1"] = bench::loadAverage();
}

void engineSteps(benchmark::State& s, const QString& engine, ScriptMoney kind)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = scriptsDb(engine);
    const QString& floor = kind == ScriptMoney::Shortfall ? kShortfallKeys : kMedAidKeys;
    const DueKeys k = dueKeys(*db, kind);
    const DbSettings& at = dbs[engine]->settings();
    if (engine == QLatin1String("sqlite")) {
        // In the threading mode of the application's own connection: Qt's
        // driver opens it without SQLite's per-call mutex.
        sqlite3* app = driverHandle<sqlite3*>(db->database(), "sqlite3*");
        const int mode = app && !sqlite3_db_mutex(app) ? SQLITE_OPEN_NOMUTEX : 0;
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(at.database.toUtf8().constData(), &h, SQLITE_OPEN_READONLY | mode, nullptr) != SQLITE_OK) qFatal("sqlite3_open_v2");
        {
            const StepSql q = stepSql(kind, Dialect(Engine::SQLite));
            SqliteStep keysC(h, floor), lines(h, q.lines), linesP(h, q.linesWithProduct), productsC(h, q.products, {k.products}),
                names(h, q.names, {k.members, k.societies});
            timeSteps(s, [&] { keys(*db, floor); },
                      {{"list", [&] { dueScripts(*db, kind); }},
                       {"floor_c", [&] { keysC.run(); }},
                       {"lines", [&] { lines.run(); }},
                       {"lines_product", [&] { linesP.run(); }},
                       {"products", [&] { productsC.run(); }},
                       {"names", [&] { names.run(); }}});
            // The list's two statements, the engine's work alone.
            s.counters["x_lines_product_names"] = s.counters["x_lines_product"].value + s.counters["x_names"].value;
        }
        sqlite3_close(h);
        return;
    }
    const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(at.server).arg(at.port).arg(at.user, at.database).toUtf8();
    PGconn* c = PQconnectdb(info.constData());
    if (PQstatus(c) != CONNECTION_OK) qFatal("%s", PQerrorMessage(c));
    {
        const StepSql q = stepSql(kind, Dialect(Engine::PostgreSQL));
        PqStep keysC(c, floor), lines(c, q.lines), linesP(c, q.linesWithProduct), grouped(c, q.groupedWithProduct),
            productsC(c, q.products, {k.products}), names(c, q.names, {k.members, k.societies});
        timeSteps(s, [&] { keys(*db, floor); },
                  {{"list", [&] { dueScripts(*db, kind); }},
                   {"floor_c", [&] { keysC.run(); }},
                   {"lines", [&] { lines.run(); }},
                   {"lines_product", [&] { linesP.run(); }},
                   {"grouped_product", [&] { grouped.run(); }},
                   {"products", [&] { productsC.run(); }},
                   {"names", [&] { names.run(); }}});
    }
    PQfinish(c);
}

void shortfallSteps(benchmark::State& s, const QString& engine) { engineSteps(s, engine, ScriptMoney::Shortfall); }
void medicalAidSteps(benchmark::State& s, const QString& engine) { engineSteps(s, engine, ScriptMoney::MedicalAid); }

}  // namespace

QM_BOTH(shortfallList, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(medicalAidList, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(hasUnprocessedFirstDue, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(hasUnprocessedAllHeld, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(shortfallSteps, benchmark::kMicrosecond, ->MinTime(1.0))
QM_BOTH(medicalAidSteps, benchmark::kMicrosecond, ->MinTime(1.0))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
