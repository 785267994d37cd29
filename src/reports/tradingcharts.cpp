/*
 * Turns a year's sale and sales-return lines into chart data. monthlySales reads twelve month
 * totals, which monthlyChart scales by one power of ten and labels; salesSplit reads the cash and
 * account totals, which contributionChart turns into fractions. Both queries share the same year
 * range and feed groupAmount, so both must return rate, charged and credited sums side by side.
 * The two chart builders work only on the figures handed to them and read no database.
 */
#include "reports/tradingcharts.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/valueconv.h"

#include <QSqlQuery>

namespace qm::reports {

namespace {

// The year's sale and sales-return lines; the range serves the day index.
const char* const kYearLines =
    " FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON T.TRANTYPE = Y.TRANTYPE "
    "WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? AND Y.CATEGORYID <= 2";

Money sumOf(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

// One group's amount: charged less credited, over its rate where asked.
Money groupAmount(const QSqlQuery& q, int first, bool divideByRate)
{
    // `first` is the rate's column, with the charged and credited sums right after it. Dividing
    // sums instead of single lines works because a group that is divided holds one rate: 150
    // charged less 30 credited at rate 2 gives 60.
    const Money amount = sumOf(q.value(first + 1)) - sumOf(q.value(first + 2));
    if (!divideByRate) return amount;
    const QVariant rate = q.value(first);
    // A null or zero rate ends the whole read, even when the group's amount is 0.
    if (rate.isNull()) throw AppError::invalidUseOfNull();
    const Rate r = Rate::fromVariant(rate);
    if (r.isZero()) throw AppError::divisionByZero();
    return amount.div(r);
}

// The upper bound is 1 January of the next year and is itself excluded, so a line timed late on 31
// December still counts.
QVariantList yearBinds(int year) { return {QDate(year, 1, 1), QDate(year + 1, 1, 1)}; }

}  // namespace

QStringList salesChartNames()
{
    return {QStringLiteral("All Sales"), QStringLiteral("Cash Sales"), QStringLiteral("Account Sales"), QStringLiteral("Sales Contribution")};
}

// The position in the name list is cast straight to the enum, so both must keep the same order:
// "Account Sales" is at 2, which is SalesChart::Account.
std::optional<SalesChart> salesChartNamed(const QString& name)
{
    const int i = int(salesChartNames().indexOf(name));
    if (i < 0) return std::nullopt;
    return SalesChart(i);
}

const QStringList& chartMonthLabels()
{
    static const QStringList labels{QStringLiteral("Jan"),  QStringLiteral("Feb"),  QStringLiteral("March"), QStringLiteral("April"),
                                    QStringLiteral("May"),  QStringLiteral("June"), QStringLiteral("July"),  QStringLiteral("Aug"),
                                    QStringLiteral("Sept"), QStringLiteral("Oct"),  QStringLiteral("Nov"),   QStringLiteral("Dec")};
    return labels;
}

std::optional<QString> yearBoxWarning(const QString& text)
{
    if (!isNumeric(text)) return QStringLiteral("Year is a numeric field");
    // Only a minimum length is tested, so "12345" gets no warning here and is refused later by
    // chartYear.
    if (text.trimmed().size() < 4) return QStringLiteral("Invalid Year");
    return std::nullopt;
}

int chartYear(const QString& text)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    if (!ok || year < 1900 || year > 9999) throw AppError::typeMismatch();
    return year;
}

qint64 chartDivisor(const Money& largestMonth)
{
    // Rounding comes before the digits are counted: 999.50 becomes 1000, has four digits and gives
    // 1000, where cutting it off would give 100. A total of 0 has one digit and gives 1, so the
    // divisor is never 0.
    const qint64 whole = largestMonth.rounded(0, Rounding::HalfEven).units() / Money::factor;
    const int digits = int(QString::number(whole < 0 ? -whole : whole).size());
    qint64 divisor = 1;
    for (int i = 1; i < digits; ++i) divisor *= 10;
    return divisor;
}

QString chartScaleNote(qint64 divisor)
{
    static const char* const names[] = {"Units",    "Tens",         "Hundrends",         "Thousands",    "Ten Thousands",
                                        "Hundred Thousands", "Millions", "Ten Millions", "Hundred Millions", "Billions",
                                        "Ten Billions", "Hundred Billions", "Trillions"};
    int power = 0;
    // Counts how often ten goes into the divisor: 10000 gives 4, "Ten Thousands". The limit of 12
    // keeps the index on the last name.
    for (qint64 d = divisor; d >= 10 && power < 12; d /= 10) ++power;
    return QStringLiteral("Note: Amounts are in '") + QLatin1String(names[power]) + QLatin1Char('\'');
}

std::array<Money, 12> monthlySales(DbConnection& db, SalesChart chart, int year)
{
    QString condition;
    if (chart == SalesChart::Cash) condition = QStringLiteral(" AND T.ACCOUNTID = 0");
    else if (chart == SalesChart::Account) condition = QStringLiteral(" AND T.ACCOUNTID <> 0");
    // Grouped by day (in the day index's order) and, where the amounts are
    // divided by it, by rate: a few hundred groups, added up by month here.
    const bool byRate = chart != SalesChart::All;
    // For all sales a NULL fills the rate's column, so the sums stay in columns 2 and 3 and
    // groupAmount can be called alike for every chart.
    const QString sql = QStringLiteral("SELECT T.TIMETRANS, %1, SUM(T.LINETOTAL), SUM(T.ACC_PAYMENT)")
                            .arg(byRate ? QStringLiteral("T.FOREXEXCHANGERATE") : QStringLiteral("NULL"))
                        + QLatin1String(kYearLines) + condition
                        + (byRate ? QStringLiteral(" GROUP BY T.TIMETRANS, T.FOREXEXCHANGERATE") : QStringLiteral(" GROUP BY T.TIMETRANS"));
    std::array<Money, 12> months{};
    QSqlQuery q = db.exec(sql, yearBinds(year));
    while (q.next()) {
        const int m = dayOf(q.value(0)).month();
        // An invalid QDate has month 0, which would index before the array.
        if (m < 1 || m > 12) continue;
        months[size_t(m - 1)] += groupAmount(q, 1, byRate);
    }
    return months;
}

MonthlyChart monthlyChart(SalesChart chart, const QString& yearText, const std::array<Money, 12>& months)
{
    MonthlyChart c;
    c.title = (chart == SalesChart::Cash      ? QStringLiteral("Cash Sales for ")
               : chart == SalesChart::Account ? QStringLiteral("Account Sales for ")
                                              : QStringLiteral("Sales for "))
              + yearText;
    Money largest;
    for (const Money& m : months)
        if (m > largest) largest = m;
    c.divisor = chartDivisor(largest);
    // One divisor serves all twelve months, so the bars stay comparable: with a largest month of
    // 45678.50 it is 10000 and that month is drawn as 4.56785.
    for (size_t i = 0; i < months.size(); ++i) c.values[i] = months[i].toDouble() / double(c.divisor);
    c.footnote = chartScaleNote(c.divisor);
    return c;
}

SalesSplit salesSplit(DbConnection& db, int year)
{
    // The CASE gives 0 for cash and 1 for the rest, and is repeated in GROUP BY so that a group
    // never mixes the two. Each rate has its own group because the division happens per group.
    const QString sql = QStringLiteral("SELECT CASE WHEN T.ACCOUNTID = 0 THEN 0 ELSE 1 END, T.FOREXEXCHANGERATE, SUM(T.LINETOTAL), "
                                       "SUM(T.ACC_PAYMENT)")
                        + QLatin1String(kYearLines)
                        + QStringLiteral(" GROUP BY CASE WHEN T.ACCOUNTID = 0 THEN 0 ELSE 1 END, T.FOREXEXCHANGERATE");
    SalesSplit s;
    QSqlQuery q = db.exec(sql, yearBinds(year));
    while (q.next()) {
        const Money amount = groupAmount(q, 1, true);
        (q.value(0).toInt() == 0 ? s.cash : s.account) += amount;
    }
    return s;
}

ContributionChart contributionChart(const QString& yearText, const SalesSplit& split)
{
    ContributionChart c;
    c.title = QStringLiteral("Sales Contributions for ") + yearText;
    const Money year = split.cash + split.account;
    const auto fraction = [&](const Money& part) {
        // Tested before the year's total, so a year without sales gives 0 and 0 instead of an
        // error. Cash of 50 against account sales of -50 does reach the division by zero.
        if (part.isZero()) return 0.0;
        if (year.isZero()) throw AppError::divisionByZero();
        return part.toDouble() / year.toDouble();
    };
    c.cash = fraction(split.cash);
    c.account = fraction(split.account);
    return c;
}

}  // namespace qm::reports
