// The stock document printouts: the template by kind and COSTWITHOUTVAT
// (read at each print), the parameters typed in their positions, the
// document printed through the report engine and read back from the
// printer for its number; a program-folder copy of a template wins; the
// print timer ticks once, for the document it was armed for.
#include "platform/reportpages.h"
#include "platform/reporttemplate.h"
#include "receivefixture.h"
#include "stock/stockprintouts.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

namespace tst_stockprintouts {

using namespace qm;
using namespace qm::stock;
using namespace receivefixture;

struct Printed {
    QStringList titles;
    QStringList pages;
    Printed()
    {
        ReportTemplate::setPrintHandler([this](const QString& title, const QString& html) {
            titles << title;
            pages << html;
        });
    }
    ~Printed() { ReportTemplate::setPrintHandler({}); }
};

StockPrintRequest request(StockDocumentKind kind, qint64 transNo, const QString& branchNo = {})
{
    StockPrintRequest r;
    r.kind = kind;
    r.transNo = transNo;
    r.branchNo = branchNo;
    return r;
}

StockPrintTimer::Armed armed(qint64 transNo, bool reprint)
{
    return {request(StockDocumentKind::GoodsReceived, transNo), reprint};
}

struct Env {
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    qint64 transNo = 0;
    Env()
    {
        seed(db());
        product(db(), 10);
        line(db(), 10, 1, "5", "10");
        const auto out = postGoodsReceived(db(), note(db(), {received(10, 1, "4", "11.5")}));
        transNo = std::get<GoodsReceived>(out).transNo;
    }
};

class TstStockPrintouts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void templateAndParameters_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("costWithoutVat");
        QTest::addColumn<bool>("rated");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names");
        const QStringList three{"paraTransNo", "paraBranch", "RATEDAMOUNTS"};
        const QStringList five{"paraTransNo", "paraBranch", "FROM_BR", "FROM_BRNO", "RATEDAMOUNTS"};
        const int grn = int(StockDocumentKind::GoodsReceived), grv = int(StockDocumentKind::PurchaseReturn),
                  ibt = int(StockDocumentKind::TransferReceipt);
        QTest::newRow("GRN with VAT") << grn << false << false << "KvorReps/GRNBatchList.rpt" << "Goods Received Note" << three;
        QTest::newRow("GRN without VAT, rated") << grn << true << true << "KvorReps/GRNBatchListWithoutVAT.rpt"
                                                << "Goods Received Note Without VAT" << three;
        QTest::newRow("GRV with VAT, rated") << grv << false << true << "KvorReps/GRV.rpt" << "Goods Returned Voucher" << three;
        QTest::newRow("GRV without VAT") << grv << true << false << "KvorReps/GRVWithoutVAT.rpt" << "Goods Returned Voucher Without VAT"
                                         << three;
        QTest::newRow("IBT receipt whatever the VAT setting") << ibt << true << true << "KvorReps/IBTReceipt.rpt" << "IBT Receipt" << five;
        QTest::newRow("IBT receipt") << ibt << false << false << "KvorReps/IBTReceipt.rpt" << "IBT Receipt" << five;
    }
    void templateAndParameters()
    {
        QFETCH(int, kind);
        QFETCH(bool, costWithoutVat);
        QFETCH(bool, rated);
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        Env e;
        e.db().execute("UPDATE SETUP SET COSTWITHOUTVAT = ?", {int(costWithoutVat)});
        StockPrintRequest r;
        r.kind = StockDocumentKind(kind);
        r.transNo = e.transNo;
        r.branchNo = QStringLiteral("1");
        r.ratedValues = rated;
        r.fromBranchName = QStringLiteral("Harbour <Branch>");
        r.fromBranchNo = QStringLiteral("4");
        const StockPrintout p = stockPrintout(e.db(), r);
        QCOMPARE(p.templateFile, file);
        QStringList shown;
        for (const auto& [name, value] : p.parameters) shown << name;
        QCOMPARE(shown, names);
        // Typed values: the number a number, the switch a yes/no.
        QCOMPARE(p.parameters[0].second.typeId(), int(QMetaType::LongLong));
        QCOMPARE(p.parameters[0].second.toLongLong(), e.transNo);
        QCOMPARE(p.parameters.last().second, QVariant(rated));
        Printed printed;
        printStockDocument(e.db(), r);
        QCOMPARE(printed.titles, QStringList{title});
        const QString page = printed.pages.value(0);
        QVERIFY2(page.contains(QStringLiteral("Transaction No: %1").arg(e.transNo)), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Product 10")));
        // The voucher goes to the supplier: none of the branch's own values
        // on it. The branch's own documents say when amounts are rated, and
        // say nothing of it when they are not (never a bare True or False).
        if (r.kind == StockDocumentKind::PurchaseReturn)
            QVERIFY2(!page.contains(QStringLiteral("Rated amounts")) && !page.contains(QStringLiteral("Branch 1")), qPrintable(page));
        else
            QVERIFY2(page.contains(QStringLiteral("Rated amounts")) == rated, qPrintable(page));
        QVERIFY2(!page.contains(QStringLiteral("True")) && !page.contains(QStringLiteral("False")), qPrintable(page));
        // A branch name is shown as text, never taken as markup.
        if (r.kind == StockDocumentKind::TransferReceipt) QVERIFY(page.contains(QStringLiteral("Harbour &lt;Branch&gt; (4)")));
    }

    // No SETUP row: the with-VAT templates.
    void noSetupRow()
    {
        Env e;
        e.db().execute("DELETE FROM SETUP");
        QCOMPARE(stockPrintout(e.db(), request(StockDocumentKind::GoodsReceived, e.transNo)).templateFile, QStringLiteral("KvorReps/GRNBatchList.rpt"));
        QCOMPARE(stockPrintout(e.db(), request(StockDocumentKind::PurchaseReturn, e.transNo)).templateFile, QStringLiteral("KvorReps/GRV.rpt"));
    }

    // The program folder's copy of a template is printed instead of the one
    // the program ships.
    void siteTemplateWins()
    {
        Env e;
        QVERIFY(QDir(e.env.folder()).mkpath("KvorReps"));
        e.env.writeFile("KvorReps/GRNBatchList.rpt",
                        "#title: Our Own GRN\n#param: paraTransNo integer\n#param: paraBranch text\n#param: RATEDAMOUNTS boolean\n"
                        "#query:\nSELECT TRANSNO FROM TRANSACTIONS WHERE TRANSNO = :paraTransNo\n#body:\n"
                        "{{#ROWS}}<p>Note {{TRANSNO}}</p>{{/ROWS}}\n");
        Printed printed;
        printStockDocument(e.db(), request(StockDocumentKind::GoodsReceived, e.transNo, QStringLiteral("1")));
        QCOMPARE(printed.titles, QStringList{"Our Own GRN"});
        QVERIFY(printed.pages.value(0).contains(QStringLiteral("Note %1").arg(e.transNo)));
    }

    // A workstation without a printer names a folder: the printout is
    // written there as a PDF file.
    void pdfFolderInsteadOfAPrinter()
    {
        Env e;
        const QString folder = e.env.folder() + "/Printouts";
        e.env.writeFile("Printers.ini", QStringLiteral("POSPRINTER=file:x.prn\r\nREPORTPRINTER=pdf:%1\r\n").arg(folder).toUtf8());
        printStockDocument(e.db(), request(StockDocumentKind::GoodsReceived, e.transNo, QStringLiteral("1")));
        const QFileInfoList files = QDir(folder).entryInfoList({"*.pdf"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files[0].fileName().startsWith("Goods Received Note "));
        QVERIFY(files[0].size() > 0);
    }

    // A document too wide for the page upright (a product whose name breaks
    // nowhere, figures in the hundreds of millions), written straight to a
    // PDF file where the workstation prints
    // to a folder, as a save or a Reprint writes it: its page is turned as
    // its layout is, and every figure of it is on the paper (the costs and
    // values right of the quantity, the totals, the page's number).
    void aWideDocumentWrittenWhole_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("goods received note") << int(StockDocumentKind::GoodsReceived);
        QTest::newRow("purchase return voucher") << int(StockDocumentKind::PurchaseReturn);
        QTest::newRow("transfer receipt") << int(StockDocumentKind::TransferReceipt);
    }
    void aWideDocumentWrittenWhole()
    {
        QFETCH(int, kind);
        Env e;
        const QString name = QStringLiteral("ParacetamolTablets500mgBlisterPackOfTwe");
        e.db().execute("UPDATE PRODUCTS SET PRODUCTNAME = ? WHERE PRODUCTCODE = 10", {name});
        e.db().execute("UPDATE TRANSACTIONS SET QUANTITY = 123456789, PACKSIZE = 1000000, COSTPRICE = 987654321.1234, "
                       "ACC_PAYMENT = 98765432109.87, LINETOTAL = 98765432109.87 WHERE TRANSNO = ?",
                       {e.transNo});
        const QString folder = e.env.folder() + "/Printouts";
        e.env.writeFile("Printers.ini", QStringLiteral("REPORTPRINTER=pdf:%1\r\n").arg(folder).toUtf8());
        StockPrintRequest r = request(StockDocumentKind(kind), e.transNo, QStringLiteral("1"));
        r.fromBranchName = QStringLiteral("Harbour Branch");
        r.fromBranchNo = QStringLiteral("4");
        const QString file = printStockDocument(e.db(), r);
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        // What the document shows, as its own layout turned it.
        const StockPrintout p = stockPrintout(e.db(), r);
        const ReportParts parts = ReportTemplate::fromFile(ReportTemplate::locate(p.templateFile)).renderParts(e.db(), p.named());
        ReportPages pages(parts);
        const int count = pages.pageCount();
        QVERIFY(pages.landscape());
        QTextDocument doc;
        doc.setHtml(parts.html());
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        QStringList words = doc.toPlainText().replace(QChar::Nbsp, QLatin1Char(' ')).split(blanks, Qt::SkipEmptyParts);
        words.removeDuplicates();
        QVERIFY(words.contains(name));
        const QStringList faults = test::pdfPageFaults(test::pdfPages(file), count, true, words);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // One tick per arming, two seconds on, for the document it was last
    // armed for; a cancelled timer never ticks.
    void printTimer()
    {
        QList<qint64> ticks;
        QObject owner;
        StockPrintTimer t([&](const StockPrintTimer::Armed& a) { ticks << a.request.transNo * (a.reprint ? -1 : 1); }, &owner);
        t.arm(armed(5, false));
        t.arm(armed(6, true));
        QVERIFY(t.isArmed());
        QTRY_COMPARE_WITH_TIMEOUT(ticks, QList<qint64>{-6}, 5000);
        QVERIFY(!t.isArmed());
        t.arm(armed(7, false));
        t.cancel();
        QTest::qWait(StockPrintTimer::kDelayMs + 300);
        QCOMPARE(ticks, QList<qint64>{-6});
    }
};

}  // namespace tst_stockprintouts

QM_TEST_MAIN(tst_stockprintouts::TstStockPrintouts)
#include "tst_stockprintouts.moc"
