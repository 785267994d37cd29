#pragma once
// Despatches of stock to another branch: what the despatch window reads when
// it opens, the destination branch and stock line look-ups of line capture,
// the typed line and the table model behind the lines grid, Accept's checks,
// and the save.
//
// A save is one transaction on the stock document poster: every stock line
// locked in key order (the units taken off unless the exit waits for a
// second person; with the branch's negative-stock rule on, checked again
// under the lock), then the document's two numbers (NEXTTRANSACTIONNO,
// NEXTPURCHASERETURNNO), one row per line, the tender record and the 'IBT
// Despatch' type's journal. A line whose stock line is missing is written
// with nothing on hand and moves no stock. While exits wait, both
// confirmation marks are 0; otherwise the rows carry the saving operator as
// confirmer, so the confirmation never takes the stock off again.

#include "core/messages.h"
#include "core/money.h"
#include "stock/documentlines.h"
#include "stock/stockexits.h"
#include "stock/warehouse.h"

#include <QAbstractTableModel>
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

inline const QString kDespatchErrorTitle = QStringLiteral("IBT Despatch Error");
inline const QString kDespatchTitle = QStringLiteral("IBT Despatch");

// The control a refusal sends the operator back to.
enum class DespatchField { None, Branch, Product, Quantity, Cost };

struct DespatchRefusal {
    QString text;  // empty: refused without a message (the authorisation said no)
    QString title = kDespatchErrorTitle;
    MsgIcon icon = MsgIcon::Warning;
    DespatchField field = DespatchField::None;
    // Accept's stock check: what the quantity boxes hold afterwards.
    std::optional<QString> qtyFullAfter;
    std::optional<QString> qtyLooseAfter;
    void show() const;
    bool operator==(const DespatchRefusal&) const = default;
};

// What the window reads when it opens.
// Its type is the lowest of module 'IBT Despatch'.
struct DespatchSetup : ExitSetup {
    bool useLatestSupplierCost = false;
};
DespatchSetup loadDespatchSetup(DbConnection& db);

// A branch number as typed: a whole number (16 bits), else nothing.
std::optional<int> despatchBranchNumber(const QString& text);
// The name of another branch (never the local one); nothing when the text is
// no branch number or no other branch has it.
std::optional<QString> otherBranchName(DbConnection& db, const QString& numberText);

// ---- Line capture ------------------------------------------------------

// The stock line a pick loads: the active product (code above 10, not
// discontinued) whose code or barcode the text is, in the pack size when one
// is given; the picked warehouse's line first.
struct DespatchStockLine {
    int productCode = 0;
    QString name;
    Quantity packSize;
    int taxCode = 0;
    Money costPrice;
    Money sellingPrice;
    Quantity onHand;
    Money supplierCost;
    std::optional<QString> picked;  // the product as it was picked (core/pickedrecord.h)
};
std::optional<DespatchStockLine> lookUpDespatchStockLine(DbConnection& db, const QString& codeOrBarcode,
                                                         std::optional<Quantity> packSize, int warehouse);

// One captured line: units leaving, prices per pack.
struct DespatchLine : ExitLine {
    Money packCost;
    Money packSelling;
    // units ÷ pack size × cost per pack, to two decimals (halves away from
    // zero): the line's ACC_PAYMENT and its part of the total.
    Money lineCost() const;
    // Its units, its cost per pack and its line cost, each within its limit.
    std::vector<FigureCheck> figures() const;
};

// What the entry fields hold when Accept is pressed.
struct DespatchEntry {
    QString productCode;  // txtPCode
    QString description;  // txtProduct
    QString qtyFull;      // txtQtyFull
    QString qtyLoose;     // txtQtyLoose
    QString cost;         // TxtCost
    QString selling;      // txtSelling
    QString packSize;     // txtPackSize
    QString taxCode;      // txtVATCode
    QString warehouse;    // txtBinLocationId
    Quantity lineStock;   // units on hand of the line looked up
    std::optional<QString> picked{};  // the product looked up for the code box, as it was picked
};
// Accept's checks in their order; the line, or the first refusal. With
// `refuseNegative` (SETUP.DISABLESALEINTONEGATIVE) more units than the stock
// line holds are refused. `linesHeld` is the number of lines captured. A
// quantity or cost typed beyond its limit, and units or a line cost beyond
// theirs, are refused in their words (core/figures.h).
std::variant<DespatchLine, DespatchRefusal> parseDespatchEntry(const DespatchEntry& entry, bool refuseNegative, int linesHeld);

// The lines of the despatch in hand, as the grid dgCode shows them: code,
// description, units, cost per pack ("###,###,###,##0.0000"), line cost
// ("###,###,###,##0.00") and the pack size (a hidden column).
class DespatchLineModel : public ExitLineModel<DespatchLine, &DespatchLine::packCost, &DespatchLine::lineCost> {
public:
    explicit DespatchLineModel(QObject* parent = nullptr) : ExitLineModel(6, parent) {}
};

// ---- Save --------------------------------------------------------------

// Its authorisers: who authorised the window's opening, then the second
// authoriser of this save (0 when none was asked).
struct DespatchDocument : StockExit<DespatchLine> {
    QString destination;  // txtFromBranch as typed
    bool refuseNegative = false;  // SETUP.DISABLESALEINTONEGATIVE as the window read it
};

struct SavedDespatch {
    qint64 transNo = 0;
    qint64 docNo = 0;
    int destination = 0;
    Money cost;  // the lines' costs: the tender record's total and the journal's cost
    Money tax;   // the VAT within the lines' costs
    qint64 journalId = 0;  // 0 when the type's setup posts nothing
    bool stockLeft = false;  // the stock left at the save (it prints)
    // Lines (from 0) whose stock line was not there: written with nothing on hand.
    QList<int> missingLines;
};

// Writes the despatch (see the top). Refused with nothing written and no
// number taken: a destination that is no number ("Enter a valid Branch No")
// or no other branch, no lines ("No products captured"), no transaction
// type, a pack size of 0, a line with a figure beyond its limit, and with
// `refuseNegative` more units than a stock line holds. A database failure (also no CONTROLS row) throws AppError with
// nothing written.
std::variant<SavedDespatch, DespatchRefusal> postDespatch(DbConnection& db, const DespatchDocument& doc);

// The save as the window runs it, in the window's order: the destination,
// the lines, the trading day (the despatch's day in the newest open trading
// period), the second authoriser (`secondAuthoriser` answers who, 0 when
// nobody was asked, nothing when it refused: a refusal without a message;
// the opening's authoriser may not be it), then postDespatch.
std::variant<SavedDespatch, DespatchRefusal> SaveDespatch(DbConnection& db, DespatchDocument doc,
                                                          const std::function<std::optional<int>()>& secondAuthoriser);

}  // namespace qm::stock
