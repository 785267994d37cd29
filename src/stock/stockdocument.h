#pragma once
// Posting a stock document (a goods received note, and the returns and
// transfers that follow its pattern) as one transaction: the document's own
// locks and reads first (its stock lines in key order, then balances), then
// its numbers from the counters, its rows, the tender record, the journal of
// its transaction type and any rows of its own after it; all or nothing, run
// again from the start when the server gives the transaction up. Printing
// waits until the commit is done.

#include "core/money.h"
#include "ledger/postingengine.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

struct StockDocumentNumbers {
    qint64 transNo = 0;  // NEXTTRANSACTIONNO
    qint64 docNo = 0;    // the document's own counter
};

// What the rows of a document add up to: the tender record's total and the
// amounts its transaction type's journal picks from.
struct StockDocumentAmounts {
    Money total;
    ledger::CostAmounts journal;
};

struct StockDocumentPosted {
    StockDocumentNumbers numbers;
    StockDocumentAmounts amounts;
    qint64 journalId = 0;  // the type's journal; 0 when its setup posts nothing
};

struct StockDocument {
    int tranType = 0;
    QString documentCounter;  // the CONTROLS column of the document's number ("NEXTPURCHASENO")
    QString refPrefix;        // the journal's reference before the number ("PURCH/RECP-")
    QString details;          // the journal's details ("Purchase Receipt")
    int authorisedBy = 0;     // the tender record's authoriser
    QString branchNo;         // the first line's branch, repeated on the tender record
    QDate postingDate;
    // The document's locks and reads, before its numbers are taken.
    std::function<void(DbConnection&)> lock;
    // The rows of the document under its numbers; what they add up to.
    std::function<StockDocumentAmounts(DbConnection&, const StockDocumentNumbers&)> write;
    // Rows after the type's journal (the supplier's own ledger row).
    std::function<void(DbConnection&, const StockDocumentPosted&)> finish;
    // After the commit: printing, the window's own follow-up.
    std::function<void(const StockDocumentPosted&)> afterCommit;
};

// Posts the document; throws AppError with nothing written when any step
// fails (a refusal thrown by `lock` or `write` passes through unchanged).
StockDocumentPosted postStockDocument(DbConnection& db, const StockDocument& doc);

}  // namespace qm::stock
