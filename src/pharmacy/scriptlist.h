#pragma once
// The till's lists of scripts with money due, one row per script: the
// patients' shortfalls, or the medical aids' parts still to be charged to the
// societies' accounts. A script held by an open sale of the same kind (the
// register) is left out. With them the outstanding-scripts check of the day
// end, who sold a script, and taking sold scripts off the lists.

#include "core/money.h"
#include "pharmacy/scriptpart.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pharmacy {

// One row of a list: a script whose lines sum to more than 0.
struct DueScript {
    int scriptNo = 0;
    QString patient;    // the dependant's surname (the member's when empty) and first name
    QString medicalAid;  // the society's name
    QDateTime dispensed;
    Money amount;       // the sum of the listed lines' parts due
    qint64 societyAccountId = 0;
};

// The list of a kind, highest script number first. Lines count when they
// are dispensed, live, not taken off the lists, of a product above 11 that
// exists, with their patient, member and society, and their part still due:
// a shortfall other than 0 with nothing paid, or a medical aid's part not yet
// charged. Scripts whose lines sum to 0 or less are left out.
QList<DueScript> dueScripts(DbConnection& db, ScriptMoney kind);

// Whether scripts wait to be paid before the day end: any shortfall line
// of the list, or a medical-aid script whose part sums to more than 0.
bool HasUnprocessedScripts(DbConnection& db);

// The full name of the operator of the first sale line of the script;
// nothing when no sale line carries it.
std::optional<QString> scriptSoldBy(DbConnection& db, int scriptNo);
// Whether one operator's sale lines of the script sum to at least the
// amount (the first operator found).
bool IsScriptSold(DbConnection& db, int scriptNo, Money amount);
// Whether every one of the scripts (number, amount) is sold as IsScriptSold
// answers it; false for none. One statement for up to 512 scripts.
bool AreScriptsSold(DbConnection& db, const QList<QPair<int, Money>>& scripts);

// Takes the scripts off the lists for good (UNPAID, and who authorised it),
// every line of each, in one transaction.
void takeOffUnpaidList(DbConnection& db, const QList<int>& scriptNos, int authoriserId);

// The script number in a scanned Rx barcode: 15 characters once trimmed,
// the number in characters 6 to 12. Nothing for another length; a slice
// that is no number throws a type mismatch.
std::optional<int> scannedScriptNo(const QString& scan);

}  // namespace qm::pharmacy
