#include "reference/forexrate.h"

#include "core/dbconnection.h"
#include "core/money.h"
#include "core/valueconv.h"

namespace qm::reference {

QString ForexRate::load(DbConnection& db)
{
    const auto row = db.firstRow(QStringLiteral("SELECT FOREXRATEDDEPTEXCHANGERATE FROM CONTROLS"));
    if (!row) return QStringLiteral("0");
    if (row->value(0).isNull()) return QString();
    QString t = Rate::fromVariant(row->value(0)).toString();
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
