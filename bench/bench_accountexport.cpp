// The debtor transaction export of a month of 200,000 account documents
// among 5,000,000 document lines (five lines a document, the month the last
// of five), alternately in one loop with its floor: one bare select of the
// same grouped rows joined to the debtors' link accounts and the product
// names, each row written as the same line to a file. The export adds the
// look-ups, one mark per document, the file written under a temporary name
// and renamed, all in one transaction. Between rounds, outside the timing,
// the month's documents are marked not exported again and both files go.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_accountexport
// QM_BENCH_EXPORTLINES and QM_BENCH_EXPORTDOCS change the sizes (all lines,
// documents of the month); the data is built once per engine and size and,
// with QM_BENCH_KEEP=1, kept.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "documents/sliptext.h"
#include "pharmacy/pharmacyschema.h"
#include "reference/referenceschema.h"
#include "reports/accountexport.h"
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

namespace {

constexpr int kLinesPerDocument = 5;
const int kLines = bench::sizeFromEnvironment("QM_BENCH_EXPORTLINES", 5000000);
const int kMonthDocuments = bench::sizeFromEnvironment("QM_BENCH_EXPORTDOCS", 200000);
constexpr int kDebtors = 5000;
constexpr int kProducts = 20000;
const QDate kFrom(2026, 11, 1), kTo(2026, 11, 30);
const int kDocuments = kLines / kLinesPerDocument;
const int kFirstMonthDocument = kDocuments - kMonthDocuments + 1;  // documents are numbered from 1

// The export's own grouped query (the rows the floor reads too).
const QString kGrouped = QStringLiteral(
    "SELECT T.ACCOUNTID, T.TRANSNO, SUM(COALESCE(T.LINETOTAL, 0) - COALESCE(T.DISCOUNTAMOUNT, 0)) AS AMOUNT, "
    "SUM(COALESCE(T.ACC_PAYMENT, 0)) AS PAYMENT, X.TAXAMOUNT, T.TIMETRANS, T.SCRIPTNO, T.PRODUCTCODE "
    "FROM TRANSACTIONS T INNER JOIN TAXCODES X ON T.TAXCODE = X.TAXCODE "
    "WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? AND T.ACCOUNTID <> 0 "
    "AND T.TRANSNO IN (SELECT TT.TRANSNO FROM TRANSACTIONTOTALS TT WHERE TT.POSTED = 0) "
    "GROUP BY T.TRANSNO, T.SCRIPTNO, T.PRODUCTCODE, X.TAXAMOUNT, T.ACCOUNTID, T.TIMETRANS");
const QString kFloor = QStringLiteral("SELECT G.*, D.LINKACCOUNTNO, P.PRODUCTNAME FROM (") + kGrouped
                       + QStringLiteral(") G LEFT JOIN DEBTORS D ON D.ACCOUNTID = G.ACCOUNTID "
                                        "LEFT JOIN PRODUCTS P ON P.PRODUCTCODE = G.PRODUCTCODE ORDER BY G.TRANSNO");

QVariantList range() { return {kFrom.startOfDay(), kTo.addDays(1).startOfDay()}; }

void printPlans(DbConnection& db)
{
    bench::printPlan(db, QStringLiteral("export query"), kGrouped + QStringLiteral(" ORDER BY T.TRANSNO"), range());
    bench::printPlan(db, QStringLiteral("floor"), kFloor, range());
    // The export marks 64 documents a statement.
    QStringList numbers;
    QVariantList binds;
    for (int i = 0; i < 64; ++i) {
        numbers << QStringLiteral("?");
        binds << kFirstMonthDocument + i;
    }
    bench::printPlan(db, QStringLiteral("mark"),
                     QStringLiteral("UPDATE TRANSACTIONTOTALS SET POSTED = 1 WHERE POSTED = 0 AND TRANSNO IN (%1) RETURNING TRANSNO")
                         .arg(numbers.join(QStringLiteral(", "))),
                     binds);
}

void build(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), catalogue::schemaModule(), pos::transactionsSchemaModule(),
                              documents::schemaModule(), debtors::schemaModule(), pharmacy::schemaModule()});
    // Documents are spread evenly over days, kMonthDocuments in 30 days, the
    // last kMonthDocuments in November.
    const auto floorDiv = [](qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const auto firstOfDay = [&](qint64 day) { return int(std::max<qint64>(1, kFirstMonthDocument + floorDiv(day * kMonthDocuments, 30))); };
    const int daysBefore = int((qint64(kFirstMonthDocument - 1) * 30 + kMonthDocuments - 1) / kMonthDocuments);
    bench::withIndexesAfter(db, {QStringLiteral("TRANSACTIONS"), QStringLiteral("TRANSACTIONTOTALS")}, [&] {
        Transaction tx(db);
        db.execute(QStringLiteral("DELETE FROM TAXCODES"));
        db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (1, 15), (2, 0)"));
        db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, LINKACCOUNTNO) SELECT 101 + I, 'D' || CAST(101 + I AS VARCHAR(10)) FROM ")
                   + bench::numbers(db, kDebtors));
        db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) SELECT I + 1, 'Product number ' || CAST(I + 1 AS "
                                  "VARCHAR(10)) || ' of the shop' FROM ")
                   + bench::numbers(db, kProducts));
        // The month's documents (and those before it) day by day: account
        // sales of five lines at 15 % and 0 %, every tenth an account payment.
        const QString lines =
            QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, PRODUCTCODE, LINETOTAL, DISCOUNTAMOUNT, "
                           "ACC_PAYMENT, TAXCODE, TIMETRANS, SCRIPTNO, TRANTYPE, TILLNO) "
                           "SELECT %1, 1 + I % %2, 101 + %1 % %3, 1 + (I * 7919) % %4, CASE WHEN %1 % 10 = 9 THEN 0 ELSE 10 + I % 50 END, "
                           "CASE WHEN I % 7 = 0 THEN 1 ELSE 0 END, CASE WHEN %1 % 10 = 9 THEN 30 ELSE 0 END, "
                           "CASE WHEN I % 4 = 0 THEN 2 ELSE 1 END, ?, 0, CASE WHEN %1 % 10 = 9 THEN 11 ELSE 8 END, 1 FROM ")
                .arg(QStringLiteral("(%9 + I / %1)").arg(kLinesPerDocument))
                .arg(kLinesPerDocument)
                .arg(kDebtors)
                .arg(kProducts);
        const QString totals = QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, POSTED) SELECT ? + I, 1, ? FROM ");
        for (int day = -daysBefore; day < 30; ++day) {
            const int first = firstOfDay(day);
            const int count = (day == 29 ? kDocuments + 1 : firstOfDay(day + 1)) - first;
            if (count <= 0) continue;
            const QDate date = kFrom.addDays(day);
            // Documents before the month are exported already.
            const int posted = first < kFirstMonthDocument ? 1 : 0;
            db.execute(QString(lines).replace(QStringLiteral("%9"), QString::number(first))
                           + bench::numbers(db, qint64(count) * kLinesPerDocument),
                       {QDateTime(date, QTime(10, 0))});
            db.execute(totals + bench::numbers(db, count), {first, posted});
        }
        db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
        tx.commit();
    });
    db.execute(QStringLiteral("ANALYZE"));
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    std::fprintf(stderr, "%d lines, %d documents (%d in the month) built on %s in %.1f s\n", kLines, kDocuments, kMonthDocuments,
                 qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

std::shared_ptr<DbConnection> shop(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_accexport_%1_%2").arg(kLines).arg(kMonthDocuments));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) build(*c);
        printPlans(*c);
        conns[engine] = c;
    }
    return conns[engine];
}

// The floor: the same rows read in one select and written as the same lines.
qint64 writeFloor(DbConnection& db, const QString& path, const QString& contra)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("floor file");
    QByteArray bytes;
    auto q = db.rows(kFloor, range());
    while (q.next()) {
        const QString link = q.value(8).isNull() ? QString() : q.value(8).toString().trimmed();
        if (link.isEmpty()) continue;
        reports::DebtorExportRow r;
        r.accountId = q.value(0).toInt();
        r.transNo = q.value(1).toLongLong();
        r.lineTotal = q.value(2).isNull() ? Money() : Money::fromVariant(q.value(2));
        r.accPayment = q.value(3).isNull() ? Money() : Money::fromVariant(q.value(3));
        r.taxRate = q.value(4).isNull() ? Money() : Money::fromVariant(q.value(4));
        r.timeTrans = q.value(5).toDateTime();
        r.scriptNo = q.value(6).toLongLong();
        r.productCode = q.value(7).toLongLong();
        const QString name = q.value(9).isNull() ? QStringLiteral("UNKNOWN") : q.value(9).toString().trimmed().left(30);
        bytes += documents::slip::toSlipBytes(reports::debtorExportLine(r, link, name, contra));
        bytes += "\r\n";
        if (bytes.size() > (1 << 20)) {
            out.write(bytes);
            bytes.clear();
        }
    }
    out.write(bytes);
    out.close();
    return out.size();
}

void monthExport(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    QTemporaryDir dir;
    const QString contra = QStringLiteral("8400");
    const QString floorFile = dir.filePath(QStringLiteral("floor.csv"));
    qint64 floorBytes = 0, pathBytes = 0;
    int documents = 0, lines = 0;
    bench::interleaved(
        s, [&] { floorBytes = writeFloor(*db, floorFile, contra); },
        [&] {
            const auto result = reports::ExportLinkedAccountTrans(*db, {kFrom, kTo, contra, dir.path()});
            documents = result.documents;
            lines = result.lines;
            pathBytes = QFileInfo(result.file).size();
        },
        [&] {
            // The month's documents offered again; the files of the last round go.
            db->execute(QStringLiteral("UPDATE TRANSACTIONTOTALS SET POSTED = 0 WHERE TRANSNO >= ? AND POSTED <> 0"), {kFirstMonthDocument});
            if (db->engine() == Engine::PostgreSQL) db->exec(QStringLiteral("VACUUM ANALYZE TRANSACTIONTOTALS")).finish();
            for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(dir.filePath(f));
        });
    if (floorBytes != pathBytes)
        std::fprintf(stderr, "warning: the floor wrote %lld bytes, the export %lld\n", floorBytes, pathBytes);
    s.counters["lines_all"] = kLines;
    s.counters["month_documents"] = kMonthDocuments;
    s.counters["documents_marked"] = documents;
    s.counters["lines_written"] = lines;
    s.counters["bytes"] = double(pathBytes);
}

}  // namespace

QM_BOTH(monthExport, benchmark::kMillisecond, ->Iterations(3))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
