#pragma once
// The session and the branch switches the code under test runs with.

#include "core/branchsettings.h"
#include "core/session.h"

#include <functional>

namespace qm::test {

// The session the code under test runs in, changed as given (a default one,
// nobody at till 0 of no branch, when there is none yet). TestEnv begins the
// default one. Same number, authorisation kept.
void editSession(const std::function<void(Session&)>& change);
// Back to the start-of-program state with the default session (what TestEnv
// begins with).
void resetTestSession();
// A branch switch the test sets without a settings row: laid over every
// reading of the branch settings until resetTestSession or the next TestEnv.
void adjustSetting(const std::function<void(BranchSettings&)>& change);
template <class T, class V>
void setBranchSetting(T BranchSettings::*field, V value)
{
    adjustSetting([field, v = static_cast<T>(value)](BranchSettings& b) { b.*field = v; });
}

}  // namespace qm::test
