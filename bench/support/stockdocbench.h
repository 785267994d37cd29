#pragma once
// What the stock document benchmarks (goods received, transfer receipt,
// purchase return, despatch) share: the large shop with the ledger's and the
// tender records' tables and a type's journal, the products a document
// names, the plans of its statements, and for the receipts the pool of
// products stocked in two more warehouses, the received lines and the
// floor's statements for each of them.
#include "benchsupport.h"
#include "shopcatalogue.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "stock/receiptrules.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <functional>
#include <random>

namespace qm::bench::stockdocs {

// The day every document here is written on.
inline const QDate kDocumentDay(2026, 6, 15);

// The shop with the ledger's tables (and the accounting periods), the tender
// records' and `more`, the type of `module` with its journal `lines`; this
// branch is "1", its creditors' period open from the documents' month on (a
// goods received note or a purchase return dated in a closed one is
// refused), as a shop's period stands.
inline std::shared_ptr<DbConnection> documentShop(const QString& engine, const QString& module,
                                                  std::initializer_list<shop::JournalLine> lines, int& tranType,
                                                  const QList<SchemaModule>& more = {})
{
    auto c = shop::connection(engine);
    bench::upgradeSchema(*c, QList<SchemaModule>{ledger::schemaModule(), debtors::schemaModule(), documents::schemaModule()} + more);
    c->execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {QDate(kDocumentDay.year(), kDocumentDay.month(), 1).addDays(-1)});
    tranType = shop::journalledType(*c, module, lines);
    test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
    return c;
}

// `count` products (each once) at random: every `stride`th of the first
// `pool` × `stride`, those the shop holds.
inline QList<int> pickProducts(std::mt19937& rng, int count, int pool = shop::kProducts, int stride = 1)
{
    QList<int> codes;
    QSet<int> seen;
    while (codes.size() < count) {
        const int code = shop::kFirstCode + int(rng() % pool) * stride;
        if (code < shop::kFirstCode + shop::kProducts && !seen.contains(code)) {
            seen.insert(code);
            codes.append(code);
        }
    }
    return codes;
}

// A document's head as every path here saves it: `tranType`, user 1 at till
// 1 of branch "1", at `when`.
template <class Document>
Document documentAt(int tranType, const QDateTime& when)
{
    Document d;
    d.tranType = tranType;
    d.userId = 1;
    d.tillNo = 1;
    d.branchNo = QStringLiteral("1");
    d.at = when;
    return d;
}

// A document's path against its floor in one loop (bench::interleaved), on
// the shop `open` makes (with the document's type): each side is handed the
// database, the type, a random generator of its own and the day it writes.
using DocumentStep = std::function<void(DbConnection& db, int tranType, std::mt19937& rng, const QDateTime& when)>;
template <class Open>
void documentLoop(benchmark::State& state, const QString& engine, Open open, const DocumentStep& floor, const DocumentStep& path)
{
    if (bench::skipUnavailable(state, engine)) return;
    int tranType = 0;
    auto db = open(engine, tranType);
    std::mt19937 floorRng(1), pathRng(2);
    const QDateTime when(kDocumentDay, QTime(10, 0));
    bench::interleaved(
        state, [&] { floor(*db, tranType, floorRng, when); }, [&] { path(*db, tranType, pathRng, when); });
}

// The engine's plan of a statement, printed.
inline void printPlan(DbConnection& db, const QString& sql, const QVariantList& binds)
{
    const bool sqlite = db.engine() == Engine::SQLite;
    auto rows = db.rows((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql, binds);
    while (rows.next()) fprintf(stderr, "plan: %s\n", qPrintable(rows.value(sqlite ? 3 : 0).toString()));
}

// ---- Receipts ------------------------------------------------------------

constexpr int kReceiptStride = 7;

// The first `pool` products of every seventh stocked in warehouses 2 and 3
// as well (once per database).
inline void stockTwoMoreWarehouses(DbConnection& db, int pool)
{
    if (db.exists(QStringLiteral("SELECT 1 FROM STOCKMAST WHERE WAREHOUSEID = 3"))) return;
    fprintf(stderr, "stocking %d products in two more warehouses ...\n", pool);
    for (int w : {2, 3})
        qm::bench::bulkInsert(db, QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, "
                                            "SELLINGPRICE) VALUES "),
                         7, pool, [w](int i, QVariantList& v) { v << shop::kFirstCode + i * kReceiptStride << 1 << w << 5 << 4 << 6 << 7; });
}

// The floor's locks of a receipt: each product's stock lines (and with
// `lockProducts` its row first), as the posting reads them.
inline void lockReceivedLines(DbConnection& db, const QList<int>& codes, bool lockProducts)
{
    const QString lockProduct =
        db.dialect().selectForUpdate(QStringLiteral("PRODUCTCODE"), QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE = ?"));
    const QString lock = db.dialect().selectForUpdate(
        QStringLiteral("PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, COSTINFOREX, SUPPLIERCOST"),
        QStringLiteral("STOCKMAST"), QStringLiteral("PRODUCTCODE = ? ORDER BY PACKSIZE, WAREHOUSEID"));
    for (int code : codes) {
        if (lockProducts) db.execPrepared(lockProduct, {code}).finish();
        QSqlQuery& q = db.execPrepared(lock, {code});
        while (q.next()) {
        }
        q.finish();
    }
}

// A received line of each product: 10 units at 5.00, selling at 8.00 or a
// little more now and then (the price rule and the history follow).
inline QList<stock::ReceiptLine> receivedLines(std::mt19937& rng, const QList<int>& codes)
{
    QList<stock::ReceiptLine> lines;
    for (int code : codes) {
        stock::ReceiptLine l;
        l.productCode = code;
        l.units = Quantity(10);
        l.packSize = Quantity(1);
        l.cost = Money(5);
        l.selling = Money(8) + Money::fromUnits(int(rng() % 100) * 100);
        l.priceB4Tax = Money(7);
        l.taxCode = 1;
        l.taxPercent = Money(15);
        l.batchNo = QStringLiteral("B");
        lines.append(l);
    }
    return lines;
}

// The floor's statements of each received line: three price history rows,
// the line's row (`rowSql` bound with `rowBinds` of the line's number and
// code), the stock line raised and the two other warehouses' lines
// repriced, then `more` of the document's own.
inline void floorReceivedLines(DbConnection& db, const QList<int>& codes, const QDateTime& when, const QString& rowSql,
                               const std::function<QVariantList(int line, int code)>& rowBinds,
                               const std::function<void(int code)>& more = {})
{
    int line = 0;
    for (int code : codes) {
        ++line;
        for (int h = 0; h < 3; ++h)
            db.execPrepared(QStringLiteral("INSERT INTO PRICEHISTORY (PRODUCTCODE, PACKSIZE, OLDCOST, NEWCOST, OLDSELLING, NEWSELLING, "
                                           "USERID, TIMETRANS, TTIME) VALUES (?, 1, 4, 5, 7, 8, 1, ?, ?)"),
                            {code, when.date(), when.time()})
                .finish();
        db.execPrepared(rowSql, rowBinds(line, code)).finish();
        db.execPrepared(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY + 10, COSTPRICE = 5, SELLINGPRICE = 8, PRICEB4TAX = 7, "
                                       "BATCHNO = 'B', USERID = 1, TIMETRANS = ?, TTIME = ? "
                                       "WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = 1"),
                        {when.date(), when.time(), code})
            .finish();
        for (int w : {2, 3})
            db.execPrepared(QStringLiteral("UPDATE STOCKMAST SET COSTPRICE = 5, SELLINGPRICE = 8, PRICEB4TAX = 7 "
                                           "WHERE PRODUCTCODE = ? AND PACKSIZE = 1 AND WAREHOUSEID = ?"),
                            {code, w})
                .finish();
        if (more) more(code);
    }
}

}  // namespace qm::bench::stockdocs
