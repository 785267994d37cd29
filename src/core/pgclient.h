#pragma once
// PostgreSQL through libpq on the connection Qt's driver holds: bound values
// sent as Qt's driver sends them, and result values made into what Qt's
// driver makes of them, for the paths that talk to libpq themselves
// (RowReader, DbConnection's kept statements). Include only where libpq's
// names are wanted (not in headers other files include).

#include "core/apperror.h"

#include <QByteArray>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

#include <libpq-fe.h>

namespace qm {

// Qt's drivers send a value as NULL when the value itself is null, not only
// the variant: an empty-typed QString(), QDate(), QDateTime(), QTime() or
// QByteArray() is bound as NULL.
bool boundAsNull(const QVariant& v);

// The handle of a driver's connection when its type is `typeName` (as
// QSqlDriver::handle() names it), or nullptr.
template <class Handle>
Handle driverHandle(const QSqlDatabase& db, const char* typeName)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), typeName) != 0) return nullptr;
    return *static_cast<Handle const*>(h.constData());
}

namespace pg {

// PostgreSQL types met in results (pg_type oids).
enum Type : Oid {
    Bool = 16,
    Bytea = 17,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    RegProc = 24,
    Text = 25,
    OidType = 26,
    Xid = 28,
    Cid = 29,
    Float4 = 700,
    Float8 = 701,
    Date = 1082,
    Time = 1083,
    Timestamp = 1114,
    TimestampTz = 1184,
    TimeTz = 1266,
    Numeric = 1700,
};

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Qt's driver's connection, or nullptr (another driver).
PGconn* connection(const QSqlDatabase& db);
// Whether the connection is ready for a statement of ours (as above).
bool ready(PGconn* conn);
// Whether the server has ended this session (it restarted, or the session
// was terminated): it sends a last notice and closes the socket. What waits
// on the socket is read into libpq's buffer without waiting for more (rows
// of a statement not yet read to its end stay there for their reader).
bool sessionEnded(PGconn* conn);

// "?" placeholders outside quoted text become $1, $2, ...
QByteArray numberedPlaceholders(const QString& sql);

// A bound value as Qt's driver hands it to the server: the driver's own
// literal for it, sent as a parameter of the literal's type (0: the server
// decides, as it does for a quoted literal).
struct Param {
    QByteArray text;
    Oid type = 0;
    bool null = false;
};
// Nothing for a value whose literal is not known here (a byte array).
std::optional<Param> param(const QSqlDriver* driver, const QVariant& v);
// The values as parameters; nothing when one of them is not known here.
std::optional<std::vector<Param>> params(const QSqlDriver* driver, const QVariantList& binds);
// The parameters' texts as libpq takes them (a null pointer for NULL); they
// point into `params`.
std::vector<const char*> values(const std::vector<Param>& params);

// The error of a failed request (r: its result, when there is one), with
// the number and text Qt's driver would give.
AppError error(PGconn* conn, const PGresult* r);

// Takes every result of the request last sent (PQsendQuery...), so the
// connection is left ready: rows read are passed over, a COPY is refused
// or drained. Returns the rows the commands among them changed; throws the
// first error.
int takeResults(PGconn* conn);

// The type of value Qt's driver gives for a column of this type.
QMetaType qtType(Oid type);
// A value as Qt's driver makes it (QSqlQuery::value()); an empty one keeps
// its column's type.
QVariant value(const PGresult* r, int row, int column);
// The row as QSqlQuery::record() gives it for a forward-only result: the
// columns as Qt's driver describes them, with their values (row < 0: none).
QSqlRecord record(const PGresult* r, int row);
// Rows affected, as QSqlQuery::numRowsAffected() gives it right after the
// run (a statement that returns rows counts none).
int rowsAffected(const PGresult* r);

}  // namespace pg
}  // namespace qm
