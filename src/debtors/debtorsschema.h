#pragma once
#include "core/schema.h"

namespace qm::debtors {

// DEBTORS, DEBTOR_BALS and DEBTOR_CLASSES, with the system account every
// database is delivered with, and the work table of the ageing run.
SchemaModule schemaModule();

}  // namespace qm::debtors
