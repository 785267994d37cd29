/*
 * Draws the sales invoice, the card payment copies and the credit note as graphic pages on the
 * receipt printer, and prepares the logo strip and QR image for such pages. The two Print
 * functions open a Job, hand it one drawing function per document and close it with done(). An
 * invoice page is built top down by the sale functions, which share the Drawn page and a
 * GraphicResult: saleItems adds up the totals there and saleTotals prints them, so that order is
 * fixed. Document amounts are kept in the base currency and multiplied by the tender's rate when
 * drawn.
 */
#include "documents/graphicdocs.h"
#include "core/tenderuse.h"

#include "catalogue/lookups.h"
#include "core/apperror.h"
#include "core/session.h"
#include "core/workstation.h"
#include "documents/graphicjob.h"
#include "documents/graphicpage.h"
#include "documents/receiptprint.h"
#include "documents/sliptext.h"
#include "documents/slipwriters.h"

#include <QFileInfo>
#include <QPainter>

namespace qm::documents {

using namespace slip;
using graphic::Drawn;
using graphic::Job;
using graphic::kColumnHeads;
using graphic::kCourier;
using graphic::kTimes;

namespace {

// The canvas of the logo strip as the sales window holds it: 6015 x 495
// twips, that is 401 x 33 pixels at 96 dpi.
constexpr int kLogoWidthPx = 401;
constexpr int kLogoHeightPx = 33;

// The percentage text that came with the document wins; the number is formatted only when there is
// none.
QString discountText(const QString& shown, Money percent) { return shown.isEmpty() ? plainNumber(percent) : shown; }

// The two card payment copies, each a document of its own.
bool cardCopies(Job& job, const TillDocument& doc, const SlipSettings& s)
{
    // The caller must have checked that the document has a card block; reading an empty optional
    // here would be undefined.
    const CardDetails& c = *doc.card;
    for (int copy = 1; copy <= 2; ++copy) {
        const bool ok = job.document(QStringLiteral("Online Receipt"), [&](Drawn& d) {
            d.type(kTimes, 10, true);
            d.line(QStringLiteral("Online Receipt"));
            if (s.printBranchName) {
                d.size(12);
                d.line(s.localBranchName);
                d.size(10);
                d.line(cut(s.branchStreet + QLatin1Char(' ') + s.branchArea, 40));
                d.line(cut(s.branchCity, 20) + QStringLiteral(" Tel:") + s.branchPhone);
                d.line();
            }
            d.line(QStringLiteral("Trans No: ") + QString::number(doc.transNo));
            d.line(QStringLiteral("Till Operator : ") + doc.userFullName);
            d.line(QStringLiteral("Till Number : ") + QString::number(doc.tillNo));
            d.line(slipDateTime(doc.printedAt));
            d.line(dashes(32));
            for (const QString& l : cardBlockLines(c)) d.line(l);
            d.line();
            d.line(QStringLiteral("APPROVED AMOUNT: ") + c.approvedAmount);
            d.line();
            if (copy == 1) {
                d.line(QStringLiteral("PURCHASE"));
                d.line();
                d.line(QStringLiteral(".....MERCHANT COPY....."));
            } else {
                // Only the first copy carries the word PURCHASE; otherwise the two copies have the
                // same content.
                d.line(QStringLiteral(".....CUSTOMER COPY....."));
            }
            d.blankLines(5);
        });
        // A failed first copy also stops the second, and the caller then leaves out the invoice.
        if (!ok) return false;
    }
    return true;
}

// The organisation that trades under the branch's name, when there is one.
void organisationLines(Drawn& d, const SlipSettings& s)
{
    // Without an organisation name both lines are dropped, since "Trading As" makes sense only
    // beneath it.
    if (s.organisationName.isEmpty()) return;
    d.line(s.organisationName);
    d.line(QStringLiteral("Trading As ") + s.localBranchName);
}

// The branch's tax numbers and e-mail address; on a fiscal-device
// workstation the device's numbers for the document after them.
void taxAndDeviceLines(Drawn& d, const SlipSettings& s, const DeviceNumbers& device, const QString& deviceLabel)
{
    d.line(QStringLiteral("VAT REG NO: ") + s.vatRegNo);
    d.line(QStringLiteral("TIN NO: ") + s.tinNo);
    d.line(QStringLiteral("Email:") + s.branchEmail);
    if (!s.isRevMax) return;
    // The label comes from the caller because the layouts differ in the blank after the colon.
    d.line(deviceLabel + device.deviceId);
    d.line(QStringLiteral("FISCAL DAY COUNT: ") + device.fiscalDay);
    d.line(QStringLiteral("ZIMRA INVOICE NO: ") + device.invoiceNo);
    d.line(QStringLiteral("ZIMRA RECEIPT NO: ") + device.receiptNo);
}

// The organisation and the top message are printed whatever the branch switch says; address,
// telephone, tax numbers and device numbers depend on it.
void saleHeader(Drawn& d, const TillDocument& doc, const SlipSettings& s)
{
    d.type(kTimes, 8);
    organisationLines(d, s);
    // Trimmed first, so a message made of blanks does not leave an empty centred line.
    const QString top = s.tillSlipMessageTop.trimmed();
    if (s.printTillSlipMessage && !top.isEmpty()) {
        d.line(centred(top, graphic::kSlipWidth));
        d.line();
    }
    d.type(kTimes, 8, false);
    // With this switch off, the VAT and TIN numbers and the fiscal device's lines disappear
    // together with the address.
    if (s.printBranchName) {
        d.line(s.branchStreet);
        d.line(s.branchArea);
        if (s.compressedSlip) {
            d.line(s.branchCity + QStringLiteral(" Tel:") + s.branchPhone);
        } else {
            d.line(s.branchCity);
            d.line(QStringLiteral("Tel : ") + s.branchPhone);
        }
        taxAndDeviceLines(d, s, doc.device, s.compressedSlip ? QStringLiteral("DEVICE ID: ") : QStringLiteral("DEVICE ID:"));
    }
}

void cashCustomerLines(Drawn& d, const CashCustomer& c)
{
    d.line(QStringLiteral("Customer Name: ") + c.name);
    d.line(QStringLiteral("Customer VAT: ") + c.vatRegNo);
    d.line(QStringLiteral("Customer TIN NO: ") + c.tinNo);
    d.line(QStringLiteral("Address:") + c.address);
    d.line(QStringLiteral("customer Contact: ") + c.phone);
}

// Names the customer according to the kind of sale, then identifies the document itself. The
// corporate member is printed for any kind of sale that has one.
void saleCustomer(Drawn& d, const TillDocument& doc, const SlipSettings& s)
{
    d.type(kTimes, 8, false);
    switch (doc.kind()) {
    case SaleKind::Account:
        d.line(QStringLiteral("Account No: ") + doc.accountNo);
        // An account sale prints its number and then the same name and address lines as a layby;
        // only the account form adds a blank line after them.
        [[fallthrough]];
    case SaleKind::Layby:
        d.line(holderName(doc.holder));
        d.line(doc.holder.street);
        d.line(doc.holder.area);
        d.line(doc.holder.city);
        if (doc.kind() == SaleKind::Account) d.line();
        break;
    case SaleKind::Cash:
        // An unnamed cash customer prints nothing, even if other customer fields are filled.
        if (!doc.customer.name.isEmpty()) cashCustomerLines(d, doc.customer);
        break;
    }
    if (!doc.corporateMember.isEmpty()) {
        d.line(QStringLiteral("Corporate Information :"));
        d.line(cut(doc.corporateMember, 40));
    }
    d.line();

    if (s.printBranchName)
        d.line(slipDate(doc.printedAt.date()) + QStringLiteral(" Time: ") + slipTime(doc.printedAt.time()));
    const QString transNo = QString::number(doc.transNo);
    if (s.compressedSlip) {
        // The compressed slip puts number, till and operator on one line and therefore cuts the
        // operator's name to 15 characters; the full slip gives each a line of its own.
        d.line((s.isRevMax ? QStringLiteral("Trans No /(Invoice No): ") : QStringLiteral("Trans No: ")) + transNo +
               QStringLiteral("  Till:") + QString::number(doc.tillNo) + QLatin1Char(' ') + cut(doc.userFullName, 15));
    } else {
        d.line((s.isRevMax ? QStringLiteral("Trans No (Invoice No): ") : QStringLiteral("Trans No: ")) + transNo);
        d.line(QStringLiteral("Till Operator : ") + doc.userFullName);
        d.line(QStringLiteral("Till Number : ") + QString::number(doc.tillNo));
    }
    if (doc.scriptNo != 0) d.line(QStringLiteral("REF: Script No-") + QString::number(doc.scriptNo));
}

// The name field of an item line: a taxed item's name behind "*", each cut
// to its own number of characters.
QString nameField(const QString& name, bool taxed, int taxedChars, int plainChars, int width)
{
    // The star takes the place of one character. On a compressed slip a taxed name keeps 16
    // characters and a plain one 17, so both fill at most 17 of the field's 18; on a full slip
    // both reach at most 23.
    return left(taxed ? QStringLiteral("*") + cut(name, taxedChars) : cut(name, plainChars), width);
}

// Prints one line per item on a compressed slip, without code or unit price, and two lines on a
// full one. While doing so it adds the amounts and their VAT to the result, so it must run once
// per result: a second run would double the totals.
void saleItems(Drawn& d, const TillDocument& doc, const SlipSettings& s, GraphicResult& r)
{
    d.rule();
    d.size(8);
    d.line(kColumnHeads);
    d.rule();
    // The discount is worked into the item amounts only when the tender-discount setting is on. In
    // that case saleTotals leaves out its separate discount lines, so the customer does not see
    // the same discount twice.
    const Money pct = s.tenderDiscount && doc.discountPercent ? *doc.discountPercent : Money();
    d.size(7);
    for (const SlipLine& l : doc.lines) {
        // Already at the tender's rate, which is why saleTotals prints the resulting totals
        // without multiplying them again.
        const Money amount = lineAmount(l, doc.rate, pct);
        const bool taxed = l.taxRate > Money();
        if (s.compressedSlip) {
            d.line(nameField(l.name, taxed, 16, 17, 18) + right(l.quantityText.trimmed(), 5) + right(plain2(amount), 17) +
                   QStringLiteral("  ") + l.taxStatus);
        } else {
            // The unit price is given the same rate and percentage as the amount below it, so that
            // the two agree.
            d.line(left(l.productCode, 7) + right(l.quantityText.trimmed(), 5) + QStringLiteral(" @") +
                   right(plain2(unitPriceShown(l, doc.rate, pct)), 20));
            d.line(nameField(l.name, taxed, 22, 23, 23) + right(plain2(amount), 20) + QStringLiteral("  ") + l.taxStatus);
        }
        r.invoiceTotal += amount;
        r.vatTotal += GetVatPortion(amount, l.taxRate);
    }
    d.ruleBack8();
}

// Expects the result that saleItems has filled. Invoice total and VAT come from there, while
// discount, net total and closing balance are taken from the document and converted here.
void saleTotals(Drawn& d, const TillDocument& doc, const SlipSettings& s, const GraphicResult& r)
{
    const SaleKind kind = doc.kind();
    const Money due = doc.sum - doc.discount;
    if (doc.lines.isEmpty() && kind != SaleKind::Cash && !doc.tendered.isZero()) {
        d.line(kind == SaleKind::Account ? QStringLiteral("Account Payment Details") : QStringLiteral("Layby Payment Details"));
        d.line(QStringLiteral("======================="));
        d.line(QStringLiteral("Cash Receipt") + right(money(due <= doc.tendered ? doc.change : doc.tendered), 28));
        d.ruleBack8();
    }

    d.bold(true);
    // The invoice total includes VAT: 115.00 with 15.00 VAT prints 100.00 here.
    d.line(QStringLiteral("SUB TOTAL EXCL") + right(money(r.invoiceTotal - r.vatTotal), 26));
    // On a fiscal-device workstation the currency in the label follows the forex flag. The
    // fiscal-printer label further down goes by the rate instead: above 1 it reads ZWL, otherwise
    // USD.
    const QString vatLabel = s.isRevMax ? (doc.forexTender ? QStringLiteral("TOTAL VAT-USD:") : QStringLiteral("TOTAL VAT-ZWL:"))
                                        : QStringLiteral("TAX TOTAL ");
    d.line(vatLabel + rate00(doc.highestTaxRate) + QLatin1Char('%') + right(money(r.vatTotal), 21));
    if (s.isRevMax)
        d.line((doc.forexTender ? QStringLiteral("TOTAL-USD Incl") : QStringLiteral("TOTAL-ZWL Incl")) + right(money(r.invoiceTotal), 26));
    else if (s.isFiscalPrinter)
        d.line((doc.rate > Rate(1) ? QStringLiteral("Invoice Total ZWL") : QStringLiteral("Invoice Total USD")) + right(money(r.invoiceTotal), 23));
    else
        d.line(QStringLiteral("Invoice Total:") + right(money(r.invoiceTotal), 26));

    // With tender discounts on, the lines above have already been given the percentage, so nothing
    // is shown here.
    if (!doc.discount.isZero() && !s.tenderDiscount) {
        d.line(QStringLiteral("Discount @ ") + discountText(doc.discountPercentText, doc.discountPercent.value_or(Money())) +
               QStringLiteral(" %"));
        // Converted from the base currency: a discount of 5.00 at rate 2 prints as 10.00.
        d.line(QStringLiteral("Discount:") + right(money(doc.discount.mul(doc.rate)), 31));
        d.line(QStringLiteral("Net Total:") + right(money(doc.netTotal.mul(doc.rate)), 30));
    }
    d.line();
    d.ruleBack8();

    // Filled only while the tender lines are printed. When those are switched off, the change line
    // below shows its amount without a tender name.
    QString changeTender;
    if (s.printTenderedAmount) {
        // Name and amount take 20 characters each, which makes a line of 40.
        const auto tenderLine = [](const QString& name, Money amount) { return left(cut(name.trimmed(), 20), 20) + right(money(amount), 20); };
        if (kind == SaleKind::Cash && !doc.tenders.isEmpty()) {
            for (const TenderRow& t : doc.tenders) {
                d.line(tenderLine(t.name, t.amount));
                // In a split sale the change is put down to a tender that gave some; if several
                // did, the last one is named.
                if (t.change > Money()) changeTender = t.name;
            }
        } else if (kind == SaleKind::Cash) {
            d.line(tenderLine(doc.tenderName, doc.tendered));
            changeTender = doc.tenderName;
        } else {
            d.line(kind == SaleKind::Account ? QStringLiteral("Sale Charged to Account") : QStringLiteral("Layby Sale Charged"));
        }
        d.ruleBack8();
    }

    // Both the amount due and the rows go in, since the slip distinguishes change given from a
    // sale paid short, and prints neither line when neither applies.
    const SlipChange change = slipChangeOf(doc.tenderRows(), due, kind == SaleKind::Cash);
    if (change.given) {
        d.line(QStringLiteral("Change:"));
        d.line(left(cut(changeTender, 14), 15) + right(money(change.amount), 25));
    } else if (change.paidShort) {
        d.line(QStringLiteral("Change :") + blanks(28) + QStringLiteral("0.00"));
    }

    if (kind != SaleKind::Cash) {
        d.ruleBack8();
        // With 100.00 owed before, a sale of 50.00 and a discount of 5.00, the new balance is
        // 145.00; at rate 2 the slip shows 290.00. The balance is converted first and rounded
        // once, at the end.
        const Money base = doc.sum + doc.balanceBefore() - doc.discount;
        d.line(QStringLiteral("Closing Bal: ") + right(longMoney(round2Even(base.mul(doc.rate))), 27));
    }
    d.line();
}

// Prints the parts below the totals in a fixed order: fiscal notes and QR code, delivery address,
// signature lines, foot message. Each of the first three appears only if the sale calls for it.
void saleFoot(Drawn& d, const TillDocument& doc, const SlipSettings& s)
{
    const SaleKind kind = doc.kind();
    if (s.isRevMax) {
        d.line(QStringLiteral("NOTE: Prices are VAT inclusive"));
        d.line(QStringLiteral("VAT CATEGORY IS DENOTED BY (VT, EX, NV)"));
        d.ruleBack8();
        d.qrCode(doc.revmaxText);
        d.line(QStringLiteral("Revmax Serial No:") + s.revMaxSerialNo);
        d.line();
    }

    const bool codOut = isCodOutTender(doc.tenderName);
    // The address is printed for a cash-on-delivery tender even when the branch does not ask for
    // addresses, but only if at least a surname or a street is known.
    if ((s.getDeliveryAddress || codOut) && !(doc.delivery.surname.isEmpty() && doc.delivery.street.isEmpty())) {
        d.ruleBack8();
        d.line(QStringLiteral("Deliver to:"));
        d.line(doc.delivery.surname);
        d.line(doc.delivery.street);
        d.line(doc.delivery.area);
        d.line(doc.delivery.city);
        d.ruleBack8();
        d.line();
    }

    const QString natId = QStringLiteral("Nat ID NO:______________________________");
    const QString signature = QStringLiteral("Signature:______________________________");
    // Account and layby sales are signed for. The empty texts in the list are blank lines that
    // leave room to write.
    if (kind != SaleKind::Cash) {
        for (const QString& text : {QString(), QStringLiteral("I Accept the order to be charged"), QString(), natId, QString(), signature, QString()})
            d.line(text);
    }
    // Independent of the block above: a charged sale with such a tender prints both sets of
    // signature lines.
    if (codOut) {
        for (const QString& text : {QString(), QStringLiteral("I accept to have received the order."), QString(),
                                    QStringLiteral("Payment Method:_________________________"), QString(), natId, QString(), signature, QString()})
            d.line(text);
    }

    // The foot message keeps its own size whatever the amplifier.
    d.page().setFontName(kTimes);
    d.page().setFontSize(8);
    d.bold(true);
    if (s.printTillSlipMessage) d.footMessage(s.tillSlipMessage);

    // The compressed slip saves these seven lines of paper.
    if (!s.compressedSlip) d.blankLines(7);
    d.line();
}

// Puts the invoice together from its parts. The items have to be drawn before the totals, because
// saleTotals reads what saleItems has added to the result.
void invoicePage(Drawn& d, const TillDocument& doc, const SlipSettings& s, GraphicResult& r)
{
    d.type(kTimes, 8, true);
    d.logo(s.localBranchName, 8);
    d.bold(false);
    saleHeader(d, doc, s);
    d.rule();
    d.type(kTimes, 12);
    d.line(QStringLiteral("Fiscal Tax Invoice"));
    const SaleKind kind = doc.kind();
    d.line(kind == SaleKind::Account ? QStringLiteral("Account Sale")
           : kind == SaleKind::Layby ? QStringLiteral("LayBy Sale")
                                     : QStringLiteral("Cash Sale"));
    d.rule();
    saleCustomer(d, doc, s);
    saleItems(d, doc, s, r);
    saleTotals(d, doc, s, r);
    saleFoot(d, doc, s);
}

// The shortest decimal text of a quantity, without a leading zero below 1.
QString shortQuantity(Quantity q)
{
    // Goes through Money only to reach its plain text form. Then 0.5 becomes ".5" and -0.25
    // becomes "-.25", while 1.5 stays as it is.
    QString t = plainNumber(Money::fromVariant(q.toVariant()));
    if (t.startsWith(QLatin1String("0."))) t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0."))) t.remove(1, 1);
    return t;
}

// Draws a return in one pass, from the logo to the foot message. Values are added up as positive
// amounts and turned negative only when printed as line values and totals; the result hands the
// positive totals back to the caller.
void creditNotePage(Drawn& d, const CreditNote& n, const SlipSettings& s, GraphicResult& r)
{
    d.logo(s.localBranchName, 18);

    d.type(kTimes, 8, true);
    organisationLines(d, s);
    d.bold(false);
    d.line(s.branchStreet);
    d.line(s.branchCity);
    d.line(QStringLiteral("Tel : ") + s.branchPhone);
    taxAndDeviceLines(d, s, n.device, QStringLiteral("DEVICE ID: "));
    // Ties the return to the sale it reverses; printed only on a fiscal-device workstation.
    if (s.isRevMax) d.line(QStringLiteral("ORIGINAL INVOICE NO: ") + n.originalInvoiceNo);
    d.rule(false);

    d.type(kTimes, 8, false);
    // Shared by account and layby returns, which differ only in the first line; a cash return
    // prints customer lines only for a named customer.
    const auto holder = [&](const QString& first) {
        d.line();
        d.line(first);
        d.line(holderName(n.holder));
        d.line(n.holder.street);
        d.line(n.holder.area);
        d.line(n.holder.city);
        d.line();
    };
    switch (n.kind()) {
    case SaleKind::Account: holder(QStringLiteral("Account No: ") + n.accountNo); break;
    case SaleKind::Layby: holder(QStringLiteral("Layby Account: ") + n.laybyAccountId); break;
    case SaleKind::Cash:
        if (!n.customer.name.isEmpty()) cashCustomerLines(d, n.customer);
        break;
    }
    d.line();
    d.line(QStringLiteral("Date:") + slipDate(n.printedAt.date()) + QStringLiteral("Time: ") + slipTime(n.printedAt.time()));
    d.line(QStringLiteral("Till Operator : ") + n.userFullName);
    d.line(QStringLiteral("Till Number : ") + QString::number(n.tillNo));
    d.line(QStringLiteral("Trans No: ") + QString::number(n.transNo));
    d.rule(true);

    d.type(kTimes, 12, true);
    d.line(n.kind() == SaleKind::Account ? QStringLiteral("    Account Sale Return / Credit Note")
           : n.kind() == SaleKind::Layby ? QStringLiteral("           Layby Sale Return")
                                         : QStringLiteral("       Sales Return / Credit Note"));
    d.rule(true);
    d.size(8);
    d.line(kColumnHeads);
    d.rule(true);

    // The returned lines: T sums the rounded line values, V their VAT.
    d.size(7);
    Money total, vat;
    for (const CreditNoteLine& l : n.lines) {
        // Checked before the branch below, so a pack size of zero is an error even for a line that
        // brings its own refund amount.
        if (l.packSize.isZero()) throw AppError::divisionByZero();
        const Money price = round2Even(l.unitPrice.mul(n.rate));
        // A recorded refund is taken as the line's value. Otherwise the price is that of a whole
        // pack: 2.50 at rate 2 is 5.00, and 3 units from a pack of 10 come to 5.00 x 3 / 10 =
        // 1.50.
        const Money value = l.refund ? round2Even(l.refund->mul(n.rate)) : price.mul(l.quantity).div(l.packSize);
        const Money rounded = round2Even(value);
        // The rounded values are added up, so the total does not pick up fractions of a cent from
        // single lines.
        total += rounded;
        if (l.taxRate > Money()) vat += GetVatPortion(rounded, l.taxRate);
        d.line(left(l.productCode, 7) + right(shortQuantity(l.quantity), 5) + QStringLiteral(" @") + right(plain2(price), 19));
        d.line(left(cut(l.description, 23), 23) + right(plain2(-value), 20) + QStringLiteral("  ") + l.taxStatus);
    }
    // Assigned rather than added, unlike on the invoice page, so the result holds the totals of
    // this note alone.
    r.invoiceTotal = total;
    r.vatTotal = vat;
    d.rule(true);

    d.size(8);
    // A return of 115.00 with 15.00 VAT prints -100.00 here, and -15.00 and -115.00 on the next
    // two lines.
    d.line(QStringLiteral("SUB TOTAL EXCL:") + right(money(-(total - vat)), 25));
    const QString vatLabel = s.isRevMax ? (n.forexTender ? QStringLiteral("TOTAL VAT-USD:") : QStringLiteral("TOTAL VAT-ZWL:"))
                                        : QStringLiteral("Tax Total     ");
    d.line(vatLabel + rate00(n.highestTaxRate) + QLatin1Char('%') + right(money(-vat), 21));
    d.line(QStringLiteral("TOTAL INCL:") + right(money(-total), 29));
    // The return prices already carry the sale's discount: it is shown, not
    // taken off a second time.
    if (!n.discountPercent.isZero()) {
        d.line(QStringLiteral("Discount @ ") + discountText(n.discountPercentText, n.discountPercent) + QStringLiteral(" %"));
        d.line(QStringLiteral("Discount:") + right(money(n.discountInPrices.mul(n.rate)), 31));
        d.line(QStringLiteral("Net Total:") + right(money(total), 30));
    }
    d.ruleBack8();

    if (n.kind() == SaleKind::Cash) {
        // Printed as recorded, without the rate; the lines after it split the refund into its
        // parts. Account and layby returns skip this block.
        d.line(QStringLiteral("REFUND :") + right(money(n.refundRecorded), 32));
        for (const QString& l : refundParts(n.offDelivery, n.pointsBack, n.paidBack, 40)) d.line(l);
        d.ruleBack8();
        d.line();
    }

    if (s.isRevMax) {
        d.type(kCourier, 8, true);
        d.line(QStringLiteral("NOTE: Prices are VAT inclusive"));
        d.line(QStringLiteral("VAT CATEGORY IS DENOTED BY (VT, EX, NV)"));
        d.line(QStringLiteral("REASON:") + n.reason);
        d.ruleBack8();
        d.qrCode(n.fiscalReference);
        d.line(QStringLiteral("Revmax Serial No:") + s.revMaxSerialNo);
    }

    d.type(kCourier, 8, true);
    if (s.printTillSlipMessage) d.footMessage(s.tillSlipMessage);
    d.bold(false);
    d.blankLines(3);
}

}  // namespace

GraphicPrint graphicPrintSettings()
{
    const SessionPrinters& printers = session().printers;
    GraphicPrint p;
    p.printerName = printers.pos;
    // Never below 1, so a setting of 0 or less cannot shrink the text to nothing.
    p.amplifier = qMax(1, printers.fontSizeAmplifier);
    p.forcedPaperCut = printers.forcedPaperCut;
    return p;
}

// Looked for in the workstation's own folder, so each workstation may have its own logo.
QString branchLogoPath() { return Workstation::path(QStringLiteral("BranchLogo.bmp")); }
QString companionQrImagePath() { return Workstation::path(QStringLiteral("Online/QelRevMax/QRCode/QelRevmaxResponseQRCode.jpeg")); }

// Returns an image of fixed size holding either the branch's logo or, failing that, its name in
// bold. The point size matters only for the name.
QImage logoStrip(const QString& branchName, double namePoints)
{
    QImage canvas(kLogoWidthPx, kLogoHeightPx, QImage::Format_RGB32);
    // 96 dots per inch divided by 0.0254 metres is about 3780. It must be set before the painter
    // starts, because the point size of the name is turned into pixels with it: 8 points become
    // about 10.7 pixels.
    constexpr int dotsPerMetre = 3780;  // 96 dpi
    canvas.setDotsPerMeterX(dotsPerMetre);
    canvas.setDotsPerMeterY(dotsPerMetre);
    // A new QImage holds undefined pixels, and the logo or name need not cover the whole strip.
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    // A file that exists but cannot be read as an image also gives a null image, and the branch
    // name is drawn instead.
    const QImage logo = QFileInfo::exists(branchLogoPath()) ? QImage(branchLogoPath()) : QImage();
    if (!logo.isNull()) {
        p.drawImage(QPointF(0, 0), logo);  // at its own size; what does not fit is cut off
    } else {
        QFont font(kTimes);
        // Qt accepts only point sizes above zero.
        font.setPointSizeF(namePoints > 0 ? namePoints : 1);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::black);
        // drawText places the baseline, so moving down by the ascent puts the top of the letters
        // at the edge of the strip. The metrics are taken for this canvas to match its resolution.
        p.drawText(QPointF(0, QFontMetricsF(font, &canvas).ascent()), branchName);
    }
    return canvas;
}

// Prefers a code made from the document's own fiscal reference. The image file at
// companionQrImagePath is used when the reference is blank or no code could be made from it, and
// if that cannot be loaded either, the call throws.
QImage documentQrCode(const QString& fiscalReference)
{
    if (!fiscalReference.trimmed().isEmpty()) {
        const QImage qr = qrCodeImage(fiscalReference.trimmed());
        if (!qr.isNull()) return qr;
    }
    const QImage companion(companionQrImagePath());
    if (companion.isNull()) throw AppError::fileNotFound();
    return companion;
}

// Prints the card copies, if the sale has a card block, and then the invoice within the same job.
// The returned totals are those that the invoice page added up while it was drawn.
GraphicResult PrintGraphicSalesINV(const TillDocument& doc, const SlipSettings& settings, const GraphicPrint& print)
{
    GraphicResult r;
    Job job(print);
    // If a card copy fails, the invoice is not started and the result goes back without the job's
    // count.
    if (doc.card && !cardCopies(job, doc, settings)) return r;
    job.document(QStringLiteral("Fiscal Tax Invoice"), [&](Drawn& d) { invoicePage(d, doc, settings, r); });
    // Asked for last, once the documents have been handed to the job.
    r.documents = job.done();
    return r;
}

// Works like the invoice but with a single document: a return has no card copies.
GraphicResult PrintGraphicRefund(const CreditNote& note, const SlipSettings& settings, const GraphicPrint& print)
{
    GraphicResult r;
    Job job(print);
    job.document(QStringLiteral("Sales Return"), [&](Drawn& d) { creditNotePage(d, note, settings, r); });
    r.documents = job.done();
    return r;
}

}  // namespace qm::documents
