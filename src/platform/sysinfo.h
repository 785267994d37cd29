#pragma once
// The platform's system information program, for the about box.

#include <QString>
#include <QStringList>

namespace qm {

// The programs tried, in order, when none is configured: the first found on
// the search path is started.
QStringList systemInfoCandidates();
// Starts the system information program in a window of its own. False when
// none is installed or it does not start.
bool startSystemInformation();

}  // namespace qm
