#pragma once
// Single values of the branch's settings row (SETUP) and controls row
// (CONTROLS) that other folders set: each through its own typed setter here,
// inside the caller's transaction. The setup and control windows save their
// whole forms through SystemSetup and ControlVariables; the document
// counters of the controls row are core's Counters.

#include <QDate>
#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::reference {

// Locks the settings row until the caller's transaction ends, changing
// nothing: workstations that close a stocktake queue on it.
void holdSetupRow(DbConnection& db);

// The ledger's control accounts that debtor and creditor sub-accounts are
// opened under: each main account number and the type its sub-accounts get.
struct LedgerControlAccounts {
    QString debtorsMainAccount;
    int debtorsAccountTypeId = 0;
    QString creditorsMainAccount;
    int creditorsAccountTypeId = 0;
};
void setLedgerControlAccounts(DbConnection& db, const LedgerControlAccounts& accounts);

// The shop section whose products the till sells by script.
void setDispensarySection(DbConnection& db, int sectionId);

// The script switches of a pharmacy's tills: scripts sold line by line
// (DETAILEDSCRIPTPROD, "Show Details Of Script When Selling"), the society's
// debtor account put on a medical-aid sale by itself (AUTOPICKMEDAIDACCOUNT)
// and the medical aids' parts still due charged by the day end
// (AUTOPROCESSMEDAIDSALES).
struct ScriptSwitches {
    bool detailedScripts = false;
    bool autoPickMedAidAccount = false;
    bool autoProcessMedAidSales = false;
};
void setScriptSwitches(DbConnection& db, const ScriptSwitches& switches);

// The mixture product code as 0 when it holds no value (the sale screen reads
// it as a number); a code already set stays.
void defaultMixtureProduct(DbConnection& db);

// The point up to which a reading has closed the till's documents: the
// day-end's (Z reading) or the shift's.
enum class CashUpPoint { DayEnd, Shift };
// Moves a cash-up point from `expected` (no value counts as 0) to `to`.
// False when the point no longer holds `expected`: another workstation moved
// it meanwhile, and nothing changed.
bool moveCashUpPoint(DbConnection& db, CashUpPoint point, qint64 expected, qint64 to);

// The stocktake's running state on the settings row. A new stocktake runs:
// STOCKTAKERUNNING on, CURRENTSTOCKTAKEID and CURRENTPOSSTOCKTAKEID its id
// (STOCKTAKEPOSRUNNING as it was).
void startStocktake(DbConnection& db, qint64 stocktakeId);
// The stocktake ends: STOCKTAKERUNNING off and CURRENTSTOCKTAKEID 0; where it
// ran at the tills too (STOCKTAKEPOSRUNNING on), that goes off and
// CURRENTPOSSTOCKTAKEID to 0, otherwise CURRENTPOSSTOCKTAKEID keeps its id.
void endStocktake(DbConnection& db);
// The points after the last stocktake on the controls row:
// TRANSNOAFTERSTOCKTAKE, SCRIPTNOAFTERSTOCKTAKE and LABELPRINTIDAFTERSTOCKTAKE
// take NEXTTRANSACTIONNO, NEXTSCRIPTNO and NEXTLABELPRINTID as they stand.
void markAfterStocktake(DbConnection& db);

// The open debtor period on the controls row (FIRSTDAY to LASTDAY); the row
// is written only when either day differs.
void setDebtorPeriod(DbConnection& db, const QDate& firstDay, const QDate& lastDay);
// The last ageing day (LASTAGEINGDAY), the end of the last closed period.
// False when there is no controls row.
bool setLastAgeingDay(DbConnection& db, const QDate& day);

// The branch exchange's marks after an export run: the next run's since-date
// and, on a branch that sent document lines, the highest line number sent
// (never moved back when another workstation's run sent further).
// False when there is no controls row.
bool setExchangeUploadDate(DbConnection& db, const QDate& day);
// The record kinds the export writes (INFOSUPPLIER, INFODEPT, INFOPRODUCT,
// INFOSTOCKS, INFODEBTORS, INFOSALES), all six written as 1 or 0. False when
// there is no controls row.
bool setExchangeFlags(DbConnection& db, bool supplier, bool department, bool product, bool stocks, bool debtors, bool sales);
void raiseLastTransNoSent(DbConnection& db, qint64 transNo);
// The cash control account (CASHCONTROLACCOUNT): the ledger account that
// carries every cash-book movement in the base currency.
void setCashControlAccount(DbConnection& db, int accountId);

}  // namespace qm::reference
