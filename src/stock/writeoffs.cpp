/*
 * Takes a write-off of broken or expired stock from the typed entry to the posted document.
 * loadWriteOffSetup reads what a window needs, the look-ups supply the values of an entry,
 * parseWriteOffEntry turns the entry into a line or a refusal, and WriteOffLineModel holds the
 * accepted lines. SaveWriteOff checks the trading day, asks for the authoriser and hands over to
 * postWriteOff, which writes stock, numbers, rows and journal in one transaction. Expected
 * failures travel as WriteOffRefusal values, other errors as exceptions. The reauthorize flag
 * decides whether the units leave the stock at the save or wait.
 */
#include "stock/writeoffs.h"

#include "catalogue/stockledger.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/pickedrecord.h"
#include "core/settingsrow.h"
#include "ledger/postingengine.h"
#include "stock/exitconfirmation.h"
#include "stock/goodsreceived.h"
#include "stock/receiptrules.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>
#include <map>

namespace qm::stock {

namespace {

// Filled by position, so the order must follow the fields of WriteOffTexts: two swapped strings
// would still compile.
const WriteOffTexts kBreakages{
    WriteOffKind::Breakages,
    QStringLiteral("frmBreakages"),
    QStringLiteral("Write-Off / Breakages"),
    QStringLiteral("Breakages"),
    QStringLiteral("Write-Off Error"),
    QStringLiteral("Write-Off Breakages Error"),
    QStringLiteral("Write-Off"),
    QStringLiteral("Breakages-"),
    QStringLiteral("Breakages"),
    QStringLiteral("Breakages.rpt"),
    QStringLiteral("Do you Want delete all items already received"),
    QStringLiteral("Write off Breakages"),
    QStringLiteral(" Unit Cost "),
    false,
};

// Not every text here is mere display: the module is what loadWriteOffSetup searches TRANTYPE for,
// and the prefix and details go into the journal.
const WriteOffTexts kExpired{
    WriteOffKind::ExpiredStock,
    QStringLiteral("frmExpireProducts"),
    QStringLiteral("Expired Drugs"),
    QStringLiteral("Expired Drugs"),
    QStringLiteral("Expire Drugs Error"),
    QStringLiteral("Expire Products Error"),
    QStringLiteral("Expire Drugs"),
    QStringLiteral("Expired-"),
    QStringLiteral("Expired Stock"),
    QStringLiteral("ExpiredDrugs.rpt"),
    QStringLiteral("Do you Want to delete all items already captured"),
    QStringLiteral("Expired Drugs"),
    QStringLiteral(" Unit Cost"),
    true,
};

// A whole number typed as text (a product code), or nothing.
std::optional<int> writeOffWhole(const QString& text)
{
    // The number is held as a whole count of 1/Money::factor parts, so a remainder means a
    // fraction: "12" gives 12, "12.5" gives nothing.
    const auto n = numberOf(text);
    if (!n || n->units() % Money::factor != 0) return std::nullopt;
    const qint64 v = n->units() / Money::factor;
    // Tested before the cast, because a long barcode such as 5012345678900 is a whole number that
    // does not fit an int.
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    return int(v);
}

// Builds the refusals that carry a text, all with the warning icon; without a field the refusal
// names no box for the focus.
WriteOffRefusal writeOffRefusal(const QString& text, const QString& title, WriteOffField field = WriteOffField::None)
{
    return WriteOffRefusal{text, title, MsgIcon::Warning, field};
}

// The rate of the default tender, 1 when there is none.
Rate writeOffBaseRate(DbConnection& db)
{
    // Several tenders may be flagged as default; the ordering makes the lowest TRANTYPE win. A
    // null rate counts as 1, like a missing row.
    const auto r = db.firstRowPrepared(
        db.dialect().limit(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0 ORDER BY TRANTYPE"), 1));
    if (!r || r->value(0).isNull()) return Rate(1);
    return Rate::fromVariant(r->value(0));
}

// A refusal raised inside the document's transaction: it rolls back.
struct WriteOffRefused {
    // Carries the finished refusal out of the writeDocument callback, whose return type has room
    // only for a saved document.
    WriteOffRefusal refusal;
};

}  // namespace

// Any kind but Breakages gets the expired texts, so a third kind would need its own case here.
const WriteOffTexts& writeOffTexts(WriteOffKind kind) { return kind == WriteOffKind::Breakages ? kBreakages : kExpired; }

QList<WriteOffKind> writeOffKinds() { return {WriteOffKind::Breakages, WriteOffKind::ExpiredStock}; }

void WriteOffRefusal::show() const
{
    if (!text.isEmpty()) msgBox(text, title, icon);
}

WriteOffSetup loadWriteOffSetup(DbConnection& db, WriteOffKind kind)
{
    WriteOffSetup s;
    const SettingsRow setup = SettingsRow::setup(db, {QStringLiteral("REAUTHORIZESTOCKADJUSTMENTS"), QStringLiteral("USEFOREXFACTOR")});
    // Without a setup row both flags keep their false defaults, so stock leaves at the save.
    if (setup.exists()) {
        s.reauthorize = setup.yesNo(QStringLiteral("REAUTHORIZESTOCKADJUSTMENTS"));
        s.useForexFactor = setup.yesNo(QStringLiteral("USEFOREXFACTOR"));
    }
    // The module texts hold no % or _, so LIKE compares the whole value here; a wildcard added to
    // one would widen the match.
    const QVariant type = db.scalar(db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE LIKE ? ORDER BY TRANTYPE"), 1),
                                    {writeOffTexts(kind).module});
    // 0 stands for no type found; the window can still open, and postWriteOff refuses the document
    // later.
    s.tranType = type.isValid() && !type.isNull() ? type.toInt() : 0;
    s.warehouses = warehouses(db);
    return s;
}

// ---- Line capture ------------------------------------------------------

std::optional<WriteOffStockLine> lookUpWriteOffStockLine(DbConnection& db, const QString& codeOrBarcode, const Quantity& packSize,
                                                         int warehouse)
{
    // A blank text would otherwise match any product stored with an empty barcode.
    if (codeOrBarcode.trimmed().isEmpty()) return std::nullopt;
    // The same text is tried as code and as barcode. When it is no whole number within int range,
    // -1 is bound for the code and the barcode has to match.
    const std::optional<int> code = writeOffWhole(codeOrBarcode);
    // The CASE puts the asked warehouse first and the lowest id next: asked for 3, a product held
    // in 1 and 3 gives the line of 3, one held in 1 and 2 gives that of 1.
    const auto row = db.firstRowPrepared(
        db.dialect().limit(QStringLiteral("SELECT M.PRODUCTCODE, M.PACKSIZE, P.PRODUCTNAME, M.COSTPRICE, M.SELLINGPRICE "
                                          "FROM STOCKMAST M INNER JOIN PRODUCTS P ON M.PRODUCTCODE = P.PRODUCTCODE "
                                          "WHERE (P.PRODUCTCODE = ? OR P.BARCODE = ?) AND M.PACKSIZE = ? "
                                          "ORDER BY CASE WHEN M.WAREHOUSEID = ? THEN 0 ELSE 1 END, M.WAREHOUSEID"),
                           1),
        {code.value_or(-1), codeOrBarcode, packSize.toVariant(), warehouse});
    if (!row) return std::nullopt;
    WriteOffStockLine l;
    l.productCode = row->value(0).toInt();
    l.packSize = Quantity::fromVariant(row->value(1));
    l.name = row->value(2).toString();
    // A null price becomes zero; a zero cost then fails the "Cost must be above zero" check if it
    // reaches the entry unchanged.
    l.cost = row->value(3).isNull() ? Money() : Money::fromVariant(row->value(3));
    l.selling = row->value(4).isNull() ? Money() : Money::fromVariant(row->value(4));
    // Remembers the product as it stands now, so that postWriteOff can tell through
    // movedProductLine whether the code has since passed to another one.
    l.picked = pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), l.productCode);
    return l;
}

std::optional<int> productSupplierCode(DbConnection& db, int productCode)
{
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT SUPPLIERCODE FROM PRODUCTS WHERE PRODUCTCODE = ?"), {productCode});
    if (!row || row->value(0).isNull()) return std::nullopt;
    return row->value(0).toInt();
}

// One unit from a pack of 8 at 1.00 is 0.125 and becomes 0.13. The pack size must not be zero,
// which both parseWriteOffEntry and postWriteOff check before calling this.
Money WriteOffLine::lineCost() const { return packValue(units, packSize, cost, 2, Rounding::HalfAwayFromZero); }

// The lambdas read the line through this, so the checks must not be used after the line is moved
// or destroyed.
std::vector<FigureCheck> WriteOffLine::figures() const
{
    return {{QStringLiteral("Quantity"), Figure::Quantity, [this] { return units; }},
            {QStringLiteral("Cost Price"), Figure::Cost, [this] { return cost; }},
            {QStringLiteral("Line Cost"), Figure::Amount, [this] { return lineCost(); }}};
}

// The first failing check decides the answer, so their order is what the user sees. Nothing is
// changed on a refusal; the caller adds the returned line to the model itself.
std::variant<WriteOffLine, WriteOffRefusal> parseWriteOffEntry(WriteOffKind kind, const WriteOffEntry& e, int linesHeld)
{
    const QString& title = writeOffTexts(kind).errorTitle;
    if (e.productCode.isEmpty() || e.description.isEmpty())
        return writeOffRefusal(QStringLiteral("Enter Product Code and Description"), title, WriteOffField::Product);
    // A figure beyond its box's limit (a scan in the wrong box) is refused
    // before any other check works on it.
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Quantity"), Figure::Quantity, e.quantity)}))
        return writeOffRefusal(*beyond, title, WriteOffField::Quantity);
    // The typed cost is limited on its own before it is multiplied. The cost refusals name no
    // field, so they do not direct the focus.
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Cost Price"), Figure::Cost, e.cost)})) return writeOffRefusal(*beyond, title);
    // Text that is no number and a number of zero or less get different messages for the quantity;
    // for the cost one message covers both.
    const auto units = numberOf(e.quantity);
    if (!units) return writeOffRefusal(QStringLiteral("Quantity must be numeric"), title, WriteOffField::Quantity);
    if (*units <= Money()) return writeOffRefusal(QStringLiteral("Quantity must be above zero"), title, WriteOffField::Quantity);
    const auto cost = numberOf(e.cost);
    if (!cost || *cost <= Money()) return writeOffRefusal(QStringLiteral("Cost must be above zero"), title);
    // Empty when productSupplierCode found no product row or a null supplier.
    if (!e.supplierCode) return writeOffRefusal(QStringLiteral("Invalid supplier code"), title);
    // An empty or unreadable pack size counts as 1, while a typed 0 stays 0 and is refused below.
    const Quantity pack = numberOf(e.packSize).value_or(Money(1));
    // A pack size of 0 gives no line cost and no stock line a document may name.
    if (pack.isZero()) return writeOffRefusal(QStringLiteral("Invalid pack size"), title, WriteOffField::Product);
    // The same capacity limits the model, whose append would only answer false; refusing here
    // gives the user a message.
    if (linesHeld >= DocumentLines<WriteOffLine>::kCapacity) return writeOffRefusal(QStringLiteral("Maximum number of lines reached"), title);
    // A code that is not a whole number in int range ends in an exception, not a refusal, so the
    // caller must be ready for both.
    const std::optional<int> code = writeOffWhole(e.productCode);
    if (!code) throw AppError::typeMismatch();
    WriteOffLine l;
    l.supplierCode = *e.supplierCode;
    l.productCode = *code;
    l.description = e.description;
    l.units = *units;
    l.cost = *cost;
    // An unreadable selling price becomes zero and an unreadable warehouse becomes 1; neither
    // refuses the line.
    l.selling = numberOf(e.selling).value_or(Money());
    l.packSize = pack;
    l.warehouse = writeOffWhole(e.warehouse).value_or(1);
    l.picked = e.picked;
    // The line's value worked out, and refused in words, before the line is taken.
    if (const auto beyond = firstBeyondLimit(l.figures())) return writeOffRefusal(*beyond, title, WriteOffField::Quantity);
    return l;
}

QVariant WriteOffLineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.count()) return {};
    const WriteOffLine& l = m_lines.at(index.row());
    // Qt expects alignment as an integer of combined flags. Columns 3 and 4, unit cost and line
    // cost, go right; the rest go left.
    if (role == Qt::TextAlignmentRole)
        return int((index.column() >= 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case 0: return QString::number(l.productCode);
    case 1: return l.description;
    case 2: return fmt::plain(l.units);
    case 3: return fmt::cost(l.cost);
    case 4: return fmt::money(l.lineCost());
    }
    return {};
}

bool WriteOffLineModel::append(const WriteOffLine& line)
{
    // Tested before beginInsertRows, because an announced insertion that never happens leaves
    // attached views out of step with the model.
    if (m_lines.full()) return false;
    beginInsertRows({}, m_lines.count(), m_lines.count());
    m_lines.append(line);
    endInsertRows();
    return true;
}

void WriteOffLineModel::removeAt(int i)
{
    // The range is tested before the removal is announced, for beginRemoveRows needs a row that
    // exists.
    if (i < 0 || i >= m_lines.count()) return;
    beginRemoveRows({}, i, i);
    m_lines.removeAt(i);
    endRemoveRows();
}

void WriteOffLineModel::clear()
{
    // A reset makes views drop their selection and stored indexes, which would otherwise point at
    // lines that are gone.
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

// ---- Save --------------------------------------------------------------

std::variant<SavedWriteOff, WriteOffRefusal> postWriteOff(DbConnection& db, const WriteOffDocument& doc)
{
    const WriteOffTexts& t = writeOffTexts(doc.kind);
    // These checks run before the transaction opens, so a refusal has nothing to undo. They repeat
    // some checks of parseWriteOffEntry because the document arrives as plain data.
    if (doc.tranType == 0) return writeOffRefusal(QStringLiteral("Invalid Transaction Type"), t.errorTitle);
    if (doc.lines.isEmpty()) return writeOffRefusal(QStringLiteral("No items captured"), t.errorTitle, WriteOffField::Product);
    // Must come before the limit check, which works out line costs and so divides by the pack
    // size.
    for (const WriteOffLine& l : doc.lines)
        if (l.packSize.isZero()) return writeOffRefusal(QStringLiteral("Invalid pack size"), t.errorTitle);
    if (const auto beyond = firstLineBeyondLimits(doc.lines)) return writeOffRefusal(*beyond, t.errorTitle);

    // Date and time are taken once from the document, so stock stamps, rows and journal agree even
    // when the save runs past midnight.
    const QDate today = doc.at.date();
    const QTime now = doc.at.time();
    // Line costs first: a line that cannot be costed refuses before anything is read.
    QList<Money> costs;
    costs.reserve(doc.lines.size());
    Money total;
    // The total adds the rounded line costs: two lines of 0.125 post 0.13 + 0.13 = 0.26, not 0.25,
    // so the journal equals the sum of the rows.
    for (const WriteOffLine& l : doc.lines) {
        costs.append(l.lineCost());
        total += costs.last();
    }

    try {
        // A refusal inside the callback is thrown, so the transaction ends without its commit, and
        // the catch below turns it back into a return value.
        return writeDocument(db, [&]() -> SavedWriteOff {
            Transaction tx(db);
            if (const auto moved = movedProductLine(db, doc.lines))
                throw WriteOffRefused{writeOffRefusal(*moved, t.errorTitle, WriteOffField::Product)};
            // 1. The stock lines, each once, in key order: checked before any
            // row is written, their units taken off unless the exit waits.
            std::vector<catalogue::StockMovement> moves;
            moves.reserve(size_t(doc.lines.size()));
            const catalogue::StockStamp stamp{doc.userId, today, now};
            for (const WriteOffLine& l : doc.lines) {
                catalogue::StockMovement m;
                m.line = {l.productCode, l.packSize, l.warehouse};
                // A waiting document still sends a movement, of zero units, so that the stock
                // line's existence is checked and its quantity reported. Units that leave are
                // negative: a write-off of 10 moves -10.
                m.units = doc.reauthorize ? Quantity() : Quantity() - l.units;
                m.kind = catalogue::MovementKind::WriteOff;
                m.ifMissing = catalogue::MissingLine::Refuse;
                m.stamp = stamp;
                moves.push_back(m);
            }
            QList<catalogue::PostedLine> posted;
            try {
                posted = catalogue::postStock(db, moves);
            } catch (const catalogue::StockRefusal&) {
                // A missing stock line is reported under itemTitle, whereas the other refusals of
                // this function use errorTitle.
                throw WriteOffRefused{writeOffRefusal(QStringLiteral("Item not found"), t.itemTitle)};
            }
            // The quantity each line finds: what the stock line held before the
            // document, less the lines before it when the stock leaves.
            std::map<catalogue::StockLineKey, Quantity> held;
            // Keyed by product, pack size and warehouse, so document lines on the same stock line
            // share one running quantity.
            for (const catalogue::PostedLine& p : posted) held[p.line] = p.before;

            // 2. The numbers, last among the locks.
            const QList<qint64> n = Counters::take(db, {QStringLiteral("NEXTTRANSACTIONNO"), QStringLiteral("NEXTPURCHASERETURNNO")});
            SavedWriteOff out;
            // The numbers are read in the order the counters were named above; swapping either
            // list alone would exchange them.
            out.transNo = n.at(0);
            out.docNo = n.at(1);
            out.cost = total;
            out.stockLeft = !doc.reauthorize;

            // 3. The rows.
            const Rate baseRate = writeOffBaseRate(db);
            // Driven by the same flag as the movement units. If the two disagreed, a row could be
            // marked confirmed while its stock had not moved.
            const ExitMarks marks = exitMarksAtSave(doc.reauthorize, doc.userId);
            QList<pos::DocumentRow> rows;
            rows.reserve(doc.lines.size());
            for (qsizetype i = 0; i < doc.lines.size(); ++i) {
                const WriteOffLine& l = doc.lines[i];
                // A reference into the map, so the subtraction at the end of the loop is seen by
                // the next line on the same stock line.
                Quantity& before = held[{l.productCode, l.packSize, l.warehouse}];
                pos::DocumentRow r;
                r.branchNo = doc.branchNo;
                r.transNo = out.transNo;
                r.transLineNo = int(i + 1);
                r.docNo = out.docNo;
                r.supplierCode = 0;
                r.productCode = l.productCode;
                r.packSize = l.packSize;
                r.warehouse = l.warehouse;
                r.tranType = doc.tranType;
                // Stored positive, although the stock movement is negative.
                r.quantity = l.units;
                r.qtyLeft = before - l.units;
                r.originalQty = before;
                r.costPrice = l.cost;
                r.sellingPrice = l.selling;
                // The row's value goes into accPayment; the line total stays zero.
                r.lineTotal = Money();
                r.accPayment = costs[i];
                r.baseCurrencyRate = baseRate;
                r.authorizedBy = doc.authorisedBy;
                r.userId = doc.userId;
                r.tillNo = doc.tillNo;
                r.timeTrans = today;
                r.tTime = now;
                r.confirmedBy = marks.confirmedBy;
                r.disconfirmedBy = marks.disconfirmedBy;
                rows.append(r);
                // With 100 held and lines of 10 and 5, the rows read 100 to 90, then 90 to 85.
                // While the stock waits nothing is subtracted, and they read 100 to 90 and 100 to
                // 95.
                if (!doc.reauthorize) before -= l.units;
            }
            pos::writeDocumentRows(db, rows);

            // 4. The journal, whatever the setting: a dis-confirmation reverses it.
            bool numeric = false;
            // The branch number is text; one that is no integer gives a journal without a branch
            // instead of stopping the save.
            const int branch = doc.branchNo.toInt(&numeric);
            ledger::CostAmounts a;
            a.goodsCost = total;
            out.journalId = ledger::postTranTypeJournal(
                db, doc.tranType, a, today,
                ledger::JournalRef{t.refPrefix, out.transNo, t.details, numeric ? std::optional<int>(branch) : std::nullopt});
            // Comes last, so an exception from the journal also undoes the stock, the numbers and
            // the rows.
            tx.commit();
            return out;
        });
    } catch (const WriteOffRefused& r) {
        // Other exceptions, database failures among them, pass through to the caller.
        return r.refusal;
    }
}

std::variant<SavedWriteOff, WriteOffRefusal> SaveWriteOff(DbConnection& db, WriteOffDocument doc,
                                                          const std::function<std::optional<int>()>& authorise)
{
    // The document is taken by value because the authoriser is filled in below; the caller's copy
    // stays as it was.
    const WriteOffTexts& t = writeOffTexts(doc.kind);
    // Checked before the authorisation, so nobody is asked to approve a save that its date rules
    // out. No open period refuses as well.
    const auto period = newestOpenTradingPeriod(db);
    if (!period || !period->covers(doc.at.date()))
        return writeOffRefusal(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"), t.tradingDayTitle);
    // An empty function counts as authoriser 0, the same as a save let through without asking.
    const std::optional<int> authoriser = authorise ? authorise() : std::optional<int>(0);
    // The text is empty, so show() stays silent: the user has already had the answer.
    if (!authoriser) return WriteOffRefusal{};
    doc.authorisedBy = *authoriser;
    return postWriteOff(db, doc);
}

}  // namespace qm::stock
