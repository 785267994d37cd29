/*
 * Accepts a delivery address when its surname holds more than blanks.
 */
#include "transactions/deliveryprompt.h"

namespace qm::pos {

bool deliveryAddressAcceptable(const DeliveryAddress& a) { return !a.surname.trimmed().isEmpty(); }

}  // namespace qm::pos
