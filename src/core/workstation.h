#pragma once
// Where this workstation keeps its files. The program folder holds Tillno.ini,
// Printers.ini, BranchServerSetup.ini, Database.ini, the report catalogue and
// templates, slip texts and the companions' exchange files. It is chosen by
// the --folder option, else the QUILLOMART_HOME environment variable, else
// ~/.local/share/Quillomart.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace qm {

class Workstation {
public:
    static QString programFolder();
    static void setProgramFolder(const QString& path);
    // A file name inside the program folder.
    static QString path(const QString& fileName);
    static QString defaultProgramFolder();
    // A value of the workstation's Tillno.ini, trimmed; empty when the file
    // or the key is missing.
    static QString tillSetting(const QString& key);
    // The folder of the card terminal's exchange files (EFTEXCHANGEFOLDER in
    // Tillno.ini, else "EftExchange" in the program folder), created when
    // missing and kept for the workstation's user alone.
    static QString eftExchangeFolder();
    // The payment companion program (EFTCOMPANION in Tillno.ini, else
    // SocketClient in the program folder).
    static QString eftCompanion();
};

// The fiscal device's keys of a Tillno.ini: REVMAXFILEPATH (its first 200
// characters, its case kept: file names here are case-sensitive),
// REVMAXLOOPONCE (a Boolean) and REVMAXSERIALNO (upper case, first 200
// characters); a later line wins, an absent key stays empty.
struct TillnoDeviceKeys {
    std::optional<QString> folder;
    bool loopOnce = false;
    std::optional<QString> serialNo;
};
// What a file that cannot be read, a line without "=" or a loop-once value
// that is no Boolean does to the reading.
enum class TillnoErrors {
    Throw,          // AppError
    KeepReadSoFar,  // the keys read before it stay, a bad loop-once value is passed over
};
TillnoDeviceKeys readTillnoDeviceKeys(const QString& tillnoIni, TillnoErrors errors = TillnoErrors::Throw);
// The same keys of the workstation's own Tillno.ini.
TillnoDeviceKeys workstationDeviceKeys(TillnoErrors errors = TillnoErrors::Throw);

// The workstation's clock. Tests fix it; everything that stamps a date or time
// on the workstation's side asks here.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void setFixed(const QDateTime& t);  // invalid: back to the real clock
    static QDateTime fixed();                   // the fixed time; invalid while the clock runs
};

// The clock moved for a block (documents written as of a past day) and put
// back as it was, fixed at its time or running, when the block ends.
class ScopedClock {
public:
    ScopedClock() : m_before(Clock::fixed()) {}
    explicit ScopedClock(const QDateTime& t) : ScopedClock() { Clock::setFixed(t); }
    ~ScopedClock() { Clock::setFixed(m_before); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
    void set(const QDateTime& t) { Clock::setFixed(t); }

private:
    QDateTime m_before;
};

}  // namespace qm
