// A 1,000-line breakages write-off on the large shop (shopcatalogue.h,
// 1,000,000 products by default) whose document table holds 5,000,000
// lines, against its floor in one loop (median and 99th percentile in
// microseconds, and the load average):
//   * the save through its own code: every stock line checked and taken off
//     through the stock ledger (in key order, by relative update), the two
//     numbers, the rows through the document writer, the type's journal, one
//     transaction;
//   * the floor: the same updates and inserts as bare statements, one by
//     one, in one transaction.
// And the list of stock exits waiting for a second person, 20 documents
// among those 5,000,000 lines, against a bare indexed select of the same
// rows (the plans are printed).
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_writeoffs
#include "benchsupport.h"
#include "shopcatalogue.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "security/securityschema.h"
#include "stock/exitconfirmation.h"
#include "stock/writeoffs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <benchmark/benchmark.h>
#include <random>

using namespace qm;
using namespace qm::bench::shop;
namespace shop = qm::bench::shop;

namespace {

// Must not exceed kProducts: pick() collects this many different codes and would never finish
// otherwise.
const int kLines = bench::dataSize(1000, 20);
const int kDocumentLines = bench::sizeFromEnvironment("QM_BENCH_MOVEMENTS", 5000000);

// The shop with the ledger's tables, the breakages type's journal setup and
// 5,000,000 document lines of earlier days.
std::shared_ptr<DbConnection> writeOffShop(const QString& engine, int& tranType)
{
    auto c = shop::connection(engine);
    bench::upgradeSchema(*c, {ledger::schemaModule(), debtors::schemaModule(), security::schemaModule()});
    // Done on every call, also when the lines are already there, because the caller needs tranType
    // each time. The floor in writeOff() writes its two journal rows to the same accounts, 520
    // debit and 500 credit.
    tranType = shop::journalledType(*c, QStringLiteral("Breakages"), {{520, 1, "DR"}, {500, 1, "CR"}});
    // The marker table is created in the same transaction as the lines, so it exists only once
    // they are all committed. A kept database that has it skips the load.
    if (!c->tableExists(QStringLiteral("BENCH_WRITEOFFS_READY"))) {
        QElapsedTimer t;
        t.start();
        fprintf(stderr, "writing %d document lines ...\n", kDocumentLines);
        const bool sqlite = c->engine() == Engine::SQLite;
        // Spreads the lines evenly over 500 days: with 5,000,000 lines, I = 2,500,000 gives 250
        // days, which is 2025-09-08. On PostgreSQL I * 500 would pass the 32-bit limit (5,000,000
        // * 500 = 2.5 billion), hence the BIGINT; the cast back is needed because a DATE takes
        // only an INTEGER number of days.
        const QString day = sqlite ? QStringLiteral("date('2025-01-01', '+' || (I * 500 / %1) || ' days')").arg(kDocumentLines)
                                   : QStringLiteral("DATE '2025-01-01' + CAST(CAST(I AS BIGINT) * 500 / %1 AS INTEGER)").arg(kDocumentLines);
        bench::withIndexesAfter(*c, {QStringLiteral("TRANSACTIONS")}, [&] {
            Transaction tx(*c);
            // Twenty lines make a document, and one line in twenty has the breakages type: 250,000
            // of 5,000,000. All carry CONFIRMEDBY 1, so none counts as waiting. Stepping by 7919,
            // a prime, scatters neighbouring lines over the catalogue and reaches every product
            // before repeating one, unless kProducts is a multiple of it. The space in "I % 20"
            // matters: without it arg() would take it for a place marker.
            c->execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, COSTPRICE, "
                                      "SELLINGPRICE, TIMETRANS, TRANSNO, TRANSLINENO, DOCNO, USERID, CONFIRMEDBY, DISCONFIRMEDBY) "
                                      "SELECT '1', %1 + (CAST(I AS BIGINT) * 7919) % %2, 1, 1, CASE I % 20 WHEN 0 THEN 14 WHEN 1 THEN 9 "
                                      "WHEN 2 THEN ? ELSE 8 END, 1 + I % 3, 10.5, 15.09, %3, 1000000 + I / 20, I % 20, I / 20, 1, 1, 0 FROM %4")
                           .arg(kFirstCode)
                           .arg(kProducts)
                           .arg(day, bench::numbers(*c, kDocumentLines)),
                       {tranType});
            c->ddl(QStringLiteral("CREATE TABLE BENCH_WRITEOFFS_READY (N INTEGER)"));
            tx.commit();
        });
        c->execute(QStringLiteral("ANALYZE"));
        // PostgreSQL refuses VACUUM inside a transaction block, so this has to stay after the
        // commit above.
        if (!sqlite) c->exec(QStringLiteral("VACUUM ANALYZE")).finish();
        fprintf(stderr, "document lines written in %.1f s\n", t.elapsed() / 1000.0);
    }
    test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
    return c;
}

// 1,000 products (each once), at random; their pack-size-1 lines.
QList<int> pick(std::mt19937& rng)
{
    QList<int> codes;
    QSet<int> seen;
    // A code drawn twice is dropped and another drawn, so the list comes back in random order and
    // without repeats.
    while (codes.size() < kLines) {
        const int code = kFirstCode + int(rng() % kProducts);
        if (!seen.contains(code)) {
            seen.insert(code);
            codes.append(code);
        }
    }
    return codes;
}

// Both sides commit, so each run lowers stock by one unit a line and adds kLines document rows for
// good; later runs, and later starts on a kept database, work on slightly larger tables.
void writeOff(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    int tranType = 0;
    auto db = writeOffShop(engine, tranType);
    // Fixed seeds give the same products on every start. A generator for each side keeps one
    // side's draws from shifting the other's, and the different seeds stop the two from working
    // through the same list.
    std::mt19937 floorRng(1), pathRng(2);
    const QDateTime when(QDate(2026, 6, 15), QTime(10, 0));
    bench::interleaved(
        state,
        [&] {
            QList<int> codes = pick(floorRng);
            // pick() returns random order; sorting lets the bare updates walk the products in key
            // order, as the stock ledger does for the measured save.
            std::sort(codes.begin(), codes.end());
            Transaction tx(*db);
            for (int code : codes)
                db->execPrepared(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY - 1, USERID = 1, TIMETRANS = ? "
                                                "WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1"),
                                 {when.date(), code})
                    .finish();
            // The new numbers are not read back: the floor's rows below all go in under TRANSNO 0,
            // told apart by line number from 1 upwards.
            db->execPrepared(
                  QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = NEXTTRANSACTIONNO + 1, NEXTPURCHASERETURNNO = NEXTPURCHASERETURNNO + 1"))
                .finish();
            int line = 0;
            for (int code : codes)
                db->execPrepared(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, SUPPLIERCODE, PRODUCTCODE, "
                                                "PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, QTYLEFT, ORIGINALQTY, COSTPRICE, SELLINGPRICE, "
                                                "LINETOTAL, ACC_PAYMENT, BASECURRENCYRATE, AUTHORIZEDBY, USERID, TILLNO, TIMETRANS, TTIME, "
                                                "CONFIRMEDBY, DISCONFIRMEDBY) "
                                                "VALUES ('1', 0, ?, 0, 0, ?, 1, 1, ?, 1, 9, 10, 10.5, 15.09, 0, 10.5, 1, 0, 1, 1, ?, ?, 1, 0)"),
                                 {++line, code, tranType, when.date(), when.time()})
                    .finish();
            db->execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID + 1")).finish();
            // Token amounts of 1 on each side, not the document's value; the floor needs only the
            // cost of writing two rows.
            db->execPrepared(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                                            "VALUES (0, 2, 0, 520, 1, 0), (0, 3, 0, 500, 0, 1)"))
                .finish();
            tx.commit();
        },
        [&] {
            stock::WriteOffDocument d;
            d.kind = stock::WriteOffKind::Breakages;
            d.tranType = tranType;
            d.userId = 1;
            d.tillNo = 1;
            d.branchNo = QStringLiteral("1");
            d.at = when;
            // Codes go in unsorted, so putting them in key order is part of the save's own work.
            for (int code : pick(pathRng)) {
                stock::WriteOffLine l;
                l.productCode = code;
                l.description = QStringLiteral("Product");
                l.units = Quantity(1);
                l.packSize = Quantity(1);
                // These match the floor's 10.5 and 15.09, at 10,000 units to one.
                l.cost = Money::fromUnits(105000);
                l.selling = Money::fromUnits(150900);
                l.supplierCode = 1;
                d.lines.append(l);
            }
            // Any other alternative in the returned variant means nothing was saved, and timing a
            // refusal would make the save look fast.
            if (!std::holds_alternative<stock::SavedWriteOff>(stock::postWriteOff(*db, d))) state.SkipWithError("refused");
        });
    state.counters["document_lines"] = kDocumentLines;
}

QM_ENGINES(writeOff, WriteOff1000Lines)

// 20 write-offs of 5 lines each waiting for confirmation, captured by a user.
void waitingDocuments(DbConnection& db, int tranType)
{
    // The list joins SYSTEMUSERS on the capturing user with an inner join, so without user 1 these
    // documents would drop out of it. User 2 is the authoriser used below.
    if (!db.exists(QStringLiteral("SELECT 1 FROM SYSTEMUSERS WHERE USERID = 1")))
        db.execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, USERRANKING) VALUES (1, 'clerk', 'Counter Clerk', 3), "
                                  "(2, 'super', 'Shop Supervisor', 1)"));
    // Counts documents, not lines, by the condition the list itself uses. A kept database is only
    // topped up: with 12 waiting, the loop adds 8.
    const int waiting = db.scalar(QStringLiteral("SELECT COUNT(DISTINCT T.TRANSNO) FROM TRANSACTIONS T INNER JOIN TRANTYPE TT "
                                                 "ON T.TRANTYPE = TT.TRANTYPE WHERE ") +
                                  stock::waitingExitCondition())
                            .toInt();
    std::mt19937 rng(7);
    for (int doc = waiting; doc < 20; ++doc) {
        stock::WriteOffDocument d;
        d.kind = stock::WriteOffKind::Breakages;
        d.tranType = tranType;
        d.reauthorize = true;
        d.userId = 1;
        // Even documents name an authoriser and odd ones have none, so the list's left join meets
        // both a match and a miss.
        d.authorisedBy = doc % 2 == 0 ? 2 : 0;
        d.branchNo = QStringLiteral("1");
        d.at = QDateTime(QDate(2026, 6, 15), QTime(9, 0));
        for (int i = 0; i < 5; ++i) {
            stock::WriteOffLine l;
            l.productCode = kFirstCode + int(rng() % kProducts);
            l.units = Quantity(1);
            l.cost = Money(3);
            d.lines.append(l);
        }
        stock::postWriteOff(db, d);
    }
}

void printPlan(DbConnection& db, const QString& sql, const QVariantList& binds)
{
    const bool sqlite = db.engine() == Engine::SQLite;
    // Plain EXPLAIN plans the statement without running it. SQLite puts the readable text in the
    // fourth column, PostgreSQL in its only one.
    auto rows = db.rows((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql, binds);
    while (rows.next()) fprintf(stderr, "plan: %s\n", qPrintable(rows.value(sqlite ? 3 : 0).toString()));
}

void waitingList(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    int tranType = 0;
    auto db = writeOffShop(engine, tranType);
    waitingDocuments(*db, tranType);
    const QString floorSql = QStringLiteral("SELECT T.TRANSNO, T.QUANTITY, T.PACKSIZE, T.COSTPRICE, T.SELLINGPRICE, T.USERID, T.AUTHORIZEDBY, "
                                            "T.TIMETRANS, T.TRANTYPE FROM TRANSACTIONS T WHERE T.TRANTYPE IN (?, ?) AND T.CONFIRMEDBY = 0 "
                                            "AND T.DISCONFIRMEDBY = 0");
    const int expired = db->scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'Expired Drugs'")).toInt();
    printPlan(*db, floorSql, {tranType, expired});
    // In SQLite, CROSS JOIN also fixes the join order: the few types are the outer loop and the
    // lines are looked up by type. PostgreSQL remains free to reorder.
    printPlan(*db,
              QStringLiteral("SELECT T.TRANSNO FROM TRANTYPE TT CROSS JOIN TRANSACTIONS T "
                             "INNER JOIN SYSTEMUSERS U ON U.USERID = T.USERID LEFT JOIN SYSTEMUSERS A ON A.USERID = T.AUTHORIZEDBY "
                             "WHERE T.TRANTYPE = TT.TRANTYPE AND ") +
                  stock::waitingExitCondition(),
              {});
    int listed = 0;
    bench::interleaved(
        state,
        [&] {
            // The empty loop is needed so that fetching the rows counts towards the floor.
            auto rows = db->rows(floorSql, {tranType, expired});
            while (rows.next()) {
            }
        },
        [&] { listed = int(stock::WaitingExits(*db).size()); });
    // Size of the list from the last run, reported so that an empty or overlong list shows beside
    // the timing.
    state.counters["listed"] = listed;
}

QM_ENGINES(waitingList, WaitingExitList)

}  // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before it loads SQL driver plugins, so this comes before any
    // connection.
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] { shop::release(); });
}
