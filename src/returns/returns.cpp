// The return's checks, its writes in one transaction, the refund slip and
// the screen's reset.
#include "returns/returns.h"
#include "returns/soldlines.h"

#include "core/aftersave.h"
#include "catalogue/stockledger.h"
#include "customers/layby.h"
#include "customers/loyaltypoints.h"
#include "debtors/balances.h"
#include "debtors/debtorperiod.h"
#include "debtors/ledgerlink.h"
#include "transactions/cashondelivery.h"
#include "transactions/documentrows.h"
#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/branchsettings.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/pickedrecord.h"
#include "core/session.h"
#include "core/textcheck.h"
#include "core/workstation.h"
#include "catalogue/lookups.h"
#include "documents/documentloader.h"
#include "documents/graphicdocs.h"
#include "documents/receiptprint.h"
#include "documents/sliptext.h"
#include "documents/transactiontotals.h"
#include "fiscal/fiscalreturn.h"
#include "ledger/postingengine.h"
#include "pharmacy/scriptwrites.h"
#include "sale/salefiscal.h"
#include "sale/salesscreen.h"
#include "sale/tenderchange.h"
#include "security/users.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QScopeGuard>
#include <algorithm>
#include <tuple>

namespace qm::pos {

namespace {

const QString kReturnError = QStringLiteral("Sales Return Error");

ReturnRefused refused(const QString& text, const QString& title = kReturnError, MsgIcon icon = MsgIcon::Warning)
{
    return ReturnRefused{text, title, int(icon)};
}

int wholeNumber(const QString& text)
{
    const auto v = Money::parse(text.trimmed());
    return v ? int(v->rounded(0, Rounding::HalfEven).units() / 10000) : 0;
}

// The script switch of the site, read afresh for each return.
bool detailedScriptSale(DbConnection& db)
{
    const auto r = db.firstRow(QStringLiteral("SELECT DETAILEDSCRIPTPROD FROM SETUP"));
    return r && r->value(0).toInt() != 0;
}

int warehouseOf(const SaleLine& l) { return l.warehouseOrMain(); }

struct TaxInfo {
    Money rate;
    QString status = QStringLiteral("NV");
    QString fiscalCode = QStringLiteral("B");
};

TaxInfo taxOf(DbConnection& db, std::optional<int> code, QHash<int, TaxInfo>& cache)
{
    const int key = code.value_or(-1);
    if (auto it = cache.constFind(key); it != cache.cend()) return *it;
    TaxInfo t;
    if (code) {
        if (auto r = db.firstRowPrepared(QStringLiteral("SELECT TAXAMOUNT, TAXSTATUS, FISCALVATCODE FROM TAXCODES WHERE TAXCODE = ?"), {*code})) {
            t.rate = Money::fromVariant(r->value(0));
            t.status = r->value(1).toString();
            t.fiscalCode = r->value(2).toString();
        }
    }
    cache.insert(key, t);
    return t;
}

QString lineName(const SaleLine& l) { return QString::number(l.productCode) + QLatin1Char(' ') + l.description; }

// The stock line a returned line goes back to: its own, the main product's
// for a split pack, or for a script line the one the script was dispensed
// from. Nothing when there is none.
struct StockKey {
    int productCode = 0;
    QVariant packSize;
    int warehouse = 0;
};

std::optional<StockKey> stockLineOf(DbConnection& db, const SaleLine& l, int code, bool wholeScript, bool detailedScript)
{
    const auto key = [&](const QString& sql, const QVariantList& binds) -> std::optional<StockKey> {
        auto r = db.firstRow(db.dialect().limit(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID FROM STOCKMAST WHERE ") + sql, 1),
                             binds);
        if (!r) return std::nullopt;
        return StockKey{r->value(0).toInt(), Quantity::fromVariant(r->value(1)).toVariant(), r->value(2).toInt()};
    };
    if (wholeScript)
        return key(QStringLiteral("PRODUCTCODE = ? AND WAREHOUSEID = ? ORDER BY PACKSIZE"), {code, warehouseOf(l)});
    if (detailedScript)
        return key(QStringLiteral("PRODUCTCODE = ? AND PACKSIZE IN (SELECT PACKSIZE FROM SCRIPT WHERE SCRIPTNO = ? AND PRODUCTCODE = ? "
                                  "AND QUANTITY = ?) ORDER BY WAREHOUSEID, PACKSIZE"),
                   {code, l.scriptNo, code, l.quantity.toVariant()});
    if (auto p = db.firstRowPrepared(QStringLiteral("SELECT MAINPRODUCTCODE, MAINPRODUCTPACKSIZE FROM PRODUCTS WHERE PRODUCTCODE = ? "
                                                    "AND MAINPRODUCTCODE <> 0"),
                                     {code}))
        return key(QStringLiteral("PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?"),
                   {p->value(0).toInt(), Quantity::fromVariant(p->value(1)).toVariant(), warehouseOf(l)});
    return key(QStringLiteral("PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?"), {code, l.packSize.toVariant(), warehouseOf(l)});
}

// The sale's customer's points back with the return, under the customer
// and client id the sale's points row names: the points behind what the
// returned lines were paid in points given back, and their share of what
// the sale earned taken back. A sale that wrote no points row moved no
// points.
void writePointsBack(DbConnection& db, const SalePoints& sale, qint64 transNo, const ReturnedPoints& back, int userId, const QDateTime& at)
{
    if (!sale.holder) return;
    LoyaltyPointsEntry e;
    e.clientId = sale.holder->clientId;
    e.customerId = sale.holder->customerId;
    e.transNo = transNo;
    e.pointsEarned = pointsGivenBack(sale, back.paidInPoints);
    e.pointsUsed = back.earned;
    e.userId = userId;
    e.at = at;
    addLoyaltyPoints(db, e);
}

}  // namespace

namespace {

// A stock line by its key, in the one order every document takes them.
struct StockLineKey {
    int productCode = 0;
    Quantity packSize;
    int warehouse = 0;
    bool operator<(const StockLineKey& o) const
    {
        return std::tie(productCode, packSize, warehouse) < std::tie(o.productCode, o.packSize, o.warehouse);
    }
};

// One tender record of the refund: its tender and rate, what it refunds in
// the base currency and in the tender's.
struct RefundPart {
    int tender = 0;
    Rate rate = Rate(1);
    Money total;
    Money amount;
};

// The tender a delivery's sale was saved in (its first tender record's),
// with that tender's rate; nothing for a sale without a tender record.
std::optional<std::pair<int, Rate>> saleTender(DbConnection& db, qint64 saleTransNo)
{
    const auto r = db.firstRow(db.dialect().limit(QStringLiteral("SELECT T.TENDERTYPE, Y.TENDEREXCHANGE FROM TRANSACTIONTOTALS T "
                                                                 "LEFT JOIN TRANTYPE Y ON Y.TRANTYPE = T.TENDERTYPE WHERE T.TRANSNO = ? "
                                                                 "ORDER BY T.TENDERLINE, T.TENDERTYPE"),
                                                  1),
                               {saleTransNo});
    if (!r) return std::nullopt;
    return std::pair{r->value(0).toInt(), r->value(1).isNull() ? Rate(1) : Rate::fromVariant(r->value(1))};
}

// The till's own tender (the first default tender) and its rate; none: 0 at
// rate 1.
TenderAt tillTender(DbConnection& db)
{
    TenderAt t;
    if (auto r = db.firstRow(db.dialect().limit(QStringLiteral("SELECT TENDEREXCHANGE, TRANTYPE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0 "
                                                               "ORDER BY TRANTYPE"),
                                                1))) {
        t.rate = Rate::fromVariant(r->value(0));
        t.tender = r->value(1).toInt();
    }
    return t;
}

// The tender a cash-on-delivery sale was saved in, with its rate (a sale
// without a tender record was saved in the one chosen); nothing for a sale
// that opened no delivery.
std::optional<TenderAt> deliveryTenderOf(DbConnection& db, qint64 saleTransNo, TenderAt chosen)
{
    if (!CashOnDelivery::find(db, saleTransNo)) return std::nullopt;
    if (const auto t = saleTender(db, saleTransNo)) return TenderAt{t->first, t->second};
    return chosen;
}

// The tender a cash return pays its money back in: the one chosen, or, when
// that is the delivery's own (where its goods come off the delivery and no
// money moves), the till's own tender.
TenderAt moneyBackIn(DbConnection& db, const std::optional<TenderAt>& delivery, TenderAt chosen)
{
    if (!delivery || delivery->tender != chosen.tender) return chosen;
    return tillTender(db);
}

// Units going back onto a stock line: a returned line's own (`line` its
// basket row), or a dispensed line of a whole script (`line` -1).
struct Restock {
    StockLineKey key;
    Quantity quantity;
    int line = -1;
};

// One attempt at the return, in its own transaction; writeReturn runs it
// again when the server gives the transaction up.
WrittenReturn writeReturnOnce(DbConnection& db, const ReturnJob& job)
{
    const Session& here = session();
    // The reason typed, refused before anything is written when its column
    // cannot hold it.
    if (const QString problem = firstTextProblem(db, QStringLiteral("TRANSACTIONTOTALS"),
                                                 {{QStringLiteral("RETURNREASON"), QStringLiteral("Return reason"), job.reason}});
        !problem.isEmpty())
        throw ReturnRefused{problem, kReturnError, int(MsgIcon::Warning)};
    Transaction tx(db);
    WrittenReturn out;

    int rowType = job.returnType;
    int rowTender = job.refundTender;
    if (job.kind == ReturnKind::Account) rowType = rowTender = job.accountReturnType;
    else if (job.kind == ReturnKind::Layby) rowType = rowTender = job.laybyReturnType;
    const Rate rowRate = job.accountId == 0 ? job.refundTenderRate : job.accountForexRate;
    const Rate baseRate = tillTender(db).rate;
    // A cash return of a cash-on-delivery sale settles the delivery for the
    // goods first: for what it still owed of them off the delivery, in the
    // sale's own tender, where no money moves; only what was paid for them
    // goes back as money, in the tender chosen, or the till's own tender
    // when the one chosen is the sale's (CashOnDelivery takeBackShare).
    const TenderAt chosenTender{job.refundTender, job.tenderExchange};
    std::optional<TenderAt> deliveryTender;
    if (job.kind == ReturnKind::Cash) deliveryTender = deliveryTenderOf(db, job.saleTransNo, chosenTender);
    const QDateTime now = Clock::now();
    QHash<int, TaxInfo> taxes;
    // A line of this branch's own sale of the number (at the central branch
    // a branch's sale of the same number stands beside it), not yet taken back.
    const Dialect::Condition soldDocument = ownDocument(job.saleTransNo);
    const QString saleLine = soldDocument.sql + QStringLiteral(" AND TRANSLINENO = ? AND PRODUCTCODE = ? AND RETURNID = 0");
    const auto alreadyReturned = [&](int i) {
        const SaleLine& l = job.lines.at(i);
        return refused(QStringLiteral("Line %1 (%2) of sale %3 has already been returned. The return has not been saved.")
                           .arg(i + 1)
                           .arg(lineName(l))
                           .arg(job.saleTransNo));
    };

    // ---- Reads and checks, line by line: nothing is written yet. ----
    // The account must still be there (its balance row may not be yet),
    // under the id it was found with.
    if (job.kind == ReturnKind::Account && !db.exists(QStringLiteral("SELECT 1 FROM DEBTORS WHERE ACCOUNTID = ?"), {job.accountId}))
        throw refused(QStringLiteral("Account not found"), QStringLiteral("Credit sales return"));
    if (job.kind == ReturnKind::Account)
        if (const auto moved = movedAccount(db, job.accountNo, job.accountId)) throw refused(*moved);
    // Each line goes back to the product the sale was looked up with: once
    // Process File has given its code to another, the sale's lines name it
    // by its new code and the sale is looked up again.
    if (const auto moved = movedProductLine(db, job.lines)) throw refused(*moved);
    // What the sale posted for each of its lines: each returned line takes
    // back its share of it (sale/saleposting.h).
    const SaleBeingReturned sale = readSaleBeingReturned(db, job.saleTransNo);
    QList<ReturnedShare> shares;
    ReturnedPoints points;  // of the lines' refunds, what goes back as points; of what the sale earned, what it takes back
    QList<int> codes;
    QList<Restock> restocks;
    QList<int> wholeScripts;  // each script once, in basket order
    QMap<int, int> saleLines;  // TRANSLINENO of the sale -> basket row
    for (int i = 0; i < job.lines.size(); ++i) {
        const SaleLine& l = job.lines.at(i);
        const int code = l.productCode;
        codes << code;
        // The sale line is taken back once: only while no return holds it.
        if (!db.exists(QStringLiteral("SELECT TRANSLINENO FROM TRANSACTIONS WHERE ") + saleLine, soldDocument.binds + QVariantList{l.returnOfLine, code}))
            throw alreadyReturned(i);
        saleLines.insert(l.returnOfLine, i);
        const bool script = l.scriptNo != 0;
        const bool wholeScript = script && !job.detailedScripts;
        const bool detailedScript = script && job.detailedScripts;
        const auto stock = stockLineOf(db, l, code, wholeScript, detailedScript);
        if (!stock)
            throw refused(QStringLiteral("Line %1 (%2, pack size %3) has no stock line in warehouse %4. The return has not been saved.")
                              .arg(i + 1)
                              .arg(lineName(l), plainNumber(l.packSize))
                              .arg(warehouseOf(l)));
        if (!wholeScript) {
            restocks << Restock{{stock->productCode, Quantity::fromVariant(stock->packSize), stock->warehouse}, l.quantity, i};
        } else if (!wholeScripts.contains(l.scriptNo)) {
            // A whole script comes back: every dispensed line to its own
            // stock line (a second basket line of the script adds nothing).
            wholeScripts << l.scriptNo;
            QSqlQuery q = db.exec(QStringLiteral("SELECT QUANTITY, PRODUCTCODE, PACKSIZE, WAREHOUSEID FROM SCRIPT WHERE SCRIPTNO = ? "
                                                 "AND DELETED = 0 AND DISP_FLAG = 'D'"),
                                  {l.scriptNo});
            while (q.next())
                restocks << Restock{{q.value(1).toInt(), Quantity::fromVariant(q.value(2)), q.value(3).toInt()}, Quantity::fromVariant(q.value(0)), -1};
        }

        // The line gives back what was paid for it (or the part coming
        // back), the VAT the sale posted on that money, and its goods at the
        // cost they left at: a sale and its whole return leave every account
        // as they were.
        const SoldLineFigures figures = sale.lines.value(l.returnOfLine);
        // Only units the line sold come back.
        if (!(l.quantity > Quantity()) || l.quantity > figures.sold)
            throw refused(QStringLiteral("Line %1 (%2) cannot return %3 of the %4 units sold. The return has not been saved.")
                              .arg(i + 1)
                              .arg(lineName(l), plainNumber(l.quantity), plainNumber(figures.sold)));
        const ReturnedShare share = returnedShare(figures.posted, figures.sold, l.quantity, figures.netPrice, l.price);
        shares << share;
        const ReturnedPoints linePoints = returnedPoints(figures, l.quantity, l.price);
        points.paidInPoints += linePoints.paidInPoints;
        points.earned += linePoints.earned;
        out.costTotal += share.cost;
        out.taxTotal += share.vat;
        out.refundTotal += share.refund;
        out.saleTotalTaken += share.total;
    }
    out.priceSum = out.refundTotal;
    // What the lines were paid in loyalty points goes back as points, on a
    // cash return alone: an account's or a lay-by's return credits the
    // account with what it carried. The rest is money, or comes off a
    // delivery.
    if (job.kind == ReturnKind::Cash) out.pointsBack = points.paidInPoints;
    const Money notInPoints = out.refundTotal - out.pointsBack;

    // ---- Writes, in the lock order of every document (core/documentwrite.h). ----
    // 1. Stock: each stock line once, in key order (product, pack size,
    // warehouse). This block is the return's only stock write. The
    // quantities before and after each returned line follow in basket order.
    // Through the stock-line writer. A returned line's own stock line must
    // still be there; a dispensed line of a whole script whose stock line is
    // gone puts nothing back.
    QMap<StockLineKey, catalogue::StockMovement> back;
    for (const Restock& r : restocks) {
        const bool fresh = !back.contains(r.key);
        catalogue::StockMovement& m = back[r.key];
        m.line = {r.key.productCode, r.key.packSize, r.key.warehouse};
        m.units += r.quantity;
        m.kind = catalogue::MovementKind::SaleReturn;
        if (fresh || r.line >= 0) m.ifMissing = r.line < 0 ? catalogue::MissingLine::MoveNone : catalogue::MissingLine::Refuse;
    }
    const QList<catalogue::StockMovement> moves = back.values();
    QMap<StockLineKey, Quantity> running;  // the quantity before the next restock of that line
    for (const catalogue::PostedLine& p : catalogue::postStock(db, moves))
        if (p.exists) running.insert(StockLineKey{p.line.productCode, p.line.packSize, p.line.warehouse}, p.before);
    QList<std::pair<Quantity, Quantity>> beforeAfter(job.lines.size());  // 0 and 0 for a whole-script line
    for (const Restock& r : restocks) {
        const Quantity before = running.value(r.key);
        running[r.key] = before + r.quantity;
        if (r.line >= 0) beforeAfter[r.line] = {before, before + r.quantity};
    }

    // 2. The delivery of a cash-on-delivery sale, held and settled for the
    // goods that are back; a sale that was put on an account meanwhile is
    // refused, as its goods go back to the account. Then the sale's lines
    // taken back, held until they are marked with the return's number (in
    // line order).
    DeliveryTakeBack share;
    share.money = notInPoints;
    if (deliveryTender) {
        const auto delivery = CashOnDelivery::findForUpdate(db, job.saleTransNo);
        if (db.exists(QStringLiteral("SELECT 1 FROM TRANSACTIONS WHERE ") + soldDocument.sql + QStringLiteral(" AND ACCOUNTID <> 0"),
                      soldDocument.binds))
            throw refused(QStringLiteral("Sale %1 has been put on a debtor's account: its goods are returned to the account. "
                                         "The return has not been saved.")
                              .arg(job.saleTransNo));
        if (delivery) {
            share = takeBackShare(*delivery, notInPoints);
            if (!CashOnDelivery::takeBack(db, job.saleTransNo, share))
                throw refused(QStringLiteral("The delivery of sale %1 has changed. The return has not been saved.").arg(job.saleTransNo));
        }
    }
    for (auto it = saleLines.cbegin(); it != saleLines.cend(); ++it)
        if (!db.exists(db.dialect().selectForUpdate(QStringLiteral("TRANSLINENO"), QStringLiteral("TRANSACTIONS"), saleLine),
                       soldDocument.binds + QVariantList{it.key(), codes.at(it.value())}))
            throw alreadyReturned(it.value());

    // 3. The account's balance falls by what its lines credited, after its
    // own ledger account (opened now for an account without one); an
    // account without a balance row yet gets one.
    qint64 debtorLedger = 0;
    if (job.kind == ReturnKind::Account) {
        debtorLedger = debtors::debtorLedgerAccount(db, job.accountId);
        if (debtorLedger == 0) throw refused(QStringLiteral("Account not found"), QStringLiteral("Credit sales return"));
        debtors::changeBalance(db, job.accountId, -out.refundTotal, debtors::MissingBalance::Create);
        // Holding the balance row: a return on an account dated in a closed
        // debtors period (a year-end committed meanwhile included) is refused.
        if (debtors::inClosedPeriod(db, Clock::today()))
            throw refused(debtors::closedPeriodText(), debtors::closedPeriodTitle(), MsgIcon::Stop);
    } else if (job.kind == ReturnKind::Layby) {
        if (!changeLaybyBalance(db, job.laybyAccountId, -out.refundTotal))
            throw refused(QStringLiteral("Layby Account not found"), QStringLiteral("Layby sales return"));
    }

    // 4. The scripts taken back are marked deleted.
    for (int i = 0; i < job.lines.size(); ++i) {
        const SaleLine& l = job.lines.at(i);
        if (l.scriptNo != 0 && job.detailedScripts) pharmacy::markScriptLinesReturned(db, l.scriptNo, codes.at(i), l.quantity);
    }
    for (int scriptNo : wholeScripts) pharmacy::markScriptReturned(db, scriptNo);

    // 5. The numbers, held until the return commits; from here on only the
    // return's own rows and marks are written.
    const QList<qint64> numbers = Counters::take(db, {QStringLiteral("NEXTTRANSACTIONNO"), QStringLiteral("NEXTSALESRETURNNO")});
    out.transNo = numbers.at(0);
    out.returnNo = numbers.at(1);

    // The refund's tender and rate: of a delivery's sale, what came off the
    // delivery in the sale's tender; what goes back as points, in the
    // sale's loyalty tender; then what is paid back.
    switch (job.kind) {
    case ReturnKind::Cash: {
        const TenderAt back = moneyBackIn(db, deliveryTender, chosenTender);
        out.refundTender = back.tender;
        out.refundRate = back.rate;
        break;
    }
    case ReturnKind::Account:
        out.refundTender = job.accountReturnType;
        out.refundRate = job.accountForexRate;
        break;
    case ReturnKind::Layby: {
        out.refundTender = job.laybyReturnType;
        const auto r = db.firstRow(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = ?"), {job.laybyReturnType});
        out.refundRate = r ? Rate::fromVariant(r->value(0)) : Rate(1);
        break;
    }
    }
    QList<RefundPart> parts;
    out.offDelivery = share.offDelivery();
    if (!out.offDelivery.isZero()) {
        out.deliveryTender = deliveryTender->tender;
        parts << RefundPart{deliveryTender->tender, deliveryTender->rate, out.offDelivery, Money()};
    }
    if (!out.pointsBack.isZero()) parts << RefundPart{sale.points.tender, sale.points.rate, out.pointsBack, Money()};
    if (parts.isEmpty() || !share.money.isZero()) {
        if (deliveryTender && out.refundTender == 0)
            throw refused(QStringLiteral("%1 of the refund was paid for the goods and goes back as money, but the till has no cash "
                                         "tender to pay it in. The return has not been saved.")
                              .arg(fmt::money(share.money)));
        parts << RefundPart{out.refundTender, out.refundRate, share.money, Money()};
    }
    for (RefundPart& part : parts) part.amount = amountInTender(part.total, part.rate);
    out.refundTender = parts.last().tender;
    out.refundRate = parts.last().rate;
    out.refundAmount = parts.last().amount;
    if (job.kind == ReturnKind::Cash) rowTender = out.refundTender;

    for (int i = 0; i < job.lines.size(); ++i) {
        const SaleLine& l = job.lines.at(i);
        const int code = codes.at(i);
        if (!markLineReturned(db, SoldLine{job.saleTransNo, l.returnOfLine, code}, out.transNo)) throw alreadyReturned(i);
        const Money credited = shares.at(i).refund;
        const TaxInfo tax = taxOf(db, l.vatCode, taxes);
        const auto& [before, after] = beforeAfter.at(i);
        DocumentRow row;
        row.branchNo = here.branch.branchNo;
        row.productCode = code;
        row.packSize = l.packSize;
        row.tranType = rowType;
        row.tenderType = rowTender;
        row.laybyAccountId = job.laybyAccountId;
        row.accountId = job.accountId;
        row.customerId = job.customerId;
        row.quantity = l.quantity;
        row.originalQty = before;
        row.qtyLeft = after;
        row.sellingPrice = l.price;
        row.accPayment = credited;
        row.costPrice = l.cost;
        row.priceB4Tax = l.priceExVat;
        row.forexExchangeRate = rowRate;
        row.discountAmount = Money();
        row.taxCode = l.vatCode.value_or(0);
        row.tillNo = here.tillNo;
        row.transNo = out.transNo;
        row.transLineNo = i + 1;
        row.docNo = out.returnNo;
        row.authorizedBy = job.authoriserId;
        row.returnId = 0;
        row.baseCurrencyRate = baseRate;
        row.userId = here.user.id;
        row.timeTrans = now.date();
        row.tTime = now.time();
        writeDocumentRow(db, row);
        out.lineRefunds << credited;
        out.lineTaxRates << tax.rate;
    }

    // The tender records: one per tender, each with its amount in the
    // tender's currency. The return's lines name the last.
    documents::TenderTotal total;
    total.salesPersonId = job.salesRepId;
    total.transNo = out.transNo;
    total.authorisedBy = job.authoriserId;
    total.returnReason = job.reason;
    if (!job.lines.isEmpty()) total.head = documents::DocumentHead{here.branch.branchNo, rowType, job.accountId};
    for (int i = 0; i < parts.size(); ++i) {
        const RefundPart& part = parts.at(i);
        total.tenderLine = parts.size() > 1 ? i + 1 : 0;
        total.transTotal = part.total;
        total.amountTendered = part.amount;
        total.tenderExchange = part.rate;
        total.tenderType = part.tender;
        documents::WriteTransactionTotal(db, total);
    }

    const QDate today = Clock::today();
    // The refund leaves each tender's cash book.
    if (job.kind == ReturnKind::Cash)
        for (const RefundPart& part : parts)
            ledger::postTenderJournal(db, part.tender, part.amount, part.rate, today,
                                      {QStringLiteral("CR Note"), out.transNo, QStringLiteral("Credit Note")}, ledger::Side::Credit);

    // The sale's customer's points: what went back as points given back,
    // the share of what the sale earned taken back.
    writePointsBack(db, sale.points, out.transNo, {out.pointsBack, points.earned}, here.user.id, now);

    // The credit note's journal by the type its rows carry, as a sale posts
    // by its kind: a cash return's by the return type (its setup holds the
    // refund's side), an account return's by the account return type,
    // beside the credit on the debtor's own ledger account, a lay-by
    // return's by the lay-by return type (the lay-by's side in its setup).
    // It takes back what the sale posted and no more: for each cost type
    // the sale's journal posted under (as its ledger rows show), the
    // returned lines' share of it, and nothing under a cost type the sale
    // posted nothing under, as a sale in a tender whose type has no setup
    // (sale/saleposting.h returnAmounts). So a return type whose setup is
    // its sale type's with each side swapped puts every account back as it
    // was. The total (6) is the total before the discount where the setup
    // takes the discount back on a row of its own (cost type 4), as the sale
    // passed it; a setup without one takes the discount off with the
    // refund, and its total is the refund, so that the discount is not taken
    // back twice.
    const ledger::JournalSetup setup = ledger::readTranTypeSetup(db, rowType, today);
    const bool discountOnItsOwn =
        std::any_of(setup.rows.cbegin(), setup.rows.cend(), [](const ledger::JournalSetupRow& r) { return r.costType == 4; });
    const SaleLedger salePosted = readSaleLedger(db, job.saleTransNo);
    const ledger::CostAmounts amounts =
        returnAmounts(salePosted, ReturnedShare{out.refundTotal, out.taxTotal, out.costTotal, out.saleTotalTaken}, discountOnItsOwn);
    const ledger::JournalRef noteRef{QStringLiteral("CR Note-"), out.transNo, QStringLiteral("Sales Return")};
    qint64 journal = 0;
    if (setup.posts()) {
        journal = ledger::NextJournalID(db);
        ledger::WriteGLTransactions(db, ledger::tranTypeJournalRows(setup, journal, amounts, noteRef));
    }

    // The debtor's own ledger account is credited with the refund, where the
    // sale debited it; without the journal beside it that credit would stand
    // alone, and is left out.
    if (job.kind == ReturnKind::Account && salePosted.debtorDebited)
        ledger::postOwnAccountRow(db, journal, debtorLedger, today, {QStringLiteral("CR Note-"), out.transNo, QStringLiteral("Credit-Note")},
                                  Money(), out.refundTotal);
    tx.commit();
    return out;
}

}  // namespace

WrittenReturn writeReturn(DbConnection& db, const ReturnJob& job)
{
    return writeDocument(db, [&] { return writeReturnOnce(db, job); });
}

TenderAt moneyBackTender(DbConnection& db, qint64 saleTransNo, TenderAt chosen)
{
    return moneyBackIn(db, deliveryTenderOf(db, saleTransNo, chosen), chosen);
}

std::optional<InTender> handedBackInTender(DbConnection& db, TenderAt tender, Money paidBack)
{
    if (!(paidBack > Money()) || tender.rate == Rate(1)) return std::nullopt;
    const auto name = db.firstRow(QStringLiteral("SELECT TENDERTYPE FROM TRANTYPE WHERE TRANTYPE = ?"), {tender.tender});
    return InTender{name ? name->value(0).toString() : QString(), amountInTender(paidBack, tender.rate)};
}

void showRefund(SalesScreen& screen, Money figure, const std::optional<InTender>& inTender)
{
    TotalsPanel& t = screen.state().totals;
    t.sum = figure;
    t.netTotal = figure;
    if (inTender) t.showInTender(inTender->tender, inTender->amount);
    else t.clearOtherChange();
}

QString refundPoleText(Money figure, const std::optional<InTender>& inTender)
{
    return inTender ? PoleDisplay::inTenderText(inTender->tender, inTender->amount) : PoleDisplay::totalText(figure);
}

QByteArray refundSlip(const RefundSlip& in, int width)
{
    using namespace documents::slip;
    const int w = width == 32 ? 32 : 40;
    const bool wide = w == 40;
    const documents::SlipSettings& b = in.branch;
    SlipText out;
    switch (in.kind) {
    case ReturnKind::Account:
        out.line(wide ? QStringLiteral("           Account Sale Return") : QStringLiteral("       Account Sale Return"));
        break;
    case ReturnKind::Layby:
        out.line(wide ? QStringLiteral("           Layby Sale Return") : QStringLiteral("        Layby Sale Return"));
        break;
    case ReturnKind::Cash:
        out.line(wide ? QStringLiteral("              Sales Return") : QStringLiteral("          Sales Return"));
        break;
    }
    out.dashLine(w);
    if (wide && !b.organisationName.isEmpty()) {
        out.line(centred(b.organisationName, w));
        out.line(centred(QStringLiteral("Trading As"), w));
    }
    out.line(centred(b.localBranchName, w));
    out.line(blanks(qMax(0, (w - int(b.branchStreet.left(w).size())) / 2)) + b.branchStreet);
    out.line(centred(b.branchArea, w));
    out.line(centred(b.branchCity, w));
    out.line(blanks(qMax(0, (w - 6 - int(b.branchPhone.size())) / 2)) + QStringLiteral("Tel : ") + b.branchPhone);
    out.dashLine(w);
    const auto holderBlock = [&](const QString& first) {
        out.line();
        out.line(first);
        out.line(in.holder.title + QLatin1Char(' ') + in.holder.firstName + QLatin1Char(' ') + in.holder.surname);
        out.line(in.holder.street);
        out.line(in.holder.area);
        out.line(in.holder.city);
        out.line();
    };
    if (in.kind == ReturnKind::Account) holderBlock(QStringLiteral("Account No: ") + in.accountNo);
    else if (in.kind == ReturnKind::Layby) holderBlock(QStringLiteral("Layby Account: ") + in.laybyAccountId);
    out.line(QStringLiteral("Date:") + slipDate(in.printedAt.date()) + QStringLiteral("Time: ") + slipTime(in.printedAt.time()));
    out.line(QStringLiteral("Till Operator : ") + in.operatorName);
    if (!wide) out.line(QStringLiteral("Authorized By : ") + in.authoriserName);
    out.line(QStringLiteral("Till Number : ") + QString::number(in.tillNo));
    out.line(QStringLiteral("Trans No: ") + QString::number(in.transNo));
    out.dashLine(w);

    Money total, tax;
    for (const RefundSlipLine& l : in.lines) {
        SaleLine s;
        s.price = l.price;
        s.quantity = l.quantity;
        s.packSize = l.packSize;
        const Money value = l.amount.value_or(s.exactTotal());
        total += value;
        if (wide && l.taxRate > Money()) tax += GetVatPortion(documents::slip::round2Even(value), l.taxRate);
        out.line(left(l.productCode, 7) + right(fmt::plain(l.quantity), 5) + QStringLiteral(" @") + right(plain2(l.price), wide ? 16 : 18));
        if (wide)
            out.line(left(cut(l.description, 23), 23) + right(plain2(-value), 17) + QLatin1Char(' ') + l.taxStatus);
        else
            out.line(left(cut(l.description, 15), 15) + right(plain2(value), 17) + QLatin1Char(' '));
    }
    if (!wide) out.line();
    out.dashLine(w);
    if (wide) {
        out.line(QStringLiteral("SUB TOTAL EXCL:") + right(money(-(total - tax)), 25));
        out.line(QStringLiteral("Tax Total     ") + rate00(in.highestTaxRate) + QLatin1Char('%') + right(money(-tax), 21));
        out.line(QStringLiteral("TOTAL INCL:") + right(money(-total), 29));
        out.line();
    } else {
        out.line(QStringLiteral("TOTAL :") + right(money(total), 25));
    }
    // The return prices already carry the sale's discount: the slip shows
    // that discount and refunds the total as priced.
    const Money net = total;
    if (!in.discountPercent.isZero()) {
        if (wide) out.dashLine(w);
        out.line(QStringLiteral("Discount @ ") + in.discountPercentText + QStringLiteral(" %"));
        out.line(QStringLiteral("Discount:") + right(money(in.discount), wide ? 31 : 23));
        out.line(QStringLiteral("Net Total:") + right(money(net), wide ? 30 : 22));
    }
    out.dashLine(w);
    if (in.kind == ReturnKind::Cash) {
        out.line(QStringLiteral("REFUND :") + right(money(net), wide ? 32 : 24));
        // What came off a delivery and went back as points, and the money
        // handed back.
        for (const QString& l : refundParts(in.offDelivery, in.pointsBack, net - in.offDelivery - in.pointsBack, w)) out.line(l);
        out.dashLine(w);
        out.line();
    }
    if (b.printTillSlipMessage)
        for (const QString& piece : commaPieces(b.tillSlipMessage)) out.line(centred(piece, w));
    out.blankLines(3);
    out.line(documents::codes::PaperCut);
    return out.bytes();
}

namespace {

// The end of every return: the screen ready for the next sale.
void resetScreen(SalesScreen& screen, ReturnWindow& ui)
{
    SaleState& s = screen.state();
    screen.clsScreen();
    screen.basket().clear();
    s.party.accountNo.clear();
    s.party.accountId = 0;
    s.party.laybyAccountId.clear();
    s.tendered = QStringLiteral("0.00");
    s.code.clear();
    s.entryPrice = QStringLiteral("0.00");
    s.entryQuantity = QStringLiteral("0");
    s.entryTotal = QStringLiteral("0.00");
    s.returnOnly = false;
    s.returnTransId = QStringLiteral("0");
    ui.resetTenderChoice();
    // The first tender applied again would put the amount to pay on the pole
    // display (the total of a basket now empty): the pole keeps what the
    // return showed there, the money handed back or the credit, as a sale's
    // save leaves its change there.
    {
        const auto restore = qScopeGuard([&screen, on = screen.pole().isEnabled()] { screen.pole().setEnabled(on); });
        screen.pole().setEnabled(false);
        ui.selectTenderType();
    }
    ui.progress(100, QString());
    ui.hideProgressLater();
}

ReturnKind kindOf(const SaleState& s)
{
    if (!s.party.accountNo.isEmpty()) return ReturnKind::Account;
    if (!s.party.laybyAccountId.isEmpty()) return ReturnKind::Layby;
    return ReturnKind::Cash;
}

// The refund slip of the return on the screen, as typed values.
RefundSlip slipOf(DbConnection& db, SalesScreen& screen, const WrittenReturn& w, const documents::AccountHolder& holder, int authoriserId)
{
    const Session& here = session();
    const SaleState& s = screen.state();
    RefundSlip r;
    r.kind = kindOf(s);
    r.branch = documents::loadSlipSettings(db);
    r.accountNo = s.party.accountNo;
    r.laybyAccountId = s.party.laybyAccountId;
    r.holder = holder;
    r.printedAt = Clock::now();
    r.operatorName = here.user.fullName;
    r.authoriserId = authoriserId;
    r.authoriserName = security::GetUserFullName(authoriserId);
    r.tillNo = here.tillNo;
    r.transNo = w.transNo;
    QHash<int, TaxInfo> taxes;
    for (int i = 0; i < screen.lineCount(); ++i) {
        const SaleLine& l = screen.basket().line(i);
        const TaxInfo t = taxOf(db, l.vatCode, taxes);
        r.lines << RefundSlipLine{QString::number(l.productCode), l.description, l.quantity, l.packSize, l.price, t.rate, t.status,
                                  w.lineRefunds.value(i, l.refund.value_or(l.exactTotal()))};
    }
    r.discountPercentText = s.totals.discountPercentText;
    r.discountPercent = s.totals.discountPercent;
    r.discount = s.totals.discount;
    r.highestTaxRate = Money::fromVariant(db.scalar(QStringLiteral("SELECT MAX(TAXAMOUNT) FROM TAXCODES")));
    r.offDelivery = w.offDelivery;
    r.pointsBack = w.pointsBack;
    return r;
}

// The same return as the fiscal printer's return slip takes it.
fiscal::FiscalReturn fiscalReturnOf(const RefundSlip& slip, const SalesScreen& screen)
{
    fiscal::FiscalReturn f;
    f.transNo = slip.transNo;
    f.userFullName = slip.operatorName;
    f.tillNo = slip.tillNo;
    f.authoriserId = slip.authoriserId;
    f.authoriserName = slip.authoriserName;
    f.accountNo = slip.accountNo;
    f.holder = slip.holder;
    f.discountPercentText = slip.discountPercentText;
    f.discountInPrices = slip.discount;
    for (const RefundSlipLine& l : slip.lines)
        f.lines << fiscal::FiscalReturnLine{l.productCode, l.description, l.packSize, l.quantity.abs(), l.price, l.taxRate, l.taxStatus, l.amount};
    f.isForex = screen.isForexTender();
    f.highestTaxRate = slip.highestTaxRate;
    f.offDelivery = slip.offDelivery;
    f.pointsBack = slip.pointsBack;
    return f;
}

// The same return as the drawn credit note takes it.
documents::CreditNote creditNoteOf(const RefundSlip& slip, const SalesScreen& screen, const WrittenReturn& w)
{
    const SaleState& s = screen.state();
    documents::CreditNote n;
    n.transNo = slip.transNo;
    n.originalInvoiceNo = s.returnTransId;
    n.userFullName = slip.operatorName;
    n.tillNo = slip.tillNo;
    n.printedAt = slip.printedAt;
    n.accountNo = slip.accountNo;
    n.laybyAccountId = slip.laybyAccountId;
    n.holder = slip.holder;
    n.customer = {s.party.debtorName, s.party.vatRegNo, s.party.tinNo, s.party.debtorAddress, s.party.customerPhoneNo};
    n.device = {s.revMaxDeviceId, s.fiscalDay, s.zimraInvoiceNo, s.zimraReceiptNo};
    n.fiscalReference = s.revmax;
    n.reason = s.returnReason;
    for (const RefundSlipLine& l : slip.lines)
        n.lines << documents::CreditNoteLine{l.productCode, l.description, l.packSize, l.quantity.abs(), l.price, l.taxRate, l.taxStatus, l.amount};
    n.rate = Rate::parse(s.tenderExchange).value_or(Rate(1));
    n.forexTender = screen.isForexTender();
    n.discountPercentText = slip.discountPercentText;
    n.discountPercent = slip.discountPercent;
    n.discountInPrices = slip.discount;
    n.refundRecorded = w.refundAmount;
    if (!w.offDelivery.isZero() || !w.pointsBack.isZero()) {
        n.offDelivery = w.offDelivery;
        n.pointsBack = w.pointsBack;
        n.paidBack = w.paidBack() > Money() ? w.refundAmount : Money();
        n.refundRecorded = w.refundTotal;
    }
    n.highestTaxRate = slip.highestTaxRate;
    return n;
}

}  // namespace

void ReturnWindow::printFiscalRefund(const RefundSlip& slip, const SalesScreen& screen)
{
    fiscal::PrintFiscalRefund(fiscalReturnOf(slip, screen), slip.branch);
}

void ReturnWindow::printGraphicRefund(const RefundSlip& slip, const SalesScreen& screen, const WrittenReturn& written)
{
    documents::PrintGraphicRefund(creditNoteOf(slip, screen, written), slip.branch, documents::graphicPrintSettings());
}

void ReturnWindow::printRefund() { documents::PrintRefund(); }

ReturnResult ProcessReturn(DbConnection& db, SalesScreen& screen, ReturnWindow& ui)
{
    // Taken as they stand when the return starts: the authorisation asked
    // below runs windows of its own.
    const Session here = session();
    SaleState& s = screen.state();
    ReturnResult result;
    const auto focus = [&](SaleField field) {
        ui.focus(field);
    };
    try {
        // 1. A basket from the picker, unless one is loaded.
        if (wholeNumber(s.returnTransId) == 0) {
            screen.voidSale();
            ui.pickReturn();
            ui.loadCashCustomer();
        }
        // 2. Nothing to return.
        if (screen.lineCount() == 0) {
            screen.voidSale();
            focus(SaleField::Code);
            result.outcome = ReturnOutcome::NothingToReturn;
            return result;
        }
        // 3. The cash customer.
        ui.loadCashCustomer();
        // 4. The return's document type.
        const auto type = db.firstRow(db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE ")
                                                             + db.dialect().textEquals(QStringLiteral("MODULE"))
                                                             + QStringLiteral(" ORDER BY TRANTYPE"),
                                                         1),
                                      {QStringLiteral("POS RETURN")});
        if (!type) {
            msgBox(QStringLiteral("Transaction type not found"), kReturnError, MsgIcon::Stop);
            return result;
        }
        const int returnType = type->value(0).toInt();
        // 5. The refund tender: the one chosen in the picker, else cash.
        int refundTender = 0;
        Rate refundRate;
        {
            const QString module = db.dialect().textEquals(QStringLiteral("MODULE"));
            const auto t = s.reprintTenderId != 0
                               ? db.firstRow(QStringLiteral("SELECT TRANTYPE, TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = ? AND ") + module,
                                             {s.reprintTenderId, QStringLiteral("POS")})
                               : db.firstRow(db.dialect().limit(QStringLiteral("SELECT TRANTYPE, TENDEREXCHANGE FROM TRANTYPE WHERE ")
                                                                    + db.dialect().textEquals(QStringLiteral("TENDERTYPE")) + QStringLiteral(" AND ")
                                                                    + module + QStringLiteral(" ORDER BY TRANTYPE"),
                                                                1),
                                             {QStringLiteral("Cash"), QStringLiteral("POS")});
            if (t) {
                refundTender = t->value(0).toInt();
                refundRate = Rate::fromVariant(t->value(1));
            }
        }
        // 6. The authorisation.
        // Not asked for, the session's last authoriser stands.
        bool granted = true;
        int authoriser = givenWithoutAsking().by;
        const BranchSettings settings = branchSettings(db);
        if (settings.seekAuthorisation) {
            const AuthoriserAnswer a = ui.authorise();
            granted = a.authorised;
            authoriser = a.by;
        }
        if (!(granted && (authoriser != here.user.id || !settings.authoriseElsewhere))) {
            focus(SaleField::Code);
            if (authoriser == here.user.id && settings.authoriseElsewhere) {
                msgBox(QStringLiteral("The person authorizing the return may not be the same as the till operator"), kReturnError,
                       MsgIcon::Warning);
                forgetAuthorisation();
            } else {
                msgBox(QStringLiteral("Invalid authorization credentials"), QStringLiteral("Sales Returns Error"), MsgIcon::Warning);
                screen.voidSale();
            }
            return result;
        }
        // 7. The account of the return. One that is not there stops the
        // return with nothing written; the basket stays.
        documents::AccountHolder holder;
        int laybyId = 0;
        if (!s.party.accountNo.isEmpty()) {
            const auto d = db.firstRow(QStringLiteral("SELECT TITLE, SURNAME, FIRSTNAME, STREET, AREA, CITY, GLACCOUNTID, ACCOUNTID FROM DEBTORS WHERE ")
                                           + db.dialect().textEquals(QStringLiteral("ACCOUNTNO")),
                                       {s.party.accountNo});
            if (!d) {
                msgBox(QStringLiteral("This is not a valid account"), kReturnError, MsgIcon::Warning);
                s.party.accountNo.clear();
                s.party.accountId = 0;
                s.party.glDebtorAccountId = 0;
                focus(SaleField::AccountNo);
                return result;
            }
            holder = {d->value(0).toString(), d->value(2).toString(), d->value(1).toString(),
                      d->value(3).toString(), d->value(4).toString(), d->value(5).toString()};
            s.party.glDebtorAccountId = d->value(6).toInt();
            // The balance written is that of the account found here.
            s.party.accountId = d->value(7).toInt();
        } else if (!s.party.laybyAccountId.isEmpty()) {
            bool ok = false;
            laybyId = s.party.laybyAccountId.trimmed().toInt(&ok);
            const auto l = ok ? db.firstRow(QStringLiteral("SELECT SURNAME, FIRSTNAME, STREET, AREA, CITY FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = ?"),
                                            {laybyId})
                              : std::nullopt;
            if (!l) {
                msgBox(QStringLiteral("This is not a valid layby account"), kReturnError, MsgIcon::Warning);
                return result;
            }
            holder = {QString(), l->value(1).toString(), l->value(0).toString(),
                      l->value(2).toString(), l->value(3).toString(), l->value(4).toString()};
        }
        // 8. A return with nowhere to refund is not written.
        if (returnType == 0 || (s.party.accountNo.isEmpty() && refundTender == 0)) {
            resetScreen(screen, ui);
            result.outcome = ReturnOutcome::Skipped;
            return result;
        }
        // 9. Writing.
        ui.progress(30, QStringLiteral("Writing Transaction"));
        ReturnJob job;
        job.saleTransNo = wholeNumber(s.returnTransId);
        job.kind = kindOf(s);
        job.accountId = s.party.accountId;
        job.accountNo = s.party.accountNo;
        job.laybyAccountId = laybyId;
        job.customerId = s.party.customerId;
        job.salesRepId = s.party.salesRepId;
        job.returnType = returnType;
        job.refundTender = refundTender;
        job.refundTenderRate = refundRate;
        job.tenderExchange = Rate::parse(s.tenderExchange).value_or(Rate());
        job.accountForexRate = s.party.accountForexRate;
        job.accountReturnType = wholeNumber(s.tranTypes.accountReturn);
        job.laybyReturnType = wholeNumber(s.tranTypes.laybyReturn);
        job.authoriserId = authoriser;
        job.reason = s.returnReason;
        job.detailedScripts = detailedScriptSale(db);
        for (int i = 0; i < screen.lineCount(); ++i) job.lines << screen.basket().line(i);

        // An overflow offers Retry and Cancel; as the return is one
        // transaction, Retry writes it again from the start and Cancel leaves
        // nothing written.
        WrittenReturn w;
        for (;;) {
            try {
                w = writeReturn(db, job);
                break;
            } catch (const AppError& e) {
                if (e.number() != QString::number(AppError::Overflow)) throw;
                ui.hideProgressLater();
                if (msgBox(e.text(), QStringLiteral("Application Error"), MsgIcon::None, MsgButtons::RetryCancel) != MsgAnswer::Retry) {
                    result.outcome = ReturnOutcome::Stopped;
                    return result;
                }
            }
        }
        result.outcome = ReturnOutcome::Saved;
        // The money handed back as the return recorded it, on the screen and
        // the pole display as the drawer opens: of a delivery's goods as the
        // return settled the delivery, should a payment at COD IN have
        // changed it since the picker; in another currency, in the tender
        // and at the rate its tender record has.
        if (job.kind == ReturnKind::Cash) {
            const std::optional<InTender> inTender = handedBackInTender(db, {w.refundTender, w.refundRate}, w.paidBack());
            const Money shownSum = s.totals.sum;
            const QString shownBeside = s.totals.otherChange;
            showRefund(screen, w.paidBack(), inTender);
            if (s.totals.sum != shownSum || s.totals.otherChange != shownBeside)
                screen.pole().message(refundPoleText(s.totals.sum, inTender), false);
        }

        // After the commit: the fiscal device, then the document. The return
        // is saved: a failure from here on is a printing problem of the saved
        // return, and the screen is reset as after any return.
        const QString saved = QStringLiteral("Return %1").arg(w.transNo);
        runAfterSave(saved, [&] {
            // Each line as it refunds.
            QList<SaleLine> refunded = job.lines;
            for (int i = 0; i < refunded.size(); ++i) refunded[i].refund = w.lineRefunds.value(i);
            registerWithFiscalDevice(db, screen, deviceDocumentOf(screen, w.transNo, w.refundRate, false, refunded, w.lineTaxRates));
        });
        ui.progress(80, QStringLiteral("Writing Transaction"));
        runAfterSave(saved, [&] {
            if (settings.printTaxInvoice) {
                if (settings.isFiscalPrinter && !here.printers.is80Columns) {
                    const RefundSlip slip = slipOf(db, screen, w, holder, authoriser);
                    ui.printFiscalRefund(slip, screen);
                } else {
                    // Money goes back: not when a delivery or the customer's
                    // points took the whole refund.
                    if (kindOf(s) == ReturnKind::Cash && w.paidBack() > Money()) {
                        ui.openCashDrawer();
                    }
                    const RefundSlip slip = slipOf(db, screen, w, holder, authoriser);
                    result.slip = refundSlip(slip, here.printers.is32Columns ? 32 : 40);
                    QFile f(documents::receiptFilePath());
                    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw AppError::pathFileAccess();
                    keepToOwner(f);
                    f.write(result.slip);
                    f.close();
                    if (here.printers.graphicTill) {
                        ui.printGraphicRefund(slip, screen, w);
                    } else {
                        ui.printRefund();
                    }
                }
            }
        });
        result.written = std::move(w);
        resetScreen(screen, ui);
        return result;
    } catch (const ReturnRefused& r) {
        ui.hideProgressLater();
        msgBox(r.text, r.title, MsgIcon(r.icon));
        focus(SaleField::Code);
        result.outcome = ReturnOutcome::Refused;
        return result;
    } catch (const AppError& e) {
        ui.hideProgressLater();
        showStandardError(e);
        result.outcome = ReturnOutcome::Failed;
        return result;
    }
}

}  // namespace qm::pos
