#pragma once
// What a till's sale does to the rows the back office's stock documents
// share, in the order a till takes them: the stock line first, then the
// transaction number from the CONTROLS row, then its own row.
#include "catalogue/stockledger.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "transactions/documentrows.h"

namespace tillsalefixture {

// Sells `units` of the line inside the caller's transaction; returns the
// sale's transaction number.
inline qint64 sell(qm::DbConnection& db, const qm::catalogue::StockLineKey& line, const qm::Quantity& units)
{
    qm::catalogue::StockMovement s;
    s.line = line;
    s.units = qm::Quantity() - units;
    s.kind = qm::catalogue::MovementKind::Sale;
    qm::catalogue::postStock(db, std::span(&s, 1));
    const qint64 n = qm::Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"));
    qm::pos::DocumentRow r;
    r.branchNo = QStringLiteral("1");
    r.transNo = n;
    r.transLineNo = 1;
    r.docNo = n;
    r.productCode = line.productCode;
    r.packSize = line.packSize;
    r.warehouse = line.warehouse;
    r.tranType = 1;
    r.quantity = units;
    r.userId = 4;
    r.timeTrans = QDate(2026, 6, 15);
    r.tTime = QTime(10, 30);
    qm::pos::writeDocumentRow(db, r);
    return n;
}

}  // namespace tillsalefixture
