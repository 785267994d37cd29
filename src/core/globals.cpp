#include "core/branchsettings.h"
#include "core/globals.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/sessionwriter.h"

namespace qm {

namespace {
std::unique_ptr<Globals>& instance()
{
    static std::unique_ptr<Globals> gl = std::make_unique<Globals>();
    return gl;
}
}  // namespace

Globals& g() { return *instance(); }

void resetGlobals()
{
    // The old object is destroyed here, so a reference kept from an earlier g() must not be used
    // afterwards.
    instance() = std::make_unique<Globals>();
    endSession();
    forgetBranchSettings();
    adjustBranchSettings({});
}

namespace {
// The exchange rate of the stamped block running, none outside one.
std::optional<Rate>& stampedExchangeRate()
{
    static std::optional<Rate> rate;
    return rate;
}

std::optional<Session> standInSession(const DocumentStamp& stamp)
{
    // Only user id, till and branch number change; the rest of the session is carried over.
    Session s = sessionOrNobody();
    s.user.id = stamp.userId;
    s.tillNo = stamp.tillNo;
    s.branch.branchNo = stamp.branchNo;
    return exchangeSession(std::move(s));
}
}  // namespace

ScopedDocumentStamp::ScopedDocumentStamp(const DocumentStamp& stamp)
    : m_outerRate(stampedExchangeRate()), m_outerSession(standInSession(stamp))
{
    // Set after the members have taken the outer rate and session, so nested stamps unwind one
    // level at a time.
    stampedExchangeRate() = stamp.exchangeRate;
}

ScopedDocumentStamp::~ScopedDocumentStamp()
{
    exchangeSession(std::move(m_outerSession));
    stampedExchangeRate() = m_outerRate;
}

Rate documentExchangeRate(DbConnection& db)
{
    if (const std::optional<Rate>& stamped = stampedExchangeRate()) return *stamped;
    return branchSettings(db).exchangeRate;
}

DbConnection& db()
{
    auto& c = g().DbConnection;
    if (!c || !c->isOpen())
        throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    return *c;
}

}  // namespace qm
