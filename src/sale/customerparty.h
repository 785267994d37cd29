#pragma once
// What the sales screen takes from the pick lists of the till's people once
// the operator presses Continue (or the sales person list closes): the
// chosen customer, lay-by account or sales person goes into the sale's
// party as its pick list handed it back.

#include "customers/customerpicklists.h"
#include "sale/salestate.h"

#include <optional>

namespace qm::pos {

// The customer chosen in the customer list: its number, client id, barcode,
// name and street and area. A customer without a loyalty barcode is refused
// loyalty ("You can no longer process Customer Loyalty without barcode.
// Please capture barcode first"): only the number is kept. False when no
// customer was chosen.
bool takeChosenCustomer(SaleParty& party, const std::optional<PickedPerson>& customer);

// The sales person chosen in the sales person list: the number, the name and
// address shown in the customer panel, the customer's phone, VAT and TIN
// numbers emptied. False when none was chosen.
bool takeChosenSalesPerson(SaleParty& party, const std::optional<PickedPerson>& salesPerson);

// The lay-by account chosen in the lay-by list, used only when it is active;
// a zero balance first asks for an authorisation ("Layby account has a
// balance of zero."). Taken: its number, name and address, and "Layby Bal"
// with the balance. Refused (no account picked, or not active): the warning
// shown and the lay-by forgotten (the account, the balance, the name and
// address and the customer numbers emptied). NotAuthorised: the supervisor
// refused to re-open a zero balance; nothing more changes. An account
// without a balance recorded is a type mismatch (AppError 13).
enum class LaybyChoice { Taken, Refused, NotAuthorised };
LaybyChoice chooseLaybyAccount(SaleParty& party, const std::optional<PickedPerson>& account);
// The same, true when the account was taken.
bool takeChosenLaybyAccount(SaleParty& party, const std::optional<PickedPerson>& account);

}  // namespace qm::pos
