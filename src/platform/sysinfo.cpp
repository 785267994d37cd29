#include "platform/sysinfo.h"

#include <QProcess>
#include <QStandardPaths>

namespace qm {

QStringList systemInfoCandidates()
{
    // QUILLOMART_SYSINFO names the program of this workstation's choice.
    QStringList list;
    const QString chosen = qEnvironmentVariable("QUILLOMART_SYSINFO");
    if (!chosen.isEmpty()) list << chosen;
    list << QStringLiteral("hardinfo") << QStringLiteral("gnome-system-monitor") << QStringLiteral("plasma-systemmonitor")
         << QStringLiteral("xfce4-taskmanager");
    return list;
}

bool startSystemInformation()
{
    for (const QString& candidate : systemInfoCandidates()) {
        const QString program = QStandardPaths::findExecutable(candidate);
        if (program.isEmpty()) continue;
        // The first program found is the one: when it does not start, the
        // others are not tried.
        return QProcess::startDetached(program, {});
    }
    return false;
}

}  // namespace qm
