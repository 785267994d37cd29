// A 200-line despatch to another branch on the large shop (shopcatalogue.h,
// 1,000,000 products by default), against its floor in one loop (median and
// 99th percentile in microseconds, and the load average):
//   * the save through its own code: the destination and type checked, every
//     stock line locked, stamped and taken off through the stock ledger (in
//     key order, by relative update), the two numbers, the rows through the
//     document writer, the tender record, the type's journal with the VAT
//     within the lines, one transaction;
//   * the floor: the same updates and inserts as bare statements, one by
//     one, in one transaction.
// The plans of the look-ups the save makes are printed.
//   QM_BENCH_SQLITE_DIR=/keep/here QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_ibtdespatch
#include "stockdocbench.h"

#include "stock/ibtdespatch.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace qm;
using namespace qm::bench::shop;
using namespace qm::bench::stockdocs;
namespace shop = qm::bench::shop;

namespace {

const int kLines = bench::dataSize(200, 20);

// The shop with another branch and the despatch type's journal setup (cost
// and VAT).
std::shared_ptr<DbConnection> despatchShop(const QString& engine, int& tranType)
{
    auto c = documentShop(engine, QStringLiteral("IBT Despatch"), {{530, 1, "DR"}, {500, 1, "CR"}, {500, 3, "DR"}, {510, 3, "CR"}}, tranType);
    if (!c->exists(QStringLiteral("SELECT 1 FROM BRANCHES WHERE BRANCHNO = 2")))
        c->execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (2, 'Riverside', 0)"));
    printPlan(*c, QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE COALESCE(LOCAL, 0) = 0 AND BRANCHNO = ?"), {2});
    printPlan(*c, QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY - 1 WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1"),
              {kFirstCode});
    printPlan(*c, QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = ?"), {1});
    return c;
}

// 200 products (each once), at random; their pack-size-1 lines.
QList<int> pick(std::mt19937& rng) { return pickProducts(rng, kLines); }

void despatch(benchmark::State& state, const QString& engine)
{
    documentLoop(
        state, engine, despatchShop,
        [](DbConnection& db, int tranType, std::mt19937& rng, const QDateTime& when) {
            QList<int> codes = pick(rng);
            std::sort(codes.begin(), codes.end());
            Transaction tx(db);
            for (int code : codes)
                db.execPrepared(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY - 1, USERID = 1, TIMETRANS = ?, TTIME = ? "
                                               "WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1"),
                                {when.date(), when.time(), code})
                    .finish();
            db.execPrepared(
                  QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = NEXTTRANSACTIONNO + 1, NEXTPURCHASERETURNNO = NEXTPURCHASERETURNNO + 1"))
                .finish();
            int line = 0;
            for (int code : codes)
                db.execPrepared(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, ACCOUNTID, IBT_BRANCH, "
                                               "SUPPLIERCODE, PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, QTYLEFT, ORIGINALQTY, "
                                               "COSTPRICE, SELLINGPRICE, LINETOTAL, ACC_PAYMENT, TAXCODE, BASECURRENCYRATE, AUTHORIZEDBY, "
                                               "AUTHORIZERTWO, USERID, TILLNO, TIMETRANS, TTIME, CONFIRMEDBY, DISCONFIRMEDBY) "
                                               "VALUES ('1', 0, ?, 0, 0, 2, 0, ?, 1, 1, ?, 1, 9, 10, 10.5, 15.09, 0, 10.5, 1, 1, 0, 0, 1, "
                                               "1, ?, ?, 1, 0)"),
                                {++line, code, tranType, when.date(), when.time()})
                    .finish();
            db.execPrepared(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL, AUTHORIZEDBY, USERID) "
                                           "VALUES (0, ?, 2100, 1, 1)"),
                            {tranType})
                .finish();
            db.execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID + 1")).finish();
            db.execPrepared(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                                           "VALUES (0, 2, 0, 530, 1, 0), (0, 3, 0, 500, 0, 1), (0, 4, 0, 500, 1, 0), (0, 5, 0, 510, 0, 1)"))
                .finish();
            tx.commit();
        },
        [&state](DbConnection& db, int tranType, std::mt19937& rng, const QDateTime& when) {
            auto d = documentAt<stock::DespatchDocument>(tranType, when);
            d.destination = QStringLiteral("2");
            for (int code : pick(rng)) {
                stock::DespatchLine l;
                static_cast<stock::ExitLine&>(l) = {code, QStringLiteral("Product"), Quantity(1), Quantity(1), 1, 1};
                l.packCost = Money::fromUnits(105000);
                l.packSelling = Money::fromUnits(150900);
                d.lines.append(l);
            }
            if (!std::holds_alternative<stock::SavedDespatch>(stock::postDespatch(db, d))) state.SkipWithError("refused");
        });
}

QM_ENGINES(despatch, Despatch200Lines)

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::printMessageBoxes();
    return bench::runBenchmarks(argc, argv, [] { shop::release(); });
}
