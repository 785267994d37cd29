// The invoice preview over 5,000,000 transaction lines (199,920 documents of
// 25 lines and one of 2,000 lines among the newest hundred), each beside its
// floor in one loop, on real time:
//   * opening the window: the load (tender names, settings, the newest
//     numbers of the list), the re-rating and the first page, as the window
//     opens, beside a bare select of the newest document's lines by TRANSNO;
//   * the load with the whole list of the newest hundred documents, beside
//     the same floor;
//   * drawing the 2,000-line document, beside a bare select of its lines by
//     TRANSNO.
// The data set is built set-based (one INSERT ... SELECT over a row source)
// so that it takes minutes, not hours.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_preview
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "documents/invoicepreview.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <map>

using namespace qm;

namespace {

// QM_BENCH_PREVIEW_LINES gives a smaller data set (for a profiler's run).
const int kLines = bench::sizeFromEnvironment("QM_BENCH_PREVIEW_LINES", 5000000);
constexpr int kBigLines = 2000;
constexpr int kLinesPerDocument = 25;
const int kDocuments = (kLines - kBigLines) / kLinesPerDocument;  // 199,920
const int kBig = kDocuments - 20;                                 // numbered among the newest
const int kNewest = kDocuments + 1;                               // the big one takes a number

// Silent boxes: a drawing that shows one has failed the benchmark.
class Silent : public MessageService {
public:
    MsgAnswer show(const Message& m) override
    {
        shown << m.text;
        return MsgAnswer::Ok;
    }
    QStringList shown;
};

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

// One statement per table: lines 0..1,999 make the big document, the rest
// documents of 25 lines numbered from 1, skipping the big one's number.
void fill(DbConnection& c, const QString& engine)
{
    const bool pg = engine == QLatin1String("postgres");
    // INSERT ... SELECT over the numbers 0..count-1: generate_series on
    // PostgreSQL, a recursive row source on SQLite (which takes it in front).
    const auto insert = [&](const QString& head, const QString& select, int count, const QVariantList& binds = {}) {
        if (pg)
            c.execute(head + QLatin1Char(' ') + select + QStringLiteral(" FROM generate_series(0, %1) AS N(X)").arg(count - 1), binds);
        else
            c.execute(QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 0 UNION ALL SELECT X + 1 FROM N WHERE X < %1) ").arg(count - 1) +
                          head + QLatin1Char(' ') + select + QStringLiteral(" FROM N"),
                      binds);
    };
    insert(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME)"),
           QStringLiteral("SELECT 1000 + X, 'Product number ' || CAST(X AS VARCHAR(10))"), 5000);
    c.execute(QStringLiteral("DELETE FROM TAXCODES"));
    c.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'VT'), (2, 0, 'EX')"));
    c.execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (1, 'op', 'Operator One')"));
    const QString doc = QStringLiteral("(CASE WHEN X < %1 THEN %2 ELSE 1 + (X - %1) / %3 + CASE WHEN 1 + (X - %1) / %3 >= %2 THEN 1 "
                                       "ELSE 0 END END)")
                            .arg(kBigLines)
                            .arg(kBig)
                            .arg(kLinesPerDocument);
    const QString lineNo = QStringLiteral("(CASE WHEN X < %1 THEN X + 1 ELSE 1 + (X - %1) % %2 END)").arg(kBigLines).arg(kLinesPerDocument);
    insert(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, TRANTYPE, TENDER_TYPE, PRODUCTCODE, QUANTITY, "
                          "SELLINGPRICE, PACKSIZE, TAXCODE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, USERID, TILLNO, TIMETRANS, TTIME, "
                          "ACCOUNTID, AUTHORIZEDBY, SCRIPTNO, BASECURRENCYRATE, CORPORATEMEMBER, BRANCHNO)"),
           QStringLiteral("SELECT %1, %2, 8, 8, 1000 + X % 5000, 1 + X % 3, 3.5, 1, 1 + X % 2, 3.5 * (1 + X % 3), 0, 0, 1, 1, ?, ?, "
                          "0, 0, 0, 1, '', '1'")
               .arg(doc, lineNo),
           kLines, {QDate(2026, 3, 10), QTime(12, 0)});
    insert(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, "
                          "TENDEREXCHANGE, USERID, TIMETRANS)"),
           QStringLiteral("SELECT 1 + X, 8, 100, 120, 20, 1, 1, ?"), kNewest, {QDate(2026, 3, 10)});
    c.execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = ?"), {kNewest + 1});
}

std::shared_ptr<DbConnection> shop(const QString& engine)
{
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_preview_%1").arg(kLines));
    c = d->open();
    SchemaRegistry r;
    for (const auto& m : {reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(),
                          catalogue::schemaModule(), stock::schemaModule(), ledger::schemaModule(), debtors::schemaModule(), documents::schemaModule()})
        r.add(m);
    // A kept data set is brought up to the current schema (its indexes).
    r.upgrade(*c);
    if (!d->existedBefore()) fill(*c, engine);
    // Statistics, and on PostgreSQL the visibility map that lets the list
    // read the index alone (autovacuum's work on a till's server).
    c->exec(engine == QLatin1String("postgres") ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE")).finish();
    return c;
}

// The floor: every column of a document's lines, by its number.
void bareSelect(DbConnection& db, int transNo)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM TRANSACTIONS WHERE TRANSNO = ?"), {transNo});
    const int columns = q.record().count();
    while (q.next())
        for (int i = 0; i < columns; ++i) benchmark::DoNotOptimize(q.value(i));
}

void openWindow(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    g().DbConnection = db;
    auto silent = std::make_shared<Silent>();
    setMessageService(silent);
    bench::interleaved(
        s, [&] { bareSelect(*db, kNewest); },
        [&] {
            documents::InvoicePreview p(*db);
            p.open();
            const auto page = p.reRateAndDraw();
            if (p.transNoText != QString::number(kNewest) || !p.buttons().prev || !page || page->size() < kLinesPerDocument * 2)
                s.SkipWithError("list or page missing");
        });
    documents::InvoicePreview whole(*db);
    whole.load();
    if (whole.noInvoices() != documents::InvoicePreview::Slots) s.SkipWithError("list missing");
    if (!silent->shown.isEmpty()) s.SkipWithError(qPrintable(silent->shown.first()));
    setMessageService(nullptr);
    g().DbConnection.reset();
}

// The load with the whole list (tender names, settings, the newest hundred
// numbers), beside the same floor.
void loadList(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    g().DbConnection = db;
    bench::interleaved(
        s, [&] { bareSelect(*db, kNewest); },
        [&] {
            documents::InvoicePreview p(*db);
            p.load();
            if (p.noInvoices() != documents::InvoicePreview::Slots) s.SkipWithError("list missing");
        });
    g().DbConnection.reset();
}

void drawBigDocument(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = shop(engine);
    g().DbConnection = db;
    auto silent = std::make_shared<Silent>();
    setMessageService(silent);
    documents::InvoicePreview p(*db);
    p.load();
    p.transNoText = QString::number(kBig);
    bench::interleaved(
        s, [&] { bareSelect(*db, kBig); },
        [&] {
            const auto page = p.drawPage();
            if (!page || page->size() < kBigLines * 2) s.SkipWithError("page missing");
        });
    if (!silent->shown.isEmpty()) s.SkipWithError(qPrintable(silent->shown.first()));
    setMessageService(nullptr);
    g().DbConnection.reset();
}

}  // namespace

QM_BOTH(openWindow, benchmark::kMicrosecond, ->MinTime(2.0))
QM_BOTH(loadList, benchmark::kMicrosecond, ->MinTime(2.0))
QM_BOTH(drawBigDocument, benchmark::kMicrosecond, ->MinTime(2.0))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A user logged in at the shop's branch (its rows are branch 1's), as
    // the paths run in the program.
    test::editSession([](Session& s) {
        s.user.id = 2;
        s.branch.branchNo = QStringLiteral("1");
    });
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
