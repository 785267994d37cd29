/*
 * Tells which server errors let a document run again, and keeps a process-wide, atomic count of
 * such reruns.
 */
#include "core/documentwrite.h"

#include <atomic>

namespace qm {

namespace {
std::atomic<long> retries{0};
}

bool isSerialisationFailure(const AppError& e)
{
    const QString& n = e.number();
    return n == QLatin1String("40001") || n == QLatin1String("40P01");
}

long documentRetries() { return retries.load(); }

void noteDocumentRetry() { ++retries; }

}  // namespace qm
