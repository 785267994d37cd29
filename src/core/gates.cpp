#include "core/gates.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/windows.h"
#include "core/workstation.h"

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

// The bridge (see gates.h): the dialog's verdict as it left it in the
// program-wide values.
AuthoriserAnswer dialogVerdict()
{
    const Globals& gl = g();
    return {gl.AuthoriserId, gl.AuthoriserGroupId, gl.Authorised, gl.AdminRights, gl.SupervisorRights};
}

// Authorisation given without asking anybody (the branch does not seek it):
// the last authoriser of the session stands.
Authorisation notAsked(bool supervisor = false)
{
    return {g().AuthoriserId, g().AuthoriserGroupId, false, supervisor, Clock::now(), false};
}

// Steps 1 and 2 of the authorisation gates: the authorisation when granted.
// Without seeking, the bridge still says Authorised for the till.
std::optional<Authorisation> seekWhenSet()
{
    Globals& gl = g();
    if (gl.SeekAuthorisation) return requestAuthorisation();
    gl.Authorised = true;
    return notAsked();
}

OperatorClassFn& operatorClassFn()
{
    static OperatorClassFn f;
    return f;
}

// Dialogs shown so far, and what the last gate's dialog named.
// The authoriser the last gate's dialog named (0 when it showed none).
int lastGateNamed = 0;

std::optional<Authorisation> runGate(Gate gate);

}  // namespace

Authorisation AuthoriserAnswer::granted() const { return {by, groupId, admin, supervisor, Clock::now(), true}; }

void setOperatorClass(OperatorClassFn fn) { operatorClassFn() = std::move(fn); }

int operatorClass() { return operatorClassFn() ? operatorClassFn()() : 3; }

AuthoriserAnswer askAuthoriser()
{
    // Nothing of an earlier answer is taken for this one.
    forgetAuthorisation();
    showWindow(QStringLiteral("frmAuthorise"), WindowMode::Modal);
    return dialogVerdict();
}

void forgetAuthorisation()
{
    Globals& gl = g();
    gl.Authorised = gl.AdminRights = gl.SupervisorRights = false;
    gl.AuthoriserId = gl.AuthoriserGroupId = 0;
}

void showAuthorisationDialog() { showWindow(QStringLiteral("frmAuthorise"), WindowMode::Modal); }

std::optional<Authorisation> requestAuthorisation()
{
    const AuthoriserAnswer a = askAuthoriser();
    tellWhenRankRefused(a.authorised);
    if (!a.authorised) return std::nullopt;
    return a.granted();
}

void tellWhenRankRefused(bool granted)
{
    // The dialog names the authoriser only once the password matched; a
    // cancelled dialog or a wrong password leaves it 0 and has said so itself.
    if (granted || g().AuthoriserId == 0) return;
    msgBox(QStringLiteral("No Access right"), QStringLiteral("Quillomart Authorisation"), MsgIcon::Information);
}

void setCheckAuthorisation(CheckAuthorisationFn fn) { checkFn() = std::move(fn); }

void setCheckAuthorisation(std::function<bool()> fn)
{
    if (!fn) {
        checkFn() = nullptr;
        return;
    }
    checkFn() = [fn = std::move(fn)]() -> std::optional<Authorisation> {
        if (!fn()) return std::nullopt;
        return dialogVerdict().granted();
    };
}

void setCheckAuthorisation(std::nullptr_t) { checkFn() = nullptr; }

std::optional<Authorisation> checkAuthorisation() { return checkFn() ? checkFn()() : builtInCheckAuthorisation(); }

std::optional<Authorisation> builtInCheckAuthorisation()
{
    Globals& gl = g();
    if (gl.AuthoriseElsewhere) {
        if (!gl.SeekAuthorisation) return notAsked();
        const auto a = requestAuthorisation();
        if (!a) return std::nullopt;
        if (a->by != gl.UserId) return a;
        operatorMayNotAuthorise();
        return std::nullopt;
    }
    if (gl.SeekAuthorisation) return requestAuthorisation();
    return notAsked();
}

namespace {

std::optional<Authorisation> runGate(Gate gate)
{
    Globals& gl = g();
    switch (gate) {
    case Gate::None:
        return notAsked();
    case Gate::Administrator:
    case Gate::AdministratorSilent: {
        const AuthoriserAnswer a = askAuthoriser();
        if (a.admin) return a.granted();
        if (gate == Gate::Administrator) noAdminRights();
        return std::nullopt;
    }
    case Gate::Authorisation: {
        auto a = seekWhenSet();
        if (!a) return std::nullopt;
        // Without seeking, the rule still weighs the last authoriser the
        // dialog named.
        if (gl.AuthoriseElsewhere && gl.AuthoriserId == gl.UserId) {
            operatorMayNotAuthorise();
            return std::nullopt;
        }
        return a;
    }
    case Gate::PlainAuthorisation:
        return seekWhenSet();
    case Gate::Supervisor: {
        gl.SupervisorRights = false;
        if (!gl.SeekAuthorisation) {
            gl.Authorised = true;
            gl.SupervisorRights = true;
            return notAsked(true);
        }
        const AuthoriserAnswer a = askAuthoriser();
        tellWhenRankRefused(a.authorised || a.supervisor);
        if (!(a.authorised || a.supervisor)) return std::nullopt;
        return a.granted();
    }
    case Gate::Unconditional:
        return requestAuthorisation();
    case Gate::AdministratorOperatorRule: {
        const AuthoriserAnswer a = askAuthoriser();
        if (gl.AuthoriseElsewhere) {
            if (a.admin && a.by != gl.UserId) return a.granted();
            if (a.authorised) noAdminRights();
            else tellWhenRankRefused(false);
            return std::nullopt;
        }
        tellWhenRankRefused(a.authorised);
        if (!a.authorised) return std::nullopt;
        return a.granted();
    }
    case Gate::CheckAuthorisation:
        return checkAuthorisation();
    case Gate::CheckAuthorisationWhenByTwo:
        if (!gl.AuthorisedByTwo) return notAsked();
        return checkAuthorisation();
    }
    return std::nullopt;
}

}  // namespace

std::optional<Authorisation> authorise(Gate gate)
{
    auto a = runGate(gate);
    lastGateNamed = a && a->asked ? a->by : 0;
    return a;
}

GateGrant passGateNamingAuthoriser(Gate gate)
{
    const auto a = authorise(gate);
    return {a.has_value(), lastGateNamed};
}

int lastGateAuthoriser() { return lastGateNamed; }

}  // namespace qm
