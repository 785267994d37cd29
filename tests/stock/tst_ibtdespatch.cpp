// Despatches to another branch and set-offs between branches: Accept's
// checks and the line table, the despatch's rows, stock, marks, tender
// record and journal in both modes, the confirmation of a waiting despatch
// and the reversal of a dis-confirmed one, the refusals that leave nothing,
// the printed document; the set-off's row and its refusals.
#include "core/counters.h"
#include "core/workstation.h"
#include "despatchfixture.h"
#include "platform/reporttemplate.h"
#include "stock/exitconfirmation.h"
#include "stock/exitdocuments.h"
#include "stock/stockprintouts.h"
#include "testmain.h"

#include <QtTest>

namespace tst_ibtdespatch {

using namespace qm;
using namespace qm::stock;
using namespace despatchfixture;
using receivefixture::m;
using receivefixture::money2;
using receivefixture::DocumentEnv;

struct Env : DocumentEnv {
    Env() : DocumentEnv(modules(), seed) {}
    SavedDespatch post(const DespatchDocument& d) { return posted(postDespatch(db(), d)); }
    // What a save leaves that a refusal must not change.
    QString snapshot()
    {
        return DocumentEnv::snapshot({"NEXTTRANSACTIONNO", "NEXTPURCHASERETURNNO", "NEXTPURCHASENO"}, {{kProduct, 12}, {10, 24}});
    }
    // The journal of a document: account, debit and credit, in line order.
    QStringList journal(qint64 transNo)
    {
        QSqlQuery j = db().exec("SELECT ACCOUNTID, DR_AMOUNT, CR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? ORDER BY JOURNALID, JOURNAL_LINENO",
                                {transNo});
        QStringList out;
        while (j.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(j.value(0).toInt())
                       .arg(Money::fromVariant(j.value(1)).toString(2), Money::fromVariant(j.value(2)).toString(2));
        return out;
    }
};

class TstIbtDespatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A despatch open on a product made here when Process File brings the
    // central branch's product of its code: the save is refused in words
    // with nothing written; the product picked again, the despatch sends it
    // under its new code, never the product that arrived.
    void aDespatchOnAProductProcessFileMovedSendsTheProductChosen()
    {
        Env e;
        refusedUntilPickedAgain<DespatchLine>(
            e, despatchLine(kProduct, 12, "24", "10.50"), 12,
            [&](int code) {
                const auto p = lookUpDespatchStockLine(e.db(), QString::number(code), Quantity(12), 1);
                return p ? p->picked : std::nullopt;
            },
            [&](const DespatchLine& l) -> std::optional<QString> {
                const auto out = postDespatch(e.db(), despatch(e.db(), {l}));
                if (const auto* r = std::get_if<DespatchRefusal>(&out)) return r->text;
                return std::nullopt;
            },
            [&] { return e.snapshot(); }, "76");
    }

    // Accept's checks in their order, and the units a line takes: full
    // packs times the pack size plus loose units. With the negative-stock
    // rule on, more units than the stock line holds are refused and the
    // quantity boxes then offer what is there.
    void acceptChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("loose");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<bool>("refuseNegative");
        QTest::addColumn<QString>("onHand");
        QTest::addColumn<QString>("text");  // empty: accepted
        QTest::addColumn<QString>("units");  // accepted: its units; refused by the stock: "full/loose" after
        QTest::newRow("no product") << "" << "1" << "0" << "10" << "10" << false << "0" << "Enter Product Code and Description" << "";
        QTest::newRow("full not a number") << "12" << "x" << "0" << "10" << "10" << false << "0" << "Enter valid quantity figures" << "";
        QTest::newRow("loose never entered") << "12" << "1" << "" << "10" << "10" << false << "0" << "Enter valid quantity figures" << "";
        QTest::newRow("nothing to send") << "12" << "0" << "0" << "10" << "10" << false << "0" << "Enter valid quantity figure" << "";
        QTest::newRow("cost not a number") << "12" << "1" << "0" << "abc" << "10" << false << "0" << "Enter valid cost figure" << "";
        QTest::newRow("cost 0.00") << "12" << "1" << "0" << "0.00" << "10" << false << "0" << "Enter valid cost figure" << "";
        QTest::newRow("pack size 0") << "12" << "1" << "0" << "10" << "0" << false << "0" << "Invalid pack size" << "";
        QTest::newRow("loose only") << "12" << "0" << "5" << "10" << "10" << false << "0" << "" << "5";
        QTest::newRow("1,000 packs read with the group separator") << "12" << "1,000" << "0" << "1,250.00" << "10" << false << "0" << ""
                                                                   << "10000";
        QTest::newRow("rule off: more than on hand") << "12" << "3" << "0" << "10" << "10" << false << "25" << "" << "30";
        QTest::newRow("rule on: exactly what is on hand") << "12" << "2" << "5" << "10" << "10" << true << "25" << "" << "25";
        QTest::newRow("rule on: one unit more") << "12" << "2" << "6" << "10" << "10" << true << "25"
                                                << "There is less stock than the one on your Purchase Return" << "0/25";
        QTest::newRow("rule on: nothing on hand") << "12" << "1" << "0" << "10" << "10" << true << "-3"
                                                  << "There is less stock than the one on your Purchase Return" << "0/0";
        // Figures beyond their limits, refused in their boxes' words before
        // the stock check, the line's units and cost worked out first.
        QTest::newRow("a scan as the full packs") << "12" << "2000000001234" << "0" << "10" << "10" << true << "25"
                                                  << "Qty -Full must not be above 9,999,999" << "";
        QTest::newRow("a scan as the loose units") << "12" << "1" << "2000000001784" << "6000" << "10" << false << "0"
                                                   << "Qty -Loose must not be above 9,999,999" << "";
        QTest::newRow("a scan as the cost") << "12" << "1" << "0" << "2000000001784" << "10" << false << "0"
                                            << "Cost Price must not be above 9,999,999.9999" << "";
        QTest::newRow("more units than the limit") << "12" << "1000000" << "0" << "10" << "10" << false << "0"
                                                   << "Quantity must not be above 9,999,999" << "";
        QTest::newRow("a line cost beyond the amounts' limit") << "12" << "6000" << "0" << "9999999" << "10" << false << "0"
                                                               << "Line Cost must not be above 999,999,999.99" << "";
        QTest::newRow("at every limit") << "12" << "999999" << "9" << "9,999,999.9999" << "10" << false << "0" << "Line Cost must not be above 999,999,999.99" << "";
        QTest::newRow("the most a line may cost") << "12" << "99" << "0" << "1,010,101.01" << "1" << false << "0" << "" << "99";
    }
    void acceptChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, full);
        QFETCH(QString, loose);
        QFETCH(QString, cost);
        QFETCH(QString, pack);
        QFETCH(bool, refuseNegative);
        QFETCH(QString, onHand);
        QFETCH(QString, text);
        QFETCH(QString, units);
        DespatchEntry e{code, code.isEmpty() ? QString() : QStringLiteral("Product 12"), full, loose, cost, "120.00", pack, "1", "2",
                        *Quantity::parse(onHand)};
        const auto out = parseDespatchEntry(e, refuseNegative, 0);
        if (text.isEmpty()) {
            const DespatchLine& l = std::get<DespatchLine>(out);
            QCOMPARE(l.units, *Quantity::parse(units));
            QCOMPARE(l.warehouse, 2);
            QCOMPARE(l.taxCode, 1);
            return;
        }
        const DespatchRefusal& r = std::get<DespatchRefusal>(out);
        QCOMPARE(r.text, text);
        QCOMPARE(r.title, text.startsWith("There is") ? QStringLiteral("Purchase Return Error") : QStringLiteral("IBT Despatch Error"));
        if (!units.isEmpty()) QCOMPARE(r.qtyFullAfter.value_or("") + "/" + r.qtyLooseAfter.value_or(""), units);
    }

    // The grid's cells: a cost of 10.00 a pack of 30, 45 units, costs 15.00;
    // a changed quantity reprices its line; the same quantity, 0 or a line
    // out of range change nothing; Delete moves the later lines up.
    void lineModel()
    {
        DespatchLineModel model;
        QVERIFY(model.append(despatchLine(12, 30, "45", "10")));
        QVERIFY(model.append(despatchLine(10, 24, "12", "10")));
        QVERIFY(model.append(despatchLine(11, 3, "1", "1")));
        const auto cells = [&](int r) {
            QStringList out;
            for (int c = 0; c < 6; ++c) out << model.data(model.index(r, c)).toString();
            return out;
        };
        QCOMPARE(cells(0), (QStringList{"12", "Product 12", "45", "10.0000", "15.00", "30"}));
        QVERIFY(model.changeUnits(0, Quantity(60)));
        QCOMPARE(cells(0).at(4), QStringLiteral("20.00"));
        QVERIFY(!model.changeUnits(0, Quantity(60)));
        QVERIFY(!model.changeUnits(0, Quantity()));
        QVERIFY(!model.changeUnits(7, Quantity(1)));
        model.removeAt(1);
        QCOMPARE(model.count(), 2);
        QCOMPARE(cells(1).at(0), QStringLiteral("11"));
        model.removeAt(9);
        QCOMPARE(model.count(), 2);
    }

    // 24 units of a 12-pack at 10.50 to branch 2, 100 on hand: the row as
    // written, 76 left, both counters moved on by one, the tender record,
    // the journal (cost 21.00, the VAT within it 2.74) under the despatch's
    // number, the stock line stamped, the operator as confirmer.
    void despatchTakesStockOff()
    {
        Env e;
        const qint64 trans = Counters::peek(e.db(), "NEXTTRANSACTIONNO");
        const qint64 doc = Counters::peek(e.db(), "NEXTPURCHASERETURNNO");
        DespatchDocument d = despatch(e.db(), {despatchLine(kProduct, 12, "24", "10.50")});
        d.authoriserTwo = 9;
        const SavedDespatch s = e.post(d);
        QCOMPARE(s.transNo, trans);
        QCOMPARE(s.docNo, doc);
        QCOMPARE(s.destination, 2);
        QVERIFY(s.stockLeft);
        QVERIFY(s.missingLines.isEmpty());
        QCOMPARE(s.cost, m("21.00"));
        QCOMPARE(s.tax, m("2.74"));
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), trans + 1);
        QCOMPARE(Counters::peek(e.db(), "NEXTPURCHASERETURNNO"), doc + 1);
        QCOMPARE(e.stock(kProduct, 12), Quantity(76));
        const auto row = e.db().firstRow("SELECT BRANCHNO, TRANSLINENO, DOCNO, ACCOUNTID, IBT_BRANCH, SUPPLIERCODE, PRODUCTCODE, PACKSIZE, "
                                         "WAREHOUSEID, TRANTYPE, QUANTITY, QTYLEFT, ORIGINALQTY, COSTPRICE, SELLINGPRICE, LINETOTAL, "
                                         "ACC_PAYMENT, TAXCODE, BASECURRENCYRATE, AUTHORIZEDBY, AUTHORIZERTWO, USERID, TILLNO, TIMETRANS, "
                                         "CONFIRMEDBY, DISCONFIRMEDBY FROM TRANSACTIONS WHERE TRANSNO = ?",
                                         {s.transNo});
        QVERIFY(row);
        const QSqlRecord& r = *row;
        QCOMPARE(r.value("BRANCHNO").toString(), QStringLiteral("1"));
        QCOMPARE(r.value("TRANSLINENO").toInt(), 1);
        QCOMPARE(r.value("DOCNO").toLongLong(), doc);
        QCOMPARE(r.value("ACCOUNTID").toInt(), 0);
        QCOMPARE(r.value("IBT_BRANCH").toInt(), 2);
        QCOMPARE(r.value("SUPPLIERCODE").toInt(), 0);
        QCOMPARE(r.value("PRODUCTCODE").toInt(), kProduct);
        QCOMPARE(Quantity::fromVariant(r.value("PACKSIZE")), Quantity(12));
        QCOMPARE(r.value("WAREHOUSEID").toInt(), 1);
        QCOMPARE(r.value("TRANTYPE").toInt(), despatchType(e.db()));
        QCOMPARE(Quantity::fromVariant(r.value("QUANTITY")), Quantity(24));
        QCOMPARE(Quantity::fromVariant(r.value("QTYLEFT")), Quantity(76));
        QCOMPARE(Quantity::fromVariant(r.value("ORIGINALQTY")), Quantity(100));
        QCOMPARE(money2(r.value("COSTPRICE")), QStringLiteral("10.50"));
        QCOMPARE(money2(r.value("SELLINGPRICE")), QStringLiteral("100.00"));
        QCOMPARE(money2(r.value("LINETOTAL")), QStringLiteral("0.00"));
        QCOMPARE(money2(r.value("ACC_PAYMENT")), QStringLiteral("21.00"));
        QCOMPARE(r.value("TAXCODE").toInt(), 1);
        QCOMPARE(Rate::fromVariant(r.value("BASECURRENCYRATE")), Rate(1));
        QCOMPARE(r.value("AUTHORIZEDBY").toInt(), kSupervisor);
        QCOMPARE(r.value("AUTHORIZERTWO").toInt(), 9);
        QCOMPARE(r.value("USERID").toInt(), kOperator);
        QCOMPARE(r.value("TILLNO").toInt(), 2);
        QCOMPARE(r.value("TIMETRANS").toDate(), kToday);
        QCOMPARE(r.value("CONFIRMEDBY").toInt(), kOperator);
        QCOMPARE(r.value("DISCONFIRMEDBY").toInt(), 0);
        const auto line = e.db().firstRow("SELECT TIMETRANS, TTIME, USERID FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = 12", {kProduct});
        QCOMPARE(line->value(0).toDate(), kToday);
        QCOMPARE(line->value(1).toTime(), QTime(11, 15, 0));
        QCOMPARE(line->value(2).toInt(), kOperator);
        const auto totals = e.db().firstRow("SELECT TRANSTOTAL, TENDERTYPE, AUTHORIZEDBY, AMOUNTTENDERED, CHANGEAMOUNT FROM TRANSACTIONTOTALS "
                                            "WHERE TRANSNO = ?",
                                            {s.transNo});
        QVERIFY(totals);
        QCOMPARE(money2(totals->value(0)), QStringLiteral("21.00"));
        QCOMPARE(totals->value(1).toInt(), despatchType(e.db()));
        QCOMPARE(totals->value(2).toInt(), kOperator);
        QCOMPARE(money2(totals->value(3)), QStringLiteral("0.00"));
        QCOMPARE(e.journal(s.transNo), (QStringList{"530 21.00 0.00", "500 0.00 21.00", "500 2.74 0.00", "510 0.00 2.74"}));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE REF = ? AND DETAILS = 'IBT Despatch'",
                               {QStringLiteral("IBT Desp-%1").arg(s.transNo)})
                     .toInt(),
                 4);
        // Its stock left: the confirmation of waiting exits never lists it.
        QVERIFY(WaitingExits(e.db()).isEmpty());
    }

    // Several lines: one number of each counter, lines numbered from 1; a
    // stock line named twice gives each row what it held as the row was
    // written (while the stock waits, both rows start from the same units).
    void linesOfOneDespatch_data()
    {
        QTest::addColumn<bool>("reauthorize");
        QTest::addColumn<QString>("originals");
        QTest::addColumn<int>("left");
        QTest::newRow("stock leaves") << false << "100 76 30" << 70;
        QTest::newRow("stock waits") << true << "100 100 30" << 100;
    }
    void linesOfOneDespatch()
    {
        QFETCH(bool, reauthorize);
        QFETCH(QString, originals);
        QFETCH(int, left);
        Env e;
        DespatchDocument d =
            despatch(e.db(), {despatchLine(kProduct, 12, "24", "10.50"), despatchLine(kProduct, 12, "6", "10.50"), despatchLine(11, 3, "3", "1")});
        d.reauthorize = reauthorize;
        const SavedDespatch s = e.post(d);
        QSqlQuery q = e.db().exec("SELECT TRANSLINENO, ORIGINALQTY, TRANSNO, DOCNO FROM TRANSACTIONS ORDER BY TRANSLINENO");
        QStringList got;
        int lineNo = 0;
        while (q.next()) {
            QCOMPARE(q.value(0).toInt(), ++lineNo);
            QCOMPARE(q.value(2).toLongLong(), s.transNo);
            QCOMPARE(q.value(3).toLongLong(), s.docNo);
            got << Quantity::fromVariant(q.value(1)).toString(0);
        }
        QCOMPARE(got.join(' '), originals);
        QCOMPARE(e.stock(kProduct, 12), Quantity(left));
        QCOMPARE(s.cost, m("27.25"));  // 21.00 + 5.25 + 1.00
        QCOMPARE(e.count("TRANSACTIONTOTALS"), 1);
    }

    // Waiting mode: the stock stays on hand, its line stamped all the same,
    // both marks 0 so the confirmation lists it; the journal is posted. The
    // confirmation then takes the stock off once; a dis-confirmation of
    // another waiting despatch reverses its journal and moves no stock.
    void waitingDespatch()
    {
        Env e;
        DespatchDocument d = despatch(e.db(), {despatchLine(kProduct, 12, "24", "10.50")});
        d.reauthorize = true;
        const SavedDespatch s = e.post(d);
        QVERIFY(!s.stockLeft);
        QCOMPARE(e.stock(kProduct, 12), Quantity(100));
        const auto row = e.db().firstRow("SELECT CONFIRMEDBY, DISCONFIRMEDBY, QTYLEFT, ORIGINALQTY, PACKSIZE FROM TRANSACTIONS WHERE TRANSNO = ?",
                                         {s.transNo});
        QCOMPARE(row->value(0).toInt(), 0);
        QCOMPARE(row->value(1).toInt(), 0);
        QCOMPARE(Quantity::fromVariant(row->value(2)), Quantity(76));
        QCOMPARE(Quantity::fromVariant(row->value(3)), Quantity(100));
        QCOMPARE(Quantity::fromVariant(row->value(4)), Quantity(12));
        QCOMPARE(e.db().scalar("SELECT TTIME FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = 12", {kProduct}).toTime(), QTime(11, 15, 0));
        QCOMPARE(e.journal(s.transNo).size(), 4);
        const QList<WaitingExit> waiting = WaitingExits(e.db());
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting[0].transNo, s.transNo);
        QCOMPARE(waiting[0].totalCost, m("21.00"));

        const ExitDecision decision{s.transNo, kSupervisor, kOperator, true, kToday};
        const auto confirmed = ConfirmStockExit(e.db(), decision);
        QCOMPARE(std::get<ConfirmedExit>(confirmed).otherBranch, 2);
        QCOMPARE(e.stock(kProduct, 12), Quantity(76));
        QVERIFY(std::holds_alternative<ExitRefusal>(ConfirmStockExit(e.db(), decision)));
        QCOMPARE(e.stock(kProduct, 12), Quantity(76));

        const SavedDespatch other = e.post(d);
        const auto dis = DisConfirmStockExit(e.db(), ExitDecision{other.transNo, kSupervisor, kOperator, true, kToday});
        QVERIFY(std::get<DisConfirmedExit>(dis).journalId != 0);
        QCOMPARE(e.stock(kProduct, 12), Quantity(76));
        QCOMPARE(e.db().scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?",
                               {other.transNo, kTransitAccount})
                     .toDouble(),
                 0.0);
        QCOMPARE(e.journal(other.transNo).size(), 8);
    }

    // A line whose stock line is not there (a warehouse without the
    // product) is written with nothing on hand and moves nothing; no stock
    // line is made; the other lines are saved as usual.
    void missingStockLine()
    {
        Env e;
        const SavedDespatch s =
            e.post(despatch(e.db(), {despatchLine(kProduct, 12, "24", "10.50"), despatchLine(kProduct, 12, "5", "10.50", 2)}));
        QCOMPARE(s.missingLines, QList<int>{1});
        QCOMPARE(e.stock(kProduct, 12), Quantity(76));
        QVERIFY(!e.db().exists("SELECT 1 FROM STOCKMAST WHERE PRODUCTCODE = ? AND WAREHOUSEID = 2", {kProduct}));
        const auto row = e.db().firstRow("SELECT ORIGINALQTY, QTYLEFT, QUANTITY FROM TRANSACTIONS WHERE TRANSNO = ? AND TRANSLINENO = 2",
                                         {s.transNo});
        QCOMPARE(Quantity::fromVariant(row->value(0)), Quantity());
        QCOMPARE(Quantity::fromVariant(row->value(1)), Quantity());
        QCOMPARE(Quantity::fromVariant(row->value(2)), Quantity(5));
    }

    // The journal's VAT is the VAT within each line's value (units ÷ pack
    // size × cost), not of one pack; a zero-rated or unknown code adds none.
    void taxWithinLineValues_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("taxCode");
        QTest::addColumn<QString>("packCost");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("tax");
        QTest::newRow("10 packs at 50.00, 15%: 65.22, not 7.50") << "120" << 1 << "50" << "500.00" << "65.22";
        QTest::newRow("half a pack at 10.50, 15%") << "6" << 1 << "10.50" << "5.25" << "0.68";
        QTest::newRow("zero-rated") << "120" << 2 << "50" << "500.00" << "0.00";
        QTest::newRow("unknown code") << "24" << 7 << "10.50" << "21.00" << "0.00";
    }
    void taxWithinLineValues()
    {
        QFETCH(QString, units);
        QFETCH(int, taxCode);
        QFETCH(QString, packCost);
        QFETCH(QString, cost);
        QFETCH(QString, tax);
        Env e;
        const SavedDespatch s = e.post(despatch(e.db(), {despatchLine(kProduct, 12, qPrintable(units), qPrintable(packCost), 1, taxCode)}));
        QCOMPARE(s.cost, *Money::parse(cost));
        QCOMPARE(s.tax, *Money::parse(tax));
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT COALESCE(SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?",
                                                  {s.transNo, receivefixture::kVatAccount})),
                 *Money::parse(tax));
    }

    // Refusals write nothing and take no number.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("asked");  // the second authoriser was asked
        const QString error = QStringLiteral("IBT Despatch Error");
        QTest::newRow("destination not a number") << "letters" << "Enter a valid Branch No" << error << false;
        QTest::newRow("destination this branch") << "local" << "       Branch not found\nLocal Branch is not accepted" << error << true;
        QTest::newRow("destination not on file") << "unknown" << "       Branch not found\nLocal Branch is not accepted" << error << true;
        QTest::newRow("no lines") << "nolines" << "No products captured" << error << false;
        QTest::newRow("trading day closed") << "day" << "Invalid Transaction Date. Your Date is outside the trading day(s) range" << error << false;
        QTest::newRow("second authoriser refused") << "refused" << "" << "IBT Despatch Error" << true;
        QTest::newRow("second authoriser the first") << "same" << "First Authorizer cannot not be the same as second authorizer"
                                                     << "Receiving Error" << true;
        QTest::newRow("no despatch type") << "type" << "Invalid Transaction type\nContact Helpdesk For Assistance" << error << true;
        QTest::newRow("pack size 0") << "pack0" << "Invalid pack size" << error << true;
        QTest::newRow("rule on: another till sold meanwhile")
            << "short" << "There is less stock than the one on your Purchase Return" << "Purchase Return Error" << true;
        QTest::newRow("rule on, waiting: two lines over the stock")
            << "shortwaiting" << "There is less stock than the one on your Purchase Return" << "Purchase Return Error" << true;
        // A line no window would take, handed to the save as it stands.
        QTest::newRow("a line of 2,000,000,001,234 units")
            << "scanunits" << "Product 11: Quantity must not be above 9,999,999" << error << true;
        QTest::newRow("a line worth 15.36 trillion")
            << "scancost" << "Product 11: Line Cost must not be above 999,999,999.99" << error << true;
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(bool, asked);
        Env e;
        if (what == "day") e.db().execute("UPDATE WORKPLANLOGS SET ZREADID = 1");
        QList<DespatchLine> lines{despatchLine(kProduct, 12, "24", "10.50"), despatchLine(11, 3, "1", "1")};
        if (what == "nolines") lines.clear();
        if (what == "pack0") lines[1].packSize = Quantity();
        if (what == "scanunits") lines[1].units = *Quantity::parse("2000000001234");
        if (what == "scancost") {
            lines[1].units = Quantity(6000);
            lines[1].packCost = *Money::parse("7680000");
        }
        const char* to = what == "letters" ? "two" : what == "local" ? "1" : what == "unknown" ? "9" : "2";
        DespatchDocument d = despatch(e.db(), lines, to);
        if (what == "type") d.tranType = 0;
        if (what == "short") {
            d.refuseNegative = true;
            e.db().execute("UPDATE STOCKMAST SET QUANTITY = 20 WHERE PRODUCTCODE = ?", {kProduct});
        }
        if (what == "shortwaiting") {
            d.refuseNegative = true;
            d.reauthorize = true;
            d.lines << despatchLine(kProduct, 12, "80", "10.50");
        }
        const QString before = e.snapshot();
        bool wasAsked = false;
        auto out = SaveDespatch(e.db(), d, [&]() -> std::optional<int> {
            wasAsked = true;
            if (what == "refused") return std::nullopt;
            return what == "same" ? kSupervisor : 8;
        });
        const auto& r = std::get<DespatchRefusal>(out);
        QCOMPARE(r.text, text);
        QCOMPARE(r.title, title);
        QCOMPARE(wasAsked, asked);
        QCOMPARE(e.snapshot(), before);
        QCOMPARE(e.count("TRANSACTIONS"), 0);
    }

    // Without the counters' row the despatch fails with nothing written
    // (no row, stock, tender record or journal); saved again once the row
    // is back, it is written once.
    void noCountersRow()
    {
        Env e;
        const auto counters = e.db().firstRow("SELECT NEXTTRANSACTIONNO, NEXTPURCHASERETURNNO FROM CONTROLS");
        e.db().execute("ALTER TABLE CONTROLS RENAME TO CONTROLS_KEPT");
        e.db().execute("CREATE TABLE CONTROLS AS SELECT * FROM CONTROLS_KEPT WHERE 1 = 0");
        const DespatchDocument d = despatch(e.db(), {despatchLine(kProduct, 12, "24", "10.50")});
        bool failed = false;
        try {
            postDespatch(e.db(), d);
        } catch (const AppError&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(e.count("TRANSACTIONS"), 0);
        QCOMPARE(e.count("TRANSACTIONTOTALS"), 0);
        QCOMPARE(e.count("ACC_GLTRANSACTIONS"), 0);
        QCOMPARE(e.stock(kProduct, 12), Quantity(100));
        e.db().execute("DROP TABLE CONTROLS");
        e.db().execute("ALTER TABLE CONTROLS_KEPT RENAME TO CONTROLS");
        const SavedDespatch s = e.post(d);
        QCOMPARE(s.transNo, counters->value(0).toLongLong());
        QCOMPARE(e.count("TRANSACTIONS"), 1);
        QCOMPARE(e.stock(kProduct, 12), Quantity(76));
    }

    // The despatch prints from the shipped template with its five
    // parameters; the reprint looks for category 9.
    void printedDespatch()
    {
        Env e;
        e.db().execute("UPDATE SETUP SET COSTWITHOUTVAT = 1");
        const SavedDespatch s = e.post(despatch(e.db(), {despatchLine(kProduct, 12, "24", "10.50"), despatchLine(11, 3, "1", "1")}));
        StockPrintRequest r;
        r.kind = StockDocumentKind::Despatch;
        r.transNo = s.transNo;
        r.branchNo = QStringLiteral("1");
        r.ratedValues = true;
        r.fromBranchName = QStringLiteral("Riverside");
        r.fromBranchNo = QStringLiteral("2");
        const StockPrintout p = stockPrintout(e.db(), r);
        QCOMPARE(p.templateFile, QStringLiteral("KvorReps/IBTDespatch.rpt"));
        QStringList names;
        for (const auto& [name, value] : p.parameters) names << name + "=" + value.toString();
        QCOMPARE(names, (QStringList{QStringLiteral("paraTransNo=%1").arg(s.transNo), "paraBranch=1", "FROM_BR=Riverside", "FROM_BRNO=2",
                                     "RATEDAMOUNTS=true"}));
        QCOMPARE(reprintCategory(StockDocumentKind::Despatch), 9);
        QStringList printed;
        ReportTemplate::setPrintHandler([&](const QString& title, const QString& html) { printed << title << html; });
        printStockDocument(e.db(), r);
        // The confirmation prints a confirmed despatch from the same template.
        const ExitDocumentContext c{"1", false, "2", "Riverside"};
        QVERIFY(PrintExitDocument(e.db(), s.transNo, despatchType(e.db()), c));
        ReportTemplate::setPrintHandler({});
        QCOMPARE(printed.size(), 4);
        QCOMPARE(printed[0], QStringLiteral("IBT Despatch"));
        for (const int i : {1, 3}) {
            QVERIFY(printed[i].contains("Product 12"));
            QVERIFY(printed[i].contains("Riverside (2)"));
            QVERIFY(printed[i].contains("21.33"));  // 21.00 + 0.33
        }
    }

    // ---- Set-offs ----------------------------------------------------------

    // The set-off types as listed; the amount box's text once left.
    void setOffTypesAndAmountText()
    {
        Env e;
        QCOMPARE(setOffTypeNames(e.db()), (QStringList{"IBT SETOFF", "IBT Setoff Received"}));
        const QList<QPair<QString, QString>> cases{{"12500", "12,500.00"}, {"0.5", ".50"},     {"0", ".00"},
                                                   {"-1234.5", "-1,234.50"}, {"abc", "abc"}, {"", ""}, {"1,000", "1,000.00"}};
        for (const auto& [typed, shown] : cases) QCOMPARE(setOffAmountText(typed), shown);
    }

    // One row a save: 12,500 under a type of the transfer-receipt category
    // carries product 9, any other category 10; the transaction and purchase
    // counters move on by one; the effective date, no stock, no tender
    // record, no journal.
    void setOffRow_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("product");
        QTest::newRow("transfer-receipt category: 9") << "IBT Setoff Received" << 9;
        QTest::newRow("any other category: 10") << "IBT SETOFF" << 10;
    }
    void setOffRow()
    {
        QFETCH(QString, type);
        QFETCH(int, product);
        Env e;
        const qint64 trans = Counters::peek(e.db(), "NEXTTRANSACTIONNO");
        const qint64 purchase = Counters::peek(e.db(), "NEXTPURCHASENO");
        const qint64 returns = Counters::peek(e.db(), "NEXTPURCHASERETURNNO");
        const auto out = SaveSetOff(e.db(), setOff("12,500", qPrintable(type)), {});
        const SavedSetOff& s = std::get<SavedSetOff>(out);
        QCOMPARE(s.transNo, trans);
        QCOMPARE(s.docNo, purchase);
        QCOMPARE(s.productCode, product);
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), trans + 1);
        QCOMPARE(Counters::peek(e.db(), "NEXTPURCHASENO"), purchase + 1);
        QCOMPARE(Counters::peek(e.db(), "NEXTPURCHASERETURNNO"), returns);
        QCOMPARE(e.count("TRANSACTIONS"), 1);
        const auto r = e.db().firstRow("SELECT BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, TRANTYPE, TENDER_TYPE, IBT_BRANCH, SUPPLIERCODE, "
                                       "PACKSIZE, PRODUCTCODE, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, LINETOTAL, DISCOUNTAMOUNT, "
                                       "ACC_PAYMENT, FOREXEXCHANGERATE, BASECURRENCYRATE, TILLNO, TIMETRANS, TTIME, USERID FROM TRANSACTIONS");
        const int typeId = e.db().scalar("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = ?", {type}).toInt();
        QCOMPARE(r->value("BRANCHNO").toString(), QStringLiteral("1"));
        QCOMPARE(r->value("TRANSLINENO").toInt(), 1);
        QCOMPARE(r->value("DOCNO").toLongLong(), purchase);
        QCOMPARE(r->value("TRANTYPE").toInt(), typeId);
        QCOMPARE(r->value("TENDER_TYPE").toInt(), typeId);
        QCOMPARE(r->value("IBT_BRANCH").toInt(), 2);
        QCOMPARE(r->value("SUPPLIERCODE").toInt(), 0);
        QCOMPARE(Quantity::fromVariant(r->value("PACKSIZE")), Quantity(1));
        QCOMPARE(r->value("PRODUCTCODE").toInt(), product);
        QCOMPARE(Quantity::fromVariant(r->value("QUANTITY")), Quantity(1));
        for (const char* c : {"COSTPRICE", "PRICEB4TAX", "SELLINGPRICE", "LINETOTAL"}) QCOMPARE(money2(r->value(c)), QStringLiteral("12500.00"));
        QCOMPARE(money2(r->value("DISCOUNTAMOUNT")), QStringLiteral("0.00"));
        QCOMPARE(money2(r->value("ACC_PAYMENT")), QStringLiteral("0.00"));
        QCOMPARE(Rate::fromVariant(r->value("FOREXEXCHANGERATE")), Rate(1));
        QCOMPARE(Rate::fromVariant(r->value("BASECURRENCYRATE")), Rate(1));
        QCOMPARE(r->value("TILLNO").toInt(), 2);
        QCOMPARE(r->value("TIMETRANS").toDate(), kToday.addDays(-1));
        QCOMPARE(r->value("TTIME").toTime(), QTime(12, 5, 0));
        QCOMPARE(r->value("USERID").toInt(), kOperator);
        QCOMPARE(e.count("TRANSACTIONTOTALS"), 0);
        QCOMPARE(e.count("ACC_GLTRANSACTIONS"), 0);
        QCOMPARE(e.stock(kProduct, 12), Quantity(100));
    }

    // Refusals write nothing and take no number. A zero or negative amount
    // needs an administrator who is not the operator (the branch authorises
    // elsewhere); granted, the row carries the amount as it is.
    void setOffRefusals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<int>("by");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("text");  // empty: written
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("asked");
        const QString t = QStringLiteral("IBT Setoff Error");
        QTest::newRow("amount not a number") << "12x" << "IBT SETOFF" << "2" << 0 << false << "Amount must be numeric" << "IBT Set offError"
                                             << false;
        QTest::newRow("no branch") << "100" << "IBT SETOFF" << "" << 0 << false << "Select IBT Branch" << t << false;
        QTest::newRow("branch not a number") << "100" << "IBT SETOFF" << "two" << 0 << false << "Select IBT Branch" << t << false;
        QTest::newRow("this branch") << "100" << "IBT SETOFF" << "1" << 0 << false << "Select IBT Branch" << t << false;
        QTest::newRow("negative, no branch: checked too") << "-100" << "IBT SETOFF" << "" << kSupervisor << true << "Select IBT Branch" << t
                                                          << false;
        QTest::newRow("negative, refused") << "-100" << "IBT SETOFF" << "2" << 0 << false << "Amount must be more than zero" << t << true;
        QTest::newRow("negative, no administrator") << "-100" << "IBT SETOFF" << "2" << 8 << false << "Amount must be more than zero" << t
                                                    << true;
        QTest::newRow("zero, the operator himself") << "0" << "IBT SETOFF" << "2" << kOperator << true
                                                    << "Authorization cannot be done by the logged in operator" << "Authorization Error"
                                                    << true;
        QTest::newRow("type of another module") << "100" << "IBT Despatch" << "2" << 0 << false << "Tender Type Not Found" << t << false;
        QTest::newRow("a pattern for the type") << "100" << "IBT%" << "2" << 0 << false << "Tender Type Not Found" << t << false;
        QTest::newRow("the type's case aside") << "100" << "ibt setoff" << "3" << 0 << false << "" << "" << false;
        QTest::newRow("negative by another administrator") << "-250.5" << "IBT SETOFF" << "3" << kSupervisor << true << "" << "" << true;
        QTest::newRow("zero by another administrator") << "0" << "IBT SETOFF" << "3" << kSupervisor << true << "" << "" << true;
    }
    void setOffRefusals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, type);
        QFETCH(QString, branch);
        QFETCH(int, by);
        QFETCH(bool, admin);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(bool, asked);
        Env e;
        const QString before = e.snapshot();
        bool wasAsked = false;
        test::ScriptedMessages& boxes = e.env.messages();
        boxes.clear();
        const auto out = SaveSetOff(e.db(), setOff(qPrintable(amount), qPrintable(type), qPrintable(branch)), [&] {
            wasAsked = true;
            return AuthoriserAnswer{by, 2, admin, admin, false};
        });
        QCOMPARE(wasAsked, asked);
        if (asked) QCOMPARE(boxes.texts().value(0), QStringLiteral("Your are effecting a negative amount\nAuthorise the setoff"));
        if (text.isEmpty()) {
            const SavedSetOff& s = std::get<SavedSetOff>(out);
            QCOMPARE(s.amount, *Money::parse(amount));
            QCOMPARE(Money::fromVariant(e.db().scalar("SELECT LINETOTAL FROM TRANSACTIONS")), *Money::parse(amount));
            QCOMPARE(e.db().scalar("SELECT IBT_BRANCH FROM TRANSACTIONS").toInt(), 3);
            return;
        }
        const SetOffRefusal& r = std::get<SetOffRefusal>(out);
        QCOMPARE(r.text, text);
        QCOMPARE(r.title, title);
        QCOMPARE(e.snapshot(), before);
    }
};

}  // namespace tst_ibtdespatch

QM_TEST_GUILESS_MAIN(tst_ibtdespatch::TstIbtDespatch)
#include "tst_ibtdespatch.moc"
