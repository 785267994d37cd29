// The period-end runs: the dates they propose, the month-end preparation,
// the year-end run with its balance roll, and the reversal of the balances
// closed at 31 October 2009, each on a small ledger of debtors and
// suppliers. A refused or failed run writes nothing.
#include "core/apperror.h"
#include "core/schema.h"
#include "debtors/periodend.h"
#include "periodendfixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_periodend {

using namespace qm;
using namespace qm::debtors;
using test::PeriodEndEnv;
using namespace test;

constexpr int kOperator = 7;
constexpr int kAuthoriser = 9;

// What the balances, the history, the years and the controls hold: compared
// before and after a run that must write nothing.
QStringList everything(PeriodEndEnv& e)
{
    QStringList all;
    all << e.rows(QStringLiteral("SELECT ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE, FIRST_DAY, BASECURRENCYRATE FROM DEBTOR_BALS "
                                 "ORDER BY ACCOUNTID"));
    all << e.rows(QStringLiteral("SELECT SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE, FIRST_DAY FROM CREDITOR_BALS ORDER BY SUPPLIERCODE"));
    all << e.rows(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALSHISTORY"));
    all << e.rows(QStringLiteral("SELECT FISCALSTART, FISCALEND FROM ACC_FISCALPERIODS ORDER BY FISCALSTART"));
    all << e.rows(QStringLiteral("SELECT ACCPERIODID, STARTDATE, ENDDATE FROM ACC_ACCOUNTINGPERIODS ORDER BY ACCPERIODID"));
    all << e.rows(QStringLiteral("SELECT FIRSTDAY, LASTDAY, LASTAGEINGDAY FROM CONTROLS"));
    return all;
}

// The year-end ledger: the year 2026 closes (last ageing day 31/12/2025).
struct YearEndLedger : PeriodEndEnv {
    YearEndLedger()
    {
        controls(QDate(2026, 12, 31), QDate(2025, 12, 31));
        fiscalYear(2026);
        // Old opening 200 (current out of step): a sale of 100 in the year,
        // a payment of 40 after it.
        debtor(1, "200", "999", QDate(2025, 12, 31));
        debtorLine(1, AccountSale, QDate(2026, 6, 10), "100");
        debtorLine(1, AccountPayment, QDate(2027, 1, 5), "0", "40");
        // No lines at all.
        debtor(2, "50", "70", QDate(2025, 12, 31));
        // A discounted sale, a sale on the last day late in the afternoon, a
        // line before the year, a discount after it.
        debtor(3, "0", "0", QDate(2025, 12, 31));
        debtorLine(3, AccountSale, QDate(2026, 3, 1), "80", "0", "5");
        debtorLine(3, AccountSale, QDateTime(QDate(2026, 12, 31), QTime(17, 30)), "10");
        debtorLine(3, AccountSale, QDate(2025, 12, 31), "1000");
        debtorLine(3, Breakages, QDate(2027, 1, 2), "0", "0", "5");
        // A line whose amounts are empty counts 0.
        debtor(4, "10", "10", QDate(2025, 12, 31));
        debtorLine(4, AccountSale, QDate(2026, 2, 2), nullptr, nullptr, nullptr);
        // Goods of 500 in the year, paid 300 after it.
        supplier(101, "1000", "1000", QDate(2025, 12, 31));
        supplierLine(101, GoodsReceived, QDate(2026, 5, 1), "500");
        supplierLine(101, SupplierPayment, QDate(2027, 1, 10), "0", "300");
        // Nothing since the year began.
        supplier(102, "400", "420", QDate(2025, 12, 31));
        supplierLine(102, GoodsReceived, QDate(2025, 11, 1), "75");
        // A discount does not count; a return takes off what it paid; a
        // breakage is no supplier movement.
        supplier(103, "0", "0", QDate(2025, 12, 31));
        supplierLine(103, GoodsReceived, QDate(2026, 7, 7), "60", "0", "5");
        supplierLine(103, PurchaseReturn, QDate(2027, 1, 3), "10", "4");
        supplierLine(103, Breakages, QDate(2026, 7, 8), "33");
    }
    YearEndInput input()
    {
        const YearEndSetup s = loadYearEnd(db(), Clock::today());
        return YearEndInput{s.from, s.to, s.nextFrom, s.nextTo, s.nextPeriods, kOperator, kAuthoriser, Clock::today()};
    }
};

PeriodQuestion answer(bool yes, QStringList* asked = nullptr)
{
    return [yes, asked](const RunMessage& q) {
        if (asked) *asked << q.title + QLatin1Char(':') + q.text;
        return yes;
    };
}

// The SQLite warning, when the engine has one.
QStringList warned()
{
    return onPostgres() ? QStringList{} : QStringList{QStringLiteral("Other workstations cannot save anything until this run has finished.")};
}

class TstPeriodEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- Dates ----

    void nextYearRule_data()
    {
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("31 January") << QDate(2026, 1, 31) << "31/01/2027";
        QTest::newRow("30 April") << QDate(2026, 4, 30) << "30/04/2027";
        QTest::newRow("28 February before a leap year") << QDate(2027, 2, 28) << "29/02/2028";
        QTest::newRow("29 February") << QDate(2028, 2, 29) << "28/02/2029";
        QTest::newRow("28 February, no leap year after") << QDate(2025, 2, 28) << "28/02/2026";
        QTest::newRow("1 February") << QDate(2027, 2, 1) << "01/02/2028";
        QTest::newRow("1 March") << QDate(2027, 3, 1) << "01/03/2028";
    }
    void nextYearRule()
    {
        QFETCH(QDate, stored);
        QFETCH(QString, proposed);
        QCOMPARE(nextYearText(stored), proposed);
    }

    void yearEndProposal()
    {
        PeriodEndEnv e;
        e.controls(QDate(2027, 2, 28), QDate(2026, 12, 31));
        e.db().execute(QStringLiteral("DELETE FROM ACC_FISCALPERIODS"));
        e.db().execute(QStringLiteral("INSERT INTO ACC_FISCALPERIODS (FISCALSTART, FISCALEND) VALUES (?, ?)"), {QDate(2026, 3, 1), QDate(2027, 2, 28)});
        e.db().execute(QStringLiteral("INSERT INTO ACC_FISCALPERIODS (FISCALSTART, FISCALEND) VALUES (?, ?)"), {QDate(2025, 3, 1), QDate(2026, 2, 28)});
        const YearEndSetup s = loadYearEnd(e.db(), Clock::today());
        QCOMPARE(s.from, QDate(2027, 1, 1));
        QCOMPARE(s.to, QDate(2027, 2, 28));  // the newest year's end
        QCOMPARE(s.nextFrom, QDate(2027, 3, 1));
        QCOMPARE(s.nextTo, QDate(2028, 2, 29));
        QVERIFY(s.runnable == (s.nextPeriods.size() == 13));
        QVERIFY(s.warnings.isEmpty());

        // No fiscal year, no periods: both warnings, Run refused.
        e.db().execute(QStringLiteral("DELETE FROM ACC_FISCALPERIODS"));
        e.db().execute(QStringLiteral("DELETE FROM ACC_ACCOUNTINGPERIODS"));
        const YearEndSetup none = loadYearEnd(e.db(), Clock::today());
        QCOMPARE(none.to, Clock::today());
        QVERIFY(!none.runnable);
        QCOMPARE(none.warnings.size(), 2);
        QCOMPARE(none.warnings[0].text, QStringLiteral("Invalid Fiscal Period. Contact Helpdesk for help"));
        QCOMPARE(none.warnings[1].text, QStringLiteral("Invalid Accounting Periods. Contact Helpdesk for help"));
        QCOMPARE(none.warnings[1].title, QStringLiteral("Year End Error"));

        // Twelve periods: shown, but not run.
        e.fiscalYear(2026, 12);
        const YearEndSetup twelve = loadYearEnd(e.db(), Clock::today());
        QCOMPARE(twelve.nextPeriods.size(), 12);
        QVERIFY(!twelve.runnable);
        e.fiscalYear(2026);
        const YearEndSetup full = loadYearEnd(e.db(), Clock::today());
        QVERIFY(full.runnable);
        QCOMPARE(full.nextPeriods.first().start, QDate(2027, 1, 1));
        QCOMPARE(full.nextPeriods.last().end, QDate(2028, 1, 31));
    }

    void proposedCutOffs_data()
    {
        QTest::addColumn<QDate>("lastDay");
        QTest::addColumn<QDate>("prepareCutOff");
        QTest::addColumn<QDate>("reverseTo");
        QTest::newRow("month's end") << QDate(2024, 10, 31) << QDate(2024, 11, 30) << QDate(2024, 11, 30);
        QTest::newRow("mid-month") << QDate(2024, 11, 15) << QDate(2024, 11, 30) << QDate(2024, 12, 15);
        QTest::newRow("into a leap February") << QDate(2024, 1, 31) << QDate(2024, 2, 29) << QDate(2024, 2, 29);
        QTest::newRow("30 January, leap year") << QDate(2024, 1, 30) << QDate(2024, 1, 31) << QDate(2024, 2, 29);
        QTest::newRow("30 January") << QDate(2010, 1, 30) << QDate(2010, 1, 31) << QDate(2010, 2, 28);
        QTest::newRow("year's end") << QDate(2024, 12, 31) << QDate(2025, 1, 31) << QDate(2025, 1, 31);
        QTest::newRow("the reversal's own") << QDate(2009, 10, 31) << QDate(2009, 11, 30) << QDate(2009, 11, 30);
    }
    void proposedCutOffs()
    {
        QFETCH(QDate, lastDay);
        QFETCH(QDate, prepareCutOff);
        QFETCH(QDate, reverseTo);
        PeriodEndEnv e;
        e.controls(lastDay, lastDay);
        const PrepareSetup p = loadPrepareSetup(e.db());
        QCOMPARE(p.firstDay, lastDay.addDays(1));
        QCOMPARE(p.cutOff, prepareCutOff);
        const ReverseSetup r = loadReverseSetup(e.db());
        QCOMPARE(r.from, lastDay.addDays(1));
        QCOMPARE(r.to, reverseTo);
    }

    void loadingWithoutALastDayFails()
    {
        PeriodEndEnv e;
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTDAY = NULL"));
        QVERIFY_THROWS_EXCEPTION(AppError, loadPrepareSetup(e.db()));
        e.db().execute(QStringLiteral("DELETE FROM CONTROLS"));
        QVERIFY_THROWS_EXCEPTION(AppError, loadReverseSetup(e.db()));
    }

    void progressBars()
    {
        QCOMPARE((QList<int>{periodProgress(1, 4, 0, 50), periodProgress(2, 4, 0, 50), periodProgress(3, 4, 0, 50), periodProgress(4, 4, 0, 50)}),
                 (QList<int>{12, 25, 38, 50}));
        QCOMPARE((QList<int>{periodProgress(1, 3, 50, 50), periodProgress(2, 3, 50, 50), periodProgress(3, 3, 50, 50)}), (QList<int>{67, 83, 100}));
    }

    // ---- The year-end run ----

    void yearEndRollsEveryBalance()
    {
        YearEndLedger e;
        QStringList asked;
        QList<int> bar;
        int started = 0;
        const PeriodEndResult r = runYearEnd(e.db(), e.input(), answer(true, &asked), [&](const QString&, int p) { bar << p; },
                                             [&] { ++started; });
        QVERIFY(r.completed);
        QCOMPARE(r.message->text, QStringLiteral("Opening Balances Created"));
        QCOMPARE(r.message->title, QStringLiteral("Month-End Run"));
        QCOMPARE(asked, QStringList{QStringLiteral("Year-End Run:Are you Sure you want to\rRun Year End Procedures")});
        QCOMPARE(e.messages().texts(), warned());
        QCOMPARE(started, 1);
        QCOMPARE(bar, (QList<int>{12, 25, 38, 50, 67, 83, 100}));

        // Debtors: every row rolled, rate 1, the closed year's days.
        QCOMPARE(e.rows(QStringLiteral("SELECT ACCOUNTID, CUTOFF_DATE, FIRST_DAY FROM DEBTOR_BALS ORDER BY ACCOUNTID")),
                 (QStringList{"1|2026-12-31|2026-01-01", "2|2026-12-31|2026-01-01", "3|2026-12-31|2026-01-01", "4|2026-12-31|2026-01-01"}));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE BASECURRENCYRATE = 1")), 4);
        const QList<std::tuple<int, Money, Money>> debtors{
            {1, Money(300), Money(260)}, {2, Money(50), Money(50)}, {3, Money(85), Money(80)}, {4, Money(10), Money(10)}};
        for (const auto& [id, opening, current] : debtors) {
            QCOMPARE(e.debtorOpening(id), opening);
            QCOMPARE(e.debtorCurrent(id), current);
        }
        // The history: what each carried in and out, the cut-off before.
        QCOMPARE(e.rows(QStringLiteral("SELECT ACCOUNTID, PERIODSTART, PERIODEND, USERID, TIMETRANS, CUTOFF_DATE FROM DEBTOR_BALSHISTORY "
                                       "ORDER BY ACCOUNTID")),
                 (QStringList{"1|2026-01-01|2026-12-31|7|2027-01-20|2025-12-31", "2|2026-01-01|2026-12-31|7|2027-01-20|2025-12-31",
                              "3|2026-01-01|2026-12-31|7|2027-01-20|2025-12-31", "4|2026-01-01|2026-12-31|7|2027-01-20|2025-12-31"}));
        QCOMPARE(e.money(QStringLiteral("SELECT OPENING_BALANCE FROM DEBTOR_BALSHISTORY WHERE ACCOUNTID = 1")), Money(200));
        QCOMPARE(e.money(QStringLiteral("SELECT CLOSING_BALANCE FROM DEBTOR_BALSHISTORY WHERE ACCOUNTID = 1")), Money(300));
        QCOMPARE(e.money(QStringLiteral("SELECT OPENING_BALANCE FROM DEBTOR_BALSHISTORY WHERE ACCOUNTID = 2")),
                 e.money(QStringLiteral("SELECT CLOSING_BALANCE FROM DEBTOR_BALSHISTORY WHERE ACCOUNTID = 2")));

        // Suppliers: those with movements since the year began rolled; the
        // other keeps its balance brought forward and cut-off, and owes now
        // what it owed then (its current balance was out of step).
        QCOMPARE(e.supplierOpening(101), Money(1500));
        QCOMPARE(e.supplierCurrent(101), Money(1200));
        QCOMPARE(e.supplierOpening(103), Money(60));
        QCOMPARE(e.supplierCurrent(103), Money(56));
        QCOMPARE(e.rows(QStringLiteral("SELECT SUPPLIERCODE, CUTOFF_DATE, FIRST_DAY FROM CREDITOR_BALS ORDER BY SUPPLIERCODE")),
                 (QStringList{"101|2026-12-31|2026-01-01", "102|2025-12-31|2025-01-01", "103|2026-12-31|2026-01-01"}));
        QCOMPARE(e.supplierOpening(102), Money(400));
        QCOMPARE(e.supplierCurrent(102), Money(400));

        // The next year opened, a year on; the ageing day moved.
        QCOMPARE(e.rows(QStringLiteral("SELECT FISCALSTART, FISCALEND, USERID, AUTHORIZEDBY, TIMETRANS FROM ACC_FISCALPERIODS ORDER BY FISCALSTART")),
                 (QStringList{"2026-01-01|2026-12-31|1|1|2026-01-01", "2027-01-01|2027-12-31|7|9|2027-01-20"}));
        QCOMPARE(e.rows(QStringLiteral("SELECT ACCPERIODID, STARTDATE, ENDDATE, USERID FROM ACC_ACCOUNTINGPERIODS WHERE ACCPERIODID IN (1, 2, 13) "
                                       "ORDER BY ACCPERIODID")),
                 (QStringList{"1|2027-01-01|2027-01-31|7", "2|2027-02-01|2027-02-28|7", "13|2028-01-01|2028-01-31|7"}));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTINGPERIODS")), 13);
        QCOMPARE(e.date(QStringLiteral("SELECT LASTAGEINGDAY FROM CONTROLS")), QDate(2026, 12, 31));

        // The window opened afresh proposes the year after; that run goes
        // through; running the same year again is refused.
        const YearEndInput next = e.input();
        QCOMPARE(next.from, QDate(2027, 1, 1));
        QCOMPARE(next.to, QDate(2027, 12, 31));
        QCOMPARE(next.nextFrom, QDate(2028, 1, 1));
        YearEndInput again = next;
        again.nextFrom = QDate(2027, 1, 1);
        again.nextTo = QDate(2027, 12, 31);
        const QStringList before = everything(e);
        const PeriodEndResult twice = runYearEnd(e.db(), again, answer(true), {});
        QVERIFY(!twice.completed);
        QCOMPARE(twice.message->text, QStringLiteral("The next fiscal year already exists"));
        QCOMPARE(twice.message->title, QStringLiteral("Year End Error"));
        QCOMPARE(everything(e), before);
        QVERIFY(runYearEnd(e.db(), next, answer(true), {}).completed);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_FISCALPERIODS")), 3);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALSHISTORY")), 8);
        QCOMPARE(e.date(QStringLiteral("SELECT STARTDATE FROM ACC_ACCOUNTINGPERIODS WHERE ACCPERIODID = 1")), QDate(2028, 1, 1));
        // The second year: debtor 1's payment after the first year's end now
        // falls in the closed year.
        QCOMPARE(e.debtorOpening(1), Money(260));
        QCOMPARE(e.money(QStringLiteral("SELECT OPENING_BALANCE FROM DEBTOR_BALSHISTORY WHERE ACCOUNTID = 1 AND PERIODSTART = ?"), {QDate(2027, 1, 1)}),
                 Money(300));
        QCOMPARE(e.date(QStringLiteral("SELECT CUTOFF_DATE FROM DEBTOR_BALSHISTORY WHERE ACCOUNTID = 1 AND PERIODSTART = ?"), {QDate(2027, 1, 1)}),
                 QDate(2026, 12, 31));
    }

    void yearEndRefusalsWriteNothing_data()
    {
        QTest::addColumn<int>("periods");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("noFrom");
        QTest::addColumn<QDate>("from");  // none: as proposed
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("questions");
        QTest::newRow("No at the question") << 13 << false << false << QDate() << QDate() << QString() << 1;
        QTest::newRow("twelve periods") << 12 << true << false << QDate() << QDate() << "Invalid Accounting Periods. Contact Helpdesk for help" << 0;
        QTest::newRow("no From date") << 13 << true << true << QDate() << QDate()
                                      << "System Fiscal Periods not configured correctly. call helpdesk for assistance" << 0;
        // The closed period starts the day after the last ageing day: one
        // day earlier would count that day again, one later leave it out.
        const QString startsOn = QStringLiteral("The period to close must start on 01/01/2026, the day after the last ageing day");
        QTest::newRow("From on the last ageing day") << 13 << true << false << QDate(2025, 12, 31) << QDate() << startsOn << 0;
        QTest::newRow("From a month before it") << 13 << true << false << QDate(2025, 12, 1) << QDate() << startsOn << 0;
        QTest::newRow("From a day after the day after it") << 13 << true << false << QDate(2026, 1, 2) << QDate() << startsOn << 0;
        QTest::newRow("To before From") << 13 << true << false << QDate() << QDate(2025, 12, 31)
                                        << "The period to close must end on or after the day it starts, 01/01/2026" << 0;
    }
    void yearEndRefusalsWriteNothing()
    {
        QFETCH(int, periods);
        QFETCH(bool, yes);
        QFETCH(bool, noFrom);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, message);
        QFETCH(int, questions);
        YearEndLedger e;
        e.fiscalYear(2026, periods);
        YearEndInput in = e.input();
        if (noFrom) in.from = QDate();
        if (from.isValid()) in.from = from;
        if (to.isValid()) in.to = to;
        const QStringList before = everything(e);
        QStringList asked;
        int started = 0;
        const PeriodEndResult r = runYearEnd(e.db(), in, answer(yes, &asked), {}, [&] { ++started; });
        QVERIFY(!r.completed);
        QCOMPARE(r.message ? r.message->text : QString(), message);
        QCOMPARE(asked.size(), questions);
        QCOMPARE(started, 0);
        QCOMPARE(everything(e), before);
    }

    void aFailureInTheCreditorRollChangesNothing()
    {
        YearEndLedger e;
        const QStringList before = everything(e);
        // The creditor roll fails half-way through its suppliers.
        const auto failing = [](const QString&, int percent) {
            if (percent > 60) throw AppError(AppError::DeviceIO, QStringLiteral("Device I/O error"));
        };
        QVERIFY_THROWS_EXCEPTION(AppError, runYearEnd(e.db(), e.input(), answer(true), failing));
        QCOMPARE(e.db().transactionDepth(), 0);
        QCOMPARE(everything(e), before);
        // The same run afterwards goes through.
        QVERIFY(runYearEnd(e.db(), e.input(), answer(true), {}).completed);
        QCOMPARE(e.supplierOpening(101), Money(1500));
    }

    // ---- The fiscal years' tables ----

    // A new database is delivered with the calendar year it was made in and
    // its thirteen periods; a database that already had the tables (from the
    // ledger, before the period-end runs took them over) keeps its rows; one
    // without them gets them made.
    void fiscalYearTablesAdoptedOrMade_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("tables there with their rows") << true;
        QTest::newRow("tables missing") << false;
    }
    void fiscalYearTablesAdoptedOrMade()
    {
        QFETCH(bool, keep);
        PeriodEndEnv e;
        const int made = e.db().scalar(QStringLiteral("SELECT FISCALSTART FROM ACC_FISCALPERIODS")).toDate().year();
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ACC_FISCALPERIODS")).toInt(), 1);
        QCOMPARE(e.rows(QStringLiteral("SELECT ACCPERIODID, STARTDATE, ENDDATE FROM ACC_ACCOUNTINGPERIODS WHERE ACCPERIODID IN (1, 12, 13) "
                                       "ORDER BY ACCPERIODID")),
                 (QStringList{QStringLiteral("1|%1-01-01|%1-01-31").arg(made), QStringLiteral("12|%1-12-01|%1-12-31").arg(made),
                              QStringLiteral("13|%1-01-01|%1-01-31").arg(made + 1)}));

        // The database as it was before the step.
        QStringList before;
        if (keep) {
            e.fiscalYear(2009);
            before = e.rows(QStringLiteral("SELECT ACCPERIODID, STARTDATE, ENDDATE FROM ACC_ACCOUNTINGPERIODS ORDER BY ACCPERIODID"));
        } else {
            e.db().ddl(QStringLiteral("DROP TABLE ACC_FISCALPERIODS"));
            e.db().ddl(QStringLiteral("DROP TABLE ACC_ACCOUNTINGPERIODS"));
        }
        e.db().execute(QStringLiteral("UPDATE QM_SCHEMA SET VERSION = 4 WHERE MODULE = 'debtors'"));
        e.db().ddl(QStringLiteral("DROP INDEX IX_DEBTORS_TIMETRANS"));  // a later step's
        SchemaRegistry again;
        again.add(debtors::schemaModule());
        again.upgrade(e.db());
        QCOMPARE(SchemaRegistry::installedVersion(e.db(), QStringLiteral("debtors")), debtors::schemaModule().steps.last().version);

        const QStringList years = e.rows(QStringLiteral("SELECT FISCALSTART, FISCALEND FROM ACC_FISCALPERIODS"));
        const QStringList periods = e.rows(QStringLiteral("SELECT ACCPERIODID, STARTDATE, ENDDATE FROM ACC_ACCOUNTINGPERIODS ORDER BY ACCPERIODID"));
        QCOMPARE(periods.size(), 13);
        if (keep) {
            QCOMPARE(years, QStringList{QStringLiteral("2009-01-01|2009-12-31")});
            QCOMPARE(periods, before);
        } else {
            const int year = Clock::today().year();
            QCOMPARE(years, QStringList{QStringLiteral("%1-01-01|%1-12-31").arg(year)});
            QCOMPARE(periods.last(), QStringLiteral("13|%1-01-01|%1-01-31").arg(year + 1));
        }
    }

    // ---- The month-end preparation ----

    void prepareRecomputesCurrentBalances()
    {
        PeriodEndEnv e(QDate(2024, 12, 3));
        e.controls(QDate(2024, 10, 31), QDate(2024, 10, 31));
        // Opening 100, goods 50, a return of 10 that paid nothing, a
        // payment of 20.
        e.supplier(201, "100", "5");
        e.supplierLine(201, GoodsReceived, QDate(2024, 11, 5), "50");
        e.supplierLine(201, PurchaseReturn, QDate(2024, 11, 6), "10", "0");
        e.supplierLine(201, SupplierPayment, QDate(2024, 11, 7), "0", "20");
        // Nothing in the range (a line on the last day is not in it).
        e.supplier(202, "300", "7");
        e.supplierLine(202, GoodsReceived, QDate(2024, 10, 31), "90");
        e.debtor(1, "250", "9");
        e.debtor(2, "0", "77");
        // Counted whatever its type; on the last day or after the cut-off not.
        e.debtor(3, "0", "0");
        e.debtorLine(3, Breakages, QDate(2024, 11, 1), "50", "20", "5");
        e.debtorLine(3, AccountSale, QDate(2024, 10, 31), "100");
        e.debtorLine(3, AccountSale, QDate(2024, 12, 1), "100");
        // Amounts below a cent summed as they are.
        e.debtor(4, "0", "0");
        e.debtorLine(4, AccountSale, QDate(2024, 11, 30), "0.0049");
        e.debtorLine(4, AccountSale, QDate(2024, 11, 30), "0.0049");

        const PrepareSetup s = loadPrepareSetup(e.db());
        // A cut-off a day before the first open day is refused.
        int started = 0;
        const QStringList before = everything(e);
        const PeriodEndResult refused = prepareMonthEnd(e.db(), s.firstDay.addDays(-1), {}, [&] { ++started; });
        QVERIFY(!refused.completed);
        QCOMPARE(refused.message->text, QStringLiteral("Your Cut Off Date is invalid"));
        QCOMPARE(refused.message->title, QStringLiteral("Month-End Prepare Error"));
        QCOMPARE(refused.message->icon, MsgIcon::Stop);
        QCOMPARE(started, 0);
        QCOMPARE(everything(e), before);

        // A cut-off on the first open day walks that day alone.
        QVERIFY(prepareMonthEnd(e.db(), s.firstDay, {}).completed);
        QCOMPARE(e.debtorCurrent(3), Money(25));
        QCOMPARE(e.debtorCurrent(4), Money());
        QCOMPARE(e.supplierCurrent(201), Money(5));

        const PeriodEndResult r = prepareMonthEnd(e.db(), s.cutOff, {}, [&] { ++started; });
        QVERIFY(r.completed);
        QCOMPARE(started, 1);
        QCOMPARE(r.message->text, QStringLiteral("End of Month-End Prepare"));
        QCOMPARE(r.message->title, QStringLiteral("Month-End Prepare"));
        QCOMPARE(e.supplierCurrent(201), Money(130));
        QCOMPARE(e.supplierCurrent(202), Money(7));
        QCOMPARE(e.debtorCurrent(1), Money(250));
        QCOMPARE(e.debtorCurrent(2), Money(77));
        QCOMPARE(e.debtorCurrent(3), Money(25));
        QCOMPARE(e.debtorCurrent(4), *Money::parse(QStringLiteral("0.0098")));
        // Only the current balances are written.
        QCOMPARE(e.debtorOpening(1), Money(250));
        QCOMPARE(e.supplierOpening(201), Money(100));
    }

    // The month's period starts after the later of the debtor period's last
    // day and the last ageing day; the walk starts where the balances hold,
    // the day after the ageing day. After a year-end (the ageing day the
    // later): the days it carried into the opening balances are not walked
    // again, and a cut-off in them is refused. Before the month's last day
    // (the ageing day the earlier, every month after the year-end's first):
    // the days between are walked, none left out. Each balance then is its
    // opening balance with every movement after the ageing day, as every
    // balance window counts it.
    void prepareStartsWhereTheBalancesHold_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("lastDay");
        QTest::addColumn<QDate>("ageingDay");
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<QDate>("cutOff");
        QTest::newRow("after the year-end, on the day it closed") << QDate(2026, 12, 31) << QDate(2026, 11, 30) << QDate(2026, 12, 31)
                                                                  << QDate(2027, 1, 1) << QDate(2027, 1, 31);
        QTest::newRow("after the year-end, the day after") << QDate(2027, 1, 1) << QDate(2026, 11, 30) << QDate(2026, 12, 31) << QDate(2027, 1, 1)
                                                           << QDate(2027, 1, 31);
        QTest::newRow("the month's last day moved on after the year-end")
            << QDate(2027, 2, 3) << QDate(2027, 1, 31) << QDate(2026, 12, 31) << QDate(2027, 2, 1) << QDate(2027, 2, 28);
        QTest::newRow("both on one day") << QDate(2027, 1, 1) << QDate(2026, 12, 31) << QDate(2026, 12, 31) << QDate(2027, 1, 1)
                                         << QDate(2027, 1, 31);
    }
    void prepareStartsWhereTheBalancesHold()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, lastDay);
        QFETCH(QDate, ageingDay);
        QFETCH(QDate, firstDay);
        QFETCH(QDate, cutOff);
        PeriodEndEnv e(today);
        e.controls(lastDay, ageingDay);
        // December's sale and payment are in the opening balance (230 = 180
        // + 100 - 50); January's sale and payment, and a sale after the
        // cut-off, are not.
        e.debtor(1, "230", "0", ageingDay);
        e.debtorLine(1, AccountSale, QDate(2026, 12, 5), "100");
        e.debtorLine(1, AccountPayment, QDate(2026, 12, 17), "0", "50");
        e.debtorLine(1, AccountSale, QDate(2027, 1, 10), "40");
        e.debtorLine(1, AccountPayment, QDate(2027, 1, 20), "0", "15");
        e.debtorLine(1, AccountSale, QDate(2027, 3, 1), "1000");
        // A supplier: December's delivery in its opening balance, a payment
        // in January.
        e.supplier(101, "167.20", "0", ageingDay);
        e.supplierLine(101, GoodsReceived, QDate(2026, 12, 10), "75");
        e.supplierLine(101, SupplierPayment, QDate(2027, 1, 12), "0", "20");

        const PrepareSetup s = loadPrepareSetup(e.db());
        QCOMPARE(s.firstDay, firstDay);
        QCOMPARE(s.cutOff, cutOff);
        // A cut-off the day before the period is refused, nothing written.
        const QStringList before = everything(e);
        const PeriodEndResult refused = prepareMonthEnd(e.db(), firstDay.addDays(-1), {});
        QVERIFY(!refused.completed);
        QCOMPARE(refused.message->text, QStringLiteral("Your Cut Off Date is invalid"));
        QCOMPARE(everything(e), before);

        QVERIFY(prepareMonthEnd(e.db(), cutOff, {}).completed);
        QCOMPARE(e.debtorCurrent(1), Money(230 + 40 - 15));
        QCOMPARE(e.supplierCurrent(101), *Money::parse(QStringLiteral("147.20")));
        QCOMPARE(e.debtorOpening(1), Money(230));
        QCOMPARE(e.supplierOpening(101), *Money::parse(QStringLiteral("167.20")));
    }

    // ---- The reversal ----

    void reversalReworksTheBalancesClosedAtItsDate()
    {
        PeriodEndEnv e(QDate(2010, 1, 10));
        e.controls(QDate(2009, 10, 31), QDate(2009, 10, 31));
        const ReverseSetup s = loadReverseSetup(e.db());
        QCOMPARE(s.from, QDate(2009, 11, 1));
        QCOMPARE(s.to, QDate(2009, 11, 30));
        // A sale of 100 and a payment of 40 after To; lines on To and
        // within the dates are not read.
        e.debtor(1, "500", "1", QDate(2009, 10, 31));
        e.debtorLine(1, AccountSale, QDate(2009, 12, 5), "100");
        e.debtorLine(1, AccountPayment, QDate(2009, 12, 6), "0", "40");
        e.debtorLine(1, AccountSale, QDate(2009, 11, 30), "30");
        e.debtorLine(1, AccountSale, QDate(2009, 11, 15), "7");
        e.debtor(2, "80", "3", QDate(2009, 10, 31));
        // Closed at another day: not touched.
        e.debtor(3, "10", "20", QDate(2009, 9, 30));
        e.debtorLine(3, AccountSale, QDate(2009, 12, 5), "10");

        QStringList asked;
        QList<int> bar;
        const PeriodEndResult r = reverseOpeningBalances(e.db(), s.from, s.to, answer(true, &asked), [&](const QString&, int p) { bar << p; });
        QVERIFY(r.completed);
        QCOMPARE(r.message->text, QStringLiteral("Opening Balances Created"));
        QCOMPARE(asked, QStringList{QStringLiteral("Debtors Opening Balances:Are you Sure you want to\nReverse Debtors Opening Balances")});
        QCOMPARE(bar, (QList<int>{50, 100}));
        QCOMPARE(e.debtorOpening(1), Money(500));
        QCOMPARE(e.debtorCurrent(1), Money(440));
        QCOMPARE(e.debtorOpening(2), Money(80));
        QCOMPARE(e.debtorCurrent(2), Money(80));
        QCOMPARE(e.rows(QStringLiteral("SELECT ACCOUNTID, CUTOFF_DATE, FIRST_DAY, OPENING_BALANCE, CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID <> 3 "
                                       "ORDER BY ACCOUNTID"))
                     .size(),
                 2);
        QCOMPARE(e.date(QStringLiteral("SELECT CUTOFF_DATE FROM DEBTOR_BALS WHERE ACCOUNTID = 1")), QDate(2009, 11, 30));
        QCOMPARE(e.date(QStringLiteral("SELECT FIRST_DAY FROM DEBTOR_BALS WHERE ACCOUNTID = 2")), QDate(2009, 11, 1));
        QCOMPARE(e.debtorCurrent(3), Money(20));
        QCOMPARE(e.date(QStringLiteral("SELECT CUTOFF_DATE FROM DEBTOR_BALS WHERE ACCOUNTID = 3")), QDate(2009, 9, 30));
        QCOMPARE(e.rows(QStringLiteral("SELECT FIRSTDAY, LASTDAY, LASTAGEINGDAY FROM CONTROLS")), QStringList{"2009-11-01|2009-11-30|2009-11-30"});

        // A second run finds no row at the date: nothing to rework, and the
        // dates alone would close December without carrying its lines (the
        // sales of 5 December, the payment of the 6th). Refused before the
        // question, nothing written.
        const QStringList before = everything(e);
        QStringList second;
        const PeriodEndResult none = reverseOpeningBalances(e.db(), QDate(2009, 12, 1), QDate(2009, 12, 31), answer(true, &second), {});
        QVERIFY(!none.completed);
        QCOMPARE(none.message->text, QStringLiteral("No debtor balance was closed at 31/10/2009: there are no opening balances to reverse"));
        QCOMPARE(none.message->title, QStringLiteral("Opening Balances Error"));
        QVERIFY(second.isEmpty());
        QCOMPARE(everything(e), before);
    }

    // The reversal moves the last ageing day, both ledgers' edge: what every
    // other debtor's and every supplier's lines from the day after it to To
    // moved is carried into their opening balances (the current balances
    // already count them and stay), so each balance row still holds what
    // its lines make it; those without a line in those days are left as
    // they were.
    void reversalCarriesTheDaysItCloses()
    {
        PeriodEndEnv e(QDate(2027, 1, 20));
        e.controls(QDate(2026, 11, 30), QDate(2026, 12, 31));
        // The balance the reversal reworks.
        e.debtor(1, "-25", "-25", QDate(2009, 10, 31));
        // Sales and a payment in January (To 31 January), one in February,
        // one in the closed December (in the opening balance already).
        e.debtor(2, "230", "265", QDate(2026, 12, 31));
        e.debtorLine(2, AccountSale, QDate(2026, 12, 5), "100");
        e.debtorLine(2, AccountSale, QDate(2027, 1, 10), "40");
        e.debtorLine(2, AccountPayment, QDate(2027, 1, 31), "0", "15");
        e.debtorLine(2, AccountSale, QDate(2027, 2, 1), "10");
        // Nothing in January: left as it was.
        e.debtor(3, "80", "90", QDate(2026, 12, 31));
        e.debtorLine(3, AccountSale, QDate(2027, 2, 2), "10");
        // Suppliers: a delivery and a return in January, a payment after;
        // one with nothing since the ageing day.
        e.supplier(101, "167.20", "222.20", QDate(2026, 12, 31));
        e.supplierLine(101, GoodsReceived, QDate(2027, 1, 5), "75");
        e.supplierLine(101, PurchaseReturn, QDate(2027, 1, 6), "0", "10");
        e.supplierLine(101, SupplierPayment, QDate(2027, 2, 1), "0", "10");
        e.supplier(102, "75", "75", QDate(2026, 12, 31));

        const ReverseSetup s = loadReverseSetup(e.db());
        QCOMPARE(s.from, QDate(2027, 1, 1));  // the day after the ageing day, the later
        QCOMPARE(s.to, QDate(2027, 1, 31));
        const PeriodEndResult r = reverseOpeningBalances(e.db(), s.from, s.to, answer(true), {});
        QVERIFY(r.completed);
        QCOMPARE(e.rows(QStringLiteral("SELECT ACCOUNTID, CUTOFF_DATE, FIRST_DAY FROM DEBTOR_BALS ORDER BY ACCOUNTID")),
                 (QStringList{"1|2027-01-31|2027-01-01", "2|2027-01-31|2027-01-01", "3|2026-12-31|2026-01-01"}));
        const QList<std::tuple<int, Money, Money>> debtors{{1, Money(-25), Money(-25)}, {2, Money(255), Money(265)}, {3, Money(80), Money(90)}};
        for (const auto& [id, opening, current] : debtors) {
            QCOMPARE(e.debtorOpening(id), opening);
            QCOMPARE(e.debtorCurrent(id), current);
        }
        QCOMPARE(e.rows(QStringLiteral("SELECT SUPPLIERCODE, CUTOFF_DATE, FIRST_DAY FROM CREDITOR_BALS ORDER BY SUPPLIERCODE")),
                 (QStringList{"101|2027-01-31|2027-01-01", "102|2026-12-31|2026-01-01"}));
        QCOMPARE(e.supplierOpening(101), *Money::parse(QStringLiteral("232.20")));
        QCOMPARE(e.supplierCurrent(101), *Money::parse(QStringLiteral("222.20")));
        QCOMPARE(e.supplierOpening(102), Money(75));
        QCOMPARE(e.supplierCurrent(102), Money(75));
        QCOMPARE(e.rows(QStringLiteral("SELECT FIRSTDAY, LASTDAY, LASTAGEINGDAY FROM CONTROLS")), QStringList{"2027-01-01|2027-01-31|2027-01-31"});
        // Each balance brought forward and what came after it make the current balance.
        for (int id : {2, 3})
            QCOMPARE(e.debtorOpening(id) + e.money(QStringLiteral("SELECT COALESCE(SUM(LINETOTAL - ACC_PAYMENT - DISCOUNTAMOUNT), 0) FROM TRANSACTIONS "
                                                                  "WHERE ACCOUNTID = ? AND TIMETRANS > ?"),
                                                   {id, QDate(2027, 1, 31)}),
                     e.debtorCurrent(id));
    }

    void reversalRefusals()
    {
        PeriodEndEnv e(QDate(2010, 1, 10));
        e.controls(QDate(2009, 10, 31), QDate(2009, 10, 31));
        e.debtor(1, "500", "1", QDate(2009, 10, 31));
        const QStringList before = everything(e);
        const PeriodEndResult no = reverseOpeningBalances(e.db(), QDate(2009, 11, 1), QDate(2009, 11, 30), answer(false), {});
        QVERIFY(!no.completed);
        QVERIFY(!no.message);
        const PeriodEndResult invalid = reverseOpeningBalances(e.db(), QDate(), QDate(2009, 11, 30), answer(true), {});
        QCOMPARE(invalid.message->text, QStringLiteral("Enter a valid dates"));
        QCOMPARE(invalid.message->title, QStringLiteral("Opening Balances Error"));
        // To before From would take the last ageing day back.
        const PeriodEndResult backwards = reverseOpeningBalances(e.db(), QDate(2009, 11, 1), QDate(2009, 10, 31), answer(true), {});
        QCOMPARE(backwards.message->text, QStringLiteral("Enter a valid dates"));
        QCOMPARE(everything(e), before);
    }
};

}  // namespace tst_periodend

QM_TEST_GUILESS_MAIN(tst_periodend::TstPeriodEnd)
#include "tst_periodend.moc"
