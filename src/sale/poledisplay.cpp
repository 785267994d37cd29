#include "sale/poledisplay.h"

#include "core/apperror.h"
#include "core/formats.h"
#include "core/messages.h"

#include <QSerialPort>

namespace qm::pos {

namespace {

constexpr char kClear = 0x0C;
const QByteArray kScrollStart("\x1B\x51\x44", 3);
constexpr char kScrollEnd = 0x0D;

// The caption padded to 20 characters, then the amount right-aligned in 20:
// as many blanks as the first 20 characters of the amount fall short of 20.
QString captionAndAmount(const QString& caption, Money amount)
{
    const QString a = fmt::money(amount);
    const int pad = 20 - int(qMin<qsizetype>(a.size(), 20));
    return caption.leftJustified(20, QLatin1Char(' ')) + QString(pad, QLatin1Char(' ')) + a;
}

AppError portError(const QSerialPort& port, int number)
{
    return AppError(number, port.errorString());
}

}  // namespace

QString defaultPolePort() { return QStringLiteral("/dev/ttyS0"); }

PoleDisplay::PoleDisplay() : m_port(new QSerialPort)
{
    m_port->setPortName(defaultPolePort());
}

PoleDisplay::~PoleDisplay()
{
    if (m_port->isOpen()) m_port->close();
    delete m_port;
}

void PoleDisplay::setPortName(const QString& name)
{
    if (m_port->isOpen()) m_port->close();
    m_port->setPortName(name);
}

QString PoleDisplay::portName() const { return m_port->portName(); }

QByteArray PoleDisplay::bytes(const QString& text, bool scrolling)
{
    QByteArray out(1, kClear);
    // The display takes single-byte characters in the tills' 8-bit code page.
    if (scrolling) out += kScrollStart + text.toLatin1() + kScrollEnd;
    else out += text.toLatin1();
    return out;
}

QString PoleDisplay::totalText(Money total) { return captionAndAmount(QStringLiteral("TOTAL:"), total); }

QString PoleDisplay::changeText(Money change) { return captionAndAmount(QStringLiteral("CHANGE:"), change); }

QString PoleDisplay::inTenderText(const QString& tender, Money amount)
{
    return captionAndAmount((tender + QStringLiteral(" :")).left(20), amount);
}

QString PoleDisplay::payText(const QString& shownNetTotal) { return QStringLiteral("PAY:  ") + shownNetTotal; }

void PoleDisplay::message(const QString& text, bool scrolling)
{
    if (!m_enabled) return;
    try {
        if (!m_port->isOpen()) {
            if (!m_port->open(QIODevice::ReadWrite)) throw portError(*m_port, 8002);
            m_port->setBaudRate(QSerialPort::Baud9600);
            m_port->setDataBits(QSerialPort::Data8);
            m_port->setParity(QSerialPort::NoParity);
            m_port->setStopBits(QSerialPort::OneStop);
            m_port->setFlowControl(QSerialPort::NoFlowControl);
        }
        // The clear goes out on its own, then the message as one output.
        const QByteArray all = bytes(text, scrolling);
        for (const QByteArray& part : {all.left(1), all.mid(1)}) {
            if (part.isEmpty()) continue;
            if (m_port->write(part) != part.size() || !m_port->waitForBytesWritten(2000))
                throw portError(*m_port, 8012);
        }
        m_port->flush();
        m_port->close();
    } catch (const AppError& e) {
        // The port stays open after a failed output; the next message finds it
        // open, sends and closes it.
        showStandardErrorTwoBlanks(e);
    }
}

}  // namespace qm::pos
