#pragma once
// E-mailed statements: the statement run over every debtor with an e-mail
// address, in batches of five statement files (Comms/Acc1.html to Acc5.html),
// and the mail transport that sends them over SMTP.
//
// Mail settings live in Mail.ini in the program folder (KEY=value lines):
//   SERVER=mail.example.com   PORT=587   SECURITY=NONE|STARTTLS|TLS
//   USERNAME=statements       SENDER=statements@example.com
// SECURITY=NONE serves only a server that takes mail without a login: the
// transport refuses to log in without TLS or STARTTLS. Any other SECURITY
// value is an error naming the key.
// The password is never stored: it is typed in the window for the run (or
// taken from the environment variable QUILLOMART_SMTP_PASSWORD), kept only in
// memory, and never logged or shown.

#include "core/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

enum class MailSecurity { None, StartTls, Tls };

struct MailSettings {
    QString server;
    int port = 25;
    MailSecurity security = MailSecurity::None;
    QString userName;
    QString sender;
    QString password;  // in memory only
    int timeoutSeconds = 60;
};

QString mailSettingsPath();
// Reads Mail.ini (missing file: AppError 53). The password is not read from it.
MailSettings readMailSettings(const QString& path);
void writeMailSettings(const QString& path, const MailSettings& s);

struct MailMessage {
    QString from;
    QString to;
    QString subject;
    QString text;
    QString attachmentName;
    QByteArray attachment;
};

// The message as sent on the wire (headers, text part, base64 attachment),
// lines ended by CR LF. Header values have line breaks removed; non-ASCII
// subjects are encoded.
QByteArray buildMimeMessage(const MailMessage& m, const QString& boundary = {});
// A plain address check: one "@", no blanks, angle brackets or line breaks.
bool isValidMailAddress(const QString& address);

class MailTransport {
public:
    virtual ~MailTransport() = default;
    // Called once per run before the first message; throws AppError.
    virtual void logon() = 0;
    // Sends one message; throws AppError when the server refuses it.
    virtual void send(const MailMessage& m) = 0;
};

// SMTP through libcurl.
std::unique_ptr<MailTransport> makeSmtpTransport(const MailSettings& settings);

// The statement run.
struct StatementRunHooks {
    std::function<void(const QString& label, int percent)> progress;  // label "" and 0 at the end: hide
};
struct StatementRunResult {
    int written = 0;
    int sent = 0;
    bool completed = false;
};
// Runs the statements start..end with the message into folder/Comms, sending
// through the transport (created only when there is a debtor to send to).
// Shows its own boxes ("Opening Balance Not Found", "Sending is Complete");
// other errors are thrown as AppError to the caller after what was sent. An
// account without a balance row (no document on it yet) opens at 0.
StatementRunResult runStatementEmails(DbConnection& db, const QString& programFolder, const QDate& start, const QDate& end,
                                      const QString& message, const std::function<std::unique_ptr<MailTransport>()>& transport,
                                      const StatementRunHooks& hooks = {});

// Default dates: CONTROLS.LASTDAY + 1 to the end of that month. Throws when unreadable.
void defaultStatementDates(DbConnection& db, QDate& start, QDate& end);

}  // namespace qm::debtors
