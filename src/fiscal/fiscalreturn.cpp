/*
 * Prints a sales return as non-fiscal text, in one of two layouts that share a single routine.
 * Both entry points go through guardedDocument, which runs returnDocument and turns an AppError
 * into a message box. returnDocument connects, opens a non-fiscal receipt, prints heading,
 * parties, item lines and totals, then closes. Totals are summed while the item lines print, so
 * the summary has to follow them. AbandonFiscalReceipt ends the job on the normal path and after
 * an AppError alike.
 */
#include "fiscal/fiscalreturn.h"

#include "catalogue/lookups.h"
#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "documents/sliptext.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscaltext.h"

namespace qm::fiscal {

using namespace documents;
using documents::slip::blanks;
using documents::slip::centred;
using documents::slip::cut;
using documents::slip::left;
using documents::slip::right;

namespace {

using text::line;

// The quantity as its shortest decimal text, without a zero before the point.
QString shortQuantity(Quantity q)
{
    // Only a leading "0." loses its zero, so 0.5 prints as ".5" while 10.5 stays as it is. This
    // saves a column in the five-wide quantity field.
    QString t = slip::plainNumber(q);
    if (t.startsWith(QLatin1String("0."))) t.remove(0, 1);
    return t;
}

// Selects heading, branch block, signs and summary in returnDocument. ReturnSlip prints values as
// positive amounts in 36 columns; CreditNote prints lines and tax totals negated and lays its
// summary out for 40.
enum class Form { ReturnSlip, CreditNote };

// Any AppError raised in here leaves the receipt part-printed, so call it through guardedDocument,
// which does the clean-up.
void returnDocument(const FiscalReturn& r, const SlipSettings& s, Form form)
{
    const Globals& gl = g();
    const bool account = !r.accountNo.isEmpty();
    const bool note = form == Form::CreditNote;
    ConnectFiscalPrinter(gl.FiscalPort, gl.BaudRate);
    OpenNonFiscalReceipt();
    if (note)
        line(account ? QStringLiteral(" Account Sale Return / Credit Note") : QStringLiteral("    Sales Return / Credit Note"));
    else
        line(account ? QStringLiteral("           Account Sale Return") : QStringLiteral("              Sales Return"));
    PrintFiscalSeparator(QStringLiteral("1"));
    // A credit note carries the branch block whatever printBranchName says; the setting only
    // decides it for the return slip. The organisation name and "Trading As" belong to the credit
    // note alone.
    if (note || s.printBranchName) {
        if (note && !s.organisationName.isEmpty()) {
            line(centred(s.organisationName, 40));
            line(centred(QStringLiteral("Trading As"), 40));
        }
        line(centred(s.localBranchName, 40));
        // The street prints whole, placed as its first 40 characters centre.
        line(blanks((40 - int(cut(s.branchStreet, 40).size())) / 2) + s.branchStreet);
        line(centred(s.branchArea, 40));
        line(centred(s.branchCity, 40));
        line(centred(QStringLiteral("Tel : ") + s.branchPhone, 40));
        PrintFiscalSeparator(QStringLiteral("1"));
    }
    if (account) {
        FeedFiscalPaper(QStringLiteral("1"));
        line(QStringLiteral("Account No: ") + r.accountNo);
        line(r.holder.title + QLatin1Char(' ') + r.holder.firstName + QLatin1Char(' ') + r.holder.surname);
        line(r.holder.street);
        line(r.holder.area);
        line(r.holder.city);
        FeedFiscalPaper(QStringLiteral("1"));
    }
    // The clock is read once so that the date and time on the line belong to the same instant,
    // even around midnight.
    const QDateTime now = Clock::now();
    line(QStringLiteral("Date:") + slip::slipDate(now.date()) + QStringLiteral("Time: ") + slip::slipTime(now.time()));
    line(QStringLiteral("Till Operator : ") + r.userFullName);
    if (r.authoriserId != 0) line(QStringLiteral("Authorized By : ") + cut(r.authoriserName, 20));
    line(QStringLiteral("Till Number : ") + QString::number(r.tillNo));
    line(QStringLiteral("Trans No: ") + QString::number(r.transNo));
    PrintFiscalSeparator(QStringLiteral("1"));

    Money total;
    Money vat;
    for (const FiscalReturnLine& l : r.lines) {
        // An amount given with the line wins over the computed value. Otherwise the pack price is
        // scaled to the returned units: 12.00 per pack of 10 with 5 units back gives 12.00 × 5 /
        // 10 = 6.00.
        const Money value = l.amount.value_or((l.unitPrice * l.quantity).div(l.packSize));
        line(left(l.productCode, 7) + right(shortQuantity(l.quantity), 5) + QStringLiteral(" @") +
             right(slip::plain2(l.unitPrice), note ? 16 : 18));
        if (note) {
            line(left(l.description, 23) + right(slip::plain2(-value), 17) + QLatin1Char(' ') + l.taxStatus);
            // The line value includes its VAT, so the tax is taken out of it, not added on top.
            // Lines with a zero rate add nothing.
            if (l.taxRate > Money()) vat += GetVatPortion(value, l.taxRate);
        } else {
            line(left(l.description, 15) + right(slip::plain2(value), 21));
        }
        total += value;
    }
    FeedFiscalPaper(QStringLiteral("1"));
    PrintFiscalSeparator(QStringLiteral("1"));

    // The text is checked only now, after the item lines are on paper. Text that is no number
    // raises a type mismatch, which guardedDocument shows before abandoning the receipt.
    const auto parsed = Money::parse(r.discountPercentText.trimmed());
    if (!parsed) throw AppError::typeMismatch();
    const Money p = *parsed;
    // The sale's discount is already off the lines' prices: shown, the
    // refund is the lines' value.
    const Money discount = r.discountInPrices;
    if (!note) {
        // What the customer gets back: the lines' value.
        line(QStringLiteral("TOTAL :") + right(slip::money(total), 29));
        // Discount and net total appear only for a non-zero percentage. The net total repeats the
        // lines' value, because subtracting the discount here would count it twice.
        if (!p.isZero()) {
            line(QStringLiteral("Discount @ ") + r.discountPercentText + QStringLiteral(" %"));
            line(QStringLiteral("Discount:") + right(slip::money(discount), 27));
            line(QStringLiteral("Net Total:") + right(slip::money(total), 26));
        }
        // What came off a delivery and went back as points, and the money
        // handed back.
        for (const QString& l : slip::refundParts(r.offDelivery, r.pointsBack, total - r.offDelivery - r.pointsBack, 36)) line(l);
    } else {
        // Totals are negated on a credit note: lines worth 115.00 with 15.00 VAT print as -100.00,
        // -15.00 and -115.00.
        line(QStringLiteral("SUB TOTAL EXCL:") + right(slip::money(-(total - vat)), 25));
        const QString label = !s.isRevMax    ? QStringLiteral("Tax Total     ")
                              : r.isForex    ? QStringLiteral("TOTAL VAT-USD:")
                                             : QStringLiteral("TOTAL VAT-ZWL:");
        line(label + slip::rate00(r.highestTaxRate) + QLatin1Char('%') + right(slip::money(-vat), 21));
        line(QStringLiteral("TOTAL INCL:") + right(slip::money(-total), 29));
        if (!p.isZero()) {
            line(QStringLiteral("Discount @ ") + r.discountPercentText + QStringLiteral(" %"));
            line(QStringLiteral("Discount:") + right(slip::money(discount), 31));
            line(QStringLiteral("Net Total:") + right(slip::money(total), 30));
        }
        PrintFiscalSeparator(QStringLiteral("1"));
        // Only a return without an account prints a refund, as a positive amount. Of 50.00 with
        // 20.00 off the delivery and 5.00 back as points, 25.00 is passed on as the money part.
        if (!account) {
            line(QStringLiteral("REFUND :") + right(slip::money(total), 32));
            for (const QString& l : slip::refundParts(r.offDelivery, r.pointsBack, total - r.offDelivery - r.pointsBack, 40)) line(l);
            PrintFiscalSeparator(QStringLiteral("1"));
            FeedFiscalPaper(QStringLiteral("1"));
        }
    }
    if (s.printTillSlipMessage) text::printFootMessage(s.tillSlipMessage, 40, &line);
    FeedFiscalPaper(QStringLiteral("3"));
    CloseNonFiscalReceipt();
    AbandonFiscalReceipt();
}

// Catches AppError only; another exception type would pass through without the receipt being
// abandoned here.
void guardedDocument(const FiscalReturn& r, const SlipSettings& s, Form form)
{
    try {
        returnDocument(r, s, form);
    } catch (const AppError& e) {
        msgBox(e.number() + QStringLiteral("  ") + e.description(), QStringLiteral("Application Error"), MsgIcon::Stop);
        AbandonFiscalReceipt();
    }
}

}  // namespace

void PrintFiscalRefund(const FiscalReturn& r, const SlipSettings& settings)
{
    guardedDocument(r, settings, Form::ReturnSlip);
}

void PrintFiscalCreditNote(const FiscalReturn& r, const SlipSettings& settings)
{
    guardedDocument(r, settings, Form::CreditNote);
}

}  // namespace qm::fiscal
