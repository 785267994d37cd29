#pragma once
// Stock exits confirmed by a second person. A stock exit (a purchase return,
// a despatch to another branch, a write-off) saved while the branch asks for
// it waits: its rows carry both marks 0 (CONFIRMEDBY, DISCONFIRMEDBY) and
// its type is of an exit category (4, 9, 10 or 12) but no cycle count. The
// saves take their marks from exitMarksAtSave; the list reads the same rule.
//
// Confirming one is one transaction: the rows marked (only while both marks
// are still 0, so a second workstation that comes later changes nothing),
// then the stock taken off its lines; the document prints once committed.
// Dis-confirming one marks the rows and, in the same transaction, gives
// back what its save took off a supplier's balance (a purchase return's
// value, no longer counted on its rows by any listing or rebuild) and
// reverses the journal its save posted; no stock moves.

#include "core/messages.h"
#include "core/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// ---- The waiting rule ----------------------------------------------------

// The marks an exit's rows are saved with: both 0 when it waits for a
// second person, else the saving operator as confirmer (its stock left at
// the save, so it must never be listed).
struct ExitMarks {
    int confirmedBy = 0;
    int disconfirmedBy = 0;
};
ExitMarks exitMarksAtSave(bool waits, int operatorId);

// Whether rows of a type of this category and module with these marks wait.
// NULL marks (rows no exit save wrote, such as lines from a branch) never do.
bool isWaitingExit(int categoryId, const QString& module, std::optional<int> confirmedBy, std::optional<int> disconfirmedBy);
// The same as SQL over TRANSACTIONS aliased `t` joined to its TRANTYPE
// aliased `tt` (the exit types read first, so the marks' index is used).
QString waitingExitCondition(const QString& t = QStringLiteral("T"), const QString& tt = QStringLiteral("TT"));

// ---- The list ------------------------------------------------------------

struct WaitingExit {
    qint64 transNo = 0;
    Money totalCost;     // the lines' costs, each rounded to two decimals (halves away from zero)
    Money sellingPrice;  // sum of SELLINGPRICE
    QString doneBy;      // the capturer's FULLNAME
    QString authorisedBy;  // the authoriser's FULLNAME; empty for 0 or no user
    QDate date;
    QString docType;     // TRANTYPE.DESCRIPTION
};
// The waiting documents, newest first; a document whose lines differ in
// capturer, authoriser, day or type shows once for each. A document whose
// capturer is no user is not listed.
QList<WaitingExit> WaitingExits(DbConnection& db);

struct WaitingExitLine {
    qint64 transNo = 0;
    QString productName;
    Quantity packSize;
    Quantity quantity;
    Money unitCost;
    Money totalCost;  // quantity ÷ pack size × unit cost, two decimals, halves away from zero
};
// A document's lines (zero-quantity ones too; a line whose product is gone is not shown).
QList<WaitingExitLine> waitingExitLines(DbConnection& db, qint64 transNo);

// ---- Confirm and dis-confirm --------------------------------------------

struct ExitRefusal {
    QString text;
    QString title;
    bool reload = false;  // the list is out of date: load it again
    MsgIcon icon = MsgIcon::Warning;
    void show() const;
    bool operator==(const ExitRefusal&) const = default;
};

struct ExitDecision {
    qint64 transNo = 0;
    int authoriser = 0;      // who the authorisation dialog named
    int operatorId = 0;      // the logged-in operator
    bool authoriseElsewhere = false;  // SETUP.AUTHORIZEDSTELSEWHERE: the operator may not authorise
    QDate today;
};

struct ConfirmedExit {
    qint64 transNo = 0;
    int tranType = 0;      // of the first line with a quantity, by product code; 0 when none
    int otherBranch = 0;   // its IBT_BRANCH
    int linesMoved = 0;    // stock lines moved
};
// Refused, with nothing changed: no document ("No stock exit selected"), the
// capturer or (with authoriseElsewhere) the operator as authoriser, a
// document already confirmed or dis-confirmed.
std::variant<ConfirmedExit, ExitRefusal> ConfirmStockExit(DbConnection& db, const ExitDecision& d);

struct DisConfirmedExit {
    qint64 transNo = 0;
    qint64 journalId = 0;  // the reversal's; 0 when the save posted nothing
};
// Refused as a confirmation is, and, with nothing changed, a purchase
// return dated in a closed creditors period (reference/closedperiod.h, the
// creditors' words, stop icon): its amount is in the opening balance the
// year-end carried forward, which giving it back now would not reach.
// Asked holding the document's rows and its suppliers' balance rows.
std::variant<DisConfirmedExit, ExitRefusal> DisConfirmStockExit(DbConnection& db, const ExitDecision& d);

}  // namespace qm::stock
