#pragma once
// Where and when a record the branches share (a debtor account, a supplier)
// was last changed: the branch that changed it and the moment, to the
// second. A change made here stamps the record with this branch and the
// clock; a record taken in from another branch keeps the stamp it came with,
// so a copy travelling back is known for the copy it is. A line from another
// branch is applied only when its change is later than the one the record
// here carries: an older copy never undoes a later change.

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <optional>

namespace qm {

class DbConnection;

struct ChangeStamp {
    int branch = 0;
    QDateTime at;  // invalid: not known (a record last changed before
                   // records were stamped, or a line of an earlier version)
    bool known() const { return at.isValid(); }
    bool operator==(const ChangeStamp& o) const { return branch == o.branch && at == o.at; }

    // The stamp of a change made here now.
    static ChangeStamp madeHere(DbConnection& db);
    // A stamp read back from its two columns (the time, the branch), or
    // from the row of `table` whose `keyColumn` is `key` (not known without
    // one).
    static ChangeStamp fromColumns(const QVariant& at, const QVariant& branch);
    static ChangeStamp ofRow(DbConnection& db, const QString& table, const QString& keyColumn, const QVariant& key);
    // The time's column value (Null when not known) and the branch's.
    QVariant atValue() const;
    QVariant branchValue() const;
};

// Whether a line from another branch is written over the record here: the
// change here that stands when the record here was changed later (it stays,
// and is named), nothing when the line is written (a later change than the
// one here, none known here, or the very change the record here carries,
// written again as it stands: a writer that stamps nothing may have changed
// either copy). `arriving` is the line's stamp; a line of an earlier
// version carries none, only the day of the change (`arrivingDay`): it is
// older than a change the record here carries of that day or after it.
std::optional<ChangeStamp> changeThatStands(const ChangeStamp& here, const ChangeStamp& arriving, const QDate& arrivingDay);

// Whether `table` keeps its records' stamps (CHANGEDAT, CHANGEDBRANCH): a
// database without the owner's step that adds them has none. The two
// columns as a select list reads them (", CHANGEDAT, CHANGEDBRANCH"), or
// two Nulls in their place.
bool keepsChangeStamps(DbConnection& db, const QString& table);
QString changeStampColumns(DbConnection& db, const QString& table);

// This installation's branch (BRANCHES.LOCAL set); 0 without one.
int localBranchNo(DbConnection& db);

}  // namespace qm
