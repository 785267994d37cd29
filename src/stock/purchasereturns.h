#pragma once
// Purchase returns: goods sent back to a supplier (a GRV). What the window
// reads when it opens and while a line is keyed (its settings, the stock
// line of a product with the units on hand, the supplier, VAT rates), the
// typed line with Accept's checks, the lines table behind the grid, and the
// save.
//
// A save is one transaction on the stock document writer: the stock lines
// (locked, in key order) taken down by the returned units unless the exit
// waits for a second person's confirmation, then the document's two numbers
// (NEXTTRANSACTIONNO, NEXTPURCHASERETURNNO), one row a line, the tender
// record and the 'Returns' type's journal (the value returned and the VAT
// within it) under the return's transaction number. The return goes to its
// supplier as a goods received note comes from it, the other way round:
// what the supplier is owed is lowered by the cost total and its own ledger
// account is debited with it in a journal of its own, beside the type's
// journal only (a type without setup rows posts neither); the rows' ACC_PAYMENT,
// which every reader of its documents counts, add up to that total.
// While the branch has stock exits confirmed by a second person the rows
// wait (both confirmation marks 0); otherwise the stock leaves at once and
// the rows carry the saving operator as confirmer, so it never leaves twice.

#include "core/messages.h"
#include "core/money.h"
#include "stock/documentlines.h"
#include "stock/receiptrules.h"
#include "stock/stockexits.h"
#include "stock/warehouse.h"

#include <QAbstractTableModel>
#include <QDate>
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

// What the window reads when it opens.
// Its type is the lowest whose module is 'Returns'.
struct PurchaseReturnSetup : ExitSetup {
    bool authorisedByTwo = false;  // SETUP.AUTHORIZEDBYTWO
};
PurchaseReturnSetup loadPurchaseReturnSetup(DbConnection& db);

// ---- Line entry ----------------------------------------------------------

// The stock line a product look-up finds, with the product's usual supplier.
struct ReturnProduct {
    int productCode = 0;
    QString name;
    int taxCode = 0;
    Money cost;     // COSTPRICE per pack, as stored
    Money selling;  // SELLINGPRICE per pack
    int supplierCode = 0;
    QString supplierName;
    Quantity packSize;
    Quantity onHand;  // QUANTITY, units
    int warehouse = 1;
    std::optional<QString> picked;  // the product as it was picked (core/pickedrecord.h)
    std::optional<QString> supplierPicked;  // its supplier, the same
};
// An active product (code 10 and up, not discontinued, with a known
// supplier) whose code is the number typed or whose barcode is the text, in
// the pack size when one is given; its line in `warehouse` when it has one
// there, else its line in the lowest warehouse.
std::optional<ReturnProduct> lookUpReturnProduct(DbConnection& db, const QString& codeOrBarcode, std::optional<Quantity> packSize,
                                                 int warehouse);

struct ReturnSupplier {
    int code = 0;
    QString name;
    std::optional<QString> picked{};  // the supplier as it was picked (core/pickedrecord.h)
};
std::optional<ReturnSupplier> returnSupplier(DbConnection& db, int code);

// The VAT percent of a code; nothing when there is no such code.
std::optional<Money> returnTaxPercent(DbConnection& db, int taxCode);

// One line of a return: units returned, prices per pack.
struct ReturnLine : ExitLine {
    int supplierCode = 0;  // the header's when the line was accepted (the save writes the header's)
    Money cost;
    Money selling;
    // units ÷ pack size × cost, to the fourth decimal, halves away from zero.
    Money exactValue() const;
    // Its units, its cost per pack and its value, each within its limit.
    std::vector<FigureCheck> figures() const;
};

// What each line of a return is worth as its row holds it (ACC_PAYMENT) and
// the grid's "Total " shows it: the lines' exact values to the cent so that
// they add up to the return's total, their sum to the cent (each line its
// running sum to the cent less the lines before it). Three lines of 0.8333
// are 0.83, 0.84 and 0.83, on the screen as in the rows.
QList<Money> returnLineValues(const QList<ReturnLine>& lines);

// Where a refusal sends the operator.
enum class ReturnField { None, Product, InvoiceNo, Quantity };

struct ReturnRefusal {
    QString text;  // empty: refused without a message (the authorisation said no)
    QString title;
    MsgIcon icon = MsgIcon::Warning;
    ReturnField field = ReturnField::None;
    // Accept's stock check: more units than the stock line holds.
    bool beyondStock = false;
    void show() const;
    bool operator==(const ReturnRefusal&) const = default;
};

// The stock check's message (Accept's, and the save's under the stock line's lock).
QString lessStockText();

// What the entry fields hold when Accept is pressed.
struct ReturnEntry {
    QString productCode;   // txtPCode
    QString description;   // txtProduct
    QString qtyFull;       // txtQtyFull
    QString qtyLoose;      // txtQtyLoose
    QString packSize;      // txtPackSize
    QString cost;          // TxtCost
    QString selling;       // txtSelling
    QString taxCode;       // txtVATCode
    QString supplierCode;  // txtSuppCode
    QString invoiceNo;     // txtInvNo, which a line needs (the return takes the header's at the save)
    QString warehouse;     // txtBinLocationId
    std::optional<QString> picked{};  // the product looked up for the code box, as it was picked
};

// Accept's checks in their order, then (when `refuseBeyondStock`) the line's
// units against `onHand`: the line, or the first refusal. A cost that is no
// number throws "Type mismatch". `linesHeld` is the number of lines held.
std::variant<ReturnLine, ReturnRefusal> parseReturnEntry(const ReturnEntry& entry, bool refuseBeyondStock, Quantity onHand,
                                                         int linesHeld);

// The lines of the return in hand, as the grid dgCode shows them: code,
// description, quantity in units, unit cost ("###,###,###,##0.0000"), line
// value as the save writes it (returnLineValues, "###,###,###,##0.00"), and
// hidden the pack size and the code again. A line added, taken off or
// changed shows the values of the lines after it again.
class ReturnLines : public DocumentLineModel<ReturnLine> {
public:
    explicit ReturnLines(QObject* parent = nullptr) : DocumentLineModel(7, parent) {}
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Line i's value as the save writes it.
    Money value(int i) const;

protected:
    void linesChanged(int row) override;

private:
    // The values of the first lines, as far as they were asked for; a line
    // added goes on from there, any other change starts again.
    mutable QList<Money> m_values;
    mutable CentsToTotal m_cents;
};

// ---- Save ----------------------------------------------------------------

// Its authorisers: this save's first (0 when nobody was asked), then the one
// who let the window open, with two authorisers (else 0).
struct PurchaseReturnDocument : StockExit<ReturnLine> {
    int supplierCode = 0;  // the header's: every row's
    // The supplier as it was picked (core/pickedrecord.h); none when the
    // supplier box was not filled so.
    std::optional<QString> supplierPicked;
    DocumentInvoice invoice;  // the header's at the save: every row's
    bool refuseBeyondStock = false;  // DISABLESALEINTONEGATIVE: no stock line below 0 at the save
    // Told as each line of the return is written (the window's progress).
    std::function<void()> lineWritten;
};

struct SavedPurchaseReturn {
    qint64 transNo = 0;
    qint64 docNo = 0;        // the purchase-return number
    Money total;             // the cost total: the tender record's and the journal's cost
    Money vat;               // the VAT within the lines' values
    qint64 journalId = 0;    // 0 when the type's setup posts nothing
    qint64 supplierJournalId = 0;  // the debit on the supplier's own account; 0 when none was written
    bool stockLeft = false;  // the stock left at the save (it prints)
};

// The header's invoice as the save takes it for every row of the return:
// the number and the date as the boxes show them, and the GRV number as a
// whole number (0 when the box holds no number).
DocumentInvoice returnInvoice(const QString& number, const QDate& date, const QString& grvNo);

// Writes the return (see the top). Refused with nothing written and no
// number taken: no lines ("No products captured"), no transaction type, no
// supplier or one not on file ("Invalid supplier code"), a pack size of 0 ("Invalid pack
// size"), a line with a figure beyond its limit (naming the line), a day in
// a closed creditors period (the creditors' words, asked
// again once the supplier's balance row is held: a year-end committed
// meanwhile is seen; reference/closedperiod.h), and, with
// `refuseBeyondStock` while the stock leaves, a stock line
// the return would take below 0 (the stock message naming the line). A line
// whose stock line does not exist writes its row and moves no stock. A
// database failure throws AppError with nothing written.
std::variant<SavedPurchaseReturn, ReturnRefusal> postPurchaseReturn(DbConnection& db, const PurchaseReturnDocument& doc);

// The save as the window runs it: no lines, the type, an invoice number
// (emptied after the lines: "Enter Invoice No", back to its box), the
// trading day (the return's day in the newest open trading period), the
// creditors' period (the day open), then the authorisation (`authorise`
// answers this save's authoriser, 0 when it let the save through without
// asking, nothing when it refused: a refusal without a message), with two
// authorisers required the first (`doc.authoriserTwo`) not this one, then
// postPurchaseReturn.
std::variant<SavedPurchaseReturn, ReturnRefusal> SavePurchaseReturn(DbConnection& db, PurchaseReturnDocument doc, bool authorisedByTwo,
                                                                    const std::function<std::optional<int>()>& authorise);

}  // namespace qm::stock
