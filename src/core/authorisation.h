#pragma once
// The answer of an authorisation: who gave it and when. A gate that lets a
// command go ahead hands one back (core/gates.h); the command takes the
// authoriser from it, never from a program-wide value.

#include <QDateTime>

namespace qm {

struct Authorisation {
    // The authoriser's SYSTEMUSERS.USERID; 0 when the branch does not seek
    // authorisation and nobody was asked.
    int by = 0;
    int groupId = 0;        // the authoriser's group, 0 when nobody was asked
    bool admin = false;     // an administrator (ranking 1)
    bool supervisor = false;
    QDateTime at;           // when it was given
};

}  // namespace qm
