#pragma once
// The fiscal device's Z reports for the Z-read print window. A request
// (the day's Z report, or the reprint of a date's) is written into the
// device's exchange folder, the companion started when the workstation asks
// for it, and a wait armed; each tick of the window's one-second timer looks
// for the report files QelRevmaxZRead1.txt .. 20.txt, prints each one found as
// its own raw job "RevMaxZReport" and deletes it. A tick that finds none
// counts a pass; the twentieth pass without a file gives up. A reprint walks
// the dates: once a date's files have printed, the next date is requested,
// until the To date is passed.
//
// The exchange folder is used as the workstation's Tillno.ini gives it
// (core's readTillnoDeviceKeys) and must be an existing absolute folder.

#include "core/money.h"
#include "fiscal/fiscaldevice.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace qm::tillcash {

class DeviceZReportWait {
public:
    static constexpr int GiveUpPasses = 20;

    struct Hooks {
        // Prints one report file's lines; false when the printer was not ready.
        std::function<bool(const QStringList& lines)> print;
        // The highest VAT rate ("0.00" when there is no VAT code).
        std::function<Money()> highestTaxRate;
        std::function<QDate()> today;
        // Arms (true) or disarms (false) the window's timer.
        std::function<void(bool armed)> arm;
    };

    DeviceZReportWait(fiscal::DeviceSettings settings, Hooks hooks);

    // The day's Z report: stale answer, error and request deleted, "ZREAD"
    // written, the companion started when asked, the wait armed. Throws
    // AppError (then nothing is armed).
    void requestZReport();
    // The reprint for from..to: every report file deleted, then the first
    // date requested. False when from lies after to ("End of RevMax Zread
    // Printing" shown, nothing written).
    bool requestReprint(const QDate& from, const QDate& to);

    enum class TickResult { Waiting, Printed, PrinterNotReady, GaveUp };
    // One tick. Errors show the standard box and disarm.
    TickResult tick();

    bool armed() const { return m_armed; }
    int passes() const { return m_passes; }
    QDate reprintDate() const { return m_reprintDate; }

private:
    void checkFolder() const;
    void setArmed(bool on);
    bool requestReprintDate();
    fiscal::DeviceSettings m_settings;
    Hooks m_hooks;
    bool m_armed = false;
    int m_passes = 0;
    bool m_reprinting = false;
    QDate m_reprintDate;
    QDate m_reprintTo;
};

}  // namespace qm::tillcash
