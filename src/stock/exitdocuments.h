#pragma once
// The printed documents of stock exits: the write-off of broken or expired
// stock, the goods return to a supplier and the despatch to another branch.
// Each is a report template in KvorReps/ (the program folder's copy when
// there is one, else the one the program ships) printed straight to the
// default printer, without a preview, with typed parameters.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

enum class WriteOffKind;

struct ExitDocument {
    QString templateFile;  // "Breakages.rpt"
    QList<QPair<QString, QVariant>> parameters;  // in the order they are set
    bool operator==(const ExitDocument&) const = default;
};

// What the documents print besides the number.
struct ExitDocumentContext {
    QString branchNo;          // the local branch, as stored
    bool useForexFactor = false;  // SETUP.USEFOREXFACTOR
    // The other branch of a despatch (its IBT_BRANCH) and that branch's name.
    QString otherBranchNo;
    QString otherBranchName;
};

// A write-off window's own print: its kind's template for the document,
// whichever kind of write-off the number is (paraTransNo, paraBranch,
// COSTINFOREX).
ExitDocument writeOffDocument(WriteOffKind kind, qint64 transNo, const ExitDocumentContext& c);

// The document of a confirmed exit, chosen by its transaction type's
// category and module: a goods return (category 4; "GRVWithoutVAT.rpt"
// with SETUP.COSTWITHOUTVAT, else "GRV.rpt"), a despatch (9), a write-off
// (10: "Breakages" or "Expired Drugs"). Nothing for any other type.
std::optional<ExitDocument> exitDocumentFor(DbConnection& db, qint64 transNo, int tranType, const ExitDocumentContext& c);

// Prints it on the default printer (or the workstation's report folder: the
// PDF file written is returned; empty for a printer); a missing template or
// a printer fault throws AppError.
QString printExitDocument(DbConnection& db, const ExitDocument& d);
// PrintExitDocument: the document of a confirmed exit, when its type has one:
// where it went (as printExitDocument); nothing when its type has none.
std::optional<QString> PrintExitDocument(DbConnection& db, qint64 transNo, int tranType, const ExitDocumentContext& c);

}  // namespace qm::stock
