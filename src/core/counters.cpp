/*
 * Hands out numbers from the columns of CONTROLS, each holding the next number to give, and finds
 * numbers that no given table holds yet. Taking raises the column first and works back to the old
 * value, so the update's lock keeps two takers from getting the same one. The statements name no
 * row, so they count on CONTROLS having exactly one. takeFree joins take, firstFree and raiseTo in
 * one transaction.
 */
#include "core/counters.h"

#include "core/apperror.h"
#include "core/changestamp.h"
#include "core/dbconnection.h"

#include <QRegularExpression>
#include <QUuid>

namespace qm {

namespace {

// A column or table name cannot be bound, so it is pasted into the statement and must fit this
// pattern: a letter or underscore, then up to 62 letters, digits or underscores. One that does not
// fit throws before the statement runs.
QString checkedColumn(const QString& column)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!ident.match(column).hasMatch()) throw AppError::invalidArgument();
    return column.toUpper();
}

AppError noRow()
{
    return AppError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                         "Requested operation requires a current record."));
}

}  // namespace

// Returns the first of count numbers in a row: with 120 stored and a count of 3, 123 is stored and
// 120 returned, and 120 to 122 are the caller's. A Null counts as 1.
qint64 Counters::take(DbConnection& db, const QString& column, int count)
{
    const QString c = checkedColumn(column);
    Transaction tx(db);
    if (db.engine() == Engine::SQLite) {
        // SQLite keeps RETURNING rows in a scratch table whose page cache is
        // allocated and freed on every run; the write lock the transaction
        // holds (BEGIN IMMEDIATE) already makes update-then-read atomic.
        if (db.execPrepared(QStringLiteral("UPDATE CONTROLS SET %1 = COALESCE(%1, 1) + %2").arg(c).arg(count)).numRowsAffected() < 1)
            throw noRow();
        QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT %1 - %2 FROM CONTROLS").arg(c).arg(count));
        if (!q.next()) {
            q.finish();
            throw noRow();
        }
        const qint64 v = q.value(0).toLongLong();
        q.finish();
        tx.commit();
        return v;
    }
    QString sql;
    if (db.dialect().hasReturning())
        sql = QStringLiteral("UPDATE CONTROLS SET %1 = COALESCE(%1, 1) + %2 RETURNING %1 - %2").arg(c).arg(count);
    else
        sql = QStringLiteral("UPDATE CONTROLS SET %1 = COALESCE(%1, 1) + %2 OUTPUT inserted.%1 - %2").arg(c).arg(count);
    QSqlQuery& q = db.execPrepared(sql);
    if (!q.next()) {
        q.finish();
        throw noRow();
    }
    const qint64 v = q.value(0).toLongLong();
    q.finish();
    tx.commit();
    return v;
}

QList<qint64> Counters::take(DbConnection& db, const QStringList& columns)
{
    return take(db, columns, QList<int>(columns.size(), 1));
}

// One UPDATE moves all the counters, so they are taken together or not at all: 10 and 5 with
// counts 2 and 1 become 12 and 6, and 10 and 5 come back in the order of the columns.
QList<qint64> Counters::take(DbConnection& db, const QStringList& columns, const QList<int>& counts)
{
    if (columns.isEmpty()) return {};
    if (counts.size() != columns.size())
        throw AppError(AppError::InvalidArgument, QStringLiteral("Counters::take: a count for each counter"));
    QStringList sets, outs;
    for (int i = 0; i < columns.size(); ++i) {
        const QString c = checkedColumn(columns.at(i));
        const int n = counts.at(i);
        if (n < 1) throw AppError(AppError::InvalidArgument, QStringLiteral("Counters::take: a count below one"));
        sets << QStringLiteral("%1 = COALESCE(%1, 1) + %2").arg(c).arg(n);
        outs << (db.dialect().hasReturning() ? QStringLiteral("%1 - %2").arg(c).arg(n) : QStringLiteral("inserted.%1 - %2").arg(c).arg(n));
    }
    Transaction tx(db);
    const QString sql = db.dialect().hasReturning()
                            ? QStringLiteral("UPDATE CONTROLS SET %1 RETURNING %2").arg(sets.join(QLatin1String(", ")), outs.join(QLatin1String(", ")))
                            : QStringLiteral("UPDATE CONTROLS SET %1 OUTPUT %2").arg(sets.join(QLatin1String(", ")), outs.join(QLatin1String(", ")));
    QSqlQuery q = db.exec(sql);
    if (!q.next()) throw noRow();
    QList<qint64> values;
    for (int i = 0; i < columns.size(); ++i) values << q.value(i).toLongLong();
    q.finish();
    tx.commit();
    return values;
}

// Takes nothing, so another may take the number meanwhile. A Null gives 0 here, though take would
// count it as 1.
qint64 Counters::peek(DbConnection& db, const QString& column)
{
    const QString c = checkedColumn(column);
    return db.scalar(QStringLiteral("SELECT %1 FROM CONTROLS").arg(c)).toLongLong();
}

// The locking select waits for a taker that has not committed yet, so its number is not missed; a
// Null gives 0.
qint64 Counters::settled(DbConnection& db, const QString& column)
{
    const QString c = checkedColumn(column);
    // On SQLite the transaction's write lock alone waits for the writer.
    Transaction tx(db);
    const QVariant v = db.scalar(db.dialect().selectForUpdate(c, QStringLiteral("CONTROLS"), QStringLiteral("1 = 1")));
    tx.commit();
    return v.isValid() && !v.isNull() ? v.toLongLong() : 0;
}

void Counters::set(DbConnection& db, const QString& column, qint64 value)
{
    db.execute(QStringLiteral("UPDATE CONTROLS SET %1 = ?").arg(checkedColumn(column)), {value});
}

// Never lowers: 50 leaves a counter of 60 alone. The test sits in the UPDATE, so no other write
// slips between comparing and writing.
void Counters::raiseTo(DbConnection& db, const QString& column, qint64 value)
{
    const QString c = checkedColumn(column);
    db.execute(QStringLiteral("UPDATE CONTROLS SET %1 = ? WHERE %1 IS NULL OR %1 < ?").arg(c), {value, value});
}

// With 10, 11 and 13 held and from 10, the candidates are 10, 11, 12 and 14, and 12 is the lowest
// one free. One past the highest number held is itself a candidate, so there is an answer.
qint64 Counters::firstFree(DbConnection& db, qint64 from, const QList<HeldNumbers>& held)
{
    // The candidates: the first number itself, and the one past each number
    // held from there on; the lowest that nothing holds is the answer.
    QStringList candidates{QStringLiteral("SELECT CAST(? AS BIGINT) AS C")};
    QStringList free;
    QVariantList binds{from};
    for (const HeldNumbers& h : held) {
        const QString table = checkedColumn(h.table), column = checkedColumn(h.column);
        candidates << QStringLiteral("SELECT H.%1 + 1 FROM %2 H WHERE H.%1 >= ?").arg(column, table);
        binds << from;
        free << QStringLiteral("NOT EXISTS (SELECT 1 FROM %2 H WHERE H.%1 = K.C)").arg(column, table);
    }
    if (free.isEmpty()) return from;
    return db.scalar(QStringLiteral("SELECT MIN(K.C) FROM (%1) K WHERE %2")
                         .arg(candidates.join(QLatin1String(" UNION ALL ")), free.join(QLatin1String(" AND "))),
                     binds)
        .toLongLong();
}

qint64 Counters::takeFree(DbConnection& db, const QString& column, const QList<HeldNumbers>& held)
{
    Transaction tx(db);
    const qint64 taken = take(db, column);
    const qint64 number = firstFree(db, taken, held);
    // take has already stored taken + 1, so only a skip needs more: 10 taken with 10 and 11 held
    // gives 12, and 13 is stored.
    if (number != taken) raiseTo(db, column, number + 1);
    tx.commit();
    return number;
}

// A counter equal to the highest id would give it out again, so it is lifted too: with 57 the
// highest, 40 or 57 becomes 58, and 58 stays. An empty table counts as 0.
void Counters::liftPast(DbConnection& db, const QString& column, const QString& table, const QString& idColumn)
{
    const QString c = checkedColumn(column);
    const QString highest = QStringLiteral("(SELECT COALESCE(MAX(%1), 0) FROM %2)").arg(checkedColumn(idColumn), checkedColumn(table));
    db.execute(QStringLiteral("UPDATE CONTROLS SET %1 = %2 + 1 WHERE %1 IS NULL OR %1 <= %2").arg(c, highest));
}

QString Counters::recordKeyPrefix(int branch) { return QString::number(branch) + QLatin1Char('-'); }

// Draws on no counter: at branch 3 the key is "3-" and a new UUID.
QString Counters::newRecordKey(DbConnection& db)
{
    return recordKeyPrefix(localBranchNo(db)) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace qm
