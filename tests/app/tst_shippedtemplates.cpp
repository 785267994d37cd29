// Every report template the program ships (the template files and the
// built-in texts) rendered over the demo shop with sample parameters: its
// document's rows where the shop has them, else rows written for it. No
// amount, rate or quantity prints as the raw number it is kept as (six
// decimals, or thousands without their commas) and no yes/no prints as
// "True" or "False", whichever way the yes/no parameters are set.
#include "app/modules.h"
#include "catalogue/stockview.h"
#include "core/dbconnection.h"
#include "debtors/accounthistory.h"
#include "demoseed.h"
#include "platform/reporttemplate.h"
#include "quotations/quotation.h"
#include "reports/stockmovements.h"
#include "testmain.h"
#include "testsupport.h"
#include "tillcash/cashup.h"
#include "tillcash/zreadprint.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

namespace tst_shippedtemplates {

using namespace qm;

const QDate kFrom(2000, 1, 1), kTo(2099, 12, 31);
const int kTill = 99;

// The newest document of a category (its lines name products).
QString documentOf(int category, const char* more = "")
{
    return QStringLiteral("SELECT MAX(T.TRANSNO) FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                          "WHERE Y.CATEGORYID = %1 AND T.PRODUCTCODE > 10%2")
        .arg(category)
        .arg(QLatin1String(more));
}

// The statement that gives an integer parameter of a template its value:
// by the template's file name and the parameter's name (any template when
// the file is empty).
struct Subject {
    QString file;
    QString parameter;
    QString sql;
};

QList<Subject> subjects()
{
    return {
        {"CashInvoice.rpt", "TRANSNO", documentOf(1, " AND COALESCE(T.ACCOUNTID, 0) = 0")},
        {"AccInvoice.rpt", "TRANSNO", documentOf(1, " AND T.ACCOUNTID > 0")},
        {"AccReceipt.rpt", "TRANSNO",
         "SELECT MAX(T.TRANSNO) FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE WHERE Y.CATEGORYID = 6"},
        {"GRNBatchList.rpt", "paraTransNo", documentOf(3)},
        {"GRNBatchListWithoutVAT.rpt", "paraTransNo", documentOf(3)},
        {"GRV.rpt", "paraTransNo", documentOf(4)},
        {"GRVWithoutVAT.rpt", "paraTransNo", documentOf(4)},
        {"IBTReceipt.rpt", "paraTransNo", documentOf(8)},
        {"IBTDespatch.rpt", "paraTransNo", documentOf(9)},
        {"Breakages.rpt", "paraTransNo", documentOf(10)},
        {"ExpiredDrugs.rpt", "paraTransNo", documentOf(10)},
        {"CycleCount.rpt", "CYCLECOUNTID", "SELECT MAX(CYCLECOUNTID) FROM STOCKCYCLECOUNT"},
        {"EDIReport.rpt", "EDIFILENO", "SELECT MAX(EDIFILENO) FROM SCRIPT WHERE EDIFILENO > 0"},
        {"EDIReport.rpt", "MEDICALAIDCODE",
         "SELECT MAX(A.MEDICALAIDCODE) FROM MEDICALAIDSOCIETIES A INNER JOIN TRANSACTIONS T ON T.ACCOUNTID = A.ACCOUNTID "
         "INNER JOIN SCRIPT S ON S.SCRIPTNO = T.SCRIPTNO WHERE S.EDIFILENO > 0"},
        {"MnuOrder.rpt", "paraTransNo", "SELECT MAX(ORDERNO) FROM MNU_ORDERS"},
        {"MnuOrderMaterials.rpt", "paraORDERNO",
         "SELECT MAX(T.DOCNO) FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE WHERE T.REFERENCE IS NOT NULL "
         "AND Y.MODULE IN ('ManufactureReturns', 'ManufactureReceiving')"},
        {"MnuOrderCollection.rpt", "paraISSUEID", "SELECT MAX(ORDERISSUEID) FROM MNU_ORDERSISSUED"},
        {"MnuOrderCollection.rpt", "paraORDERNO", "SELECT MAX(ORDERNO) FROM MNU_ORDERSISSUED"},
        {"Quotation", "quotationno", "SELECT MAX(QUOTATIONID) FROM QUOTATIONS"},
        {"Cash-Up Verification", "TILLOPERATOR", "SELECT MAX(OPERATORID) FROM DAYENDTOTALS WHERE ZREADID = 0"},
        {"Z-Read Validation", "ZREADID", "SELECT MAX(ZREADID) FROM DAYENDTOTALS"},
        {"Stock History", "ProdCode", "SELECT MAX(PRODUCTCODE) FROM TRANSACTIONS WHERE PRODUCTCODE > 10"},
        {"", "TILLNO", QStringLiteral("SELECT %1").arg(kTill)},
        {"", "TransFrom", "SELECT 0"},
        {"", "TransTo", "SELECT MAX(TRANSNO) FROM TRANSACTIONS"},
        {"", "USEACCRANGE", "SELECT 1"},
        {"", "UserID", "SELECT 0"},
        {"", "BRANCH", "SELECT 1"},
        {"", "PRINTFUNDEDAMOUNT", "SELECT 1"},
    };
}

// A text parameter's sample: the ends of an account range, the yes/no the
// Z-read's statement compares, else a name.
QString sampleText(const QString& name)
{
    const QString n = name.toUpper();
    if (n == "ACCFROM" || n == "ACCRANGEFROM") return QStringLiteral("0");
    if (n == "ACCTO" || n == "ACCRANGETO") return QStringLiteral("zzzzzzzz");
    if (n == "REPORTCASHPIKUPS" || n == "SHOWACTUALVALUES") return QStringLiteral("False");
    if (n == "PARABRANCH") return QStringLiteral("1");
    return QStringLiteral("Sample %1").arg(name);
}

// The work tables the listings read, filled for this workstation as their
// builds would fill them, the balances' report columns set, and the
// documents the demo shop has none of: a quotation, a cash-up waiting for
// its Z reading and one taken by it, a payment on a debtor's account.
void fillSampleRows(DbConnection& db)
{
    reports::BuildStockMovements(db, {kFrom, QDate::currentDate(), "1", kTill});
    const int account = db.scalar("SELECT MIN(ACCOUNTID) FROM VIEW_ACCACCOUNTNAMES").toInt();
    db.execute("INSERT INTO TEMP_ACC_BALANCES (TILLNO, ACCOUNTID, OPENINGBALANCE_DR, OPENINGBALANCE_CR, CLOSINGBALANCE_DR, "
               "CLOSINGBALANCE_CR) VALUES (?, ?, 1227.4, 0, 2454.8, 12.25)",
               {kTill, account});
    db.execute("INSERT INTO ACC_REPORTING (TILLNO, REPORTORDERID, DETAILSONE, DETAILSTWO, AMOUNTTWO, AMOUNTTHREE) "
               "VALUES (?, 1, 'Sales', 'Cash sales', 1227.4, 0)",
               {kTill});
    db.execute("INSERT INTO ACC_REPORTING (TILLNO, REPORTORDERID, DETAILSONE, DETAILSTWO, AMOUNTTWO, AMOUNTTHREE) "
               "VALUES (?, 2, 'Total', '', 0, 12227.4)",
               {kTill});
    const int debtor = db.scalar("SELECT MIN(ACCOUNTID) FROM DEBTORS").toInt();
    db.execute("INSERT INTO TEMP_ACCAGEING (TILLNO, ROWNO, ACCOUNTID, OPENINGBALANCE, CLOSINGBALANCE, ARREARSCURRENT, ARREARS30DAYS, "
               "ARREARS60DAYS, ARREARS90DAYS, ARREARS120DAYS) VALUES (?, 1, ?, 1227.4, 2454.8, 1227.4, 1227.4, 0, 0, 0)",
               {kTill, debtor});
    db.execute("UPDATE DEBTOR_BALS SET REP_OPBAL = 1227.4, REP_CLBAL = 2454.8 WHERE ACCOUNTID = ?", {debtor});
    db.execute("UPDATE CREDITOR_BALS SET REP_OPBAL = 1227.4, REP_CLBAL = 2454.8 "
               "WHERE SUPPLIERCODE = (SELECT MIN(SUPPLIERCODE) FROM CREDITOR_BALS)");

    const QDate today = QDate::currentDate();
    const int product = db.scalar("SELECT MIN(PRODUCTCODE) FROM STOCKMAST WHERE PRODUCTCODE > 10").toInt();
    db.execute("INSERT INTO QUOTATIONS (QUOTATIONID, QUOTLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, COSTPRICE, CUSTOMERNAME, "
               "TIMETRANS, SALESTRANSNO) VALUES (900001, 1, ?, 1, 2.5, 1227.4, 1000, 'Sample Customer', ?, 0)",
               {product, today});
    const int user = db.scalar("SELECT MIN(USERID) FROM SYSTEMUSERS").toInt();
    const int tender = db.scalar("SELECT MIN(TENDERTYPE) FROM TENDERS").toInt();
    for (const int zread : {0, 900001})
        db.execute("INSERT INTO DAYENDTOTALS (OPERATORID, TENDERTYPEID, ACTUALTOTAL, SYSTEMTOTAL, TENDEREXCHANGE, FORDAY, ZREADID) "
                   "VALUES (?, ?, 1227.4, 1200, 1, ?, ?)",
                   {user, tender, today, zread});
    const int payment = db.scalar("SELECT MIN(TRANTYPE) FROM TRANTYPE WHERE CATEGORYID = 6").toInt();
    db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, PRODUCTCODE, TRANTYPE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, "
               "QUANTITY, TIMETRANS) VALUES (900001, 1, ?, 2, ?, 0, 1227.4, 0, 1, ?)",
               {debtor, payment, today});
    const auto society = db.firstRow("SELECT MEDICALAIDCODE, ACCOUNTID FROM MEDICALAIDSOCIETIES ORDER BY MEDICALAIDCODE");
    if (society) {
        db.execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE, TIMETRANS, "
                   "EDIFILENO, DELETED, DISP_FLAG) VALUES (900001, 1, ?, 1, 1, 2.5, 1227.4, ?, 900001, 0, 'D')",
                   {product, today});
        db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, PRODUCTCODE, SCRIPTNO, LINETOTAL, QUANTITY, TIMETRANS) "
                   "VALUES (900002, 1, ?, ?, 900001, 1227.4, 2.5, ?)",
                   {society->value(1), product, today});
    }
}

// The page's text: tags out, entities read.
QString pageText(const QString& html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString t = html;
    t.replace(tags, QStringLiteral(" "));
    t.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t;
}

class TstShippedTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void everyTemplateFormatsItsNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        int files = 0;
        for (QDirIterator it(QStringLiteral(":/qm/reports"), QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".rpt"))) continue;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QTest::newRow(qPrintable(path)) << path.section(QLatin1Char('/'), -1) << QString::fromUtf8(f.readAll());
            ++files;
        }
        QVERIFY2(files >= 27, qPrintable(QString::number(files)));
        const QList<std::pair<QString, QString>> builtIn{
            {"Real Time Statement", debtors::builtInStatementTemplate()},
            {"Quotation", pos::standardQuotationTemplate()},
            {"Cash-Up Verification", tillcash::CashUp::verificationReportTemplate()},
            {"Z-Read Validation", tillcash::zReadValidationTemplateText()},
            {"Z-Read", tillcash::zReadTemplateText()},
            {"Stock History", catalogue::StockList::historyReportTemplate()}};
        for (const auto& [name, text] : builtIn) QTest::newRow(qPrintable(name)) << name << text;
    }
    void everyTemplateFormatsItsNumbers()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        test::TestEnv env({}, test::demoShopSeed());
        DbConnection& db = env.db();
        fillSampleRows(db);
        const ReportTemplate report = ReportTemplate::fromText(text);

        QMap<QString, QVariant> params;
        bool hasYesNo = false;
        for (const ReportTemplate::Parameter& p : report.parameters()) {
            if (p.type == QLatin1String("date")) params.insert(p.name, p.name.startsWith(QLatin1String("F"), Qt::CaseInsensitive) ? kFrom : kTo);
            else if (p.type == QLatin1String("boolean")) hasYesNo = true;
            else if (p.type == QLatin1String("rate")) params.insert(p.name, QStringLiteral("1"));
            else if (ReportTemplate::isNumberType(p.type)) params.insert(p.name, QStringLiteral("1227.4"));
            else if (p.type == QLatin1String("integer")) {
                QString sql;
                for (const Subject& s : subjects())
                    if ((s.file == name || s.file.isEmpty()) && s.parameter.compare(p.name, Qt::CaseInsensitive) == 0 && sql.isEmpty()) sql = s.sql;
                QVERIFY2(!sql.isEmpty(), qPrintable(QStringLiteral("no sample for %1 of %2").arg(p.name, name)));
                const QVariant v = db.scalar(sql);
                params.insert(p.name, v.isNull() ? QVariant(0) : QVariant(v.toLongLong()));
            } else params.insert(p.name, sampleText(p.name));
        }

        static const QRegularExpression raw(QStringLiteral("\\b[0-9]+\\.[0-9]{6}\\b"));
        static const QRegularExpression ungrouped(QStringLiteral("\\b[0-9]{4,}\\.[0-9]+\\b"));
        static const QRegularExpression yesNo(QStringLiteral("\\b(True|False)\\b"));
        bool anyRows = false;
        for (const bool yes : hasYesNo ? QList<bool>{true, false} : QList<bool>{false}) {
            for (const ReportTemplate::Parameter& p : report.parameters())
                if (p.type == QLatin1String("boolean")) params.insert(p.name, yes);
            const ReportParts parts = report.renderParts(db, params);
            anyRows = anyRows || !parts.rows.isEmpty();
            const QString page = pageText(parts.html());
            for (const QRegularExpression* rx : {&raw, &ungrouped, &yesNo}) {
                const auto m = rx->match(page);
                QVERIFY2(!m.hasMatch(), qPrintable(QStringLiteral("%1 prints \"%2\": %3").arg(name, m.captured(0), page.simplified().left(1500))));
            }
        }
        // The query-less and the heading-only templates aside, every
        // template printed rows: their numbers were looked at too.
        if (text.contains(QLatin1String("{{#ROWS}}"))) QVERIFY2(anyRows, qPrintable(name + QLatin1String(": no rows")));
    }
};

}  // namespace tst_shippedtemplates

QM_TEST_GUILESS_MAIN(tst_shippedtemplates::TstShippedTemplates)
#include "tst_shippedtemplates.moc"
