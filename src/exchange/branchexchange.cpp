#include "exchange/branchexchange.h"

#include "core/changestamp.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/ownerfiles.h"
#include "core/workstation.h"
#include "core/valueconv.h"
#include "exchange/changelines.h"
#include "exchange/coderecords.h"
#include "exchange/debtorrecords.h"
#include "exchange/productrecords.h"
#include "exchange/recordlines.h"
#include "exchange/branchrecords.h"
#include "catalogue/departments.h"
#include "catalogue/exchangedrows.h"
#include "core/upsert.h"
#include "reference/branches.h"
#include "reference/locations.h"
#include "suppliers/suppliers.h"
#include "reference/controlswriter.h"
#include "exchange/transactionrecords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QCoreApplication>
#include <limits>

namespace qm::exchange {

void saveManufacturer(DbConnection& db, qint32 code, const QString& name)
{
    insertOrUpdate(db, QStringLiteral("INSERT INTO MANUFACTURERS (MANUCODE, MANUNAME) VALUES (?, ?)"), {code, name},
                   QStringLiteral("UPDATE MANUFACTURERS SET MANUNAME = ? WHERE MANUCODE = ?"), {name, code});
}

void saveDrugForm(DbConnection& db, const DrugFormRow& form, int userId)
{
    // A form without a usage stores an empty one, never Null.
    const QString usage = form.usage.isNull() ? QStringLiteral("") : form.usage;
    insertOrUpdate(db,
                   QStringLiteral("INSERT INTO FORM (FORMCODE, FORMNAME, MEASURESINGULAR, MEASUREPLURAL, USAGE, USERID, TIMEMARK) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {form.code, form.name, form.measureSingular, form.measurePlural, usage, userId, form.changed},
                   QStringLiteral("UPDATE FORM SET FORMNAME = ?, MEASURESINGULAR = ?, MEASUREPLURAL = ?, USAGE = ?, USERID = ?, TIMEMARK = ? "
                                  "WHERE %1")
                       .arg(db.dialect().textEquals(QStringLiteral("FORMCODE"))),
                   {form.name, form.measureSingular, form.measurePlural, usage, userId, form.changed, form.code});
}

const QString kSupplierColumns =
    QStringLiteral("SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, TELEPHONE, TIMETRANS");

QStringList supplierFields(const QSqlQuery& q)
{
    return {plainNumber(q.value(0)), textField(q.value(1)), textField(q.value(2)), textField(q.value(3)),
            textField(q.value(4)),   textField(q.value(5)), dayText(q.value(6))};
}

catalogue::Suppliers::Exchanged readSupplier(const QString& line)
{
    FieldReader r(line);
    catalogue::Suppliers::Exchanged s;
    s.code = r.wholeNumber();
    s.name = r.text();
    s.street = r.text();
    s.area = r.text();
    s.town = r.text();
    s.telephone = r.text();
    s.changed = r.dayDate();
    return s;
}

QStringList namedFields(const QSqlQuery& q) { return {plainNumber(q.value(0)), textField(q.value(1)), dayText(q.value(2))}; }

NamedRecord readNamed(const QString& line)
{
    FieldReader r(line);
    NamedRecord n;
    n.id = r.wholeNumber();
    n.name = r.text();
    n.changed = r.dayDate();
    return n;
}

namespace {

// ---- Type 0: the branches ----

void exportBranchLines(DbConnection& db, const ExportFile& f, LineSink& out)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT BRANCHNO, BRANCHNAME, BRCODE, STREET, AREA, CITY, PHONENO FROM BRANCHES "
                                         "WHERE BRANCHNO <> ? ORDER BY BRANCHNO"),
                          {f.destination});
    while (q.next())
        out.write(RecordType::Branch, {plainNumber(q.value(0)), textField(q.value(1)), textField(q.value(2)), textField(q.value(3)),
                                       textField(q.value(4)), textField(q.value(5)), textField(q.value(6))});
}

void importBranchLine(DbConnection& db, const ImportLine& line)
{
    FieldReader r(line.text);
    reference::Branches::Exchanged b;
    b.number = r.smallWholeNumber();
    // A branch's number names its files in three digits.
    if (b.number < 0 || b.number > 999)
        throw AppError(AppError::Overflow, QStringLiteral("Overflow (field 1, \"%1\", is not a branch number from 0 to 999)").arg(b.number));
    if (b.number == line.localBranch)
        throw AppError(AppError::InvalidArgument, QStringLiteral("A branch line from branch %1 names this branch (%2)").arg(line.source).arg(b.number));
    b.name = r.text();
    b.code = r.text();
    b.street = r.text();
    b.area = r.text();
    b.city = r.text();
    b.phone = r.rest();
    reference::Branches::saveExchanged(db, b);
}

// ---- Types 1 to 4: suppliers, departments, stock locations, manufacturers ----

// A record a line left as it is here, named: "Department 11 "Vitamins":
// kept as changed here …".
void nameKept(const ImportLine& line, const std::optional<ChangeStamp>& kept, const char* noun, qint32 code, const QString& name,
              const ChangeStamp& sent, const QDate& sentDay)
{
    if (!kept || !line.notes) return;
    line.notes->kept << keptNote(line, QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(noun), QString::number(code), name), *kept, sent,
                                 sentDay);
}

void exportSupplierLines(DbConnection& db, const ExportFile& f, LineSink& out)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1%2 FROM SUPPLIERS WHERE SUPPLIERCODE IN "
                                         "(SELECT SUPPLIERCODE FROM SUPPLIERS WHERE TIMETRANS >= ?) ORDER BY SUPPLIERCODE")
                              .arg(kSupplierColumns, changeStampColumns(db, QStringLiteral("SUPPLIERS"))),
                          {f.since});
    while (q.next()) {
        // Where and when it was last changed: a branch keeps a later change
        // of its own.
        writeChanged(out, RecordType::Supplier, q.value(0).toInt(), ChangeStamp::fromColumns(q.value(7), q.value(8)));
        out.write(RecordType::Supplier, supplierFields(q));
    }
}

void importSupplierLine(DbConnection& db, const ImportLine& line)
{
    catalogue::Suppliers::Exchanged s = readSupplier(line.text);
    s.stamp = changeSent(line, RecordType::Supplier, s.code);
    std::optional<ChangeStamp> kept;
    takeInRecord(
        db, line, catalogue::OwnRecordKind::Supplier, s.code, s.name,
        [&] { return catalogue::Suppliers::addExchanged(db, s, line.userId, line.today); },
        [&] { kept = catalogue::Suppliers::overwriteExchanged(db, s, line.userId); });
    nameKept(line, kept, "Supplier", s.code, s.name, s.stamp, s.changed);
}

// Departments and stock locations: an id, a name and the day of the change.
// (The rows changed since the day are found through the date index, then
// read in key order.)
// Each line after where and when its record was last changed (the
// select's fourth and fifth columns).
void exportNamedLines(DbConnection& db, const ExportFile& f, LineSink& out, RecordType type, const QString& select)
{
    QSqlQuery q = db.exec(select, {f.since});
    while (q.next()) {
        writeChanged(out, type, q.value(0).toInt(), ChangeStamp::fromColumns(q.value(3), q.value(4)));
        out.write(type, namedFields(q));
    }
}

void exportDepartmentLines(DbConnection& db, const ExportFile& f, LineSink& out)
{
    exportNamedLines(db, f, out, RecordType::Department,
                     QStringLiteral("SELECT DEPTID, DEPTNAME, TIMETRANS, CHANGEDAT, CHANGEDBRANCH FROM DEPARTMENTS "
                                    "WHERE DEPTID IN (SELECT DEPTID FROM DEPARTMENTS WHERE TIMETRANS >= ?) ORDER BY DEPTID"));
}

void exportLocationLines(DbConnection& db, const ExportFile& f, LineSink& out)
{
    exportNamedLines(db, f, out, RecordType::Location,
                     QStringLiteral("SELECT LOCATIONID, LOCATIONNAME, TIMETRANS, CHANGEDAT, CHANGEDBRANCH FROM STOCKLOCATIONS "
                                    "WHERE LOCATIONID IN (SELECT LOCATIONID FROM STOCKLOCATIONS WHERE TIMETRANS >= ?) ORDER BY LOCATIONID"));
}

void importDepartmentLine(DbConnection& db, const ImportLine& line)
{
    const NamedRecord d = readNamed(line.text);
    const ChangeStamp stamp = changeSent(line, RecordType::Department, d.id);
    std::optional<ChangeStamp> kept;
    takeInRecord(
        db, line, catalogue::OwnRecordKind::Department, d.id, d.name,
        [&] { return catalogue::Departments::addExchanged(db, d.id, d.name, d.changed, line.userId, stamp); },
        [&] { kept = catalogue::Departments::overwriteExchanged(db, d.id, d.name, d.changed, line.userId, stamp); });
    nameKept(line, kept, "Department", d.id, d.name, stamp, d.changed);
}

void importLocationLine(DbConnection& db, const ImportLine& line)
{
    const NamedRecord l = readNamed(line.text);
    const ChangeStamp stamp = changeSent(line, RecordType::Location, l.id);
    std::optional<ChangeStamp> kept;
    takeInRecord(
        db, line, catalogue::OwnRecordKind::Location, l.id, l.name,
        [&] { return reference::Locations::addExchanged(db, l.id, l.name, l.changed, line.userId, stamp); },
        [&] { kept = reference::Locations::overwriteExchanged(db, l.id, l.name, l.changed, line.userId, stamp); });
    nameKept(line, kept, "Stock location", l.id, l.name, stamp, l.changed);
}

// Every manufacturer on every run; a manufacturer without a name stops the
// export (a line must not go out without it).
void exportManufacturerLines(DbConnection& db, const ExportFile&, LineSink& out)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT MANUCODE, MANUNAME FROM MANUFACTURERS ORDER BY MANUCODE"));
    while (q.next()) {
        if (q.value(1).isNull()) throw AppError::invalidUseOfNull();
        // The name is the last field and is read whole: its commas cross; a
        // control character (a line break among them) becomes a blank.
        QString name = q.value(1).toString();
        for (QChar& c : name)
            if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
        out.write(RecordType::Manufacturer, {plainNumber(q.value(0)), name.trimmed()});
    }
}

void importManufacturerLine(DbConnection& db, const ImportLine& line)
{
    FieldReader r(line.text);
    const qint32 code = r.wholeNumber();
    saveManufacturer(db, code, r.rest());
}

// ---- Type 5: dosage forms ----

// The forms changed since the since-date. A form without its name or its
// measure words stops the export, as a nameless manufacturer does; a form
// without a usage sends an empty one.
void exportDrugFormLines(DbConnection& db, const ExportFile& f, LineSink& out)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT FORMCODE, FORMNAME, MEASURESINGULAR, MEASUREPLURAL, USAGE, TIMEMARK FROM FORM "
                                         "WHERE TIMEMARK >= ? ORDER BY FORMCODE"),
                          {f.since});
    while (q.next()) {
        for (int c = 1; c <= 3; ++c)
            if (q.value(c).isNull()) throw AppError::invalidUseOfNull();
        out.write(RecordType::DrugForm, {textField(q.value(0)), textField(q.value(1)), textField(q.value(2)), textField(q.value(3)),
                                         textField(q.value(4)), dayText(q.value(5))});
    }
}

void importDrugFormLine(DbConnection& db, const ImportLine& line)
{
    FieldReader r(line.text);
    DrugFormRow form;
    form.code = r.text();
    form.name = r.text();
    form.measureSingular = r.text();
    form.measurePlural = r.text();
    form.usage = r.text();
    form.changed = r.dayDate();
    saveDrugForm(db, form, line.userId);
}

// Whether the sender may send a line of this type (a refused line ends the
// file as a failing one does).
void checkSender(const ImportLine& line)
{
    const int type = line.type;
    const bool fromCentral = line.source == line.central;
    if ((type >= 0 && type <= 7) || type == 10 || type == int(RecordType::CodeGiven)) {
        if (!fromCentral)
            throw AppError(AppError::InvalidArgument,
                           QStringLiteral("A line of type %1 from branch %2, which is not the central branch, was refused").arg(type).arg(line.source));
    } else if (type == int(RecordType::OwnRecord)) {
        if (line.localBranch != line.central || fromCentral)
            throw AppError(AppError::InvalidArgument,
                           QStringLiteral("A line of type 11 from branch %1 was refused: only the central branch takes them, from the other branches")
                               .arg(line.source));
    } else if (type == 9) {
        if (line.localBranch != line.central)
            throw AppError(AppError::InvalidArgument,
                           QStringLiteral("A line of type 9 from branch %1 was refused: only the central branch takes them").arg(line.source));
        FieldReader r(line.text);
        const QString field = r.text();
        const auto branch = FieldReader::roundedWhole(field);
        if (!branch || *branch != line.source)
            throw AppError(AppError::InvalidArgument,
                           QStringLiteral("A line of type 9 from branch %1 names branch %2 and was refused").arg(line.source).arg(field));
    }
}

// done * 100 / all, halves to the even neighbour.
int percentHalfEven(int done, int all)
{
    const int q = done * 100 / all;
    const int r = done * 100 % all;
    if (2 * r > all || (2 * r == all && q % 2 == 1)) return q + 1;
    return q;
}

QString tempName(const QString& folder, const QString& finalName)
{
    return QDir(folder).filePath(QStringLiteral(".%1.%2-%3.part")
                                     .arg(finalName)
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(AppError::PathNotFound, QStringLiteral("Path not found (%1)").arg(QDir::toNativeSeparators(path)));
    keepToOwner(f);
    if (f.write(bytes) != bytes.size() || !f.flush()) throw AppError::deviceIO();
    f.close();
}

// The outcome of taking a received file's claim.
enum class Claimed {
    Applied,        // its lines applied and committed
    AppliedBefore,  // applied by a run a crash stopped before the deletion
    ByAnother,      // another workstation holds the claim now
    Gone,           // deleted by whoever held the claim before
};

// Whether a later file of the sender was taken in already: the latest file
// of the sender taken in is numbered after this one (file numbers follow
// 999 with 0, so "after" is within the next 499 numbers).
bool takenInAfter(DbConnection& db, int source, int localBranch, int fileNo)
{
    const QString prefix = exchangeFileName(QLatin1Char('A'), source, localBranch, 0).chopped(3);
    const auto latest = db.firstRow(db.dialect().limit(QStringLiteral("SELECT FILENAME FROM EXCHANGEIMPORTS WHERE FILENAME LIKE ? "
                                                                      "AND APPLIEDSEQ IS NOT NULL ORDER BY APPLIEDSEQ DESC"),
                                                       1),
                                    {prefix + QLatin1Char('%')});
    if (!latest) return false;
    const int after = (latest->value(0).toString().mid(prefix.size()).toInt() - fileNo + 1000) % 1000;
    return after >= 1 && after < 500;
}

// The claim row of a received file, made once for its name and committed at
// once, so that a claim never waits for another workstation's new row.
void makeClaimRow(DbConnection& db, const QString& name)
{
    if (db.firstRow(QStringLiteral("SELECT FILENAME FROM EXCHANGEIMPORTS WHERE FILENAME = ?"), {name})) return;
    Transaction tx(db);
    try {
        Savepoint step(db);
        db.execute(QStringLiteral("INSERT INTO EXCHANGEIMPORTS (FILENAME) VALUES (?)"), {name});
        step.release();
    } catch (const AppError& e) {
        if (!isKeyConflict(e)) throw;  // another workstation made it first
    }
    tx.commit();
}

// Hands each line of a file (without its line end) to `apply`: a line ends
// with CR LF, CR or LF.
void applyLines(const QByteArray& all, const QByteArray& codePage, const std::function<void(const QString&)>& apply)
{
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\r', start);
        const qsizetype lf = all.indexOf('\n', start);
        if (end < 0 || (lf >= 0 && lf < end)) end = lf;  // a line ended by LF alone
        if (end < 0) end = all.size();
        const QString text = decodeExchangeLine(all.mid(start, end - start), codePage);
        start = end + 1;
        if (end < all.size() && all.at(end) == '\r' && start < all.size() && all.at(start) == '\n') ++start;
        apply(text);
    }
}

// The kind a branch also makes that a line of this type brings, and the
// code it brings it under (its first field); nothing for other lines, or a
// first field that is no code (the line then fails as it is applied).
std::optional<std::pair<catalogue::OwnRecordKind, qint32>> codeBrought(const QString& text)
{
    try {
        std::optional<catalogue::OwnRecordKind> kind;
        switch (static_cast<RecordType>(lineType(text))) {
        case RecordType::Supplier: kind = catalogue::OwnRecordKind::Supplier; break;
        case RecordType::Department: kind = catalogue::OwnRecordKind::Department; break;
        case RecordType::Location: kind = catalogue::OwnRecordKind::Location; break;
        case RecordType::Product: kind = catalogue::OwnRecordKind::Product; break;
        case RecordType::Debtor: kind = catalogue::OwnRecordKind::Account; break;
        case RecordType::CodeGiven: return recordOfCodeGiven(text);
        default: return std::nullopt;
        }
        FieldReader r(text);
        return std::pair{*kind, r.wholeNumber()};
    } catch (const AppError&) {
        return std::nullopt;  // the line fails, with its number, as it is applied
    }
}

}  // namespace

void takeInRecord(DbConnection& db, const ImportLine& line, catalogue::OwnRecordKind kind, qint32 code, const QString& name,
                  const std::function<bool()>& add, const std::function<void()>& overwrite)
{
    if (add()) return;
    const qint32 above = line.notes ? line.notes->highest.value(kind, code) : code;
    const std::optional<catalogue::MovedRecord> moved = catalogue::OwnRecords::moveAside(db, kind, code, above);
    if (!moved) {
        overwrite();
        return;
    }
    if (!add())
        throw AppError(AppError::InvalidArgument,
                       QStringLiteral("%1 %2 was moved to %3, yet the code is still held").arg(catalogue::OwnRecords::noun(kind)).arg(code).arg(moved->newCode));
    if (!line.notes) return;
    line.notes->highest[kind] = std::max(line.notes->highest.value(kind), moved->newCode);
    line.notes->moved << movedAsideNote(db, *moved, name);
}

void LineSink::write(RecordType type, const QStringList& fields)
{
    m_bytes += exchangeLine(static_cast<int>(type), fields, m_codePage);
    ++m_lines;
    m_types.insert(int(type));
    if (type == RecordType::OwnRecord && !fields.isEmpty()) m_carried.insert(fields.first().toInt());
}

const QList<RecordKind>& recordKinds()
{
    static const QList<RecordKind> kinds{
        {RecordType::Branch, [](const ExportFlags&, bool central) { return central; }, exportBranchLines, importBranchLine},
        {RecordType::Supplier, [](const ExportFlags& f, bool central) { return central && f.supplier; }, exportSupplierLines,
         importSupplierLine},
        {RecordType::Department, [](const ExportFlags& f, bool central) { return central && f.department; }, exportDepartmentLines,
         importDepartmentLine},
        {RecordType::Location, [](const ExportFlags& f, bool central) { return central && f.department; }, exportLocationLines,
         importLocationLine},
        {RecordType::Manufacturer, [](const ExportFlags& f, bool central) { return central && f.department; }, exportManufacturerLines,
         importManufacturerLine},
        {RecordType::DrugForm, [](const ExportFlags& f, bool central) { return central && f.department; }, exportDrugFormLines,
         importDrugFormLine},
        {RecordType::Product, [](const ExportFlags& f, bool central) { return central && f.product; }, exportProductLines,
         importProductLine},
        {RecordType::StockLine, [](const ExportFlags& f, bool central) { return central && f.product; }, exportStockLines,
         importStockLine},
        // Each account's number on a line before its own (written by the
        // debtors' step).
        {RecordType::AccountNumber, [](const ExportFlags&, bool) { return false; }, [](DbConnection&, const ExportFile&, LineSink&) {},
         importAccountNumberLine},
        {RecordType::Changed, [](const ExportFlags&, bool) { return false; }, [](DbConnection&, const ExportFile&, LineSink&) {},
         importChangedLine},
        {RecordType::Debtor, [](const ExportFlags& f, bool) { return f.debtors; }, exportDebtorLines, importDebtorLine},
        {RecordType::Transaction, [](const ExportFlags& f, bool central) { return !central && f.sales; }, exportTransactionLines,
         importTransactionLine},
        {RecordType::PriceChange, [](const ExportFlags& f, bool central) { return central && f.product; }, exportPriceChangeLines,
         importPriceChangeLine},
        // Whatever the upload settings say: they are what makes a branch's
        // document lines read right at the central branch (branchrecords.h).
        // Both are taken before the other lines of their file.
        {RecordType::OwnRecord, [](const ExportFlags&, bool central) { return !central; }, exportOwnRecordLines,
         [](DbConnection&, const ImportLine&) {}},
        {RecordType::CodeGiven, [](const ExportFlags&, bool central) { return central; }, exportCodeGivenLines,
         [](DbConnection&, const ImportLine&) {}},
        // The debtor classes the file's accounts name (type 8, or a
        // branch's own in type 11), and the VAT codes its products and
        // document lines name, last.
        {RecordType::DebtorClass, nullptr, exportDebtorClassLines, importDebtorClassLine},
        {RecordType::TaxCode, nullptr, exportTaxCodeLines, importTaxCodeLine},
    };
    return kinds;
}

ExportFlags loadExportFlags(DbConnection& db)
{
    ExportFlags f;
    const auto row = db.firstRow(
        QStringLiteral("SELECT INFOSUPPLIER, INFODEPT, INFOPRODUCT, INFOSTOCKS, INFODEBTORS, INFOSALES FROM CONTROLS"));
    if (!row) return f;
    f.supplier = yesNo(row->value(0));
    f.department = yesNo(row->value(1));
    f.product = yesNo(row->value(2));
    f.stocks = yesNo(row->value(3));
    f.debtors = yesNo(row->value(4));
    f.sales = yesNo(row->value(5));
    return f;
}

int centralBranch(DbConnection& db)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT CENTRALBRANCHNO FROM SETUP"));
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

int localBranch(DbConnection& db) { return localBranchNo(db); }

ExportResult createExportFile(DbConnection& db, const ExportInput& in, const std::function<void(int)>& progress)
{
    ExportResult result;
    const auto controls = db.firstRow(QStringLiteral("SELECT UPLOADDATE, LASTTRANSNOSENT FROM CONTROLS"));
    if (!controls) return result;
    result.controlsRow = true;
    if (controls->value(0).isNull()) throw AppError::invalidUseOfNull();
    const QDate since = controls->value(0).toDate();
    const qint64 lastSent = controls->value(1).isNull() ? 0 : controls->value(1).toLongLong();
    const int central = centralBranch(db);
    const bool isCentral = in.localBranch == central;

    QList<int> destinations;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL = 0 ORDER BY BRANCHNO"));
        while (q.next()) destinations << q.value(0).toInt();
    }
    if (!destinations.isEmpty() && !isCentral) destinations = {central};
    if (!destinations.isEmpty() && !QDir(in.commsFolder).exists())
        throw AppError(AppError::PathNotFound, QStringLiteral("Path not found (%1)").arg(QDir::toNativeSeparators(in.commsFolder)));

    // Every file written under a temporary name first; renamed once the
    // number is taken.
    struct Pending {
        int destination;
        QString temp;
    };
    QList<Pending> pending;
    QStringList renamed;
    const auto cleanUp = [&] {
        for (const Pending& p : pending) QFile::remove(p.temp);
        for (const QString& r : renamed) QFile::remove(r);
    };
    std::optional<qint64> newLastSent;
    try {
        const QByteArray codePage = exchangeCodePage();
        ExportFile file;
        file.since = since;
        file.sinceDay = dayText(since);
        file.localBranch = in.localBranch;
        file.central = isCentral;
        file.lastSent = lastSent;
        // Every document numbered below the counter has ended once its row is
        // ours for a moment; then every file is read in one snapshot where
        // the engine has one, so that the records a branch carries are those
        // its document lines name, whatever an import changes meanwhile.
        if (!isCentral && in.flags.sales && !destinations.isEmpty()) {
            file.ceiling = Counters::settled(db, QStringLiteral("NEXTTRANSACTIONNO"));
            // A counter that holds nothing yet bounds nothing.
            if (file.ceiling <= 0) file.ceiling = std::numeric_limits<qint32>::max();
        }
        LocalSettings snapshot(db, {db.dialect().oneSnapshot()});
        int done = 0;
        for (const int destination : destinations) {
            file.destination = destination;
            LineSink sink(codePage);
            for (const RecordKind& kind : recordKinds()) {
                if (kind.writtenWhen && !kind.writtenWhen(in.flags, isCentral)) continue;
                kind.exportLines(db, file, sink);
            }
            if (sink.lastTransNo) newLastSent = *sink.lastTransNo;
            const QString temp = tempName(in.commsFolder, exchangeFileName(QLatin1Char('R'), in.localBranch, destination, 0));
            pending.append({destination, temp});
            writeWhole(temp, sink.bytes());
            result.lines += sink.lines();
            ++done;
            if (progress) progress(percentHalfEven(done, int(destinations.size())));
        }
        snapshot.end();

        Transaction tx(db);
        const qint64 taken = Counters::take(db, QStringLiteral("FILENO"));
        if (taken > 999) Counters::set(db, QStringLiteral("FILENO"), 1);
        result.fileNo = taken > 999 ? 0 : int(taken);
        reference::setExchangeUploadDate(db, in.today);
        if (newLastSent) reference::raiseLastTransNoSent(db, *newLastSent);
        for (const Pending& p : pending) {
            const QString target =
                QDir(in.commsFolder).filePath(exchangeFileName(QLatin1Char('R'), in.localBranch, p.destination, result.fileNo));
            QFile::remove(target);  // a file of the same name left from 1,000 runs ago
            if (!QFile::rename(p.temp, target))
                throw AppError(AppError::PathFileAccess, QStringLiteral("Path/File access error (%1)").arg(QDir::toNativeSeparators(target)));
            renamed << target;
        }
        pending.clear();
        tx.commit();
    } catch (...) {
        cleanUp();
        throw;
    }
    result.files = renamed;
    return result;
}

ImportedFile importBranchFile(DbConnection& db, const ImportInput& in, int source, int fileNo, const std::function<void(int)>& counted,
                              const std::function<void(ImportStep)>& reached)
{
    const QString name = exchangeFileName(QLatin1Char('A'), source, in.localBranch, fileNo);
    const QString path = QDir(in.commsFolder).filePath(name);
    ImportedFile result;
    result.file = path;
    if (!QFile::exists(path)) return result;
    int lineNo = 0;
    try {
        makeClaimRow(db, name);
        const QByteArray codePage = exchangeCodePage();
        const int central = centralBranch(db);
        QString digest;
        ImportNotes notes;
        const Claimed claimed = writeDocument(db, [&] {
            result.records = 0;
            lineNo = 0;
            notes = ImportNotes();
            Transaction tx(db);
            const auto claim = db.firstRow(
                db.dialect().selectForUpdateSkipLocked(QStringLiteral("DIGEST"), QStringLiteral("EXCHANGEIMPORTS"), QStringLiteral("FILENAME = ?")),
                {name});
            if (!claim) return Claimed::ByAnother;
            if (reached) reached(ImportStep::Claimed);
            // Read under the claim: whoever held it before may have deleted it.
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                if (!QFile::exists(path)) return Claimed::Gone;
                throw AppError(AppError::PathFileAccess, QStringLiteral("Path/File access error (%1)").arg(QDir::toNativeSeparators(path)));
            }
            const QByteArray all = f.readAll();
            f.close();
            digest = QString::fromLatin1(QCryptographicHash::hash(all, QCryptographicHash::Sha256).toHex());
            if (claim->value(0).toString() == digest) return Claimed::AppliedBefore;
            // The highest code of each kind the file brings, before any line
            // is applied: a record made here that a line moves aside goes
            // above all of them, once.
            QList<NumberedLine> carried, given;
            applyLines(all, codePage, [&](const QString& text) {
                ++lineNo;
                if (const auto brought = codeBrought(text))
                    notes.highest[brought->first] = std::max(notes.highest.value(brought->first), brought->second);
                int type = -1;
                try {
                    type = lineType(text);
                } catch (const AppError&) {
                    return;  // the line fails, with its number, as it is applied
                }
                if (type == int(RecordType::OwnRecord)) carried.append({lineNo, text});
                else if (type == int(RecordType::CodeGiven)) given.append({lineNo, text});
                else if (type == int(RecordType::Changed)) {
                    // Before the branch's own records it may stamp.
                    try {
                        keepChanged(text, notes);
                    } catch (const AppError&) {
                        // the line fails, with its number, as it is applied
                    }
                }
            });
            notes.late = takenInAfter(db, source, in.localBranch, fileNo);
            // The records a branch made and the codes given them, before the
            // lines that name them (a sender that may not send them fails at
            // its first such line below).
            if (in.localBranch == central && source != central)
                takeInBranchRecords(db, carried, source, in.userId, in.today, notes, lineNo);
            else if (source == central && in.localBranch != central)
                takeCodesGiven(db, given, notes, lineNo);
            lineNo = 0;
            applyLines(all, codePage, [&](const QString& text) {
                ++lineNo;
                ImportLine line;
                line.text = text;
                line.type = lineType(text);
                line.source = source;
                line.localBranch = in.localBranch;
                line.central = central;
                line.userId = in.userId;
                line.today = in.today;
                line.notes = &notes;
                if (line.type >= 0 && line.type <= int(kLastRecordType)) {
                    checkSender(line);
                    for (const RecordKind& kind : recordKinds())
                        if (static_cast<int>(kind.type) == line.type) kind.importLine(db, line);
                }
                ++result.records;
                if (counted) counted(result.records);
            });
            lineNo = 0;
            nameCarriedForward(db, source, notes);
            nameMissingCodes(db, source, source == central, notes);
            for (auto it = notes.highest.cbegin(); it != notes.highest.cend(); ++it) catalogue::OwnRecords::codesArrived(db, it.key(), it.value());
            // A file taken in after a later one of its sender leaves that one
            // the latest.
            db.execute(QStringLiteral("UPDATE EXCHANGEIMPORTS SET DIGEST = ?, RECORDS = ?, USERID = ?, TIMETRANS = ?, APPLIEDSEQ = %1 WHERE FILENAME = ?")
                           .arg(notes.late ? QStringLiteral("NULL") : QStringLiteral("(SELECT COALESCE(MAX(S.APPLIEDSEQ), 0) + 1 FROM EXCHANGEIMPORTS S)")),
                       {digest, result.records, in.userId, Clock::now(), name});
            if (reached) reached(ImportStep::Applied);
            tx.commit();
            return Claimed::Applied;
        });
        result.readByAnother = claimed == Claimed::ByAnother;
        result.appliedBefore = claimed == Claimed::AppliedBefore;
        if (claimed == Claimed::ByAnother || claimed == Claimed::Gone) return result;
        if (claimed == Claimed::Applied) {
            result.moved = notes.moved;
            result.taken = notes.taken;
            result.kept = notes.kept;
        }
        if (reached) reached(ImportStep::Committed);
        if (!QFile::remove(path) && QFile::exists(path))
            throw AppError(AppError::PathFileAccess,
                           QStringLiteral("Path/File access error (%1 was read but cannot be deleted)").arg(QDir::toNativeSeparators(path)));
        // The fingerprint stays: the same file received again is passed over,
        // a later file of the same name (file numbers wrap) is a new one.
    } catch (const AppError& e) {
        result.error = AppError(e.number(), (lineNo > 0 ? QStringLiteral("%1, line %2: %3").arg(name).arg(lineNo)
                                                        : QStringLiteral("%1: %2").arg(name))
                                                .arg(e.description()));
    }
    return result;
}

QList<ImportedFile> findImportFiles(DbConnection& db, const ImportInput& in, const std::function<void(int)>& counted)
{
    const int central = centralBranch(db);
    QList<int> sources;
    if (in.localBranch != central) {
        sources << central;
    } else {
        QSqlQuery q = db.exec(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL = 0 ORDER BY BRANCHNO"));
        while (q.next()) sources << q.value(0).toInt();
    }
    QList<ImportedFile> files;
    const QDir comms(in.commsFolder);
    for (const int source : sources) {
        // Each file refused, with the number of the sender's files taken in
        // by then: one refused until its party came (a later file brings
        // the account it names) is read again once a later file is taken in.
        struct Refused {
            qsizetype index;
            int fileNo;
            int takenBefore;
        };
        QList<Refused> refused;
        int taken = 0;
        const auto read = [&](int n) {
            ImportedFile f = importBranchFile(db, in, source, n, counted);
            if (!f.error && !f.readByAnother && !f.appliedBefore) ++taken;
            return f;
        };
        for (int n = 0; n <= 999; ++n) {
            if (!comms.exists(exchangeFileName(QLatin1Char('A'), source, in.localBranch, n))) continue;
            files << read(n);
            if (files.last().error) refused.append({files.size() - 1, n, taken});
        }
        for (bool again = true; again;) {
            again = false;
            for (Refused& r : refused) {
                if (!files[r.index].error || r.takenBefore == taken) continue;
                r.takenBefore = taken;
                files[r.index] = read(r.fileNo);
                again = again || !files[r.index].error;
            }
        }
    }
    // Files that earlier versions hid under a claim name (".A001005.017.<process>-<tag>.part")
    // and never gave back after a crash: named, never moved (a workstation
    // of such a version may still be reading one).
    static const QRegularExpression hidden(QStringLiteral("^\\.(A(\\d{3})(\\d{3})\\.\\d{3})\\..*\\.part$"));
    for (const QString& entry : comms.entryList({QStringLiteral(".A*.part")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const auto m = hidden.match(entry);
        if (!m.hasMatch() || m.captured(3).toInt() != in.localBranch || !sources.contains(m.captured(2).toInt())) continue;
        ImportedFile f;
        f.file = comms.filePath(entry);
        f.error = AppError(AppError::PathFileAccess,
                           QStringLiteral("%1: Path/File access error (left hidden as %2 by an import that was cut off; "
                                          "rename it %1 to import it)")
                               .arg(m.captured(1), entry));
        files << f;
    }
    return files;
}

}  // namespace qm::exchange
