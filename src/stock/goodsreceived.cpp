/*
 * Reads what the receiving window needs (settings, warehouses, suppliers, products, VAT percents)
 * and posts a goods received note. postGoodsReceived first refuses what it can without locks, then
 * fills a StockDocument with steps and hands it to postStockDocument. The lock step checks and
 * holds the rows, write raises the stock and builds the rows, finish credits the supplier, and
 * afterCommit fills the result. The steps share local variables by reference, so each relies on
 * those before it: finish, for instance, needs the ledger account that lock found. A refusal
 * inside a step travels as an exception and is returned as an ordinary value.
 */
#include "stock/goodsreceived.h"

#include "catalogue/lookups.h"
#include "catalogue/usualsupplier.h"
#include "core/pickedrecord.h"
#include "core/dbconnection.h"
#include "core/settingsrow.h"
#include "reference/closedperiod.h"
#include "stock/autosavedreceipts.h"
#include "stock/receivedstock.h"
#include "stock/stocktables.h"
#include "suppliers/creditorbalances.h"
#include "suppliers/supplierledger.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>

namespace qm::stock {

namespace {

// Both texts go on the type's journal and on the supplier's credit, so the two can be matched by
// the same reference and details.
const QString kGrnReference = QStringLiteral("PURCH/RECP-");
const QString kGrnDetails = QStringLiteral("Purchase Receipt");

// Carries a refusal out of the lock step, which has no return value. Throwing also stops the
// posting before its later steps; postGoodsReceived catches it and returns what it holds.
struct GrnRefused {
    ReceiptRefusal refusal;
};

// S × E above the stored selling price, compared exactly.
bool productAbove(Money selling, Rate e, Money stored)
{
    // Both sides are multiplied out instead of dividing, so no rounding can tip the result, and
    // 128 bits hold the product of two 64-bit numbers. At a rate of 1.5, a price of 10.00 against
    // a stored 15.00 is equal and so not above.
    return __int128(selling.units()) * e.units() > __int128(stored.units()) * Rate::factor;
}

}  // namespace

ReceivingSettings loadReceivingSettings(DbConnection& db)
{
    ReceivingSettings s;
    const SettingsRow setup = loadReceivingSwitches(db, s, s.roundOffFactor, QStringLiteral("Receiving"),
                                                    {QStringLiteral("RECEIVEINSUPPLIERCURRENCY"), QStringLiteral("COSTWITHOUTVAT")});
    // Without a setup row both flags stay false, so vatInclusive is then off, although a row with
    // COSTWITHOUTVAT off would turn it on.
    if (setup.exists()) {
        s.receiveInSupplierCurrency = setup.yesNo(QStringLiteral("RECEIVEINSUPPLIERCURRENCY"));
        s.vatInclusive = !setup.yesNo(QStringLiteral("COSTWITHOUTVAT"));
    }
    if (s.receiveInSupplierCurrency) {
        // TRANTYPE as the second sort key settles ties between default tenders of the same
        // TENDERTYPE, so the same one is picked each time. With no default tender the currency
        // stays empty.
        const QVariant tender = db.scalar(
            db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0 ORDER BY TENDERTYPE, TRANTYPE"), 1));
        if (tender.isValid() && !tender.isNull()) s.currencyId = tender.toInt();
    } else {
        s.currencyId = 8;
    }
    return s;
}

QList<Warehouse> warehouses(DbConnection& db)
{
    QList<Warehouse> out;
    // The number orders warehouses that share a name, which keeps the list stable.
    QSqlQuery q = db.exec(QStringLiteral("SELECT WAREHOUSEID, WAREHOUSENAME FROM WAREHOUSES ORDER BY WAREHOUSENAME, WAREHOUSEID"));
    while (q.next()) out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

std::optional<QString> movedSupplier(DbConnection& db, int code, const std::optional<QString>& picked)
{
    return movedRecord(db, QStringLiteral("Supplier"), QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERCODE"), code, picked);
}

std::optional<ReceivingSupplier> receivingSupplier(DbConnection& db, int code)
{
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?"),
                                         {code});
    if (!row) return std::nullopt;
    // The picked value is read along with the supplier, so that a caller can keep it and later ask
    // movedSupplier whether the code still means the same supplier.
    return ReceivingSupplier{row->value(0).toInt(), row->value(1).toString(), row->value(2).isNull() ? 0 : row->value(2).toInt(),
                             pickedRecord(db, QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERCODE"), code)};
}

std::optional<ReceiptProduct> lookUpReceiptProduct(DbConnection& db, const QString& codeOrBarcode, std::optional<Quantity> packSize)
{
    // The inner joins leave out a product that has no stock line or whose supplier is gone. The
    // order puts the smallest pack first, then the lowest warehouse number.
    const auto row = productByCodeOrBarcode(
        db,
        QStringLiteral("SELECT P.PRODUCTCODE, P.PRODUCTNAME, P.TAXCODE, P.MARKUP, P.SUPPLIERCODE, S.SUPPLIERNAME, M.PACKSIZE, M.SUPPLIERCOST, "
                       "M.COSTINFOREX, M.PRICEB4TAX, M.SELLINGPRICE "
                       "FROM PRODUCTS P INNER JOIN STOCKMAST M ON P.PRODUCTCODE = M.PRODUCTCODE "
                       "INNER JOIN SUPPLIERS S ON P.SUPPLIERCODE = S.SUPPLIERCODE "
                       "WHERE (P.PRODUCTCODE = ? OR P.BARCODE = ?) AND P.PRODUCTCODE >= 10 AND P.DISCONTINUEDON IS NULL"),
        codeOrBarcode, packSize, QStringLiteral(" ORDER BY M.PACKSIZE, M.WAREHOUSEID"));
    if (!row) return std::nullopt;
    ReceiptProduct p;
    p.productCode = row->value(0).toInt();
    p.name = row->value(1).toString();
    p.taxCode = row->value(2).toInt();
    // A null markup stays empty, so the caller can tell it from a markup of 0.
    if (!row->value(3).isNull()) p.markup = Money::fromVariant(row->value(3));
    p.supplierCode = row->value(4).toInt();
    p.supplierName = row->value(5).toString();
    p.packSize = Quantity::fromVariant(row->value(6));
    p.supplierCost = storedMoney(row->value(7));
    p.costInForex = storedMoney(row->value(8));
    p.priceB4Tax = storedMoney(row->value(9));
    p.selling = storedMoney(row->value(10));
    p.picked = pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), p.productCode);
    p.supplierPicked = pickedRecord(db, QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERCODE"), p.supplierCode);
    return p;
}

std::optional<Money> taxPercentOf(DbConnection& db, int taxCode)
{
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = ?"), {taxCode});
    if (!row) return std::nullopt;
    return storedMoney(row->value(0));
}

std::optional<ReceiptRefusal> closedCreditorsPeriod(DbConnection& db, const QDate& day)
{
    if (!reference::inClosedPeriod(db, day)) return std::nullopt;
    return ReceiptRefusal{reference::closedPeriodText(reference::PeriodLedger::Creditors),
                          reference::closedPeriodTitle(reference::PeriodLedger::Creditors), MsgIcon::Stop};
}

std::variant<GoodsReceived, ReceiptRefusal> postGoodsReceived(DbConnection& db, const GoodsReceivedNote& note,
                                                              const std::function<void(const GoodsReceived&)>& afterCommit)
{
    if (note.lines.isEmpty()) return ReceiptRefusal{QStringLiteral("No products captured")};
    if (const auto refused = receivingRateRefusal(note.rate))
        return ReceiptRefusal{*refused, QStringLiteral("Receiving Error"), MsgIcon::Warning, ReceiptField::ExchangeRate};
    if (const auto beyond = firstLineBeyondLimits(note.lines)) return ReceiptRefusal{*beyond};

    const QList<int> products = receivedProducts(note.lines);
    // Day and time both come from the note's own timestamp, not the clock, so a posting that runs
    // past midnight keeps one date throughout.
    const QDate today = note.at.date();
    // An early answer before any row is locked. It can be out of date by the time the posting
    // runs, which is why the lock step asks again.
    if (auto closed = closedCreditorsPeriod(db, today)) return *closed;
    const QTime now = note.at.time();
    const Rate R = note.rate;
    const Rate E = note.exchangeRate;

    // Filled by the steps below; each attempt starts them afresh.
    ReceivingSupplier supplier;
    ReceivedStock lines(note.userId, QDateTime(today, now));

    // The steps set on this document capture locals by reference, so it must not outlive this
    // call.
    StockDocument doc = stockDocument(note.tranType, QStringLiteral("NEXTPURCHASENO"), kGrnReference, kGrnDetails, note.userId,
                                      note.branchNo, today);
    doc.lock = [&](DbConnection& c) {
        const auto s = receivingSupplier(c, note.supplierCode);
        if (!s) throw GrnRefused{{QStringLiteral("Supplier not found"), QStringLiteral("Receiving Error"), MsgIcon::Information, ReceiptField::Supplier}};
        if (auto moved = movedSupplier(c, note.supplierCode, note.supplierPicked))
            throw GrnRefused{{*moved, QStringLiteral("Receiving Error"), MsgIcon::Warning, ReceiptField::Supplier}};
        supplier = *s;
        // The auto-saved copies go with the note; lines whose copies another
        // workstation took are not posted a second time here.
        int stored = 0, removed = 0;
        // Counts the lines that came from auto-saved copies and compares them with the rows
        // actually deleted. With three lines, two of them from copies, deleting one row gives 1 <
        // 2 and the note is refused. Deleting more than were counted is accepted, since a saved
        // line may no longer be on the note.
        for (const ReceiptLine& l : note.lines) stored += l.storedLineNo != 0 ? 1 : 0;
        for (const qint64 parked : note.parkedReceipts) removed += TempRemoveReceiptAllLines(c, parked, note.branchNo);
        if (removed < stored) throw GrnRefused{receiptTakenRefusal()};
        if (auto moved = movedLineRefusal(c, note.lines)) throw GrnRefused{*moved};
        lines.lock(c, products, false);
        // The supplier's own ledger account, opened now for a supplier
        // without one; then its balance row, raised by the note's total once
        // it is known.
        supplier.glAccount = int(catalogue::supplierLedgerAccount(c, note.supplierCode));
        catalogue::holdCreditorBalance(c, note.supplierCode);
        // Holding it: a year-end that closed the note's day meanwhile is seen.
        if (auto closed = closedCreditorsPeriod(c, today)) throw GrnRefused{*closed};
    };

    doc.write = [&](DbConnection& c, const StockDocumentNumbers& numbers) {
        // The rate used in place of the note's E for products that forexRated picks out, in the
        // price history and the average cost.
        const Rate F = lines.forexRate();
        Money total, vat;
        // Each line into its stock line: raised at its average cost, its
        // prices kept or taken, or made.
        const auto take = [&](const ReceiptLine& l, const catalogue::StockLineKey& key) -> ReceivedRowValues {
            const Quantity Q = l.units, P = l.packSize;
            const Money C = l.cost;
            const bool rated = lines.forexRated(l.productCode);
            // The cost keeps four decimals because it feeds the average and the line total, while
            // selling prices are rounded to two.
            const Money costE = stock::rated(C, E, R, 4, Rounding::HalfEven);
            const Money sellingE = stock::rated(l.selling, E, R, 2, Rounding::HalfEven);
            const Money b4E = stock::rated(l.priceB4Tax, E, R, 2, Rounding::HalfEven);
            // A rate of 1 stands in for E, so this cost has only R applied and is not brought to
            // the base currency.
            const Money forexCost = stock::rated(C, Rate(1), R, 2, Rounding::HalfEven);
            Quantity before;
            ReceivedStockLine* found = lines.find(key);
            if (found) {
                ReceivedStockLine& st = *found;
                // Taken before the stock line changes, since the document row reports the quantity
                // before and after. For a line made below it keeps its initial value.
                before = st.qty;
                // The history must be recorded before the prices below are overwritten, because
                // st.cost and st.selling are passed as the old figures.
                if (productAbove(l.selling, E, st.selling) || note.adoptNewPrices)
                    lines.recordPrice(c, l.productCode, P, st.cost, stock::rated(C, rated ? F : E, R, 2, Rounding::HalfEven), st.selling,
                                      sellingE);
                // A lower price does not pull the stored one down unless the note adopts new
                // prices: with 12.00 stored and 11.50 on the note, 12.00 stays. The average cost
                // below is worked out either way.
                if (sellingE > st.selling || note.adoptNewPrices) {
                    st.costInForex = forexCost;
                    st.supplierCost = forexCost;
                    st.priceB4Tax = b4E;
                    st.selling = sellingE;
                    st.forexSet = st.pricesSet = true;
                }
                ReceivedStock::average(st, Q, rated ? stock::rated(C, F, R, 4, Rounding::HalfEven) : costE, P);
            } else {
                // A line that did not exist has no old figures, so the history shows zero for its
                // former cost and selling price.
                lines.recordPrice(c, l.productCode, P, Money(), costE, Money(), sellingE);
                ReceivedStockLine st;
                st.qty = Q;
                st.costInForex = st.supplierCost = forexCost;
                // Two decimals here against four in costE, halves going to the even digit: an
                // exact 1.225 is stored as 1.22, while the line total still uses 1.2250.
                st.cost = stock::rated(C, E, R, 2, Rounding::HalfEven);
                st.selling = sellingE;
                st.priceB4Tax = b4E;
                st.forexSet = st.pricesSet = true;
                st.expiry = l.expiry;  // null when none was keyed
                // Points at the line that the collection holds, not at the local st, so the
                // changes made below reach the line that is kept.
                found = &lines.create(key, st);
            }
            ReceivedStockLine& st = *found;
            ReceivedStock::receive(st, l);
            // A keyed expiry replaces the stored one; without one, an existing line keeps the date
            // it had.
            if (l.expiry.isValid()) st.expiry = l.expiry;

            // The product's lines in the other warehouses, at the same price
            // per unit in the base currency.
            lines.repriceOtherWarehouses(c, key, st, {st.cost}, {b4E}, {sellingE});

            // Quantity ÷ pack size × cost. 15 units in packs of 10 at 2.55 make 1.5 × 2.55 =
            // 3.825, which becomes 3.83. Rounding each line before adding keeps the note's total
            // equal to the sum of its rows.
            const Money lineTotal = packValue(Q, P, costE, 2, Rounding::HalfAwayFromZero);
            total += lineTotal;
            vat += ReceiptPrices::vatWithin(lineTotal, l.taxPercent);

            return {before, st.qty, costE, b4E, sellingE, lineTotal};
        };
        lines.writeLines(c, note, catalogue::MovementKind::Receipt, numbers, take, [&](const ReceiptLine&, pos::DocumentRow& r) {
            r.supplierCode = note.supplierCode;
            // A GRN number given with the invoice wins; 0 means none was given, and the document
            // number takes its place.
            r.grNo = note.invoice.grnNo != 0 ? note.invoice.grnNo : int(numbers.docNo);
            r.supplierCurrencyId = note.currencyId;
            r.supplierCurrencyExchangeRate = R;
            if (note.lineWritten) note.lineWritten();
        });
        // The note's supplier the products' usual one.
        for (const int product : products) catalogue::setUsualSupplier(c, product, note.supplierCode);
        return StockDocumentAmounts::goods(f2(total), f2(vat));
    };

    // Declared outside the steps because finish sets it and afterCommit reads it. It stays 0 when
    // the type posted no journal.
    qint64 creditJournal = 0;
    doc.finish = [&](DbConnection& c, const StockDocumentPosted& p) {
        // What the supplier is owed rises by the note's total, the sum of its
        // rows' LINETOTAL (as every listing and rebuild of the balance counts
        // them), in the base currency as its ledger account is credited.
        catalogue::changeCreditorBalance(c, note.supplierCode, p.amounts.total);
        // The supplier's own ledger account: credited with the note's total,
        // beside the type's journal only (without its setup the credit would
        // stand alone, and nothing is posted). A note of no value writes no
        // credit but takes its journal number all the same.
        if (p.amounts.total.isZero()) {
            if (p.journalId != 0) creditJournal = ledger::NextJournalID(c);
            return;
        }
        creditJournal = ledger::postOwnAccountRow(c, p.journalId, supplier.glAccount, today,
                                                  {kGrnReference, p.numbers.transNo, kGrnDetails, note.branchNo.toInt()}, Money(),
                                                  p.amounts.total);
    };

    GoodsReceived out;
    // The result is complete before the caller's function sees it. That function is optional, and
    // calling an empty one would throw, hence the test.
    doc.afterCommit = [&](const StockDocumentPosted& p) {
        out.take(p);
        out.creditJournalId = creditJournal;
        if (afterCommit) afterCommit(out);
    };
    try {
        // Refusals alone are caught here; a database failure passes on to the caller as an
        // exception.
        postStockDocument(db, doc);
    } catch (const GrnRefused& r) {
        return r.refusal;
    }
    return out;
}

}  // namespace qm::stock
