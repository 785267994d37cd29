#pragma once
// Starting a companion program (the card terminal's socket client and the
// like): the program and its arguments are handed to the system as a list,
// never through a shell, and the program is not waited for.

#include "core/mainwindow.h"

#include <QString>
#include <QStringList>

namespace qm::platform {

// Starts the program detached. False (and a warning in the log) when users
// other than its owner can write it, the program does not exist, or it cannot
// be started.
bool startCompanion(const QString& program, const QStringList& arguments);
// The same, telling which of these refused it.
CompanionStart launchCompanion(const QString& program, const QStringList& arguments);

// Makes the main window's load (and every companion started through core's
// hook) start the program through launchCompanion().
void installCompanionStarter();

}  // namespace qm::platform
