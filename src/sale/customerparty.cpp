#include "sale/customerparty.h"

#include "core/apperror.h"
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
    party.customerPhoneNo.clear();
    party.vatRegNo.clear();
    party.tinNo.clear();
    return true;
}

namespace {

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
    g().SelectedLaybyBalance.clear();
    g().SelectedLaybyActive.clear();
}

}  // namespace

LaybyChoice chooseLaybyAccount(SaleParty& party)
{
    Globals& gl = g();
    const bool picked = isNumeric(gl.SearchString);
    if (!picked || gl.SelectedLaybyActive.toLower() != QLatin1String("true")) {
        msgBox(picked ? QStringLiteral("Layby account is not activated. Call Supervisor for Assistance")
                      : QStringLiteral("No Layby account was selected for processing"),
               QStringLiteral("Layby Account Error"), MsgIcon::Warning);
        forgetLayby(party);
        return LaybyChoice::Refused;
    }
    // A balance that is no number ends the choice with the standard box.
    const std::optional<Money> read = fmt::parseMoney(gl.SelectedLaybyBalance);
    if (!read) throw AppError::typeMismatch();
    const Money balance = *read;
    if (balance == Money()) {
        msgBox(QStringLiteral("Layby account has a balance of zero.\r\nAuthorize in order to re-open it"), QStringLiteral("Layby Error"),
               MsgIcon::Warning);
        if (!askAuthoriser().authorised) return LaybyChoice::NotAuthorised;
    }
    party.laybyAccountId = gl.SearchString;
    party.debtorName = gl.SelectedSurname + QLatin1Char(' ') + gl.SelectedFirstName;
    party.debtorAddress = gl.SelectedStreet + QLatin1Char(' ') + gl.SelectedArea;
    party.toSpendCaption = QStringLiteral("Layby Bal");
    party.toSpend = fmt::money(balance);
    return LaybyChoice::Taken;
}

bool takeChosenLaybyAccount(SaleParty& party) { return chooseLaybyAccount(party) == LaybyChoice::Taken; }

}  // namespace qm::pos
