// Goods received notes: the price rules of a received line, the table of
// lines with its totals, the checks of Accept and Save, and the posting of a
// note with its stock, average costs, price history, repricing of the other
// warehouses, supplier balance, usual supplier, rows and journals, all or
// nothing.
#include "core/counters.h"
#include "receivefixture.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_goodsreceived {

using namespace qm;
using namespace qm::stock;
using namespace receivefixture;

struct Env : DocumentEnv {
    Env() : DocumentEnv(modules(), seed, 4) {}
    GoodsReceived post(const GoodsReceivedNote& n) { return posted(postGoodsReceived(db(), n)); }
    std::optional<QSqlRecord> stockLine(int code, int pack, int warehouse = 1)
    {
        return DocumentEnv::stockLine("QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, COSTINFOREX, SUPPLIERCOST, BATCHNO, BATCHEXPIRY", code,
                                       pack, warehouse);
    }
};

class TstGoodsReceived : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The cost kept for a keyed cost, and the prices raised to the mark-up.
    void priceDerivation_data()
    {
        QTest::addColumn<QString>("keyed");
        QTest::addColumn<QString>("vat");        // empty: no rate
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("selling");    // the selling price the box holds
        QTest::addColumn<QString>("step");       // rounding step, 0 for none
        QTest::addColumn<QString>("cost");       // the cost kept (four decimals)
        QTest::addColumn<QString>("outB4");      // empty: prices left alone
        QTest::addColumn<QString>("outSelling");
        QTest::newRow("cost 100 without VAT at 15%: 115, mark-up 25 gives 143.75 / 165.31")
            << "100" << "15" << false << "0" << "25" << "0" << "0" << "115.0000" << "143.75" << "165.31";
        QTest::newRow("rounding step 0.5: 165.50, before tax 143.91")
            << "100" << "15" << false << "0" << "25" << "0" << "0.5" << "115.0000" << "143.91" << "165.50";
        QTest::newRow("VAT inclusive: no VAT added") << "100" << "15" << true << "0" << "25" << "0" << "0" << "100.0000" << "125.00"
                                                     << "143.75";
        QTest::newRow("discount 12.5 is a factor of 0.88: 88") << "100" << "15" << true << "12.5" << "25" << "0" << "0" << "88.0000"
                                                              << "110.00" << "126.50";
        QTest::newRow("VAT added before the discount") << "100" << "15" << false << "10" << "0" << "500" << "0" << "103.5000" << ""
                                                       << "";
        QTest::newRow("a rate of 0 adds nothing") << "100" << "0" << false << "0" << "25" << "0" << "0" << "100.0000" << "125.00"
                                                  << "125.00";
        QTest::newRow("no rate adds nothing") << "80" << "" << false << "0" << "25" << "200" << "0" << "80.0000" << "" << "";
        QTest::newRow("selling above the mark-up price stays") << "100" << "15" << true << "0" << "25" << "150" << "0" << "100.0000"
                                                               << "" << "";
        QTest::newRow("a multiple of the step stays") << "80" << "0" << true << "0" << "25" << "0" << "0.5" << "80.0000" << "100.00"
                                                      << "100.00";
    }
    void priceDerivation()
    {
        QFETCH(QString, keyed);
        QFETCH(QString, vat);
        QFETCH(bool, inclusive);
        QFETCH(QString, discount);
        QFETCH(QString, markup);
        QFETCH(QString, selling);
        QFETCH(QString, step);
        QFETCH(QString, cost);
        QFETCH(QString, outB4);
        QFETCH(QString, outSelling);
        const std::optional<Money> rate = vat.isEmpty() ? std::nullopt : Money::parse(vat);
        const Money kept = ReceiptPrices::receivedCost(*Money::parse(keyed), rate, inclusive, *Money::parse(discount));
        QCOMPARE(kept.toString(4), cost);
        const auto prices = ReceiptPrices::markupPrices(kept, *Money::parse(markup), rate.value_or(Money()), *Money::parse(selling),
                                                        *Money::parse(step));
        if (outB4.isEmpty()) {
            QVERIFY(!prices);
        } else {
            QVERIFY(prices);
            QCOMPARE(prices->priceB4Tax.toString(2), outB4);
            QCOMPARE(prices->selling.toString(2), outSelling);
        }
    }

    // The table of lines and its three totals: each line's value and VAT
    // added, taken off again by a deletion, changed with its quantity.
    void lineTable()
    {
        ReceiptTable t;
        QVERIFY(t.accept(received(10, 1, "2", "11.50")));   // 23.00, VAT 3.00
        QVERIFY(t.accept(received(11, 10, "5", "20")));     // half a pack: 10.00, VAT 1.30
        QVERIFY(t.accept(received(12, 1, "1", "0")));       // a cost of 0 is a line worth 0
        QCOMPARE(t.totals().total, m("33"));
        QCOMPARE(t.totals().vat, m("4.30"));
        QCOMPARE(t.totals().exclusive, m("28.70"));
        QVERIFY(!t.changeUnits(0, Quantity(2)));  // the same quantity
        QVERIFY(!t.changeUnits(0, Quantity(0)));
        QVERIFY(t.changeUnits(0, Quantity(4)));  // 46.00, VAT 6.00
        QCOMPARE(t.totals().total, m("56"));
        QCOMPARE(t.totals().vat, m("7.30"));
        t.removeAt(1);
        QCOMPARE(t.count(), 2);
        QCOMPARE(t.at(1).productCode, 12);
        QCOMPARE(t.totals().total, m("46"));
        QCOMPARE(t.totals().vat, m("6"));
        QCOMPARE(t.totals().exclusive, m("40"));
        t.removeAt(0);
        t.removeAt(0);
        QCOMPARE(t.totals().total, Money());
        QCOMPARE(t.totals().vat, Money());
        QVERIFY(t.isEmpty());
    }

    // The table takes 50,000 lines and refuses the next without a change.
    void lineTableHoldsFiftyThousand()
    {
        ReceiptTable t;
        const ReceiptLine l = received(10, 1, "1", "1");
        for (int i = 0; i < DocumentLines<ReceiptLine>::kCapacity; ++i) QVERIFY(t.accept(l));
        QVERIFY(!t.accept(l));
        QCOMPARE(t.count(), 50000);
        QCOMPARE(t.totals().total, m("50000"));
    }

    // Accept's checks, in order: the first that fails is the one shown.
    void acceptChecks_data()
    {
        QTest::addColumn<QStringList>("change");  // field=value pairs over a valid entry
        QTest::addColumn<QString>("refusal");      // empty: a line; "-": nothing at all
        QTest::newRow("valid") << QStringList{} << "";
        QTest::newRow("no product code") << QStringList{"code=", "qtyFull=x"} << "Enter Product Code and Description";
        QTest::newRow("full quantity no number") << QStringList{"qtyFull=x", "qtyLoose=y"} << "Enter valid quantity figures";
        QTest::newRow("loose quantity no number") << QStringList{"qtyLoose=y", "cost=-1"} << "Enter valid quantity figures";
        QTest::newRow("no quantity") << QStringList{"qtyFull=0", "qtyLoose=0", "cost=-1"} << "Enter valid quantity figure";
        QTest::newRow("negative cost") << QStringList{"cost=-1", "selling=0"} << "Enter Valid cost price";
        QTest::newRow("cost of 0 accepted") << QStringList{"cost=0"} << "";
        QTest::newRow("no selling price") << QStringList{"selling=0", "b4=0"} << "Invalid Selling Price";
        QTest::newRow("no price before VAT") << QStringList{"b4=0", "supplier=x"} << "Invalid Price before VAT";
        QTest::newRow("supplier code no number") << QStringList{"supplier=Acme", "invoice="} << "Invalid supplier code";
        QTest::newRow("no invoice number") << QStringList{"invoice=", "tax="} << "Enter Invoice number";
        QTest::newRow("VAT percent no number") << QStringList{"tax=", "description="} << "Invalid VAT code";
        QTest::newRow("no description: nothing") << QStringList{"description="} << "-";
        QTest::newRow("loose units alone") << QStringList{"qtyFull=0", "qtyLoose=5"} << "";
        // Figures beyond their limits, in their boxes' words before any other
        // check, the line's units and value worked out before it is taken.
        QTest::newRow("a scan as the full packs") << QStringList{"qtyFull=2000000001234"} << "Qty -Full must not be above 9,999,999";
        QTest::newRow("a scan as the loose units") << QStringList{"qtyLoose=2000000001784"} << "Qty-Loose must not be above 9,999,999";
        QTest::newRow("a scan as the cost") << QStringList{"cost=2000000001784"} << "Cost Price must not be above 9,999,999.9999";
        QTest::newRow("a scan as the selling price") << QStringList{"selling=6001234567890"} << "Selling Price must not be above 9,999,999.9999";
        QTest::newRow("full packs making more units than the limit") << QStringList{"qtyFull=1000000"} << "Quantity must not be above 9,999,999";
        QTest::newRow("a line worth more than the amounts' limit") << QStringList{"qtyFull=999999", "cost=2000", "selling=3000", "b4=2608.70"}
                                                                    << "Total must not be above 999,999,999.99";
    }
    void acceptChecks()
    {
        QFETCH(QStringList, change);
        QFETCH(QString, refusal);
        ReceiptEntry e{"10", "Product 10", "10", "1", "0", "20.0000", "30.00", "26.09", "30", "INV-1", "15", "1", "B1", "__/__/____", 2};
        for (const QString& c : change) {
            const QString field = c.section('=', 0, 0), value = c.section('=', 1);
            if (field == "code") e.productCode = value;
            else if (field == "qtyFull") e.qtyFull = value;
            else if (field == "qtyLoose") e.qtyLoose = value;
            else if (field == "cost") e.cost = value;
            else if (field == "selling") e.selling = value;
            else if (field == "b4") e.priceB4Tax = value;
            else if (field == "supplier") e.supplierCode = value;
            else if (field == "invoice") e.invoiceNo = value;
            else if (field == "tax") e.taxPercent = value;
            else if (field == "description") e.description = value;
        }
        const AcceptOutcome out = parseReceiptEntry(e);
        if (refusal == "-") {
            QVERIFY(std::holds_alternative<std::monostate>(out));
        } else if (refusal.isEmpty()) {
            const auto* l = std::get_if<ReceiptLine>(&out);
            QVERIFY(l);
            QCOMPARE(l->units, *Quantity::parse(e.packSize) * *Money::parse(e.qtyFull) + *Quantity::parse(e.qtyLoose));
            QVERIFY(!l->expiry.isValid());
            QCOMPARE(l->warehouse, 2);
        } else {
            const auto* r = std::get_if<ReceiptRefusal>(&out);
            QVERIFY(r);
            QCOMPARE(r->text, refusal);
            QCOMPARE(r->title, QStringLiteral("Receiving Error"));
        }
    }

    // A cost that is no number stops Accept with the standard error.
    void acceptCostNoNumberIsAnError()
    {
        ReceiptEntry e{"10", "Product 10", "1", "1", "0", "abc", "30.00", "26.09", "30", "INV-1", "15", "1", "", "", 1};
        QVERIFY_THROWS_EXCEPTION(AppError, parseReceiptEntry(e));
    }

    // The invoice the save takes from the header for every row: the number
    // and the date as the boxes show them, the GRN number as a whole number
    // ("x" is none: 0, the note's own purchase number).
    void saveTakesTheHeadersInvoice()
    {
        const QDate day(2026, 6, 12);
        QCOMPARE(receiptInvoice("BF-1", day, "x"), (DocumentInvoice{"BF-1", day, 0}));
        QCOMPARE(receiptInvoice("BF-1", day, "12"), (DocumentInvoice{"BF-1", day, 12}));
    }

    // Save's checks before anything is written; a rate not above 0 is
    // refused, and an invoice box emptied after the lines.
    void saveChecks_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("day");  // TradingDay
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("refusal");
        const int open = int(TradingDay::Open), closed = int(TradingDay::Closed);
        QTest::newRow("saves") << 1 << 9 << "1.5" << open << "BF-1" << "";
        QTest::newRow("no lines") << 0 << 0 << "x" << closed << "" << "No products captured";
        QTest::newRow("no receiving type") << 2 << 0 << "x" << closed << "" << "Invalid Transaction Type";
        QTest::newRow("rate no number") << 2 << 9 << "abc" << closed << "" << "Please Enter Receiving Exchange Rate";
        QTest::newRow("rate empty") << 2 << 9 << "" << closed << "" << "Please Enter Receiving Exchange Rate";
        QTest::newRow("rate 0 refused") << 2 << 9 << "0" << closed << "" << "Please Enter Receiving Exchange Rate";
        QTest::newRow("negative rate refused") << 2 << 9 << "-2" << closed << "" << "Please Enter Receiving Exchange Rate";
        // A scan in the rate box is refused in its words, also one the rate
        // type cannot hold (once a coded overflow).
        QTest::newRow("a scan as the rate") << 2 << 9 << "2000000000268" << open << "BF-1" << "Exch Rate must not be above 100,000";
        QTest::newRow("scans beyond the rate type") << 2 << 9 << "20000000002686001234567890" << open << "BF-1"
                                                    << "Exch Rate must not be above 100,000";
        QTest::newRow("a rate at the limit") << 1 << 9 << "100,000" << open << "BF-1" << "";
        QTest::newRow("trading day closed") << 2 << 9 << "1" << closed << ""
                                            << "Invalid Transaction Date. Your Date is outside the trading day(s) range";
        QTest::newRow("invoice box emptied") << 2 << 9 << "1" << open << "" << "Enter Invoice number";
        // A day that could not be read has shown its error box: nothing more
        // is said, not even for a note with no lines.
        QTest::newRow("trading day unread") << 2 << 9 << "1" << int(TradingDay::Unread) << "" << "(silent)";
        QTest::newRow("trading day unread, no lines") << 0 << 0 << "x" << int(TradingDay::Unread) << "" << "(silent)";
    }
    void saveChecks()
    {
        QFETCH(int, lines);
        QFETCH(int, type);
        QFETCH(QString, rate);
        QFETCH(int, day);
        QFETCH(QString, invoice);
        QFETCH(QString, refusal);
        const auto out = checkReceiptSave(lines, type, rate, TradingDay(day), invoice);
        if (refusal.isEmpty()) {
            QCOMPARE(std::get<Rate>(out), *Rate::parse(rate));
        } else {
            QCOMPARE(std::get<ReceiptRefusal>(out).text, refusal == "(silent)" ? QString() : refusal);
            QCOMPARE(std::get<ReceiptRefusal>(out).field == ReceiptField::InvoiceNo, refusal == "Enter Invoice number");
        }
    }

    // The weighted average cost of a line that exists, and its line total.
    void averageCost_data()
    {
        QTest::addColumn<int>("pack");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("heldCost");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("avg");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("lineTotal");
        QTest::newRow("10 at 5.00 and 10 at 7.00: 6.00") << 1 << "10" << "5" << "10" << "7" << "6.00" << "20" << "70.00";
        QTest::newRow("-4 and 10 at 7.00: 7.00, the units still 6") << 1 << "-4" << "5" << "10" << "7" << "7.00" << "6" << "70.00";
        QTest::newRow("24 in packs of 12 at 60.00 and 12 at 72.00: 64.00") << 12 << "24" << "60" << "12" << "72" << "64.00" << "36"
                                                                        << "72.00";
        QTest::newRow("nothing held and nothing on hand: the cost received") << 1 << "0" << "9" << "3" << "4.5" << "4.50" << "3"
                                                                            << "13.50";
    }
    void averageCost()
    {
        QFETCH(int, pack);
        QFETCH(QString, held);
        QFETCH(QString, heldCost);
        QFETCH(QString, units);
        QFETCH(QString, cost);
        QFETCH(QString, avg);
        QFETCH(QString, qty);
        QFETCH(QString, lineTotal);
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, pack, held, heldCost, "500");
        const GoodsReceived g = e.post(note(e.db(), {received(10, pack, units.toLatin1(), cost.toLatin1())}));
        const auto l = e.stockLine(10, pack);
        QCOMPARE(money2(l->value(1)), avg);
        QCOMPARE(Quantity::fromVariant(l->value(0)), *Quantity::parse(qty));
        const auto row = e.db().firstRow("SELECT LINETOTAL, ORIGINALQTY, QTYLEFT FROM TRANSACTIONS WHERE TRANSNO = ?", {g.transNo});
        QCOMPARE(money2(row->value(0)), lineTotal);
        QCOMPARE(Quantity::fromVariant(row->value(1)), *Quantity::parse(held));
        QCOMPARE(Quantity::fromVariant(row->value(2)), *Quantity::parse(qty));
    }

    // A line without a stock line in that pack size and warehouse makes it
    // from the line's values, with a history row from nothing.
    void missingLineIsCreated()
    {
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, 1, "5", "8", "20", 1);
        ReceiptLine l = received(10, 6, "12", "45.125", "70", 2, "60.87");
        l.expiry = QDate(2027, 3, 31);
        const GoodsReceived g = e.post(note(e.db(), {l, received(10, 1, "1", "9", "20", 2)}));
        const auto made = e.stockLine(10, 6, 2);
        QVERIFY(made);
        QCOMPARE(Quantity::fromVariant(made->value(0)), Quantity(12));
        QCOMPARE(money2(made->value(1)), QStringLiteral("45.12"));  // two decimals, the half to even
        QCOMPARE(money2(made->value(2)), QStringLiteral("70.00"));
        QCOMPARE(money2(made->value(3)), QStringLiteral("60.87"));
        QCOMPARE(money2(made->value(4)), QStringLiteral("45.12"));
        QCOMPARE(made->value(6).toString(), QStringLiteral("B-1"));
        QCOMPARE(made->value(7).toDate(), QDate(2027, 3, 31));
        // Without an expiry the new line has none.
        QVERIFY(e.stockLine(10, 1, 2)->value(7).isNull());
        // The line in the other warehouse takes the last line's price per unit.
        QCOMPARE(money2(e.stockLine(10, 1, 1)->value(1)), QStringLiteral("9.00"));
        const auto row = e.db().firstRow("SELECT ORIGINALQTY, QTYLEFT, COSTPRICE FROM TRANSACTIONS WHERE TRANSNO = ? AND TRANSLINENO = 1",
                                         {g.transNo});
        QCOMPARE(Quantity::fromVariant(row->value(0)), Quantity());
        QCOMPARE(Quantity::fromVariant(row->value(1)), Quantity(12));
        QCOMPARE(Money::fromVariant(row->value(2)).toString(4), QStringLiteral("45.1250"));
        QVERIFY(e.db().exists("SELECT 1 FROM PRICEHISTORY WHERE PRODUCTCODE = 10 AND PACKSIZE = 6 AND OLDCOST = 0 AND OLDSELLING = 0"));
    }

    // A whole note: one number each, its lines, the supplier's balance (a
    // row added), the usual supplier, the tender record, the type's journal
    // and the supplier's credit in the period of the day.
    void wholeNote()
    {
        Env e;
        for (int code : {10, 11, 12}) product(e.db(), code);
        line(e.db(), 10, 1, "10", "5", "12");
        line(e.db(), 11, 1, "0", "5", "12");
        const qint64 trans = Counters::peek(e.db(), "NEXTTRANSACTIONNO");
        const qint64 purchase = Counters::peek(e.db(), "NEXTPURCHASENO");
        GoodsReceivedNote n = note(e.db(), {received(10, 1, "2", "11.50", "20"), received(11, 1, "3", "11.50", "20"),
                                            received(12, 1, "1", "0.333", "2", 1, "1.74")});
        n.authorisedBy = 3;
        n.authoriserTwo = 5;
        const GoodsReceived g = e.post(n);
        QCOMPARE(g.transNo, trans);
        QCOMPARE(g.purchaseNo, purchase);
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), trans + 1);
        QCOMPARE(Counters::peek(e.db(), "NEXTPURCHASENO"), purchase + 1);
        const int type = receivingType(e.db());
        QSqlQuery q = e.db().exec(QStringLiteral("SELECT TRANSLINENO, DOCNO, GRNO, SUPPLIERCODE, LINETOTAL, AUTHORIZEDBY, AUTHORIZERTWO, "
                                                 "TRANTYPE, INVOICENO, INVOICEDATE FROM TRANSACTIONS WHERE TRANSNO = %1 ORDER BY TRANSLINENO")
                                      .arg(g.transNo));
        const QStringList totals{"23.00", "34.50", "0.33"};
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), i);
            QCOMPARE(q.value(1).toLongLong(), purchase);
            QCOMPARE(q.value(2).toLongLong(), purchase);
            QCOMPARE(q.value(3).toInt(), kSupplier);
            QCOMPARE(money2(q.value(4)), totals[i - 1]);
            QCOMPARE(q.value(5).toInt(), 3);
            QCOMPARE(q.value(6).toInt(), 5);
            QCOMPARE(q.value(7).toInt(), type);
            QCOMPARE(q.value(8).toString(), QStringLiteral("INV-77"));
            QCOMPARE(q.value(9).toDate(), QDate(2026, 6, 12));
        }
        QVERIFY(!q.next());
        QCOMPARE(g.total, m("57.83"));
        QCOMPARE(g.vat, m("7.54"));  // 3.00 + 4.50 + 0.04, the VAT within each line
        // The balance row did not exist: it holds the note.
        QCOMPARE(money2(e.db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {kSupplier})),
                 QStringLiteral("57.83"));
        QCOMPARE(money2(e.db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {kOtherSupplier})),
                 QStringLiteral("100.00"));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM PRODUCTS WHERE SUPPLIERCODE = ?", {kSupplier}).toInt(), 3);
        const auto totalRow = e.db().firstRow("SELECT TRANSTOTAL, TENDERTYPE FROM TRANSACTIONTOTALS WHERE TRANSNO = ?", {g.transNo});
        QCOMPARE(money2(totalRow->value(0)), QStringLiteral("57.83"));
        QCOMPARE(totalRow->value(1).toInt(), receivingType(e.db()));
        // The journals: stock debited with the total, the VAT moved to its
        // account, the supplier credited; they balance.
        const auto sum = [&](const char* col, int account) {
            return money2(e.db().scalar(QStringLiteral("SELECT SUM(%1) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?").arg(QLatin1String(col)),
                                        {account}));
        };
        QCOMPARE(sum("DR_AMOUNT", kStockAccount), QStringLiteral("57.83"));
        QCOMPARE(sum("CR_AMOUNT", kStockAccount), QStringLiteral("7.54"));
        QCOMPARE(sum("DR_AMOUNT", kVatAccount), QStringLiteral("7.54"));
        QCOMPARE(sum("CR_AMOUNT", kCreditorAccount), QStringLiteral("57.83"));
        QCOMPARE(money2(e.db().scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS")), QStringLiteral("0.00"));
        const auto credit = e.db().firstRow("SELECT PERIODID, JOURNAL_LINENO, REF, DETAILS, JOURNALID FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?",
                                            {kCreditorAccount});
        QCOMPARE(credit->value(0).toInt(), kPeriod);
        QCOMPARE(credit->value(1).toInt(), 1);
        QCOMPARE(credit->value(2).toString(), QStringLiteral("PURCH/RECP-%1").arg(g.transNo));
        QCOMPARE(credit->value(3).toString(), QStringLiteral("Purchase Receipt"));
        QCOMPARE(credit->value(4).toLongLong(), g.creditJournalId);
        QVERIFY(g.creditJournalId != g.journalId);
        // Two lines of the same stock line: the second sees the first.
        const GoodsReceived again = e.post(note(e.db(), {received(10, 1, "2", "8", "20"), received(10, 1, "4", "2", "20")}));
        QSqlQuery r = e.db().exec(QStringLiteral("SELECT ORIGINALQTY, QTYLEFT FROM TRANSACTIONS WHERE TRANSNO = %1 ORDER BY TRANSLINENO")
                                      .arg(again.transNo));
        QVERIFY(r.next());
        QCOMPARE(Quantity::fromVariant(r.value(0)), Quantity(12));
        QCOMPARE(Quantity::fromVariant(r.value(1)), Quantity(14));
        QVERIFY(r.next());
        QCOMPARE(Quantity::fromVariant(r.value(0)), Quantity(14));
        QCOMPARE(Quantity::fromVariant(r.value(1)), Quantity(18));
        QCOMPARE(Quantity::fromVariant(e.stockLine(10, 1)->value(0)), Quantity(18));
    }

    // The prices of a line that exists change only with a higher selling
    // price or with new prices adopted; the cost averages either way.
    void priceRule_data()
    {
        QTest::addColumn<QString>("selling");
        QTest::addColumn<bool>("adopt");
        QTest::addColumn<QString>("outSelling");
        QTest::addColumn<QString>("outSupplierCost");
        QTest::addColumn<int>("history");
        QTest::newRow("higher selling price taken") << "30" << false << "30.00" << "9.00" << 1;
        QTest::newRow("lower selling price left") << "15" << false << "25.00" << "0.00" << 0;
        QTest::newRow("lower price adopted") << "15" << true << "15.00" << "9.00" << 1;
    }
    void priceRule()
    {
        QFETCH(QString, selling);
        QFETCH(bool, adopt);
        QFETCH(QString, outSelling);
        QFETCH(QString, outSupplierCost);
        QFETCH(int, history);
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, 1, "10", "5", "25");
        GoodsReceivedNote n = note(e.db(), {received(10, 1, "10", "9", selling.toLatin1())});
        n.adoptNewPrices = adopt;
        e.post(n);
        const auto l = e.stockLine(10, 1);
        QCOMPARE(money2(l->value(1)), QStringLiteral("7.00"));
        QCOMPARE(money2(l->value(2)), outSelling);
        QCOMPARE(money2(l->value(5)), outSupplierCost);
        QCOMPARE(l->value(6).toString(), QStringLiteral("B-1"));
        QCOMPARE(l->value(7).toDate(), QDate(2027, 1, 31));  // no expiry keyed: the line's stays
        QCOMPARE(e.count("PRICEHISTORY"), history);
    }

    // At a receiving rate of 2 the received line and the product's lines in
    // the other warehouses take the same base-currency price per unit, each
    // by its own pack size (the rate divides once).
    void repricingAtRateTwo()
    {
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, 1, "10", "10", "15", 1);
        line(e.db(), 10, 1, "4", "3", "5", 2);
        line(e.db(), 10, 6, "2", "18", "30", 3);
        GoodsReceivedNote n = note(e.db(), {received(10, 1, "10", "20", "40", 1, "34.78")});
        n.rate = Rate(2);
        const GoodsReceived g = e.post(n);
        const auto here = e.stockLine(10, 1, 1);
        QCOMPARE(money2(here->value(1)), QStringLiteral("10.00"));
        QCOMPARE(money2(here->value(2)), QStringLiteral("20.00"));
        QCOMPARE(money2(here->value(3)), QStringLiteral("17.39"));
        QCOMPARE(money2(here->value(4)), QStringLiteral("10.00"));  // the forex cost: 20 / 2
        const auto two = e.stockLine(10, 1, 2);
        QCOMPARE(money2(two->value(1)), QStringLiteral("10.00"));
        QCOMPARE(money2(two->value(2)), QStringLiteral("20.00"));
        QCOMPARE(money2(two->value(3)), QStringLiteral("17.39"));
        QCOMPARE(Quantity::fromVariant(two->value(0)), Quantity(4));
        const auto six = e.stockLine(10, 6, 3);
        QCOMPARE(money2(six->value(1)), QStringLiteral("60.00"));
        QCOMPARE(money2(six->value(2)), QStringLiteral("120.00"));
        QCOMPARE(money2(six->value(3)), QStringLiteral("104.34"));
        QCOMPARE(six->value(6).toString(), QStringLiteral("OLD"));  // its batch stays
        // One history row for the received line and one per other line.
        QCOMPARE(e.count("PRICEHISTORY"), 3);
        // The supplier is owed the note's total in the base value, as its
        // ledger account is credited and its listings count the note.
        QCOMPARE(money2(e.db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {kSupplier})),
                 QStringLiteral("100.00"));
        QCOMPARE(g.total, m("100"));
        const auto row = e.db().firstRow("SELECT COSTPRICE, SELLINGPRICE, SUPPLIERCURRENCYEXCHANGERATE FROM TRANSACTIONS WHERE TRANSNO = ?",
                                         {g.transNo});
        QCOMPARE(money2(row->value(0)), QStringLiteral("10.00"));
        QCOMPARE(money2(row->value(1)), QStringLiteral("20.00"));
        QCOMPARE(Rate::fromVariant(row->value(2)), Rate(2));
    }

    // What the supplier is owed rises by the note's total: the amount its
    // ledger account is credited with and its rows' LINETOTAL add up to (what
    // every listing and rebuild of the balance counts), also for a line worth
    // half a cent and a note at a receiving rate.
    void balanceRisesByTheTotal_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("pack");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("total");
        QTest::newRow("half a cent") << "1" << 2 << "0.05" << "1" << "0.03";
        QTest::newRow("at a receiving rate of 2") << "10" << 1 << "20" << "2" << "100.00";
    }
    void balanceRisesByTheTotal()
    {
        QFETCH(QString, units);
        QFETCH(int, pack);
        QFETCH(QString, cost);
        QFETCH(QString, rate);
        QFETCH(QString, total);
        Env e;
        product(e.db(), 10);
        GoodsReceivedNote n = note(e.db(), {received(10, pack, qPrintable(units), qPrintable(cost))});
        n.rate = *Rate::parse(rate);
        const GoodsReceived g = e.post(n);
        QCOMPARE(g.total.toString(2), total);
        QCOMPARE(money2(e.db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {kSupplier})), total);
        QCOMPARE(money2(e.db().scalar("SELECT SUM(LINETOTAL) FROM TRANSACTIONS WHERE TRANSNO = ?", {g.transNo})), total);
        QCOMPARE(money2(e.db().scalar("SELECT CR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ?", {g.creditJournalId})), total);
    }

    // A failure at the journal (the ledger table cannot be written) leaves
    // nothing: no numbers, stock, balance, history, usual supplier or rows.
    void failureAtTheJournalChangesNothing()
    {
        Env e;
        failsAtTheJournalLeavingNothing(e, [&] {
            postGoodsReceived(e.db(), note(e.db(), {received(10, 1, "2", "7", "20"), received(11, 1, "2", "7", "20", 2)}));
        });
    }

    // A note open on a product made here (12) when Process File brings the
    // central branch's product of code 12: the product made here moves to a
    // free code, its stock line with it. The note, saved, is refused in
    // words with nothing written; the product picked again, the note
    // receives it under its new code, never the product that arrived.
    void aNoteOnAProductProcessFileMovedReceivesTheProductChosen()
    {
        Env e;
        product(e.db(), 12);
        line(e.db(), 12, 1, "10", "5", "12");
        refusedUntilPickedAgain<ReceiptLine>(
            e, received(12, 1, "4", "5"), 1,
            [&](int code) {
                const auto p = lookUpReceiptProduct(e.db(), QString::number(code), std::nullopt);
                return p ? p->picked : std::nullopt;
            },
            [&](const ReceiptLine& l) -> std::optional<QString> {
                const auto out = postGoodsReceived(e.db(), note(e.db(), {l}));
                if (const auto* r = std::get_if<ReceiptRefusal>(&out)) return r->text;
                return std::nullopt;
            },
            [&] {
                return e.snapshot({QStringLiteral("NEXTPURCHASENO")}, {}) + e.db().scalar("SELECT SUM(CURRENT_BALANCE) FROM CREDITOR_BALS").toString()
                       + QString::number(e.count("STOCKMAST"));
            },
            "14");
    }

    // A note open on a supplier made here when Process File brings the
    // central branch's supplier of its code: the supplier made here moves to
    // a free code, its balance row with it. The note, saved, is refused in
    // words with nothing written; the supplier chosen again, what it is owed
    // rises, never what the arriving supplier is owed.
    void aNoteOnASupplierProcessFileMovedIsOwedToTheSupplierChosen()
    {
        Env e;
        DbConnection& db = e.db();
        product(db, 12);
        line(db, 12, 1, "10", "5", "12");
        db.execute("UPDATE SUPPLIERS SET MADEHERE = 1, OWNKEY = '1-acme' WHERE SUPPLIERCODE = ?", {kSupplier});
        GoodsReceivedNote n = note(db, {received(12, 1, "4", "5")});
        n.supplierPicked = receivingSupplier(db, kSupplier)->picked;
        QVERIFY(n.supplierPicked);
        const int movedTo = centralSupplierTakesCode(db, kSupplier);
        QVERIFY(movedTo != kSupplier && movedTo > 0);
        const QString owed = QStringLiteral("SELECT S.SUPPLIERNAME, B.CURRENT_BALANCE FROM SUPPLIERS S LEFT JOIN CREDITOR_BALS B "
                                            "ON B.SUPPLIERCODE = S.SUPPLIERCODE ORDER BY S.SUPPLIERNAME");
        const auto balances = [&] {
            QStringList out;
            QSqlQuery q = db.exec(owed);
            while (q.next()) out << q.value(0).toString() + QLatin1Char('|') + (q.value(1).isNull() ? QStringLiteral("-") : money2(q.value(1)));
            return out;
        };
        const QStringList before = balances();
        const QString state = e.snapshot({QStringLiteral("NEXTPURCHASENO")}, {{12, 1}});

        const auto out = postGoodsReceived(db, n);
        QCOMPARE(std::get<ReceiptRefusal>(out).text,
                 QStringLiteral("Supplier %1 was given a new number by Process File: choose it again").arg(kSupplier));
        QCOMPARE(e.snapshot({QStringLiteral("NEXTPURCHASENO")}, {{12, 1}}), state);
        QCOMPARE(balances(), before);

        n.supplierCode = movedTo;
        n.supplierPicked = receivingSupplier(db, movedTo)->picked;
        Env::posted(postGoodsReceived(db, n));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE SUPPLIERCODE = ?", {kSupplier}).toInt(), 0);
        QCOMPARE(money2(db.scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {movedTo})), QStringLiteral("20.00"));
        QVERIFY(!db.exists("SELECT 1 FROM CREDITOR_BALS WHERE SUPPLIERCODE = ? AND CURRENT_BALANCE <> 0", {kSupplier}));
    }

    // Refused before anything is written: a supplier that is not there, a
    // rate not above 0.
    void refusedNotes()
    {
        Env e;
        product(e.db(), 10);
        GoodsReceivedNote n = note(e.db(), {received(10, 1, "2", "7")});
        n.supplierCode = 99;
        auto out = postGoodsReceived(e.db(), n);
        QCOMPARE(std::get<ReceiptRefusal>(out).text, QStringLiteral("Supplier not found"));
        n = note(e.db(), {received(10, 1, "2", "7")});
        n.rate = Rate();
        out = postGoodsReceived(e.db(), n);
        QCOMPARE(std::get<ReceiptRefusal>(out).text, QStringLiteral("Please Enter Receiving Exchange Rate"));
        QCOMPARE(e.count("TRANSACTIONS"), 0);
        QCOMPARE(e.count("STOCKMAST"), 0);
        QCOMPARE(e.count("CREDITOR_BALS"), 1);
    }

    // A line no window would take, handed to the posting as it stands: the
    // note is refused, naming it, with nothing written (a note of
    // 15,360,000,011,589.10 was written and the supplier owed it). The
    // table of a note takes no line whose totals cannot be worked out.
    void aNoteCarryingAFigureBeyondItsLimitIsRefused()
    {
        Env e;
        product(e.db(), 10);
        product(e.db(), 11);
        const QString owed = e.db().scalar("SELECT SUM(CURRENT_BALANCE) FROM CREDITOR_BALS").toString();
        GoodsReceivedNote n = note(e.db(), {received(10, 1, "2", "7"), received(11, 1, "2000000001784", "7.68")});
        auto out = postGoodsReceived(e.db(), n);
        QCOMPARE(std::get<ReceiptRefusal>(out).text, QStringLiteral("Product 11: Quantity must not be above 9,999,999"));
        n = note(e.db(), {received(11, 1, "9999999", "9999999")});
        out = postGoodsReceived(e.db(), n);
        QCOMPARE(std::get<ReceiptRefusal>(out).text, QStringLiteral("Product 11: Total must not be above 999,999,999.99"));
        QCOMPARE(e.count("TRANSACTIONS"), 0);
        QCOMPARE(e.count("STOCKMAST"), 0);
        QCOMPARE(e.count("CREDITOR_BALS"), 1);
        QCOMPARE(e.db().scalar("SELECT SUM(CURRENT_BALANCE) FROM CREDITOR_BALS").toString(), owed);

        ReceiptTable table;
        QVERIFY(table.accept(received(10, 1, "2", "7")));
        ReceiptLine broken = received(11, 1, "900000000000000", "900000000000");
        QVERIFY_THROWS_EXCEPTION(AppError, table.accept(broken));
        QCOMPARE(table.count(), 1);
        QCOMPARE(table.totals().total, m("14"));
        QVERIFY(!table.changeUnits(0, *Quantity::parse("2000000001234")));
        QCOMPARE(table.at(0).units, Quantity(2));
    }

    // A note worth nothing writes no credit row but takes its journal number.
    void zeroNoteTakesItsJournalNumber()
    {
        Env e;
        product(e.db(), 10);
        const qint64 journal = Counters::peek(e.db(), "NEXTJOURNALID");
        const GoodsReceived g = e.post(note(e.db(), {received(10, 1, "2", "0")}));
        QCOMPARE(g.total, Money());
        QCOMPARE(g.journalId, journal);  // the type's journal: its number, no rows at 0
        QCOMPARE(g.creditJournalId, journal + 1);
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), journal + 2);
        QCOMPARE(e.count("ACC_GLTRANSACTIONS"), 0);
    }

    // The look-ups the line entry makes.
    void lookUps()
    {
        Env e;
        product(e.db(), 10);
        product(e.db(), 11);
        line(e.db(), 10, 6, "1", "30", "60", 2);
        line(e.db(), 10, 1, "1", "5", "10", 3);
        e.db().execute("UPDATE STOCKMAST SET SUPPLIERCOST = 4.5 WHERE PACKSIZE = 1");
        e.db().execute("UPDATE PRODUCTS SET DISCONTINUEDON = ? WHERE PRODUCTCODE = 11", {kToday});
        line(e.db(), 11, 1, "1", "5", "10");
        auto p = lookUpReceiptProduct(e.db(), "10", std::nullopt);
        QVERIFY(p);
        QCOMPARE(p->packSize, Quantity(1));
        QCOMPARE(p->supplierCost, m("4.5"));
        QCOMPARE(p->supplierName, QStringLiteral("Best Pharma"));
        p = lookUpReceiptProduct(e.db(), "6000000010", Quantity(6));
        QVERIFY(p);
        QCOMPARE(p->productCode, 10);
        QCOMPARE(p->selling, m("60"));
        QVERIFY(!lookUpReceiptProduct(e.db(), "11", std::nullopt));   // discontinued
        QVERIFY(!lookUpReceiptProduct(e.db(), "10' OR 1=1", std::nullopt));
        QCOMPARE(taxPercentOf(e.db(), 1), std::optional<Money>(m("15")));
        QVERIFY(!taxPercentOf(e.db(), 7));
        QCOMPARE(receivingSupplier(e.db(), kSupplier)->glAccount, kCreditorAccount);
        QCOMPARE(warehouses(e.db()).first().name, QStringLiteral("Back Store"));
        const ReceivingSettings s = loadReceivingSettings(e.db());
        QCOMPARE(s.tranType, receivingType(e.db()));
        QCOMPARE(s.currencyId, std::optional<int>(8));
        QCOMPARE(s.exchangeRate, Rate(1));
    }
};

}  // namespace tst_goodsreceived

QM_TEST_GUILESS_MAIN(tst_goodsreceived::TstGoodsReceived)
#include "tst_goodsreceived.moc"
