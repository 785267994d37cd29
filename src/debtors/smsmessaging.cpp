/*
 * Builds balance messages or reads messages from a file, stores them as queue rows, and then runs
 * a file exchange with a companion program. The functions that make rows only return them; nothing
 * reaches the database until they are queued in one transaction. The exchange is driven by two
 * timers: a single-shot one that writes the request and starts the companion, and a repeating one
 * that looks for the answer file. Its folder, companion and branch number must be set before the
 * first timer fires. Errors inside the exchange are shown to the user, and the finished signal
 * follows.
 */
#include "debtors/smsmessaging.h"

#include "core/markup.h"

#include "core/answerfile.h"
#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/workstation.h"
#include "debtors/ageing.h"
#include "debtors/periods.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTextStream>

namespace qm::debtors {

namespace {

const QString kSmsError = QStringLiteral("SMS Error");

bool startDetached(const QString& program, const QStringList& arguments)
{
    const QFileInfo info(program);
    // Checked first so that a missing or non-executable program gives a plain false, which the
    // exchange turns into its "File not found" error.
    if (!info.isFile() || !info.isExecutable()) return false;
    QProcess p;
    p.setProgram(info.absoluteFilePath());
    p.setArguments(arguments);
    // The companion runs in its own folder, whatever the current directory of this program is, and
    // its three standard streams are cut off from ours.
    p.setWorkingDirectory(info.absolutePath());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    return p.startDetached();
}

QString xmlText(const QString& s) { return escapeMarkup(s, Markup::Xml); }

}  // namespace

bool readsAsNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (c.isSpace()) return false;
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

QString balanceMessageText(const QDate& asAt, Money balance)
{
    return QStringLiteral("Your Account Balance as at ") + asAt.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" is : ")
           + (balance.isNegative() ? QStringLiteral("-$") : QStringLiteral("$")) + fmt::money(balance.abs());
}

QString smsStoredText(const QString& message, const QString& branchName)
{
    const QString branch = branchName.left(38);
    // The branch takes its length out of the 140, and ". " adds two: a branch of 4 characters
    // leaves 136 for the message, one of 38 leaves 102, and both total 142 at most. The branch
    // name is therefore never cut by a long message.
    return message.trimmed().left(140 - int(branch.size())) + QStringLiteral(". ") + branch;
}

void refreshSmsAgeing(DbConnection& db, const QDate& to, bool rated)
{
    AgeingPeriods periods;
    // The rows run from newest to oldest and only their starts are used. With 30/06/2024 the
    // ageing gets 01/06, 01/05, 01/04, 01/03 and 01/02/2024 as its period starts.
    BuildAgeingPeriods(to.toString(QStringLiteral("dd/MM/yyyy")), periods);
    auto day = [&](int row, int col) { return readDateText(periods[row][col]); };
    RecalcDebtorAgeing(db, QStringLiteral("000"), QStringLiteral("ZZZ"), day(0, 0), to, day(1, 0), day(2, 0), day(3, 0), day(4, 0),
                       !rated);
}

QList<SmsRow> balanceMessages(DbConnection& db, const QDate& asAt)
{
    QList<SmsRow> rows;
    // The balance is read as it stands in REP_CLBAL and nothing is recalculated here, so the
    // ageing has to be brought up to date beforehand if the message is to match the date it names.
    QSqlQuery q = db.exec(QStringLiteral("SELECT B.REP_CLBAL, D.ACCOUNTNO, D.CELLPHONENO FROM DEBTOR_BALS B INNER JOIN DEBTORS D "
                                         "ON B.ACCOUNTID = D.ACCOUNTID WHERE NOT D.CELLPHONENO IS NULL ORDER BY D.ACCOUNTNO"));
    while (q.next()) {
        const Money bal = Money::fromVariant(q.value(0));
        const QString cell = q.value(2).toString();
        // The query leaves out null numbers only; an empty text is dropped here. Credits stay in,
        // since only a zero balance is skipped.
        if (bal.isZero() || cell.isEmpty()) continue;
        rows.append({cell, balanceMessageText(asAt, bal)});
    }
    return rows;
}

bool smsSetUp(DbConnection& db)
{
    const QString column = QStringLiteral("SMSUSER");
    return !SettingsRow::setup(db, {column}).text(column).trimmed().isEmpty();
}

int queueSmsMessages(DbConnection& db, const QList<SmsRow>& rows, const std::function<void(int)>& progress)
{
    const Session& who = session();
    int queued = 0;
    // The commit comes after the last row, so an exception on the way never reaches it and the
    // rows are not committed piecemeal.
    Transaction tx(db);
    for (int i = 0; i < rows.size(); ++i) {
        const SmsRow& r = rows[i];
        if (readsAsNumber(r.cellPhone)) {
            db.execute(QStringLiteral("INSERT INTO SMSTEXTINGMESSAGES (BRANCHNO, CELLPHONE, SMSMESSAGE, SMSSENT, TIMETRANS, USERID) "
                                      "VALUES (?, ?, ?, 0, ?, ?)"),
                       {who.branch.branchNo, r.cellPhone.trimmed(), smsStoredText(r.message, who.branch.name), Clock::now(),
                        who.user.id});
            ++queued;
        }
        // Skipped rows count towards the percentage too, so it still ends at 100: three rows
        // report 33, 66 and 100 whether or not each was queued.
        if (progress) progress(int((i + 1) * 100 / rows.size()));
    }
    tx.commit();
    return queued;
}

QList<SmsRow> readSmsImportFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw AppError::fileNotFound();
    QList<SmsRow> rows;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Only the first comma separates, so later ones stay in the message: "12345,Hello, Ann"
        // gives the number 12345 and the text "Hello, Ann". A heading line falls out because its
        // first field is not a number.
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        if (comma < 0) continue;
        const QString number = line.left(comma).trimmed();
        const QString message = line.mid(comma + 1).trimmed();
        if (!readsAsNumber(number) || message.isEmpty()) continue;
        rows.append({number, message});
    }
    return rows;
}

QString smsRequestPath(const QString& folder) { return QDir(folder).filePath(QStringLiteral("SMSRequest.xml")); }
QString smsResponsePath(const QString& folder) { return QDir(folder).filePath(QStringLiteral("SMSResponse.xml")); }

void deleteSmsFiles(const QString& folder)
{
    QFile::remove(smsRequestPath(folder));
    QFile::remove(smsResponsePath(folder));
}

void writeSmsRequest(const QString& folder, const QString& branchNo)
{
    QFile f(smsRequestPath(folder));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw AppError::pathFileAccess();
    keepToOwner(f);
    if (f.write((xmlText(branchNo) + QStringLiteral("\r\n")).toUtf8()) < 0) throw AppError::pathFileAccess();
}

void showSmsAnswer(const QString& firstLine, int listRows)
{
    // The comparison ignores case, so "Error 12" counts as a failure as well. Any other text, even
    // an empty one, is reported as success.
    if (firstLine.left(5).toUpper() == QLatin1String("ERROR"))
        msgBox(firstLine + QStringLiteral(" Call Helpdesk for assistance"), kSmsError, MsgIcon::Stop);
    else
        msgBox(listRows > 1 ? QStringLiteral("SMS Text Messages Sent Successfully") : QStringLiteral("SMS Text Message Sent Successfully"),
               QStringLiteral("SMS Texting"), MsgIcon::Information);
}

SmsExchange::SmsExchange(QObject* parent) : QObject(parent)
{
    m_request.setSingleShot(true);
    connect(&m_request, &QTimer::timeout, this, &SmsExchange::sendRequest);
    connect(&m_poll, &QTimer::timeout, this, &SmsExchange::poll);
}

void SmsExchange::start()
{
    // Also ends the polling of an earlier cycle, which could otherwise pick up that cycle's answer
    // during the new request delay.
    stop();
    m_request.start(requestDelayMs);
}

void SmsExchange::stop()
{
    m_request.stop();
    m_poll.stop();
}

bool SmsExchange::isRunning() const { return m_request.isActive() || m_poll.isActive(); }

void SmsExchange::sendRequest()
{
    try {
        // The old answer has to go before the companion starts, or the first poll would take it
        // for the answer to this request.
        deleteSmsFiles(folder);
        writeSmsRequest(folder, branchNo);
        const bool started = starter ? starter(companion, {}) : startDetached(companion, {});
        if (!started) throw AppError(53, QStringLiteral("File not found: ") + QFileInfo(companion).fileName());
        emit requestSent();
        m_polls = 0;
        // Polling starts only once the companion has been started. On an error before this point
        // neither timer is running, and the finished signal closes the cycle.
        m_poll.start(pollIntervalMs);
    } catch (const AppError& e) {
        showStandardError(e);
        emit finished();
    }
}

void SmsExchange::poll()
{
    ++m_polls;
    const QString path = smsResponsePath(folder);
    if (!QFile::exists(path)) {
        // With the default settings 600 polls at 500 ms give the companion about five minutes.
        if (maxPolls > 0 && m_polls >= maxPolls) {
            m_poll.stop();
            msgBox(QStringLiteral("No answer from the SMS service"), kSmsError, MsgIcon::Warning);
            emit finished();
        }
        return;
    }
    // Stopped before the answer is read and shown, so that no further tick can handle the same
    // file while a box is open.
    m_poll.stop();
    try {
        const AnswerFile f = AnswerFile::load(path);
        if (f.status == AnswerFile::Status::Missing || f.status == AnswerFile::Status::NotOpen) throw AppError::pathFileAccess();
        if (!f.read()) throw f.error();
        const qsizetype lineEnd = f.bytes.indexOf('\n');
        QString first = QString::fromUtf8(lineEnd < 0 ? f.bytes : f.bytes.left(lineEnd));
        while (first.endsWith(QLatin1Char('\n')) || first.endsWith(QLatin1Char('\r'))) first.chop(1);
        // An empty first line is an error only when nothing follows it: a file holding just CR LF
        // raises it, while an empty line with more bytes behind it is passed on.
        const bool atEnd = lineEnd < 0 || lineEnd + 1 >= f.bytes.size();
        if (first.isEmpty() && atEnd) throw AppError(62, QStringLiteral("Input past end of file"));
        showSmsAnswer(first, listRows ? listRows() : 0);
    } catch (const AppError& e) {
        showStandardError(e);
    }
    // Reached after a shown answer and after a caught error alike, so a listener can rely on it to
    // end its waiting state.
    emit finished();
}

}  // namespace qm::debtors
