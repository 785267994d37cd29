/*
 * Builds SQL text for the one engine chosen at construction; nothing here runs a statement.
 * Column, table and expression arguments go straight into the text, so they must be SQL
 * themselves, while values travel as "?" placeholders, with a Condition listing its binds in
 * placeholder order. Comparisons, sort keys and indexes all take their expression from folded() or
 * sortKey(), because an engine uses an expression index only for a query that repeats the same
 * expression. Where a method that makes a whole statement returns an empty text, there is nothing
 * to run.
 */
#include "core/dialect.h"

#include <QRegularExpression>

namespace qm {

namespace {

// Every LIKE the dialect writes has "!" as its one escape character.
const QString kLikeEscape = QStringLiteral(" ESCAPE '!'");

// The text for a LIKE with kLikeEscape: the escape character and "[" (a
// range on SQL Server) always match themselves; "%" and "_" as well unless
// the text is a pattern whose wildcards stay wildcards.
QString escapeLike(const QString& text, bool keepWildcards)
{
    QString p;
    p.reserve(text.size() + 4);
    // The escape goes in front of the character it protects. "50%_a!" becomes "50!%!_a!!", or
    // "50%_a!!" when wildcards are kept.
    for (const QChar c : text) {
        const bool wildcard = c == QLatin1Char('%') || c == QLatin1Char('_');
        if (c == QLatin1Char('!') || c == QLatin1Char('[') || (wildcard && !keepWildcards)) p += QLatin1Char('!');
        p += c;
    }
    return p;
}

}  // namespace

QString Dialect::name() const
{
    // There is no default label, so a compiler that checks enum switches can point out an engine
    // added later. The return after the switch is reached only by a value outside the enum.
    switch (m_engine) {
    case Engine::SQLite: return QStringLiteral("SQLite");
    case Engine::PostgreSQL: return QStringLiteral("PostgreSQL");
    case Engine::SqlServer: return QStringLiteral("SQL Server");
    }
    return {};
}

QString Dialect::limit(const QString& select, int rows) const
{
    if (m_engine == Engine::SqlServer) {
        // DISTINCT belongs to the match because TOP must come after it: "select distinct A from T"
        // with 5 rows becomes "select distinct TOP 5 A from T". The matched text is put back as it
        // was, so its spacing and letter case survive.
        static const QRegularExpression re(QStringLiteral("^\\s*SELECT\\s+(DISTINCT\\s+)?"),
                                           QRegularExpression::CaseInsensitiveOption);
        QString s = select;
        const auto m = re.match(s);
        if (m.hasMatch())
            s.replace(m.capturedStart(), m.capturedLength(), m.captured(0) + QStringLiteral("TOP %1 ").arg(rows));
        return s;
    }
    // The limit is the last clause, so the SELECT must already hold its ORDER BY and must not end
    // in a semicolon.
    return select + QStringLiteral(" LIMIT %1").arg(rows);
}

QString Dialect::serverNow() const
{
    switch (m_engine) {
    // SQLite's 'now' is UTC; the 'localtime' modifier turns it into local time.
    case Engine::SQLite: return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S','now','localtime')");
    case Engine::PostgreSQL: return QStringLiteral("LOCALTIMESTAMP(0)");
    case Engine::SqlServer: return QStringLiteral("CAST(GETDATE() AS DATETIME2(0))");
    }
    return {};
}

QString Dialect::serverToday() const
{
    switch (m_engine) {
    case Engine::SQLite: return QStringLiteral("date('now','localtime')");
    case Engine::PostgreSQL: return QStringLiteral("CURRENT_DATE");
    case Engine::SqlServer: return QStringLiteral("CAST(GETDATE() AS DATE)");
    }
    return {};
}

QString Dialect::dayAfter(const QString& column) const
{
    switch (m_engine) {
    // date() drops the time of day before the comparison sees it: a stamp of 18:30 on a Monday
    // gives Tuesday, with no time part.
    case Engine::SQLite: return QStringLiteral("date(%1, '+1 day')").arg(column);
    case Engine::PostgreSQL: return QStringLiteral("(CAST(%1 AS DATE) + 1)").arg(column);
    case Engine::SqlServer: return QStringLiteral("DATEADD(day, 1, CAST(%1 AS DATE))").arg(column);
    }
    return {};
}

QString Dialect::folded(const QString& column) const
{
    switch (m_engine) {
    case Engine::SQLite: return QStringLiteral("QM_FOLD(%1)").arg(column);
    case Engine::PostgreSQL: return QStringLiteral("lower(%1)").arg(column);
    // The bare column relies on a case-insensitive collation; under a case-sensitive one these
    // comparisons would tell "a" from "A".
    case Engine::SqlServer: return column;
    }
    return column;
}

QString Dialect::textEquals(const QString& column) const
{
    switch (m_engine) {
    // The bound value is folded inside the statement by the same function as the column, so the
    // caller binds the text as typed.
    case Engine::SQLite: return folded(column) + QStringLiteral(" = QM_FOLD(?)");
    case Engine::PostgreSQL: return folded(column) + QStringLiteral(" = lower(?)");
    case Engine::SqlServer: return column + QStringLiteral(" = ?");
    }
    return {};
}

// "10%" becomes "10!%%": the first percent sign is literal, the last is the wildcard. An empty
// prefix gives "%", which matches every text but NULL.
QString Dialect::likePrefix(const QString& prefix) { return escapeLike(prefix, false) + QLatin1Char('%'); }

QString Dialect::fold(const QString& text) { return text.toCaseFolded(); }

Dialect::Condition Dialect::textStartsWith(const QString& column, const QString& prefix) const
{
    switch (m_engine) {
    case Engine::SQLite: {
        // SQLite uses an index for LIKE only on a bare column with its ASCII
        // rules; a range on the folded expression uses the folded index. The
        // upper bound is the prefix followed by the highest code point.
        // A null text would bind as NULL and match nothing: no prefix is "".
        QString low = fold(prefix);
        if (low.isNull()) low = QStringLiteral("");
        // For "ab" the range takes in "ab" and "abz" but not "ac". An empty prefix runs from "" up
        // to the highest code point.
        const QString high = low + QString::fromUcs4(U"\U0010FFFF");
        const QString f = folded(column);
        // One arg() call fills both places of the column. The lower bound must stay the first
        // bind, since the paging form of sortKeyStartsWith() replaces it by position.
        return {QStringLiteral("%1 >= ? AND %1 < ?").arg(f), {low, high}};
    }
    case Engine::PostgreSQL:
        return {folded(column) + QStringLiteral(" LIKE lower(?)") + kLikeEscape, {likePrefix(prefix)}};
    case Engine::SqlServer: return {column + QStringLiteral(" LIKE ?") + kLikeEscape, {likePrefix(prefix)}};
    }
    return {};
}

QString Dialect::sortKey(const QString& column) const
{
    // The outer parentheses let the same text stand in a query and in CREATE INDEX, which accepts
    // a collated expression only inside them.
    if (m_engine == Engine::PostgreSQL) return QStringLiteral("(lower(%1) COLLATE \"C\")").arg(column);
    return folded(column);
}

Dialect::Condition Dialect::sortKeyStartsWith(const QString& column, const QString& prefix) const
{
    if (m_engine == Engine::PostgreSQL) return {sortKey(column) + QStringLiteral(" LIKE lower(?)") + kLikeEscape, {likePrefix(prefix)}};
    // The sort key of the other two engines is the folded column itself, so the ordinary prefix
    // test already works on it.
    return textStartsWith(column, prefix);
}

Dialect::Condition Dialect::sortKeyStartsWith(const QString& column, const QString& prefix, const QString& from) const
{
    if (m_engine == Engine::SQLite) {
        // One range, from the later of the prefix and the key.
        Condition starts = textStartsWith(column, prefix);
        // With prefix "ab" and key "abm" the range starts at "abm", and its upper bound stays that
        // of "ab". A key before "ab" changes nothing. The key is compared and bound as it comes,
        // so it must already be folded.
        if (from > starts.binds.at(0).toString()) starts.binds[0] = from;
        return starts;
    }
    Condition starts = sortKeyStartsWith(column, prefix);
    // The added test comes last in the text, so its value is appended last to the binds. It is
    // ">=", so rows whose key equals `from` are returned again.
    starts.sql += QStringLiteral(" AND %1 >= ?").arg(sortKey(column));
    starts.binds << from;
    return starts;
}

QString Dialect::sortKeyIndex(const QString& name, const QString& table, const QString& column, const QString& more) const
{
    if (m_engine != Engine::PostgreSQL) return {};
    // `more` follows the key directly and must bring its own leading comma.
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3%4)").arg(name, table, sortKey(column), more);
}

Dialect::Condition Dialect::textMatchesPattern(const QString& column, const QString& pattern) const
{
    // A typed "a[1]%" becomes "a![1]%": the bracket is literal, and the percent sign still matches
    // anything.
    const QString p = escapeLike(pattern, true);
    switch (m_engine) {
    case Engine::SQLite: return {folded(column) + QStringLiteral(" LIKE ?") + kLikeEscape, {fold(p)}};
    case Engine::PostgreSQL: return {folded(column) + QStringLiteral(" LIKE lower(?)") + kLikeEscape, {p}};
    case Engine::SqlServer: return {column + QStringLiteral(" LIKE ?") + kLikeEscape, {p}};
    }
    return {};
}

QString Dialect::selectForUpdate(const QString& columns, const QString& table, const QString& where) const
{
    switch (m_engine) {
    case Engine::PostgreSQL: return QStringLiteral("SELECT %1 FROM %2 WHERE %3 FOR UPDATE").arg(columns, table, where);
    case Engine::SqlServer: return QStringLiteral("SELECT %1 FROM %2 WITH (UPDLOCK, ROWLOCK) WHERE %3").arg(columns, table, where);
    case Engine::SQLite: break;
    }
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, table, where);
}

QString Dialect::selectForUpdateSkipLocked(const QString& columns, const QString& table, const QString& where) const
{
    switch (m_engine) {
    // Appending works only because FOR UPDATE is the last clause selectForUpdate() writes for
    // PostgreSQL.
    case Engine::PostgreSQL: return selectForUpdate(columns, table, where) + QStringLiteral(" SKIP LOCKED");
    case Engine::SqlServer: return QStringLiteral("SELECT %1 FROM %2 WITH (UPDLOCK, ROWLOCK, READPAST) WHERE %3").arg(columns, table, where);
    case Engine::SQLite: break;
    }
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, table, where);
}

QString Dialect::selectForShare(const QString& columns, const QString& table, const QString& where) const
{
    switch (m_engine) {
    case Engine::PostgreSQL: return QStringLiteral("SELECT %1 FROM %2 WHERE %3 FOR SHARE").arg(columns, table, where);
    // HOLDLOCK keeps the shared locks until the transaction ends; under SQL Server's default
    // isolation they would be released once the rows are read.
    case Engine::SqlServer: return QStringLiteral("SELECT %1 FROM %2 WITH (HOLDLOCK, ROWLOCK) WHERE %3").arg(columns, table, where);
    case Engine::SQLite: break;
    }
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, table, where);
}

QString Dialect::integerAsText(const QString& column) const
{
    if (m_engine == Engine::SQLite) return QStringLiteral("CAST(%1 AS TEXT)").arg(column);
    // Twenty characters hold the longest 64-bit number: -9223372036854775808 has 19 digits and a
    // sign.
    return QStringLiteral("CAST(%1 AS VARCHAR(20))").arg(column);
}

QString Dialect::updateLockHint() const
{
    // The leading space lets the hint be joined directly to the table name or alias.
    return m_engine == Engine::SqlServer ? QStringLiteral(" WITH (UPDLOCK, ROWLOCK)") : QString();
}

QString Dialect::forUpdateOf(const QString& alias) const
{
    // (Two texts: the clause names a table alias, not a table it writes.)
    return m_engine == Engine::PostgreSQL ? QStringLiteral(" FOR UPDATE") + QStringLiteral(" OF %1").arg(alias) : QString();
}

QString Dialect::lockTableAgainstWriters(const QString& table) const
{
    switch (m_engine) {
    case Engine::PostgreSQL: return QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table);
    case Engine::SqlServer: return QStringLiteral("SELECT COUNT(*) FROM %1 WITH (TABLOCK, UPDLOCK, HOLDLOCK) WHERE 1 = 0").arg(table);
    case Engine::SQLite: break;
    }
    return {};
}

QString Dialect::lockWaitLimit(int ms) const
{
    // PostgreSQL takes a lock_timeout of 0 as no limit at all, so zero and negative values are
    // raised to 1 ms instead of waiting forever.
    return m_engine == Engine::PostgreSQL ? QStringLiteral("SET LOCAL lock_timeout = %1").arg(qMax(1, ms)) : QString();
}

QString Dialect::typedValue(const QString& type) const
{
    if (m_engine == Engine::SQLite) return QStringLiteral("?");
    return QStringLiteral("CAST(? AS %1)").arg(type);
}

QString Dialect::inFewValues(const QString& column, const QString& subquery) const
{
    if (m_engine == Engine::PostgreSQL) return QStringLiteral("%1 = ANY(ARRAY(%2))").arg(column, subquery);
    return QStringLiteral("%1 IN (%2)").arg(column, subquery);
}

QString Dialect::integerTable(const QString& alias) const
{
    switch (m_engine) {
    // json_each already has a column named value, and SQL names ignore letter case. The servers'
    // JSON functions return text, hence the casts there.
    case Engine::SQLite: return QStringLiteral("json_each(?) AS %1").arg(alias);
    case Engine::PostgreSQL:
        return QStringLiteral("(SELECT CAST(value AS INTEGER) AS VALUE FROM json_array_elements_text(CAST(? AS json))) AS %1").arg(alias);
    case Engine::SqlServer: return QStringLiteral("(SELECT CAST(value AS INT) AS VALUE FROM OPENJSON(?)) AS %1").arg(alias);
    }
    return {};
}

QString Dialect::integerList(const QList<int>& keys) { return integerList(QList<qint64>(keys.cbegin(), keys.cend())); }

QString Dialect::integerList(const QList<qint64>& keys)
{
    QString list = QStringLiteral("[");
    for (qint64 key : keys) {
        // A size above 1 means that a key already follows the bracket: 3 and 7 give "[3,7]". No
        // keys give "[]", which yields a table without rows.
        if (list.size() > 1) list += QLatin1Char(',');
        list += QString::number(key);
    }
    return list + QLatin1Char(']');
}

// This is the engine's own UPPER, which in SQLite as built in changes only the letters A to Z.
QString Dialect::upper(const QString& expr) const { return QStringLiteral("UPPER(%1)").arg(expr); }

QString Dialect::byteOrder(const QString& expr) const
{
    // The parentheses make the collation cover the whole expression; COLLATE binds tighter than
    // ||, so without them it would attach to the last operand alone.
    switch (m_engine) {
    case Engine::PostgreSQL: return QStringLiteral("(%1) COLLATE \"C\"").arg(expr);
    case Engine::SqlServer: return QStringLiteral("(%1) COLLATE Latin1_General_BIN2").arg(expr);
    case Engine::SQLite: break;
    }
    return QStringLiteral("(%1) COLLATE BINARY").arg(expr);
}

QString Dialect::foldedIndex(const QString& name, const QString& table, const QString& column, const QString& more) const
{
    // On SQLite this index calls QM_FOLD, so a connection must have registered the function before
    // it writes to the table.
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3%4)").arg(name, table, folded(column), more);
}

QString Dialect::foldedPrefixIndex(const QString& name, const QString& table, const QString& column) const
{
    if (m_engine != Engine::PostgreSQL) return {};
    // The pattern operator class compares character by character whatever the locale, so this
    // index does not serve the ordinary order that foldedIndex() provides.
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3 text_pattern_ops)").arg(name, table, folded(column));
}

QString Dialect::dropColumnDefault(const QString& table, const QString& column) const
{
    switch (m_engine) {
    case Engine::SQLite: return {};
    case Engine::PostgreSQL: return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT").arg(table, column);
    case Engine::SqlServer: break;
    }
    return {};
}

QString Dialect::exactDecimal(const QString& expression) const
{
    if (m_engine != Engine::SQLite) return expression;
    // 0.1 + 0.2 is held as 0.30000000000000004; times 10000 and rounded it is 3000, and divided
    // back it is 0.3. Without the inner parentheses only the last term of a sum would be
    // multiplied.
    return QStringLiteral("(ROUND((%1) * 10000) / 10000.0)").arg(expression);
}

QString Dialect::addedToColumn(const QString& column) const
{
    // Without COALESCE an empty column would stay NULL whatever is added. The CAST gives the
    // placeholder a decimal type, so a change bound as text is added as a number.
    return exactDecimal(QStringLiteral("COALESCE(%1, 0) + CAST(? AS NUMERIC(19,4))").arg(column));
}

QString Dialect::ddl(QString t) const
{
    const bool sqlite = m_engine == Engine::SQLite;
    const bool pg = m_engine == Engine::PostgreSQL;
    // The closing brace is part of each token, so {DATE} never matches inside {DATETIME}, and no
    // replacement contains a brace, so the order of these steps is free. A token not listed here
    // stays in the text.
    t.replace(QLatin1String("{MONEY}"), QLatin1String("NUMERIC(19,4)"));
    t.replace(QLatin1String("{QTY}"), QLatin1String("NUMERIC(19,4)"));
    t.replace(QLatin1String("{RATE}"), QLatin1String("NUMERIC(24,10)"));
    t.replace(QLatin1String("{DATETIME}"), sqlite ? QLatin1String("TIMESTAMP") : pg ? QLatin1String("TIMESTAMP(0)") : QLatin1String("DATETIME2(0)"));
    t.replace(QLatin1String("{DATE}"), QLatin1String("DATE"));
    t.replace(QLatin1String("{TEXT}"), m_engine == Engine::SqlServer ? QLatin1String("NVARCHAR(MAX)") : QLatin1String("TEXT"));
    t.replace(QLatin1String("{BOOL}"), QLatin1String("SMALLINT"));
    t.replace(QLatin1String("{BIGINT}"), QLatin1String("BIGINT"));
    t.replace(QLatin1String("{BLOB}"), sqlite ? QLatin1String("BLOB") : pg ? QLatin1String("BYTEA") : QLatin1String("VARBINARY(MAX)"));
    t.replace(QLatin1String("{NOCASE}"), sqlite ? QLatin1String("COLLATE NOCASE") : QLatin1String(""));
    // SQLite's AUTOINCREMENT does not hand out a deleted row's number again. BY DEFAULT lets an
    // INSERT on PostgreSQL supply its own key.
    t.replace(QLatin1String("{IDENTITY}"),
              sqlite ? QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT")
              : pg   ? QLatin1String("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                     : QLatin1String("INT IDENTITY(1,1) PRIMARY KEY"));
    return t;
}

}  // namespace qm
