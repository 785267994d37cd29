#include "debtors/ledgerlink.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "ledger/chartofaccounts.h"
#include "reference/controlswriter.h"

namespace qm::debtors {

QString NextDebtorSubAccountNo(DbConnection& db, const QString& mainAccount)
{
    // Sub-numbers are text; the highest is found by value so that "1000"
    // follows "999".
    QSqlQuery q = db.exec(QStringLiteral("SELECT SUBACCOUNTNO FROM ACC_ACCOUNTNAMES WHERE MAINACCOUNTNO = ?"), {mainAccount});
    qint64 highest = 0;
    bool any = false;
    while (q.next()) {
        bool ok = false;
        const qint64 n = q.value(0).toString().trimmed().toLongLong(&ok);
        if (ok) {
            highest = any ? std::max(highest, n) : n;
            any = true;
        }
    }
    return QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

int createDebtorLedgerAccount(DbConnection& db, const QString& mainAccount, int accountTypeId, const QString& name)
{
    if (!db.tableExists(QStringLiteral("ACC_ACCOUNTNAMES"))) return 0;
    Transaction tx(db);
    // Creators of debtor sub-accounts queue on the settings row, so two
    // workstations never take the same sub-number; the ledger retries the id.
    reference::holdSetupRow(db);
    const int id = ledger::insertAccount(db, mainAccount, NextDebtorSubAccountNo(db, mainAccount), accountTypeId, name, false);
    tx.commit();
    return id;
}

}  // namespace qm::debtors
