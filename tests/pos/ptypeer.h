#pragma once
// The other end of a pseudo-terminal: the code under test opens the slave
// device as its serial port, the test reads what arrived on the master.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

class PtyPeer {
public:
    PtyPeer()
    {
        m_fd = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0) return;
        m_name = QString::fromLocal8Bit(ptsname(m_fd));
        termios t{};
        if (tcgetattr(m_fd, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_fd, TCSANOW, &t);
        }
        // Keep a slave descriptor open so the master does not see a hang-up
        // between the messages (the port is opened and closed around each).
        m_keep = ::open(m_name.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    }
    ~PtyPeer()
    {
        if (m_keep >= 0) ::close(m_keep);
        if (m_fd >= 0) ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0 && !m_name.isEmpty(); }
    QString slaveName() const { return m_name; }

    // Everything that arrives until the line stays quiet for quietMs.
    QByteArray readAll(int quietMs = 150)
    {
        QByteArray out;
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN)) break;
            char buf[512];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, int(n));
        }
        return out;
    }

private:
    int m_fd = -1;
    int m_keep = -1;
    QString m_name;
};
