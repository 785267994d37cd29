/*
 * Prints the record of an account payment as a series of non-fiscal receipts.
 * WriteFiscalSalesReceipt prints two card copies when card details are given, then the payment
 * receipt. Each is a full cycle of connect, open, text lines and close, finished by
 * AbandonFiscalReceipt, so that the next one starts with a free printer. An AppError raised while
 * the lines are put together ends the whole run, but errors inside the printer operations are
 * shown there and do not come back here.
 */
#include "fiscal/fiscalpayment.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "documents/sliptext.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscaltext.h"

#include <QLocale>

namespace qm::fiscal {

using namespace documents;
using documents::slip::blanks;
using documents::slip::centred;
using documents::slip::cut;
using documents::slip::right;

namespace {

using text::line;

void cardCopy(const FiscalPayment& p, const SlipSettings& s, int copy)
{
    const Globals& gl = g();
    // FiscalPort counts only while the first printer is selected; with the second selected,
    // connect uses FiscalPort2 instead.
    ConnectFiscalPrinter(gl.FiscalPort, gl.BaudRate);
    OpenNonFiscalReceipt();
    if (FiscalReceiptOpen()) {
        line(QStringLiteral("Account Payment Receipt"));
        if (s.printBranchName) {
            line(s.localBranchName);
            line(cut(s.branchStreet, 40) + QLatin1Char(' ') + s.branchArea);
            line(cut(s.branchCity, 20) + QStringLiteral(" Tel:") + s.branchPhone);
            FeedFiscalPaper(QStringLiteral("1"));
        }
        line(QStringLiteral("Trans No: ") + QString::number(p.transNo));
        line(QStringLiteral("Till Operator : ") + p.userFullName);
        line(QStringLiteral("Till Number : ") + QString::number(p.tillNo));
        line(slip::slipDateTime(Clock::now()));
        line(slip::dashes(32));
        text::printCardBlock(*p.card);
        FeedFiscalPaper(QStringLiteral("1"));
        line(QStringLiteral("APPROVED AMOUNT: ") + p.card->approvedAmount);
        if (copy == 1) {
            line(QStringLiteral("Account Payment"));
            FeedFiscalPaper(QStringLiteral("1"));
            line(QStringLiteral(".....MERCHANT COPY....."));
        } else {
            line(QStringLiteral(".....CUSTOMER COPY....."));
        }
        FeedFiscalPaper(QStringLiteral("5"));
    }
    // Runs even when the receipt did not open, because the close also disconnects.
    // AbandonFiscalReceipt then has work only if the close did not finish cleanly.
    CloseNonFiscalReceipt();
    AbandonFiscalReceipt();
}

void paymentReceipt(const FiscalPayment& p, const SlipSettings& s, Rate rate)
{
    const Globals& gl = g();
    ConnectFiscalPrinter(gl.FiscalPort, gl.BaudRate);
    OpenNonFiscalReceipt();
    line(QStringLiteral("    Account Payment Receipt"));
    PrintFiscalSeparator(QStringLiteral("1"));
    if (!s.tillSlipMessageTop.isEmpty() && s.printTillSlipMessage) line(centred(s.tillSlipMessageTop, 36));
    for (const QString& t : {s.localBranchName, s.branchStreet, s.branchArea, s.branchCity, QStringLiteral("Tel : ") + s.branchPhone})
        line(centred(t, 36));
    PrintFiscalSeparator(QStringLiteral("1"));
    // A lay-by payment has no account number, so both the holder's details and the closing balance
    // are left out.
    const bool account = !p.accountNo.isEmpty();
    if (account) {
        FeedFiscalPaper(QStringLiteral("1"));
        line(QStringLiteral("Account No: ") + p.accountNo);
        line(p.holder.title + QLatin1Char(' ') + p.holder.firstName + QLatin1Char(' ') + p.holder.surname);
        line(p.holder.street);
        line(p.holder.area);
        line(p.holder.city);
        FeedFiscalPaper(QStringLiteral("1"));
    }
    // One reading of the clock serves both parts: two could straddle midnight and pair the old
    // date with the new time.
    const QDateTime now = Clock::now();
    line(slip::slipDateMonthName(now.date()) + QStringLiteral(" Time: ") + slip::slipTime(now.time()));
    line(QStringLiteral("DOC No: ") + QString::number(p.docNo));
    line(QStringLiteral("Trans No: ") + QString::number(p.transNo));
    line(QStringLiteral("Till Operator : ") + p.userFullName);
    line(QStringLiteral("Till Number : ") + QString::number(p.tillNo));
    line(QStringLiteral("Desc") + blanks(26) + QStringLiteral("Amount"));
    PrintFiscalSeparator(QStringLiteral("1"));
    const Money paid = p.amountPaid * rate;
    line(QStringLiteral("Amount Paid:") + right(slip::money(paid), 24));
    PrintFiscalSeparator(QStringLiteral("1"));
    // Name and padding fill 16 columns and the amount 20: "Cash" takes 4 + 12 + 20 = 36, the same
    // width as the paid line (12 + 24) and the change line (7 + 29).
    line(cut(p.tenderName, 15) + blanks(16 - int(p.tenderName.size())) + right(slip::money(p.tendered), 20));
    // The paid amount is rounded before the subtraction. 100.00 at rate 0.5 is 50.00, so 60.00
    // tendered gives 10.00 change, while 40.00 gives -10.00, which prints as zero.
    Money change = p.tendered - slip::round2Even(paid);
    if (change.isNegative()) change = Money();
    line(QStringLiteral("Change:") + right(slip::money(change), 29));
    if (account) {
        // Subtracted in base currency, then converted: 250.00 less 100.00 at rate 0.5 gives 75.00.
        const Money closing = slip::round2Even((p.currentBalance - p.amountPaid) * rate);
        PrintFiscalText(QStringLiteral("Closing Bal: ") + right(slip::longMoney(closing), 27));
    }
    PrintFiscalSeparator(QStringLiteral("1"));
    if (s.printTillSlipMessage) text::printFootMessage(s.tillSlipMessage, 40, &line);
    CloseNonFiscalReceipt();
    AbandonFiscalReceipt();
}

}  // namespace

void WriteFiscalSalesReceipt(const FiscalPayment& payment, const SlipSettings& settings, Rate rate)
{
    try {
        if (payment.card)
            for (int copy = 1; copy <= 2; ++copy) cardCopy(payment, settings, copy);
        paymentReceipt(payment, settings, rate);
    } catch (const AppError& e) {
        showStandardError(e);
        AbandonFiscalReceipt();
    }
}

}  // namespace qm::fiscal
