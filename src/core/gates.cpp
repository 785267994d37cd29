#include "core/gates.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/windows.h"

namespace qm {

namespace {

CheckAuthorisationFn& checkFn()
{
    static CheckAuthorisationFn f;
    return f;
}

void noAdminRights()
{
    msgBox(QStringLiteral("User account does not have administrative rights"), QStringLiteral("Authorisation"), MsgIcon::Warning);
}

void operatorMayNotAuthorise()
{
    msgBox(QStringLiteral("Authorization cannot be done by the logged in operator"), QStringLiteral("Authorization Error"),
           MsgIcon::Warning);
}

// Steps 1 and 2 of the authorisation gates: true when Authorised.
bool seekWhenSet()
{
    Globals& gl = g();
    if (gl.SeekAuthorisation) return requestAuthorisation();
    gl.Authorised = true;
    return true;
}

OperatorClassFn& operatorClassFn()
{
    static OperatorClassFn f;
    return f;
}

// Dialogs shown so far, and what the last gate's dialog named.
quint64 dialogsShown = 0;
int lastGateNamed = 0;

bool runGate(Gate gate);

}  // namespace

void setOperatorClass(OperatorClassFn fn) { operatorClassFn() = std::move(fn); }

int operatorClass() { return operatorClassFn() ? operatorClassFn()() : 3; }

void showAuthorisationDialog()
{
    ++dialogsShown;
    showWindow(QStringLiteral("frmAuthorise"), WindowMode::Modal);
}

bool passGate(Gate gate) { return passGateNamingAuthoriser(gate).granted; }

GateGrant passGateNamingAuthoriser(Gate gate)
{
    const quint64 before = dialogsShown;
    const bool granted = runGate(gate);
    lastGateNamed = dialogsShown != before ? g().AuthoriserId : 0;
    return {granted, lastGateNamed};
}

int lastGateAuthoriser() { return lastGateNamed; }

bool requestAuthorisation()
{
    Globals& gl = g();
    gl.Authorised = false;
    gl.AuthoriserId = 0;
    showAuthorisationDialog();
    tellWhenRankRefused(gl.Authorised);
    return gl.Authorised;
}

void tellWhenRankRefused(bool granted)
{
    // The dialog names the authoriser only once the password matched; a
    // cancelled dialog or a wrong password leaves it 0 and has said so itself.
    if (granted || g().AuthoriserId == 0) return;
    msgBox(QStringLiteral("No Access right"), QStringLiteral("Quillomart Authorisation"), MsgIcon::Information);
}

void setCheckAuthorisation(CheckAuthorisationFn fn) { checkFn() = std::move(fn); }

bool runCheckAuthorisation() { return checkFn() ? checkFn()() : builtInCheckAuthorisation(); }

bool builtInCheckAuthorisation()
{
    Globals& gl = g();
    if (gl.AuthoriseElsewhere) {
        bool result = false;
        if (gl.SeekAuthorisation) {
            requestAuthorisation();
        } else {
            result = true;
        }
        if (gl.Authorised) {
            if (gl.AuthoriserId != gl.UserId) return true;
            operatorMayNotAuthorise();
            return false;
        }
        return result;
    }
    if (gl.SeekAuthorisation) return requestAuthorisation();
    return true;
}

namespace {

bool runGate(Gate gate)
{
    Globals& gl = g();
    switch (gate) {
    case Gate::None:
        return true;
    case Gate::Administrator:
    case Gate::AdministratorSilent:
        gl.AdminRights = false;
        showAuthorisationDialog();
        if (gl.AdminRights) return true;
        if (gate == Gate::Administrator) noAdminRights();
        return false;
    case Gate::Authorisation:
        if (!seekWhenSet()) return false;
        if (gl.AuthoriseElsewhere && gl.AuthoriserId == gl.UserId) {
            operatorMayNotAuthorise();
            return false;
        }
        return true;
    case Gate::PlainAuthorisation:
        return seekWhenSet();
    case Gate::Supervisor:
        gl.SupervisorRights = false;
        if (gl.SeekAuthorisation) {
            gl.Authorised = false;
            gl.AuthoriserId = 0;
            showAuthorisationDialog();
            tellWhenRankRefused(gl.Authorised || gl.SupervisorRights);
        } else {
            gl.Authorised = true;
            gl.SupervisorRights = true;
        }
        return gl.Authorised || gl.SupervisorRights;
    case Gate::Unconditional:
        return requestAuthorisation();
    case Gate::AdministratorOperatorRule:
        gl.AdminRights = false;
        gl.AuthoriserId = 0;
        showAuthorisationDialog();
        if (gl.AuthoriseElsewhere) {
            if (gl.AdminRights && gl.AuthoriserId != gl.UserId) return true;
            if (gl.Authorised) noAdminRights();
            else tellWhenRankRefused(false);
            return false;
        }
        tellWhenRankRefused(gl.Authorised);
        return gl.Authorised;
    case Gate::CheckAuthorisation:
        return runCheckAuthorisation();
    case Gate::CheckAuthorisationWhenByTwo:
        return !gl.AuthorisedByTwo || runCheckAuthorisation();
    }
    return false;
}

}  // namespace

}  // namespace qm
