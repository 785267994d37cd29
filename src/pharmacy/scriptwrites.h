#pragma once
// The marks the till's documents set on script lines (SCRIPT) and the
// operator's claims it gives up in the register of scripts in sales
// (SCRIPTSALESCURRENT). These writers sit in the pharmacy's lowest library,
// on core alone, so that the sale, the return and the sale screen below the
// pharmacy folder call them; each runs inside the caller's transaction.

#include "core/money.h"

#include <span>

namespace qm {
class DbConnection;
}

namespace qm::pharmacy {

// The part of a script one payment settles: the patient's shortfall, or the
// rest, which the medical aid pays.
enum class ScriptPart { Shortfall, MedicalAid };

// A sale pays one part of a script: every live line (not deleted, not "not
// dispensed", its shortfall on file) of the script whose part is not paid yet. Returns the lines
// paid; 0 when another sale paid that part meanwhile. Every line of the
// script is taken first, in the order holdScriptLines takes them.
int payScriptPart(DbConnection& db, int scriptNo, ScriptPart part);

// The medical aid's part of every line of these scripts marked paid (the
// scripts a Z reading charges), many scripts to a statement.
void markMedicalAidPaid(DbConnection& db, std::span<const int> scriptNos);

// Takes every line of these scripts, in script and line order, and holds
// them to the end of the caller's transaction: the Z reading takes the lines
// it marks before its CONTROLS row, as a till's sale of a script's part
// takes them before its counters. A sale of the part committed meanwhile
// has been waited for; the caller reads what is still due afterwards.
void holdScriptLines(DbConnection& db, std::span<const int> scriptNos);

// Script lines taken back by a return are marked deleted for the reason
// "Sales Return": the lines of a script with that product and quantity, or
// every line of a script that comes back whole.
void markScriptLinesReturned(DbConnection& db, int scriptNo, int productCode, const Quantity& quantity);
void markScriptReturned(DbConnection& db, int scriptNo);

// Gives up every claim an operator holds in the register of scripts in sales
// (the sale screen cleared). A branch without the pharmacy tables has none.
void releaseOperatorClaims(DbConnection& db, int userId);

// The product merge's writer (registered with suppliers/codereferences.h):
// every script line of the stock line (fromCode, fromPack) names (toCode,
// toPack) instead, inside the merge's transaction.
void rekeyStockLine(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);

}  // namespace qm::pharmacy
