// Write-offs: the line cost rounding and the journal it sums to, Accept's
// checks, the save's rows, stock, marks and journal in both modes, the
// refusals and a failure that leave nothing, and the printed documents.
#include "core/counters.h"
#include "core/gates.h"
#include "core/workstation.h"
#include "platform/reporttemplate.h"
#include "stock/exitdocuments.h"
#include "testmain.h"
#include "writeofffixture.h"

#include <QDir>
#include <QtTest>

namespace tst_writeoffs {

using namespace qm;
using namespace qm::stock;
using namespace writeofffixture;
using receivefixture::m;

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
        seed(db());
    }
    int count(const char* table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    Quantity stock(int code, int pack, int warehouse = 1)
    {
        return Quantity::fromVariant(db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?",
                                                 {code, pack, warehouse}));
    }
    SavedWriteOff post(const WriteOffDocument& d)
    {
        auto out = postWriteOff(db(), d);
        if (auto* r = std::get_if<WriteOffRefusal>(&out)) qFatal("refused: %s", qPrintable(r->text));
        return std::get<SavedWriteOff>(out);
    }
    // What a save leaves that a refusal must not change.
    QString snapshot()
    {
        return QStringLiteral("%1/%2/%3/%4/%5/%6")
            .arg(Counters::peek(db(), "NEXTTRANSACTIONNO"))
            .arg(Counters::peek(db(), "NEXTPURCHASERETURNNO"))
            .arg(count("TRANSACTIONS"))
            .arg(count("ACC_GLTRANSACTIONS"))
            .arg(stock(10, 24).toString())
            .arg(stock(11, 3).toString());
    }
};

QString money2(const QVariant& v) { return Money::fromVariant(v).toString(2); }

class TstWriteOffs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A line's cost: units ÷ pack size × cost per pack, to two decimals,
    // halves away from zero (never to the even digit).
    void lineCost_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("pack");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12 of 24 at 10.00") << "12" << 24 << "10" << "5.00";
        QTest::newRow("1 of 3 at 1.00: 0.33") << "1" << 3 << "1" << "0.33";
        QTest::newRow("5 of 10 at 25.00") << "5" << 10 << "25" << "12.50";
        QTest::newRow("1 of 8 at 0.20: 0.025 up, not to even 0.02") << "1" << 8 << "0.20" << "0.03";
        QTest::newRow("half a unit at 3.33: 1.665 up") << "0.5" << 1 << "3.33" << "1.67";
        QTest::newRow("1 of 8 at 0.04: 0.005 up") << "1" << 8 << "0.04" << "0.01";
        QTest::newRow("2 of 3 at 1.00: 0.666 up") << "2" << 3 << "1" << "0.67";
    }
    void lineCost()
    {
        QFETCH(QString, units);
        QFETCH(int, pack);
        QFETCH(QString, cost);
        QFETCH(QString, expected);
        WriteOffLine l = writeOffLine(11, pack, "1", "1");
        l.units = *Quantity::parse(units);
        l.cost = *Money::parse(cost);
        QCOMPARE(l.lineCost().toString(2), expected);
    }

    // The journal is the sum of the rounded lines: three lines of 1 of 3 at
    // 1.00 post 0.99, not 1.00; three of 12 of 24 at 10.00 post 15.00.
    void journalSumsRoundedLines_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("pack");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("line");
        QTest::newRow("1 of 3 at 1.00, three times") << 11 << 3 << "1" << "1" << "0.99" << "0.33";
        QTest::newRow("12 of 24 at 10.00, three times") << 10 << 24 << "12" << "10" << "15.00" << "5.00";
    }
    void journalSumsRoundedLines()
    {
        QFETCH(int, code);
        QFETCH(int, pack);
        QFETCH(QString, units);
        QFETCH(QString, cost);
        QFETCH(QString, journal);
        QFETCH(QString, line);
        Env e;
        const WriteOffLine l = writeOffLine(code, pack, qPrintable(units), qPrintable(cost));
        const SavedWriteOff s = e.post(document(e.db(), {l, l, l}));
        QCOMPARE(s.cost.toString(2), journal);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND ACC_PAYMENT = ?", {s.transNo, line}).toInt(), 3);
        QCOMPARE(money2(e.db().scalar("SELECT DR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?", {kWriteOffAccount})), journal);
        QCOMPARE(money2(e.db().scalar("SELECT CR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?", {receivefixture::kStockAccount})),
                 journal);
    }

    // Accept's checks in their order, each under the kind's error title.
    void acceptChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << "code" << "" << "Enter Product Code and Description";
        QTest::newRow("no description") << "description" << "" << "Enter Product Code and Description";
        QTest::newRow("quantity not a number") << "quantity" << "x" << "Quantity must be numeric";
        QTest::newRow("quantity 0") << "quantity" << "0" << "Quantity must be above zero";
        QTest::newRow("quantity below 0") << "quantity" << "-2" << "Quantity must be above zero";
        QTest::newRow("cost 0") << "cost" << "0.00" << "Cost must be above zero";
        QTest::newRow("no supplier") << "supplier" << "" << "Invalid supplier code";
        QTest::newRow("pack size 0") << "pack" << "0" << "Invalid pack size";
        QTest::newRow("accepted") << "" << "" << "";
        QTest::newRow("half a unit accepted") << "quantity" << "0.5" << "";
        QTest::newRow("pack size not a number: 1") << "pack" << "" << "";
        // Figures beyond their limits, worked out before the line is taken.
        QTest::newRow("15 digits as the quantity") << "quantity" << "900000000000000" << "Quantity must not be above 9,999,999";
        QTest::newRow("four scans as the quantity") << "quantity" << "2000000000268200000000123420000000017846001234567890"
                                                    << "Quantity must not be above 9,999,999";
        QTest::newRow("a line cost beyond the amounts' limit") << "quantity" << "9999999" << "Line Cost must not be above 999,999,999.99";
    }
    void acceptChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        for (const WriteOffKind kind : writeOffKinds()) {
            WriteOffEntry e{"10", "Product 10", "5", "1,025.00", "40.00", "10", "2", 31};
            if (field == "code") e.productCode = value;
            if (field == "description") e.description = value;
            if (field == "quantity") e.quantity = value;
            if (field == "cost") e.cost = value;
            if (field == "pack") e.packSize = value;
            if (field == "supplier") e.supplierCode.reset();
            const auto out = parseWriteOffEntry(kind, e, 0);
            if (message.isEmpty()) {
                const auto& l = std::get<WriteOffLine>(out);
                QCOMPARE(l.productCode, 10);
                QCOMPARE(l.cost, m("1025"));
                QCOMPARE(l.selling, m("40"));
                QCOMPARE(l.warehouse, 2);
                QCOMPARE(l.supplierCode, 31);
                QCOMPARE(l.packSize, Quantity(field == "pack" ? 1 : 10));
            } else {
                const auto& r = std::get<WriteOffRefusal>(out);
                QCOMPARE(r.text, message);
                QCOMPARE(r.title, writeOffTexts(kind).errorTitle);
            }
        }
    }

    // The 50,000th line is taken, the next refused, in the checks and in the table.
    void fiftyThousandLines()
    {
        const WriteOffEntry e{"10", "Product 10", "1", "1.00", "2.00", "1", "1", 31};
        QVERIFY(std::holds_alternative<WriteOffLine>(parseWriteOffEntry(WriteOffKind::Breakages, e, 49999)));
        QCOMPARE(std::get<WriteOffRefusal>(parseWriteOffEntry(WriteOffKind::Breakages, e, 50000)).text,
                 QStringLiteral("Maximum number of lines reached"));
        WriteOffLineModel model;
        const WriteOffLine l = std::get<WriteOffLine>(parseWriteOffEntry(WriteOffKind::Breakages, e, 0));
        for (int i = 0; i < 50000; ++i) QVERIFY(model.append(l));
        QVERIFY(!model.append(l));
        QCOMPARE(model.rowCount(), 50000);
    }

    // The grid's cells, and Delete taking the middle line of three.
    void lineModel()
    {
        WriteOffLineModel model;
        WriteOffLine a = writeOffLine(10, 10, "5", "25");
        a.cost = m("1.23");
        model.append(writeOffLine(10, 10, "5", "25"));
        model.append(a);
        model.append(writeOffLine(11, 3, "1", "1"));
        const auto cell = [&](int r, int c) { return model.data(model.index(r, c)).toString(); };
        QCOMPARE((QStringList{cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
                 (QStringList{"10", "Product 10", "5", "25.0000", "12.50"}));
        QCOMPARE(cell(1, 3), QStringLiteral("1.2300"));
        model.removeAt(1);
        QCOMPARE(model.count(), 2);
        QCOMPARE(cell(1, 0), QStringLiteral("11"));
        model.removeAt(5);  // out of range: nothing
        QCOMPARE(model.count(), 2);
    }

    // A save with the setting off: one document, its numbers, the rows as
    // written, the stock taken off line by line (a stock line twice: the
    // second row starts where the first left it), the rows confirmed by the
    // operator, the journal under the document's number.
    // A write-off open on a product made here when Process File gives its
    // code to the central branch's product: refused in words with nothing
    // written; the product picked again, its stock is written off under its
    // new code, never the arriving product's.
    void aWriteOffOnAProductProcessFileMovedTakesOffTheProductChosen()
    {
        receivefixture::DocumentEnv e(modules(), seed);
        receivefixture::refusedUntilPickedAgain<WriteOffLine>(
            e, writeOffLine(10, 24, "12", "10"), 24,
            [&](int code) {
                const auto p = lookUpWriteOffStockLine(e.db(), QString::number(code), Quantity(24), 1);
                return p ? p->picked : std::nullopt;
            },
            [&](const WriteOffLine& l) -> std::optional<QString> {
                WriteOffDocument d = document(e.db(), {l});
                d.authorisedBy = kSupervisor;
                const auto out = postWriteOff(e.db(), d);
                if (const auto* r = std::get_if<WriteOffRefusal>(&out)) return r->text;
                return std::nullopt;
            },
            [&] {
                return e.snapshot({QStringLiteral("NEXTTRANSACTIONNO"), QStringLiteral("NEXTPURCHASERETURNNO")}, {});
            },
            "88");
    }

    void saveTakesStockOff()
    {
        Env e;
        const qint64 trans = Counters::peek(e.db(), "NEXTTRANSACTIONNO");
        const qint64 doc = Counters::peek(e.db(), "NEXTPURCHASERETURNNO");
        WriteOffDocument d = document(e.db(), {writeOffLine(10, 24, "12", "10"), writeOffLine(11, 3, "1", "1"), writeOffLine(10, 24, "6", "10")});
        d.authorisedBy = kSupervisor;
        const SavedWriteOff s = e.post(d);
        QCOMPARE(s.transNo, trans);
        QCOMPARE(s.docNo, doc);
        QVERIFY(s.stockLeft);
        QCOMPARE(s.cost, m("7.83"));
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), trans + 1);
        QCOMPARE(Counters::peek(e.db(), "NEXTPURCHASERETURNNO"), doc + 1);
        QCOMPARE(e.stock(10, 24), Quantity(82));
        QCOMPARE(e.stock(10, 24, 2), Quantity(40));
        QCOMPARE(e.stock(11, 3), Quantity(29));
        QSqlQuery q = e.db().exec("SELECT TRANSLINENO, DOCNO, SUPPLIERCODE, PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, QTYLEFT, "
                                  "ORIGINALQTY, COSTPRICE, SELLINGPRICE, LINETOTAL, ACC_PAYMENT, AUTHORIZEDBY, USERID, TILLNO, "
                                  "CONFIRMEDBY, DISCONFIRMEDBY, BRANCHNO, TIMETRANS FROM TRANSACTIONS WHERE TRANSNO = ? ORDER BY TRANSLINENO",
                                  {s.transNo});
        const QStringList expected{"1 10 24 12 88 100 5.00", "2 11 3 1 29 30 0.33", "3 10 24 6 82 88 2.50"};
        QStringList got;
        QList<QSqlRecord> rows;
        while (q.next()) rows << q.record();
        for (const QSqlRecord& q : rows) {
            got << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(q.value(0).toInt())
                       .arg(q.value(3).toInt())
                       .arg(Quantity::fromVariant(q.value(4)).toString(0))
                       .arg(Quantity::fromVariant(q.value(7)).toString(0))
                       .arg(Quantity::fromVariant(q.value(8)).toString(0))
                       .arg(Quantity::fromVariant(q.value(9)).toString(0))
                       .arg(money2(q.value(13)));
            QCOMPARE(q.value(1).toLongLong(), s.docNo);
            QCOMPARE(q.value(2).toInt(), 0);
            QCOMPARE(q.value(6).toInt(), breakagesType(e.db()));
            QCOMPARE(money2(q.value(12)), QStringLiteral("0.00"));
            QCOMPARE(q.value(14).toInt(), kSupervisor);
            QCOMPARE(q.value(15).toInt(), kOperator);
            QCOMPARE(q.value(16).toInt(), 2);
            QCOMPARE(q.value(17).toInt(), kOperator);
            QCOMPARE(q.value(18).toInt(), 0);
            QCOMPARE(q.value(19).toString(), QStringLiteral("1"));
            QCOMPARE(q.value(20).toDate(), kToday);
        }
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ?", {s.transNo}).toInt(), 3);
        QCOMPARE(got, expected);
        QSqlQuery j = e.db().exec("SELECT ACCOUNTID, DR_AMOUNT, CR_AMOUNT, REF, DETAILS, TRANSNO FROM ACC_GLTRANSACTIONS ORDER BY JOURNAL_LINENO");
        QStringList journal;
        while (j.next())
            journal << QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(j.value(0).toInt())
                           .arg(money2(j.value(1)), money2(j.value(2)), j.value(3).toString(), j.value(4).toString())
                           .arg(j.value(5).toLongLong() == s.transNo ? "true" : "false");
        QCOMPARE(journal, (QStringList{QStringLiteral("520 7.83 0.00 Breakages-%1 Breakages true").arg(s.transNo),
                                       QStringLiteral("500 0.00 7.83 Breakages-%1 Breakages true").arg(s.transNo)}));
        // No tender record: a write-off is no payment.
        QCOMPARE(e.count("TRANSACTIONTOTALS"), 0);
    }

    // The marks and the stock by the setting and the authoriser: with exits
    // confirmed by a second person both marks stay 0 and the stock waits
    // (both rows of one stock line start from the same quantity); without,
    // the operator confirms at the save. The authoriser is this save's, else 0.
    void marksByMode_data()
    {
        QTest::addColumn<bool>("reauthorize");
        QTest::addColumn<int>("authoriser");
        QTest::addColumn<int>("confirmedBy");
        QTest::addColumn<int>("stockAfter");
        QTest::addColumn<int>("secondOriginal");
        QTest::newRow("setting off, authorised") << false << kSupervisor << kOperator << 82 << 88;
        QTest::newRow("setting off, nobody asked") << false << 0 << kOperator << 82 << 88;
        QTest::newRow("setting on, authorised") << true << kSupervisor << 0 << 100 << 100;
        QTest::newRow("setting on, nobody asked") << true << 0 << 0 << 100 << 100;
    }
    void marksByMode()
    {
        QFETCH(bool, reauthorize);
        QFETCH(int, authoriser);
        QFETCH(int, confirmedBy);
        QFETCH(int, stockAfter);
        QFETCH(int, secondOriginal);
        Env e;
        nameAuthoriser(99, 2);  // a stale authoriser of some earlier command counts for nothing
        WriteOffDocument d = document(e.db(), {writeOffLine(10, 24, "12", "10"), writeOffLine(10, 24, "6", "10")},
                                      WriteOffKind::ExpiredStock);
        d.reauthorize = reauthorize;
        auto out = SaveWriteOff(e.db(), d, [&] { return std::optional<int>(authoriser); });
        const SavedWriteOff s = std::get<SavedWriteOff>(out);
        QCOMPARE(s.stockLeft, !reauthorize);
        QCOMPARE(e.stock(10, 24), Quantity(stockAfter));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND CONFIRMEDBY = ? AND DISCONFIRMEDBY = 0 "
                               "AND AUTHORIZEDBY = ? AND PACKSIZE = 24",
                               {s.transNo, confirmedBy, authoriser})
                     .toInt(),
                 2);
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT ORIGINALQTY FROM TRANSACTIONS WHERE TRANSNO = ? AND TRANSLINENO = 2", {s.transNo})),
                 Quantity(secondOriginal));
        // The journal is posted in both modes (a dis-confirmation reverses it).
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE REF = ?", {QStringLiteral("Expired-%1").arg(s.transNo)}).toInt(), 2);
        QCOMPARE(e.db().scalar("SELECT DETAILS FROM ACC_GLTRANSACTIONS WHERE REF = ?", {QStringLiteral("Expired-%1").arg(s.transNo)}).toString(),
                 QStringLiteral("Expired Stock"));
    }

    // Refusals write nothing and take no number: the trading day, the
    // authorisation, the type, a stock line that is not there (checked
    // before any write, also after good lines), no lines, a pack size of 0.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("trading day closed") << "day" << "Invalid Transaction Date. Your Date is outside the trading day(s) range"
                                            << "Write-Off Breakages Error";
        QTest::newRow("authorisation refused") << "authorisation" << "" << "";
        QTest::newRow("no transaction type") << "type" << "Invalid Transaction Type" << "Write-Off Error";
        QTest::newRow("stock line missing") << "stockline" << "Item not found" << "Write-Off";
        QTest::newRow("no lines") << "nolines" << "No items captured" << "Write-Off Error";
        QTest::newRow("pack size 0") << "pack0" << "Invalid pack size" << "Write-Off Error";
        QTest::newRow("a line of 2,000,000,001,234 units") << "scanunits" << "Product 11: Quantity must not be above 9,999,999"
                                                           << "Write-Off Error";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        QFETCH(QString, title);
        Env e;
        if (what == "day") e.db().execute("UPDATE WORKPLANLOGS SET ZREADID = 1");
        QList<WriteOffLine> lines{writeOffLine(10, 24, "12", "10"), writeOffLine(11, 3, "1", "1")};
        if (what == "stockline") lines << writeOffLine(11, 3, "1", "1", 2);  // no line of it in warehouse 2
        if (what == "nolines") lines.clear();
        if (what == "pack0") lines[1].packSize = Quantity();
        if (what == "scanunits") lines[1].units = *Quantity::parse("2000000001234");
        WriteOffDocument d = document(e.db(), lines);
        if (what == "type") d.tranType = 0;
        const QString before = e.snapshot();
        bool asked = false;
        auto out = SaveWriteOff(e.db(), d, [&]() -> std::optional<int> {
            asked = true;
            if (what == "authorisation") return std::nullopt;
            return kSupervisor;
        });
        const auto& r = std::get<WriteOffRefusal>(out);
        QCOMPARE(r.text, text);
        QCOMPARE(r.title, title);
        QCOMPARE(asked, what != "day");  // the trading day is refused before anyone is asked
        QCOMPARE(e.snapshot(), before);
        QCOMPARE(e.count("TRANSACTIONS"), 0);
    }

    // A failure at the journal leaves nothing: no numbers, rows or stock;
    // saving the same lines again writes one document.
    void failureAtTheJournalChangesNothing()
    {
        Env e;
        const QString before = e.snapshot();
        const WriteOffDocument d = document(e.db(), {writeOffLine(10, 24, "12", "10"), writeOffLine(11, 3, "2", "1")});
        e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS RENAME TO ACC_GLTRANSACTIONS_OFF");
        bool failed = false;
        try {
            postWriteOff(e.db(), d);
        } catch (const AppError&) {
            failed = true;
        }
        e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS_OFF RENAME TO ACC_GLTRANSACTIONS");
        QVERIFY(failed);
        QCOMPARE(e.snapshot(), before);
        const SavedWriteOff s = e.post(d);
        QCOMPARE(e.db().scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), 1);
        QCOMPARE(e.count("TRANSACTIONS"), 2);
        QCOMPARE(e.stock(10, 24), Quantity(88));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ?", {s.transNo}).toInt(), 2);
    }

    // The document of a confirmed exit, by its type's category and module.
    void exitDocumentByType_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("costWithoutVat");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("breakages") << "Breakages" << false << "Breakages.rpt" << QStringList{"paraTransNo", "paraBranch", "COSTINFOREX"};
        QTest::newRow("expired stock: rated amounts too")
            << "Expired Drugs" << false << "ExpiredDrugs.rpt" << QStringList{"paraTransNo", "paraBranch", "COSTINFOREX", "RATEDAMOUNTS"};
        QTest::newRow("purchase return") << "Returns" << false << "GRV.rpt" << QStringList{"paraTransNo", "paraBranch", "RATEDAMOUNTS"};
        QTest::newRow("purchase return without VAT")
            << "Returns" << true << "GRVWithoutVAT.rpt" << QStringList{"paraTransNo", "paraBranch", "RATEDAMOUNTS"};
        QTest::newRow("despatch") << "IBT Despatch" << false << "IBTDespatch.rpt"
                                  << QStringList{"paraTransNo", "paraBranch", "FROM_BR", "FROM_BRNO", "RATEDAMOUNTS"};
        QTest::newRow("stocktake loss: none") << "StocktakeReturns" << false << "" << QStringList{};
        QTest::newRow("goods received: none") << "Receiving" << false << "" << QStringList{};
    }
    void exitDocumentByType()
    {
        QFETCH(QString, module);
        QFETCH(bool, costWithoutVat);
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        Env e;
        e.db().execute("UPDATE SETUP SET COSTWITHOUTVAT = ?", {costWithoutVat ? 1 : 0});
        const int type = typeOf(e.db(), qPrintable(module));
        const ExitDocumentContext c{"1", false, "3", "Riverside"};
        const auto d = exitDocumentFor(e.db(), 77, type, c);
        if (file.isEmpty()) {
            QVERIFY(!d);
            return;
        }
        QVERIFY(d);
        QCOMPARE(d->templateFile, file);
        QStringList got;
        for (const auto& p : d->parameters) got << p.first;
        QCOMPARE(got, names);
        QCOMPARE(d->parameters[0].second.toLongLong(), 77);
        if (module == "IBT Despatch") {
            QCOMPARE(d->parameters[2].second.toString(), QStringLiteral("Riverside"));
            QCOMPARE(d->parameters[3].second.toString(), QStringLiteral("3"));
        }
    }

    // A saved write-off prints from the shipped template with its lines and
    // total; a program folder's KvorReps/ copy wins over the shipped one.
    void printedDocument()
    {
        Env e;
        const SavedWriteOff s = e.post(document(e.db(), {writeOffLine(10, 24, "12", "10"), writeOffLine(11, 3, "1", "1")}));
        QStringList printed;
        ReportTemplate::setPrintHandler([&](const QString& title, const QString& html) { printed << title << html; });
        const ExitDocumentContext c{"1", true, {}, {}};
        printExitDocument(e.db(), writeOffDocument(WriteOffKind::Breakages, s.transNo, c));
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed[0], QStringLiteral("Breakages Write-Off"));
        QVERIFY(printed[1].contains("Product 10"));
        QVERIFY(printed[1].contains("Product 11"));
        QVERIFY(printed[1].contains("5.33"));
        QVERIFY(printed[1].contains("Counter Clerk"));
        QDir(e.env.folder()).mkpath("KvorReps");
        e.env.writeFile("KvorReps/ExpiredDrugs.rpt", "#title: Site Copy\n#param: paraTransNo integer\n#body:\n<p>{{paraTransNo}}</p>\n");
        printed.clear();
        printExitDocument(e.db(), writeOffDocument(WriteOffKind::ExpiredStock, s.transNo, c));
        ReportTemplate::setPrintHandler({});
        QCOMPARE(printed.value(0), QStringLiteral("Site Copy"));
        QVERIFY(printed.value(1).contains(QString::number(s.transNo)));
    }
};

}  // namespace tst_writeoffs

QM_TEST_GUILESS_MAIN(tst_writeoffs::TstWriteOffs)
#include "tst_writeoffs.moc"
