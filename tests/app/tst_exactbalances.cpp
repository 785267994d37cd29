// Every writer of a running four-decimal number adds its change exactly, on
// the engine of this run: a balance paid off in parts is stored as 0 (a
// report's test for 0, or for below 0, sees it so), a balance is stored as
// the exact sum of its changes, a delivery paid in parts that make up its
// total takes its last part; so are a stock line's units, a count, an
// order's units handed over, the stock movements' sums, a closed month's
// total and a supplier's balance merged into another's.
#include "app/modules.h"
#include "catalogue/stockledger.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "customers/layby.h"
#include "debtors/balances.h"
#include "ledger/monthtotals.h"
#include "ledger/postingengine.h"
#include "reports/stockmovements.h"
#include "stock/orderissues.h"
#include "stock/stocktake.h"
#include "suppliers/creditorbalances.h"
#include "suppliers/suppliermerge.h"
#include "demoseed.h"
#include "testmain.h"
#include "testsupport.h"
#include "transactions/cashondelivery.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace tst_exactbalances {

using namespace qm;

// The parse result is dereferenced unchecked, so the text must be a readable amount. An empty
// start therefore has to be handled before this is called, as amountOrNull and stockMovements do.
Money m(const QString& text) { return *Money::parse(text); }

// The "ledger month" writer dates its posting nine days after this, on 10 March 2026, and passes
// the first of the next month, 1 April, as the limit of what is closed.
const QDate kClosedMonth(2026, 3, 1);

// One writer: where its amount is kept, the row it works on opened with an
// amount (none for a writer that adds its own row), one change through the
// writer (false when the writer refused it), and what runs once after the
// changes (a report built from them, a month closed).
struct Writer {
    // Written as "COLUMN FROM TABLE WHERE condition", without the SELECT. The test splits it at "
    // FROM " and appends " AND ..." to the rest, so it needs that word in capitals with single
    // spaces and has to end in a WHERE condition.
    QString select;  // the amount, one row
    // `end` is there for rows that carry a total of their own, the delivery's TRANSTOTAL and the
    // order's QUANTITY; the other writers leave it unnamed. `start` may be empty, and each writer
    // decides whether that means an unset column or no row.
    std::function<void(DbConnection&, const QString& start, const Money& end)> open;
    // Called once per change, each time inside a transaction the test opens and commits.
    std::function<bool(DbConnection&, const Money& change)> add;
    // Does nothing unless the writer gives its own; it runs after the last change is committed and
    // before the amount is read.
    std::function<void(DbConnection&)> finish = [](DbConnection&) {};
};

// The stock line of product 100, pack size 1, in the main warehouse.
const catalogue::StockLineKey kLine{100, Quantity(1), 1};

// The row has the same product, pack size and warehouse as kLine, so the movements posted to kLine
// find it. `start` must not be empty here.
void openStockLine(DbConnection& db, const QString& start)
{
    db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY) VALUES (100, 1, 1, ?)", {m(start).toVariant()});
}

// The stock movements of March 2026 on till 4: a sale of each change's
// units there, on a line that holds `start` units now ("" = no line now).
Writer stockMovements(const QString& column)
{
    // The same sales feed both columns tried here. With 0 units on the line now and sales of 0.10
    // and 0.20 in March, QTYSOLD is 0.3, and STARTQTY is 0.3 too, as those units must have been
    // there before the period.
    return {column + QStringLiteral(" FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = 4 AND PRODUCTCODE = 100"),
            [](DbConnection& db, const QString& start, const Money&) {
                // Without the row the report has only the transactions to work from, which is the
                // case of a line that has gone since.
                if (!start.isEmpty()) openStockLine(db, start);
            },
            [](DbConnection& db, const Money& c) {
                // Transaction type 8, a cash sale.
                db.execute("INSERT INTO TRANSACTIONS (PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, SCRIPTNO, TIMETRANS, TRANSNO) "
                           "VALUES (100, 1, 1, 8, ?, 0, ?, 1)",
                           {c.toVariant(), QDate(2026, 3, 10)});
                // Nothing can refuse a plain insert short of an exception. The adding up under
                // test happens in the next function, once all the sales are in.
                return true;
            },
            [](DbConnection& db) { reports::BuildStockMovements(db, {QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("1"), 4}); }};
}

// An empty text becomes NULL and not 0, so that the writer meets a balance or count that was never
// set and has to treat it as nothing before adding.
QVariant amountOrNull(const QString& text) { return text.isEmpty() ? QVariant() : m(text).toVariant(); }

// The names are the ones in the first column of the test's data, compared letter for letter. None
// of the functions returned captures anything, so a Writer stays usable after this call has ended.
Writer writerNamed(const QString& name)
{
    if (name == QLatin1String("lay-by"))
        return {QStringLiteral("CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 1"),
                [](DbConnection& db, const QString& start, const Money&) {
                    db.execute("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, ACTIVE, CURRENTBALANCE) VALUES (1, 'Dube', 1, ?)",
                               {m(start).toVariant()});
                },
                [](DbConnection& db, const Money& c) { return pos::changeLaybyBalance(db, 1, c); }};
    if (name == QLatin1String("debtor"))
        return {QStringLiteral("CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 7"),
                [](DbConnection& db, const QString& start, const Money&) {
                    db.execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (7, 0, ?)", {amountOrNull(start)});
                },
                [](DbConnection& db, const Money& c) { return debtors::changeBalance(db, 7, c); }};
    // No row is opened, so the first change has to create it and the later ones add to it: 0.10,
    // then 0.30, then 0.
    if (name == QLatin1String("debtor without a balance row"))
        return {QStringLiteral("CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 7"), [](DbConnection&, const QString&, const Money&) {},
                [](DbConnection& db, const Money& c) { return debtors::changeBalance(db, 7, c, debtors::MissingBalance::Create); }};
    if (name == QLatin1String("creditor"))
        return {QStringLiteral("CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 3"),
                [](DbConnection& db, const QString& start, const Money&) {
                    db.execute("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (3, 0, ?)",
                               {amountOrNull(start)});
                },
                [](DbConnection& db, const Money& c) { return catalogue::changeCreditorBalance(db, 3, c); }};
    // As no balance row is opened, the first document has to bring it about. This writer's result
    // is not looked at, so `add` answers true and only the stored amount can show a change that
    // was lost.
    if (name == QLatin1String("creditor's documents"))
        return {QStringLiteral("CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 3"), [](DbConnection&, const QString&, const Money&) {},
                [](DbConnection& db, const Money& c) {
                    catalogue::addToCreditorBalance(db, 3, c);
                    return true;
                }};
    if (name == QLatin1String("delivery"))
        // Paid in parts up to its total, which is what it ends at.
        return {QStringLiteral("AMOUNTPAID FROM CODTRANS WHERE TRANSNO = 50"),
                [](DbConnection& db, const QString& start, const Money& end) {
                    // The total is the exact end amount, 30.90 for parts of 20.10 and 10.80, so
                    // the last part fits only if what is already paid was added up without a
                    // remainder.
                    db.execute("INSERT INTO CODTRANS (TRANSNO, TRANSLINENO, SURNAME, TRANSTOTAL, AMOUNTPAID) VALUES (50, 1, 'Moyo', ?, ?)",
                               {end.toVariant(), m(start).toVariant()});
                },
                [](DbConnection& db, const Money& c) { return pos::CashOnDelivery::addPayment(db, 50, c); }};
    if (name == QLatin1String("delivery returned"))
        return {QStringLiteral("AMOUNTPAID FROM CODTRANS WHERE TRANSNO = 50"),
                [](DbConnection& db, const QString& start, const Money& end) {
                    // Part of the total is already paid: 20.10 of 30.90, and the return of 10.80
                    // brings the amount to exactly the total.
                    db.execute("INSERT INTO CODTRANS (TRANSNO, TRANSLINENO, SURNAME, TRANSTOTAL, AMOUNTPAID) VALUES (50, 1, 'Moyo', ?, ?)",
                               {end.toVariant(), m(start).toVariant()});
                },
                [](DbConnection& db, const Money& c) {
                    return pos::CashOnDelivery::addReturn(db, 50, c, {2, 3, QDate(2026, 6, 15)});
                }};
    if (name == QLatin1String("ledger month"))
        // A posting dated into a closed month adds to that month's total.
        return {QStringLiteral("MOVEMENT FROM ACC_GLMONTHTOTALS WHERE ACCOUNTID = 40"), [](DbConnection&, const QString&, const Money&) {},
                [](DbConnection& db, const Money& c) {
                    // The sign of the change picks the side and the amount itself is kept
                    // positive: -15.90 is posted as a credit of 15.90, 30.90 as a debit of 30.90.
                    ledger::GLRow row;
                    row.accountId = 40;
                    row.transDate = kClosedMonth.addDays(9);
                    (c.isNegative() ? row.credit : row.debit) = c.abs();
                    // The limit passed is 1 April, so the row of 10 March falls in a closed month
                    // and has to reach ACC_GLMONTHTOTALS, where no total for the account was
                    // opened by this writer.
                    ledger::addToClosedMonths(db, {row}, kClosedMonth.addMonths(1));
                    return true;
                }};
    if (name == QLatin1String("stock line"))
        return {QStringLiteral("QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 100"),
                [](DbConnection& db, const QString& start, const Money&) { openStockLine(db, start); },
                [](DbConnection& db, const Money& c) {
                    catalogue::StockMovement move;
                    move.line = kLine;
                    move.units = c;
                    // One movement goes in, so the first result is the one for this line; its
                    // `exists` is taken as the sign that the change was accepted.
                    return catalogue::postStock(db, std::span(&move, 1)).at(0).exists;
                }};
    if (name == QLatin1String("count"))
        // Stocktake 1's count line of the stock line, in no bin.
        return {QStringLiteral("ACTUALQTY FROM STOCKTAKES WHERE STOCKTAKEID = 1"),
                [](DbConnection& db, const QString& start, const Money&) {
                    // BRANCHNO and the NULL bin are part of the line the batch has to find again.
                    // An empty start leaves ACTUALQTY unset, as on a line not counted yet.
                    db.execute("INSERT INTO STOCKTAKES (BRANCHNO, STOCKTAKEID, WAREHOUSEID, LOCATIONID, PRODUCTCODE, PACKSIZE, ACTUALQTY) "
                               "VALUES ('1', 1, 1, NULL, 100, 1, ?)",
                               {amountOrNull(start)});
                },
                [](DbConnection& db, const Money& c) {
                    // Each change is a batch of its own for the same line, so the second count of
                    // 0.20 has to be added to the stored 0.10 and not replace it. An empty answer
                    // from saveCaptureBatch counts as accepted.
                    stock::CaptureBatch b;
                    b.stocktakeId = 1;
                    b.userId = 6;
                    b.when = QDateTime(QDate(2026, 3, 9), QTime(11, 30));
                    b.lines.append({0, 100, QStringLiteral("Counted"), Quantity(1), Quantity(), c});
                    return stock::saveCaptureBatch(db, b).isEmpty();
                }};
    if (name == QLatin1String("order handed over"))
        // Order 60's one line, of as many units as it ends with.
        return {QStringLiteral("QTYGIVEN FROM MNU_ORDERS WHERE ORDERNO = 60"),
                [](DbConnection& db, const QString& start, const Money& end) {
                    // The quantity ordered equals the end amount: with 0.3 ordered and 0.1 given,
                    // the second issue of 0.2 is exactly what is left.
                    db.execute("INSERT INTO MNU_ORDERS (BRANCHNO, ORDERNO, ORDERLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, QTYGIVEN) "
                               "VALUES ('1', 60, 1, 100, 1, ?, ?)",
                               {end.toVariant(), m(start).toVariant()});
                },
                [](DbConnection& db, const Money& c) {
                    stock::OrderIssueLine l;
                    l.orderNo = 60;
                    l.orderLineNo = 1;
                    l.productCode = 100;
                    l.packSize = Quantity(1);
                    l.toIssue = c;
                    const stock::OrderIssue issue{60, {l}, 1, QStringLiteral("1"), QDateTime(QDate(2026, 3, 9), QTime(11, 30))};
                    // IssueOrder answers with one of several types; anything other than
                    // OrderIssued is reported as a refusal and fails the test at that change.
                    return std::holds_alternative<stock::OrderIssued>(stock::IssueOrder(db, issue));
                }};
    if (name == QLatin1String("units sold in the stock movements")) return stockMovements(QStringLiteral("QTYSOLD"));
    if (name == QLatin1String("units at the start of the stock movements")) return stockMovements(QStringLiteral("STARTQTY"));
    if (name == QLatin1String("ledger month closed"))
        // Postings of March 2026 on account 40, the month closed after them.
        return {QStringLiteral("MOVEMENT FROM ACC_GLMONTHTOTALS WHERE ACCOUNTID = 40"), [](DbConnection&, const QString&, const Money&) {},
                [](DbConnection& db, const Money& c) {
                    // A change goes to one side and the other gets 0, so -0.30 is stored as DR 0
                    // and CR 0.30. The month's movement is then 0.10 + 0.20 - 0.30, which must
                    // come to 0.
                    db.execute("INSERT INTO ACC_GLTRANSACTIONS (ACCOUNTID, TRANSDATE, DR_AMOUNT, CR_AMOUNT) VALUES (40, ?, ?, ?)",
                               {QDate(2026, 3, 10), (c.isNegative() ? Money() : c).toVariant(), (c.isNegative() ? -c : Money()).toVariant()});
                    return true;
                },
                [](DbConnection& db) { QCOMPARE(ledger::closeLedgerMonths(db, QDate(2026, 4, 1)), 1); }};
    if (name == QLatin1String("supplier merged"))
        // Supplier 3 takes over the balance of another supplier per change.
        return {QStringLiteral("CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 3"),
                [](DbConnection& db, const QString& start, const Money&) {
                    db.execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (3, 'Kopje Wholesale')");
                    db.execute("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (3, 0, ?)",
                               {m(start).toVariant()});
                },
                [](DbConnection& db, const Money& c) {
                    // One above the highest code in the table, so the source is never supplier 3
                    // or another supplier already there. The 99 would matter only for an empty
                    // table, which the row added by `open` rules out.
                    const int source = db.scalar("SELECT COALESCE(MAX(SUPPLIERCODE), 99) + 1 FROM SUPPLIERS").toInt();
                    db.execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (?, 'Avondale Traders')", {source});
                    db.execute("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, ?)",
                               {source, c.toVariant()});
                    // The source comes first and the supplier that stays second, both as text.
                    // Swapped, the balance would leave supplier 3, the row the test reads.
                    return catalogue::SupplierMerge::merge(db, QString::number(source), QStringLiteral("3"));
                }};
    // Ends the whole run, so a misspelt name in the data cannot pass unnoticed, and no return
    // value is needed after it.
    qFatal("no writer %s", qPrintable(name));
}

class TstExactBalances : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each data row, so no row starts with the session state of the one
    // before.
    void init() { test::resetTestSession(); }

    // In every row the start, with empty as 0, plus the changes gives the end; a new row has to
    // keep to this. A start may be empty only for a writer that takes it through amountOrNull,
    // checks for it or ignores it.
    void changesAddUpExactly_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("start");  // "" = unset, or no row
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("end");
        // The amounts are chosen because most have no exact binary form: in doubles 0.1 + 0.2
        // gives 0.30000000000000004, which is not 0.3. paidOff adds up to -30.90 and inParts to
        // 30.90.
        const QStringList paidOff{"-10", "-5", "-15.90"}, inParts{"20.10", "10.80"}, inTenths{"0.10", "0.20"};
        QTest::newRow("a lay-by paid off") << "lay-by" << "30.90" << paidOff << "0";
        QTest::newRow("a lay-by paid off in other parts") << "lay-by" << "8.23" << QStringList{"-3", "-2", "-3.23"} << "0";
        QTest::newRow("a lay-by sale and its payment") << "lay-by" << "0" << QStringList{"0.10", "0.20", "-0.15"} << "0.15";
        QTest::newRow("a debtor paid off") << "debtor" << "30.90" << paidOff << "0";
        QTest::newRow("a debtor's unset balance") << "debtor" << "" << QStringList{"0.10", "0.20"} << "0.3";
        QTest::newRow("a debtor without a balance row") << "debtor without a balance row" << "" << QStringList{"0.10", "0.20", "-0.30"}
                                                        << "0";
        QTest::newRow("a creditor paid") << "creditor" << "30.90" << paidOff << "0";
        QTest::newRow("a creditor's documents") << "creditor's documents" << "" << QStringList{"20.10", "10.80", "-30.90"} << "0";
        QTest::newRow("a delivery paid in parts") << "delivery" << "0" << inParts << "30.90";
        QTest::newRow("a delivery paid in tenths") << "delivery" << "0" << inTenths << "0.30";
        QTest::newRow("a delivery returned after a part") << "delivery returned" << "20.10" << QStringList{"10.80"} << "30.90";
        QTest::newRow("a closed month's total") << "ledger month" << "" << QStringList{"30.90", "-10", "-5", "-15.90"} << "0";
        // In doubles 1 - 0.9 - 0.1 ends slightly below 0, which would make a sold-out line look
        // like negative stock.
        QTest::newRow("a stock line sold out in parts") << "stock line" << "1" << QStringList{"-0.9", "-0.1"} << "0";
        QTest::newRow("a stock line received in tenths") << "stock line" << "0" << inTenths << "0.3";
        QTest::newRow("a count in parts") << "count" << "" << inTenths << "0.3";
        QTest::newRow("an order handed over in parts") << "order handed over" << "0" << inTenths << "0.3";
        QTest::newRow("the units sold in a period") << "units sold in the stock movements" << "0" << inTenths << "0.3";
        QTest::newRow("the units before a period") << "units at the start of the stock movements" << "0" << inTenths << "0.3";
        QTest::newRow("the units before a period of a line gone") << "units at the start of the stock movements" << "" << inTenths
                                                                    << "0.3";
        QTest::newRow("a month closed on its postings") << "ledger month closed" << "" << QStringList{"0.10", "0.20", "-0.30"} << "0";
        QTest::newRow("a supplier merged into another") << "supplier merged" << "0.10" << QStringList{"0.20"} << "0.3";
        QTest::newRow("a supplier's balance merged away") << "supplier merged" << "0.30" << QStringList{"-0.10", "-0.20"} << "0";
    }
    // Runs once per data row: opens the amount, makes the changes, finishes, then checks the
    // stored value both as Money and by comparisons made in the database.
    void changesAddUpExactly()
    {
        QFETCH(QString, writer);
        QFETCH(QString, start);
        QFETCH(QStringList, changes);
        QFETCH(QString, end);
        test::TestEnv env({}, test::everySubsystemSeed());
        DbConnection& db = env.db();
        const Writer w = writerNamed(writer);
        const Money exact = m(end);
        w.open(db, start, exact);
        // Each change in a document's transaction, as the documents make them.
        for (const QString& c : changes) {
            // Declared outside the try block so that it can be checked after the transaction has
            // ended. A refusal (false) is still committed and then fails the row below, while an
            // AppError leaves before the commit and is reported with its text.
            bool added = false;
            try {
                Transaction tx(db);
                added = w.add(db, m(c));
                tx.commit();
            } catch (const AppError& e) {
                QFAIL(qPrintable(c + ": " + e.text()));
            }
            QVERIFY2(added, qPrintable(c));
        }
        w.finish(db);
        // A failed QCOMPARE inside `finish` returns only from that function, so the test has to
        // ask for the failure and stop itself.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(Money::fromVariant(db.scalar("SELECT " + w.select)), exact);
        // For "MOVEMENT FROM ACC_GLMONTHTOTALS WHERE ACCOUNTID = 40" this keeps "ACC_GLMONTHTOTALS
        // WHERE ACCOUNTID = 40", and the next line keeps "MOVEMENT".
        const QString where = w.select.section(QStringLiteral(" FROM "), 1);
        // Exactly one row has to match, so a missing row, a second one or a stored remainder fails
        // here. The cast makes the engine compare with a four-decimal number, whatever type the
        // bound value arrives as.
        const QString column = w.select.section(QStringLiteral(" FROM "), 0, 0);
        // As a report's statement compares it.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM " + where + " AND " + column + " = CAST(? AS NUMERIC(19,4))", {exact.toVariant()}).toInt(), 1);
        // With an end of 0, a stored remainder just below 0 would be counted here and give 1 where
        // 0 is expected.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM " + where + " AND " + column + " < 0").toInt(), exact.isNegative() ? 1 : 0);
        // The opposite case: with an end of 0 the row must be counted, and a remainder just above
        // 0 would leave it out. With an end of 0.3 no row may be counted.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM " + where + " AND " + column + " <= 0").toInt(), exact > Money() ? 0 : 1);
        // A writer that did its work but put up a message on the way fails as well.
        QVERIFY(env.messages().boxes.isEmpty());
    }
};

}  // namespace tst_exactbalances

QM_TEST_GUILESS_MAIN(tst_exactbalances::TstExactBalances)
#include "tst_exactbalances.moc"
