/*
 * Looks up, numbers, edits and deletes stock locations, and applies those that arrive by branch
 * exchange. Typed numbers pass through numberRefusal before they are converted and used in a
 * query. Edits made here go through save, which checks the input, reports problems in message
 * boxes and opens its own transaction. The exchange methods show no messages and open no
 * transaction, so the caller's transaction decides whether their writes last. Each row carries a
 * change stamp, which overwriteExchanged weighs against the incoming one before it replaces a
 * name.
 */
#include "reference/locations.h"

#include "core/changestamp.h"
#include "core/figures.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/upsert.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "core/textcheck.h"

namespace qm::reference {

QStringList Locations::names(DbConnection& db)
{
    QStringList n;
    QSqlQuery q = db.exec(QStringLiteral("SELECT LOCATIONNAME FROM STOCKLOCATIONS ORDER BY LOCATIONNAME"));
    while (q.next()) n << q.value(0).toString();
    return n;
}

std::optional<QString> Locations::numberRefusal(const QString& numberText)
{
    return wholeNumberRefusal(QStringLiteral("Location ID"), Figure::DocumentNo, numberText);
}

std::optional<QString> Locations::nameOf(DbConnection& db, const QString& numberText)
{
    // A refused number counts as unknown and is answered without a query, so toInt32 only sees
    // text that passed the check.
    if (numberRefusal(numberText)) return std::nullopt;
    const auto row = db.firstRow(QStringLiteral("SELECT LOCATIONNAME FROM STOCKLOCATIONS WHERE LOCATIONID = ?"), {toInt32(numberText)});
    if (!row) return std::nullopt;
    return row->value(0).toString();
}

std::optional<int> Locations::numberOf(DbConnection& db, const QString& name)
{
    // Names may repeat; the ordering makes the lowest number win, so of locations 4 and 9 with the
    // same name the answer is 4.
    const QVariant v = db.scalar(
        QStringLiteral("SELECT LOCATIONID FROM STOCKLOCATIONS WHERE %1 ORDER BY LOCATIONID").arg(db.dialect().textEquals(QStringLiteral("LOCATIONNAME"))),
        {name});
    if (!v.isValid()) return std::nullopt;
    return v.toInt();
}

std::optional<int> Locations::takeNextNumber(DbConnection& db)
{
    Transaction tx(db);
    // The counter lives in the CONTROLS row, so its presence is checked before a number is drawn.
    if (!SettingsRow::controlsExists(db)) return std::nullopt;
    const qint64 n = Counters::takeFree(db, QStringLiteral("NEXTLOCATIONNO"), {{QStringLiteral("STOCKLOCATIONS"), QStringLiteral("LOCATIONID")}});
    tx.commit();
    return int(n);
}

// The checks run in the order name, text, number, and the first failure shows its message and
// returns before a transaction is opened.
Locations::SaveResult Locations::save(DbConnection& db, const QString& numberText, const QString& name, int userId, const QString& loadedNumber)
{
    if (name.isEmpty()) {
        msgBox(QStringLiteral("Enter Location name"), QStringLiteral("Location Error"), MsgIcon::Warning);
        return SaveResult::NoName;
    }
    // The name is cut to the column's 20 characters; control characters are refused.
    if (const QString problem = textProblem(QStringLiteral("Location name"), name, 0); !problem.isEmpty()) {
        msgBox(problem, QStringLiteral("Location Error"), MsgIcon::Warning);
        return SaveResult::BadText;
    }
    if (const auto refused = numberRefusal(numberText)) {
        msgBox(*refused, QStringLiteral("Location Error"), MsgIcon::Warning);
        return SaveResult::BadNumber;
    }
    const int number = toInt32(numberText);
    // "Dispensary Bay Counter Two" is stored as "Dispensary Bay Count".
    const QString stored = name.left(20);
    const QDate today = Clock::today();
    // Decides between rename and add. Loaded 3 and typed 3 renames location 3; loaded 3 and typed
    // 7 adds location 7 and leaves 3 as it was.
    const bool loaded = !loadedNumber.isEmpty() && toInt32(loadedNumber) == number;
    Transaction tx(db);
    // A location made here is marked so: a branch exchange file that brings
    // another location under its number moves it to a new number first.
    // Changed here, now: a copy of an earlier change from another branch
    // does not write over it.
    const ChangeStamp changed = ChangeStamp::madeHere(db);
    const QString insert = QStringLiteral("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME, USERID, TIMETRANS, MADEHERE, OWNKEY, CHANGEDAT, "
                                          "CHANGEDBRANCH) VALUES (?, ?, ?, ?, 1, ?, ?, ?)");
    const QString key = Counters::newRecordKey(db);
    const QVariantList insertBinds{number, stored, userId, today, key, changed.atValue(), changed.branchValue()};
    if (!loaded) {
        // The insert itself reports whether the number is taken, so a location added by another
        // till since the window opened is noticed too.
        if (!insertUnlessTaken(db, insert, insertBinds, QStringLiteral("LOCATIONID"))) {
            // Ends the transaction before the message box, which waits for the operator.
            tx.commit();
            // The holder may have been deleted by now or have a blank name; the message then says
            // "another location".
            const QString holder = nameOf(db, QString::number(number)).value_or(QString()).trimmed();
            msgBox(QStringLiteral("Location %1 is already used by %2: nothing was saved. Press Add for a new number")
                       .arg(number)
                       .arg(holder.isEmpty() ? QStringLiteral("another location") : QLatin1Char('"') + holder + QLatin1Char('"')),
                   QStringLiteral("Location Error"), MsgIcon::Warning);
            return SaveResult::NumberInUse;
        }
    } else if (db.exists(QStringLiteral("SELECT 1 FROM STOCKLOCATIONS WHERE LOCATIONID = ?"), {number})) {
        // MADEHERE and OWNKEY are left out, so a rename does not alter where the location came
        // from or its key.
        db.execute(QStringLiteral("UPDATE STOCKLOCATIONS SET LOCATIONNAME = ?, USERID = ?, TIMETRANS = ?, CHANGEDAT = ?, CHANGEDBRANCH = ? "
                                  "WHERE LOCATIONID = ?"),
                   {stored, userId, today, changed.atValue(), changed.branchValue(), number});
    } else {
        db.execute(insert, insertBinds);  // deleted meanwhile: it comes back
    }
    tx.commit();
    return SaveResult::Saved;
}

// The name is only checked for being filled in; the row to delete is found by number alone.
Locations::DeleteResult Locations::remove(DbConnection& db, const QString& numberText, const QString& name)
{
    if (name.isEmpty()) {
        msgBox(QStringLiteral("Enter Location"), QStringLiteral("Location Error"), MsgIcon::Warning);
        return DeleteResult::NoName;
    }
    if (!askYesNo(QStringLiteral("Are you sure you want to delete this Location"), QStringLiteral("Location")))
        return DeleteResult::Cancelled;
    // The refusal is tested first, so the delete does not run for a number that failed the check.
    // Both cases end in the same "not found" message.
    if (numberRefusal(numberText) ||
        db.execute(QStringLiteral("DELETE FROM STOCKLOCATIONS WHERE LOCATIONID = ?"), {toInt32(numberText)}) == 0) {
        msgBox(QStringLiteral("Location not found"), QStringLiteral("Location"), MsgIcon::Warning);
        return DeleteResult::NotFound;
    }
    return DeleteResult::Deleted;
}

// Sends no change stamp, so both halves work with an empty one, and a change of this branch that
// stands is not reported to the caller.
void Locations::saveExchanged(DbConnection& db, qint32 locationId, const QString& name, const QDate& changed, int userId)
{
    if (!addExchanged(db, locationId, name, changed, userId)) overwriteExchanged(db, locationId, name, changed, userId);
}

// TIMETRANS takes the date of the sender's change, not today's. The insert does not set MADEHERE
// or OWNKEY, unlike the one in save.
bool Locations::addExchanged(DbConnection& db, qint32 locationId, const QString& name, const QDate& changed, int userId, const ChangeStamp& stamp)
{
    return insertUnlessTaken(db,
                             QStringLiteral("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME, USERID, TIMETRANS, CHANGEDAT, CHANGEDBRANCH) "
                                            "VALUES (?, ?, ?, ?, ?, ?)"),
                             {locationId, name, userId, changed, stamp.atValue(), stamp.branchValue()}, QStringLiteral("LOCATIONID"));
}

std::optional<ChangeStamp> Locations::overwriteExchanged(DbConnection& db, qint32 locationId, const QString& name, const QDate& changed, int userId,
                                                         const ChangeStamp& stamp)
{
    // Compared before the update, because the update replaces the row's own stamp. A returned
    // stamp means the row was not touched; an empty result means the overwrite was issued.
    if (const auto stands =
            changeThatStands(ChangeStamp::ofRow(db, QStringLiteral("STOCKLOCATIONS"), QStringLiteral("LOCATIONID"), locationId), stamp, changed))
        return stands;
    db.execute(QStringLiteral("UPDATE STOCKLOCATIONS SET LOCATIONNAME = ?, USERID = ?, TIMETRANS = ?, CHANGEDAT = ?, CHANGEDBRANCH = ? "
                              "WHERE LOCATIONID = ?"),
               {name, userId, changed, stamp.atValue(), stamp.branchValue(), locationId});
    return std::nullopt;
}

// Only the key changes; name, stamps and MADEHERE move along with the row. If no location has the
// number `from`, nothing happens and nothing is reported.
void Locations::renumber(DbConnection& db, qint32 from, qint32 to)
{
    db.execute(QStringLiteral("UPDATE STOCKLOCATIONS SET LOCATIONID = ? WHERE LOCATIONID = ?"), {to, from});
}

// Clears the mark that save sets on a location added here; the name and the change stamp stay as
// they are.
void Locations::markReceived(DbConnection& db, qint32 locationId)
{
    db.execute(QStringLiteral("UPDATE STOCKLOCATIONS SET MADEHERE = 0 WHERE LOCATIONID = ?"), {locationId});
}

}  // namespace qm::reference
