#pragma once
// The writers of the till's record of authorised price overrides
// (PRICEOVERRIDES) that run outside the sale: they sit in the sale folder's
// lowest library, on core alone, so that the product merge, which does not
// build on the till, calls them.

#include "core/money.h"

namespace qm {
class DbConnection;
}

namespace qm::pos {

// The product merge's writer (registered with suppliers/codereferences.h):
// every override of the stock line (fromCode, fromPack) names (toCode,
// toPack) instead, inside the merge's transaction.
void rekeyPriceOverrides(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);

}  // namespace qm::pos
