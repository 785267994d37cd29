#pragma once
// The manufacturing type tables: material types (MNU_MATERIALTYPES) and
// order item types (MNU_ITEMTYPES), their rows delivered with the database.
// The materials and order items windows offer them by name and take the id
// of the name shown.

#include <QList>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

struct MnuType {
    int id = 0;
    QString name;
    bool operator==(const MnuType&) const = default;
};

// Every type, by name.
QList<MnuType> mnuMaterialTypes(DbConnection& db);
QList<MnuType> mnuItemTypes(DbConnection& db);
// The id of the type of exactly that name (letter case aside); nothing when
// no type has it.
std::optional<int> mnuMaterialTypeId(DbConnection& db, const QString& name);
std::optional<int> mnuItemTypeId(DbConnection& db, const QString& name);

}  // namespace qm::stock
