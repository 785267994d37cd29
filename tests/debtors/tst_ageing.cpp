// The ageing of debtor balances: the take-off rule and bucket arithmetic, and
// the report columns the recalculation writes for a small ledger.
#include "debtorfixture.h"
#include "debtors/ageing.h"
#include "debtors/periods.h"
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_ageing {

using namespace qm;
using namespace qm::debtors;
using fixture::m;

// Reads the seven report columns of one debtor as a single line of text with two decimals, so that
// a failed comparison shows the whole row at once. The account must have a DEBTOR_BALS row,
// because the result is dereferenced without a test.
QString figures(DbConnection& db, int account)
{
    auto r = db.firstRow("SELECT REP_OPBAL, REP_CLBAL, ARREARS_CURRENT, ARREARS_30DAYS, ARREARS_60DAYS, ARREARS_90DAYS, "
                         "ARREARS_120DAYS FROM DEBTOR_BALS WHERE ACCOUNTID = ?",
                         {account});
    QStringList parts;
    // The count and order follow the SELECT list above; a column added there must be added here
    // and in the other overload too.
    for (int i = 0; i < 7; ++i) parts << Money::fromVariant(r->value(i)).toString(2);
    return parts.join(' ');
}

// Renders computed figures in the same order and format as the overload that reads DEBTOR_BALS, so
// that the two texts can be compared directly. The order is opening, closing, current, then 30,
// 60, 90 and 120 days.
QString figures(const AgeingFigures& f)
{
    QStringList parts;
    for (Money v : {f.opening, f.closing, f.current, f.days30, f.days60, f.days90, f.days120}) parts << v.toString(2);
    return parts.join(' ');
}

// The sums as the recalculation used to take them from the engine: one
// aggregate statement, a conditional sum per figure over the lines from the
// earliest period to the window's end, grouped by account. The program now
// adds the lines up itself; this is the reference its figures must equal.
struct ReferenceLedger {
    QString key;          // TRANSACTIONS' column of the account
    QString sale;         // category
    QString payments;     // categories
    // Being a template, the condition may name %1 more than once; each occurrence is replaced by
    // the qualified key. Its question marks must match rangeBinds in number and order.
    QString range;        // on the key named %1, two values
    QVariantList rangeBinds;
    // When set, each line is converted at its own BASECURRENCYRATE and rounded to 2 decimals
    // before it is added up.
    bool rated;
};

// Builds one SELECT with a line count and nine conditional sums per account, and returns them
// keyed by the account or supplier number. An account with no lines in the selected span has no
// entry, so callers that use value() get default sums for it.
QHash<int, AgeingSums> referenceSums(DbConnection& db, const ReferenceLedger& l, const QDate& start, const QDate& end,
                                     const QDate& p2, const QDate& p3, const QDate& p4)
{
    const QDate lad = db.scalar("SELECT LASTAGEINGDAY FROM CONTROLS").toDate();
    // The window links the ageing day to the period. With the period 1 to 31 May, an ageing day of
    // 30 June gives 1 May to 30 June, one of 30 November gives 1 December to 31 May, and one of 15
    // May leaves the period itself.
    QDate lower = start, upper = end;
    if (end < lad)
        upper = lad;
    else if (start > lad)
        lower = lad.addDays(1);
    // Upper bounds are exclusive and lie one day later, so a line stamped 18:30 on the last day
    // still counts as that day's.
    const QDate upperEx = upper.addDays(1), ladEx = lad.addDays(1), endEx = end.addDays(1);
    // A sale counts net of what was paid on it and of its discount. The rounding is done per line,
    // inside the sum; rounding the total instead could give other cents.
    const QString sale = l.rated ? "ROUND((T.LINETOTAL - T.ACC_PAYMENT - T.DISCOUNTAMOUNT) * T.BASECURRENCYRATE, 2)"
                                 : "(T.LINETOTAL - T.ACC_PAYMENT - T.DISCOUNTAMOUNT)";
    const QString pay = l.rated ? "ROUND(T.ACC_PAYMENT * T.BASECURRENCYRATE, 2)" : "T.ACC_PAYMENT";
    // Sales raise the balance and payments lower it. A line whose type is missing or unknown has a
    // null CATEGORYID after the left join, matches neither list and so counts as 0.
    const QString effect = QString("(CASE WHEN TT.CATEGORYID IN (%3) THEN %1 WHEN TT.CATEGORYID IN (%4) THEN -%2 ELSE 0 END)")
                               .arg(sale, pay, l.sale, l.payments);
    const QString saleOnly = QString("(CASE WHEN TT.CATEGORYID IN (%2) THEN %1 ELSE 0 END)").arg(sale, l.sale);
    const QString payOnly = QString("(CASE WHEN TT.CATEGORYID IN (%2) THEN %1 ELSE 0 END)").arg(pay, l.payments);
    QStringList columns;
    QVariantList binds;
    const QString day = db.dialect().withoutAffinity("T.TIMETRANS");
    // Appends one result column for the days from the first date up to, but not including, the
    // second. The order of the calls below fixes the column order that the reading loop relies on.
    const auto sum = [&](const QString& expr, const QDate& from, const QDate& toExclusive) {
        // An empty or reversed interval, or two null dates, becomes a constant 0 with no binds.
        // The column keeps its place, and placeholders and binds stay in step.
        if (!(from < toExclusive)) {
            columns << "0";
            return;
        }
        columns << QString("SUM(CASE WHEN %2 >= ? AND %2 < ? THEN %1 ELSE 0 END)").arg(expr, day);
        binds << from << toExclusive;
    };
    // Counts the lines inside the window, whatever their type; the result becomes the walked flag.
    sum("1", lower, upperEx);
    // Movement after the ageing day up to the window's end, then the part of it that falls before
    // the period starts. Added to the balance at the ageing day they give the closing and the
    // opening balance. With an ageing day of 30 April and a start of 1 May the second interval is
    // empty.
    sum(effect, std::max(lower, ladEx), upperEx);
    sum(effect, std::max(lower, ladEx), std::min(upperEx, start));
    // Movement from the period's start through the ageing day, which has to be undone to get back
    // to the opening balance. For an ageing day of 15 May it covers 1 to 15 May; for one before
    // the period it is empty.
    sum(effect, lower, std::min(upperEx, ladEx));
    // When the ageing day lies after the period, the lines between the two must be undone to reach
    // the closing balance: 1 to 30 June for a May period and an ageing day of 30 June. Otherwise
    // the null dates yield the constant 0.
    if (end < lad)
        sum(effect, std::max(lower, endEx), std::min(upperEx, ladEx));
    else
        sum(effect, QDate(), QDate());
    // Sales and payments of the period itself are taken separately and do not depend on the ageing
    // day, since they feed the age buckets rather than the balances.
    sum(saleOnly, start, endEx);
    sum(payOnly, start, endEx);
    // Sales of the three earlier periods. The max and min calls keep the intervals from
    // overlapping each other or the current period. With starts of 1 April, 1 March and 1 February
    // and a May period, they cover April, March and February.
    sum(saleOnly, std::max({p4, p3, p2}), start);
    sum(saleOnly, std::max(p4, p3), std::min(p2, start));
    sum(saleOnly, p4, std::min(p3, start));
    // These binds must come after those of the columns, and the range binds last, because that is
    // the order of the placeholders in the statement. Starting at p4 when it is earlier than the
    // window brings in the old sales that lie before the ageing day.
    binds << std::min(lower, p4) << std::max(upperEx, start);
    binds += l.rangeBinds;
    QSqlQuery q = db.exec(QString("SELECT T.%3, %1 FROM TRANSACTIONS T LEFT JOIN TRANTYPE TT ON TT.TRANTYPE = T.TRANTYPE "
                                  "WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? AND %2 GROUP BY T.%3")
                              .arg(columns.join(", "), l.range.arg("T." + l.key), l.key),
                          binds);
    QHash<int, AgeingSums> sums;
    while (q.next()) {
        AgeingSums s;
        s.walked = q.value(1).toLongLong() > 0;
        // The pointers stand in the order of the sum calls above. Column 0 is the key and column 1
        // the line count, so the sums start at column 2.
        Money* figures[] = {&s.forward, &s.forwardOpening, &s.back, &s.backClosing, &s.periodSales, &s.periodPayments,
                            &s.sales30, &s.sales60, &s.sales90};
        for (int i = 0; i < 9; ++i) *figures[i] = Money::fromVariant(q.value(2 + i));
        sums.insert(q.value(0).toInt(), s);
    }
    return sums;
}

// A ledger whose lines lie on, before and after every day the sums turn on
// (the ageing day, the period's first and last days, the periods' starts),
// of every kind: sales, returns, payments, a journal, a type that does not
// exist and none at all, an empty amount, a time of day, amounts that round
// when rated. Accounts 2 to 7 are A001..A006; account 8 (C001) lies outside
// the range A000..B999, account 9 has no lines.
void edgeLedger(DbConnection& db, const QList<QDate>& days)
{
    fixture::addTypes(db);
    Transaction tx(db);
    // The opening balances run from -75 for account 2 through 0 for account 4 to 112.5 for account
    // 7, so accounts in credit, at zero and in debt are all aged.
    for (int id = 2; id <= 7; ++id)
        fixture::addDebtor(db, id, QString("A%1").arg(id - 1, 3, 10, QLatin1Char('0')), "Edge", "E", 0, "1000",
                           QString::number(37.5 * (id - 4)));
    fixture::addDebtor(db, 8, "C001", "Outside", "O", 0, "1000", "12.5");
    fixture::addDebtor(db, 9, "A009", "Quiet", "Q", 0, "1000", "60");
    // Whole rates are chosen on purpose: the expected opening balance in sumsAsTheAggregateGave is
    // converted by an integer division that is exact for 1 and 2.
    db.execute("UPDATE DEBTOR_BALS SET BASECURRENCYRATE = 2 WHERE ACCOUNTID IN (3, 6)");
    const int types[] = {fixture::Sale,     fixture::Return,   fixture::Payment,    fixture::DebitJournal,
                         fixture::Interest, fixture::Discount, fixture::Adjustment, fixture::NoSuchType};
    const char* rates[] = {"1", "0.3333", "2", "1.005"};
    int n = 0, round = 0;
    for (const QDate& d : days) {
        // Each day is used together with its neighbours, so a bound that is off by one day changes
        // some sum.
        for (int offset = -1; offset <= 1; ++offset, ++round) {
            // The first two accounts are three apart in a cycle of six and thus never the same:
            // round 0 writes to 2 and 5, round 1 to 3 and 6. Account 8 gets a line each time,
            // which must not show in the debtors' figures.
            for (int account : {2 + round % 6, 2 + (round + 3) % 6, 8}) {
                // The line number n picks type, rate and discount and also shifts the amounts, so
                // no two lines of the loop have the same total and a misplaced line is not hidden
                // by an equal one.
                const int type = types[n % 8];
                const QString total = QString::number(10.07 + n, 'f', 2);
                fixture::addTxn(db, account, d.addDays(offset), type, total, type == fixture::Sale ? "1.01" : QString::number(3.33 + n, 'f', 2),
                                n % 4 == 0 ? "0.50" : "0", rates[n % 4]);
                ++n;
            }
        }
    }
    // A time of day on the period's last day, no type, an empty amount.
    db.execute("INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, BASECURRENCYRATE, "
               "TRANSNO, PRODUCTCODE) VALUES (2, ?, 10, 41.23, 0, 0, 1, 1, 12), (3, ?, NULL, 5, 5, 0, 1, 1, 12), "
               "(4, ?, 10, NULL, 0, 0, 1, 1, 12), (5, ?, 11, 0, NULL, 0, 1, 1, 12)",
               {QDateTime(days.at(2), QTime(18, 30)), days.at(1), days.at(1), days.at(2)});
    tx.commit();
}

// Runs the ageing for May 2024 (periods back to January) on A000..B999.
void ageMay(DbConnection& db, bool actual = true, const QDate& start = QDate(2024, 5, 1), const QDate& end = QDate(2024, 5, 31))
{
    // The periods are derived from the end date as text. Entries 1 to 4 supply the starts of the
    // earlier periods; the current one is passed as start and end.
    AgeingPeriods p;
    BuildAgeingPeriods(end.toString("dd/MM/yyyy"), p);
    // With actual set, amounts are taken as they stand; without it, balances and lines are
    // converted at their rates, as ratedAmounts shows.
    RecalcDebtorAgeing(db, "A000", "B999", start, end, readDateText(p[1][0]), readDateText(p[2][0]), readDateText(p[3][0]),
                       readDateText(p[4][0]), actual);
}

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The column names there must match the QFETCH names. Tests that touch the ledger
// build their own TestEnv.
class TstAgeing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void takeOffRule_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("buckets");
        QTest::addColumn<QString>("expected");
        // 30 is taken from 50 and leaves 20; the second bucket is not touched.
        QTest::newRow("first bucket larger keeps the rest") << "30" << "50 20" << "20.00 20.00";
        QTest::newRow("equal bucket becomes 0") << "50" << "50 20" << "0.00 20.00";
        // The first bucket absorbs 50 of the 60, and the remaining 10 lowers the second from 20 to
        // 10.
        QTest::newRow("spills into the next") << "60" << "50 20" << "0.00 10.00";
        // The buckets hold 70 together, so 30 of the 100 finds no place and neither bucket goes
        // below 0.
        QTest::newRow("what is left is dropped") << "100" << "50 20" << "0.00 0.00";
    }
    void takeOffRule()
    {
        QFETCH(QString, amount);
        QFETCH(QString, buckets);
        QFETCH(QString, expected);
        const QStringList b = buckets.split(' ');
        Money x = *Money::parse(b[0]), y = *Money::parse(b[1]);
        // The buckets are changed through the pointers, in the order of the list.
        takeOff(*Money::parse(amount), {&x, &y});
        QCOMPARE(x.toString(2) + ' ' + y.toString(2), expected);
    }

    void buckets_data()
    {
        QTest::addColumn<QString>("opening");   // at the ageing day
        QTest::addColumn<QString>("forwardOpening");
        QTest::addColumn<QString>("forward");
        QTest::addColumn<QString>("sales");     // current 30 60 90
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("expected");  // opening closing current 30 60 90 120
        // The opening is -60 + 160 = 100 and the closing -60 + 120 = 60. Earlier sales of 160
        // exceed the opening by 60, which comes off the oldest, 80 to 20. The payments of 40 then
        // clear that 20 and lower 50 to 30.
        QTest::newRow("excess over the opening balance")
            << "-60" << "160" << "120" << "0 30 50 80" << "40" << "100.00 60.00 0.00 30.00 30.00 0.00 0.00";
        // The opening of 300 exceeds the earlier sales of 160 by 140, which must be older still.
        // The payments of 40 come off that oldest amount first and leave 100.
        QTest::newRow("no excess: the rest is 120 days")
            << "140" << "160" << "120" << "0 30 50 80" << "40" << "300.00 260.00 0.00 30.00 50.00 80.00 100.00";
        // With nothing older to absorb them, the payments of 90 lower the current 100 to 10.
        QTest::newRow("payments reach the current sales")
            << "0" << "0" << "10" << "100 0 0 0" << "90" << "0.00 10.00 10.00 0.00 0.00 0.00 0.00";
        QTest::newRow("no debt: no age amounts")
            << "0" << "0" << "-50" << "20 0 0 0" << "70" << "0.00 -50.00 0.00 0.00 0.00 0.00 0.00";
    }
    void buckets()
    {
        QFETCH(QString, opening);
        QFETCH(QString, forwardOpening);
        QFETCH(QString, forward);
        QFETCH(QString, sales);
        QFETCH(QString, payments);
        QFETCH(QString, expected);
        AgeingSums s;
        // The sums are set by hand here, so the flag that the account has lines must be set as
        // well.
        s.walked = true;
        s.forwardOpening = *Money::parse(forwardOpening);
        s.forward = *Money::parse(forward);
        const QStringList b = sales.split(' ');
        s.periodSales = *Money::parse(b[0]);
        s.sales30 = *Money::parse(b[1]);
        s.sales60 = *Money::parse(b[2]);
        s.sales90 = *Money::parse(b[3]);
        s.periodPayments = *Money::parse(payments);
        QCOMPARE(figures(ageAccount(*Money::parse(opening), s)), expected);
    }

    void ledger_data()
    {
        QTest::addColumn<QString>("openingBalance");
        QTest::addColumn<QDate>("ageingDay");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("expected");
        // The line is worth 120 - 20 - 10 = 90. The balance of 500 already includes it, so the
        // opening is 410, none of it covered by a sale in the earlier periods.
        QTest::newRow("sale on the ageing day is walked back")
            << "500" << QDate(2024, 5, 31) << "2024-05-31 S 120 20 10" << "410.00 500.00 90.00 0.00 0.00 0.00 410.00";
        // The same amounts as the first case of buckets, now reached through stored lines: 80 + 50
        // + 30 lifts -60 to 100, and the payment brings it down to 60.
        QTest::newRow("excess with a payment of the period")
            << "-60" << QDate(2024, 1, 31)
            << "2024-02-10 S 80 0 0; 2024-03-10 S 50 0 0; 2024-04-10 S 30 0 0; 2024-05-15 P 0 40 0"
            << "100.00 60.00 0.00 30.00 30.00 0.00 0.00";
        // The April sale counts as 100 - 60 = 40. Were the 60 treated as a payment as well, it
        // would be taken off twice.
        QTest::newRow("till payment on a sale lowers the sale, is no payment")
            << "0" << QDate(2024, 1, 31) << "2024-04-10 S 100 60 0; 2024-05-02 S 50 0 0"
            << "40.00 90.00 50.00 40.00 0.00 0.00 0.00";
        // Undoing the June payment gives a closing of 300 + 40 = 340, and undoing the May sale an
        // opening of 240. April accounts for 60 of that, so 180 is older.
        QTest::newRow("period before the ageing day")
            << "300" << QDate(2024, 6, 30) << "2024-05-10 S 100 0 0; 2024-06-15 P 0 40 0; 2024-04-20 S 60 0 0"
            << "240.00 340.00 100.00 60.00 0.00 0.00 180.00";
        QTest::newRow("debt paid off")
            << "0" << QDate(2024, 4, 30) << "2024-05-10 S 20 0 0; 2024-05-12 P 0 70 0"
            << "0.00 -50.00 0.00 0.00 0.00 0.00 0.00";
        QTest::newRow("adjustments and unknown types change nothing")
            << "25" << QDate(2024, 4, 30) << "2024-05-10 A 20 0 0; 2024-05-12 X 0 70 0"
            << "25.00 25.00 0.00 0.00 0.00 0.00 25.00";
        // The April interest is already in the opening 25 but is still aged as 30 days, leaving 20
        // older. The discount and the credit journal take 10 off that. The closing is 25 + 20 + 3
        // - 10 = 38.
        QTest::newRow("interest and a debit journal aged as sales, a discount and a credit journal paid")
            << "25" << QDate(2024, 4, 30) << "2024-05-10 J 20 0 0; 2024-04-10 I 5 0 0; 2024-05-12 I 3 0 0; 2024-05-20 D 0 4 0; "
                                            "2024-05-21 C 0 6 0"
            << "25.00 38.00 23.00 5.00 0.00 0.00 10.00";
    }
    void ledger()
    {
        QFETCH(QString, openingBalance);
        QFETCH(QDate, ageingDay);
        QFETCH(QString, rows);
        QFETCH(QString, expected);
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {ageingDay});
        fixture::addTypes(db);
        fixture::addDebtor(db, 2, "A001", "Smith", "Ann", 0, "1000", openingBalance);
        fixture::addRows(db, 2, rows);
        ageMay(db);
        // The recalculation reports failures as messages, so this check comes first and shows the
        // message text instead of a puzzling difference in the figures.
        QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join('|')));
        QCOMPARE(figures(db, 2), expected);
    }

    void outsideTheRangeIsZeroed()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 4, 30)});
        fixture::addTypes(db);
        fixture::addDebtor(db, 2, "A001", "Smith", "Ann", 0, "1000", "10");
        fixture::addDebtor(db, 3, "C001", "Cole", "Cy", 0, "1000", "70");
        // Leftover figures are planted so that the zeros checked below must have been written by
        // the run.
        db.execute("UPDATE DEBTOR_BALS SET REP_CLBAL = 5, ARREARS_120DAYS = 5 WHERE ACCOUNTID = 3");
        fixture::addRows(db, 3, "2024-05-10 S 20 0 0");
        ageMay(db);
        QCOMPARE(figures(db, 3), QStringLiteral("0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
        // An account in the range without lines is still aged: its whole balance counts as 120
        // days.
        QCOMPARE(figures(db, 2), QStringLiteral("10.00 10.00 0.00 0.00 0.00 0.00 10.00"));
        // The run must leave no rows behind in DEBTOR_AGEINGRUN.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_AGEINGRUN").toInt(), 0);
    }

    void ratedAmounts()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 4, 30)});
        fixture::addTypes(db);
        fixture::addDebtor(db, 2, "A001", "Smith", "Ann", 0, "1000", "100");
        db.execute("UPDATE DEBTOR_BALS SET BASECURRENCYRATE = 2 WHERE ACCOUNTID = 2");
        // The last value of a row is the line's own rate, which differs from the account's rate of
        // 2.
        fixture::addRows(db, 2, "2024-05-10 S 10 0 0 0.5; 2024-05-11 P 0 4 0 0.25");
        ageMay(db, false);
        // Converted, the opening is 100 * 2 = 200, the sale 10 * 0.5 = 5 and the payment 4 * 0.25
        // = 1. That gives a closing of 204 and an oldest amount of 199.
        QCOMPARE(figures(db, 2), QStringLiteral("200.00 204.00 5.00 0.00 0.00 0.00 199.00"));
        ageMay(db, true);
        // The second run replaces the figures of the first and ignores the rates: 100 + 10 - 4 =
        // 106.
        QCOMPARE(figures(db, 2), QStringLiteral("100.00 106.00 10.00 0.00 0.00 0.00 96.00"));
    }

    void manyAccountsInOneRun()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 4, 30)});
        fixture::addTypes(db);
        Transaction tx(db);
        for (int id = 2; id <= 251; ++id)
            fixture::addDebtor(db, id, QStringLiteral("A%1").arg(id, 3, 10, QLatin1Char('0')), "Many", "M", 0, "0", QString::number(id));
        fixture::addDebtor(db, 300, "A300", "Zero");  // nothing to write
        tx.commit();
        ageMay(db);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE REP_CLBAL <> 0").toInt(), 250);
        // Each account owes its own number, so the total is 2 + 3 + ... + 251 = 31625. A skipped
        // or doubled account would change the count or this sum.
        QCOMPARE(Money::fromVariant(db.scalar("SELECT SUM(ARREARS_120DAYS) FROM DEBTOR_BALS")), Money(31625));
        QCOMPARE(figures(db, 251), QStringLiteral("251.00 251.00 0.00 0.00 0.00 0.00 251.00"));
    }

    void creditorLedger()
    {
        test::TestEnv env({reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
                           ledger::schemaModule(), catalogue::suppliers::schemaModule(), debtors::schemaModule()});
        auto& db = env.db();
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 4, 30)});
        // The 100.005 tests the rounding of the opening balance, and supplier 9 lies outside the
        // range 1 to 8 with a leftover closing figure.
        db.execute("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, REP_CLBAL) VALUES (5, 100.005, 0), (9, 40, 3)");
        const auto row = [&](int supplier, const QDate& day, int type, const char* total, const char* paid) {
            db.execute("INSERT INTO TRANSACTIONS (SUPPLIERCODE, ACCOUNTID, TIMETRANS, TRANTYPE, LINETOTAL, ACC_PAYMENT, "
                       "DISCOUNTAMOUNT) VALUES (?, 0, ?, ?, ?, ?, 0)",
                       {supplier, day, type, total, paid});
        };
        row(5, QDate(2024, 5, 10), 9, "50", "0");    // goods received
        row(5, QDate(2024, 5, 12), 21, "0", "20");   // supplier payment
        row(5, QDate(2024, 4, 10), 9, "30", "0");    // received in the 30-day period
        row(5, QDate(2024, 5, 20), 10, "999", "0");  // a sale: not the creditor's
        row(9, QDate(2024, 5, 10), 9, "50", "0");
        const auto figuresOf = [&](int supplier) {
            auto r = db.firstRow("SELECT REP_OPBAL, REP_CLBAL, ARREARS_CURRENT, ARREARS_30DAYS, ARREARS_60DAYS, ARREARS_90DAYS, "
                                 "ARREARS_120DAYS FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?",
                                 {supplier});
            QStringList parts;
            for (int i = 0; i < 7; ++i) parts << Money::fromVariant(r->value(i)).toString(2);
            return parts.join(' ');
        };
        RecalcCreditorAgeing(db, "1", "8", QDate(2024, 5, 1), QDate(2024, 5, 31), QDate(2024, 4, 1), QDate(2024, 3, 1),
                             QDate(2024, 2, 1), QDate(2024, 1, 1));
        QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join('|')));
        // The opening rounds to 100.01, and 50 - 20 lifts it to 130.01. Of the opening, 30 belongs
        // to April and 70.01 is older, from which the payment of 20 leaves 50.01.
        QCOMPARE(figuresOf(5), QStringLiteral("100.01 130.01 50.00 30.00 0.00 0.00 50.01"));
        QCOMPARE(figuresOf(9), QStringLiteral("0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
        // The supplier bounds are passed as text. One that is not a number must end in a message
        // and leave the figures of the previous run as they were.
        RecalcCreditorAgeing(db, "1", "x", QDate(2024, 5, 1), QDate(2024, 5, 31), QDate(2024, 4, 1), QDate(2024, 3, 1),
                             QDate(2024, 2, 1), QDate(2024, 1, 1));
        QCOMPARE(env.messages().texts(), QStringList{"13  Type mismatch"});
        QCOMPARE(figuresOf(5), QStringLiteral("100.01 130.01 50.00 30.00 0.00 0.00 50.01"));
    }

    // The creditor journal types as installed: a credit journal (what is
    // owed raised) is aged as a charge, a debit journal taken off as a payment.
    void creditorJournalsAged()
    {
        test::TestEnv env({reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
                           ledger::schemaModule(), catalogue::suppliers::schemaModule(), debtors::schemaModule()});
        auto& db = env.db();
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 4, 30)});
        db.execute("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, REP_CLBAL) VALUES (5, 100, 0)");
        // The credit journal carries its amount in LINETOTAL and the debit journal in ACC_PAYMENT,
        // so the closing is 100 + 60 - 25 = 135.
        db.execute("INSERT INTO TRANSACTIONS (SUPPLIERCODE, ACCOUNTID, TIMETRANS, TRANTYPE, PRODUCTCODE, LINETOTAL, ACC_PAYMENT, "
                   "DISCOUNTAMOUNT) VALUES (5, 0, ?, 35, 5, 60, 0, 0), (5, 0, ?, 34, 6, 0, 25, 0)",
                   {QDate(2024, 5, 10), QDate(2024, 5, 12)});
        RecalcCreditorAgeing(db, "1", "8", QDate(2024, 5, 1), QDate(2024, 5, 31), QDate(2024, 4, 1), QDate(2024, 3, 1),
                             QDate(2024, 2, 1), QDate(2024, 1, 1));
        QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join('|')));
        const auto r = db.firstRow("SELECT REP_OPBAL, REP_CLBAL, ARREARS_CURRENT FROM CREDITOR_BALS WHERE SUPPLIERCODE = 5");
        QCOMPARE(Money::fromVariant(r->value(0)).toString(2), QStringLiteral("100.00"));
        QCOMPARE(Money::fromVariant(r->value(1)).toString(2), QStringLiteral("135.00"));
        QCOMPARE(Money::fromVariant(r->value(2)).toString(2), QStringLiteral("60.00"));
    }

    // The figures the program's sums give are those of the aggregate
    // statement the recalculation used before, for every account, with the
    // ageing day before, inside and after the period, rated or not, a period
    // that is not a calendar month, and for the creditors' ledger.
    void sumsAsTheAggregateGave_data()
    {
        QTest::addColumn<QDate>("ageingDay");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("rated");
        QTest::newRow("ageing day before the period") << QDate(2024, 4, 30) << QDate(2024, 5, 1) << QDate(2024, 5, 31) << false;
        QTest::newRow("rated") << QDate(2024, 4, 30) << QDate(2024, 5, 1) << QDate(2024, 5, 31) << true;
        // Here both directions are needed: lines up to 15 May are undone to find the opening, and
        // later ones added to find the closing.
        QTest::newRow("ageing day inside the period") << QDate(2024, 5, 15) << QDate(2024, 5, 1) << QDate(2024, 5, 31) << false;
        QTest::newRow("ageing day after the period") << QDate(2024, 6, 30) << QDate(2024, 5, 1) << QDate(2024, 5, 31) << false;
        QTest::newRow("after the period, rated") << QDate(2024, 6, 30) << QDate(2024, 5, 1) << QDate(2024, 5, 31) << true;
        QTest::newRow("ageing day before every period") << QDate(2023, 11, 30) << QDate(2024, 5, 1) << QDate(2024, 5, 31) << false;
        QTest::newRow("period across two months") << QDate(2024, 4, 30) << QDate(2024, 5, 10) << QDate(2024, 6, 9) << false;
    }
    void sumsAsTheAggregateGave()
    {
        QFETCH(QDate, ageingDay);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(bool, rated);
        test::TestEnv env({reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
                           ledger::schemaModule(), catalogue::suppliers::schemaModule(), debtors::schemaModule()});
        auto& db = env.db();
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {ageingDay});
        AgeingPeriods p;
        BuildAgeingPeriods(end.toString("dd/MM/yyyy"), p);
        const QDate p2 = readDateText(p[1][0]), p3 = readDateText(p[2][0]), p4 = readDateText(p[3][0]), p5 = readDateText(p[4][0]);
        // The order of the first three days matters: edgeLedger uses positions 1 and 2 as the
        // period's first and last days for its special lines. Repeated dates merely add more
        // lines.
        edgeLedger(db, {ageingDay, start, end, p2, p3, p4, p5, ageingDay.addDays(1), end.addDays(1)});

        const QHash<int, AgeingSums> debtorSums =
            referenceSums(db, {"ACCOUNTID", "1, 13", "2, 6, 14", "%1 IN (SELECT D.ACCOUNTID FROM DEBTORS D WHERE D.ACCOUNTNO BETWEEN ? AND ?)",
                               {"A000", "B999"}, rated},
                          start, end, p2, p3, p4);
        // Guards against an empty comparison: accounts 2 to 7 must have reference sums, or default
        // values would be compared unnoticed.
        QVERIFY(debtorSums.size() >= 6);
        // The last argument is the inverse of rated, since it asks for the amounts as they stand.
        RecalcDebtorAgeing(db, "A000", "B999", start, end, p2, p3, p4, p5, !rated);
        QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join('|')));
        // Account 8 is outside the range and must be zeroed although it has lines. Account 9 has
        // none, so value() returns default sums and its opening balance alone is aged.
        for (int account = 2; account <= 9; ++account) {
            const auto opening = db.firstRow("SELECT OPENING_BALANCE, BASECURRENCYRATE FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {account});
            Money balance = Money::fromVariant(opening->value(0));
            if (rated)  // rates of 1 and 2: exact
                balance = Money::fromUnits(balance.units() * (Rate::fromVariant(opening->value(1)).units() / Rate::factor));
            const QString expected = account == 8 ? QStringLiteral("0.00 0.00 0.00 0.00 0.00 0.00 0.00")
                                                  : figures(ageAccount(balance, debtorSums.value(account)));
            QVERIFY2(figures(db, account) == expected,
                     qPrintable(QString("account %1: %2, expected %3").arg(account).arg(figures(db, account), expected)));
        }

        // The suppliers' ledger: the same lines under supplier codes.
        db.execute("UPDATE TRANSACTIONS SET SUPPLIERCODE = ACCOUNTID, TRANTYPE = CASE TRANTYPE WHEN 10 THEN 9 WHEN 11 THEN 21 "
                   "WHEN 12 THEN 18 ELSE TRANTYPE END");
        db.execute("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, REP_CLBAL) VALUES (2, 100.005, 0), (3, -20, 0), (5, 0, 0), "
                   "(8, 15, 0), (9, 7, 0)");
        // The categories differ from the debtors' because the types were just remapped. The key is
        // itself the supplier number, so the range is compared directly.
        const QHash<int, AgeingSums> creditorSums =
            referenceSums(db, {"SUPPLIERCODE", "3", "4, 7", "%1 >= ? AND %1 <= ?", {2, 7}, false}, start, end, p2, p3, p4);
        RecalcCreditorAgeing(db, "2", "7", start, end, p2, p3, p4, p5);
        QVERIFY2(env.messages().boxes.isEmpty(), qPrintable(env.messages().texts().join('|')));
        for (int supplier : {2, 3, 5}) {
            const Money balance = Money::fromVariant(db.scalar("SELECT OPENING_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {supplier}));
            auto r = db.firstRow("SELECT REP_OPBAL, REP_CLBAL, ARREARS_CURRENT, ARREARS_30DAYS, ARREARS_60DAYS, ARREARS_90DAYS, "
                                 "ARREARS_120DAYS FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?",
                                 {supplier});
            QStringList parts;
            for (int i = 0; i < 7; ++i) parts << Money::fromVariant(r->value(i)).toString(2);
            // The opening balance is rounded to cents, halves away from zero, before it is aged;
            // 100.005 becomes 100.01 as in creditorLedger.
            QCOMPARE(parts.join(' '), figures(ageAccount(balance.rounded(2, Rounding::HalfAwayFromZero), creditorSums.value(supplier))));
        }
    }

    void failureWritesNothing()
    {
        test::TestEnv env(fixture::modules());
        auto& db = env.db();
        fixture::addDebtor(db, 2, "A001", "Smith", "Ann", 0, "1000", "10");
        // A recognisable figure is stored first, so that a run which zeroed or rewrote the columns
        // before failing would be noticed.
        db.execute("UPDATE DEBTOR_BALS SET REP_CLBAL = 7 WHERE ACCOUNTID = 2");
        // Without an ageing day there is no date to which the opening balance belongs, so the run
        // has to stop with a message.
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = NULL");
        ageMay(db);
        QCOMPARE(env.messages().texts(), QStringList{"94  Invalid use of Null"});
        QCOMPARE(Money::fromVariant(db.scalar("SELECT REP_CLBAL FROM DEBTOR_BALS WHERE ACCOUNTID = 2")), m("7"));
    }
};

}  // namespace tst_ageing

QM_TEST_MAIN(tst_ageing::TstAgeing)
#include "tst_ageing.moc"
