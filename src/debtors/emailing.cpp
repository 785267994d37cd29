#include "debtors/emailing.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/session.h"
#include "core/keyvaluefile.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "debtors/statementfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <curl/curl.h>

namespace qm::debtors {

namespace {

QString oneLine(QString s)
{
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

QByteArray headerText(const QString& s)
{
    const QString t = oneLine(s);
    for (const QChar c : t)
        if (c.unicode() > 126) return "=?UTF-8?B?" + t.toUtf8().toBase64() + "?=";
    return t.toLatin1();
}

QByteArray crlfText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

void ensureCurl()
{
    static CurlGlobal global;
}

struct UploadState {
    QByteArray data;
    qsizetype pos = 0;
};

size_t readPayload(char* buffer, size_t size, size_t nitems, void* userdata)
{
    auto* st = static_cast<UploadState*>(userdata);
    const size_t room = size * nitems;
    const size_t left = size_t(st->data.size() - st->pos);
    const size_t n = std::min(room, left);
    if (n > 0) {
        memcpy(buffer, st->data.constData() + st->pos, n);
        st->pos += qsizetype(n);
    }
    return n;
}

class SmtpTransport : public MailTransport {
public:
    explicit SmtpTransport(MailSettings s) : m_s(std::move(s)) {}

    void logon() override
    {
        ensureCurl();
        if (m_s.server.trimmed().isEmpty() || m_s.port <= 0 || m_s.port > 65535)
            throw AppError(AppError::InvalidArgument, QStringLiteral("The mail server is not set up: SERVER and PORT in Mail.ini name it"));
        if (!isValidMailAddress(m_s.sender))
            throw AppError(AppError::InvalidArgument, QStringLiteral("The sender's mail address is not valid: SENDER in Mail.ini gives it"));
        refusePlainLogin();
    }

    void send(const MailMessage& m) override
    {
        refusePlainLogin();
        if (!isValidMailAddress(m.to))
            throw AppError(AppError::InvalidArgument, QStringLiteral("Invalid mail address: ") + oneLine(m.to));
        CURL* curl = curl_easy_init();
        if (!curl) throw AppError(7, QStringLiteral("Out of memory"));
        MailMessage withSender = m;
        if (withSender.from.isEmpty()) withSender.from = m_s.sender;
        UploadState payload{buildMimeMessage(withSender), 0};
        const QByteArray scheme = m_s.security == MailSecurity::Tls ? "smtps://" : "smtp://";
        const QByteArray url = scheme + m_s.server.trimmed().toUtf8() + ':' + QByteArray::number(m_s.port);
        const QByteArray from = '<' + m_s.sender.trimmed().toUtf8() + '>';
        const QByteArray to = '<' + m.to.trimmed().toUtf8() + '>';
        const QByteArray user = m_s.userName.toUtf8();
        QByteArray pass = m_s.password.toUtf8();
        curl_slist* rcpt = curl_slist_append(nullptr, to.constData());
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        if (m_s.security == MailSecurity::StartTls) curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        if (!user.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, pass.constData());
        }
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readPayload);
        curl_easy_setopt(curl, CURLOPT_READDATA, &payload);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_s.timeoutSeconds));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(m_s.timeoutSeconds));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        const CURLcode rc = curl_easy_perform(curl);
        curl_slist_free_all(rcpt);
        curl_easy_cleanup(curl);
        pass.fill('\0');
        if (rc != CURLE_OK)
            throw AppError(QString::number(int(rc)), QStringLiteral("Mail not sent: ") + QString::fromUtf8(curl_easy_strerror(rc)));
    }

private:
    // A login over plain SMTP would send the password readable by anyone on
    // the way.
    void refusePlainLogin() const
    {
        if (!m_s.userName.isEmpty() && m_s.security == MailSecurity::None)
            throw AppError(AppError::InvalidArgument,
                           QStringLiteral("The mail server login needs SECURITY=STARTTLS or SECURITY=TLS in Mail.ini: "
                                          "the password is never sent unencrypted"));
    }

    MailSettings m_s;
};

void hideProgress(const StatementRunHooks& hooks)
{
    if (hooks.progress) hooks.progress(QString(), 0);
}

}  // namespace

QString mailSettingsPath() { return Workstation::path(QStringLiteral("Mail.ini")); }

MailSettings readMailSettings(const QString& path)
{
    MailSettings s;
    if (!QFileInfo::exists(path))
        throw AppError(AppError::FileNotFound, QStringLiteral("File not found (%1): it names the mail server the statements go "
                                                              "through (SERVER, PORT, SECURITY, SENDER)")
                                                   .arg(QDir::toNativeSeparators(path)));
    readKeyValueFile(path, [&s](const QString& key, const QString& value) {
        const QString v = value.trimmed();
        if (key == QLatin1String("SERVER")) s.server = v;
        else if (key == QLatin1String("PORT")) s.port = v.toInt();
        else if (key == QLatin1String("SECURITY")) {
            const QString u = v.toUpper();
            if (u == QLatin1String("TLS")) s.security = MailSecurity::Tls;
            else if (u == QLatin1String("STARTTLS")) s.security = MailSecurity::StartTls;
            else if (u == QLatin1String("NONE") || u.isEmpty()) s.security = MailSecurity::None;
            else
                throw AppError(AppError::InvalidArgument,
                               QStringLiteral("Mail.ini: SECURITY must be NONE, STARTTLS or TLS, not \"%1\"").arg(oneLine(v)));
        } else if (key == QLatin1String("USERNAME")) s.userName = v;
        else if (key == QLatin1String("SENDER")) s.sender = v;
        else if (key == QLatin1String("TIMEOUT")) s.timeoutSeconds = std::max(1, v.toInt());
    });
    s.password = qEnvironmentVariable("QUILLOMART_SMTP_PASSWORD");
    return s;
}

void writeMailSettings(const QString& path, const MailSettings& s)
{
    const QString security = s.security == MailSecurity::Tls ? QStringLiteral("TLS")
                             : s.security == MailSecurity::StartTls ? QStringLiteral("STARTTLS") : QStringLiteral("NONE");
    writeKeyValueFile(path, {{QStringLiteral("SERVER"), oneLine(s.server)},
                             {QStringLiteral("PORT"), QString::number(s.port)},
                             {QStringLiteral("SECURITY"), security},
                             {QStringLiteral("USERNAME"), oneLine(s.userName)},
                             {QStringLiteral("SENDER"), oneLine(s.sender)},
                             {QStringLiteral("TIMEOUT"), QString::number(s.timeoutSeconds)}});
}

bool isValidMailAddress(const QString& address)
{
    const QString a = address.trimmed();
    if (a.count(QLatin1Char('@')) != 1 || a.startsWith(QLatin1Char('@')) || a.endsWith(QLatin1Char('@'))) return false;
    for (const QChar c : a)
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(',') || c.unicode() < 0x20) return false;
    return true;
}

QByteArray buildMimeMessage(const MailMessage& m, const QString& boundaryIn)
{
    const QByteArray boundary = boundaryIn.isEmpty() ? ("=_qm_" + QUuid::createUuid().toByteArray(QUuid::Id128)) : boundaryIn.toLatin1();
    QByteArray out;
    const QLocale c = QLocale::c();
    const QDateTime now = Clock::now();
    const int offset = now.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3").arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0')).arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    out += "Date: " + c.toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() + zone.toLatin1() + "\r\n";
    out += "From: <" + headerText(m.from.trimmed()) + ">\r\n";
    out += "To: <" + headerText(m.to.trimmed()) + ">\r\n";
    out += "Subject: " + headerText(m.subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += "\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    out += crlfText(m.text);
    if (!out.endsWith("\r\n")) out += "\r\n";
    if (!m.attachmentName.isEmpty()) {
        const QByteArray name = headerText(m.attachmentName).replace('"', '\'');
        out += "--" + boundary + "\r\n";
        out += "Content-Type: text/html; name=\"" + name + "\"\r\n";
        out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray b64 = m.attachment.toBase64();
        for (qsizetype i = 0; i < b64.size(); i += 76) out += b64.mid(i, 76) + "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

std::unique_ptr<MailTransport> makeSmtpTransport(const MailSettings& settings) { return std::make_unique<SmtpTransport>(settings); }

void defaultStatementDates(DbConnection& db, QDate& start, QDate& end)
{
    const auto row = SettingsRow::controls(db, {QStringLiteral("FIRSTDAY"), QStringLiteral("LASTDAY")});
    if (!row.exists()) throw AppError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted"));
    const QDate last = row.date(QStringLiteral("LASTDAY"));
    start = last.addDays(1);
    end = QDate(start.year(), start.month(), start.daysInMonth());
}

StatementRunResult runStatementEmails(DbConnection& db, const QString& programFolder, const QDate& start, const QDate& end,
                                      const QString& message, const std::function<std::unique_ptr<MailTransport>()>& transport,
                                      const StatementRunHooks& hooks)
{
    StatementRunResult result;
    const QString label = QStringLiteral("Emailing Statements");
    QList<QSqlRecord> debtors;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM DEBTORS WHERE EMAIL IS NOT NULL AND EMAIL <> '' AND NOT (%1 LIKE 'SYS%') "
                                             "ORDER BY ACCOUNTID")
                                  .arg(db.dialect().upper(QStringLiteral("ACCOUNTNO"))));
        while (q.next()) debtors.append(q.record());
    }
    try {
        if (!debtors.isEmpty()) {
            const int n = int(debtors.size());
            std::unique_ptr<MailTransport> mail = transport();
            mail->logon();
            if (hooks.progress) hooks.progress(label, 0);
            const QString comms = QDir(programFolder).filePath(QStringLiteral("Comms"));
            QDir().mkpath(comms);
            auto slotPath = [&comms](int slot) { return QDir(comms).filePath(QStringLiteral("Acc%1.html").arg(slot)); };
            QStringList addresses;
            int slot = 1;
            const QString branchName = session().branch.name;
            const QString subject = branchName.trimmed() + QStringLiteral(" Statement");
            const QString text = QStringLiteral("Please Open the attachment to view your ") + branchName + QStringLiteral(" Statement.\r");
            auto sendBatch = [&](int lastSlot) {
                for (int k = 1; k <= lastSlot; ++k) {
                    QFile f(slotPath(k));
                    if (!f.open(QIODevice::ReadOnly)) throw AppError::pathFileAccess();
                    mail->send(MailMessage{QString(), addresses.value(k - 1), subject, text,
                                           QStringLiteral("Account.html"), f.readAll()});
                    ++result.sent;
                }
            };
            for (int i = 0; i < n; ++i) {
                const QSqlRecord& d = debtors[i];
                if (d.value(QStringLiteral("CREDITLIMIT")).isNull()) throw AppError::invalidUseOfNull();
                const qint64 accountId = d.value(QStringLiteral("ACCOUNTID")).toLongLong();
                const auto hist = db.firstRow(QStringLiteral("SELECT OPENING_BALANCE, CUTOFF_DATE FROM DEBTOR_BALSHISTORY "
                                                             "WHERE ACCOUNTID = ? AND PERIODEND = ?"),
                                              {accountId, end});
                Money opening;
                QDate cutoff;
                if (hist) {
                    if (hist->value(0).isNull() || hist->value(1).isNull()) throw AppError::invalidUseOfNull();
                    opening = Money::fromVariant(hist->value(0));
                    cutoff = dayOf(hist->value(1));
                } else if (db.exists(QStringLiteral("SELECT 1 FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {accountId})) {
                    hideProgress(hooks);
                    msgBox(QStringLiteral("Opening Balance Not Found"), QStringLiteral("Emailing Error"), MsgIcon::Stop);
                    return result;
                }
                // An account without a balance row has had no document yet:
                // it owes nothing and its statement starts at 0, as one whose
                // row was closed at 0 would.
                addresses.append(d.value(QStringLiteral("EMAIL")).toString().trimmed());
                WriteStatementFile(db, slotPath(slot), d, opening, cutoff, start, end, message);
                ++result.written;
                if (hooks.progress) hooks.progress(label, int(qint64(result.written) * 100 / n));
                const bool last = i == n - 1;
                if (slot == 5 || last) {
                    sendBatch(slot);
                    addresses.clear();
                    slot = 1;
                } else {
                    ++slot;
                }
            }
        }
    } catch (...) {
        hideProgress(hooks);
        throw;
    }
    hideProgress(hooks);
    result.completed = true;
    msgBox(QStringLiteral("Sending is Complete"), QStringLiteral("Statement Emailing"), MsgIcon::Information);
    return result;
}

}  // namespace qm::debtors
