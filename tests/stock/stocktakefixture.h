/*
 * Drives a stocktake through the stock module's own calls and reads the result back from the
 * tables. A test seeds the bins and warehouse, adds products with their stock lines, prepares
 * bins, captures counts and then closes. The database is the only state the helpers share, so each
 * step relies on the rows of the one before, and the id from prepareNew has to be handed to
 * capture. Preparing and capturing are dated 9 March 2026 and closing 10 March, which keeps the
 * dates in the order of the calls.
 */
#pragma once
// A small shop for the stocktake tests: three bins (X, Y, Z), two
// warehouses, the stocktake transaction types as delivered, and helpers to
// add products with their stock lines and read back what a close wrote.
#include "catalogue/catalogueschema.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/money.h"
#include "core/workstation.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "stock/stocktake.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"
#include "transactions/transactionsschema.h"

namespace stocktakefixture {

inline QList<qm::SchemaModule> modules()
{
    // A helper that starts to use another table needs that table's module in this list.
    return {qm::reference::schemaModule(), qm::tillcash::tradingPeriodsSchemaModule(), qm::pos::transactionsSchemaModule(),
            qm::catalogue::schemaModule(), qm::stock::schemaModule()};
}

// These must match the ids written out in seed's insert.
constexpr int kBinX = 1, kBinY = 2, kBinZ = 3;
// Prepares and closes; capture works as user 6, so the one who counts is a different user.
constexpr int kUser = 4;

inline void seed(qm::DbConnection& db)
{
    // Without this the insert of Bin X would meet the delivered row with id 1. Warehouse 1, the
    // helpers' default, is not inserted here and has to exist already.
    db.execute("DELETE FROM STOCKLOCATIONS");  // the delivered location 1 gives way to the fixture's
    db.execute("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME) VALUES (1, 'Bin X'), (2, 'Bin Y'), (3, 'Bin Z')");
    db.execute("INSERT INTO WAREHOUSES (WAREHOUSEID, WAREHOUSENAME) VALUES (2, 'Back Store')");
}

inline qm::test::Seed shopSeed() { return {QStringLiteral("stocktake shop"), seed}; }

// A product in a bin with one stock line (pack, warehouse) holding `qty` units.
inline void product(qm::DbConnection& db, int code, int bin, const QString& barcode = {})
{
    // Writes the PRODUCTS row alone; stock comes from line, once for each pack and warehouse. An
    // empty barcode is bound as a typed null, so the column holds NULL and not empty text.
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, LOCATIONID, STRENGTH, FORMCODE) VALUES (?, ?, ?, ?, '5mg', 'TAB')",
               {code, barcode.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(barcode), QStringLiteral("Product %1").arg(code),
                bin});
}
inline void line(qm::DbConnection& db, int code, int pack, const QString& qty, int warehouse = 1)
{
    // The price is the price before tax plus 15%: 12 x 1.15 = 13.80. The five money values all
    // differ, so a figure taken from the wrong column shows in a test.
    db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SUPPLIERCOST, COSTPRICE, PRICEB4TAX, SELLINGPRICE, "
               "COSTINFOREX) VALUES (?, ?, ?, ?, 9, 10, 12, 13.80, 1.5)",
               {code, pack, warehouse, qty});
}
inline void stocked(qm::DbConnection& db, int code, int bin, int pack, const QString& qty)
{
    // The product goes in first because the stock line refers to its code.
    product(db, code, bin);
    line(db, code, pack, qty);
}

inline qm::Quantity stockOf(qm::DbConnection& db, int code, int pack = 1, int warehouse = 1)
{
    // Reads one line and adds nothing up: with 5 units in pack 1 and 24 in pack 12, the defaults
    // look at the 5 only.
    return qm::Quantity::fromVariant(db.scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?",
                                               {code, pack, warehouse}));
}

inline qm::stock::Prepared prepare(qm::DbConnection& db, int stocktakeId, bool fresh, const QList<int>& bins, int warehouse = 1)
{
    qm::stock::Preparation p;
    p.stocktakeId = stocktakeId;
    p.newStocktake = fresh;
    p.warehouse = warehouse;
    p.bins = bins;
    p.branchNo = QStringLiteral("1");
    p.userId = kUser;
    p.today = QDate(2026, 3, 9);
    return qm::stock::prepareStocktake(db, p);
}

// A new stocktake of the bins, its id from the counter.
inline int prepareNew(qm::DbConnection& db, const QList<int>& bins, int warehouse = 1)
{
    // The id is taken first because the preparation is given it and does not choose it. The list
    // of opened and skipped lines is dropped here; a test that needs it calls prepare itself.
    const int id = *qm::stock::takeStocktakeId(db);
    prepare(db, id, true, bins, warehouse);
    return id;
}

inline QList<qm::stock::UnsavedLine> capture(qm::DbConnection& db, int stocktakeId, int code, int pack, const QString& full,
                                             const QString& loose = "0", bool wholePacks = false, int warehouse = 1)
{
    qm::stock::CaptureBatch b;
    b.stocktakeId = stocktakeId;
    b.warehouse = warehouse;
    b.wholePacksOnly = wholePacks;
    b.userId = 6;
    b.when = QDateTime(QDate(2026, 3, 9), QTime(11, 30));
    // Filled by position, so a change in the order of the line's fields must be followed here.
    // Both counts must be text that parses as a quantity.
    b.lines.append({0, code, QStringLiteral("Product %1").arg(code), qm::Quantity(pack), *qm::Quantity::parse(full),
                    *qm::Quantity::parse(loose)});
    return qm::stock::saveCaptureBatch(db, b);
}

inline qm::stock::Closed close(qm::DbConnection& db, const QList<int>& bins, bool ends, int warehouse = 1)
{
    // Names a warehouse and bins but no stocktake id, so the bins passed must be ones prepared
    // before.
    qm::stock::Closing c;
    c.warehouse = warehouse;
    c.bins = bins;
    c.endsStocktake = ends;
    c.branchNo = QStringLiteral("1");
    c.userId = kUser;
    c.now = QDateTime(QDate(2026, 3, 10), QTime(17, 45, 10));
    return qm::stock::closeStocktake(db, c);
}

// The variance lines as "transno/docno/line: code qty", in number order.
inline QStringList varianceLines(qm::DbConnection& db)
{
    QStringList out;
    // Takes in the whole table, so rows posted by anything else in the test appear too.
    QSqlQuery q = db.exec("SELECT TRANSNO, DOCNO, TRANSLINENO, PRODUCTCODE, QUANTITY FROM TRANSACTIONS ORDER BY TRANSNO, TRANSLINENO");
    while (q.next())
        out << QStringLiteral("%1/%2/%3: %4 %5")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        qm::Quantity::fromVariant(q.value(4)).toString(0));
    return out;
}

}  // namespace stocktakefixture
