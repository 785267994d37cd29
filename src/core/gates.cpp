/*
 * Decides whether an action may go ahead and under whose name. authorise hands the gate to
 * runGate, which asks through the dialog, grants without asking, or calls the replaceable check,
 * as the gate and the branch settings require. Two memories are shared: lastNamed keeps the
 * authoriser last named and is stamped on grants given without asking, while lastGateNamed tells
 * only what the latest authorise call asked. An empty result means refused.
 */
#include "core/gates.h"

#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/windows.h"
#include "core/workstation.h"

namespace qm {

namespace {

// Held inside a function so that it is built on first use, even when another file's static
// initialiser sets it.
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

// The last authoriser the dialog named in this session (see gates.h).
struct NamedAuthoriser {
    int by = 0;
    int groupId = 0;
};
// Outlives the gate that set it, until another answer, nameAuthoriser or forgetAuthorisation
// replaces it.
NamedAuthoriser lastNamed;

// Steps 1 and 2 of the authorisation gates: the authorisation when granted.
std::optional<Authorisation> seekWhenSet()
{
    if (branchSettings(db()).seekAuthorisation) return requestAuthorisation();
    return givenWithoutAsking();
}

// The logged-in operator, whom the rule "authorised elsewhere" refuses as
// his own authoriser (nobody before a login).
int operatorId() { return sessionOrNobody().user.id; }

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

// Does not weigh the rank itself: each gate tests the answer before calling this. The closing true
// marks the grant as asked, which authorise relies on.
Authorisation AuthoriserAnswer::granted() const { return {by, groupId, admin, supervisor, Clock::now(), true}; }

void setOperatorClass(OperatorClassFn fn) { operatorClassFn() = std::move(fn); }

// Answers 3 while no function is set.
int operatorClass() { return operatorClassFn() ? operatorClassFn()() : 3; }

AuthoriserAnswer askAuthoriser()
{
    // Nothing of an earlier answer is taken for this one.
    forgetAuthorisation();
    const AuthoriserAnswer a = openModal(kAuthoriseWindow).value_or(AuthoriserAnswer{});
    // Stored before any gate weighs the rank, so the name is kept even when the gate then refuses.
    lastNamed = {a.by, a.groupId};
    return a;
}

void forgetAuthorisation() { lastNamed = {}; }

void nameAuthoriser(int by, int groupId) { lastNamed = {by, groupId}; }

// Carries the last named authoriser but never administrator rank, and is marked as not asked.
Authorisation givenWithoutAsking(bool supervisor) { return {lastNamed.by, lastNamed.groupId, false, supervisor, Clock::now(), false}; }

std::optional<Authorisation> requestAuthorisation()
{
    const AuthoriserAnswer a = askAuthoriser();
    tellWhenRankRefused(a, a.authorised);
    if (!a.authorised) return std::nullopt;
    return a.granted();
}

// The caller passes its own verdict because gates weigh ranks differently: the supervisor gate
// also accepts a supervisor who is not authorised.
void tellWhenRankRefused(const AuthoriserAnswer& answer, bool granted)
{
    // The dialog names the authoriser only once the password matched; a
    // cancelled dialog or a wrong password names nobody and has said so itself.
    if (granted || answer.by == 0) return;
    msgBox(QStringLiteral("No Access right"), QStringLiteral("Quillomart Authorisation"), MsgIcon::Information);
}

void setCheckAuthorisation(CheckAuthorisationFn fn) { checkFn() = std::move(fn); }

void setCheckAuthorisation(std::function<bool()> fn)
{
    // An empty function must be stored as empty. Wrapped in the lambda below it would look set,
    // and checkAuthorisation would call it instead of the built-in check.
    if (!fn) {
        checkFn() = nullptr;
        return;
    }
    checkFn() = [fn = std::move(fn)]() -> std::optional<Authorisation> {
        if (!fn()) return std::nullopt;
        Authorisation a = givenWithoutAsking();
        // Marked as asked so that authorise records the name. The name comes from lastNamed, so fn
        // has to leave the right authoriser there before it returns true.
        a.asked = true;
        return a;
    };
}

// Without this overload a plain nullptr would fit both function types and the call would be
// ambiguous.
void setCheckAuthorisation(std::nullptr_t) { checkFn() = nullptr; }

std::optional<Authorisation> checkAuthorisation() { return checkFn() ? checkFn()() : builtInCheckAuthorisation(); }

std::optional<Authorisation> builtInCheckAuthorisation()
{
    const BranchSettings& settings = branchSettings(db());
    const bool seek = settings.seekAuthorisation;
    if (settings.authoriseElsewhere) {
        if (!seek) return givenWithoutAsking();
        const auto a = requestAuthorisation();
        if (!a) return std::nullopt;
        // The operator rule is weighed here only on a dialog's answer; with seeking off the grant
        // has already been given above.
        if (a->by != operatorId()) return a;
        operatorMayNotAuthorise();
        return std::nullopt;
    }
    if (seek) return requestAuthorisation();
    return givenWithoutAsking();
}

namespace {

std::optional<Authorisation> runGate(Gate gate)
{
    // Read only where a case needs it, so Gate::None does not touch the database.
    const auto settings = []() -> const BranchSettings& { return branchSettings(db()); };
    switch (gate) {
    case Gate::None:
        return givenWithoutAsking();
    case Gate::Administrator:
    case Gate::AdministratorSilent: {
        const AuthoriserAnswer a = askAuthoriser();
        // Only administrator rank counts; being authorised is not enough. The silent gate refuses
        // without a message.
        if (a.admin) return a.granted();
        if (gate == Gate::Administrator) noAdminRights();
        return std::nullopt;
    }
    // With seeking off and 7 as the last named authoriser, operator 7 is refused although no
    // dialog opened, while operator 8 passes.
    case Gate::Authorisation: {
        auto a = seekWhenSet();
        if (!a) return std::nullopt;
        // Without seeking, the rule still weighs the last authoriser the
        // dialog named.
        if (settings().authoriseElsewhere && a->by == operatorId()) {
            operatorMayNotAuthorise();
            return std::nullopt;
        }
        return a;
    }
    // Leaves out the operator rule, so operators may authorise themselves here.
    case Gate::PlainAuthorisation:
        return seekWhenSet();
    case Gate::Supervisor: {
        // With seeking off the grant itself carries supervisor rank.
        if (!settings().seekAuthorisation) return givenWithoutAsking(true);
        const AuthoriserAnswer a = askAuthoriser();
        tellWhenRankRefused(a, a.authorised || a.supervisor);
        if (!(a.authorised || a.supervisor)) return std::nullopt;
        return a.granted();
    }
    case Gate::Unconditional:
        return requestAuthorisation();
    case Gate::AdministratorOperatorRule: {
        const AuthoriserAnswer a = askAuthoriser();
        // Under this setting the answer must come from an administrator other than the operator.
        // Without it, being authorised decides alone.
        if (settings().authoriseElsewhere) {
            if (a.admin && a.by != operatorId()) return a.granted();
            if (a.authorised) noAdminRights();
            else tellWhenRankRefused(a, false);
            return std::nullopt;
        }
        tellWhenRankRefused(a, a.authorised);
        if (!a.authorised) return std::nullopt;
        return a.granted();
    }
    case Gate::CheckAuthorisation:
        return checkAuthorisation();
    case Gate::CheckAuthorisationWhenByTwo:
        if (!settings().authorisedByTwo) return givenWithoutAsking();
        return checkAuthorisation();
    }
    return std::nullopt;
}

}  // namespace

std::optional<Authorisation> authorise(Gate gate)
{
    auto a = runGate(gate);
    // Reset on every call, so a refusal or an unasked grant never shows an earlier gate's name.
    // After a dialog names 7, passing Gate::None gives 0 here, though that grant still carries 7.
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
