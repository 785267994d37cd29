#pragma once
// The fixed ways in which a command asks for an authorisation and tests its
// result. Every main-menu command that is guarded passes one of these. A gate
// that lets the command go ahead hands back the Authorisation (who, when);
// the command takes the authoriser from it.
//
// The authorisation dialog frmAuthorise hands its answer back typed
// (kAuthoriseWindow); askAuthoriser opens it and gives the answer on. Without
// seeking, nobody is asked and the last authoriser the dialog named in this
// session stands: the gates keep that one name (who and his group) for the
// session, and a new session, log off or branch switch forgets it.

#include "core/authorisation.h"
#include "core/windowref.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace qm {

enum class Gate {
    None,
    // The dialog always shown; goes ahead on an administrator's answer,
    // otherwise "User account does not have administrative rights".
    Administrator,
    // The same without the refusal message.
    AdministratorSilent,
    // The dialog when SeekAuthorisation is set (else it goes ahead unasked);
    // goes ahead on an administrator's answer, unless AuthoriseElsewhere is
    // set and the authoriser (unasked: the last one named) is the logged-in
    // operator ("Authorization cannot be done by the logged in
    // operator").
    Authorisation,
    // The authorisation gate without the operator rule.
    PlainAuthorisation,
    // The dialog when SeekAuthorisation is set (else it goes ahead unasked,
    // with supervisor rights); goes ahead on an administrator's or a
    // supervisor's answer.
    Supervisor,
    // The dialog always shown; goes ahead on an administrator's answer.
    Unconditional,
    // The dialog always shown; with AuthoriseElsewhere it goes ahead on an
    // administrator other than the operator (an administrator authorising
    // himself gets the administrative-rights message), without it on any
    // administrator.
    AdministratorOperatorRule,
    // The shared check CheckAuthorisation.
    CheckAuthorisation,
    // CheckAuthorisation only when AuthorisedByTwo is set.
    CheckAuthorisationWhenByTwo,
};

// Runs the gate: shows the dialog and the refusal message as the gate says.
// The authorisation when the command may go ahead, nothing when it may not.
std::optional<Authorisation> authorise(Gate gate);
// The same, for a command that needs only the yes or no.
inline bool passGate(Gate gate) { return authorise(gate).has_value(); }

// The gate's verdict with the authoriser its dialog named: 0 when it let the
// command through without showing the dialog (never an authoriser left from
// an earlier command), for a command that records who authorised it.
struct GateGrant {
    bool granted = false;
    int authoriserId = 0;
};
GateGrant passGateNamingAuthoriser(Gate gate);
// The authoriser named by the dialog of the last gate passed (0 when that
// gate showed none): the window a menu item opens after its gate takes it as
// the authoriser of its opening.
int lastGateAuthoriser();

// What the authorisation dialog answered: who (0: nobody, the dialog was
// cancelled or closed or the password did not match) and the rights the
// answer carries (authorised: an administrator's ranking).
struct AuthoriserAnswer {
    int by = 0;
    int groupId = 0;
    bool authorised = false;
    bool admin = false;
    bool supervisor = false;
    // The answer as an authorisation given now.
    Authorisation granted() const;
};
// The authorisation dialog: it hands back what it answered when the
// password matched (who, and his rights), nothing when it was cancelled,
// closed or the password did not match.
inline constexpr WindowRef<AuthoriserAnswer> kAuthoriseWindow{"frmAuthorise"};
// Shows frmAuthorise modally and returns its answer (by 0 when it gave
// none); nothing of an earlier answer survives into it. The answer's
// authoriser becomes the session's last named one (0 when it gave none).
AuthoriserAnswer askAuthoriser();
// The session began, was replaced or ended (core/sessionwriter.h), or the
// sale in hand was cleared: no authoriser named before counts any more.
void forgetAuthorisation();
// Someone stands as the session's last authoriser without a dialog: the
// operator who gave a discount himself where the branch seeks nobody.
void nameAuthoriser(int by, int groupId);
// The authorisation given without asking anybody (the branch does not seek
// it): by the session's last named authoriser (0 for none), not asked.
Authorisation givenWithoutAsking(bool supervisor = false);

// Asks for an authorisation: shows the dialog and returns the authorisation
// when an administrator gave it. A user whose password matched but whose
// ranking authorises nothing is told so ("No Access right") instead of the
// command ending without a word.
std::optional<Authorisation> requestAuthorisation();
// The same message, for a gate that also accepts supervisor rights: shown
// when the dialog found the user (answer) but neither right was given.
void tellWhenRankRefused(const AuthoriserAnswer& answer, bool granted);

// The shared supervisor check. Security installs its own; until then the
// built-in one serves (same rule: the dialog when SeekAuthorisation is set,
// and with AuthoriseElsewhere the operator may not authorise himself).
using CheckAuthorisationFn = std::function<std::optional<Authorisation>()>;
void setCheckAuthorisation(CheckAuthorisationFn fn);
// A check that answers only yes or no: the authorisation is by the
// session's last named authoriser.
void setCheckAuthorisation(std::function<bool()> fn);
void setCheckAuthorisation(std::nullptr_t);
std::optional<Authorisation> checkAuthorisation();
std::optional<Authorisation> builtInCheckAuthorisation();

// The logged-in operator's rights class, taken from the operator's group (1 is
// the highest, 3 the lowest). Security installs the reader; until then every
// operator counts as class 3.
using OperatorClassFn = std::function<int()>;
void setOperatorClass(OperatorClassFn fn);
int operatorClass();

}  // namespace qm
