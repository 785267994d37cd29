#pragma once
// The price fields of the product window and the chain that ties them while
// the user types: price before VAT = cost x (markup + 100) / 100, selling
// price = price before VAT x (VAT rate + 100) / 100, all per pack. The steps
// work on the fields' texts, as the window shows them, and show their own
// warnings; none writes to the database.

#include "core/money.h"

#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

struct PriceFields {
    QString productCode;  // TxtProductCode
    QString productName;  // txtProduct
    QString forexCost;    // txtForexCost
    QString cost;         // txtCost
    QString markup;       // txtMarkUp
    QString vatRate;      // txtVatCode
    QString priceB4Tax;   // txtPriceB4Tax
    QString selling;      // txtSelling
};

class PriceChain {
public:
    // A field's text as a number: a decimal number, group separators allowed.
    static std::optional<Money> number(const QString& text);
    // "###,###,###,##0.00"
    static QString shown(Money m);

    // Leaving the forex cost: formats it and, with the forex factor on,
    // converts it at CONTROLS.EXCHANGERATE into the cost and runs the cost
    // step. Returns true when the cost was recomputed.
    static bool forexStep(PriceFields& f, bool useForexFactor, DbConnection& db);
    // Leaving the cost: formats it and raises the price before VAT and the
    // selling price when the price is below cost plus markup.
    static void costStep(PriceFields& f);
    // Leaving the selling price: refuses a price below cost (it becomes cost
    // plus the default markup) and derives the price before VAT from it.
    static void sellingStep(PriceFields& f, Money defaultMarkup);
};

}  // namespace qm::catalogue
