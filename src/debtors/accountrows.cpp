/*
 * Rewrites an account's id across the debtor tables and clears its made-here mark, with plain
 * updates that change nothing when no row has the id.
 */
#include "debtors/accountrows.h"

#include "core/dbconnection.h"

namespace qm::debtors {

void renumberAccount(DbConnection& db, qint32 from, qint32 to)
{
    db.execute(QStringLiteral("UPDATE DEBTORS SET ACCOUNTID = ? WHERE ACCOUNTID = ?"), {to, from});
    db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET ACCOUNTID = ? WHERE ACCOUNTID = ?"), {to, from});
    // The closed periods and the log come with the messaging tables, which
    // a database may lack.
    if (db.tableExists(QStringLiteral("DEBTOR_BALSHISTORY")))
        db.execute(QStringLiteral("UPDATE DEBTOR_BALSHISTORY SET ACCOUNTID = ? WHERE ACCOUNTID = ?"), {to, from});
    // A log row names two accounts, so each side is updated on its own: renumbering 7 to 12 turns
    // a move from 7 to 9 into one from 12 to 9.
    if (db.tableExists(QStringLiteral("DEBT_LOG"))) {
        db.execute(QStringLiteral("UPDATE DEBT_LOG SET OLDACCOUNTID = ? WHERE OLDACCOUNTID = ?"), {to, from});
        db.execute(QStringLiteral("UPDATE DEBT_LOG SET NEWACCOUNTID = ? WHERE NEWACCOUNTID = ?"), {to, from});
    }
}

void markAccountReceived(DbConnection& db, qint32 accountId)
{
    db.execute(QStringLiteral("UPDATE DEBTORS SET MADEHERE = 0 WHERE ACCOUNTID = ?"), {accountId});
}

}  // namespace qm::debtors
