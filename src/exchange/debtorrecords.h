#pragma once
// Debtor accounts (type 8) of the branch exchange: every branch sends the
// accounts changed since the run's since-date; the receiving branch adds or
// overwrites them by account id through the debtors' writer. Balances never
// travel.

#include "exchange/branchexchange.h"

namespace qm::exchange {

void exportDebtorLines(DbConnection& db, const ExportFile& f, LineSink& out);
void importDebtorLine(DbConnection& db, const ImportLine& line);

}  // namespace qm::exchange
