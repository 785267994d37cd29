/*
 * Fills an empty test database with rows whose numbers the tests rely on. A test builds its
 * environment from modules(), calls seed() once, then adds products and their stock lines. The
 * default department 5 and supplier 3 of product() are rows that seed() inserts, so seeding comes
 * first.
 */
#pragma once
// A small catalogue: one shop section and one dispensary section, two
// departments, a supplier, VAT codes, bins, and helpers to add products.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/dbconnection.h"
#include "core/money.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "testsupport.h"

namespace fixture {

inline QList<qm::SchemaModule> modules() { return {qm::reference::schemaModule(), qm::pos::transactionsSchemaModule(), qm::catalogue::schemaModule(), qm::stock::schemaModule()}; }

inline void seed(qm::DbConnection& db)
{
    db.execute("INSERT INTO SHOPSECTIONS (SECTIONID, SECTIONNAME) VALUES (1, 'Front Shop'), (2, 'Dispensary')");
    db.execute("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, MARKUPPERCENT, ITEMSFOREXRATED) VALUES "
               "(5, 'Toiletries', 1, 30, 0), (6, 'Medicines', 2, 0, 1), (7, 'Imported', 1, 0, 1)");
    // The section number must match the Dispensary row above. With no WHERE, this changes nothing
    // if SETUP has no row.
    db.execute("UPDATE SETUP SET DISPENSARYSECTIONID = 2, AUTHORIZEDSTELSEWHERE = 0");
    db.execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (3, 'Acme Wholesale')");
    // Emptied first so that the three codes below are the only ones. The highest-rate test expects
    // 16 and a leftover higher rate would break it.
    db.execute("DELETE FROM TAXCODES");
    db.execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'V'), (2, 0, 'Z'), (3, 16, 'V')");
    db.execute("DELETE FROM STOCKLOCATIONS");  // the delivered location 1 gives way to the fixture's
    db.execute("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME) VALUES (1, 'Default'), (4, 'Aisle 4')");
}

inline void product(qm::DbConnection& db, int code, const QString& name, int dept = 5, const QString& barcode = QString(),
                    int supplier = 3)
{
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, DEPTID, SUPPLIERCODE, TAXCODE, MARKUP, LOCATIONID, "
               "REORDERLEVEL, REORDERQUANTITY) VALUES (?, ?, ?, ?, ?, 1, 25, 1, 5, 10)",
               {code, barcode, name, dept, supplier});
}

// The price before tax stays 12.5 whatever cost or selling price is passed, so a test that needs
// the three to agree must update it.
inline void line(qm::DbConnection& db, int code, int pack, const QString& qty, int warehouse = 1, const QString& cost = "10",
                 const QString& selling = "14.5")
{
    db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, COSTINFOREX) "
               "VALUES (?, ?, ?, ?, ?, 12.5, ?, 0)",
               {code, pack, warehouse, qty, cost, selling});
}

}  // namespace fixture
