/*
 * Gathers report templates with the data to render them, so that one loop can run over them all.
 * The list of name and text pairs comes from shipped(); a caller parses a text into a
 * ReportTemplate and passes it with its name to sampleParameters, which picks a value by parameter
 * type and, for integers, runs a query from subjects(). Those queries read the database at that
 * moment, so fillSampleRows has to run first for them to find the quotation, cash-up and receipt
 * it adds. The till number and the wide date range are shared, which keeps the rows written and
 * the values passed in step.
 */
#pragma once
// Every report template the program ships (the template files under the
// reports resource and the built-in texts), the demo shop's rows they print
// and sample values for their parameters: what the tests over all of them
// render.
#include "catalogue/stockview.h"
#include "core/dbconnection.h"
#include "debtors/accounthistory.h"
#include "platform/reporttemplate.h"
#include "quotations/quotation.h"
#include "reports/stockmovements.h"
#include "tillcash/cashup.h"
#include "tillcash/zreadprint.h"

#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <utility>

namespace qm::test::templates {

// Wide enough that the demo rows dated today by fillSampleRows fall inside whatever day the tests
// run.
inline const QDate kFrom(2000, 1, 1), kTo(2099, 12, 31);
// Written into the TILLNO column of the work tables and handed back by the TILLNO subject; both
// must use this one number or the listings would look for another till's rows.
inline constexpr int kTill = 99;

// The newest document of a category (its lines name products).
inline QString documentOf(int category, const char* more = "")
{
    // The extra condition is pasted in as SQL after the last comparison, so it must start with a
    // space and AND: documentOf(1, " AND T.ACCOUNTID > 0") ends in "Y.CATEGORYID = 1 AND
    // T.PRODUCTCODE > 10 AND T.ACCOUNTID > 0". With no matching document, MAX still gives one row,
    // holding null.
    return QStringLiteral("SELECT MAX(T.TRANSNO) FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                          "WHERE Y.CATEGORYID = %1 AND T.PRODUCTCODE > 10%2")
        .arg(category)
        .arg(QLatin1String(more));
}

// The statement that gives an integer parameter of a template its value:
// by the template's file name and the parameter's name (any template when
// the file is empty).
struct Subject {
    // Compared exactly, case included, with the name shipped() gives: a bare file name with its
    // extension, or a built-in title.
    QString file;
    // Compared without regard to case, unlike the file.
    QString parameter;
    QString sql;
};

inline QList<Subject> subjects()
{
    // Order matters, because sampleParameters takes the first entry that fits. The entries with an
    // empty file stand last so that one naming a template can override them for the same
    // parameter.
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
inline QString sampleText(const QString& name)
{
    const QString n = name.toUpper();
    if (n == "ACCFROM" || n == "ACCRANGEFROM") return QStringLiteral("0");
    if (n == "ACCTO" || n == "ACCRANGETO") return QStringLiteral("zzzzzzzz");
    // These are text parameters, so they stay "False" even when the caller asks for the yes/no
    // ones to be set to yes.
    if (n == "REPORTCASHPIKUPS" || n == "SHOWACTUALVALUES") return QStringLiteral("False");
    if (n == "PARABRANCH") return QStringLiteral("1");
    return QStringLiteral("Sample %1").arg(name);
}

// The work tables the listings read, filled for this workstation as their
// builds would fill them, the balances' report columns set, and the
// documents the demo shop has none of: a quotation, a cash-up waiting for
// its Z reading and one taken by it, a payment on a debtor's account.
inline void fillSampleRows(DbConnection& db)
{
    reports::BuildStockMovements(db, {kFrom, QDate::currentDate(), "1", kTill});
    const int account = db.scalar("SELECT MIN(ACCOUNTID) FROM VIEW_ACCACCOUNTNAMES").toInt();
    // The closing debit is twice the opening one, 2 x 1227.4 = 2454.8, which leaves a movement of
    // 1227.4 to print.
    db.execute("INSERT INTO TEMP_ACC_BALANCES (TILLNO, ACCOUNTID, OPENINGBALANCE_DR, OPENINGBALANCE_CR, CLOSINGBALANCE_DR, "
               "CLOSINGBALANCE_CR) VALUES (?, ?, 1227.4, 0, 2454.8, 12.25)",
               {kTill, account});
    db.execute("INSERT INTO ACC_REPORTING (TILLNO, REPORTORDERID, DETAILSONE, DETAILSTWO, AMOUNTTWO, AMOUNTTHREE) "
               "VALUES (?, 1, 'Sales', 'Cash sales', 1227.4, 0)",
               {kTill});
    db.execute("INSERT INTO ACC_REPORTING (TILLNO, REPORTORDERID, DETAILSONE, DETAILSTWO, AMOUNTTWO, AMOUNTTHREE) "
               "VALUES (?, 2, 'Total', '', 0, 12227.4)",
               {kTill});
    // The same debtor gets the ageing row, the report balances and the payment below, so they all
    // belong to one account. The ageing adds up: 1227.4 current plus 1227.4 at 30 days is the
    // closing 2454.8.
    const int debtor = db.scalar("SELECT MIN(ACCOUNTID) FROM DEBTORS").toInt();
    db.execute("INSERT INTO TEMP_ACCAGEING (TILLNO, ROWNO, ACCOUNTID, OPENINGBALANCE, CLOSINGBALANCE, ARREARSCURRENT, ARREARS30DAYS, "
               "ARREARS60DAYS, ARREARS90DAYS, ARREARS120DAYS) VALUES (?, 1, ?, 1227.4, 2454.8, 1227.4, 1227.4, 0, 0, 0)",
               {kTill, debtor});
    db.execute("UPDATE DEBTOR_BALS SET REP_OPBAL = 1227.4, REP_CLBAL = 2454.8 WHERE ACCOUNTID = ?", {debtor});
    db.execute("UPDATE CREDITOR_BALS SET REP_OPBAL = 1227.4, REP_CLBAL = 2454.8 "
               "WHERE SUPPLIERCODE = (SELECT MIN(SUPPLIERCODE) FROM CREDITOR_BALS)");

    const QDate today = QDate::currentDate();
    const int product = db.scalar("SELECT MIN(PRODUCTCODE) FROM STOCKMAST WHERE PRODUCTCODE > 10").toInt();
    // The high number makes this the newest quotation, the one the "Quotation" subject picks with
    // MAX, as long as no other is higher. The quantity of 2.5 puts a fraction on the page.
    db.execute("INSERT INTO QUOTATIONS (QUOTATIONID, QUOTLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, COSTPRICE, CUSTOMERNAME, "
               "TIMETRANS, SALESTRANSNO) VALUES (900001, 1, ?, 1, 2.5, 1227.4, 1000, 'Sample Customer', ?, 0)",
               {product, today});
    const int user = db.scalar("SELECT MIN(USERID) FROM SYSTEMUSERS").toInt();
    const int tender = db.scalar("SELECT MIN(TENDERTYPE) FROM TENDERS").toInt();
    // Zero marks the cash-up still waiting, which the "Cash-Up Verification" subject looks for;
    // 900001 is the reading "Z-Read Validation" finds by MAX. Actual 1227.4 against system 1200
    // leaves a difference of 27.4 to show.
    for (const int zread : {0, 900001})
        db.execute("INSERT INTO DAYENDTOTALS (OPERATORID, TENDERTYPEID, ACTUALTOTAL, SYSTEMTOTAL, TENDEREXCHANGE, FORDAY, ZREADID) "
                   "VALUES (?, ?, 1227.4, 1200, 1, ?, ?)",
                   {user, tender, today, zread});
    // Category 6 is what the AccReceipt.rpt subject searches. The amount goes in ACC_PAYMENT with
    // a line total of 0, and product code 2 keeps the line out of documentOf, which wants codes
    // above 10.
    const int payment = db.scalar("SELECT MIN(TRANTYPE) FROM TRANTYPE WHERE CATEGORYID = 6").toInt();
    db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, PRODUCTCODE, TRANTYPE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, "
               "QUANTITY, TIMETRANS) VALUES (900001, 1, ?, 2, ?, 0, 1227.4, 0, 1, ?)",
               {debtor, payment, today});
    // Without a medical aid society there is no account to charge, so the script and its
    // transaction are both left out.
    const auto society = db.firstRow("SELECT MEDICALAIDCODE, ACCOUNTID FROM MEDICALAIDSOCIETIES ORDER BY MEDICALAIDCODE");
    if (society) {
        db.execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE, TIMETRANS, "
                   "EDIFILENO, DELETED, DISP_FLAG) VALUES (900001, 1, ?, 1, 1, 2.5, 1227.4, ?, 900001, 0, 'D')",
                   {product, today});
        // Links script 900001 to the society's account, the second column read above. The
        // EDIReport.rpt query for MEDICALAIDCODE joins through both, so the script row alone would
        // not give it a society.
        db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, PRODUCTCODE, SCRIPTNO, LINETOTAL, QUANTITY, TIMETRANS) "
                   "VALUES (900002, 1, ?, ?, 900001, 1227.4, 2.5, ?)",
                   {society->value(1), product, today});
    }
}

// Every shipped template: its name (the file's, or the built-in report's
// title) and its text.
inline QList<std::pair<QString, QString>> shipped()
{
    QList<std::pair<QString, QString>> out;
    for (QDirIterator it(QStringLiteral(":/qm/reports"), QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".rpt"))) continue;
        QFile f(path);
        // Only the last part of the path is kept, so a template in a subfolder still matches its
        // subject: ":/qm/reports/stock/GRV.rpt" would become "GRV.rpt".
        if (f.open(QIODevice::ReadOnly)) out.append({path.section(QLatin1Char('/'), -1), QString::fromUtf8(f.readAll())});
    }
    // These titles are also keys: subjects() names "Quotation", "Stock History" and others, so a
    // title changed here must change there too.
    out.append({{"Real Time Statement", debtors::builtInStatementTemplate()},
                {"Quotation", pos::standardQuotationTemplate()},
                {"Cash-Up Verification", tillcash::CashUp::verificationReportTemplate()},
                {"Z-Read Validation", tillcash::zReadValidationTemplateText()},
                {"Z-Read", tillcash::zReadTemplateText()},
                {"Stock History", catalogue::StockList::historyReportTemplate()}});
    return out;
}

// Sample values of the template's parameters (its yes/no ones each set to
// `yes`); empty with `missing` naming an integer parameter no subject gives.
inline QMap<QString, QVariant> sampleParameters(DbConnection& db, const QString& name, const ReportTemplate& report, bool yes, QString* missing)
{
    QMap<QString, QVariant> params;
    for (const ReportTemplate::Parameter& p : report.parameters()) {
        // A date whose name starts with F, in either case, is taken as the start of the range:
        // FromDate gets 1 January 2000, ToDate 31 December 2099.
        if (p.type == QLatin1String("date")) params.insert(p.name, p.name.startsWith(QLatin1String("F"), Qt::CaseInsensitive) ? kFrom : kTo);
        else if (p.type == QLatin1String("boolean")) params.insert(p.name, yes);
        else if (p.type == QLatin1String("rate")) params.insert(p.name, QStringLiteral("1"));
        else if (ReportTemplate::isNumberType(p.type)) params.insert(p.name, QStringLiteral("1227.4"));
        else if (p.type == QLatin1String("integer")) {
            QString sql;
            for (const Subject& s : subjects())
                if ((s.file == name || s.file.isEmpty()) && s.parameter.compare(p.name, Qt::CaseInsensitive) == 0 && sql.isEmpty()) sql = s.sql;
            if (sql.isEmpty()) {
                // A template without parameters also gives an empty map, so the caller tells the
                // two apart by this name. It is not touched on success and should be empty before
                // the call.
                if (missing) *missing = p.name;
                return {};
            }
            const QVariant v = db.scalar(sql);
            // Null, as from MAX over no rows, becomes 0, so the parameter is still set and the
            // report can be rendered without a matching document.
            params.insert(p.name, v.isNull() ? QVariant(0) : QVariant(v.toLongLong()));
        } else params.insert(p.name, sampleText(p.name));
    }
    return params;
}

}  // namespace qm::test::templates
