#pragma once
// The trading charts (frmCharts): a year's sales by month, all of them, the
// cash sales and the account sales, and the year's split between cash and
// account sales. Sales are the lines of sale and sales-return types, each
// counting its amount charged less its amount credited; the cash and
// account figures are divided by the line's exchange rate, the all-sales
// figures are not. Each chart reads the year once, grouped by month.

#include "core/money.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reports {

enum class SalesChart { All, Cash, Account, Contribution };

// The list's entries, in order: "All Sales", "Cash Sales", "Account Sales",
// "Sales Contribution".
QStringList salesChartNames();
std::optional<SalesChart> salesChartNamed(const QString& name);

// The row labels of the monthly charts: "Jan", "Feb", "March", ...
const QStringList& chartMonthLabels();

// The year box's check as the focus leaves it: the warning to show
// ("Year is a numeric field", "Invalid Year"; title "Sales chart"), or none.
std::optional<QString> yearBoxWarning(const QString& text);
// The year the box names: a whole number from 1900 to 9999; other text
// (though it passed the check) is "13 Type mismatch", before anything is read.
int chartYear(const QString& text);

// The divisor of a largest month total: 10 to the number of digits of the
// total rounded to a whole number (halves to even) less one.
qint64 chartDivisor(const Money& largestMonth);
// "Note: Amounts are in 'Units'", "'Tens'", "'Hundrends'", ... up to
// "'Trillions'", which also serves every larger divisor.
QString chartScaleNote(qint64 divisor);

// The month totals of a monthly chart (All, Cash or Account), January
// first. A line rate of 0 is "11 Division by zero"; an empty rate "94
// Invalid use of Null".
std::array<Money, 12> monthlySales(DbConnection& db, SalesChart chart, int year);

// A monthly chart as it is drawn: each month's total over the divisor
// (months at or below 0 never raise the largest month, so a year of returns
// shows them unscaled), the title and the footnote.
struct MonthlyChart {
    QString title;  // "Sales for 2013", "Cash Sales for 2013", "Account Sales for 2013"
    std::array<double, 12> values{};
    qint64 divisor = 1;
    QString footnote;
};
MonthlyChart monthlyChart(SalesChart chart, const QString& yearText, const std::array<Money, 12>& months);

// The year's cash and account totals, and the chart of their fractions of
// the year's total (0.75 for three quarters). A year whose total is 0 while
// a part is not is "11 Division by zero".
struct SalesSplit {
    Money cash;
    Money account;
};
SalesSplit salesSplit(DbConnection& db, int year);
struct ContributionChart {
    QString title;  // "Sales Contributions for 2013"
    double cash = 0;
    double account = 0;
};
ContributionChart contributionChart(const QString& yearText, const SalesSplit& split);

}  // namespace qm::reports
