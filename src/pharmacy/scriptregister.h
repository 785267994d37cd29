#pragma once
// The register of scripts held in open sales (SCRIPTSALESCURRENT). A till
// claims a script of one kind (the patient's shortfall or the medical aid's
// part) before its lines reach the sale; the claim is a row under the key
// (SCRIPTNO, ISSHORTFALL), so one till at a time holds it. The rows go when
// the sale is saved, the line deleted, the screen cleared or the register
// reset.

#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pharmacy {

// Who holds a script of a kind: the operator's id and full name.
struct ScriptHolder {
    int userId = 0;
    QString fullName;
};

enum class ClaimResult {
    Claimed,  // the row is written: the script is this sale's
    Held,     // another sale holds it; the cashier was told whose
    Failed,   // the register could not be written (the error box was shown)
};

// Claims the script for the logged-in operator's sale, dated today. A script
// already held is refused with "Script Sales Error" naming the script and
// the holder.
ClaimResult AddScriptToSale(DbConnection& db, int scriptNo, bool shortfall);

// The holder of a script of a kind, if any.
std::optional<ScriptHolder> scriptHolder(DbConnection& db, int scriptNo, bool shortfall);

// Gives up a claim of one operator: the script of one kind, held by that
// operator (a sale saved, a line deleted). Another till's claim, or the
// other kind, stays. Throws AppError when the register cannot be written.
void releaseScriptClaim(DbConnection& db, int scriptNo, bool shortfall, int userId);

// Hands the sale the register's services: the reset of "Reset Rx" and the
// release of an operator's own claim (run on the sale's connection).
void installScriptSaleServices();

// Frees a script of both kinds for all operators; with 0 asks whether the
// rows of all operators go ("Reset Rx"): No frees the operator's own, Yes
// all of them once CheckAuthorisation grants. Errors show the standard box.
void ResetScriptsInSale(DbConnection& db, int scriptNo);

}  // namespace qm::pharmacy
