#pragma once
// The denominations of the tenders (TENDERDENOMINATIONS): the notes and coins
// each tender is counted in at the cash-up, kept by the denominations window.

#include "core/money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

struct Denomination {
    int id = 0;  // 0: typed in, not saved yet
    QString name;
    Money value;  // face value of one piece, in the tender's currency
};

class Denominations {
public:
    // The type of the tender of that name (any letter case, the name taken
    // literally); 0 when none has it.
    static int tenderIdOf(DbConnection& db, const QString& name);
    // The tender's denominations by id. A stored value that is empty shows
    // "The value must be numeric" and is left out.
    static QList<Denomination> ofTender(DbConnection& db, int tenderId);

    // Writes the whole list under the tender, in one transaction: rows with
    // an id update theirs, the others are added. Refusals show their message
    // and write nothing.
    enum class SaveResult { Refused, Saved };
    static SaveResult save(DbConnection& db, int tenderId, const QList<Denomination>& rows, int userId);
};

}  // namespace qm::tillcash
