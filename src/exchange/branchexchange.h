#pragma once
// The branch exchange runs. The central branch (SETUP.CENTRALBRANCHNO) sends
// every other branch its branch list and reference lists; every other branch
// sends only to the central branch. An export run writes one file per
// destination into the program folder's `Comms` folder; an import run reads
// the files addressed to this branch, applies them and deletes them.
//
// The record types plug in by number: each has an export step (its lines for
// one file) and an import step (one line applied through the owning folder's
// writer).

#include "core/apperror.h"
#include "core/changestamp.h"
#include "core/money.h"
#include "exchange/exchangefile.h"
#include "suppliers/ownrecords.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::exchange {

// The record kinds an export writes (CONTROLS.INFO...), as the window read
// them when it opened.
struct ExportFlags {
    bool supplier = false;
    bool department = false;
    bool product = false;
    bool stocks = false;  // chooses nothing of its own: stock lines go with products
    bool debtors = false;
    bool sales = false;
};
ExportFlags loadExportFlags(DbConnection& db);

// What an export step is given for one file.
struct ExportFile {
    QString sinceDay;       // the run's since-date, "dd-MMM-yyyy"
    QDate since;
    int destination = 0;
    int localBranch = 0;
    bool central = false;
    qint64 lastSent = 0;    // document lines above this number go (type 9)
    // ...and below this one: every document numbered below it has ended
    // (read once for all the destinations, before the file's snapshot).
    qint64 ceiling = 0;
};

// Collects one file's lines.
class LineSink {
public:
    explicit LineSink(QByteArray codePage) : m_codePage(std::move(codePage)) {}
    void write(RecordType type, const QStringList& fields);
    const QByteArray& bytes() const { return m_bytes; }
    int lines() const { return m_lines; }
    // Whether a line of the type was written, or carried inside a line of
    // the branch's own records (type 11).
    bool holds(RecordType type) const { return m_types.contains(int(type)); }
    bool carries(RecordType type) const { return m_carried.contains(int(type)); }
    // The highest document line number written (type 9), if any.
    std::optional<qint64> lastTransNo;

private:
    QByteArray m_codePage;
    QByteArray m_bytes;
    int m_lines = 0;
    QSet<int> m_types;
    QSet<int> m_carried;
};

// What a file's lines leave to be done or told once all of them are applied.
struct ImportNotes {
    // The highest code of each kind a branch also makes that the file brings
    // (read before its lines are applied), and the new codes of the records
    // made here that its lines moved aside: a record moved aside takes a code
    // above it, and the kind's counter moves past it at the end.
    QMap<catalogue::OwnRecordKind, qint32> highest;
    // Each record made here that a received one moved to a new code, named.
    QStringList moved;
    // At the central branch: the codes the sending branch gave the records
    // it made that the file carries (type 11), each with the code the record
    // has here; the file's document lines name those records by them.
    QMap<catalogue::OwnRecordKind, QHash<qint32, qint32>> branchCodes;
    // The code of `kind` a line of the file names, as this branch knows it:
    // the code here of the sending branch's record the file carries under
    // it, else the code as sent (one of the central branch's own records).
    qint32 codeHere(catalogue::OwnRecordKind kind, qint32 code) const { return branchCodes.value(kind).value(code, code); }
    // Each record of the sending branch the file brought here first, named
    // with its code there and here; then each of its documents dated in a
    // period the year-end closed here, named with where it is counted.
    QStringList taken;
    // At the central branch, once a line on a party's account is read: the
    // first day of the open period, read holding the accounting periods
    // shared to the commit (a year-end waits for the file, or the file for
    // the year-end), and the categories of the types the lines name.
    std::optional<QDate> openFrom;
    QHash<int, std::optional<int>> categories;
    // The debtor accounts the lines name, each true when it was deleted
    // here (its balance row left without it), and the suppliers their
    // supplier documents name, each true when it is not on file here: read
    // once a file.
    QHash<int, int> accountsGone;  // 0 on file here, 1 deleted here, 2 never on file
    QHash<int, bool> suppliersMissing;
    // The sending branch's documents dated before `openFrom` that the lines
    // carried into a party's balance brought forward, one per document and
    // party, in the order met (transactionrecords.h).
    struct CarriedForward {
        qint64 transNo = 0;
        int tranType = 0;
        QDate day;
        bool supplier = false;  // else a debtor account
        int party = 0;
        Money change;
    };
    QList<CarriedForward> carriedForward;
    // The file is older than one of its sender taken in already (it was
    // refused until its party came): it writes nothing of its records over
    // what the later file brought (branchrecords.h, debtorrecords.h).
    bool late = false;
    // The number the file's type 13 line gives the account of the type 8
    // line after it, by account id.
    QHash<qint32, QString> accountNumbers;
    // Where and when the sender's record was last changed, as the file's
    // type 16 line before the record's own line gives it, by the record's
    // type and key.
    QHash<QPair<int, qint32>, ChangeStamp> changes;
    // Each line passed over because the record here was changed after the
    // change it carries, and each code here whose values differ from the
    // sender's, named.
    QStringList kept;
    // The products the file brought (their codes here), whose codes are
    // checked once all its lines are applied (coderecords.h); whether it
    // carried its sender's VAT codes; the highest debtor class it added.
    QSet<qint32> productsBrought;
    // The products the file brought that stayed as changed here: their
    // stock lines' prices in the file stay out too.
    QSet<qint32> productsKept;
    bool taxCodesCarried = false;
    int highestClassAdded = 0;
    // At the central branch: the products (their codes here) and VAT codes
    // the file's document lines name, each with the documents naming it in
    // the order met, checked the same way.
    struct DocumentNamed {
        qint64 transNo = 0;
        int tranType = 0;
        QDate day;
    };
    QMap<qint32, QList<DocumentNamed>> productsNamed;
    QMap<int, QList<DocumentNamed>> taxCodesNamed;
};

// What an import step is given with its line.
struct ImportLine {
    QString text;
    int type = 0;
    int source = 0;        // the sending branch (from the file's name)
    int localBranch = 0;
    int central = 0;
    int userId = 0;        // the importing operator
    QDate today;
    ImportNotes* notes = nullptr;  // the file's, when the run keeps them
};

struct RecordKind {
    RecordType type;
    // Whether a file gets this type's lines.
    std::function<bool(const ExportFlags&, bool central)> writtenWhen;
    std::function<void(DbConnection&, const ExportFile&, LineSink&)> exportLines;
    std::function<void(DbConnection&, const ImportLine&)> importLine;
};

// The record kinds built in, in the order of their types.
const QList<RecordKind>& recordKinds();

// Applies a received record of a kind this branch also makes (a supplier, a
// department, a stock location, a product) under the code sent: `add` adds it
// unless a record holds the code; a record made here there moves to a new
// code first, whole, and is named in the file's notes; a received one there
// is the sender's and `overwrite` overwrites it. `name` is the received
// record's.
void takeInRecord(DbConnection& db, const ImportLine& line, catalogue::OwnRecordKind kind, qint32 code, const QString& name,
                  const std::function<bool()>& add, const std::function<void()>& overwrite);

// ---- Export ----

struct ExportInput {
    QString commsFolder;     // the program folder's Comms (never created here)
    int localBranch = 0;     // this installation's branch
    ExportFlags flags;
    QDate today;
};

struct ExportResult {
    bool controlsRow = false;   // false: no CONTROLS row, nothing done
    int fileNo = 0;
    QStringList files;          // the R files written, full paths
    int lines = 0;
};

// Writes every destination's file under a temporary name, then, in one
// transaction, takes the file number (CONTROLS.FILENO, 999 followed by 0),
// moves UPLOADDATE to the run's day and LASTTRANSNOSENT to the last line
// sent, renames the files to their R names and commits. An error leaves no
// R file and no counter moved. `progress` gets the percent of files done.
ExportResult createExportFile(DbConnection& db, const ExportInput& in, const std::function<void(int)>& progress = {});

// ---- Import ----

// The steps of one file's import, in order.
enum class ImportStep {
    Claimed,    // the file's claim held, nothing applied yet
    Applied,    // every line applied, not yet committed
    Committed,  // committed, the file not yet deleted
};

struct ImportInput {
    QString commsFolder;
    int localBranch = 0;
    int userId = 0;
    QDate today;
};

struct ImportedFile {
    QString file;
    int records = 0;                  // lines read (passed-over types included)
    // Why the file was not imported, naming it (and the line that failed);
    // the file stays to be read again.
    std::optional<AppError> error;
    // Another workstation holds the file's claim: it reads the file, and
    // nothing of it was read here.
    bool readByAnother = false;
    // The very file applied last under this name (the medium keeps what was
    // carried, so Receive brings it again): deleted, not applied again, so a
    // stale file never undoes what changed here since.
    bool appliedBefore = false;
    // The records this branch had made that the file, applied, moved to new
    // codes (for the sender's records of the same codes, or to the codes the
    // central branch gave them), each named with its old and new code and
    // what took its place.
    QStringList moved;
    // At the central branch: the records the sending branch made that the
    // file brought here first, each with the code the branch gave it and the
    // code it has here; then its documents dated in a period the year-end
    // closed here, each with the balance brought forward that counts it.
    QStringList taken;
    // The lines passed over because the record here was changed after the
    // change they carry, and the codes whose values here differ from the
    // sender's, each named.
    QStringList kept;
};

// Reads one received file ("A" + source + this branch + "." + number) in one
// transaction: every line applied or none (the file then stays), the
// counters of products, departments and stock locations moved past the codes
// it brought; then deletes it. The claim is the
// file's row of EXCHANGEIMPORTS, locked in that transaction: a second
// workstation passes the file over while it is held, and a crash before the
// commit lets it go with the transaction, the file still in its place. The transaction also records the file's fingerprint,
// so a file found again (after a crash between the commit and its deletion,
// or received again from the medium, which keeps what was carried) is
// deleted without being applied twice. `counted` gets the record count
// as it grows; `reached` is told each step as it is reached (the tests stop
// there).
ImportedFile importBranchFile(DbConnection& db, const ImportInput& in, int source, int fileNo,
                              const std::function<void(int)>& counted = {}, const std::function<void(ImportStep)>& reached = {});

// The sources this branch reads from (the central branch, or at the central
// branch every other branch), and each one's files in ascending number. A
// file refused (one whose document names an account a later file of its
// sender brings) is read again once a later file of its sender is taken in,
// and comes back once, as it ended.
QList<ImportedFile> findImportFiles(DbConnection& db, const ImportInput& in, const std::function<void(int)>& counted = {});

// A manufacturer added or renamed (the exchange is the table's only writer).
void saveManufacturer(DbConnection& db, qint32 code, const QString& name);

// A dosage form as the central branch sends it.
struct DrugFormRow {
    QString code;
    QString name;
    QString measureSingular;
    QString measurePlural;
    QString usage;    // empty text when the sender had none
    QDate changed;    // TIMEMARK
};
// A dosage form added or overwritten (the exchange is the table's only
// writer): found by its code, letter case aside; a new row takes the code,
// a found one keeps its own. USERID becomes `userId`.
void saveDrugForm(DbConnection& db, const DrugFormRow& form, int userId);

// The central branch number (SETUP.CENTRALBRANCHNO; 0 without a row).
int centralBranch(DbConnection& db);
// This installation's branch (BRANCHES.LOCAL set); 0 without one.
int localBranch(DbConnection& db);

}  // namespace qm::exchange
