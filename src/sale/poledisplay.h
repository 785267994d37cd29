#pragma once
// The customer pole display: a two-line, twenty-character display on a serial
// port (9600 baud, 8 data bits, no parity, 1 stop bit, no flow control),
// opened and closed around each message. Every message clears the display
// first; a scrolling message runs along the upper line.

#include "core/money.h"

#include <QByteArray>
#include <QString>

class QSerialPort;

namespace qm::pos {

class PoleDisplay {
public:
    PoleDisplay();
    ~PoleDisplay();
    PoleDisplay(const PoleDisplay&) = delete;
    PoleDisplay& operator=(const PoleDisplay&) = delete;

    // Off: messages are dropped and no port is touched.
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    // The device of the display's serial port ("/dev/ttyS0" for port 1).
    void setPortName(const QString& name);
    QString portName() const;

    // Sends the message; a failing port shows the standard error box (two
    // blanks after the number) and the message is lost.
    void message(const QString& text, bool scrolling);

    // The bytes one message puts on the line.
    static QByteArray bytes(const QString& text, bool scrolling);
    // "TOTAL:" padded to 20, then the amount right-aligned in 20.
    static QString totalText(Money total);
    // "CHANGE:" padded to 20, then the amount right-aligned in 20.
    static QString changeText(Money change);
    // Money handed back in a tender other than the base currency's, as the
    // sale screen names it beside its totals: the tender's name and " :"
    // (its first 20 characters) padded to 20, then the amount right-aligned
    // in 20.
    static QString inTenderText(const QString& tender, Money amount);
    // "PAY:  " and the net total as shown.
    static QString payText(const QString& shownNetTotal);

private:
    bool m_enabled = false;
    QSerialPort* m_port;
};

// The device name for serial port 1 of this workstation.
QString defaultPolePort();

}  // namespace qm::pos
