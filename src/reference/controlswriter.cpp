#include "reference/controlswriter.h"

#include "core/dbconnection.h"

namespace qm::reference {

void holdSetupRow(DbConnection& db) { db.execute(QStringLiteral("UPDATE SETUP SET DEBTORSMAINACCOUNT = DEBTORSMAINACCOUNT")); }

void setLedgerControlAccounts(DbConnection& db, const LedgerControlAccounts& a)
{
    db.execute(QStringLiteral("UPDATE SETUP SET DEBTORSMAINACCOUNT = ?, DEBTORSACCOUNTTYPEID = ?, "
                              "CREDITORSMAINACCOUNT = ?, CREDITORSACCOUNTTYPEID = ?"),
               {a.debtorsMainAccount, a.debtorsAccountTypeId, a.creditorsMainAccount, a.creditorsAccountTypeId});
}

void setDispensarySection(DbConnection& db, int sectionId)
{
    db.execute(QStringLiteral("UPDATE SETUP SET DISPENSARYSECTIONID = ?"), {sectionId});
}

void defaultMixtureProduct(DbConnection& db)
{
    db.execute(QStringLiteral("UPDATE SETUP SET MIXTUREPRODCODE = 0 WHERE MIXTUREPRODCODE IS NULL"));
}

bool moveCashUpPoint(DbConnection& db, CashUpPoint point, qint64 expected, qint64 to)
{
    const QString column = point == CashUpPoint::DayEnd ? QStringLiteral("LASTTILLCASHUP_POINT") : QStringLiteral("LASTSHIFTCASHUP_POINT");
    return db.execute(QStringLiteral("UPDATE CONTROLS SET %1 = ? WHERE COALESCE(%1, 0) = ?").arg(column), {to, expected}) > 0;
}

}  // namespace qm::reference
