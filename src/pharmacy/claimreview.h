#pragma once
// What the claim window shows and runs around the export: its opening values,
// the society that owns the chosen debtor account, the account's transaction
// lines whose scripts are not yet claimed, and the claims report (EDIReport),
// exported as rich text into the claim folder.

#include "core/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
class Dialect;
}

namespace qm::pharmacy {

struct ClaimWindowSetup {
    QString pharmRegNo;  // the local branch's registration number; "" without a branch row
    QDate from;          // the day after the last ageing day
    QString folder;      // the claim folder
};
// A missing CONTROLS row, or a null registration number or ageing day, is an error.
ClaimWindowSetup loadClaimWindowSetup(DbConnection& db, const QString& localBranchNo);

struct ClaimSociety {
    QString name;
    int code = 0;
    QString claimCode;    // the society's, else the pharmacy's registration number
    QString mixtureCode;  // trimmed
    QString accountName;  // the debtor's surname, a blank, first name
};
std::optional<ClaimSociety> societyOfAccount(DbConnection& db, int accountId, const QString& pharmRegNo);

struct ClaimListLine {
    QDate date;
    qint64 transNo = 0;
    QString description;
    Money invoice;
    Money receipt;
};
// The account's transaction lines in the period whose script has a line not
// yet put into a claim file, by date and transaction number. `rangeCap`: the
// lines between the lowest and highest unclaimed script numbers are read by
// number range when those numbers are fewer than rangeCap apart, or else when
// fewer than rangeCap of the account's lines lie between them (0: never).
constexpr int kClaimListRangeCap = 4096;
QList<ClaimListLine> claimListLines(DbConnection& db, int accountId, const QDate& from, const QDate& to,
                                    int rangeCap = kClaimListRangeCap);
// The list's statement (this branch's own lines). By range, it binds the
// account, this branch's number, the lowest and highest unclaimed script
// numbers and the period; otherwise the account, this branch's number and
// the period.
QString claimListSql(const Dialect& d, bool byRange);

struct EdiReportInput {
    int societyCode = 0;
    QString mixtureCode;  // the society's, as the run had it
    QDate from;
    QDate to;
    QString branchNo;
    QString branchName;
    QString pharmRegNo;
    int fileNo = 0;
    QString folder;    // the claim folder
    QString fileName;  // the report's name, without folder
};
// Writes the claims report of one claim file; returns the file written.
// The template is KvorReps/EDIReport.rpt of the program folder, else the one
// built in. Its practice number is the pharmacy's provider code from the
// registration number alone.
QString PrintEdiReport(DbConnection& db, const EdiReportInput& in);

}  // namespace qm::pharmacy
