/*
 * Prints the copies of a stored transaction, each as a non-fiscal receipt of its own.
 * PrintFiscalTransactionSlip loads the document and the slip settings and hands them to
 * printStoredTransaction, which runs the card copies first and the copy of the whole transaction
 * last. Both kinds follow the same order: connect, open, check that the receipt opened, send the
 * lines, close, abandon. A copy that returns false has not abandoned its receipt, so the caller
 * must do so. Errors thrown as AppError end in the standard error box and do not reach the caller.
 */
#include "fiscal/fiscalcopy.h"
#include "core/tenderuse.h"

#include "catalogue/lookups.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "documents/documentloader.h"
#include "documents/sliptext.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscaltext.h"


namespace qm::fiscal {

using namespace documents;
using documents::slip::cut;
using documents::slip::left;
using documents::slip::right;

namespace {

// The rule fills the 34 columns that the centring helpers and the foot message also use; change
// them together.
const QString kRule = QString(34, QLatin1Char('_'));
const QString kCodError = QStringLiteral("COD Conversion Error");

using text::line;

QString centredEven(const QString& t)
{
    return text::centredEven(t, 34);
}

QString centredDown(const QString& t)
{
    return slip::centred(t, 34);
}

// One card copy; false when its receipt did not open.
bool cardCopy(const StoredTransaction& t, const ReprintTender& c, const SlipSettings& s, int copy)
{
    // Every copy connects anew, because the one before it ended with AbandonFiscalReceipt, which
    // frees the port.
    const Globals& gl = g();
    ConnectFiscalPrinter(gl.FiscalPort, gl.BaudRate);
    OpenNonFiscalReceipt();
    if (!FiscalReceiptOpen()) return false;
    line(QStringLiteral("Online Receipt"));
    line(s.localBranchName);
    line(cut(s.branchStreet, 36) + QLatin1Char(' ') + s.branchArea);
    line(cut(s.branchCity, 20) + QStringLiteral(" Tel:") + s.branchPhone);
    line(kRule);
    line(QStringLiteral("Trans No: ") + QString::number(t.transNo));
    line(QStringLiteral("Till Operator : ") + t.operatorName);
    // The till number and the time belong to this reprint, from the session and the clock, while
    // the transaction number and the operator come from the stored document.
    line(QStringLiteral("Till Number : ") + QString::number(session().tillNo));
    line(slip::slipDateTime(Clock::now()));
    PrintFiscalSeparator(QStringLiteral("1"));
    CardDetails d;
    d.accountType = c.eftAccountType;
    d.terminalId = c.eftTerminalId;
    d.merchant = c.eftMerchantNo;
    // Rows stored before numbers were masked still print only the last four digits.
    d.cardNumber = MaskCardNumber(c.eftAccountNo);
    d.reference = c.eftTransNo;
    d.retrievalRef = c.eftReferenceNo;
    text::printCardBlock(d);
    FeedFiscalPaper(QStringLiteral("1"));
    line(QStringLiteral("APPROVED AMOUNT: ") + slip::longMoney(c.amountTendered));
    FeedFiscalPaper(QStringLiteral("1"));
    // Copy 1 is the merchant's and alone carries the word PURCHASE; the other value the caller
    // passes, 2, gives the customer's.
    if (copy == 1) {
        line(QStringLiteral("PURCHASE"));
        FeedFiscalPaper(QStringLiteral("1"));
        line(QStringLiteral(".....MERCHANT COPY....."));
    } else {
        line(QStringLiteral(".....CUSTOMER COPY....."));
    }
    line(QStringLiteral("........REPRINT........"));
    FeedFiscalPaper(QStringLiteral("5"));
    CloseNonFiscalReceipt();
    AbandonFiscalReceipt();
    return true;
}

// The copy of the transaction; false when its receipt did not open.
bool transactionCopy(const StoredTransaction& t, const SlipSettings& s, Rate rate)
{
    const Globals& gl = g();
    ConnectFiscalPrinter(gl.FiscalPort, gl.BaudRate);
    OpenNonFiscalReceipt();
    if (!FiscalReceiptOpen()) return false;
    line(QStringLiteral("        ********COPY********"));
    line(centredEven(t.description));
    // The top message needs both a text and the setting; the foot message further down depends on
    // the setting alone.
    if (!s.tillSlipMessageTop.isEmpty() && s.printTillSlipMessage) line(centredDown(s.tillSlipMessageTop));
    line(kRule);
    if (s.printBranchName) {
        for (const QString& x : {s.localBranchName, s.branchStreet, s.branchArea, s.branchCity, QStringLiteral("Tel : ") + s.branchPhone})
            line(centredEven(x));
        line(centredDown(QStringLiteral("VAT REG NO: ") + s.vatRegNo));
        line(kRule);
    }
    // Both tests are needed: the account number may be set without a debtor having been loaded,
    // and the lines below read through t.debtor.
    if (t.accountId != 0 && t.debtor) {
        line(QStringLiteral("Account No: ") + QString::number(t.debtor->accountId));
        line(t.debtor->title + QLatin1Char(' ') + t.debtor->surname);
        line(t.debtor->street);
        line(t.debtor->area);
        line(t.debtor->city);
    }
    if (!t.corporateMember.isEmpty()) {
        line(QStringLiteral("Corporate Information :"));
        line(cut(t.corporateMember, 34));
    }
    line(QStringLiteral("Trans No : ") + QString::number(t.transNo));
    // The label takes 11 columns and the name at most 23, which makes 34. The authoriser's line
    // divides the same width into 15 and 19, so a longer label needs a shorter cut.
    line(QStringLiteral("Operator : ") + cut(t.operatorName, 23));
    if (t.authorizedBy != 0) line(QStringLiteral("Authorized By: ") + cut(t.authoriserName, 19));
    line(t.date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + t.time.toString(QStringLiteral("hh:mm AP")));
    line(kRule);

    Money total, vat, discount;
    for (const ReprintLine& l : t.lines) {
        line(left(QString::number(l.productCode), 7) + right(slip::plainNumber(l.quantity), 5) + QStringLiteral(" @") +
             right(slip::plain2(l.sellingPrice * rate), 17));
        // The rate is applied to the sum of both parts: a line total of 8.00 and an accPayment of
        // 2.00 at a rate of 1.5 print as 15.00.
        const Money charged = (l.lineTotal + l.accPayment) * rate;
        // A line without a product name shows the box and prints no name or amount, but the loop
        // goes on and its amounts still enter the totals below.
        if (!l.productName) {
            msgBox(QStringLiteral("Failed getting product description\r       Click OK to Continue"), kCodError, MsgIcon::Warning);
        } else {
            const QString name = l.scriptNo == 0 ? cut(*l.productName, 19)
                                                 : cut(*l.productName + QStringLiteral(" [") + QString::number(l.scriptNo) +
                                                           QLatin1Char(']'),
                                                       19);
            line(left(name, 19) + right(slip::plain2(charged), 15));
        }
        // The selling price is per pack, hence the division: 5 units from a pack of 10 at 30.00
        // and a rate of 2 give 30 * 5 / 10 * 2 = 30.00. The VAT is taken from this figure and not
        // from the charged amount. Amounts are rounded line by line before they are added to the
        // total and the discount.
        const Money gross = slip::round2Even((l.sellingPrice * l.quantity).div(l.packSize) * rate);
        vat += GetVatPortion(gross, l.taxRate);
        total += slip::round2Even(charged);
        discount += slip::round2Even(l.discountAmount * rate);
    }

    line(kRule);
    line(QStringLiteral("TOTAL :") + right(slip::money(total), 27) + QLatin1Char('#'));
    // With a total of 50.00 and a discount of 5.00 this prints 10 percent and a net total of
    // 45.00. A discount of zero leaves out all three lines.
    if (!discount.isZero()) {
        line(QStringLiteral("Discount @ ") + slip::percent2((discount * 100).div(total)) + QStringLiteral(" %"));
        line(QStringLiteral("Discount:") + right(slip::money(discount), 25));
        line(QStringLiteral("Net Total :") + right(slip::money(total - discount), 23));
    }
    // The tender row that gave change, the first in tender order.
    QString tenderName = t.typeTenderName;
    // Stays null when no tender gave change; then no tender line is printed and tenderName keeps
    // the transaction's own tender name.
    const ReprintTender* changeRow = nullptr;
    for (const ReprintTender& r : t.tenders)
        if (r.changeAmount > Money()) {
            changeRow = &r;
            break;
        }
    if (changeRow && changeRow->amountTendered > Money()) {
        tenderName = changeRow->tenderName;
        line(left(cut(tenderName, 13), 14) + right(slip::money(changeRow->amountTendered), 20));
        if (changeRow->changeAmount > Money()) {
            line(QStringLiteral("Change:"));
            line(left(cut(tenderName, 11), 12) + right(slip::money(changeRow->changeAmount), 22));
        }
    }
    line(QStringLiteral("VAT: ") + right(slip::money(vat), 29));
    PrintFiscalSeparator(QStringLiteral("1"));
    if (t.lastAccountId != 0) {
        FeedFiscalPaper(QStringLiteral("1"));
        line(QStringLiteral("I Accept the order to be charged"));
        line(QStringLiteral("into my account (Stated Above)"));
        FeedFiscalPaper(QStringLiteral("1"));
        text::printIdAndSignature(&line);
    }
    // The name tested is that of the change row if its lines were printed above, otherwise the
    // transaction's own.
    if (isCodOutTender(tenderName)) text::printCodAcceptance(&line);
    if (s.printTillSlipMessage) {
        PrintFiscalSeparator(QStringLiteral("1"));
        FeedFiscalPaper(QStringLiteral("2"));
        text::printFootMessage(s.tillSlipMessage, 34, &line);
    }
    FeedFiscalPaper(QStringLiteral("1"));
    FeedFiscalPaper(QStringLiteral("1"));
    CloseNonFiscalReceipt();
    AbandonFiscalReceipt();
    return true;
}

}  // namespace

// Tender rows without an EFT transaction number get no card copy. Two card rows give four card
// receipts and then the transaction copy, five in all. The first receipt that does not open ends
// the run, the transaction copy included.
void printStoredTransaction(const StoredTransaction& t, const SlipSettings& settings, Rate tenderRate)
{
    try {
        for (const ReprintTender& c : t.tenders) {
            if (c.eftTransNo.isEmpty()) continue;
            for (int copy = 1; copy <= 2; ++copy)
                if (!cardCopy(t, c, settings, copy)) {
                    // The receipt did not open: free the port and print nothing more.
                    AbandonFiscalReceipt();
                    return;
                }
        }
        if (!transactionCopy(t, settings, tenderRate)) AbandonFiscalReceipt();
    } catch (const AppError& e) {
        // An error thrown in the middle of a copy skips that copy's own closing calls, so the
        // receipt is abandoned here.
        showStandardError(e);
        AbandonFiscalReceipt();
    }
}

void PrintFiscalTransactionSlip(DbConnection& db, qint64 transNo, Rate tenderRate)
{
    try {
        const auto t = loadReprintDocument(db, transNo);
        if (!t) {
            msgBox(QStringLiteral("Transaction not found"), kCodError, MsgIcon::Warning);
            return;
        }
        if (!t->typeFound) {
            msgBox(QStringLiteral("Tender Type Not Found"), QStringLiteral("Invoice Preview Error"), MsgIcon::Warning);
            return;
        }
        printStoredTransaction(*t, loadSlipSettings(db), tenderRate);
    } catch (const AppError& e) {
        // Catches errors from loading the document or the slip settings; those raised while a copy
        // prints are already handled in printStoredTransaction.
        showStandardError(e);
    }
}

}  // namespace qm::fiscal
