#pragma once
// The pricing structure window's load and save: the four CONTROLS values as
// the fields show them, and their save with, on request, the markup of the
// products of shop section 2 set to the default markup, as one transaction.

#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

struct PricingStructureForm {
    QString defaultMarkup;  // txtDefaultMarkup
    QString roundOff;       // txtRoundOff
    QString exchangeRate;   // txtExchangeRate
    QString accountMarkup;  // txtAccountMarkUpPercent
    bool updateAll = false; // chkUpdateAll
};

// The fields as the window shows them when it opens; nothing (empty fields)
// without a CONTROLS row.
std::optional<PricingStructureForm> loadPricingStructureForm(DbConnection& db);

// A field's text after it is left: a number in the money pattern, other text
// as it stands.
QString reformatPricingField(const QString& text);

enum class PricingField { None, DefaultMarkup, RoundOff, ExchangeRate, AccountMarkup };
struct PricingSaveOutcome {
    bool saved = false;
    PricingField focus = PricingField::None;  // the field a refusal names
};
// SavePricingStructure: the first field that is not a number warns ("Tariffs
// Error") and names itself; without a CONTROLS row "Record not found" and
// nothing is written; otherwise the values (and, ticked, the markup of the
// products of section 2) in one transaction, then "Pricing Structure updated
// successfully".
PricingSaveOutcome savePricingStructureForm(DbConnection& db, const PricingStructureForm& form);

}  // namespace qm::stock
