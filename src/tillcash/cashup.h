#pragma once
// The till cash-up of one operator: the tenders the operator took money in
// since the cash-up point with the amounts already banked, the count by
// denomination, the save (day end or shift) and the verification that stores
// the system totals beside the banked amounts and locks them.

#include "core/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

// The title of the denominations' refusals.
inline const QString kDenominationError = QStringLiteral("Tender Denomination Error");

enum class CashUpMode { DayEnd, Shift };

// One row of the tender grid.
struct CashUpTender {
    int tenderId = 0;
    QString name;
    Rate rate;     // the tender's rate as read: units of the tender per base unit
    Money banked;  // in the tender's currency
    // The banked amount was counted: saved before for the operator, or
    // typed since. One not counted is shown as an empty box, never as 0.00.
    bool counted = false;
};

// The rate as the grid shows and the save stores it: four decimals.
Rate shownRate(Rate rate);
// The base-currency equivalent of an amount of the tender: the amount divided
// by the rate as read, to the cent. A rate of 0 throws "Division by zero".
Money equivalentOf(Money amount, Rate rate);

// One row of the denomination grid.
struct DenominationCount {
    int denominationId = 0;
    QString name;
    Money value;  // face value of one piece
    int count = 0;
    // Counted: stored before for the operator, or typed since. One not
    // counted is shown as an empty box, never as 0.
    bool counted = false;
    Money total() const { return value * count; }
};

// The grids' totals, leaving out one row (the one being edited, whose amount
// counts once it is stored; -1 leaves out none): the tenders' banked amounts
// and their base-currency equivalents, and the counted denominations.
struct BankedTotals {
    Money banked;
    Money rated;
};
BankedTotals bankedTotals(const QList<CashUpTender>& tenders, int leaveOut = -1);
Money countedTotal(const QList<DenominationCount>& counts, int leaveOut = -1);

struct ShiftRange {
    qint64 from = 0;
    qint64 to = 0;
};

class CashUp {
public:
    // The first document of the day's range (the cash-up point + 1); nothing
    // when CONTROLS has no row.
    static std::optional<qint64> firstOfDay(DbConnection& db);
    // The shift's range: after the highest range end any shift cash-up saved,
    // never before the first document of the day; up to the last document
    // numbered (0 without a CONTROLS row).
    static ShiftRange shiftRange(DbConnection& db, qint64 firstOfDay);

    // The tenders the operator used in any document numbered from `first`,
    // by name, with the banked amounts of the operator's open day-end rows
    // (0 in shift mode, whose amounts are keyed afresh).
    static QList<CashUpTender> operatorTenders(DbConnection& db, int operatorId, qint64 first, CashUpMode mode);
    // Whether the operator's open cash-up has been verified.
    static bool isVerified(DbConnection& db, int operatorId);
    // Whether the branch verifies cash-ups (SETUP.ALLOWDAYENDVERIFICATION).
    static bool verificationAllowed(DbConnection& db);
    // The day of the cash-up: the last day of the newest trading period, open
    // or closed; today when there is none.
    static QDate cashUpDay(DbConnection& db, const QDate& today);
    // The operator's user name and full name (empty when there is no user).
    struct OperatorNames {
        QString userName;
        QString fullName;
    };
    static OperatorNames operatorNames(DbConnection& db, int userId);
    // The user of that name (exact, any letter case); nothing when none.
    static std::optional<int> operatorIdOf(DbConnection& db, const QString& userName);

    // The tender's denominations with the pieces counted for the operator at
    // this branch (0 when none). Empty when the tender has no denominations.
    static QList<DenominationCount> denominationCounts(DbConnection& db, int tenderId, int operatorId,
                                                       const QString& branchNo);
    // Stores the counts above 0 as the operator's open rows, in one
    // transaction; a count of 0 or less leaves an earlier count as it was.
    // Counts beyond the counts' limit (core/figures.h) are refused, named,
    // with nothing stored: false.
    struct Stamp {
        QString branchNo;
        int userId = 0;        // who keyed it
        int authoriserId = 0;  // who authorised it (BANKEDBY of the totals)
    };
    static bool storeDenominationCounts(DbConnection& db, int operatorId, const QList<DenominationCount>& rows,
                                        const Stamp& stamp);

    // Saves the banked amounts of the grid in one transaction: day end, the
    // operator's one open row per tender (added when missing); shift, a new
    // set of rows over the shift range. A verified day-end cash-up is not
    // changed. A banked amount beyond the amounts' limit (core/figures.h)
    // is refused, named, with nothing written. Messages as the window shows
    // them.
    enum class SaveResult { NothingToSave, Locked, Saved, BeyondLimit };
    struct SaveInput {
        CashUpMode mode = CashUpMode::DayEnd;
        int operatorId = 0;
        QList<CashUpTender> tenders;
        QDate forDay;
        ShiftRange shift;  // shift mode
    };
    static SaveResult save(DbConnection& db, const SaveInput& in, const Stamp& stamp);

    // Asks whether to go on (No the default when `noByDefault`: the question
    // was declined and nothing typed since), then, in one transaction,
    // stores the operator's system totals of the day's range in the open
    // rows and marks all of them verified by the verifier. The verification
    // report follows (the window's).
    enum class VerifyResult { Cancelled, Verified };
    static VerifyResult verify(DbConnection& db, const QString& operatorUserName, int operatorId, int verifierId,
                               const QString& branchNo, bool noByDefault = false);

    // The verification report: the template in the program folder when there
    // is one, else this built-in one; its parameters.
    static QString verificationReportTemplate();
    static QString verificationReportPath();
};

// A branch number as the cash-up rows store it: a whole number, Null when the
// text is not one.
QVariant branchValue(const QString& branchNo);

// Works out the operator's system total per tender over the day's range and
// stores each in the operator's open day-end row of that tender (a tender the
// operator has not cashed up is dropped), stamped with the verifier. The
// messages of a missing CONTROLS row and of no till records are shown.
enum class ComputeResult { NoControls, NoTransactions, Stored };
ComputeResult ComputeCashUpTotals(DbConnection& db, const QString& operatorUserName, int verifierId, const QString& branchNo);
// Stores one system total; false when the operator has no open row for the tender.
bool SaveTenderTotal(DbConnection& db, int operatorId, int tenderId, Money total, int verifierId);

}  // namespace qm::tillcash
