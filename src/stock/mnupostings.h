#pragma once
// The materials used to make a manufacturing order, and their posting.
//
// The order manufacturing window lists an order's lines and captures, per
// line, the raw materials used (a stock line, the units used, its cost and
// selling price per pack). Manu posts the captured materials: the stock
// leaves warehouse 1; D-Manu takes them back: the stock returns. A posting
// is one transaction under one number from NEXTTRANSACTIONNO:
//   1. the warehouse-1 stock lines of the materials, each once in key order,
//      moved (down for Manu, up for D-Manu); a material without a stock line
//      there refuses the posting by name;
//   2. the order's lines (MNU_ORDERS), locked, and what the order's earlier
//      postings took of each material: D-Manu returns no more of a material
//      than that;
//   3. the number;
//   4. one TRANSACTIONS row a material (the 'ManufactureReturns' type for
//      Manu, 'ManufactureReceiving' for D-Manu) with the order number as
//      DOCNO and the order line number as REFERENCE. Manu's rows leave the
//      stock at once and carry the operator as confirmer, so the stock-exit
//      confirmation never takes them again; D-Manu's rows carry no marks;
//   5. the order closes (closeMnuOrder: one closing row at most) when every
//      line of the order has a material posted, net of what D-Manu took
//      back.
// The note of the order's materials prints after the commit.

#include "core/figures.h"
#include "core/gates.h"
#include "core/messages.h"
#include "core/money.h"
#include "stock/manufacture.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// ---- The order's lines -----------------------------------------------------

// An order line as the window lists it: the lines whose product is on file,
// by ORDERLINENO.
struct MnuOrderLineItem {
    qint32 orderNo = 0;
    int orderLineNo = 0;
    int productCode = 0;
    QString productName;
    Quantity packSize;
    Quantity quantity;  // ordered, units
};
QList<MnuOrderLineItem> mnuOrderLinesForManufacture(DbConnection& db, qint32 orderNo);

// ---- Materials ---------------------------------------------------------------

// One captured material: prices per pack, quantities in units.
struct ManufacturingMaterial {
    int productCode = 0;
    QString name;
    Quantity packSize;
    Quantity units;
    Money cost;       // one pack
    Money unitPrice;  // selling price of one pack
    Money lineTotal;
    int orderLineNo = 0;  // the order line the material was used for
    std::optional<QString> picked{};  // the product as it was looked up (core/pickedrecord.h)
    bool operator==(const ManufacturingMaterial&) const = default;
    // Its units, its unit price and its line total, each within its limit.
    std::vector<FigureCheck> figures() const;
};
// units ÷ pack size × unit price, to two decimals; nothing for a pack size
// of 0.
std::optional<Money> materialLineTotal(const Quantity& units, const Quantity& packSize, Money unitPrice);

// What the window's entry fields hold when a material is stored.
struct MaterialEntry {
    QString productCode;
    QString name;
    QString packSize;
    QString units;
    QString cost;
    QString unitPrice;
    int orderLineNo = 0;
    std::optional<QString> picked{};  // the product looked up for the code box, as it was picked
};
// The material the fields make; nothing when the code or the quantity is no
// number. A pack size that is no number or 0 gives a line total of 0 (the
// posting refuses it by name).
std::optional<ManufacturingMaterial> materialFromEntry(const MaterialEntry& entry);
// The refusal of the quantity or unit price typed, or the line total they
// make, beyond its limit (core/figures.h), worked out before the material
// is taken; nothing when all are within.
std::optional<QString> materialBeyondLimits(const MaterialEntry& entry);

// ---- Posting -------------------------------------------------------------------

// The fifteen values of one material's call of the manufacturing procedures.
struct ManufacturingCall {
    QString branchNo;
    qint64 transNo = 0;
    int lineNo = 0;  // the material's position in the list, from 1
    int productCode = 0;
    Quantity packSize;
    qint32 orderNo = 0;
    int orderLineNo = 0;
    Quantity units;
    Money cost;
    Money unitPrice;
    Money lineTotal;
    int returnsType = 0;    // 'ManufactureReturns'
    int receivingType = 0;  // 'ManufactureReceiving'
    qint64 transNoAgain = 0;
    int userId = 0;
    bool operator==(const ManufacturingCall&) const = default;
};

struct ManufacturingPosting {
    qint32 orderNo = 0;
    QList<ManufacturingMaterial> materials;
    QString branchNo;
    int userId = 0;
    int authorisedBy = 0;  // D-Manu: who authorised it (0: nobody was asked)
    int tillNo = 0;
    QDate today;
    QTime time;
};

struct PostingRefusal {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::Warning;
    void show() const;
    bool operator==(const PostingRefusal&) const = default;
};

struct PostedMaterials {
    qint64 transNo = 0;
    int rows = 0;
    bool orderClosed = false;  // this posting closed the order
};

// What an order's postings took of one material for one line, net of
// D-Manu.
struct PostedMaterial {
    int orderLineNo = 0;
    int productCode = 0;
    Quantity packSize;
    Quantity units;
    bool operator==(const PostedMaterial&) const = default;
};

class ManufacturingPostings {
public:
    using Outcome = std::variant<PostedMaterials, PostingRefusal>;
    // Manu: the materials leave stock. Throws AppError, with nothing
    // written, on a database error.
    static Outcome manufacture(DbConnection& db, const ManufacturingPosting& posting);
    // D-Manu: the materials come back.
    static Outcome demanufacture(DbConnection& db, const ManufacturingPosting& posting);

    // The calls of a posting under its number: one per material whose
    // product code is above 0, the line number its position in the list
    // (skipped materials still count).
    static QList<ManufacturingCall> calls(const ManufacturingPosting& posting, qint64 transNo, const ManufactureTypes& types);
    // The order's postings so far, per order line and material, in that
    // order; materials netted to nothing are left out.
    static QList<PostedMaterial> posted(DbConnection& db, qint32 orderNo, const ManufactureTypes& types);
    // Whether every line of the order has a material posted, net of D-Manu
    // (an order without lines is not).
    static bool complete(DbConnection& db, qint32 orderNo, const ManufactureTypes& types);

private:
    static Outcome post(DbConnection& db, const ManufacturingPosting& posting, bool manufacture);
};

// The message a posting that went through shows.
QString materialsSavedText();

// D-Manu's authorisation. Without seeking nobody is asked and it goes ahead;
// otherwise the dialog's answer must authorise, and, where authorisations
// are given elsewhere, not be the operator's own ("Authorization cannot be
// done by the logged in operator", shown here). Only this D-Manu's answer
// counts: no authoriser named earlier is weighed.
struct DeManufactureGrant {
    bool granted = false;
    int authorisedBy = 0;  // 0 when nobody was asked
};
DeManufactureGrant authoriseDeManufacture(DbConnection& db, int userId, const std::function<AuthoriserAnswer()>& ask);

// The note of the order's materials (KvorReps/MnuOrderMaterials.rpt: the
// program folder's copy, else the one shipped) straight to the printer.
QStringList materialsNoteParameters(qint32 orderNo, const QString& branchNo);
void printMaterialsNote(DbConnection& db, qint32 orderNo, const QString& branchNo);

}  // namespace qm::stock
