/*
 * Copies a person picked from a list into the sale's party, with one function for each kind of
 * person. An empty pick leaves the party alone for a customer or a sales person, but for a lay-by
 * it clears the earlier account. Warnings and the authorisation prompt are raised from here, in
 * the middle of the work. The kinds share the debtor name and address, so the latest one taken is
 * the one shown.
 */
#include "sale/customerparty.h"

#include "core/apperror.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/messages.h"
#include "core/valueconv.h"

namespace qm::pos {

bool takeChosenCustomer(SaleParty& party, const std::optional<PickedPerson>& customer)
{
    if (!customer) return false;
    // Set ahead of the barcode test, so the number is kept on both paths.
    party.customerId = customer->id;
    if (customer->loyaltyBarcode.trimmed().isEmpty()) {
        msgBox(QStringLiteral("You can no longer process Customer Loyalty without barcode. Please capture barcode first"),
               QStringLiteral("Loyalty Barcode Error"), MsgIcon::Warning);
        // Overwrites whatever an earlier customer left, so that customer's loyalty cannot stay on
        // the sale. The result is still true, because a customer was chosen.
        party.loyaltyClientId = QStringLiteral("0");
        party.loyaltyBarcode.clear();
        party.debtorName.clear();
        party.debtorAddress.clear();
        return true;
    }
    party.loyaltyClientId = QString::number(customer->clientId);
    party.loyaltyBarcode = customer->loyaltyBarcode;
    party.debtorName = customer->fullName();
    party.debtorAddress = customer->shortAddress();
    return true;
}

bool takeChosenSalesPerson(SaleParty& party, const std::optional<PickedPerson>& salesPerson)
{
    if (!salesPerson) return false;
    // Converted first: a number beyond 16 bits, such as 40000, throws here before the party has
    // changed.
    party.salesRepId = toInt16(QString::number(salesPerson->id));
    party.debtorName = salesPerson->fullName();
    party.debtorAddress = salesPerson->shortAddress();
    party.customerPhoneNo.clear();
    party.vatRegNo.clear();
    party.tinNo.clear();
    return true;
}

namespace {

// Empties more than chooseLaybyAccount fills: the VAT, TIN and phone numbers may come from an
// earlier choice and go as well.
void forgetLayby(SaleParty& party)
{
    party.laybyAccountId.clear();
    party.toSpendCaption.clear();
    party.toSpend.clear();
    party.debtorName.clear();
    party.debtorAddress.clear();
    party.vatRegNo.clear();
    party.tinNo.clear();
    party.customerPhoneNo.clear();
}

}  // namespace

LaybyChoice chooseLaybyAccount(SaleParty& party, const std::optional<PickedPerson>& account)
{
    const bool picked = account.has_value();
    if (!picked || !account->laybyActive) {
        msgBox(picked ? QStringLiteral("Layby account is not activated. Call Supervisor for Assistance")
                      : QStringLiteral("No Layby account was selected for processing"),
               QStringLiteral("Layby Account Error"), MsgIcon::Warning);
        forgetLayby(party);
        return LaybyChoice::Refused;
    }
    // A balance that is no number ends the choice with the standard box.
    if (!account->laybyBalance) throw AppError::typeMismatch();
    const Money balance = *account->laybyBalance;
    // Only a balance of exactly zero asks for authorisation; a negative one goes straight on.
    if (balance == Money()) {
        msgBox(QStringLiteral("Layby account has a balance of zero.\r\nAuthorize in order to re-open it"), QStringLiteral("Layby Error"),
               MsgIcon::Warning);
        // Leaves an account taken earlier in place, unlike a refusal, which clears it.
        if (!askAuthoriser().authorised) return LaybyChoice::NotAuthorised;
    }
    // The party is filled only from here on, once every test has passed, so it is never left half
    // changed.
    party.laybyAccountId = QString::number(account->id);
    party.debtorName = account->fullName();
    party.debtorAddress = account->shortAddress();
    party.toSpendCaption = QStringLiteral("Layby Bal");
    party.toSpend = fmt::money(balance);
    return LaybyChoice::Taken;
}

bool takeChosenLaybyAccount(SaleParty& party, const std::optional<PickedPerson>& account)
{
    return chooseLaybyAccount(party, account) == LaybyChoice::Taken;
}

}  // namespace qm::pos
