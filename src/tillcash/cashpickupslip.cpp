/*
 * Builds the slip of a saved pick-up and sends it to paper. pickUpSlipHere copies the session and
 * the clock into a PickUpSlip; printPickUpSlip then takes one of two paths, the fiscal printer
 * line by line, or CashOut.txt followed by a raw job made from that file. Both paths take their
 * text from branchLines, documentLines and amountLines, so a change there shows on both. The file
 * has to be written before PrintCashPickUpSlip runs, because the job's lines come from it.
 */
#include "tillcash/cashpickupslip.h"

#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/workstation.h"
#include "documents/receiptprint.h"
#include "documents/sliptext.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscaltext.h"

#include <QSaveFile>

namespace qm::tillcash {

using namespace qm::documents;

namespace {

// The lines both widths share, and the fiscal slip too: the branch block,
// then the document block.
QStringList branchLines(const PickUpSlip& s)
{
    return {s.branchName, s.branchStreet, s.branchArea, s.branchCity, QStringLiteral("Tel : ") + s.branchPhone};
}

QStringList documentLines(const PickUpSlip& s)
{
    return {slip::slipDateMonthName(s.printedAt.date()) + QStringLiteral(" Time: ") + slip::slipTime(s.printedAt.time()),
            QStringLiteral("Doc No:   ") + s.docNo, QStringLiteral("Trans No: ") + QString::number(s.transNo),
            QStringLiteral("Till Operator : ") + s.operatorName, QStringLiteral("Till Number : ") + QString::number(s.tillNo)};
}

// The two amount lines at a width: the caption, then the amount right-aligned.
struct AmountLines {
    QString picked;
    QString total;
};

// Caption, blanks and field add up to the paper's width: narrow 5 + 4 + 23 and 7 + 25 make 32,
// wide 13 + 4 + 23 and 7 + 33 make 40. A longer caption needs a field shorter by as much, or the
// amount no longer ends in the last column.
AmountLines amountLines(const PickUpSlip& s, bool narrow)
{
    const QString amount = slip::longMoney(s.amount);
    if (narrow) return {QStringLiteral("Cash:") + slip::blanks(4) + slip::right(amount, 23), QStringLiteral("TOTAL: ") + slip::right(amount, 25)};
    return {QStringLiteral("Cash Picked :") + slip::blanks(4) + slip::right(amount, 23), QStringLiteral("TOTAL :") + slip::right(amount, 33)};
}

// The blanks that place the title are part of the text, not worked out from a width, so each width
// has its own title.
const QString kTitle40 = QStringLiteral("             Cash Pick Up");
const QString kTitle32 = QStringLiteral("         Cash Pick Up");

QByteArray writeSlip(const PickUpSlip& s, bool narrow)
{
    const int width = narrow ? 32 : 40;
    const AmountLines amounts = amountLines(s, narrow);
    slip::SlipText t;
    t.line(narrow ? kTitle32 : kTitle40);
    t.line();
    for (const QString& l : branchLines(s)) t.line(l);
    t.line();
    for (const QString& l : documentLines(s)) t.line(l);
    t.dashLine(width);
    t.line();
    t.line(amounts.picked);
    t.dashLine(width);
    t.line(amounts.total);
    t.line(s.comment);
    t.line();
    t.dashLine(width);
    t.blankLines(3);
    t.line(codes::PaperCut);
    return t.bytes();
}

}  // namespace

PickUpSlip pickUpSlipHere(const QString& docNo, qint64 transNo, Money amount, const QString& comment)
{
    const Session& here = session();
    PickUpSlip s;
    s.branchName = here.branch.name;
    s.branchStreet = here.branch.street;
    s.branchArea = here.branch.area;
    s.branchCity = here.branch.city;
    s.branchPhone = here.branch.phone;
    // Read once, so the date and the time that documentLines prints belong to the same moment.
    s.printedAt = Clock::now();
    s.docNo = docNo;
    s.transNo = transNo;
    s.operatorName = here.user.fullName;
    s.tillNo = here.tillNo;
    s.amount = amount;
    s.comment = comment;
    return s;
}

QByteArray WriteCashPickUpSlip(const PickUpSlip& slip) { return writeSlip(slip, false); }
QByteArray WriteCashPickUpSlip_32Cols(const PickUpSlip& slip) { return writeSlip(slip, true); }

QString cashOutFilePath() { return Workstation::path(QStringLiteral("CashOut.txt")); }

QList<QByteArray> cashPickUpJob(const QByteArray& slipFile)
{
    // The kick is a piece of its own ahead of the text, so the job holds it even when the slip
    // file has no lines.
    QList<QByteArray> pieces{codes::drawerKick() + QByteArray("\r\n")};
    for (const QByteArray& line : slip::slipFileLines(slipFile)) pieces << line + QByteArray("\r\n");
    return pieces;
}

void PrintCashPickUpSlip() { documents::printSlipFile(cashOutFilePath(), QStringLiteral("CashOut"), cashPickUpJob); }

void WriteFiscalCashPickUpSlip(const PickUpSlip& s)
{
    using namespace qm::fiscal;
    const Globals& gl = g();
    const QString one = QStringLiteral("1");
    ConnectFiscalPrinter(gl.FiscalPort, gl.BaudRate);
    OpenNonFiscalReceipt();
    if (FiscalReceiptOpen()) {
        const AmountLines amounts = amountLines(s, false);
        text::line(kTitle40);
        FeedFiscalPaper(one);
        for (const QString& l : branchLines(s)) text::line(l);
        FeedFiscalPaper(one);
        for (const QString& l : documentLines(s)) text::line(l);
        PrintFiscalSeparator(one);
        FeedFiscalPaper(one);
        text::line(amounts.picked);
        PrintFiscalSeparator(one);
        text::line(amounts.total);
        // An empty comment goes out as one blank here, where the file slip writes an empty line.
        text::line(s.comment.isEmpty() ? QStringLiteral(" ") : s.comment);
        FeedFiscalPaper(one);
        PrintFiscalSeparator(one);
        FeedFiscalPaper(QStringLiteral("3"));
        CloseNonFiscalReceipt();
    }
    // Stands outside the check, so it follows a closed receipt as well as one that did not open.
    AbandonFiscalReceipt();
}

void printPickUpSlip(DbConnection& db, const PickUpSlip& slip, const std::function<void()>& openDrawer)
{
    if (branchSettings(db).isFiscalPrinter) {
        WriteFiscalCashPickUpSlip(slip);
        return;
    }
    const QByteArray bytes = session().printers.is32Columns ? WriteCashPickUpSlip_32Cols(slip) : WriteCashPickUpSlip(slip);
    QSaveFile f(cashOutFilePath());
    const bool opened = f.open(QIODevice::WriteOnly);
    // Done while the file is still empty, before any of the slip's text is in it.
    if (opened) keepToOwner(f);
    // The chain stops at its first failure, so commit, which puts the new file in place, is
    // reached just when the whole slip was written.
    if (!(opened && f.write(bytes) == bytes.size() && f.commit())) showStandardError(AppError::pathFileAccess());
    if (openDrawer) openDrawer();
    PrintCashPickUpSlip();
}

}  // namespace qm::tillcash
