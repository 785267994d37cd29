/*
 * Lays out a remittance payment's receipt as text for the till printer and sends it there. Both
 * width variants pass a Form to one shared write(), so the wording and order of lines are the same
 * in each. printRemittanceReceipt saves the finished bytes as the slip file, and PrintSalesINV
 * then prints from that file, not from memory. The save must therefore come before the first copy.
 */
#include "pharmacy/remittancereceipt.h"

#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/session.h"
#include "documents/receiptprint.h"
#include "documents/sliptext.h"

namespace qm::pharmacy {

namespace remittancereceipt {

using namespace documents::slip;
namespace codes = documents::codes;

// What differs between the two widths. Each label and its field must add up to width: at 40
// columns "Amount Paid:" takes 12 and paidField 28, "Change:" takes 7 and changeField 33.
struct Form {
    int width;
    bool emphasis;
    QString title;
    QString heading;
    int paidField;
    int tenderNameField;
    int changeField;
};

QByteArray write(const RemittanceReceipt& r, const Form& f)
{
    const int w = f.width;
    const documents::SlipSettings& s = r.slip;
    const QString on = f.emphasis ? codes::EmphasisOn : QString();
    const QString off = f.emphasis ? codes::EmphasisOff : QString();
    SlipText out;
    out.line(on + f.title);
    out.line(off + dashes(w));
    if (s.printTillSlipMessage && !s.tillSlipMessageTop.isEmpty()) {
        out.line(centred(s.tillSlipMessageTop, w));
        out.line();
    }
    // The emphasis code goes on after centring, so it does not count as text and shift the name;
    // the next line starts by switching it off.
    out.line(on + centred(s.localBranchName, w));
    out.line(off + centred(s.branchStreet, w));
    out.line(centred(s.branchArea, w));
    out.line(centred(QStringLiteral("Tel : ") + s.branchPhone, w));
    out.dashLine(w);
    // Without an account number the whole holder block is left out, its blank lines included.
    if (!r.accountNo.isEmpty()) {
        const documents::AccountHolder& h = r.holder;
        out.line();
        out.line(cut(QStringLiteral("Account No: ") + r.accountNo, w));
        out.line(cut(h.title + QLatin1Char(' ') + h.firstName + QLatin1Char(' ') + h.surname, w));
        out.line(cut(h.street, w));
        out.line(cut(h.area, w));
        out.line(cut(h.city, w));
        out.line();
    }
    out.line(slipDateMonthName(r.printedAt.date()) + QStringLiteral(" Time: ") + slipTime(r.printedAt.time()));
    out.line(QStringLiteral("Trans No: ") + QString::number(r.transNo));
    out.line(cut(QStringLiteral("REF: ") + r.reference, w));
    out.line(cut(QStringLiteral("Till Operator : ") + r.userFullName, w));
    out.line(QStringLiteral("Till Number : ") + QString::number(r.tillNo));
    out.line(f.heading);
    out.dashLine(w);
    out.line(QStringLiteral("Amount Paid:") + rightCut(money(r.amountPaid), f.paidField));
    out.dashLine(w);
    // The amount field is 20 in both forms, so tenderNameField is width less 20: 20 of 40, or 12
    // of 32.
    out.line(left(r.tenderName, f.tenderNameField) + rightCut(money(r.amountPaid), 20));
    // The amount paid less itself.
    out.line(QStringLiteral("Change:") + right(money(r.amountPaid - r.amountPaid), f.changeField));
    out.dashLine(w);
    if (s.printTillSlipMessage)
        for (const QString& piece : commaPieces(s.tillSlipMessage)) out.line(centred(piece, w));
    // Feeds the last text clear of the cutter before the cut.
    out.blankLines(8);
    out.line(codes::PaperCut);
    return out.bytes();
}

}  // namespace remittancereceipt

QByteArray WriteSalesReceipt(const RemittanceReceipt& r)
{
    using namespace remittancereceipt;
    return write(r, {40, true, QStringLiteral("       Account Payment Receipt"), QStringLiteral("Desc") + blanks(30) + QStringLiteral("Amount"),
                     28, 20, 33});
}

QByteArray WriteSalesReceipt_32Cols(const RemittanceReceipt& r)
{
    using namespace remittancereceipt;
    // The heading fills the line here too: 4 + 22 blanks + 6 = 32.
    return write(r, {32, false, QStringLiteral("     Account Payment Receipt"), QStringLiteral("Desc") + blanks(22) + QStringLiteral("Amount"),
                     20, 12, 25});
}

QList<QByteArray> remittanceReceiptJob(const QByteArray& slipFile)
{
    QList<QByteArray> pieces;
    for (const QByteArray& line : documents::slip::slipFileLines(slipFile)) pieces << line + QByteArray("\r\n");
    return pieces;
}

void PrintSalesINV() { documents::printSlipFile(documents::receiptFilePath(), QStringLiteral("Receipt"), remittanceReceiptJob); }

void printRemittanceReceipt(DbConnection& db, const RemittanceReceipt& r)
{
    const BranchSettings& settings = branchSettings(db);
    // Leaves before the slip is saved, so an earlier slip file stays as it was.
    if (!settings.printTaxInvoice || settings.isFiscalPrinter) return;
    const int copies = settings.accReceiptCopies;
    documents::SlipResult slip;
    slip.bytes = session().printers.is32Columns ? WriteSalesReceipt_32Cols(r) : WriteSalesReceipt(r);
    documents::saveSlip(slip, documents::SlipFailureBox::Standard);
    // With a copy count of 0 the slip is still saved but nothing is printed.
    for (int copy = 1; copy <= copies; ++copy) PrintSalesINV();
}

}  // namespace qm::pharmacy
