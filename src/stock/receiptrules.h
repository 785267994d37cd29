#pragma once
// Receiving a delivery line by line: the price rules of a received line (its
// cost after VAT and discount, its prices raised to the mark-up), the typed
// line and the table of lines with the running totals the window shows, and
// the checks of Accept and of Save, each in the order the window makes them.
// Nothing here reads or writes the database.

#include "core/lookups.h"
#include "core/messages.h"
#include "core/money.h"
#include "stock/documentlines.h"
#include "stock/stockdocument.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace qm::stock {

// Roundings of the stock documents: r2 and r4 take halves to the even digit;
// f2 and f4 take them away from zero, as an amount written "0.00" or
// "0.0000" reads back.
Money r2(Money m);
Money r4(Money m);
Money f2(Money m);
Money f4(Money m);
// num ÷ den, in four-decimal units, rounded once to `decimals` (a zero
// divisor throws "Division by zero").
Money roundedQuotient(__int128 num, __int128 den, int decimals, Rounding mode);
// amount × times ÷ by, rounded once to `decimals` (a zero divisor throws
// "Division by zero").
Money rated(Money amount, Rate times, Rate by, int decimals, Rounding mode);
// The value of some units of a line priced per pack: units ÷ pack size ×
// the pack's price, rounded once.
Money packValue(Quantity units, Quantity packSize, Money perPack, int decimals, Rounding mode);
// A price per pack of one size as the price of a pack of another size (the
// same price per unit), to two decimals, halves to even.
Money repacked(Money perPack, Quantity fromPack, Quantity toPack);
// The lines of a document to the cent so that they add up to its total, the
// sum of `values` to the cent (halves away from zero): each line is its
// running sum to the cent less the lines before it, so no line is more than
// a cent from its own value rounded. Three lines of 0.8333 (a total of 2.50)
// are 0.83, 0.84 and 0.83.
QList<Money> centsAddingUpToTotal(const QList<Money>& values);
// The same a line at a time, for a list that grows (a window's lines): each
// next() is the next line's value to the cent.
class CentsToTotal {
public:
    Money next(Money value);

private:
    Money m_running, m_before;
};

class ReceiptPrices {
public:
    // The cost kept for a keyed cost per pack: a cost keyed without VAT
    // (VAT Inclusive not ticked) gets the VAT added, to two decimals; then
    // the discount, as a factor (100 - discount) / 100 to two decimals, to
    // four decimals. Halves go to the even digit.
    static Money receivedCost(Money keyed, std::optional<Money> vatPercent, bool vatInclusive, Money discountPercent);
    struct Selling {
        Money priceB4Tax;
        Money selling;
        bool operator==(const Selling&) const = default;
    };
    // The prices raised to the mark-up over the cost: the price before VAT
    // is cost × (100 + mark-up) / 100 and the selling price that with VAT,
    // moved up to the rounding step when one is given (above 0), the price
    // before VAT then taken back from it. Nothing when the current selling
    // price is already at or above the mark-up price: prices are raised,
    // never lowered.
    static std::optional<Selling> markupPrices(Money cost, Money markup, Money vatPercent, Money currentSelling,
                                               Money roundStep = Money());
    // The price before VAT of a selling price that includes VAT.
    static Money priceB4Tax(Money selling, Money vatPercent);
    // The VAT within an amount that includes it.
    static Money vatWithin(Money amount, Money vatPercent);
};

// One received line, as Accept took it.
struct ReceiptLine {
    int productCode = 0;
    QString description;
    Quantity units;  // received, in units
    Money cost;      // per pack, VAT included
    Money selling;   // per pack
    Money priceB4Tax;
    Quantity packSize;
    int taxCode = 0;
    Money taxPercent;
    QString batchNo;
    QDate expiry;  // null: none keyed
    int warehouse = 1;
    // Where the auto-save store keeps the line's copy (0: no copy).
    qint64 storedTransNo = 0;
    int storedLineNo = 0;
    // The product as the line was picked from it (core/pickedrecord.h);
    // none when the line was not picked so.
    std::optional<QString> picked;

    // units ÷ pack size × cost, as the grid shows it (two decimals).
    Money value() const;
    // The VAT within that value.
    Money vat() const;
    // Its units, its prices, its value and its VAT, each within its limit.
    std::vector<FigureCheck> figures() const;
};

// The three running totals: the lines' values with VAT, their VAT, and the
// values less VAT.
struct ReceiptTotals {
    Money total;
    Money vat;
    Money exclusive;
    void add(const ReceiptLine& line);
    void remove(const ReceiptLine& line);
};

// The lines of one note and their totals.
class ReceiptTable {
public:
    // Appends the line; false, and nothing added, when the table is full.
    // The totals are worked out with the line before it is taken: an error
    // there (thrown) takes nothing.
    bool accept(const ReceiptLine& line);
    void removeAt(int i);
    // A line's quantity changed to `units`; false, and nothing changed, when
    // it is the same or not above 0, or a figure of the line would be beyond
    // its limit (firstBeyondLimit of its figures() says which).
    bool changeUnits(int i, Quantity units);
    // Where the auto-save store keeps line i's copy.
    void setStored(int i, qint64 tempTransNo, int lineNo);
    void clear();
    int count() const { return m_lines.count(); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const ReceiptLine& at(int i) const { return m_lines.at(i); }
    const QList<ReceiptLine>& lines() const { return m_lines.lines(); }
    const ReceiptTotals& totals() const { return m_totals; }

private:
    DocumentLines<ReceiptLine> m_lines;
    ReceiptTotals m_totals;
};

// The control a refusal sends the operator back to.
enum class ReceiptField { None, Product, VatCode, ExchangeRate, Supplier, InvoiceNo, Quantity };

// A refusal with no text stops in silence: the box that stopped it has been
// shown (the trading day that could not be read).
struct ReceiptRefusal {
    QString text;
    QString title = QStringLiteral("Receiving Error");
    MsgIcon icon = MsgIcon::Warning;
    ReceiptField field = ReceiptField::None;
    void show() const;
    bool operator==(const ReceiptRefusal&) const = default;
};

// What the line fields and the header hold when Accept is pressed.
struct ReceiptEntry {
    QString productCode;  // TxtPCode
    QString description;  // txtProduct
    QString packSize;     // txtPackSize
    QString qtyFull;      // txtQtyFull
    QString qtyLoose;     // txtQtyLoose
    QString cost;         // TxtCost
    QString selling;      // txtSelling
    QString priceB4Tax;   // TxtPriceB4Tax
    QString supplierCode; // txtSuppCode
    QString invoiceNo;    // TxtInvNo, which a line needs (the note takes the header's at the save)
    QString taxPercent;   // txtTaxPecent
    QString taxCode;      // txtVATCode
    QString batchNo;      // txtBatchNo
    QString expiry;       // mskExpiryDate, "dd/MM/yyyy" or the empty mask
    int warehouse = 1;    // txtBinLocationId
    std::optional<QString> picked{};  // the product looked up for the code box, as it was picked
};

// The refusal when the table holds its most lines.
ReceiptRefusal tableFullRefusal();

// Accept's checks in order; the line, or the first refusal, or nothing at
// all for a line without a description. A cost, selling price or price
// before VAT that is no number throws "Type mismatch".
using AcceptOutcome = std::variant<std::monostate, ReceiptLine, ReceiptRefusal>;

// The refusal of the first line whose code Process File gave to another
// record since the line was picked: read inside the document's transaction.
std::optional<ReceiptRefusal> movedLineRefusal(DbConnection& db, const QList<ReceiptLine>& lines);
AcceptOutcome parseReceiptEntry(const ReceiptEntry& entry);

// The refusal of a received line's quantities, cost or selling price typed
// beyond their limits, in their boxes' words (`looseWords`: the caption of
// the loose units' box); nothing when all are within.
std::optional<QString> receiptEntryBeyondLimits(const QString& qtyFull, const QString& qtyLoose, const QString& cost, const QString& selling,
                                                const QString& looseWords);
// The line's units from the full packs and loose units typed (its pack size
// set), then its figures: the refusal of the first beyond its limit, the
// units left unset; nothing when all are within.
std::optional<QString> receivedUnits(ReceiptLine& line, Money full, Quantity loose);

// A text as a number (group separators allowed); nothing when it is none.
std::optional<Money> numberOf(const QString& text);
// A text as a whole number that fits an int; nothing when it is none.
std::optional<int> wholeNumberOf(const QString& text);
// The expiry typed, read as fmt::readMaskedDate reads it ("15/12/26" is
// 15/12/2026); a null date for the empty mask or a text that is no date.
QDate expiryOf(const QString& text);

// The receiving exchange rate a box holds ("1,234.5"): the rate, or the
// words that refuse it: one beyond an exchange rate's limit (a scan, "Exch
// Rate must not be above 100,000"), or none above 0 ("Please Enter
// Receiving Exchange Rate").
std::variant<Rate, QString> receivingRate(const QString& rateText);
// The words that refuse a receiving rate a note carries: not above 0, or
// beyond an exchange rate's limit; nothing for a rate a note may carry.
std::optional<QString> receivingRateRefusal(Rate rate);

// Save's checks before anything is written, in order: lines held, the
// receiving type known, the exchange rate a number above 0, the trading day
// open, an invoice number (`invoiceNo`, the box as it stands: one emptied
// after the lines is refused in Accept's words, back to the box). The rate,
// or the first refusal; a trading day that could not be read stops it
// first, in silence (its error box shown).
std::variant<Rate, ReceiptRefusal> checkReceiptSave(int lineCount, int tranType, const QString& rateText, TradingDay day,
                                                   const QString& invoiceNo);
// The header's invoice as the note takes it for every row (and the
// auto-save store for each line it keeps): the number and the date as the
// boxes show them, and the GRN number (0, the note's own purchase number,
// when the box holds no whole number).
DocumentInvoice receiptInvoice(const QString& number, const QDate& date, const QString& grnNo);

}  // namespace qm::stock
