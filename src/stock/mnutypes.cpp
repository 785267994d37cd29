#include "stock/mnutypes.h"

#include "core/dbconnection.h"
#include "core/dialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::stock {

namespace {

QList<MnuType> mnuTypesOf(DbConnection& db, const QString& sql)
{
    QList<MnuType> out;
    QSqlQuery& q = db.execPrepared(sql);
    while (q.next()) out.append(MnuType{q.value(0).toInt(), q.value(1).toString()});
    q.finish();
    return out;
}

std::optional<int> mnuTypeIdOf(DbConnection& db, const QString& table, const QString& idColumn, const QString& name)
{
    const auto row = db.firstRowPrepared(
        db.dialect().limit(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1").arg(idColumn, table, db.dialect().textEquals(QStringLiteral("TYPENAME"))),
                           1),
        {name});
    if (!row) return std::nullopt;
    return row->value(0).toInt();
}

}  // namespace

QList<MnuType> mnuMaterialTypes(DbConnection& db)
{
    return mnuTypesOf(db, QStringLiteral("SELECT TYPEID, TYPENAME FROM MNU_MATERIALTYPES ORDER BY TYPENAME, TYPEID"));
}

QList<MnuType> mnuItemTypes(DbConnection& db)
{
    return mnuTypesOf(db, QStringLiteral("SELECT ITEMTYPEID, TYPENAME FROM MNU_ITEMTYPES ORDER BY TYPENAME, ITEMTYPEID"));
}

std::optional<int> mnuMaterialTypeId(DbConnection& db, const QString& name)
{
    return mnuTypeIdOf(db, QStringLiteral("MNU_MATERIALTYPES"), QStringLiteral("TYPEID"), name);
}

std::optional<int> mnuItemTypeId(DbConnection& db, const QString& name)
{
    return mnuTypeIdOf(db, QStringLiteral("MNU_ITEMTYPES"), QStringLiteral("ITEMTYPEID"), name);
}

}  // namespace qm::stock
