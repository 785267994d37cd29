#include "core/pgclient.h"

#include <cmath>

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QTime>
#include <cstdlib>
#include <poll.h>

namespace qm {

bool boundAsNull(const QVariant& v)
{
    if (v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime*>(v.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime*>(v.constData())->isNull();
    default: return false;
    }
}

namespace pg {

namespace {

// Types Qt's driver reads as dates; 702 and 703 are the old absolute and
// relative times.
constexpr Oid kAbsTime = 702;
constexpr Oid kRelTime = 703;
constexpr Oid kBit = 1560;
constexpr Oid kVarBit = 1562;
constexpr int kVarHeader = 4;

}  // namespace

PGconn* connection(const QSqlDatabase& db)
{
    // Qt names the handle's type after libpq's struct.
    PGconn* conn = driverHandle<PGconn*>(db, "pg_conn*");
    return conn ? conn : driverHandle<PGconn*>(db, "PGconn*");
}

bool sessionEnded(PGconn* conn)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK) return true;
    pollfd socket{PQsocket(conn), POLLIN, 0};
    // (a bounded number of reads: the notice, then the end of the stream;
    // rows on their way keep it readable a while)
    for (int read = 0; read < 8 && PQstatus(conn) == CONNECTION_OK; ++read) {
        socket.revents = 0;
        if (poll(&socket, 1, 0) <= 0) break;
        if (!PQconsumeInput(conn)) break;
    }
    return PQstatus(conn) != CONNECTION_OK;
}

bool ready(PGconn* conn)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQisBusy(conn)) return false;
    // Idle, or inside a transaction between statements (libpq says "active"
    // while any result is still to be taken off the connection).
    const PGTransactionStatusType state = PQtransactionStatus(conn);
    return state == PQTRANS_IDLE || state == PQTRANS_INTRANS;
}

QByteArray numberedPlaceholders(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

std::optional<Param> param(const QSqlDriver* driver, const QVariant& v)
{
    Param p;
    if (boundAsNull(v)) {
        p.null = true;
        return p;
    }
    if (v.typeId() == QMetaType::QByteArray) return std::nullopt;  // rare: left to Qt's driver
    if (v.typeId() == QMetaType::QString) {
        // A parameter is taken as it stands: the text itself, not the
        // driver's quoted literal (which doubles backslashes on a server
        // without standard strings).
        p.text = v.toString().toUtf8();
        return p;
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        // The driver writes a number into the statement, which the server
        // rounds into an integer column; as a parameter of that column the
        // same text would be refused. A fraction goes through the driver.
        const double d = v.toDouble();
        if (d != std::floor(d)) return std::nullopt;
    }
    QSqlField f(QString(), v.metaType());
    f.setValue(v);
    QString literal = driver->formatValue(f);
    static const QString kTimestampTz = QStringLiteral("TIMESTAMP WITH TIME ZONE ");
    if (literal.startsWith(kTimestampTz)) {
        literal.remove(0, kTimestampTz.size());
        p.type = TimestampTz;
    }
    if (literal.size() >= 2 && literal.startsWith(u'\'') && literal.endsWith(u'\'')) {
        literal = literal.mid(1, literal.size() - 2);
        literal.replace(QStringLiteral("''"), QStringLiteral("'"));
    } else if (literal == QLatin1String("NULL")) {
        p.null = true;
    } else if (literal.contains(u'\'') || literal.contains(u' ')) {
        return std::nullopt;  // a form of literal not known here
    }
    p.text = literal.toUtf8();
    return p;
}

std::optional<std::vector<Param>> params(const QSqlDriver* driver, const QVariantList& binds)
{
    std::vector<Param> out;
    out.reserve(binds.size());
    for (const QVariant& v : binds) {
        std::optional<Param> p = param(driver, v);
        if (!p) return std::nullopt;
        out.push_back(std::move(*p));
    }
    return out;
}

std::vector<const char*> values(const std::vector<Param>& params)
{
    std::vector<const char*> out;
    out.reserve(params.size());
    for (const Param& p : params) out.push_back(p.null ? nullptr : p.text.constData());
    return out;
}

AppError error(PGconn* conn, const PGresult* r)
{
    QString text = QString::fromUtf8(PQerrorMessage(conn));
    QString code;
    if (r) {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        if (state) code = QString::fromLatin1(state);
        const char* msg = PQresultErrorMessage(r);
        if (msg && *msg) text = QString::fromUtf8(msg);
        if (!code.isEmpty()) text += QStringLiteral("(%1)").arg(code);
    }
    if (code.isEmpty()) code = QString::number(AppError::Unspecified);
    return AppError(code, text.trimmed());
}

int takeResults(PGconn* conn)
{
    std::optional<AppError> first;
    int rows = 0;
    while (PGresult* raw = PQgetResult(conn)) {
        const Result r(raw);
        switch (PQresultStatus(raw)) {
        case PGRES_COMMAND_OK: rows += rowsAffected(raw); break;
        case PGRES_TUPLES_OK:
        case PGRES_EMPTY_QUERY: break;
        case PGRES_COPY_IN: PQputCopyEnd(conn, "COPY is not run from here"); break;
        case PGRES_COPY_OUT: {
            char* buffer = nullptr;
            while (PQgetCopyData(conn, &buffer, 0) > 0) PQfreemem(buffer);
            break;
        }
        default:
            if (!first) first = error(conn, raw);
            break;
        }
    }
    if (first) throw *first;
    return rows;
}

QMetaType qtType(Oid type)
{
    switch (type) {
    case Bool: return QMetaType::fromType<bool>();
    case Int8: return QMetaType::fromType<qlonglong>();
    case Int2:
    case Int4:
    case OidType:
    case RegProc:
    case Xid:
    case Cid: return QMetaType::fromType<int>();
    case Numeric:
    case Float4:
    case Float8: return QMetaType::fromType<double>();
    case kAbsTime:
    case kRelTime:
    case Date: return QMetaType::fromType<QDate>();
    case Time:
    case TimeTz: return QMetaType::fromType<QTime>();
    case Timestamp:
    case TimestampTz: return QMetaType::fromType<QDateTime>();
    case Bytea: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

QVariant value(const PGresult* r, int row, int column)
{
    const Oid type = PQftype(r, column);
    const QMetaType qt = qtType(type);
    if (PQgetisnull(r, row, column)) return QVariant(qt);
    const char* v = PQgetvalue(r, row, column);
    const int n = PQgetlength(r, row, column);
    switch (qt.id()) {
    case QMetaType::Bool: return QVariant(v[0] == 't');
    case QMetaType::LongLong:
        // (a value that is not negative comes as an unsigned number, as from Qt's driver)
        if (v[0] == '-') return QByteArray::fromRawData(v, n).toLongLong();
        return QByteArray::fromRawData(v, n).toULongLong();
    case QMetaType::Int: return QVariant(std::atoi(v));
    case QMetaType::Double: {
        // Exact numbers as their text: money never passes through a double.
        if (type == Numeric) return QString::fromLatin1(v, n);
        bool ok = false;
        const double d = QByteArray::fromRawData(v, n).toDouble(&ok);
        if (ok) return d;
        if (qstricmp(v, "NaN") == 0) return qQNaN();
        if (qstricmp(v, "Infinity") == 0) return qInf();
        if (qstricmp(v, "-Infinity") == 0) return -qInf();
        return QVariant();
    }
    case QMetaType::QDate: return QDate::fromString(QString::fromLatin1(v, n), Qt::ISODate);
    case QMetaType::QTime: return QTime::fromString(QString::fromLatin1(v, n), Qt::ISODate);
    case QMetaType::QDateTime: return QDateTime::fromString(QString::fromLatin1(v, n), Qt::ISODate).toLocalTime();
    case QMetaType::QByteArray: {
        size_t len = 0;
        unsigned char* data = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &len);
        const QByteArray b(reinterpret_cast<const char*>(data), qsizetype(len));
        PQfreemem(data);
        return b;
    }
    default: return QString::fromUtf8(v, n);
    }
}

QSqlRecord record(const PGresult* r, int row)
{
    QSqlRecord rec;
    const int count = PQnfields(r);
    for (int k = 0; k < count; ++k) {
        const Oid type = PQftype(r, k);
        QSqlField f(QString::fromUtf8(PQfname(r, k)), qtType(type));
        f.setValue(QVariant(f.metaType()));
        int length = PQfsize(r, k);
        int precision = PQfmod(r, k);
        switch (type) {
        case Timestamp:
        case TimestampTz: precision = 3; break;
        case Numeric:
            if (precision != -1) {
                length = precision >> 16;
                precision = (precision - kVarHeader) & 0xffff;
            }
            break;
        case kBit:
        case kVarBit:
            length = precision;
            precision = -1;
            break;
        default:
            if (length == -1 && precision >= kVarHeader) {
                length = precision - kVarHeader;
                precision = -1;
            }
        }
        f.setLength(length);
        f.setPrecision(precision);
        f.setSqlType(int(type));
        rec.append(f);
    }
    if (row >= 0)
        for (int k = 0; k < count; ++k) rec.setValue(k, value(r, row, k));
    return rec;
}

int rowsAffected(const PGresult* r)
{
    // Qt's driver reads a forward-only result a row at a time: what it
    // holds after the run is the first row, which counts none.
    if (PQntuples(r) > 0) return 0;
    const char* tuples = PQcmdTuples(const_cast<PGresult*>(r));
    return QByteArray(tuples).toInt();
}

}  // namespace pg
}  // namespace qm
