/*
 * Fills a test database with just enough rows for a price change to find its product, stock line
 * and journal accounts. The tables come from the schemas in modules(), so those go in first;
 * seed() then writes the shared rows, and product() and line() add what a single test needs. The
 * helpers keep no state of their own: everything passes through the database handed in.
 */
#pragma once
// A small priced shop for the price change tests: the catalogue, stock and
// ledger tables, three VAT codes, two departments (sections 1 and 2), the
// price-change types' journal setups on a stock account, and helpers to add
// products and stock lines.
#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/money.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "testsupport.h"

namespace pricefixture {

inline QList<qm::SchemaModule> modules()
{
    return {qm::reference::schemaModule(), qm::pos::transactionsSchemaModule(), qm::catalogue::schemaModule(),
            qm::ledger::schemaModule(), qm::debtors::schemaModule(), qm::stock::schemaModule()};
}

constexpr int kStockAccount = 500;
constexpr int kRevaluationAccount = 600;

// Looks the number up by its description, so tests need not fix it; seed() adds no TRANTYPE rows,
// so they must be there before it runs.
inline int tranType(qm::DbConnection& db, const char* description)
{
    return db.scalar("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = ?", {QString::fromLatin1(description)}).toInt();
}

inline void seed(qm::DbConnection& db)
{
    db.execute("INSERT INTO SHOPSECTIONS (SECTIONID, SECTIONNAME) VALUES (1, 'Front Shop'), (2, 'Dispensary')");
    db.execute("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID) VALUES (5, 'Toiletries', 1), (6, 'Medicines', 2)");
    // Clears whatever codes the table already holds, so that 1 and 2 can be inserted with known
    // rates.
    db.execute("DELETE FROM TAXCODES");
    db.execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'V'), (2, 0, 'Z')");
    db.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, USERID) "
               "VALUES (?, '1200', '000', 2, 'Stock', 0, 1), (?, '5100', '000', 11, 'Revaluation', 0, 1)",
               {kStockAccount, kRevaluationAccount});
    const int up = tranType(db, "PRICECHANGEUP"), down = tranType(db, "PRICECHANGEDOWN");
    const auto setup = [&](int type, int account, const char* side) {
        db.execute("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, 1, ?, 1)",
                   {type, account, QString::fromLatin1(side)});
    };
    // The two types mirror each other: up debits 500 and credits 600, down debits 600 and credits
    // 500, both on cost type 1.
    setup(up, kStockAccount, "DR");
    setup(up, kRevaluationAccount, "CR");
    setup(down, kRevaluationAccount, "DR");
    setup(down, kStockAccount, "CR");
}

// The tax code is fixed at 1, the 15 rate from seed(); the default department 5 is in section 1,
// and passing 6 puts the product in section 2.
inline void product(qm::DbConnection& db, int code, const QString& barcode = QString(), int dept = 5, const QString& markup = "25")
{
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, DEPTID, TAXCODE, MARKUP) VALUES (?, ?, ?, ?, 1, ?)",
               {code, barcode, QStringLiteral("Product %1").arg(code), dept, markup});
}

// Writes only the stock row, so the product itself needs its own product() call; the price before
// tax is left at 0, whatever the selling price.
inline void line(qm::DbConnection& db, int code, int pack, const QString& qty, const QString& cost, const QString& selling = "100",
                 int warehouse = 1)
{
    db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, COSTINFOREX) "
               "VALUES (?, ?, ?, ?, ?, 0, ?, 0)",
               {code, pack, warehouse, qty, cost, selling});
}

}  // namespace pricefixture
