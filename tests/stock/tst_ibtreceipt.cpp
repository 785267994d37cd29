// Transfer receipts: the sending branch looked up (never this one), the
// derived price of a line (VAT on the margin, the rounding step whatever the
// forex factor), Accept's and Save's checks in order, and the posting of a
// receipt: its numbers, rows naming the sending branch, average cost, a new
// stock line, the price rule, the other warehouses repriced in base
// currency, the journal's VAT, all or nothing.
#include "core/counters.h"
#include "ibtfixture.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_ibtreceipt {

using namespace qm;
using namespace qm::stock;
using namespace ibtfixture;

struct Env : DocumentEnv {
    Env() : DocumentEnv(modules(), seedTransfers, 4) {}
    TransferReceived post(const TransferReceipt& r) { return posted(postTransferReceipt(db(), r)); }
    std::optional<QSqlRecord> stockLine(int code, int pack, int warehouse = 1)
    {
        return DocumentEnv::stockLine("QUANTITY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, SUPPLIERCOST, BATCHNO, BATCHEXPIRY", code, pack,
                                       warehouse);
    }
};

class TstIbtReceipt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only another branch is found, by its number as a bound whole number.
    void sendingBranch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");  // empty: not found
        QTest::newRow("another branch") << "2" << "Harbour";
        QTest::newRow("with blanks") << " 3 " << "Hillside";
        QTest::newRow("this branch is never found") << "1" << "";
        QTest::newRow("no such branch") << "9" << "";
        QTest::newRow("not a number") << "two" << "";
        QTest::newRow("not whole") << "2.5" << "";
        QTest::newRow("text that would widen a pasted query") << "2 OR 1=1" << "";
        QTest::newRow("beyond a branch number") << "70000" << "";
    }
    void sendingBranch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        Env e;
        QCOMPARE(sendingBranchName(e.db(), typed).value_or(QString()), name);
    }

    // The price derived from the cost: VAT on the margin above cost only,
    // moved up to the rounding step whether or not the forex factor is on.
    void derivedPrice_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("selling");  // what the box holds
        QTest::addColumn<bool>("roundOff");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("forex");
        QTest::addColumn<QString>("outB4");  // empty: prices left alone
        QTest::addColumn<QString>("outSelling");
        QTest::newRow("VAT on the margin: 125 + 15% of 25") << "100" << "25" << "15" << "0" << false << "0" << false << "125.00" << "128.75";
        QTest::newRow("no VAT: the mark-up price") << "100" << "25" << "0" << "0" << false << "0" << false << "125.00" << "125.00";
        QTest::newRow("a half goes up: 12.885 shows 12.89") << "10.01" << "25" << "15" << "0" << false << "0" << false << "12.51"
                                                           << "12.89";
        QTest::newRow("step 0.5: 129.00, before VAT 100 + 29 x 100/115")
            << "100" << "25" << "15" << "0" << true << "0.5" << false << "125.22" << "129.00";
        QTest::newRow("step 0.5 with the forex factor on: rounded all the same")
            << "100" << "25" << "15" << "0" << true << "0.5" << true << "125.22" << "129.00";
        QTest::newRow("a step without rounding switched on") << "100" << "25" << "15" << "0" << false << "0.5" << true << "125.00"
                                                            << "128.75";
        QTest::newRow("a multiple of the step stays") << "80" << "25" << "15" << "0" << true << "0.5" << false << "100.00" << "103.00";
        QTest::newRow("a selling price at the mark-up price stays") << "100" << "25" << "15" << "125" << true << "0.5" << false << ""
                                                                   << "";
        QTest::newRow("one below it is raised") << "100" << "25" << "15" << "124.99" << false << "0" << false << "125.00" << "128.75";
    }
    void derivedPrice()
    {
        QFETCH(QString, cost);
        QFETCH(QString, markup);
        QFETCH(QString, vat);
        QFETCH(QString, selling);
        QFETCH(bool, roundOff);
        QFETCH(QString, step);
        QFETCH(bool, forex);
        QFETCH(QString, outB4);
        QFETCH(QString, outSelling);
        TransferReceiptSettings s;
        s.roundOffPrice = roundOff;
        s.roundOffFactor = *Money::parse(step);
        s.useForexFactor = forex;
        const auto prices = transferMarkupPrices(*Money::parse(cost), *Money::parse(markup), *Money::parse(vat), *Money::parse(selling), s);
        if (outB4.isEmpty()) {
            QVERIFY(!prices);
            return;
        }
        QVERIFY(prices);
        QCOMPARE(prices->priceB4Tax.toString(2), outB4);
        QCOMPARE(prices->selling.toString(2), outSelling);
    }

    // Accept's checks in order; the first that fails is the one shown.
    void acceptChecks_data()
    {
        QTest::addColumn<QStringList>("fields");  // code, description, full, loose, cost, selling, b4
        QTest::addColumn<QString>("refusal");     // "-": nothing happens; "": a line
        QTest::newRow("no product code") << QStringList{"", "Soap", "1", "0", "5", "9", "8"} << "Enter Product Code and Description";
        QTest::newRow("no description") << QStringList{"10", "", "1", "0", "5", "9", "8"} << "Enter Product Code and Description";
        QTest::newRow("full packs not a number") << QStringList{"10", "Soap", "x", "0", "5", "9", "8"} << "Enter valid quantity figures";
        QTest::newRow("loose units not a number") << QStringList{"10", "Soap", "1", "", "5", "9", "8"} << "Enter valid quantity figures";
        QTest::newRow("nothing received") << QStringList{"10", "Soap", "0", "0", "5", "9", "8"} << "Enter valid quantity figure";
        QTest::newRow("cost not a number") << QStringList{"10", "Soap", "1", "0", "c", "9", "8"} << "Cost price must be numeric";
        QTest::newRow("selling not a number before a cost of 0") << QStringList{"10", "Soap", "1", "0", "0", "s", "8"}
                                                                << "Selling price must be numeric";
        QTest::newRow("a cost of 0") << QStringList{"10", "Soap", "1", "0", "0", "9", "8"} << "Enter Valid cost figure";
        QTest::newRow("a selling price of 0: no message") << QStringList{"10", "Soap", "1", "0", "5", "0", "8"} << "-";
        QTest::newRow("a price before VAT of 0: no message") << QStringList{"10", "Soap", "1", "0", "5", "9", "0.00"} << "-";
        QTest::newRow("loose units only") << QStringList{"10", "Soap", "0", "3", "5", "9", "8"} << "";
    }
    void acceptChecks()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, refusal);
        TransferEntry t{fields[0], fields[1], "6", fields[2], fields[3], fields[4], fields[5], fields[6], "15", "1", "B1", "__/__/____", 2};
        const AcceptOutcome out = parseTransferEntry(t);
        if (refusal == QLatin1String("-")) {
            QVERIFY(std::holds_alternative<std::monostate>(out));
        } else if (refusal.isEmpty()) {
            const auto& l = std::get<ReceiptLine>(out);
            QCOMPARE(l.units, Quantity(3));
            QCOMPARE(despatchNumberOf("D-9"), QStringLiteral("0"));  // a despatch number that is no number
            QCOMPARE(despatchNumberOf("3051"), QStringLiteral("3051"));
            QCOMPARE(l.warehouse, 2);
            QVERIFY(!l.expiry.isValid());
        } else {
            const auto& r = std::get<ReceiptRefusal>(out);
            QCOMPARE(r.text, refusal);
            QCOMPARE(r.title, QStringLiteral("IBT Receiving Error"));
        }
    }

    // Save's checks in order, before anything is written.
    void saveChecks_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("day");  // TradingDay
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("refusal");
        const int open = int(TradingDay::Open), closed = int(TradingDay::Closed);
        QTest::newRow("no lines") << 0 << closed << 0 << "" << "x" << "No products captured";
        QTest::newRow("day closed") << 1 << closed << 0 << "" << "x" << "Invalid Transaction Date. Your Date is outside the trading day(s) range";
        QTest::newRow("no type") << 1 << open << 0 << "" << "x" << "Invalid Transaction Type\nCall Helpdesk For Assistance";
        QTest::newRow("no branch") << 1 << open << 19 << "" << "x" << "Select Branch";
        QTest::newRow("a rate of 0") << 1 << open << 19 << "2" << "0" << "Please Enter Receiving Exchange Rate";
        QTest::newRow("a rate below 0") << 1 << open << 19 << "2" << "-1" << "Please Enter Receiving Exchange Rate";
        QTest::newRow("a rate that is no number") << 1 << open << 19 << "2" << "one" << "Please Enter Receiving Exchange Rate";
        // A day that could not be read has shown its error box: nothing more
        // is said, not even for a receipt with no lines.
        QTest::newRow("day unread") << 1 << int(TradingDay::Unread) << 19 << "2" << "1.5" << "(silent)";
        QTest::newRow("day unread, no lines") << 0 << int(TradingDay::Unread) << 0 << "" << "x" << "(silent)";
        QTest::newRow("saved") << 1 << open << 19 << "2" << "1.5" << "";
    }
    void saveChecks()
    {
        QFETCH(int, lines);
        QFETCH(int, day);
        QFETCH(int, type);
        QFETCH(QString, branch);
        QFETCH(QString, rate);
        QFETCH(QString, refusal);
        const auto out = checkTransferSave(lines, TradingDay(day), type, branch, rate);
        if (refusal.isEmpty()) {
            QCOMPARE(std::get<Rate>(out), *Rate::parse(QStringLiteral("1.5")));
        } else if (refusal == "(silent)") {
            QCOMPARE(std::get<ReceiptRefusal>(out).text, QString());
        } else {
            QCOMPARE(std::get<ReceiptRefusal>(out).text, refusal);
            QCOMPARE(std::get<ReceiptRefusal>(out).title, QStringLiteral("IBT Receipt Error"));
        }
    }

    // A receipt open on a product made here when Process File gives its code
    // to the central branch's product: refused in words with nothing
    // written; the product picked again, the units go onto it under its new
    // code, never onto the arriving product.
    void aReceiptOnAProductProcessFileMovedReceivesTheProductChosen()
    {
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, 1, "10", "5", "100");
        refusedUntilPickedAgain<ReceiptLine>(
            e, received(10, 1, "4", "5"), 1,
            [&](int code) {
                const auto p = lookUpReceiptProduct(e.db(), QString::number(code), std::nullopt);
                return p ? p->picked : std::nullopt;
            },
            [&](const ReceiptLine& l) -> std::optional<QString> {
                TransferReceipt r = transfer(e.db(), {l});
                r.authorisedBy = 3;
                r.authoriserTwo = 5;
                const auto out = postTransferReceipt(e.db(), r);
                if (const auto* refused = std::get_if<ReceiptRefusal>(&out)) return refused->text;
                return std::nullopt;
            },
            [&] { return e.snapshot({QStringLiteral("NEXTPURCHASENO")}, {}) + QString::number(e.count("STOCKMAST")); }, "14");
    }

    // 10 units at 7.00 onto 10 at 5.00 from branch 2: one receipt under one
    // transaction and one purchase number, its row naming the branch, the
    // despatch and the average cost; the tender record and the journal.
    void receiptFromBranchTwo()
    {
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, 1, "10", "5", "100");
        const qint64 trans = Counters::peek(e.db(), "NEXTTRANSACTIONNO");
        const qint64 purchase = Counters::peek(e.db(), "NEXTPURCHASENO");
        TransferReceipt r = transfer(e.db(), {received(10, 1, "10", "7", "100", 1, "86.96")});
        r.authorisedBy = 3;
        r.authoriserTwo = 5;
        r.baseCurrencyRate = Rate(1);
        const TransferReceived got = e.post(r);
        QCOMPARE(got.transNo, trans);
        QCOMPARE(got.purchaseNo, purchase);
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), trans + 1);
        QCOMPARE(Counters::peek(e.db(), "NEXTPURCHASENO"), purchase + 1);
        const auto l = e.stockLine(10, 1);
        QCOMPARE(Quantity::fromVariant(l->value(0)), Quantity(20));
        QCOMPARE(money2(l->value(1)), QStringLiteral("6.00"));
        QCOMPARE(money2(l->value(2)), QStringLiteral("100.00"));  // not higher: the price stays
        QCOMPARE(l->value(5).toString(), QStringLiteral("B-1"));
        QVERIFY(l->value(6).isNull());  // no expiry keyed: emptied
        const auto row = e.db().firstRow(
            "SELECT T.IBT_BRANCH, T.GRNO, T.DOCNO, T.SUPPLIERCODE, T.ACCOUNTID, T.INVOICENO, T.INVOICEDATE, T.ORIGINALQTY, T.QTYLEFT, "
            "T.COSTPRICE, T.LINETOTAL, T.AUTHORIZEDBY, T.AUTHORIZERTWO, Y.CATEGORYID, T.BRANCHNO, T.TRANSLINENO "
            "FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE WHERE T.TRANSNO = ?",
            {got.transNo});
        QVERIFY(row);
        QCOMPARE(row->value(0).toInt(), 2);
        QCOMPARE(row->value(1).toLongLong(), got.transNo);
        QCOMPARE(row->value(2).toLongLong(), purchase);
        QCOMPARE(row->value(3).toInt(), 0);
        QCOMPARE(row->value(4).toInt(), 0);
        QCOMPARE(row->value(5).toString(), QStringLiteral("3051"));
        QCOMPARE(row->value(6).toDate(), QDate(2026, 6, 13));
        QCOMPARE(Quantity::fromVariant(row->value(7)), Quantity(10));
        QCOMPARE(Quantity::fromVariant(row->value(8)), Quantity(20));
        QCOMPARE(money2(row->value(9)), QStringLiteral("7.00"));
        QCOMPARE(money2(row->value(10)), QStringLiteral("70.00"));
        QCOMPARE(row->value(11).toInt(), 3);
        QCOMPARE(row->value(12).toInt(), 5);
        QCOMPARE(row->value(13).toInt(), 8);
        QCOMPARE(row->value(14).toString(), QStringLiteral("1"));
        QCOMPARE(row->value(15).toInt(), 1);
        // The tender record: the receipt's value under its type, the second
        // authoriser.
        const auto total = e.db().firstRow("SELECT TRANSTOTAL, TENDERTYPE, AUTHORIZEDBY FROM TRANSACTIONTOTALS WHERE TRANSNO = ?", {got.transNo});
        QCOMPARE(money2(total->value(0)), QStringLiteral("70.00"));
        QCOMPARE(total->value(1).toInt(), transferType(e.db()));
        QCOMPARE(total->value(2).toInt(), 5);
        // The journal: stock against the transfer account, under the receipt's reference.
        QCOMPARE(e.db().scalar("SELECT COUNT(DISTINCT REF) FROM ACC_GLTRANSACTIONS WHERE REF = ?", {QStringLiteral("IBT/RECP-%1").arg(got.transNo)})
                     .toInt(),
                 1);
        QCOMPARE(money2(e.db().scalar("SELECT CR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?", {kTransferAccount})),
                 QStringLiteral("70.00"));
        QCOMPARE(e.db().scalar("SELECT DETAILS FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?", {kTransferAccount}).toString(),
                 QStringLiteral("IBT Receipt"));
        QCOMPARE(money2(e.db().scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS")), QStringLiteral("0.00"));
        // Nothing of a supplier: no balance, the usual supplier unchanged.
        QCOMPARE(e.count("CREDITOR_BALS"), 1);
        QCOMPARE(e.db().scalar("SELECT SUPPLIERCODE FROM PRODUCTS WHERE PRODUCTCODE = 10").toInt(), kOtherSupplier);
    }

    // The journal's VAT is the VAT within each line's value: one pack at
    // 115.00 with 15% carries 15.00 (not 15% on top, 17.25); a code without
    // a rate adds none.
    void journalVat()
    {
        Env e;
        product(e.db(), 10);
        product(e.db(), 11);
        line(e.db(), 10, 1, "0", "100", "200");
        line(e.db(), 11, 1, "0", "10", "20");
        ReceiptLine noRate = received(11, 1, "2", "10", "20");
        noRate.taxCode = 7;
        const TransferReceived got = e.post(transfer(e.db(), {received(10, 1, "1", "115", "200"), noRate}));
        QCOMPARE(got.total, m("135"));
        QCOMPARE(got.vat, m("15"));
        QCOMPARE(money2(e.db().scalar("SELECT DR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?", {kVatAccount})),
                 QStringLiteral("15.00"));
    }

    // A line whose stock line does not exist makes it: the received units,
    // costs and prices divided by the rate only, old prices 0 in the
    // history; the product's line in another warehouse is repriced.
    void newStockLine()
    {
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, 1, "4", "3", "5");
        ReceiptLine l = received(10, 1, "6", "20", "40", 2, "34.78");
        l.expiry = QDate(2027, 3, 31);
        TransferReceipt r = transfer(e.db(), {l});
        r.rate = Rate(2);
        r.exchangeRate = *Rate::parse(QStringLiteral("1.5"));
        const TransferReceived got = e.post(r);
        const auto made = e.stockLine(10, 1, 2);
        QVERIFY(made);
        QCOMPARE(Quantity::fromVariant(made->value(0)), Quantity(6));
        QCOMPARE(money2(made->value(1)), QStringLiteral("10.00"));
        QCOMPARE(money2(made->value(2)), QStringLiteral("20.00"));
        QCOMPARE(money2(made->value(3)), QStringLiteral("17.39"));
        QCOMPARE(money2(made->value(4)), QStringLiteral("10.00"));
        QCOMPARE(made->value(5).toString(), QStringLiteral("B-1"));
        QCOMPARE(made->value(6).toDate(), QDate(2027, 3, 31));
        // The other warehouse: the same value per unit, in base currency.
        const auto other = e.stockLine(10, 1, 1);
        QCOMPARE(Quantity::fromVariant(other->value(0)), Quantity(4));
        QCOMPARE(money2(other->value(1)), QStringLiteral("15.00"));
        QCOMPARE(money2(other->value(2)), QStringLiteral("30.00"));
        QCOMPARE(money2(other->value(3)), QStringLiteral("26.08"));
        QCOMPARE(other->value(5).toString(), QStringLiteral("OLD"));
        const auto row = e.db().firstRow("SELECT ORIGINALQTY, QTYLEFT, COSTPRICE, SELLINGPRICE FROM TRANSACTIONS WHERE TRANSNO = ?", {got.transNo});
        QCOMPARE(Quantity::fromVariant(row->value(0)), Quantity());
        QCOMPARE(Quantity::fromVariant(row->value(1)), Quantity(6));
        QCOMPARE(Money::fromVariant(row->value(2)).toString(4), QStringLiteral("15.0000"));
        QCOMPARE(money2(row->value(3)), QStringLiteral("30.00"));
        QVERIFY(e.db().exists("SELECT 1 FROM PRICEHISTORY WHERE PRODUCTCODE = 10 AND OLDCOST = 0 AND OLDSELLING = 0 AND NEWCOST = 10"));
        QCOMPARE(e.count("PRICEHISTORY"), 2);
        QCOMPARE(e.count("STOCKMAST"), 2);
    }

    // The prices of a line that exists change only with a higher selling
    // price (S / R above the stored one) or with new prices adopted; only
    // then are the other warehouses repriced. The cost averages either way.
    void priceRule_data()
    {
        QTest::addColumn<QString>("selling");
        QTest::addColumn<bool>("adopt");
        QTest::addColumn<QString>("outSelling");
        QTest::addColumn<QString>("otherSelling");
        QTest::addColumn<int>("history");
        QTest::newRow("higher selling price taken") << "30" << false << "30.00" << "60.00" << 2;
        QTest::newRow("equal selling price left") << "25" << false << "25.00" << "44.00" << 0;
        QTest::newRow("lower selling price left") << "15" << false << "25.00" << "44.00" << 0;
        QTest::newRow("lower price adopted") << "15" << true << "15.00" << "30.00" << 2;
    }
    void priceRule()
    {
        QFETCH(QString, selling);
        QFETCH(bool, adopt);
        QFETCH(QString, outSelling);
        QFETCH(QString, otherSelling);
        QFETCH(int, history);
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, 1, "10", "5", "25");
        line(e.db(), 10, 2, "3", "9", "44", 2);
        TransferReceipt r = transfer(e.db(), {received(10, 1, "10", "9", selling.toLatin1())});
        r.adoptNewPrices = adopt;
        e.post(r);
        const auto l = e.stockLine(10, 1);
        QCOMPARE(money2(l->value(1)), QStringLiteral("7.00"));
        QCOMPARE(money2(l->value(2)), outSelling);
        QCOMPARE(money2(e.stockLine(10, 2, 2)->value(2)), otherSelling);
        QCOMPARE(e.count("PRICEHISTORY"), history);
    }

    // At a receiving rate of 2 the other warehouses take the received
    // line's new average cost and its prices per unit in base currency, by
    // their own pack sizes (the rate divides once: the average is not
    // divided again).
    void repricingAtRateTwo()
    {
        Env e;
        product(e.db(), 10);
        line(e.db(), 10, 1, "10", "5", "10", 1);
        line(e.db(), 10, 10, "2", "40", "90", 2);
        line(e.db(), 10, 1, "7", "4", "9", 3);
        TransferReceipt r = transfer(e.db(), {received(10, 1, "10", "14", "30", 1, "26.09")});
        r.rate = Rate(2);
        e.post(r);
        const auto here = e.stockLine(10, 1, 1);
        QCOMPARE(money2(here->value(1)), QStringLiteral("6.00"));  // 10 at 5.00 and 10 at 14 / 2
        QCOMPARE(money2(here->value(2)), QStringLiteral("15.00"));
        QCOMPARE(money2(here->value(3)), QStringLiteral("13.04"));
        const auto ten = e.stockLine(10, 10, 2);
        QCOMPARE(money2(ten->value(1)), QStringLiteral("60.00"));
        QCOMPARE(money2(ten->value(2)), QStringLiteral("150.00"));
        QCOMPARE(money2(ten->value(3)), QStringLiteral("130.45"));
        QCOMPARE(Quantity::fromVariant(ten->value(0)), Quantity(2));
        const auto one = e.stockLine(10, 1, 3);
        QCOMPARE(money2(one->value(1)), QStringLiteral("6.00"));
        QCOMPARE(money2(one->value(2)), QStringLiteral("15.00"));
        QCOMPARE(e.count("PRICEHISTORY"), 3);
        QVERIFY(e.db().exists("SELECT 1 FROM PRICEHISTORY WHERE PACKSIZE = 1 AND OLDCOST = 6 AND NEWCOST = 6 AND NEWSELLING = 15"));
    }

    // Old quantities below 0 count as 0 in the average; two lines of one
    // stock line average in turn; a forex-rated product with a department
    // rate above 1 costs C × F.
    void averages()
    {
        Env e;
        product(e.db(), 10);
        product(e.db(), 11, 6);
        line(e.db(), 10, 1, "-4", "50", "100");
        line(e.db(), 11, 1, "10", "5", "100");
        e.db().execute("UPDATE CONTROLS SET FOREXRATEDDEPTEXCHANGERATE = 3");
        const TransferReceived got =
            e.post(transfer(e.db(), {received(10, 1, "6", "8"), received(10, 1, "10", "2"), received(11, 1, "10", "4")}));
        QSqlQuery q = e.db().exec(QStringLiteral("SELECT ORIGINALQTY, QTYLEFT FROM TRANSACTIONS WHERE TRANSNO = %1 ORDER BY TRANSLINENO")
                                      .arg(got.transNo));
        QVERIFY(q.next());
        QCOMPARE(Quantity::fromVariant(q.value(0)), Quantity(-4));
        QCOMPARE(Quantity::fromVariant(q.value(1)), Quantity(2));
        QVERIFY(q.next());
        QCOMPARE(Quantity::fromVariant(q.value(0)), Quantity(2));
        QCOMPARE(Quantity::fromVariant(q.value(1)), Quantity(12));
        // 8.00 (the stock below 0 counting nothing), then 2 at 8 and 10 at 2.
        QCOMPARE(money2(e.stockLine(10, 1)->value(1)), QStringLiteral("3.00"));
        QCOMPARE(Quantity::fromVariant(e.stockLine(10, 1)->value(0)), Quantity(12));
        // 10 at 5.00 and 10 at 4 × 3.
        QCOMPARE(money2(e.stockLine(11, 1)->value(1)), QStringLiteral("8.50"));
    }

    // A failure at the journal (the ledger table cannot be written) leaves
    // nothing: no numbers, stock, new stock line, history or rows.
    void failureAtTheJournalChangesNothing()
    {
        Env e;
        failsAtTheJournalLeavingNothing(e, [&] {
            postTransferReceipt(e.db(), transfer(e.db(), {received(10, 1, "2", "7", "20"), received(10, 1, "2", "7", "20", 2)}));
        });
    }

    // Refused before anything is written: no lines, a rate not above 0.
    void refusedReceipts()
    {
        Env e;
        product(e.db(), 10);
        const qint64 trans = Counters::peek(e.db(), "NEXTTRANSACTIONNO");
        auto out = postTransferReceipt(e.db(), transfer(e.db(), {}));
        QCOMPARE(std::get<ReceiptRefusal>(out).text, QStringLiteral("No products captured"));
        for (const char* rate : {"0", "-2"}) {
            TransferReceipt r = transfer(e.db(), {received(10, 1, "2", "7")});
            r.rate = *Rate::parse(QString::fromLatin1(rate));
            out = postTransferReceipt(e.db(), r);
            QCOMPARE(std::get<ReceiptRefusal>(out).text, QStringLiteral("Please Enter Receiving Exchange Rate"));
        }
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), trans);
        QCOMPARE(e.count("TRANSACTIONS"), 0);
        QCOMPARE(e.count("STOCKMAST"), 0);
    }
};

}  // namespace tst_ibtreceipt

QM_TEST_GUILESS_MAIN(tst_ibtreceipt::TstIbtReceipt)
#include "tst_ibtreceipt.moc"
