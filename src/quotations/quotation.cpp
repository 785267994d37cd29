/*
 * Captures quotations, stores them and hands them over to a sale. The entry boxes in m_entry are
 * filled by a product look-up, checked for price and quantity, and turned by accept() into a line
 * of the model, with m_sum kept equal to the total of the lines. save() writes the lines and
 * header in one transaction, and LoadQuotation() feeds stored lines back through accept(). The
 * later functions read a stored quotation, choose a stock row for its lines and put them on the
 * sales screen; the rest prepares the report and the list of unsold quotations.
 */
#include "quotations/quotation.h"

#include "catalogue/lookups.h"
#include "core/figures.h"
#include "core/apperror.h"
#include "core/barcodes.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/pickedrecord.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/textcheck.h"
#include "core/workstation.h"
#include "sale/itemdetail.h"
#include "sale/itementry.h"
#include "sale/quantityrule.h"
#include "sale/saleline.h"
#include "sale/salesscreen.h"

#include <QFile>
#include <QSqlRecord>

#include <variant>

namespace qm::pos {

namespace {

const QString kCaptureError = QStringLiteral("Print Quotation Error");

// A box's number: blanks around it and digit grouping allowed.
template <class D>
std::optional<D> boxNumber(const QString& text)
{
    // Text that is no number gives an empty optional, and so does one the parse refuses; callers
    // choose between an error and a default of 0.
    if (!isNumericEntry(text)) return std::nullopt;
    return D::parse(text.trimmed());
}

// price x (quantity / pack size) of the entry boxes, to the cent; a pack
// size that is no number or 0 cannot be divided by.
Money entryTotal(Money price, Quantity qty, const QString& packText)
{
    const auto pack = boxNumber<Quantity>(packText);
    if (!pack) throw AppError::typeMismatch();
    // A throwaway line with no code, name or cost, so the boxes and the captured lines share one
    // formula: 12.00 for a pack of 30 and a quantity of 15 gives 6.00.
    return QuotationLine{0, QString(), *pack, qty, price, Money()}.total();
}

// The number of a stored quotation in txtQuoteId, when it holds one.
std::optional<qint32> storedNumber(const QString& text)
{
    if (!isNumericEntry(text)) return std::nullopt;
    return productCodeOf(text);
}

}  // namespace

// Works through SaleLine's own total, so that a quotation and the sale made from it come to the
// same amount for the same price, quantity and pack size.
Money QuotationLine::total() const
{
    SaleLine l;
    l.price = price;
    l.quantity = quantity;
    l.packSize = packSize;
    return l.shownTotal();
}

// --- the grid ---------------------------------------------------------------

QVariant QuotationLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size()) return {};
    const QuotationLine& l = m_lines.at(index.row());
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == 4 || index.column() == 5) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() < 4) return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case 0: return QString::number(l.productCode);
    case 1: return l.description;
    case 2: return fmt::plain(l.packSize);
    case 3: return fmt::plain(l.quantity);
    case 4: return fmt::money(l.price);
    // Worked out on every request, not stored, so it cannot drift from the line's price and
    // quantity.
    case 5: return fmt::money(l.total());
    case 6: return fmt::plain(l.cost);
    }
    return {};
}

void QuotationLinesModel::append(const QuotationLine& line)
{
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
}

void QuotationLinesModel::removeAt(int row)
{
    // Checked first, as beginRemoveRows() needs a row that exists.
    if (row < 0 || row >= m_lines.size()) return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
}

void QuotationLinesModel::clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

// --- capture ----------------------------------------------------------------

QuotationCapture::QuotationCapture() = default;

// Starts a capture with no lines and no price authoriser, and reads the two setup switches once
// for its whole length. The header, the entry boxes and the quotation number are left as they are;
// resetting those is left to clear().
void QuotationCapture::open(DbConnection& db, int openingAuthoriser)
{
    m_model.clear();
    m_sum = Money();
    m_openingAuthoriser = openingAuthoriser;
    m_priceAuthoriser = 0;
    const QString negative = QStringLiteral("DISABLESALEINTONEGATIVE"), priceChange = QStringLiteral("ALLOWPRICECHANGEONPOS");
    const SettingsRow setup = SettingsRow::setup(db, {negative, priceChange});
    m_disableSaleIntoNegative = setup.yesNo(negative);
    m_allowPriceChange = setup.yesNo(priceChange);
}

QString QuotationCapture::sumText() const { return fmt::money(m_sum); }

ProductSearch QuotationCapture::productLeft()
{
    // Leaving the box with its text unchanged apart from case asks for no search, so tabbing
    // through does not open the list again.
    if (m_entry.product.toUpper() == m_productTextOnEntry.toUpper()) return {};
    if (branchSettings(qm::db()).searchByBarcode) {
        QString trimmed = m_entry.product;
        // The check works on a copy, so the typed text changes only when a 15-character barcode
        // gives way to the product code inside it.
        if (!IsBarcodeInput(trimmed)) {
            msgBox(QStringLiteral("Barcode not valid. Search Using Supplier's Barcode"), QStringLiteral("Search Error"), MsgIcon::Warning);
            return {};
        }
        // An in-store barcode carries the product code in characters 6 to 12.
        if (trimmed.size() == 15) m_entry.product = stickerProductCode(trimmed);
    }
    return search();
}

ProductSearch QuotationCapture::search() const
{
    const QString trimmed = m_entry.product.trimmed();
    if (trimmed.isEmpty()) return {};
    return {ProductSearch::PickList, trimmed};
}

// Fills code and pack size before the look-up, so lookUp() takes its narrower query: a pack of
// that size, of a product that has a supplier and is not discontinued.
void QuotationCapture::productChosen(DbConnection& db, qint32 productCode, Quantity packSize)
{
    m_entry.code = QString::number(productCode);
    m_entry.packSize = fmt::plain(packSize);
    lookUp(db);
}

// Finds the product for the code box and fills the other boxes from it. False means not found,
// with the message shown and the boxes reset; an empty code returns true and changes nothing. A
// null pack size, cost or selling price raises an AppError.
bool QuotationCapture::lookUp(DbConnection& db)
{
    // The rate and step are read afresh at every look-up.
    const bool useForexFactor = branchSettings(db).useForexFactor;
    Rate exchangeRate(1);
    Money roundOffFactor(1);
    if (useForexFactor) {
        const SettingsRow c = SettingsRow::controls(db, {QStringLiteral("EXCHANGERATE"), QStringLiteral("ROUNDOFFACTOR")});
        // A missing row, or a rate that is null or not above 0, leaves both figures at 1, so a
        // forex cost is then taken unchanged.
        if (c.exists() && !c.isNull(QStringLiteral("EXCHANGERATE")) && c.rate(QStringLiteral("EXCHANGERATE")) > Rate()) {
            exchangeRate = c.rate(QStringLiteral("EXCHANGERATE"));
            roundOffFactor = Money::fromVariant(c.notNull(QStringLiteral("ROUNDOFFACTOR")));
        }
    }
    const QString code = m_entry.code;
    if (code.isEmpty()) return true;

    // A product code compares as a number, a barcode whole; both bound.
    const auto number = productCodeOf(code);
    QVariantList binds;
    QString match;
    if (number) {
        match = QStringLiteral("(P.PRODUCTCODE = ? OR P.BARCODE = ?)");
        binds << *number << code;
    } else {
        match = QStringLiteral("P.BARCODE = ?");
        binds << code;
    }
    const auto pack = boxNumber<Quantity>(m_entry.packSize);
    QString sql;
    if (pack) {
        // With a pack size: a product still sold, with its supplier.
        sql = QStringLiteral("SELECT P.PRODUCTCODE, P.PRODUCTNAME, S.PACKSIZE, P.TAXCODE, P.MARKUP, S.COSTPRICE, S.COSTINFOREX, "
                             "S.SELLINGPRICE FROM PRODUCTS P INNER JOIN STOCKMAST S ON S.PRODUCTCODE = P.PRODUCTCODE "
                             "INNER JOIN SUPPLIERS U ON U.SUPPLIERCODE = P.SUPPLIERCODE WHERE %1 AND P.PRODUCTCODE >= 10 "
                             "AND P.DISCONTINUEDON IS NULL AND S.PACKSIZE = ? ORDER BY S.PACKSIZE, S.WAREHOUSEID")
                  .arg(match);
        binds << pack->toVariant();
    } else {
        // Without a pack size the smallest pack comes first, then the lowest warehouse number, so
        // packs of 10 and 30 give the 10; discontinued products are found here too.
        sql = QStringLiteral("SELECT P.PRODUCTCODE, P.PRODUCTNAME, S.PACKSIZE, P.TAXCODE, P.MARKUP, S.COSTPRICE, S.COSTINFOREX, "
                             "S.SELLINGPRICE FROM PRODUCTS P INNER JOIN STOCKMAST S ON S.PRODUCTCODE = P.PRODUCTCODE "
                             "WHERE %1 AND P.PRODUCTCODE >= 10 ORDER BY S.PACKSIZE, S.WAREHOUSEID")
                  .arg(match);
    }
    const auto row = db.firstRow(db.dialect().limit(sql, 1), binds);
    if (!row) {
        msgBox(QStringLiteral("Product not found"), QStringLiteral("Print Quotation"), MsgIcon::Warning);
        m_entry.code.clear();
        m_entry.packSize.clear();
        m_entry.cost = QStringLiteral("0");
        m_entry.price = QStringLiteral("0.00");
        m_entry.qty = QStringLiteral("1");
        m_entry.total = QStringLiteral("0.00");
        return false;
    }
    const auto notNull = [](const QVariant& v) {
        if (v.isNull()) throw AppError::invalidUseOfNull();
        return v;
    };
    m_entry.code = QString::number(row->value(0).toInt());
    // The product record is kept together with its code; accept() gives it to the line if the code
    // box still holds that code, and save() uses it to refuse a product whose code has moved.
    m_picked = {m_entry.code, pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), row->value(0))};
    m_entry.product = row->value(1).toString();
    const Quantity linePack = Quantity::fromVariant(notNull(row->value(2)));
    m_entry.packSize = fmt::plain(linePack);
    Money cost = Money::fromVariant(notNull(row->value(5)));

    const Money vat = GetTaxRate(int16_t(row->value(3).toInt()));
    PriceInputs in;
    in.useForexFactor = useForexFactor;
    in.sellingPrice = Money::fromVariant(notNull(row->value(7)));
    in.costInForex = row->value(6).isNull() ? Money() : Money::fromVariant(row->value(6));
    in.exchangeRate = exchangeRate;
    in.roundOffFactor = roundOffFactor;
    in.vat = vat;
    // Both conditions are needed: with the setting off, or no forex cost, the cost stays the
    // stored one and the markup may be null.
    const bool forexPrice = in.useForexFactor && in.costInForex > Money();
    if (forexPrice) {
        in.markup = Money::fromVariant(notNull(row->value(4)));
        // Multiplied with ten decimals and then rounded to the cent, halves to the even digit:
        // 2.50 at a rate of 13.45 is 33.625 and becomes 33.62.
        cost = in.costInForex.convert<10>().mul(exchangeRate).convert<4>().rounded(2, Rounding::HalfEven);
    }
    const DerivedPrice d = derivePrice(in);

    m_entry.cost = fmt::plain(cost);
    // The quantity starts at one full pack, so the total starts equal to the price: 12.00 x 30 /
    // 30.
    m_entry.qty = m_entry.packSize;
    m_entry.price = fmt::money(d.price);
    m_entry.total = fmt::money(entryTotal(d.price, linePack, m_entry.packSize));
    // The focus moves into the price box, which takes the price as its
    // price on entry.
    priceEntered();
    return true;
}

// Remembers the price that priceCheck() compares with and goes back to. Call it when the price box
// is entered; a text that is no number counts as 0.
void QuotationCapture::priceEntered()
{
    m_priceOnEntry = boxNumber<Money>(m_entry.price).value_or(Money());
}

// Decides whether the price in the box may stand. True also moves the remembered price to it, so
// the same price is not checked twice; false comes after a message or a refused authorisation.
bool QuotationCapture::priceCheck(DbConnection& db)
{
    const auto price = boxNumber<Money>(m_entry.price);
    if (!price) {
        msgBox(QStringLiteral("Price must be numeric"), QStringLiteral("Quotation Error"), MsgIcon::Warning);
        return false;
    }
    m_entry.price = fmt::money(*price);
    // No authorisation is asked for an unchanged price, where setup allows price changes, or where
    // the branch does not seek it.
    if (*price == m_priceOnEntry || m_allowPriceChange || !branchSettings(db).seekAuthorisation) {
        m_priceOnEntry = *price;
        return true;
    }
    const Quantity pack = boxNumber<Quantity>(m_entry.packSize).value_or(Quantity());
    if (const std::optional<int> by = authorisePriceOverride(db, productCodeOf(m_entry.code).value_or(0), pack, m_priceOnEntry, *price)) {
        // This quotation's price change names its authoriser.
        m_priceAuthoriser = *by;
        m_priceOnEntry = *price;
        return true;
    }
    // Refused, the box goes back to the price on entry: 12.00 typed over with 10.00 is 12 again.
    m_entry.price = fmt::plain(m_priceOnEntry);
    return false;
}

// Returns false just for a quantity over the unit limit. A price or quantity that is no number
// passes without a new total, because accept() refuses it later; a pack size that is no number
// raises an AppError.
bool QuotationCapture::qtyLeft()
{
    if (tooManyUnits(m_entry.qty)) {
        msgBox(tooManyUnitsText(), kCaptureError, MsgIcon::Warning);
        return false;
    }
    // With no product in the entry (a line just accepted, the boxes reset)
    // there is no line total to work out.
    if (m_entry.code.isEmpty()) return true;
    const auto price = boxNumber<Money>(m_entry.price);
    const auto qty = boxNumber<Quantity>(m_entry.qty);
    if (!price || !qty) return true;
    m_entry.total = fmt::money(entryTotal(*price, *qty, m_entry.packSize));
    return true;
}

// Turns the entry boxes into a line. Refused and LimitReached leave the lines and the sum alone;
// Added has also reset the boxes. checkPrice is false for stored lines, which come in at their
// stored price.
QuotationCapture::AcceptResult QuotationCapture::accept(DbConnection& db, bool checkPrice)
{
    const auto refuse = [](const char* text, const QString& title = kCaptureError) {
        msgBox(QString::fromUtf8(text), title, MsgIcon::Warning);
        return AcceptResult::Refused;
    };
    // A scan in the price box is no price.
    if (typedBeyondLimit(Figure::Cost, m_entry.price)) {
        msgBox(beyondLimitText(QStringLiteral("Price"), Figure::Cost), kCaptureError, MsgIcon::Warning);
        return AcceptResult::Refused;
    }
    auto price = boxNumber<Money>(m_entry.price);
    if (!price) return refuse("Price must be numeric");
    if (tooManyUnits(m_entry.qty)) {
        msgBox(tooManyUnitsText(), kCaptureError, MsgIcon::Warning);
        return AcceptResult::Refused;
    }
    const auto qty = boxNumber<Quantity>(m_entry.qty);
    if (!qty) return refuse("Qty must be numeric");
    if (m_entry.code.isEmpty()) return refuse("Invalid Product Code");
    if (m_entry.product.isEmpty()) return refuse("Invalid Product Code");
    const auto code = productCodeOf(m_entry.code);
    if (!code) return refuse("Invalid Product Code");
    // A price typed over and not yet checked meets the check now, so no
    // changed price gets into a quotation unauthorised.
    if (checkPrice) {
        if (!priceCheck(db)) return AcceptResult::Refused;
        // Read again because priceCheck() rewrites the box as a money text, and the line should
        // hold what the box shows.
        price = boxNumber<Money>(m_entry.price);
    }

    // An empty pack size or one of 0 cannot be divided by: the standard
    // error box, and no line.
    const auto pack = boxNumber<Quantity>(m_entry.packSize);
    if (!pack) throw AppError::typeMismatch();
    // A cost that is no number goes in as 0 and does not stop the line, unlike price, quantity and
    // pack size.
    QuotationLine line{*code, m_entry.product, *pack, *qty, *price, boxNumber<Money>(m_entry.cost).value_or(Money())};
    if (m_picked.first == m_entry.code) line.picked = m_picked.second;
    const Money total = line.total();
    m_entry.total = fmt::money(total);
    // Tested before the line goes in, so the model holds at most MaxLines; the total box has been
    // refreshed by then.
    if (lineCount() >= MaxLines) {
        msgBox(QStringLiteral("You have reached Max items per transaction"), QStringLiteral("Sales Error"), MsgIcon::Warning);
        return AcceptResult::LimitReached;
    }
    if (lineCount() == 0) m_sum = Money();
    // Worked out before the model changes, so that an error in the addition leaves lines and sum
    // in step.
    const Money sum = m_sum + total;
    m_model.append(line);
    m_sum = sum;
    resetEntryAfterAccept();
    return AcceptResult::Added;
}

void QuotationCapture::resetEntryAfterAccept()
{
    m_entry.code.clear();
    m_entry.packSize.clear();
    m_entry.product.clear();
    m_entry.price = QStringLiteral("0.00");
    m_entry.qty = QStringLiteral("0");
    m_entry.total = QStringLiteral("0.00");
    m_priceOnEntry = Money();
    // With the old text still held, productLeft() would take the same product typed for the next
    // line as unchanged and not search.
    m_productTextOnEntry.clear();
}

void QuotationCapture::deleteLine(int row)
{
    if (row < 0 || row >= lineCount()) return;
    // The total must be taken off while the line is still in the model.
    m_sum = m_sum - m_model.lines().at(row).total();
    m_model.removeAt(row);
}

// Checks the header and lines, then stores the quotation under a new number or, when m_quoteId
// holds one, in place of the stored one. An AppError passes to the caller with nothing committed.
QuotationCapture::SaveResult QuotationCapture::save(DbConnection& db)
{
    // Zero until the commit, so a failed save leaves no number behind for reprintNumber() to take
    // as this quotation's.
    m_quoteNo = 0;
    const auto refuse = [](const char* text) {
        msgBox(QString::fromUtf8(text), QStringLiteral("Quotation"), MsgIcon::Warning);
        return SaveResult::Refused;
    };
    if (m_header.customerName.isEmpty()) return refuse("Specify customer name");
    if (lineCount() == 0) return refuse("No products were specified for this quotation");
    const QuotationHeader& h = m_header;
    if (const QString problem = firstTextProblem(db, QStringLiteral("QUOTATIONS"),
                                                 {{QStringLiteral("CUSTOMERNAME"), QStringLiteral("Customer name"), h.customerName},
                                                  {QStringLiteral("CUSTOMERSTREET"), QStringLiteral("Street"), h.street},
                                                  {QStringLiteral("CUSTOMERAREA"), QStringLiteral("Area"), h.area},
                                                  {QStringLiteral("CUSTOMERCITY"), QStringLiteral("City"), h.city},
                                                  {QStringLiteral("CONTACTPERSON"), QStringLiteral("Contact person"), h.contact},
                                                  {QStringLiteral("PHONE"), QStringLiteral("Phone"), h.phone},
                                                  {QStringLiteral("EMAIL"), QStringLiteral("Email"), h.email}});
        !problem.isEmpty()) {
        msgBox(problem, QStringLiteral("Quotation"), MsgIcon::Warning);
        return SaveResult::Refused;
    }

    const int userId = session().user.id;
    const QDate today = Clock::today();
    const int authorisedBy = authoriser();
    // One transaction: the number, the old lines out and the new ones in,
    // all or nothing.
    Transaction tx(db);
    // Checked before a number is taken, so a refusal here uses none up.
    if (const auto moved = movedProductLine(db, lines())) {
        msgBox(*moved, QStringLiteral("Quotation"), MsgIcon::Warning);
        return SaveResult::Refused;
    }
    qint32 number = 0;
    if (const auto stored = storedNumber(m_quoteId)) {
        number = *stored;
        // The stored lines all go first, since the new set may be shorter: three lines saved over
        // five must leave three.
        db.execute(QStringLiteral("DELETE FROM QUOTATIONS WHERE QUOTATIONID = ?"), {number});
    } else {
        // Without a CONTROLS row there is no number to give: refused
        // (AppError), never quotation 0.
        number = qint32(Counters::take(db, QStringLiteral("NEXTQUOTATIONNO")));
    }
    const QString insert = QStringLiteral(
        "INSERT INTO QUOTATIONS (QUOTATIONID, QUOTLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, COSTPRICE, CUSTOMERNAME, "
        "CUSTOMERSTREET, CUSTOMERAREA, CUSTOMERCITY, CONTACTPERSON, PHONE, EMAIL, AUTHORIZEDBY, USERID, TIMETRANS) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant none{QMetaType(QMetaType::QString)};
    // Line numbers start at 1. The customer's details go on the first line and are null on the
    // rest, which is why LoadQuotation() takes the header from the first row.
    for (int i = 0; i < lineCount(); ++i) {
        const QuotationLine& l = m_model.lines().at(i);
        const bool first = i == 0;
        db.execPrepared(insert, {number, i + 1, l.productCode, l.packSize.toVariant(), l.quantity.toVariant(), l.price.toVariant(),
                                 l.cost.toVariant(), first ? QVariant(m_header.customerName) : none,
                                 first ? QVariant(m_header.street) : none, first ? QVariant(m_header.area) : none,
                                 first ? QVariant(m_header.city) : none, first ? QVariant(m_header.contact) : none,
                                 first ? QVariant(m_header.phone) : none, first ? QVariant(m_header.email) : none, authorisedBy,
                                 userId, today});
    }
    tx.commit();
    m_quoteNo = number;
    m_lastSaved = number;
    return SaveResult::Saved;
}

// Reads a stored quotation back by filling the entry boxes from its rows in turn and accepting
// them. The lines are added after any already in the model. A number with no rows changes neither
// the header nor m_quoteId.
void QuotationCapture::LoadQuotation(DbConnection& db, qint32 quoteId)
{
    m_loaded = true;
    struct Stored {
        QuotationHeader header;
        qint32 code;
        QVariant pack, qty, price, cost;
    };
    QList<Stored> rows;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT CUSTOMERNAME, CUSTOMERSTREET, CUSTOMERAREA, CUSTOMERCITY, CONTACTPERSON, PHONE, EMAIL, "
                                             "PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, COSTPRICE FROM QUOTATIONS "
                                             "WHERE QUOTATIONID = ? ORDER BY QUOTLINENO"),
                              {quoteId});
        while (q.next()) {
            // Filled by position: EMAIL, column 6, is handed over before PHONE, column 5, and the
            // order has to match the fields of QuotationHeader.
            rows.append({{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toString(), q.value(6).toString(), q.value(5).toString()},
                         q.value(7).toInt(), q.value(8), q.value(9), q.value(10), q.value(11)});
        }
    }
    // A null becomes an empty text, so accept() stops at a line without quantity or pack size
    // instead of taking it as 0.
    const auto plain = [](const QVariant& v) { return v.isNull() ? QString() : fmt::plain(Money::fromVariant(v)); };
    for (int i = 0; i < rows.size(); ++i) {
        const Stored& r = rows.at(i);
        if (i == 0) {
            m_header = r.header;
            m_quoteId = QString::number(quoteId);
        }
        m_entry.code = QString::number(r.code);
        // The product as the stored line names it now: a save after Process
        // File has given its code to another is refused.
        m_picked = {m_entry.code, pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), r.code)};
        m_entry.product = GetProductName(r.code);
        m_entry.packSize = plain(r.pack);
        m_entry.qty = plain(r.qty);
        m_entry.price = r.price.isNull() ? QString() : fmt::money(Money::fromVariant(r.price));
        m_entry.cost = plain(r.cost);
        // The stored price as it is: no price check, no override row. A
        // line Accept cannot take is told and left out; the rest still load.
        try {
            accept(db, false);
        } catch (const AppError& e) {
            showStandardError(e);
        }
    }
}

// Empties the capture for the next quotation. m_lastSaved stays, so reprintNumber() can still give
// the last one saved.
void QuotationCapture::clear()
{
    m_quoteId.clear();
    m_header = QuotationHeader{};
    m_entry.code.clear();
    m_entry.price = QStringLiteral("0.00");
    m_entry.cost = QStringLiteral("0");
    m_entry.qty = QStringLiteral("0");
    m_entry.total = QStringLiteral("0.00");
    m_entry.product.clear();
    m_model.clear();
    m_sum = Money();
    m_quoteNo = 0;
    m_priceOnEntry = Money();
    m_priceAuthoriser = 0;
}

// Fills the header from a customer account: the address line goes to the area and the account
// number to the contact, while street and phone keep what they held.
void QuotationCapture::takeAccount(const QString& nameLine, const QString& addressLine, const QString& city, const QString& accountNo,
                                   const QString& email)
{
    m_header.customerName = nameLine;
    m_header.area = addressLine;
    m_header.city = city;
    m_header.contact = accountNo;
    m_header.email = email;
}

// The number in the box comes first, then this capture's saved one, then the last saved before a
// clear(); empty when there is none.
std::optional<qint32> QuotationCapture::reprintNumber() const
{
    if (const auto n = storedNumber(m_quoteId)) return *n;
    if (m_quoteNo != 0) return m_quoteNo;
    if (m_lastSaved != 0) return m_lastSaved;
    return std::nullopt;
}

// --- the transfer into the sale -------------------------------------------

namespace {
// One stock row a quotation line may be sold from.
struct QuoteSaleCandidate {
    int lineNo;
    SaleLine line;
    Quantity stock;
    int warehouseId;
};
// The quotation's lines, each with the stock rows it may be sold from.
struct QuoteForSale {
    qint32 id = 0;
    QList<QList<QuoteSaleCandidate>> perLine;
};

// The stored quotation as the sale takes it, or why it cannot be sold (the
// refusal's message shown).
std::variant<TransferResult, QuoteForSale> readQuoteForSale(DbConnection& db, const QString& quoteIdText)
{
    const auto id = storedNumber(quoteIdText);
    if (!id) return TransferResult::NothingToTransfer;

    // A quotation is sold once.
    if (db.exists(QStringLiteral("SELECT QUOTATIONID FROM QUOTATIONS WHERE QUOTATIONID = ? AND SALESTRANSNO <> 0"), {*id})) {
        msgBox(QStringLiteral("This quotation has already been sold"), QStringLiteral("Quotation Sale Error"), MsgIcon::Warning);
        return TransferResult::AlreadySold;
    }

    QuoteForSale out;
    out.id = *id;
    QList<QList<QuoteSaleCandidate>>& perLine = out.perLine;
    {
        // The inner joins give a row for every stock row of the same product and pack size. A
        // quotation line without one drops out, and if that is true of all lines, the answer is
        // NotFound.
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT Q.QUOTLINENO, Q.PRODUCTCODE, P.PRODUCTNAME, P.TAXCODE, Q.QUANTITY, S.QUANTITY AS STKQTY, Q.COSTPRICE, "
                           "Q.SELLINGPRICE, Q.PACKSIZE, S.WAREHOUSEID, S.BATCHNO, S.BATCHEXPIRY FROM QUOTATIONS Q "
                           "INNER JOIN PRODUCTS P ON Q.PRODUCTCODE = P.PRODUCTCODE "
                           "INNER JOIN STOCKMAST S ON Q.PRODUCTCODE = S.PRODUCTCODE AND Q.PACKSIZE = S.PACKSIZE "
                           "WHERE Q.QUOTATIONID = ? ORDER BY Q.QUOTLINENO, S.WAREHOUSEID, S.BATCHNO"),
            {*id});
        while (q.next()) {
            QuoteSaleCandidate c;
            c.lineNo = q.value(0).toInt();
            SaleLine& l = c.line;
            l.productCode = q.value(1).toInt();
            l.description = q.value(2).toString();
            l.vatCode = q.value(3).isNull() ? std::nullopt : std::optional<int>(q.value(3).toInt());
            l.quantity = Quantity::fromVariant(q.value(4));
            c.stock = Quantity::fromVariant(q.value(5));
            // Cost and price come from the quotation, not from stock, so the sale charges what was
            // quoted.
            l.cost = Money::fromVariant(q.value(6));
            l.price = Money::fromVariant(q.value(7));
            l.packSize = Quantity::fromVariant(q.value(8));
            c.warehouseId = q.value(9).toInt();
            l.warehouse = c.warehouseId;
            const QString batch = q.value(10).toString();
            if (!q.value(10).isNull() && !batch.trimmed().isEmpty()) l.batchNo = batch;
            const QVariant expiry = q.value(11);
            if (!expiry.isNull()) {
                // A driver may give the expiry as a date or as a date with time; both come down to
                // the day.
                const QDate d = expiry.metaType().id() == QMetaType::QDateTime ? expiry.toDateTime().date() : expiry.toDate();
                if (d.isValid()) l.batchExpiry = d;
            }
            if (perLine.isEmpty() || perLine.last().first().lineNo != c.lineNo) perLine.append(QList<QuoteSaleCandidate>());
            perLine.last().append(c);
        }
    }
    if (perLine.isEmpty()) {
        msgBox(QStringLiteral("Quotation not found"), QStringLiteral("Quotation Sale Error"), MsgIcon::Warning);
        return TransferResult::NotFound;
    }
    return out;
}
}  // namespace

// Asks the same questions as the transfer, messages included, without touching a sales screen.
// Transferred here means that the quotation would not be refused.
TransferResult checkQuotationSale(DbConnection& db, const QString& quoteIdText)
{
    const auto read = readQuoteForSale(db, quoteIdText);
    if (const auto* refused = std::get_if<TransferResult>(&read)) return *refused;
    return TransferResult::Transferred;
}

TransferResult transferQuotationToSale(DbConnection& db, const QString& quoteIdText, bool disableSaleIntoNegative, SalesScreen& screen)
{
    // Read before the screen is cleared, so a refusal leaves the sale in progress as it is.
    auto read = readQuoteForSale(db, quoteIdText);
    if (const auto* refused = std::get_if<TransferResult>(&read)) return *refused;
    const QuoteForSale& quote = std::get<QuoteForSale>(read);
    const std::optional<qint32> id = quote.id;
    const QList<QList<QuoteSaleCandidate>>& perLine = quote.perLine;


    screen.clsScreen();
    SaleState& s = screen.state();
    s.totals.sum = Money();
    s.totals.discount = Money();
    s.totals.discountPercentText = QStringLiteral("0");
    s.totals.discountPercent = Decimal<4>();
    s.totals.netTotal = Money();
    s.quoteId = *id;

    // A workstation without a positive warehouse number counts as warehouse 1.
    const int home = g().StockLocationId.toInt() > 0 ? g().StockLocationId.toInt() : 1;
    for (const QList<QuoteSaleCandidate>& candidates : perLine) {
        // One stock line per quotation line: the workstation's warehouse
        // first (a line with stock before one without), else the first line
        // with stock, else the first.
        const QuoteSaleCandidate* pick = nullptr;
        // With home 2 and stock rows of 50 in warehouse 1, then 0 and 5 in warehouse 2, the 0 is
        // taken first and gives way to the 5. Were the 0 alone there, it would stay: the home
        // warehouse outranks stock elsewhere.
        for (const QuoteSaleCandidate& c : candidates)
            if (c.warehouseId == home && (!pick || (pick->stock <= Quantity() && c.stock > Quantity()))) pick = &c;
        if (!pick)
            for (const QuoteSaleCandidate& c : candidates)
                if (c.stock > Quantity()) {
                    pick = &c;
                    break;
                }
        if (!pick) pick = &candidates.first();

        SaleLine line = pick->line;
        // The product as the quotation names it now: the sale refuses the
        // line if Process File gives its code to another before it is saved.
        line.picked = pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), line.productCode);
        if (!s.forexRated && IsForexRatedProduct(line.productCode)) s.forexRated = true;
        // The chosen row alone must cover the quantity: 3 in stock for 5 quoted leaves the line
        // out, and the others still go in.
        if (disableSaleIntoNegative && pick->stock < line.quantity) continue;
        // The price before VAT as item entry gives it, to the cent.
        line.priceExVat = linePriceBeforeVat(line.price, GetTaxRate(int16_t(line.vatCode.value_or(0))));
        // A full sale ends the loop; the lines added so far stay.
        if (screen.addLine(line) == SalesScreen::AddResult::LimitReached) break;
        s.tenderedEnabled = true;
    }
    screen.pole().message(QStringLiteral("TOTAL: ") + fmt::money(s.totals.sum), false);
    return TransferResult::Transferred;
}

// --- printing ---------------------------------------------------------------

QuotationReport quotationReport(qint32 quoteNo, const QString& branchName)
{
    QuotationReport r;
    const QString personalised = Workstation::path(QStringLiteral("KvorReps/QuotationPersonalized.rpt"));
    const QString standard = Workstation::path(QStringLiteral("KvorReps/Quotation.rpt"));
    r.standardExists = QFile::exists(standard);
    // A personalised report wins over the standard one. The standard path is given even when its
    // file is missing, which standardExists tells the caller.
    r.templatePath = QFile::exists(personalised) ? personalised : standard;
    r.parameters.insert(QStringLiteral("quotationno"), quoteNo);
    r.parameters.insert(QStringLiteral("BRANCHNAME"), branchName);
    return r;
}

// Gives the text of the built-in report. The query works out the line total as price x quantity /
// pack size, with * 1.0 to avoid whole-number division and NULLIF so that a pack size of 0 gives
// null, not an error. The left join keeps lines whose product is no longer there.
QString standardQuotationTemplate()
{
    return QString::fromUtf8(R"(#title: Quotation
#param: quotationno integer
#param: BRANCHNAME text
#query:
SELECT Q.QUOTATIONID AS QUOTATIONID, Q.QUOTLINENO AS QUOTLINENO, Q.PRODUCTCODE AS PRODUCTCODE, P.PRODUCTNAME AS PRODUCTNAME,
       Q.PACKSIZE AS PACKSIZE, Q.QUANTITY AS QUANTITY, Q.SELLINGPRICE AS SELLINGPRICE,
       Q.SELLINGPRICE * Q.QUANTITY * 1.0 / NULLIF(Q.PACKSIZE, 0) AS LINETOTAL, Q.TIMETRANS AS TIMETRANS,
       N.CUSTOMERNAME AS CUSTOMERNAME, N.CUSTOMERSTREET AS CUSTOMERSTREET, N.CUSTOMERAREA AS CUSTOMERAREA,
       N.CUSTOMERCITY AS CUSTOMERCITY, N.CONTACTPERSON AS CONTACTPERSON, N.PHONE AS PHONE, N.EMAIL AS EMAIL,
       A.TOTALAMOUNT AS TOTALAMOUNT
FROM QUOTATIONS Q INNER JOIN VIEW_QUOTATIONNAMES N ON N.QUOTATIONID = Q.QUOTATIONID
INNER JOIN VIEW_QUOTATIONAMOUNTS A ON A.QUOTATIONID = Q.QUOTATIONID
LEFT OUTER JOIN PRODUCTS P ON P.PRODUCTCODE = Q.PRODUCTCODE
WHERE Q.QUOTATIONID = :quotationno
ORDER BY Q.QUOTLINENO
#body:
<html><body>
<h2>Quotation {{quotationno}}</h2>
<p>{{BRANCHNAME}}</p>
<p>Date: {{TIMETRANS|date}}</p>
<p>{{CUSTOMERNAME}}<br>{{CUSTOMERSTREET}}<br>{{CUSTOMERAREA}}<br>{{CUSTOMERCITY}}</p>
<p>Contact: {{CONTACTPERSON}} &nbsp; Phone: {{PHONE}} &nbsp; Email: {{EMAIL}}</p>
<table border="1" cellspacing="0" cellpadding="3">
<tr><th>Code</th><th>Description</th><th>Pack Size</th><th>Qty</th><th>Unit Price</th><th>Total</th></tr>
{{#ROWS}}<tr><td>{{PRODUCTCODE}}</td><td>{{PRODUCTNAME}}</td><td>{{PACKSIZE|plain}}</td><td>{{QUANTITY|plain}}</td><td align="right">{{SELLINGPRICE|money}}</td><td align="right">{{LINETOTAL|money}}</td></tr>
{{/ROWS}}</table>
<p align="right"><b>Total {{TOTALAMOUNT|money}}</b></p>
</body></html>
)");
}

// --- the list ---------------------------------------------------------------

QList<QuotationListRow> quotationList(DbConnection& db, const QDate& from, const QDate& to)
{
    // Lists quotations not yet sold, highest number first. Both end days count, since save()
    // stores a plain date in TIMETRANS.
    QSqlQuery q = db.exec(QStringLiteral("SELECT N.QUOTATIONID, N.TIMETRANS, N.CUSTOMERNAME, N.CUSTOMERSTREET, N.CUSTOMERAREA, N.PHONE, "
                                         "A.TOTALAMOUNT FROM VIEW_QUOTATIONNAMES N INNER JOIN VIEW_QUOTATIONAMOUNTS A ON "
                                         "N.QUOTATIONID = A.QUOTATIONID WHERE N.TIMETRANS BETWEEN ? AND ? AND N.SALESTRANSNO = 0 "
                                         "ORDER BY N.QUOTATIONID DESC"),
                          {from, to});
    QList<QuotationListRow> out;
    while (q.next()) {
        QuotationListRow r;
        r.quotationId = q.value(0).toInt();
        const QVariant day = q.value(1);
        r.day = day.metaType().id() == QMetaType::QDateTime ? day.toDateTime().date() : day.toDate();
        r.customerName = q.value(2).toString();
        r.street = q.value(3).toString();
        r.area = q.value(4).toString();
        r.phone = q.value(5).toString();
        if (!q.value(6).isNull()) r.amount = Money::fromVariant(q.value(6));
        out.append(r);
    }
    return out;
}

}  // namespace qm::pos
