#include "sale/tendering.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/figures.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/windows.h"
#include "fiscal/fiscallayer.h"
#include "sale/discountrules.h"
#include "sale/splittenders.h"
#include "sale/tenderchange.h"

#include <QSqlRecord>

namespace qm::pos {

namespace {

const QString kTenderSalesError = QStringLiteral("Sales Error");

// Exact arithmetic of amounts (four decimals) with rates (ten decimals): the
// intermediate values keep every digit and are rounded once, to the two
// decimals of the boxes.
constexpr __int128 kRateFactor = Rate::factor;

Money fromHundredths(__int128 num, __int128 den, Rounding mode)
{
    // num / den is in units of 1/10000; the result keeps two decimals.
    return Money::fromUnits(detail::checked(__int128(detail::divRound(num, den * 100, mode)) * 100));
}

// amount x rate, two decimals.
Money product(Money amount, Rate rate, Rounding mode)
{
    return fromHundredths(__int128(amount.units()) * rate.units(), kRateFactor, mode);
}

// T / R, two decimals.
Money baseOf(Money amount, Rate rate, Rounding mode)
{
    if (rate.isZero()) detail::throwDivisionByZero();
    return fromHundredths(__int128(amount.units()) * kRateFactor, rate.units(), mode);
}

// T / R - due, two decimals, as the change box shows it.
Money changeInBase(Money tendered, Rate rate, Money due)
{
    if (rate.isZero()) detail::throwDivisionByZero();
    const __int128 num = __int128(tendered.units()) * kRateFactor - __int128(due.units()) * rate.units();
    return fromHundredths(num, rate.units(), Rounding::HalfAwayFromZero);
}

// T - R x due, two decimals: the change in the tender's own currency.
Money changeInTender(Money tendered, Rate rate, Money due)
{
    const __int128 num = __int128(tendered.units()) * kRateFactor - __int128(due.units()) * rate.units();
    return fromHundredths(num, kRateFactor, Rounding::HalfAwayFromZero);
}

// due <= T / R, exactly.
bool coveredExactly(Money due, Money tendered, Rate rate)
{
    return __int128(due.units()) * rate.units() <= __int128(tendered.units()) * kRateFactor;
}

Money netTotal(const SaleState& s) { return s.totals.sum - s.totals.discount; }

// The amount a box holds, when a number is required there.
Money requiredAmount(const QString& text)
{
    const auto a = amountOf(text);
    if (!a) throw AppError::typeMismatch();
    return *a;
}

std::optional<Rate> rateOf(const QString& text)
{
    if (!isNumeric(text)) return std::nullopt;
    return Rate::parse(text.trimmed());
}

// The reference prompt for the tender, opening with the reference given for
// it earlier on this sale (selected, so Enter keeps it and typing replaces it).
void askTenderRef(SaleState& s, int tenderId, const QString& given)
{
    const TenderingServices& t = tenderingServices();
    const std::optional<QString> ref = t.askTenderRef ? t.askTenderRef(given) : openModal(kTenderRef, TenderRefOpening{given});
    s.tenderRef = ref ? *ref : given;
    s.tenderRefTender = tenderId;
}

// The automatic discount of the tender (a cash sale only) and the discount
// boxes worked out again. Chosen on a debtor or lay-by account, a tender
// gives no discount and takes the one shown away; the save applying the
// tender again (`saving`) keeps on such a sale the discount the screen
// shows, at its percent of the total, so that the sale is charged the net
// total shown, as a cash sale is.
void applyTenderDiscount(SalesScreen& screen, const TenderType& t, bool saving)
{
    SaleState& s = screen.state();
    TotalsPanel& tp = s.totals;
    const bool branchCap = s.controlsMaxDiscount > 0;
    auto reset = [&] {
        tp.discountPercentText = QStringLiteral("0");
        tp.discountPercent = Decimal<4>();
        tp.discount = Money();
    };
    if (!s.party.hasAccountOrLayby() && t.maxDiscount) {
        const Decimal<4> max = *t.maxDiscount;
        if (max > Decimal<4>(0) && branchCap && !s.manualDiscountGiven) {
            if (max < Decimal<4>(99)) {
                tp.discountPercentText = fmt::plain(max);
                tp.discountPercent = max;
            } else {
                tp.discountPercentText = QStringLiteral("0");
                tp.discountPercent = Decimal<4>();
            }
            tp.discount = discountAmount(tp.sum, tp.discountPercent);
            s.authorizedBy = session().user.id;
        } else if (tp.discountPercent > Decimal<4>(0) && branchCap) {
            tp.discount = discountAmount(tp.sum, tp.discountPercent);
        } else {
            reset();
        }
    } else if (s.party.hasAccountOrLayby() && saving && tp.discountPercent > Decimal<4>(0) && branchCap) {
        tp.discount = discountAmount(tp.sum, tp.discountPercent);
    } else {
        reset();
    }
    screen.applyDiscountTotals();
}

// The amount tendered prefilled with what is due, in the tender's currency.
void prefillTendered(SaleState& s, Money due, Rate rate)
{
    if (!amountOf(s.tendered)) s.tendered = QStringLiteral("0");
    if (!s.keepTendered) s.tendered = fmt::money(atRate(due, rate));
    const Money typed = requiredAmount(s.tendered);
    if (typed < baseOf(due, rate, Rounding::HalfEven)) s.tendered = fmt::money(typed);
}

TenderChoice applyTender(SalesScreen& screen)
{
    SaleState& s = screen.state();
    // The save is the one caller that keeps the amount tendered.
    const bool saving = s.keepTendered;
    // 1, 2.
    if (!isNumeric(s.tenderExchange)) s.tenderExchange = QStringLiteral("1");
    if (*rateOf(s.tenderExchange) == Rate(1) && !s.splitTenders.isEmpty()) return TenderChoice::SplitKept;

    // 3.
    const auto listed = chosenTender(s);
    if (!listed) return TenderChoice::NoTender;
    s.splitTenders.clear();
    // The reference given for this tender on this sale, which its prompt
    // opens with; the save applying the tender again keeps it unasked.
    const QString givenRef = s.tenderRefTender == listed->id ? s.tenderRef : QString();
    s.tenderRef.clear();
    const auto tender = readTenderType(db(), listed->id);

    // 4.
    if (!tender) {
        msgBox(QStringLiteral("Tender Type Not Found"), kTenderSalesError, MsgIcon::Stop);
        s.tenderIndex = s.tenders.isEmpty() ? -1 : 0;
        s.tenderTranType = 0;
        s.tenderExchange = QStringLiteral("1");
        s.tenderExchangeRate = Rate(1);
        s.authorizeTenderType = false;
        return TenderChoice::NotFound;
    }
    const TenderType& t = *tender;

    // 5.
    if (!t.isForex && s.forexRated) {
        msgBox(QStringLiteral("This tender cannot be used to pay for a forex rated item that is selected in this sale"),
               kTenderSalesError, MsgIcon::Warning);
        return TenderChoice::ForexRefused;
    }

    // 6.
    s.tenderTranType = t.id;
    s.tenderPrintCopies = t.printCopies;

    // 7. The save keeps the cheque captured at the tender, unasked.
    if (t.holderDetails && !(saving && s.cheque.captured())) {
        const auto& capture = tenderingServices().captureChequeHolder;
        if (const std::optional<ChequeDetails> cheque = capture ? capture() : openModal(kChequesWindow)) s.cheque = *cheque;
        if (!s.cheque.captured()) {
            msgBox(QStringLiteral("Contact information for this tender was not captured"), kTenderSalesError, MsgIcon::Warning);
            return TenderChoice::HolderMissing;
        }
    }

    // 8.
    fiscal::SelectFiscalPrinter(fiscal::printerForTender(t.isForex));

    // 9.
    if (t.exchange && *t.exchange > Rate(0)) {
        s.tenderExchange = fmt::plain(*t.exchange);
        if (s.applyFirstTenderRate) s.tenderExchangeRate = *t.exchange;
        else if (s.applyTenderExchangeRates) s.tenderExchangeRate = GetDefaultTenderRate();
        else s.tenderExchangeRate = Rate(1);
        applyTenderDiscount(screen, t, saving);
    } else {
        s.tenderExchange = QStringLiteral("1");
        s.tenderExchangeRate = Rate(1);
    }

    // 10.
    s.authorizeTenderType = t.seekAuthorisation;

    // 11.
    const Rate rate = *rateOf(s.tenderExchange);
    const int lines = screen.lineCount();
    if (!s.party.hasAccountOrLayby() && lines > 0) {
        prefillTendered(s, netTotal(s), rate);
    } else if (const auto paid = amountOf(s.accAmountPaid)) {
        prefillTendered(s, *paid, rate);
    } else {
        s.tendered = QStringLiteral("0.00");
    }
    if (!s.autoFillAmountTendered && !s.keepTendered) s.tendered = QStringLiteral("0.00");
    s.keepTendered = false;

    // 12. The save asks only for a reference not given yet: asked again, the
    // answer given would be lost to the next keys (the next customer's scan).
    if (t.requestRef) {
        const Money paid = amountOf(s.accAmountPaid).value_or(Money());
        if (!(paid > Money(0)) && lines < 1) s.tenderRef.clear();
        else if (saving && !givenRef.isEmpty()) s.tenderRef = givenRef;
        else askTenderRef(s, t.id, givenRef);
    } else {
        s.tenderRef.clear();
    }
    return TenderChoice::Applied;
}

// Hands an amount that does not cover what is due to the split-tender
// dialog; afterwards the sale's amount tendered (now in the base currency)
// must cover what is due: the net total of a cash sale, the amount paid now
// into an account or a lay-by. The total on the panel may still be the sale
// before's, which a payment has nothing to do with.
TenderedCheck splitOff(SalesScreen& screen, int tenderId, Money tendered, Money due)
{
    SaleState& s = screen.state();
    SplitHandoff h;
    h.tenderId = tenderId;
    h.tendered = tendered;
    h.salesTotal = due;
    h.eftResponse = s.eftResponse;
    h.ecoCashResponse = s.ecoCashResponse;
    h.eftRequest = s.eftRequest;
    h.ecoCashRequest = s.ecoCashRequest;
    h.eftTenderId = s.eftTenderId;
    h.ecoCashTenderId = s.ecoCashTenderId;
    if (s.party.hasAccountOrLayby()) h.use = s.party.accountNo.trimmed().isEmpty() ? TenderUse::LaybyPayment : TenderUse::AccountPayment;
    s.splitTenders.clear();
    if (tenderingServices().splitTenders) {
        tenderingServices().splitTenders(h);
    } else if (const auto out = openModal(kSplitTenders, SplitTendersInput{h, s.tenderRef})) {
        if (out->okPressed) out->split.ok(s);
        else out->split.cancel(s);
    }
    if (due > requiredAmount(s.tendered)) {
        msgBox(QStringLiteral("Amount tendered is less than total"), kTenderSalesError, MsgIcon::Warning);
        return TenderedCheck::Short;
    }
    screen.showChange();
    return TenderedCheck::Covered;
}

TenderedCheck checkTendered(SalesScreen& screen)
{
    SaleState& s = screen.state();
    const TenderingServices& services = tenderingServices();
    // 1.
    if (rateOf(s.tenderExchange) == Rate(1) && !s.splitTenders.isEmpty()) return TenderedCheck::SplitAccepted;

    // 2. (A scan in the box is no amount: refused in its words first.)
    if (typedBeyondLimit(Figure::Amount, s.tendered)) {
        msgBox(beyondLimitText(QStringLiteral("Tendered"), Figure::Amount), kTenderSalesError, MsgIcon::Warning);
        return TenderedCheck::BeyondLimit;
    }
    const auto typed = amountOf(s.tendered);
    if (!typed) {
        msgBox(QStringLiteral("Amount tendered must be numeric"), kTenderSalesError, MsgIcon::Warning);
        return TenderedCheck::NotNumeric;
    }
    Money tendered = *typed;
    const auto listed = chosenTender(s);
    const QString tenderName = listed ? listed->name : QString();
    const bool cashSale = !s.party.hasAccountOrLayby();
    const int lines = screen.lineCount();

    // A negative amount would count as money given back to the customer.
    if (tendered < Money(0)) {
        msgBox(QStringLiteral("Amount tendered must be above zero"), kTenderSalesError, MsgIcon::Warning);
        s.tendered = QStringLiteral("0.00");
        return TenderedCheck::NegativeRefused;
    }
    // An empty cash sale has nothing to pay: the cleared screen after a save
    // leaves the box at 0.00 without a refusal.
    if (tendered.isZero() && cashSale && lines <= 0 && !isCodOutTender(tenderName)) return TenderedCheck::NothingTendered;
    // 3 to 5.
    if (tendered.isZero()) {
        if (!isCodOutTender(tenderName) && cashSale) {
            msgBox(QStringLiteral("Amount tendered must be above zero"), kTenderSalesError, MsgIcon::Warning);
            s.tendered = fmt::money(tendered);
            return TenderedCheck::ZeroRefused;
        }
        if (cashSale && lines <= 0) return TenderedCheck::NothingTendered;
        if (!cashSale && lines > 0) return TenderedCheck::NothingTendered;
    }

    // 6 (the customer is kept as a number), 7.
    s.tendered = fmt::money(tendered);

    // 8. The rate of the tender in the list, read afresh.
    bool isForex = false;
    const auto tender = listed ? readTenderType(db(), listed->id) : std::nullopt;
    if (tender && tender->exchange && *tender->exchange > Rate(0)) {
        s.tenderExchange = fmt::plain(*tender->exchange);
        isForex = tender->isForex;
    } else {
        s.tenderExchange = QStringLiteral("1");
    }
    const Rate rate = *rateOf(s.tenderExchange);
    const Money net = netTotal(s);

    // 9. Electronic payment, once per sale.
    bool mobile = false;
    const bool electronic = services.isElectronicTender && services.isElectronicTender(s.tenderTranType, mobile);
    if (electronic && !(mobile ? s.ecoCashResponse : s.eftResponse).isEmpty()
        && (mobile ? s.ecoCashTenderId : s.eftTenderId).trimmed().toInt() != s.tenderTranType) {
        // The payment held was made in another tender of this kind: this one
        // would be taken without a request of its own.
        msgBox(QStringLiteral("Only one electronic payment of this kind can be made for a sale"), kTenderSalesError, MsgIcon::Warning);
        s.tendered = QStringLiteral("0.00");
        return TenderedCheck::Declined;
    }
    if (electronic && (mobile ? s.ecoCashResponse : s.eftResponse).isEmpty()) {
        if (!s.applyTenderExchangeRates) {
            s.tendered = fmt::money(net);
        } else {
            if (tendered > product(net, rate, Rounding::HalfEven)) s.tendered = fmt::money(atRate(net, rate));
        }
        EftHandoff h;
        h.tenderId = s.tenderTranType;
        h.tenderName = tenderName;
        h.amount = s.tendered;
        h.currencyCode = isForex ? QStringLiteral("840") : QStringLiteral("932");
        h.mobileMoney = mobile;
        EftAnswer a;
        if (services.requestElectronicPayment) a = services.requestElectronicPayment(h);
        else a = openModal(kEftWindow, h).value_or(EftAnswer{});
        const QString id = QString::number(s.tenderTranType);
        if (mobile) {
            s.ecoCashTenderId = id;
            s.ecoCashResponse = a.response;
            s.ecoCashRequest = a.request;
        } else {
            s.eftTenderId = id;
            s.eftResponse = a.response;
            s.eftRequest = a.request;
        }
        if (!a.approved) {
            // A declined answer is not held: the next try makes its own request.
            (mobile ? s.ecoCashResponse : s.eftResponse).clear();
            s.tendered = QStringLiteral("0.00");
            return TenderedCheck::Declined;
        }
    }

    // 10.
    if (s.tenderTranType == 14) return TenderedCheck::NoChange;

    tendered = requiredAmount(s.tendered);
    const int tenderId = s.tenderTranType;
    TotalsPanel& tp = s.totals;

    // 11. A cash sale.
    if (cashSale) {
        if (!(tendered > Money(0))) {
            if (tendered.isZero()) screen.showChange();
            return TenderedCheck::NothingTendered;
        }
        s.tendered = fmt::money(tendered);
        if (!s.splitTenders.isEmpty()) return TenderedCheck::SplitAccepted;
        if (baseOf(tendered, rate, Rounding::HalfEven) >= net) {
            // A loyalty tender gives no change: none is shown, on the screen
            // or the pole, for points (the save refuses more tendered in
            // them than is claimed).
            if (tender && tender->isLoyalty) {
                tp.change = Money();
                tp.clearOtherChange();
                return TenderedCheck::Covered;
            }
            tp.change = changeInBase(tendered, rate, net);
            if (rate != Rate(1)) tp.showInTender(tenderName, saleChangeInTender(tendered, rate, net));
            screen.showChange();
            return TenderedCheck::Covered;
        }
        if (!s.forexRated) return splitOff(screen, tenderId, tendered, net);
        msgBox(QStringLiteral("Sales value for forex rated item(s) greater than amount tendered"), kTenderSalesError, MsgIcon::Warning);
        return TenderedCheck::Short;
    }

    // 12. A debtor or lay-by account: the amount paid to it now is due.
    const Money paid = amountOf(s.accAmountPaid).value_or(Money());
    if (coveredExactly(paid, tendered, rate)) {
        tp.change = changeInBase(tendered, rate, paid);
        // The other change is in the tender's currency whether the sale has
        // lines or is a payment only.
        if (rate != Rate(1) && (lines >= 1 || !paid.isZero()))
            tp.showInTender(tenderName, changeInTender(tendered, rate, paid));
        screen.showChange();
        s.tendered = fmt::money(tendered);
        return TenderedCheck::Covered;
    }
    if (baseOf(tendered, rate, Rounding::HalfEven) < paid) {
        tp.clearOtherChange();
        return splitOff(screen, tenderId, tendered, paid);
    }
    return TenderedCheck::Uncovered;
}

}  // namespace

TenderingServices& tenderingServices()
{
    static TenderingServices s;
    return s;
}

std::optional<TenderType> readTenderType(DbConnection& c, int id)
{
    const auto row = c.firstRow(QStringLiteral("SELECT TRANTYPE, TENDERTYPE, PRINTCOPIES, ISFOREX, GETHOLDERDETAILS, TENDEREXCHANGE, "
                                               "MAXDISCOUNT, SEEKAUTHORIZATION, REQUESTREF, ISLOYALTY FROM TRANTYPE WHERE TRANTYPE = ?"),
                                {id});
    if (!row) return std::nullopt;
    TenderType t;
    t.id = row->value(0).toInt();
    t.name = row->value(1).toString();
    t.printCopies = row->value(2).isNull() ? 0 : row->value(2).toInt();
    t.isForex = yesNo(row->value(3));
    t.holderDetails = yesNo(row->value(4));
    if (!row->value(5).isNull()) t.exchange = Rate::fromVariant(row->value(5));
    if (!row->value(6).isNull()) t.maxDiscount = Decimal<4>::fromVariant(row->value(6));
    t.seekAuthorisation = yesNo(row->value(7));
    t.requestRef = yesNo(row->value(8));
    t.isLoyalty = tenderKindOf(t.name, yesNo(row->value(9))) == TenderKind::Loyalty;
    return t;
}

std::optional<ListedTender> chosenTender(const SaleState& s)
{
    const int i = s.tenderIndex;
    if (i < 0 || i >= s.tenders.size() || i >= s.tenderIds.size()) return std::nullopt;
    return ListedTender{s.tenderIds.at(i), s.tenders.at(i)};
}

std::optional<Money> amountOf(const QString& text) { return Money::parse(text.trimmed()); }

Money atRate(Money amount, Rate rate) { return product(amount, rate, Rounding::HalfAwayFromZero); }

TenderChoice SelectTenderType(SalesScreen& screen)
{
    TenderChoice result = TenderChoice::Failed;
    try {
        result = applyTender(screen);
    } catch (const AppError& e) {
        showStandardError(e);
    }
    emit screen.changed();
    return result;
}

void TenderListEntered(SalesScreen& screen)
{
    screen.state().splitTenders.clear();
    screen.state().totals.clearOtherChange();
    // However the list was entered (Alt+T from the amount to account takes
    // that amount as typed, unchecked), a payment shows what it pays.
    screen.showPaymentDue();
    emit screen.changed();
}

TenderedCheck ValidateTendered(SalesScreen& screen)
{
    TenderedCheck result = TenderedCheck::Failed;
    try {
        result = checkTendered(screen);
    } catch (const AppError& e) {
        if (e.number() == QString::number(AppError::Overflow)) {
            // The amount or rate stays too large however often the statement
            // runs again: Retry shows the box again, Cancel ends the check.
            while (msgBox(e.text(), QStringLiteral("Application Error"), MsgIcon::None, MsgButtons::RetryCancel) == MsgAnswer::Retry) {
            }
        } else {
            showStandardError(e);
        }
    }
    emit screen.changed();
    return result;
}

std::optional<PreviewRating> rerateTender(DbConnection& c, const PricePreview& preview, const QString& typed)
{
    std::optional<TenderType> tender;
    for (int i = 0; i < preview.tenders.size() && i < preview.tenderIds.size(); ++i) {
        if (preview.tenders.at(i).compare(typed, Qt::CaseInsensitive) == 0) {
            tender = readTenderType(c, preview.tenderIds.at(i));
            break;
        }
    }
    // A name that is no tender is not shown at a rate of 1, as if the base
    // prices were in that tender.
    if (!tender) {
        msgBox(QStringLiteral("Tender Type Not Found"), kTenderSalesError, MsgIcon::Warning);
        return std::nullopt;
    }
    if (!tender->exchange) throw AppError::invalidUseOfNull();
    PreviewRating r;
    r.rate = *tender->exchange;
    r.rateText = fmt::plain(r.rate);
    r.totalText = QStringLiteral("0");
    Money total;
    for (const PreviewRow& row : preview.rows) {
        const Money converted = atRate(requiredAmount(row.lineTotal), r.rate);
        r.converted << converted;
        total += converted;
        r.totalText = fmt::money(total);
    }
    return r;
}

}  // namespace qm::pos
