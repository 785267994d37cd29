#pragma once
// The tables of the till's own people: cash and loyalty customers with their
// points movements and balance view, lay-by accounts and sales people.

#include "core/schema.h"

namespace qm::pos {

// CUSTOMERS, CUSTOMERLOYALTYPOINTS, VIEW_CUSTOMERLOYALTYPOINTS, LAYBYACCOUNTS
// and SALESPERSONS. Needs the tender records (TRANSACTIONTOTALS) first: the
// funding marks a sale's funded change on them.
SchemaModule customersSchemaModule();

}  // namespace qm::pos
