#include "stock/purchasereturns.h"

#include "catalogue/stockledger.h"
#include "core/pickedrecord.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/settingsrow.h"
#include "reference/closedperiod.h"
#include "stock/exitconfirmation.h"
#include "stock/goodsreceived.h"
#include "stock/receiptrules.h"
#include "stock/stockdocument.h"
#include "stock/stockexits.h"
#include "suppliers/creditorbalances.h"
#include "suppliers/supplierledger.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>

namespace qm::stock {

namespace {

const QString kReturnErrorTitle = QStringLiteral("Purchase Return Error");
const QString kReturnReference = QStringLiteral("PURCH/RTN-");
const QString kReturnDetails = QStringLiteral("Purchase Return");
const QString kSupplierRefusal = QStringLiteral("Invalid supplier code");
const QString kSupplierRefusalTitle = QStringLiteral("Purchse Return Error");
// The product whose lines carry their cost as their selling price.
constexpr int kCostAsSellingProduct = 11;

// A number typed as text taken as a whole number: the nearest, halves to even.
std::optional<int> returnRoundedWhole(const QString& text)
{
    const auto n = numberOf(text);
    if (!n) return std::nullopt;
    const Money r = n->rounded(0, Rounding::HalfEven);
    const qint64 v = r.units() / Money::factor;
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    return int(v);
}

ReturnRefusal returnRefusal(const QString& text, const QString& title = kReturnErrorTitle, ReturnField field = ReturnField::None)
{
    return ReturnRefusal{text, title, MsgIcon::Warning, field};
}

// A refusal raised inside the return's transaction: it rolls back.
struct ReturnRefused {
    ReturnRefusal refusal;
};

}  // namespace

void ReturnRefusal::show() const
{
    if (!text.isEmpty()) msgBox(text, title, icon);
}

QString lessStockText() { return QStringLiteral("There is less stock than the one on your Purchase Return"); }

PurchaseReturnSetup loadPurchaseReturnSetup(DbConnection& db)
{
    PurchaseReturnSetup s;
    const SettingsRow setup =
        loadExitSetup(db, s, ModuleMatch::Like, QStringLiteral("Returns"), {QStringLiteral("AUTHORIZEDBYTWO")});
    if (setup.exists()) s.authorisedByTwo = setup.yesNo(QStringLiteral("AUTHORIZEDBYTWO"));
    return s;
}

// ---- Line entry ----------------------------------------------------------

std::optional<ReturnProduct> lookUpReturnProduct(DbConnection& db, const QString& codeOrBarcode, std::optional<Quantity> packSize,
                                                 int warehouse)
{
    // The code and the barcode each by their index; the picked warehouse's line first.
    const auto row = productByCodeOrBarcode(
        db,
        QStringLiteral("SELECT M.PRODUCTCODE, P.PRODUCTNAME, P.TAXCODE, M.COSTPRICE, P.SUPPLIERCODE, M.SELLINGPRICE, S.SUPPLIERNAME, "
                       "M.PACKSIZE, M.QUANTITY, M.WAREHOUSEID "
                       "FROM STOCKMAST M INNER JOIN PRODUCTS P ON M.PRODUCTCODE = P.PRODUCTCODE "
                       "INNER JOIN SUPPLIERS S ON S.SUPPLIERCODE = P.SUPPLIERCODE "
                       "WHERE (P.PRODUCTCODE = ? OR P.BARCODE = ?) AND P.PRODUCTCODE >= 10 AND P.DISCONTINUEDON IS NULL"),
        codeOrBarcode, packSize, QStringLiteral(" ORDER BY CASE WHEN M.WAREHOUSEID = ? THEN 0 ELSE 1 END, M.WAREHOUSEID, M.PACKSIZE"),
        warehouse);
    if (!row) return std::nullopt;
    ReturnProduct p;
    p.productCode = row->value(0).toInt();
    p.name = row->value(1).toString();
    p.taxCode = row->value(2).toInt();
    p.cost = storedMoney(row->value(3));
    p.supplierCode = row->value(4).toInt();
    p.selling = storedMoney(row->value(5));
    p.supplierName = row->value(6).toString();
    p.packSize = Quantity::fromVariant(row->value(7));
    p.onHand = row->value(8).isNull() ? Quantity() : Quantity::fromVariant(row->value(8));
    p.warehouse = row->value(9).toInt();
    p.picked = pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), p.productCode);
    p.supplierPicked = pickedRecord(db, QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERCODE"), p.supplierCode);
    return p;
}

std::optional<ReturnSupplier> returnSupplier(DbConnection& db, int code)
{
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {code});
    if (!row) return std::nullopt;
    return ReturnSupplier{row->value(0).toInt(), row->value(1).toString(),
                          pickedRecord(db, QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERCODE"), code)};
}

std::optional<Money> returnTaxPercent(DbConnection& db, int taxCode) { return taxPercentOf(db, taxCode); }

Money ReturnLine::exactValue() const { return packValue(units, packSize, cost, 4, Rounding::HalfAwayFromZero); }

std::vector<FigureCheck> ReturnLine::figures() const
{
    return {{QStringLiteral("Quantity"), Figure::Quantity, [this] { return units; }},
            {QStringLiteral("Cost Price"), Figure::Cost, [this] { return cost; }},
            {QStringLiteral("Line Cost"), Figure::Amount, [this] { return exactValue(); }}};
}

QList<Money> returnLineValues(const QList<ReturnLine>& lines)
{
    QList<Money> exact;
    exact.reserve(lines.size());
    for (const ReturnLine& l : lines) exact.append(l.exactValue());
    return centsAddingUpToTotal(exact);
}

Money ReturnLines::value(int i) const
{
    while (m_values.size() <= i) m_values.append(m_cents.next(at(int(m_values.size())).exactValue()));
    return m_values.at(i);
}

QVariant ReturnLines::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count()) return {};
    const ReturnLine& l = at(index.row());
    const Money shown = index.column() == 4 && role == Qt::DisplayRole ? value(index.row()) : Money();
    return exitLineCell(index.column(), role, l.productCode, l.description, l.units, l.cost, shown, l.packSize);
}

void ReturnLines::linesChanged(int row)
{
    if (row < m_values.size()) {
        m_values.clear();
        m_cents = CentsToTotal();
    }
    if (row < count() - 1) Q_EMIT dataChanged(this->index(row, 4), this->index(count() - 1, 4));
}

std::variant<ReturnLine, ReturnRefusal> parseReturnEntry(const ReturnEntry& e, bool refuseBeyondStock, Quantity onHand, int linesHeld)
{
    const QString receivingError = QStringLiteral("Receiving Error");
    if (e.description.isEmpty() || e.productCode.isEmpty())
        return returnRefusal(QStringLiteral("Enter Product Code and Description"), kReturnErrorTitle, ReturnField::Product);
    // A figure beyond its box's limit (a scan in the wrong box) is refused
    // before any other check works on it.
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Qty -Full"), Figure::Quantity, e.qtyFull),
                                              typedFigure(QStringLiteral("Qty -Loose"), Figure::Quantity, e.qtyLoose)}))
        return returnRefusal(*beyond, kReturnErrorTitle, ReturnField::Quantity);
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Cost Price"), Figure::Cost, e.cost)})) return returnRefusal(*beyond);
    const auto full = numberOf(e.qtyFull);
    if (!full) return returnRefusal(QStringLiteral("Enter valid quantity figures"), receivingError, ReturnField::Quantity);
    const auto loose = numberOf(e.qtyLoose);
    if (!loose) return returnRefusal(QStringLiteral("Enter valid quantity figures"), receivingError, ReturnField::Quantity);
    if (*full <= Quantity() && *loose <= Quantity())
        return returnRefusal(QStringLiteral("Enter valid quantity figure"), receivingError, ReturnField::Quantity);
    const auto cost = numberOf(e.cost);
    if (!cost) throw AppError::typeMismatch();
    if (*cost <= Money()) return returnRefusal(QStringLiteral("Enter Valid cost figure"));
    if (e.invoiceNo.isEmpty()) return returnRefusal(QStringLiteral("Enter Invoice No"), kReturnErrorTitle, ReturnField::InvoiceNo);
    const std::optional<int> supplier = returnRoundedWhole(e.supplierCode);
    if (!supplier) return returnRefusal(QStringLiteral("Invalid supplier code"), QStringLiteral("Purchse Return Error"));
    // A pack size of 0 gives no line value, and the confirmation of a waiting
    // return divides by it.
    const auto pack = numberOf(e.packSize);
    if (!pack || *pack <= Quantity())
        return returnRefusal(QStringLiteral("Invalid pack size"), kReturnErrorTitle, ReturnField::Product);
    // The line's units and value worked out, and refused in words, before
    // the line is taken.
    const std::optional<Quantity> worked = workedOutWithin(Figure::Quantity, [&] { return full->mul(*pack) + *loose; });
    if (!worked) return returnRefusal(beyondLimitText(QStringLiteral("Quantity"), Figure::Quantity), kReturnErrorTitle, ReturnField::Quantity);
    const Quantity units = *worked;
    if (refuseBeyondStock && units > onHand) {
        ReturnRefusal r = returnRefusal(lessStockText(), kReturnErrorTitle, ReturnField::Quantity);
        r.beyondStock = true;
        return r;
    }
    if (linesHeld >= DocumentLines<ReturnLine>::kCapacity) return returnRefusal(QStringLiteral("Maximum number of lines reached"));
    const std::optional<int> code = wholeNumberOf(e.productCode);
    if (!code) throw AppError::typeMismatch();
    ReturnLine l;
    static_cast<ExitLine&>(l) = {*code, e.description, units, *pack, returnRoundedWhole(e.taxCode).value_or(0),
                                 returnRoundedWhole(e.warehouse).value_or(1)};
    l.picked = e.picked;
    l.supplierCode = *supplier;
    l.cost = *cost;
    l.selling = numberOf(e.selling).value_or(Money());
    if (const auto beyond = firstBeyondLimit(l.figures())) return returnRefusal(*beyond, kReturnErrorTitle, ReturnField::Quantity);
    return l;
}

// ---- Save ----------------------------------------------------------------

DocumentInvoice returnInvoice(const QString& number, const QDate& date, const QString& grvNo)
{
    return {number, date, returnRoundedWhole(grvNo).value_or(0)};
}

namespace {

// A return dated in a closed creditors period.
std::optional<ReturnRefusal> returnInClosedPeriod(DbConnection& db, const QDate& day)
{
    if (!reference::inClosedPeriod(db, day)) return std::nullopt;
    return ReturnRefusal{reference::closedPeriodText(reference::PeriodLedger::Creditors),
                         reference::closedPeriodTitle(reference::PeriodLedger::Creditors), MsgIcon::Stop};
}

}  // namespace

std::variant<SavedPurchaseReturn, ReturnRefusal> postPurchaseReturn(DbConnection& db, const PurchaseReturnDocument& doc)
{
    if (doc.lines.isEmpty()) return returnRefusal(QStringLiteral("No products captured"));
    if (doc.tranType == 0) return returnRefusal(QStringLiteral("Invalid Transaction Type\rCall Helpdesk For Assistance"));
    if (doc.supplierCode == 0) return returnRefusal(kSupplierRefusal, kSupplierRefusalTitle);
    for (const ReturnLine& l : doc.lines)
        if (l.packSize <= Quantity()) return returnRefusal(QStringLiteral("Invalid pack size"));
    if (const auto beyond = firstLineBeyondLimits(doc.lines)) return returnRefusal(*beyond);

    const QDate today = doc.at.date();
    const QTime now = doc.at.time();
    if (auto closed = returnInClosedPeriod(db, today)) return *closed;
    const bool stockLeaves = !doc.reauthorize;
    // Line values first: nothing is read before a line that cannot be valued
    // refuses. The cost total is the lines' values to the fourth decimal
    // added up and then taken to the cent; each row carries its part of it
    // to the cent, as the window showed it, so that what the rows add up to
    // (what every listing and rebuild of the supplier's balance counts), the
    // printed total, the balance and the ledger are the one amount.
    const QList<Money> values = returnLineValues(doc.lines);
    Money costTotal;
    for (const Money& v : values) costTotal += v;

    StockDocument sd = stockDocument(doc.tranType, QStringLiteral("NEXTPURCHASERETURNNO"), kReturnReference, kReturnDetails,
                                     doc.authorisedBy, doc.branchNo, today);

    const auto takeStockLines = [&](DbConnection& c) {
        if (!stockLeaves) return;
        try {
            catalogue::postStock(c, exitMovements(doc.lines, catalogue::MovementKind::SupplierReturn, {doc.userId, today, now}, true,
                                                  doc.refuseBeyondStock));
        } catch (const catalogue::StockShortage& s) {
            const catalogue::ShortLine& first = s.lines.first();
            QString name;
            for (const ReturnLine& l : doc.lines)
                if (l.stockLine() == first.line) {
                    name = l.description;
                    break;
                }
            throw ReturnRefused{returnRefusal(lessStockText() + QStringLiteral("\n%1 (%2), pack size %3: %4 on hand")
                                                                      .arg(name)
                                                                      .arg(first.line.productCode)
                                                                      .arg(fmt::plain(first.line.packSize), fmt::plain(first.onHand)),
                                              kReturnErrorTitle, ReturnField::Quantity)};
        }
    };

    // 1. The supplier; the stock lines, each once in key order, taken down
    // (and with the negative-stock rule checked under their locks) unless
    // the exit waits; the supplier's own ledger account (opened now for a
    // supplier without one); then what the supplier is owed, lowered by the
    // cost total (a supplier without a balance row gets one).
    ReceivingSupplier supplier;
    sd.lock = [&](DbConnection& c) {
        const auto s = receivingSupplier(c, doc.supplierCode);
        if (!s) throw ReturnRefused{returnRefusal(kSupplierRefusal, kSupplierRefusalTitle)};
        if (const auto moved = movedSupplier(c, doc.supplierCode, doc.supplierPicked)) throw ReturnRefused{returnRefusal(*moved, kReturnErrorTitle)};
        if (const auto moved = movedProductLine(c, doc.lines)) throw ReturnRefused{returnRefusal(*moved, kReturnErrorTitle)};
        supplier = *s;
        takeStockLines(c);
        supplier.glAccount = int(catalogue::supplierLedgerAccount(c, doc.supplierCode));
        catalogue::addToCreditorBalance(c, doc.supplierCode, Money() - costTotal);
        // Holding it: a year-end that closed the return's day meanwhile is seen.
        if (auto closed = returnInClosedPeriod(c, today)) throw ReturnRefused{*closed};
    };

    // 2. The rows under the numbers; what they add up to.
    sd.write = [&](DbConnection& c, const StockDocumentNumbers& numbers) {
        const DocumentRowHead head = doc.rowHead(defaultTenderRate(c));
        const ExitMarks marks = exitMarksAtSave(!stockLeaves, doc.userId);
        TaxPercents rates;
        Money vat;
        QList<pos::DocumentRow> rows;
        rows.reserve(doc.lines.size());
        for (qsizetype i = 0; i < doc.lines.size(); ++i) {
            const ReturnLine& l = doc.lines[i];
            vat += ReceiptPrices::vatWithin(values[i], rates.of(c, l.taxCode));
            pos::DocumentRow r =
                exitRow(numbers, int(i + 1), head, l, l.cost, l.productCode == kCostAsSellingProduct ? l.cost : l.selling, values[i], marks);
            r.supplierCode = doc.supplierCode;
            doc.invoice.onRow(r);
            r.grNo = doc.invoice.grnNo;
            r.qtyLeft = Quantity();
            r.originalQty = Quantity();
            rows.append(r);
            if (doc.lineWritten) doc.lineWritten();
        }
        pos::writeDocumentRows(c, rows);
        return StockDocumentAmounts::goods(costTotal, f2(vat));
    };

    // 3. After the type's journal: the supplier's own ledger account debited
    // with the cost total, in a journal of its own (as a goods received note
    // credits it); nothing for a return of no value, or beside no journal of
    // the type (without its setup the debit would stand alone).
    qint64 supplierJournal = 0;
    sd.finish = [&](DbConnection& c, const StockDocumentPosted& p) {
        supplierJournal = ledger::postOwnAccountRow(c, p.journalId, supplier.glAccount, today,
                                                    {kReturnReference, p.numbers.transNo, kReturnDetails, doc.branchNo.toInt()},
                                                    p.amounts.total, Money());
    };

    SavedPurchaseReturn out;
    sd.afterCommit = [&](const StockDocumentPosted& p) {
        out.transNo = p.numbers.transNo;
        out.docNo = p.numbers.docNo;
        out.total = p.amounts.total;
        out.vat = p.amounts.journal.vat;
        out.journalId = p.journalId;
        out.supplierJournalId = supplierJournal;
        out.stockLeft = stockLeaves;
    };
    try {
        postStockDocument(db, sd);
    } catch (const ReturnRefused& r) {
        return r.refusal;
    }
    return out;
}

std::variant<SavedPurchaseReturn, ReturnRefusal> SavePurchaseReturn(DbConnection& db, PurchaseReturnDocument doc, bool authorisedByTwo,
                                                                    const std::function<std::optional<int>()>& authorise)
{
    if (doc.lines.isEmpty()) return returnRefusal(QStringLiteral("No products captured"));
    if (doc.tranType == 0) return returnRefusal(QStringLiteral("Invalid Transaction Type\rCall Helpdesk For Assistance"));
    if (doc.invoice.number.isEmpty()) return returnRefusal(QStringLiteral("Enter Invoice No"), kReturnErrorTitle, ReturnField::InvoiceNo);
    if (!tradingDayOpenOn(db, doc.at.date()))
        return returnRefusal(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"));
    if (auto closed = returnInClosedPeriod(db, doc.at.date())) return *closed;
    const std::optional<int> authoriser = authorise ? authorise() : std::optional<int>(0);
    if (!authoriser) return ReturnRefusal{};
    if (authorisedByTwo && doc.authoriserTwo == *authoriser)
        return returnRefusal(QStringLiteral("First Authorizer cannot not be the same as second authorizer"), QStringLiteral("Receiving Error"));
    doc.authorisedBy = *authoriser;
    if (!authorisedByTwo) doc.authoriserTwo = 0;
    return postPurchaseReturn(db, doc);
}

}  // namespace qm::stock
