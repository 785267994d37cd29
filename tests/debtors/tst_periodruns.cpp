// The interest charge and settlement discount runs without their windows:
// the default cut-off, the progress, the interest base and the discount's net
// sales as tables, the checks and refusals (none writing), the rows and
// numbers written, a failure on the last row leaving nothing, and the
// question before a second run.
#include "debtors/debtorperiod.h"
#include "debtors/periodruns.h"
#include "postingfixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_periodruns {

using namespace qm;
using namespace qm::debtors;
using test::PostingEnv;

// The parse result is dereferenced unchecked, so the text must be an amount Money::parse accepts.
// The tables use an empty string for "no amount", and the tests branch on that before they call
// this.
Money m(const QString& text) { return *Money::parse(text); }

// With the last day at 31 May 2026 the interest period opens on 1 June, so the rows in these tests
// are dated around June 2026.
const QDate kLastDay(2026, 5, 31);
constexpr int kInterestType = 37;
constexpr int kDiscountType = 38;

// Each test, and each data row of a test, builds its own RunEnv, so accounts, rows and recorded
// questions start afresh every time.
struct RunEnv : PostingEnv {
    RunEnv()
    {
        // Both days are set to the same date, so the later of the two is 31 May whichever one is
        // read. Tests that need them apart, or a different ageing day, update CONTROLS again after
        // construction.
        db().execute(QStringLiteral("UPDATE CONTROLS SET LASTDAY = ?, LASTAGEINGDAY = ?, INTERESTPERCENT = 2, EXCHANGERATE = 1"), {kLastDay, kLastDay});
    }
    // An account of a class with its opening balance at the last period's end.
    void account(int id, const QString& no, int classCode, const char* opening, const QDate& cutOff = kLastDay)
    {
        // ONHOLD and CREDITLIMIT are the same for every account made here. What varies is the
        // number, the class that the discount run selects by, and the balance row below.
        db().execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, SURNAME, CREDITLIMIT, ONHOLD, GLACCOUNTID) "
                                    "VALUES (?, ?, ?, 'Moyo', 1000, 0, 0)"),
                     {id, no, classCode});
        // The current balance starts equal to the opening one, and row() leaves this table alone.
        // A changed balance after a run therefore comes from the run itself, not from the rows a
        // test put in. A null cutOff makes a balance row without a cut-off date.
        db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) VALUES (?, ?, ?, ?)"),
                     {id, QString::fromLatin1(opening), QString::fromLatin1(opening), cutOff});
    }
    // A row on the account: "yyyy-MM-dd type product linetotal payment discount".
    void row(int account, const QString& spec)
    {
        // The fields are taken by position without a length check, so a spec needs exactly six
        // parts with single spaces between them. "2026-06-05 10 12 1000 200 50" is a type 10 row
        // of product 12 with line total 1000, 200 paid and 50 discounted.
        const QStringList p = spec.split(QLatin1Char(' '));
        // Being static, the number goes on climbing across tests: the first row inserted by the
        // program gets 9001, the next 9002. No two rows made here share a transaction number.
        static int transNo = 9000;
        db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, PRODUCTCODE, LINETOTAL, ACC_PAYMENT, "
                                    "DISCOUNTAMOUNT, TRANSNO, TRANSLINENO, DOCNO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 1)"),
                     {account, p[0], p[1].toInt(), p[2].toInt(), p[3], p[4], p[5], ++transNo});
    }
    InterestInput interest(const char* percent, const QDate& cutOff = QDate(2026, 6, 30)) const
    {
        // The percentage is handed over as text, as a box would supply it, so a run can also be
        // given words or scans. It is the test's own figure, not the INTERESTPERCENT stored in
        // CONTROLS.
        return InterestInput{QString::fromLatin1(percent), cutOff, kInterestType, Rate(1)};
    }
    RunResult runInterest(const InterestInput& in, bool again = true)
    {
        // The debtors:: prefix is required, since this member hides the free function of the same
        // name. The callback stands in for the question box: it records the text and returns the
        // answer chosen by the test, Yes unless told otherwise.
        return debtors::runInterest(db(), in, clerk(), {}, [this, again](const QString& t) {
            questions << t;
            return again;
        });
    }
    RunResult runDiscount(const DiscountInput& in, bool again = true)
    {
        // Works as runInterest does, and records into the same list, so a test that makes both
        // runs sees their questions in the order asked.
        return debtors::runDiscount(db(), in, clerk(), {}, [this, again](const QString& t) {
            questions << t;
            return again;
        });
    }
    // Nothing clears this list within a test. An exact comparison thus also shows that the earlier
    // runs of the same test asked nothing.
    QStringList questions;
};

// The default window is the whole of June 2026, both ends given. Passing another from date alone
// can put the start after the end, which the tables use.
DiscountInput discountRun(int classCode, const char* percent, const QDate& from = QDate(2026, 6, 1), const QDate& to = QDate(2026, 6, 30))
{
    return DiscountInput{classCode, *Money::parse(QString::fromLatin1(percent)), from, to};
}

// Qt Test calls each slot once per row of the table built by the slot of the same name with _data
// added. A slot without such a table runs once.
class TstPeriodRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultCutOff_data()
    {
        // The rule has two parts: the last day of a month leads to the last day of the next, and
        // any other day leads to the same day of the next month, cut back to its last day if it
        // has no such day.
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("cutOff");
        QTest::newRow("month end to month end, leap February") << QDate(2024, 1, 31) << QDate(2024, 2, 29);
        QTest::newRow("month end in November") << QDate(2023, 11, 30) << QDate(2023, 12, 31);
        QTest::newRow("December rolls into January") << QDate(2023, 12, 15) << QDate(2024, 1, 15);
        QTest::newRow("no such day: the month's last") << QDate(2023, 1, 30) << QDate(2023, 2, 28);
        // 29 January is not a month's end, so it keeps its day number, which February 2024 has. It
        // gives the same date as 31 January does in the first row, but by the other part of the
        // rule.
        QTest::newRow("the 29th into a leap February") << QDate(2024, 1, 29) << QDate(2024, 2, 29);
        // Keeping the day number would give 28 March. Because 28 February 2023 is a month's end,
        // the result must be 31 March.
        QTest::newRow("February's end to March's") << QDate(2023, 2, 28) << QDate(2023, 3, 31);
    }
    void defaultCutOff()
    {
        QFETCH(QDate, last);
        QFETCH(QDate, cutOff);
        // The prefix picks the function under test; without it the name would mean this slot.
        QCOMPARE(debtors::defaultCutOff(last), cutOff);
    }

    void progressHalvesToEven_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        // Two halves are needed to tell the rounding apart: 1 of 8 is 12.5 and goes down to the
        // even 12, while 3 of 8 is 37.5 and goes up to the even 38. Rounding halves up would give
        // 13 for the first.
        QTest::newRow("12.5 to 12") << 1 << 8 << 12;
        QTest::newRow("37.5 to 38") << 3 << 8 << 38;
        QTest::newRow("33.3 to 33") << 1 << 3 << 33;
        QTest::newRow("all") << 7 << 7 << 100;
    }
    void progressHalvesToEven()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, percent);
        QCOMPARE(runProgress(done, total), percent);
    }

    // The interest base: the opening balance less the period's payments
    // without a discount, from the day after LASTDAY to the cut-off day.
    void interestBase_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("interest");  // empty: not charged
        // The template fills the date and the amount paid of a type 11 row with product 2, no line
        // total and no discount, in the field order that row() splits.
        const QString pay = QStringLiteral("%1 11 2 0 %2 0");
        // The payments lie on the first and last day of the period, so both ends count: 1000 - 200
        // - 200 = 600, and 2% of that is 12.
        QTest::newRow("two payments in the period") << "1000" << QStringList{pay.arg("2026-06-01", "200"), pay.arg("2026-06-30", "200")} << "2"
                                                    << "12";
        // The discount of 5 keeps the whole payment out of the base, not just the discounted part:
        // 2% of the full 1000 is 20.
        QTest::newRow("a payment with a discount is not deducted")
            << "1000" << QStringList{QStringLiteral("2026-06-10 11 2 0 200 5")} << "2" << "20";
        QTest::newRow("a payment on LASTDAY is not deducted") << "1000" << QStringList{pay.arg("2026-05-31", "200")} << "2" << "20";
        QTest::newRow("a payment after the cut-off is not deducted") << "1000" << QStringList{pay.arg("2026-07-01", "200")} << "2" << "20";
        QTest::newRow("sales are no payments") << "1000" << QStringList{QStringLiteral("2026-06-10 10 12 500 0 0")} << "2" << "20";
        // The account is selected because its opening balance is above zero, but 1000 - 1000
        // leaves no base. The run still completes with its usual message and writes no row.
        QTest::newRow("paid in full: nothing") << "1000" << QStringList{pay.arg("2026-06-10", "1000")} << "2" << "";
        // Unlike the account paid in full, this one is not selected, so the run ends with "No
        // Debtor Accounts found". It still counts as completed.
        QTest::newRow("nothing owed: nothing") << "0" << QStringList{} << "2" << "";
        QTest::newRow("a percentage of 0: nothing") << "1000" << QStringList{} << "0" << "";
        // A charge is money in cents: rounded once, halves to the even cent.
        QTest::newRow("to the cent, halves to even (down)") << "0.25" << QStringList{} << "10" << "0.02";
        // 10% of 0.35 is 0.035, halfway between 0.03 and 0.04, and goes to the even 0.04. The row
        // before has 0.025, which goes down to 0.02.
        QTest::newRow("to the cent, halves to even (up)") << "0.35" << QStringList{} << "10" << "0.04";
        // 1% of 0.0250 is 0.00025, which rounds to 0.00. A charge that rounds to nothing must not
        // leave a zero row or use up a number.
        QTest::newRow("less than half a cent: nothing") << "0.0250" << QStringList{} << "1" << "";
        // 1.5% of 1234.56 is 18.5184, so the charge is 18.52.
        QTest::newRow("a fractional percentage") << "1234.56" << QStringList{} << "1.5" << "18.52";
    }
    void interestBase()
    {
        QFETCH(QString, opening);
        QFETCH(QStringList, rows);
        QFETCH(QString, percent);
        QFETCH(QString, interest);
        RunEnv e;
        e.account(11, QStringLiteral("ACC1"), 1, opening.toLatin1().constData());
        for (const QString& r : rows) e.row(11, r);
        // Read before the run, this is the transaction number the first row written will take. It
        // is used below to find that row, or to show that no number was used.
        const qint64 t0 = e.counter("NEXTTRANSACTIONNO");
        const RunResult r = e.runInterest(e.interest(percent.toLatin1().constData()));
        QVERIFY(r.completed);
        // An account that owed nothing is not selected at all.
        QCOMPARE(r.message->text, m(opening) > Money() ? QStringLiteral("Interest Run Complete") : QStringLiteral("No Debtor Accounts found"));
        // When nothing is charged, the unused number matters as much as the missing row: a counter
        // that moved on would leave a gap.
        if (interest.isEmpty()) {
            QVERIFY(r.rows.isEmpty());
            QCOMPARE(e.counter("NEXTTRANSACTIONNO"), t0);
            QCOMPARE(e.balance(11), m(opening));
            return;
        }
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0].amount, m(interest));
        // The columns are read below by position, so the order of this list and the indexes must
        // change together.
        const auto row = e.db().firstRow(QStringLiteral("SELECT PRODUCTCODE, QUANTITY, LINETOTAL, PRICEB4TAX, SELLINGPRICE, ACC_PAYMENT, "
                                                        "TRANTYPE, TENDER_TYPE, TIMETRANS, TRANSLINENO FROM TRANSACTIONS WHERE TRANSNO = ?"),
                                         {t0});
        QVERIFY(row);
        QCOMPARE(row->value(0).toInt(), 1);
        QCOMPARE(Quantity::fromVariant(row->value(1)), Quantity::fromWhole(1));
        // Indexes 2 to 4 are LINETOTAL, PRICEB4TAX and SELLINGPRICE. With a quantity of 1 all
        // three hold the interest itself.
        for (int c : {2, 3, 4}) QCOMPARE(Money::fromVariant(row->value(c)), m(interest));
        // Interest is a charge, so the payment column stays at zero; the discount run fills it the
        // other way round.
        QCOMPARE(Money::fromVariant(row->value(5)), Money());
        QCOMPARE(row->value(6).toInt(), kInterestType);
        QCOMPARE(row->value(7).toInt(), kInterestType);
        // The row is dated on the cut-off day given to the run.
        QCOMPARE(row->value(8).toDate(), QDate(2026, 6, 30));
        QCOMPARE(row->value(9).toInt(), 1);
        // The balance moves by the interest alone. The payments inserted by the test lowered the
        // interest base but never this balance, so 1000 with 400 paid and 12 charged reads 1012.
        QCOMPARE(e.balance(11), m(opening) + m(interest));
    }

    // The interest period starts after the later of the debtor period's last
    // day and the last ageing day, and the base is what the account owed at
    // the end of the day before it, less its payments in the period. After a
    // year-end that left the last day behind (the ageing day the later),
    // the payments the opening balance already carries are not taken off
    // again, and the month charged before the year-end is not asked about;
    // with the last day moved on after the year-end (the ageing day the
    // earlier), what the account did between the two days counts.
    void interestPeriodAfterEitherDay_data()
    {
        // The first case takes 1000 - 100 = 900 and charges 18, as the May payment is already in
        // the opening balance. In the second, the balance dates from March, so April and May count
        // too: 1000 + 500 - 200 = 1200 owed at 31 May, less 100 paid in June is 1100... the
        // table's 24 is 2% of 1200.
        QTest::addColumn<QDate>("lastDay");
        QTest::addColumn<QDate>("ageingDay");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("cutOff");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("interest");  // at 2%; empty: none
        const QString pay = QStringLiteral("%1 11 2 0 %2 0");
        const QString sale = QStringLiteral("%1 10 12 %2 0 0");
        const QString charged = QStringLiteral("%1 37 1 %2 0 0");
        // The year-end closed May; May's payment and interest are in the opening balance.
        QTest::newRow("after the year-end") << QDate(2026, 4, 30) << QDate(2026, 5, 31) << QDate(2026, 6, 1) << QDate(2026, 6, 30) << "1000"
                                            << QStringList{pay.arg("2026-05-20", "200"), charged.arg("2026-05-31", "20"), pay.arg("2026-06-10", "100")}
                                            << "18";
        // The month's last day moved to May, the balances held at March's end.
        QTest::newRow("the last day after the ageing day")
            << QDate(2026, 5, 31) << QDate(2026, 3, 31) << QDate(2026, 6, 1) << QDate(2026, 6, 30) << "1000"
            << QStringList{sale.arg("2026-04-10", "500"), pay.arg("2026-05-20", "200"), pay.arg("2026-06-10", "100")} << "24";
        // The opening balance is zero, yet the account must be selected: the April sale makes it
        // owe 300 at the end of May, and 2% of that is 6.
        QTest::newRow("owing only since the ageing day") << QDate(2026, 5, 31) << QDate(2026, 3, 31) << QDate(2026, 6, 1) << QDate(2026, 6, 30)
                                                         << "0" << QStringList{sale.arg("2026-04-10", "300")} << "6";
        // The reverse case: an opening balance of 300 is cleared by the April payment, so nothing
        // is owed when the period starts and no interest is due.
        QTest::newRow("paid off since the ageing day") << QDate(2026, 5, 31) << QDate(2026, 3, 31) << QDate(2026, 6, 1) << QDate(2026, 6, 30)
                                                       << "300" << QStringList{pay.arg("2026-04-10", "300")} << "";
        // The payment of 20 May lies before both days and is taken as already in the opening
        // balance. Only the June payment is deducted: 1000 - 100 = 900, which gives 18.
        QTest::newRow("both on one day") << QDate(2026, 5, 31) << QDate(2026, 5, 31) << QDate(2026, 6, 1) << QDate(2026, 6, 30) << "1000"
                                         << QStringList{pay.arg("2026-05-20", "200"), pay.arg("2026-06-10", "100")} << "18";
    }
    void interestPeriodAfterEitherDay()
    {
        QFETCH(QDate, lastDay);
        QFETCH(QDate, ageingDay);
        QFETCH(QDate, from);
        QFETCH(QDate, cutOff);
        QFETCH(QString, opening);
        QFETCH(QStringList, rows);
        QFETCH(QString, interest);
        RunEnv e;
        // This replaces the equal dates set by RunEnv and must come before the setup is loaded,
        // since the period is worked out from these two columns.
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTDAY = ?, LASTAGEINGDAY = ?"), {lastDay, ageingDay});
        // The account's cut-off is the ageing day, because that is the day its opening balance
        // stands for.
        e.account(11, QStringLiteral("ACC1"), 1, opening.toLatin1().constData(), ageingDay);
        for (const QString& r : rows) e.row(11, r);
        const InterestSetup s = loadInterestSetup(e.db(), Clock::today());
        QCOMPARE(s.from, from);
        QCOMPARE(s.cutOff, cutOff);
        // A cut-off before the period: closed (on the last ageing day after
        // the debtor period's last day, by the year-end, in its words).
        const QString before = e.state();
        // The day before the period starts is 31 May in every row, the later of the two days. A
        // cut-off there is refused, and the wording depends on which day closed the period.
        const RunResult closed = e.runInterest(e.interest("2", from.addDays(-1)));
        QVERIFY(!closed.completed);
        QCOMPARE(closed.message->text, ageingDay > lastDay ? closedPeriodText() : QStringLiteral("Accounting Period Already Closed"));
        QCOMPARE(e.state(), before);

        const RunResult r = e.runInterest(e.interest("2", cutOff));
        QVERIFY(r.completed);
        // In the year-end case a type 37 row dated 31 May exists. It lies before the period, so it
        // must not raise the question about a second charge.
        QVERIFY2(e.questions.isEmpty(), qPrintable(e.questions.join("; ")));
        if (interest.isEmpty()) {
            QVERIFY(r.rows.isEmpty());
            return;
        }
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0].amount, m(interest));
        // At 2% the base is fifty times the interest: 18 stands for a base of 900. This checks the
        // amount the run reports as its base, not only the charge.
        QCOMPARE(r.rows[0].base, m(interest) * 50);
        // Charging the period again asks first.
        QVERIFY(!e.runInterest(e.interest("2", cutOff), false).completed);
        // One entry in the list means that neither the refused run nor the first charge asked
        // anything.
        QCOMPARE(e.questions, QStringList{QStringLiteral("Interest was already charged for this period. Charge again?")});
    }

    // The discount's net sales: sale lines less what was paid and discounted
    // on them, less returns, inside the window and after the account's cut-off.
    void discountNetSales_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("discount");  // empty: none
        const QDate june(2026, 6, 1);
        // The return carries its amount in the payment field of a type 12 row: 1000 - 200 - 50 -
        // 100 = 650, and 10% of that is 65.
        QTest::newRow("sale less payment and discount, less a return")
            << QStringList{QStringLiteral("2026-06-05 10 12 1000 200 50"), QStringLiteral("2026-06-06 12 12 0 100 0")} << june << "65";
        QTest::newRow("money rows (codes below 10) do not count") << QStringList{QStringLiteral("2026-06-05 10 5 1000 0 0")} << june << "";
        QTest::newRow("other categories do not count") << QStringList{QStringLiteral("2026-06-05 11 12 1000 0 0")} << june << "";
        QTest::newRow("a type without its row does not count") << QStringList{QStringLiteral("2026-06-05 99 12 1000 0 0")} << june << "";
        // The window is opened from 1 May so that it includes the row. Only the account's own
        // cut-off of 31 May can then keep it out.
        QTest::newRow("a row on the account's cut-off day does not count")
            << QStringList{QStringLiteral("2026-05-31 10 12 1000 0 0")} << QDate(2026, 5, 1) << "";
        QTest::newRow("outside the window") << QStringList{QStringLiteral("2026-07-01 10 12 1000 0 0")} << june << "";
        // The window would run from 1 July to 30 June. This is not refused: the run reports
        // "Discount processed" and gives nothing.
        QTest::newRow("start after end: nothing") << QStringList{QStringLiteral("2026-06-05 10 12 1000 0 0")} << QDate(2026, 7, 1) << "";
        // Net sales come to 100 - 300 = -200. A negative figure gives no discount, and does not
        // turn into a charge.
        QTest::newRow("returns above sales: nothing")
            << QStringList{QStringLiteral("2026-06-05 10 12 100 0 0"), QStringLiteral("2026-06-06 12 12 0 300 0")} << june << "";
        // 10% of 12.35 is 1.235, halfway between two cents, and goes to the even 1.24.
        QTest::newRow("to the cent, halves to even") << QStringList{QStringLiteral("2026-06-05 10 12 12.35 0 0")} << june << "1.24";
        QTest::newRow("less than half a cent: nothing") << QStringList{QStringLiteral("2026-06-05 10 12 0.0250 0 0")} << june << "";
    }
    void discountNetSales()
    {
        QFETCH(QStringList, rows);
        QFETCH(QDate, from);
        QFETCH(QString, discount);
        RunEnv e;
        e.account(11, QStringLiteral("ACC1"), 2, "500");
        for (const QString& r : rows) e.row(11, r);
        const qint64 t0 = e.counter("NEXTTRANSACTIONNO");
        const RunResult r = e.runDiscount(discountRun(2, "10", from));
        // The message is the same whether or not a discount was given, so only the rows tell the
        // two apart.
        QCOMPARE(r.message->text, QStringLiteral("Discount processed"));
        if (discount.isEmpty()) {
            QVERIFY(r.rows.isEmpty());
            QCOMPARE(e.counter("NEXTTRANSACTIONNO"), t0);
            QCOMPARE(e.balance(11), Money(500));
            return;
        }
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0].amount, m(discount));
        const auto row = e.db().firstRow(QStringLiteral("SELECT PRODUCTCODE, QUANTITY, LINETOTAL, ACC_PAYMENT, TRANTYPE, TIMETRANS FROM "
                                                        "TRANSACTIONS WHERE TRANSNO = ?"),
                                         {t0});
        QVERIFY(row);
        // A discount is written like money received: product 4, no quantity, no line total, and
        // the amount in ACC_PAYMENT. That is why it lowers the balance where interest raises it.
        QCOMPARE(row->value(0).toInt(), 4);
        QCOMPARE(Quantity::fromVariant(row->value(1)), Quantity());
        QCOMPARE(Money::fromVariant(row->value(2)), Money());
        QCOMPARE(Money::fromVariant(row->value(3)), m(discount));
        QCOMPARE(row->value(4).toInt(), kDiscountType);
        // The row takes the last day of the discount window as its date.
        QCOMPARE(row->value(5).toDate(), QDate(2026, 6, 30));
        QCOMPARE(e.balance(11), Money(500) - m(discount));
    }

    // An account whose balance row has no cut-off (made since the last
    // month-end by an older account window) counts its sales after the last
    // ageing day, as every window reads it.
    void discountOfAnAccountWithoutACutOff()
    {
        RunEnv e;
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {kLastDay});
        // The null date leaves the cut-off empty, and the zero balance shows that a discount
        // depends on sales, not on what the account owes.
        e.account(11, QStringLiteral("ACC1"), 2, "0", QDate());
        e.row(11, QStringLiteral("2026-06-05 10 12 1000 0 0"));
        const RunResult r = e.runDiscount(discountRun(2, "10"));
        QCOMPARE(r.message->text, QStringLiteral("Discount processed"));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0].amount, m("100"));
    }

    // An account of the class without a balance row (no document on it yet)
    // owes nothing, as every window shows it: both runs pass it over and
    // make no row for it, and serve the class's other accounts.
    void anAccountWithoutABalanceRowIsPassedOver()
    {
        RunEnv e;
        e.account(11, QStringLiteral("ACC1"), 2, "1000");
        e.row(11, QStringLiteral("2026-06-05 10 12 100 0 0"));
        // The null opening balance makes an account with no balance row, which the counts further
        // down confirm is still so after both runs.
        e.debtor(12, QStringLiteral("ACC2"), QStringLiteral("Otieno"), nullptr);
        // The account is moved into class 2 so that the discount run, which selects by class, has
        // to deal with it.
        e.db().execute(QStringLiteral("UPDATE DEBTORS SET CLASSCODE = 2 WHERE ACCOUNTID = 12"));
        const RunResult interest = e.runInterest(e.interest("2"));
        QCOMPARE(interest.message->text, QStringLiteral("Interest Run Complete"));
        QCOMPARE(interest.rows.size(), 1);
        // The interest row written just before is type 37 with product 1, so it does not add to
        // net sales. The discount is 10% of the 100 sale only.
        const RunResult discount = e.runDiscount(discountRun(2, "10"));
        QCOMPARE(discount.message->text, QStringLiteral("Discount processed"));
        QCOMPARE(discount.rows.size(), 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 12")), 0);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = 12")), 0);
        // 2% of 1000 adds 20 and the discount takes off 10, so the balance ends at 1010.
        QCOMPARE(e.balance(11), m("1000") + m("20") - m("10"));
    }

    // The discount window's checks, in order.
    void discountChecks_data()
    {
        QTest::addColumn<QString>("classCode");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("message");  // empty: passes
        QTest::addColumn<bool>("resetPercent");
        // Both boxes are wrong here, and only the class is reported, which fixes the order of the
        // checks. The percentage is not reset because it was not the box refused.
        QTest::newRow("class of letters") << "abc" << "ten" << "Account Class is a numeric field" << false;
        QTest::newRow("percentage a word") << "1" << "ten" << "Discount Percentage is a numeric field" << true;
        QTest::newRow("30.01") << "1" << "30.01" << "Discount Percentage too high\rA maximum of 30% is allowed" << true;
        // Both limits are inclusive: 30 and 1 pass, while 30.01 and 0.5 are refused.
        QTest::newRow("30 is accepted") << "1" << "30" << "" << false;
        QTest::newRow("0") << "1" << "0" << "Invalid Discount Percentage\rA minimum of 1% is allowed" << true;
        QTest::newRow("-5") << "1" << "-5" << "Invalid Discount Percentage\rA minimum of 1% is allowed" << true;
        QTest::newRow("below 1%") << "1" << "0.5" << "Invalid Discount Percentage\rA minimum of 1% is allowed" << true;
        QTest::newRow("1 is accepted") << "1" << "1" << "" << false;
        // A scan in the box is refused as typed, in the box's words.
        QTest::newRow("a scan") << "1" << "2000000000268" << "Discount Percentage too high\rA maximum of 30% is allowed" << true;
        // Too many digits for an amount must still read as "too high", not as "not numeric", so
        // the text cannot simply be judged by whether it parses as money.
        QTest::newRow("a scan beyond the money type") << "1" << "20000000002682000000000268"
                                                      << "Discount Percentage too high\rA maximum of 30% is allowed" << true;
    }
    void discountChecks()
    {
        QFETCH(QString, classCode);
        QFETCH(QString, percent);
        QFETCH(QString, message);
        QFETCH(bool, resetPercent);
        const auto parsed = parseDiscount(DiscountForm{classCode, percent, QDate(2026, 6, 1), QDate(2026, 6, 30)});
        if (message.isEmpty()) {
            QVERIFY(std::holds_alternative<DiscountInput>(parsed));
            return;
        }
        // std::get throws if the form was accepted, so a check that wrongly passes fails the test
        // here.
        const auto& r = std::get<DiscountRefusal>(parsed);
        QCOMPARE(r.message.text, message);
        QCOMPARE(r.message.title, QStringLiteral("Debtor Discount Error"));
        QCOMPARE(r.resetPercent, resetPercent);
    }

    // Every way a run stops before writing, none writing anything.
    void refusals_data()
    {
        // The first column picks the run, and the damage is a keyword that the test body turns
        // into a changed database or a changed input.
        QTest::addColumn<bool>("interest");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("interest: no counters row") << true << "controls" << "Failed to get Accounting Period";
        QTest::newRow("interest: cut-off on LASTDAY") << true << "cut-off on LASTDAY" << "Accounting Period Already Closed";
        QTest::newRow("interest: no interest type") << true << "no type" << "Transaction Type Not Found";
        QTest::newRow("interest: only a system account owes") << true << "system" << "No Debtor Accounts found";
        QTest::newRow("interest: a scan in the percentage") << true << "scan" << "Interest (%) must not be above 100";
        QTest::newRow("interest: a percentage that is no number") << true << "word" << "Interest Percentage is a numeric field";
        QTest::newRow("discount: no counters row") << false << "controls" << "Failed to get Accounting Period";
        QTest::newRow("discount: no account in the class") << false << "empty class" << "No accounts in this Class were found for discounts";
        // A class that is no whole number reaches the run as an empty class code and gets the same
        // answer as a class with no accounts.
        QTest::newRow("discount: a class that is no whole number") << false << "fraction" << "No accounts in this Class were found for discounts";
        QTest::newRow("discount: no discount type") << false << "no type" << "Tender Type Not Found";
    }
    void refusals()
    {
        QFETCH(bool, interest);
        QFETCH(QString, damage);
        QFETCH(QString, message);
        RunEnv e;
        e.account(damage == QLatin1String("system") ? 11 : 11, damage == QLatin1String("system") ? QStringLiteral("SYS123") : QStringLiteral("ACC1"), 2,
                  "1000");
        // With this sale and the opening balance both runs would have something to write, so the
        // damage alone explains the refusal.
        e.row(11, QStringLiteral("2026-06-05 10 12 1000 0 0"));
        if (damage == QLatin1String("controls")) e.db().execute(QStringLiteral("DELETE FROM CONTROLS"));
        // Changing TENDERTYPE on the two rows makes the types impossible to find by that text,
        // while the rows themselves stay.
        if (damage == QLatin1String("no type")) e.db().execute(QStringLiteral("UPDATE TRANTYPE SET TENDERTYPE = 'Old' WHERE TRANTYPE IN (37, 38)"));
        // The state is taken after the damage and before the run, so the final comparison covers
        // only what the run did.
        const QString before = e.state();
        RunResult r;
        if (interest) {
            InterestInput in = e.interest("2", damage == QLatin1String("cut-off on LASTDAY") ? kLastDay : QDate(2026, 6, 30));
            // The interest type is part of the input, so it has to be emptied here as well. The
            // discount input has no such field, and that run meets the missing type by itself.
            if (damage == QLatin1String("no type")) in.tranType.reset();
            if (damage == QLatin1String("scan")) in.percent = QStringLiteral("2000000000268");
            if (damage == QLatin1String("word")) in.percent = QStringLiteral("two");
            r = e.runInterest(in);
        } else {
            DiscountInput in = discountRun(damage == QLatin1String("empty class") ? 7 : 2, "10");
            if (damage == QLatin1String("fraction")) in.classCode.reset();
            r = e.runDiscount(in);
        }
        QVERIFY(r.message);
        QCOMPARE(r.message->text, message);
        // The missing type is exempt because such a run may already hold worked-out rows when it
        // stops. The state comparison below still proves that none was written.
        QVERIFY(r.rows.isEmpty() || damage == QLatin1String("no type"));
        QCOMPARE(e.state(), before);
    }

    // Charged accounts get consecutive numbers, one document each, in the
    // order met; the counters move on by the rows written.
    void consecutiveNumbers()
    {
        RunEnv e;
        e.account(11, QStringLiteral("ACC1"), 2, "1000");
        // This account owes nothing and sits between two that do. It must not use up a number, or
        // the third account would get t0 + 2.
        e.account(12, QStringLiteral("ACC2"), 2, "0");
        e.account(13, QStringLiteral("ACC3"), 2, "500");
        const qint64 t0 = e.counter("NEXTTRANSACTIONNO");
        const qint64 d0 = e.counter("NEXTSALESINVNO");
        const RunResult r = e.runInterest(e.interest("2"));
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = 11 AND TRANSNO = ? AND DOCNO = ?"), {t0, d0}), 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = 13 AND TRANSNO = ? AND DOCNO = ?"), {t0 + 1, d0 + 1}), 1);
        // Two rows were written for three accounts, so both counters move on by two. 2% of 1000
        // and of 500 gives the balances 1020 and 510.
        QCOMPARE(e.counter("NEXTTRANSACTIONNO"), t0 + 2);
        QCOMPARE(e.counter("NEXTSALESINVNO"), d0 + 2);
        QCOMPARE(e.balance(11), Money(1020));
        QCOMPARE(e.balance(13), Money(510));
        QCOMPARE(e.balance(12), Money());
    }

    // A failure on the last row (its transaction number already taken by a
    // row of another program) writes nothing and takes no number.
    void failureOnTheLastRowWritesNothing()
    {
        RunEnv e;
        e.account(11, QStringLiteral("ACC1"), 2, "1000");
        e.account(12, QStringLiteral("ACC2"), 2, "500");
        const qint64 t0 = e.counter("NEXTTRANSACTIONNO");
        // The first account takes t0 and the second needs t0 + 1, which this row already holds.
        // The failure thus comes after the first row has been dealt with, when there is something
        // to undo.
        e.db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE) VALUES (?, 1, 12)"), {t0 + 1});
        // The unique index is what turns the taken number into a database error.
        e.db().ddl(QStringLiteral("CREATE UNIQUE INDEX IX_TEST_TRANSNO ON TRANSACTIONS (TRANSNO, TRANSLINENO)"));
        const QString before = e.state();
        // The failure must reach the caller as an AppError rather than as a refusal message in the
        // result.
        QVERIFY_THROWS_EXCEPTION(AppError, e.runInterest(e.interest("2")));
        QCOMPARE(e.state(), before);
        // The index belongs to this test only and is dropped again once the state has been
        // compared.
        e.db().ddl(QStringLiteral("DROP INDEX IX_TEST_TRANSNO"));
    }

    // A second run over the same period or dates asks first; No writes nothing.
    void secondRunAsks()
    {
        RunEnv e;
        e.account(11, QStringLiteral("ACC1"), 2, "1000");
        e.row(11, QStringLiteral("2026-06-05 10 12 1000 0 0"));
        QCOMPARE(e.runInterest(e.interest("2")).rows.size(), 1);
        QCOMPARE(e.runDiscount(discountRun(2, "10")).rows.size(), 1);
        // The first run of each kind asks nothing. The interest row written just before does not
        // count as a discount already given.
        QVERIFY(e.questions.isEmpty());
        const QString before = e.state();
        RunResult again = e.runInterest(e.interest("2"), false);
        // A run declined at the question returns with no message and not completed, which sets it
        // apart from a refusal, which has a message.
        QVERIFY(!again.message && !again.completed);
        again = e.runDiscount(discountRun(2, "10"), false);
        QVERIFY(!again.message);
        QCOMPARE(e.questions, (QStringList{QStringLiteral("Interest was already charged for this period. Charge again?"),
                                           QStringLiteral("Discounts were already given for these dates. Give them again?")}));
        QCOMPARE(e.state(), before);
        // Yes charges again.
        QCOMPARE(e.runInterest(e.interest("2")).rows.size(), 1);
    }
};

}  // namespace tst_periodruns

// The moc file has to be included below because the class with Q_OBJECT is defined in this source
// file, not in a header.
QM_TEST_GUILESS_MAIN(tst_periodruns::TstPeriodRuns)
#include "tst_periodruns.moc"
