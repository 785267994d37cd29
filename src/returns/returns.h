#pragma once
// Sales returns at the till (F10): the return picker without its window
// (an earlier sale's returnable lines, the quantities and prices chosen, the
// refund tender and the reason), the refund basket it leaves in the sales
// screen, and frmSales.ProcessReturn: the checks and the authorisation, then
// every write of the return in ONE database transaction (numbers, the sale
// lines marked returned, restock, return lines, the account's balance, the
// tender record, the credit-note journals and the loyalty reversal), then,
// after the commit, the fiscal device, the refund slip and the screen's reset.
//
// A sale line is taken back once: the return marks it by its document and
// line number only while it is not yet returned, and a line that another
// return took meanwhile refuses the whole return with nothing written.

#include "core/gates.h"
#include "core/money.h"
#include "core/windowref.h"
#include "documents/tilldocument.h"
#include "returns/soldlines.h"
#include "sale/saleline.h"
#include "sale/salestate.h"
#include "sale/salewindow.h"
#include "transactions/cashondelivery.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

class SalesScreen;

// ---- The return picker (frmSalesReturn) ----

// One returnable line of the sale in the picker's grid, as typed values.
struct ReturnableLine {
    int lineNo = 0;            // TRANSLINENO of the sale line
    QString productCode;
    QString productName;
    Quantity packSize;
    Quantity quantitySold;     // units
    Money soldPrice;           // SELLINGPRICE per pack: the highest return price
    Money cost;                // COSTPRICE per pack
    int scriptNo = 0;          // 0 = not a prescription line
    QString warehouse;
    Quantity returnQuantity;   // units chosen; 0 = not returned
    Money returnPrice;         // per pack; the sold price until changed
    Money amount;              // what the line refunds: its share of what was paid for it
    bool accepted = false;     // shown in red once accepted
    // The product as the sale line named it when the sale was looked up
    // (core/pickedrecord.h): the return goes back to that product or is
    // refused.
    std::optional<QString> picked;
};

// The sale's header as the look-up leaves it.
struct ReturnSaleHeader {
    QString transDate;         // dd/MM/yyyy
    QString tillOperator;
    int accountId = 0;
    QString accountNo;
    // The sale's lay-by account (LAYBYACCOUNTID of a sale on no debtor's
    // account); 0 for none. Kept also when the account is gone: the return
    // then refuses it rather than pay it out.
    int laybyAccountId = 0;
    QString debtorName;        // lblDebtor: the debtor's, the lay-by's or the cash customer's name
    QString address;           // lblAddress
    int customerId = 0;
    QString vatRegNo, tinNo, customerPhoneNo;
    QString discountText = QStringLiteral("0");  // txtDiscount: DISCOUNTFACTOR as stored
    Money discountPercent;
};

// The line editor (fmeQty) as opened on a line.
struct LineEditor {
    int row = 0;
    QString quantityText;      // txtReturnQty
    bool quantityLocked = false;  // a prescription line comes back whole
    QString priceText;         // txtReturnPrice
};

// A message of the picker: text, title and icon.
struct PickerMessage {
    QString text;
    QString title;
};

// The return picker window is handed the sales screen its refund basket goes
// to; it hands nothing back (after Return the basket is in the screen).
struct ReturnTarget {
    SalesScreen* sale = nullptr;
};
inline constexpr WindowRef<void, ReturnTarget> kSalesReturn{"frmSalesReturn"};

class ReturnPicker {
public:
    explicit ReturnPicker(DbConnection& db) : m_db(db) {}

    enum class LookUp { NotNumeric, NotFound, Loaded };
    // LoadReturnableLines: the lines of the sale numbered by the text that can
    // still be returned, its header and the refund tenders. NotFound shows the
    // not-found message and empties the number.
    LookUp lookUp(const QString& transNoText);
    // ResolveTender: the TRANTYPE id and rate of the tender chosen.
    void resolveTender();

    // The line editor: opening a line takes its amount out of the total.
    std::optional<LineEditor> editLine(int row);
    // CheckReturnQty: the quantity typed, or the reset text after a message.
    QString checkReturnQuantity(const QString& text);
    // AcceptLine: the price is checked (a refused one falls back to the sold
    // price after its message) and the line takes the quantity and price.
    void acceptLine(const QString& quantityText, const QString& priceText);
    // DropEditedLine: the line leaves the return at 0.00.
    void dropEditedLine();
    bool editorOpen() const { return m_editor.has_value(); }
    const std::optional<LineEditor>& editor() const { return m_editor; }

    enum class Build { Refused, Built };
    // BuildRefundBasket: the sale's header and the chosen lines into the sales
    // screen (its basket is empty: the return emptied it before the picker).
    Build buildRefundBasket(SalesScreen& screen);

    // What the window shows and the operator types.
    QString transNoText;
    QString reason;
    QStringList tenders;
    int tenderIndex = -1;
    bool tenderEnabled = false;
    int tenderTypeId = 0;      // txtTenderTypeId
    Rate tenderExchange = Rate(1);

    const QList<ReturnableLine>& lines() const { return m_lines; }
    const ReturnSaleHeader& header() const { return m_header; }
    // What the chosen lines refund: their prices less the sale's discount,
    // each line rounded as the return records it.
    Money total() const { return m_total; }
    Rate saleForexRate() const { return m_saleForexRate; }
    QString tenderName() const { return tenderIndex >= 0 && tenderIndex < tenders.size() ? tenders.at(tenderIndex) : QString(); }

private:
    // What the line refunds for that quantity at that price a pack (before
    // the sale's discount): its share of what was paid for the sale line.
    Money refundOf(const ReturnableLine& l, Quantity quantity, Money price) const;
    void clearHeader();
    void loadHeader(qint64 transNo);
    void fillTenders(qint64 transNo, int accountId);
    // What the chosen lines refund that goes back as money: what was not
    // paid for them in loyalty points (which go back as points), and of a
    // cash-on-delivery sale what was paid for them (the rest comes off the
    // delivery).
    Money paidBack() const;

    DbConnection& m_db;
    qint64 m_transNo = 0;  // the sale looked up last
    QList<ReturnableLine> m_lines;
    ReturnSaleHeader m_header;
    Money m_total;
    Money m_grossTotal;  // the same lines at their prices before the discount
    Rate m_saleForexRate = Rate(1);
    std::optional<LineEditor> m_editor;
    SaleBeingReturned m_sold;  // what the sale posted for each line, by TRANSLINENO, and its points
    std::optional<CodDelivery> m_delivery;  // the delivery of a cash-on-delivery sale
};

// ---- Writing the return ----

enum class ReturnKind { Cash, Account, Layby };

// Everything the return writes from, as typed values.
struct ReturnJob {
    qint64 saleTransNo = 0;      // txtReturnTransID
    ReturnKind kind = ReturnKind::Cash;
    int accountId = 0;
    QString accountNo;
    int laybyAccountId = 0;
    int customerId = 0;
    int salesRepId = 0;
    int returnType = 0;          // SaleTranType: the 'POS RETURN' type
    int refundTender = 0;        // the cash return's refund tender
    Rate refundTenderRate;       // that tender's TENDEREXCHANGE (the rows' rate)
    Rate tenderExchange = Rate(1);   // txtTenderExchange: a cash refund's rate
    Rate accountForexRate = Rate(1); // txtAccountForexRate
    int accountReturnType = 0;   // txtAccountReturnID
    int laybyReturnType = 0;     // txtLaybyAccountReturnID
    int authoriserId = 0;
    QString reason;
    bool detailedScripts = false;  // IsDetailedScriptSale
    QList<SaleLine> lines;
};

// A refusal of the return: nothing has been written.
struct ReturnRefused {
    QString text;
    QString title;
    int icon = 0;  // MsgIcon
};

// The return as written.
struct WrittenReturn {
    qint64 transNo = 0;
    qint64 returnNo = 0;
    int refundTender = 0;
    Rate refundRate = Rate(1);
    Money refundTotal;     // what the lines refund: each its share of what was paid for its sale line
    Money refundAmount;    // in the refund tender's currency
    // A cash return of a cash-on-delivery sale: what it took off the
    // delivery (in the sale's own tender, deliveryTender; no money moves).
    // refundTender, refundRate and refundAmount are then the rest, paid
    // back, or the tender of the last part when nothing is paid back.
    Money offDelivery;
    int deliveryTender = 0;
    // A cash return of a sale paid in loyalty points: what goes back as
    // points (in the sale's loyalty tender; no money moves).
    Money pointsBack;
    // What is handed back as money.
    Money paidBack() const { return refundTotal - offDelivery - pointsBack; }
    Money costTotal;       // the goods' cost as they left (their share of what the sale posted)
    Money priceSum;        // the lines' values: what they refund
    Money saleTotalTaken;  // the same share of the sale lines' totals before the sale's discount
    Money taxTotal;        // the VAT the sale posted on the money refunded
    QList<Money> lineRefunds;   // what each line refunds
    QList<Money> lineTaxRates;  // the VAT rate of each line, for the fiscal device
};

// A tender and its rate (TENDEREXCHANGE).
struct TenderAt {
    int tender = 0;
    Rate rate = Rate(1);
};

// The tender a cash return of the sale pays its money back in, with that
// tender's rate: the one chosen; of a cash-on-delivery sale, when the one
// chosen is the sale's own (where its goods come off the delivery and no
// money moves), the till's own tender. The picker shows it, the return
// records it.
TenderAt moneyBackTender(DbConnection& db, qint64 saleTransNo, TenderAt chosen);

// The money a cash return hands back (`paidBack`, in the base currency) in
// a tender at a rate other than 1: the tender's name and the amount in its
// currency, the amount its tender record keeps and the drawer pays out.
// Nothing when nothing goes back or the tender's rate is 1.
std::optional<InTender> handedBackInTender(DbConnection& db, TenderAt tender, Money paidBack);

// The sale screen's totals while a return is on it: its figure (the money
// a cash return hands back, in the base currency, or the credit of a return
// to an account or a lay-by), and beside it, where that money goes back in
// another currency, the tender's name and the amount in it, as a sale's
// change in such a tender is shown.
void showRefund(SalesScreen& screen, Money figure, const std::optional<InTender>& inTender);
// The same on the pole display: the figure, or the tender's name and the
// amount in its currency.
QString refundPoleText(Money figure, const std::optional<InTender>& inTender);

// The writing phase: one transaction (joining the caller's, if any). Throws
// ReturnRefused (a line already returned, an account or lay-by account
// that is gone, a line without a stock line, a cash-on-delivery sale put on
// an account meanwhile) or AppError; nothing is then written. An account
// without a balance row yet gets one.
WrittenReturn writeReturn(DbConnection& db, const ReturnJob& job);

// ---- The refund slip ----

struct RefundSlipLine {
    QString productCode;
    QString description;
    Quantity quantity;
    Quantity packSize;
    Money price;          // per pack
    Money taxRate;        // percent (40 columns)
    QString taxStatus;    // 40 columns
    // What the line refunds; none: its price times its quantity.
    std::optional<Money> amount = std::nullopt;
};

struct RefundSlip {
    ReturnKind kind = ReturnKind::Cash;
    documents::SlipSettings branch;
    QString accountNo;
    QString laybyAccountId;
    documents::AccountHolder holder;
    QDateTime printedAt;
    QString operatorName;
    int authoriserId = 0;  // who authorised the return
    QString authoriserName;
    int tillNo = 0;
    qint64 transNo = 0;
    QList<RefundSlipLine> lines;
    QString discountPercentText;   // txtDiscountPercent as shown
    Money discountPercent;
    Money discount;                // the discount the return prices already carry
    Money highestTaxRate;
    Money offDelivery;             // of the refund, what came off a delivery (no money)
    Money pointsBack;              // of the refund, what went back as loyalty points (no money)
};

// The slip's bytes for a 32- or 40-column receipt printer.
QByteArray refundSlip(const RefundSlip& slip, int width);

// ---- frmSales.ProcessReturn ----

// What the return asks of the window beyond what the sale's save asks
// (sale/salewindow.h): the picker, the cash customer and the refund's
// printouts, each with its default (nothing; the fiscal layer's return slip,
// the drawn credit note and the raw job of the slip file).
class ReturnWindow : public SaleWindow {
public:
    // frmSalesReturn, modal.
    virtual void pickReturn() {}
    virtual void loadCashCustomer() {}
    virtual void printFiscalRefund(const RefundSlip& slip, const SalesScreen& screen);
    virtual void printGraphicRefund(const RefundSlip& slip, const SalesScreen& screen, const WrittenReturn& written);
    virtual void printRefund();
};

enum class ReturnOutcome { NothingToReturn, Stopped, Skipped, Saved, Refused, Failed };
struct ReturnResult {
    ReturnOutcome outcome = ReturnOutcome::Stopped;
    std::optional<WrittenReturn> written;
    QByteArray slip;       // the slip written, if any
};

ReturnResult ProcessReturn(DbConnection& db, SalesScreen& screen, ReturnWindow& window);

}  // namespace qm::pos
