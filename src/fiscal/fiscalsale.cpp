/*
 * Turns a saved sale into printer operations and returns the receipt's total. PrintFiscalSalesINV
 * selects the printer, runs cardSlips when card details are present, then connects again and opens
 * the fiscal receipt that fiscalReceipt fills and closes. The order inside matters: header text,
 * item lines, subtotal, payment, then the remaining text and the close. The layer's receipt-open
 * flag decides after each opening whether anything is printed. An AppError ends the job with a
 * message box, and AbandonFiscalReceipt runs on every handled way out.
 */
#include "fiscal/fiscalsale.h"
#include "core/tenderuse.h"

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

namespace {

// A plain function with a fixed signature, so that the shared text helpers can take its address as
// their output and print into the fiscal receipt.
void printText(const QString& t)
{
    PrintFiscalText(t);
}

// Needs sale.card to hold a value, as it is dereferenced unchecked; the caller tests it first.
// Each copy is a complete receipt with its own connect, open, close and abandon, so the port is
// released before the next copy or the fiscal receipt connects.
void cardSlips(const FiscalSale& sale, const SlipSettings& s)
{
    const Globals& gl = g();
    for (int copy = 1; copy <= 2; ++copy) {
        ConnectFiscalPrinter(gl.FiscalPort, gl.BaudRate);
        OpenNonFiscalReceipt();
        // When the receipt did not open, the text is skipped but the close and abandon below still
        // run, so the loop goes on to the next copy from a finished state.
        if (FiscalReceiptOpen()) {
            PrintNonFiscalText(QStringLiteral("Online Receipt"));
            if (s.printBranchName) {
                PrintNonFiscalText(s.localBranchName);
                PrintNonFiscalText(cut(s.branchStreet + QLatin1Char(' ') + s.branchArea, 40));
                PrintNonFiscalText(cut(s.branchCity, 20) + QStringLiteral(" Tel:") + s.branchPhone);
                FeedFiscalPaper(QStringLiteral("1"));
            }
            PrintNonFiscalText(QStringLiteral("Trans No: ") + QString::number(sale.transNo));
            PrintNonFiscalText(QStringLiteral("Till Operator : ") + sale.userFullName);
            PrintNonFiscalText(QStringLiteral("Till Number : ") + QString::number(sale.tillNo));
            PrintNonFiscalText(slip::slipDateTime(Clock::now()));
            PrintNonFiscalText(slip::dashes(32));
            text::printCardBlock(*sale.card);
            FeedFiscalPaper(QStringLiteral("1"));
            PrintNonFiscalText(QStringLiteral("APPROVED AMOUNT: ") + sale.card->approvedAmount);
            FeedFiscalPaper(QStringLiteral("1"));
            // The first pass is the merchant's copy and the second the customer's; only the
            // merchant's carries the "PURCHASE" line.
            if (copy == 1) {
                PrintNonFiscalText(QStringLiteral("PURCHASE"));
                FeedFiscalPaper(QStringLiteral("1"));
                PrintNonFiscalText(QStringLiteral(".....MERCHANT COPY....."));
            } else {
                PrintNonFiscalText(QStringLiteral(".....CUSTOMER COPY....."));
            }
            FeedFiscalPaper(QStringLiteral("5"));
        }
        CloseNonFiscalReceipt();
        AbandonFiscalReceipt();
    }
}

// Prints into a receipt that is already open and closes it, but never abandons it: that is left to
// the caller, also when an AppError leaves from here. The rate converts the base-currency prices,
// and the result is the sum of the rounded line totals.
Money fiscalReceipt(const FiscalSale& sale, const SlipSettings& s, Rate rate)
{
    const bool account = !sale.accountNo.isEmpty();
    const bool codOut = isCodOutTender(sale.tenderName);

    // Header.
    printText(QStringLiteral("           Fiscal Tax Invoice"));
    printText(account ? QStringLiteral("              Account Sale") : QStringLiteral("               Cash Sale"));
    if (!s.tillSlipMessageTop.isEmpty() && s.printTillSlipMessage) {
        printText(centred(s.tillSlipMessageTop, 48));
        FeedFiscalPaper(QStringLiteral("1"));
    }
    PrintFiscalSeparator(QStringLiteral("1"));
    if (s.printBranchName) {
        if (s.compressedSlip) {
            printText(s.localBranchName);
            printText(cut(s.branchStreet + QLatin1Char(' ') + s.branchArea, 40));
            printText(cut(s.branchCity, 20) + QStringLiteral(" Tel:") + s.branchPhone);
        } else {
            for (const QString& t : {s.localBranchName, s.branchStreet, s.branchArea, s.branchCity}) printText(centred(t, 48));
            printText(centred(QStringLiteral("Tel : ") + s.branchPhone, 48));
            PrintFiscalSeparator(QStringLiteral("1"));
        }
    }
    if (account) {
        printText(QStringLiteral("Account No: ") + sale.accountNo);
        printText(sale.holder.title + QLatin1Char(' ') + sale.holder.firstName + QLatin1Char(' ') + sale.holder.surname);
        printText(sale.holder.street);
        printText(sale.holder.area);
        printText(sale.holder.city);
        FeedFiscalPaper(QStringLiteral("1"));
    }
    if (!sale.corporateMember.isEmpty()) {
        printText(QStringLiteral("Corporate Information :"));
        printText(cut(sale.corporateMember, 40));
    }
    const QDateTime now = Clock::now();
    printText(slip::slipDate(now.date()) + QStringLiteral(" Time: ") + slip::slipTime(now.time()));
    if (s.compressedSlip) {
        printText(QStringLiteral("Trans No: ") + QString::number(sale.transNo) + QStringLiteral("  Till:") + QString::number(sale.tillNo) +
                  QLatin1Char(' ') + cut(sale.userFullName, 15));
    } else {
        printText(QStringLiteral("Inv No:   ") + QString::number(sale.docNo));
        printText(QStringLiteral("Trans No: ") + QString::number(sale.transNo));
        printText(QStringLiteral("Till Operator : ") + sale.userFullName);
        printText(QStringLiteral("Till Number : ") + QString::number(sale.tillNo));
    }
    if (sale.scriptNo != 0) printText(QStringLiteral("REF: Script No-") + QString::number(sale.scriptNo));
    PrintFiscalSeparator(QStringLiteral("1"));

    // The discount: in the prices when tenders carry discount caps, otherwise
    // as a negative percent on every line and on the subtotal.
    Rate factor(1);
    QString lineDiscount;
    const auto percent = Money::parse(sale.discountPercentText.trimmed());
    // With tender discounts on, 5 percent gives a factor of 0.95 and the printer is told "0", so
    // the discount is not applied twice; text that is no number leaves the factor at 1. With them
    // off, 5 becomes "-5.00" for the printer and the prices stay whole, and text that is no number
    // ends the receipt with a type mismatch.
    if (s.tenderDiscount) {
        if (percent) factor = (Rate(100) - percent->convert<10>()) / 100;
        lineDiscount = QStringLiteral("0");
    } else {
        if (!percent) throw AppError::typeMismatch();
        lineDiscount = slip::plain2(-*percent).trimmed();
    }

    // The lines.
    Money invoiceTotal;
    Money vatTotal;
    for (const FiscalSaleLine& l : sale.lines) {
        // The printer is given packs, not units, because the price is per pack: 5 units of a pack
        // of 10 are sold as 0.5.
        const Quantity packs = l.quantity / l.packSize;
        // A price of 10.00 at rate 2 with a factor of 0.95 becomes 19.00 per pack.
        const Money unit = l.price * rate * factor;
        QString priceText = slip::plain2(unit).trimmed();
        QString quantityText = slip::plainNumber(packs).trimmed();
        // Worked out from the unit price itself, not from its two-decimal text, and rounded per
        // line before summing. Halves go away from zero, so 2.345 becomes 2.35; the payment
        // amounts further down use half-even rounding instead.
        const Money lineTotal = (unit * packs).rounded(2, Rounding::HalfAwayFromZero);
        // Each line gets fresh local strings, because the driver's sell operation takes its texts
        // by reference and the sale itself must stay unchanged. The compressed layout puts 18
        // characters of the name first and leaves the second text empty; the full one puts the
        // product code first and 23 characters of the name second.
        QString first = s.compressedSlip ? cut(l.name, 18) : l.productCode;
        QString second = s.compressedSlip ? QString() : cut(l.name, 23);
        QString group = l.taxGroup;
        QString sign;
        QString discount = lineDiscount;
        SellFiscalItem(first, second, group, priceText, quantityText, sign, discount);
        // When the discount goes to the printer as a percentage, this sum is still the value
        // before it, and so is the total returned to the caller.
        invoiceTotal += lineTotal;
        vatTotal += GetVatPortion(lineTotal, l.taxRate);
    }
    QString totalText = slip::plain2(invoiceTotal).trimmed();
    QString netText = slip::plain2(invoiceTotal - vatTotal).trimmed();

    // The payment.
    QString amountText;
    QString changeText;
    // At a rate other than 1, the tendered money is brought into the receipt's currency and the
    // change is recomputed from it. For example, 100 tendered at exchange 4 and rate 2 gives
    // 50.00, and against an invoice of 45.00 the change is 5.00. At rate 1 the sale's saved change
    // is used.
    if (rate != Rate(1)) {
        const Money amount = slip::round2Even((sale.tendered * rate).div(sale.tenderExchange));
        amountText = slip::plainNumber(amount);
        changeText = slip::plainNumber(amount - invoiceTotal);
    } else {
        if (!account && !codOut) amountText = slip::plainNumber(slip::round2Even(sale.tendered.div(sale.tenderExchange)));
        else amountText = slip::plain2(sale.sum);
        changeText = slip::plain2(sale.change);
    }
    QString subtotalDiscount = lineDiscount;
    ApplyFiscalSubtotal(netText, subtotalDiscount);
    // A sale without an account pays with the amount and tender worked out above. An account sale
    // registers the whole invoice total under "ACCOUNT" with no change, so amountText and
    // changeText are not used for it.
    if (!account) {
        QString mode = QStringLiteral("P");
        QString tender = sale.tenderName;
        PayFiscalReceipt(mode, amountText, changeText, tender, sale.isForex);
    } else {
        QString mode = QStringLiteral("N");
        QString change = QStringLiteral("0.00");
        QString tender = QStringLiteral("ACCOUNT");
        PayFiscalReceipt(mode, totalText, change, tender, false);
        printText(QStringLiteral("Sale Charged to Account"));
        // The new balance is the old one plus this sale after discount, converted at the rate:
        // 100.00 owing, a sum of 30.00 and a discount of 5.00 give 125.00 at rate 1.
        const Money closing = slip::round2Even((sale.sum + sale.currentBalance - sale.discount) * rate);
        const QString f = slip::longMoney(closing);
        printText(QStringLiteral("Closing Bal: ") + blanks(27 - int(f.size())) + f);
    }
    FeedFiscalPaper(QStringLiteral("1"));

    // Tenders.
    QString changeTender;
    // changeTender is filled only inside this block, so with the tendered amounts switched off the
    // change line further down prints without a tender name.
    if (s.printTenderedAmount) {
        if (account || sale.tenders.isEmpty()) {
            if (account) {
                printText(QStringLiteral("Sale Charged to Account"));
            } else {
                const QString name = sale.tenderName.trimmed();
                printText(name + blanks((16 - int(name.size())) + (20 - int(slip::money(sale.amountTendered).size()))) +
                          slip::money(sale.tendered));
            }
            changeTender = sale.tenderName;
        } else {
            for (const TenderRow& t : sale.tenders) {
                const QString name = t.name.trimmed();
                const QString amount = slip::money(t.amount);
                // The name is padded to 16 columns and the amount right-aligned in 20, which makes
                // 36, the same width as the change line.
                printText(name + blanks((16 - int(name.size())) + (20 - int(amount.size()))) + amount);
                // If several tenders carry change, the last of them names the change line.
                if (t.change > Money()) changeTender = t.name;
            }
        }
    }

    // Change.
    const Money due = sale.sum - sale.discount;
    // A sale without tender rows is presented as one row built from its main tender, so the change
    // is worked out in one way for both cases. The change in the tender's own currency is
    // preferred where the sale has it.
    const QVector<documents::TenderRow> rows =
        sale.tenders.isEmpty()
            ? QVector<documents::TenderRow>{{sale.tenderName, sale.tendered, sale.otherChange.value_or(sale.change), sale.tenderExchange}}
            : sale.tenders;
    const documents::SlipChange change = documents::slipChangeOf(rows, due, !account);
    if (change.given) {
        printText(QStringLiteral("Change:"));
        const QString f = slip::money(change.amount);
        const QString name = cut(changeTender, 13);
        printText(name + blanks(14 - int(name.size())) + blanks(22 - int(f.size())) + f);
    } else if (change.paidShort) {
        printText(QStringLiteral("Change :") + blanks(24) + QStringLiteral("0.00"));
    }

    // Delivery and the signature blocks.
    if ((s.getDeliveryAddress || codOut) && (!sale.delivery.street.isEmpty() || !sale.delivery.surname.isEmpty())) {
        printText(QStringLiteral("Deliver to:"));
        printText(sale.delivery.surname);
        printText(sale.delivery.street);
        printText(sale.delivery.area);
        printText(sale.delivery.city);
        FeedFiscalPaper(QStringLiteral("1"));
    }
    if (account) {
        FeedFiscalPaper(QStringLiteral("1"));
        printText(QStringLiteral("I Accept the order to be charged into my"));
        printText(QStringLiteral("account (Stated Above)"));
        FeedFiscalPaper(QStringLiteral("1"));
        text::printIdAndSignature(&printText);
    }
    if (codOut) text::printCodAcceptance(&printText);
    if (s.printTillSlipMessage) text::printFootMessage(s.tillSlipMessage, 48, &printText);
    if (!s.compressedSlip) FeedFiscalPaper(QStringLiteral("1"));
    FeedFiscalPaper(QStringLiteral("1"));
    // The close has to come after all text, since the lines above print into the open receipt.
    CloseFiscalReceipt();
    return invoiceTotal;
}

}  // namespace

// A zero result does not tell a refused opening from an AppError part-way, nor from a receipt
// whose lines add up to zero. Card slips may already be on paper when zero is returned.
Money PrintFiscalSalesINV(const FiscalSale& sale, const SlipSettings& settings, Rate rate)
{
    const Globals& gl = g();
    // The sale's own tender names its printer, whatever was printed last.
    SelectFiscalPrinter(printerForTender(sale.isForex));
    SetFiscalReceiptOpen(true);
    try {
        // Card slips come before the fiscal receipt because only one receipt can be open at a
        // time. They end with the port abandoned, hence the separate connect that follows.
        if (sale.card) cardSlips(sale, settings);
        ConnectFiscalPrinter(gl.FiscalPort, gl.BaudRate);
        OpenFiscalReceipt(sale.isForex, sale.docNo);
        if (!FiscalReceiptOpen()) {
            // Nothing was registered; free the port for the next document.
            AbandonFiscalReceipt();
            return Money();
        }
        const Money total = fiscalReceipt(sale, settings, rate);
        // A close the printer refused leaves the receipt open there: throw it away.
        AbandonFiscalReceipt();
        return total;
    } catch (const AppError& e) {
        msgBox(e.text());
        AbandonFiscalReceipt();
        return Money();
    }
}

}  // namespace qm::fiscal
