/*
 * Lists the ledger accounts whose names start with a given text, querying one of two views and
 * copying each row into a ChosenLedgerAccount.
 */
#include "ledger/accountsearch.h"

#include "core/dbconnection.h"

namespace qm::ledger {

QVector<ChosenLedgerAccount> searchAccounts(DbConnection& db, const QString& namePrefix, bool glAccountsOnly)
{
    const QString view = glAccountsOnly ? QStringLiteral("VIEW_GLACCACCOUNTNAMES") : QStringLiteral("VIEW_ACCACCOUNTNAMES");
    const Dialect::Condition starts = db.dialect().textStartsWith(QStringLiteral("ACCOUNTNAME"), namePrefix);
    // The view name is filled in before the condition is joined on, so arg() does not touch the
    // condition's text.
    QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID, ACCOUNTNO, ACCOUNTNAME FROM %1 WHERE ").arg(view) + starts.sql +
                              QStringLiteral(" ORDER BY ACCOUNTNAME, ACCOUNTNO"),
                          starts.binds);
    QVector<ChosenLedgerAccount> hits;
    while (q.next()) hits.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return hits;
}

}  // namespace qm::ledger
