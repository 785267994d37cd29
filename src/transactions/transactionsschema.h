#pragma once
#include "core/schema.h"

namespace qm::pos {

// TRANSACTIONS: one row per line of every document (sales, returns, stock
// movements, money rows), with the indexes the account look-ups walk.
SchemaModule transactionsSchemaModule();

}  // namespace qm::pos
