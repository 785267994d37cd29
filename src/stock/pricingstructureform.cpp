/*
 * Turns the stored pricing figures into box texts and box texts back into stored figures. Loading
 * only formats, while saving runs two passes over the typed texts, first for size and then for
 * being a number, and opens its transaction only after both, so a refused form never reaches the
 * database. The outcome names the box that was refused, or none when the refusal is not about a
 * box.
 */
#include "stock/pricingstructureform.h"

#include "catalogue/departments.h"
#include "core/dbconnection.h"
#include "core/figures.h"
#include "core/formats.h"
#include "core/messages.h"
#include "reference/pricingstructure.h"

namespace qm::stock {

namespace {

// The section whose products take the default markup.
constexpr int kMarkupSection = 2;

}  // namespace

std::optional<PricingStructureForm> loadPricingStructureForm(DbConnection& db)
{
    const auto v = reference::loadPricingStructure(db);
    if (!v) return std::nullopt;
    PricingStructureForm f;
    f.roundOff = fmt::money(v->roundOffFactor);
    f.defaultMarkup = fmt::plain(v->defaultMarkup);
    // The formatter takes money, so the rate first goes to four decimals, halves away from zero:
    // 1.23455 becomes 1.2346.
    f.exchangeRate = fmt::money(v->exchangeRate.convert<4>(Rounding::HalfAwayFromZero));
    f.accountMarkup = fmt::plain(v->accountMarkup);
    return f;
}

QString reformatPricingField(const QString& text)
{
    const auto m = Money::parse(text);
    // Text that does not parse comes back untouched, so the save still sees, and refuses, what was
    // typed.
    return m ? fmt::money(*m) : text;
}

PricingSaveOutcome savePricingStructureForm(DbConnection& db, const PricingStructureForm& f)
{
    const QString title = QStringLiteral("Tariffs Error");
    // The order of the rows decides which warning comes first: with letters in both the round-off
    // and the account markup, only the round-off is named.
    const struct {
        const QString& text;
        PricingField field;
        const char* warning;
    } checks[] = {{f.defaultMarkup, PricingField::DefaultMarkup, "Invalid default markup factor"},
                  {f.roundOff, PricingField::RoundOff, "Invalid roundup factor"},
                  {f.exchangeRate, PricingField::ExchangeRate, "Invalid exchange rate"},
                  {f.accountMarkup, PricingField::AccountMarkup, "Invalid account markup"}};
    // A figure beyond what its box holds (a scan in the wrong box) is
    // refused in the box's words before anything reads it.
    const struct {
        const QString& text;
        PricingField field;
        const char* words;
        Figure kind;
    } limits[] = {{f.defaultMarkup, PricingField::DefaultMarkup, "Default Markup", Figure::MarkUp},
                  {f.roundOff, PricingField::RoundOff, "Round Up Factor", Figure::Cost},
                  {f.exchangeRate, PricingField::ExchangeRate, "Exchange Rate", Figure::Rate},
                  {f.accountMarkup, PricingField::AccountMarkup, "Account Mark UP %", Figure::MarkUp}};
    // All four boxes pass this test before any is checked for being a number, so an oversized
    // account markup is reported ahead of letters in the default markup.
    for (const auto& l : limits) {
        if (typedBeyondLimit(l.kind, l.text)) {
            msgBox(beyondLimitText(QLatin1String(l.words), l.kind), title, MsgIcon::Warning);
            return {false, l.field};
        }
    }
    for (const auto& c : checks) {
        if (!Money::parse(c.text)) {
            msgBox(QLatin1String(c.warning), title, MsgIcon::Warning);
            return {false, c.field};
        }
    }
    reference::PricingStructure v;
    v.defaultMarkup = *Money::parse(f.defaultMarkup);
    v.roundOffFactor = *Money::parse(f.roundOff);
    v.exchangeRate = *Rate::parse(f.exchangeRate);
    v.accountMarkup = *Money::parse(f.accountMarkup);
    Transaction tx(db);
    // False means there was no row to update. The transaction is ended before the box opens, so it
    // does not stay open while the user reads; the outcome then names no field.
    if (!reference::savePricingStructure(db, v)) {
        tx.commit();
        msgBox(QStringLiteral("Record not found"), title, MsgIcon::Warning);
        return {};
    }
    // Done before the commit, so the products' markup and the stored default it comes from take
    // effect together.
    if (f.updateAll) catalogue::Departments::setSectionMarkup(db, kMarkupSection, v.defaultMarkup);
    tx.commit();
    msgBox(QStringLiteral("Pricing Structure updated successfully"), QStringLiteral("Tariffs"), MsgIcon::Information);
    return {true, PricingField::None};
}

}  // namespace qm::stock
