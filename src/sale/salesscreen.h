#pragma once
// The sale in progress, without widgets: the basket, the hidden state, the
// totals panel and the pole display, with the screen's procedures (opening,
// adding a line, deleting a line, changing a quantity, discount, change,
// clearing and voiding). The sale window shows this object and calls it; the
// later subsystems' dialogs read and write it through the window.

#include "core/authorisation.h"
#include "core/windowref.h"
#include "sale/basketmodel.h"
#include "sale/discountrules.h"
#include "sale/poledisplay.h"
#include "sale/salestate.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// One row of the price preview in the first tender's currency.
struct PreviewRow {
    QString description, packSize, quantity, price, lineTotal;
    Money converted;
};

// What the price preview window is handed: the point-of-sale tenders in name
// order (the first selected), the rate used and the converted lines.
struct PricePreview {
    QStringList tenders;
    Rate rate;
    QList<PreviewRow> rows;
    Money total;
    QList<int> tenderIds;  // TRANTYPE ids, parallel to tenders
};

// Services of later subsystems that the sale calls; each is installed by its
// owner. Until then the sale does without them.
// COD IN, which the sale screen opens (the cash-on-delivery folder, above
// the sale, registers it): nothing is handed to it or back.
inline constexpr WindowRef<void> kCashOnDelivery{"frmCOD"};

struct SaleServices {
    // The tender choice of the tendering subsystem, run by the void for the
    // first tender.
    std::function<void()> selectTenderType;
    // Deletes the card-terminal and bank exchange files.
    std::function<void()> deleteEftFiles;
    // With 0: asks and resets the register of scripts in sales.
    std::function<void(int scriptNo)> resetScriptsInSale;
    // Gives up the logged-in operator's own claim on a script of one kind
    // (the shortfall, or the medical aid's part), on the given connection;
    // other claims stay. Throws AppError when the register cannot be written.
    std::function<void(DbConnection& db, int scriptNo, bool shortfall)> releaseScriptClaim;
    // The per-transaction login: true when the sale may go on.
    std::function<bool()> requestPOSLogin;
    // The reprint of the last invoice on the fiscal printer, by transaction
    // number and rate (other printers reprint the last slip text).
    std::function<void(qint64 transNo, Rate rate)> printFiscalTransactionSlip;
    // Prints the saved document as a report invoice (or receipt) and clears
    // the screen; run once by the report timer.
    std::function<void()> printCrystalInvoice;
    // Buttons served by later subsystems (the save, the return, the account
    // and customer choices), by the button's object name. A button without
    // one opens the window of that name through the registry.
    QHash<QString, std::function<void()>> actions;
    // The open quotation list reloads its range (RefreshData) after a sale that sold a quotation.
    std::function<void()> refreshQuotationList;
};
SaleServices& saleServices();

// The price preview window, handed the preview of the sale as it opens.
inline constexpr WindowRef<void, PricePreview> kPricePreview{"frmSalesPricePreview"};

class SalesScreen : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxLines = 50000;

    explicit SalesScreen(QObject* parent = nullptr);

    SaleState& state() { return m_state; }
    const SaleState& state() const { return m_state; }
    BasketModel& basket() { return m_basket; }
    PoleDisplay& pole() { return m_pole; }
    int lineCount() const { return m_basket.lineCount(); }

    // The opening: transaction types, settings switches, control values, the
    // greeting on the pole display, printer settings and the fiscal device
    // keys of Tillno.ini. A failing step shows the standard error box and
    // ends the load there; the screen opens all the same.
    void open();
    // The pole display's device from Tillno.ini (POLEDISPLAYPORT), else port 1.
    static QString configuredPolePort();

    // Adds an accepted line at the end of the basket: the first line of a sale
    // puts the totals panel back to a fresh sale; the total grows by the
    // line's exact total and is shown on the pole display.
    enum class AddResult { Added, LimitReached };
    AddResult addLine(const SaleLine& line);
    // Before the first line of a sale: whether the sale could be saved
    // today, that is whether today lies in an open trading day. When it does
    // not (no start of day yet, or the Z reading done), the cashier is told
    // now with the save's own words, not after the whole basket is rung up.
    bool tradingDayReadyForFirstLine();
    // What the status line says while no trading day is open.
    static inline const QString kTradingDayClosed =
        QStringLiteral("The trading day is closed: a supervisor opens it with Start Of Day");
    void setStatusLine(const QString& text);
    // The status line follows the trading day as a start of day opens it
    // (the word goes) or a Z reading closes it (the word shows), run after
    // every settings save made on this workstation.
    void followTradingDay();

    enum class DeleteResult { Deleted, DetailedScriptRefused, NoLine };
    DeleteResult deleteLine(int row);

    enum class QuantityCheck { Allowed, ReturnLoaded, ScriptLine, NoLine };
    // Whether the quantity of a line may be changed (and the message when not).
    QuantityCheck checkQuantityChange(int row);
    // Reprices the line when the quantity differs and is above 0.
    bool changeQuantity(int row, Quantity quantity);

    // The discount key's authorisation: the operator's own when the branch
    // asks for none; otherwise the authorisation dialog, and with
    // AuthoriseElsewhere the authoriser may not be the operator.
    std::optional<Authorisation> authoriseDiscount();
    // The discount key's verdict, applied.
    void setDiscount(const DiscountVerdict& verdict);
    // The net total worked out again and what is paid now on the pole: the
    // net total of a cash sale ("PAY:"), the amount paid to the account or
    // lay-by (To Acc, "PAY:"; on a payment without lines also the panel's
    // total), what a sale comes to when nothing is paid now ("TOTAL:": put
    // on the account with nothing paid, sent out cash on delivery); 0.00 on
    // an empty screen that takes no payment, whatever total it still shows.
    void applyDiscountTotals();
    // On a payment into the chosen account or lay-by (no lines): the panel
    // and the pole show what it pays as soon as its amount is typed or the
    // tender is to be chosen (applyDiscountTotals); nothing otherwise.
    void showPaymentDue();
    void showChange();
    Money tendersBaseTotal() const;
    bool isForexTender() const;

    void clsScreen();
    void resetTotalsPanel();
    void voidSale();
    void clearCurrentScriptSales();

    PricePreview pricePreview() const;
    // The same; a failure shows the standard box (two blanks) and gives none.
    std::optional<PricePreview> pricePreviewOrBox() const;

    // The per-transaction login (the installed one, else the POS login
    // window when the branch asks for a login before each sale): true when
    // the sale may go on (no login asked for, or the operator logged in).
    bool requestPOSLogin();
    // The cash-on-delivery key: true when the window was shown.
    bool codKey();
    // The reprint key: false when the login was refused (the focus stays).
    bool reprintKey();
    // The newest transaction number of the logged-in operator, if any.
    std::optional<qint64> lastTransNoOfOperator() const;

    // Script keys; each answers whether the scripts window is to open.
    bool shortfallKey();
    bool medAidKey();
    void resetRxKey();

    // Text of the shown amounts.
    static QString shown(Money m);

    // The amount-to-account box closed at "0.00"; the loyalty claim box
    // hidden and emptied (the amount-to-account box shows again).
    void disableAccountPayment();
    void hideLoyaltyClaim();

signals:
    // The state changed in a way the window shows.
    void changed();
    // The screen was cleared for the next sale (clsScreen, voidSale).
    void cleared();
    // The status line's text changed.
    void statusLineChanged();

private:
    // The amount paid to account now (To Acc), 0.00 when it is no number.
    Money amountPaidToAccount() const;
    // What a payment into the chosen account or lay-by pays (no lines on
    // the screen); none for anything else.
    std::optional<Money> accountPaymentAmount() const;
    // What is paid now, as the pole says it (applyDiscountTotals).
    QString poleDueText() const;
    void freshTotals();
    void basketTotalChanged();
    void selectFirstTender();

    SaleState m_state;
    BasketModel m_basket;
    PoleDisplay m_pole;
};

// Reads them now. A trading period that cannot be read shows the error box
// and counts as none.
ItemEntryReadings readItemEntryReadings(DbConnection& db);
// The sale's readings: those it keeps, or read now when it keeps none or the
// settings were saved since.
ItemEntryReadings& itemEntryReadings(DbConnection& db, SaleState& sale);

}  // namespace qm::pos
