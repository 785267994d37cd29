#pragma once
// The marks other documents set on a stored quotation (QUOTATIONS). This
// writer sits in the quotations' lowest library, on core alone, so that the
// sale below the quotations folder calls it; it runs inside the caller's
// transaction.

#include "core/money.h"

#include <QtGlobal>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// The quotation sold: its lines name the sale's document. The sale locks
// the quotation's rows at the settled records' step of the lock order
// (core/documentwrite.h) and marks them once it has its number.
void markQuotationSold(DbConnection& db, int quotationId, qint64 saleTransNo);

// The product merge's writer (registered with suppliers/codereferences.h):
// every quotation line naming the stock line (fromCode, fromPack) names
// (toCode, toPack) instead.
void rekeyQuotationLines(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);

}  // namespace qm::pos
