#pragma once
// The one reader of the branch's single-row settings tables, SETUP and
// CONTROLS. Each read runs one statement for the columns asked and keeps
// nothing, so a change made at another till counts from the next read.
// Counter columns of CONTROLS are taken through qm::Counters, never here.
//
//   const auto s = SettingsRow::setup(db, {"STOCKTAKEPOSRUNNING", "CURRENTPOSSTOCKTAKEID"});
//   if (s.yesNo("STOCKTAKEPOSRUNNING")) id = s.integer("CURRENTPOSSTOCKTAKEID");
//
// Every getter answers its `noRow` value when the table has no row. Column
// names are checked to be plain names (they cannot be bound).

#include "core/money.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qm {

class DbConnection;

class SettingsRow {
public:
    // Reads the named columns of SETUP or CONTROLS; no columns reads them all.
    static SettingsRow setup(DbConnection& db, const QStringList& columns = {});
    static SettingsRow controls(DbConnection& db, const QStringList& columns = {});
    // CONTROLS.LASTAGEINGDAY: the last day of the last closed period, the
    // day every balance row's opening balance holds at (the end of last year
    // without a settings row).
    static QDate lastAgeingDay(DbConnection& db);
    // A table without its row: every getter answers its `noRow` value.
    static SettingsRow none() { return SettingsRow(std::nullopt); }
    // Whether the table holds its row.
    static bool setupExists(DbConnection& db);
    static bool controlsExists(DbConnection& db);
    // One yes/no column of SETUP (any non-zero value is true, Null false).
    static bool setupSwitch(DbConnection& db, const QString& column, bool noRow = false);

    bool exists() const { return m_row.has_value(); }
    // The column's value; `noRow` without a row. A column that was not read
    // throws "Item cannot be found in the collection ...".
    QVariant value(const QString& column, const QVariant& noRow = {}) const;
    bool isNull(const QString& column) const { return exists() && value(column).isNull(); }
    // The value, or "Invalid use of Null" when the column holds Null.
    QVariant notNull(const QString& column) const;

    bool yesNo(const QString& column, bool noRow = false) const;
    int integer(const QString& column, int noRow = 0) const;
    // A small count kept as a 16-bit whole number (receipt copies): Null reads
    // 0, so an empty setting never stops the window that reads it; a value out
    // of range throws the overflow error.
    int count16(const QString& column, int noRow = 0) const;
    QString text(const QString& column, const QString& noRow = {}) const;
    Money money(const QString& column, Money noRow = {}) const;
    Rate rate(const QString& column, Rate noRow = {}) const;
    // A date column (a date, a timestamp or ISO text); Null throws "Invalid
    // use of Null", other text a type mismatch; `noRow` without a row.
    QDate date(const QString& column, const QDate& noRow = {}) const;

private:
    explicit SettingsRow(std::optional<QSqlRecord> row) : m_row(std::move(row)) {}
    static SettingsRow read(DbConnection& db, const char* table, const QStringList& columns);
    std::optional<QSqlRecord> m_row;
};

}  // namespace qm
