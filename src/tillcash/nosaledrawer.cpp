/*
 * Lets a supervisor open the cash drawer without a sale, and lists the openings logged. The checks
 * run in a fixed order and stop at the first that fails, and the outcome returned tells the window
 * where to go next. Only when they have passed is a log row written and the drawer opened. The
 * listing reads those same rows back with the users' names.
 */
#include "tillcash/nosaledrawer.h"

#include "core/aftersave.h"
#include "core/dbconnection.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "documents/receiptprint.h"
#include "security/password.h"
#include "security/users.h"

#include <QSqlQuery>

namespace qm::tillcash {

NoSaleOutcome NoSaleDrawer::open(DbConnection& db, const QString& userName, const QString& password, const NoSaleHooks& hooks)
{
    if (password.isEmpty()) return NoSaleOutcome::FocusPassword;
    if (userName.isEmpty()) return NoSaleOutcome::FocusUserName;
    const TradingDay day = IsTradingDayOpen();
    if (day == TradingDay::Unread) return NoSaleOutcome::Stay;
    if (day == TradingDay::Closed) {
        msgBox(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"),
               QStringLiteral("Open Cashdrawer Error"), MsgIcon::Warning);
        return NoSaleOutcome::Stay;
    }
    const QString title = QStringLiteral("Quillomart Login");
    const std::optional<QSqlRecord> user = security::findUser(userName);
    // The missing user is tested first, as the other two tests read the record. The three cases
    // share one message and one outcome, and the password is not looked at until they have passed.
    if (!user || !yesNo(user->value(QStringLiteral("SUPERVISOR"))) || security::isDeactivated(*user)) {
        msgBox(QStringLiteral("No Access right"), title, MsgIcon::Information);
        return NoSaleOutcome::FocusUserName;
    }
    if (!security::PasswordMatches(password, user->value(QStringLiteral("PASSWORD")))) {
        msgBox(QStringLiteral("Invalid Password, try again"), title, MsgIcon::Warning);
        return NoSaleOutcome::WrongPassword;
    }
    // The session's user is the operator at the till; the supervisor comes from the record found
    // above, and the two may differ.
    const Session& here = session();
    // Read once and split into date and time, so the two columns belong to the same moment even
    // around midnight.
    const QDateTime now = Clock::now();
    {
        // The block ends the transaction's life before the drawer is touched.
        Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO CASHDRAWER_LOG (USERID, AUTHORIZEDBY, TILLNO, TIMETRANS, TTIME) VALUES (?, ?, ?, ?, ?)"),
                   {here.user.id, user->value(QStringLiteral("USERID")).toInt(), here.tillNo, now.date(), now.time()});
        tx.commit();
    }
    // The opening is logged: a drawer that fails now is a printer problem.
    runAfterSave(QStringLiteral("The no-sale opening"), [&] {
        if (hooks.openCashDrawer) hooks.openCashDrawer();
        else documents::OpenCashDrawer();
    });
    return NoSaleOutcome::Opened;
}

QList<DrawerOpening> drawerOpenings(DbConnection& db, const QDate& from, const QDate& to)
{
    // TIMETRANS is stored as a date alone, so BETWEEN takes in the whole of both end days; a from
    // after to gives an empty list. The outer joins keep an opening whose user row is gone, with
    // an empty name. LOGID settles openings logged at the same time.
    QSqlQuery q = db.exec(QStringLiteral("SELECT L.TIMETRANS, L.TTIME, L.TILLNO, U.FULLNAME, A.FULLNAME FROM CASHDRAWER_LOG L "
                                         "LEFT OUTER JOIN SYSTEMUSERS U ON U.USERID = L.USERID "
                                         "LEFT OUTER JOIN SYSTEMUSERS A ON A.USERID = L.AUTHORIZEDBY "
                                         "WHERE L.TIMETRANS BETWEEN ? AND ? ORDER BY L.TIMETRANS DESC, L.TTIME DESC, L.LOGID DESC"),
                          {from, to});
    QList<DrawerOpening> out;
    while (q.next())
        out << DrawerOpening{dayOf(q.value(0)), q.value(1).toTime(), q.value(2).toInt(), q.value(3).toString(), q.value(4).toString()};
    return out;
}

}  // namespace qm::tillcash
