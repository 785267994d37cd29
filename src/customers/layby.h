#pragma once
// Lay-by accounts (LAYBYACCOUNTS): the account window's save, and the one
// writer of an account's balance, which the sale, the lay-by payment and the
// return call (the window never writes it).

#include "customers/customers.h"

namespace qm::pos {

struct LaybyForm {
    QString idText;  // txtLayByAccountID
    QString surname, firstName, street, area, city, cellPhone, email;
    bool active = false;  // cheActive
};

// The checks in their order (each refusal shows its warning), then an update
// of the account in hand or a new account (balance 0), and "Customer saved
// successfully".
RecordSave saveLaybyAccount(DbConnection& db, const LaybyForm& form);

// Adds `amount` to the account's balance (negative to take it off) by a
// relative update inside the caller's transaction, which holds the account's
// row until it ends: a document calls it at the account balances' step of
// the lock order (core/documentwrite.h). False when there is no such account.
bool changeLaybyBalance(DbConnection& db, int laybyAccountId, Money amount);

}  // namespace qm::pos
