#pragma once
// Account types (ACC_ACCOUNTTYPES): the type ids 1 (sales), 4 (expenses) and
// 11 (cost of goods sold) have fixed meanings for the profit-and-loss report.

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

struct AccountType {
    int id = 0;
    QString name;
    QString reportingOrder;
};

// The id "Add" proposes: the highest plus 1, 1 for an empty table.
int nextAccountTypeId(DbConnection& db);
std::optional<AccountType> findAccountType(DbConnection& db, int id);

// Every type's name, in id order.
QStringList accountTypeNames(DbConnection& db);
// The id (as stored) of the type of that name, the lowest when several.
std::optional<QString> accountTypeIdByName(DbConnection& db, const QString& name);
// The name of a type.
std::optional<QString> accountTypeName(DbConnection& db, int id);

enum class TypeField { None, Id, Name, Order };
// Checks and writes a type under the typed id (adds it or changes it); a
// refusal shows its warning, writes nothing and names the field to focus.
TypeField saveAccountType(DbConnection& db, const QString& id, const QString& name, const QString& order);

}  // namespace qm::ledger
