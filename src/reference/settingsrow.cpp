/*
 * Reads the SETUP and CONTROLS rows and looks up their columns by name, keeping a missing row
 * apart from a missing column.
 */
#include "reference/settingsrow.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/valueconv.h"

#include <QRegularExpression>

namespace qm::reference {

std::optional<QSqlRecord> setupRow(DbConnection& db) { return db.firstRow(QStringLiteral("SELECT * FROM SETUP")); }

std::optional<QSqlRecord> controlsRow(DbConnection& db) { return db.firstRow(QStringLiteral("SELECT * FROM CONTROLS")); }

// noRow answers only for a missing row: a Null in an existing row is returned as it is, and an
// unknown name throws.
QVariant column(const std::optional<QSqlRecord>& row, const QString& name, const QVariant& noRow)
{
    if (!row) return noRow;
    const int i = row->indexOf(name);  // field names match without regard to case
    if (i < 0) {
        for (int k = 0; k < row->count(); ++k)
            if (row->fieldName(k).compare(name, Qt::CaseInsensitive) == 0) return row->value(k);
        throw AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    }
    return row->value(i);
}

bool switchOf(const std::optional<QSqlRecord>& row, const QString& name, bool noRow)
{
    if (!row) return noRow;
    return yesNo(column(row, name));
}

// A column name cannot be bound as a parameter, so it is placed in the SQL text and must first
// match an identifier: ISWAREHOUSE passes, "A, B" throws before the query.
bool setupSwitch(DbConnection& db, const QString& columnName, bool noRow)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(columnName).hasMatch()) throw AppError::invalidArgument();
    const auto row = db.firstRow(QStringLiteral("SELECT %1 FROM SETUP").arg(columnName));
    return switchOf(row, columnName, noRow);
}

}  // namespace qm::reference
