#pragma once
// Tables of debtor management and customer messaging: the log of moved and
// deleted account transactions, the SMS queue, and the debtors' closed-period
// history that the e-mailed statements read.

#include "core/schema.h"

namespace qm::debtors {

SchemaModule messagingSchemaModule();

}  // namespace qm::debtors
