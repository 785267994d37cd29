#pragma once
// A small shop for the manufacturing order tests: two VAT codes, a supplier,
// stock lines to order (one priced from cost, one with its own price, one in
// a foreign currency), products the look-up must not find, two debtors, the
// operator, the local branch, an open trading day on the fixed day and the
// order counter at 57.
#include "catalogue/catalogueschema.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/money.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "stock/mnuorders.h"
#include "stock/stockschema.h"
#include "suppliers/ownrecords.h"
#include "suppliers/suppliersschema.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"
#include "transactions/transactionsschema.h"

namespace mnuorderfixture {

inline QList<qm::SchemaModule> modules()
{
    return {qm::reference::schemaModule(),  qm::tillcash::tradingPeriodsSchemaModule(),
            qm::pos::transactionsSchemaModule(), qm::catalogue::schemaModule(),
            qm::ledger::schemaModule(),     qm::catalogue::suppliers::schemaModule(),
            qm::security::schemaModule(),   qm::debtors::schemaModule(),
            qm::stock::schemaModule(),      qm::stock::mnuOrdersSchemaModule()};
}

inline const QDate kToday(2026, 6, 15);
constexpr int kUser = 4;
constexpr int kSupplier = 31;
constexpr int kMoyo = 101, kCollege = 102;  // debtor account ids
constexpr int kCream = 10;   // pack of 1, cost 10.00, markup 25, no selling price: priced from cost
constexpr int kTablets = 11; // packs of 12 at 8.00, selling 24.00 (20.87 before VAT)
constexpr int kImported = 14;// cost 6.00, forex cost 4.00, markup 50, no selling price

inline void product(qm::DbConnection& db, int code, const QString& name, const QString& markup, int taxCode = 1,
                    int supplier = kSupplier, const QVariant& discontinued = {})
{
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, TAXCODE, MARKUP, SUPPLIERCODE, DISCONTINUEDON) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               {code, QStringLiteral("600%1").arg(code, 7, 10, QLatin1Char('0')), name, taxCode, markup, supplier,
                discontinued.isValid() ? discontinued : QVariant(QMetaType(QMetaType::QDateTime))});
}

inline void line(qm::DbConnection& db, int code, int pack, const QString& cost, const QString& selling, const QString& b4,
                 const QString& forexCost = "0", int warehouse = 1)
{
    db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, COSTINFOREX, PRICEB4TAX, SELLINGPRICE, "
               "SUPPLIERCOST) VALUES (?, ?, ?, 100, ?, ?, ?, ?, 0)",
               {code, pack, warehouse, cost, forexCost, b4, selling});
}

inline void seed(qm::DbConnection& db)
{
    db.execute("DELETE FROM TAXCODES");
    db.execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 16, 'V'), (2, 0, 'Z')");
    db.execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID, USERID) VALUES (?, 'Best Pharma', 0, 1)", {kSupplier});
    product(db, kCream, QStringLiteral("Aqueous Cream"), "25");
    line(db, kCream, 1, "10", "0", "0");
    product(db, kTablets, QStringLiteral("Vitamin C Tablets"), "10");
    line(db, kTablets, 12, "8", "24", "20.87");
    line(db, kTablets, 1, "0.70", "2.50", "2.16");
    product(db, 12, QStringLiteral("Old Syrup"), "10", 1, kSupplier, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    line(db, 12, 1, "3", "5", "4.31");
    product(db, 13, QStringLiteral("Orphan Balm"), "10", 1, 99);
    line(db, 13, 1, "3", "5", "4.31");
    product(db, kImported, QStringLiteral("Imported Gel"), "50", 2);
    line(db, kImported, 1, "6", "0", "0", "4");
    product(db, 5, QStringLiteral("Service Charge"), "0");
    line(db, 5, 1, "1", "2", "1.72");
    product(db, 15, QStringLiteral("Unknown Tax Lotion"), "20", 9);
    line(db, 15, 1, "5", "0", "0");
    db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, FIRSTNAME, TEL) VALUES (?, 'ACC001', 'Moyo', 'Tendai', '0772 100 200'), "
               "(?, 'COL002', 'Hillside College', '', '024 2000')",
               {kMoyo, kCollege});
    db.execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, USERRANKING) VALUES (?, 'clerk', 'Counter Clerk', 3)", {kUser});
    db.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (1, 'Main Street', 1)");
    db.execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)", {kToday, kToday});
    qm::Counters::set(db, "NEXTMNUORDERNO", 57);
}
inline qm::test::Seed shopSeed() { return {QStringLiteral("manufacturing order shop"), seed}; }

inline qm::Money m(const char* t) { return *qm::Money::parse(QString::fromLatin1(t)); }

inline qm::stock::MnuOrderLine orderLine(int code, const char* units, const char* pack, const char* cost, const char* selling,
                                         const char* b4 = nullptr)
{
    qm::stock::MnuOrderLine l;
    l.accountId = kMoyo;
    l.productCode = code;
    l.description = QStringLiteral("Product %1").arg(code);
    l.quantity = m(units);
    l.packSize = m(pack);
    l.cost = m(cost);
    l.selling = m(selling);
    l.priceB4Tax = b4 ? m(b4) : m(selling);
    l.taxCode = 1;
    return l;
}

inline qm::stock::MnuOrderDocument order(QList<qm::stock::MnuOrderLine> lines, const QString& account = QString::number(kMoyo))
{
    qm::stock::MnuOrderDocument d;
    d.accountId = account;
    d.orderDate = QDateTime(kToday, QTime(9, 30));
    d.lines = std::move(lines);
    d.userId = kUser;
    d.branchNo = QStringLiteral("1");
    d.at = QDateTime(kToday, QTime(10, 0));
    return d;
}

// Saves and hands back the order number (0 when refused).
inline qint32 save(qm::DbConnection& db, const qm::stock::MnuOrderDocument& d)
{
    const auto out = qm::stock::SaveMnuOrder(db, d);
    return std::holds_alternative<qint32>(out) ? std::get<qint32>(out) : 0;
}

inline void close(qm::DbConnection& db, qint32 orderNo)
{
    db.execute("INSERT INTO MNU_ORDERSCLOSED (ORDERNO, REASONID, USERID, TIMETRANS) VALUES (?, 1, ?, ?)",
               {orderNo, kUser, QDateTime(kToday, QTime(12, 0))});
}

// The product of `code` as the order windows' stock line look-up remembers
// it (pack `pack`); none when the look-up finds no line.
inline std::optional<QString> lookedUpProduct(qm::DbConnection& db, int code, int pack)
{
    const auto found = qm::stock::lookUpMnuOrderStockLine(db, QString::number(code), qm::Quantity(pack), false);
    return found ? found->picked : std::nullopt;
}

// ACC001, opened here, while Process File brings the central branch's
// account of its id (C101): ACC001 moves to a free id with everything that
// names it, as the import moves it. Its new id; 0 when nothing moved.
inline int centralAccountTakesMoyosId(qm::DbConnection& db)
{
    qm::Transaction tx(db);
    db.execute("UPDATE DEBTORS SET MADEHERE = 1, OWNKEY = '1-moyo' WHERE ACCOUNTID = ?", {kMoyo});
    const auto moved = qm::catalogue::OwnRecords::moveAside(db, qm::catalogue::OwnRecordKind::Account, kMoyo, kMoyo);
    if (!moved) return 0;
    db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME) VALUES (?, 'C101', 'Central')", {kMoyo});
    tx.commit();
    return moved->newCode;
}

}  // namespace mnuorderfixture
