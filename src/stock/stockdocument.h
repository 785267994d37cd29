#pragma once
// Posting a stock document (a goods received note, and the returns and
// transfers that follow its pattern) as one transaction: the document's own
// locks and reads first (its stock lines in key order, then balances), then
// its numbers from the counters, its rows, the tender record, the journal of
// its transaction type and any rows of its own after it; all or nothing, run
// again from the start when the server gives the transaction up. Printing
// waits until the commit is done.

#include "catalogue/stockledger.h"
#include "core/money.h"
#include "ledger/postingengine.h"
#include "transactions/documentrows.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <functional>
#include <map>
#include <optional>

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
    // The goods at `total` (the tender record's and the journal's cost) with
    // `vat` within them.
    static StockDocumentAmounts goods(Money total, Money vat);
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

// A document of `tranType` numbered from `documentCounter`, its journal
// referenced `refPrefix` and the number, with `details`; the steps are the
// caller's to fill in.
StockDocument stockDocument(int tranType, const QString& documentCounter, const QString& refPrefix, const QString& details,
                            int authorisedBy, const QString& branchNo, const QDate& postingDate);

// Posts the document; throws AppError with nothing written when any step
// fails (a refusal thrown by `lock` or `write` passes through unchanged).
StockDocumentPosted postStockDocument(DbConnection& db, const StockDocument& doc);

// What every row of a document carries besides its line: the branch, the
// type, who wrote and authorised it, the base currency's rate and when.
struct DocumentRowHead {
    QString branchNo;
    int tranType = 0;
    int userId = 0;
    int tillNo = 0;
    int authorisedBy = 0;
    int authoriserTwo = 0;
    Rate baseCurrencyRate = Rate(1);
    QDate day;
    QTime time;
};
// The supplier's invoice a document's header names (on a transfer receipt
// the sending branch's despatch), as the header shows it when the document
// is saved: every row carries it, whatever the header held as each line was
// accepted.
struct DocumentInvoice {
    QString number;
    QDate date;     // null: none
    int grnNo = 0;  // the GRN (GRV) number keyed; 0: none
    // The number and the date on a row (the GRN number is the document's to place).
    void onRow(pos::DocumentRow& row) const;
    bool operator==(const DocumentInvoice&) const = default;
};

// Row `lineNo` (from 1) of a document under its numbers: the head's columns,
// the stock line's, the units and the VAT code; the rest is the caller's.
pos::DocumentRow stockDocumentRow(const StockDocumentNumbers& numbers, int lineNo, const DocumentRowHead& head,
                                  const catalogue::StockLineKey& line, Quantity units, int taxCode);

// The VAT percent of each code a document's lines name, each read once when
// first asked (0 for a code that does not exist).
class TaxPercents {
public:
    Money of(DbConnection& db, int taxCode);
    void clear() { m_percents.clear(); }

private:
    std::map<int, Money> m_percents;
};

// A stored amount; 0 for an empty column.
Money storedMoney(const QVariant& v);

// The first row of `select` (its columns, tables and a WHERE that starts with
// "(P.PRODUCTCODE = ? OR P.BARCODE = ?)") for the product whose code is the
// number typed or whose barcode is the text, in `packSize` when one is given,
// in the order `orderBy` (" ORDER BY ..."), which may name `warehouse` (its
// one place to bind); nothing for an empty text.
std::optional<QSqlRecord> productByCodeOrBarcode(DbConnection& db, const QString& select, const QString& codeOrBarcode,
                                                 std::optional<Quantity> packSize, const QString& orderBy,
                                                 std::optional<int> warehouse = std::nullopt);

// How a document names its transaction type's MODULE: as a LIKE pattern
// (goods received, purchase return), or the name itself, case aside (the
// IBT despatch).
enum class ModuleMatch { Like, Folded };
// The lowest transaction type whose MODULE matches `module`; 0 when there is
// none.
int firstTypeOf(DbConnection& db, ModuleMatch match, const QString& module);

// The rate of the default tender, 1 when there is none.
Rate defaultTenderRate(DbConnection& db);

}  // namespace qm::stock
