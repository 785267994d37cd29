/*
 * Checks the typed lines of a receipt from another branch and posts the captured document into
 * stock, averaging costs and raising selling prices where the receipt calls for it.
 * parseTransferEntry yields the lines and checkTransferSave the rate; postTransferReceipt then
 * does its work in two steps of one transaction. Its lock step secures the stock lines and tax
 * percentages that its write step changes and reads, so the two cannot be swapped. A refusal
 * inside the transaction is thrown and handed back as a value. The last function sets up a sending
 * branch and a journal and posts one sample receipt through the same path.
 */
#include "stock/ibtreceipt.h"

#include "catalogue/lookups.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/settingsrow.h"
#include "core/workstation.h"
#include "ledger/chartofaccounts.h"
#include "ledger/journalsetup.h"
#include "reference/branches.h"
#include "stock/goodsreceived.h"
#include "stock/stockdocument.h"

#include <limits>

namespace qm::stock {

namespace {

const QString kIbtReference = QStringLiteral("IBT/RECP-");
const QString kIbtDetails = QStringLiteral("IBT Receipt");
const QString kIbtAcceptTitle = QStringLiteral("IBT Receiving Error");
const QString kIbtSaveTitle = QStringLiteral("IBT Receipt Error");

// The text is read as Latin-1, so messages passed here must stay within that character set.
ReceiptRefusal ibtAcceptRefusal(const char* text) { return ReceiptRefusal{QString::fromLatin1(text), kIbtAcceptTitle, MsgIcon::Warning}; }
ReceiptRefusal ibtSaveRefusal(const QString& text, ReceiptField field = ReceiptField::None)
{
    return ReceiptRefusal{text, kIbtSaveTitle, MsgIcon::Warning, field};
}

// A save refused from inside its transaction, nothing written.
struct TransferRefused {
    ReceiptRefusal refusal;
};

}  // namespace

TransferReceiptSettings loadTransferReceiptSettings(DbConnection& db)
{
    TransferReceiptSettings s;
    loadReceivingSwitches(db, s, s.roundOffFactor, QStringLiteral("IBT Receipt"));
    // More than one type can be flagged as default tender; the ordering makes the choice the same
    // at each load. No row, or a null rate, leaves the rate the settings start with.
    const QVariant tender = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0 ORDER BY TENDERTYPE, TRANTYPE"), 1));
    if (tender.isValid() && !tender.isNull()) s.defaultTenderRate = Rate::fromVariant(tender);
    return s;
}

std::optional<QString> sendingBranchName(DbConnection& db, const QString& numberText)
{
    const auto number = wholeNumberOf(numberText);
    // A number beyond 16 bits, such as 40000, is answered as no branch without asking the
    // database.
    if (!number || *number < std::numeric_limits<int16_t>::min() || *number > std::numeric_limits<int16_t>::max()) return std::nullopt;
    const auto row = db.firstRowPrepared(
        QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE BRANCHNO = ? AND COALESCE(LOCAL, 0) = 0"), {*number});
    if (!row) return std::nullopt;
    return row->value(0).toString();
}

// Offers new prices only when the marked-up cost lies above the current selling price. Cost
// 100.00, mark-up 20, VAT 15 and a current price of 110.00 give 120.00 before tax; VAT on the
// margin of 20.00 is 3.00, so the selling price is 123.00.
std::optional<ReceiptPrices::Selling> transferMarkupPrices(Money cost, Money markup, Money vatPercent, Money currentSelling,
                                                           const TransferReceiptSettings& settings)
{
    // The mark-up price, exactly: cost × (100 + mark-up) / 100.
    const __int128 den = __int128(100) * Money::factor;
    const __int128 num = __int128(cost.units()) * (Money(100) + markup).units();
    // Both sides stay multiplied out, so no rounding can tip the comparison, and 128 bits leave
    // room for the product of two scaled amounts. It is the mark-up price before VAT that is
    // compared, and an equal price gives nothing.
    if (!(__int128(currentSelling.units()) * den < num)) return std::nullopt;
    ReceiptPrices::Selling s;
    s.priceB4Tax = roundedQuotient(num, den, 2, Rounding::HalfAwayFromZero);
    // VAT on the margin above cost only.
    const Money margin = s.priceB4Tax - cost;
    s.selling = s.priceB4Tax + roundedQuotient(__int128(margin.units()) * vatPercent.units(), den, 4, Rounding::HalfEven);
    s.selling = s.selling.rounded(2, Rounding::HalfAwayFromZero);
    Money step = settings.roundOffFactor;
    // The test for a step above zero must stand before the remainder, which would otherwise divide
    // by zero. A price already on a step is left alone.
    if (settings.roundOffPrice && step > Money() && s.selling.units() % step.units() != 0) {
        s.selling = RoundUpToStep(s.selling, step);
        // cost + 100 / (VAT + 100) × (selling - cost)
        const Money over = Money(100) + vatPercent;
        if (over.isZero()) throw AppError::divisionByZero();
        // Works the price before tax back from the rounded selling price, so that the two still
        // agree. In the example above a step of 5.00 lifts 123.00 to 125.00, and 100.00 + 25.00 ×
        // 100 / 115 gives 121.74.
        s.priceB4Tax = cost + roundedQuotient(__int128((s.selling - cost).units()) * 100 * Money::factor, __int128(over.units()), 4,
                                         Rounding::HalfEven);
        s.priceB4Tax = s.priceB4Tax.rounded(2, Rounding::HalfAwayFromZero);
    }
    return s;
}

// The number is only a test: text that reads as one is returned just as typed, and other text
// becomes 0.
QString despatchNumberOf(const QString& text) { return numberOf(text) ? text : QStringLiteral("0"); }

// Has three outcomes: a line, a refusal with its message, or an empty result that takes no line
// and says nothing. Callers have to tell all three apart.
AcceptOutcome parseTransferEntry(const TransferEntry& e)
{
    if (!numberOf(e.productCode) || e.description.isEmpty()) return ibtAcceptRefusal("Enter Product Code and Description");
    // A figure beyond its box's limit (a scan in the wrong box) is refused
    // before any other check works on it.
    if (const auto beyond = receiptEntryBeyondLimits(e.qtyFull, e.qtyLoose, e.cost, e.selling, QStringLiteral("Qty -Loose")))
        return ReceiptRefusal{*beyond, kIbtAcceptTitle, MsgIcon::Warning, ReceiptField::Quantity};
    const auto full = numberOf(e.qtyFull);
    const auto loose = numberOf(e.qtyLoose);
    if (!full || !loose) return ibtAcceptRefusal("Enter valid quantity figures");
    if (*full <= Money() && *loose <= Money()) return ibtAcceptRefusal("Enter valid quantity figure");
    const auto cost = numberOf(e.cost);
    if (!cost) return ibtAcceptRefusal("Cost price must be numeric");
    const auto selling = numberOf(e.selling);
    if (!selling) return ibtAcceptRefusal("Selling price must be numeric");
    if (*cost <= Money()) return ibtAcceptRefusal("Enter Valid cost figure");
    // A selling price of zero or less ends without a line and without a message, and so does such
    // a price before tax below. A price before tax that cannot be read is an exception instead.
    if (*selling <= Money()) return std::monostate{};
    const auto b4 = numberOf(e.priceB4Tax);
    if (!b4) throw AppError::typeMismatch();
    if (*b4 <= Money()) return std::monostate{};

    const auto code = wholeNumberOf(e.productCode);
    const auto pack = numberOf(e.packSize);
    // The first check accepts a code that numberOf can read. One that wholeNumberOf cannot, or a
    // pack size that is no number, ends here as an exception and not as a message.
    if (!code || !pack) throw AppError::typeMismatch();
    ReceiptLine l;
    l.productCode = *code;
    l.description = e.description;
    l.packSize = *pack;
    l.cost = *cost;
    l.selling = *selling;
    l.priceB4Tax = *b4;
    // An unreadable tax code or percentage does not stop the line; both fall back to zero.
    l.taxCode = wholeNumberOf(e.taxCode).value_or(0);
    l.taxPercent = numberOf(e.taxPercent).value_or(Money());
    l.batchNo = e.batchNo;
    l.expiry = expiryOf(e.expiry);
    l.warehouse = e.warehouse;
    l.picked = e.picked;
    (void)l.value();  // a pack size of 0 stops here, before the line is taken
    // The line's units and value worked out, and refused in words, before
    // the line is taken.
    if (const auto beyond = receivedUnits(l, *full, *loose)) return ReceiptRefusal{*beyond, kIbtAcceptTitle, MsgIcon::Warning, ReceiptField::Quantity};
    return l;
}

std::variant<Rate, ReceiptRefusal> checkTransferSave(int lineCount, TradingDay day, int tranType, const QString& branchText,
                                                    const QString& rateText)
{
    // This refusal has no text, title or icon, and it comes first, so that none of the messages
    // below appears when the day was not read.
    if (day == TradingDay::Unread) return ReceiptRefusal{{}, {}, MsgIcon::None, ReceiptField::None};
    if (lineCount == 0) return ibtSaveRefusal(QStringLiteral("No products captured"));
    if (day == TradingDay::Closed) return ibtSaveRefusal(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"));
    if (tranType == 0) return ibtSaveRefusal(QStringLiteral("Invalid Transaction Type\nCall Helpdesk For Assistance"));
    // Only an empty box is refused here; whether the branch exists is a question for
    // sendingBranchName.
    if (branchText.isEmpty()) return ibtSaveRefusal(QStringLiteral("Select Branch"));
    const std::variant<Rate, QString> rate = receivingRate(rateText);
    // The variant holds either the rate or the words of its refusal, so the std::get below is
    // reached only when the rate is there.
    if (const auto* refused = std::get_if<QString>(&rate)) return ibtSaveRefusal(*refused, ReceiptField::ExchangeRate);
    return std::get<Rate>(rate);
}

std::variant<TransferReceived, ReceiptRefusal> postTransferReceipt(DbConnection& db, const TransferReceipt& receipt,
                                                                   const std::function<void(const TransferReceived&)>& afterCommit)
{
    // These checks need no database and run before the transaction begins, so a refusal here
    // leaves nothing to undo.
    if (receipt.lines.isEmpty()) return ibtSaveRefusal(QStringLiteral("No products captured"));
    if (const auto refused = receivingRateRefusal(receipt.rate)) return ibtSaveRefusal(*refused, ReceiptField::ExchangeRate);
    if (const auto beyond = firstLineBeyondLimits(receipt.lines)) return ibtSaveRefusal(*beyond);

    const QList<int> products = receivedProducts(receipt.lines);
    const QDate today = receipt.at.date();
    const QTime now = receipt.at.time();
    const Rate R = receipt.rate;
    const Rate E = receipt.exchangeRate;

    // Declared outside both steps because lock fills it and write works on it. The steps hold it
    // and the tax percentages by reference, which is sound as they run before this function
    // returns.
    ReceivedStock lines(receipt.userId, QDateTime(today, now));
    TaxPercents taxRates;

    StockDocument doc = stockDocument(receipt.tranType, QStringLiteral("NEXTPURCHASENO"), kIbtReference, kIbtDetails,
                                      receipt.authoriserTwo, receipt.branchNo, today);
    doc.lock = [&](DbConnection& c) {
        if (const auto moved = movedLineRefusal(c, receipt.lines)) throw TransferRefused{ibtSaveRefusal(moved->text, moved->field)};
        // Locks by product and not by single stock line: the repricing in the write step also
        // reaches the product's lines in other warehouses. It comes after the moved-product check,
        // so a refusal there is thrown before these locks are asked for.
        lines.lock(c, products, true);
        taxRates.clear();
        // The result is dropped on purpose: the call loads the percentages for the codes in use,
        // after clear has emptied those of an earlier run.
        for (const ReceiptLine& l : receipt.lines) taxRates.of(c, l.taxCode);
    };

    doc.write = [&](DbConnection& c, const StockDocumentNumbers& numbers) {
        const Rate F = lines.forexRate();
        Money total, vat;
        // Handles one receipt line: brings its stock line up to date, adds to the totals and
        // returns the figures for the document row. Stock lines are changed in place, so a second
        // receipt line with the same key goes on from the result of the first.
        const auto take = [&](const ReceiptLine& l, const catalogue::StockLineKey& key) -> ReceivedRowValues {
            const Quantity Q = l.units, P = l.packSize;
            const Money C = l.cost, S = l.selling, B = l.priceB4Tax;
            // Stops a pack size of 0 before the pack values below divide by it.
            if (P.isZero()) throw AppError::divisionByZero();
            // This local hides the function of the same name, so the calls that follow need the
            // stock:: prefix.
            const bool rated = lines.forexRated(l.productCode);
            const Money sellingE = stock::rated(S, E, R, 2, Rounding::HalfEven);
            const Money b4E = stock::rated(B, E, R, 2, Rounding::HalfEven);
            // What the other warehouses are repriced from: the received
            // line's cost and prices per pack of P in base currency, worked
            // out per unit once and then taken times each line's own pack size.
            BaseValue costBase{C, E, R};
            // Stays zero when the stock line is new. For a known line it is read before the
            // averaging, which is given the same object to work on.
            Quantity before;
            bool reprice = false;
            ReceivedStockLine* found = lines.find(key);
            if (found) {
                ReceivedStockLine& st = *found;
                before = st.qty;
                // S / R above the stored price, compared exactly.
                const bool due = receipt.adoptNewPrices || __int128(S.units()) * Rate::factor > __int128(st.selling.units()) * R.units();
                // The forex factor counts only for a rated product and only above 1. With a factor
                // of 1.2 a cost of 50.00 becomes 60.00 and the receipt's own rates play no part;
                // otherwise those rates convert the cost.
                const bool byForexRate = rated && F > Rate(1);
                const Money newCost = byForexRate ? stock::rated(C, F, Rate(1), 4, Rounding::HalfEven) : stock::rated(C, E, R, 4, Rounding::HalfEven);
                if (due) {
                    // Has to come before the assignments below, because it is given the old cost
                    // and selling price still held in the stock line.
                    lines.recordPrice(c, l.productCode, P, st.cost, byForexRate ? newCost : stock::rated(C, E, R, 2, Rounding::HalfEven),
                                      st.selling, sellingE);
                    st.selling = sellingE;
                    st.priceB4Tax = b4E;
                    st.pricesSet = true;
                }
                // Runs whether or not a new price is due: each receipt into a known line takes
                // part in its average cost, while the selling price changes only when due.
                ReceivedStock::average(st, Q, newCost, P);
                st.expiry = l.expiry;  // a null date empties it
                reprice = due;
                costBase = {st.cost};  // the average is in base currency already
            } else {
                // There was no stock line before, so the old cost and the old selling price are
                // recorded as zero.
                lines.recordPrice(c, l.productCode, P, Money(), stock::rated(C, Rate(1), R, 2, Rounding::HalfEven), Money(),
                                  stock::rated(S, Rate(1), R, 2, Rounding::HalfEven));
                ReceivedStockLine st;
                st.qty = Q;
                st.supplierCost = stock::rated(C, Rate(1), R, 4, Rounding::HalfEven);
                st.cost = st.supplierCost;
                st.selling = stock::rated(S, Rate(1), R, 2, Rounding::HalfEven);
                st.priceB4Tax = stock::rated(B, Rate(1), R, 2, Rounding::HalfEven);
                if (l.expiry.isValid()) st.expiry = l.expiry;
                // Points at the stored line and not at the local copy, which ends with this block;
                // the steps below work on the line through found.
                found = &lines.create(key, st);
                reprice = true;
            }
            ReceivedStockLine& st = *found;
            ReceivedStock::receive(st, l);
            // Comes after the averaging because a known line passes its new average cost on to the
            // other warehouses. A new line passes on the received cost with its rates.
            if (reprice) lines.repriceOtherWarehouses(c, key, st, costBase, {B, E, R}, {S, E, R});

            // The total keeps four decimals and is rounded once at the end, while the row's own
            // value is rounded to two. Two lines of 0.0050 thus total 0.01 although each row shows
            // 0.01, so rows and total can differ by a cent or so.
            const Money value = packValue(Q, P, C, 4, Rounding::HalfAwayFromZero);
            total += value;
            vat += ReceiptPrices::vatWithin(value, taxRates.of(c, l.taxCode));

            // Filled by position: units before, units after, cost, price before tax, selling price
            // and line value. The order must match ReceivedRowValues.
            return {before, st.qty, stock::rated(C, E, R, 4, Rounding::HalfEven), b4E, sellingE,
                    packValue(Q, P, C, 2, Rounding::HalfAwayFromZero)};
        };
        lines.writeLines(c, receipt, catalogue::MovementKind::TransferIn, numbers, take, [&](const ReceiptLine&, pos::DocumentRow& r) {
            r.accountId = 0;
            r.ibtBranch = receipt.fromBranch;
            r.supplierCode = 0;
            r.grNo = int(numbers.transNo);
            // Called while the transaction is still open, so a line reported here can still be
            // rolled back.
            if (receipt.lineWritten) receipt.lineWritten();
        });
        return StockDocumentAmounts::goods(f2(total), f2(vat));
    };

    TransferReceived out;
    doc.afterCommit = [&](const StockDocumentPosted& p) {
        // The result is filled before the caller's callback runs, so the callback sees the final
        // numbers.
        out.take(p);
        if (afterCommit) afterCommit(out);
    };
    // Only this file's own refusal is turned into a return value; other exceptions pass on to the
    // caller.
    try {
        postStockDocument(db, doc);
    } catch (const TransferRefused& r) {
        return r.refusal;
    }
    return out;
}

}  // namespace qm::stock

namespace qm::stock {

// Stops without a receipt when there is no transaction type, no usable sending branch or no
// stocked product. The accounts for stock and VAT come from the caller; the one for transfers is
// ensured here.
void addDemoTransferReceipt(DbConnection& db, int stockAccount, int vatAccount)
{
    const TransferReceiptSettings settings = loadTransferReceiptSettings(db);
    if (settings.tranType == 0) return;
    const QString sender = QStringLiteral("2");
    if (!db.exists(QStringLiteral("SELECT 1 FROM BRANCHES WHERE BRANCHNO = ?"), {2})) {
        reference::BranchRecord branch;
        branch.name = QStringLiteral("Harbour Quay Branch");
        branch.street = QStringLiteral("12 Quay Road");
        branch.area = QStringLiteral("Docks");
        branch.city = QStringLiteral("Harbour City");
        branch.phone = QStringLiteral("555 0200");
        reference::Branches::save(db, sender, branch);
    }
    // The test above goes by number alone, this one also asks that the branch is not the local
    // one. If number 2 is the local branch, nothing is created and the sample ends here.
    if (!sendingBranchName(db, sender)) return;
    // The receipt's value goes to stock against the branches' transfer
    // account; the VAT within it moves to the VAT account.
    const int transfers = ledger::ensurePostingAccount(db, QStringLiteral("2450"), QStringLiteral("001"), 3,
                                                       QStringLiteral("Inter-Branch Transfers"));
    const auto line = [](int account, int costType, const QString& side) {
        ledger::SetupLine l;
        l.accountId = account;
        l.costTypeId = costType;
        l.side = side;
        return l;
    };
    // Two balanced pairs. For a receipt of 115.00 holding 15.00 VAT, stock is debited 115.00
    // against transfers, then 15.00 moves from stock to VAT, which leaves stock at 100.00.
    ledger::saveTranTypeSetup(db, settings.tranType,
                              {line(stockAccount, 1, QStringLiteral("DR")), line(transfers, 1, QStringLiteral("CR")),
                               line(vatAccount, 3, QStringLiteral("DR")), line(stockAccount, 3, QStringLiteral("CR"))});
    // Picks the highest product code with a cost in warehouse 1, smallest pack first. The left
    // join keeps a product whose tax code has no row; its percentage is then null.
    const auto stocked = db.firstRow(db.dialect().limit(
        QStringLiteral("SELECT M.PRODUCTCODE, M.PACKSIZE, M.COSTPRICE, M.SELLINGPRICE, M.PRICEB4TAX, P.TAXCODE, T.TAXAMOUNT, P.PRODUCTNAME "
                       "FROM STOCKMAST M INNER JOIN PRODUCTS P ON P.PRODUCTCODE = M.PRODUCTCODE "
                       "LEFT JOIN TAXCODES T ON T.TAXCODE = P.TAXCODE "
                       "WHERE M.PRODUCTCODE >= 10 AND M.WAREHOUSEID = 1 AND M.COSTPRICE > 0 ORDER BY M.PRODUCTCODE DESC, M.PACKSIZE"),
        1));
    if (!stocked) return;
    TransferReceipt r;
    r.tranType = settings.tranType;
    r.fromBranch = 2;
    r.exchangeRate = settings.exchangeRate;
    r.baseCurrencyRate = settings.defaultTenderRate;
    r.useForexFactor = settings.useForexFactor;
    r.adoptNewPrices = settings.adoptNewPrices;
    r.userId = 1;
    r.tillNo = 1;
    r.branchNo = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO")).toString();
    // Set before the invoice date and the expiry, which are both counted from it.
    r.at = QDateTime(Clock::today().addDays(-1), QTime(11, 20));
    r.invoice = {QStringLiteral("3051"), r.at.date().addDays(-1)};
    ReceiptLine l;
    l.productCode = stocked->value(0).toInt();
    l.description = stocked->value(7).toString();
    l.packSize = Quantity::fromVariant(stocked->value(1));
    // Five full packs expressed in units: a pack size of 12 gives 60.
    l.units = l.packSize * Quantity(5);
    l.cost = Money::fromVariant(stocked->value(2));
    l.selling = Money::fromVariant(stocked->value(3));
    l.priceB4Tax = Money::fromVariant(stocked->value(4));
    l.taxCode = stocked->value(5).toInt();
    l.taxPercent = storedMoney(stocked->value(6));
    l.batchNo = QStringLiteral("IBT-3051");
    l.expiry = r.at.date().addYears(2);
    r.lines.append(l);
    // The outcome is not looked at, so a refusal leaves the branch and the journal setup in place
    // without a receipt.
    postTransferReceipt(db, r);
}

}  // namespace qm::stock
