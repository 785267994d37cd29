#pragma once
// The debtor payment slip: 29 lines of single-byte text, each ended by CR LF,
// the last the paper cut (GS V 1), in a layout 40 or 32 characters wide. It is
// written to Payment.txt in the program folder (each payment replaces the
// last) and sent from there, raw, to the workstation's default printer with
// the drawer kick first.
//
// Amounts: "###,###,###,###,##0.00" right-aligned in 23 characters, the total
// the same number after a "K" in the rest of its line; a negative total is
// written "-K..."; an amount wider than its field is written whole, with no
// blanks before it.

#include "core/money.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qm::debtors {

struct PaymentSlip {
    // The branch and the operator (the session's).
    QString branchName, branchStreet, branchArea, branchCity, branchPhone;
    QString operatorName;
    int tillNo = 0;
    // The payment.
    qint64 docNo = 0;
    qint64 transNo = 0;
    QString accountNo, firstName, surname, street;
    QString chequeNo;
    Money amount;
    QDateTime printedAt;
};

// The slip's bytes in the 40-column layout.
QByteArray WritePaymentSlip(const PaymentSlip& slip);
// The slip's bytes in the 32-column layout (the account before the numbers).
QByteArray WritePaymentSlip_32Cols(const PaymentSlip& slip);

// Payment.txt in the program folder.
QString paymentSlipPath();
// Writes the bytes to Payment.txt, replacing it. False, after the standard
// error box, when it cannot be written.
bool savePaymentSlip(const QByteArray& bytes);

// The job PrintPaymentSlip sends for a slip file: the drawer kick and CR LF,
// then every line of the file followed by CR LF.
QList<QByteArray> paymentSlipJob(const QByteArray& slipFile);
// Sends Payment.txt raw to the default printer ("Receipt printer Not Ready"
// when it cannot be opened). False when nothing was printed (after its box).
bool PrintPaymentSlip();

}  // namespace qm::debtors
