#include "exchange/branchrecords.h"

#include "catalogue/departments.h"
#include "catalogue/exchangedrows.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/rowreader.h"
#include "core/upsert.h"
#include "core/workstation.h"
#include "debtors/exchangeddebtors.h"
#include "exchange/changelines.h"
#include "exchange/debtorrecords.h"
#include "exchange/recordlines.h"
#include "reference/locations.h"
#include "suppliers/ownrecords.h"
#include "suppliers/suppliers.h"

#include <QCryptographicHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace qm::exchange {

namespace {

using catalogue::OwnRecordKind;
using catalogue::OwnRecords;

constexpr int kKeyLength = 60;    // OWNKEY, RECORDKEY
constexpr int kCodeAttempts = 20;

QString capitalised(const QString& text) { return text.left(1).toUpper() + text.mid(1); }

// The line type of a kind's records (types 1, 2, 3, 6 and 8).
RecordType typeOf(OwnRecordKind kind)
{
    switch (kind) {
    case OwnRecordKind::Supplier: return RecordType::Supplier;
    case OwnRecordKind::Department: return RecordType::Department;
    case OwnRecordKind::Location: return RecordType::Location;
    case OwnRecordKind::Product: return RecordType::Product;
    case OwnRecordKind::Account: return RecordType::Debtor;
    }
    throw AppError::invalidArgument();
}

// The kind a carried record's type names (a stock line: its product's; an
// account number: its account's).
OwnRecordKind kindOf(int type, int field)
{
    switch (static_cast<RecordType>(type)) {
    case RecordType::Supplier: return OwnRecordKind::Supplier;
    case RecordType::Department: return OwnRecordKind::Department;
    case RecordType::Location: return OwnRecordKind::Location;
    case RecordType::Product:
    case RecordType::StockLine: return OwnRecordKind::Product;
    case RecordType::Debtor:
    case RecordType::AccountNumber: return OwnRecordKind::Account;
    default: break;
    }
    throw AppError(AppError::InvalidArgument,
                   QStringLiteral("Invalid procedure call or argument (field %1, \"%2\", is not a kind of record a branch makes)").arg(field).arg(type));
}

// The table, key column and name column of a kind, for the reads here.
struct Table {
    QString table, key, name;
};
Table tableOf(OwnRecordKind kind)
{
    switch (kind) {
    case OwnRecordKind::Supplier: return {QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERCODE"), QStringLiteral("SUPPLIERNAME")};
    case OwnRecordKind::Department: return {QStringLiteral("DEPARTMENTS"), QStringLiteral("DEPTID"), QStringLiteral("DEPTNAME")};
    case OwnRecordKind::Location: return {QStringLiteral("STOCKLOCATIONS"), QStringLiteral("LOCATIONID"), QStringLiteral("LOCATIONNAME")};
    case OwnRecordKind::Product: return {QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), QStringLiteral("PRODUCTNAME")};
    case OwnRecordKind::Account: return {QStringLiteral("DEBTORS"), QStringLiteral("ACCOUNTID"), QStringLiteral("ACCOUNTNO")};
    }
    throw AppError::invalidArgument();
}

QString checkedKey(const QString& key, int field)
{
    if (key.isEmpty() || key.size() > kKeyLength)
        throw AppError(AppError::InvalidArgument,
                       QStringLiteral("Invalid procedure call or argument (field %1, \"%2\", is not a record's key)").arg(field).arg(key));
    return key;
}

// A carried record: its type, its key and the line of its type.
struct Carried {
    int number = 0;
    int type = 0;
    QString key;
    QString line;
};

Carried readCarried(const NumberedLine& numbered)
{
    FieldReader r(numbered.text);
    Carried c;
    c.number = numbered.number;
    c.type = r.wholeNumber();
    kindOf(c.type, 1);
    c.key = checkedKey(r.text(), 2);
    c.line = QStringLiteral("%1: ").arg(c.type) + r.rest();
    return c;
}

// Adds the branch's record under `code` (false when a record holds the
// code), or with `overwrite` writes it over the record of `code`, dated
// `today` either way (so that the next file to every branch carries it). An
// account takes the number `accountNo` the branch gave it where it is free
// here, else a free one; `saved` says which. A record changed here after
// the branch's change stays as it is: `kept` is its own change.
bool writeRecord(DbConnection& db, OwnRecordKind kind, const Carried& c, qint32 code, const ImportNotes& notes, int userId, const QDate& today,
                 bool overwrite, const QString& accountNo = QString(), debtors::SavedDebtor* saved = nullptr,
                 std::optional<ChangeStamp>* kept = nullptr)
{
    switch (kind) {
    case OwnRecordKind::Account: {
        debtors::ExchangedDebtor d = readDebtor(c.line);
        // Where and when the branch last changed it, under its id there.
        d.stamp = notes.changes.value({int(RecordType::Debtor), d.accountId});
        d.accountId = code;
        d.accountNo = accountNo;
        d.changed = today;
        debtors::SavedDebtor written;
        if (overwrite) {
            written = debtors::overwriteExchangedDebtor(db, d, userId);
            if (kept) *kept = written.kept;
        } else if (const auto added = debtors::addExchangedDebtor(db, d, userId)) {
            written = *added;
        } else {
            return false;
        }
        if (saved) *saved = written;
        return true;
    }
    case OwnRecordKind::Supplier: {
        catalogue::Suppliers::Exchanged s = readSupplier(c.line);
        s.stamp = notes.changes.value({int(RecordType::Supplier), s.code});
        s.code = code;
        s.changed = today;
        if (!overwrite) return catalogue::Suppliers::addExchanged(db, s, userId, today);
        const auto keptHere = catalogue::Suppliers::overwriteExchanged(db, s, userId);
        if (kept) *kept = keptHere;
        return true;
    }
    case OwnRecordKind::Department: {
        const NamedRecord d = readNamed(c.line);
        const ChangeStamp stamp = notes.changes.value({int(RecordType::Department), d.id});
        if (!overwrite) return catalogue::Departments::addExchanged(db, code, d.name, today, userId, stamp);
        const auto keptHere = catalogue::Departments::overwriteExchanged(db, code, d.name, today, userId, stamp);
        if (kept) *kept = keptHere;
        return true;
    }
    case OwnRecordKind::Location: {
        const NamedRecord l = readNamed(c.line);
        const ChangeStamp stamp = notes.changes.value({int(RecordType::Location), l.id});
        if (!overwrite) return reference::Locations::addExchanged(db, code, l.name, today, userId, stamp);
        const auto keptHere = reference::Locations::overwriteExchanged(db, code, l.name, today, userId, stamp);
        if (kept) *kept = keptHere;
        return true;
    }
    case OwnRecordKind::Product: {
        catalogue::ExchangedProduct p = readProduct(c.line);
        p.stamp = notes.changes.value({int(RecordType::Product), p.code});
        p.code = code;
        p.supplierCode = notes.codeHere(OwnRecordKind::Supplier, p.supplierCode);
        p.deptId = notes.codeHere(OwnRecordKind::Department, p.deptId);
        p.locationId = notes.codeHere(OwnRecordKind::Location, p.locationId);
        p.changed = today;
        if (!overwrite) return catalogue::addExchangedProduct(db, p, userId);
        const auto keptHere = catalogue::overwriteExchangedProduct(db, p, userId);
        if (kept) *kept = keptHere;
        return true;
    }
    }
    return false;
}

// The fingerprint of what a file says of each record it carries, by the
// record's type and key: its line and, for a product, its stock lines (in
// the order sent). One pass over the lines.
QHash<QPair<int, QString>, QString> digestsOf(const QList<Carried>& carried)
{
    QHash<QPair<int, QString>, QByteArray> said;
    for (const Carried& c : carried) {
        const int type = int(typeOf(kindOf(c.type, 1)));
        QByteArray& bytes = said[{type, c.key}];
        // Without the record's own code there, which a move of the
        // branch's record changes and the record keeps here.
        const qsizetype colon = c.line.indexOf(QLatin1Char(':'));
        const qsizetype comma = c.line.indexOf(QLatin1Char(','), colon);
        bytes += QStringView(c.line).left(colon + 1).toUtf8();
        if (comma >= 0) bytes += QStringView(c.line).mid(comma).toUtf8();
        bytes += '\n';
    }
    QHash<QPair<int, QString>, QString> digests;
    for (auto it = said.cbegin(); it != said.cend(); ++it)
        digests.insert(it.key(), QString::fromLatin1(QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex()));
    return digests;
}

// The branch's code and name of a carried record.
std::pair<qint32, QString> codeAndName(OwnRecordKind kind, const QString& line)
{
    switch (kind) {
    case OwnRecordKind::Supplier: {
        const auto s = readSupplier(line);
        return {s.code, s.name};
    }
    case OwnRecordKind::Department:
    case OwnRecordKind::Location: {
        const auto n = readNamed(line);
        return {n.id, n.name};
    }
    case OwnRecordKind::Product: {
        const auto p = readProduct(line);
        return {p.code, p.name};
    }
    case OwnRecordKind::Account: {
        const auto d = readDebtor(line);
        return {d.accountId, QStringLiteral("%1 %2").arg(d.firstName, d.surname).trimmed()};
    }
    }
    return {};
}

bool held(DbConnection& db, OwnRecordKind kind, qint32 code)
{
    const Table t = tableOf(kind);
    return db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(t.table, t.key), {code});
}

// The code the central branch gave the branch's record of `key` before,
// whether a record holds it here, and the fingerprint of the record as it
// was last taken in. The key's row is held to the commit: a workstation that
// takes the same record in meanwhile waits, then reads the code given.
struct Given {
    qint32 code = 0;
    bool held = false;
    QString digest;
};
std::optional<Given> codeGiven(DbConnection& db, int source, OwnRecordKind kind, const QString& key)
{
    const auto row = db.firstRow(db.dialect().selectForUpdate(QStringLiteral("CODE, RECORDDIGEST"), QStringLiteral("BRANCHRECORDS"),
                                                              QStringLiteral("BRANCHNO = ? AND RECORDTYPE = ? AND RECORDKEY = ?")),
                                 {source, int(typeOf(kind)), key});
    if (!row) return std::nullopt;
    const qint32 code = row->value(0).toInt();
    return Given{code, held(db, kind, code), row->value(1).toString()};
}

// A branch's account taken in here under a new id: by its number there, and
// its number and ids here and there.
QString accountTakenNote(int source, const QString& sent, const QString& name, qint32 idThere, qint32 idHere, const debtors::SavedDebtor& saved)
{
    const QString ids = QStringLiteral(", id %1 (id %2 there)").arg(idHere).arg(idThere);
    if (sent.trimmed().isEmpty())
        return QStringLiteral("Branch %1's account \"%2\", sent without its number, is account %3 here%4")
            .arg(QString::number(source), name, saved.accountNo, ids);
    return QStringLiteral("Branch %1's account %2 \"%3\" is account %4 here%5%6")
        .arg(QString::number(source), sent, name, saved.accountNo, ids,
             saved.accountNo == sent.trimmed() ? QString() : numberNotTaken(sent, saved));
}

}  // namespace

void exportOwnRecordLines(DbConnection& db, const ExportFile& f, LineSink& out)
{
    // Only the records this branch made: a copy of another branch's
    // database set up as this one carries that branch's keys.
    const QString mine = Counters::recordKeyPrefix(f.localBranch) + QLatin1Char('%');
    const auto carried = [&out](RecordType type, const QString& key, const QStringList& fields) {
        out.write(RecordType::OwnRecord, QStringList{QString::number(int(type)), textField(key)} + fields);
    };
    // (A database without a kind's keys has made none of that kind.)
    const auto keyed = [&db](const char* table) { return db.columnExists(QString::fromLatin1(table), QStringLiteral("OWNKEY")); };
    if (keyed("DEPARTMENTS")) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT DEPTID, DEPTNAME, TIMETRANS, OWNKEY, CHANGEDAT, CHANGEDBRANCH FROM DEPARTMENTS "
                                             "WHERE MADEHERE <> 0 AND OWNKEY LIKE ? ORDER BY DEPTID"),
                              {mine});
        while (q.next()) {
            writeChanged(out, RecordType::Department, q.value(0).toInt(), ChangeStamp::fromColumns(q.value(4), q.value(5)));
            carried(RecordType::Department, q.value(3).toString(), namedFields(q));
        }
    }
    if (keyed("STOCKLOCATIONS")) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT LOCATIONID, LOCATIONNAME, TIMETRANS, OWNKEY, CHANGEDAT, CHANGEDBRANCH FROM STOCKLOCATIONS "
                                             "WHERE MADEHERE <> 0 AND OWNKEY LIKE ? ORDER BY LOCATIONID"),
                              {mine});
        while (q.next()) {
            writeChanged(out, RecordType::Location, q.value(0).toInt(), ChangeStamp::fromColumns(q.value(4), q.value(5)));
            carried(RecordType::Location, q.value(3).toString(), namedFields(q));
        }
    }
    if (keyed("SUPPLIERS")) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1, OWNKEY, CHANGEDAT, CHANGEDBRANCH FROM SUPPLIERS WHERE MADEHERE <> 0 AND OWNKEY LIKE ? "
                                             "ORDER BY SUPPLIERCODE")
                                  .arg(kSupplierColumns),
                              {mine});
        while (q.next()) {
            // Where and when it was changed, under its code here: the central
            // branch's copy carries it back, and a later change here stands.
            writeChanged(out, RecordType::Supplier, q.value(0).toInt(), ChangeStamp::fromColumns(q.value(8), q.value(9)));
            carried(RecordType::Supplier, q.value(7).toString(), supplierFields(q));
        }
    }
    if (keyed("DEBTORS")) {
        // Each account's number on a line of its own before it, as in type 8.
        RowReader r(db,
                    QStringLiteral("SELECT %1, OWNKEY, CHANGEDAT, CHANGEDBRANCH FROM DEBTORS WHERE MADEHERE <> 0 AND OWNKEY LIKE ? "
                                   "ORDER BY ACCOUNTID")
                        .arg(debtorColumns()),
                    {mine});
        while (r.next()) {
            writeChanged(out, RecordType::Debtor, r.int32(0), ChangeStamp::fromColumns(r.value(17), r.value(18)));
            if (const auto number = accountNumberFields(r)) carried(RecordType::AccountNumber, r.text(16), *number);
            carried(RecordType::Debtor, r.text(16), debtorFields(r));
        }
    }
    if (!keyed("PRODUCTS")) return;
    {
        RowReader r(db,
                    QStringLiteral("SELECT %1, OWNKEY, CHANGEDAT, CHANGEDBRANCH FROM PRODUCTS WHERE MADEHERE <> 0 AND OWNKEY LIKE ? "
                                   "AND PRODUCTCODE > 10 ORDER BY PRODUCTCODE")
                        .arg(productColumns()),
                    {mine});
        while (r.next()) {
            writeChanged(out, RecordType::Product, r.int32(0), ChangeStamp::fromColumns(r.value(21), r.value(22)));
            carried(RecordType::Product, r.text(20), productFields(r));
        }
    }
    {
        RowReader r(db,
                    QStringLiteral("SELECT %1, P.OWNKEY FROM STOCKMAST S INNER JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE "
                                   "WHERE P.MADEHERE <> 0 AND P.OWNKEY LIKE ? AND P.PRODUCTCODE > 10 "
                                   "ORDER BY S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID")
                        .arg(stockLineColumns(QStringLiteral("S"))),
                    {mine});
        while (r.next()) carried(RecordType::StockLine, r.text(9), stockLineFields(r));
    }
}

void exportCodeGivenLines(DbConnection& db, const ExportFile& f, LineSink& out)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT RECORDTYPE, RECORDKEY, CODE FROM BRANCHRECORDS WHERE BRANCHNO = ? AND SENDCODE <> 0 "
                                         "ORDER BY RECORDTYPE, CODE"),
                          {f.destination});
    while (q.next()) out.write(RecordType::CodeGiven, {plainNumber(q.value(0)), textField(q.value(1)), plainNumber(q.value(2))});
}

void takeInBranchRecords(DbConnection& db, const QList<NumberedLine>& lines, int source, int userId, const QDate& today, ImportNotes& notes,
                         int& failing)
{
    const int here = localBranchNo(db);  // the central branch
    QList<Carried> carried;
    for (const NumberedLine& l : lines) {
        failing = l.number;
        carried << readCarried(l);
    }
    // What a product names before the product, the products before their
    // stock lines.
    QMap<QString, qint32> productsWritten;  // the products new or changed here, by key
    QSet<QPair<int, QString>> declared;
    const QHash<QPair<int, QString>, QString> digests = digestsOf(carried);
    // The number the branch gave each account, by its key.
    QHash<QString, QString> accountNumbers;
    for (const Carried& c : carried)
        if (c.type == int(RecordType::AccountNumber)) {
            failing = c.number;
            accountNumbers.insert(c.key, readAccountNumber(c.line).second);
        }
    const auto keyWhere = QStringLiteral("BRANCHNO = ? AND RECORDTYPE = ? AND RECORDKEY = ?");
    for (const OwnRecordKind kind :
         {OwnRecordKind::Department, OwnRecordKind::Location, OwnRecordKind::Supplier, OwnRecordKind::Product, OwnRecordKind::Account}) {
        const int type = int(typeOf(kind));
        const QString noun = OwnRecords::noun(kind).toLower();
        for (const Carried& c : carried) {
            if (c.type != type) continue;
            failing = c.number;
            const auto [branchCode, name] = codeAndName(kind, c.line);
            declared.insert({type, c.key});
            const QVariantList key{source, type, c.key};
            const QString digest = digests.value({type, c.key});
            std::optional<qint32> code;
            for (int attempt = 1; !code; ++attempt) {
                if (attempt > kCodeAttempts)
                    throw AppError(AppError::InvalidArgument,
                                   QStringLiteral("%1 %2 of branch %3 could not be given a code").arg(OwnRecords::noun(kind)).arg(branchCode).arg(source));
                if (const auto given = codeGiven(db, source, kind, c.key); given && given->held) {
                    // Taken in before (by this workstation or another, which
                    // was waited for). Changed at the branch since: the
                    // branch's record is still its own, so its change is
                    // taken (the central branch's files overwrite the
                    // branch's record from the moment it has its code).
                    code = given->code;
                    // A file older than one taken in already says nothing
                    // newer of the record: only its code is read.
                    if (notes.late) break;
                    if (given->digest == digest) {
                        db.execute(QStringLiteral("UPDATE BRANCHRECORDS SET SENDCODE = 1 WHERE %1 AND SENDCODE = 0").arg(keyWhere), key);
                        break;
                    }
                    debtors::SavedDebtor account;
                    std::optional<ChangeStamp> kept;
                    writeRecord(db, kind, c, *code, notes, userId, today, true, accountNumbers.value(c.key), &account, &kept);
                    db.execute(QStringLiteral("UPDATE BRANCHRECORDS SET SENDCODE = 1, RECORDDIGEST = ?, USERID = ?, TIMETRANS = ? WHERE %1").arg(keyWhere),
                               QVariantList{digest, userId, Clock::now()} + key);
                    if (kept) {
                        // Changed here after the branch's change: it stays.
                        const QString record = kind == OwnRecordKind::Account
                                                   ? account.accountNo
                                                   : QStringLiteral("%1 %2 \"%3\"").arg(OwnRecords::noun(kind), QString::number(*code), name);
                        notes.kept << keptNote(here, here, source, record, *kept, notes.changes.value({type, branchCode}), today);
                    } else if (kind == OwnRecordKind::Account)
                        notes.taken << QStringLiteral("Branch %1 changed its account %2 \"%3\" (%4 here): changed here too")
                                           .arg(QString::number(source), accountNumbers.value(c.key, QString::number(branchCode)), name,
                                                accountNamed(db, *code));
                    else
                        notes.taken << QStringLiteral("Branch %1 changed its %2 %3 \"%4\" (%2 %5 here): changed here too")
                                           .arg(QString::number(source), noun, QString::number(branchCode), name, QString::number(*code));
                    if (kind == OwnRecordKind::Product) {
                        // Its stock lines with it, unless it stayed as it is.
                        if (!kept) productsWritten.insert(c.key, *code);
                        notes.productsBrought.insert(*code);
                    }
                    break;
                }
                // A code as Add would give one, claimed for the key, then
                // the record under it; the counter moves past it at the end
                // of the import. Another workstation that takes the same
                // record in meanwhile is waited for (the key's row), and its
                // code kept; a record added under the code meanwhile sends
                // this one to the next code (the claim undone first).
                // (An account's id also above every id the file's type 8
                // lines bring: one of them may be new here.)
                const qint32 next = OwnRecords::freeCode(db, kind, notes.highest.value(kind));
                Savepoint claim(db);
                if (const auto given = codeGiven(db, source, kind, c.key)) {
                    // Taken in by another workstation meanwhile: its code.
                    if (given->held) continue;
                    // Taken in before, and its record since deleted here.
                    db.execute(QStringLiteral("UPDATE BRANCHRECORDS SET CODE = ?, SENDCODE = 1, RECORDDIGEST = ?, USERID = ?, TIMETRANS = ? WHERE %1")
                                   .arg(keyWhere),
                               QVariantList{next, digest, userId, Clock::now()} + key);
                } else if (!insertUnlessTaken(db,
                                              QStringLiteral("INSERT INTO BRANCHRECORDS (BRANCHNO, RECORDTYPE, RECORDKEY, CODE, SENDCODE, RECORDDIGEST, "
                                                             "USERID, TIMETRANS) VALUES (?, ?, ?, ?, 1, ?, ?, ?)"),
                                              key + QVariantList{next, digest, userId, Clock::now()},
                                              QStringLiteral("BRANCHNO, RECORDTYPE, RECORDKEY"))) {
                    continue;  // another workstation took it in meanwhile
                }
                debtors::SavedDebtor account;
                if (writeRecord(db, kind, c, next, notes, userId, today, false, accountNumbers.value(c.key), &account)) {
                    claim.release();
                    code = next;
                    notes.highest[kind] = std::max(notes.highest.value(kind), next);
                    if (kind == OwnRecordKind::Account)
                        notes.taken << accountTakenNote(source, accountNumbers.value(c.key), name, branchCode, next, account);
                    else
                        notes.taken << QStringLiteral("Branch %1's %2 %3 \"%4\" is %2 %5 here")
                                           .arg(QString::number(source), noun, QString::number(branchCode), name, QString::number(next));
                    if (kind == OwnRecordKind::Product) {
                        productsWritten.insert(c.key, next);
                        notes.productsBrought.insert(next);
                    }
                }
            }
            notes.branchCodes[kind].insert(branchCode, *code);
        }
    }
    // The stock lines of a product new or changed here (with their prices;
    // no quantity moves).
    for (const Carried& c : carried) {
        if (c.type != int(RecordType::StockLine)) continue;
        failing = c.number;
        catalogue::ExchangedStockLine s = readStockLine(c.line);
        const auto product = productsWritten.constFind(c.key);
        if (product == productsWritten.constEnd()) continue;
        s.productCode = *product;
        s.changed = today;
        catalogue::saveExchangedStockLine(db, s, userId);
    }
    failing = 0;
    // The records the branch no longer carries have taken their codes there
    // (as a file older than one taken in already cannot tell).
    if (notes.late) return;
    QList<QPair<int, QString>> open;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT RECORDTYPE, RECORDKEY FROM BRANCHRECORDS WHERE BRANCHNO = ? AND SENDCODE <> 0"), {source});
        while (q.next()) open.append({q.value(0).toInt(), q.value(1).toString()});
    }
    for (const auto& k : open)
        if (!declared.contains(k))
            db.execute(QStringLiteral("UPDATE BRANCHRECORDS SET SENDCODE = 0 WHERE BRANCHNO = ? AND RECORDTYPE = ? AND RECORDKEY = ?"),
                       {source, k.first, k.second});
}

namespace {

// A line of type 12: the kind of the record, its key and the code given.
struct GivenCode {
    OwnRecordKind kind = OwnRecordKind::Product;
    QString key;
    qint32 code = 0;
};
GivenCode readCodeGiven(const QString& line)
{
    FieldReader r(line);
    const int type = r.wholeNumber();
    GivenCode g;
    g.key = checkedKey(r.text(), 2);
    g.kind = kindOf(type, 1);
    const QString code = r.rest();
    const auto n = FieldReader::roundedWhole(code);
    if (!n || *n < 1 || *n > std::numeric_limits<qint32>::max())
        throw AppError(AppError::TypeMismatch, QStringLiteral("Type mismatch (field 3, \"%1\", is not a code)").arg(code));
    g.code = qint32(*n);
    return g;
}

}  // namespace

QString movedAsideNote(DbConnection& db, const catalogue::MovedRecord& moved, const QString& by)
{
    const QString noun = OwnRecords::noun(moved.kind);
    if (moved.kind == OwnRecordKind::Account)
        return QStringLiteral("%1, opened here, now has id %2: id %3 is the central branch's %4")
            .arg(capitalised(accountNamed(db, moved.newCode)), QString::number(moved.newCode), QString::number(moved.code), accountNamed(db, moved.code));
    return QStringLiteral("%1 %2 \"%3\", made here, is now %4 %5: %2 is the central branch's \"%6\"")
        .arg(noun, QString::number(moved.code), moved.name, noun.toLower(), QString::number(moved.newCode), by);
}

QString movedToGivenCodeNote(DbConnection& db, OwnRecordKind kind, qint32 from, qint32 code, const QString& name)
{
    const QString noun = OwnRecords::noun(kind);
    if (kind == OwnRecordKind::Account)
        return QStringLiteral("%1, opened here, now has id %2 (it had %3), the id the central branch gave it")
            .arg(capitalised(accountNamed(db, code)), QString::number(code), QString::number(from));
    return QStringLiteral("%1 %2 \"%3\", made here, is now %4 %5, the code the central branch gave it")
        .arg(noun, QString::number(from), name, noun.toLower(), QString::number(code));
}

std::pair<OwnRecordKind, qint32> recordOfCodeGiven(const QString& line)
{
    const GivenCode g = readCodeGiven(line);
    return {g.kind, g.code};
}

void takeCodesGiven(DbConnection& db, const QList<NumberedLine>& lines, ImportNotes& notes, int& failing)
{
    for (const NumberedLine& l : lines) {
        failing = l.number;
        const auto [kind, key, code] = readCodeGiven(l.text);
        const qint32 above = notes.highest.value(kind, code);
        const auto taken = OwnRecords::takeCentralCode(db, kind, key, code, above);
        if (!taken) continue;
        if (taken->holder) {
            notes.highest[kind] = std::max(notes.highest.value(kind), taken->holder->newCode);
            notes.moved << movedAsideNote(db, *taken->holder, taken->name);
        }
        if (taken->movedFrom) notes.moved << movedToGivenCodeNote(db, kind, *taken->movedFrom, code, taken->name);
    }
    failing = 0;
}

}  // namespace qm::exchange
