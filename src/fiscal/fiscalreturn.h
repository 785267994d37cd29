#pragma once
// A sales return on the fiscal printer, as non-fiscal text: the return slip
// the return prints, and the credit note form of the same return with its
// VAT summary and refund. The return calls these with the return it has just
// saved; nothing is registered in the fiscal memory.

#include "core/money.h"
#include "documents/tilldocument.h"

#include <QVector>
#include <optional>

namespace qm::fiscal {

// One returned line as the return's basket holds it.
struct FiscalReturnLine {
    QString productCode;
    QString description;
    Quantity packSize;
    Quantity quantity;  // returned units, positive
    Money unitPrice;    // per pack, as the basket shows it
    Money taxRate;      // percent of the line's tax code
    QString taxStatus;  // its category letters
    // What the line refunds; none: its price times its quantity.
    std::optional<Money> amount = std::nullopt;
};

struct FiscalReturn {
    qint64 transNo = 0;  // the return's own transaction number
    QString userFullName;
    int tillNo = 0;
    int authoriserId = 0;    // AuthoriserId: 0 when nobody authorised it
    QString authoriserName;  // that user's full name
    QString accountNo;       // empty for a cash or lay-by return
    documents::AccountHolder holder;
    QString discountPercentText;  // txtDiscountPercent as it stands
    Money discountInPrices;       // the sale's discount the return's prices already carry
    QVector<FiscalReturnLine> lines;
    bool isForex = false;       // the return's tender (credit note's VAT label)
    Money highestTaxRate;       // percent (credit note's VAT label)
    // Of a cash-on-delivery sale's goods, what came off the delivery, and
    // of a sale paid in loyalty points, what went back as points (no
    // money); the rest of the lines' value is paid back.
    Money offDelivery;
    Money pointsBack;
};

// frmSales.PrintFiscalRefund: the return slip, with a "TOTAL :" line of the
// returned lines' value after the item lines. The lines' prices already
// carry the sale's discount: it is shown, not taken off a second time.
void PrintFiscalRefund(const FiscalReturn& r, const documents::SlipSettings& settings);
// frmSales.PrintFiscalCreditNote.
void PrintFiscalCreditNote(const FiscalReturn& r, const documents::SlipSettings& settings);

}  // namespace qm::fiscal
