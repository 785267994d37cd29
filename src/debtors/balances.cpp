#include "debtors/balances.h"

#include "core/dbconnection.h"
#include "core/upsert.h"

namespace qm::debtors {

bool changeBalance(DbConnection& db, int accountId, const Money& change, MissingBalance ifMissing)
{
    const QString update = QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = COALESCE(CURRENT_BALANCE, 0) + CAST(? AS NUMERIC(19,4)) WHERE ACCOUNTID = ?");
    const QVariantList binds{change.toVariant(), accountId};
    if (ifMissing == MissingBalance::Refuse) return db.execute(update, binds) > 0;
    Transaction tx(db);  // the caller's, or one of its own for the savepoint
    insertOrUpdate(db, QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CLOSING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 0, ?)"),
                   {accountId, change.toVariant()}, update, binds);
    tx.commit();
    return true;
}

bool carryBalanceForward(DbConnection& db, int accountId, const QDate& cutOff)
{
    return db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET OPENING_BALANCE = COALESCE(CURRENT_BALANCE, 0), CUTOFF_DATE = ? WHERE ACCOUNTID = ?"),
                      {cutOff, accountId})
           > 0;
}

}  // namespace qm::debtors
