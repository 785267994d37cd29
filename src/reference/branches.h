#pragma once
// The branches of the business (BRANCHES): one row is this installation's own
// branch (LOCAL set), the others are the branches it trades with.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reference {

struct BranchRecord {
    QString name, street, area, city, phone;
    bool local = false;
};

class Branches {
public:
    // The branch with that number; nothing when there is none. A number that
    // is not a 16-bit whole number throws AppError.
    static std::optional<BranchRecord> find(DbConnection& db, const QString& numberText);

    enum class SaveResult { LocalExists, InvalidNumber, NoName, Created, Updated, BadText };
    // Checks, then adds or updates the branch in one transaction, showing the
    // window's messages. Only one branch may be marked local.
    static SaveResult save(DbConnection& db, const QString& numberText, const BranchRecord& r);

    // A branch as another branch's exchange file describes it: added when
    // unknown, else its name, code and address overwritten; always marked as
    // another branch (LOCAL 0). Other columns are kept. Inside the caller's
    // transaction.
    struct Exchanged {
        qint16 number = 0;
        QString name, code, street, area, city, phone;
    };
    static void saveExchanged(DbConnection& db, const Exchanged& b);
};

}  // namespace qm::reference
