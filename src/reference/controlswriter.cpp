/*
 * Sets single values on the one-row tables SETUP and CONTROLS, which is why most updates have no
 * WHERE. Each function is one statement on the caller's connection, with no commit of its own, so
 * it stands or falls with the caller's transaction. Where a WHERE does appear, it tests the value
 * being replaced, so that the check and the write cannot be separated by another workstation.
 */
#include "reference/controlswriter.h"

#include "core/dbconnection.h"

namespace qm::reference {

// Assigning a column to itself is still an update, so it takes the row's write lock while the
// value stays as it was.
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

void setScriptSwitches(DbConnection& db, const ScriptSwitches& s)
{
    db.execute(QStringLiteral("UPDATE SETUP SET DETAILEDSCRIPTPROD = ?, AUTOPICKMEDAIDACCOUNT = ?, AUTOPROCESSMEDAIDSALES = ?"),
               {s.detailedScripts ? 1 : 0, s.autoPickMedAidAccount ? 1 : 0, s.autoProcessMedAidSales ? 1 : 0});
}

void defaultMixtureProduct(DbConnection& db)
{
    db.execute(QStringLiteral("UPDATE SETUP SET MIXTUREPRODCODE = 0 WHERE MIXTUREPRODCODE IS NULL"));
}

bool moveCashUpPoint(DbConnection& db, CashUpPoint point, qint64 expected, qint64 to)
{
    const QString column = point == CashUpPoint::DayEnd ? QStringLiteral("LASTTILLCASHUP_POINT") : QStringLiteral("LASTSHIFTCASHUP_POINT");
    // The column name comes from the fixed pair above and fills both %1 places; the values are
    // bound. With expected 0 and to 120, an empty point moves to 120; a second caller still
    // expecting 0 then matches no row and gets false.
    return db.execute(QStringLiteral("UPDATE CONTROLS SET %1 = ? WHERE COALESCE(%1, 0) = ?").arg(column), {to, expected}) > 0;
}

void startStocktake(DbConnection& db, qint64 stocktakeId)
{
    db.execute(QStringLiteral("UPDATE SETUP SET STOCKTAKERUNNING = 1, CURRENTSTOCKTAKEID = ?, CURRENTPOSSTOCKTAKEID = ?"),
               {stocktakeId, stocktakeId});
}

// For stocktake 7 with the tills' switch on, both ids and both switches end at 0. With it off,
// CURRENTPOSSTOCKTAKEID stays 7 and the rest is cleared.
void endStocktake(DbConnection& db)
{
    // Every SET reads the row as it was: the tills' switch decides both.
    db.execute(QStringLiteral(
        "UPDATE SETUP SET STOCKTAKERUNNING = 0, CURRENTSTOCKTAKEID = 0, "
        "CURRENTPOSSTOCKTAKEID = CASE WHEN COALESCE(STOCKTAKEPOSRUNNING, 0) <> 0 THEN 0 ELSE CURRENTPOSSTOCKTAKEID END, "
        "STOCKTAKEPOSRUNNING = CASE WHEN COALESCE(STOCKTAKEPOSRUNNING, 0) <> 0 THEN 0 ELSE STOCKTAKEPOSRUNNING END"));
}

void markAfterStocktake(DbConnection& db)
{
    // One statement copies all three counters, so the marks belong to the same moment.
    db.execute(QStringLiteral("UPDATE CONTROLS SET TRANSNOAFTERSTOCKTAKE = NEXTTRANSACTIONNO, SCRIPTNOAFTERSTOCKTAKE = NEXTSCRIPTNO, "
                              "LABELPRINTIDAFTERSTOCKTAKE = NEXTLABELPRINTID"));
}

void setDebtorPeriod(DbConnection& db, const QDate& firstDay, const QDate& lastDay)
{
    // A comparison with NULL is never true in SQL, so empty days need their own tests or they
    // would never be filled. Each day is bound twice, once to set and once to compare.
    db.execute(QStringLiteral("UPDATE CONTROLS SET FIRSTDAY = ?, LASTDAY = ? WHERE FIRSTDAY IS NULL OR LASTDAY IS NULL OR "
                              "FIRSTDAY <> ? OR LASTDAY <> ?"),
               {firstDay, lastDay, firstDay, lastDay});
}

bool setLastAgeingDay(DbConnection& db, const QDate& day)
{
    return db.execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {day}) > 0;
}

bool setExchangeUploadDate(DbConnection& db, const QDate& day)
{
    return db.execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?"), {day}) > 0;
}

bool setExchangeFlags(DbConnection& db, bool supplier, bool department, bool product, bool stocks, bool debtors, bool sales)
{
    const auto bit = [](bool on) { return on ? 1 : 0; };
    return db.execute(QStringLiteral("UPDATE CONTROLS SET INFOSUPPLIER = ?, INFODEPT = ?, INFOPRODUCT = ?, INFOSTOCKS = ?, INFODEBTORS = ?, "
                                     "INFOSALES = ?"),
                      {bit(supplier), bit(department), bit(product), bit(stocks), bit(debtors), bit(sales)}) > 0;
}

void raiseLastTransNoSent(DbConnection& db, qint64 transNo)
{
    // Sending 500 raises a stored 480 or an empty value to 500, while a stored 520 stays.
    db.execute(QStringLiteral("UPDATE CONTROLS SET LASTTRANSNOSENT = ? WHERE LASTTRANSNOSENT IS NULL OR LASTTRANSNOSENT < ?"),
               {transNo, transNo});
}

void setCashControlAccount(DbConnection& db, int accountId)
{
    // The account id is bound as text, unlike the whole numbers bound above.
    db.execute(QStringLiteral("UPDATE SETUP SET CASHCONTROLACCOUNT = ?"), {QString::number(accountId)});
}

}  // namespace qm::reference
