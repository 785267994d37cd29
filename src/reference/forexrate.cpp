/*
 * Keeps one exchange rate in CONTROLS and passes it in and out as text, with typed input checked
 * before any write.
 */
#include "reference/forexrate.h"

#include "core/dbconnection.h"
#include "core/figures.h"
#include "core/formats.h"
#include "core/money.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"

namespace qm::reference {

QString ForexRate::load(DbConnection& db)
{
    const QString column = QStringLiteral("FOREXRATEDDEPTEXCHANGERATE");
    const auto row = SettingsRow::controls(db, {column});
    if (!row.exists()) return QStringLiteral("0");
    if (row.isNull(column)) return QString();
    return fmt::plain(row.rate(column));
}

ForexRate::SaveResult ForexRate::save(DbConnection& db, const QString& text)
{
    if (typedBeyondLimit(Figure::Rate, text)) return SaveResult::BeyondLimit;
    if (!isNumeric(text)) return SaveResult::Invalid;
    // The parse result is dereferenced unchecked, which relies on isNumeric having turned bad text
    // away above.
    const Rate rate = *Rate::parse(text.trimmed());
    Transaction tx(db);
    // No row updated means CONTROLS is empty, and the return leaves the transaction uncommitted.
    if (db.execute(QStringLiteral("UPDATE CONTROLS SET FOREXRATEDDEPTEXCHANGERATE = ?"), {rate.toVariant()}) == 0)
        return SaveResult::NoRow;
    tx.commit();
    return SaveResult::Saved;
}

}  // namespace qm::reference
