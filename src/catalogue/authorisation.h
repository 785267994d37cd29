#pragma once
// The supervisor's authorisation that the catalogue's saves ask for: the
// authorisation dialog (frmAuthorise) is shown modally and its outcome read
// from the program-wide values it sets.

namespace qm::catalogue {

// True when a supervisor authorised. With AuthoriseElsewhere on, the
// authoriser must not be the logged-in operator ("Authorization cannot be
// done by the logged in operator").
bool askAuthorisation();

}  // namespace qm::catalogue
