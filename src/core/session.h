#pragma once
// Who works where: the logged-in user, the till, its printers and the branch
// the program is connected to. One session at a time: the login begins it, an
// operator change at the till replaces it whole (a new user on the same till
// and branch), and log off and a branch switch end it (both close the main
// window). Nothing of a session outlives it: each one is a new value with a
// new number. Code reads it here; only those four steps write it
// (core/sessionwriter.h).

#include "core/windowref.h"

#include <QString>

namespace qm {

struct SessionUser {
    int id = 0;          // SYSTEMUSERS.USERID
    QString fullName;
    int groupId = 0;     // the user's group in this program, 0 for none
};

// The till's printers as Printers.ini named them when the session began.
struct SessionPrinters {
    QString pos;
    QString label;
    QString barcode;
    bool is80Columns = false;
    bool is32Columns = false;
    bool graphicTill = false;
    bool forcedPaperCut = false;
    int fontSizeAmplifier = 0;
};

// The branch the program is connected to: its local row of BRANCHES.
struct BranchIdentity {
    QString branchNo;
    QString name;
    QString organisation;
    int clientId = 0;
    QString street;
    QString area;
    QString city;
    QString phone;
    QString email;
};

struct Session {
    quint64 number = 0;  // a new one for each session the program run begins or replaces
    SessionUser user;
    int tillNo = 0;      // Tillno.ini's TILLNO
    QString eftTerminalId;  // Tillno.ini's QEL-EFT-TERMINALID: this till's card terminal
    SessionPrinters printers;
    BranchIdentity branch;
    int stocktakeWarehouse = 0;  // Tillno.ini's STOCKLOCATIONID: the warehouse this workstation counts (0: none named)
};

// The operator change at the till (frmPOSLogin), asked for before a sale
// when the branch wants a login for each: it hands back the number of the
// session it began, nothing when it was cancelled.
struct OperatorChange {
    quint64 session = 0;
};
inline constexpr WindowRef<OperatorChange> kPosLoginWindow{"frmPOSLogin"};

// True between a login and the log off (or branch switch) that ends it.
bool hasSession();
// The session, or nobody (user 0 at till 0 of no branch) before a login:
// for code that also runs without one (the demo's set-up, tools started
// before the login).
const Session& sessionOrNobody();
// The session now; throws AppError "424 Object required" when nobody is
// logged in.
const Session& session();

}  // namespace qm
