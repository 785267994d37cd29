#pragma once
// The records a branch makes itself (products, suppliers, departments, stock
// locations, debtor accounts) on their way to the central branch, and the
// codes the central branch gives them on the way back (an account's code is
// its id).
//
// A branch's document lines name its own records by the codes it gave them,
// and the central branch hands the same codes to records of its own. So a
// branch's file carries every record it made that the central branch has
// not yet given a code (type 11: the record's own type, its key, then the
// fields of a line of that type, as of the moment the file's document lines
// were read). The central branch takes each in once under a code of its own
// (as Add would give one), keeps which (BRANCHRECORDS), and reads the
// file's document lines with the branch's codes of those records turned
// into its own. Its files to that branch say which code each record got
// (type 12: the record's type, its key, the code) until a file of the
// branch no longer carries the record; the branch then moves its record to
// that code, whole, and from then on it is one of the central branch's
// records there (which the central branch's files also bring to every other
// branch). Versions that know types 0 to 10 only pass both types over.

#include "exchange/branchexchange.h"

namespace qm::exchange {

struct NumberedLine {
    int number = 0;  // the line's number in its file
    QString text;
};

// Type 11, at a branch other than the central one, in every file it writes:
// the records made here (by this branch, under a key of this branch) still
// marked as made here, departments and locations first, then suppliers,
// debtor accounts (each after its number's line), products and the
// products' stock lines.
void exportOwnRecordLines(DbConnection& db, const ExportFile& f, LineSink& out);

// Type 12, at the central branch, in its file to each branch: the code it
// gave each record of that branch that the branch's last file still carried.
void exportCodeGivenLines(DbConnection& db, const ExportFile& f, LineSink& out);

// At the central branch, before the lines of a file from `source` are
// applied: each record of that branch the file carries (its type 11 lines)
// is found among those taken in before, or taken in now under a new code
// (its references to the branch's other records the file carries turned
// into their codes here, dated `today` so that the next file to every branch
// carries it); one found that the branch changed since it was last taken in
// (it is still the branch's own there) is written over the record here the
// same way. Two workstations taking the same record in at once take it in
// once. `notes.branchCodes` then says what each of the branch's codes is
// here, and `notes.taken` names the records new or changed here. A record
// the branch no longer carries has taken its code: the code is not sent
// again. A file older than one of the branch taken in already
// (`notes.late`) takes in only the records new here: of the others it reads
// their codes, and it leaves which records the branch still carries as the
// later file said.
// `failing` is set to the number of the line in hand. Inside the import's
// transaction.
void takeInBranchRecords(DbConnection& db, const QList<NumberedLine>& lines, int source, int userId, const QDate& today, ImportNotes& notes,
                         int& failing);

// At a branch, before the lines of a file from the central branch are
// applied: each record made here that the file gives a code (its type 12
// lines) moves to it (OwnRecords::takeCentralCode); the moves are named in
// `notes.moved`. Inside the import's transaction.
void takeCodesGiven(DbConnection& db, const QList<NumberedLine>& lines, ImportNotes& notes, int& failing);

// The record kind a line of type 12 names and the code given: for the
// counters' moves. Throws when the line does not read.
std::pair<catalogue::OwnRecordKind, qint32> recordOfCodeGiven(const QString& line);

// Process File's words for a record made here that moved: aside, its code
// now the central branch's record's (named `by`; an account's is read
// here); or to the code the central branch gave it. An account is named by
// its number and name, and its ids.
QString movedAsideNote(DbConnection& db, const catalogue::MovedRecord& moved, const QString& by);
QString movedToGivenCodeNote(DbConnection& db, catalogue::OwnRecordKind kind, qint32 from, qint32 code, const QString& name);

}  // namespace qm::exchange
