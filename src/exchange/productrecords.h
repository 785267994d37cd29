#pragma once
// Products (type 6) and stock-line prices (type 7) of the branch exchange:
// the central branch sends the rows changed since the run's since-date; a
// branch adds or overwrites them through the catalogue's writers. No stock
// quantity travels or moves.

#include "exchange/branchexchange.h"

namespace qm::exchange {

void exportProductLines(DbConnection& db, const ExportFile& f, LineSink& out);
void importProductLine(DbConnection& db, const ImportLine& line);

void exportStockLines(DbConnection& db, const ExportFile& f, LineSink& out);
void importStockLine(DbConnection& db, const ImportLine& line);

}  // namespace qm::exchange
