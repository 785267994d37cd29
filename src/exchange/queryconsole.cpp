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

// The end of a quoted text that starts at `at` (a quote): a doubled quote
// stays inside it, and so does a quote after a backslash when `backslashes`
// (PostgreSQL's E'...'). The text's end when it has none.
qsizetype endOfQuoted(const QString& text, qsizetype at, bool backslashes)
{
    const QChar quote = text.at(at);
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (backslashes && c == QLatin1Char('\\')) {
            ++i;
        } else if (c == quote) {
            if (i + 1 < text.size() && text.at(i + 1) == quote) ++i;
            else return i + 1;
        }
    }
    return text.size();
}

// The first word of each statement of a text, split as the servers split
// it: at each semicolon outside quoted texts ('...', E'...', "...",
// $tag$...$tag$) and comments (-- to the line's end, /* */ nested).
QStringList statementFirstWords(const QString& text)
{
    static const QRegularExpression dollarTag(QStringLiteral("\\$(?:[A-Za-z_][A-Za-z0-9_]*)?\\$"));
    QStringList words;
    bool atStart = true;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto next = [&](qsizetype k) { return k + 1 < n ? text.at(k + 1) : QChar(); };
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('-') && next(i) == QLatin1Char('-')) {
            i = text.indexOf(QLatin1Char('\n'), i);
            if (i < 0) break;
        } else if (c == QLatin1Char('/') && next(i) == QLatin1Char('*')) {
            int depth = 0;
            do {
                if (text.at(i) == QLatin1Char('/') && next(i) == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else if (text.at(i) == QLatin1Char('*') && next(i) == QLatin1Char('/')) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            } while (i < n && depth > 0);
        } else if (c == QLatin1Char(';')) {
            atStart = true;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = endOfQuoted(text, i, false);
            atStart = false;
        } else if (c == QLatin1Char('$')) {
            const auto tag = dollarTag.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (tag.hasMatch()) {
                const qsizetype close = text.indexOf(tag.captured(), i + tag.capturedLength());
                i = close < 0 ? n : close + tag.capturedLength();
            } else {
                ++i;
            }
            atStart = false;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_') || text.at(i) == QLatin1Char('$'))) ++i;
            const QString word = text.mid(start, i - start);
            if (atStart) words << word;
            atStart = false;
            if (i < n && text.at(i) == QLatin1Char('\'') && word.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0)
                i = endOfQuoted(text, i, true);
        } else {
            atStart = false;
            ++i;
        }
    }
    return words;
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
    // The typed statement's first word, then every later statement's in a
    // text of several.
    QStringList words = statementFirstWords(statement);
    words.prepend(*word);
    for (const QString& w : std::as_const(words)) {
        if (!isTransactionControl(w.toUpper())) continue;
        logFailure(db, text, user);
        msgBox(QStringLiteral("The console runs each statement in a transaction of its own: \"") + w +
                   QStringLiteral("\" is not run here"),
               QStringLiteral("Query"), MsgIcon::Warning);
        return out;
    }
    int rows = 0;
    try {
        Transaction tx(db);
        rows = db.executeScript(statement);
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
