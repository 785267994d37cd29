#include "suppliers/creditorbalances.h"

#include "core/dbconnection.h"

namespace qm::catalogue {

bool changeCreditorBalance(DbConnection& db, int supplierCode, const Money& change)
{
    return db.execute(QStringLiteral("UPDATE CREDITOR_BALS SET CURRENT_BALANCE = COALESCE(CURRENT_BALANCE, 0) + CAST(? AS NUMERIC(19,4)) "
                                     "WHERE SUPPLIERCODE = ?"),
                      {change.toVariant(), supplierCode})
           > 0;
}

std::optional<Money> lockCreditorBalance(DbConnection& db, int supplierCode)
{
    const auto row = db.firstRow(db.dialect().selectForUpdate(QStringLiteral("CURRENT_BALANCE"), QStringLiteral("CREDITOR_BALS"),
                                                              QStringLiteral("SUPPLIERCODE = ?")),
                                 {supplierCode});
    if (!row) return std::nullopt;
    return Money::fromVariant(row->value(0));
}

}  // namespace qm::catalogue
