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
    if (gl.SeekAuthorisation) {
        gl.Authorised = false;
        showAuthorisationDialog();
    } else {
        gl.Authorised = true;
    }
    return gl.Authorised;
}

OperatorClassFn& operatorClassFn()
{
    static OperatorClassFn f;
    return f;
}

}  // namespace

void setOperatorClass(OperatorClassFn fn) { operatorClassFn() = std::move(fn); }

int operatorClass() { return operatorClassFn() ? operatorClassFn()() : 3; }

void showAuthorisationDialog() { showWindow(QStringLiteral("frmAuthorise"), WindowMode::Modal); }

void setCheckAuthorisation(CheckAuthorisationFn fn) { checkFn() = std::move(fn); }

bool runCheckAuthorisation() { return checkFn() ? checkFn()() : builtInCheckAuthorisation(); }

bool builtInCheckAuthorisation()
{
    Globals& gl = g();
    if (gl.AuthoriseElsewhere) {
        bool result = false;
        if (gl.SeekAuthorisation) {
            gl.Authorised = false;
            showAuthorisationDialog();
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
    if (gl.SeekAuthorisation) {
        gl.Authorised = false;
        showAuthorisationDialog();
        return gl.Authorised;
    }
    return true;
}

bool passGate(Gate gate)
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
            showAuthorisationDialog();
        } else {
            gl.Authorised = true;
            gl.SupervisorRights = true;
        }
        return gl.Authorised || gl.SupervisorRights;
    case Gate::Unconditional:
        gl.Authorised = false;
        showAuthorisationDialog();
        return gl.Authorised;
    case Gate::AdministratorOperatorRule:
        gl.AdminRights = false;
        showAuthorisationDialog();
        if (gl.AuthoriseElsewhere) {
            if (gl.AdminRights && gl.AuthoriserId != gl.UserId) return true;
            if (gl.Authorised) noAdminRights();
            return false;
        }
        return gl.Authorised;
    case Gate::CheckAuthorisation:
        return runCheckAuthorisation();
    case Gate::CheckAuthorisationWhenByTwo:
        return !gl.AuthorisedByTwo || runCheckAuthorisation();
    }
    return false;
}

}  // namespace qm
