/*
 * Keeps a script out of two sales at once through rows in SCRIPTSALESCURRENT. A claim is a plain
 * insert, and the table's key settles which till wins; the holder is looked up only after a
 * refused insert, to name them to the cashier. Releases and resets delete rows, from one
 * operator's claim of one kind up to the whole table.
 */
#include "pharmacy/scriptregister.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "sale/salesscreen.h"

namespace qm::pharmacy {

std::optional<ScriptHolder> scriptHolder(DbConnection& db, int scriptNo, bool shortfall)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT R.USERID, U.FULLNAME FROM SCRIPTSALESCURRENT R "
                                         "LEFT OUTER JOIN SYSTEMUSERS U ON U.USERID = R.USERID "
                                         "WHERE R.SCRIPTNO = ? AND R.ISSHORTFALL = ?"),
                          {scriptNo, shortfall ? 1 : 0});
    if (!q.next()) return std::nullopt;
    // The outer join keeps a claim whose operator has no SYSTEMUSERS row; the name is then empty
    // and callers must fall back on the id.
    return ScriptHolder{q.value(0).toInt(), q.value(1).toString().trimmed()};
}

ClaimResult AddScriptToSale(DbConnection& db, int scriptNo, bool shortfall)
{
    try {
        // Inserting without looking first leaves no gap in which another till could claim between
        // the check and the write.
        try {
            db.execute(QStringLiteral("INSERT INTO SCRIPTSALESCURRENT (SCRIPTNO, ISSHORTFALL, USERID, TIMETRANS) VALUES (?, ?, ?, ?)"),
                       {scriptNo, shortfall ? 1 : 0, session().user.id, Clock::today()});
            return ClaimResult::Claimed;
        } catch (const AppError& e) {
            // Only a key conflict means the script is held; other errors go to the outer handler
            // and end as Failed.
            if (!isKeyConflict(e)) throw;
        }
        // The row can be gone by now if the holder has just released it, which is why "another
        // till" is a possible name. The answer is still Held, and the claim is not tried again.
        const auto holder = scriptHolder(db, scriptNo, shortfall);
        QString who = holder ? holder->fullName : QString();
        if (who.isEmpty()) who = holder ? QStringLiteral("user %1").arg(holder->userId) : QStringLiteral("another till");
        msgBox(QStringLiteral("Script No %1 is already in a sale held by %2").arg(scriptNo).arg(who), QStringLiteral("Script Sales Error"),
               MsgIcon::Warning);
        return ClaimResult::Held;
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return ClaimResult::Failed;
    }
}

void releaseScriptClaim(DbConnection& db, int scriptNo, bool shortfall, int userId)
{
    db.execute(QStringLiteral("DELETE FROM SCRIPTSALESCURRENT WHERE SCRIPTNO = ? AND ISSHORTFALL = ? AND USERID = ?"),
               {scriptNo, shortfall ? 1 : 0, userId});
}

void ResetScriptsInSale(DbConnection& db, int scriptNo)
{
    try {
        if (scriptNo != 0) {
            db.execute(QStringLiteral("DELETE FROM SCRIPTSALESCURRENT WHERE SCRIPTNO = ?"), {scriptNo});
            return;
        }
        if (!askYesNo(QStringLiteral("Do you want to reset scripts of all users"), QStringLiteral("Reset Rx"), MsgIcon::Question, true)) {
            db.execute(QStringLiteral("DELETE FROM SCRIPTSALESCURRENT WHERE USERID = ?"), {session().user.id});
            return;
        }
        if (checkAuthorisation()) db.execute(QStringLiteral("DELETE FROM SCRIPTSALESCURRENT"));
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
}

void installScriptSaleServices()
{
    pos::saleServices().resetScriptsInSale = [](int scriptNo) { ResetScriptsInSale(db(), scriptNo); };
    // The operator is read when the release runs, not when it is installed, so a later login is
    // respected.
    pos::saleServices().releaseScriptClaim = [](DbConnection& c, int scriptNo, bool shortfall) {
        releaseScriptClaim(c, scriptNo, shortfall, session().user.id);
    };
}

}  // namespace qm::pharmacy
