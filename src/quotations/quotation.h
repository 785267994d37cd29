#pragma once
// A customer quotation without widgets: the entry line (product search and
// look-up, price check, quantity and line total), the lines with their
// running total, saving and reopening a stored quotation, the clearing, the
// transfer of a stored quotation into the sale screen's basket, the printing
// (which template, with which parameters) and the quotation list. The window
// frmQuatation shows a QuotationCapture and calls it; frmQuotationMain shows
// the list.

#include "core/money.h"
#include "core/windowref.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

class SalesScreen;

// One accepted line, as typed values; the grid shows them.
struct QuotationLine {
    qint32 productCode = 0;
    QString description;
    Quantity packSize = 1;
    Quantity quantity = 1;  // in units
    Money price;            // per pack, VAT included
    Money cost;             // per pack
    std::optional<QString> picked{};  // the product as it was picked (core/pickedrecord.h)

    // price x quantity / pack size, to the cent as the grid shows it. A pack
    // size of 0 is a division by zero (AppError 11).
    Money total() const;
};

// The grid dgCode: seven columns (code, description, pack size, quantity,
// price, line total, cost), no heading row.
class QuotationLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 7;
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QList<QuotationLine>& lines() const { return m_lines; }
    void append(const QuotationLine& line);
    void removeAt(int row);
    void clear();

private:
    QList<QuotationLine> m_lines;
};

// The customer boxes of the quotation.
struct QuotationHeader {
    QString customerName, street, area, city, contact, email, phone;
};

// The entry line's boxes, as text.
struct QuotationEntry {
    QString product;                          // txtProduct: the description, or the text searched for
    QString code;                             // txtPCode
    QString packSize;                         // txtPackSize
    QString price = QStringLiteral("0.00");   // txtPrice
    QString qty = QStringLiteral("1");        // txtQty
    QString total = QStringLiteral("0.00");   // txtTotal
    QString cost = QStringLiteral("0.00");    // txtCost (hidden)
};

// What leaving the product box asks for.
struct ProductSearch {
    enum Action {
        None,     // unchanged text, an empty text, or a refusal already shown
        PickList, // open the product pick list with `text` as its search
    };
    Action action = None;
    QString text;
};

class QuotationCapture {
public:
    static constexpr int MaxLines = 50000;

    QuotationCapture();

    // The window's opening: an empty quotation, and the negative-stock
    // switch of SETUP (off without a row). The authoriser who let the
    // operator in stands for the quotation until a price change names one.
    void open(DbConnection& db, int openingAuthoriser);

    QuotationHeader& header() { return m_header; }
    QuotationEntry& entry() { return m_entry; }
    const QuotationEntry& entry() const { return m_entry; }
    QuotationLinesModel& model() { return m_model; }
    const QList<QuotationLine>& lines() const { return m_model.lines(); }
    int lineCount() const { return int(m_model.lines().size()); }
    Money sum() const { return m_sum; }
    QString sumText() const;
    // txtQuoteId: the stored quotation in the window, "" for a new one.
    QString quoteIdText() const { return m_quoteId; }
    // The quotation in hand for printing: set by a save, 0 after the clearing.
    qint32 quoteNo() const { return m_quoteNo; }
    bool quotationLoaded() const { return m_loaded; }
    bool disableSaleIntoNegative() const { return m_disableSaleIntoNegative; }
    // Who AUTHORIZEDBY names on the next save.
    int authoriser() const { return m_priceAuthoriser != 0 ? m_priceAuthoriser : m_openingAuthoriser; }

    // The product box: its text on entering; leaving it with a changed text
    // decides the search (barcode-only refusal, in-store barcode).
    void productEntered() { m_productTextOnEntry = m_entry.product; }
    ProductSearch productLeft();
    // Search (F5): the pick list for the trimmed product text, if any.
    ProductSearch search() const;
    // The pick list's choice: its product code and pack size, then the look-up.
    void productChosen(DbConnection& db, qint32 productCode, Quantity packSize);

    // The look-up of the code box (with the pack size when it holds one):
    // price (forex-derived and rounded up to the step, or stored), cost and
    // one pack as the quantity. False: "Product not found" was shown and the
    // entry cleared.
    bool lookUp(DbConnection& db);

    // The price box: the number on entering; leaving it checks a changed
    // price (a supervisor where price changes need one). False keeps the
    // focus there.
    void priceEntered();
    bool priceCheck(DbConnection& db);
    // Leaving the quantity box: a quantity past the till's limit (a scan) is
    // refused in its words (false: the operator stays in the box); any other
    // works out the line total.
    bool qtyLeft();

    enum class AcceptResult { Added, Refused, LimitReached };
    // Accept (F3). With checkPrice, a price changed since the price box was
    // entered meets the price check first (a refusal adds nothing).
    AcceptResult accept(DbConnection& db, bool checkPrice = true);
    // Deletes the line in grid row `row`.
    void deleteLine(int row);

    enum class SaveResult { Saved, Refused };
    // Save (F2): the checks, then one transaction: a new quotation takes
    // NEXTQUOTATIONNO, a stored one loses its old lines; the lines are
    // written. A line whose code Process File has given to another product
    // since it was picked refuses the save, nothing written. A database failure throws AppError with nothing written.
    SaveResult save(DbConnection& db);
    // LoadQuotation: the stored lines appended through Accept, at their
    // stored prices; the header and txtQuoteId from the first line. A line
    // Accept refuses is told (its box) and left out.
    void LoadQuotation(DbConnection& db, qint32 quoteId);
    // Cancel, and the end of each print: every box, the lines, the total and
    // QuoteNo. The pack-size box keeps its text.
    void clear();
    // The customer pick's hand-over from the account chooser.
    void takeAccount(const QString& nameLine, const QString& addressLine, const QString& city, const QString& accountNo,
                     const QString& email);

    // The quotation Reprint prints: the one in txtQuoteId, else the last one
    // saved; none when neither.
    std::optional<qint32> reprintNumber() const;

private:
    void resetEntryAfterAccept();

    QuotationHeader m_header;
    QuotationEntry m_entry;
    QuotationLinesModel m_model;
    Money m_sum;
    QString m_quoteId;
    qint32 m_quoteNo = 0;
    qint32 m_lastSaved = 0;
    bool m_loaded = false;
    bool m_disableSaleIntoNegative = false;
    bool m_allowPriceChange = false;  // SETUP.ALLOWPRICECHANGEONPOS: a changed price needs nobody
    Money m_priceOnEntry;
    QString m_productTextOnEntry;
    int m_openingAuthoriser = 0;
    int m_priceAuthoriser = 0;
    // The product the last look-up found, by its code, as it was picked.
    std::pair<QString, std::optional<QString>> m_picked;
};

// The transfer of a stored quotation into the sale screen: the stored lines
// (not the window's grid), one stock line per quotation line (the
// workstation's warehouse first, else the first with stock), the
// negative-stock test, the quotation link and the total on the pole display.
enum class TransferResult {
    NothingToTransfer,  // txtQuoteId is not a number
    AlreadySold,        // "This quotation has already been sold"
    NotFound,           // "Quotation not found"
    Transferred,
};
TransferResult transferQuotationToSale(DbConnection& db, const QString& quoteIdText, bool disableSaleIntoNegative,
                                       SalesScreen& screen);
// The same tests without the sale: Transferred when the quotation can go
// to the sale, else the refusal (its message shown).
TransferResult checkQuotationSale(DbConnection& db, const QString& quoteIdText);

// A stored quotation handed to the sale screen to sell: the screen takes it
// into its sale (transferQuotationToSale) and comes forward with it.
struct QuotationToSell {
    QString quoteId;
    bool disableSaleIntoNegative = false;
};
inline constexpr WindowRef<void, QuotationToSell> kSellQuotation{"frmSales"};

// How the list opens the quotation window ("Print Quotation"): on whose
// authority, with a stored quotation or none (a new one).
struct QuotationOpening {
    int authoriser = 0;
    std::optional<qint32> quoteId;
};
inline constexpr WindowRef<void, QuotationOpening> kQuotationWindow{"frmQuatation"};

// The printed quotation: the personalised template when it exists in the
// program folder, else the standard one; its parameters by name.
struct QuotationReport {
    QString templatePath;
    bool standardExists = false;  // the standard template file is there
    QMap<QString, QVariant> parameters;
};
QuotationReport quotationReport(qint32 quoteNo, const QString& branchName);
// The standard layout the program carries for a folder without the file.
QString standardQuotationTemplate();

// One row of the quotation list.
struct QuotationListRow {
    qint32 quotationId = 0;
    QDate day;
    QString customerName, street, area, phone;
    std::optional<Money> amount;  // none when the total is Null
};
// The unsold quotations of the days from..to (both included), newest number first.
QList<QuotationListRow> quotationList(DbConnection& db, const QDate& from, const QDate& to);

}  // namespace qm::pos
