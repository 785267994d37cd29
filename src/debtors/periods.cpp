/*
 * Works out the one-month period that ends on a given day and chains five of them backwards for
 * ageing. The two public start-date functions share one guarded calculation, which shows an error
 * and falls back to the zero date; the five-row builder calls the calculation directly, so that it
 * can stop at the first failure instead. Dates pass from row to row as text, so the format the
 * builder writes must stay one that the reader here accepts.
 */
#include "debtors/periods.h"

#include "core/apperror.h"
#include "core/messages.h"

#include <QLocale>

namespace qm::debtors {

QDate zeroDate() { return QDate(1899, 12, 30); }

namespace {

QDate periodStart(const QDate& d)
{
    if (!d.isValid() || !d.addDays(1).isValid() || d.addDays(1) == d)
        throw AppError(6, QStringLiteral("Overflow"));
    const QDate next = d.addDays(1);
    if (next.month() != d.month()) return QDate(d.year(), d.month(), 1);
    const int n = next.day();
    const int year = d.month() == 1 ? d.year() - 1 : d.year();
    const int month = d.month() == 1 ? 12 : d.month() - 1;
    const int last = QDate(year, month, 1).daysInMonth();
    // The clamp matters after a long month: 30/03/2023 has next day 31, February has 28 days, so
    // the period starts on 28/02/2023. Without it the date would be invalid. 15/06/2024 simply
    // gives 16/05/2024.
    return QDate(year, month, std::min(n, last));
}

QDate guarded(const QDate& day)
{
    try {
        return periodStart(day);
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return zeroDate();
    }
}

}  // namespace

QDate GetPeriodStartDate(const QDate& day) { return guarded(day); }
QDate CalcPeriodStartDate(const QDate& day) { return guarded(day); }

QDate readDateText(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "dd-MMM-yyyy", "d-MMM-yyyy", "yyyy-MM-dd"}) {
        const QDate d = QLocale::c().toDate(t, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    // Month names in capitals ("31-DEC-2023").
    if (t.size() >= 9 && t.count(QLatin1Char('-')) == 2) {
        QStringList parts = t.split(QLatin1Char('-'));
        if (parts[1].size() == 3) {
            parts[1] = parts[1].left(1).toUpper() + parts[1].mid(1).toLower();
            const QDate d = QLocale::c().toDate(parts.join(QLatin1Char('-')), QStringLiteral("d-MMM-yyyy"));
            if (d.isValid()) return d;
        }
    }
    return {};
}

QString sqlDateText(const QDate& d) { return QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy")); }

void BuildAgeingPeriods(const QString& dateText, AgeingPeriods& table)
{
    QString current = dateText;
    for (int r = 0; r < 5; ++r) {
        const QDate end = readDateText(current);
        // A failure leaves the rows already filled as they are and the later ones untouched.
        if (!end.isValid()) {
            showStandardErrorTwoBlanks(AppError::typeMismatch());
            return;
        }
        QDate start;
        try {
            start = periodStart(end);
        } catch (const AppError& e) {
            showStandardErrorTwoBlanks(e);
            return;
        }
        table[r][1] = current;
        table[r][0] = start.toString(QStringLiteral("dd/MM/yyyy"));
        // The day before this start ends the next older row, so the periods neither overlap nor
        // leave gaps: 30/06/2024 gives 01/06/2024, and the next row ends on 31/05/2024.
        current = start.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    }
}

}  // namespace qm::debtors
