/*
 * Holds the one current session, which the writers replace, swap or clear. session() hands out a
 * reference into it, so do not keep that across a writer's call.
 */
#include "core/session.h"

#include "core/apperror.h"
#include "core/gates.h"
#include "core/sessionwriter.h"

#include <optional>

namespace qm {

namespace {
std::optional<Session>& current()
{
    static std::optional<Session> s;
    return s;
}
quint64 g_lastNumber = 0;
}  // namespace

bool hasSession() { return current().has_value(); }

const Session& session()
{
    if (!current()) throw AppError(AppError::ObjectRequired, QStringLiteral("Object required"));
    return *current();
}

const Session& sessionOrNobody()
{
    static const Session nobody;
    return current() ? *current() : nobody;
}

void beginSession(Session s)
{
    s.number = ++g_lastNumber;
    current() = std::move(s);
    forgetAuthorisation();
}

std::optional<Session> exchangeSession(std::optional<Session> s)
{
    // The swap leaves the previous session in s; giving that back later restores it, number
    // included.
    std::swap(current(), s);
    return s;
}

void endSession()
{
    current().reset();
    forgetAuthorisation();
}

}  // namespace qm
