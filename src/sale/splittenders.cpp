/*
 * Splits the payment of one sale over several tenders, each amount kept in its tender's currency
 * beside a rounded base-currency equivalent. Loading fills the rows and opening totals; choosing a
 * row then takes its earlier entry out of the totals and applying puts the new one in, so the two
 * work as a pair on the selected row, balance and tendered total. Applying may first need an
 * electronic approval or a reference, and settles which row gives change. OK writes the used rows
 * into the sale once the total is covered, while cancelling hands back just a payment approved
 * here.
 */
#include "sale/splittenders.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/figures.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/tenderuse.h"
#include "core/valueconv.h"
#include "sale/eftexchange.h"
#include "sale/salestate.h"

#include <QHash>
#include <QSqlQuery>

namespace qm::pos {

namespace {

const QString kTendering = QStringLiteral("Tendering Error");

// Halves go away from zero, so 3.335 becomes 3.34. A rate counts tender units per base unit: at
// rate 30, an amount of 100.00 is worth 3.33.
Money splitShown(Money m) { return m.rounded(2, Rounding::HalfAwayFromZero); }

// An amount in a tender's currency at its base value, as shown.
Money splitBaseOf(Money amount, Rate rate) { return splitShown(amount.div(rate, Rounding::HalfAwayFromZero)); }
// A base amount in a tender's currency, as shown.
Money inTender(Money base, Rate rate) { return splitShown(base.mul(rate, Rounding::HalfAwayFromZero)); }

bool sameTender(const QString& heldId, int id)
{
    bool ok = false;
    const int held = heldId.trimmed().toInt(&ok);
    return ok && held == id;
}

}  // namespace

void SplitTenders::load(DbConnection& db, const SplitHandoff& h, const QString& openingRef)
{
    rows.clear();
    salesTotal = splitShown(h.salesTotal);
    tenderedTotal = balance = totalChange = Money();
    selectedRow = -1;
    tenderAmount.clear();
    entryRef.clear();
    eft = ecoCash = HeldPayment{};
    approvedHere = false;

    // An electronic payment already made for the sale: its tender cannot be
    // entered again.
    const auto heldId = [&](const QString& id) { return id.trimmed().isEmpty() ? QString::number(h.tenderId) : id; };
    if (!h.eftResponse.isEmpty()) eft = {heldId(h.eftTenderId), h.eftResponse, h.eftRequest};
    else if (!h.ecoCashResponse.isEmpty()) ecoCash = {heldId(h.ecoCashTenderId), h.ecoCashResponse, h.ecoCashRequest};

    // The tenders that may pay what is split (a delivery still to be paid is
    // never one of them; a till type that names no tender is none), each
    // giving change only where it may.
    const QSet<int> changeGiving = changeGivingTenders(db);
    QSqlQuery q = db.exec(QStringLiteral("SELECT TRANTYPE, TENDERTYPE, TENDEREXCHANGE, REQUESTREF, ISLOYALTY FROM TRANTYPE WHERE ")
                              + db.dialect().textEquals(QStringLiteral("MODULE")) + QStringLiteral(" AND TENDERTYPE IS NOT NULL ORDER BY ")
                              + tenderListOrder(db.dialect()),
                          {QStringLiteral("POS")});
    while (q.next()) {
        SplitRow r;
        r.id = q.value(0).toInt();
        r.name = q.value(1).toString();
        const TenderKind kind = tenderKindOf(r.name, yesNo(q.value(4)));
        if (kind == TenderKind::CodOut || !tenderMayPay(kind, h.use)) continue;
        // A null rate becomes zero and the row is still listed; choosing it, or opening the split
        // with it, throws a division by zero.
        r.rate = (q.value(2).isNull() ? Rate(0) : Rate::fromVariant(q.value(2))).rounded(6, Rounding::HalfAwayFromZero);
        r.requestRef = !q.value(3).isNull() && q.value(3).toInt() != 0;
        r.changeable = changeGiving.contains(r.id);
        rows << r;
    }
    for (SplitRow& r : rows) {
        if (r.id == h.tenderId) {
            if (r.rate.isZero()) throw AppError::divisionByZero();
            r.equivalent = splitBaseOf(h.tendered, r.rate);
            r.amount = h.tendered;
            r.ref = openingRef;
            tenderedTotal = r.equivalent;
            balance = salesTotal - r.equivalent;
        }
    }
    // A payment approved earlier in another tender (an opening of this dialog
    // that was cancelled) keeps its row and its amount.
    for (const HeldPayment* held : {&eft, &ecoCash}) {
        // The opening tender's amount is already counted from the handoff, so adding its held
        // payment here would count it twice.
        if (held->empty() || sameTender(held->tenderId, h.tenderId)) continue;
        for (SplitRow& r : rows) {
            if (!sameTender(held->tenderId, r.id) || r.rate.isZero()) continue;
            r.amount = eft::requestAmount(held->request);
            r.equivalent = splitBaseOf(r.amount, r.rate);
            tenderedTotal += r.equivalent;
            balance -= r.equivalent;
        }
    }
}

SplitTenders::Choice SplitTenders::choose(int row)
{
    if (row < 0 || row >= rows.size()) return Choice::NoRow;
    const SplitRow& r = rows.at(row);
    if ((!eft.empty() && sameTender(eft.tenderId, r.id)) || (!ecoCash.empty() && sameTender(ecoCash.tenderId, r.id))) {
        msgBox(QStringLiteral("This tender has already been used before as on an online platform"), kTendering, MsgIcon::Warning);
        return Choice::UsedOnline;
    }
    // With nothing left to pay, a row that already has an amount can still be chosen, so its entry
    // can be corrected.
    if (!(balance > Money()) && !(r.amount > Money())) {
        msgBox(QStringLiteral("Enough money has been paid for this sale"), kTendering, MsgIcon::Warning);
        return Choice::EnoughPaid;
    }
    selectedRow = row;
    if (r.rate.isZero()) throw AppError::divisionByZero();
    // The row's earlier entry comes back out of the totals.
    balance += r.equivalent;
    tenderedTotal = splitShown(tenderedTotal - r.amount.div(r.rate, Rounding::HalfAwayFromZero));
    totalChange = splitShown(totalChange - r.change.div(r.rate, Rounding::HalfAwayFromZero));
    // Proposes the whole remaining balance in the row's currency: 50.00 left at rate 30 shows
    // 1500.00.
    tenderAmount = fmt::money(inTender(balance, r.rate));
    entryRef = r.requestRef ? r.ref : QString();
    return Choice::Chosen;
}

// Picks the chosen row if it may give change, else the first used row that may. It relies on
// balance not yet including the amount being entered, so apply calls it before changing the
// totals. True does not mean change is due: an exact or short amount can get it too.
bool SplitTenders::findChangeTender(int row, Money amount, int& changeRow) const
{
    changeRow = -1;
    if (row < 0 || row >= rows.size() || !(amount > Money())) return false;
    if (rows.at(row).changeable) {
        changeRow = row;
        return true;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const SplitRow& r = rows.at(i);
        if (!(r.amount > Money()) || !r.changeable || r.rate.isZero()) continue;
        // With 40.00 left, 50.00 typed at rate 1 needs 10.00 change, which a row holding 60.00 at
        // rate 1 can give. The capacity must be strictly greater than the change.
        const Money change = amount.div(rows.at(row).rate, Rounding::HalfAwayFromZero) - balance;
        const Money capacity = r.amount.div(r.rate, Rounding::HalfAwayFromZero);
        if (capacity > change) {
            changeRow = i;
            return true;
        }
        // Only the first candidate is tried; when it is too small, later rows are not searched and
        // apply cuts the entry to what is due.
        msgBox(QStringLiteral("The maximum change must be less than : ") + fmt::money(capacity));
        return false;
    }
    return false;
}

// Expects choose to have taken the row's earlier entry out of the totals, or it would be counted
// twice. Refusals and declines return before the row or the running totals are changed.
SplitTenders::Applied SplitTenders::apply(const QString& typed, const QString& focusText)
{
    // A scan in the amount box is no amount.
    if (typedBeyondLimit(Figure::Amount, typed)) {
        msgBox(beyondLimitText(QStringLiteral("Amount"), Figure::Amount), kTendering, MsgIcon::Warning);
        tenderAmount = focusText;
        return Applied::Refused;
    }
    // Text that does not parse falls back to what the box held on focus, and NotNumeric is
    // returned when neither is a number.
    std::optional<Money> parsed = fmt::parseMoney(typed);
    if (!parsed) parsed = fmt::parseMoney(focusText);
    if (!parsed) return Applied::NotNumeric;
    if (selectedRow < 0 || selectedRow >= rows.size()) throw AppError::typeMismatch();
    Money amount = *parsed;
    SplitRow& row = rows[selectedRow];
    if (row.rate.isZero()) throw AppError::divisionByZero();

    // Electronic tenders: one request per payment, one payment of a kind.
    bool mobile = false;
    if (services.isElectronic && services.isElectronic(row.id, mobile)) {
        HeldPayment& held = mobile ? ecoCash : eft;
        if (!held.empty() && !sameTender(held.tenderId, row.id)) {
            // Another tender of the same kind would be taken unverified.
            msgBox(QStringLiteral("Only one electronic payment of this kind can be made for a sale"), kTendering, MsgIcon::Warning);
            tenderAmount = QStringLiteral("0.00");
            return Applied::Refused;
        }
        if (held.empty()) {
            EftHandoff hand;
            hand.tenderId = row.id;
            hand.tenderName = row.name;
            hand.amount = fmt::money(amount);
            hand.mobileMoney = mobile;
            const EftAnswer a = services.requestPayment ? services.requestPayment(hand) : EftAnswer{};
            if (!a.approved) {
                // A decline is not held: the next electronic tender makes
                // its own request.
                tenderAmount = QStringLiteral("0.00");
                return Applied::Declined;
            }
            held = {QString::number(row.id), a.response, a.request};
            approvedHere = true;
        }
    }
    if (row.requestRef && services.askRef) {
        if (auto ref = services.askRef(entryRef)) entryRef = *ref;
    }

    int changeRow = -1;
    const bool canChange = findChangeTender(selectedRow, amount, changeRow);
    const Money due = salesTotal;
    if (splitBaseOf(amount, row.rate) + tenderedTotal > due) {
        if (!canChange) {
            // No row can give change, so the entry is cut to the rest: at rate 1, 50.00 typed with
            // 60.00 of 100.00 already paid is recorded as 40.00.
            amount = inTender(due - tenderedTotal, row.rate);
            totalChange = Money();
        } else {
            // The excess stays in the entered tender's currency: 3300.00 typed at rate 30 against
            // 100.00 due leaves 300.00.
            totalChange = amount - inTender(due - tenderedTotal, row.rate);
        }
    }
    const Money equivalent = splitBaseOf(amount, row.rate);
    row.equivalent = equivalent;
    row.amount = amount;
    balance -= equivalent;
    tenderedTotal += equivalent;

    if (selectedRow == changeRow) {
        row.change = totalChange;
    } else if (balance < Money() && changeRow >= 0) {
        // Another row gives the change, so its base value drops by the excess. With 10.00 over, a
        // giver worth 60.00 is left at 50.00, while tenderedTotal keeps the full 110.00.
        SplitRow& giver = rows[changeRow];
        giver.equivalent -= balance.abs();
        giver.change = inTender(balance.abs(), giver.rate);
    }
    row.ref = entryRef;
    tenderAmount.clear();
    return Applied::Applied;
}

// Without an approval made here the sale's fields are left alone. Each kind is copied only when
// held, so a blank one does not wipe what the sale has.
void SplitTenders::handBackElectronic(SaleState& s) const
{
    if (!approvedHere) return;
    if (!eft.empty()) {
        s.eftTenderId = eft.tenderId;
        s.eftResponse = eft.response;
        s.eftRequest = eft.request;
    }
    if (!ecoCash.empty()) {
        s.ecoCashTenderId = ecoCash.tenderId;
        s.ecoCashResponse = ecoCash.response;
        s.ecoCashRequest = ecoCash.request;
    }
}

// The sale's old split is cleared even when the answer is false, whereas cancel leaves it in
// place. Paying exactly the total counts as covered.
bool SplitTenders::ok(SaleState& s) const
{
    s.splitTenders.clear();
    if (salesTotal > tenderedTotal) {
        handBackElectronic(s);
        return false;
    }
    // What the split hands back replaces any change an amount tendered
    // earlier showed beside the totals.
    s.totals.clearOtherChange();
    for (const SplitRow& r : rows) {
        if (!(r.amount > Money())) continue;
        SplitTender t;
        t.tender = r.name;
        t.rate = r.rate;
        t.amount = r.amount;
        t.tenderId = r.id;
        t.change = r.change;
        t.ref = r.ref;
        t.equivalent = r.equivalent;
        s.splitTenders << t;
        // The row that gives change names it beside the totals; change in
        // a tender at a rate other than 1 is money in that tender's currency.
        if (r.change > Money()) {
            if (r.rate != Rate(1)) {
                s.totals.showInTender(r.name, r.change);
            } else {
                s.totals.otherChange = inTenderLabel(r.name, r.change);
                s.totals.otherChangeInTender.reset();
            }
        }
    }
    s.ecoCashTenderId = ecoCash.tenderId;
    s.ecoCashResponse = ecoCash.response;
    s.ecoCashRequest = ecoCash.request;
    s.eftTenderId = eft.tenderId;
    s.eftResponse = eft.response;
    s.eftRequest = eft.request;
    // The total handed back is in base currency, so the rate must be 1; SelectTenderType and
    // ValidateTendered also take a rate of 1 with a non-empty split as a split to keep.
    s.tenderExchange = QStringLiteral("1");
    s.tendered = fmt::money(tenderedTotal);
    s.totals.change = balance.abs();
    return true;
}

void SplitTenders::cancel(SaleState& s) const { handBackElectronic(s); }

}  // namespace qm::pos
