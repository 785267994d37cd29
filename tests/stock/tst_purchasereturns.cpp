// Purchase returns: the product look-up with its stock on hand, Accept's
// checks, the lines table, the save's rows, stock, marks, tender record and
// journal in both modes, the supplier's balance lowered by the document's
// total, the refusals and a failure that leave nothing, the negative-stock
// rule at the save, and a waiting return decided by the confirmation of
// stock exits (a rejected one giving the balance back).
#include "core/counters.h"
#include "core/gates.h"
#include "debtors/periodend.h"
#include "returnfixture.h"
#include "stock/exitconfirmation.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace tst_purchasereturns {

using namespace qm;
using namespace qm::stock;
using namespace returnfixture;
using receivefixture::m;
using receivefixture::money2;
using receivefixture::DocumentEnv;

struct Env : DocumentEnv {
    Env() : DocumentEnv(modules(), seed) {}
    SavedPurchaseReturn post(const PurchaseReturnDocument& d) { return posted(postPurchaseReturn(db(), d)); }
    // What a save leaves that a refusal must not change.
    QString snapshot()
    {
        QString balances;
        QSqlQuery q = db().exec("SELECT SUPPLIERCODE, CURRENT_BALANCE FROM CREDITOR_BALS ORDER BY SUPPLIERCODE");
        while (q.next()) balances += QStringLiteral(" %1:%2").arg(q.value(0).toInt()).arg(Money::fromVariant(q.value(1)).toString(2));
        return DocumentEnv::snapshot({"NEXTTRANSACTIONNO", "NEXTPURCHASERETURNNO"}, {{kProduct, 12}, {10, 24}, {11, 3}}) + balances;
    }
    QString creditorBalance()
    {
        return Money::fromVariant(db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?",
                                              {receivefixture::kOtherSupplier}))
            .toString(2);
    }
};

ReturnEntry goodEntry()
{
    return ReturnEntry{"12", "Product 12", "1", "6", "12", "10.00", "25.00", "1", "31", "INV-9", "1"};
}

class TstPurchaseReturns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The look-up: by code or barcode, in the pack size asked, the picked
    // warehouse's line first (its units on hand), the product's supplier;
    // nothing for a discontinued product or a system code.
    void productLookUp()
    {
        Env e;
        receivefixture::line(e.db(), kProduct, 12, "7", "11", "30", 2);
        const auto inFirst = lookUpReturnProduct(e.db(), "12", Quantity(12), 1);
        QVERIFY(inFirst);
        QCOMPARE(inFirst->onHand, Quantity(20));
        QCOMPARE(inFirst->warehouse, 1);
        QCOMPARE(inFirst->cost, m("10"));
        QCOMPARE(inFirst->supplierCode, receivefixture::kOtherSupplier);
        QCOMPARE(inFirst->supplierName, QStringLiteral("Best Pharma"));
        QCOMPARE(inFirst->taxCode, 1);
        const auto inBack = lookUpReturnProduct(e.db(), "6000000012", std::nullopt, 2);
        QVERIFY(inBack);
        QCOMPARE(inBack->productCode, kProduct);
        QCOMPARE(inBack->onHand, Quantity(7));
        QCOMPARE(inBack->warehouse, 2);
        QCOMPARE(inBack->selling, m("30"));
        QVERIFY(!lookUpReturnProduct(e.db(), "12", Quantity(6), 1));
        e.db().execute("UPDATE PRODUCTS SET DISCONTINUEDON = ? WHERE PRODUCTCODE = ?", {kToday, kProduct});
        QVERIFY(!lookUpReturnProduct(e.db(), "12", Quantity(12), 1));
        QVERIFY(!lookUpReturnProduct(e.db(), "", std::nullopt, 1));
    }

    // Accept's checks in their order, the stock check only with the rule on,
    // each with its text, title and field.
    void acceptRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("rule");
        QTest::addColumn<QString>("onHand");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("no code") << "code" << "" << false << "0" << "Enter Product Code and Description" << "Purchase Return Error";
        QTest::newRow("no description") << "description" << "" << false << "0" << "Enter Product Code and Description"
                                        << "Purchase Return Error";
        QTest::newRow("full not a number") << "full" << "x" << false << "0" << "Enter valid quantity figures" << "Receiving Error";
        QTest::newRow("loose not a number") << "loose" << "" << false << "0" << "Enter valid quantity figures" << "Receiving Error";
        QTest::newRow("both 0") << "both0" << "" << false << "0" << "Enter valid quantity figure" << "Receiving Error";
        QTest::newRow("cost 0") << "cost" << "0.0000" << false << "0" << "Enter Valid cost figure" << "Purchase Return Error";
        QTest::newRow("cost below 0") << "cost" << "-1" << false << "0" << "Enter Valid cost figure" << "Purchase Return Error";
        QTest::newRow("no invoice number") << "invoice" << "" << false << "0" << "Enter Invoice No" << "Purchase Return Error";
        QTest::newRow("no supplier") << "supplier" << "" << false << "0" << "Invalid supplier code" << "Purchse Return Error";
        QTest::newRow("pack size 0") << "pack" << "0" << false << "0" << "Invalid pack size" << "Purchase Return Error";
        QTest::newRow("pack size not a number") << "pack" << "" << false << "0" << "Invalid pack size" << "Purchase Return Error";
        QTest::newRow("18 units beyond 17 on hand") << "" << "" << true << "17" << "There is less stock than the one on your Purchase Return"
                                                    << "Purchase Return Error";
        QTest::newRow("beyond nothing on hand") << "" << "" << true << "0" << "There is less stock than the one on your Purchase Return"
                                                << "Purchase Return Error";
        QTest::newRow("18 units, exactly on hand") << "" << "" << true << "18" << "" << "";
        QTest::newRow("beyond stock without the rule") << "" << "" << false << "0" << "" << "";
        QTest::newRow("2 full and -3 loose: 21 units") << "loose" << "-3" << false << "0" << "" << "";
        // Figures beyond their limits, in their boxes' words, before the stock check.
        QTest::newRow("a scan as the loose units") << "loose" << "2000000001784" << true << "17" << "Qty -Loose must not be above 9,999,999"
                                                   << "Purchase Return Error";
        QTest::newRow("a scan as the cost") << "cost" << "2000000001784" << false << "0" << "Cost Price must not be above 9,999,999.9999"
                                            << "Purchase Return Error";
        QTest::newRow("a line cost beyond the amounts' limit") << "cost" << "9999999" << false << "0"
                                                               << "Line Cost must not be above 999,999,999.99" << "Purchase Return Error";
    }
    void acceptRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, rule);
        QFETCH(QString, onHand);
        QFETCH(QString, message);
        QFETCH(QString, title);
        ReturnEntry e = goodEntry();
        if (field == "code") e.productCode = value;
        if (field == "description") e.description = value;
        if (field == "full") e.qtyFull = value;
        if (field == "loose") {
            e.qtyLoose = value;
            if (value == "-3") e.qtyFull = "2";
        }
        if (field == "both0") e.qtyFull = e.qtyLoose = "0";
        if (field == "cost") e.cost = value;
        // 1,000 packs of the line at the cost: its value beyond the limit.
        if (field == "cost" && value == "9999999") e.qtyFull = "1000";
        if (field == "invoice") e.invoiceNo = value;
        if (field == "supplier") e.supplierCode = value;
        if (field == "pack") e.packSize = value;
        const auto out = parseReturnEntry(e, rule, *Quantity::parse(onHand), 0);
        if (message.isEmpty()) {
            const auto& l = std::get<ReturnLine>(out);
            QCOMPARE(l.units, Quantity(value == "-3" ? 21 : 18));
            QCOMPARE(l.productCode, kProduct);
            QCOMPARE(l.supplierCode, 31);
            QCOMPARE(l.packSize, Quantity(12));
            QCOMPARE(l.cost, m("10"));
            QCOMPARE(l.exactValue(), value == "-3" ? m("17.50") : m("15.00"));
            return;
        }
        const auto& r = std::get<ReturnRefusal>(out);
        QCOMPARE(r.text, message);
        QCOMPARE(r.title, title);
        QCOMPARE(r.beyondStock, message.startsWith("There is less"));
        QCOMPARE(r.field == ReturnField::InvoiceNo, field == "invoice");
    }

    // A cost that is no number ends Accept as an error, before anything changes;
    // the 50,001st line is refused. The save's invoice: a GRV number that is
    // no number gives 0.
    void acceptEdges()
    {
        ReturnEntry e = goodEntry();
        e.cost = "ten";
        QVERIFY_THROWS_EXCEPTION(AppError, parseReturnEntry(e, false, Quantity(), 0));
        QCOMPARE(returnInvoice("INV-9", QDate(2026, 6, 10), "GRV"), (DocumentInvoice{"INV-9", QDate(2026, 6, 10), 0}));
        QCOMPARE(returnInvoice("INV-9", QDate(2026, 6, 10), "44"), (DocumentInvoice{"INV-9", QDate(2026, 6, 10), 44}));
        QCOMPARE(std::get<ReturnRefusal>(parseReturnEntry(goodEntry(), false, Quantity(), 50000)).text,
                 QStringLiteral("Maximum number of lines reached"));
        ReturnLines model;
        const ReturnLine l = std::get<ReturnLine>(parseReturnEntry(goodEntry(), false, Quantity(), 0));
        for (int i = 0; i < 50000; ++i) QVERIFY(model.append(l));
        QVERIFY(!model.append(l));
        QCOMPARE(model.rowCount(), 50000);
    }

    // The grid's cells; a new quantity changes the quantity and the value
    // (15 units of a pack of 10 at 20.00: 30.00), not one that is the same
    // or 0; Delete takes the middle line of three.
    void linesTable()
    {
        ReturnLines model;
        model.append(returnLine(10, 10, "5", "20"));
        model.append(returnLine(11, 3, "1", "1"));
        model.append(returnLine(kProduct, 12, "6", "10"));
        const auto cell = [&](int r, int c) { return model.data(model.index(r, c)).toString(); };
        QCOMPARE((QStringList{cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4), cell(0, 5), cell(0, 6)}),
                 (QStringList{"10", "Product 10", "5", "20.0000", "10.00", "10", "10"}));
        QVERIFY(model.changeUnits(0, Quantity(15)));
        QCOMPARE(cell(0, 2), QStringLiteral("15"));
        QCOMPARE(cell(0, 4), QStringLiteral("30.00"));
        QVERIFY(!model.changeUnits(0, Quantity(15)));
        QVERIFY(!model.changeUnits(0, Quantity()));
        QVERIFY(!model.changeUnits(7, Quantity(2)));
        model.removeAt(1);
        QCOMPARE(model.count(), 2);
        QCOMPARE(cell(1, 0), QStringLiteral("12"));
        model.removeAt(5);
        QCOMPARE(model.count(), 2);
    }

    // Each line's value as its row will hold it: the lines' exact values to
    // the cent so that they add up to the total. The grid's "Total " column
    // shows the same figures, also after a line is taken off or its units
    // change, when the lines after it move with it (and the grid is told).
    void lineValuesAsSaved_data()
    {
        QTest::addColumn<QStringList>("lines");  // "units pack cost"
        QTest::addColumn<QString>("change");     // "", "remove ROW" or "units ROW UNITS"
        QTest::addColumn<QString>("values");
        const QStringList thirds{"1 12 10", "1 12 10", "1 12 10"};
        QTest::newRow("three twelfths of 10.00") << thirds << "" << "0.83 0.84 0.83";
        QTest::newRow("the first of them taken off") << thirds << "remove 0" << "0.83 0.84";
        QTest::newRow("the last of them taken off") << thirds << "remove 2" << "0.83 0.84";
        QTest::newRow("the first of them doubled") << thirds << "units 0 2" << "1.67 0.83 0.83";
        QTest::newRow("the middle one doubled") << thirds << "units 1 2" << "0.83 1.67 0.83";
        QTest::newRow("two thirds of a pack twice") << QStringList{"2 3 1", "2 3 1"} << "" << "0.67 0.66";
        QTest::newRow("whole cents") << QStringList{"6 12 10", "3 3 4"} << "" << "5.00 4.00";
    }
    void lineValuesAsSaved()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, change);
        QFETCH(QString, values);
        ReturnLines model;
        for (const QString& l : lines) {
            const QStringList p = l.split(' ');
            model.append(returnLine(kProduct, p[1].toInt(), qPrintable(p[0]), qPrintable(p[2])));
        }
        const auto shown = [&] {
            QStringList out;
            for (int r = 0; r < model.rowCount(); ++r) out << model.data(model.index(r, 4)).toString();
            return out.join(' ');
        };
        shown();  // the grid has shown the lines before the change
        QSignalSpy told(&model, &QAbstractItemModel::dataChanged);
        const QStringList c = change.split(' ');
        if (c[0] == "remove") model.removeAt(c[1].toInt());
        if (c[0] == "units") QVERIFY(model.changeUnits(c[1].toInt(), Quantity(c[2].toInt())));
        QCOMPARE(shown(), values);
        QStringList saved;
        for (const Money& v : returnLineValues(model.lines())) saved << v.toString(2);
        QCOMPARE(saved.join(' '), values);
        if (!change.isEmpty() && c[1].toInt() < model.count() - 1) {
            const auto last = std::find_if(told.begin(), told.end(), [&](const QList<QVariant>& s) {
                const QModelIndex from = s[0].toModelIndex(), to = s[1].toModelIndex();
                return from.row() <= c[1].toInt() + 1 && to.row() == model.count() - 1 && from.column() <= 4 && to.column() >= 4;
            });
            QVERIFY2(last != told.end(), "the lines after the change were not shown again");
        }
    }

    // 6 loose units of a pack of 12 at 10.00 from 20 on hand: 14 left (none
    // taken while exits wait), QUANTITY 6, ACC_PAYMENT 5.00 under the
    // purchase-return number, the supplier's balance 5.00 lower, the marks by
    // the mode, the journal posted in both, and beside it the debit on the
    // supplier's own ledger account, which it had not had: opened at this
    // return under the trade creditors, named after it.
    void sixLooseUnits_data()
    {
        QTest::addColumn<bool>("waits");
        QTest::addColumn<int>("stockAfter");
        QTest::addColumn<int>("confirmedBy");
        QTest::newRow("stock leaves at once") << false << 14 << int(kOperator);
        QTest::newRow("exits wait for confirmation") << true << 20 << 0;
    }
    void sixLooseUnits()
    {
        QFETCH(bool, waits);
        QFETCH(int, stockAfter);
        QFETCH(int, confirmedBy);
        Env e;
        const QString balance = e.creditorBalance();
        const qint64 trans = Counters::peek(e.db(), "NEXTTRANSACTIONNO");
        const qint64 doc = Counters::peek(e.db(), "NEXTPURCHASERETURNNO");
        const SavedPurchaseReturn s = e.post(returnOf(e.db(), {returnLine(kProduct, 12, "6", "10")}, waits));
        QCOMPARE(s.transNo, trans);
        QCOMPARE(s.docNo, doc);
        QCOMPARE(s.stockLeft, !waits);
        QCOMPARE(s.total, m("5"));
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), trans + 1);
        QCOMPARE(Counters::peek(e.db(), "NEXTPURCHASERETURNNO"), doc + 1);
        QCOMPARE(e.stock(kProduct, 12), Quantity(stockAfter));
        QCOMPARE(*Money::parse(e.creditorBalance()), *Money::parse(balance) - m("5"));
        const auto own = e.db().firstRowPrepared("SELECT G.DR_AMOUNT, A.MAINACCOUNTNO, A.SUBACCOUNTNO, A.ACCOUNTNAME FROM ACC_GLTRANSACTIONS G "
                                                 "INNER JOIN SUPPLIERS S ON S.GLACCOUNTID = G.ACCOUNTID "
                                                 "INNER JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID "
                                                 "WHERE G.JOURNALID = ? AND S.SUPPLIERCODE = ?",
                                                 {s.supplierJournalId, receivefixture::kOtherSupplier});
        QVERIFY(own);
        QCOMPARE(money2(own->value(0)), QStringLiteral("5.00"));
        QCOMPARE(own->value(1).toString() + "-" + own->value(2).toString(), QStringLiteral("2200-001"));
        QCOMPARE(own->value(3).toString(), QStringLiteral("Best Pharma"));
        const auto row = e.db().firstRowPrepared("SELECT QUANTITY, ACC_PAYMENT, DOCNO, CONFIRMEDBY, DISCONFIRMEDBY, PACKSIZE, IBT_BRANCH "
                                                 "FROM TRANSACTIONS WHERE TRANSNO = ?",
                                                 {s.transNo});
        QVERIFY(row);
        QCOMPARE(Quantity::fromVariant(row->value(0)), Quantity(6));
        QCOMPARE(money2(row->value(1)), QStringLiteral("5.00"));
        QCOMPARE(row->value(2).toLongLong(), doc);
        QCOMPARE(row->value(3).toInt(), confirmedBy);
        QCOMPARE(row->value(4).toInt(), 0);
        QCOMPARE(Quantity::fromVariant(row->value(5)), Quantity(12));
        QCOMPARE(row->value(6).toInt(), 0);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND REF = ?",
                               {s.transNo, QStringLiteral("PURCH/RTN-%1").arg(s.transNo)})
                     .toInt(),
                 4);
        // Only a waiting return is listed for confirmation.
        bool listed = false;
        for (const WaitingExit& w : WaitingExits(e.db())) listed = listed || w.transNo == s.transNo;
        QCOMPARE(listed, waits);
    }

    // Every column of three lines: one TRANSNO and DOCNO, lines 1 to 3, the
    // header's supplier on every row, product 11 carrying its cost as its
    // selling price, LINETOTAL, QTYLEFT and ORIGINALQTY 0, the two
    // authorisers, the tender record with the cost total; the same stock
    // line twice taken down twice.
    void rowsOfAReturn()
    {
        Env e;
        e.db().execute("UPDATE TRANTYPE SET TENDEREXCHANGE = 1.5 WHERE ISDEFAULTTENDER <> 0");
        PurchaseReturnDocument d = returnOf(e.db(), {returnLine(kProduct, 12, "6", "10"), returnLine(11, 3, "3", "4"),
                                                     returnLine(kProduct, 12, "12", "10")});
        d.lines[1].supplierCode = receivefixture::kSupplier;  // what the line held: the header's wins
        d.supplierCode = receivefixture::kSupplier;
        d.authorisedBy = kSupervisor;
        d.authoriserTwo = 7;
        const SavedPurchaseReturn s = e.post(d);
        QCOMPARE(e.stock(kProduct, 12), Quantity(2));
        QCOMPARE(e.stock(11, 3), Quantity(27));
        QSqlQuery q = e.db().exec("SELECT TRANSLINENO, PRODUCTCODE, QUANTITY, COSTPRICE, SELLINGPRICE, ACC_PAYMENT, DOCNO, SUPPLIERCODE, "
                                  "LINETOTAL, QTYLEFT, ORIGINALQTY, AUTHORIZEDBY, AUTHORIZERTWO, INVOICENO, INVOICEDATE, GRNO, TRANTYPE, "
                                  "TAXCODE, BASECURRENCYRATE, USERID, TILLNO, BRANCHNO, TIMETRANS, TTIME, WAREHOUSEID "
                                  "FROM TRANSACTIONS WHERE TRANSNO = ? ORDER BY TRANSLINENO",
                                  {s.transNo});
        QList<QSqlRecord> rows;
        while (q.next()) rows << q.record();
        QStringList got;
        for (const QSqlRecord& r : rows) {
            got << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(r.value(0).toInt())
                       .arg(r.value(1).toInt())
                       .arg(Quantity::fromVariant(r.value(2)).toString(0), money2(r.value(3)), money2(r.value(4)), money2(r.value(5)));
            QCOMPARE(r.value(6).toLongLong(), s.docNo);
            QCOMPARE(r.value(7).toInt(), receivefixture::kSupplier);
            QCOMPARE(money2(r.value(8)), QStringLiteral("0.00"));
            QCOMPARE(Quantity::fromVariant(r.value(9)), Quantity());
            QCOMPARE(Quantity::fromVariant(r.value(10)), Quantity());
            QCOMPARE(r.value(11).toInt(), kSupervisor);
            QCOMPARE(r.value(12).toInt(), 7);
            QCOMPARE(r.value(13).toString(), QStringLiteral("INV-9"));
            QCOMPARE(r.value(14).toDate(), QDate(2026, 6, 10));
            QCOMPARE(r.value(15).toInt(), 44);
            QCOMPARE(r.value(16).toInt(), returnsType(e.db()));
            QCOMPARE(r.value(17).toInt(), 1);
            QCOMPARE(Rate::fromVariant(r.value(18)), *Rate::parse("1.5"));
            QCOMPARE(r.value(19).toInt(), int(kOperator));
            QCOMPARE(r.value(20).toInt(), 2);
            QCOMPARE(r.value(21).toString(), QStringLiteral("1"));
            QCOMPARE(r.value(22).toDate(), kToday);
            QCOMPARE(r.value(23).toTime().toString("HH:mm"), QStringLiteral("14:05"));
            QCOMPARE(r.value(24).toInt(), 1);
        }
        QCOMPARE(got, (QStringList{"1 12 6 10.00 25.00 5.00", "2 11 3 4.00 4.00 4.00", "3 12 12 10.00 25.00 10.00"}));
        const auto total = e.db().firstRowPrepared("SELECT TRANSTOTAL, AUTHORIZEDBY, TENDERTYPE FROM TRANSACTIONTOTALS WHERE TRANSNO = ?",
                                                   {s.transNo});
        QVERIFY(total);
        QCOMPARE(money2(total->value(0)), QStringLiteral("19.00"));
        QCOMPARE(total->value(1).toInt(), int(kSupervisor));
        QCOMPARE(total->value(2).toInt(), returnsType(e.db()));
        QCOMPARE(e.count("TRANSACTIONTOTALS"), 1);
        // The header's supplier, without a balance row until now, owes 19.00
        // less; its own ledger account is debited with the cost total, line 1
        // of a journal of its own after the type's.
        QCOMPARE(money2(e.db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {receivefixture::kSupplier})),
                 QStringLiteral("-19.00"));
        QVERIFY(s.supplierJournalId > s.journalId && s.journalId > 0);
        const auto own = e.db().firstRowPrepared("SELECT ACCOUNTID, DR_AMOUNT, CR_AMOUNT, JOURNAL_LINENO, REF, DETAILS, TRANSDATE, BRANCHNO "
                                                 "FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ?",
                                                 {s.supplierJournalId});
        QVERIFY(own);
        QCOMPARE(own->value(0).toInt(), receivefixture::kCreditorAccount);
        QCOMPARE(money2(own->value(1)), QStringLiteral("19.00"));
        QCOMPARE(money2(own->value(2)), QStringLiteral("0.00"));
        QCOMPARE(own->value(3).toInt(), 1);
        QCOMPARE(own->value(4).toString(), QStringLiteral("PURCH/RTN-%1").arg(s.transNo));
        QCOMPARE(own->value(5).toString(), QStringLiteral("Purchase Return"));
        QCOMPARE(own->value(6).toDate(), kToday);
        QCOMPARE(own->value(7).toInt(), 1);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ?", {s.supplierJournalId}).toInt(), 1);
    }

    // The journal: the cost total as cost type 1, the VAT within each line's
    // value (summed over the lines) as cost type 3.
    void journalVat_data()
    {
        QTest::addColumn<QString>("packs");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<int>("taxCode");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("vat");
        QTest::newRow("10 packs at 100.00, 15%") << "10" << "100" << 1 << 1 << "1000.00" << "130.43";
        QTest::newRow("10 packs at 100.00, 0%") << "10" << "100" << 2 << 1 << "1000.00" << "0.00";
        QTest::newRow("10 packs at 100.00, no such code") << "10" << "100" << 9 << 1 << "1000.00" << "0.00";
        QTest::newRow("10 packs at 11.50, 15%") << "10" << "11.5" << 1 << 1 << "115.00" << "15.00";
        QTest::newRow("10 packs at 1.00, 15%, three lines") << "10" << "1" << 1 << 3 << "30.00" << "3.90";
        QTest::newRow("half a pack at 0.01, 15%") << "0.5" << "0.01" << 1 << 1 << "0.01" << "0.00";
    }
    void journalVat()
    {
        QFETCH(QString, packs);
        QFETCH(QString, cost);
        QFETCH(int, taxCode);
        QFETCH(int, lines);
        QFETCH(QString, total);
        QFETCH(QString, vat);
        Env e;
        const Quantity units = Quantity::parse(packs)->mul(Quantity(12));
        QList<ReturnLine> ls;
        for (int i = 0; i < lines; ++i) {
            ReturnLine l = returnLine(kProduct, 12, "1", "1", 1, taxCode);
            l.units = units;
            l.cost = *Money::parse(cost);
            ls << l;
        }
        const SavedPurchaseReturn s = e.post(returnOf(e.db(), ls));
        QCOMPARE(s.total.toString(2), total);
        QCOMPARE(s.vat.toString(2), vat);
        const auto side = [&](int account, const char* column) {
            return money2(e.db().scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ? AND TRANSNO = ?")
                                            .arg(QLatin1String(column)),
                                        {account, s.transNo}));
        };
        const int supplierAccount =
            e.db().scalar("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?", {receivefixture::kOtherSupplier}).toInt();
        QCOMPARE(side(supplierAccount, "DR_AMOUNT"), total);
        QCOMPARE(side(receivefixture::kVatAccount, "CR_AMOUNT"), vat);
        QCOMPARE(e.db().scalar("SELECT DISTINCT DETAILS FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ?", {s.transNo}).toString(),
                 QStringLiteral("Purchase Return"));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM (SELECT TRANSNO FROM ACC_GLTRANSACTIONS GROUP BY TRANSNO "
                               "HAVING SUM(DR_AMOUNT) <> SUM(CR_AMOUNT)) X")
                     .toInt(),
                 0);
    }

    // Lines worth fractions of a cent: what the supplier is owed falls by
    // the document's total, the amount its own ledger account is debited
    // with and the tender record holds, and the rows (what the printout, the
    // listings and every rebuild of the balance add up) carry that total,
    // each row its part to the cent.
    void balanceFallsByTheTotal_data()
    {
        QTest::addColumn<QStringList>("lines");  // "units pack cost"
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("total");
        QTest::newRow("three units of packs of 12 at 10.00") << QStringList{"1 12 10", "1 12 10", "1 12 10"} << "0.83 0.84 0.83" << "2.50";
        QTest::newRow("one unit of 12 at 10.00") << QStringList{"1 12 10"} << "0.83" << "0.83";
        QTest::newRow("two thirds of a pack twice") << QStringList{"2 3 1", "2 3 1"} << "0.67 0.66" << "1.33";
        QTest::newRow("whole cents") << QStringList{"6 12 10", "3 3 4"} << "5.00 4.00" << "9.00";
    }
    void balanceFallsByTheTotal()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, rows);
        QFETCH(QString, total);
        Env e;
        QList<ReturnLine> ls;
        for (const QString& l : lines) {
            const QStringList p = l.split(' ');
            ls << returnLine(p[1] == "12" ? kProduct : 11, p[1].toInt(), qPrintable(p[0]), qPrintable(p[2]));
        }
        PurchaseReturnDocument d = returnOf(e.db(), ls);
        d.supplierCode = receivefixture::kSupplier;  // with a ledger account of its own
        const SavedPurchaseReturn s = e.post(d);
        QCOMPARE(s.total.toString(2), total);
        QCOMPARE(money2(e.db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {receivefixture::kSupplier})),
                 (Money() - s.total).toString(2));
        QStringList got;
        QSqlQuery q = e.db().exec("SELECT ACC_PAYMENT FROM TRANSACTIONS WHERE TRANSNO = ? ORDER BY TRANSLINENO", {s.transNo});
        while (q.next()) got << money2(q.value(0));
        QCOMPARE(got.join(' '), rows);
        QCOMPARE(money2(e.db().scalar("SELECT DR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ?", {s.supplierJournalId})), total);
        QCOMPARE(money2(e.db().scalar("SELECT TRANSTOTAL FROM TRANSACTIONTOTALS WHERE TRANSNO = ?", {s.transNo})), total);
    }

    // A line whose stock line is gone writes its row and moves nothing, and
    // the other lines move as usual.
    void lineWithoutStockLine()
    {
        Env e;
        const SavedPurchaseReturn s = e.post(returnOf(e.db(), {returnLine(kProduct, 12, "6", "10", 3), returnLine(kProduct, 12, "2", "10")}));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ?", {s.transNo}).toInt(), 2);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE = ? AND WAREHOUSEID = 3", {kProduct}).toInt(), 0);
        QCOMPARE(e.stock(kProduct, 12), Quantity(18));
        QCOMPARE(money2(e.db().scalar("SELECT ACC_PAYMENT FROM TRANSACTIONS WHERE TRANSNO = ? AND WAREHOUSEID = 3", {s.transNo})),
                 QStringLiteral("5.00"));
    }

    // A return open on a product made here when Process File brings the
    // central branch's product of its code: the save is refused in words
    // with nothing written; the product picked again, the return takes it
    // off under its new code, never the product that arrived.
    void aReturnOnAProductProcessFileMovedTakesTheProductChosen()
    {
        Env e;
        refusedUntilPickedAgain<ReturnLine>(
            e, returnLine(kProduct, 12, "6", "10"), 12,
            [&](int code) {
                const auto p = lookUpReturnProduct(e.db(), QString::number(code), Quantity(12), 1);
                return p ? p->picked : std::nullopt;
            },
            [&](const ReturnLine& l) -> std::optional<QString> {
                const auto out = postPurchaseReturn(e.db(), returnOf(e.db(), {l}));
                if (const auto* r = std::get_if<ReturnRefusal>(&out)) return r->text;
                return std::nullopt;
            },
            [&] { return e.snapshot(); }, "14");
    }

    // A return open on a supplier made here when Process File brings the
    // central branch's supplier of its code: refused in words with nothing
    // written; the supplier chosen again, what it is owed falls, never what
    // the arriving supplier is owed.
    void aReturnOnASupplierProcessFileMovedLowersWhatTheSupplierChosenIsOwed()
    {
        Env e;
        DbConnection& db = e.db();
        const int supplier = receivefixture::kOtherSupplier;
        db.execute("UPDATE SUPPLIERS SET MADEHERE = 1, OWNKEY = '1-best' WHERE SUPPLIERCODE = ?", {supplier});
        PurchaseReturnDocument d = returnOf(db, {returnLine(kProduct, 12, "6", "10")});
        QCOMPARE(d.supplierCode, supplier);
        d.supplierPicked = returnSupplier(db, supplier)->picked;
        QVERIFY(d.supplierPicked);
        const int movedTo = receivefixture::centralSupplierTakesCode(db, supplier);
        QVERIFY(movedTo != supplier && movedTo > 0);
        const QString before = e.snapshot();

        const auto out = postPurchaseReturn(db, d);
        QCOMPARE(std::get<ReturnRefusal>(out).text, QStringLiteral("Supplier %1 was given a new number by Process File: choose it again").arg(supplier));
        QCOMPARE(e.snapshot(), before);

        d.supplierCode = movedTo;
        d.supplierPicked = returnSupplier(db, movedTo)->picked;
        e.post(d);
        QCOMPARE(money2(db.scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {movedTo})), QStringLiteral("95.00"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE SUPPLIERCODE = ?", {supplier}).toInt(), 0);
    }

    // The save's refusals write nothing and take no number: no lines, no
    // type, the trading day, the authorisation (silently), the first
    // authoriser again, no supplier or one not on file, a pack size of 0 (no
    // balance moves, no balance row is made). The trading day is
    // refused before anyone is asked.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("asked");
        QTest::newRow("no lines") << "nolines" << "No products captured" << "Purchase Return Error" << false;
        QTest::newRow("no type") << "type" << "Invalid Transaction Type\rCall Helpdesk For Assistance" << "Purchase Return Error" << false;
        QTest::newRow("trading day closed") << "day" << "Invalid Transaction Date. Your Date is outside the trading day(s) range"
                                            << "Purchase Return Error" << false;
        QTest::newRow("authorisation refused") << "authorisation" << "" << "" << true;
        QTest::newRow("first authoriser again") << "same" << "First Authorizer cannot not be the same as second authorizer"
                                                << "Receiving Error" << true;
        QTest::newRow("no supplier") << "supplier" << "Invalid supplier code" << "Purchse Return Error" << true;
        QTest::newRow("supplier not on file") << "unknown" << "Invalid supplier code" << "Purchse Return Error" << true;
        QTest::newRow("pack size 0") << "pack0" << "Invalid pack size" << "Purchase Return Error" << true;
        QTest::newRow("a line of 2,000,000,001,234 units") << "scanunits" << "Product 11: Quantity must not be above 9,999,999"
                                                           << "Purchase Return Error" << true;
    }
    void saveRefusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(bool, asked);
        Env e;
        if (what == "day") e.db().execute("UPDATE WORKPLANLOGS SET ZREADID = 1");
        PurchaseReturnDocument d = returnOf(e.db(), {returnLine(kProduct, 12, "6", "10"), returnLine(11, 3, "1", "1")});
        if (what == "nolines") d.lines.clear();
        if (what == "type") d.tranType = 0;
        if (what == "supplier") d.supplierCode = 0;
        if (what == "unknown") d.supplierCode = 999;
        if (what == "pack0") d.lines[1].packSize = Quantity();
        if (what == "scanunits") d.lines[1].units = *Quantity::parse("2000000001234");
        d.authoriserTwo = kSupervisor;
        const QString before = e.snapshot();
        bool wasAsked = false;
        auto out = SavePurchaseReturn(e.db(), d, true, [&]() -> std::optional<int> {
            wasAsked = true;
            if (what == "authorisation") return std::nullopt;
            return what == "same" ? kSupervisor : 9;
        });
        const auto& r = std::get<ReturnRefusal>(out);
        QCOMPARE(r.text, text);
        QCOMPARE(r.title, title);
        QCOMPARE(wasAsked, asked);
        QCOMPARE(e.snapshot(), before);
    }

    // The authorisers: this save's as AUTHORIZEDBY (0 when nobody was asked,
    // never one some earlier command named), the opening one as AUTHORIZERTWO
    // only when two are required.
    void authorisers_data()
    {
        QTest::addColumn<bool>("byTwo");
        QTest::addColumn<int>("thisSave");
        QTest::addColumn<int>("authorisedBy");
        QTest::addColumn<int>("authoriserTwo");
        QTest::newRow("one authoriser, asked") << false << int(kSupervisor) << int(kSupervisor) << 0;
        QTest::newRow("one authoriser, nobody asked") << false << 0 << 0 << 0;
        QTest::newRow("two authorisers") << true << int(kSupervisor) << int(kSupervisor) << 7;
    }
    void authorisers()
    {
        QFETCH(bool, byTwo);
        QFETCH(int, thisSave);
        QFETCH(int, authorisedBy);
        QFETCH(int, authoriserTwo);
        Env e;
        nameAuthoriser(99, 2);
        PurchaseReturnDocument d = returnOf(e.db(), {returnLine(kProduct, 12, "6", "10")});
        d.authoriserTwo = 7;
        const auto s = std::get<SavedPurchaseReturn>(SavePurchaseReturn(e.db(), d, byTwo, [&] { return std::optional<int>(thisSave); }));
        const auto row = e.db().firstRowPrepared("SELECT AUTHORIZEDBY, AUTHORIZERTWO FROM TRANSACTIONS WHERE TRANSNO = ?", {s.transNo});
        QCOMPARE(row->value(0).toInt(), authorisedBy);
        QCOMPARE(row->value(1).toInt(), authoriserTwo);
    }

    // With the negative-stock rule the save checks the stock lines under
    // their locks, the document's lines of one stock line together: beyond
    // it is refused with Accept's message naming the line, nothing written;
    // exactly the stock passes; while exits wait nothing is checked.
    void negativeStockAtSave_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("waits");
        QTest::addColumn<bool>("refused");
        QTest::newRow("15 and 6 of 20") << "15" << "6" << false << true;
        QTest::newRow("15 and 5 of 20") << "15" << "5" << false << false;
        QTest::newRow("15 and 6 of 20, waiting") << "15" << "6" << true << false;
    }
    void negativeStockAtSave()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, waits);
        QFETCH(bool, refused);
        Env e;
        PurchaseReturnDocument d = returnOf(e.db(), {returnLine(kProduct, 12, qPrintable(first), "10"), returnLine(11, 3, "1", "1"),
                                                     returnLine(kProduct, 12, qPrintable(second), "10")},
                                            waits);
        d.refuseBeyondStock = true;
        const QString before = e.snapshot();
        const auto out = postPurchaseReturn(e.db(), d);
        if (!refused) {
            QVERIFY(std::holds_alternative<SavedPurchaseReturn>(out));
            QCOMPARE(e.stock(kProduct, 12), waits ? Quantity(20) : Quantity(0));
            return;
        }
        const auto& r = std::get<ReturnRefusal>(out);
        QCOMPARE(r.text, QStringLiteral("There is less stock than the one on your Purchase Return\nProduct 12 (12), pack size 12: 20 on hand"));
        QCOMPARE(r.title, QStringLiteral("Purchase Return Error"));
        QCOMPARE(e.snapshot(), before);
        // Without the rule the stock goes below nothing.
        d.refuseBeyondStock = false;
        e.post(d);
        QCOMPARE(e.stock(kProduct, 12), Quantity(-1));
    }

    // A failure at the journal leaves nothing: no numbers, rows, tender
    // record or stock; saving the same lines again writes one return.
    void failureAtTheJournalChangesNothing()
    {
        Env e;
        const QString before = e.snapshot();
        const PurchaseReturnDocument d = returnOf(e.db(), {returnLine(kProduct, 12, "6", "10"), returnLine(11, 3, "2", "1")});
        e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS RENAME TO ACC_GLTRANSACTIONS_OFF");
        bool failed = false;
        try {
            postPurchaseReturn(e.db(), d);
        } catch (const AppError&) {
            failed = true;
        }
        e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS_OFF RENAME TO ACC_GLTRANSACTIONS");
        QVERIFY(failed);
        QCOMPARE(e.snapshot(), before);
        const SavedPurchaseReturn s = e.post(d);
        QCOMPARE(e.db().scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), 1);
        QCOMPARE(e.count("TRANSACTIONS"), 2);
        QCOMPARE(e.stock(kProduct, 12), Quantity(14));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ?", {s.transNo}).toInt(), 4);
    }

    // A waiting return confirmed takes its stock once and leaves what its
    // supplier is owed lowered; one dis-confirmed moves no stock, gives the
    // balance back (its rows count nothing any more, so the month-end
    // preparation and the year-end roll, which rebuild the balance from the
    // rows, leave it so) and its journals, found by the return's number, the
    // supplier's own account's among them, net to nothing.
    void waitingReturnDecided_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("stockAfter");
        QTest::addColumn<QString>("owed");
        QTest::newRow("confirmed") << true << 14 << "-5.00";
        QTest::newRow("dis-confirmed") << false << 20 << "0.00";
    }
    void waitingReturnDecided()
    {
        QFETCH(bool, confirm);
        QFETCH(int, stockAfter);
        QFETCH(QString, owed);
        Env e;
        const int supplier = receivefixture::kSupplier;
        const auto balance = [&] {
            return money2(e.db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {supplier}));
        };
        PurchaseReturnDocument d = returnOf(e.db(), {returnLine(kProduct, 12, "6", "10")}, true);
        d.supplierCode = supplier;
        const SavedPurchaseReturn s = e.post(d);
        QCOMPARE(e.stock(kProduct, 12), Quantity(20));
        QCOMPARE(balance(), QStringLiteral("-5.00"));
        ExitDecision dec;
        dec.transNo = s.transNo;
        dec.authoriser = kSupervisor;
        dec.operatorId = 9;
        dec.today = kToday;
        if (confirm) QVERIFY(std::holds_alternative<ConfirmedExit>(ConfirmStockExit(e.db(), dec)));
        else QVERIFY(std::holds_alternative<DisConfirmedExit>(DisConfirmStockExit(e.db(), dec)));
        QCOMPARE(e.stock(kProduct, 12), Quantity(stockAfter));
        // Deciding again changes nothing.
        QVERIFY(std::holds_alternative<ExitRefusal>(ConfirmStockExit(e.db(), dec)));
        QCOMPARE(e.stock(kProduct, 12), Quantity(stockAfter));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM (SELECT ACCOUNTID FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? GROUP BY ACCOUNTID "
                               "HAVING SUM(DR_AMOUNT) <> SUM(CR_AMOUNT)) X",
                               {s.transNo})
                     .toInt(),
                 confirm ? 3 : 0);
        QCOMPARE(balance(), owed);
        QCOMPARE(money2(e.db().scalar("SELECT SUM(ACC_PAYMENT) FROM TRANSACTIONS WHERE TRANSNO = ?", {s.transNo})),
                 QString(owed).remove('-'));
        // The month's period from June on, after May's last day.
        e.db().execute("UPDATE CONTROLS SET LASTDAY = ?", {QDate(2026, 5, 31)});
        QVERIFY(debtors::prepareMonthEnd(e.db(), QDate(2026, 6, 30), {}).completed);
        QCOMPARE(balance(), owed);
        {
            Transaction tx(e.db());
            debtors::RollCreditorBalances(e.db(), QDate(2026, 6, 1), kToday.addDays(-1), {});
            tx.commit();
        }
        QCOMPARE(balance(), owed);
    }

    // A return whose stock left at the save is never offered for
    // confirmation, so its stock never leaves twice.
    void immediateReturnNeverConfirmed()
    {
        Env e;
        const SavedPurchaseReturn s = e.post(returnOf(e.db(), {returnLine(kProduct, 12, "6", "10")}));
        ExitDecision dec;
        dec.transNo = s.transNo;
        dec.authoriser = kSupervisor;
        dec.operatorId = 9;
        dec.today = kToday;
        QVERIFY(std::holds_alternative<ExitRefusal>(ConfirmStockExit(e.db(), dec)));
        QCOMPARE(e.stock(kProduct, 12), Quantity(14));
    }
};

}  // namespace tst_purchasereturns

QM_TEST_GUILESS_MAIN(tst_purchasereturns::TstPurchaseReturns)
#include "tst_purchasereturns.moc"
