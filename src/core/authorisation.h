#pragma once
// The answer of an authorisation: who gave it and when. A gate that lets a
// command go ahead hands one back (core/gates.h); the command takes the
// authoriser from it, never from a program-wide value.

#include <QDateTime>

namespace qm {

struct Authorisation {
    // The authoriser's SYSTEMUSERS.USERID. When the branch does not seek
    // authorisation nobody is asked and it is the last authoriser named in
    // this session (0 for none): a session's authorisers end with it.
    int by = 0;
    int groupId = 0;        // the authoriser's group
    bool admin = false;     // an administrator (ranking 1)
    bool supervisor = false;
    QDateTime at;           // when it was given
    bool asked = false;     // the authoriser answered the dialog for this one
};

}  // namespace qm
