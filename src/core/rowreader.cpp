#include "core/rowreader.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/pgclient.h"
#include "core/valueconv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace qm {

namespace {

// One value of the current row as the engine hands it over. Text points
// into the engine's own buffer (UTF-8) and is good until the next row.
struct Cell {
    enum Kind {
        Null,
        Integer,   // i
        Real,      // d
        Text,      // p, n: a text (or a number written out) that QVariant would hold as text
        Temporal,  // p, n: a date or time in ISO form that QVariant would hold as a date or time
        Other,     // only value() knows it
    };
    Kind kind = Other;
    int64_t i = 0;
    double d = 0;
    const char* p = nullptr;
    int n = 0;
};

bool digitsAt(const char* p, int from, int count)
{
    for (int k = from; k < from + count; ++k)
        if (p[k] < '0' || p[k] > '9') return false;
    return true;
}

int numberAt(const char* p, int from, int count)
{
    int v = 0;
    for (int k = from; k < from + count; ++k) v = v * 10 + (p[k] - '0');
    return v;
}

// "yyyy-MM-dd" at the start, not followed by another digit: what
// QDate::fromString(..., Qt::ISODate) takes. Invalid when it is not that form.
QDate isoDate(const char* p, int n)
{
    if (n < 10 || !digitsAt(p, 0, 4) || p[4] != '-' || !digitsAt(p, 5, 2) || p[7] != '-' || !digitsAt(p, 8, 2)) return {};
    if (n > 10 && p[10] >= '0' && p[10] <= '9') return {};
    const int year = numberAt(p, 0, 4);
    if (year <= 0) return {};
    return QDate(year, numberAt(p, 5, 2), numberAt(p, 8, 2));
}

// "hh:mm:ss" or "hh:mm:ss.zzz" exactly; invalid for any other form.
QTime isoTime(const char* p, int n)
{
    if ((n != 8 && n != 12) || !digitsAt(p, 0, 2) || p[2] != ':' || !digitsAt(p, 3, 2) || p[5] != ':' || !digitsAt(p, 6, 2)) return {};
    int ms = 0;
    if (n == 12) {
        if (p[8] != '.' || !digitsAt(p, 9, 3)) return {};
        ms = numberAt(p, 9, 3);
    }
    return QTime(numberAt(p, 0, 2), numberAt(p, 3, 2), numberAt(p, 6, 2), ms);
}

// A whole number written plainly ("-123"); false for any other form.
bool plainInteger(const char* p, int n, int64_t& out)
{
    if (n <= 0) return false;
    if (*p == '+') return false;
    const auto r = std::from_chars(p, p + n, out);
    return r.ec == std::errc() && r.ptr == p + n;
}

// A decimal number written plainly ("-12.3400", "7", ".5") with at most
// `scale` decimals, as units of that scale; false for any other form (and
// for one too wide to be sure of), which then takes the general way.
bool plainDecimal(const char* p, int n, int scale, int64_t& units)
{
    int k = 0;
    bool negative = false;
    if (k < n && p[k] == '-') {
        negative = true;
        ++k;
    }
    int64_t v = 0;
    int digits = 0;
    for (; k < n && p[k] >= '0' && p[k] <= '9'; ++k, ++digits) v = v * 10 + (p[k] - '0');
    int decimals = 0;
    if (k < n && p[k] == '.') {
        ++k;
        for (; k < n && p[k] >= '0' && p[k] <= '9'; ++k, ++decimals, ++digits) v = v * 10 + (p[k] - '0');
        if (decimals == 0) return false;
    }
    if (k != n || digits == 0 || decimals > scale || digits + (scale - decimals) > 18) return false;
    for (int s = decimals; s < scale; ++s) v *= 10;
    units = negative ? -v : v;
    return true;
}

}  // namespace

class RowReader::Source {
public:
    virtual ~Source() = default;
    virtual bool next() = 0;
    virtual int columnCount() const = 0;
    virtual Cell cell(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    virtual bool isDirect() const { return true; }
};

namespace {

// Through Qt's own driver: any engine, and PostgreSQL while Qt's driver
// still holds an unfinished result; or a statement the connection keeps.
class QuerySource final : public RowReader::Source {
public:
    QuerySource(DbConnection& db, const QString& sql, const QVariantList& binds) : m_own(db.exec(sql, binds)), m_q(*m_own) {}
    explicit QuerySource(QSqlQuery& kept) : m_q(kept) {}
    ~QuerySource() override
    {
        if (m_open) m_q.finish();
    }
    // At the end the query is finished at once: a kept one is the
    // connection's, which may run its text again before the reader goes.
    bool next() override
    {
        if (!m_open) return false;
        if (m_q.next()) return true;
        m_open = false;
        const QSqlError error = m_q.lastError();
        m_q.finish();
        if (error.isValid()) throw toAppError(error);
        return false;
    }
    int columnCount() const override { return m_q.record().count(); }
    Cell cell(int) const override { return {}; }
    QVariant value(int column) const override { return m_q.value(column); }
    bool isDirect() const override { return false; }

private:
    std::optional<QSqlQuery> m_own;
    QSqlQuery& m_q;
    bool m_open = true;
};

// SQLite through its own API on the handle Qt's driver opened. Values are
// bound as Qt's driver binds them.
class SqliteSource final : public RowReader::Source {
public:
    SqliteSource(sqlite3* h, const QString& sql, const QVariantList& binds) : m_h(h)
    {
        const QByteArray text = sql.toUtf8();
        int rc = sqlite3_prepare_v2(m_h, text.constData(), int(text.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        try {
            if (sqlite3_bind_parameter_count(m_stmt) != binds.size())
                throw AppError(AppError::Unspecified, QStringLiteral("Parameter count mismatch"));
            for (int k = 0; k < binds.size(); ++k) {
                rc = bind(k + 1, binds.at(k));
                if (rc != SQLITE_OK) fail(rc);
            }
        } catch (...) {
            // (no destructor runs for a constructor that throws)
            sqlite3_finalize(m_stmt);
            throw;
        }
        m_columns = sqlite3_column_count(m_stmt);
    }
    // The statement of a query the connection keeps, which Qt's driver has
    // run: it stands on its first row unless it had none (then Qt's driver
    // reset it). The query is finished at the end of its rows, or when the
    // reader goes before that.
    SqliteSource(sqlite3* h, sqlite3_stmt* stmt, QSqlQuery& kept) : m_h(h), m_stmt(stmt), m_kept(&kept)
    {
        m_columns = sqlite3_column_count(m_stmt);
        m_ahead = sqlite3_stmt_busy(m_stmt) != 0;
        m_done = !m_ahead;
        if (m_done) letGoOfKept();
    }
    ~SqliteSource() override
    {
        if (m_kept) m_kept->finish();
        else sqlite3_finalize(m_stmt);  // (a no-op once a kept one is let go)
    }

    bool next() override
    {
        if (m_ahead) {
            m_ahead = false;
            return true;
        }
        if (m_done) return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        m_done = true;
        if (rc == SQLITE_DONE) {
            letGoOfKept();
            return false;
        }
        fail(rc);
    }
    int columnCount() const override { return m_columns; }

    // One call into the connection per value (each takes its lock); the
    // value's own accessors take none, which is sound because a connection
    // is only ever used from one thread at a time.
    Cell cell(int column) const override
    {
        Cell c;
        sqlite3_value* v = sqlite3_column_value(m_stmt, column);
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: c.kind = Cell::Null; break;
        case SQLITE_INTEGER:
            c.kind = Cell::Integer;
            c.i = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            c.kind = Cell::Real;
            c.d = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
            c.kind = Cell::Text;
            c.p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            c.n = sqlite3_value_bytes(v);
            break;
        default: break;
        }
        return c;
    }

    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, column));
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)), sqlite3_column_bytes(m_stmt, column));
        case SQLITE_BLOB: {
            const void* b = sqlite3_column_blob(m_stmt, column);
            return QByteArray(static_cast<const char*>(b), sqlite3_column_bytes(m_stmt, column));
        }
        default: return QVariant(QMetaType::fromType<QString>());  // empty, as Qt's driver gives it
        }
    }

private:
    // A kept statement goes back to its query, finished, at the end of its
    // rows (the connection may run its text again before the reader goes).
    void letGoOfKept()
    {
        if (!m_kept) return;
        m_kept->finish();
        m_kept = nullptr;
        m_stmt = nullptr;
    }
    [[noreturn]] void fail(int rc) const
    {
        const char* msg = sqlite3_errmsg(m_h);
        throw AppError(QString::number(rc), QString::fromUtf8(msg ? msg : "").trimmed());
    }

    int bindText(int at, const QString& s) { return sqlite3_bind_text16(m_stmt, at, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT); }

    int bind(int at, const QVariant& v)
    {
        if (boundAsNull(v)) return sqlite3_bind_null(m_stmt, at);
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            return sqlite3_bind_blob(m_stmt, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::Bool:
        case QMetaType::Int: return sqlite3_bind_int(m_stmt, at, v.toInt());
        case QMetaType::Double: return sqlite3_bind_double(m_stmt, at, v.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong: return sqlite3_bind_int64(m_stmt, at, v.toLongLong());
        case QMetaType::QDateTime: return bindText(at, v.toDateTime().toString(Qt::ISODateWithMs));
        case QMetaType::QTime: return bindText(at, v.toTime().toString(u"hh:mm:ss.zzz"));
        default: return bindText(at, v.toString());
        }
    }

    sqlite3* m_h;
    sqlite3_stmt* m_stmt = nullptr;
    QSqlQuery* m_kept = nullptr;
    int m_columns = 0;
    bool m_ahead = false;
    bool m_done = false;
};

// PostgreSQL through libpq on Qt's connection: the statement with its
// parameters, rows handed over one at a time. Every result is taken off the
// connection before the reader goes, so Qt's driver finds it as it left it.
class PgSource final : public RowReader::Source {
public:
    PgSource(PGconn* conn, const QByteArray& sql, const std::vector<pg::Param>& params) : m_conn(conn)
    {
        const std::vector<const char*> values = pg::values(params);
        std::vector<Oid> types;
        for (const pg::Param& p : params) types.push_back(p.type);
        // Nothing was sent when the send fails: there is no result to take off.
        if (!PQsendQueryParams(m_conn, sql.constData(), int(params.size()), types.data(), values.data(), nullptr, nullptr, 0))
            throw pg::error(m_conn, nullptr);
        PQsetSingleRowMode(m_conn);
        m_pending = true;
        // The first row (or the error) comes at once, as with QSqlQuery.
        m_ahead = fetch();
    }
    ~PgSource() override
    {
        if (m_row) PQclear(m_row);
        drain();
    }

    bool next() override
    {
        if (m_ahead) {
            m_ahead = false;
            return true;
        }
        return fetch();
    }

    int columnCount() const override { return m_columns; }

    Cell cell(int column) const override
    {
        // (only an empty value may be NULL)
        Cell c;
        c.p = PQgetvalue(m_row, 0, column);
        c.n = PQgetlength(m_row, 0, column);
        if (c.n == 0 && PQgetisnull(m_row, 0, column)) {
            c.kind = Cell::Null;
            return c;
        }
        switch (m_types[column]) {
        case pg::Int2:
        case pg::Int4:
        case pg::Int8:
        case pg::OidType:
        case pg::Numeric: c.kind = Cell::Text; break;
        case pg::Float4:
        case pg::Float8: c.kind = Cell::Other; break;
        case pg::Date:
        case pg::Time:
        case pg::Timestamp: c.kind = Cell::Temporal; break;
        case pg::Bool:
        case pg::Bytea:
        case pg::TimestampTz:
        case pg::TimeTz: c.kind = Cell::Other; break;
        default: c.kind = Cell::Text; break;
        }
        return c;
    }

    // What Qt's driver makes of the value.
    QVariant value(int column) const override { return pg::value(m_row, 0, column); }

private:
    bool fetch()
    {
        if (m_row) {
            PQclear(m_row);
            m_row = nullptr;
        }
        if (!m_pending) return false;
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            m_pending = false;
            return false;
        }
        switch (PQresultStatus(r)) {
        case PGRES_SINGLE_TUPLE:
            m_row = r;
            if (m_types.empty()) {
                m_columns = PQnfields(r);
                for (int k = 0; k < m_columns; ++k) m_types.push_back(PQftype(r, k));
            }
            return true;
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
            if (m_types.empty()) m_columns = PQnfields(r);
            PQclear(r);
            drain();
            return false;
        default: {
            const AppError e = pg::error(m_conn, r);
            PQclear(r);
            drain();
            throw e;
        }
        }
    }

    void drain()
    {
        while (PGresult* r = PQgetResult(m_conn)) PQclear(r);
        m_pending = false;
    }

    PGconn* m_conn;
    PGresult* m_row = nullptr;
    bool m_pending = false;
    bool m_ahead = false;
    int m_columns = 0;
    std::vector<Oid> m_types;
};

std::unique_ptr<RowReader::Source> pgSource(PGconn* conn, const QSqlDriver* driver, const QString& sql, const QVariantList& binds)
{
    // Anything but a ready connection (Qt's driver still reading a result, a
    // failed transaction) goes through Qt.
    if (!pg::ready(conn)) return nullptr;
    std::optional<std::vector<pg::Param>> params = pg::params(driver, binds);
    if (!params) return nullptr;
    return std::make_unique<PgSource>(conn, pg::numberedPlaceholders(sql), *params);
}

// The rows of the statement the connection keeps for this text, run by
// Qt's driver (which marks a failed transaction itself).
std::unique_ptr<RowReader::Source> keptSource(DbConnection& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery& q = db.execPrepared(sql, binds);
    if (db.engine() == Engine::SQLite) {
        const QVariant stmt = q.result() ? q.result()->handle() : QVariant();
        sqlite3* h = driverHandle<sqlite3*>(db.database(), "sqlite3*");
        if (h && stmt.isValid() && qstrcmp(stmt.typeName(), "sqlite3_stmt*") == 0)
            return std::make_unique<SqliteSource>(h, *static_cast<sqlite3_stmt* const*>(stmt.constData()), q);
    }
    return std::make_unique<QuerySource>(q);
}

}  // namespace

RowReader::RowReader(DbConnection& db, const QString& sql, const QVariantList& binds, Preparation preparation) : m_db(&db)
{
    db.checkOpen();
    if (preparation == Kept) {
        m_source = keptSource(db, sql, binds);
        return;
    }
    try {
        switch (db.engine()) {
        case Engine::SQLite:
            if (sqlite3* h = driverHandle<sqlite3*>(db.database(), "sqlite3*")) m_source = std::make_unique<SqliteSource>(h, sql, binds);
            break;
        case Engine::PostgreSQL: m_source = pgSource(db.m_pg, db.m_driver, sql, binds); break;
        case Engine::SqlServer: break;
        }
    } catch (const AppError& e) {
        statementFailed();
        throw db.lostSessionError(e);
    }
    // db.exec marks the transaction itself when it fails.
    if (!m_source) m_source = std::make_unique<QuerySource>(db, sql, binds);
}

RowReader::RowReader(pg_conn* session, const QString& sql, const std::vector<pg::Param>& params)
    : m_source(std::make_unique<PgSource>(session, pg::numberedPlaceholders(sql), params))
{
}

RowReader::~RowReader() = default;

std::unique_ptr<SideRead> SideRead::prepare(DbConnection& db, const QString& sql, const QVariantList& binds, const QStringList& settings)
{
    if (db.transactionDepth() == 0) return nullptr;
    pg_conn* session = db.sideSession();
    if (!session) return nullptr;
    std::optional<std::vector<pg::Param>> params = pg::params(db.database().driver(), binds);
    if (!params) return nullptr;
    const QByteArray snapshot = db.scalar(QStringLiteral("SELECT pg_export_snapshot()")).toString().toLatin1();
    // SET TRANSACTION SNAPSHOT takes no parameter: the name (hexadecimal
    // numbers and dashes) is written into it once checked to be no more.
    if (snapshot.isEmpty() || !std::all_of(snapshot.begin(), snapshot.end(), [](char c) { return std::isxdigit(uchar(c)) || c == '-'; }))
        return nullptr;
    std::unique_ptr<SideRead> r(new SideRead);
    r->m_session = session;
    // (a cancel request, taken here on the connection's thread, may be sent from any)
    r->m_cancel = PQgetCancel(session);
    r->m_begin = "BEGIN; " + db.dialect().oneSnapshot().toUtf8() + "; SET TRANSACTION SNAPSHOT '" + snapshot + "'";
    for (const QString& s : settings)
        if (!s.isEmpty()) r->m_begin += "; " + s.toUtf8();
    r->m_sql = sql;
    r->m_params = std::move(*params);
    return r;
}

SideRead::~SideRead()
{
    if (m_cancel) PQfreeCancel(m_cancel);
}

void SideRead::cancel()
{
    char error[256];
    if (m_cancel) PQcancel(m_cancel, error, int(sizeof error));
}

bool SideRead::run(const std::function<void(RowReader&)>& read)
{
    auto exec = [this](const char* sql) {
        pg::Result r(PQexec(m_session, sql));
        return PQresultStatus(r.get()) == PGRES_COMMAND_OK;
    };
    // The transaction only read: it is rolled back (once more if a cancel
    // sent as the read ended took the first ROLLBACK instead).
    auto end = [&] {
        if (!exec("ROLLBACK") && PQtransactionStatus(m_session) != PQTRANS_IDLE) exec("ROLLBACK");
    };
    // (the server runs the statements in order and stops at the first that fails)
    if (!exec(m_begin.constData())) {
        end();
        return false;
    }
    try {
        RowReader q(m_session, m_sql, m_params);
        read(q);
    } catch (...) {
        end();
        throw;
    }
    end();
    return true;
}

void RowReader::statementFailed()
{
    if (m_db) m_db->markFailed();
}

bool RowReader::next()
{
    try {
        return m_source->next();
    } catch (const AppError& e) {
        statementFailed();
        if (m_db) throw m_db->lostSessionError(e);
        throw;
    }
}

int RowReader::columnCount() const { return m_source->columnCount(); }

bool RowReader::isDirect() const { return m_source->isDirect(); }

QVariant RowReader::value(int column) const { return m_source->value(column); }

bool RowReader::isNull(int column) const
{
    const Cell c = m_source->cell(column);
    if (c.kind == Cell::Null) return true;
    if (c.kind != Cell::Other) return false;
    return m_source->value(column).isNull();
}

int64_t RowReader::int64(int column) const
{
    const Cell c = m_source->cell(column);
    int64_t v = 0;
    switch (c.kind) {
    case Cell::Null: return 0;
    case Cell::Integer: return c.i;
    case Cell::Text:
        if (plainInteger(c.p, c.n, v)) return v;
        break;
    default: break;
    }
    return m_source->value(column).toLongLong();
}

template <int Scale>
Decimal<Scale> RowReader::decimal(int column) const
{
    const Cell c = m_source->cell(column);
    int64_t units = 0;
    switch (c.kind) {
    case Cell::Null: return {};
    case Cell::Integer: return Decimal<Scale>::fromWhole(c.i);
    case Cell::Real: return Decimal<Scale>::fromDouble(c.d);
    case Cell::Text:
        if (plainDecimal(c.p, c.n, Scale, units)) return Decimal<Scale>::fromUnits(units);
        break;
    default: break;
    }
    return Decimal<Scale>::fromVariant(m_source->value(column));
}

template Decimal<4> RowReader::decimal<4>(int) const;
template Decimal<10> RowReader::decimal<10>(int) const;

QString RowReader::text(int column) const
{
    const Cell c = m_source->cell(column);
    switch (c.kind) {
    case Cell::Integer: return QString::number(c.i);
    case Cell::Text: return QString::fromUtf8(c.p, c.n);
    default: break;
    }
    return m_source->value(column).toString();
}

namespace {

// A date or time of day read from the value's text when it is in the plain
// ISO form; invalid when the general way (through the QVariant) must decide.
QDate textDate(const Cell& c) { return c.kind == Cell::Text || c.kind == Cell::Temporal ? isoDate(c.p, c.n) : QDate(); }
QTime textTime(const Cell& c) { return c.kind == Cell::Text || c.kind == Cell::Temporal ? isoTime(c.p, c.n) : QTime(); }

}  // namespace

// A temporal value of a column: nothing for NULL, else read off its text,
// else (a form not read here) the general conversion of its QVariant.
template <class T, class FromText, class General>
T temporal(const RowReader::Source& source, int column, FromText fromText, General general)
{
    const Cell c = source.cell(column);
    if (c.kind == Cell::Null) return {};
    const T v = fromText(c);
    return v.isValid() ? v : general(source.value(column));
}

QDate RowReader::date(int column) const
{
    return temporal<QDate>(*m_source, column, textDate, [](const QVariant& v) { return v.toDate(); });
}

QDate RowReader::day(int column) const { return temporal<QDate>(*m_source, column, textDate, dayOf); }

QTime RowReader::time(int column) const
{
    return temporal<QTime>(*m_source, column, textTime, [](const QVariant& v) { return v.toTime(); });
}

QDateTime RowReader::dateTime(int column) const
{
    const Cell c = m_source->cell(column);
    if (c.kind == Cell::Null) return {};
    if ((c.kind == Cell::Text || c.kind == Cell::Temporal) && c.n > 11 && (c.p[10] == 'T' || c.p[10] == ' ')) {
        const QDate d = isoDate(c.p, 10);
        const QTime t = isoTime(c.p + 11, c.n - 11);
        if (d.isValid() && t.isValid()) return QDateTime(d, t);
    }
    return m_source->value(column).toDateTime();
}

}  // namespace qm
