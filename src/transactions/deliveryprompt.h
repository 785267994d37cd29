#pragma once
// What the delivery prompt hands back: the six program-wide selection values
// (SelectedSurname, SelectedFirstName, SelectedCellPhoneNo, SelectedStreet,
// SelectedArea, SelectedCity) and whether the operator accepted an address.
// The customer, sales person and lay-by pick lists fill the same values, so
// whoever opens the prompt for a delivery clears them first.

#include "transactions/cashondelivery.h"

namespace qm::pos {

// Empties the six values and forgets the last acceptance.
void clearSelectedDeliveryAddress();
// Accepts an address: refused (false, nothing changed) without a surname.
bool acceptDeliveryAddress(const DeliveryAddress& address);
// Whether an address has been accepted since the values were last cleared.
bool deliveryAddressAccepted();
// The six values as they stand.
DeliveryAddress selectedDeliveryAddress();

}  // namespace qm::pos
