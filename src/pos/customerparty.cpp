/*
 * Carries the choice left in the globals by a search into the SaleParty of a sale. Each function
 * first tests SearchString and returns false, with the party untouched, when it is not numeric.
 * The layby function finishes its checks before it writes to the party, so a refusal there changes
 * nothing either.
 */
#include "pos/customerparty.h"

#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"

namespace qm::pos {

bool takeChosenCustomer(SaleParty& party)
{
    const Globals& gl = g();
    if (!isNumeric(gl.SearchString)) return false;
    party.customerId = toInt32(gl.SearchString);
    // The customer number is already taken at this point. Without a barcode the choice still
    // counts as made and the result is true, but the loyalty and debtor fields are reset so that
    // those of an earlier choice do not remain.
    if (gl.SelectedLoyaltyBarcode.trimmed().isEmpty()) {
        msgBox(QStringLiteral("You can no longer process Customer Loyalty without barcode. Please capture barcode first"),
               QStringLiteral("Loyalty Barcode Error"), MsgIcon::Warning);
        party.loyaltyClientId = QStringLiteral("0");
        party.loyaltyBarcode.clear();
        party.debtorName.clear();
        party.debtorAddress.clear();
        return true;
    }
    party.loyaltyClientId = gl.SelectedClientId;
    party.loyaltyBarcode = gl.SelectedLoyaltyBarcode;
    party.debtorName = gl.SelectedSurname + QLatin1Char(' ') + gl.SelectedFirstName;
    party.debtorAddress = gl.SelectedStreet + QLatin1Char(' ') + gl.SelectedArea;
    return true;
}

bool takeChosenSalesPerson(SaleParty& party)
{
    const Globals& gl = g();
    if (!isNumeric(gl.SearchString)) return false;
    party.salesRepId = toInt16(gl.SearchString);
    party.debtorName = gl.SelectedSurname + QLatin1Char(' ') + gl.SelectedFirstName;
    party.debtorAddress = gl.SelectedStreet + QLatin1Char(' ') + gl.SelectedArea;
    // These would otherwise still belong to the party chosen before, beside the new name and
    // address.
    party.customerPhoneNo.clear();
    party.vatRegNo.clear();
    party.tinNo.clear();
    return true;
}

bool takeChosenLaybyAccount(SaleParty& party)
{
    Globals& gl = g();
    if (!isNumeric(gl.SearchString)) {
        msgBox(QStringLiteral("No Layby account was selected for processing"), {}, MsgIcon::Warning);
        return false;
    }
    if (gl.SelectedLaybyActive.toLower() != QLatin1String("true")) {
        msgBox(QStringLiteral("Layby account is not activated. Call Supervisor for Assistance"), QStringLiteral("Layby Account Error"),
               MsgIcon::Warning);
        return false;
    }
    // A balance that cannot be read as money counts as zero and so needs authorisation too.
    const Money balance = fmt::parseMoney(gl.SelectedLaybyBalance).value_or(Money());
    if (balance == Money()) {
        msgBox(QStringLiteral("Layby account has a balance of zero.\nAuthorize in order to re-open it"), QStringLiteral("Layby Error"),
               MsgIcon::Warning);
        // Cleared first, so that an authorisation given earlier does not count; the dialog's
        // answer is read back from this flag.
        gl.Authorised = false;
        showAuthorisationDialog();
        if (!gl.Authorised) return false;
    }
    party.laybyAccountId = gl.SearchString;
    party.toSpendCaption = QStringLiteral("Layby Bal");
    party.toSpend = fmt::money(balance);
    return true;
}

}  // namespace qm::pos
