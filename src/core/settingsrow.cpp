/*
 * Reads one row of a settings table into a record and converts its columns on request. setup() and
 * controls() go through read(), which checks the column names, runs the SELECT and wraps the first
 * row, if there is one. The typed getters answer noRow without a row and otherwise convert what
 * value() finds, so a column left out of the read throws in each of them.
 */
#include "core/settingsrow.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QRegularExpression>

namespace qm {

namespace {


void checkName(const QString& column)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(column).hasMatch()) throw AppError::invalidArgument();
}

}  // namespace

SettingsRow SettingsRow::read(DbConnection& db, const char* table, const QStringList& columns)
{
    for (const QString& c : columns) checkName(c);
    const QString list = columns.isEmpty() ? QStringLiteral("*") : columns.join(QLatin1String(", "));
    return SettingsRow(db.firstRow(QStringLiteral("SELECT %1 FROM %2").arg(list, QLatin1String(table))));
}

SettingsRow SettingsRow::setup(DbConnection& db, const QStringList& columns) { return read(db, "SETUP", columns); }

SettingsRow SettingsRow::controls(DbConnection& db, const QStringList& columns) { return read(db, "CONTROLS", columns); }

QDate SettingsRow::lastAgeingDay(DbConnection& db)
{
    const QString column = QStringLiteral("LASTAGEINGDAY");
    // Without a row, a day in 2025 gives 31 December 2024. A row whose column is Null throws
    // instead, through date().
    return controls(db, {column}).date(column, QDate(Clock::today().year() - 1, 12, 31));
}

bool SettingsRow::setupExists(DbConnection& db) { return db.exists(QStringLiteral("SELECT 1 FROM SETUP")); }

bool SettingsRow::controlsExists(DbConnection& db) { return db.exists(QStringLiteral("SELECT 1 FROM CONTROLS")); }

bool SettingsRow::setupSwitch(DbConnection& db, const QString& column, bool noRow)
{
    return setup(db, {column}).yesNo(column, noRow);
}

QVariant SettingsRow::value(const QString& column, const QVariant& noRow) const
{
    if (!m_row) return noRow;
    const int i = m_row->indexOf(column);  // field names match without regard to case
    if (i >= 0) return m_row->value(i);
    for (int k = 0; k < m_row->count(); ++k)
        if (m_row->fieldName(k).compare(column, Qt::CaseInsensitive) == 0) return m_row->value(k);
    // Reached also for a column the table has but this read did not ask for.
    throw AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}

QVariant SettingsRow::notNull(const QString& column) const
{
    const QVariant v = value(column);
    // Without a row value() returns an empty variant, which is null too; testing m_row keeps the
    // error for a Null that is really stored.
    if (m_row && v.isNull()) throw AppError::invalidUseOfNull();
    return v;
}

bool SettingsRow::yesNo(const QString& column, bool noRow) const { return m_row ? qm::yesNo(value(column)) : noRow; }

int SettingsRow::integer(const QString& column, int noRow) const { return m_row ? value(column).toInt() : noRow; }

int SettingsRow::count16(const QString& column, int noRow) const
{
    if (!m_row) return noRow;
    const QVariant v = value(column);
    // Null is answered before the conversion, so toInt16 gets only stored values.
    return v.isNull() ? 0 : toInt16(v.toString());
}

QString SettingsRow::text(const QString& column, const QString& noRow) const
{
    if (!m_row) return noRow;
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

Money SettingsRow::money(const QString& column, Money noRow) const
{
    return m_row ? Money::fromVariant(value(column)) : noRow;
}

Rate SettingsRow::rate(const QString& column, Rate noRow) const { return m_row ? Rate::fromVariant(value(column)) : noRow; }

QDate SettingsRow::date(const QString& column, const QDate& noRow) const
{
    if (!m_row) return noRow;
    const QVariant v = notNull(column);
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    // Text is cut to its first ten characters, so "2024-03-31 00:00:00" reads as 2024-03-31 and
    // the time is ignored.
    const QDate d = QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
    if (!d.isValid()) throw AppError::typeMismatch();
    return d;
}

}  // namespace qm
