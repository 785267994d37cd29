/*
 * Runs the wait between asking the fiscal device for a Z report and printing the files it answers
 * with. A request writes the device's request, starts the companion if asked, resets the pass
 * count and arms the wait; tick() then collects the files. During a reprint a successful tick
 * moves to the next date and requests it, which arms the wait again. The armed flag, the pass
 * count and the reprint dates are shared by these steps.
 */
#include "tillcash/devicezreports.h"

#include "core/apperror.h"
#include "core/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm::tillcash {

DeviceZReportWait::DeviceZReportWait(fiscal::DeviceSettings settings, Hooks hooks)
    : m_settings(std::move(settings)), m_hooks(std::move(hooks))
{
}

void DeviceZReportWait::setArmed(bool on)
{
    // The flag is set before the hook runs, so armed() already agrees inside it. This hook may be
    // left unset; the others are called without a test and must be given.
    m_armed = on;
    if (m_hooks.arm) m_hooks.arm(on);
}

void DeviceZReportWait::checkFolder() const
{
    const QString folder = m_settings.folder.trimmed();
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        throw AppError::pathNotFound();
}

void DeviceZReportWait::requestZReport()
{
    checkFolder();
    fiscal::writeZReadRequest(m_settings, m_hooks.highestTaxRate(), m_hooks.today());
    fiscal::startCompanionIfAsked(m_settings);
    // Cleared so that a tick does not carry on with the dates of an earlier reprint.
    m_reprinting = false;
    m_passes = 0;
    setArmed(true);
}

bool DeviceZReportWait::requestReprintDate()
{
    // The walk ends here: for the 1st to the 3rd, the dates 1, 2 and 3 are requested, and the 4th,
    // being past m_reprintTo, shows the closing box. The wait is not armed again.
    if (m_reprintDate > m_reprintTo) {
        m_reprinting = false;
        msgBox(QStringLiteral("End of RevMax Zread Printing"), QStringLiteral("QEL Revmax Functions"), MsgIcon::Information);
        return false;
    }
    // The request's own clean-up deletes every report file first.
    fiscal::writeZReadReprintRequest(m_settings, m_reprintDate, m_hooks.highestTaxRate());
    fiscal::startCompanionIfAsked(m_settings);
    m_reprinting = true;
    m_passes = 0;
    setArmed(true);
    return true;
}

bool DeviceZReportWait::requestReprint(const QDate& from, const QDate& to)
{
    checkFolder();
    // Report files left from an earlier request go before anything else.
    for (int n = 1; n <= fiscal::files::ZReportCount; ++n) {
        const QString path = fiscal::zReportPath(m_settings, n);
        if (QFile::exists(path) && !QFile::remove(path)) throw AppError::pathFileAccess();
    }
    m_reprintDate = from;
    m_reprintTo = to;
    return requestReprintDate();
}

DeviceZReportWait::TickResult DeviceZReportWait::tick()
{
    if (!m_armed) return TickResult::Waiting;
    try {
        // Disarmed before the first print: the printer's box runs the event
        // loop, and the timer must not tick into this one meanwhile. A
        // printer that is not ready keeps the file for a later request.
        bool disarmed = false;
        const fiscal::ZReportsTaken taken = fiscal::takeZReports(m_settings, [this, &disarmed](const QStringList& lines) {
            // Only the first file of a tick disarms; later files of the same tick find it done.
            if (!disarmed) setArmed(false);
            disarmed = true;
            return m_hooks.print(lines);
        });
        // Returns before the date moves on, so m_reprintDate still names the date being printed.
        if (taken.stopped) return TickResult::PrinterNotReady;
        if (taken.found()) {
            if (m_reprinting) {
                m_reprintDate = m_reprintDate.addDays(1);
                // The result is not needed: the files of this tick were printed whether or not
                // another date follows.
                requestReprintDate();
            }
            return TickResult::Printed;
        }
        // Ticks 1 to 19 without a file return Waiting and the 20th gives up.
        if (++m_passes >= GiveUpPasses) {
            setArmed(false);
            m_reprinting = false;
            msgBox(QStringLiteral("Revmax Zreport Reprint Not Responding. Try again"), QStringLiteral("Revmax Error"), MsgIcon::Stop);
            return TickResult::GaveUp;
        }
        return TickResult::Waiting;
    } catch (const AppError& e) {
        // Also catches a failed request for the next date, ending the reprint there.
        setArmed(false);
        m_reprinting = false;
        showStandardError(e);
        return TickResult::GaveUp;
    }
}

}  // namespace qm::tillcash
