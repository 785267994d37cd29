#pragma once
// The period rule (reference/closedperiod.h) as the debtors' own writers and
// their callers name it, in the debtors' words.

#include "reference/closedperiod.h"

namespace qm::debtors {

inline QString closedPeriodText() { return reference::closedPeriodText(reference::PeriodLedger::Debtors); }
inline QString closedPeriodTitle() { return reference::closedPeriodTitle(reference::PeriodLedger::Debtors); }
using reference::holdAccountingPeriods;
using reference::inClosedPeriod;
using reference::openPeriodFirstDay;
using reference::rowsInClosedPeriod;
using reference::shareAccountingPeriods;

}  // namespace qm::debtors
