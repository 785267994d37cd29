// The ageing analysis: the period table, the movement rules and the ageing
// of one balance, and the debtor and creditor runs into each workstation's
// own rows of the work table, read back through the ageing report.
#include "catalogue/catalogueschema.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "platform/reporttemplate.h"
#include "reference/referenceschema.h"
#include "reports/ageinganalysis.h"
#include "suppliers/creditorbalances.h"
#include "suppliers/creditorbalances.h"
#include "reports/reportsschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"

#include <QtTest>

namespace tst_ageinganalysis {

using namespace qm;
using namespace qm::reports;

// Tests ageing at three levels: the period table alone, ageBalance() on movement lines written as
// text, and runAgeing() on a database. Periods and figures are turned into one string each, so a
// case is a single comparison. For the database tests a Fixture inserts balances and movements
// straight into the tables, a run writes its result for one till number, and rows() or the report
// preview reads it back. Balances and movements must therefore be in place before the run. Amount
// texts must be valid numbers, because mo() dereferences the parse result.
Money mo(const QString& text) { return *Money::parse(text); }
QDate day(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// "yyyy-MM-dd..yyyy-MM-dd" per period, newest first, joined by " ".
QString periodsText(const AgeingPeriodTable& t)
{
    QStringList out;
    // Days come out day first with a hyphen between them, such as "01/01/2013-31/01/2013", and the
    // expected texts must match that exactly.
    for (const AgeingPeriod& p : t) out << p.first.toString("dd/MM/yyyy") + "-" + p.last.toString("dd/MM/yyyy");
    return out.join(' ');
}

// "opening closing | current 30 60 90 120", amounts to two decimals.
QString figuresText(const AgeingFigures& f)
{
    QStringList cols;
    for (const Money& m : f.columns) cols << m.toString(2);
    return f.opening.toString(2) + " " + f.closing.toString(2) + " | " + cols.join(' ');
}

// Lines written "yyyy-MM-dd KIND total payment discount; ...", KIND C
// (charge), R (return), P (payment), O (other).
std::vector<AgeingLine> linesOf(const QString& text)
{
    std::vector<AgeingLine> lines;
    // Empty text gives no lines. simplified() removes the space after each semicolon, so the date
    // is always the first field.
    for (const QString& l : text.split(';', Qt::SkipEmptyParts)) {
        const QStringList p = l.simplified().split(' ');
        AgeingLine a;
        a.day = QDate::fromString(p[0], Qt::ISODate);
        const QChar k = p[1][0];
        // Any letter other than C, R or P becomes Other, so a mistyped kind gives a line that is
        // ignored and not an error.
        a.kind = k == 'C' ? AgeingKind::Charge : k == 'R' ? AgeingKind::Return : k == 'P' ? AgeingKind::Payment : AgeingKind::Other;
        a.total = mo(p[2]);
        a.payment = mo(p[3]);
        // The fields are read by position, so each line needs all five, with 0 written for an
        // amount that does not apply.
        a.discount = mo(p[4]);
        lines.push_back(a);
    }
    return lines;
}

// Transaction types of the delivered reference data.
enum Type {
    // Stored as TRANTYPE in the movement rows; the runs decide from it whether a row counts as a
    // charge, a return or a payment.
    Sale = 10, SalesReturn = 12, AccountPayment = 11, GoodsReceived = 9, PurchaseReturn = 18, SupplierPayment = 21, DebitJournal = 32,
    CreditJournal = 33, Interest = 37, DebtorDiscount = 38
};

QList<SchemaModule> modules()
{
    return {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
            ledger::schemaModule(), catalogue::suppliers::schemaModule(), debtors::schemaModule(), reports::schemaModule()};
}

// Each test makes its own, so the same account ids and till numbers can be used again from test to
// test. The helpers insert rows as given, which lets a test store data that a window might not
// produce.
struct Fixture {
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }

    void debtor(int id, const QString& no, const QString& opening, const QDate& cutOff)
    {
        db().execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, FIRSTNAME, SURNAME) VALUES (?, ?, 1, 'Ann', ?)",
                     {id, no, QString("Debtor%1").arg(id)});
        // An empty opening text or an invalid date is stored as NULL and not as 0 or an empty
        // text; the failure test needs the missing opening balance.
        db().execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CUTOFF_DATE) VALUES (?, ?, ?)",
                     {id, opening.isEmpty() ? QVariant() : QVariant(opening), cutOff.isValid() ? QVariant(cutOff) : QVariant()});
    }
    void sale(int account, const QDate& d, int type, const QString& total, const QString& paid, const QString& discount = "0")
    {
        // Serves returns, payments and journals as well as sales: the type decides how the run
        // reads the row, with `total` as the charge and `paid` as the credit. TRANSNO is 1
        // throughout, so rows are told apart by account, day and type.
        db().execute("INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, TRANSNO) "
                     "VALUES (?, ?, ?, ?, ?, ?, 1)",
                     {account, d, type, total, paid, discount});
    }
    void supplier(int code, const QString& opening, const QDate& cutOff)
    {
        db().execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (?, ?)", {code, QString("Supplier %1").arg(code)});
        db().execute("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CUTOFF_DATE) VALUES (?, ?, ?)", {code, opening, cutOff});
    }
    void receipt(int supplier, const QDate& d, int type, const QString& cost, const QString& qty, const QString& pack,
                 const QString& paid = "0", const QString& discount = "0")
    {
        // No line total is stored. The run has to work out the charge from cost, quantity and pack
        // size: 12 x 6 / 2 = 36.
        db().execute("INSERT INTO TRANSACTIONS (SUPPLIERCODE, TIMETRANS, TRANTYPE, COSTPRICE, QUANTITY, PACKSIZE, ACC_PAYMENT, "
                     "DISCOUNTAMOUNT, TRANSNO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)",
                     {supplier, d, type, cost, qty, pack, paid, discount});
    }
    // The workstation's rows: "key:opening closing | columns" in row order.
    QStringList rows(int till)
    {
        QStringList out;
        // A debtor row is keyed by its account and a creditor row by its supplier, so COALESCE
        // gives one key for both kinds. The order by ROWNO makes the sequence in which the run
        // numbered its rows part of what is compared.
        QSqlQuery q = db().exec("SELECT COALESCE(ACCOUNTID, SUPPLIERCODE), OPENINGBALANCE, CLOSINGBALANCE, ARREARSCURRENT, ARREARS30DAYS, "
                                "ARREARS60DAYS, ARREARS90DAYS, ARREARS120DAYS FROM TEMP_ACCAGEING WHERE TILLNO = ? ORDER BY ROWNO",
                                {till});
        while (q.next()) {
            AgeingFigures f{Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)), {}};
            // The five period columns start at field 3, after the key and the two balances, and
            // run from the current period to 120 days.
            for (int i = 0; i < 5; ++i) f.columns[i] = Money::fromVariant(q.value(3 + i));
            out << q.value(0).toString() + ":" + figuresText(f);
        }
        return out;
    }
};

class TstAgeingAnalysis : public QObject {
    Q_OBJECT
private slots:
    // The handlers set below write to a local variable of their test, so none may stay installed
    // after that test ends.
    void cleanup() { ReportTemplate::setPreviewHandler({}); }

    void periods_data()
    {
        QTest::addColumn<QDate>("reporting");
        QTest::addColumn<QString>("expected");
        // The 31st is the last day of January, so every period is a whole calendar month whatever
        // its length.
        QTest::newRow("month end: five calendar months")
            << day("2013-01-31")
            << "01/01/2013-31/01/2013 01/12/2012-31/12/2012 01/11/2012-30/11/2012 01/10/2012-31/10/2012 01/09/2012-30/09/2012";
        // Each period starts the day after the 15th of the month before and ends on the 15th, so
        // neighbouring periods neither overlap nor leave a gap.
        QTest::newRow("mid-month: from the day after")
            << day("2013-03-15")
            << "16/02/2013-15/03/2013 16/01/2013-15/02/2013 16/12/2012-15/01/2013 16/11/2012-15/12/2012 16/10/2012-15/11/2012";
        // A period should start on day 31 of the month before. February 2013 has no such day, so
        // the newest period starts on the 28th and the next one ends on the 27th. November gives
        // the 30th in the same way, and every older period ends the day before the newer one
        // starts.
        QTest::newRow("day 30: the 31st, or a shorter month's last day")
            << day("2013-03-30")
            << "28/02/2013-30/03/2013 31/01/2013-27/02/2013 31/12/2012-30/01/2013 30/11/2012-30/12/2012 31/10/2012-29/11/2012";
        // The newest period still begins in the month before, on 2 February, and ends on the
        // reporting day itself.
        QTest::newRow("day 1: from day 2")
            << day("2013-03-01")
            << "02/02/2013-01/03/2013 02/01/2013-01/02/2013 02/12/2012-01/01/2013 02/11/2012-01/12/2012 02/10/2012-01/11/2012";
        // The 29th counts as a month end only because 2012 is a leap year, so this row gives
        // calendar months and not periods from the 30th.
        QTest::newRow("leap February's end") << day("2012-02-29")
                                              << "01/02/2012-29/02/2012 01/01/2012-31/01/2012 01/12/2011-31/12/2011 "
                                                 "01/11/2011-30/11/2011 01/10/2011-31/10/2011";
    }
    void periods()
    {
        QFETCH(QDate, reporting);
        QFETCH(QString, expected);
        QCOMPARE(periodsText(SetAgeingPeriods(reporting)), expected);
    }

    // Opening balance 100 at the end of the cut-off day unless the row says
    // otherwise; reporting date 31/01/2013, cut-off 31/12/2012 unless given.
    void movementRules_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QDate>("cutOff");
        QTest::addColumn<QDate>("reporting");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("expected");
        const QDate c = day("2012-12-31"), r = day("2013-01-31");
        // The half cent rounds up, 100.005 to 100.01. With no charge to place in a newer period,
        // the whole balance falls to the last column.
        QTest::newRow("no lines: the opening balance rounded, all of it 120 days")
            << "100.005" << c << r << "" << "100.01 100.01 | 0.00 0.00 0.00 0.00 100.01";
        // There is no debt to spread over the periods, but both balances keep their sign.
        QTest::newRow("negative balance: every column 0") << "-50" << c << r << "" << "-50.00 -50.00 | 0.00 0.00 0.00 0.00 0.00";
        // 50 - 10 - 5 = 35 goes to the current period and raises the closing figure from 100 to
        // 135; the 100 that is left falls to the last column.
        QTest::newRow("charge after the cut-off: closing and its period, less payment and discount")
            << "100" << c << r << "2013-01-15 C 50 10 5" << "100.00 135.00 | 35.00 0.00 0.00 0.00 100.00";
        // The stored balance is that of the end of the cut-off day, so closing stays at 100 and
        // the opening is worked back: 100 - 50 + 10 - 5 = 55.
        QTest::newRow("charge on the cut-off day: the opening only, discount subtracted there too")
            << "100" << c << r << "2012-12-31 C 50 10 5" << "55.00 100.00 | 0.00 0.00 0.00 0.00 100.00";
        // Closing is 100 - 20 = 80. The current column takes -20, so the last one must hold 100
        // for the columns to add up to 80.
        QTest::newRow("return after the cut-off: closing and a negative period given back")
            << "100" << c << r << "2013-01-10 R 0 20 0" << "100.00 80.00 | -20.00 0.00 0.00 0.00 100.00";
        // Closing is 100 + 60 - 130 = 30. Laying it newest first puts all 30 against the January
        // charge of 60 and leaves nothing for older columns, which has the effect of paying the
        // oldest debt first.
        QTest::newRow("payment after the cut-off: closing only, the oldest settled first")
            << "100" << c << r << "2013-01-10 C 60 0 0; 2013-01-20 P 0 130 0" << "100.00 30.00 | 30.00 0.00 0.00 0.00 0.00";
        // Both had already lowered the stored 100, so the opening is 100 + 30 + 5 = 135 and the
        // closing figure is left alone.
        QTest::newRow("payment and return on the cut-off day: added back to the opening")
            << "100" << c << r << "2012-12-31 P 0 30 0; 2012-12-31 R 0 5 0" << "135.00 100.00 | 0.00 0.00 0.00 0.00 100.00";
        // At the reporting date the movements of 31 January have not happened yet, so they are
        // taken out of both figures: 100 - 50 - 5 + 10 = 55.
        QTest::newRow("reporting date before the cut-off: the cut-off day's lines leave the closing figure too")
            << "100" << day("2013-01-31") << day("2013-01-15") << "2013-01-31 C 50 0 5; 2013-01-31 P 0 10 0"
            << "55.00 55.00 | 0.00 0.00 0.00 0.00 55.00";
        // Closing is 400 - 150 = 250. January and December take 100 each, November the remaining
        // 50, and nothing is left for October.
        QTest::newRow("charges of four months, newest laid first")
            << "0" << day("2012-09-30") << r
            << "2013-01-10 C 100 0 0; 2012-12-10 C 100 0 0; 2012-11-10 C 100 0 0; 2012-10-10 C 100 0 0; 2013-01-20 P 0 150 0"
            << "0.00 250.00 | 100.00 100.00 50.00 0.00 0.00";
        // The fifth period starts on 1 September 2012, so the June charge lies in no period. It
        // still counts in the closing figure and reaches the last column as the remainder.
        QTest::newRow("a charge older than the fifth period: 120 days") << "0" << day("2012-01-01") << r << "2012-06-10 C 40 0 0"
                                                                       << "0.00 40.00 | 0.00 0.00 0.00 0.00 40.00";
        // Only the four newer periods are laid one by one. The last column is whatever remains,
        // here the opening 10 and the September charge of 40 together.
        QTest::newRow("a fifth period's charge is not laid on its own") << "10" << day("2012-08-31") << r << "2012-09-10 C 40 0 0"
                                                                        << "10.00 50.00 | 0.00 0.00 0.00 0.00 50.00";
        // The amounts of 999 leave no trace, while 100.004 is still rounded down to 100.00.
        QTest::newRow("other lines change nothing but round the figures")
            << "100.004" << c << r << "2013-01-10 O 999 999 999" << "100.00 100.00 | 0.00 0.00 0.00 0.00 100.00";
        // Closing is 10 + 20 - 50 = -20. Once it is below 0, even the January charge of 20 is not
        // shown in its period.
        QTest::newRow("closing below 0 after payments: columns 0, closing kept")
            << "10" << c << r << "2013-01-05 C 20 0 0; 2013-01-06 P 0 50 0" << "10.00 -20.00 | 0.00 0.00 0.00 0.00 0.00";
    }
    void movementRules()
    {
        QFETCH(QString, opening);
        QFETCH(QDate, cutOff);
        QFETCH(QDate, reporting);
        QFETCH(QString, lines);
        QFETCH(QString, expected);
        const std::vector<AgeingLine> l = linesOf(lines);
        const AgeingFigures f = ageBalance(mo(opening), cutOff, reporting, SetAgeingPeriods(reporting), l);
        QCOMPARE(figuresText(f), expected);
        // The columns add up to the closing figure, or to 0 below 0.
        Money sum;
        // Holds for every row, also where a column is negative: -20 + 100 gives the closing 80 of
        // the return case.
        for (const Money& m : f.columns) sum += m;
        QCOMPARE(sum, f.closing < Money() ? Money() : f.closing);
    }

    // The debtor run: only the selected window of each account's lines, the
    // system account left out, rows in account order, the report listing them.
    void debtorRun()
    {
        Fixture f;
        const QDate cut = day("2012-12-31");
        // Inserted before A002, so rows that merely followed the order of insertion would fail the
        // comparison below.
        f.debtor(3, "B003", "20", cut);
        f.debtor(2, "A002", "100", cut);
        f.sale(2, day("2012-12-30"), Sale, "999", "0");              // before the cut-off day: not selected
        f.sale(2, day("2013-01-15"), Sale, "50", "0", "5");           // period 1
        f.sale(2, day("2012-12-31"), AccountPayment, "0", "30");      // the cut-off day: opening
        f.sale(2, day("2013-02-01"), Sale, "70", "0");                // after the reporting date: not selected
        f.sale(3, day("2013-01-02"), SalesReturn, "0", "5");
        f.sale(0, day("2013-01-02"), Sale, "12", "0");                // no account
        // The system account gets a full balance row with a valid cut-off, so the count of 2 below
        // can only come from the run leaving it out.
        f.db().execute("UPDATE DEBTOR_BALS SET OPENING_BALANCE = 7, CUTOFF_DATE = ? WHERE ACCOUNTID = 1", {cut});  // the system account
        QCOMPARE(runAgeing(f.db(), AgeingLedger::Debtors, 4, day("2013-01-31")), 2);
        // Account 2 opens at 100 + 30 = 130, because the payment on the cut-off day is added back,
        // and closes at 100 + 45 = 145. Account 3 closes at 20 - 5 = 15 with the return as a
        // negative current column.
        QCOMPARE(f.rows(4), (QStringList{"2:130.00 145.00 | 45.00 0.00 0.00 0.00 100.00", "3:20.00 15.00 | -5.00 0.00 0.00 0.00 20.00"}));

        QString html;
        // Must be set before the preview is asked for; it receives the finished report as HTML,
        // which the checks below search as text.
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& h) { html = h; });
        previewAgeingReport(f.db(), 4, day("2012-09-01"), day("2013-01-31"), "Main Street");
        QVERIFY(html.contains("Main Street"));
        QVERIFY(html.contains("A002"));
        QVERIFY(html.contains("145.00"));
        QVERIFY(html.indexOf("A002") < html.indexOf("B003"));
        QVERIFY(!html.contains("SYS00001"));
    }

    // A debtor's interest and debit journals age as its charges, its
    // discounts and credit journals count as its payments; a debit journal
    // stored as a credit (before the type raised a balance) still lowers it.
    void debtorAdjustmentsAged()
    {
        Fixture f;
        f.debtor(2, "A002", "100", day("2012-12-31"));
        f.sale(2, day("2013-01-05"), DebitJournal, "10", "0");
        // No charge and a credit of 1: the debit journal stored the other way round, which must
        // take 1 off the period.
        f.sale(2, day("2013-01-06"), DebitJournal, "0", "1");
        f.sale(2, day("2013-01-10"), Interest, "3", "0");
        f.sale(2, day("2013-01-20"), DebtorDiscount, "0", "2");
        f.sale(2, day("2013-01-21"), CreditJournal, "0", "4");
        QCOMPARE(runAgeing(f.db(), AgeingLedger::Debtors, 4, day("2013-01-31")), 1);
        // The current period is 10 - 1 + 3 = 12. The discount and the credit journal are payments,
        // so they lower only the closing figure: 100 + 12 - 2 - 4 = 106, which leaves 94 for the
        // last column.
        QCOMPARE(f.rows(4), QStringList{"2:100.00 106.00 | 12.00 0.00 0.00 0.00 94.00"});
    }

    // The creditor run: the cost of the packs as the charge, purchase returns
    // and supplier payments; each workstation keeps its own rows.
    void creditorRunAndWorkstations()
    {
        Fixture f;
        const QDate cut = day("2012-12-31");
        f.supplier(5, "10", cut);
        f.receipt(5, day("2013-01-05"), GoodsReceived, "12", "6", "2");           // 36 owed
        f.receipt(5, day("2012-12-10"), GoodsReceived, "100", "1", "1");          // before the cut-off
        f.receipt(5, day("2013-01-06"), PurchaseReturn, "0", "0", "0", "4");
        f.receipt(5, day("2013-01-07"), SupplierPayment, "0", "0", "0", "10");
        f.debtor(2, "A002", "100", cut);
        // Workstation 7 runs first, so the later run for workstation 4 has rows of another till
        // that it could wrongly clear.
        QCOMPARE(runAgeing(f.db(), AgeingLedger::Debtors, 7, day("2013-01-31")), 1);
        QCOMPARE(runAgeing(f.db(), AgeingLedger::Creditors, 4, day("2013-01-31")), 1);
        // The return counts in the period, 36 - 4 = 32, and the payment only in the closing
        // figure: 10 + 32 - 10 = 32. The current period takes all of it.
        QCOMPARE(f.rows(4), QStringList{"5:10.00 32.00 | 32.00 0.00 0.00 0.00 0.00"});
        QCOMPARE(f.rows(7), QStringList{"2:100.00 100.00 | 0.00 0.00 0.00 0.00 100.00"});  // the other workstation's rows stay

        QString html;
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& h) { html = h; });
        previewAgeingReport(f.db(), 4, day("2012-09-01"), day("2013-01-31"), "Main Street");
        QVERIFY(html.contains("Supplier 5"));
        // The debtor rows of workstation 7 are still in the table, so this shows that the report
        // reads only the till it is given.
        QVERIFY(!html.contains("A002"));

        // A debtor run replaces this workstation's supplier rows.
        QCOMPARE(runAgeing(f.db(), AgeingLedger::Debtors, 4, day("2013-01-31")), 1);
        QCOMPARE(f.rows(4), QStringList{"2:100.00 100.00 | 0.00 0.00 0.00 0.00 100.00"});
    }

    // An account opened in the Debtor Accounts window, since the last ageing
    // day, is aged from that day: its balance row carries the day as its
    // cut-off. A row an older version left without a cut-off is read as
    // closed at that day too, and the run goes on for every account.
    void anAccountOpenedSinceTheLastAgeingDayIsAged_data()
    {
        QTest::addColumn<bool>("oldRowWithoutCutOff");
        QTest::newRow("opened in the window") << false;
        QTest::newRow("a row left without a cut-off") << true;
    }
    void anAccountOpenedSinceTheLastAgeingDayIsAged()
    {
        QFETCH(bool, oldRowWithoutCutOff);
        Fixture f;
        DbConnection& d = f.db();
        // Leaves only the balances this test adds, so the run must return exactly 2.
        d.execute("DELETE FROM DEBTOR_BALS");
        // Has to be set before saveDebtor, as the new balance row takes its cut-off from this day.
        d.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {day("2012-12-31")});
        f.debtor(2, "A002", "40", day("2012-12-31"));
        // Saving a debtor needs its ledger setup: the main account 300 and type 4 written here are
        // the ones SETUP names two statements below.
        d.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC) "
                  "VALUES (4000, '300', '000', 4, 'Debtors', 0)");
        d.execute("UPDATE SETUP SET DEBTORSMAINACCOUNT = '300', DEBTORSACCOUNTTYPEID = 4");
        debtors::DebtorRecord r;
        r.accountNo = "B100";
        r.surname = "Brown";
        r.street = "2 Long St";
        const int id = debtors::saveDebtor(d, debtors::readDebtorLedgerSetup(d), r, 1);
        QCOMPARE(d.scalar("SELECT CUTOFF_DATE FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {id}).toDate(), day("2012-12-31"));
        // Undoes the cut-off just checked. Both data rows then expect the same figures, which
        // shows that a missing cut-off is read as the last ageing day.
        if (oldRowWithoutCutOff) d.execute("UPDATE DEBTOR_BALS SET CUTOFF_DATE = NULL WHERE ACCOUNTID = ?", {id});
        f.sale(id, day("2013-01-05"), Sale, "25", "0");
        QCOMPARE(runAgeing(d, AgeingLedger::Debtors, 4, day("2013-01-31")), 2);
        // The new account opens at 0 and the sale of 25 falls after 31 December, so it counts in
        // the closing figure and the current period. Its id is given out on saving, hence the key
        // built from `id`.
        QCOMPARE(f.rows(4), (QStringList{"2:40.00 40.00 | 0.00 0.00 0.00 0.00 40.00",
                                         QString::number(id) + ":0.00 25.00 | 25.00 0.00 0.00 0.00 0.00"}));
    }

    // A supplier added since the last ageing day is aged from that day: its
    // balance row carries the day as its cut-off. A row an older version left
    // without a cut-off is read the same way, and the run goes on.
    void aSupplierAddedSinceTheLastAgeingDayIsAged_data()
    {
        QTest::addColumn<bool>("oldRowWithoutCutOff");
        QTest::newRow("added through the balance writer") << false;
        QTest::newRow("a row left without a cut-off") << true;
    }
    void aSupplierAddedSinceTheLastAgeingDayIsAged()
    {
        QFETCH(bool, oldRowWithoutCutOff);
        Fixture f;
        DbConnection& d = f.db();
        d.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {day("2012-12-31")});
        f.supplier(5, "10", day("2012-12-31"));
        // Inserted directly because the supplier() helper would write the balance row too, and
        // here that is the job of addCreditorBalance.
        d.execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (6, 'Supplier 6')");
        catalogue::addCreditorBalance(d, 6);
        QCOMPARE(d.scalar("SELECT CUTOFF_DATE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 6").toDate(), day("2012-12-31"));
        if (oldRowWithoutCutOff) d.execute("UPDATE CREDITOR_BALS SET CUTOFF_DATE = NULL WHERE SUPPLIERCODE = 6");
        f.receipt(6, day("2013-01-05"), GoodsReceived, "12", "6", "2");  // 36 owed
        QCOMPARE(runAgeing(d, AgeingLedger::Creditors, 4, day("2013-01-31")), 2);
        // Supplier 5 has no movements, so its 10 stays in the last column; supplier 6 starts from
        // 0 and owes the 36 received after the cut-off.
        QCOMPARE(f.rows(4), (QStringList{"5:10.00 10.00 | 0.00 0.00 0.00 0.00 10.00", "6:0.00 36.00 | 36.00 0.00 0.00 0.00 0.00"}));
    }

    // A run that fails, or finds no balance record, leaves the workstation's
    // rows as they were.
    void failuresLeaveTheRows_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("error");  // 0: no error, no balance record
        QTest::newRow("no balance record") << "none" << 0;
        QTest::newRow("empty opening balance") << "opening" << 94;
        QTest::newRow("a charge without its total") << "total" << 94;
        QTest::newRow("a supplier charge on pack size 0") << "pack" << 11;
    }
    void failuresLeaveTheRows()
    {
        QFETCH(QString, setup);
        QFETCH(int, error);
        Fixture f;
        // A row for an account that does not exist: no run could write it, so finding it at the
        // end proves the old rows were kept.
        f.db().execute("INSERT INTO TEMP_ACCAGEING (TILLNO, ROWNO, ACCOUNTID, CLOSINGBALANCE) VALUES (4, 1, 9, 5)");
        // Clears every balance, the system account's too, so the "none" case really has no record
        // to age.
        f.db().execute("DELETE FROM DEBTOR_BALS");
        AgeingLedger ledger = AgeingLedger::Debtors;
        if (setup == "opening") f.debtor(2, "A002", "", day("2012-12-31"));
        if (setup == "total") {
            f.debtor(2, "A002", "1", day("2012-12-31"));
            f.db().execute("INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, ACC_PAYMENT, DISCOUNTAMOUNT, TRANSNO) "
                           "VALUES (2, ?, ?, 0, 0, 1)",
                           {day("2013-01-03"), int(Sale)});
            // Sets the NULL outright, so the case does not depend on what the column holds when
            // the insert leaves it out.
            f.db().execute("UPDATE TRANSACTIONS SET LINETOTAL = NULL");
        }
        if (setup == "pack") {
            ledger = AgeingLedger::Creditors;
            f.supplier(5, "1", day("2012-12-31"));
            // Pack size 0 leaves the charge without a result, since the cost is divided by it.
            f.receipt(5, day("2013-01-05"), GoodsReceived, "12", "6", "0");
        }
        try {
            const int written = runAgeing(f.db(), ledger, 4, day("2013-01-31"));
            // Reached only when the run did not throw, so a row that expects an error fails here
            // and does not pass unnoticed.
            QCOMPARE(error, 0);
            QCOMPARE(written, 0);
        } catch (const AppError& e) {
            // The row with no balance record expects 0, so any error raised for it fails here.
            QCOMPARE(e.number().toInt(), error);
        }
        // Checked after both outcomes; the figures are those of the row inserted at the start,
        // with only its closing balance of 5 filled in.
        QCOMPARE(f.rows(4), QStringList{"9:0.00 5.00 | 0.00 0.00 0.00 0.00 0.00"});
    }
};

}  // namespace tst_ageinganalysis

QM_TEST_GUILESS_MAIN(tst_ageinganalysis::TstAgeingAnalysis)
#include "tst_ageinganalysis.moc"
