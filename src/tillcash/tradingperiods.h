#pragma once
// The trading periods (WORKPLANLOGS): the start of day opens one, between a
// first and a last trading date at most two days apart, while no other period
// is open; the Z reading closes it. The date rules of the start-of-day window
// live here; the window only shows the dates and the boxes.

#include <QDate>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

struct TradingPeriod {
    int id = 0;
    QDate from;
    QDate to;
    int zReadId = 0;
};

// The dates the start-of-day window works on.
struct StartOfDayDates {
    QDate prevFrom;
    QDate prevTo;  // every rule compares against this date
    QDate from;    // the new period's first trading date
    QDate to;      // and its last
};

class TradingPeriods {
public:
    // The newest period, open or closed; nothing when there is none.
    static std::optional<TradingPeriod> newest(DbConnection& db);
    // The opening dates: the newest period (yesterday twice without one), and
    // today twice for the new period.
    static StartOfDayDates opening(DbConnection& db, const QDate& today);

    // The start-day rule: a new period may start on the previous period's
    // last day only when that day is today and no period starts later.
    static bool checkStartDay(DbConnection& db, const StartOfDayDates& d, const QDate& today);

    // Leaving the first-date box: corrects the dates (first case that
    // applies), showing its message where it has one. Refuses nothing.
    static StartOfDayDates leaveFrom(DbConnection& db, StartOfDayDates d, const QDate& today);
    // A key in the last-date box: an end before the start becomes the start.
    static StartOfDayDates keyInTo(StartOfDayDates d);

    // Checks the new period and opens it, stamped with the authoriser. A
    // refusal shows its message and writes nothing. The check that no period
    // is open and the insert are one transaction holding the table against
    // other writers, so two workstations can never open two periods.
    enum class SaveResult { Refused, Saved };
    static SaveResult save(DbConnection& db, const StartOfDayDates& d, int authoriserId, const QDate& today);

    // The Z reading's stamp: the newest period, open or not, takes the
    // reading's id, and ends today unless it starts after today. Nothing
    // without a period.
    static void closeNewest(DbConnection& db, int zReadId, const QDate& today);
};

}  // namespace qm::tillcash
