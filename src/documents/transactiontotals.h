#pragma once
// The tender record of every document (TRANSACTIONTOTALS): one row per
// document and tender, written by WriteTransactionTotal for every document
// save, and the fiscal device's numbers set on all rows of a document after
// it has answered.

#include "core/money.h"
#include "documents/carddetails.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::documents {

// The document's first line in TRANSACTIONS as its save wrote it: the tender
// record repeats these (DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID).
struct DocumentHead {
    QString branchNo;
    int tranType = 0;
    std::optional<int> accountId;  // none: the line's account is empty
};

// One tender row as the saving document hands it over.
struct TenderTotal {
    int salesPersonId = 0;
    qint64 transNo = 0;
    Money transTotal;      // part of the document carried by this tender, base currency
    Money discountFactor;  // the document's overall discount, percent
    int authorisedBy = 0;
    Money amountTendered;  // tender currency
    Rate tenderExchange = Rate(1);
    int tenderType = 0;
    Money changeAmount{};  // tender currency
    CardDetails card{};    // empty unless this tender was paid electronically
    QString tenderRef{};
    QString fiscalMessage{};
    QString returnReason{};
    // The record's place among its document's tender records, in the order
    // the tenders were taken (1 the first); 0 for a document's only record.
    int tenderLine = 0;
    // The document's first line, which its save has just written; none: it
    // is read back from TRANSACTIONS.
    std::optional<DocumentHead> head{};
};

// Widths of the text columns. The card values are cut to theirs; the three
// texts the till's operator or device gives (tender reference, fiscal
// message, return reason) must fit, else the row is refused.
namespace widths {
constexpr int TenderRef = 50;
constexpr int FiscalTransRef = 200;
constexpr int ReturnReason = 255;
constexpr int EftAccountType = 50;
constexpr int EftTerminalId = 50;
constexpr int EftMerchantNo = 50;
constexpr int EftAccountNo = 50;
constexpr int EftTransNo = 20;
constexpr int EftReferenceNo = 20;
constexpr int RevMaxDeviceId = 100;
constexpr int FiscalDayCount = 100;
constexpr int ZimraReceiptNo = 100;
constexpr int ZimraInvoiceNo = 100;
}  // namespace widths

// The card values as a tender row keeps them: each cut to its column, the
// number masked to its last four digits.
CardDetails storedCard(const CardDetails& card);

// DISCOUNT of a row: factor x total / 100, two decimals, halves away from zero.
Money discountOf(Money discountFactor, Money transTotal);

// Adds the row, stamped with the logged-in operator (UserId) and the
// workstation's clock. It joins the caller's transaction, so a failing row
// fails the whole document: it throws AppError (a text too long for its
// column, a database error) and writes nothing. The card number is stored
// masked to its last four digits. The row also carries the document's branch,
// transaction type and account as its first line in TRANSACTIONS holds them
// (DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID): given in `head`, or else read
// back, so write the lines first. A document without lines and without a
// head leaves the three empty.
void WriteTransactionTotal(DbConnection& db, const TenderTotal& row);
// The same for many rows at once (a run that writes many documents), in
// few statements; all or nothing like one row.
void WriteTransactionTotals(DbConnection& db, const QList<TenderTotal>& rows);

// The fiscal device's answer, set alike on every tender row of the document.
// Each value is cut to its column (the message to its first 200 characters,
// the numbers to 100): a device that answers with a longer field still has
// its answer stored.
struct FiscalAnswer {
    QString deviceId;
    QString fiscalDay;
    QString message;
    QString receiptNo;
    QString invoiceNo;
};
void UpdateFiscalReference(DbConnection& db, qint64 transNo, const FiscalAnswer& answer);

// A sale's change turned into loyalty points by the document `fundingTransNo`:
// marked once. False when the sale's change was funded already (or the sale
// has no totals row).
bool markChangeFunded(DbConnection& db, qint64 saleTransNo, qint64 fundingTransNo);

// A document handed to the accounting package: POSTED set to 1 on its tender
// rows where it is still 0. False when no row changed (already exported, by
// this run or by another one that got there first, or no totals row).
bool markExported(DbConnection& db, qint64 transNo);
// The same for many documents, a few dozen a statement: gives the documents
// of which a row changed.
QSet<qint64> markExported(DbConnection& db, const QList<qint64>& transNos);

// A debtor account made here that moves to a new id (suppliers/ownrecords.h,
// registered by this folder's module): every tender row of a document on
// `fromAccount` names `toAccount`.
void rekeyDocumentAccount(DbConnection& db, qint32 fromAccount, qint32 toAccount);

}  // namespace qm::documents
