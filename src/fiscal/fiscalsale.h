#pragma once
// The fiscal receipt of a saved sale: the card slips (merchant and customer
// copies, non-fiscal) when the sale was paid by card, then one fiscal receipt
// with the header, one registered line per sale line, the subtotal with the
// sale's discount, the payment, and the text lines below it. Everything goes
// through the fiscal printer operations (fiscallayer.h) on the printer the
// tender choice selected.
//
// A run-time error part-way (a pack size of 0, an amount that is no number)
// shows its box and ends the receipt; the open receipt is then thrown away
// and the printer disconnected, so the next sale can open one.

#include "core/money.h"
#include "documents/tilldocument.h"

#include <QString>
#include <QVector>
#include <optional>

namespace qm::fiscal {

// One saved line as the sale save leaves it.
struct FiscalSaleLine {
    QString productCode;
    QString name;
    Quantity quantity;  // units
    Money price;        // per pack, base currency
    Quantity packSize;
    Money taxRate;      // percent
    QString taxGroup;   // the fiscal tax letter of the line's tax code
};

struct FiscalSale {
    qint64 transNo = 0;
    qint64 docNo = 0;
    int scriptNo = 0;
    QString userFullName;
    int tillNo = 0;
    QVector<FiscalSaleLine> lines;

    QString accountNo;  // empty: a cash sale
    documents::AccountHolder holder;
    QString corporateMember;
    documents::DeliveryAddress delivery;

    Money sum;                    // txtSum
    Money discount;               // txtDiscount
    QString discountPercentText;  // txtDiscountPercent as it stands
    Money currentBalance;         // txtCurrentBal
    QString tenderName;           // cmbTType
    bool isForex = false;         // the tender is a foreign-currency tender
    Money tendered;               // txtTendered, in the tender's currency
    Rate tenderExchange = Rate(1);  // txtTenderExchange
    Money change;                 // txtChange
    std::optional<Money> otherChange;  // txtOtherChange: the change in the tender's currency, where it applies
    Money amountTendered;         // the amount tendered box as the sale was saved
    QVector<documents::TenderRow> tenders;  // dgTenders
    std::optional<documents::CardDetails> card;  // present when paid by card
};

// frmSales.PrintFiscalSalesINV: prints the receipt at the main tender's rate
// and returns the receipt's total (the line totals, prices × rate).
Money PrintFiscalSalesINV(const FiscalSale& sale, const documents::SlipSettings& settings, Rate rate);

}  // namespace qm::fiscal
