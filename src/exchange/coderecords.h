#pragma once
// The codes the records of a file name, so that no record arrives naming a
// code the receiving branch lacks unnoticed.
//
// A file that carries products or document lines (or a branch's own
// records) ends with every VAT code of its sender (type 14: "14:" code,
// percent, category, fiscal letter), and one that carries debtor accounts
// carries every debtor class after them (type 15: "15:" code, name, payment
// period in days, discount and interest percent, 1 when sales on account
// need authorisation). The receiving branch adds a code it
// does not have, with the sender's values, and names it; a code it has
// stays as it is (its own rate, terms and fiscal letter), and is named
// among the records kept when its values differ from the sender's. Versions that know
// types 0 to 12 only pass both types over.
//
// Once all the lines of a file are applied, each product and VAT code a
// branch's document lines name that the central branch does not have is
// named with the documents naming it and the step (the lines are kept as
// sent); and each product the file brought
// that still names a code missing here is named, with the step to take: a
// department, supplier, stock location, manufacturer or dosage form the
// sender's upload settings left out (or the sender lacks too), or a VAT
// code when the file carried none (a sender of an earlier version). (An
// account of such a sender naming a class missing here is not named: a new
// database has no classes, and Account Info gives an account class 1
// whether there is one or not.)

#include "exchange/branchexchange.h"

namespace qm::exchange {

void exportTaxCodeLines(DbConnection& db, const ExportFile& f, LineSink& out);
void importTaxCodeLine(DbConnection& db, const ImportLine& line);

void exportDebtorClassLines(DbConnection& db, const ExportFile& f, LineSink& out);
void importDebtorClassLine(DbConnection& db, const ImportLine& line);

// Once a file's lines are applied (inside its transaction): each product
// and VAT code its document lines name and each code of the products it
// brought that has no row here, in `notes.taken` with what names it and the
// step; and the debtor class numbers Add hands out moved past the classes
// it added.
void nameMissingCodes(DbConnection& db, int source, bool fromCentral, ImportNotes& notes);

}  // namespace qm::exchange
