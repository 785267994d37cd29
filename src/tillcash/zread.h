#pragma once
// The Z reading (day end) and the shift end: the save that closes a trading
// period of the branch. It moves the cash-up point in CONTROLS, stores every
// operator's system totals beside the counted ones, writes the history row,
// closes the open cash-up rows (and, at the day end, the trading period) and
// charges the day's medical-aid script parts to the societies' accounts. The
// whole save is one transaction: a refusal or a failure anywhere leaves the
// database as it was.

#include "core/money.h"
#include "pharmacy/medaidworklist.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

enum class ZReadMode { DayEnd, ShiftEnd };

// Who saves, where, and under whose authority.
struct ZReadStamp {
    QString branchNo;      // the local branch
    int userId = 0;        // the operator who saves
    int authoriserId = 0;  // the supervisor who authorised the window's opening; 0 when none was asked
};

// The first document a period closes: the day end's, the one after the last
// Z reading (`dayPoint`); the shift end's, the one after the later of the
// last shift end (`shiftPoint`) and the last Z reading, so a shift never
// reaches back into a day the Z reading has closed.
qint64 periodStart(ZReadMode mode, qint64 dayPoint, qint64 shiftPoint);

// Whether a document the Z reading closes (a sale, a return, a pick-up or an
// account payment, paid in a money tender) is numbered from `from` to `to`;
// of one branch, or of any when `branchNo` is empty.
bool anyTillDocuments(DbConnection& db, qint64 from, qint64 to, const QString& branchNo = {});

// The transaction type of the medical-aid sales (MODULE 'MedAidSales'); 0 when
// there is none.
int medAidSalesTranType(DbConnection& db);

// The operators with till documents of this branch (`branchNo`, and those
// written without a branch) numbered from `transFrom` to `transTo` (the
// period's) who have no open day-end cash-up row at this branch, by id. A
// branch's documents taken in here are that branch's to cash up.
QList<int> operatorsNotCashedUp(DbConnection& db, qint64 transFrom, qint64 transTo, const QString& branchNo);
// The full names of these users, by id (a user id with no row is missing).
QHash<int, QString> operatorNames(DbConnection& db, const QList<int>& userIds);
// The refusal's text: the heading, a blank line and one full name a line (an
// id without a user adds nothing).
QString notCashedUpText(DbConnection& db, const QList<int>& userIds);
// True when every operator has cashed up; otherwise shows who has not and
// returns false. An error shows the standard box and returns false too: the
// check never lets a save through that it could not make.
bool CheckOperatorsCashedUp(DbConnection& db, qint64 transFrom, qint64 transTo, const QString& branchNo);

// Turns the shift cash-ups since `transFrom` (every branch, whether their
// shift end was saved or not) into open day-end rows of this branch, one per
// operator and tender that has none yet; an existing open day-end row is
// left as it is. Those closed with a period the start of day replaced are of
// no day.
void CopyShiftTotalsToDayEnd(DbConnection& db, qint64 transFrom, const ZReadStamp& stamp);

// Works out the system total of every operator ("ALL") or of one (a user
// name) and tender over this branch's documents from `transFrom` to
// `transTo`, by the cash-up's row rules, and stores each in the open row of
// the mode. Returns how many totals were stored (0: no till records).
int ComputeZReadTotals(DbConnection& db, ZReadMode mode, const QString& operatorText, qint64 transFrom, qint64 transTo,
                       const ZReadStamp& stamp);
// Stores one system total in the operator's open row of the tender, adding
// the row when there is none. Several open shift rows: the earliest shift's.
void SaveTenderTotal(DbConnection& db, ZReadMode mode, int operatorId, int tenderId, Money total, const ZReadStamp& stamp);

// Writes the history row of the mode (its id the highest + 1) and stamps it
// on the open cash-up rows of the mode; the day end also on the newest
// trading period. Returns the new id.
int CloseZRead(DbConnection& db, ZReadMode mode, qint64 transFrom, qint64 transTo, const ZReadStamp& stamp);

// The medical-aid posting of the day end.
struct MedAidPosting {
    int medAidTranType = 0;
    ZReadStamp stamp;
    std::function<void(int percent)> progress;  // share of the work list handled
};
struct PostingResult {
    int documents = 0;
    int lines = 0;
    // Scripts left due, by number: those with a line on a debtor account
    // whose record is gone, and those the charge would date in a closed
    // debtors period.
    QList<int> goneAccountScripts;
    QList<int> closedPeriodScripts;
};
// Whether the day end charges the medical aids' parts: SETUP.AUTOPROCESSMEDAIDSALES
// on and a medical-aid sales type known.
bool medAidPostingRuns(DbConnection& db, int medAidTranType);
// With the posting on, posts the work list: every consecutive run of one
// script's lines with a debtor account (1 or more) becomes one document of
// the medical-aid type under its own numbers, with one tender row, and the
// script's lines are marked charged. Each line carries its medicine's VAT
// code and its price without that VAT. Lines without an account are skipped;
// a script none of whose lines is posted takes no numbers and stays due.
// Nothing is charged to an account whose record is gone, nor dated in a
// closed debtors period: a script with such a line stays due, whole, and is
// listed in the result (the day end names it once it has saved).
// What a document charges is a sale on the account, as the till's sale of
// the medical aid's part is: each line's part to the cent, each account's
// kept balance rising by its lines (a missing balance row made), and when
// the type has a journal setup the document posts its journal through it
// (the part without VAT, the VAT, the share of the cost) and the debit on
// the account's own ledger account, on the document's day. A line is dated
// on its script's day, or on the day of the charge when the script's day is
// on or before the last ageing day (the balance windows walk only the rows
// after it); a document's journals take its first line's day.
// Inside the caller's transaction; the day end has taken the societies'
// balance rows and the scripts' lines before its CONTROLS row, and hands
// only the lines of those scripts to postMedAidWorkList.
PostingResult PostMedicalAidScripts(DbConnection& db, const MedAidPosting& posting);
PostingResult postMedAidWorkList(DbConnection& db, const QList<pharmacy::MedAidScriptLine>& list, const MedAidPosting& posting);
// Marks every line of the script charged: POS_MEDAIDPAID = SELLINGPRICE - SHORTFALL.
void SetScriptMedAidPaid(DbConnection& db, int scriptNo);

class ZRead {
public:
    enum class SaveResult {
        Cancelled,    // the question was not answered Yes
        NoControls,   // no CONTROLS row
        PointMoved,   // another workstation saved first
        NoDocuments,  // nothing to close
        NotCashedUp,  // an operator has not cashed up
        Failed,       // an error: the standard box was shown
        Saved,
    };
    struct SaveInput {
        ZReadMode mode = ZReadMode::DayEnd;
        ZReadStamp stamp;
        int medAidTranType = 0;
        std::function<void(int percent)> progress;
        // Called once the system totals are worked out, inside the save.
        std::function<void()> totalsComputed;
        // The question was declined and nothing typed since: No its default.
        bool noByDefault = false;
    };
    // Asks, then saves in one transaction, and shows the outcome's messages
    // (each after the transaction has ended). Every refusal and failure
    // leaves the database unchanged.
    static SaveResult save(DbConnection& db, const SaveInput& in);
};

}  // namespace qm::tillcash
