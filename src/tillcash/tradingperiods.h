#pragma once
// The trading periods (WORKPLANLOGS): the start of day opens one, between a
// first and a last trading date at most two days apart, while no other period
// is open; the Z reading closes it. The date rules of the start-of-day window
// live here; the window only shows the dates and the boxes.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

// What the cash-up rows closed with a period the start of day replaced carry
// in place of a reading's id (ZREADID, and SHIFTENDID of the shift rows):
// closed, and counted in no reading.
constexpr int kClosedWithoutReading = -1;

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
    // An open period that ended before today and holds nothing the Z reading
    // closes (see replaceable) does not stop the shop: after a question
    // naming its dates, and the operators whose cash-ups it holds, the new
    // period replaces it and those cash-ups are closed with it; answered No,
    // the save is refused as it is while any other period is open.
    enum class SaveResult { Refused, Saved };
    static SaveResult save(DbConnection& db, const StartOfDayDates& d, int authoriserId, const QDate& today);

    // The open period a new one may replace: the only open period, the
    // newest, ended before today, with no document of this branch that the
    // next day end would close (a sale, return, pick-up or account payment
    // numbered after the last day end). Such a period can never be closed:
    // the Z reading finds no document in it, and no till may write one once
    // its last day is over. Nothing refers to a period by its id. Floats and
    // drawer openings belong to no period. The cash-ups made in it (the open
    // day-end rows and counted notes, and the open shift rows of the numbers
    // after the last day end) are named by their operators: the replacement
    // closes them with the period, so that none of them stands in for, or
    // adds to, a cash-up of the new day.
    // `holdWriters`: inside a transaction, first waits for every till still
    // writing a document or a cash-up, and keeps them waiting until the
    // transaction ends, so what it finds stays true.
    struct Replaceable {
        TradingPeriod period;
        QList<int> cashedUp;    // the operators whose cash-ups it holds, by id
        qint64 cashUpPoint = 0;  // the last document the last day end closed
    };
    static std::optional<Replaceable> replaceable(DbConnection& db, const QDate& today, const QString& branchNo,
                                                  bool holdWriters);

    // The Z reading's stamp: the newest period, open or not, takes the
    // reading's id, and ends today unless it starts after today. Nothing
    // without a period.
    static void closeNewest(DbConnection& db, int zReadId, const QDate& today);
};

}  // namespace qm::tillcash
