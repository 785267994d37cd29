#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/sharedpricing.h"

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
    instance() = std::make_unique<Globals>();
    endSession();
    forgetBranchSettings();
}

void setSharedPricing(const SharedPricing& p)
{
    Globals& gl = g();
    gl.UseForexFactor = p.useForexFactor;
    gl.ExchangeRate = p.exchangeRate;
    gl.RoundOffFactor = p.roundOffFactor;
}

namespace {
DocumentStamp exchangeStamp(const DocumentStamp& stamp)
{
    Globals& gl = g();
    const DocumentStamp before{gl.UserId, gl.TillNo, gl.LocalBranchNo, gl.ExchangeRate};
    gl.UserId = stamp.userId;
    gl.TillNo = stamp.tillNo;
    gl.LocalBranchNo = stamp.branchNo;
    gl.ExchangeRate = stamp.exchangeRate;
    return before;
}
}  // namespace

ScopedDocumentStamp::ScopedDocumentStamp(const DocumentStamp& stamp) : m_before(exchangeStamp(stamp)) {}

ScopedDocumentStamp::~ScopedDocumentStamp() { exchangeStamp(m_before); }

DbConnection& db()
{
    auto& c = g().DbConnection;
    if (!c || !c->isOpen())
        throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    return *c;
}

}  // namespace qm
