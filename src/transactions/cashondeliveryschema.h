#pragma once
#include "core/schema.h"

namespace qm::pos {

// The cash-on-delivery records (CODTRANS): one row per delivery sale, which
// stays for good and settles as AMOUNTPAID grows or the delivery is marked
// unpaid.
SchemaModule cashOnDeliverySchemaModule();
// The condition of the open deliveries, as their index has it.
QString codOpenCondition();

}  // namespace qm::pos
