#pragma once
// The demo shop's ledger: the account types of the balance sheet and the
// control accounts under which debtors and suppliers get their sub-accounts,
// named in the settings row.

namespace qm {
class DbConnection;
}

namespace qm::ledger {

void addDemoRows(DbConnection& db);

// The account types the demo's accounts are opened under, in every folder:
// those it lays out here and those installed with the database.
namespace demotypes {
inline constexpr int kIncome = 1;
inline constexpr int kCurrentAssets = 2;
inline constexpr int kCurrentLiabilities = 3;
inline constexpr int kExpenses = 4;
inline constexpr int kCostOfSales = 11;
}  // namespace demotypes

}  // namespace qm::ledger
