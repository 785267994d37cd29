#pragma once
// Lay-by accounts (LAYBYACCOUNTS): the account window's save. The balance is
// the sale's and the return's business; the window never writes it.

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

}  // namespace qm::pos
