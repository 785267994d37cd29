#pragma once
// The delivery prompt: the delivery's name and address, or a corporate
// member's details, handed back typed.

#include "core/windowref.h"
#include "transactions/cashondelivery.h"

#include <QString>

#include <optional>

namespace qm::pos {

// Whether the prompt may accept the address: not without a surname.
bool deliveryAddressAcceptable(const DeliveryAddress& address);

// The prompt itself ("frmDeliveryAddress"), opened with the panel it shows:
// the delivery's name and address (the sale save), or the corporate member
// details of a corporate account (F5 in the account chooser at the till).
enum class DeliveryPanel { Address, CorporateMember };
// What it hands back: the address accepted on the address panel, or the text
// Enter took on the corporate member panel; nothing when the operator gave
// up.
struct DeliveryPromptAnswer {
    std::optional<DeliveryAddress> address;
    std::optional<QString> corporateMember;
};
inline constexpr WindowRef<DeliveryPromptAnswer, DeliveryPanel> kDeliveryPrompt{"frmDeliveryAddress"};

}  // namespace qm::pos
