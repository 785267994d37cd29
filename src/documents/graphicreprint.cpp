/*
 * Prints a stored document again as one job of separate drawings: two card copies for a tender
 * that carries an EFT number, then the COPY page. printGraphicReprintFor() gathers the inputs from
 * the preview and hands them to PrintGraphicReprint(), which opens the job and draws through
 * callbacks that receive a Drawn. CopyPage::draw() lays the page out from top to bottom, and its
 * order matters beyond looks: items() builds the sums in the shared result, and totals() prints
 * them afterwards. Those sums then go back to the preview. The type set on a Drawn stays in force
 * until it is changed.
 */
#include "documents/graphicreprint.h"

#include "catalogue/lookups.h"
#include "core/apperror.h"
#include "core/messages.h"
#include "documents/graphicjob.h"
#include "documents/graphicpage.h"
#include "documents/invoicepreview.h"
#include "documents/sliptext.h"


namespace qm::documents {

namespace graphicreprint {

using namespace slip;
using graphic::Drawn;
using graphic::kColumnHeads;
using graphic::kCourier;
using graphic::kTimes;

// Twenty characters: behind the ten blanks that draw() puts before it, the banner stands in the
// middle of 40 columns.
const QString kCopyBanner = QStringLiteral("********COPY********");

// One card copy: its lines in the type each one takes.
void cardCopy(Drawn& d, const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0) d.type(kTimes, 10, true);
        else if (i == 1) d.size(12);
        else if (i == 2) d.type(kTimes, 8, false);
        else if (i == 9) d.type(kCourier, 9, false);
        else if (i == 10) d.size(8);
        d.line(lines.at(i));
    }
}

// Holds references to the caller's document, inputs and result, so it must not outlive them; it is
// made as a temporary inside the drawing callback. One object serves one draw(): items() adds to
// the result's sums, and a second pass would count the lines twice.
class CopyPage {
public:
    CopyPage(Drawn& d, const ReprintDocument& doc, const GraphicReprintInputs& in, Rate rate, GraphicReprintResult& r)
        : d(d), doc(doc), in(in), s(in.slip), rate(rate), r(r)
    {
    }

    void draw()
    {
        d.type(kCourier, 8, false);
        d.line();
        d.line(blanks(10) + kCopyBanner);
        d.line(centredEven(reprintTitle(doc), graphic::kSlipWidth));
        d.rule(true);
        d.type(kCourier, 8, false);
        // The top message needs both a text and the switch; the foot message further down goes by
        // the switch alone.
        if (!s.tillSlipMessageTop.isEmpty() && s.printTillSlipMessage) {
            d.line(centred(s.tillSlipMessageTop, graphic::kSlipWidth));
            d.line();
        }
        if (s.printBranchName) branchBlock();
        account();
        d.line();
        // The branch name switch governs this block too: with it off, the transaction number,
        // operator and date lines of heading() are left out as well.
        if (s.printBranchName) heading();
        d.rule(true);
        d.type(kCourier, 8, true);
        d.line(blanks(10) + kCopyBanner);
        d.rule(true);
        d.type(kCourier, 8, true);
        d.line(kColumnHeads);
        d.rule(true);
        // A full item line has 23 + 17 + 5 = 45 columns before its tax status. At 0.6 of the type
        // size per Courier character that is 189 points wide in 7 point, against 216 in 8 point.
        d.type(kCourier, 7, true);
        items();
        d.rule(true);
        d.type(kCourier, 8, true);
        totals();
        d.rule(true);
        tenders();
        if (s.isRevMax) fiscalFoot();
        if (s.printTillSlipMessage) {
            d.blankLines(2);
            d.footMessage(s.tillSlipMessage);
        }
        // With the closing line below, a full slip ends in eight blank lines and a compressed one
        // in a single line.
        if (!s.compressedSlip) {
            d.bold(false);
            d.blankLines(7);
        }
        d.line();
    }

private:
    void branchBlock()
    {
        d.type(kTimes, 8, false);
        d.logo(s.localBranchName, 10);
        d.type(kTimes, 8, false);
        if (s.compressedSlip) {
            d.line(cut(s.branchStreet + QLatin1Char(' ') + s.branchArea, 40));
            d.line(cut(s.branchCity, 20) + QStringLiteral(" Tel:") + s.branchPhone);
        } else {
            d.line(s.branchStreet);
            d.line(s.branchArea);
            d.line(s.branchCity);
            d.line(QStringLiteral("Tel : ") + s.branchPhone);
        }
        d.line(QStringLiteral("VAT REG NO: ") + s.vatRegNo);
        d.line(QStringLiteral("TIN NO: ") + s.tinNo);
        if (s.isRevMax) {
            // The device's numbers stored with this document.
            d.line(QStringLiteral("DEVICE ID: ") + doc.revMaxDeviceId);
            d.line(QStringLiteral("FISCAL DAY COUNT: ") + doc.fiscalDayCount);
            d.line(QStringLiteral("ZIMRA INVOICE NO: ") + doc.zimraInvoiceNo);
            d.line(QStringLiteral("ZIMRA RECEIPT NO: ") + doc.zimraReceiptNo);
        }
        if (!s.compressedSlip) d.rule(true);
        d.type(kCourier, 8, false);
    }

    void account()
    {
        d.type(kCourier, 8, false);
        // The blank line goes by the account number alone, so it appears even when no debtor was
        // loaded. The corporate member below does not depend on an account.
        if (doc.accountId != 0) d.line();
        if (doc.accountId != 0 && doc.debtor) {
            d.line(QStringLiteral("Account No: ") + QString::number(doc.debtor->accountId));
            d.line(doc.debtor->title + QLatin1Char(' ') + doc.debtor->surname);
            d.line(doc.debtor->street);
            d.line(doc.debtor->area);
            d.line(doc.debtor->city);
        }
        if (!doc.corporateMember.isEmpty()) {
            d.line(QStringLiteral("Corporate Information :"));
            d.line(cut(doc.corporateMember, 40));
        }
    }

    void heading()
    {
        d.type(kCourier, 8, false);
        const QString authorised = QStringLiteral("Authorized By : ") + cut(doc.authoriserName, 24);
        if (s.compressedSlip) {
            d.line(slipDate(doc.date) + QStringLiteral(" Time: ") + slipTime12(doc.time));
            d.line(QString::number(doc.transNo) + QStringLiteral(" Till:") + QString::number(doc.tillNo) + QLatin1Char(' ') +
                   cut(doc.operatorName, 15));
            if (doc.authorizedBy != 0) d.line(authorised);
        } else {
            d.line(QStringLiteral("Trans No : ") + QString::number(doc.transNo));
            d.line(QStringLiteral("Operator : ") + cut(doc.operatorName, 28));
            if (doc.authorizedBy != 0) d.line(authorised);
            d.line(slipDate(doc.date) + QLatin1Char(' ') + slipTime12(doc.time));
        }
    }

    // The name field: a taxed line's name cut one shorter and followed by "*".
    static QString nameField(const QString& name, bool taxed, int width)
    {
        // For a width of 23 a taxed name is cut at 22, which leaves the last column for the star
        // and the amounts in line with untaxed ones.
        return taxed ? left(cut(name, width - 1), width - 1) + QLatin1Char('*') : left(cut(name, width), width);
    }

    void items()
    {
        for (const ReprintLine& l : doc.lines) {
            const bool taxed = l.taxRate > Money();
            const QString qty = plainNumber(l.quantity).trimmed();
            if (!s.compressedSlip)
                d.line(left(QString::number(l.productCode), 7) + rightCut(qty, 5) + QStringLiteral(" @") +
                       rightCut(plain2(rated2(l.sellingPrice, rate)), 16));
            // A line without a product name is counted and gets no name or amount line, but it
            // still enters the sums below. In the compressed layout nothing of it is printed.
            if (!l.productName) {
                ++r.missingProducts;
            } else {
                const QString name = reprintLineName(l);
                // The two amounts are added before the rate is applied, so the printed figure is
                // rounded once.
                const QString amount = rightCut(plain2(rated2(l.lineTotal + l.accPayment, rate)), 17);
                // The compressed line carries its amount too, so the copy adds up.
                if (s.compressedSlip) d.line(nameField(name, taxed, 18) + rightCut(qty, 5) + amount + QStringLiteral("  ") + l.taxStatus);
                else d.line(nameField(name, taxed, 23) + amount + blanks(5) + l.taxStatus);
            }
            addToReprintSums(r.sums, l, rate);
        }
        // Runs once after the loop because it takes the whole document, and before totals() reads
        // the sums.
        storedDiscount(r.sums, doc);
    }

    void totals()
    {
        // The label depends on the fiscal device first; the foreign tender matters only when the
        // device is in use.
        const QString prefix = !s.isRevMax         ? QStringLiteral("Tax Total ")
                               : in.forexTender    ? QStringLiteral("VAT-USD : ")
                                                   : QStringLiteral("VAT-ZWL : ");
        QStringList lines;
        appendReprintTotals(lines, r.sums, graphic::kSlipWidth, prefix + rate00(in.highestTaxRate) + QLatin1Char('%'), 30);
        for (const QString& l : lines) d.line(l);
    }

    void tenders()
    {
        const bool tendered = s.printTenderedAmount;
        // Stays empty when tendered amounts are switched off; then this block draws just the rule.
        ReprintTenderBlock b;
        if (tendered) {
            b = reprintTenderBlock(doc);
            d.type(kCourier, 8, true);
            for (const QString& l : b.tenders) d.line(l);
            if (b.change > Money()) {
                d.rule(true);
                d.type(kCourier, 8, true);
                d.line(QStringLiteral("Change: "));
                d.line(b.changeLine);
            }
        }
        d.rule(true);
        // The stored rates are listed only when tendered amounts are printed and the option to
        // apply tender rates is off.
        if (tendered && !in.options.applyTenderExchangeRates) {
            d.type(kCourier, 8, true);
            d.line();
            d.line(QStringLiteral("Exchange Rates:"));
            for (const QString& l : b.rates) d.line(l);
            d.line();
        }
    }

    void fiscalFoot()
    {
        d.type(kCourier, 8, true);
        d.line(QStringLiteral("NOTE: Prices are VAT inclusive"));
        d.line(QStringLiteral("      * PREFIX ALL VAT CHARGED ITEMS"));
        d.rule(true);
        d.qrPicture(in.qrPicture);
        d.type(kCourier, 8, true);
        d.line(QStringLiteral("Revmax Serial No: ") + s.revMaxSerialNo);
    }

    Drawn& d;
    const ReprintDocument& doc;
    const GraphicReprintInputs& in;
    const SlipSettings& s;
    Rate rate;
    GraphicReprintResult& r;
};

}  // namespace graphicreprint

GraphicReprintResult PrintGraphicReprint(const ReprintDocument& doc, const GraphicReprintInputs& in, Rate tenderRate)
{
    GraphicReprintResult r;
    graphic::Job job(in.print);
    for (const ReprintTender& t : doc.tenders) {
        if (t.eftTransNo.isEmpty()) continue;
        // Two electronic tenders give four card copies, and with the COPY page five documents.
        for (int copy = 1; copy <= 2; ++copy) {
            const QStringList lines = reprintCardCopy(doc, t, copy, in.slip, in.options);
            // A refused document ends the whole job here: the remaining copies and the COPY page
            // are not tried, and the result goes back with empty sums.
            if (!job.document(QStringLiteral("Online Receipt"), [&](graphic::Drawn& d) { graphicreprint::cardCopy(d, lines); })) return r;
        }
    }
    // The callback fills the sums and the missing product count of r by reference while it draws.
    job.document(
        QStringLiteral("Receipt Copy"),
        [&](graphic::Drawn& d) { graphicreprint::CopyPage(d, doc, in, tenderRate, r).draw(); }, false);
    r.documents = job.done();
    return r;
}

void printGraphicReprintFor(InvoicePreview& preview, const ReprintDocument& doc, Rate tenderRate)
{
    GraphicReprintInputs in;
    // These settings are read outside the try below, so an error here, such as a failed query in
    // IsForexTender(), goes to the caller instead of being shown.
    in.slip = preview.slipSettings();
    in.options = preview.options();
    in.forexTender = preview.IsForexTender();
    in.highestTaxRate = GetHighestTaxRate();
    in.qrPicture = preview.qrPicture;
    in.print = graphicPrintSettings();
    in.print.amplifier = 1;  // the copy keeps its own type sizes
    // The slip written just before has set the operator and shown a box
    // for each line whose product is gone; the drawn copy repeats neither.
    preview.sums = ReprintSums();
    // The sums were cleared just above, so a drawing that throws leaves the preview with empty
    // sums rather than those of the slip.
    try {
        const GraphicReprintResult r = PrintGraphicReprint(doc, in, tenderRate);
        preview.sums = r.sums;
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

}  // namespace qm::documents
