#pragma once
// A till document as the slip writers take it: everything they print,
// already looked up and typed. The sale save builds one from the document it
// has just stored; the reprint and the tests load one from the database
// (documentloader.h). The writers are pure functions of this value.

#include "core/money.h"
#include "documents/carddetails.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace qm::documents {

enum class SaleKind { Cash, Account, Layby };

// One line of the sale: what the slip prints of it.
struct SlipLine {
    QString productCode;
    QString name;
    QString quantityText;  // the quantity in units, as the basket shows it
    Quantity quantity;     // the same as a number
    Money sellingPrice;    // per pack, base currency
    Quantity packSize;
    Money taxRate;         // percent
    QString taxStatus;     // the category letters of the tax code
};

// One row of the split-tender list.
struct TenderRow {
    QString name;
    Money amount;  // tendered in that tender
    Money change;  // given back in that tender
    Rate rate = Rate(1);  // units of the tender's money per unit of the base currency
};

// What a slip prints about the change. The tender rows decide it, each
// in its own money: change is given where a row records some (a split
// of dollars and cash adds up to no figure, and a tender worth more than
// the base currency gives change from a smaller number than the sale's).
// A cash sale is paid short only when the tenders' base-currency value is
// below what is due, as the sale screen weighs it (a delivery paid on
// arrival).
struct SlipChange {
    bool given = false;   // "Change:" and the change line
    bool paidShort = false;  // "Change :" and 0.00
    QString tender;       // the last row that gave change
    Money amount;         // what it gave, in its own money
};
SlipChange slipChangeOf(const QVector<TenderRow>& tenders, Money due, bool cashSale);

// The branch and the switches of the slips, as the workstation holds them.
struct SlipSettings {
    QString localBranchName;
    QString organisationName;
    QString branchStreet;
    QString branchArea;
    QString branchCity;
    QString branchPhone;
    QString branchEmail;
    QString vatRegNo;
    QString tinNo;
    bool printBranchName = false;
    bool printTillSlipMessage = false;
    QString tillSlipMessageTop;
    QString tillSlipMessage;
    bool getDeliveryAddress = false;
    bool isRevMax = false;
    bool isFiscalPrinter = false;
    QString revMaxSerialNo;
    bool compressedSlip = false;       // SETUP.TILLSLIPCOMPRESSED (40 columns only)
    bool printTenderedAmount = false;  // SETUP.PRINTTENDEREDAMOUNT
    bool tenderDiscount = false;       // a point-of-sale tender carries a discount cap
};

struct AccountHolder {
    QString title;
    QString firstName;
    QString surname;
    QString street;
    QString area;
    QString city;
};

struct DeliveryAddress {
    QString surname;
    QString street;
    QString area;
    QString city;
};

// The cash customer the sales screen shows (name, VAT and TIN numbers,
// address and telephone).
struct CashCustomer {
    QString name;
    QString vatRegNo;
    QString tinNo;
    QString address;
    QString phone;
};

// The fiscal device's numbers for the document, as its answer left them.
struct DeviceNumbers {
    QString deviceId;
    QString fiscalDay;
    QString invoiceNo;
    QString receiptNo;
};

struct TillDocument {
    // Header.
    qint64 transNo = 0;
    int scriptNo = 0;
    QString userFullName;
    int tillNo = 0;
    QDateTime printedAt;  // the date and time the slip carries

    // The customer.
    QString accountNo;       // debtor account, empty when none
    QString laybyAccountId;  // lay-by account, empty when none
    AccountHolder holder;
    QString corporateMember;
    DeliveryAddress delivery;

    // Lines and totals (base currency unless said otherwise).
    QVector<SlipLine> lines;
    Money sum;       // sale total before the overall discount
    Money discount;  // the overall discount amount
    std::optional<Money> discountPercent;
    Money netTotal;
    Money currentBalance;  // debtor balance before the document
    Money toSpend;         // lay-by balance before the document
    Money accAmountPaid;   // account or lay-by payment, base currency
    Money highestTaxRate;  // percent, printed on the VAT line

    // Payment (tender currency).
    QString tenderName;  // the main tender's name
    Rate rate = Rate(1); // the main tender's exchange rate
    Money tendered;
    // The change handed back, as the tender records keep it: in the currency
    // of the tender that gives it (a dollar sale's change in dollars).
    Money change;
    QVector<TenderRow> tenders;        // the split-tender list, empty for one tender

    // Card payment: printed when present.
    std::optional<CardDetails> card;
    // The fiscal device's text for the slip.
    QString revmaxText;

    // For the drawn invoice.
    CashCustomer customer;    // the cash customer, when the screen names one
    DeviceNumbers device;     // the fiscal device's numbers
    bool forexTender = false; // the main tender is a foreign-currency tender
    QString discountPercentText;  // the discount percent as the screen shows it

    SaleKind kind() const
    {
        if (!accountNo.isEmpty()) return SaleKind::Account;
        if (!laybyAccountId.isEmpty()) return SaleKind::Layby;
        return SaleKind::Cash;
    }
    // What the customer owed on the account before the document: the
    // debtor's current balance, or the lay-by's balance ("Layby Bal").
    Money balanceBefore() const { return kind() == SaleKind::Layby ? toSpend : currentBalance; }
    // The tender rows: the split-tender list, or the one tender as a row.
    QVector<TenderRow> tenderRows() const
    {
        if (!tenders.isEmpty()) return tenders;
        return {TenderRow{tenderName, tendered, change, rate}};
    }
};

}  // namespace qm::documents
