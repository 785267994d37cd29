#pragma once
// A small labelled shop: two suppliers, products with and without a stock
// line or a supplier row, and one received document of three lines.
#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "reference/referenceschema.h"
#include "stock/labels.h"
#include "stock/stockschema.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"

namespace labelfixture {

inline QList<qm::SchemaModule> modules()
{
    return {qm::reference::schemaModule(), qm::pos::transactionsSchemaModule(), qm::catalogue::schemaModule(),
            qm::stock::schemaModule()};
}

constexpr qint32 kDocument = 4711;

inline void product(qm::DbConnection& db, int code, const QString& name, const QVariant& supplier, const QString& barcode = QString())
{
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, DEPTID, SUPPLIERCODE) VALUES (?, ?, ?, 5, ?)",
               {code, barcode, name, supplier});
}

inline void line(qm::DbConnection& db, int code, const QString& pack, const QString& qty, const QString& selling)
{
    db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE) VALUES (?, ?, 1, ?, ?)",
               {code, pack, qty, selling});
}

inline void seed(qm::DbConnection& db)
{
    db.execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (1, 'Acme'), (2, 'Bolt')");
    db.execute("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME) VALUES (5, 'Toiletries'), (6, NULL)");
    product(db, 101, "Soap Bar", 1, "6001234500012");
    line(db, 101, "6", "24", "12.5");
    product(db, 102, "Shampoo", 2, "6001234500029");
    line(db, 102, "6", "15", "1234.5");
    product(db, 103, "Comb", 2);
    line(db, 103, "1", "0", "3");
    product(db, 104, "Lost Supplier", 9);  // no SUPPLIERS row
    line(db, 104, "1", "5", "2");
    product(db, 105, "No Stock Line", 1);
    product(db, 7, "System Row", 1);
    line(db, 7, "1", "1", "0");
    // A received document: three lines.
    const auto doc = [&](int lineNo, int code, const QString& qty, const QString& selling) {
        db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE) VALUES (?, ?, ?, 1, ?, ?)",
                   {kDocument, lineNo, code, qty, selling});
    };
    doc(1, 101, "2", "12.5");
    doc(2, 102, "0", "99");
    doc(3, 103, "5", "3.25");
}

// A product sold by the bottle and by the case of 6, each at its own price;
// the case also stands in a second warehouse at another price, added first.
constexpr int kJuice = 135;
inline void juice(qm::DbConnection& db)
{
    product(db, kJuice, "Orange Juice 2L", 1, "6001234501354");
    db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE) VALUES (?, 6, 2, 12, 30.00)", {kJuice});
    line(db, kJuice, "1", "40", "5.18");
    line(db, kJuice, "6", "24", "31.05");
}

// The label settings of the tests: labels per row, label width, rows per
// page, barcode size and the switches.
inline void settings(qm::DbConnection& db, int perRow, const QString& labelWidth, const QString& rowsPerPage, bool showBarcode,
                     bool showPrice, bool barcodeOnBarcode, bool smallTalkers = false)
{
    db.execute("UPDATE SETUP SET BARCODESPERROW = ?, LABELWIDTH = ?, LABELHEIGHT = ?, BARCODEHEIGHT = 15, BARCODEWIDTH = 50, "
               "SHOWBARCODE = ?, SHOWPRICEONBARCODE = ?, BARCODEONBARCODE = ?, PRINTSMALLTALKERS = ?",
               {perRow, labelWidth, rowsPerPage, int(showBarcode), int(showPrice), int(barcodeOnBarcode), int(smallTalkers)});
}

}  // namespace labelfixture
