#pragma once
// Shared look-ups of tax rates, prices and products that the sales, pricing,
// receiving, transfer and quotation windows call. Each runs its own statement
// on the program connection, reads the first row and caches nothing. On a
// run-time error each shows the standard error box and returns its zero value
// (not its no-row answer); CalcAverageCost returns the received cost.

#include "core/money.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace qm {

// VAT percent of the code; 0 when no such code.
Money GetTaxRate(int16_t taxCode);
// GetTaxRate with each code read once, for lists that price many rows.
class TaxRates {
public:
    Money of(int16_t taxCode);

private:
    QHash<int16_t, Money> m_rates;
};
// TAXSTATUS of the code; "NV" when no such code.
QString GetTaxStatus(int16_t taxCode);
// The largest VAT percent; 0 when there are no codes.
Money GetHighestTaxRate();
// The VAT contained in an amount that includes VAT at the given percent.
Money GetVatPortion(Money amount, Money vatPercent);
// The value moved up to a multiple of the step. A step not above 0 becomes 1,
// in the caller's variable as well.
Money RoundUpToStep(Money value, Money& step);
// Cost per pack after a receipt, weighted by the units on hand and received,
// rounded to two decimals. A negative stock becomes 0, in the caller's
// variable too.
Money CalcAverageCost(Quantity& stockQty, Money stockCost, Quantity receivedQty, Money receivedCost, Quantity packSize);
// True when the product's department has ITEMSFOREXRATED equal to 1.
bool IsForexRatedProduct(int32_t productCode);
// The product's name; empty when no such product.
QString GetProductName(int32_t productCode);
// The promotion price of the product and pack size valid today (the newest
// when several are); 0 when none. Arguments are taken as the caller holds
// them (text or numbers); one that is no number is an error.
Money GetPromotionPrice(const QVariant& productCode, const QVariant& packSize);

}  // namespace qm
