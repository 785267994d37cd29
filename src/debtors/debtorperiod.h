#pragma once
// The debtors' period rule (reference/debtorperiod.h) as the debtors' own
// writers and their callers name it.

#include "reference/debtorperiod.h"

namespace qm::debtors {

using reference::closedPeriodText;
using reference::closedPeriodTitle;
using reference::holdAccountingPeriods;
using reference::inClosedPeriod;
using reference::openPeriodFirstDay;
using reference::shareAccountingPeriods;

}  // namespace qm::debtors
