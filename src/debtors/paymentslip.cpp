/*
 * Lays out a debtor's payment as slip text, stores it in Payment.txt and sends that file raw to
 * the printer. Both layouts are put together from the same block helpers, which append to one
 * SlipText in printing order. The printing step takes no slip: it reads back whatever the file
 * holds, so a save must have succeeded first, or the previous payment's slip is printed.
 */
#include "debtors/paymentslip.h"

#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "debtors/debtorpostings.h"
#include "documents/sliptext.h"
#include "platform/rawprint.h"

#include <QFile>
#include <QSaveFile>

namespace qm::debtors {

namespace {

using documents::slip::SlipText;
namespace slip = documents::slip;

QString dateTimeLine(const QDateTime& at)
{
    return at.date().toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" Time: ") + slip::slipTime(at.time());
}

// Surname and first initial, "Smith J"; an empty first name leaves the blank at the end.
QString nameLine(const PaymentSlip& s) { return s.surname + QLatin1Char(' ') + s.firstName.left(1); }

// The minus is cut off and put back before the K: "-5.00" becomes "-K5.00", not "K-5.00".
QString totalText(Money amount)
{
    const QString shown = postingAmountText(amount);
    if (shown.startsWith(QLatin1Char('-'))) return QStringLiteral("-K") + shown.mid(1);
    return QStringLiteral("K") + shown;
}

// An empty field still takes its line, so the slip's line count stays fixed.
void branchBlock(SlipText& t, const PaymentSlip& s)
{
    t.line(s.branchName);
    t.line(s.branchStreet);
    t.line(s.branchArea);
    t.line(s.branchCity);
    t.line(QStringLiteral("Tel : ") + s.branchPhone);
    t.line();
}

void accountBlock(SlipText& t, const PaymentSlip& s)
{
    t.line(QStringLiteral("Account:") + s.accountNo);
    t.line(nameLine(s));
    t.line(s.street);
    t.line();
}

void numbersBlock(SlipText& t, const PaymentSlip& s)
{
    t.line(dateTimeLine(s.printedAt));
    t.line(QStringLiteral("Doc No:   ") + QString::number(s.docNo));
    t.line(QStringLiteral("Trans No: ") + QString::number(s.transNo));
    t.line(QStringLiteral("Till Operator : ") + s.operatorName);
    t.line(QStringLiteral("Till Number : ") + QString::number(s.tillNo));
}

void foot(SlipText& t, const PaymentSlip& s, int width)
{
    t.line(QStringLiteral("Cheque No: ") + s.chequeNo);
    t.line();
    t.dashLine(width);
    t.blankLines(3);
    // The cut goes through the text as Latin-1, which maps each byte to one character; it must
    // stay last, after the blank lines.
    t.line(QString::fromLatin1(documents::codes::paperCut()));
}

}  // namespace

QByteArray WritePaymentSlip(const PaymentSlip& s)
{
    SlipText t;
    t.line(QStringLiteral("           AccountPayment"));
    t.line();
    branchBlock(t, s);
    numbersBlock(t, s);
    t.dashLine(40);
    t.line();
    accountBlock(t, s);
    // 8 + 9 + 23 characters fill the 40 columns; the total line does so with 7 + 33.
    t.line(QStringLiteral("Cheque :") + slip::blanks(9) + slip::right(postingAmountText(s.amount), 23));
    t.dashLine(40);
    t.line(QStringLiteral("TOTAL :") + slip::right(totalText(s.amount), 33));
    foot(t, s, 40);
    return t.bytes();
}

QByteArray WritePaymentSlip_32Cols(const PaymentSlip& s)
{
    SlipText t;
    t.line(QStringLiteral("      Account Payment"));
    t.line();
    branchBlock(t, s);
    accountBlock(t, s);
    numbersBlock(t, s);
    t.dashLine(32);
    t.line();
    t.line(QStringLiteral("Cheque:") + slip::blanks(2) + slip::right(postingAmountText(s.amount), 23));
    t.dashLine(32);
    t.line(QStringLiteral("TOTAL: ") + slip::right(totalText(s.amount), 25));
    foot(t, s, 32);
    return t.bytes();
}

QString paymentSlipPath() { return Workstation::path(QStringLiteral("Payment.txt")); }

bool savePaymentSlip(const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the old slip only on commit, so a failed
    // or short write leaves the earlier one whole.
    QSaveFile f(paymentSlipPath());
    if (f.open(QIODevice::WriteOnly)) {
        keepToOwner(f);
        if (f.write(bytes) == bytes.size() && f.commit()) return true;
    }
    showStandardError(AppError(75, QStringLiteral("Path/File access error")));
    return false;
}

QList<QByteArray> paymentSlipJob(const QByteArray& slipFile)
{
    // The kick is a piece of its own ahead of the text: a file of 29 lines gives 30 pieces.
    QList<QByteArray> pieces{documents::codes::drawerKick() + QByteArray("\r\n")};
    for (const QByteArray& l : slip::slipFileLines(slipFile)) pieces << l + QByteArray("\r\n");
    return pieces;
}

bool PrintPaymentSlip()
{
    QFile f(paymentSlipPath());
    if (!f.open(QIODevice::ReadOnly)) {
        showStandardError(AppError::fileNotFound());
        return false;
    }
    return platform::SendRawPrintJob(platform::defaultPrinterName(), QStringLiteral("Payment"), paymentSlipJob(f.readAll()));
}

}  // namespace qm::debtors
