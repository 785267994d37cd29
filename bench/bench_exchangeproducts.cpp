// The branch exchange's catalogue records over the shop catalogue
// (bench/support/shopcatalogue.h: QM_BENCH_PRODUCTS products, one stock line
// each and a box of ten for every fifth), every product and line changed
// since the upload date, each run beside its floor in one loop:
//  - export: the central branch's first run for one other branch, against
//    the same rows selected bare and written as the same lines to a file;
//  - import: a branch with an empty catalogue reading that file, against the
//    same rows upserted bare (one INSERT ... ON CONFLICT DO UPDATE a row) in
//    one transaction into a second empty branch.
// Between rounds, outside the timing, the upload date goes back and the
// files go (export), or two new branches are made and the file is put back
// under its received name (import).
//   QM_BENCH_PRODUCTS=100000 QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_exchangeproducts
#include "benchsupport.h"
#include "exchangebench.h"
#include "shopcatalogue.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/rowreader.h"
#include "core/schema.h"
#include "exchange/branchexchange.h"
#include "exchange/exchangefile.h"
#include "exchange/exchangeschema.h"
#include "reference/referenceschema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;
using namespace qm::exchange;

namespace {

const QDate kSince(2026, 12, 1), kChanged(2026, 12, 5), kToday(2026, 12, 14);

void controls(DbConnection& db, int local)
{
    Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM BRANCHES"));
    db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Here', 1), (?, 'There', 0)"),
               {local, local == 1 ? 2 : 1});
    db.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = 1"));
    db.execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 1, INFOSUPPLIER = 0, INFODEPT = 0, INFOPRODUCT = 1, "
                              "INFODEBTORS = 0, INFOSALES = 0"),
               {kSince});
    tx.commit();
}

// The central branch: the shop catalogue, every row stamped as changed
// after the since-date, with the costs a line sends. A smoke run stamps the
// first 200 products and their lines (boxes among them) only: the same
// paths, a fiftieth of the shop's lines to send and take in.
std::shared_ptr<DbConnection> central(const QString& engine)
{
    auto db = bench::shop::connection(engine);
    if (!db->tableExists(QStringLiteral("BENCH_EXCHANGE_READY"))) {
        const int below = bench::shop::kFirstCode + bench::dataSize(bench::shop::kProducts, 200);
        Transaction tx(*db);
        db->execute(QStringLiteral("UPDATE PRODUCTS SET TIMETRANS = ?, USERID = 1 WHERE PRODUCTCODE < ?"), {kChanged, below});
        db->execute(QStringLiteral("UPDATE STOCKMAST SET TIMETRANS = ?, TTIME = ?, SUPPLIERCOST = 9.75, COSTINFOREX = 0, USERID = 1 "
                                   "WHERE PRODUCTCODE < ?"),
                    {kChanged, QTime(10, 15, 30), below});
        db->ddl(QStringLiteral("CREATE TABLE BENCH_EXCHANGE_READY (N INTEGER)"));
        tx.commit();
        db->execute(QStringLiteral("ANALYZE"));
    }
    controls(*db, 1);
    return db;
}

struct Branch {
    std::unique_ptr<bench::BenchDatabase> database;
    std::shared_ptr<DbConnection> db;
};

Branch branch(const QString& engine)
{
    Branch b;
    b.database = std::make_unique<bench::BenchDatabase>(engine);
    b.db = b.database->open();
    bench::upgradeSchema(*b.db, {reference::schemaModule(), catalogue::schemaModule(), exchange::schemaModule()});
    controls(*b.db, 2);
    return b;
}

QString whole(const RowReader& r, int c) { return r.isNull(c) ? QString() : QString::number(r.int64(c)); }
QString text(const RowReader& r, int c) { return r.isNull(c) ? QString() : textField(r.text(c)); }
QString plain(const RowReader& r, int c) { return r.isNull(c) ? QString() : plainNumber(r.money(c).toString()); }
QString regional(const RowReader& r, int c) { return r.isNull(c) ? QString() : regionalNumber(r.money(c).toString()); }

// The floor of the export: the same rows selected bare, written as the same lines.
qint64 exportFloor(DbConnection& db, const QString& path)
{
    const QByteArray codePage = exchangeCodePage();
    QByteArray bytes;
    {
        RowReader r(db, QStringLiteral("SELECT BRANCHNO, BRANCHNAME, BRCODE, STREET, AREA, CITY, PHONENO FROM BRANCHES WHERE BRANCHNO <> 2 "
                                       "ORDER BY BRANCHNO"));
        while (r.next())
            bytes += exchangeLine(0, {whole(r, 0), text(r, 1), text(r, 2), text(r, 3), text(r, 4), text(r, 5), text(r, 6)}, codePage);
    }
    {
        RowReader r(db, QStringLiteral("SELECT PRODUCTCODE, BARCODE, PRODUCTNAME, ALT_PRODUCTNAME, FORMCODE, STRENGTH, NAMASCODE, SUPPLIERCODE, "
                                       "MANUCODE, DEPTID, LOCATIONID, DRUGSCHEDULE, THERACODE, COUNSELLINGCODE, TAXCODE, MARKUP, REORDERLEVEL, "
                                       "REORDERQUANTITY, DISCONTINUEDON, TIMETRANS FROM PRODUCTS WHERE TIMETRANS >= ? AND PRODUCTCODE > 10 "
                                       "ORDER BY PRODUCTCODE"),
                    {kSince});
        while (r.next())
            bytes += exchangeLine(6,
                                  {whole(r, 0), text(r, 1), r.isNull(2) ? QString() : textField(r.text(2).left(40)), text(r, 3), text(r, 4),
                                   text(r, 5), text(r, 6), whole(r, 7), whole(r, 8), whole(r, 9), whole(r, 10), text(r, 11), text(r, 12),
                                   text(r, 13), whole(r, 14), plain(r, 15), plain(r, 16), plain(r, 17), QString(),
                                   r.isNull(18) ? QString() : regionalDate(r.dateTime(18)), r.isNull(19) ? QString() : dayText(r.day(19))},
                                  codePage);
    }
    {
        RowReader r(db, QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, SUPPLIERCOST, COSTINFOREX, COSTPRICE, PRICEB4TAX, SELLINGPRICE, TIMETRANS, "
                                       "TTIME FROM STOCKMAST WHERE TIMETRANS >= ? AND PRODUCTCODE > 10 ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID"),
                    {kSince});
        while (r.next())
            bytes += exchangeLine(7,
                                  {whole(r, 0), regional(r, 1), regional(r, 2), regional(r, 3), regional(r, 4), regional(r, 5), plain(r, 6),
                                   r.isNull(7) ? QString() : dayText(r.day(7)), r.isNull(8) ? QString() : regionalTime(r.time(8))},
                                  codePage);
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("floor file");
    out.write(bytes);
    out.close();
    return out.size();
}

struct Shop {
    std::shared_ptr<DbConnection> c;
    Branch floorBranch, pathBranch;
    QByteArray file;  // the central branch's file for branch 2
};
std::map<QString, Shop> shops;

Shop& shop(const QString& engine)
{
    Shop& s = shops[engine];
    if (!s.c) s.c = central(engine);
    return s;
}

void exportRun(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    Shop& sh = shop(engine);
    bench::timeExport(s, *sh.c, 1, kToday, [&](const QString& path) { return exportFloor(*sh.c, path); },
                      [&] { sh.c->execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 1"), {kSince}); });
}

// The floor of the import: every line's row upserted bare, in one transaction.
void importFloor(DbConnection& db, const QList<QStringList>& rows)
{
    Transaction tx(db);
    for (const QStringList& f : rows) {
        const int type = f.first().toInt();
        if (type == 6)
            db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, ALT_PRODUCTNAME, FORMCODE, STRENGTH, NAMASCODE, "
                                      "SUPPLIERCODE, MANUCODE, DEPTID, LOCATIONID, DRUGSCHEDULE, THERACODE, COUNSELLINGCODE, TAXCODE, MARKUP, "
                                      "USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 9, ?) ON CONFLICT (PRODUCTCODE) "
                                      "DO UPDATE SET BARCODE = excluded.BARCODE, PRODUCTNAME = excluded.PRODUCTNAME, "
                                      "ALT_PRODUCTNAME = excluded.ALT_PRODUCTNAME, FORMCODE = excluded.FORMCODE, STRENGTH = excluded.STRENGTH, "
                                      "NAMASCODE = excluded.NAMASCODE, SUPPLIERCODE = excluded.SUPPLIERCODE, MANUCODE = excluded.MANUCODE, "
                                      "DEPTID = excluded.DEPTID, LOCATIONID = excluded.LOCATIONID, DRUGSCHEDULE = excluded.DRUGSCHEDULE, "
                                      "THERACODE = excluded.THERACODE, COUNSELLINGCODE = excluded.COUNSELLINGCODE, TAXCODE = excluded.TAXCODE, "
                                      "MARKUP = excluded.MARKUP, USERID = 9, TIMETRANS = excluded.TIMETRANS"),
                       {f[1].toInt(), f[2], f[3], f[4], f[5], f[6], f[7], f[8].toInt(), f[9].toInt(), f[10].toInt(), f[11].toInt(), f[12],
                        f[13], f[14], f[15].toInt(), f[16], *FieldReader::parseDate(f[21])});
        else if (type == 7)
            db.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SUPPLIERCOST, COSTINFOREX, COSTPRICE, "
                                      "PRICEB4TAX, SELLINGPRICE, USERID, TIMETRANS, TTIME) VALUES (?, ?, 1, 0, ?, ?, ?, ?, ?, 9, ?, ?) "
                                      "ON CONFLICT (PRODUCTCODE, PACKSIZE, WAREHOUSEID) DO UPDATE SET COSTINFOREX = excluded.COSTINFOREX, "
                                      "COSTPRICE = excluded.COSTPRICE, PRICEB4TAX = excluded.PRICEB4TAX, SELLINGPRICE = excluded.SELLINGPRICE, "
                                      "USERID = 9, TIMETRANS = excluded.TIMETRANS, TTIME = excluded.TTIME"),
                       {f[1].toInt(), f[2], f[3], f[4], f[5], f[6], f[7], *FieldReader::parseDate(f[8]),
                        QTime::fromString(f[9], QStringLiteral("HH:mm:ss"))});
    }
    tx.commit();
}

void importRun(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    Shop& sh = shop(engine);
    QTemporaryDir central, received;
    sh.c->execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 1"), {kSince});
    const ExportResult made = createExportFile(*sh.c, {central.path(), 1, loadExportFlags(*sh.c), kToday});
    QFile file(made.files.value(0));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no exchange file");
    const QByteArray bytes = file.readAll();
    const QList<QStringList> rows = bench::exchangeRows(bytes);
    const QString name = QDir(received.path()).filePath(exchangeFileName(QLatin1Char('A'), 1, 2, 1));
    int records = 0;
    bench::interleaved(
        s, [&] { importFloor(*sh.floorBranch.db, rows); },
        [&] {
            const ImportedFile r = importBranchFile(*sh.pathBranch.db, {received.path(), 2, 9, kToday}, 1, 1);
            if (r.error) throw std::runtime_error(r.error->text().toStdString());
            records = r.records;
        },
        [&] {
            // Two new branches, as a first import finds them (an emptied
            // table would carry statistics of none).
            for (Branch* b : {&sh.floorBranch, &sh.pathBranch}) {
                b->db.reset();  // the connection before its database
                b->database.reset();
            }
            sh.floorBranch = branch(engine);
            sh.pathBranch = branch(engine);
            QFile out(name);
            if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("received file");
            out.write(bytes);
        });
    s.counters["lines"] = records;
}

}  // namespace

QM_BOTH(exportRun, benchmark::kMillisecond, ->Iterations(3))
QM_BOTH(importRun, benchmark::kMillisecond, ->Iterations(3))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        shops.clear();
        bench::shop::release();
    });
}
