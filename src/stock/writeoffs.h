#pragma once
// Write-offs of broken and expired stock: the two kinds and every text they
// differ in, what the window reads when it opens, the look-ups of line
// capture, the typed line and the table model behind the lines grid, the
// checks of Accept, and the save.
//
// A save is one transaction: every stock line is checked (locked, in key
// order) before anything is written, then the document's two numbers are
// taken (NEXTTRANSACTIONNO, NEXTPURCHASERETURNNO), its rows written through
// the document writer and its cost posted through its type's journal setup.
// While the branch has stock exits confirmed by a second person the stock
// waits (both confirmation marks 0); otherwise it leaves at once and the
// rows carry the saving operator as confirmer, so the exit never waits.

#include "core/messages.h"
#include "core/money.h"
#include "stock/documentlines.h"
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

enum class WriteOffKind { Breakages, ExpiredStock };

// The constants of a kind: everything the two windows differ in.
struct WriteOffTexts {
    WriteOffKind kind;
    QString window;           // frmBreakages
    QString caption;          // "Write-Off / Breakages"
    QString module;           // TRANTYPE.MODULE of its documents
    QString errorTitle;       // load, "Invalid Transaction Type", line capture
    QString tradingDayTitle;  // the trading-day refusal of the save
    QString itemTitle;        // "Item not found", "Product not found"
    QString refPrefix;        // the journal's reference before the number
    QString details;          // the journal's details
    QString reportFile;       // the document's template in KvorReps/
    QString cancelQuestion;   // Cancel's question; its title is itemTitle
    QString newProductTitle;  // "Do you want to add a new product"
    QString unitCostHeading;  // the grid's heading over the unit cost
    bool focusProductAfterCancel = false;
};
const WriteOffTexts& writeOffTexts(WriteOffKind kind);
// Both kinds, breakages first.
QList<WriteOffKind> writeOffKinds();

// Where a refusal puts the focus.
enum class WriteOffField { None, Product, Quantity };

struct WriteOffRefusal {
    QString text;  // empty: refused without a message (the authorisation said no)
    QString title;
    MsgIcon icon = MsgIcon::Warning;
    WriteOffField field = WriteOffField::None;
    void show() const;
    bool operator==(const WriteOffRefusal&) const = default;
};

// What the window reads when it opens.
struct WriteOffSetup {
    int tranType = 0;  // the lowest TRANTYPE of the kind's module; 0 for none
    bool reauthorize = false;  // SETUP.REAUTHORIZESTOCKADJUSTMENTS; false without a row
    bool useForexFactor = false;  // SETUP.USEFOREXFACTOR, handed to the document
    QList<Warehouse> warehouses;  // by name
};
WriteOffSetup loadWriteOffSetup(DbConnection& db, WriteOffKind kind);

// ---- Line capture ------------------------------------------------------

// The stock line a pick loads: the product whose code is the number, or
// whose barcode is the text, in the pack size; the picked warehouse's line
// gives the prices when the product has the pack size in several.
struct WriteOffStockLine {
    int productCode = 0;
    Quantity packSize;
    QString name;
    Money cost;     // COSTPRICE per pack, as stored
    Money selling;  // SELLINGPRICE per pack
    std::optional<QString> picked;  // the product as it was picked (core/pickedrecord.h)
};
std::optional<WriteOffStockLine> lookUpWriteOffStockLine(DbConnection& db, const QString& codeOrBarcode, const Quantity& packSize,
                                                         int warehouse);
// The product's usual supplier: nothing when the product has no row (or no
// supplier), which Accept refuses.
std::optional<int> productSupplierCode(DbConnection& db, int productCode);

// One captured line: quantity in units, prices per pack.
struct WriteOffLine {
    int supplierCode = 0;
    int productCode = 0;
    QString description;
    Quantity units;
    Money cost;     // as the cost box held it (two decimals)
    Money selling;
    Quantity packSize = Quantity(1);
    int warehouse = 1;
    std::optional<QString> picked{};  // the product as it was picked
    // units ÷ pack size × cost, to two decimals, halves away from zero: the
    // line's ACC_PAYMENT and its part of the journal.
    Money lineCost() const;
    // Its units, its cost per pack and its line cost, each within its limit.
    std::vector<FigureCheck> figures() const;
};

// What the entry fields hold when Accept is pressed.
struct WriteOffEntry {
    QString productCode;  // txtPCode
    QString description;  // txtProduct
    QString quantity;     // TxtQty
    QString cost;         // TxtCost
    QString selling;      // txtSelling
    QString packSize;     // txtPackSize
    QString warehouse;    // txtBinLocationId
    std::optional<int> supplierCode;  // of the product last loaded
    std::optional<QString> picked{};  // the product looked up for the code box, as it was picked
};
// Accept's checks in their order; the line, or the first refusal (under the
// kind's error title). `linesHeld` is the number of lines already captured.
std::variant<WriteOffLine, WriteOffRefusal> parseWriteOffEntry(WriteOffKind kind, const WriteOffEntry& entry, int linesHeld);

// The lines of the document in hand, as the grid dgCode shows them: code,
// description, quantity, unit cost ("###,###,###,##0.0000") and line cost
// ("###,###,###,##0.00"); the grid's headings are labels of the window.
class WriteOffLineModel : public QAbstractTableModel {
public:
    explicit WriteOffLineModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_lines.count(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int count() const { return m_lines.count(); }
    bool full() const { return m_lines.full(); }
    const WriteOffLine& at(int i) const { return m_lines.at(i); }
    const QList<WriteOffLine>& lines() const { return m_lines.lines(); }
    // False, and nothing added, when the document holds 50,000 lines.
    bool append(const WriteOffLine& line);
    // Line i goes; the ones after it move up. Out of range: nothing.
    void removeAt(int i);
    void clear();

private:
    DocumentLines<WriteOffLine> m_lines;
};

// ---- Save --------------------------------------------------------------

struct WriteOffDocument {
    WriteOffKind kind = WriteOffKind::Breakages;
    int tranType = 0;
    bool reauthorize = false;  // the stock waits for a second person's confirmation
    QList<WriteOffLine> lines;
    int authorisedBy = 0;  // the authoriser of this save; 0 when nobody was asked
    int userId = 0;
    int tillNo = 0;
    QString branchNo;
    QDateTime at;
};

struct SavedWriteOff {
    qint64 transNo = 0;
    qint64 docNo = 0;
    Money cost;  // the journal's amount: the sum of the lines' costs
    qint64 journalId = 0;  // 0 when the type's setup posts nothing
    bool stockLeft = false;  // the stock left at the save (it prints)
};

// Writes the document (see the top). Refused with nothing written, no number
// taken: no transaction type ("Invalid Transaction Type"), no lines ("No
// items captured"), a pack size of 0 ("Invalid pack size"), a line with a
// figure beyond its limit (naming the line), a line whose stock line is
// missing ("Item not found"), a line whose code Process File has given to
// another product since it was picked ("Product 103 was given a new number
// by Process File: choose it again"). A database failure throws
// AppError with nothing written.
std::variant<SavedWriteOff, WriteOffRefusal> postWriteOff(DbConnection& db, const WriteOffDocument& doc);

// The save as the window runs it: the trading day (the document's day in the
// newest open trading period), then the authorisation (`authorise` answers
// the authoriser, 0 when it let the save through without asking, nothing
// when it refused: a refusal without a message), then postWriteOff.
std::variant<SavedWriteOff, WriteOffRefusal> SaveWriteOff(DbConnection& db, WriteOffDocument doc,
                                                          const std::function<std::optional<int>()>& authorise);

}  // namespace qm::stock
