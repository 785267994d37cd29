/*
 * Accepts mail on a loopback port and hands the test copies of what arrived. SmtpSink moves the
 * server object to its own thread and waits until it listens, so port() is valid once the
 * constructor returns. Each connection has its own parse state: bytes gather in a buffer and are
 * taken out line by line, or as a whole body after DATA. A finished message goes into the one list
 * that both threads use, which is why the mutex is taken for writing and for reading.
 */
#pragma once
// A small SMTP server on loopback for the e-mail tests: EHLO/HELO, MAIL FROM,
// RCPT TO, DATA, RSET, NOOP and QUIT, no authentication. It runs on its own
// thread (the mail transport blocks the test's thread while it sends) and
// keeps every message it accepted. Recipients containing "refuse" are
// refused with 550.
#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

struct SinkMessage {
    QString from;
    QStringList recipients;
    QByteArray data;
};

class SmtpSinkServer : public QObject {
    Q_OBJECT
public:
    QTcpServer server;
    QMutex mutex;
    QList<SinkMessage> messages;

    void start()
    {
        // Port 0 lets the system pick a free port, which port() then reports.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) serve(s);
        });
    }

private:
    void serve(QTcpSocket* s)
    {
        // The handler below holds these three through shared pointers, so they last as long as its
        // connection to the socket and no two clients share them.
        auto state = std::make_shared<SinkMessage>();
        auto inData = std::make_shared<bool>(false);
        auto buffer = std::make_shared<QByteArray>();
        s->write("220 sink ESMTP\r\n");
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [=, this] {
            *buffer += s->readAll();
            for (;;) {
                if (*inData) {
                    const qsizetype end = buffer->indexOf("\r\n.\r\n");
                    qsizetype cut = end;
                    if (end < 0 && buffer->startsWith(".\r\n")) cut = -2;
                    if (end < 0 && cut != -2) return;
                    // "Hi\r\n.\r\n" gives end = 2: the body keeps its line end (4 bytes) and 7
                    // bytes leave the buffer. A cut of -2 marks an empty body, a lone ".\r\n".
                    QByteArray data = cut == -2 ? QByteArray() : buffer->left(end + 2);
                    buffer->remove(0, cut == -2 ? 3 : end + 5);
                    // SMTP senders double a dot that begins a line. The first line has no line
                    // break before it, so it is handled apart.
                    data.replace("\r\n..", "\r\n.");
                    if (data.startsWith("..")) data.remove(0, 1);
                    state->data = data;
                    {
                        QMutexLocker lock(&mutex);
                        messages.append(*state);
                    }
                    *state = SinkMessage();
                    *inData = false;
                    // Sent after the append, so a client that has this reply finds its message in
                    // the list.
                    s->write("250 queued\r\n");
                    continue;
                }
                const qsizetype eol = buffer->indexOf("\r\n");
                if (eol < 0) return;
                const QByteArray line = buffer->left(eol);
                buffer->remove(0, eol + 2);
                const QByteArray verb = line.left(4).toUpper();
                if (verb == "EHLO") s->write("250-sink\r\n250 8BITMIME\r\n");
                else if (verb == "HELO" || verb == "NOOP" || verb == "RSET") s->write("250 OK\r\n");
                else if (verb == "MAIL") {
                    state->from = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
                    s->write("250 OK\r\n");
                } else if (verb == "RCPT") {
                    const QString to = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
                    if (to.contains("refuse")) {
                        s->write("550 no such user\r\n");
                    } else {
                        state->recipients << to;
                        s->write("250 OK\r\n");
                    }
                } else if (verb == "DATA") {
                    *inData = true;
                    s->write("354 go ahead\r\n");
                } else if (verb == "QUIT") {
                    s->write("221 bye\r\n");
                    s->disconnectFromHost();
                    return;
                } else {
                    s->write("502 not implemented\r\n");
                }
            }
        });
    }
};

// The sink on its own thread; stops when it goes.
class SmtpSink {
public:
    SmtpSink()
    {
        m_server = new SmtpSinkServer;
        m_server->moveToThread(&m_thread);
        // The server is a member, not a child, so moving its owner does not move it.
        m_server->server.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(m_server, [this] { m_server->start(); }, Qt::BlockingQueuedConnection);
    }
    ~SmtpSink()
    {
        // Sockets and server must be destroyed on the thread they belong to, while its event loop
        // still runs.
        QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_server->server.serverPort(); }
    QList<SinkMessage> messages()
    {
        QMutexLocker lock(&m_server->mutex);
        return m_server->messages;
    }

private:
    QThread m_thread;
    SmtpSinkServer* m_server;
};
