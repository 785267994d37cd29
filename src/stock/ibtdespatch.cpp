/*
 * Looks up branches and stock lines, turns the typed entry into priced lines, and saves the
 * captured document as a stock exit to another branch. SaveDespatch runs the window's checks and
 * the second authorisation, then hands over to postDespatch, which repeats the checks on
 * destination and lines and does the posting. Inside it the lock step records what each stock line
 * held and the write step uses up those figures row by row, so lock has to run before write.
 * Refusals are returned as values, except inside the transaction, where they are thrown and turned
 * back into values at the end.
 */
#include "stock/ibtdespatch.h"

#include "catalogue/stockledger.h"
#include "core/pickedrecord.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/settingsrow.h"
#include "ledger/postingengine.h"
#include "stock/exitconfirmation.h"
#include "stock/goodsreceived.h"
#include "stock/receiptrules.h"
#include "stock/stockdocument.h"
#include "stock/stockexits.h"
#include "transactions/documentrows.h"

#include <QSqlRecord>
#include <map>

namespace qm::stock {

namespace {

DespatchRefusal despatchRefusal(const QString& text, DespatchField field = DespatchField::None, const QString& title = kDespatchErrorTitle)
{
    DespatchRefusal r;
    r.text = text;
    r.title = title;
    r.field = field;
    return r;
}

DespatchRefusal branchNotFound()
{
    return despatchRefusal(QStringLiteral("       Branch not found\nLocal Branch is not accepted"), DespatchField::Branch);
}

DespatchRefusal lessStockThanDespatched()
{
    return despatchRefusal(QStringLiteral("There is less stock than the one on your Purchase Return"), DespatchField::Quantity,
                           QStringLiteral("Purchase Return Error"));
}

// A refusal raised inside the despatch's transaction: it rolls back.
struct DespatchRefused {
    DespatchRefusal refusal;
};

}  // namespace

void DespatchRefusal::show() const
{
    // An empty text is a silent refusal, such as the default one SaveDespatch returns when the
    // second authoriser says no; no box opens for it.
    if (!text.isEmpty()) msgBox(text, title, icon);
}

DespatchSetup loadDespatchSetup(DbConnection& db)
{
    DespatchSetup s;
    const SettingsRow setup = loadExitSetup(db, s, ModuleMatch::Folded, QStringLiteral("IBT Despatch"),
                                            {QStringLiteral("USELATESTSUPPLIERCOST")});
    // Without a settings row the flag keeps its default of false.
    if (setup.exists()) s.useLatestSupplierCost = setup.yesNo(QStringLiteral("USELATESTSUPPLIERCOST"));
    return s;
}

std::optional<int> despatchBranchNumber(const QString& text)
{
    const auto n = wholeNumberOf(text.trimmed());
    // The range test comes after the whole number is read: 32767 passes, 32768 gives nothing. Zero
    // and negative numbers are let through here and fail only if no branch carries them.
    if (!n || *n < INT16_MIN || *n > INT16_MAX) return std::nullopt;
    return n;
}

std::optional<QString> otherBranchName(DbConnection& db, const QString& numberText)
{
    const auto number = despatchBranchNumber(numberText);
    if (!number) return std::nullopt;
    // COALESCE makes a branch with a null LOCAL count as another branch. A branch found with a
    // null name gives an empty string, not nothing, so callers must test the optional and not the
    // text.
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE COALESCE(LOCAL, 0) = 0 AND BRANCHNO = ?"),
                                         {*number});
    if (!row) return std::nullopt;
    return row->value(0).toString();
}

// ---- Line capture ------------------------------------------------------

std::optional<DespatchStockLine> lookUpDespatchStockLine(DbConnection& db, const QString& codeOrBarcode,
                                                         std::optional<Quantity> packSize, int warehouse)
{
    // The picked warehouse's line first: its units are the ones the stock check weighs.
    const auto row = productByCodeOrBarcode(
        db,
        QStringLiteral("SELECT P.PRODUCTCODE, P.PRODUCTNAME, M.PACKSIZE, P.TAXCODE, M.COSTPRICE, M.SELLINGPRICE, M.QUANTITY, "
                       "M.SUPPLIERCOST FROM PRODUCTS P INNER JOIN STOCKMAST M ON P.PRODUCTCODE = M.PRODUCTCODE "
                       "WHERE (P.PRODUCTCODE = ? OR P.BARCODE = ?) AND P.PRODUCTCODE > 10 AND P.DISCONTINUEDON IS NULL"),
        codeOrBarcode, packSize, QStringLiteral(" ORDER BY CASE WHEN M.WAREHOUSEID = ? THEN 0 ELSE 1 END, M.WAREHOUSEID"), warehouse);
    if (!row) return std::nullopt;
    DespatchStockLine l;
    l.productCode = row->value(0).toInt();
    l.name = row->value(1).toString();
    l.packSize = Quantity::fromVariant(row->value(2));
    // A null tax code reads as 0, and a null quantity further down as nothing on hand.
    l.taxCode = row->value(3).isNull() ? 0 : row->value(3).toInt();
    l.costPrice = storedMoney(row->value(4));
    l.sellingPrice = storedMoney(row->value(5));
    l.onHand = row->value(6).isNull() ? Quantity() : Quantity::fromVariant(row->value(6));
    l.supplierCost = storedMoney(row->value(7));
    // parseDespatchEntry copies such a record from the entry to the line, and the lock step of the
    // save passes the lines to movedProductLine before it touches stock.
    l.picked = pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), l.productCode);
    return l;
}

Money DespatchLine::lineCost() const
{
    // 30 units in packs of 12 at 5.00 a pack give 30 / 12 × 5.00 = 12.50. The zero test keeps a
    // pack size of 0 away from the division and answers a cost of zero instead.
    return packSize.isZero() ? Money() : packValue(units, packSize, packCost, 2, Rounding::HalfAwayFromZero);
}

std::vector<FigureCheck> DespatchLine::figures() const
{
    // Each lambda holds this line's address and reads the figure when called, so the list must not
    // outlive the line, and a copy of the line needs a list of its own.
    return {{QStringLiteral("Quantity"), Figure::Quantity, [this] { return units; }},
            {QStringLiteral("Cost Price"), Figure::Cost, [this] { return packCost; }},
            {QStringLiteral("Line Cost"), Figure::Amount, [this] { return lineCost(); }}};
}

// The order of the checks decides which message the operator sees when several fields are wrong.
// Nothing outside is changed: the caller adds the returned line itself.
std::variant<DespatchLine, DespatchRefusal> parseDespatchEntry(const DespatchEntry& e, bool refuseNegative, int linesHeld)
{
    if (e.productCode.isEmpty() || e.description.isEmpty())
        return despatchRefusal(QStringLiteral("Enter Product Code and Description"), DespatchField::Product);
    // A figure beyond its box's limit (a scan in the wrong box) is refused
    // before any other check works on it.
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Qty -Full"), Figure::Quantity, e.qtyFull),
                                              typedFigure(QStringLiteral("Qty -Loose"), Figure::Quantity, e.qtyLoose)}))
        return despatchRefusal(*beyond, DespatchField::Quantity);
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Cost Price"), Figure::Cost, e.cost)}))
        return despatchRefusal(*beyond, DespatchField::Cost);
    const auto full = numberOf(e.qtyFull);
    const auto loose = numberOf(e.qtyLoose);
    if (!full || !loose) return despatchRefusal(QStringLiteral("Enter valid quantity figures"), DespatchField::Quantity);
    // Refused only when neither box is above zero, so 0 full packs and 5 loose units are enough.
    if (*full <= Money() && *loose <= Money()) return despatchRefusal(QStringLiteral("Enter valid quantity figure"), DespatchField::Quantity);
    const auto cost = numberOf(e.cost);
    if (!cost || *cost <= Money()) return despatchRefusal(QStringLiteral("Enter valid cost figure"), DespatchField::Cost);
    const auto pack = numberOf(e.packSize);
    // A pack size of 0 gives no line cost, and no stock line a despatch may name.
    if (!pack || pack->isZero()) return despatchRefusal(QStringLiteral("Invalid pack size"), DespatchField::Product);
    // The line's units and value worked out, and refused in words, before
    // the line is taken.
    const std::optional<Quantity> units = workedOutWithin(Figure::Quantity, [&] { return *full * *pack + *loose; });
    if (!units) return despatchRefusal(beyondLimitText(QStringLiteral("Quantity"), Figure::Quantity), DespatchField::Quantity);
    // Weighs this one entry against the stock read at look-up. Lines already captured for the same
    // stock line are not counted here; postDespatch adds them up.
    if (refuseNegative && *units > e.lineStock) {
        DespatchRefusal r = lessStockThanDespatched();
        // The refusal also says what the boxes should hold next: 0 full packs and the whole stock
        // as loose units. With 7 on hand that is 0 and 7; with none or a negative figure, 0 and 0.
        const bool some = e.lineStock > Quantity();
        r.qtyFullAfter = QStringLiteral("0");
        r.qtyLooseAfter = some ? fmt::plain(e.lineStock) : QStringLiteral("0");
        return r;
    }
    if (linesHeld >= DocumentLines<DespatchLine>::kCapacity)
        return despatchRefusal(QStringLiteral("Maximum number of lines reached"), DespatchField::Product);
    const std::optional<int> code = wholeNumberOf(e.productCode);
    // The first check only asks that the code box is not empty, so text that is no whole number
    // gets this far and ends in an exception, not in a refusal.
    if (!code) throw AppError::typeMismatch();
    DespatchLine l;
    // Only the ExitLine part is assigned, by position, so a change in the order of its fields has
    // to be followed here. An unreadable tax code becomes 0 and an unreadable warehouse 1.
    static_cast<ExitLine&>(l) = {*code, e.description, *units, *pack, wholeNumberOf(e.taxCode).value_or(0), wholeNumberOf(e.warehouse).value_or(1)};
    l.picked = e.picked;
    l.packCost = *cost;
    l.packSelling = numberOf(e.selling).value_or(Money());
    // The typed cost and the units have passed their limits by now, but the line cost worked out
    // from them can still be too large.
    if (const auto beyond = firstBeyondLimit(l.figures())) return despatchRefusal(*beyond, DespatchField::Quantity);
    return l;
}

// ---- Save --------------------------------------------------------------

std::variant<SavedDespatch, DespatchRefusal> postDespatch(DbConnection& db, const DespatchDocument& doc)
{
    const auto destination = despatchBranchNumber(doc.destination);
    if (!destination) return despatchRefusal(QStringLiteral("Enter a valid Branch No"), DespatchField::Branch);
    if (doc.lines.isEmpty()) return despatchRefusal(QStringLiteral("No products captured"), DespatchField::Product);
    if (doc.tranType == 0) return despatchRefusal(QStringLiteral("Invalid Transaction type\nContact Helpdesk For Assistance"));
    // lineCost answers zero for a pack size of 0, so without this test such a line would be posted
    // with units but no value.
    for (const DespatchLine& l : doc.lines)
        if (l.packSize.isZero()) return despatchRefusal(QStringLiteral("Invalid pack size"), DespatchField::Product);
    if (const auto beyond = firstLineBeyondLimits(doc.lines)) return despatchRefusal(*beyond, DespatchField::Product);
    // The destination is another branch on file, whatever the window last looked up.
    if (!otherBranchName(db, doc.destination)) return branchNotFound();

    const QDate today = doc.at.date();
    const QTime now = doc.at.time();
    // Each line cost is rounded once and kept, so the rows, the VAT and the total work from the
    // same figures and the rows add up to the total.
    QList<Money> costs;
    costs.reserve(doc.lines.size());
    Money total;
    for (const DespatchLine& l : doc.lines) {
        costs.append(l.lineCost());
        total += costs.last();
    }

    SavedDespatch out;
    out.destination = *destination;
    out.stockLeft = !doc.reauthorize;
    std::map<catalogue::StockLineKey, Quantity> held;  // what each stock line holds as its next row reads it
    StockDocument sd = stockDocument(doc.tranType, QStringLiteral("NEXTPURCHASERETURNNO"), QStringLiteral("IBT Desp-"),
                                     QStringLiteral("IBT Despatch"), doc.userId, doc.branchNo, today);
    // Throws before any stock is touched if a product has moved. This step and the write step both
    // clear what they collect before filling it, so a repeated run starts afresh.
    sd.lock = [&](DbConnection& c) {
        if (const auto moved = movedProductLine(c, doc.lines)) throw DespatchRefused{despatchRefusal(*moved, DespatchField::Product)};
        // Each stock line once, in key order: locked, stamped, and its units
        // taken off unless the exit waits.
        held.clear();
        // Several lines may name one stock line, so their units are summed first: two lines of 6
        // against 10 on hand each pass at Accept, but their 12 are refused here.
        std::map<catalogue::StockLineKey, Quantity> wanted;
        for (const DespatchLine& l : doc.lines) wanted[l.stockLine()] += l.units;
        const auto moves =
            exitMovements(doc.lines, catalogue::MovementKind::TransferOut, {doc.userId, today, now, true}, !doc.reauthorize);
        // The movements have already been applied when this loop looks at them. A refusal
        // therefore has to leave by throwing, so that the transaction undoes them.
        for (const catalogue::PostedLine& p : catalogue::postStock(c, moves)) {
            // A missing stock line is left out of held, and the write step knows it by that
            // absence.
            if (!p.exists) continue;
            held[p.line] = p.before;
            // The negative-stock rule weighed again under the line's lock.
            if (doc.refuseNegative && wanted[p.line] > p.before) throw DespatchRefused{lessStockThanDespatched()};
        }
    };
    sd.write = [&](DbConnection& c, const StockDocumentNumbers& n) {
        out.missingLines.clear();
        out.tax = Money();
        const DocumentRowHead head = doc.rowHead(defaultTenderRate(c));
        const ExitMarks marks = exitMarksAtSave(doc.reauthorize, doc.userId);
        TaxPercents percents;
        QList<pos::DocumentRow> rows;
        rows.reserve(doc.lines.size());
        for (qsizetype i = 0; i < doc.lines.size(); ++i) {
            const DespatchLine& l = doc.lines[i];
            const auto it = held.find(l.stockLine());
            pos::DocumentRow r = exitRow(n, int(i + 1), head, l, l.packCost, l.packSelling, costs[i], marks);
            r.accountId = 0;
            // The other party is a branch, so the row carries its number, with account and
            // supplier set to 0.
            r.ibtBranch = *destination;
            r.supplierCode = 0;
            if (it != held.end()) {
                r.originalQty = it->second;
                r.qtyLeft = it->second - l.units;
                // Keeps a running balance for lines that share a stock line: with 20 on hand, two
                // lines of 5 show 20 to 15, then 15 to 10. While the exit waits nothing has been
                // taken off, so both rows show 20 to 15.
                if (!doc.reauthorize) it->second -= l.units;
            } else {
                r.originalQty = Quantity();
                r.qtyLeft = Quantity();
                out.missingLines.append(int(i));
            }
            rows.append(r);
            // The VAT is the part already contained in the cost, so it is summed beside the total
            // and never added to it.
            out.tax += ReceiptPrices::vatWithin(costs[i], percents.of(c, l.taxCode));
        }
        pos::writeDocumentRows(c, rows);
        return StockDocumentAmounts::goods(total, out.tax);
    };
    // Only the despatch's own refusal becomes a return value; other exceptions, database failures
    // among them, pass on to the caller.
    try {
        const StockDocumentPosted posted = postStockDocument(db, sd);
        out.transNo = posted.numbers.transNo;
        out.docNo = posted.numbers.docNo;
        out.cost = total;
        out.journalId = posted.journalId;
        return out;
    } catch (const DespatchRefused& r) {
        return r.refusal;
    }
}

std::variant<SavedDespatch, DespatchRefusal> SaveDespatch(DbConnection& db, DespatchDocument doc,
                                                          const std::function<std::optional<int>()>& secondAuthoriser)
{
    // postDespatch tests the destination and the lines again. Testing them here first means nobody
    // is asked to authorise a document that would be refused anyway.
    if (!despatchBranchNumber(doc.destination)) return despatchRefusal(QStringLiteral("Enter a valid Branch No"), DespatchField::Branch);
    if (doc.lines.isEmpty()) return despatchRefusal(QStringLiteral("No products captured"), DespatchField::Product);
    if (!tradingDayOpenOn(db, doc.at.date()))
        return despatchRefusal(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"));
    // With no callback the answer is 0, the same as when nobody was asked.
    const std::optional<int> second = secondAuthoriser ? secondAuthoriser() : std::optional<int>(0);
    if (!second) return DespatchRefusal{};
    // 0 is ruled out first; otherwise a document whose first authoriser is also 0 would be refused
    // although nobody was asked.
    if (*second != 0 && *second == doc.authorisedBy)
        return despatchRefusal(QStringLiteral("First Authorizer cannot not be the same as second authorizer"), DespatchField::None,
                               QStringLiteral("Receiving Error"));
    doc.authoriserTwo = *second;
    return postDespatch(db, doc);
}

}  // namespace qm::stock
