/*
 * Works out and checks the figures of goods being received: prices with VAT, discount and mark-up,
 * the units and value of a typed line, the running totals and the conditions for a save. Typed
 * text goes through numberOf and wholeNumberOf into parseReceiptEntry, which builds a line and has
 * receivedUnits fill in its units; the table then takes the line and moves its totals in step with
 * its list. The price formulas divide through roundedQuotient, which multiplies in 128 bits first
 * and rounds last. Refusals come back as values, some with the box to return to, while a zero
 * divisor or a price that is no number throws AppError.
 */
#include "stock/receiptrules.h"

#include "catalogue/lookups.h"
#include "core/pickedrecord.h"
#include "core/apperror.h"
#include "core/figures.h"
#include "core/formats.h"

#include <limits>

namespace qm::stock {

namespace {

constexpr int64_t kScale = Money::factor;  // 10,000: units of a four-decimal amount

Money percentOver(Money m) { return Money(100) + m; }

ReceiptRefusal receiptRefusal(const QString& text, ReceiptField field = ReceiptField::None)
{
    return ReceiptRefusal{text, QStringLiteral("Receiving Error"), MsgIcon::Warning, field};
}
ReceiptRefusal receiptRefusal(const char* text, ReceiptField field = ReceiptField::None)
{
    return receiptRefusal(QString::fromLatin1(text), field);
}

}  // namespace

// Half-even here against half away from zero in f2: 0.125 becomes 0.12 here and 0.13 there, so the
// two cannot be swapped.
Money r2(Money m) { return m.rounded(2, Rounding::HalfEven); }
// Money already holds four decimals, so there is nothing left to round; the same goes for f4.
Money r4(Money m) { return m; }
Money f2(Money m) { return m.rounded(2, Rounding::HalfAwayFromZero); }
Money f4(Money m) { return m; }

// num / den must come out in ten-thousandths. Dividing by den × step counts whole steps of the
// wanted precision in a single rounding, and multiplying by step goes back to ten-thousandths:
// 8333.3 at two decimals is 83 steps of 100, so 8300, which is 0.83. `decimals` may not exceed 4,
// or the power of ten would be negative.
Money roundedQuotient(__int128 num, __int128 den, int decimals, Rounding mode)
{
    if (den == 0) throw AppError::divisionByZero();
    const int64_t step = detail::pow10(4 - decimals);
    return Money::fromUnits(detail::checked(__int128(detail::divRound(num, den * step, mode)) * step));
}

// amount × times ÷ by. The scale of the two rates cancels out, so the quotient is still in the
// amount's own units.
Money rated(Money amount, Rate times, Rate by, int decimals, Rounding mode)
{
    if (by.isZero()) throw AppError::divisionByZero();
    return roundedQuotient(__int128(amount.units()) * times.units(), __int128(by.units()), decimals, mode);
}

// Multiplies before dividing, so no rounded price per unit comes in between: 5 units from a pack
// of 12 at 2.00 are 0.83, not 5 × 0.17 = 0.85. The scale of the two quantities cancels out.
Money packValue(Quantity units, Quantity packSize, Money perPack, int decimals, Rounding mode)
{
    if (packSize.isZero()) throw AppError::divisionByZero();
    return roundedQuotient(__int128(units.units()) * perPack.units(), __int128(packSize.units()), decimals, mode);
}

// The price of the new pack is the value of toPack units at the old pack's price: 12.00 for a pack
// of 12 becomes 6.00 for a pack of 6. An old pack size of 0 throws.
Money repacked(Money perPack, Quantity fromPack, Quantity toPack) { return packValue(toPack, fromPack, perPack, 2, Rounding::HalfEven); }

// Rounds the running sum, not the value, and returns how far the rounded sum moved. Three values
// of 0.004 give 0.00, 0.01 and 0.00, together the 0.01 that 0.012 rounds to. A result therefore
// depends on the values passed before it, and the calls must follow line order.
Money CentsToTotal::next(Money value)
{
    m_running += value;
    const Money upTo = f2(m_running);
    const Money line = upTo - m_before;
    m_before = upTo;
    return line;
}

QList<Money> centsAddingUpToTotal(const QList<Money>& values)
{
    QList<Money> out;
    out.reserve(values.size());
    CentsToTotal cents;
    for (const Money& v : values) out.append(cents.next(v));
    return out;
}

// VAT is added first, to the cent, then the discount factor is applied and the result kept to four
// decimals: 10.05 at 15% is 11.56, and with a 12.5 discount 11.56 × 0.88 = 10.1728. Without VAT to
// add, the keyed cost goes into the discount step unrounded.
Money ReceiptPrices::receivedCost(Money keyed, std::optional<Money> vatPercent, bool vatInclusive, Money discountPercent)
{
    Money cost = keyed;
    if (vatPercent && !vatPercent->isZero() && !vatInclusive)
        cost = roundedQuotient(__int128(cost.units()) * percentOver(*vatPercent).units(), __int128(100) * kScale, 2, Rounding::HalfEven);
    // (100 - discount) / 100 to two decimals: 12.5 gives 0.88.
    const Money factor = roundedQuotient(__int128((Money(100) - discountPercent).units()), 100, 2, Rounding::HalfEven);
    return roundedQuotient(__int128(cost.units()) * factor.units(), kScale, 4, Rounding::HalfEven);
}

std::optional<ReceiptPrices::Selling> ReceiptPrices::markupPrices(Money cost, Money markup, Money vatPercent, Money currentSelling,
                                                                  Money roundStep)
{
    // The mark-up price, exactly: cost × (100 + mark-up) / 100.
    const __int128 num = __int128(cost.units()) * percentOver(markup).units();
    const __int128 den = __int128(100) * kScale;
    // Compared by cross-multiplying, so no rounding can tip the result. A current price equal to
    // the mark-up price also yields nothing: a cost of 10.00 with mark-up 25 offers new prices
    // only while the current one is under 12.50.
    if (!(__int128(currentSelling.units()) * den < num)) return std::nullopt;
    Selling s;
    s.priceB4Tax = roundedQuotient(num, den, 2, Rounding::HalfAwayFromZero);
    // Taken from the rounded price before tax, so the two prices agree: 12.50 at 15% is 14.375,
    // kept as 14.38.
    s.selling = roundedQuotient(__int128(s.priceB4Tax.units()) * percentOver(vatPercent).units(), den, 2, Rounding::HalfAwayFromZero);
    // The test for a step above 0 must come first, as it keeps the remainder from dividing by
    // zero.
    if (roundStep.units() > 0 && s.selling.units() % roundStep.units() != 0) {
        Money step = roundStep;
        s.selling = RoundUpToStep(s.selling, step);
        // The selling price has moved, so the price before tax is worked back from it: a selling
        // price of 14.40 at 15% gives 12.52 in place of 12.50.
        s.priceB4Tax = priceB4Tax(s.selling, vatPercent);
    }
    return s;
}

Money ReceiptPrices::priceB4Tax(Money selling, Money vatPercent)
{
    const Money over = percentOver(vatPercent);
    // Only a VAT percent of -100 gets here.
    if (over.isZero()) throw AppError::divisionByZero();
    return roundedQuotient(__int128(selling.units()) * 100 * kScale, __int128(over.units()), 2, Rounding::HalfAwayFromZero);
}

Money ReceiptPrices::vatWithin(Money amount, Money vatPercent)
{
    if (vatPercent.isZero()) return Money();
    return GetVatPortion(amount, vatPercent);
}

Money ReceiptLine::value() const { return packValue(units, packSize, cost, 2, Rounding::HalfAwayFromZero); }

Money ReceiptLine::vat() const { return ReceiptPrices::vatWithin(value(), taxPercent); }

// The lambdas hold `this` and read the line when they are called, so the checks may not outlive
// the line, and they see its units as they are at that moment.
std::vector<FigureCheck> ReceiptLine::figures() const
{
    return {{QStringLiteral("Quantity"), Figure::Quantity, [this] { return units; }},
            {QStringLiteral("Cost Price"), Figure::Cost, [this] { return cost; }},
            {QStringLiteral("Selling Price"), Figure::Cost, [this] { return selling; }},
            {QStringLiteral("Total"), Figure::Amount, [this] { return value(); }},
            {QStringLiteral("VAT"), Figure::Amount, [this] { return vat(); }}};
}

std::optional<QString> receiptEntryBeyondLimits(const QString& qtyFull, const QString& qtyLoose, const QString& cost, const QString& selling,
                                                const QString& looseWords)
{
    return firstBeyondLimit({typedFigure(QStringLiteral("Qty -Full"), Figure::Quantity, qtyFull),
                             typedFigure(looseWords, Figure::Quantity, qtyLoose),
                             typedFigure(QStringLiteral("Cost Price"), Figure::Cost, cost),
                             typedFigure(QStringLiteral("Selling Price"), Figure::Cost, selling)});
}

// Full packs × pack size + loose units: 2 packs of 12 and 3 loose are 27. The line's pack size and
// prices must be set beforehand, since its value and VAT are checked too. The units are written
// before that last check, so a caller that gets a text back has a changed line and should drop it.
std::optional<QString> receivedUnits(ReceiptLine& line, Money full, Quantity loose)
{
    const std::optional<Quantity> units = workedOutWithin(Figure::Quantity, [&] {
        return Quantity::fromUnits(detail::divRound(__int128(line.packSize.units()) * full.units(), kScale, Rounding::HalfEven)) + loose;
    });
    if (!units) return beyondLimitText(QStringLiteral("Quantity"), Figure::Quantity);
    line.units = *units;
    return firstBeyondLimit(line.figures());
}

// The exclusive part is the value less its VAT, not a rounding of its own, so total = vat +
// exclusive holds to the cent.
void ReceiptTotals::add(const ReceiptLine& line)
{
    const Money v = line.value(), tax = line.vat();
    total += v;
    vat += tax;
    exclusive += v - tax;
}

// Works the amounts out again from the line, so the line must be as it was when added; otherwise
// the totals drift.
void ReceiptTotals::remove(const ReceiptLine& line)
{
    const Money v = line.value(), tax = line.vat();
    total -= v;
    vat -= tax;
    exclusive -= v - tax;
}

bool ReceiptTable::accept(const ReceiptLine& line)
{
    if (m_lines.full()) return false;
    // The totals with the line worked out first: a line they cannot take
    // (its error shown) is not taken either.
    ReceiptTotals totals = m_totals;
    totals.add(line);
    m_lines.append(line);
    m_totals = totals;
    return true;
}

// The totals go first, because they are read from the line that is about to leave the list.
void ReceiptTable::removeAt(int i)
{
    m_totals.remove(m_lines.at(i));
    m_lines.removeAt(i);
}

// False means nothing was changed: the same units, units of 0 or less, or a figure beyond its
// limit. The new line and totals are built as copies and stored only at the end, so an error on
// the way leaves the table as it was.
bool ReceiptTable::changeUnits(int i, Quantity units)
{
    ReceiptLine changed = m_lines.at(i);
    if (units == changed.units || units <= Quantity()) return false;
    changed.units = units;
    if (firstBeyondLimit(changed.figures())) return false;
    ReceiptTotals totals = m_totals;
    totals.remove(m_lines.at(i));
    totals.add(changed);
    m_lines[i] = changed;
    m_totals = totals;
    return true;
}

void ReceiptTable::setStored(int i, qint64 tempTransNo, int lineNo)
{
    m_lines[i].storedTransNo = tempTransNo;
    m_lines[i].storedLineNo = lineNo;
}

void ReceiptTable::clear()
{
    m_lines.clear();
    m_totals = {};
}

// An empty text shows no box; checkReceiptSave returns such a refusal for an unread trading day.
void ReceiptRefusal::show() const
{
    if (!text.isEmpty()) msgBox(text, title, icon);
}

// The 50,000 is written out in the text, while accept asks the list whether it is full; a change
// of that limit has to be made here as well.
ReceiptRefusal tableFullRefusal()
{
    return receiptRefusal("The note holds 50,000 lines, the most it can take. Save it and receive the rest on another note.");
}

// Commas are dropped wherever they stand: "1,250.50" is 1250.50, and "12,5" is 125. A number too
// large for Money throws instead of giving nothing.
std::optional<Money> numberOf(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    return Money::parse(t);
}

std::optional<int> wholeNumberOf(const QString& text)
{
    // A number too long for the money type (scans run together) is none.
    std::optional<Money> n;
    try {
        n = numberOf(text);
    } catch (const AppError& e) {
        if (e.number() != QString::number(AppError::Overflow)) throw;
        return std::nullopt;
    }
    // A fraction of zero is accepted: "12.0" is 12, while "12.5" is no whole number.
    if (!n || n->units() % kScale != 0) return std::nullopt;
    const int64_t w = n->units() / kScale;
    if (w < std::numeric_limits<int>::min() || w > std::numeric_limits<int>::max()) return std::nullopt;
    return int(w);
}

std::optional<ReceiptRefusal> movedLineRefusal(DbConnection& db, const QList<ReceiptLine>& lines)
{
    const auto moved = movedProductLine(db, lines);
    if (!moved) return std::nullopt;
    return ReceiptRefusal{*moved, QStringLiteral("Receiving Error"), MsgIcon::Warning, ReceiptField::Product};
}

// Text that cannot be read as a date gives a null date, not a refusal.
QDate expiryOf(const QString& text) { return fmt::readMaskedDate(text).value_or(QDate()); }

// The first failing check decides the answer, so their order is what the operator sees. There are
// three outcomes, a line, a refusal or monostate, besides the errors thrown.
AcceptOutcome parseReceiptEntry(const ReceiptEntry& e)
{
    if (e.productCode.trimmed().isEmpty()) return receiptRefusal("Enter Product Code and Description");
    // A figure beyond its box's limit (a scan in the wrong box) is refused
    // before any other check works on it.
    if (const auto beyond = receiptEntryBeyondLimits(e.qtyFull, e.qtyLoose, e.cost, e.selling, QStringLiteral("Qty-Loose")))
        return ReceiptRefusal{*beyond, QStringLiteral("Receiving Error"), MsgIcon::Warning, ReceiptField::Quantity};
    const auto full = numberOf(e.qtyFull);
    const auto loose = numberOf(e.qtyLoose);
    if (!full || !loose) return receiptRefusal("Enter valid quantity figures");
    // One of the two above 0 is enough, so a receipt of loose units alone passes.
    if (*full <= Money() && *loose <= Money()) return receiptRefusal("Enter valid quantity figure");
    // A price that is no number throws, unlike the quantities, which are refused with a message.
    const auto needNumber = [](const QString& t) {
        const auto n = numberOf(t);
        if (!n) throw AppError::typeMismatch();
        return *n;
    };
    const Money cost = needNumber(e.cost);
    // A cost of 0 is accepted, while the selling price and the price before VAT must be above 0.
    if (cost < Money()) return receiptRefusal("Enter Valid cost price");
    const Money selling = needNumber(e.selling);
    if (selling <= Money()) return receiptRefusal("Invalid Selling Price");
    const Money b4 = needNumber(e.priceB4Tax);
    if (b4 <= Money()) return receiptRefusal("Invalid Price before VAT");
    if (!wholeNumberOf(e.supplierCode)) return receiptRefusal("Invalid supplier code", ReceiptField::Supplier);
    if (e.invoiceNo.isEmpty()) return receiptRefusal("Enter Invoice number");
    const auto taxPercent = numberOf(e.taxPercent);
    if (!taxPercent) return receiptRefusal("Invalid VAT code", ReceiptField::VatCode);
    // Neither a line nor a message: the caller has to handle this third outcome.
    if (e.description.isEmpty()) return std::monostate{};

    const auto code = wholeNumberOf(e.productCode);
    const auto pack = numberOf(e.packSize);
    if (!code || !pack) throw AppError::typeMismatch();
    ReceiptLine l;
    l.productCode = *code;
    l.description = e.description;
    l.packSize = *pack;
    l.cost = cost;
    l.selling = selling;
    l.priceB4Tax = b4;
    // A VAT code that is no whole number is stored as 0; the percent checked above is what the
    // line's VAT is worked out from.
    l.taxCode = wholeNumberOf(e.taxCode).value_or(0);
    l.taxPercent = *taxPercent;
    l.batchNo = e.batchNo;
    l.expiry = expiryOf(e.expiry);
    l.warehouse = e.warehouse;
    l.picked = e.picked;
    (void)l.value();  // a pack size of 0 stops here, before the line is taken
    // The line's units and value worked out, and refused in words, before
    // the line is taken.
    if (const auto beyond = receivedUnits(l, *full, *loose))
        return ReceiptRefusal{*beyond, QStringLiteral("Receiving Error"), MsgIcon::Warning, ReceiptField::Quantity};
    return l;
}

std::variant<Rate, ReceiptRefusal> checkReceiptSave(int lineCount, int tranType, const QString& rateText, TradingDay day,
                                                   const QString& invoiceNo)
{
    // Comes before the other checks and carries no text, so the save stops without a message.
    if (day == TradingDay::Unread) return ReceiptRefusal{{}, {}, MsgIcon::None, ReceiptField::None};
    if (lineCount == 0) return receiptRefusal("No products captured");
    if (tranType == 0) return receiptRefusal("Invalid Transaction Type");
    const std::variant<Rate, QString> rate = receivingRate(rateText);
    if (const auto* refused = std::get_if<QString>(&rate)) return receiptRefusal(*refused, ReceiptField::ExchangeRate);
    if (day == TradingDay::Closed) return receiptRefusal("Invalid Transaction Date. Your Date is outside the trading day(s) range");
    if (invoiceNo.isEmpty()) return receiptRefusal("Enter Invoice number", ReceiptField::InvoiceNo);
    return std::get<Rate>(rate);
}

std::variant<Rate, QString> receivingRate(const QString& rateText)
{
    QString t = rateText.trimmed();
    t.remove(QLatin1Char(','));
    // Tested on the text before it is parsed, so an overlong number is refused in words.
    if (typedBeyondLimit(Figure::Rate, t)) return beyondLimitText(QStringLiteral("Exch Rate"), Figure::Rate);
    const auto rate = Rate::parse(t);
    if (!rate) return QStringLiteral("Please Enter Receiving Exchange Rate");
    if (const auto refused = receivingRateRefusal(*rate)) return *refused;
    return *rate;
}

// Takes a rate that is already a number, so the same limits can be applied without typed text; 0
// and negative rates get the words used for an empty box.
std::optional<QString> receivingRateRefusal(Rate rate)
{
    if (rate <= Rate()) return QStringLiteral("Please Enter Receiving Exchange Rate");
    if (beyondLimit(Figure::Rate, rate)) return beyondLimitText(QStringLiteral("Exch Rate"), Figure::Rate);
    return std::nullopt;
}

// A GRN box without a whole number gives 0; the number and date are passed on unchecked.
DocumentInvoice receiptInvoice(const QString& number, const QDate& date, const QString& grnNo)
{
    return {number, date, wholeNumberOf(grnNo).value_or(0)};
}

}  // namespace qm::stock
