/*
 * Prepares a shop whose count gains and losses have journals, then carries a count from captured
 * lines to a posting request. A test adds products with stocked(), describes lines with counted(),
 * stores them with save() and gives the id to posting(), whose result it hands to the posting code
 * itself. stockOf(), varianceLines() and ledgerRows() then return the effects as values to
 * compare. Capture and posting times are fixed on 9 March 2026, inside the one accounting period
 * the seed leaves.
 */
#pragma once
// A small shop for the cycle count tests: products with stock lines, three
// users (the counting operator, a supervisor and another), the cycle count
// types' journals on a stock and an adjustments account, and helpers to
// save and post counts and read back what they wrote.
#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/money.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "stock/cyclecount.h"
#include "stock/stockschema.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"

#include <QSqlQuery>

namespace cyclecountfixture {

inline QList<qm::SchemaModule> modules()
{
    return {qm::reference::schemaModule(), qm::security::schemaModule(), qm::pos::transactionsSchemaModule(),
            qm::catalogue::schemaModule(), qm::ledger::schemaModule(), qm::debtors::schemaModule(), qm::stock::schemaModule()};
}

constexpr int kOperator = 4, kSupervisor = 5, kOther = 6;
constexpr int kStockAccount = 500, kAdjustAccount = 600;
constexpr int kPeriod = 41;

inline int tranType(qm::DbConnection& db, const char* module)
{
    // Looks the number up by module name instead of fixing it here, so seed() and varianceLines()
    // agree on it. A null answer becomes 0.
    return db.scalar("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = ?", {QString::fromLatin1(module)}).toInt();
}
inline int gainType(qm::DbConnection& db) { return tranType(db, "CycleCountReceiving"); }
inline int lossType(qm::DbConnection& db) { return tranType(db, "CycleCountReturns"); }

inline void seed(qm::DbConnection& db)
{
    db.execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (?, 'till', 'Till Operator'), (?, 'super', 'Shift Supervisor'), "
               "(?, 'other', 'Other Supervisor')",
               {kOperator, kSupervisor, kOther});
    db.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, USERID) "
               "VALUES (?, '1300', '000', 2, 'Stock', 0, 1), (?, '5120', '000', 11, 'Count Adjustments', 0, 1)",
               {kStockAccount, kAdjustAccount});
    // One period holds the days the tests post on, whatever year the schema was made in.
    db.execute("DELETE FROM ACC_ACCOUNTINGPERIODS");
    db.execute("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE) VALUES (?, ?, ?)",
               {kPeriod, QDate(2026, 3, 1), QDate(2026, 3, 31)});
    const auto setup = [&](int type, int account, const char* side) {
        db.execute("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, 1, ?, 1)",
                   {type, account, QString::fromLatin1(side)});
    };
    // The two types mirror each other: a gain debits stock (500) and credits adjustments (600), a
    // loss does the reverse. Both must already be in TRANTYPE, where their numbers are read.
    setup(gainType(db), kStockAccount, "DR");
    setup(gainType(db), kAdjustAccount, "CR");
    setup(lossType(db), kAdjustAccount, "DR");
    setup(lossType(db), kStockAccount, "CR");
    // There is no WHERE clause, so every row of SETUP gets these values, whatever the schema put
    // there.
    db.execute("UPDATE SETUP SET AUTOPRINTCYCLECOUNT = 0, REAUTHORIZESTOCKADJUSTMENTS = 0, AUTHORIZEDSTELSEWHERE = 1");
}

inline qm::test::Seed shopSeed() { return {QStringLiteral("cycle count shop"), seed}; }

// A product with one stock line (pack, warehouse 1) holding `qty` units at `cost` a pack.
inline void stocked(qm::DbConnection& db, int code, int pack, const QString& qty, const QString& cost = "25")
{
    // Each call inserts a product as well as a stock line, so a second pack of the same product
    // needs its own STOCKMAST insert rather than another call.
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, STRENGTH, FORMCODE) VALUES (?, ?, '5mg', 'TAB')",
               {code, QStringLiteral("Product %1").arg(code)});
    db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, COSTINFOREX) "
               "VALUES (?, ?, 1, ?, ?, 0, 30, 0)",
               {code, pack, qty, cost});
}

inline qm::Quantity stockOf(qm::DbConnection& db, int code, int pack)
{
    return qm::Quantity::fromVariant(
        db.scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = 1", {code, pack}));
}

// A counted line: the product, its pack, what the line held and what was counted.
inline qm::stock::CycleCountLine counted(int code, int pack, const QString& prior, const QString& actual, const QString& cost = "25")
{
    qm::stock::CycleCountLine l;
    l.productCode = code;
    l.productName = QStringLiteral("Product %1").arg(code);
    l.packSize = qm::Quantity(pack);
    l.warehouseId = 1;
    // The prior quantity is the caller's word and isn't read from STOCKMAST, so a test can make it
    // differ from the stock on hand. With prior 10 and actual 8 the line records a shortfall of 2.
    // Both texts must parse, as the results are dereferenced unchecked.
    l.systemQty = *qm::Quantity::parse(prior);
    l.actualQty = *qm::Quantity::parse(actual);
    l.costPrice = *qm::Money::parse(cost);
    l.comment = QStringLiteral("shelf");
    return l;
}

inline qint64 save(qm::DbConnection& db, const QList<qm::stock::CycleCountLine>& lines, int by = kOperator, int authoriser = kSupervisor)
{
    qm::stock::CycleCountCapture c;
    c.lines = lines;
    c.userId = by;
    c.authorisedBy = authoriser;
    c.when = QDateTime(QDate(2026, 3, 9), QTime(10, 30));
    return qm::stock::saveCycleCount(db, c).cycleCountId;
}

inline qm::stock::CycleCountPosting posting(qint64 id, qm::stock::CycleCountPath path = qm::stock::CycleCountPath::Capture,
                                            int by = kOperator)
{
    qm::stock::CycleCountPosting p;
    p.cycleCountId = id;
    p.path = path;
    // On the capture path the supervisor authorises, whatever `by` says; on any other path `by`
    // both authorises and marks. So posting(7) gives authoriser 5 and marker 4, while the
    // confirmation path with kOther gives 6 for both. The user stays the operator, 4, either way.
    p.authorisedBy = path == qm::stock::CycleCountPath::Capture ? kSupervisor : by;
    p.markedBy = by;
    p.userId = kOperator;
    p.branchNo = QStringLiteral("1");
    p.branchName = QStringLiteral("Main Street");
    p.now = QDateTime(QDate(2026, 3, 9), QTime(10, 31, 30));
    return p;
}

// The variance lines as "transno/docno/line type: code qty total", in number order.
inline QStringList varianceLines(qm::DbConnection& db)
{
    QStringList out;
    const int gain = gainType(db);
    QSqlQuery q = db.exec("SELECT TRANSNO, DOCNO, TRANSLINENO, TRANTYPE, PRODUCTCODE, QUANTITY, LINETOTAL FROM TRANSACTIONS "
                          "ORDER BY TRANSNO, TRANSLINENO");
    // The rows are not filtered by type, and any type but the gain type is labelled "loss", so the
    // labels hold only while TRANSACTIONS contains nothing but count postings.
    while (q.next())
        out << QStringLiteral("%1/%2/%3 %4: %5 %6 %7")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toInt() == gain ? QStringLiteral("gain") : QStringLiteral("loss"), q.value(4).toString(),
                        qm::Quantity::fromVariant(q.value(5)).toString(0), qm::Money::fromVariant(q.value(6)).toString(2));
    return out;
}

// The ledger rows as "ref account dr cr".
inline QStringList ledgerRows(qm::DbConnection& db)
{
    QStringList out;
    // The text goes on past the credit with the period, "p41" for the seeded one, and the details.
    // Sorting by journal and then line keeps the sides of one entry together.
    QSqlQuery q = db.exec("SELECT REF, ACCOUNTID, DR_AMOUNT, CR_AMOUNT, PERIODID, DETAILS FROM ACC_GLTRANSACTIONS ORDER BY JOURNALID, JOURNAL_LINENO");
    while (q.next())
        out << QStringLiteral("%1 %2 %3 %4 p%5 %6")
                   .arg(q.value(0).toString(), q.value(1).toString(), qm::Money::fromVariant(q.value(2)).toString(2),
                        qm::Money::fromVariant(q.value(3)).toString(2), q.value(4).toString(), q.value(5).toString());
    return out;
}

}  // namespace cyclecountfixture
