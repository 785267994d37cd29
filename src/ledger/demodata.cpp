#include "ledger/demodata.h"

#include "core/dbconnection.h"
#include "ledger/accounttypes.h"
#include "ledger/chartofaccounts.h"
#include "reference/controlswriter.h"

namespace qm::ledger {

namespace {

constexpr int kCurrentAssets = 2;
constexpr int kCurrentLiabilities = 3;

}  // namespace

void addDemoRows(DbConnection& db)
{
    Transaction tx(db);
    saveAccountType(db, QString::number(kCurrentAssets), QStringLiteral("CURRENT ASSETS"), QStringLiteral("4"));
    saveAccountType(db, QString::number(kCurrentLiabilities), QStringLiteral("CURRENT LIABILITIES"), QStringLiteral("5"));

    CreateMainAccount(db, QStringLiteral("1100"), kCurrentAssets, QStringLiteral("Debtors Control"));
    CreateMainAccount(db, QStringLiteral("2100"), kCurrentLiabilities, QStringLiteral("Creditors Control"));
    CreateMainAccount(db, QStringLiteral("4000"), 1, QStringLiteral("Sales"));
    CreateMainAccount(db, QStringLiteral("5000"), 11, QStringLiteral("Cost of Sales"));
    CreateMainAccount(db, QStringLiteral("6000"), 4, QStringLiteral("Operating Expenses"));
    reference::setLedgerControlAccounts(db, {QStringLiteral("1100"), kCurrentAssets, QStringLiteral("2100"), kCurrentLiabilities});
    tx.commit();
}

}  // namespace qm::ledger
