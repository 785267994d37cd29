/*
 * Carries captured materials from the text of the entry fields to posted stock. Typed entries
 * become materials, a list of them becomes one posting, and the two public posting calls share one
 * routine that differs only by a direction flag. That routine checks what it can without the
 * database's locks, then works in a single transaction in a fixed order: stock lines, order lines,
 * number, rows, closing. The order's earlier rows are the only record of what it has used, so the
 * reader of those rows and the code that writes them must agree on document number, reference and
 * type. Business refusals come back as values; database errors travel on as exceptions.
 */
#include "stock/mnupostings.h"

#include "core/figures.h"

#include "catalogue/stockledger.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/pickedrecord.h"
#include "core/dialect.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/settingsrow.h"
#include "platform/reportcontrol.h"
#include "platform/reporttemplate.h"
#include "stock/mnuorders.h"
#include "transactions/documentrows.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace qm::stock {

namespace {

// Where the materials of manufactured orders are kept.
constexpr int kMaterialsWarehouse = 1;

const QString kProcessingTitle = QStringLiteral("Order Processing");

PostingRefusal refusal(const QString& text, const QString& title = kProcessingTitle, MsgIcon icon = MsgIcon::Warning)
{
    return PostingRefusal{text, title, icon};
}

// A refusal found inside the posting's transaction: thrown out of it so that
// nothing it did stays.
struct PostingRefused {
    // Caught at the end of post(), which hands the refusal back as an ordinary outcome, so callers
    // never see this type.
    PostingRefusal refusal;
};

// A material's stock line and what the posting does to it.
struct MaterialKey {
    int productCode = 0;
    Quantity packSize;
    // Orders by product, then by pack size: 10 in packs of 12, 10 in packs of 24, 11 in packs of
    // 6. Maps with this key are walked in that order, so every posting takes its stock lines in
    // the same sequence; an order that varied between postings could let two of them block each
    // other.
    bool operator<(const MaterialKey& o) const
    {
        return productCode != o.productCode ? productCode < o.productCode : packSize < o.packSize;
    }
};

// Reads text as a 32-bit whole number, or gives nothing. The parsed figure is a count of 1/factor
// parts, so "12.00" leaves no remainder and gives 12, while "12.5" leaves one and is turned down.
std::optional<qint32> wholeNumber(const QString& text)
{
    const auto n = numberOf(text.trimmed());
    if (!n || n->units() % Money::factor != 0) return std::nullopt;
    const qint64 v = n->units() / Money::factor;
    // Tested while the value is still 64 bits wide; after the narrowing an oversized code could
    // pass for another product's.
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    return qint32(v);
}

// After the stock lines of the order's materials, the order's lines are
// locked, in line order, so that two postings of one order (and an issue of
// its goods) take their turns.
QList<int> lockOrderLines(DbConnection& db, qint32 orderNo)
{
    QList<int> lines;
    // The numbers read here also feed the closing test, so it judges the same lines that are
    // locked.
    QSqlQuery& q = db.execPrepared(db.dialect().selectForUpdate(QStringLiteral("ORDERLINENO"), QStringLiteral("MNU_ORDERS"),
                                                                QStringLiteral("ORDERNO = ? ORDER BY ORDERLINENO")),
                                   {orderNo});
    while (q.next()) lines.append(q.value(0).toInt());
    return lines;
}

}  // namespace

void PostingRefusal::show() const
{
    if (!text.isEmpty()) msgBox(text, title, icon);
}

QString materialsSavedText() { return QStringLiteral("Materials saved Successfully"); }

// ---- The order's lines -----------------------------------------------------

QList<MnuOrderLineItem> mnuOrderLinesForManufacture(DbConnection& db, qint32 orderNo)
{
    QList<MnuOrderLineItem> out;
    // The join leaves out a line whose product is not in PRODUCTS. The closing test reads
    // MNU_ORDERS alone and still counts such a line.
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT O.ORDERNO, O.ORDERLINENO, O.PRODUCTCODE, O.PACKSIZE, P.PRODUCTNAME, O.QUANTITY "
                                                  "FROM MNU_ORDERS O INNER JOIN PRODUCTS P ON O.PRODUCTCODE = P.PRODUCTCODE "
                                                  "WHERE O.ORDERNO = ? ORDER BY O.ORDERLINENO"),
                                   {orderNo});
    while (q.next()) {
        MnuOrderLineItem l;
        l.orderNo = q.value(0).toInt();
        l.orderLineNo = q.value(1).toInt();
        l.productCode = q.value(2).toInt();
        l.packSize = q.value(3).isNull() ? Quantity() : Quantity::fromVariant(q.value(3));
        l.productName = q.value(4).toString();
        l.quantity = q.value(5).isNull() ? Quantity() : Quantity::fromVariant(q.value(5));
        out.append(l);
    }
    return out;
}

// ---- Materials ---------------------------------------------------------------

std::optional<Money> materialLineTotal(const Quantity& units, const Quantity& packSize, Money unitPrice)
{
    if (packSize.isZero()) return std::nullopt;
    // Multiplies before dividing so that the pack fraction is not rounded first: 5 units at 10.00
    // for a pack of 12 is 50 ÷ 12, which gives 4.17.
    return units.mul(unitPrice).div(packSize, Rounding::HalfAwayFromZero).rounded(2, Rounding::HalfAwayFromZero);
}

// The checks hold a pointer to this material and work out their values when asked, so the list
// must be used while the material is alive and in place. The total is computed afresh from units,
// pack and price and not taken from lineTotal; a pack size of 0 makes it 0.
std::vector<FigureCheck> ManufacturingMaterial::figures() const
{
    return {{QStringLiteral("Quantity"), Figure::Quantity, [this] { return units; }},
            {QStringLiteral("Unit Price"), Figure::Cost, [this] { return unitPrice; }},
            {QStringLiteral("Line Total"), Figure::Amount,
             [this] { return materialLineTotal(units, packSize, unitPrice).value_or(Money()); }}};
}

std::optional<QString> materialBeyondLimits(const MaterialEntry& e)
{
    // The typed figures are tested one by one first, so the line total is only formed from figures
    // that have passed.
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Pack"), Figure::PackSize, e.packSize),
                                              typedFigure(QStringLiteral("Quantity"), Figure::Quantity, e.units),
                                              typedFigure(QStringLiteral("Unit Price"), Figure::Cost, e.unitPrice)}))
        return beyond;
    // A scratch material, used only to test the total: two figures can each be within their limits
    // while their product is not. Text that is no number counts as 0 here.
    ManufacturingMaterial m;
    m.packSize = numberOf(e.packSize).value_or(Quantity());
    m.units = numberOf(e.units).value_or(Quantity());
    m.unitPrice = numberOf(e.unitPrice).value_or(Money());
    return firstBeyondLimit(m.figures());
}

std::optional<ManufacturingMaterial> materialFromEntry(const MaterialEntry& e)
{
    // Only the code and the quantity are required. The other figures fall back to 0, which leaves
    // a bad pack size to be refused when the order is posted.
    const auto code = wholeNumber(e.productCode);
    const auto units = numberOf(e.units);
    if (!code || !units) return std::nullopt;
    ManufacturingMaterial m;
    m.productCode = *code;
    m.name = e.name;
    m.packSize = numberOf(e.packSize).value_or(Quantity());
    m.units = *units;
    m.cost = numberOf(e.cost).value_or(Money());
    m.unitPrice = numberOf(e.unitPrice).value_or(Money());
    // Fixed here once: posting copies this figure into the row's line total without working it out
    // again. Code that changes units, pack size or unit price afterwards must renew it too.
    m.lineTotal = materialLineTotal(m.units, m.packSize, m.unitPrice).value_or(Money());
    m.orderLineNo = e.orderLineNo;
    m.picked = e.picked;
    return m;
}

// ---- Posting -------------------------------------------------------------------

QList<ManufacturingCall> ManufacturingPostings::calls(const ManufacturingPosting& posting, qint64 transNo, const ManufactureTypes& types)
{
    QList<ManufacturingCall> out;
    for (qsizetype i = 0; i < posting.materials.size(); ++i) {
        const ManufacturingMaterial& m = posting.materials[i];
        if (m.productCode <= 0) continue;
        ManufacturingCall c;
        c.branchNo = posting.branchNo;
        c.transNo = transNo;
        c.lineNo = int(i + 1);
        c.productCode = m.productCode;
        c.packSize = m.packSize;
        c.orderNo = posting.orderNo;
        c.orderLineNo = m.orderLineNo;
        c.units = m.units;
        c.cost = m.cost;
        c.unitPrice = m.unitPrice;
        c.lineTotal = m.lineTotal;
        // Both types travel with each call; the posting picks one of them by its direction when it
        // builds the row.
        c.returnsType = types.returns;
        c.receivingType = types.receiving;
        c.transNoAgain = transNo;
        c.userId = posting.userId;
        out.append(c);
    }
    return out;
}

QList<PostedMaterial> ManufacturingPostings::posted(DbConnection& db, qint32 orderNo, const ManufactureTypes& types)
{
    // The order's rows carry its number as DOCNO and their order line as
    // REFERENCE (a compound's runs, under the same types, carry none).
    QMap<std::tuple<int, int, qint64>, Quantity> net;
    // Grouping by type as well gives up to two sums for one material on one line, one for each
    // direction, and the loop below nets them: 10 taken and 4 given back leave 6.
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT REFERENCE, PRODUCTCODE, PACKSIZE, TRANTYPE, SUM(QUANTITY) FROM TRANSACTIONS "
                                                  "WHERE DOCNO = ? AND REFERENCE IS NOT NULL AND TRANTYPE IN (?, ?) "
                                                  "GROUP BY REFERENCE, PRODUCTCODE, PACKSIZE, TRANTYPE"),
                                   {orderNo, types.returns, types.receiving});
    while (q.next()) {
        bool ok = false;
        const int line = q.value(0).toString().toInt(&ok);
        // REFERENCE is text, so a row whose reference is no whole number belongs to no order line
        // and is passed over.
        if (!ok) continue;
        const Quantity pack = q.value(2).isNull() ? Quantity() : Quantity::fromVariant(q.value(2));
        const Quantity units = q.value(4).isNull() ? Quantity() : Quantity::fromVariant(q.value(4));
        // The first row of a material creates its entry at zero. The pack size is keyed by its raw
        // unit count and turned back into a quantity when the list is built.
        Quantity& n = net[{line, q.value(1).toInt(), pack.units()}];
        // Manu's rows took the units; D-Manu's gave them back.
        n = q.value(3).toInt() == types.returns ? n + units : n - units;
    }
    QList<PostedMaterial> out;
    for (auto it = net.cbegin(); it != net.cend(); ++it) {
        if (it.value().isZero()) continue;
        PostedMaterial p;
        p.orderLineNo = std::get<0>(it.key());
        p.productCode = std::get<1>(it.key());
        p.packSize = Quantity::fromUnits(std::get<2>(it.key()));
        p.units = it.value();
        out.append(p);
    }
    return out;
}

namespace {

// One material with a net quantity above 0 is enough for a line; the amount is not compared with
// the quantity ordered. A net of 0 or below counts as none.
bool everyLineHasMaterials(const QList<int>& orderLines, const QList<PostedMaterial>& posted)
{
    if (orderLines.isEmpty()) return false;
    for (const int line : orderLines) {
        bool has = false;
        for (const PostedMaterial& p : posted) has = has || (p.orderLineNo == line && p.units > Quantity());
        if (!has) return false;
    }
    return true;
}

}  // namespace

// Takes no locks, so the answer can be out of date as soon as it is given. The posting applies the
// same test to lines it has locked.
bool ManufacturingPostings::complete(DbConnection& db, qint32 orderNo, const ManufactureTypes& types)
{
    QList<int> lines;
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT ORDERLINENO FROM MNU_ORDERS WHERE ORDERNO = ?"), {orderNo});
    while (q.next()) lines.append(q.value(0).toInt());
    return everyLineHasMaterials(lines, posted(db, orderNo, types));
}

ManufacturingPostings::Outcome ManufacturingPostings::manufacture(DbConnection& db, const ManufacturingPosting& posting)
{
    return post(db, posting, true);
}

ManufacturingPostings::Outcome ManufacturingPostings::demanufacture(DbConnection& db, const ManufacturingPosting& posting)
{
    return post(db, posting, false);
}

ManufacturingPostings::Outcome ManufacturingPostings::post(DbConnection& db, const ManufacturingPosting& posting, bool manufacture)
{
    const auto types = manufactureTypes(db);
    if (!types)
        return refusal(QStringLiteral("Transaction Type Not Found\rCall Helpdesk For Assistance "), QStringLiteral("Manufacturing Error"),
                       MsgIcon::Stop);
    // Only materials with a product are posted.
    QList<ManufacturingMaterial> materials;
    // This filtered list serves the checks and the stock movements. The rows are built from the
    // unfiltered one, which keeps the original line numbers.
    for (const ManufacturingMaterial& m : posting.materials)
        if (m.productCode > 0) materials.append(m);
    if (materials.isEmpty()) return refusal(QStringLiteral("No materials captured"), kProcessingTitle, MsgIcon::Information);
    // A material that cannot be valued, or whose units would post the other
    // way round, refuses the posting before anything is read.
    for (const ManufacturingMaterial& m : materials) {
        if (m.packSize <= Quantity()) return refusal(QStringLiteral("Invalid pack size for %1").arg(m.name));
        if (m.units <= Quantity()) return refusal(QStringLiteral("Invalid quantity for %1").arg(m.name));
        if (const auto beyond = firstBeyondLimit(m.figures())) return refusal(m.name + QStringLiteral(": ") + *beyond);
    }
    // What the posting does to each material, and the name it goes by.
    QMap<MaterialKey, Quantity> taken;
    QMap<MaterialKey, QString> names;
    for (const ManufacturingMaterial& m : materials) {
        const MaterialKey k{m.productCode, m.packSize};
        taken[k] = taken.value(k) + m.units;
        if (!names.contains(k)) names.insert(k, m.name);
    }

    try {
        return writeDocument(db, [&]() -> Outcome {
            Transaction tx(db);
            // Done inside the transaction and before any stock moves, so a product whose code has
            // changed hands stops the posting at its start.
            if (const auto moved = movedProductLine(db, materials)) throw PostingRefused{refusal(*moved)};
            // 1. The stock lines, each once in key order.
            std::vector<catalogue::StockMovement> moves;
            moves.reserve(size_t(taken.size()));
            const catalogue::StockStamp stamp{posting.userId, posting.today, posting.time};
            for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
                catalogue::StockMovement mv;
                mv.line = {it.key().productCode, it.key().packSize, kMaterialsWarehouse};
                // The movement carries the direction in its sign: 10 units go out as -10 for Manu
                // and come back as 10 for D-Manu.
                mv.units = manufacture ? Quantity() - it.value() : it.value();
                mv.kind = catalogue::MovementKind::Manufacture;
                mv.documentNo = posting.orderNo;
                mv.ifMissing = catalogue::MissingLine::Refuse;
                mv.stamp = stamp;
                moves.push_back(mv);
            }
            try {
                catalogue::postStock(db, moves);
            } catch (const catalogue::StockRefusal& e) {
                // The refused stock line gives only code and pack size, so the name is looked up
                // under the same key the movements were built from.
                throw PostingRefused{refusal(QStringLiteral("%1 has no stock line in warehouse %2")
                                                 .arg(names.value(MaterialKey{e.line.productCode, e.line.packSize}))
                                                 .arg(kMaterialsWarehouse))};
            }

            // 2. The order's lines, and what its postings took so far.
            const QList<int> orderLines = lockOrderLines(db, posting.orderNo);
            // Must follow the locking of the order's lines: read earlier, it could miss the rows
            // of another posting of this order that was still under way. It also precedes this
            // posting's own rows, which are added in memory further down.
            QList<PostedMaterial> sofar = posted(db, posting.orderNo, *types);
            if (!manufacture) {
                QMap<MaterialKey, Quantity> took;
                for (const PostedMaterial& p : sofar) {
                    const MaterialKey k{p.productCode, p.packSize};
                    took[k] = took.value(k) + p.units;
                }
                for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
                    const Quantity had = took.value(it.key());
                    if (it.value() > had)
                        throw PostingRefused{refusal(QStringLiteral("%1: this order's postings took %2 units; %3 cannot be returned")
                                                         .arg(names.value(it.key()), fmt::plain(had), fmt::plain(it.value())))};
                }
            }

            // 3. The number.
            PostedMaterials out;
            // Taken after the checks above, so a posting they refuse never asks for a number.
            out.transNo = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"));

            // 4. The rows.
            const QList<ManufacturingCall> all = calls(posting, out.transNo, *types);
            QList<pos::DocumentRow> rows;
            rows.reserve(all.size());
            for (const ManufacturingCall& c : all) {
                pos::DocumentRow r;
                r.branchNo = c.branchNo;
                r.transNo = c.transNo;
                r.transLineNo = c.lineNo;
                r.docNo = c.orderNo;
                // Together with the document number and the type, this is how posted() finds the
                // row again and assigns it to its line. A change to any of the three must be made
                // there as well.
                r.reference = QString::number(c.orderLineNo);
                r.productCode = c.productCode;
                r.packSize = c.packSize;
                r.warehouse = kMaterialsWarehouse;
                r.tranType = manufacture ? c.returnsType : c.receivingType;
                r.tenderType = manufacture ? c.returnsType : c.receivingType;
                r.accountId = 0;
                // Positive in both directions. The type alone tells whether the units were taken
                // or returned, and posted() relies on that when it nets them.
                r.quantity = c.units;
                r.costPrice = c.cost;
                r.sellingPrice = c.unitPrice;
                r.lineTotal = c.lineTotal;
                r.userId = c.userId;
                r.tillNo = posting.tillNo;
                r.timeTrans = posting.today;
                r.tTime = posting.time;
                r.authorizedBy = posting.authorisedBy;
                // Manu's stock left with the posting: the operator stands as
                // its confirmer, so the exit is never confirmed again.
                r.confirmedBy = manufacture ? c.userId : 0;
                r.disconfirmedBy = 0;
                rows.append(r);
            }
            pos::writeDocumentRows(db, rows);
            out.rows = int(rows.size());

            // 5. The order closes once every line has its materials.
            for (const ManufacturingCall& c : all) {
                bool merged = false;
                const Quantity signedUnits = manufacture ? c.units : Quantity() - c.units;
                for (PostedMaterial& p : sofar)
                    if (p.orderLineNo == c.orderLineNo && p.productCode == c.productCode && p.packSize == c.packSize) {
                        p.units = p.units + signedUnits;
                        merged = true;
                        break;
                    }
                if (!merged) sofar.append(PostedMaterial{c.orderLineNo, c.productCode, c.packSize, signedUnits});
            }
            // Runs before the commit, so the closing row and the material rows stand or fall
            // together. The flag stays false when the order was closed already.
            if (everyLineHasMaterials(orderLines, sofar)) out.orderClosed = closeMnuOrder(db, posting.orderNo, posting.userId);
            tx.commit();
            return out;
        });
    } catch (const PostingRefused& r) {
        // Only refusals raised by the posting end here; other exceptions pass on to the caller.
        return r.refusal;
    }
}

// ---- D-Manu's authorisation ---------------------------------------------------

DeManufactureGrant authoriseDeManufacture(DbConnection& db, int userId, const std::function<AuthoriserAnswer()>& ask)
{
    // With the switch off the dialog is never opened, and 0 records that nobody was asked.
    if (!SettingsRow::setupSwitch(db, QStringLiteral("SEEKAUTHORIZATION"))) return {true, 0};
    const AuthoriserAnswer a = ask ? ask() : AuthoriserAnswer{};
    if (!a.authorised) return {};
    // The operator's own authorisation is turned down only while this second switch is on; with it
    // off, operator and authoriser may be the same person.
    if (SettingsRow::setupSwitch(db, QStringLiteral("AUTHORIZEDSTELSEWHERE")) && a.by == userId) {
        msgBox(QStringLiteral("Authorization cannot be done by the logged in operator"), QStringLiteral("Authorization Error"),
               MsgIcon::Warning);
        // An empty grant means not granted. The caller can't tell this case from a declined
        // dialog, but here the operator has already been told why.
        return {};
    }
    return {true, a.by};
}

// ---- The note ------------------------------------------------------------------

QStringList materialsNoteParameters(qint32 orderNo, const QString& branchNo)
{
    // Each entry is name, value and a flag, parted by semicolons: order 1042 gives
    // "paraORDERNO;1042;true". The position in the list becomes the parameter's index in the
    // report, so the order of the entries matters.
    return {QStringLiteral("paraORDERNO;%1;true").arg(orderNo), QStringLiteral("paraBranch;%1;true").arg(branchNo)};
}

void printMaterialsNote(DbConnection& db, qint32 orderNo, const QString& branchNo)
{
    const QStringList parameters = materialsNoteParameters(orderNo, branchNo);
    ReportControl report(db);
    report.reset();
    // Makes the report fetch its data afresh, so that the note shows the rows as they are now and
    // not data stored with the template.
    report.setDiscardSavedData(true);
    report.setReportFileName(ReportTemplate::locate(QStringLiteral("KvorReps/MnuOrderMaterials.rpt")));
    for (int i = 0; i < parameters.size(); ++i) report.setParameterField(i, parameters[i]);
    report.setDestination(ReportControl::Destination::Printer);
    report.run();
}

}  // namespace qm::stock
