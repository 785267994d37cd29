#include "tillcash/demodata.h"

#include "core/dbconnection.h"
#include "core/workstation.h"
#include "ledger/chartofaccounts.h"
#include "ledger/demodata.h"
#include "ledger/journalsetup.h"
#include "tillcash/cashpickup.h"

namespace qm::tillcash {

namespace {

constexpr int kDemoSupervisorId = 3;  // "super", who starts the day
using namespace ledger::demotypes;

// Where a pick-up's money goes: the cash taken out of the drawer waits in
// the safe for the bank; the pick-up credits the cash control account (and
// the tender's cash book) with it.
void addPickUpSetup(DbConnection& db)
{
    const int type = CashPickUp::tranType(db);
    if (type == 0) return;
    ledger::SetupLine safe;
    safe.accountId = ledger::ensurePostingAccount(db, QStringLiteral("1300"), QStringLiteral("004"), kCurrentAssets,
                                                  QStringLiteral("Cash Pick-ups"));
    safe.costTypeId = 5;
    safe.side = QStringLiteral("DR");
    ledger::saveTranTypeSetup(db, type, {safe});
}

}  // namespace

void addDemoRows(DbConnection& db)
{
    if (db.exists(QStringLiteral("SELECT 1 FROM WORKPLANLOGS"))) return;
    const QDate today = Clock::today();
    db.execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, ?, 0)"),
               {today, today, kDemoSupervisorId});
    addPickUpSetup(db);
}

}  // namespace qm::tillcash
