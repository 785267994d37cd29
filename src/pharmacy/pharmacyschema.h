#pragma once
#include "core/schema.h"

namespace qm::pharmacy {

// The script records the dispensing program shares with the till: SCRIPT,
// SCRIPTHEADERS, PATIENTS, PATIENTDEPENDENTS, DOCTORS, MEDICALAIDSOCIETIES
// and PRODUCTNMMASCODES. The dispensing program fills them; this program
// only reads them and updates the money columns of a script's lines. With
// them SCRIPTSALESCURRENT, the register of scripts held in open sales.
SchemaModule schemaModule();

}  // namespace qm::pharmacy
