#pragma once
#include "core/schema.h"

namespace qm::tillcash {

// WORKPLANLOGS: the trading periods the start of day opens and the Z reading
// closes. A module of its own, registered before everything that sells, since
// every till document asks whether the trading day is open.
SchemaModule tradingPeriodsSchemaModule();

// The cash-up: TENDERDENOMINATIONS, DAYENDTOTALS, DAYENDDENOMINATIONS,
// DAYENDSHIFTTOTALS and the view VIEW_ZREADVALUES over the tender records of
// the till documents (needs TRANSACTIONS, TRANSACTIONTOTALS, TRANTYPE and
// TENDERS first); then ZREADHISTORY and SHIFTENDHISTORY, the saved readings;
// then TILLFLOAT (one float per operator) and CASHDRAWER_LOG (no-sale openings).
SchemaModule schemaModule();

}  // namespace qm::tillcash
