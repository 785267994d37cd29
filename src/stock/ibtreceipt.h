#pragma once
// Transfer receipts: stock another branch of the business despatched to
// this one, received line by line against the sending branch's number and
// its despatch number and date. What the receipt window reads when it opens
// and while lines are keyed (settings, the sending branch, the price rule of
// a received line), Accept's checks, and the posting of a receipt.
//
// The posting is one transaction: the products' rows and all their stock
// lines locked (product by product, the lines in key order), then its two
// numbers from the counters; for each line the stock line raised at its
// weighted average cost (or made from the line when it does not exist), the
// price history, the product's lines in the other warehouses repriced; one
// TRANSACTIONS row per line naming the sending branch (category 8 rows,
// GRNO the transaction number), the tender record and the 'IBT Receipt'
// type's journal. A failure anywhere writes nothing.

#include "stock/receiptrules.h"
#include "stock/receivedstock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// The branch's receiving settings as the transfer receipt window reads them
// when it opens; its type is the 'IBT Receipt' one.
struct TransferReceiptSettings : ReceivingSwitches {
    Money roundOffFactor;              // CONTROLS.ROUNDOFFACTOR; 0 without a row
    Rate defaultTenderRate = Rate(1);  // the first default tender's rate; 1 without one
};
TransferReceiptSettings loadTransferReceiptSettings(DbConnection& db);

// The name of another branch by its number as typed: nothing for this
// branch's own number, a number no branch has, or a text that is not a
// whole number.
std::optional<QString> sendingBranchName(DbConnection& db, const QString& numberText);

// The prices of a transfer line raised to the mark-up over the cost: the
// price before VAT is cost × (100 + mark-up) / 100 and the selling price
// charges VAT on the margin above cost only; with a rounding step
// (ROUNDOFFPRICE on and ROUNDOFFACTOR above 0, whatever the forex factor)
// the selling price goes up to the next multiple of the step and the price
// before VAT is taken back from it the same way. Nothing when the current
// selling price is at or above the mark-up price.
std::optional<ReceiptPrices::Selling> transferMarkupPrices(Money cost, Money markup, Money vatPercent, Money currentSelling,
                                                           const TransferReceiptSettings& settings);

// What the line fields and the header hold when Accept is pressed.
struct TransferEntry {
    QString productCode;  // TxtPCode
    QString description;  // txtProduct
    QString packSize;     // txtPackSize
    QString qtyFull;      // txtQtyFull
    QString qtyLoose;     // txtQtyLoose
    QString cost;         // TxtCost
    QString selling;      // TxtSelling
    QString priceB4Tax;   // TxtPriceB4Tax
    QString taxPercent;   // txtTaxPecent
    QString taxCode;      // txtVATCode
    QString batchNo;      // txtBatchNo
    QString expiry;       // mskExpiryDate, "dd/MM/yyyy" or the empty mask
    int warehouse = 1;    // txtBinLocationId
    std::optional<QString> picked{};  // the product looked up for the code box, as it was picked
};

// The despatch number as the receipt keeps it: the text when it is a
// number, else "0".
QString despatchNumberOf(const QString& text);

// Accept's checks in order (titled "IBT Receiving Error"); the line, the
// first refusal, or nothing at all for a selling price or a price before VAT
// not above 0. A price before VAT that is no number throws "Type mismatch".
AcceptOutcome parseTransferEntry(const TransferEntry& entry);

// Save's checks before anything is written, in order: lines held, the
// trading day open, the transaction type known, a sending branch typed, an
// exchange rate that is a number above 0. The rate, or the first refusal; a
// trading day that could not be read stops it first, in silence (its error
// box shown).
std::variant<Rate, ReceiptRefusal> checkTransferSave(int lineCount, TradingDay day, int tranType, const QString& branchText,
                                                    const QString& rateText);

// A receipt as Save hands it over; its invoice is the sending branch's
// despatch, number and date.
struct TransferReceipt : ReceiptDocument {
    int fromBranch = 0;  // the sending branch
    // Told as each line of the receipt is written (the window's progress).
    std::function<void()> lineWritten;
};

// Its total is the lines' values in the cost as entered, its VAT the VAT
// within them.
struct TransferReceived : ReceivedDocument {};

// Posts the receipt (see the top). Refused, with nothing written, when it
// has no lines, its rate is not above 0, a line carries a figure beyond
// its limit (naming the line), or a line's code was given to another product
// by Process File since the line was picked; any failure of the database
// throws AppError, nothing written. `afterCommit` runs once it is committed.
std::variant<TransferReceived, ReceiptRefusal> postTransferReceipt(DbConnection& db, const TransferReceipt& receipt,
                                                                   const std::function<void(const TransferReceived&)>& afterCommit = {});

// The demo shop's transfers: a second branch, the 'IBT Receipt' type's
// journal (the value to stock, the VAT within it moved to the VAT account)
// and one receipt from that branch of the last product's stock line.
void addDemoTransferReceipt(DbConnection& db, int stockAccount, int vatAccount);

}  // namespace qm::stock
