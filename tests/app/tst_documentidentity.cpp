// A document is its branch and its number. At the central branch the rows a
// branch's file brings stand beside the central's own under the branch's
// number and the branch's own document numbers, which both ends count from
// 1, so a number alone names the central's document and, as often, a
// branch's. Every reader that finds one of the central's documents by its
// number (a reprint, the invoice preview, the slip, the report copies, the
// stock documents' printouts and labels, the script listing, the loyalty
// funding of a sale's change, a stock count's document, the till's last
// document) finds the central's alone, in a database with every
// subsystem's tables.
#include "app/modules.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "customers/loyaltyfunding.h"
#include "documents/documentloader.h"
#include "documents/invoicepreview.h"
#include "documents/reportinvoice.h"
#include "documents/reportreprint.h"
#include "documents/reprintdocument.h"
#include "pharmacy/scriptlist.h"
#include "platform/reporttemplate.h"
#include "pos/productlists.h"
#include "sale/saleposting.h"
#include "sale/salesscreen.h"
#include "stock/countdocuments.h"
#include "stock/labels.h"
#include "stock/labelsheet.h"
#include "demoseed.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

namespace tst_documentidentity {

using namespace qm;

const QDate kDay(2026, 6, 15);
constexpr int kCash = 8, kGoodsReceived = 9, kAccountSale = 10, kPurchaseReturn = 18;

// The central branch (1) and branch 3's documents of its numbers:
//  500 the central's cash sale of "Own Line" (30.00, till 4, its line 2,
//      document 1500, change of 5.00 given) beside branch 3's account sale of
//      "Branch Line" (45.50 on account 45, customer 44, till 9, script 77,
//      line 1, document 2500);
//  520 branch 3's goods received note alone;
//  530 the central's purchase return of "Own Line" (12.00) beside branch
//      3's goods received note of "Branch Line" (250.00);
//  600 branch 3's cash sale alone, above every number the central gave.
// Branch 3's rows were taken in by the operator who sells at the central.
struct Central {
    test::TestEnv env{{}, test::everySubsystemSeed()};
    DbConnection& db() { return env.db(); }
    Central()
    {
        Workstation::setProgramFolder(env.folder());
        test::editSession([](Session& s) {
            s.user.id = 1;
            s.tillNo = 4;
            s.branch.branchNo = QStringLiteral("1");
        });
        if (!db().exists(QStringLiteral("SELECT 1 FROM BRANCHES WHERE BRANCHNO = 1")))
            db().execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (1, 'Central', 1)"));
        // Branch 3 as the central knows it: the branch whose files it takes in.
        if (!db().exists(QStringLiteral("SELECT 1 FROM BRANCHES WHERE BRANCHNO = 3")))
            db().execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (3, 'Riverside', 0)"));
        db().execute(QStringLiteral("UPDATE BRANCHES SET LOCAL = CASE WHEN BRANCHNO = 1 THEN 1 ELSE 0 END"));
        for (const auto& [code, name] : {std::pair{101, "Own Line"}, {909, "Branch Line"}})
            if (!db().exists(QStringLiteral("SELECT 1 FROM PRODUCTS WHERE PRODUCTCODE = ?"), {code}))
                db().execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, BARCODE) VALUES (?, ?, ?)"),
                             {code, QString::fromLatin1(name), QString::number(code)});
        db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 531"));
        line("1", 500, 2, 101, "30", kCash, 0, 0, 4, 0, 1500);
        line("3", 500, 1, 909, "45.50", kAccountSale, 45, 44, 9, 77, 2500);
        line("3", 520, 1, 909, "250", kGoodsReceived, 0, 0, 9, 0, 2520);
        line("1", 530, 1, 101, "12", kPurchaseReturn, 0, 0, 4, 0, 1530);
        line("3", 530, 1, 909, "250", kGoodsReceived, 0, 0, 9, 0, 2530);
        line("3", 600, 1, 909, "60", kCash, 0, 0, 9, 0, 2600);
        db().execute(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, "
                                    "TENDEREXCHANGE, USERID, TIMETRANS, DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID) "
                                    "VALUES (500, ?, 30, 35, 5, 1, 1, ?, '1', ?, 0)"),
                     {kCash, QDateTime(kDay, QTime(9, 0)), kCash});
    }
    void line(const char* branch, qint64 transNo, int lineNo, int code, const char* total, int type, int account, int customer, int till,
              int script, qint64 docNo)
    {
        db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, "
                                    "QUANTITY, SELLINGPRICE, LINETOTAL, ACC_PAYMENT, TRANTYPE, TENDER_TYPE, ACCOUNTID, CUSTOMERID, TILLNO, "
                                    "SCRIPTNO, USERID, TIMETRANS, BASECURRENCYRATE, RETURNID) "
                                    "VALUES (?, ?, ?, ?, ?, 1, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 1, 0)"),
                     {QString::fromLatin1(branch), transNo, lineNo, docNo, code, QString::fromLatin1(total), QString::fromLatin1(total),
                      type == kPurchaseReturn ? QString::fromLatin1(total) : QStringLiteral("0"), type, type, account, customer, till,
                      script, kDay});
    }
};

// The report's rows as its HTML shows them: whether each product's name is
// there.
QString named(const QString& html)
{
    QStringList out;
    for (const char* name : {"Own Line", "Branch Line"})
        if (html.contains(QLatin1String(name))) out << QString::fromLatin1(name);
    return out.join(QLatin1String(", "));
}

class TstDocumentIdentity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A subsystem registers its tables' owners as its schema is set up.
        SchemaRegistry schema;
        registerSchemas(schema);
    }

    void eachReaderFindsTheCentralsOwnDocument_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("found");
        QTest::newRow("the reprint and the preview's page") << "reprint" << "101 at till 4";
        QTest::newRow("the sale's slip") << "slip" << "101";
        QTest::newRow("the report copy") << "report copy" << "till 4";
        QTest::newRow("the report invoice") << "cash invoice" << "Own Line";
        QTest::newRow("the invoice preview's list") << "preview list" << "500";
        QTest::newRow("the inventory reprint of the central's document") << "inventory reprint 530" << "530";
        QTest::newRow("the inventory reprint of a branch's number alone") << "inventory reprint 520" << "not found";
        QTest::newRow("the goods returned voucher") << "goods returned voucher" << "Own Line";
        QTest::newRow("the document's labels") << "labels" << "Own Line";
        QTest::newRow("the script listing's seller") << "script seller" << "nobody";
        QTest::newRow("the script listing's sold check") << "scripts sold" << "false";
        QTest::newRow("the sale a return or a conversion posts back") << "stored sale lines" << "line 2";
        QTest::newRow("the sale's change to fund as points") << "loyalty change" << "none";
        QTest::newRow("a stock count's document continued") << "count document" << "document 1500, next line 3";
        QTest::newRow("the operator's last document at the till") << "last document" << "530";
    }
    void eachReaderFindsTheCentralsOwnDocument()
    {
        QFETCH(QString, reader);
        QFETCH(QString, found);
        Central c;
        DbConnection& db = c.db();
        QString got;
        if (reader == QLatin1String("reprint")) {
            const auto d = documents::loadReprintDocument(db, 500);
            QVERIFY(d);
            QStringList codes;
            for (const auto& l : d->lines) codes << QString::number(l.productCode);
            got = codes.join(QLatin1Char(' ')) + QStringLiteral(" at till %1").arg(d->tillNo);
        } else if (reader == QLatin1String("slip")) {
            const auto d = documents::loadTillDocument(db, 500);
            QVERIFY(d);
            QStringList codes;
            for (const auto& l : d->lines) codes << l.productCode;
            got = codes.join(QLatin1Char(' '));
        } else if (reader == QLatin1String("report copy")) {
            const auto r = documents::reportReprintFor(db, 500, Money(30), QString());
            QVERIFY(r);
            for (const auto& [name, value] : r->parameters)
                if (name == QLatin1String("TILLNO")) got = QStringLiteral("till ") + value;
        } else if (reader == QLatin1String("cash invoice")) {
            const auto r = documents::reportReprintFor(db, 500, Money(30), QString());
            QVERIFY(r);
            QCOMPARE(r->templateName, QStringLiteral("CashInvoice.rpt"));
            const QString html = ReportTemplate::fromFile(documents::reportInvoiceTemplatePath(r->templateName)).renderHtml(db, r->named());
            QVERIFY(html.contains(QLatin1String("30.00")));
            QVERIFY(!html.contains(QLatin1String("75.50")));
            got = named(html);
        } else if (reader == QLatin1String("preview list")) {
            documents::InvoicePreview p(db);
            p.load();
            QStringList numbers;
            for (qint64 n : p.list()) numbers << QString::number(n);
            got = numbers.join(QLatin1Char(' '));
        } else if (reader.startsWith(QLatin1String("inventory reprint"))) {
            const QString number = reader.section(QLatin1Char(' '), 2);
            const int category = number == QLatin1String("530") ? 4 : 3;
            const auto d = pos::lookUpReprint(db, category, number);
            got = d ? QString::number(d->transNo) : QStringLiteral("not found");
        } else if (reader == QLatin1String("goods returned voucher")) {
            const QString html = ReportTemplate::fromFile(ReportTemplate::locate(QStringLiteral("KvorReps/GRV.rpt")))
                                     .renderHtml(db, {{QStringLiteral("paraTransNo"), 530}, {QStringLiteral("paraBranch"), QStringLiteral("0")},
                                                      {QStringLiteral("RATEDAMOUNTS"), true}});
            QVERIFY(!html.contains(QLatin1String("250.00")));
            got = named(html);
        } else if (reader == QLatin1String("labels")) {
            stock::LabelState state;
            state.previewTransNo = 500;
            const stock::LabelSheet sheet = stock::drawLabelSheet(db, state, 297, 297);
            QVERIFY2(!sheet.error, sheet.error ? qPrintable(sheet.error->description()) : "");
            QString texts;
            for (const auto& item : sheet.items) texts += item.text + QLatin1Char('\n');
            got = named(texts);
        } else if (reader == QLatin1String("script seller")) {
            got = pharmacy::scriptSoldBy(db, 77).value_or(QStringLiteral("nobody"));
        } else if (reader == QLatin1String("scripts sold")) {
            got = pharmacy::AreScriptsSold(db, {{77, Money(1)}}) ? QStringLiteral("true") : QStringLiteral("false");
        } else if (reader == QLatin1String("stored sale lines")) {
            QStringList lines;
            for (const pos::StoredSaleRow& r : pos::readStoredSaleLines(db, 500)) lines << QStringLiteral("line %1").arg(r.lineNo);
            got = lines.join(QLatin1String(", "));
        } else if (reader == QLatin1String("loyalty change")) {
            const auto change = pos::loadSaleChange(db, 500, 44);
            got = change ? change->change.toString(2) : QStringLiteral("none");
        } else if (reader == QLatin1String("count document")) {
            const stock::CountDocument d = stock::continuedCountDocument(db, 500, QStringLiteral("1"));
            got = QStringLiteral("document %1, next line %2").arg(d.docNo).arg(d.nextLine);
        } else if (reader == QLatin1String("last document")) {
            pos::SalesScreen screen;
            const auto n = screen.lastTransNoOfOperator();
            got = n ? QString::number(*n) : QStringLiteral("none");
        }
        QCOMPARE(got, found);
    }
};

}  // namespace tst_documentidentity

QM_TEST_MAIN(tst_documentidentity::TstDocumentIdentity)
#include "tst_documentidentity.moc"
