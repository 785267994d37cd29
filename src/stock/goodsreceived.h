#pragma once
// Goods received notes: what the receiving window reads when it opens and
// while lines are keyed (settings, warehouses, suppliers, the product's
// stock line, VAT rates), and the posting of a note. The posting is one
// transaction: for each line the stock line (locked, in key order) raised
// at its weighted average cost or made when missing, the price history, the
// product's usual supplier and its stock lines in the other warehouses
// repriced; one TRANSACTIONS row per line, the tender record, the
// 'Receiving' type's journal, and the note's total raised on the supplier's
// balance and credited on its ledger account beside that journal (a type
// without setup rows posts neither). A failure anywhere writes nothing.

#include "stock/warehouse.h"
#include "catalogue/stockledger.h"
#include "stock/receiptrules.h"
#include "stock/receivedstock.h"
#include "stock/stockdocument.h"

#include <QDateTime>
#include <QList>
#include <functional>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// The branch's receiving settings, read once when the window opens; its
// type is the 'Receiving' one.
struct ReceivingSettings : ReceivingSwitches {
    bool receiveInSupplierCurrency = false;
    bool vatInclusive = false;  // the VAT Inclusive box: ticked unless COSTWITHOUTVAT
    Money roundOffFactor = Money(1);
    // The receipt's currency: "8" without supplier currencies; with them the
    // first default tender (none when there is none).
    std::optional<int> currencyId;
};
ReceivingSettings loadReceivingSettings(DbConnection& db);

// By name.
QList<Warehouse> warehouses(DbConnection& db);

struct ReceivingSupplier {
    int code = 0;
    QString name;
    int glAccount = 0;  // GLACCOUNTID, 0 when empty
    std::optional<QString> picked{};  // the supplier as it was picked (core/pickedrecord.h)
};
std::optional<ReceivingSupplier> receivingSupplier(DbConnection& db, int code);
// The words refusing a document on supplier `code` when Process File has
// given the code to another supplier since it was picked (`picked`).
std::optional<QString> movedSupplier(DbConnection& db, int code, const std::optional<QString>& picked);

// A product as the line entry loads it: the product, its supplier and one
// of its stock lines in the pack size asked (any when none).
struct ReceiptProduct {
    int productCode = 0;
    QString name;
    int taxCode = 0;
    std::optional<Money> markup;
    int supplierCode = 0;
    QString supplierName;
    Quantity packSize;
    Money supplierCost;
    Money costInForex;
    Money priceB4Tax;
    Money selling;
    std::optional<QString> picked;  // the product as it was picked (core/pickedrecord.h)
    std::optional<QString> supplierPicked;  // its supplier, the same
};
// An active product (code 10 and up, not discontinued, its supplier known)
// whose code is the number typed or whose barcode equals the text.
std::optional<ReceiptProduct> lookUpReceiptProduct(DbConnection& db, const QString& codeOrBarcode, std::optional<Quantity> packSize);

// The VAT percent of a code; none when there is no such code.
std::optional<Money> taxPercentOf(DbConnection& db, int taxCode);

// A note as Save hands it over.
struct GoodsReceivedNote : ReceiptDocument {
    int supplierCode = 0;  // the header's: every line's supplier
    // The supplier as it was picked (core/pickedrecord.h); none when the
    // supplier box was not filled so.
    std::optional<QString> supplierPicked;
    int currencyId = 0;
    // The auto-saved receipts the lines came from: their rows go with the
    // posting (this branch's), and when fewer go than the lines the store
    // held copies of, another workstation has fetched them and the note is
    // refused with nothing written.
    QList<qint64> parkedReceipts;
    // Told as each line of the note is written (the window's progress).
    std::function<void()> lineWritten;
};

// Its total is the lines' LINETOTAL.
struct GoodsReceived : ReceivedDocument {
    qint64 creditJournalId = 0;  // the supplier's credit (taken also when the total is 0); 0 beside no journal of the type
};

// A note dated `day` in a closed creditors period (reference/closedperiod.h):
// the creditors' words, stop icon; nothing when the day is open. The window
// asks before its authorisation, the posting again holding the balance row.
std::optional<ReceiptRefusal> closedCreditorsPeriod(DbConnection& db, const QDate& day);

// Posts the note (see the top). Refused, with nothing written, when the
// note has no lines, a line carries a figure beyond its limit (naming the
// line), its day lies in a closed creditors period (asked again
// once the supplier's balance row is held: a year-end committed meanwhile
// is seen), the header's supplier is not known ("Supplier not found") or its
// auto-saved lines were fetched elsewhere; any failure of the database
// throws AppError, nothing written.
// `afterCommit` runs once the note is committed.
std::variant<GoodsReceived, ReceiptRefusal> postGoodsReceived(DbConnection& db, const GoodsReceivedNote& note,
                                                              const std::function<void(const GoodsReceived&)>& afterCommit = {});

}  // namespace qm::stock
