#pragma once
// The fixed ways in which a command asks for an authorisation and tests its
// result. Every main-menu command that is guarded passes one of these. A gate
// that lets the command go ahead hands back the Authorisation (who, when);
// the command takes the authoriser from it.
//
// The one remaining bridge: the authorisation dialog frmAuthorise still
// leaves its verdict in the program-wide values (Authorised, AdminRights,
// SupervisorRights, AuthoriserId, AuthoriserGroupId), which the gates read
// once, right after it closes (askAuthoriser hands the answer on), and which
// the sale's save and the sale screen's per-transaction login still read
// until they take the answer too. Without seeking, the last authoriser the
// dialog named in the session stands (AuthoriserId). Nothing else reads them.

#include "core/authorisation.h"

#include <cstddef>
#include <functional>
#include <optional>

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
// Shows frmAuthorise modally and returns its answer; nothing of an earlier
// answer survives into it.
AuthoriserAnswer askAuthoriser();
// The session began, was replaced or ended (core/sessionwriter.h): no
// authoriser of the session before counts in the next one.
void forgetAuthorisation();
// Only shows it, for the till that still reads the dialog's verdict from the
// program-wide values (the bridge above).
void showAuthorisationDialog();

// Asks for an authorisation: shows the dialog and returns the authorisation
// when an administrator gave it. A user whose password matched but whose
// ranking authorises nothing is told so ("No Access right") instead of the
// command ending without a word.
std::optional<Authorisation> requestAuthorisation();
// The same message, for a gate that also accepts supervisor rights: shown
// when the dialog found the user but neither right was given.
void tellWhenRankRefused(bool granted);

// The shared supervisor check. Security installs its own; until then the
// built-in one serves (same rule: the dialog when SeekAuthorisation is set,
// and with AuthoriseElsewhere the operator may not authorise himself).
using CheckAuthorisationFn = std::function<std::optional<Authorisation>()>;
void setCheckAuthorisation(CheckAuthorisationFn fn);
// Bridge for the till's stand-ins that still answer yes or no and leave the
// authoriser in AuthoriserId: the authorisation is taken from there.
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
