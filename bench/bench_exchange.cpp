// The branch exchange with 100,000 reference lines (60,000 suppliers, 20,000
// stock locations, 10,000 departments, 10,000 manufacturers, all changed
// since the upload date), each run beside its floor in one loop:
//  - export: the central branch's run for one other branch, against bare
//    selects of the same rows writing the same bytes to a file;
//  - import: a branch reading that file, against the same rows upserted bare
//    (one INSERT ... ON CONFLICT DO UPDATE a row) in one transaction.
// Between rounds, outside the timing, the upload date goes back and the
// files go (export), or the file is put back under its received name
// (import).
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_exchange
#include "benchsupport.h"
#include "exchangebench.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "exchange/branchexchange.h"
#include "exchange/exchangefile.h"
#include "exchange/exchangeschema.h"
#include "reference/referenceschema.h"
#include "suppliers/suppliersschema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;
using namespace qm::exchange;

namespace {

// The central database has a fixed name without these counts, so a kept one goes on holding the
// rows it was built with; changing a count needs a new build.
const int kSuppliers = bench::dataSize(60000, 60), kLocations = bench::dataSize(20000, 20), kDepartments = bench::dataSize(10000, 10),
          kManufacturers = bench::dataSize(10000, 10);
// The build dates its rows 5 December, between these two days, so TIMETRANS >= kSince takes in
// each dated row.
const QDate kSince(2026, 12, 1), kToday(2026, 12, 14);

// Gives a database its schema, two branches and the exchange settings. The argument is the number
// of the branch that the database belongs to: 1 for the central one, 2 for the receiver.
void prepare(DbConnection& db, int local)
{
    bench::upgradeSchema(db, {reference::schemaModule(), catalogue::schemaModule(), catalogue::suppliers::schemaModule(),
                              exchange::schemaModule()});
    Transaction tx(db);
    // Whatever the schema step put into these tables would clash with the numbers inserted from 1
    // upwards, or add lines to the export.
    db.execute(QStringLiteral("DELETE FROM BRANCHES"));
    db.execute(QStringLiteral("DELETE FROM STOCKLOCATIONS"));
    db.execute(QStringLiteral("DELETE FROM DEPARTMENTS"));
    // The same two numbers on both sides with the LOCAL mark swapped: prepare(db, 1) writes 1 as
    // Here and 2 as There, prepare(db, 2) the reverse.
    db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Here', 1), (?, 'There', 0)"),
               {local, local == 1 ? 2 : 1});
    db.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = 1"));
    // The flags for products, debtors and sales are off, which matches the floors: they handle
    // line types 0 to 4 alone.
    db.execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 1, INFOSUPPLIER = 1, INFODEPT = 1, INFOPRODUCT = 0, "
                              "INFODEBTORS = 0, INFOSALES = 0"),
               {kSince});
    tx.commit();
}

void build(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    // Commits its own transaction, so it has to run before the one below is opened.
    prepare(db, 1);
    Transaction tx(db);
    const QVariantList day{QDate(2026, 12, 5)};
    db.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, TELEPHONE, "
                              "GLACCOUNTID, USERID, TIMETRANS) SELECT I + 1, 'Supplier ' || CAST(I + 1 AS VARCHAR(10)), "
                              "CAST(I % 200 AS VARCHAR(10)) || ' Long Road', 'Industrial', 'Harbour City', '555 ' || CAST(I AS VARCHAR(10)), "
                              "0, 1, ? FROM ")
                   + bench::numbers(db, kSuppliers),
               day);
    db.execute(QStringLiteral("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME, USERID, TIMETRANS) "
                              "SELECT I + 1, 'Bin ' || CAST(I + 1 AS VARCHAR(10)), 1, ? FROM ")
                   + bench::numbers(db, kLocations),
               day);
    db.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, USERID, TIMETRANS) "
                              "SELECT I + 1, 'Dept ' || CAST(I + 1 AS VARCHAR(10)), 1, ? FROM ")
                   + bench::numbers(db, kDepartments),
               day);
    // Manufacturers get no day here, and the export floor selects them without a date condition.
    // The comma in a name such as "Maker 7, Ltd" is there to be carried through the file;
    // importFloor joins such a name together again.
    db.execute(QStringLiteral("INSERT INTO MANUFACTURERS (MANUCODE, MANUNAME) SELECT I + 1, 'Maker ' || CAST(I + 1 AS VARCHAR(10)) || ', Ltd' FROM ")
               + bench::numbers(db, kManufacturers));
    // Table creation is transactional on SQLite and PostgreSQL, so the marker appears together
    // with the rows or not at all. An interrupted build is therefore started again from prepare.
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    tx.commit();
    // Run after the commit, so that the planner's figures describe the finished tables.
    db.execute(QStringLiteral("ANALYZE"));
    std::fprintf(stderr, "%d reference rows built on %s in %.1f s\n", kSuppliers + kLocations + kDepartments + kManufacturers,
                 qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

// Members are destroyed in reverse order, so c and b are released before the databases they came
// from. Keep the connections declared last.
struct Shop {
    std::unique_ptr<bench::BenchDatabase> central, branch;
    std::shared_ptr<DbConnection> c, b;
};
std::map<QString, Shop> shops;

Shop& shop(const QString& engine)
{
    // References into a std::map stay valid when other engines are added, so callers may hold on
    // to the result.
    Shop& s = shops[engine];
    if (!s.c) {
        s.central = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_exchange_central"));
        s.c = s.central->open();
        if (!s.c->tableExists(QStringLiteral("BENCH_READY"))) build(*s.c);
        // The branch database gets no name of its own and no marker check; it is prepared in each
        // program run, whereas the central one may be a kept one.
        s.branch = std::make_unique<bench::BenchDatabase>(engine);
        s.b = s.branch->open();
        prepare(*s.b, 2);
    }
    return s;
}

// The floor of the export: the same rows selected bare, written as the same lines.
qint64 exportFloor(DbConnection& db, const QString& path)
{
    const QByteArray codePage = exchangeCodePage();
    QByteArray bytes;
    // The day column is the last of types 1 to 3.
    const auto lines = [&](int type, const QString& sql, int columns, const QVariantList& binds) {
        // For suppliers, with 7 columns, the day is at index 6; types 0 and 4 get -1, which
        // matches no column.
        const int dayColumn = type >= 1 && type <= 3 ? columns - 1 : -1;
        auto q = db.rows(sql, binds);
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < columns; ++i) {
                const QVariant v = q.value(i);
                // The first column is the key and is written as a number, the day column as a
                // date, and the rest as text. The helpers are the exchange's own, so that the
                // floor forms its fields as the real export does.
                fields << (i == 0 ? plainNumber(v) : i == dayColumn ? dayText(v) : textField(v));
            }
            bytes += exchangeLine(type, fields, codePage);
        }
    };
    // Leaves out branch 2, the one the file is for. The calls run in the order of the line types,
    // and the column count passed must match the select list, because the loop reads by position.
    lines(0, QStringLiteral("SELECT BRANCHNO, BRANCHNAME, BRCODE, STREET, AREA, CITY, PHONENO FROM BRANCHES WHERE BRANCHNO <> 2 ORDER BY BRANCHNO"), 7, {});
    lines(1, QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, TELEPHONE, TIMETRANS FROM SUPPLIERS "
                            "WHERE TIMETRANS >= ? ORDER BY SUPPLIERCODE"), 7, {kSince});
    lines(2, QStringLiteral("SELECT DEPTID, DEPTNAME, TIMETRANS FROM DEPARTMENTS WHERE TIMETRANS >= ? ORDER BY DEPTID"), 3, {kSince});
    lines(3, QStringLiteral("SELECT LOCATIONID, LOCATIONNAME, TIMETRANS FROM STOCKLOCATIONS WHERE TIMETRANS >= ? ORDER BY LOCATIONID"), 3, {kSince});
    lines(4, QStringLiteral("SELECT MANUCODE, MANUNAME FROM MANUFACTURERS ORDER BY MANUCODE"), 2, {});
    // The lines are collected in memory and written in one go, so file access adds as little as
    // possible to the floor.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("floor file");
    out.write(bytes);
    out.close();
    return out.size();
}

void exportRun(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    Shop& sh = shop(engine);
    // The last callback also sets FILENO back to 1, so that each round starts from the same file
    // number as well as the same date.
    bench::timeExport(s, *sh.c, 1, kToday, [&](const QString& path) { return exportFloor(*sh.c, path); },
                      [&] { sh.c->execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 1"), {kSince}); });
}

// The floor of the import: every line's row upserted bare, in one transaction.
void importFloor(DbConnection& db, const QList<QStringList>& rows)
{
    // One commit covers the whole file; a commit for each row would make the floor far slower than
    // a bare write needs to be.
    Transaction tx(db);
    for (const QStringList& f : rows) {
        // The first field is the line type and the second the key. A type other than 0 to 4 is
        // passed over without an error.
        const int type = f.first().toInt();
        // The rows remain in the branch database, so once they are in, further rounds take the DO
        // UPDATE path. USERID 9 is the number importRun gives to the real import. The dates are
        // dereferenced unchecked, which relies on rows that come from this program's own export.
        // For type 4 the fields from the third on are joined with commas, which restores a name
        // that was split at its comma.
        if (type == 0)
            db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, BRCODE, LOCAL, STREET, AREA, CITY, PHONENO) VALUES (?, ?, ?, 0, ?, ?, ?, ?) "
                                      "ON CONFLICT (BRANCHNO) DO UPDATE SET BRANCHNAME = excluded.BRANCHNAME, BRCODE = excluded.BRCODE, LOCAL = 0, "
                                      "STREET = excluded.STREET, AREA = excluded.AREA, CITY = excluded.CITY, PHONENO = excluded.PHONENO"),
                       {f[1].toInt(), f[2], f[3], f[4], f[5], f[6], f[7]});
        else if (type == 1)
            db.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, GLACCOUNTID, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, "
                                      "TELEPHONE, USERID, TIMETRANS) VALUES (?, 0, ?, ?, ?, ?, ?, 9, ?) ON CONFLICT (SUPPLIERCODE) DO UPDATE SET "
                                      "SUPPLIERNAME = excluded.SUPPLIERNAME, SUPPLIERSTREET = excluded.SUPPLIERSTREET, SUPPLIERAREA = excluded.SUPPLIERAREA, "
                                      "SUPPLIERTOWN = excluded.SUPPLIERTOWN, TELEPHONE = excluded.TELEPHONE, USERID = 9, TIMETRANS = excluded.TIMETRANS"),
                       {f[1].toInt(), f[2], f[3], f[4], f[5], f[6], *FieldReader::parseDate(f[7])});
        else if (type == 2)
            db.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, USERID, TIMETRANS) VALUES (?, ?, 9, ?) ON CONFLICT (DEPTID) DO UPDATE SET "
                                      "DEPTNAME = excluded.DEPTNAME, USERID = 9, TIMETRANS = excluded.TIMETRANS"),
                       {f[1].toInt(), f[2], *FieldReader::parseDate(f[3])});
        else if (type == 3)
            db.execute(QStringLiteral("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME, USERID, TIMETRANS) VALUES (?, ?, 9, ?) ON CONFLICT (LOCATIONID) "
                                      "DO UPDATE SET LOCATIONNAME = excluded.LOCATIONNAME, USERID = 9, TIMETRANS = excluded.TIMETRANS"),
                       {f[1].toInt(), f[2], *FieldReader::parseDate(f[3])});
        else if (type == 4)
            db.execute(QStringLiteral("INSERT INTO MANUFACTURERS (MANUCODE, MANUNAME) VALUES (?, ?) ON CONFLICT (MANUCODE) DO UPDATE SET "
                                      "MANUNAME = excluded.MANUNAME"),
                       {f[1].toInt(), f.mid(2).join(QLatin1Char(','))});
    }
    tx.commit();
}

void importRun(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    Shop& sh = shop(engine);
    QTemporaryDir central, branch;
    // An earlier export benchmark in the same process may have moved the date and the file number
    // on. Without this reset the file could lack rows or carry another number than the import
    // below asks for.
    sh.c->execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 1"), {kSince});
    const ExportResult made = createExportFile(*sh.c, {central.path(), 1, loadExportFlags(*sh.c), kToday});
    // value(0) gives an empty name if the export made no file; the open then fails and the run
    // stops with an exception.
    QFile file(made.files.value(0));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no exchange file");
    // Kept in memory because both sides start from it: the floor from the split rows, the import
    // from a file written anew out of these bytes.
    const QByteArray bytes = file.readAll();
    const QList<QStringList> rows = bench::exchangeRows(bytes);
    // The name has to be the one importBranchFile looks for in this folder when called with 1, 1
    // below.
    const QString received = QDir(branch.path()).filePath(exchangeFileName(QLatin1Char('A'), 1, 2, 1));
    int records = 0;
    bench::interleaved(
        s, [&] { importFloor(*sh.b, rows); },
        [&] {
            // An import that reports an error ends the program's run at once, so that a refused
            // file is not timed as a quick one.
            const ImportedFile r = importBranchFile(*sh.b, {branch.path(), 2, 9, kToday}, 1, 1);
            if (r.error) throw std::runtime_error(r.error->text().toStdString());
            records = r.records;
        },
        [&] {
            // The file object goes out of scope at the end of the callback, which flushes and
            // closes it before the next import opens the file.
            QFile out(received);
            if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("received file");
            out.write(bytes);
        });
    // The record count of the last import, put beside the times so that a short file would be
    // noticed.
    s.counters["lines"] = records;
}

}  // namespace

// A fixed number of rounds, since each one handles the full set of lines.
QM_BOTH(exportRun, benchmark::kMillisecond, ->Iterations(5))
QM_BOTH(importRun, benchmark::kMillisecond, ->Iterations(5))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Clearing this one map is enough, because a Shop releases its connections before its
    // databases.
    return bench::runBenchmarks(argc, argv, [] { shops.clear(); });
}
