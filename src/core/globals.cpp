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
    instance() = std::make_unique<Globals>();
    endSession();
}

DbConnection& db()
{
    auto& c = g().DbConnection;
    if (!c || !c->isOpen())
        throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    return *c;
}

}  // namespace qm
