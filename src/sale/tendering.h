#pragma once
// Paying for the sale at the till, without widgets: applying the chosen
// tender (rate, fiscal printer, automatic discount, cheque holder, reference,
// amount prefilled), checking the amount tendered and working out the change
// in the base and in the tender's currency, and re-rating the price preview
// in another tender.
//
// The tender is always taken by its TRANTYPE id from the tender list the
// screen loaded (SaleState::tenderIds), never looked up again by the name
// shown, so a name with wildcard characters or one shared by two types can
// not pick another tender.

#include "core/money.h"
#include "core/tenderuse.h"
#include "core/windowref.h"
#include "sale/salesscreen.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// One tender type as the till applies it.
struct TenderType {
    int id = 0;                          // TRANTYPE
    QString name;                        // TENDERTYPE
    int printCopies = 0;                 // PRINTCOPIES
    bool isForex = false;                // ISFOREX
    bool holderDetails = false;          // GETHOLDERDETAILS
    std::optional<Rate> exchange;        // TENDEREXCHANGE; none when empty
    std::optional<Decimal<4>> maxDiscount;  // MAXDISCOUNT; none when empty
    bool seekAuthorisation = false;      // SEEKAUTHORIZATION
    bool requestRef = false;             // REQUESTREF
    bool isLoyalty = false;              // ISLOYALTY

    // The rate the sale uses: the tender's own when above 0, else 1.
    Rate usableRate() const { return exchange && *exchange > Rate(0) ? *exchange : Rate(1); }
};

// The tender type of the id; none when there is no such row.
std::optional<TenderType> readTenderType(DbConnection& db, int id);

// The entry chosen in the tender list and its id; none for no entry.
struct ListedTender {
    int id = 0;
    QString name;
};
std::optional<ListedTender> chosenTender(const SaleState& s);

// An amount as the boxes hold it ("1,234.50", "-5", "12"): none when it is
// not a number; a number too large for money throws "Overflow".
std::optional<Money> amountOf(const QString& text);

// An amount in another currency at a rate, as the displays round it (half
// away from zero, two decimals).
Money atRate(Money amount, Rate rate);

// What the split-tender dialog is handed when the amount does not cover the
// sale.
struct SplitHandoff {
    int tenderId = 0;       // the tender of the amount already tendered
    Money tendered;         // that amount, in its currency
    Money salesTotal;       // what the tenders must cover, base currency
    QString eftResponse, ecoCashResponse, eftRequest, ecoCashRequest;
    QString eftTenderId, ecoCashTenderId;  // the tender each held answer was made for
    TenderUse use = TenderUse::Sale;  // what the tenders pay: a sale, or a payment into an account or a lay-by
};

// What the electronic payment dialog is handed.
struct EftHandoff {
    int tenderId = 0;       // EftTenderType
    QString tenderName;     // lblTenderName
    QString amount;         // txtSalesAmount and txtRequestAmount
    QString currencyCode;   // "840" for a foreign-currency tender, else "932"
    bool mobileMoney = false;
};
// Its answer, read from the exchange files once the dialog has closed.
struct EftAnswer {
    bool approved = false;
    QString response;
    QString request;
};

// The electronic payment dialog: the hand-off in, its approved answer out
// (none when nothing was approved).
inline constexpr WindowRef<EftAnswer, EftHandoff> kEftWindow{"frmEft"};

// What the tender reference prompt opens with: the text, wholly selected.
struct TenderRefOpening {
    QString reference;
};
// The tender reference prompt: the reference typed, nothing when cancelled.
inline constexpr WindowRef<QString, TenderRefOpening> kTenderRef{"frmSalesTenderRef"};

// The windows and companions the tendering opens. The owners install them;
// without one the tendering does the plain thing noted.
struct TenderingServices {
    // The reference prompt, started with the text given: the reference the
    // prompt stored when Enter last closed or tried to close it; none when it
    // was closed otherwise (the caller keeps its old reference). Without it
    // the prompt is opened through kTenderRef.
    std::function<std::optional<QString>(const QString& initial)> askTenderRef;
    // The cheque holder dialog: the cheque it handed back, none when it was
    // closed by its close box (the sale keeps the cheque it had). Without it
    // the dialog is opened through kChequesWindow.
    std::function<std::optional<ChequeDetails>()> captureChequeHolder;
    // Whether the tender pays electronically, and whether by mobile money.
    // Without it no tender is electronic.
    std::function<bool(int tenderId, bool& mobileMoney)> isElectronicTender;
    // Shows the electronic payment dialog and reads its answer. Without it
    // the dialog is opened through kEftWindow.
    std::function<EftAnswer(const EftHandoff&)> requestElectronicPayment;
    // Shows the split-tender dialog; its OK fills the sale's split tenders,
    // rate "1", the total tendered and the change. Without it the dialog is
    // opened through kSplitTenders (sale/splittenders.h) and its outcome
    // applied to the sale.
    std::function<void(const SplitHandoff&)> splitTenders;
};
TenderingServices& tenderingServices();

// How applying the tender ended.
enum class TenderChoice {
    Applied,          // the tender is the sale's now
    NoTender,         // nothing chosen: only the amount's selection
    SplitKept,        // rate 1 with split tenders: nothing changed
    NotFound,         // "Tender Type Not Found"; the list is back on its first entry
    ForexRefused,     // a forex-rated item and a tender in the base currency
    HolderMissing,    // the cheque holder was not captured
    Failed,           // a run-time error, shown in the standard box
};

// Applies the tender chosen in the list to the sale (the tender combo's
// leaving, the save, the return's end and the void). The windows put the
// focus back into the tender list after NotFound, ForexRefused and
// HolderMissing, and select the amount tendered after every call.
TenderChoice SelectTenderType(SalesScreen& screen);

// The focus entering the tender list: a split accepted earlier is dropped,
// and a payment into an account shows what it pays (showPaymentDue).
void TenderListEntered(SalesScreen& screen);

// How the check of the amount tendered ended.
enum class TenderedCheck {
    SplitAccepted,    // rate 1 and split tenders: nothing to check
    NotNumeric,       // "Amount tendered must be numeric"
    BeyondLimit,      // "Tendered must not be above 999,999,999.99" (core/figures.h)
    ZeroRefused,      // "Amount tendered must be above zero"
    NegativeRefused,  // the same message; the amount is put back to 0.00
    NothingTendered,  // no amount and none needed (an account sale, a payment
                      // without lines, COD OUT)
    Declined,         // the electronic payment was not approved: amount 0.00
    NoChange,         // the till's return type: rate and electronic step only
    Covered,          // the change is shown
    Short,            // the amount does not cover the sale (message shown)
    Uncovered,        // short only before rounding: nothing shown
    Failed,           // a run-time error, shown in its box
};

// Checks the amount tendered and works out the change (leaving the amount
// box, F2 after typing in it, and the save). A negative amount is refused.
// The other change of a foreign tender is in the tender's currency in every
// case: the amount tendered less the rate times what the sale or the
// account payment asks.
TenderedCheck ValidateTendered(SalesScreen& screen);

// The price preview re-rated in another tender.
struct PreviewRating {
    Rate rate;                 // TenderExchange
    QString rateText;          // txtExchangeRate
    QList<Money> converted;    // column 5, one per row
    QString totalText;         // txtTotal
};
// Re-rates every row of the preview from its base line total at the rate of
// the tender whose name is typed (the first entry of the list with that name,
// letter case aside). A name not in the list is no tender: it says "Tender
// Type Not Found" and gives none. Throws on a database error or a tender
// without a rate.
std::optional<PreviewRating> rerateTender(DbConnection& db, const PricePreview& preview, const QString& typed);

}  // namespace qm::pos
