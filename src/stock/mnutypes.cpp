/*
 * Reads two type tables, either as whole lists sorted by name or as a single id looked up by name.
 * The lists share one row reader, while each lookup is a query of its own, and nothing is cached
 * between calls.
 */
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
    // The query is held by reference and belongs to the connection, so it is finished here once
    // its rows are copied out.
    QSqlQuery& q = db.execPrepared(sql);
    while (q.next()) out.append(MnuType{q.value(0).toInt(), q.value(1).toString()});
    q.finish();
    return out;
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
    // Ordering by id before taking one row makes the lowest id win if two types share the name.
    const auto row = db.firstRowPrepared(
        db.dialect().limit(QStringLiteral("SELECT TYPEID FROM MNU_MATERIALTYPES WHERE %1 ORDER BY TYPEID")
                               .arg(db.dialect().textEquals(QStringLiteral("TYPENAME"))),
                           1),
        {name});
    if (!row) return std::nullopt;
    return row->value(0).toInt();
}

std::optional<int> mnuItemTypeId(DbConnection& db, const QString& name)
{
    const auto row = db.firstRowPrepared(
        db.dialect().limit(QStringLiteral("SELECT ITEMTYPEID FROM MNU_ITEMTYPES WHERE %1 ORDER BY ITEMTYPEID")
                               .arg(db.dialect().textEquals(QStringLiteral("TYPENAME"))),
                           1),
        {name});
    if (!row) return std::nullopt;
    return row->value(0).toInt();
}

}  // namespace qm::stock
