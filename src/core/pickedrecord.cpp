/*
 * Tells whether a code still names the record it was picked from, by comparing a remembered mark
 * with one read afresh. pickedRecord makes the mark and stillPicked calls it again for the
 * comparison, so a change to the mark's form makes marks already remembered differ. movedAccount
 * compares account ids instead.
 */
#include "core/pickedrecord.h"

#include "core/dbconnection.h"

namespace qm {

std::optional<QString> pickedRecord(DbConnection& db, const QString& table, const QString& keyColumn, const QVariant& code)
{
    const auto row = db.firstRow(QStringLiteral("SELECT MADEHERE, OWNKEY FROM %1 WHERE %2 = ?").arg(table, keyColumn), {code});
    if (!row) return std::nullopt;
    // A NULL MADEHERE counts as 0 and gives the empty mark. A record made here with the key K7
    // gives "here:K7", and one without a key "here:", which still differs from the empty mark.
    if (row->value(0).isNull() || row->value(0).toInt() == 0) return QString();
    return QStringLiteral("here:") + row->value(1).toString();
}

bool stillPicked(DbConnection& db, const QString& table, const QString& keyColumn, const QVariant& code, const std::optional<QString>& picked)
{
    if (!picked) return true;
    // A record gone since is the save's own checks' to name.
    const auto now = pickedRecord(db, table, keyColumn, code);
    return !now || *now == *picked;
}

std::optional<QString> movedRecord(DbConnection& db, const QString& noun, const QString& table, const QString& keyColumn, qint32 code,
                                   const std::optional<QString>& picked)
{
    if (stillPicked(db, table, keyColumn, code, picked)) return std::nullopt;
    return movedByProcessFile(QStringLiteral("%1 %2").arg(noun).arg(code));
}

std::optional<QString> movedAccount(DbConnection& db, const QString& accountNo, int accountId)
{
    const QString number = accountNo.trimmed();
    // Without a number or an id there is nothing to compare, so no query is run.
    if (number.isEmpty() || accountId == 0) return std::nullopt;
    const auto row = db.firstRow(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE ") + db.dialect().textEquals(QStringLiteral("ACCOUNTNO")),
                                 {number});
    if (!row || row->value(0).toInt() == accountId) return std::nullopt;
    return movedByProcessFile(QStringLiteral("Account %1").arg(number));
}

QString movedByProcessFile(const QString& record)
{
    return QStringLiteral("%1 was given a new number by Process File: choose it again").arg(record);
}

}  // namespace qm
