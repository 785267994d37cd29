#pragma once

namespace qm::pos {

// Registers the windows of the till's people: the three pick lists, the
// customer, lay-by account and sales rep windows and the loyalty funding.
void registerCustomerWindows();

}  // namespace qm::pos
