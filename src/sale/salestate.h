#pragma once
// The hidden state of the sale in progress: who the sale is for, what the
// totals panel shows, the tender row and the screen's own switches. The sale
// screen and the dialogs of the later subsystems (tendering, returns, scripts,
// quotations, accounts) read and write these typed values; the screen shows
// them. The basket's lines live in BasketModel beside it.

#include "core/lookups.h"
#include "core/tenderuse.h"
#include "core/money.h"
#include "core/workstation.h"
#include "transactions/cashondelivery.h"
#include "sale/cheques.h"
#include "sale/tenderchange.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <optional>

namespace qm::pos {

struct ScannedItem;        // pos/itementry.h

// The boxes and buttons of the sale's window the cursor is sent to after a
// check of the sale; the window knows which of its widgets each one is.
enum class SaleField { None, Code, Basket, TenderChoice, Tendered, AccountNo, AccountPayment, Return, LoyaltyClaim };

// What the scan and the item-detail load read from SETUP, CONTROLS and the
// open trading period. The sale screen reads them as it opens and keeps them;
// after a save of the settings on this workstation (settingsSaveCount moved)
// the next scan reads them again. Nothing of it is read per scan.
struct ItemEntryReadings {
    std::optional<QVariantList> setup;     // the six switches; none without a row
    std::optional<QVariantList> controls;  // EXCHANGERATE, ROUNDOFFACTOR; none without a row
    std::optional<TradingDayRange> tradingPeriod;  // none while no period is open
    std::uint64_t saveCount = 0;           // settingsSaveCount() when they were read
    // Promotions count while today lies in the open trading period.
    bool promotionsToday() const { return tradingPeriod && tradingPeriod->covers(Clock::today()); }
};
struct TotalsPanel {
    Money sum;                      // txtSum: the running basket total, two decimals
    QString discountPercentText = QStringLiteral("0");  // txtDiscountPercent, as typed
    Decimal<4> discountPercent;     // the same as a number
    Money discount;                 // txtDiscount
    Money netTotal;                 // txtNetTotal
    Money change;                   // txtChange
    // Money handed back in a tender's own currency where that applies (a
    // cash sale's change in a tender at a rate other than 1, a refund paid
    // out in one): the label beside the caption names the tender and the
    // amount; the amount itself, with its tender, is what the pole display,
    // the fiscal receipt and every other reader take. A split whose change
    // goes back in the shop's own money names that tender on the label only.
    QString otherChange;                     // lblOtherChange
    std::optional<InTender> otherChangeInTender;  // txtOtherChange, typed
    void showInTender(const QString& tender, Money amount)
    {
        otherChange = inTenderLabel(tender, amount);
        otherChangeInTender = InTender{tender, amount};
    }
    void clearOtherChange()
    {
        otherChange.clear();
        otherChangeInTender.reset();
    }
    bool sumShown = true;           // lblTotal, txtSum
    QString sumCaption = QStringLiteral(" Total");  // lblTotal: " Refund" while a return is on the screen
    bool discountShown = false;     // the percent, discount and net-total rows
    bool changeShown = false;       // lblChange, txtChange
};

// One split tender chosen in the tender dialog.
struct SplitTender {
    QString tender;
    Rate rate;        // units of the tender's currency per unit of the base currency
    Money amount;     // in the tender's currency
    int tenderId = 0;  // TRANTYPE id of the tender: what the save records
    Money change{};     // change given in this tender, in its currency
    QString ref{};      // the reference captured for this tender
    Money equivalent{}; // the amount's base-currency value as the dialog showed it
};

struct SaleParty {
    int accountId = 0;              // txtAccountID: the debtor account, 0 for none
    QString accountNo;              // txtAccountNo, "" for none
    int glDebtorAccountId = 0;      // txtGLDebtorAccountID, as chosen (the save posts on debtors::debtorLedgerAccount)
    QString currentBalance;         // txtCurrentBal
    Rate accountForexRate = 1;      // txtAccountForexRate
    QString laybyAccountId;         // txtLaybyAccountId, "" for none
    int customerId = 0;             // txtCustomerID, cash customer
    QString loyaltyClientId = QStringLiteral("0");
    QString loyaltyBarcode;
    QString loyaltyPoints;
    QString loyaltyPercent;
    int salesRepId = 0;             // txtSalesRepId
    QString customerPhoneNo;        // TxtCustomerPhoneNo
    QString vatRegNo;               // txtVatRegNo
    QString tinNo;                  // txtTinNo
    QString corporateMember;        // txtCorporateMember
    QString debtorName;             // lblDebtor
    QString debtorAddress;          // lblDAddress
    QString toSpend;                // txtToSpend
    QString toSpendCaption;         // lblToSpend
    bool customerButtonEnabled = true;  // cmdCustomer

    bool hasAccountOrLayby() const { return !accountNo.isEmpty() || !laybyAccountId.isEmpty(); }
};

// The TRANTYPE numbers of the account and lay-by documents, as found when the
// screen opened (empty when none matched).
struct AccountTranTypes {
    QString accountSale, accountPayment, accountReturn;
    QString laybySale, laybyPayment, laybyReturn;
};

struct SaleState {
    TotalsPanel totals;
    SaleParty party;
    AccountTranTypes tranTypes;

    // The screen's status line (lblStatus): what the cashier should know
    // that no box keeps on screen.
    QString statusLine;

    // Entry line (txtCode, txtDesc, txtPrice, txtQty, txtTotal).
    QString code;
    QString entryDescription;
    QString entryPrice = QStringLiteral("0.00");
    QString entryQuantity = QStringLiteral("1");
    QString entryTotal = QStringLiteral("0.00");

    // Tender row.
    QStringList tenders;            // cmbTType: TENDERTYPE names
    int tenderIndex = -1;           // the chosen entry
    bool tenderListEnabled = true;
    QString tendered = QStringLiteral("0.00");   // txtTendered
    bool tenderedEnabled = false;
    QString accAmountPaid = QStringLiteral("0.00");  // txtAccAmountPaid
    bool accAmountPaidEnabled = false;
    QString loyaltyPointsClaimed;   // txtLoyaltyPointsClaimed
    bool loyaltyClaimShown = false;
    // Whose points the open claim spends: the customer and client id the
    // points were offered for (customer 0: no claim open). The save takes
    // the points from that customer only.
    int loyaltyClaimCustomerId = 0;
    QString loyaltyClaimClientId;
    QString tenderExchange;         // txtTenderExchange
    QList<SplitTender> splitTenders;  // dgTenders
    QString tenderRef;              // TenderRef
    int tenderRefTender = 0;        // the tender (TRANTYPE) the reference was typed for
    ChequeDetails cheque;           // the cheque the tender asked for, when one was captured
    int tenderTranType = 0;         // TenderTranType
    int tenderPrintCopies = 0;      // TenderPrintCopies
    Rate tenderExchangeRate = 1;    // TenderExchangeRate
    bool keepTendered = false;      // KeepTendered
    bool tenderedTyped = false;     // an amount typed into the tendered box and not checked yet (F2 checks it first)
    QList<int> tenderIds;           // TENDERTYPE ids, parallel to tenders

    // Card terminal and mobile money exchanges.
    QString eftRequest, eftResponse, eftTenderId;
    QString ecoCashRequest, ecoCashResponse, ecoCashTenderId;

    // Authorisation and flags of the sale.
    int authorizedBy = 0;           // txtAuthorizedBy
    bool authorizeTenderType = false;  // cheAuthorizeTenderType
    bool forexRated = false;        // chkForexRated
    bool priceChanged = false;      // chePriceChanged: the save refuses the sale
    bool returnOnly = false;        // cheReturnOnly
    bool manualDiscountGiven = false;  // ManualDiscountGiven
    bool isMedAidSale = false;      // IsMedAidSale

    // Quotation and return in hand.
    int quoteId = 0;                // txtQuoteId
    QString returnTransId;          // txtReturnTransID
    QString returnReason;           // txtReturnReason
    int reprintTenderId = 0;        // txtReprintTenderId

    // Fiscal device answer.
    QString revmax;                 // txtRevmax
    bool revmaxShown = false;
    QString revMaxDeviceId, fiscalDay, zimraInvoiceNo, zimraReceiptNo;

    // Pop-up frames.
    bool scriptFrameShown = false;  // fmeScript
    bool accountFrameShown = false; // fmeAcc

    // Values the opening reads from the settings.
    QString minInvPrintVal = QStringLiteral("0");   // txtMininvPrnVal
    QString accMarkUpPercent = QStringLiteral("0"); // txtAccMarkUpPercent
    QDate periodStart;              // txtPeriodStart
    bool applyTenderExchangeRates = false;
    bool applyFirstTenderRate = false;
    bool tillSlipCompressed = false;
    bool usePoleDisplay = false;
    int dispensarySectionId = 0;
    bool printTenderedAmount = false;
    bool autoFillAmountTendered = false;
    bool hasTenderDiscountCap = false;
    bool blockAccountPayments = false;
    bool autoPickMedAidAccount = false;
    double controlsMaxDiscount = 0;  // only its sign is tested
    bool scriptsAllowed = true;      // the site code keeps the Script button
    QString revMaxSerialNo;

    // The delivery address the save's prompt accepted for the sale (empty:
    // none): its cash-on-delivery record, the slips and the report invoice
    // take it. Each save starts it afresh.
    DeliveryAddress delivery;

    // The delayed report invoice.
    QString reportAccountNo;
    bool reportIsReceipt = false;
    qint64 reportTransNo = 0;       // the document it prints
    Money reportAmountTendered;     // what was tendered for it

    // The item entry's settings, rate and trading period, read as the screen
    // opens and again after the settings were saved on this workstation.
    std::shared_ptr<ItemEntryReadings> itemEntryReadings;
    // The item line the last scan found, until the item-detail load takes it.
    std::shared_ptr<ScannedItem> scannedItem;
    // The report invoice's account holder: title, first name, surname, street, area, city.
    QStringList reportHolder;
};

}  // namespace qm::pos
