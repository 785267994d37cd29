#pragma once
// A small shop for the product finder: a front-shop and a forex-rated
// department, the dispensary's department (section 2), a department without a
// section, two warehouses, VAT code 1 at 15 %, and products added by the test.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "sale/branchstock.h"
#include "reference/referenceschema.h"
#include "tillcash/tillcashschema.h"
#include "testsupport.h"

#include <QDateTime>

namespace qm::test {

// The shop's rows, written once into the template.
inline void finderShop(DbConnection& db)
{
    db.execute("UPDATE SETUP SET DISPENSARYSECTIONID = 2, USEFOREXFACTOR = 0, ROUNDOFFPRICE = 0, HIDEQUANTITY = 0");
    db.execute("UPDATE CONTROLS SET EXCHANGERATE = 10, ROUNDOFFACTOR = 0.5, FOREXRATEDDEPTEXCHANGERATE = 0");
    db.execute("INSERT INTO SHOPSECTIONS (SECTIONID, SECTIONNAME) VALUES (1, 'Front Shop'), (2, 'Dispensary')");
    db.execute("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, ITEMSFOREXRATED) VALUES (1, 'Toiletries', 1, 0), "
               "(2, 'Medicines', 2, 0), (3, 'Imported', 1, 1), (4, 'Unsorted', NULL, 0)");
    db.execute("INSERT INTO WAREHOUSES (WAREHOUSEID, WAREHOUSENAME) VALUES (2, 'Back Store')");
    db.execute("DELETE FROM TAXCODES");
    db.execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (1, 15)");
}

// A product with one stock line (pack 1, warehouse 1) unless told otherwise.
inline void finderProduct(DbConnection& db, int code, const QString& name, int dept = 1, const QString& barcode = {},
                          const QVariant& location = 1)
{
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, DEPTID, LOCATIONID, TAXCODE, MARKUP, UNITOFMEASURE, "
               "REORDERLEVEL) VALUES (?, ?, ?, ?, ?, 1, 25, 'each', 5)",
               {code, barcode.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(barcode), name, dept, location});
}
inline void finderLine(DbConnection& db, int code, const QString& pack = "1", int warehouse = 1, const QString& qty = "10",
                       const QString& price = "12.50", const QVariant& forexCost = QVariant(QMetaType(QMetaType::QString)))
{
    db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE, COSTINFOREX) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               {code, pack, warehouse, qty, price, forexCost});
}

// A product with one stock line of the default pack.
inline void finderStocked(DbConnection& db, int code, const QString& name, int dept = 1, const QString& barcode = {})
{
    finderProduct(db, code, name, dept, barcode);
    finderLine(db, code);
}

struct FinderFixture {
    // `seed`: the shop's rows, with more of a kind of test's own after them;
    // `more`: schema modules beyond the finder's (the till's look-up).
    explicit FinderFixture(const Seed& seed = {QStringLiteral("finder shop"), finderShop}, const QList<SchemaModule>& more = {})
        : env(QList<SchemaModule>{reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), catalogue::schemaModule(),
                                  stock::schemaModule(), pos::branchStockSchemaModule()} + more,
              seed)
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        editSession([&](Session& edited) { edited.user.id = 2; });
    }
    ~FinderFixture() { Clock::setFixed({}); }

    void product(int code, const QString& name, int dept = 1, const QString& barcode = {}, const QVariant& location = 1)
    {
        finderProduct(env.db(), code, name, dept, barcode, location);
    }
    void line(int code, const QString& pack = "1", int warehouse = 1, const QString& qty = "10", const QString& price = "12.50",
              const QVariant& forexCost = QVariant(QMetaType(QMetaType::QString)))
    {
        finderLine(env.db(), code, pack, warehouse, qty, price, forexCost);
    }
    void stocked(int code, const QString& name, int dept = 1, const QString& barcode = {})
    {
        finderStocked(env.db(), code, name, dept, barcode);
    }
    // A trading day open from yesterday to tomorrow.
    void openTradingDay()
    {
        const QDate today = Clock::today();
        env.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 1, 0)",
                         {today.addDays(-1), today.addDays(1)});
    }

    TestEnv env;
};

}  // namespace qm::test
