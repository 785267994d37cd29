#pragma once
// Stock locations (STOCKLOCATIONS): the shelf bins of the shop, numbered from
// the CONTROLS counter and found by name.

#include "core/changestamp.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reference {

class Locations {
public:
    // The stock location a database is delivered with: number 1, the bin a
    // product is filed under when its chosen name matches none, and the
    // workstation's location when Tillno.ini names none.
    static inline const QString kDeliveredName = QStringLiteral("Main Location");

    static QStringList names(DbConnection& db);
    // Why a typed location number is none: "Location ID must be a whole
    // number" or "... must not be above 999,999,999" (a scan); nothing for
    // one a location can carry.
    static std::optional<QString> numberRefusal(const QString& numberText);
    // The name of the location with that number; nothing when there is none
    // or the number is refused.
    static std::optional<QString> nameOf(DbConnection& db, const QString& numberText);
    // The number of the first location of that name (any letter case; the
    // typed name is a value, never a pattern); nothing when none has it.
    static std::optional<int> numberOf(DbConnection& db, const QString& name);
    // Takes the next location number no location holds (one a branch
    // exchange file brought, or one typed by hand), the counter moved past it
    // at once; nothing when CONTROLS has no row.
    static std::optional<int> takeNextNumber(DbConnection& db);

    enum class SaveResult { NoName, Saved, BadText, NumberInUse, BadNumber };
    // Renames the location the window loaded (`loadedNumber`, its number as
    // the window shows it), or adds a new one (a number from Add, or one
    // typed that loaded nothing): a new location never changes one that holds
    // its number, meanwhile too; it is refused naming that location
    // (NumberInUse) and nothing is written. The name is cut to 20 characters;
    // the row is stamped with the operator and today's date.
    static SaveResult save(DbConnection& db, const QString& numberText, const QString& name, int userId,
                           const QString& loadedNumber = QString());

    // A stock location as the central branch's exchange file carries it:
    // added when unknown, else its name overwritten. Inside the caller's
    // transaction.
    static void saveExchanged(DbConnection& db, qint32 locationId, const QString& name, const QDate& changed, int userId);
    // Its two halves: added unless a location holds the number (false,
    // nothing written); the location of the number overwritten when the
    // change sent (`stamp`: where and when the sender changed it) is the
    // later one (changeThatStands), else left as it is and its own later
    // change handed back.
    static bool addExchanged(DbConnection& db, qint32 locationId, const QString& name, const QDate& changed, int userId,
                             const ChangeStamp& stamp = {});
    static std::optional<ChangeStamp> overwriteExchanged(DbConnection& db, qint32 locationId, const QString& name, const QDate& changed,
                                                         int userId, const ChangeStamp& stamp = {});
    // Moves the location's row to the free number `to` (the rows naming it
    // are re-keyed by the caller). Inside the caller's transaction.
    static void renumber(DbConnection& db, qint32 from, qint32 to);
    // The location of the number is the central branch's from now on (the
    // number is the one the central branch gave the location this branch
    // made): a later file's location of the number overwrites it. Inside the
    // caller's transaction.
    static void markReceived(DbConnection& db, qint32 locationId);

    enum class DeleteResult { NoName, Cancelled, NotFound, Deleted };
    // Asks first, then deletes the location's row.
    static DeleteResult remove(DbConnection& db, const QString& numberText, const QString& name);
};

}  // namespace qm::reference
