#include "exchange/queryconsole.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/pgclient.h"

#include <QRegularExpression>
#include <algorithm>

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

// Characters as the PostgreSQL server reads them: its blanks (ASCII only),
// and the characters of a name, where every character past ASCII counts as
// a letter (SQLite reads them alike).
bool isServerBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f' || u == u'\v';
}

bool startsName(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' || u >= 0x80;
}

bool continuesName(QChar c) { return startsName(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('$'); }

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

// The end of the comment that starts at `at` ("--" to the line's end, or
// "/*" to its matching "*/", nested), or -1 when no comment starts there.
qsizetype endOfComment(const QString& text, qsizetype at)
{
    const qsizetype n = text.size();
    auto next = [&](qsizetype k) { return k + 1 < n ? text.at(k + 1) : QChar(); };
    if (text.at(at) == QLatin1Char('-') && next(at) == QLatin1Char('-')) {
        qsizetype i = at + 2;
        while (i < n && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\r')) ++i;
        return i;
    }
    if (text.at(at) != QLatin1Char('/') || next(at) != QLatin1Char('*')) return -1;
    qsizetype i = at;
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
    return qMin(i, n);
}

// The first word of one statement as the server reads it: after its blanks
// and comments, the name it begins with (empty when it begins otherwise).
QString leadingWord(const QString& statement)
{
    qsizetype i = 0;
    const qsizetype n = statement.size();
    while (i < n) {
        if (isServerBlank(statement.at(i))) {
            ++i;
        } else if (const qsizetype end = endOfComment(statement, i); end >= 0) {
            i = end;
        } else {
            break;
        }
    }
    if (i >= n || !startsName(statement.at(i))) return {};
    const qsizetype start = i;
    while (i < n && continuesName(statement.at(i))) ++i;
    return statement.mid(start, i - start);
}

// One statement of a typed text and its first word.
struct Statement {
    QString text;
    QString firstWord;
};

// A text cut into statements at each semicolon outside quoted texts ('...',
// E'...', "...", $tag$...$tag$) and comments, as the servers cut it. The cut
// is only a reading: each statement goes to the server alone, which refuses
// a piece holding more than one command, so a text read otherwise here fails
// whole instead of running otherwise than it was read.
QList<Statement> splitStatements(const QString& text)
{
    static const QRegularExpression dollarTag(QStringLiteral("\\$(?:[A-Za-z_\\x{80}-\\x{10FFFF}][A-Za-z0-9_\\x{80}-\\x{10FFFF}]*)?\\$"));
    QList<Statement> out;
    const qsizetype n = text.size();
    qsizetype from = 0;
    qsizetype i = 0;
    auto cut = [&](qsizetype to) {
        const QString piece = text.mid(from, to - from);
        // (blanks alone are no statement; anything else goes to the server)
        if (!std::all_of(piece.cbegin(), piece.cend(), isServerBlank)) out.append({piece, leadingWord(piece)});
    };
    while (i < n) {
        const QChar c = text.at(i);
        if (const qsizetype end = endOfComment(text, i); end >= 0) {
            i = end;
        } else if (c == QLatin1Char(';')) {
            cut(i);
            from = ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = endOfQuoted(text, i, false);
        } else if (c == QLatin1Char('$')) {
            const auto tag = dollarTag.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (tag.hasMatch()) {
                const qsizetype close = text.indexOf(tag.captured(), i + tag.capturedLength());
                i = close < 0 ? n : close + tag.capturedLength();
            } else {
                ++i;
            }
        } else if (startsName(c)) {
            const qsizetype start = i;
            while (i < n && continuesName(text.at(i))) ++i;
            if (i < n && text.at(i) == QLatin1Char('\'') && i - start == 1 && (c == QLatin1Char('E') || c == QLatin1Char('e')))
                i = endOfQuoted(text, i, true);
        } else {
            ++i;
        }
    }
    cut(n);
    return out;
}

// The statements of a text in turn, inside the transaction the caller has
// open; the first that fails ends the run with its own error. On PostgreSQL
// each goes alone, and the transaction must still be open after each: a
// statement that ended it stops the run there. SQLite reads the text itself
// a statement at a time and refuses one that would end the transaction.
int runStatements(DbConnection& db, const QString& text, const QList<Statement>& statements)
{
    PGconn* conn = db.engine() == Engine::PostgreSQL ? pg::connection(db.database()) : nullptr;
    if (!conn) return db.executeScript(text);
    // Any statement may change a layout a kept statement reads.
    db.releaseKeptStatements();
    int rows = 0;
    for (const Statement& s : statements) {
        // The extended protocol takes a single command: a piece holding
        // several is refused whole, nothing of it run.
        if (!PQsendQueryParams(conn, s.text.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
            throw pg::error(conn, nullptr);
        rows += pg::takeResults(conn);
        if (PQtransactionStatus(conn) != PQTRANS_INTRANS)
            throw AppError(AppError::Unspecified, QStringLiteral("\"%1\" ended the console's transaction: the statements before it "
                                                                 "stay done, and those after it were not run")
                                                      .arg(s.text.trimmed().left(80)));
    }
    return rows;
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

ConsoleOutcome runConsoleStatement(DbConnection& db, const QString& text, const ConsoleUser& user,
                                   const std::function<void(const QString&)>& showCount)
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
    // The typed statement's first word, then each statement's own as the
    // server reads it.
    const QList<Statement> statements = splitStatements(statement);
    QStringList words{*word};
    for (const Statement& s : statements) words << s.firstWord;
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
        // All of the text and its log row, or nothing of it.
        Transaction tx(db);
        rows = runStatements(db, statement, statements);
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
    if (showCount) showCount(*out.rowsAffected);
    msgBox(QStringLiteral("Query executed"), QStringLiteral("Query"), MsgIcon::Information);
    return out;
}

}  // namespace qm::exchange
