/*
 * Holds one account range for the whole process, shared by all callers without a lock; it starts
 * empty, and an empty end is passed on as "0".
 */
#include "reports/accountrange.h"

namespace qm::reports {

namespace {

AccountRange& kept()
{
    static AccountRange range;
    return range;
}

QString orZero(const QString& text) { return text.isEmpty() ? QStringLiteral("0") : text; }

}  // namespace

AccountRange lastAccountRange() { return kept(); }
void keepAccountRange(const AccountRange& range) { kept() = range; }
QString accountFromParameter() { return orZero(kept().from); }
QString accountToParameter() { return orZero(kept().to); }

}  // namespace qm::reports
