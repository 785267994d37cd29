#pragma once
// A forward-only reader of a statement's rows for the paths that read very
// many of them (a month of till lines): it takes the same SQL text ("?"
// placeholders) and bound values as DbConnection::exec, but reads each value
// straight from the engine's own client library on the connection Qt's
// driver holds, without a QVariant per value:
//   - SQLite through the sqlite3 API on the driver's handle;
//   - PostgreSQL through libpq on the driver's connection, one row at a time;
//     when the connection is still busy with an unfinished result of Qt's own,
//     or in a failed transaction, the statement runs through Qt instead;
//   - any other driver through QSqlQuery.
// It is the same session as the connection, so it reads inside the caller's
// transaction. Values are bound as Qt's driver binds them, so the engine sees
// the same values either way. A failure throws AppError as DbConnection does
// (and marks an open transaction failed).
//
// Nothing else may run on the connection while the reader has rows left:
// read them all (or let the reader go) first.

#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_cancel;

namespace qm {

class DbConnection;
namespace pg {
struct Param;
}

class RowReader {
public:
    // How the statement is prepared: afresh for this reader, or kept by the
    // connection for a statement that runs very often (a list opened at the
    // till), parsed once as DbConnection::execPrepared keeps it. A kept
    // statement's rows come straight from the engine on SQLite and through
    // Qt's driver on the other engines. Its text must not run again on the
    // connection, nor a table's layout change, while the reader has rows left
    // (at the end of its rows the statement goes back to the connection).
    enum Preparation { Fresh, Kept };

    RowReader(DbConnection& db, const QString& sql, const QVariantList& binds = {}, Preparation preparation = Fresh);
    // The same on a plain libpq session (DbConnection::sideSession), the
    // values already made parameters (pg::params) by the connection's driver.
    RowReader(pg_conn* session, const QString& sql, const std::vector<pg::Param>& params);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Moves to the next row; false at the end.
    bool next();
    int columnCount() const;

    // The typed reads of the current row's columns (from 0). Each gives what
    // the same column read through QSqlQuery and converted with QVariant's
    // toLongLong(), toString(), toDate(), ... gives: an empty value gives 0,
    // an invalid date or time, and as text what Qt's driver gives (empty,
    // or "0" for an empty number on PostgreSQL).
    bool isNull(int column) const;
    int64_t int64(int column) const;
    int int32(int column) const { return int(int64(column)); }
    // An amount: exactly from the engine's text or integer form (see
    // Decimal::fromVariant); empty: 0.
    template <int Scale>
    Decimal<Scale> decimal(int column) const;
    Money money(int column) const { return decimal<4>(column); }
    QString text(int column) const;
    QDate date(int column) const;
    // The day of a date or date-and-time value, as dayOf() takes it.
    QDate day(int column) const;
    QTime time(int column) const;
    QDateTime dateTime(int column) const;
    // The value as QSqlQuery::value() gives it, for the rare column the typed
    // reads do not cover.
    QVariant value(int column) const;

    // Whether the rows come through the engine's client library (false:
    // through QSqlQuery).
    bool isDirect() const;

    class Source;

private:
    void statementFailed();
    DbConnection* m_db = nullptr;
    std::unique_ptr<Source> m_source;
};

// A read on the connection's side session (DbConnection::sideSession) in
// the snapshot of the connection's own open transaction, which must be one
// whose statements all read one snapshot (Dialect::oneSnapshot): both
// sessions see the same data. Made on the connection's thread, run on any
// one thread (the side session is plain libpq: nothing of Qt's is touched
// there).
class SideRead {
public:
    // Takes the side session, exports the transaction's snapshot and makes
    // the values parameters as the connection's driver would send them.
    // Nothing when there is no transaction or side session, or a value cannot
    // be sent as a parameter: the caller reads on the connection instead.
    // `settings`: SET LOCAL statements for the side session's transaction.
    static std::unique_ptr<SideRead> prepare(DbConnection& db, const QString& sql, const QVariantList& binds, const QStringList& settings);
    ~SideRead();
    // Begins the side session's transaction in the snapshot, hands the
    // statement's rows to `read` and ends the transaction (it only read).
    // False when the transaction could not begin (nothing was read); an
    // error of the statement is thrown once the transaction has ended.
    bool run(const std::function<void(RowReader&)>& read);
    // Asks the server to cancel what the side session runs (from any
    // thread, while run() runs on another): the read then ends with an error.
    void cancel();

private:
    SideRead() = default;
    pg_conn* m_session = nullptr;
    pg_cancel* m_cancel = nullptr;
    QByteArray m_begin;
    QString m_sql;
    std::vector<pg::Param> m_params;
};

}  // namespace qm
