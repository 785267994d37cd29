#pragma once
// The automatic journal setups: by transaction type (ACC_JOURNALSETUP: an
// account, a cost type and a side per row) and by tender (ACC_JOURNALSETUP_TENDERS:
// the cash-book account a tender's money posts to). A type's or tender's rows
// are replaced as a whole, in the order given, which is the order they post in.

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

struct SetupLine {
    QString accountNo;  // "MMM-SSS"
    int accountId = 0;
    QString accountName;   // tender setups: the cash-book name
    QString costTypeName;  // type setups only
    int costTypeId = 0;    // type setups only
    QString side;          // "DR" or "CR"
};

QVector<SetupLine> loadTranTypeSetup(DbConnection& db, int tranType);
QVector<SetupLine> loadTenderSetup(DbConnection& db, int tenderType);
// Replaces the stored rows in one transaction; an empty list keeps them.
void saveTranTypeSetup(DbConnection& db, int tranType, const QVector<SetupLine>& lines);
void saveTenderSetup(DbConnection& db, int tenderType, const QVector<SetupLine>& lines);

// The account a setup may name by its typed number: main accounts ("000" or no
// separator) are refused with a warning, an unknown number warns "Account
// number not found". Type setups take non-cash accounts, tender setups
// cash-book accounts only.
// The keys a setup window offers: the tender types or the transaction types.
QStringList setupKeys(DbConnection& db, bool tenders);
// The name of a tender type or a transaction type.
std::optional<QString> setupKeyName(DbConnection& db, bool tenders, int key);
// The cost type names, in name order, and the id (as stored) of one.
QStringList costTypeNames(DbConnection& db);
std::optional<QString> costTypeId(DbConnection& db, const QString& name);
std::optional<SetupLine> findSetupAccount(DbConnection& db, const QString& typedNo, bool cashBook);

}  // namespace qm::ledger
