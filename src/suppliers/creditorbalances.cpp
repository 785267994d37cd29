#include "suppliers/creditorbalances.h"

#include "core/dbconnection.h"
#include "core/upsert.h"

namespace qm::catalogue {

bool changeCreditorBalance(DbConnection& db, int supplierCode, const Money& change)
{
    return db.execute(QStringLiteral("UPDATE CREDITOR_BALS SET CURRENT_BALANCE = COALESCE(CURRENT_BALANCE, 0) + CAST(? AS NUMERIC(19,4)) "
                                     "WHERE SUPPLIERCODE = ?"),
                      {change.toVariant(), supplierCode})
           > 0;
}

void addToCreditorBalance(DbConnection& db, int supplierCode, const Money& change)
{
    // Another workstation adding the same supplier's row meanwhile: its row
    // takes the change.
    insertOrUpdate(db, QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, ?)"),
                   {supplierCode, change.toVariant()},
                   QStringLiteral("UPDATE CREDITOR_BALS SET CURRENT_BALANCE = COALESCE(CURRENT_BALANCE, 0) + CAST(? AS NUMERIC(19,4)) "
                                  "WHERE SUPPLIERCODE = ?"),
                   {change.toVariant(), supplierCode});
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
