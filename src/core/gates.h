#pragma once
// The fixed ways in which a command asks for an authorisation and tests its
// result. Every main-menu command that is guarded passes one of these; the
// authorisation dialog frmAuthorise is shown modally by name and hands its
// verdict back through the program-wide values Authorised, AdminRights,
// SupervisorRights and AuthoriserId.

#include <functional>

namespace qm {

enum class Gate {
    None,
    // AdminRights cleared, the dialog always shown; goes ahead on AdminRights,
    // otherwise "User account does not have administrative rights".
    Administrator,
    // The same without the refusal message.
    AdministratorSilent,
    // The dialog when SeekAuthorisation is set (else Authorised := True); goes
    // ahead on Authorised, unless AuthoriseElsewhere is set and AuthoriserId is
    // the logged-in operator ("Authorization cannot be done by the logged in
    // operator").
    Authorisation,
    // The authorisation gate without the operator rule.
    PlainAuthorisation,
    // SupervisorRights cleared; the dialog when SeekAuthorisation is set (else
    // Authorised and SupervisorRights := True); goes ahead on either.
    Supervisor,
    // Authorised cleared, the dialog always shown; goes ahead on Authorised.
    Unconditional,
    // AdminRights cleared, the dialog always shown; with AuthoriseElsewhere it
    // goes ahead on AdminRights by someone other than the operator (an
    // administrator authorising himself gets the administrative-rights
    // message), without it on Authorised.
    AdministratorOperatorRule,
    // The shared check CheckAuthorisation.
    CheckAuthorisation,
    // CheckAuthorisation only when AuthorisedByTwo is set.
    CheckAuthorisationWhenByTwo,
};

// Runs the gate: shows the dialog and the refusal message as the gate says.
// True when the command may go ahead.
bool passGate(Gate gate);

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

// Shows frmAuthorise modally.
void showAuthorisationDialog();

// Asks for an authorisation: clears Authorised and AuthoriserId, shows the
// dialog and returns Authorised. A user whose password matched but whose
// ranking authorises nothing is told so ("No Access right") instead of the
// command ending without a word.
bool requestAuthorisation();
// The same message, for a gate that also accepts supervisor rights: shown
// when the dialog found the user but neither right was given.
void tellWhenRankRefused(bool granted);

// The shared supervisor check. Security installs its own; until then the
// built-in one serves (same rule: the dialog when SeekAuthorisation is set,
// and with AuthoriseElsewhere the operator may not authorise himself).
using CheckAuthorisationFn = std::function<bool()>;
void setCheckAuthorisation(CheckAuthorisationFn fn);
bool runCheckAuthorisation();
bool builtInCheckAuthorisation();

// The logged-in operator's rights class, taken from the operator's group (1 is
// the highest, 3 the lowest). Security installs the reader; until then every
// operator counts as class 3.
using OperatorClassFn = std::function<int()>;
void setOperatorClass(OperatorClassFn fn);
int operatorClass();

}  // namespace qm
