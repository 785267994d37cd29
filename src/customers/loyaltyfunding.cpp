/*
 * Turns a sale's change or a prepaid amount into loyalty points and records that as a document of
 * its own. The small functions at the top serve the window: they read its boxes, limit the change
 * and list the tenders. loadSaleChange and the funding itself share one query for the change still
 * open, so what is offered and what is accepted follow the same condition. fundLoyaltyPoints runs
 * the whole attempt through writeDocument; within it, refusals that need no lock come first, then
 * the sale's tender records are held, the counters taken and the rows written.
 */
#include "customers/loyaltyfunding.h"
#include "customers/loyaltypoints.h"

#include "core/figures.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/documentwrite.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/tenderuse.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "documents/transactiontotals.h"
#include "transactions/documentrows.h"
#include "ledger/postingengine.h"
#include "security/users.h"

#include <QSqlQuery>

namespace qm::pos {

namespace {
const QString kFundingError = QStringLiteral("Loyalty Funding Error");
}  // namespace

Money pointsFor(Money amount, Rate rate)
{
    // The rate is tender currency per unit of base currency: 50.00 at a rate of 2.5 gives 20.00
    // points.
    return ledger::baseAtRate(amount, rate);
}

Money fundingAmount(const QString& text) { return fmt::parseMoney(text.trimmed()).value_or(Money()); }

Money loweredChange(const QString& typed, const QString& whenEntered)
{
    const std::optional<Money> t = fmt::parseMoney(typed.trimmed());
    const std::optional<Money> before = fmt::parseMoney(whenEntered.trimmed());
    // With 5.00 in the box on entry, 3.00 stays 3.00, while 7.00 or plain text goes back to 5.00.
    // If the entry value was no number there is no ceiling and the typed amount stands. A negative
    // amount also passes here and is refused when the funding is saved.
    if (!t || (before && *t > *before)) return before.value_or(Money());
    return *t;
}

// Tests the same two conditions as loweredChange but reports them instead of putting the old
// amount back, so the two must be changed together.
std::optional<QString> changeRefusal(const QString& typed, const QString& whenEntered)
{
    const std::optional<Money> t = fmt::parseMoney(typed.trimmed());
    if (!t) return QStringLiteral("Change amount must be numeric");
    const std::optional<Money> before = fmt::parseMoney(whenEntered.trimmed());
    if (before && *t > *before) return QStringLiteral("The change can only be lowered");
    return std::nullopt;
}

QStringList saleTenders(DbConnection& db, qint64 saleTransNo)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT TENDERTYPE, ISLOYALTY FROM TRANTYPE WHERE %1 AND TRANTYPE IN "
                                         "(SELECT TENDERTYPE FROM TRANSACTIONTOTALS WHERE TRANSNO = ?) ORDER BY %2")
                              .arg(db.dialect().textEquals(QStringLiteral("MODULE")), tenderListOrder(db.dialect())),
                          {QStringLiteral("POS"), saleTransNo});
    // The query only narrows the list to tenders used on the sale; whether a tender may fund
    // points is decided by tenderMayPay, the rule for the same use that the save applies again
    // through tenderPaymentRefusal.
    while (q.next())
        if (tenderMayPay(tenderKindOf(q.value(0).toString(), yesNo(q.value(1))), TenderUse::PointsFunding)) out << q.value(0).toString();
    return out;
}

NamedTender tenderByName(DbConnection& db, const QString& name)
{
    // The name is matched as a pattern, not by plain equality, and the condition brings its own
    // bind values, which must travel with its SQL.
    const Dialect::Condition c = db.dialect().textMatchesPattern(QStringLiteral("TENDERTYPE"), name);
    const auto r = db.firstRow(QStringLiteral("SELECT TRANTYPE, TENDEREXCHANGE FROM TRANTYPE WHERE ") + c.sql, c.binds);
    if (!r) return {};
    return {r->value(0).toInt(), Rate::fromVariant(r->value(1))};
}

std::optional<int> loyaltyTranType(DbConnection& db)
{
    // The ordering settles which type is taken when several descriptions begin this way.
    const auto r = db.firstRow(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION LIKE 'CUSTOMER LOYALTY%' ORDER BY DESCRIPTION"));
    if (!r) return std::nullopt;
    return r->value(0).toInt();
}

namespace {
// The qualifying tender records of a sale: change given, not yet funded, and
// the sale has lines of this customer (this branch's own lines: at the
// central branch a branch's sale of the same number stands beside it; the
// branch's number is bound last, in place of %1).
const char* kQualifying =
    "FROM TRANSACTIONTOTALS T WHERE T.TRANSNO = ? AND T.LOYALTYCHANGETRANSNO = 0 AND T.CHANGEAMOUNT > 0 "
    "AND EXISTS (SELECT 1 FROM TRANSACTIONS X WHERE X.TRANSNO = T.TRANSNO AND X.CUSTOMERID = ? AND %1)";
}  // namespace

namespace {
// Leaves operatorName empty, since the funding needs only the amounts; loadSaleChange adds the
// name for display.
std::optional<SaleChange> findSaleChange(DbConnection& db, qint64 saleTransNo, int customerId)
{
    const Dialect::Condition own = pos::ownBranchRows(QStringLiteral("X.BRANCHNO"));
    // The binds follow the placeholders in the text: sale number, customer, then those of the
    // branch condition, which is put in at the very end.
    const auto r = db.firstRowPrepared(QStringLiteral("SELECT T.TIMETRANS, T.USERID, T.CHANGEAMOUNT, T.TENDEREXCHANGE ") +
                                           QString::fromLatin1(kQualifying).arg(own.sql),
                                       QVariantList{saleTransNo, customerId} + own.binds);
    if (!r) return std::nullopt;
    return SaleChange{r->value(0).toDateTime(), r->value(1).toInt(), QString(), Money::fromVariant(r->value(2)),
                      Rate::fromVariant(r->value(3))};
}
}  // namespace

std::optional<SaleChange> loadSaleChange(DbConnection& db, qint64 saleTransNo, int customerId)
{
    std::optional<SaleChange> sale = findSaleChange(db, saleTransNo, customerId);
    if (sale) sale->operatorName = security::GetUserFullName(sale->userId);
    return sale;
}

namespace {

// One attempt at the funding, in its own transaction.
FundingResult fundLoyaltyPointsOnce(DbConnection& db, const Funding& f)
{
    // Only both amounts being zero is refused; either one alone is enough for a funding.
    if (f.change == Money() && f.prefund == Money()) {
        msgBox(QStringLiteral("There is no money specified to fund the customer loyalty account"), kFundingError, MsgIcon::Warning);
        return {FundingOutcome::NoMoney};
    }
    // Each amount is tested by itself, because a sum would let -5.00 of change hide behind 10.00
    // of prefund.
    if (f.change < Money() || f.prefund < Money()) {
        msgBox(QStringLiteral("A negative amount cannot be funded"), kFundingError, MsgIcon::Warning);
        return {FundingOutcome::NegativeAmount};
    }
    if (const auto beyond = firstBeyondLimit({{QStringLiteral("Change Amt"), Figure::Amount, [&f] { return f.change; }},
                                              {QStringLiteral("Prefund Amt"), Figure::Amount, [&f] { return f.prefund; }}})) {
        msgBox(*beyond, kFundingError, MsgIcon::Warning);
        return {FundingOutcome::BeyondLimit};
    }
    // Looked up before the transaction opens, so a missing type throws before any lock or number
    // is taken. The journal, the money line and the tender record all need it.
    const std::optional<int> tranType = loyaltyTranType(db);
    if (!tranType) throw AppError(AppError::InvalidArgument, QStringLiteral("No CUSTOMER LOYALTY transaction type"));
    if (!f.tenderId) {
        msgBox(QStringLiteral("Select Tender"), kFundingError, MsgIcon::Warning);
        return {FundingOutcome::NoTender};
    }
    // Only money turns into points, in the tender it was paid in.
    if (const auto no = tenderPaymentRefusal(db, *f.tenderId, TenderUse::PointsFunding)) {
        msgBox(*no, kFundingError, MsgIcon::Warning);
        return {FundingOutcome::TenderRefused};
    }

    // The amounts are added before the division so that rounding happens once. At a rate of 8,
    // 1.00 + 1.00 gives 0.25 points, whereas 1.00 apiece would round to 0.12 twice and give 0.24.
    const Money points = pointsFor(f.change + f.prefund, f.rate);
    const Session& here = session();
    const QDateTime now = Clock::now();
    Transaction tx(db);
    // A pure prefund skips this block and the marking below, so it never touches a sale's records.
    if (f.change > Money()) {
        // The sale's change is funded once: its tender records take the
        // funding's number below; a second funding finds none to take. The
        // update holds them until this funding ends, so another till's
        // funding of the same change waits and then finds them taken.
        const auto sale = findSaleChange(db, f.saleTransNo, f.customerId);
        // The query finds no row once the change is marked as funded, and equally when the sale
        // gave no change or has no lines of this customer in this branch; all of these end in the
        // same refusal.
        if (!sale) {
            msgBox(QStringLiteral("The change of this sale has already been funded"), kFundingError, MsgIcon::Warning);
            return {FundingOutcome::AlreadyFunded};
        }
        // The ceiling comes from the stored record, not from what the window showed, and both
        // figures are in tender currency.
        if (f.change > sale->change) {
            msgBox(QStringLiteral("The amount is more than the change of the sale"), kFundingError, MsgIcon::Warning);
            return {FundingOutcome::ChangeTooHigh};
        }
        // The sale's tender records are held before the counters (the lock
        // order of every document, core/documentwrite.h) and marked below.
        db.exec(db.dialect().selectForUpdate(QStringLiteral("TRANSNO"), QStringLiteral("TRANSACTIONTOTALS"),
                                             QStringLiteral("TRANSNO = ? AND LOYALTYCHANGETRANSNO = 0")),
                {f.saleTransNo})
            .finish();
    }
    // The numbers come back in the order the counters are named, so the names and the two indexes
    // below must stay in step.
    const QList<qint64> numbers = Counters::take(db, {QStringLiteral("NEXTPAYMENTNO"), QStringLiteral("NEXTTRANSACTIONNO")});
    const qint64 paymentNo = numbers[0];
    const qint64 transNo = numbers[1];
    if (f.change > Money()) {
        // The sale was read before its records were held, so the result is confirmed on the marked
        // rows: one of them must carry this funding's number and change of at least the amount
        // being funded. Otherwise the attempt ends before the commit.
        const bool marked = documents::markChangeFunded(db, f.saleTransNo, transNo);
        if (!marked || !db.exists(QStringLiteral("SELECT TRANSNO FROM TRANSACTIONTOTALS WHERE TRANSNO = ? AND LOYALTYCHANGETRANSNO = ? "
                                                     "AND CHANGEAMOUNT >= ?"),
                                      {f.saleTransNo, transNo, f.change.toVariant()})) {
            msgBox(QStringLiteral("The change of this sale has already been funded"), kFundingError, MsgIcon::Warning);
            return {FundingOutcome::AlreadyFunded};
        }
    }
    // From here on the points row, journal, money line and tender record all carry the same
    // transNo, which is what ties the funding together.
    LoyaltyPointsEntry funded;
    funded.clientId = f.clientId;
    funded.customerId = f.customerId;
    funded.transNo = transNo;
    funded.pointsEarned = points;
    funded.pointsUsed = Money();
    funded.loyaltySent = 0;
    funded.userId = here.user.id;
    funded.at = now;
    addLoyaltyPoints(db, funded);
    ledger::CostAmounts amounts;
    // The journal is posted in base currency, so it takes the points figure and not the money as
    // tendered.
    amounts.tendered = points;
    ledger::postTranTypeJournal(db, *tranType, amounts, now.date(),
                                ledger::JournalRef{QStringLiteral("Loyalty Funding -"), transNo, QStringLiteral("Creditor Payment")});
    // The line sells nothing: quantity and prices are zero and the value sits in accPayment alone,
    // in base currency. The payment number is its document number.
    DocumentRow row;
    row.branchNo = here.branch.branchNo;
    row.docNo = paymentNo;
    row.accountId = 0;
    row.productCode = 8;
    row.packSize = Quantity(1);
    row.tranType = *tranType;
    row.tenderType = *f.tenderId;
    row.supplierCode = 0;
    row.quantity = Quantity(0);
    row.costPrice = Money();
    row.priceB4Tax = Money();
    row.sellingPrice = Money();
    row.lineTotal = Money();
    row.accPayment = points;
    row.tillNo = here.tillNo;
    row.transNo = transNo;
    row.transLineNo = 1;
    row.userId = here.user.id;
    row.timeTrans = now.date();
    row.tTime = now.time();
    writeDocumentRow(db, row);
    documents::TenderTotal total;
    total.transNo = transNo;
    total.tenderType = *f.tenderId;
    // The tender record keeps the money as paid, together with its rate. For 50.00 at 2.5 it holds
    // 50.00, while the points row, the journal and the money line hold 20.00.
    total.amountTendered = f.change + f.prefund;
    total.tenderExchange = f.rate;
    total.head = documents::DocumentHead{here.branch.branchNo, *tranType, 0};
    documents::WriteTransactionTotal(db, total);
    tx.commit();
    msgBox(QStringLiteral("Loyalty Points Credited"), QStringLiteral("Customer Loyalty Points"), MsgIcon::Information);
    return {FundingOutcome::Funded, transNo, paymentNo};
}

}  // namespace

// Written again from the start when the server gives the transaction up;
// its boxes come only with a refusal or after the commit.
FundingResult fundLoyaltyPoints(DbConnection& db, const Funding& f)
{
    // Each attempt reads the sale, the clock and the counters afresh, and the funding is passed as
    // const, so a retry carries nothing over from the attempt before it.
    return writeDocument(db, [&] { return fundLoyaltyPointsOnce(db, f); });
}

}  // namespace qm::pos
