#include "core/textcheck.h"

#include "core/apperror.h"
#include "core/dbconnection.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

namespace qm {

namespace {

// Column lengths of one table, upper-case column names.
QHash<QString, int> readLengths(DbConnection& db, const QString& table)
{
    QHash<QString, int> lengths;
    if (db.engine() == Engine::SQLite) {
        static const QRegularExpression declared(QStringLiteral("CHAR\\s*\\(\\s*(\\d+)\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
        QSqlQuery q = db.exec(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
        while (q.next()) {
            const auto m = declared.match(q.value(1).toString());
            if (m.hasMatch()) lengths.insert(q.value(0).toString().toUpper(), m.captured(1).toInt());
        }
    } else {
        QSqlQuery q = db.exec(QStringLiteral("SELECT COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS "
                                             "WHERE UPPER(TABLE_NAME) = UPPER(?) AND CHARACTER_MAXIMUM_LENGTH IS NOT NULL"),
                              {table});
        while (q.next()) {
            const int n = q.value(1).toInt();
            if (n > 0) lengths.insert(q.value(0).toString().toUpper(), n);
        }
    }
    return lengths;
}

}  // namespace

int textColumnLength(DbConnection& db, const QString& table, const QString& column)
{
    // Per connection (each database may be laid out at another version).
    static QHash<QString, QHash<QString, int>> cache;
    const QString key = db.database().connectionName() + QLatin1Char('/') + table.toUpper();
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, readLengths(db, table));
    return it->value(column.toUpper(), 0);
}

bool holdsControlCharacter(const QString& value)
{
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

QString textProblem(const QString& label, const QString& value, int maxLength)
{
    if (holdsControlCharacter(value))
        return QStringLiteral("%1 holds a control character (such as a NUL or a line break) that cannot be stored. "
                              "Type it again without it")
            .arg(label);
    // The embeddings, overrides and isolates that show a text in another
    // order than it is stored (a name or a code that reads as another one
    // on the screen and on the slips).
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return QStringLiteral("%1 holds a text direction control character that cannot be stored. Type it again without it")
                .arg(label);
    }
    // Characters as the column counts them: one for a pair of surrogates.
    qsizetype length = 0;
    for (const QChar c : value)
        if (!c.isLowSurrogate()) ++length;
    if (maxLength > 0 && length > maxLength)
        return QStringLiteral("%1 is too long: at most %2 characters (%3 typed)").arg(label).arg(maxLength).arg(length);
    return {};
}

QString firstTextProblem(DbConnection& db, const QString& table, const QList<TextField>& fields)
{
    for (const TextField& f : fields) {
        const QString problem = textProblem(f.label, f.value, textColumnLength(db, table, f.column));
        if (!problem.isEmpty()) return problem;
    }
    return {};
}

void checkTextFields(DbConnection& db, const QString& table, const QList<TextField>& fields)
{
    const QString problem = firstTextProblem(db, table, fields);
    if (!problem.isEmpty()) throw AppError(AppError::InvalidArgument, problem);
}

}  // namespace qm
