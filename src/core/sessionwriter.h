#pragma once
// The only writers of the session (core/session.h): the login and the
// operator change begin one, replacing whatever was there; log off and the
// branch switch end it when the main window closes. Nothing else includes
// this header.

#include "core/session.h"

namespace qm {

// The session begins (login) or is replaced whole (operator change): the
// value given, under a new number.
void beginSession(Session s);
// The session ends (log off, branch switch, the end of the program).
void endSession();

}  // namespace qm
