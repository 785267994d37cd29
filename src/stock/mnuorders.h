#pragma once
// Manufacturing orders: a customer's order for goods the shop makes, charged
// to a debtor account. The order window captures the lines (a stock line,
// its VAT code, a quantity in units and a selling price per pack), prices a
// line from cost and markup when its stock line has no selling price, and
// saves the order as MNU_ORDERS rows under one number from
// CONTROLS.NEXTMNUORDERNO, in one transaction. An order is open while
// MNU_ORDERSCLOSED holds no row for its number; the order control list
// (VIEW_MNU_ORDERS) shows the open ones, highest number first.

#include "core/messages.h"
#include "core/money.h"
#include "core/windowref.h"
#include "stock/documentlines.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// The title of the order's refusals.
inline const QString kMnuOrderErrorTitle = QStringLiteral("Order Processing Error");

// Where a refusal puts the focus.
enum class MnuOrderField { None, Product, VatCode, Quantity, Selling };

struct MnuOrderRefusal {
    QString text;  // empty: nothing is said (and nothing done)
    QString title;
    MsgIcon icon = MsgIcon::Warning;
    MnuOrderField field = MnuOrderField::None;
    void show() const;
    bool operator==(const MnuOrderRefusal&) const = default;
};

// What the order window reads when it opens. Without a SETUP row the three
// switches are off; without a CONTROLS row the step and the rate are 1; the
// rate is 1 whenever the forex factor is off.
struct MnuOrderSettings {
    bool printOrders = false;   // SETUP.PRINTGRNS
    bool roundOffPrice = false; // SETUP.ROUNDOFFPRICE
    bool useForexFactor = false;// SETUP.USEFOREXFACTOR
    Money roundOffFactor = Money(1);  // CONTROLS.ROUNDOFFACTOR
    Rate exchangeRate = Rate(1);      // CONTROLS.EXCHANGERATE
};
MnuOrderSettings loadMnuOrderSettings(DbConnection& db);

// ---- The debtor ----------------------------------------------------------

struct MnuOrderAccount {
    int accountId = 0;
    QString accountNo;
    QString name;  // surname, a blank, first name
};
// The debtor whose account number is exactly the text (letter case aside).
std::optional<MnuOrderAccount> lookUpMnuOrderAccount(DbConnection& db, const QString& accountNo);

// ---- Product entry and pricing -------------------------------------------

// The stock line the product entry looks up: an active product (code 10 and
// above) whose code is the number typed, or whose barcode is the text, with
// an existing supplier, in the pack size when one is given.
struct MnuOrderStockLine {
    int productCode = 0;
    QString name;
    Quantity packSize;
    int taxCode = 0;
    Money markup;
    Money cost;            // COSTINFOREX with the forex factor on, else COSTPRICE
    Money priceB4Tax;
    Money sellingPrice;    // 0: priced from cost
    std::optional<QString> picked;  // the product as it was picked (core/pickedrecord.h)
};
std::optional<MnuOrderStockLine> lookUpMnuOrderStockLine(DbConnection& db, const QString& codeOrBarcode,
                                                         std::optional<Quantity> packSize, bool useForexFactor);
// A cost as its box shows it: grouped, two to four decimals ("1,234.5678",
// "10.00", "0.125").
QString mnuOrderCostText(Money cost);
// The VAT percent of a code; nothing when TAXCODES has no such code.
std::optional<Money> mnuOrderTaxPercent(DbConnection& db, int taxCode);

// Prices from cost and markup. The target price before VAT is cost ×
// (markup + 100) ÷ 100; a selling price already at or above it stays. Else
// the price before VAT is the target and the selling price that price with
// VAT, both to two decimals; with rounding on (a step above 0, the forex
// factor off) a selling price that is not a multiple of the step moves up to
// the next one and the price before VAT follows from it.
struct MnuOrderPrices {
    Money priceB4Tax;
    Money selling;
    bool operator==(const MnuOrderPrices&) const = default;
};
struct MnuOrderPricing {
    bool roundOffPrice = false;
    bool useForexFactor = false;
    Money roundOffFactor = Money(1);
};
// Nothing when the selling price stays as it is.
std::optional<MnuOrderPrices> PriceFromCost(Money cost, Money markup, Money vatPercent, Money currentSelling,
                                            const MnuOrderPricing& pricing);
// A selling price typed by the operator: above the cost, the price before
// VAT following from it; else the refusal ("Selling price must be numeric",
// "Selling price cannot be less than the cost price").
std::variant<MnuOrderPrices, MnuOrderRefusal> checkMnuOrderSelling(const QString& sellingText, Money cost, Money vatPercent);

// ---- Lines -----------------------------------------------------------------

struct MnuOrderLine {
    int accountId = 0;  // the debtor shown when the line was accepted
    int productCode = 0;
    QString description;
    Quantity quantity;  // units
    Money cost;         // per pack
    Money selling;      // per pack, VAT included
    Money priceB4Tax;   // per pack
    Quantity packSize = Quantity(1);
    int taxCode = 0;
    std::optional<QString> picked{};  // the product as it was picked
    // selling × quantity ÷ pack size, to two decimals: what the grid and the
    // order total show.
    Money sellingTotal() const;
    // cost × quantity ÷ pack size, to two decimals: the row's LINETOTAL.
    Money costTotal() const;
    // Its quantity, its prices and its totals, each within its limit.
    std::vector<FigureCheck> figures() const;
};

// What the entry fields hold when Accept is pressed.
struct MnuOrderEntry {
    QString accountId;    // txtAccountId
    QString productCode;  // txtPCode
    QString description;  // txtProduct
    QString packSize;     // txtPackSize
    QString vatCode;      // txtVATCode
    QString vatPercent;   // txtTaxPecent
    QString cost;         // TxtCost
    QString selling;      // txtSelling
    QString priceB4Tax;   // TxtPriceB4Tax
    QString units;        // txtQtyLoose
    QString fullPacks = QStringLiteral("0");  // txtQtyFull
    std::optional<QString> picked{};  // the product looked up for the code box, as it was picked
};
// Accept's checks in their order; the line or the refusal (a refusal without
// text: the description was erased, nothing happens). `linesHeld` is the
// number of lines already captured.
std::variant<MnuOrderLine, MnuOrderRefusal> parseMnuOrderEntry(const MnuOrderEntry& entry, int linesHeld);

// The lines of the order in hand, as the grid dgCode shows them: code,
// description, quantity, selling price per pack, line total, and the hidden
// pack size and code.
class MnuOrderLineModel : public QAbstractTableModel {
public:
    explicit MnuOrderLineModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_lines.count(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int count() const { return m_lines.count(); }
    const MnuOrderLine& at(int i) const { return m_lines.at(i); }
    const QList<MnuOrderLine>& lines() const { return m_lines.lines(); }
    // The sum of the lines' selling totals.
    Money total() const;
    // False, and nothing added, when the order holds 50,000 lines.
    bool append(const MnuOrderLine& line);
    // Line i goes; the ones after it move up. Out of range: nothing.
    void removeAt(int i);
    // The refusal of line i with the quantity `units`: a figure of the line
    // beyond its limit; nothing when it is within.
    std::optional<QString> quantityRefused(int i, const Quantity& units) const;
    // A new quantity for line i: false (nothing changed) when it is not above
    // 0 or equals the line's, or quantityRefused refuses it.
    bool changeQuantity(int i, const Quantity& units);
    void clear();

private:
    DocumentLines<MnuOrderLine> m_lines;
};

// ---- Save --------------------------------------------------------------

struct MnuOrderDocument {
    QString accountId;  // txtAccountId when Save is pressed
    // txtAccountNo beside it: the account as it was chosen. The save refuses
    // the order when Process File has since moved that account to another id.
    QString accountNo;
    QDateTime orderDate;  // the order date box when Save is pressed: every row's
    QList<MnuOrderLine> lines;
    bool useForexFactor = false;
    Rate exchangeRate = Rate(1);
    int userId = 0;
    QString branchNo;
    QDateTime at;  // the save's moment: its day must lie in the open trading period
};

// The save's checks in order ("Select the account to be charged for the
// job", "No products captured", the trading day), then one transaction: the
// number from NEXTMNUORDERNO and one row per line, numbered 1, 2, 3 ... A
// database failure throws AppError with nothing written and no number used.
std::variant<qint32, MnuOrderRefusal> SaveMnuOrder(DbConnection& db, const MnuOrderDocument& doc);
// The save's writing alone (no trading day): the debtor and the lines are
// still checked, and a pack size of 0 ("Invalid pack size"), a line with
// a figure beyond its limit (naming the line) and, inside the transaction, a
// line whose code Process File has given to another product since it was
// picked, or an order whose debtor Process File has moved to another id since it was
// chosen, are refused.
std::variant<qint32, MnuOrderRefusal> postMnuOrder(DbConnection& db, const MnuOrderDocument& doc);

// ---- Reprint and print -------------------------------------------------------

// Enter in the reprint prompt: the order under the number typed (of a branch
// BRANCHES holds). "Invalid order no" for text that is no whole number,
// "Transaction NOT FOUND" for a number no order has (both under "Order
// Reprints").
std::variant<qint32, MnuOrderRefusal> findMnuOrderForReprint(DbConnection& db, const QString& entry);

// The prompt frmMnuOrderNo: hands back the chosen order number (nothing when
// nothing was chosen).
inline constexpr WindowRef<qint32> kMnuOrderNo{"frmMnuOrderNo"};

// The order's printout (KvorReps/MnuOrder.rpt: the program folder's copy,
// else the one shipped) straight to the printer, for the local branch.
QStringList mnuOrderReportParameters(qint32 orderNo, const QString& branchNo);
void PrintOrder(DbConnection& db, qint32 orderNo, const QString& branchNo);
// The message shown instead when orders are not printed.
QString mnuOrderNotPrintedText();

// ---- Order control -----------------------------------------------------

// Closes the order (reason 1, the server's time) unless a closing row
// carries its number already; true when this call closed it.
bool closeMnuOrder(DbConnection& db, qint32 orderNo, int userId);
// Whether the order is open: no MNU_ORDERSCLOSED row carries its number.
bool isMnuOrderOpen(DbConnection& db, qint32 orderNo);

struct MnuOrderListRow {
    qint32 orderNo = 0;
    QString customerName;
    QString tel;
    Money amount;
    QDateTime timeTrans;
    QString fullName;
};
// Up to `rows` open orders below `before` (from the highest when none),
// highest number first.
QList<MnuOrderListRow> openMnuOrders(DbConnection& db, std::optional<qint32> before, int rows);

// The order capture window, opened modally from the order control list.
inline constexpr WindowRef<void> kMnuOrders{"frmMnuOrders"};
// The order an order control window works on: the fulfilment (modal) and the
// order manufacturing window (modeless) are handed the order chosen in the list.
struct MnuOrderOpening {
    qint32 orderNo = 0;
};
inline constexpr WindowRef<void, MnuOrderOpening> kMnuOrderFullFillMent{"frmMnuOrderFullFillMent"};
inline constexpr WindowRef<void, MnuOrderOpening> kMNUOrderManufacturing{"frmMNUOrderManufacturing"};

}  // namespace qm::stock
