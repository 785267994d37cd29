#include "reference/forexrate.h"

#include "core/dbconnection.h"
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
    QString t = row.rate(column).toString();
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t;
}

ForexRate::SaveResult ForexRate::save(DbConnection& db, const QString& text)
{
    if (!isNumeric(text)) return SaveResult::Invalid;
    const Rate rate = *Rate::parse(text.trimmed());
    Transaction tx(db);
    if (db.execute(QStringLiteral("UPDATE CONTROLS SET FOREXRATEDDEPTEXCHANGERATE = ?"), {rate.toVariant()}) == 0)
        return SaveResult::NoRow;
    tx.commit();
    return SaveResult::Saved;
}

}  // namespace qm::reference
