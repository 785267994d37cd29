#pragma once
#include "core/schema.h"

namespace qm::pos {

// The quotations (QUOTATIONS): one row per quoted line under one
// QUOTATIONID; the header columns are filled on line 1 only, SALESTRANSNO
// is 0 until a sale takes the quotation. The list reads them through the
// views VIEW_QUOTATIONNAMES (the header) and VIEW_QUOTATIONAMOUNTS (the
// total), one row per quotation.
SchemaModule quotationsSchemaModule();

}  // namespace qm::pos
