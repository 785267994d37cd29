#pragma once
// What the tests of a branch's own records (suppliers, departments, stock
// locations and products a branch makes itself) set up at a branch: the
// creditors' settings with their ledger account, a shop section and a tax
// code, and products written as the product window's Add writes them.
#include "catalogue/products.h"
#include "core/dbconnection.h"
#include "core/money.h"

namespace ownrecordsfixture {

using namespace qm;

// The creditors' settings (main account 200, account type 5) and their
// ledger account, shop section 1 and tax code 1 at 15%.
inline void setUpCreditorsAndTax(DbConnection& db)
{
    db.execute(QStringLiteral("UPDATE SETUP SET CREDITORSMAINACCOUNT = '200', CREDITORSACCOUNTTYPEID = 5, AUTHORIZEDSTELSEWHERE = 0"));
    db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, "
                              "USERID) VALUES (1, '200', '000', 5, 'CREDITORS', 0, 1)"));
    db.execute(QStringLiteral("INSERT INTO SHOPSECTIONS (SECTIONID, SECTIONNAME) VALUES (1, 'Front Shop')"));
    db.execute(QStringLiteral("DELETE FROM TAXCODES"));
    db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'V')"));
}

// A product's bar code (the prefix, then its code) and prices.
struct ProductPrices {
    const char* barCodePrefix;
    Money cost;
    Money priceB4Tax;
    Money selling;
};

// A product under the next free code, of tax code 1, written by user 4: its
// code, or 0 when it was not written.
inline qint32 writeProduct(DbConnection& db, const QString& name, int supplier, int department, int bin, const ProductPrices& prices)
{
    catalogue::ProductInput p;
    p.productCode = qint32(*catalogue::Products::takeNumber(db));
    p.productName = name;
    p.barCode = QString::fromLatin1(prices.barCodePrefix) + QString::number(p.productCode);
    p.departmentId = department;
    p.supplierCode = supplier;
    p.binLocationId = bin;
    p.taxCode = 1;
    p.cost = prices.cost;
    p.priceB4Tax = prices.priceB4Tax;
    p.selling = prices.selling;
    return catalogue::Products::write(db, p, 4) ? p.productCode : 0;
}

}  // namespace ownrecordsfixture
