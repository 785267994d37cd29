/*
 * Lets tests swap the running session, reset it with the globals, or overlay branch settings.
 */
#include "testsession.h"

#include "core/globals.h"
#include "core/sessionwriter.h"

namespace qm::test {

void editSession(const std::function<void(Session&)>& change)
{
    // Changed as a copy: if `change` throws, no session is exchanged or begun.
    Session s = sessionOrNobody();
    change(s);
    if (hasSession()) exchangeSession(std::move(s));
    else beginSession(std::move(s));
}

void resetTestSession()
{
    resetGlobals();
    beginSession(Session{});
}

void adjustSetting(const std::function<void(BranchSettings&)>& change)
{
    adjustBranchSettings(change);
}

}  // namespace qm::test
