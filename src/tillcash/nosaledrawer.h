#pragma once
// Opening the cash drawer outside a sale: a supervisor's name and password,
// checked through the security layer (the exact user name in any case, a
// supervisor, not deactivated, the password verified against its stored
// hash), on an open trading day. Each opening writes one CASHDRAWER_LOG row
// (the operator logged in, the supervisor, the till, the date and time),
// committed before the drawer is kicked. Failed attempts are not recorded.

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <functional>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

enum class NoSaleOutcome {
    FocusPassword,  // no password typed
    FocusUserName,  // no user name typed, or no supervisor of that name
    Stay,           // the trading day is not open, or could not be read
    WrongPassword,  // the supervisor's password did not match: empty the box
    Opened,         // logged and kicked: the window closes
};

struct NoSaleHooks {
    // Default: the receipt printer's drawer kick.
    std::function<void()> openCashDrawer;
};

class NoSaleDrawer {
public:
    static NoSaleOutcome open(DbConnection& db, const QString& userName, const QString& password, const NoSaleHooks& hooks = {});
};

// One no-sale opening as the drawer log lists it: the operator logged in and
// the supervisor who let the drawer open, by full name (empty when the user
// is gone).
struct DrawerOpening {
    QDate day;
    QTime time;
    int tillNo = 0;
    QString operatorName;
    QString authorisedBy;
};

// The openings of the whole days from..to, every till, newest first.
QList<DrawerOpening> drawerOpenings(DbConnection& db, const QDate& from, const QDate& to);

}  // namespace qm::tillcash
