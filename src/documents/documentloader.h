#pragma once
// Loading what the slip writers need: the workstation's slip settings, and a
// saved document read back from its TRANSACTIONS and TRANSACTIONTOTALS rows.

#include "documents/tilldocument.h"

#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::documents {

// The branch, login and switch values from the program-wide values, the two
// slip switches of SETUP (TILLSLIPCOMPRESSED, PRINTTENDEREDAMOUNT), the
// tender-discount flag (a TRANTYPE of module 'POS' with a MAXDISCOUNT other
// than 0) and REVMAXSERIALNO from Tillno.ini (upper-cased, at most 200
// characters; empty when absent).
SlipSettings loadSlipSettings(DbConnection& db);
// Whether a point-of-sale tender allows a discount: a TRANTYPE of module
// 'POS' with a MAXDISCOUNT other than 0.
bool posTenderDiscount(DbConnection& db);
// The part of those that needs no query of its own: the program-wide values,
// the branch's kept settings and REVMAXSERIALNO (the two SETUP switches and
// the tender-discount flag stay off).
SlipSettings workstationSlipSettings(DbConnection& db);

// A saved document by its transaction number; nothing when it has no rows.
// Lines are the rows with a product, in line order, with their product name
// and tax code's rate and status; the header comes from the first row (type,
// operator, till, date and time, account, corporate member) and the script
// number from any line that has one. Payment: the tender rows in
// TRANSACTIONTOTALS (the first row's tender is the main tender and gives the
// rate; several rows make the split-tender list), the card row's details
// (the approved amount being that row's tendered amount), and the fiscal
// device's text as stored on the tender rows. The account holder comes from
// DEBTORS. What the database does not keep of the moment of sale (the
// balance before it) is left for the caller.
std::optional<TillDocument> loadTillDocument(DbConnection& db, qint64 transNo);

}  // namespace qm::documents
