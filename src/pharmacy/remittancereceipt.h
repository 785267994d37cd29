#pragma once
// The receipt of a saved medical-aid remittance: "Account Payment Receipt"
// in 40 or 32 columns, written to Receipt.txt and sent to the receipt
// printer as raw jobs named "Receipt", one per copy. It lists no script
// lines: the branch, the paying account, the numbers and the amount paid
// (the base-currency total the save posted). A value too wide for its
// field is cut to the field.

#include "core/money.h"
#include "documents/tilldocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::pharmacy {

struct RemittanceReceipt {
    Money amountPaid;  // base currency
    QString accountNo;
    documents::AccountHolder holder;
    QString reference;
    QString tenderName;
    qint64 transNo = 0;
    QString userFullName;
    int tillNo = 0;
    QDateTime printedAt;
    documents::SlipSettings slip;  // the branch and the slip messages
};

QByteArray WriteSalesReceipt(const RemittanceReceipt& r);
QByteArray WriteSalesReceipt_32Cols(const RemittanceReceipt& r);

// One copy's pieces: every line of the slip file followed by CR LF.
QList<QByteArray> remittanceReceiptJob(const QByteArray& slipFile);
// Sends Receipt.txt once to the session's receipt printer. A printer that
// cannot be opened shows "Receipt printer Not Ready"; a missing slip file the
// standard box.
void PrintSalesINV();

// After a saved remittance: with the branch's printTaxInvoice on and no
// fiscal printer, the receipt at the session printer's width, then
// accReceiptCopies copies.
void printRemittanceReceipt(DbConnection& db, const RemittanceReceipt& r);

}  // namespace qm::pharmacy
