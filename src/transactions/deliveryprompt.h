#pragma once
// What the delivery prompt hands back: the six program-wide selection values
// (SelectedSurname, SelectedFirstName, SelectedCellPhoneNo, SelectedStreet,
// SelectedArea, SelectedCity) and whether the operator accepted an address.
// The customer, sales person and lay-by pick lists fill the same values, so
// whoever opens the prompt for a delivery clears them first.

#include "core/windowref.h"
#include "transactions/cashondelivery.h"

#include <QString>

#include <optional>

namespace qm::pos {

// Empties the six values and forgets the last acceptance.
void clearSelectedDeliveryAddress();
// Accepts an address: refused (false, nothing changed) without a surname.
bool acceptDeliveryAddress(const DeliveryAddress& address);
// Whether an address has been accepted since the values were last cleared.
bool deliveryAddressAccepted();
// The six values as they stand.
DeliveryAddress selectedDeliveryAddress();

// The prompt itself ("frmDeliveryAddress"), opened with the panel it shows:
// the delivery's name and address (the sale save), or the corporate member
// details of a corporate account (F5 in the account chooser at the till).
enum class DeliveryPanel { Address, CorporateMember };
// What it hands back: the address accepted on the address panel (also left
// in the six values above), or the text Enter took on the corporate member
// panel; nothing when the operator gave up.
struct DeliveryPromptAnswer {
    std::optional<DeliveryAddress> address;
    std::optional<QString> corporateMember;
};
inline constexpr WindowRef<DeliveryPromptAnswer, DeliveryPanel> kDeliveryPrompt{"frmDeliveryAddress"};

}  // namespace qm::pos
