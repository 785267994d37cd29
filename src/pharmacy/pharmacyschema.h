#pragma once
#include "core/schema.h"

namespace qm::pharmacy {

// The script records the dispensing program shares with the till: SCRIPT,
// SCRIPTHEADERS, PATIENTS, PATIENTDEPENDENTS, DOCTORS, MEDICALAIDSOCIETIES
// and PRODUCTNMMASCODES. The dispensing program fills them; this program
// only reads them and updates the money columns of a script's lines. With
// them SCRIPTSALESCURRENT, the register of scripts held in open sales.
SchemaModule schemaModule();

// The claim codes of a product (PRODUCTNMMASCODES) name `toCode` instead of
// `fromCode`: registered with suppliers/codereferences.h, for a product this
// branch made that a branch exchange file moves to a new code.
void rekeyProductClaimCodes(DbConnection& db, qint32 fromCode, qint32 toCode);
// A debtor account made here that moves to a new id (suppliers/ownrecords.h):
// the medical aid societies charged to it.
void rekeySocietyAccount(DbConnection& db, qint32 fromAccount, qint32 toAccount);

}  // namespace qm::pharmacy
