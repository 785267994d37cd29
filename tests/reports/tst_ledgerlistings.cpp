// The ledger listings and the profit and loss statement, headless: the
// opening-side rule, the balances of a range over a period (edges, ranges
// compared as text in byte order, the cash-book switch), the statement's
// lines, the default period, the number check, the report slots, and each
// workstation reading back only its own figures, also two at once.
#include "catalogue/catalogueschema.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "jobs.h"
#include "ledger/ledgerschema.h"
#include "ledger/monthtotals.h"
#include "ledger/postingengine.h"
#include "platform/reporttemplate.h"
#include "reference/referenceschema.h"
#include "reports/ledgerlistings.h"
#include "reports/reportsschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "transactions/transactionsschema.h"

#include <QMap>
#include <QProcess>
#include <QtTest>

namespace tst_ledgerlistings {

using namespace qm;
using namespace qm::reports;

// The parse result is dereferenced without a test, so the text must be a well-formed amount. The
// "-" that Fixture::post takes for null is not accepted here.
Money mo(const QString& text) { return *Money::parse(text); }
// Text that is not an ISO date gives an invalid QDate rather than an error.
QDate day(const QString& iso) { return QDate::fromString(iso, Qt::ISODate); }

// Ledger rows "account yyyy-MM-dd debit credit; ..." as a document posts them.
QVector<ledger::GLRow> glRows(const QString& text)
{
    // Rows are cut at ";" and simplified() trims each part and collapses runs of blanks, so a list
    // may be spread over several literals and end in ";". Each part must then have four fields,
    // which are read by position.
    QVector<ledger::GLRow> rows;
    for (const QString& p : text.split(';', Qt::SkipEmptyParts)) {
        const QStringList f = p.simplified().split(' ');
        ledger::GLRow r;
        // One fixed journal number for all rows; the tests here tell rows apart by account and
        // date and do not read it back.
        r.journalId = 900;
        r.accountId = f[0].toInt();
        r.transDate = day(f[1]);
        r.debit = mo(f[2]);
        r.credit = mo(f[3]);
        rows << r;
    }
    return rows;
}

// The schema modules whose tables and views the tests need. TestEnv receives the list when a
// Fixture is built.
QList<SchemaModule> modules()
{
    return {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
            ledger::schemaModule(), catalogue::suppliers::schemaModule(), debtors::schemaModule(), reports::schemaModule()};
}

// The chart of the tests: 100-000 (no opening row), 150-001 (opening
// credit 1000), 199-999 (opening debit 500), 200-000, ABC-001 (capitals),
// the cash book 300-001; a sales account 400-001, cost of goods 500-001 and
// three expense accounts 600-001 to 600-003.
struct Fixture {
    // Declared as a member so that the database exists before the constructor body inserts the
    // chart through db().
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    Fixture()
    {
        // The ids are fixed because posting texts name accounts by id, not by number: "2
        // 2013-03-10 150 0" posts to 150-001. The type decides the part of the statement: 1 feeds
        // sales, 11 cost of goods and 4 the expenses.
        account(1, "100", "000", 2, "Bank", false);
        account(2, "150", "001", 3, "Loan", false, "0", "1000");
        account(3, "199", "999", 2, "Deposits", false, "500", "0");
        account(4, "200", "000", 2, "Fixtures", false);
        account(5, "ABC", "001", 2, "Letters", false);
        account(6, "300", "001", 2, "Petty Cash", true, "40", "0");
        account(7, "400", "001", 1, "Sales", false);
        account(8, "500", "001", 11, "Cost of Sales", false);
        account(9, "600", "001", 4, "Rent", false);
        account(10, "600", "002", 4, "Power", false);
        account(11, "600", "003", 4, "Wages", false);
        // Empties the periods so that defaultPeriod finds only the two it inserts itself, under
        // ids 3 and 4.
        db().execute("DELETE FROM ACC_ACCOUNTINGPERIODS");
    }
    // Adds one account and, when dr is given, its opening balance. dr and cr go together: a caller
    // that passes dr passes cr as well.
    void account(int id, const char* mainNo, const char* subNo, int type, const char* name, bool cash, const char* dr = nullptr,
                 const char* cr = nullptr)
    {
        db().execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {id, QString(mainNo), QString(subNo), type, QString(name), cash ? 1 : 0});
        // Without dr there is no balance row at all, which is a different case from a row of
        // zeros; 100-000 and 200-000 rely on it.
        if (dr)
            db().execute("INSERT INTO ACC_ACCOUNTBALS (ACCOUNTID, OPENINGBALANCE_DR, OPENINGBALANCE_CR) VALUES (?, ?, ?)",
                         {id, QString(dr), QString(cr)});
    }
    // Postings "account yyyy-MM-dd debit credit; ..." (an amount "-" is null).
    void post(const QString& text)
    {
        // Inserts straight into the table and bypasses the ledger's writer. The tests that close
        // months therefore use this before the close and write() afterwards, since the writer is
        // what keeps a closed month's totals in step.
        for (const QString& p : text.split(';', Qt::SkipEmptyParts)) {
            const QStringList f = p.simplified().split(' ');
            // An empty QVariant is bound as NULL, so "-" stores a missing amount, not a zero.
            const auto amount = [](const QString& a) { return a == "-" ? QVariant() : QVariant(a); };
            db().execute("INSERT INTO ACC_GLTRANSACTIONS (ACCOUNTID, TRANSDATE, DR_AMOUNT, CR_AMOUNT) VALUES (?, ?, ?, ?)",
                         {f[0].toInt(), day(f[1]), amount(f[2]), amount(f[3])});
        }
    }
    // Postings in the same form written through the ledger's writer, as a
    // document posts them (on another connection when given).
    void write(const QString& text, DbConnection* on = nullptr) { ledger::WriteGLTransactions(on ? *on : db(), glRows(text)); }
    // An account's totals of a closed month.
    Money monthMovement(int account, const QString& month)
    {
        // The month is given by its first day, as in "2026-03-01". The movement is debit less
        // credit, so a month with only a credit of 100 reads -100.
        return Money::fromVariant(
            db().scalar("SELECT MOVEMENT FROM ACC_GLMONTHTOTALS WHERE ACCOUNTID = ? AND MONTHSTART = ?", {account, day(month)}));
    }
    // Where the closed months' totals differ from the postings they sum
    // ("account month: totals against postings"), empty when they agree.
    QStringList totalsAgainstPostings()
    {
        // An invalid date means that no month is closed. There are then no totals to check and the
        // result is empty, so a test that needs a closed month must assert that separately.
        const QDate openFrom = ledger::ledgerOpenFrom(db());
        if (!openFrom.isValid()) return {};
        // Both maps are keyed by account and month, as in "2 2026-03", so that the sums of single
        // postings can be laid against the monthly rows.
        QMap<QString, Money> totals, postings;
        auto t = db().rows("SELECT ACCOUNTID, MONTHSTART, MOVEMENT FROM ACC_GLMONTHTOTALS");
        while (t.next()) totals[t.value(0).toString() + " " + dayOf(t.value(1)).toString("yyyy-MM")] += Money::fromVariant(t.value(2));
        // Only postings before the first open day belong to closed months; later ones have no
        // totals to agree with.
        auto p = db().rows("SELECT ACCOUNTID, TRANSDATE, DR_AMOUNT, CR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE TRANSDATE < ?", {openFrom});
        // A posting with either amount missing is left out whole, so "20 -" adds nothing to the
        // month, not 20. The totals are expected to follow the same rule.
        while (p.next())
            if (!p.value(2).isNull() && !p.value(3).isNull())
                postings[p.value(0).toString() + " " + dayOf(p.value(1)).toString("yyyy-MM")] +=
                    Money::fromVariant(p.value(2)) - Money::fromVariant(p.value(3));
        // Keys from both sides are taken, so a total without postings is reported as well as
        // postings without a total.
        QStringList keys = totals.keys() + postings.keys();
        keys.removeDuplicates();
        QStringList out;
        // A key absent from one map reads as zero. A month whose postings cancel out, such as one
        // debit 1 and credit 1, therefore agrees whether or not it has a totals row.
        for (const QString& k : keys)
            if (totals.value(k) != postings.value(k)) out << k + ": " + totals.value(k).toString(2) + " against " + postings.value(k).toString(2);
        return out;
    }
    // A till's balances "no:odr/ocr/cdr/ccr" in account-number order.
    QString balances(int till)
    {
        // Puts the till's rows into one line of text, so that a test compares accounts, amounts
        // and number of rows at once. The fixed sort by ACCOUNTID keeps the text independent of
        // the order in which the build inserted them.
        QStringList out;
        auto r = db().rows("SELECT V.ACCOUNTNO, B.OPENINGBALANCE_DR, B.OPENINGBALANCE_CR, B.CLOSINGBALANCE_DR, B.CLOSINGBALANCE_CR "
                           "FROM TEMP_ACC_BALANCES B INNER JOIN VIEW_ACCACCOUNTNAMES V ON V.ACCOUNTID = B.ACCOUNTID WHERE B.TILLNO = ? "
                           "ORDER BY V.ACCOUNTID",
                           {till});
        while (r.next()) {
            QStringList m;
            // Two decimals are forced, so the text does not depend on how the database returns the
            // scale of an amount.
            for (int i = 1; i <= 4; ++i) m << Money::fromVariant(r.value(i)).toString(2);
            out << r.value(0).toString() + ":" + m.join('/');
        }
        return out.join(' ');
    }
    // A till's statement, one line "order|one|two|amount2|amount3|bold|rule" each.
    QStringList statement(int till)
    {
        // Sorting by REPORTORDERID gives the printed order, and the number is part of each line,
        // so gaps in the numbering are checked too.
        QStringList out;
        auto r = db().rows("SELECT REPORTORDERID, DETAILSONE, DETAILSTWO, AMOUNTONE, AMOUNTTWO, AMOUNTTHREE, BOLDTEXT, UNDERLINECOLTWO, "
                           "UNDERLINEBOTTOM, UNDERLINETOP FROM ACC_REPORTING WHERE TILLNO = ? ORDER BY REPORTORDERID",
                           {till});
        while (r.next()) {
            // The first amount and the two rules never used are 0 throughout.
            if (!Money::fromVariant(r.value(3)).isZero() || r.value(7).toInt() != 0 || r.value(9).toInt() != 0) out << "unused column set";
            // Columns 4 and 5 are AMOUNTTWO and AMOUNTTHREE; 6 is the bold flag and 8 the bottom
            // rule. An expense line has its amount in the first of the two, the sums and results
            // in the second.
            out << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                               Money::fromVariant(r.value(4)).toString(2), Money::fromVariant(r.value(5)).toString(2),
                               r.value(6).toInt() ? "B" : "-", r.value(8).toInt() ? "U" : "-"}
                       .join('|');
        }
        return out;
    }
};

// Qt Test calls the private slots in turn, each once per row of its _data slot where it has one.
// Tests that need tables build a fresh Fixture, so no postings carry over from row to row. The
// last two slots do their work only when another test starts this program again as a helper
// process.
class TstLedgerListings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openingSide_data()
    {
        // od and oc are the opening debit and credit, p the movement before the period as debit
        // less credit. The rows fix the rule: the movement goes to the credit side only if there
        // is an opening credit and p + od is below zero; otherwise it is added to the debit, which
        // may turn negative.
        QTest::addColumn<QString>("od");
        QTest::addColumn<QString>("oc");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("expected");
        // p + od is -200 and there is an opening credit, so the credit becomes 1000 + 200 = 1200.
        QTest::newRow("credit opening, net credit: credit side") << "0" << "1000" << "-200" << "0.00/1200.00";
        QTest::newRow("credit opening, net debit: debit side") << "0" << "1000" << "300" << "300.00/1000.00";
        QTest::newRow("no opening: negative debit") << "0" << "0" << "-500" << "-500.00/0.00";
        // 500 - 800 = -300, but without an opening credit the negative amount stays on the debit
        // side.
        QTest::newRow("debit opening overdrawn: stays debit") << "500" << "0" << "-800" << "-300.00/0.00";
        // The boundary: 100 - 100 is exactly 0 and counts as not negative, so the debit becomes 0
        // and the credit keeps its 50.
        QTest::newRow("both sides, P + OD exactly 0: debit side") << "100" << "50" << "-100" << "0.00/50.00";
        // One cent past the boundary: p + od is -0.01, so the debit keeps its 100 and the credit
        // becomes 50 + 100.01 = 150.01.
        QTest::newRow("credit opening, P + OD just below 0") << "100" << "50" << "-100.01" << "100.00/150.01";
    }
    void openingSide()
    {
        QFETCH(QString, od);
        QFETCH(QString, oc);
        QFETCH(QString, p);
        QFETCH(QString, expected);
        const DebitCredit out = placeEarlierMovement({mo(od), mo(oc)}, mo(p));
        QCOMPARE(out.debit.toString(2) + "/" + out.credit.toString(2), expected);
    }

    // One fixture of postings, many periods and ranges.
    void balances_data()
    {
        // Account bounds compare as text, where a longer number sorts after its own prefix. "100"
        // as lower bound takes in 100-000, while "200" as upper bound leaves out 200-000. That is
        // why several rows use an upper bound such as "100-999" to cover a whole main number.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("accFrom");
        QTest::addColumn<QString>("accTo");
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("endIncluded");
        QTest::addColumn<QString>("expected");
        // Earlier: 150-001 a net credit of 200 (credit opening: credit side),
        // 100-000 a net credit of 300 (no opening: a negative debit). In the
        // period: 150 debit and 40 credit on 150-001, one posting on the
        // first and one on the last day of March on 100-000.
        QTest::newRow("a range compared as text: 100 to 200")
            << "2013-03-01" << "2013-03-31" << "100" << "200" << false << true
            << "100-000:-300.00/0.00/-225.00/10.00 150-001:0.00/1200.00/150.00/1240.00 199-999:500.00/0.00/500.00/0.00";
        // The debit of 25 on 31 March drops out, so the closing debit is -300 + 50 = -250; with
        // the end day included it is -225.
        QTest::newRow("the last day left out (cash-book rule)")
            << "2013-03-01" << "2013-03-31" << "100" << "100-999" << false << false << "100-000:-300.00/0.00/-250.00/10.00";
        // The 50 posted on 1 March counts as movement of the period: the opening stays -300 and
        // the closing debit is -250. The period ends on the 30th, so the 25 of the 31st is
        // outside.
        QTest::newRow("the first day in the period, not the opening")
            << "2013-03-01" << "2013-03-30" << "100-000" << "100-000" << false << true << "100-000:-300.00/0.00/-250.00/10.00";
        // With the start moved to 2 March the 50 joins the opening, -300 + 50 = -250, and only 25
        // debit and 10 credit remain as movement.
        QTest::newRow("a day later: the first day's posting in the opening")
            << "2013-03-02" << "2013-03-31" << "100-000" << "100-000" << false << true << "100-000:-250.00/0.00/-225.00/10.00";
        // The opening takes all postings before 1 April: -200 + 150 - 40 = -90, placed on the
        // credit side as 1090. No day lies in the reversed period, so nothing is added to it.
        QTest::newRow("from after to: closing equals opening")
            << "2013-04-01" << "2013-03-01" << "150" << "150-999" << false << true << "150-001:0.00/1090.00/0.00/1090.00";
        // The account is listed with zeros rather than skipped. Its only posting, 99 on 1 April,
        // falls after the period.
        QTest::newRow("no balance row and no postings") << "2013-03-01" << "2013-03-31" << "200" << "200-000" << false << true
                                                        << "200-000:0.00/0.00/0.00/0.00";
        // The range covers the other numbered accounts too, but only 300-001 is marked as a cash
        // book: opening 40 plus the 15 of 31 March gives 55.
        QTest::newRow("cash books only") << "2013-03-01" << "2013-03-31" << "0" << "999" << true << true
                                         << "300-001:40.00/0.00/55.00/0.00";
        QTest::newRow("capitals sort before small letters") << "2013-03-01" << "2013-03-31" << "A" << "B" << false << true
                                                            << "ABC-001:0.00/0.00/0.00/0.00";
    }
    void balances()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, accFrom);
        QFETCH(QString, accTo);
        QFETCH(bool, cash);
        QFETCH(bool, endIncluded);
        QFETCH(QString, expected);
        Fixture f;
        // For 150-001 the movement before March is 100 - 300 = -200, which makes the opening
        // credit 1200; the period then adds 150 to the debit and 40 to the credit, giving
        // 150/1240. The two sides of a closing balance are added up separately and not netted. The
        // posting of 0 and 0 on the last day of February must change nothing.
        f.post("2 2012-05-01 100 300; 2 2013-02-28 0 0; 1 2011-01-01 0 300;"
               "2 2013-03-10 150 0; 2 2013-03-20 0 40;"
               "1 2013-03-01 50 0; 1 2013-03-15 0 10; 1 2013-03-31 25 0;"
               "6 2013-03-31 15 0; 4 2013-04-01 99 0");
        // The return value is the number of accounts listed. It is compared below with the number
        // of blank-separated entries expected, which works because no entry contains a blank.
        const int n = BuildAccountBalances(f.db(), 3, {day(from), day(to), accFrom, accTo, cash, endIncluded});
        QCOMPARE(f.balances(3), expected);
        QCOMPARE(n, int(expected.split(' ').size()));
        QVERIFY(f.env.messages().boxes.isEmpty());
    }

    // No account in the range: the warning, and the till's rows stay.
    void noAccounts_data()
    {
        QTest::addColumn<QString>("accFrom");
        QTest::addColumn<QString>("accTo");
        QTest::addColumn<bool>("cash");
        QTest::newRow("empty boxes") << "" << "" << false;
        QTest::newRow("from after to") << "200" << "100" << false;
        // In byte order small letters come after digits and capitals, so nothing in the chart lies
        // between "a" and "z". A sort order that ignores case would find ABC-001 here.
        QTest::newRow("small letters after every capital") << "a" << "z" << false;
        // Three accounts lie in this range, but none is a cash book, so the switch alone empties
        // the selection.
        QTest::newRow("cash-book report over expense accounts") << "600" << "700" << true;
    }
    void noAccounts()
    {
        QFETCH(QString, accFrom);
        QFETCH(QString, accTo);
        QFETCH(bool, cash);
        Fixture f;
        // Leaves one row for till 3, so that the last check can tell a build that stops before
        // clearing from one that clears and then finds nothing.
        BuildAccountBalances(f.db(), 3, {day("2013-03-01"), day("2013-03-31"), "200", "200-000", false, true});
        QCOMPARE(BuildAccountBalances(f.db(), 3, {day("2013-03-01"), day("2013-03-31"), accFrom, accTo, cash, true}), 0);
        QCOMPARE(f.env.messages().texts(), QStringList{"The selected range does not have accounts"});
        QCOMPARE(f.env.messages().boxes.first().title, "General Ledger Account Error");
        QCOMPARE(f.env.messages().boxes.first().icon, MsgIcon::Warning);
        QCOMPARE(f.balances(3), "200-000:0.00/0.00/0.00/0.00");
    }

    // A build replaces only its own workstation's rows.
    void otherWorkstationsRowsStay()
    {
        Fixture f;
        f.post("1 2013-03-05 70 0");
        // Till 4 builds first and till 3 twice after it. The second build of till 3 must remove
        // its own 199-999 and still leave till 4's row alone.
        BuildAccountBalances(f.db(), 4, {day("2013-03-01"), day("2013-03-31"), "100", "100-999", false, true});
        BuildAccountBalances(f.db(), 3, {day("2013-03-01"), day("2013-03-31"), "199", "199-999", false, true});
        BuildAccountBalances(f.db(), 3, {day("2013-03-01"), day("2013-03-31"), "200", "200-999", false, true});
        QCOMPARE(f.balances(4), "100-000:0.00/0.00/70.00/0.00");
        QCOMPARE(f.balances(3), "200-000:0.00/0.00/0.00/0.00");
    }

    void statement_data()
    {
        QTest::addColumn<QString>("postings");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<QStringList>("expected");
        // One set of postings serves three of the rows. It puts amounts on the period's last day
        // for sales, cost and expenses, because the statement does not treat that day alike for
        // all three.
        const QString march = "7 2013-03-05 0 1000; 7 2013-03-31 20 0; 7 2013-02-28 0 999;"  // sales 980, February's left out
                              "8 2013-03-06 600 0; 8 2013-03-10 0 50; 8 2013-03-31 77 0;"     // cost 550: the end day left out
                              "9 2013-03-07 200 0; 9 2013-03-31 0 500; 11 2013-03-08 30 0; 11 2013-03-31 45 0;"
                              "10 2013-03-09 0 80";  // power: credits only, no line
        // Sales are 1000 - 20 = 980 with the end day counted, cost is 600 - 50 = 550 without it,
        // and the gross profit is 430. Expenses count debits only, end day included: 200 + 30 + 45
        // = 275, with Rent's credit of 500 ignored. The net profit is 430 - 275 = 155.
        QTest::newRow("summary") << march << "2013-03-31" << false
                                 << QStringList{"1|SALES||0.00|980.00|B|U", "7||Cost Of Goods Sold|0.00|-550.00|B|U",
                                                "8|GROSS PROFIT||0.00|430.00|B|-", "9|LESS EXPENSES||0.00|0.00|B|-",
                                                "10||Total Expenses|0.00|-275.00|-|U", "11|NET PROFIT||0.00|155.00|B|-"};
        // Expense lines are numbered from 10 by account. Power has a posting in the period but no
        // debit, so it uses up 11 without a line and Wages gets 12. One more number is skipped
        // before the total, which makes it 14 and the result 15.
        QTest::newRow("detailed: a gap for the account without debits")
            << march << "2013-03-31" << true
            << QStringList{"1|SALES||0.00|980.00|B|U",          "7||Cost Of Goods Sold|0.00|-550.00|B|U",
                           "8|GROSS PROFIT||0.00|430.00|B|-",   "9|LESS EXPENSES||0.00|0.00|B|-",
                           "10||Rent|200.00|0.00|-|-",          "12||Wages|75.00|0.00|-|-",
                           "14||Total Expenses|0.00|-275.00|-|U", "15|NET PROFIT||0.00|155.00|B|-"};
        // A loss of one cent, 100 - 100.01, is enough to change the caption to NET LOSS.
        QTest::newRow("a loss") << "7 2013-03-05 0 100; 9 2013-03-07 100.01 0" << "2013-03-31" << false
                                << QStringList{"1|SALES||0.00|100.00|B|U", "7||Cost Of Goods Sold|0.00|0.00|B|U",
                                               "8|GROSS PROFIT||0.00|100.00|B|-", "9|LESS EXPENSES||0.00|0.00|B|-",
                                               "10||Total Expenses|0.00|-100.01|-|U", "11|NET LOSS||0.00|-0.01|B|-"};
        // Accounts without postings in the period take no number, so the total follows at 11,
        // after the one number skipped in a detailed statement. A result of exactly zero has a
        // caption of its own.
        QTest::newRow("nothing in the range: break even, detailed") << march << "2013-01-31" << true
            << QStringList{"1|SALES||0.00|0.00|B|U", "7||Cost Of Goods Sold|0.00|0.00|B|U", "8|GROSS PROFIT||0.00|0.00|B|-",
                           "9|LESS EXPENSES||0.00|0.00|B|-", "11||Total Expenses|0.00|0.00|-|U", "12|BREAK EVEN||0.00|0.00|B|-"};
    }
    void statement()
    {
        QFETCH(QString, postings);
        QFETCH(QString, to);
        QFETCH(bool, detailed);
        QFETCH(QStringList, expected);
        Fixture f;
        f.post(postings);
        // The start is not a column of the data: the January row gets 1 January, the others 1
        // March.
        const QDate start = to == "2013-01-31" ? day("2013-01-01") : day("2013-03-01");
        BuildProfitAndLoss(f.db(), 3, start, day(to), detailed);
        QCOMPARE(f.statement(3), expected);
    }

    // Any number of expense accounts: each has its line, numbered in order.
    void manyExpenseAccounts()
    {
        Fixture f;
        QVariantList binds;
        // Each new account of type 4 has a debit of 1 in March, so the number of lines and the
        // total can be read off the loop count. The ids start at 1000 to stay clear of the chart's
        // 1 to 11.
        for (int i = 0; i < 1200; ++i) {
            f.db().execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC) "
                           "VALUES (?, '700', ?, 4, ?, 0)",
                           {1000 + i, QString::number(i), QString("Cost %1").arg(i)});
            f.db().execute("INSERT INTO ACC_GLTRANSACTIONS (ACCOUNTID, TRANSDATE, DR_AMOUNT, CR_AMOUNT) VALUES (?, ?, 1, 0)",
                           {1000 + i, day("2013-03-10")});
        }
        BuildProfitAndLoss(f.db(), 3, day("2013-03-01"), day("2013-03-31"), true);
        const QStringList lines = f.statement(3);
        // Four lines precede the expenses (sales, cost, gross profit, the heading) and two follow
        // them, the total and the result.
        QCOMPARE(lines.size(), 4 + 1200 + 2);
        QCOMPARE(lines[4], "10||Cost 0|1.00|0.00|-|-");
        // The last expense has number 10 + 1199 = 1209. Cost 1199 standing last also shows that
        // the lines are not sorted by sub-account as text, where 999 would come last.
        QCOMPARE(lines[1203], "1209||Cost 1199|1.00|0.00|-|-");
        // After 1209 the number 1210 is skipped, the total has 1211 and the result 1212. The three
        // 600 accounts have no postings here and take no numbers.
        QCOMPARE(lines.last(), "1212|NET LOSS||0.00|-1200.00|B|-");
    }

    // A posting without the amount the statement reads fails the build
    // whole: the till's statement stays as it was.
    void missingAmount_data()
    {
        // One row for each amount that must be present: the credit of a sale, the debit of a cost
        // and the debit of an expense. The other amount of each posting is 0, so only the missing
        // one can cause the error.
        QTest::addColumn<QString>("posting");
        QTest::newRow("sales credit") << "7 2013-03-05 0 -";
        QTest::newRow("cost debit") << "8 2013-03-05 - 0";
        QTest::newRow("expense debit") << "9 2013-03-05 - 0";
    }
    void missingAmount()
    {
        QFETCH(QString, posting);
        Fixture f;
        f.post("7 2013-03-04 0 10");
        BuildProfitAndLoss(f.db(), 3, day("2013-03-01"), day("2013-03-31"), false);
        // Taken from a successful build, so the comparison after the failure is against real lines
        // and not an empty table.
        const QStringList before = f.statement(3);
        f.post(posting);
        // QFAIL records the failure and returns from the slot, so a build that raises no error
        // cannot slip through to the checks below.
        try {
            BuildProfitAndLoss(f.db(), 3, day("2013-03-01"), day("2013-03-31"), false);
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), "94");
        }
        QCOMPARE(f.statement(3), before);
        // An expense's credit is not read: no error.
        f.db().execute("DELETE FROM ACC_GLTRANSACTIONS WHERE TRANSDATE = ?", {day("2013-03-05")});
        // With the faulty posting deleted, the sale of 10 remains; less the debit of 5 this gives
        // the net profit of 5 expected below.
        f.post("9 2013-03-05 5 -");
        BuildProfitAndLoss(f.db(), 3, day("2013-03-01"), day("2013-03-31"), false);
        QCOMPARE(f.statement(3).last(), "11|NET PROFIT||0.00|5.00|B|-");
    }

    void defaultPeriod_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside a period") << "2013-03-15" << "2013-03-01..2013-03-31";
        // The end date belongs to the period: on 31 March the answer is still March, not the April
        // period that follows.
        QTest::newRow("on a period's last day") << "2013-03-31" << "2013-03-01..2013-03-31";
        // Outside the stored periods the default runs from 1 January of the current year up to
        // today itself.
        QTest::newRow("no period holds today") << "2013-05-20" << "2013-01-01..2013-05-20";
    }
    void defaultPeriod()
    {
        QFETCH(QString, today);
        QFETCH(QString, expected);
        Fixture f;
        f.db().execute("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE) VALUES (3, ?, ?), (4, ?, ?)",
                       {day("2013-03-01"), day("2013-03-31"), day("2013-04-01"), day("2013-04-30")});
        const ReportPeriod p = defaultReportPeriod(f.db(), day(today));
        QCOMPARE(p.from.toString(Qt::ISODate) + ".." + p.to.toString(Qt::ISODate), expected);
    }

    void numberCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("empty: no check") << "" << true;
        QTest::newRow("an account") << "150-001" << true;
        // The slash is accepted in place of the hyphen and finds the same account, 150-001.
        QTest::newRow("slash separator") << "150/001" << true;
        QTest::newRow("no such account") << "150-002" << false;
        QTest::newRow("no separator") << "150001" << false;
        // The end of the text names an existing account, but a number in three parts is still
        // refused.
        QTest::newRow("a branch in front") << "1-150-001" << false;
    }
    void numberCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        Fixture f;
        QCOMPARE(checkListingAccountNumber(f.db(), text), found);
        // The check reports by itself: one warning when the number is not found, and no message
        // otherwise.
        QCOMPARE(f.env.messages().texts(), found ? QStringList() : QStringList{"Account number not found"});
        if (!found) {
            QCOMPARE(f.env.messages().boxes.first().title, "Journal Creation Error");
            QCOMPARE(f.env.messages().boxes.first().icon, MsgIcon::Warning);
        }
    }

    void reportSlots()
    {
        // A slot reads "name;value;true". Dates are written as date(yyyy,MM,dd) with zeros in
        // front and a blank before them, and the account bounds go in as typed, here "1/2" with
        // its slash. The names must match to the letter, including "From" here against "FROM" in
        // the statement.
        const AccountBalancesRequest r{QDate(2013, 3, 1), QDate(2013, 3, 31), "100-000", "1/2", false, true};
        QCOMPARE(accountListingSlots("Main Street", r),
                 (QStringList{"BranchName;Main Street;true", "From; date(2013,03,01);true", "TO; date(2013,03,31);true",
                              "ACCRANGEFROM;100-000;true", "ACCRANGETO;1/2;true"}));
        QCOMPARE(profitAndLossSlots("Main Street", QDate(2013, 1, 1), QDate(2013, 12, 31)),
                 (QStringList{"BranchName;Main Street;true", "FROM; date(2013,01,01);true", "TO; date(2013,12,31);true"}));
        // The argument is the cash-book switch: it selects the template, while the slots are the
        // same for both.
        QCOMPARE(accountListingTemplate(false), "KvorReps/AccGLAccListing.rpt");
        QCOMPARE(accountListingTemplate(true), "KvorReps/AccCashAccListing.rpt");
    }

    // The shipped templates print the workstation's own rows only.
    void reportsReadOwnRows()
    {
        Fixture f;
        QStringList previews;
        // Captures the HTML of each preview for the checks. The handler holds a reference to the
        // local list, so it must be removed before that list goes out of scope.
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& html) { previews << html; });
        f.post("1 2013-03-05 70 0; 9 2013-03-05 12.5 0");
        const AccountBalancesRequest own{day("2013-03-01"), day("2013-03-31"), "100", "100-999", false, true};
        // Gives till 4 rows in the same table, so a template that printed all rows would show
        // 150-001 and fail the check below.
        BuildAccountBalances(f.db(), 4, {day("2013-03-01"), day("2013-03-31"), "150", "150-999", false, true});
        BuildAccountBalances(f.db(), 3, own);
        previewAccountListing(f.db(), 3, accountListingTemplate(false), accountListingSlots("Main Street", own));
        // Till 4's January statement breaks even and till 3's March statement shows a loss of
        // 12.50, so the caption tells whose rows were printed.
        BuildProfitAndLoss(f.db(), 4, day("2013-01-01"), day("2013-01-31"), false);
        BuildProfitAndLoss(f.db(), 3, day("2013-03-01"), day("2013-03-31"), true);
        previewProfitAndLoss(f.db(), 3, profitAndLossSlots("Main Street", day("2013-03-01"), day("2013-03-31")));
        ReportTemplate::setPreviewHandler({});
        QCOMPARE(previews.size(), 2);
        QVERIFY2(previews[0].contains("100-000") && previews[0].contains("70.00") && !previews[0].contains("150-001"), qPrintable(previews[0]));
        QVERIFY(previews[0].contains("Main Street"));
        QVERIFY2(previews[1].contains("Rent") && previews[1].contains("12.50") && previews[1].contains("NET LOSS") &&
                     !previews[1].contains("BREAK EVEN"),
                 qPrintable(previews[1]));
    }

    // Two workstations build at once on the branch server: the first is
    // held back (its rows are locked) while the second builds other
    // figures; each report reads back its own.
    void twoWorkstationsAtOnce()
    {
        if (!test::onPostgres()) QSKIP("Two workstations at once are a branch server's case (PostgreSQL)");
        Fixture f;
        f.post("1 2013-03-05 70 0; 3 2013-03-06 11 0; 7 2013-03-05 0 400; 9 2013-03-07 100 0");
        // Till 4 needs rows in both tables beforehand, because SELECT FOR UPDATE locks only rows
        // that exist. Without them the worker would run through without waiting.
        BuildAccountBalances(f.db(), 4, {day("2013-03-01"), day("2013-03-31"), "199", "199-999", false, true});
        BuildProfitAndLoss(f.db(), 4, day("2013-01-01"), day("2013-01-31"), false);
        for (const char* table : {"TEMP_ACC_BALANCES", "ACC_REPORTING"}) {
            test::LockHolder holder(f.env);
            // Holds till 4's rows from a separate connection. The worker, which must replace these
            // rows, stops there until release().
            holder.db->exec(holder.db->dialect().selectForUpdate("TILLNO", table, "TILLNO = 4")).finish();
            QObject parent;
            // Starts this test program again, running only the worker slot; the variable tells it
            // which of the two builds to do.
            QProcess* first = test::startTill(f.env, "worker", {{"QM_LISTINGS_WORKER", table}}, &parent);
            // Goes on only once the worker is seen waiting for the lock. Otherwise till 5 might
            // build before till 4 had begun, and the two would not overlap.
            QVERIFY(test::waitForLockWaiters(f.db(), 1));
            QStringList previews;
            ReportTemplate::setPreviewHandler([&](const QString&, const QString& html) { previews << html; });
            if (QString(table) == "TEMP_ACC_BALANCES") {
                const AccountBalancesRequest r{day("2013-03-01"), day("2013-03-31"), "199", "199-999", false, true};
                // Must finish while till 4 is still blocked: the lock is released only on the next
                // line, so a build that waited for other tills' rows would hang here.
                BuildAccountBalances(f.db(), 5, r);
                holder.release();
                QCOMPARE(test::tillResult(*first), "done");
                previewAccountListing(f.db(), 5, accountListingTemplate(false), accountListingSlots("B", r));
                // The worker's figures have replaced the 199-999 row built at the start, and till
                // 5 has its own: 500 opening plus 11 makes 511.
                QCOMPARE(f.balances(4), "100-000:0.00/0.00/70.00/0.00");
                QCOMPARE(f.balances(5), "199-999:500.00/0.00/511.00/0.00");
                QVERIFY(previews.last().contains("199-999") && !previews.last().contains("100-000"));
            } else {
                BuildProfitAndLoss(f.db(), 5, day("2013-01-01"), day("2013-01-31"), false);
                holder.release();
                QCOMPARE(test::tillResult(*first), "done");
                previewProfitAndLoss(f.db(), 5, profitAndLossSlots("B", day("2013-01-01"), day("2013-01-31")));
                // Till 4's worker built March, sales 400 less rent 100, while till 5 built January
                // without postings. The different captions show that neither overwrote the other.
                QCOMPARE(f.statement(4).last(), "11|NET PROFIT||0.00|300.00|B|-");
                QCOMPARE(f.statement(5).last(), "11|BREAK EVEN||0.00|0.00|B|-");
                QVERIFY(previews.last().contains("BREAK EVEN") && !previews.last().contains("NET PROFIT"));
            }
            ReportTemplate::setPreviewHandler({});
        }
    }

    // The movement before a period read from the closed months' totals
    // gives the balances that the postings give row by row, whatever was
    // posted after the close and wherever the period lies.
    void closedMonths_data()
    {
        QTest::addColumn<QString>("late");  // written through the ledger's writer after the close
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("accFrom");
        QTest::addColumn<QString>("accTo");
        // November is still open after the close, so these postings must be found row by row and
        // not through totals.
        QTest::newRow("a posting in an open month") << "1 2026-11-10 30 0; 2 2026-12-01 0 4" << "2026-11-01" << "2026-11-30" << "0" << "999";
        // The writer has to add these to totals that already exist, on a month's last day as well
        // as inside a month.
        QTest::newRow("postings into closed months after the close")
            << "2 2026-03-10 0 45; 1 2026-03-31 12 0; 1 2026-10-31 0 2.5" << "2026-11-01" << "2026-11-30" << "0" << "999";
        // The start, 15 March, lies within a closed month. That month's total covers days on both
        // sides of the start, so it cannot be taken whole into the opening.
        QTest::newRow("a period inside the closed months")
            << "2 2026-03-10 0 45; 2 2026-04-30 7 0" << "2026-03-15" << "2026-04-30" << "0" << "999";
        // Puts postings on both sides of the start, 31 December and 1 January. The posting of 1
        // against 1 moves nothing and must not upset the comparison of totals.
        QTest::newRow("across a year end") << "1 2025-12-31 5 0; 1 2026-01-01 0 7; 3 2025-12-15 1 1" << "2026-01-01" << "2026-01-31" << "0"
                                           << "999";
        // No posting existed in 2019 when the months were closed. The net 8 - 3 = 5 must still
        // reach the opening of 199-999.
        QTest::newRow("older than the first month closed") << "3 2019-06-01 8 0; 3 2019-06-30 0 3" << "2024-01-01" << "2026-11-30"
                                                           << "0" << "999";
        // The opening must take in the first two weeks of November, which no closed month covers,
        // in addition to the closed months.
        QTest::newRow("a period starting mid-month in the open months") << "1 2026-11-02 3 0; 1 2026-11-20 0 1" << "2026-11-15"
                                                                        << "2026-12-10" << "0" << "999";
        QTest::newRow("an account with no postings") << "1 2026-03-10 9 0" << "2026-11-01" << "2026-11-30" << "200" << "200-000";
        QTest::newRow("cash books") << "6 2026-02-10 0 15" << "2026-11-01" << "2026-11-30" << "0" << "999";
    }
    void closedMonths()
    {
        QFETCH(QString, late);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, accFrom);
        QFETCH(QString, accTo);
        // Sets today to 15 December 2026, so the outcome does not depend on the day the tests run.
        ScopedClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        const AccountBalancesRequest cash{day(from), day(to), accFrom, accTo, true, false};
        // The variable has the same name as the namespace. Before "::" only namespaces and types
        // are looked up, so ledger::closeLedgerMonths below still means the namespace.
        const AccountBalancesRequest ledger{day(from), day(to), accFrom, accTo, false, true};
        // Indexed by the bool of the loop: built[0] holds the balances read row by row, built[1]
        // those built with closed months.
        QStringList built[2];
        for (const bool close : {false, true}) {
            Fixture f;
            // Two years of postings, a missing amount among them, the first
            // and last days of months and of a year.
            f.post("1 2024-12-31 100 0; 2 2025-01-01 0 300; 2 2025-01-15 20 -; 3 2025-06-30 - 5; 1 2025-07-01 0 40;"
                   "6 2025-09-09 25 0; 2 2025-12-31 0 60; 1 2026-01-01 33 0; 3 2026-02-28 0 12; 1 2026-03-01 7 0;"
                   "2 2026-10-01 0 8; 2 2026-10-31 16 0; 1 2026-11-01 0 9; 6 2026-11-05 0 3; 2 2026-11-30 1 0");
            // The close with 20 November leaves November open, since only whole months before it
            // are closed. Checking the count and the open date makes sure that the second pass
            // really uses totals.
            if (close) {
                QVERIFY(ledger::closeLedgerMonths(f.db(), day("2026-11-20")) > 0);
                QCOMPARE(ledger::ledgerOpenFrom(f.db()), day("2026-11-01"));
            }
            // Written after the close and in both passes, so the two fixtures hold the same
            // postings and differ only in how the earlier movement is read.
            f.write(late);
            for (const auto& r : {ledger, cash}) {
                if (close) {
                    BuildAccountBalances(f.db(), 3, r);
                } else {
                    // Inside a transaction the build closes no month: every
                    // posting is read row by row.
                    Transaction tx(f.db());
                    BuildAccountBalances(f.db(), 3, r);
                    tx.commit();
                    // Confirms that the build left all months open; had it closed any, both passes
                    // would read totals and the comparison would prove nothing.
                    QVERIFY(!ledger::ledgerOpenFrom(f.db()).isValid());
                }
                built[close] << f.balances(3);
            }
            // Compares something only in the pass with closed months; in the other pass the list
            // is empty from the start.
            QCOMPARE(f.totalsAgainstPostings(), QStringList());
        }
        QCOMPARE(built[1], built[0]);
    }

    // Another workstation posts into a closed month while a second
    // connection holds what the posting needs, then lets go (PostgreSQL):
    // the connection closes the months in its open transaction, and the
    // posting waits for the close, then adds to the month's totals; or the
    // connection has posted into the closed month, and the second posting
    // waits for the month's totals row, then adds to it.
    void postingIntoAClosedMonthWaits_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QString>("expected");
        // The month's credit of 100 and the late credit of 45 give -145.
        QTest::newRow("while the month closes") << true << "-145";
        // The connection that holds the lock has added a debit of 30, so the sum is -100 + 30 - 45
        // = -115. A posting that overwrote the total instead of adding to it would lose one of the
        // amounts.
        QTest::newRow("while another posting holds its totals") << false << "-115";
    }
    void postingIntoAClosedMonthWaits()
    {
        if (!test::onPostgres()) QSKIP("Two workstations at once are a branch server's case (PostgreSQL)");
        QFETCH(bool, closing);
        QFETCH(QString, expected);
        Fixture f;
        f.post("2 2026-03-02 0 100; 1 2026-04-01 50 0");
        // The 2 stands for the two months with a posting, March and April, not for the eight
        // calendar months before November.
        if (!closing) QCOMPARE(ledger::closeLedgerMonths(f.db(), day("2026-11-01")), 2);
        test::LockHolder holder(f.env);
        // Closed on the holder's connection and not yet committed, so the months count as closed
        // for others only after release().
        if (closing) QCOMPARE(ledger::closeLedgerMonths(*holder.db, day("2026-11-01")), 2);
        else f.write("2 2026-03-20 30 0", holder.db.get());
        auto till = test::startTillJobs(f.env, "postAsAnotherTill", {{"QM_LEDGER_TILL", "1"}});
        // The fields are joined with blanks by the helper and read by glRows, so they follow the
        // order account, day, debit, credit.
        till->send({"2", "2026-03-10", "0", "45"});
        // The release must not come before the other till is waiting, or the posting would simply
        // follow the close and the test would show nothing about the wait.
        QVERIFY(test::waitForLockWaiters(f.db(), 1));
        holder.release();
        const auto done = till->finish();
        QVERIFY2(done.code == 0, qPrintable(done.output));
        QCOMPARE(f.totalsAgainstPostings(), QStringList());
        QCOMPARE(f.monthMovement(2, "2026-03-01"), mo(expected));
    }

    // A close behind a posting still in progress gives up after its wait
    // and leaves the months open; it closes them once the posting is in.
    void closeGivesUpBehindAPosting()
    {
        if (!test::onPostgres()) QSKIP("A lock wait limit is a branch server's case (PostgreSQL)");
        Fixture f;
        f.post("2 2026-03-02 0 100");
        test::LockHolder posting(f.env);
        // The posting stays in the holder's open transaction; this is what the close has to wait
        // for.
        f.write("2 2026-03-20 30 0", posting.db.get());
        // The last argument limits the wait. A result of 0 means that no month was closed, and the
        // next check makes sure that nothing was left half done.
        QCOMPARE(ledger::closeLedgerMonths(f.db(), day("2026-11-01"), 100), 0);
        QVERIFY(!ledger::ledgerOpenFrom(f.db()).isValid());
        posting.release();
        // The same call now succeeds, and its total includes the posting it had waited for: -100 +
        // 30 = -70.
        QCOMPARE(ledger::closeLedgerMonths(f.db(), day("2026-11-01"), 100), 1);
        QCOMPARE(f.totalsAgainstPostings(), QStringList());
        QCOMPARE(f.monthMovement(2, "2026-03-01"), mo("-70"));
    }

    void postAsAnotherTill()
    {
        // Runs only as a helper process of the tests above: a workstation
        // that posts "account day debit credit" through the ledger's writer.
        if (qEnvironmentVariable("QM_LEDGER_TILL").isEmpty()) QSKIP("helper only");
        auto db = DbConnection::open(DbSettings::load());
        // Each job is one posting. An error is written to stderr and returned as 1, so the calling
        // test sees a code other than 0 and can print the output.
        test::serveJobs([&](const QStringList& job) {
            try {
                ledger::WriteGLTransactions(*db, glRows(job.join(' ')));
            } catch (const AppError& e) {
                fprintf(stderr, "%s\n", qPrintable(e.description()));
                return 1;
            }
            return 0;
        });
    }

    void worker()
    {
        // Runs only as a helper process of the test above: workstation 4.
        const QString table = qEnvironmentVariable("QM_LISTINGS_WORKER");
        if (table.isEmpty()) QSKIP("helper only");
        // Collects messages instead of showing them, as nobody could answer a box in a helper
        // process. It must be installed before the build, which may warn.
        auto messages = std::make_shared<test::ScriptedMessages>();
        setMessageService(messages);
        auto db = DbConnection::open(DbSettings::load());
        if (table == "TEMP_ACC_BALANCES")
            BuildAccountBalances(*db, 4, {day("2013-03-01"), day("2013-03-31"), "100", "100-999", false, true});
        else BuildProfitAndLoss(*db, 4, day("2013-03-01"), day("2013-03-31"), false);
        // The waiting test reads this line and expects "done". Any message from the build is sent
        // in its place, so a warning makes the comparison fail and shows its text.
        printf("RESULT %s\n", messages->texts().isEmpty() ? "done" : qPrintable(messages->texts().join("; ")));
        fflush(stdout);
        db->close();
    }
};

}  // namespace tst_ledgerlistings

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the class.
QM_TEST_GUILESS_MAIN(tst_ledgerlistings::TstLedgerListings)
#include "tst_ledgerlistings.moc"
