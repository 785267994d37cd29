#pragma once
// The only writers of the session (core/session.h): the login and the
// operator change begin one, replacing whatever was there; log off and the
// branch switch end it when the main window closes. Nothing else includes
// this header.

#include "core/session.h"

#include <optional>

namespace qm {

// The session begins (login) or is replaced whole (operator change): the
// value given, under a new number.
void beginSession(Session s);
// The session ends (log off, branch switch, the end of the program).
void endSession();
// A block that writes documents in another user's, till's or branch's name
// (ScopedDocumentStamp) puts a session in for its duration and the one
// before back at its end: the same number, the authorisation kept.
std::optional<Session> exchangeSession(std::optional<Session> s);

}  // namespace qm
