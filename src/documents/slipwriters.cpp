/*
 * Turns a till document and the slip settings into the bytes of a printed slip: sale invoices on
 * 40 or 32 columns and account or lay-by payment receipts on the same two widths. The Write
 * functions pass a body to run(), which owns the slip under construction and the result and turns
 * a thrown AppError into the result's error. A sale body writes top to bottom; its item loop calls
 * figuresOf(), which adds to the invoice and VAT totals printed further down, so the loop comes
 * first. Both receipt widths share one body steered by a ReceiptForm.
 */
#include "documents/slipwriters.h"
#include "core/tenderuse.h"

#include "catalogue/lookups.h"
#include "documents/sliptext.h"

namespace qm::documents {

using namespace slip;

namespace {

const QString kCustomerCopy = QStringLiteral(".....CUSTOMER COPY.....");
const QString kMerchantCopy = QStringLiteral(".....MERCHANT COPY.....");


// The two card copies in front of a slip: the merchant's, then the
// customer's, each ended by five empty lines and the cut. The print step
// skips both for the second and later copies of the slip.
struct CardCopyForm {
    QString title;           // "Online Receipt"
    QString copyOneWord;     // "PURCHASE" on the merchant copy
    bool blankAfterApproved; // the sale slip has an empty line after the amount
};

void cardCopies(SlipText& out, const TillDocument& doc, const SlipSettings& s, const CardCopyForm& form)
{
    if (!doc.card) return;
    const CardDetails& c = *doc.card;
    for (int copy = 1; copy <= 2; ++copy) {
        out.line(form.title);
        if (s.printBranchName) {
            out.line(s.localBranchName);
            // Only the text goes through cut(), so the control code in front does not use up any
            // of the 40 columns.
            out.line(codes::EmphasisOff + cut(s.branchStreet + QLatin1Char(' ') + s.branchArea, 40));
            // A city of at most 20 characters and the 5 of the caption leave 15 columns of a
            // 40-column line for the phone number, which is not cut.
            out.line(cut(s.branchCity, 20) + QStringLiteral(" Tel:") + s.branchPhone);
            out.line();
        }
        out.line(QStringLiteral("Trans No: ") + QString::number(doc.transNo));
        out.line(QStringLiteral("Till Operator : ") + doc.userFullName);
        out.line(QStringLiteral("Till Number : ") + QString::number(doc.tillNo));
        out.line(slipDateTime(doc.printedAt));
        out.dashLine(32);
        for (const QString& l : cardBlockLines(c)) out.line(l);
        out.line();
        out.line(QStringLiteral("APPROVED AMOUNT: ") + c.approvedAmount);
        if (form.blankAfterApproved) out.line();
        if (copy == 1) {
            out.line(form.copyOneWord);
            out.line();
        }
        out.line(copy == 1 ? kMerchantCopy : kCustomerCopy);
        out.blankLines(5);
        out.line(codes::PaperCut);
    }
}

// The foot message, one centred line per comma piece.
void footMessage(SlipText& out, const SlipSettings& s, int width)
{
    for (const QString& piece : commaPieces(s.tillSlipMessage)) out.line(centred(piece, width));
}

// A tender name and its amount on one line of the given width: the name in
// its field, the amount ending in the last column. A name too long for the
// line is cut so that a blank and the amount still fit.
QString tenderLine(const QString& name, const QString& amount, int width)
{
    const int amountSize = int(amount.size());
    // With a width of 40 and an amount of 8 characters, a name of 35 is cut to 31, which leaves
    // the one blank. A name of 32 fits exactly and is not cut, so no blank stands between the two.
    const QString n = int(name.size()) + amountSize > width ? cut(name, width - amountSize - 1) : name;
    // (field - name) + (rest of the line - amount) blanks: the amount ends the line.
    return n + blanks(width - int(n.size()) - amountSize) + amount;
}

bool isCodOut(const TillDocument& doc) { return isCodOutTender(doc.tenderName); }

// The account holder's name and address; the account number for an account
// sale; the empty line after it for an account (and on 32 columns a lay-by).
void holderBlock(SlipText& out, const TillDocument& doc, bool blankAfterLayby)
{
    const SaleKind kind = doc.kind();
    if (kind == SaleKind::Cash) return;
    if (kind == SaleKind::Account) out.line(QStringLiteral("Account No: ") + doc.accountNo);
    out.line(holderName(doc.holder));
    out.line(doc.holder.street);
    out.line(doc.holder.area);
    out.line(doc.holder.city);
    if (kind == SaleKind::Account || blankAfterLayby) out.line();
}

// "Deliver to:" and the delivery name and address, when the sale asks for a
// delivery (the setting, or a cash-on-delivery tender) and has one.
void deliveryBlock(SlipText& out, const TillDocument& doc, const SlipSettings& s, int width)
{
    // A delivery with neither surname nor street counts as none; one of the two is enough to print
    // the block, and its empty lines are then written too.
    if (!(s.getDeliveryAddress || isCodOut(doc)) || (doc.delivery.surname.isEmpty() && doc.delivery.street.isEmpty())) return;
    out.dashLine(width);
    out.line(QStringLiteral("Deliver to:"));
    out.line(doc.delivery.surname);
    out.line(doc.delivery.street);
    out.line(doc.delivery.area);
    out.line(doc.delivery.city);
    out.dashLine(width);
    out.line();
}

// The lines the customer signs: ID number and signature, each followed by an
// empty line, with the underscores filling the line.
void signatureLines(SlipText& out, int width)
{
    // The caption is 10 characters long, as is the one below, hence the width less 10: 30
    // underscores on 40 columns, 22 on 32.
    out.line(QStringLiteral("Nat ID NO:") + QString(width - 10, QLatin1Char('_')));
    out.line();
    out.line(QStringLiteral("Signature:") + QString(width - 10, QLatin1Char('_')));
    out.line();
}

// What the line loop of both sale slips shares: the amounts and the sums.
struct LineFigures {
    Money unitPrice;
    Money amount;
};

// The percent worked into every price of the slip. With tenderDiscount on it is the document's
// discount, and the separate discount lines are left out; with it off the prices stay whole and
// those lines show the discount, so it is not taken twice.
Money factorPercent(const TillDocument& doc, const SlipSettings& s)
{
    if (s.tenderDiscount && doc.discountPercent) return *doc.discountPercent;
    return Money();
}

// Works out one item and adds it to the result's totals, so it must be called once per printed
// item. The totals are sums of amounts already rounded to cents and therefore match the figures in
// the item column; VAT is taken per line at the line's own rate.
LineFigures figuresOf(const SlipLine& l, const TillDocument& doc, const SlipSettings& s, SlipResult& r)
{
    const Money pct = factorPercent(doc, s);
    LineFigures f;
    f.unitPrice = unitPriceShown(l, doc.rate, pct);
    f.amount = lineAmount(l, doc.rate, pct);
    r.invoiceTotal += f.amount;
    r.vatTotal += GetVatPortion(f.amount, l.taxRate);
    return f;
}

// Writes the 40-column sale slip from the card copies to the final cut. The totals in r are
// complete only after the item loop; a throw in that loop ends the slip after the last whole item,
// with no totals and no final cut.
void writeSale40(SlipText& out, const TillDocument& doc, const SlipSettings& s, SlipResult& r)
{
    const SaleKind kind = doc.kind();
    const bool compressed = s.compressedSlip;
    cardCopies(out, doc, s, {QStringLiteral("Online Receipt"), QStringLiteral("PURCHASE"), true});

    // Title.
    out.line(codes::EmphasisOn + QStringLiteral("           Fiscal Tax Invoice"));
    if (kind == SaleKind::Account) out.line(codes::EmphasisOn + QStringLiteral("              Account Sale"));
    else if (kind == SaleKind::Layby) out.line(codes::EmphasisOn + QStringLiteral("               LayBy Sale"));
    else out.line(codes::EmphasisOn + QStringLiteral("               Cash Sale"));
    // Emphasis stays on through both title lines and is switched off in front of the dashes.
    out.line(codes::EmphasisOff + dashes(40));

    if (!s.tillSlipMessageTop.isEmpty() && s.printTillSlipMessage) {
        out.line(centred(s.tillSlipMessageTop, 40));
        out.line();
    }

    // Branch header.
    if (s.printBranchName) {
        if (!s.organisationName.isEmpty()) {
            out.line(centred(s.organisationName, 40));
            out.line(centred(QStringLiteral("Trading As"), 40));
        }
        if (compressed) {
            out.line(s.localBranchName);
            out.line(codes::EmphasisOff + cut(s.branchStreet + QLatin1Char(' ') + s.branchArea, 40));
            out.line(cut(s.branchCity, 20) + QStringLiteral(" Tel:") + s.branchPhone);
            out.line(QStringLiteral("VAT REG NO: ") + s.vatRegNo);
            out.line(QStringLiteral("TIN NO: ") + s.tinNo);
            out.line(QStringLiteral("Email:") + s.branchEmail);
        } else {
            // The emphasis code is added after centring; inside centred() its two characters would
            // count as text and shift the name to the left.
            out.line(codes::EmphasisOn + centred(s.localBranchName, 40));
            out.line(codes::EmphasisOff + centred(s.branchStreet, 40));
            out.line(centred(s.branchArea, 40));
            out.line(centred(s.branchCity, 40));
            out.line(centred(QStringLiteral("Tel : ") + s.branchPhone, 40));
            out.line(centred(QStringLiteral("VAT REG NO: ") + s.vatRegNo, 40));
            out.line(centred(QStringLiteral("TIN NO: ") + s.tinNo, 40));
            out.line(QStringLiteral("Email:") + s.branchEmail);
            out.dashLine(40);
        }
    }

    holderBlock(out, doc, false);

    if (!doc.corporateMember.isEmpty()) {
        out.line(QStringLiteral("Corporate Information :"));
        out.line(cut(doc.corporateMember, 40));
    }

    // Transaction reference.
    if (s.printBranchName)
        out.line(slipDate(doc.printedAt.date()) + QStringLiteral(" Time: ") + slipTime(doc.printedAt.time()));
    if (compressed) {
        out.line(QStringLiteral("Trans No: ") + QString::number(doc.transNo) + QStringLiteral("  Till:") +
                 QString::number(doc.tillNo) + QLatin1Char(' ') + cut(doc.userFullName, 15));
    } else {
        out.line(QStringLiteral("Trans No: ") + QString::number(doc.transNo));
        out.line(QStringLiteral("Till Operator : ") + doc.userFullName);
        out.line(QStringLiteral("Till Number : ") + QString::number(doc.tillNo));
    }
    if (doc.scriptNo != 0) out.line(QStringLiteral("REF: Script No-") + QString::number(doc.scriptNo));
    out.dashLine(40);

    // Items.
    for (const SlipLine& l : doc.lines) {
        // The figures come before the writing, so an item that cannot be priced leaves no
        // half-written line.
        const LineFigures f = figuresOf(l, doc, s, r);
        if (compressed) {
            // 18 for the name, 5 for the quantity and 17 for the amount make 40 columns; the tax
            // status follows after a blank. The unit price is left out in this form.
            out.line(left(l.name, 18) + right(l.quantityText.trimmed(), 5) + right(plain2(f.amount), 17) +
                     QLatin1Char(' ') + l.taxStatus);
        } else {
            out.line(left(l.productCode, 7) + right(l.quantityText.trimmed(), 5) + QStringLiteral(" @") +
                     right(plain2(f.unitPrice), 16));
            out.line(left(l.name, 23) + right(plain2(f.amount), 17) + QLatin1Char(' ') + l.taxStatus);
        }
    }
    out.dashLine(40);

    const Money due = doc.sum - doc.discount;
    const Money tendered = doc.tendered;

    // Payment details of an account or lay-by payment made on the sale screen.
    if (doc.lines.isEmpty() && kind != SaleKind::Cash && !tendered.isZero()) {
        out.line(kind == SaleKind::Account ? QStringLiteral("Account Payment Details") : QStringLiteral("Layby Payment Details"));
        out.line(QStringLiteral("======================="));
        out.line(QStringLiteral("Cash Receipt") + right(money(due <= tendered ? doc.change : doc.tendered), 28));
        out.dashLine(40);
    }

    // Totals.
    const bool zwl = doc.rate > Rate(1);
    // Line amounts include VAT, so the subtotal is the total less the VAT contained in it: 115.00
    // with 15.00 VAT prints 100.00.
    out.line(QStringLiteral("Sub Total") + right(money(r.invoiceTotal - r.vatTotal), 31));
    const QString vatLabel = s.isRevMax ? (zwl ? QStringLiteral("VAT-ZWL : ") : QStringLiteral("VAT-USD : "))
                                        : QStringLiteral("Tax Total ");
    // The percent shown is the document's highest rate, while the amount beside it adds up the VAT
    // of lines that may have other rates. Label 10, a percent such as 15.0% 5 and amount 25 make
    // 40.
    out.line(vatLabel + rate00(doc.highestTaxRate) + QLatin1Char('%') + right(money(r.vatTotal), 25));
    if (s.isRevMax)
        out.line((zwl ? QStringLiteral("TOTAL-ZWL:") : QStringLiteral("TOTAL-USD:")) + right(money(r.invoiceTotal), 30));
    else if (s.isFiscalPrinter)
        out.line((zwl ? QStringLiteral("Invoice Total ZWL") : QStringLiteral("Invoice Total USD")) + right(money(r.invoiceTotal), 23));
    else
        out.line(QStringLiteral("Invoice Total:") + right(money(r.invoiceTotal), 26));

    // The invoice total above does not contain this discount, because factorPercent() gave 0; with
    // tenderDiscount on it is already in the prices. The stored discount and net total are
    // multiplied by the rate here, as the item amounts were in lineAmount().
    if (!s.tenderDiscount && !doc.discount.isZero()) {
        out.line(QStringLiteral("Discount @ ") + plainNumber(doc.discountPercent.value_or(Money())) + QStringLiteral(" %"));
        out.line(QStringLiteral("Discount:") + right(money(doc.discount.mul(doc.rate)), 31));
        out.line(QStringLiteral("Net Total:") + right(money(doc.netTotal.mul(doc.rate)), 30));
    }
    out.line();
    out.dashLine(40);

    // Tendered.
    QString changeTender;
    if (s.printTenderedAmount) {
        if (kind == SaleKind::Cash && !doc.tenders.isEmpty()) {
            for (const TenderRow& t : doc.tenders) {
                out.line(tenderLine(t.name.trimmed(), money(t.amount), 40));
                // The last tender that gave change lends its name to the change line.
                if (t.change > Money()) changeTender = t.name;
            }
        } else if (kind == SaleKind::Cash) {
            out.line(tenderLine(doc.tenderName.trimmed(), money(doc.tendered), 40));
            changeTender = doc.tenderName;
        } else {
            out.line(kind == SaleKind::Account ? QStringLiteral("Sale Charged to Account") : QStringLiteral("Layby Sale Charged"));
        }
        out.dashLine(40);
    }

    // Change.
    const SlipChange change = slipChangeOf(doc.tenderRows(), due, kind == SaleKind::Cash);
    if (change.given) {
        out.line(QStringLiteral("Change:"));
        // The name is cut to 14 in a field of 15, so a blank follows even a long name; with 25 for
        // the amount that makes 40.
        out.line(left(cut(changeTender, 14), 15) + right(money(change.amount), 25));
    } else if (change.paidShort) {
        out.line(QStringLiteral("Change :") + blanks(28) + QStringLiteral("0.00"));
    }
    out.dashLine(40);

    if (kind != SaleKind::Cash) {
        // What the account owes once the sale is charged to it.
        const Money base = doc.sum + doc.balanceBefore() - doc.discount;
        // Rated first and rounded to cents afterwards: 100.00 owed, a sale of 80.00 and a discount
        // of 10.00 give 170.00, which at a rate of 2 prints 340.00.
        out.line(QStringLiteral("Closing Bal: ") + right(longMoney(round2Even(base.mul(doc.rate))), 27));
    }

    out.line();
    if (s.isRevMax) out.line(doc.revmaxText);
    out.line();

    deliveryBlock(out, doc, s, 40);

    if (kind != SaleKind::Cash) {
        out.line();
        // The text holds its own breaks, a CR LF and a lone CR. slipFileLines() ends a line at
        // both, so this single call reads back as three lines.
        out.line(QStringLiteral("I Accept the order to be charged\r\n into my \raccount (Stated Above)"));
        out.line();
        signatureLines(out, 40);
    }

    if (isCodOut(doc)) {
        out.line();
        out.line(QStringLiteral("I accept to have received the order."));
        out.line();
        out.line(QStringLiteral("Payment Method:") + QString(25, QLatin1Char('_')));
        out.line();
        signatureLines(out, 40);
    }

    if (s.isRevMax) {
        out.line(QStringLiteral("Revmax Serial No:") + s.revMaxSerialNo);
        out.line();
    }

    if (s.printTillSlipMessage) footMessage(out, s, 40);

    // The feed in front of the cut is 8 empty lines on a normal slip and 1 on a compressed one.
    if (!compressed) out.blankLines(7);
    out.line();
    out.line(codes::PaperCut);
}

// Writes the 32-column sale slip. It follows the order of the 40-column one with its own field
// widths, but outside the card copies it has no emphasis codes, it knows no compressed form and no
// subtotal, and it prints the VAT after the total and the discount. Here too the item loop must
// run before the totals are printed.
void writeSale32(SlipText& out, const TillDocument& doc, const SlipSettings& s, SlipResult& r)
{
    const SaleKind kind = doc.kind();
    cardCopies(out, doc, s, {QStringLiteral("Online Receipt"), QStringLiteral("PURCHASE"), true});

    out.line(QStringLiteral("   Fiscal Tax Invoice"));
    if (kind == SaleKind::Account) out.line(QStringLiteral("          Account Sale"));
    else if (kind == SaleKind::Layby) out.line(QStringLiteral("           Layby Sale"));
    else out.line(QStringLiteral("           Cash Sale"));
    out.dashLine(32);

    if (!s.tillSlipMessageTop.isEmpty() && s.printTillSlipMessage) {
        out.line(centred(s.tillSlipMessageTop, 32));
        out.line();
    }

    if (s.printBranchName) {
        out.line(centred(s.localBranchName, 32));
        out.line(centred(s.branchStreet, 32));
        out.line(centred(s.branchArea, 32));
        out.line(centred(s.branchCity, 32));
        out.line(centred(QStringLiteral("Tel : ") + s.branchPhone, 32));
        out.line(centred(QStringLiteral("VAT REG NO: ") + s.vatRegNo, 32));
        out.dashLine(32);
    }

    holderBlock(out, doc, true);

    if (!doc.corporateMember.isEmpty()) {
        out.line(QStringLiteral("Corporate Information :"));
        out.line(cut(doc.corporateMember, 32));
    }

    out.line(slipDate(doc.printedAt.date()) + QStringLiteral(" Time: ") + slipTime(doc.printedAt.time()));
    out.line(QStringLiteral("Trans No: ") + QString::number(doc.transNo));
    out.line(QStringLiteral("Till Operator : ") + doc.userFullName);
    out.line(QStringLiteral("Till Number : ") + QString::number(doc.tillNo));
    if (doc.scriptNo != 0) out.line(QStringLiteral("REF: Script No-") + QString::number(doc.scriptNo));
    out.dashLine(32);

    for (const SlipLine& l : doc.lines) {
        const LineFigures f = figuresOf(l, doc, s, r);
        // 7, 5, 2 and 18 characters make the 32 columns; the second line splits into 15 for the
        // name and 17 for the amount, and no tax status is printed.
        out.line(left(l.productCode, 7) + right(l.quantityText.trimmed(), 5) + QStringLiteral(" @") +
                 right(plain2(f.unitPrice), 18));
        out.line(left(l.name, 15) + right(plain2(f.amount), 17));
    }
    out.dashLine(32);

    const Money due = doc.sum - doc.discount;
    const Money tendered = doc.tendered;

    if (doc.lines.isEmpty() && kind != SaleKind::Cash && !tendered.isZero()) {
        out.line(kind == SaleKind::Account ? QStringLiteral("Account Payment Details") : QStringLiteral(" Layby Payment Details"));
        out.line(QStringLiteral("======================="));
        out.line(QStringLiteral("Cash Receipt") + right(money(due <= tendered ? doc.change : doc.tendered), 20));
        out.dashLine(32);
    }

    const bool zwl = doc.rate > Rate(1);
    // The labels are all 10 characters long, padded where needed, so that the amount field of 22
    // ends in column 32.
    const QString totalLabel = s.isRevMax ? (zwl ? QStringLiteral("TOTAL-ZWL:") : QStringLiteral("TOTAL-USD:"))
                                          : QStringLiteral("TOTAL:    ");
    out.line(totalLabel + right(money(r.invoiceTotal), 22));

    if (!s.tenderDiscount && !doc.discount.isZero()) {
        out.line(QStringLiteral("Discount @ ") + plainNumber(doc.discountPercent.value_or(Money())) + QStringLiteral(" %"));
        out.line(QStringLiteral("Discount:") + right(money(doc.discount.mul(doc.rate)), 23));
        out.line(QStringLiteral("Net Total:") + right(money(doc.netTotal.mul(doc.rate)), 22));
    }

    const QString vatLabel = s.isRevMax ? (zwl ? QStringLiteral("VAT-ZWL:") : QStringLiteral("VAT-USD:"))
                                        : QStringLiteral("VAT    :");
    out.line(vatLabel + rate00(doc.highestTaxRate) + QLatin1Char('%') + right(money(r.vatTotal), 19));
    out.dashLine(32);

    QString changeTender;
    if (s.printTenderedAmount) {
        if (kind == SaleKind::Cash && !doc.tenders.isEmpty()) {
            for (const TenderRow& t : doc.tenders) {
                // A name of 12 leaves 20 columns for the blanks and the amount; tenderLine() cuts
                // further when the amount needs more.
                out.line(tenderLine(cut(t.name.trimmed(), 12), money(t.amount), 32));
                if (t.change > Money()) changeTender = t.name;
            }
        } else if (kind == SaleKind::Cash) {
            out.line(tenderLine(doc.tenderName.trimmed(), money(doc.tendered), 32));
            changeTender = doc.tenderName;
        } else {
            out.line(QStringLiteral("Sale Charged to Account"));
        }
    }
    out.dashLine(32);

    const SlipChange change = slipChangeOf(doc.tenderRows(), due, kind == SaleKind::Cash);
    if (change.given) {
        out.line(QStringLiteral("Change:"));
        out.line(left(cut(changeTender, 8), 9) + right(money(change.amount), 23));
    } else if (change.paidShort) {
        out.line(QStringLiteral("Change :    ") + blanks(16) + QStringLiteral("0.00"));
    }

    if (kind != SaleKind::Cash) {
        const Money base = doc.sum + doc.balanceBefore() - doc.discount;
        out.line(QStringLiteral("Closing Bal: ") + right(money(round2Even(base.mul(doc.rate))), 19));
    }

    out.line();
    if (s.isRevMax) out.line(doc.revmaxText);

    deliveryBlock(out, doc, s, 32);

    if (kind != SaleKind::Cash) {
        out.line();
        // The lone CR inside the text ends a line when the slip is read back, so this call gives
        // two lines.
        out.line(QStringLiteral("I Accept the order to be charged into my\raccount (Stated Above)"));
        out.line();
        signatureLines(out, 32);
    }

    if (isCodOut(doc)) {
        out.line();
        out.line(QStringLiteral("I accept to have received the"));
        out.line(QStringLiteral("order."));
        out.line();
        out.line(QStringLiteral("Payment Method:") + QString(17, QLatin1Char('_')));
        out.line();
        signatureLines(out, 32);
    }

    if (s.isRevMax) {
        out.line(QStringLiteral("Revmax Serial:") + s.revMaxSerialNo);
        out.line();
    }

    if (s.printTillSlipMessage) {
        out.line();
        footMessage(out, s, 32);
    }

    out.blankLines(8);
    out.line(codes::PaperCut);
}

// The payment receipt's widths and words for one printer width.
struct ReceiptForm {
    int width;
    bool emphasis;  // emphasis codes in the title and the branch header
    QString accountTitle;
    QString laybyTitle;
    QString heading;
    // The amount fields are what the width leaves beside their captions: 12 characters for the
    // paid amount, 7 for the change, 13 for the closing balance. A new width needs all of them
    // worked out again.
    int paidField;
    int tenderNameField;
    int changeField;
    int balanceField;
    bool longBalance;
};

// Writes a payment receipt for either width; whatever differs between the two comes from the form.
// No items are read, so neither the invoice total nor the VAT total is touched.
void writeReceipt(SlipText& out, const TillDocument& doc, const SlipSettings& s, const ReceiptForm& f)
{
    const SaleKind kind = doc.kind();
    const QString on = f.emphasis ? codes::EmphasisOn : QString();
    const QString off = f.emphasis ? codes::EmphasisOff : QString();
    cardCopies(out, doc, s, {QStringLiteral("Online Account Payment Receipt"), QStringLiteral("Account Payment"), false});

    if (kind == SaleKind::Account) out.line(on + f.accountTitle);
    else if (kind == SaleKind::Layby) out.line(on + f.laybyTitle);
    out.line(off + dashes(f.width));

    if (!s.tillSlipMessageTop.isEmpty() && s.printTillSlipMessage) {
        out.line(centred(s.tillSlipMessageTop, f.width));
        out.line();
    }

    if (s.printBranchName) {
        out.line(on + centred(s.localBranchName, f.width));
        out.line(off + centred(s.branchStreet, f.width));
        out.line(centred(s.branchArea, f.width));
        out.line(centred(s.branchCity, f.width));
        out.line(centred(QStringLiteral("Tel : ") + s.branchPhone, f.width));
        out.dashLine(f.width);
    }

    if (kind != SaleKind::Cash) {
        if (kind == SaleKind::Account) out.line();
        out.line(QStringLiteral("Account No: ") + doc.accountNo);
        out.line(holderName(doc.holder));
        out.line(doc.holder.street);
        out.line(doc.holder.area);
        out.line(doc.holder.city);
        out.line();
    }

    out.line(slipDateMonthName(doc.printedAt.date()) + QStringLiteral(" Time: ") + slipTime(doc.printedAt.time()));
    out.line(QStringLiteral("Trans No: ") + QString::number(doc.transNo));
    out.line(QStringLiteral("Till Operator : ") + doc.userFullName);
    out.line(QStringLiteral("Till Number : ") + QString::number(doc.tillNo));

    out.line(f.heading);
    out.dashLine(f.width);

    // The change is worked out from the rated amount in whole cents. 12.50 paid at a rate of 2 is
    // 25.00, so 30.00 tendered gives 5.00 back.
    const Money paid = round2Even(doc.accAmountPaid.mul(doc.rate));
    out.line(QStringLiteral("Amount Paid:") + right(money(doc.accAmountPaid.mul(doc.rate)), f.paidField));
    out.dashLine(f.width);

    out.line(left(doc.tenderName, f.tenderNameField) + right(money(doc.tendered), 20));

    Money change = doc.tendered - paid;
    // A tendered amount below the paid one prints a change of 0.00, not a negative one.
    if (change.isNegative()) change = Money();
    out.line(QStringLiteral("Change:") + right(money(change), f.changeField));

    if (kind != SaleKind::Cash) {
        // The payment lowers the balance: 100.00 before and 30.00 paid leave 70.00, which is rated
        // and then rounded once.
        const Money balance = round2Even((doc.balanceBefore() - doc.accAmountPaid).mul(doc.rate));
        out.line(QStringLiteral("Closing Bal: ") + right(f.longBalance ? longMoney(balance) : money(balance), f.balanceField));
    }
    out.dashLine(f.width);

    if (s.printTillSlipMessage) footMessage(out, s, f.width);

    out.blankLines(8);
    out.line(codes::PaperCut);
}

// Runs a slip body on a fresh slip and result. An AppError ends the body early but not the call:
// the error goes into the result and the bytes are taken after the catch, so everything written up
// to that point is kept. Other exceptions pass through.
template <typename Body>
SlipResult run(Body body)
{
    SlipResult r;
    SlipText out;
    try {
        body(out, r);
    } catch (const AppError& e) {
        r.error = e;
    }
    r.bytes = out.bytes();
    return r;
}

}  // namespace

QString holderName(const AccountHolder& h)
{
    return h.title + QLatin1Char(' ') + h.firstName + QLatin1Char(' ') + h.surname;
}

// Amount of one item, rounded a single time, since rounding in steps could move the last cent. For
// 2 at 3.00 with rate 1, no discount and a pack size of 1 the units multiply to 6 x 10^24; over
// 10^22 that gives 600 cents, and times 100 makes the 60000 units of 6.00.
Money lineAmount(const SlipLine& line, Rate rate, Money discountPercent)
{
    // Checked before the division below; run() turns the throw into the result's error.
    if (line.packSize.isZero()) throw AppError::divisionByZero();
    // quantity x price x rate x (100 - percent), all exact, over pack size and
    // the scales, in one division: cents = Q*P*R*F / (K * 10^18).
    const __int128 fUnits = __int128(Money(100).units()) - discountPercent.units();
    const __int128 num = __int128(line.quantity.units()) * line.sellingPrice.units() * rate.units() * fUnits;
    const __int128 den = __int128(line.packSize.units()) * 1000000000000000000LL;
    return Money::fromUnits(detail::divRound(num, den, Rounding::HalfAwayFromZero) * 100);
}

// The card details in printing order, the same for the merchant's and the customer's copy. The
// number goes through MaskCardNumber() here, so both copies carry its masked form.
QStringList cardBlockLines(const CardDetails& c)
{
    return {QStringLiteral("ACCOUNT TYPE: ") + c.accountType,     QStringLiteral("TERMINAL ID: ") + c.terminalId,
            QStringLiteral("MERCHANT: ") + c.merchant,            QStringLiteral("CARD NUMBER: ") + MaskCardNumber(c.cardNumber),
            QStringLiteral("REF NO : ") + c.reference,            QStringLiteral("RETRIEVAL REF NO : ") + c.retrievalRef};
}

// The selling price with rate and discount applied, for display. Quantity and pack size play no
// part, and lineAmount() works from the selling price and not from this rounded figure. 10.00 at
// rate 1 less 10 percent gives 900 cents, shown as 9.00.
Money unitPriceShown(const SlipLine& line, Rate rate, Money discountPercent)
{
    const __int128 fUnits = __int128(Money(100).units()) - discountPercent.units();
    const __int128 priceNum = __int128(line.sellingPrice.units()) * rate.units() * fUnits;
    return Money::fromUnits(detail::divRound(priceNum, __int128(1000000000000000000LL), Rounding::HalfAwayFromZero) * 100);
}

SlipResult WriteSalesINV(const TillDocument& doc, const SlipSettings& settings)
{
    return run([&](SlipText& out, SlipResult& r) { writeSale40(out, doc, settings, r); });
}

SlipResult WriteSalesINV_32Cols(const TillDocument& doc, const SlipSettings& settings)
{
    return run([&](SlipText& out, SlipResult& r) { writeSale32(out, doc, settings, r); });
}

SlipResult WriteSalesReceipt(const TillDocument& doc, const SlipSettings& settings)
{
    // The form is filled by position, so the numbers follow the member order of ReceiptForm: 28,
    // 20, 33 and 27 are 40 less 12, 20, 7 and 13. The heading's 4, 30 and 6 characters fill the
    // line as well.
    const ReceiptForm form{40, true, QStringLiteral("       Account Payment Receipt"), QStringLiteral("        Layby Payment Receipt"),
                           QStringLiteral("Desc") + blanks(30) + QStringLiteral("Amount"), 28, 20, 33, 27, true};
    return run([&](SlipText& out, SlipResult&) { writeReceipt(out, doc, settings, form); });
}

SlipResult WriteSalesReceipt_32Cols(const TillDocument& doc, const SlipSettings& settings)
{
    // 20, 12, 25 and 19 are 32 less the same 12, 20, 7 and 13; emphasis and the long balance form
    // are off.
    const ReceiptForm form{32, false, QStringLiteral("     Account Payment Receipt"), QStringLiteral("      Layby Payment Receipt"),
                           QStringLiteral("Desc") + blanks(22) + QStringLiteral("Amount"), 20, 12, 25, 19, false};
    return run([&](SlipText& out, SlipResult&) { writeReceipt(out, doc, settings, form); });
}

}  // namespace qm::documents
