// Document lines sent by a branch to the central branch: a day's lines of
// the branch (QM_BENCH_DAYLINES, 200,000 by default, documents of five
// lines) exported, and imported into a central branch already holding the
// lines of other branches (QM_BENCH_CENTRALLINES, 5,000,000 by default),
// each run beside its floor in one loop:
//  - export: the branch's run, against a bare select of the same rows
//    writing the same bytes to a file;
//  - import: the central branch reading that file, against the same rows
//    written bare (an update of the row of its key, an insert when none) in
//    one transaction.
// Between rounds, outside the timing, the last number sent goes back and the
// files go (export), or the received rows go and the file is put back under
// its received name (import).
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_branchsales
#include "benchsupport.h"
#include "exchangebench.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "exchange/branchexchange.h"
#include "exchange/exchangefile.h"
#include "exchange/exchangeschema.h"
#include "reference/referenceschema.h"
#include "transactions/transactionsschema.h"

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

const int kDayLines = bench::sizeFromEnvironment("QM_BENCH_DAYLINES", 200000);
const int kCentralLines = bench::sizeFromEnvironment("QM_BENCH_CENTRALLINES", 5000000);
constexpr int kFirstDocument = 100000;
constexpr int kOtherBranches = 10;
const QDate kToday(2026, 12, 14);

void prepare(DbConnection& db, int local)
{
    // (The debtors' tables hold the accounting periods, which an import shares
    // with the year-end.)
    bench::upgradeSchema(db, {reference::schemaModule(), catalogue::schemaModule(), debtors::schemaModule(), pos::transactionsSchemaModule(),
                              exchange::schemaModule()});
    Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM BRANCHES"));
    db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Here', 1), (?, 'There', 0)"),
               {local, local == 1 ? 3 : 1});
    db.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = 1"));
    db.execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 1, LASTTRANSNOSENT = ?, NEXTTRANSACTIONNO = ?, INFOSUPPLIER = 0, "
                              "INFODEPT = 0, INFOPRODUCT = 0, INFODEBTORS = 0, INFOSALES = 1"),
               {kToday, kFirstDocument - 1, kFirstDocument + kDayLines / 5 + 1});
    db.execute(QStringLiteral("DELETE FROM TRANTYPE"));
    db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, CATEGORYID) VALUES (1, 'CASH SALE', 1), (3, 'ACCOUNT SALE', 1)"));
    // The products and VAT code the lines name, and the account the account
    // sales are on, on file at both ends (a file's document on an account the
    // receiving end lacks is refused, and the products it lacks are named).
    db.execute(QStringLiteral("DELETE FROM TAXCODES"));
    db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (1, 15)"));
    db.execute(QStringLiteral("DELETE FROM PRODUCTS"));
    db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) SELECT 101 + I, 'Product number ' || CAST(101 + I AS VARCHAR(10)) FROM ") +
               bench::numbers(db, 1000));
    db.execute(QStringLiteral("DELETE FROM DEBTORS WHERE ACCOUNTID = 5"));
    db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, ONHOLD) VALUES (5, 'ACC005', 'Moyo', 0)"));
    tx.commit();
}

// `lines` document lines of `branches` branches (from branch `first` on),
// five a document, every branch numbering its documents from kFirstDocument.
void addLines(DbConnection& db, int first, int branches, int lines)
{
    const QString sql = QStringLiteral(
        "INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, TENDER_TYPE, ACCOUNTID, "
        "QUANTITY, QTYLEFT, ORIGINALQTY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, LINETOTAL, DISCOUNTAMOUNT, TAXCODE, TILLNO, DOCNO, "
        "FOREXEXCHANGERATE, COSTINFOREX, SUPPLIERCODE, USERID, TIMETRANS, TTIME, CONFIRMEDBY, DISCONFIRMEDBY) "
        "SELECT CAST(%1 + I % %2 AS VARCHAR(10)), %3 + I / (5 * %2), 1 + (I / %2) % 5, 101 + I % 1000, 1, 1, 1 + 2 * (I % 2), 1 + 2 * (I % 2), "
        "I % 2 * 5, -1 - I % 3, 0, 0, 6.5, 8.7, 10, 10 + I % 3 * 10, 0, 1, 1 + I % 4, %3 + I / (5 * %2), 1, 6.5, 4, 2, ?, ?, 0, 0 FROM ")
                            .arg(first)
                            .arg(branches)
                            .arg(kFirstDocument);
    db.execute(sql + bench::numbers(db, lines), {kToday, QTime(10, 30, 5)});
}

struct Shop {
    std::unique_ptr<bench::BenchDatabase> central, branch;
    std::shared_ptr<DbConnection> c, b;
};
std::map<QString, Shop> shops;

Shop& shop(const QString& engine)
{
    Shop& s = shops[engine];
    if (!s.c) {
        QElapsedTimer t;
        t.start();
        s.branch = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_branchsales_branch_a%1").arg(kDayLines));
        s.b = s.branch->open();
        if (!s.b->tableExists(QStringLiteral("BENCH_READY"))) {
            prepare(*s.b, 3);
            bench::withIndexesAfter(*s.b, {QStringLiteral("TRANSACTIONS")}, [&] { addLines(*s.b, 3, 1, kDayLines); });
            s.b->ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
            s.b->execute(QStringLiteral("ANALYZE"));
        }
        s.central = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_branchsales_central_a%1").arg(kCentralLines));
        s.c = s.central->open();
        if (!s.c->tableExists(QStringLiteral("BENCH_READY"))) {
            prepare(*s.c, 1);
            bench::withIndexesAfter(*s.c, {QStringLiteral("TRANSACTIONS")}, [&] { addLines(*s.c, 4, kOtherBranches, kCentralLines); });
            s.c->ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
            s.c->execute(QStringLiteral("ANALYZE"));
        }
        std::fprintf(stderr, "%d day lines and %d central lines ready on %s in %.1f s\n", kDayLines, kCentralLines,
                     qPrintable(s.c->dialect().name()), t.elapsed() / 1000.0);
    }
    return s;
}

// The floor of the export: the same rows selected bare, written as the same lines.
qint64 exportFloor(DbConnection& db, const QString& path)
{
    const QByteArray codePage = exchangeCodePage();
    QByteArray bytes;
    auto q = db.rows(QStringLiteral("SELECT BRANCHNO, TRANSNO, PRODUCTCODE, PACKSIZE, INVOICENO, INVOICEDATE, DOCNO, GRNO, IBT_BRANCH, "
                                    "BATCHNO, BATCHEXPIRY, TAXCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, CORPORATEMEMBER, CHEQUEHOLDERID, "
                                    "CHEQUENUMBER, BANKNAME, BANKACCOUNTNO, SUPPLIERCODE, TRANSLINENO, QUANTITY, COSTINFOREX, COSTPRICE, "
                                    "PRICEB4TAX, SELLINGPRICE, LINETOTAL, DISCOUNTAMOUNT, ACC_PAYMENT, FOREXEXCHANGERATE, TILLNO, SCRIPTNO, "
                                    "TIMETRANS, TTIME FROM TRANSACTIONS WHERE TRANSNO > ? ORDER BY TRANSNO, PRODUCTCODE, TRANSLINENO"),
                    {kFirstDocument - 1});
    QStringList f;
    while (q.next()) {
        f.clear();
        for (int c : {0, 1, 2, 3, 4}) f << plainNumber(q.value(c));
        f << dayText(q.value(5)) << plainNumber(q.value(6)) << textField(q.value(7)) << plainNumber(q.value(8)) << textField(q.value(9))
          << dayText(q.value(10));
        for (int c : {11, 12, 13}) f << plainNumber(q.value(c));
        f << textField(q.value(14)) << textField(q.value(15)) << plainNumber(q.value(16)) << textField(q.value(17))
          << textField(q.value(18)) << textField(q.value(19)) << plainNumber(q.value(20)) << plainNumber(q.value(21))
          << plainNumber(q.value(22)) << QStringLiteral("0");
        for (int c = 23; c <= 32; ++c) f << plainNumber(q.value(c));
        f << dayText(q.value(33)) << q.value(34).toTime().toString(QStringLiteral("HH:mm:ss"));
        bytes += exchangeLine(9, f, codePage);
    }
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
    bench::timeExport(s, *sh.b, 3, kToday, [&](const QString& path) { return exportFloor(*sh.b, path); },
                      [&] { sh.b->execute(QStringLiteral("UPDATE CONTROLS SET LASTTRANSNOSENT = ?, FILENO = 1"), {kFirstDocument - 1}); });
}

// The floor of the import: each document line's row updated by its key, or
// inserted, bare, in one transaction (the few code lines that close the file,
// its VAT codes, are left to the import).
void importFloor(DbConnection& db, const QList<QStringList>& rows)
{
    Transaction tx(db);
    for (const QStringList& f : rows) {
        if (f.first().toInt() != 9) continue;
        const QVariantList key{f[1], f[2].toInt(), f[22].toInt()};
        const QVariantList values{f[3].toInt(), f[4], f[13].toInt(), f[14].toInt(), f[15].toInt(), f[23], f[26], f[27], f[28], f[29], f[30],
                                  f[31], f[32], f[33].toInt(), f[34].toInt(), *FieldReader::parseDate(f[35]), f[36]};
        if (db.execPrepared(QStringLiteral("UPDATE TRANSACTIONS SET PRODUCTCODE = ?, PACKSIZE = ?, TAXCODE = ?, TRANTYPE = ?, TENDER_TYPE = ?, "
                                           "QUANTITY = ?, COSTPRICE = ?, PRICEB4TAX = ?, SELLINGPRICE = ?, LINETOTAL = ?, DISCOUNTAMOUNT = ?, "
                                           "ACC_PAYMENT = ?, FOREXEXCHANGERATE = ?, TILLNO = ?, SCRIPTNO = ?, TIMETRANS = ?, TTIME = ?, USERID = 9 "
                                           "WHERE BRANCHNO = ? AND TRANSNO = ? AND TRANSLINENO = ?"),
                            values + key)
                .numRowsAffected()
            == 0)
            db.execPrepared(QStringLiteral("INSERT INTO TRANSACTIONS (PRODUCTCODE, PACKSIZE, TAXCODE, TRANTYPE, TENDER_TYPE, QUANTITY, COSTPRICE, "
                                           "PRICEB4TAX, SELLINGPRICE, LINETOTAL, DISCOUNTAMOUNT, ACC_PAYMENT, FOREXEXCHANGERATE, TILLNO, SCRIPTNO, "
                                           "TIMETRANS, TTIME, USERID, BRANCHNO, TRANSNO, TRANSLINENO) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 9, ?, ?, ?)"),
                            values + key)
                .finish();
    }
    tx.commit();
}

void importRun(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    Shop& sh = shop(engine);
    QTemporaryDir branch, central;
    sh.b->execute(QStringLiteral("UPDATE CONTROLS SET LASTTRANSNOSENT = ?, FILENO = 1"), {kFirstDocument - 1});
    const ExportResult made = createExportFile(*sh.b, {branch.path(), 3, loadExportFlags(*sh.b), kToday});
    QFile file(made.files.value(0));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no exchange file");
    const QByteArray bytes = file.readAll();
    const QList<QStringList> rows = bench::exchangeRows(bytes);
    const QString received = QDir(central.path()).filePath(exchangeFileName(QLatin1Char('A'), 3, 1, 1));
    int records = 0;
    bench::interleaved(
        s, [&] { importFloor(*sh.c, rows); },
        [&] {
            const ImportedFile r = importBranchFile(*sh.c, {central.path(), 1, 9, kToday}, 3, 1);
            if (r.error) throw std::runtime_error(r.error->text().toStdString());
            records = r.records;
        },
        [&] {
            // The day's lines go again (found through the document numbers).
            sh.c->execute(QStringLiteral("DELETE FROM TRANSACTIONS WHERE TRANSNO >= ? AND TRANSNO <= ? AND BRANCHNO = '3'"),
                          {kFirstDocument, kFirstDocument + kDayLines / 5 + 1});
            QFile out(received);
            if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("received file");
            out.write(bytes);
        });
    s.counters["lines"] = records;
}

}  // namespace

QM_BOTH(exportRun, benchmark::kMillisecond, ->Iterations(5))
QM_BOTH(importRun, benchmark::kMillisecond, ->Iterations(5))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] { shops.clear(); });
}
