#pragma once
// Debtor accounts (type 8) of the branch exchange: every branch sends the
// accounts changed since the run's since-date; the receiving branch adds or
// overwrites them by account id through the debtors' writer. Balances never
// travel. Each account's number goes on a line of its own before it (type
// 13: "13:" account id, number), which versions knowing types 0 to 12 only
// pass over; an account new here takes the number sent where no account
// here has it, else a free one, and is named with it (so is one that came
// without a number).

#include "exchange/branchexchange.h"

namespace qm::exchange {

void exportDebtorLines(DbConnection& db, const ExportFile& f, LineSink& out);
void importDebtorLine(DbConnection& db, const ImportLine& line);
void importAccountNumberLine(DbConnection& db, const ImportLine& line);

}  // namespace qm::exchange
