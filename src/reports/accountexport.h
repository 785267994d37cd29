#pragma once
// The debtor transaction export to the outside accounting package: the
// account lines of a date range not yet exported, one comma-separated line of
// 18 fields per group of lines, each document marked exported in the same
// transaction that reads it.

#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reports {

// One group of TRANSACTIONS lines: same document, script, product, tax rate,
// debtor and time.
struct DebtorExportRow {
    int accountId = 0;
    qint64 transNo = 0;
    Money lineTotal;   // LINETOTAL less DISCOUNTAMOUNT, VAT included
    Money accPayment;  // ACC_PAYMENT
    Money taxRate;     // percent
    QDateTime timeTrans;
    std::optional<qint64> scriptNo;  // none: the lines carry no script number
    qint64 productCode = 0;
};

// The text with every comma left out.
QString RemoveCommas(const QString& text);

// The debtor's account code in the accounting package, trimmed; empty when
// the debtor has none or does not exist.
QString GetDebtorLinkAccount(DbConnection& db, int accountId);
// "Surname First" of the script's patient (the dependant's own surname when
// it has one), commas left out; "UNKNOWN" when the script or its dependant
// is not found.
QString GetScriptPatientName(DbConnection& db, qint64 scriptNo);
// "MEDICALAIDNO-SUFFIX" of the script's header; "UNKNOWN" without one.
QString GetScriptMedicalAidNo(DbConnection& db, qint64 scriptNo);
// SETUP.DEBTORCONTRAACCOUNTNO as text: empty when not set, "000000" when
// SETUP has no row.
QString debtorContraAccount(DbConnection& db);

// Plain decimal text: no trailing zeros, no point for a whole number.
QString plainDecimal(Money value);
// The VAT contained in a VAT-inclusive amount at `rate` percent, two
// decimals, halves away from zero.
Money containedTax(Money lineTotal, Money rate);
// The 18 fields of a row's line (without the line end).
QString debtorExportLine(const DebtorExportRow& row, const QString& linkAccount, const QString& description,
                         const QString& contraAccount);

// "AccExp" hhmmss "-" ddMM yyyy ".csv": the clock's time and day, the year of
// the first row.
QString exportFileName(const QDateTime& now, int firstRowYear);

struct DebtorExportRequest {
    QDate from;  // first day
    QDate to;    // last day, included whole
    QString contraAccount;
    QString folder;  // must exist; never created here
};

struct DebtorExportResult {
    bool found = false;  // false: no transactions in the range, no file
    QString file;        // the file written
    int lines = 0;
    int documents = 0;  // documents marked exported by this run
};

// Runs one export as one transaction: reads the range's unexported account
// lines, writes the file under a temporary name, marks each document (a
// document another run marked first is left out of this file), renames the
// file to its final name (with "-2", "-3"... when the name is taken; no file
// is replaced) and commits. Any error (a missing folder, a failed look-up, a
// failed write) throws AppError, leaves no file and marks nothing.
// `progress` is told the share of rows handled, 0 to 100.
DebtorExportResult ExportLinkedAccountTrans(DbConnection& db, const DebtorExportRequest& request,
                                            const std::function<void(int)>& progress = {});

// The header and detail document export: for each unexported sale, sales
// return and debtor payment of the range a "Header" line and a "Detail" line
// per transaction line, in the package's document import layout; the range's
// creditor documents (goods received, purchase returns) are marked exported
// and write nothing. Nothing in the menus runs it.

// The transaction type's account code in the package, untrimmed; "0000/000"
// when the type does not exist. A null code is an error (AppError 94).
QString GetTranTypeLinkAccount(DbConnection& db, int tranType);
// The supplier's account code in the package, trimmed; empty when none.
QString GetSupplierLinkAccount(DbConnection& db, qint64 supplierCode);
// The price without VAT at `percent`: price x 100 / (percent + 100), two
// decimals, halves away from zero.
Money PriceExcludingTax(Money price, Money percent);
// 1 for an amount other than zero (negative too), 2 for zero.
int TaxTypeCode(Money amount);

struct DocumentExportRequest {
    QDate from;
    QDate to;
    QString folder;
};

// One run as one transaction, with the same rules as the debtor export:
// temporary name, a document another run marked first left out, no file
// replaced, any error leaves no file and marks nothing. `found` is false when
// neither pass has a row; `file` is empty when only creditor documents were
// found (they are marked all the same).
DebtorExportResult ExportLinkedDocuments(DbConnection& db, const DocumentExportRequest& request,
                                         const std::function<void(int)>& progress = {});

}  // namespace qm::reports
