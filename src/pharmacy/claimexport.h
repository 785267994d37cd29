#pragma once
// The claim export of one medical-aid society for a period: the header and
// detail claim files, numbered claims, the claimed scripts marked and one
// EDICLAIMS row, all in one transaction. The files are written under
// temporary names and put in place only once the marks are committed; a run
// that fails leaves no marks, no numbers taken and no files.

#include "core/dialect.h"
#include "core/money.h"

#include <QDate>
#include <QString>
#include <functional>

namespace qm {
class DbConnection;
}

namespace qm::pharmacy {

enum class ClaimChoice { NewClaims, Resubmissions, AllClaims };

// What the claim window hands the export.
struct ClaimRunInput {
    int societyCode = 0;
    QString societyName;
    int accountId = 0;
    QString claimCode;
    QString mixtureCode;
    QString folder;      // the claim folder, created when missing
    QString pharmRegNo;
    QDate from;
    QDate to;
    ClaimChoice choice = ClaimChoice::NewClaims;
    int lastFileNo = 0;  // the window's file number, used when the society has no row
    QDate runDate;       // the workstation's day
};

struct ClaimRunResult {
    enum class Outcome { NoSociety, NothingSelected, Exported };
    Outcome outcome = Outcome::NoSociety;
    int fileNo = 0;
    int claims = 0;
    int rowsSelected = 0;
    Money total;
    int scriptsWaiting = 0;  // scripts left for a later run for want of a claim number
    QString reportFileName;  // the claims report's name, without folder
    QString headerFile;
    QString detailFile;
};

// Percentage of the selected rows done.
using ClaimProgress = std::function<void(int percent)>;

ClaimRunResult ExportClaims(DbConnection& db, const ClaimRunInput& in, const ClaimProgress& progress = {});

// The claim number of a script: one its rows carry already, else the next of
// the society's range (taken inside the caller's transaction). 0 when none can
// be had, after the box that says why where there is one.
int GetClaimNumber(DbConnection& db, int societyCode, const QString& societyName, int scriptNo);
// The society's own code for a product ("" when it has none).
QString GetMedicalAidProductCode(DbConnection& db, int productCode, int societyCode);
bool UsesClaimCodesWithoutZeroes(DbConnection& db, int societyCode);

// The statement that selects a run's rows; binds: the first moment of the
// From day, the first moment of the day after To, the society's debtor
// account and this branch's number (its own lines name the scripts charged
// to the account). Each engine gets the form it runs best.
QString claimSelectionSql(ClaimChoice choice, Engine engine);

// The claim folder: SETUP.EDIPATH, else "EDI" in the program folder.
QString claimFolder(DbConnection& db);
// Makes sure the folder exists; one this creates is kept for the owner and
// the group (its files hold patient data).
void ensureClaimFolder(const QString& folder);
// Writes a file that holds patient data: readable by the owner and group only.
void writePrivateFile(const QString& path, const QByteArray& bytes);

}  // namespace qm::pharmacy
