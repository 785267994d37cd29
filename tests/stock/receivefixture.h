#pragma once
// A small shop for the goods received tests: two VAT codes, a department
// whose products are forex-rated, two warehouses, two suppliers (one without
// a balance row, the other without a ledger account of its own, opened under
// the trade creditors 2200 at its first document), a stock account and a VAT
// account on the 'Receiving' type's journal setup, an accounting period
// around the fixed day (the creditors' period open from its month on), and
// helpers to add products, stock lines and lines of a note, and to read the
// invoice each saved row took.
#include "catalogue/catalogueschema.h"
#include "catalogue/exchangedrows.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/money.h"
#include "core/workstation.h"
#include "documents/documentsschema.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "stock/goodsreceived.h"
#include "stock/stockschema.h"
#include "suppliers/ownrecords.h"
#include "suppliers/suppliers.h"
#include "suppliers/suppliersschema.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"

#include <QSqlQuery>
#include <QtTest>
#include <array>
#include <functional>

namespace receivefixture {

inline QList<qm::SchemaModule> modules()
{
    return {qm::reference::schemaModule(), qm::pos::transactionsSchemaModule(), qm::catalogue::schemaModule(),
            qm::stock::schemaModule(),     qm::ledger::schemaModule(), qm::debtors::schemaModule(),           qm::catalogue::suppliers::schemaModule(),
            qm::documents::schemaModule()};
}

inline const QDate kToday(2026, 6, 15);
constexpr int kStockAccount = 500;
constexpr int kVatAccount = 510;
constexpr int kCreditorAccount = 700;
constexpr int kSupplier = 30;       // no balance row yet
constexpr int kOtherSupplier = 31;  // a balance row of 100.00
constexpr int kPeriod = 6;

inline int receivingType(qm::DbConnection& db)
{
    return db.scalar("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'Receiving'").toInt();
}

inline void seed(qm::DbConnection& db)
{
    db.execute("INSERT INTO SHOPSECTIONS (SECTIONID, SECTIONNAME) VALUES (1, 'Front Shop')");
    db.execute("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, ITEMSFOREXRATED) VALUES (5, 'Toiletries', 1, 0), (6, 'Imports', 1, 1)");
    db.execute("DELETE FROM TAXCODES");
    db.execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'V'), (2, 0, 'Z')");
    db.execute("INSERT INTO WAREHOUSES (WAREHOUSEID, WAREHOUSENAME) VALUES (2, 'Back Store'), (3, 'Branch Store')");
    db.execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID, USERID) VALUES (?, 'Acme Wholesale', ?, 1), "
               "(?, 'Best Pharma', 0, 1)",
               {kSupplier, kCreditorAccount, kOtherSupplier});
    db.execute("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 100)", {kOtherSupplier});
    // A supplier's own sub-account, opened at its first document when it
    // has none, goes under the trade creditors.
    db.execute("UPDATE SETUP SET CREDITORSMAINACCOUNT = '2200', CREDITORSACCOUNTTYPEID = 5");
    db.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, USERID) "
               "VALUES (?, '1300', '000', 2, 'Stock', 0, 1), (?, '1400', '000', 2, 'VAT Input', 0, 1), "
               "(?, '2200', '000', 5, 'Trade Creditors', 0, 1)",
               {kStockAccount, kVatAccount, kCreditorAccount});
    // The stock account takes the note's total, the VAT within it moves to
    // the VAT account; the supplier's own row credits the total.
    const int type = receivingType(db);
    const auto setup = [&](int account, int costType, const char* side) {
        db.execute("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, ?, ?, 1)",
                   {type, account, costType, QString::fromLatin1(side)});
    };
    setup(kStockAccount, 1, "DR");
    setup(kVatAccount, 3, "DR");
    setup(kStockAccount, 3, "CR");
    db.execute("DELETE FROM ACC_ACCOUNTINGPERIODS");
    db.execute("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE) VALUES (?, ?, ?)",
               {kPeriod, QDate(2026, 6, 1), QDate(2026, 6, 30)});
    // The creditors' period open from the fixed day's month on, as a shop's
    // period stands.
    db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2026, 5, 31)});
}

inline void product(qm::DbConnection& db, int code, int dept = 5, const QString& markup = "25", int supplier = kOtherSupplier)
{
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, DEPTID, TAXCODE, MARKUP, SUPPLIERCODE) VALUES (?, ?, ?, ?, 1, ?, ?)",
               {code, QStringLiteral("600%1").arg(code, 7, 10, QLatin1Char('0')), QStringLiteral("Product %1").arg(code), dept, markup,
                supplier});
}

inline void line(qm::DbConnection& db, int code, int pack, const QString& qty, const QString& cost, const QString& selling = "100",
                 int warehouse = 1, const QString& b4 = "80")
{
    db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, COSTINFOREX, "
               "SUPPLIERCOST, BATCHNO, BATCHEXPIRY) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 'OLD', ?)",
               {code, pack, warehouse, qty, cost, b4, selling, QDate(2027, 1, 31)});
}

inline qm::Money m(const char* t) { return *qm::Money::parse(QString::fromLatin1(t)); }
inline QString money2(const QVariant& v) { return qm::Money::fromVariant(v).toString(2); }

inline qm::stock::ReceiptLine received(int code, int pack, const char* units, const char* cost, const char* selling = "120",
                                       int warehouse = 1, const char* b4 = "104.35")
{
    qm::stock::ReceiptLine l;
    l.productCode = code;
    l.description = QStringLiteral("Product %1").arg(code);
    l.units = *qm::Quantity::parse(QString::fromLatin1(units));
    l.packSize = qm::Quantity(pack);
    l.cost = m(cost);
    l.selling = m(selling);
    l.priceB4Tax = m(b4);
    l.taxCode = 1;
    l.taxPercent = m("15");
    l.batchNo = QStringLiteral("B-1");
    l.warehouse = warehouse;
    return l;
}

// What Process File does at a branch when the central branch's product of
// `code` ("Central Lamp") arrives while a product made here holds the code:
// the product made here moves to a free code, whole. Its new code; 0 when
// nothing moved.
inline int centralProductTakesCode(qm::DbConnection& db, int code)
{
    qm::Transaction tx(db);
    const auto moved = qm::catalogue::OwnRecords::moveAside(db, qm::catalogue::OwnRecordKind::Product, code, code);
    if (!moved) return 0;
    qm::catalogue::ExchangedProduct arriving;
    arriving.code = code;
    arriving.name = QStringLiteral("Central Lamp");
    arriving.supplierCode = kOtherSupplier;
    arriving.taxCode = 1;
    if (!qm::catalogue::addExchangedProduct(db, arriving, 9)) return 0;
    tx.commit();
    return moved->newCode;
}

// The same for the central branch's supplier of `code` ("Central
// Wholesale") arriving while a supplier made here holds the code: the
// supplier made here moves to a free code, its balance row with it.
inline int centralSupplierTakesCode(qm::DbConnection& db, int code)
{
    qm::Transaction tx(db);
    const auto moved = qm::catalogue::OwnRecords::moveAside(db, qm::catalogue::OwnRecordKind::Supplier, code, code);
    if (!moved) return 0;
    qm::catalogue::Suppliers::Exchanged arriving;
    arriving.code = code;
    arriving.name = QStringLiteral("Central Wholesale");
    arriving.changed = kToday;
    if (!qm::catalogue::Suppliers::addExchanged(db, arriving, 9, kToday)) return 0;
    tx.commit();
    return moved->newCode;
}

// The supplier's invoice the note's header shows.
inline qm::stock::DocumentInvoice invoice(int grnNo = 0) { return {QStringLiteral("INV-77"), QDate(2026, 6, 12), grnNo}; }

// Each row saved, in line order, as "product invoice-number invoice-date
// GRN-number" (the date as yyyy-MM-dd): the invoice every row of a stock
// document took from its header.
inline QStringList invoiceRows(qm::DbConnection& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT PRODUCTCODE, INVOICENO, INVOICEDATE, GRNO FROM TRANSACTIONS ORDER BY TRANSLINENO"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toDate().toString(Qt::ISODate),
                                                   q.value(3).toString());
    return rows;
}

inline qm::stock::GoodsReceivedNote note(qm::DbConnection& db, QList<qm::stock::ReceiptLine> lines)
{
    qm::stock::GoodsReceivedNote n;
    n.tranType = receivingType(db);
    n.supplierCode = kSupplier;
    n.currencyId = 8;
    n.invoice = invoice();
    n.lines = std::move(lines);
    n.userId = 4;
    n.tillNo = 2;
    n.branchNo = QStringLiteral("1");
    n.at = QDateTime(kToday, QTime(10, 30, 0));
    return n;
}

// A stock document test's shop: the session's branch 1 (and the user when
// one is given), `seedShop` run on a fresh database of `modules`.
struct DocumentEnv {
    struct Reset {
        Reset() { qm::test::resetTestSession(); }
    } reset;
    qm::test::TestEnv env;
    qm::DbConnection& db() { return env.db(); }
    DocumentEnv(const QList<qm::SchemaModule>& modules, void (*seedShop)(qm::DbConnection&), std::optional<int> userId = std::nullopt)
        : env(modules)
    {
        qm::test::editSession([&](qm::Session& edited) {
            edited.branch.branchNo = QStringLiteral("1");
            if (userId) edited.user.id = *userId;
        });
        seedShop(db());
    }
    // What a save that must not be refused gave.
    template <class Posted, class Refused>
    static Posted posted(const std::variant<Posted, Refused>& out)
    {
        if (auto* r = std::get_if<Refused>(&out)) qFatal("refused: %s", qPrintable(r->text));
        return std::get<Posted>(out);
    }
    // The stock line's `columns`.
    std::optional<QSqlRecord> stockLine(const char* columns, int code, int pack, int warehouse)
    {
        return db().firstRow(QStringLiteral("SELECT %1 FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?")
                                 .arg(QLatin1String(columns)),
                             {code, pack, warehouse});
    }
    qm::Quantity stock(int code, int pack, int warehouse = 1)
    {
        return qm::Quantity::fromVariant(db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?",
                                                     {code, pack, warehouse}));
    }
    int count(const char* table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    // The counters and the stock lines' units, as one text to compare
    // before and after a save that must leave them.
    QString snapshot(const QStringList& counters, const QList<std::array<int, 2>>& lines)
    {
        QStringList parts;
        for (const QString& c : counters) parts << QString::number(qm::Counters::peek(db(), c));
        for (const char* table : {"TRANSACTIONS", "TRANSACTIONTOTALS", "ACC_GLTRANSACTIONS"}) parts << QString::number(count(table));
        for (const auto& [code, pack] : lines) parts << stock(code, pack).toString();
        return parts.join(QLatin1Char('/'));
    }
};

// A stock document open on a line of a product made here when Process File
// gives the product's code to the central branch's product, then saved:
// refused in words with nothing written (`state` and the moved product's
// units as they were); the product picked again, saved under its new code,
// which then holds `unitsLeft` units of `pack`; no row names the old code.
// `pick` gives what a look-up of the code remembers of its product; `save`
// the refusal's words, none when the document was saved.
template <class Line>
void refusedUntilPickedAgain(DocumentEnv& e, Line line, int pack, const std::function<std::optional<QString>(int code)>& pick,
                             const std::function<std::optional<QString>(const Line&)>& save, const std::function<QString()>& state,
                             const char* unitsLeft)
{
    qm::DbConnection& db = e.db();
    const int code = line.productCode;
    db.execute("UPDATE PRODUCTS SET MADEHERE = 1, OWNKEY = '1-made-here' WHERE PRODUCTCODE = ?", {code});
    line.picked = pick(code);
    QVERIFY(line.picked);
    const int movedTo = centralProductTakesCode(db, code);
    QVERIFY(movedTo != code && movedTo > 0);
    const QString before = state() + e.stock(movedTo, pack).toString();
    QCOMPARE(save(line).value_or(QStringLiteral("saved")),
             QStringLiteral("Product %1 was given a new number by Process File: choose it again").arg(code));
    QCOMPARE(state() + e.stock(movedTo, pack).toString(), before);

    line.productCode = movedTo;
    line.picked = pick(movedTo);
    QVERIFY(line.picked);
    QCOMPARE(save(line).value_or(QStringLiteral("saved")), QStringLiteral("saved"));
    QCOMPARE(e.stock(movedTo, pack), *qm::Quantity::parse(QString::fromLatin1(unitsLeft)));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = ?", {code}).toInt(), 0);
}

// `post` on a shop holding product 10's one stock line (10 units at 5.00,
// selling 12.00) while the ledger's table cannot be written: it fails, and
// leaves nothing: the numbers as they were, no rows, tender record or price
// history, the stock line untouched, no balance for the supplier and the
// product's usual supplier unchanged.
inline void failsAtTheJournalLeavingNothing(DocumentEnv& e, const std::function<void()>& post)
{
    using namespace qm;
    product(e.db(), 10);
    line(e.db(), 10, 1, "10", "5", "12");
    const qint64 trans = Counters::peek(e.db(), "NEXTTRANSACTIONNO");
    const qint64 purchase = Counters::peek(e.db(), "NEXTPURCHASENO");
    const qint64 journal = Counters::peek(e.db(), "NEXTJOURNALID");
    e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS RENAME TO ACC_GLTRANSACTIONS_OFF");
    bool failed = false;
    try {
        post();
    } catch (const AppError&) {
        failed = true;
    }
    e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS_OFF RENAME TO ACC_GLTRANSACTIONS");
    QVERIFY(failed);
    QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), trans);
    QCOMPARE(Counters::peek(e.db(), "NEXTPURCHASENO"), purchase);
    QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), journal);
    QCOMPARE(e.count("TRANSACTIONS"), 0);
    QCOMPARE(e.count("TRANSACTIONTOTALS"), 0);
    QCOMPARE(e.count("PRICEHISTORY"), 0);
    QCOMPARE(e.count("STOCKMAST"), 1);
    const auto l = e.stockLine("QUANTITY, COSTPRICE, SELLINGPRICE", 10, 1, 1);
    QCOMPARE(Quantity::fromVariant(l->value(0)), Quantity(10));
    QCOMPARE(money2(l->value(1)), QStringLiteral("5.00"));
    QCOMPARE(money2(l->value(2)), QStringLiteral("12.00"));
    QVERIFY(!e.db().exists("SELECT 1 FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {kSupplier}));
    QCOMPARE(e.db().scalar("SELECT SUPPLIERCODE FROM PRODUCTS WHERE PRODUCTCODE = 10").toInt(), kOtherSupplier);
}

}  // namespace receivefixture
