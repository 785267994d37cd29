#pragma once
// Reading the branch's single-row tables. Readers open the row each time they
// need it and keep nothing, so another till's change shows at the next read.

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reference {

std::optional<QSqlRecord> setupRow(DbConnection& db);
std::optional<QSqlRecord> controlsRow(DbConnection& db);

// A yes/no column of SETUP: any non-zero value is true, Null is false, and
// with no row the reader's own default.
bool setupSwitch(DbConnection& db, const QString& column, bool noRow);
// A column of a row read earlier, with the value to use when there was no row.
QVariant column(const std::optional<QSqlRecord>& row, const QString& name, const QVariant& noRow = {});
bool switchOf(const std::optional<QSqlRecord>& row, const QString& name, bool noRow);

}  // namespace qm::reference
