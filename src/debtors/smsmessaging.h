#pragma once
// SMS messages to debtors: the balance messages after an ageing run, the
// message rules, the queue rows in SMSTEXTINGMESSAGES and the exchange with
// the SMS companion through SMSRequest.xml and SMSResponse.xml in the program
// folder. The companion is started with an argument list, never a shell.

#include "core/money.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

struct SmsRow {
    QString cellPhone;
    QString message;
};

// Blanks around it ignored, the text converts to a number (none inside it).
bool readsAsNumber(const QString& text);
// "Your Account Balance as at dd/MM/yyyy is : $1,234.50" (a credit "-$12.00").
QString balanceMessageText(const QDate& asAt, Money balance);
// The stored message: the text trimmed and cut so that ". " and the first 38
// characters of the branch name follow it within 142 characters.
QString smsStoredText(const QString& message, const QString& branchName);

// Reruns the debtor ageing up to `to` for every account ("000" to "ZZZ").
void refreshSmsAgeing(DbConnection& db, const QDate& to, bool rated);
// One message per debtor with a cell phone number and a non-zero report balance.
QList<SmsRow> balanceMessages(DbConnection& db, const QDate& asAt);
// SETUP.SMSUSER is filled in.
bool smsSetUp(DbConnection& db);
// Queues every row whose number reads as a number, in one transaction; the
// callback gets the percentage after each row. Returns the rows queued.
int queueSmsMessages(DbConnection& db, const QList<SmsRow>& rows, const std::function<void(int)>& progress = {});
// Parses an import file: "number,message" lines; others passed over.
QList<SmsRow> readSmsImportFile(const QString& path);

// The exchange files.
QString smsRequestPath(const QString& folder);
QString smsResponsePath(const QString& folder);
void deleteSmsFiles(const QString& folder);
// The request: the branch number (escaped for XML) and CR LF. Throws AppError.
void writeSmsRequest(const QString& folder, const QString& branchNo);
// The answer's first line shown to the user: failure when it begins with "ERROR".
void showSmsAnswer(const QString& firstLine, int listRows);

// One send cycle after the rows are queued: after the request delay the old
// files are deleted, the request written and the companion started; then the
// answer file is polled until it appears or the poll limit passes.
class SmsExchange : public QObject {
    Q_OBJECT
public:
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
    explicit SmsExchange(QObject* parent = nullptr);

    int requestDelayMs = 3000;
    int pollIntervalMs = 500;
    int maxPolls = 600;  // 0: no limit
    QString folder;      // the program folder
    QString companion;   // the companion program
    QString branchNo;
    std::function<int()> listRows;  // rows in the list when the answer comes
    Starter starter;                // default: QProcess, detached

    void start();
    void stop();
    bool isRunning() const;

signals:
    void requestSent();
    void finished();  // answered, timed out or failed; the box was shown

private:
    void sendRequest();
    void poll();
    QTimer m_request;
    QTimer m_poll;
    int m_polls = 0;
};

}  // namespace qm::debtors
