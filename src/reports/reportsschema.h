#pragma once
// The reports' own tables: the stock movements work table the stock-value and
// trading reports read, the dispensing program's label printings and the
// two views the movements build reads.

#include "core/money.h"
#include "core/schema.h"

namespace qm::reports {

SchemaModule schemaModule();

// The label printings' writers for the merges (registered with
// suppliers/codereferences.h): the dispensed and the till's stock line.
void rekeyDispensedLabels(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
void rekeyTillLabels(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);

}  // namespace qm::reports
