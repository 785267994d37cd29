#include "exchange/queryconsole.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"

#include <QRegularExpression>

namespace qm::exchange {

namespace {

constexpr int kQueryCodeLength = 500;

// Statements that end or open a transaction would take the typed statement
// out of the one it runs in, and with it out of its log row's.
bool isTransactionControl(const QString& upperFirstWord)
{
    static const QStringList words{QStringLiteral("BEGIN"),    QStringLiteral("COMMIT"),    QStringLiteral("ROLLBACK"),
                                   QStringLiteral("END"),      QStringLiteral("START"),     QStringLiteral("SAVEPOINT"),
                                   QStringLiteral("RELEASE"),  QStringLiteral("ABORT"),     QStringLiteral("PREPARE")};
    return words.contains(upperFirstWord);
}

void writeLog(DbConnection& db, const QString& text, const ConsoleUser& user, bool failed)
{
    db.execute(QStringLiteral("INSERT INTO SYSTEMQUERIES (QUERYCODE, USERID, TIMETRANS, AUTHORIZEDBY, FAILED) VALUES (?, ?, %1, ?, ?)")
                   .arg(db.dialect().serverNow()),
               {consoleQueryCode(text), user.operatorId, user.authoriserId, failed ? 1 : 0});
}

// A refused or failed attempt, logged after the statement's own transaction
// has gone; a log that cannot be written then is shown too.
void logFailure(DbConnection& db, const QString& text, const ConsoleUser& user)
{
    try {
        Transaction tx(db);
        writeLog(db, text, user, true);
        tx.commit();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

}  // namespace

void logConsoleRefusedAtMenu(DbConnection& db, int operatorId)
{
    logFailure(db, QString::fromLatin1(kConsoleRefusedAtMenu), ConsoleUser{operatorId, 0});
}

std::optional<QString> consoleFirstWord(const QString& text)
{
    const int blank = text.indexOf(QLatin1Char(' '), 1);
    if (blank < 0) return std::nullopt;
    return text.left(blank).trimmed();
}

QString consoleQueryCode(const QString& text)
{
    QString code = text;
    static const QRegularExpression password(QStringLiteral("PASSWORD"), QRegularExpression::CaseInsensitiveOption);
    if (code.contains(password)) {
        // A literal is a quote, then anything up to the next quote that is
        // not doubled.
        static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'?"));
        code.replace(literal, QStringLiteral("***"));
    }
    code.remove(QLatin1Char('\''));
    return code.trimmed().left(kQueryCodeLength);
}

ConsoleOutcome runConsoleStatement(DbConnection& db, const QString& text, const ConsoleUser& user)
{
    ConsoleOutcome out;
    const QString statement = text.trimmed();
    if (statement.isEmpty()) {
        out.clearText = true;
        return out;
    }
    const std::optional<QString> word = consoleFirstWord(text);
    if (!word) {
        logFailure(db, text, user);
        showStandardError(AppError::invalidArgument());
        return out;
    }
    const QString first = word->toUpper();
    if (isTransactionControl(first)) {
        logFailure(db, text, user);
        msgBox(QStringLiteral("The console runs each statement in a transaction of its own: \"") + *word +
                   QStringLiteral("\" is not run here"),
               QStringLiteral("Query"), MsgIcon::Warning);
        return out;
    }
    int rows = 0;
    try {
        Transaction tx(db);
        rows = db.execute(statement);
        writeLog(db, text, user, false);
        tx.commit();
    } catch (const AppError& e) {
        logFailure(db, text, user);
        showStandardError(e);
        return out;
    }
    if (first == QLatin1String("UPDATE")) out.rowsAffected = QString::number(rows) + QStringLiteral(" Row(s) updated");
    else if (first == QLatin1String("DELETE")) out.rowsAffected = QString::number(rows) + QStringLiteral(" Row(s) deleted");
    else return out;
    msgBox(QStringLiteral("Query executed"), QStringLiteral("Query"), MsgIcon::Information);
    return out;
}

}  // namespace qm::exchange
