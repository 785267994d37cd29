/*
 * Draws a stored document as plain text lines in four forms: a preview page and a reprint slip,
 * each in 40 and 32 columns. Each entry point hands draw a table of widths and a body function,
 * and the body writes through one Drawing into one ReprintResult. Order matters within a body:
 * items builds the sums that totals prints, and tenders returns the block that the change and
 * exchange-rate lines need. Nothing here reads the database, so the same document, settings,
 * options and rate give the same lines.
 */
#include "documents/reprintslips.h"

#include "catalogue/lookups.h"
#include "documents/carddetails.h"
#include "documents/sliptext.h"
#include "documents/slipwriters.h"
#include "documents/transactiontotals.h"

namespace qm::documents {

using namespace slip;

namespace {

const QString kCopyBanner = QStringLiteral("********COPY********");

// The widths and words of one of the four drawings.
struct ReprintForm {
    // Widths count characters, and paired fields must fill the line. The name field plus 17 for
    // the amount gives 40 or 32, and so do tenderField with tenderAmount and changeField with
    // changeAmount. The tables below are filled by position, so a new member must go in at the
    // same place in all three.
    int width;
    int bannerIndent;
    int codePrice;    // width of the price on the code line
    int nameWidth;    // the name on the name line (full layout)
    QString scriptOpen;  // " [" or " Rx#["
    int tenderName;   // cut of a tender name on its line
    int tenderField;  // its field
    int tenderAmount; // the amount's field
    int changeName, changeField, changeAmount;
};

// The 40-column page and slip share every width; the 32-column slip's
// change line is narrower than the page's.
const ReprintForm kForm40{40, 10, 16, 23, QStringLiteral(" ["), 15, 16, 24, 15, 16, 24};
const ReprintForm kPage32{32, 6, 18, 15, QStringLiteral(" Rx#["), 12, 13, 19, 13, 14, 18};
const ReprintForm kSlip32{32, 6, 18, 15, QStringLiteral(" Rx#["), 12, 13, 19, 12, 13, 19};

// A stored exchange rate as an amount to cents, halves away from zero.
Money rateCents(Rate r)
{
    // The rate units in one cent. A rate of 1.235 is 123.5 steps, which rounds to 124 cents and is
    // then scaled back to 1.24 in Money units.
    constexpr int64_t step = Rate::factor / 100;
    return Money::fromUnits(detail::divRound(r.units(), step, Rounding::HalfAwayFromZero) * (Money::factor / 100));
}

// The tender block in a form's widths: a line per row that tendered an
// amount (and its rate line), the change of the last row that gave some and
// its line.
ReprintTenderBlock tenderBlock(const ReprintDocument& d, const ReprintForm& f)
{
    ReprintTenderBlock b;
    QString changeTender;
    for (const ReprintTender& t : d.tenders) {
        // A row with nothing tendered gets neither a tender nor a rate line, so the two lists stay
        // in step. Its change is still looked at below.
        if (t.amountTendered > Money()) {
            const QString g = cut(t.tenderName, f.tenderName);
            b.tenders << left(g, f.tenderField) + rightCut(money(t.amountTendered), f.tenderAmount);
            b.rates << left(g, f.tenderField) + rightCut(money(rateCents(t.tenderExchange)), f.tenderAmount);
        }
        if (t.changeAmount > Money()) {
            // Overwritten, not added up: rows giving change of 5.00 and then 2.00 leave 2.00 under
            // the second row's name.
            b.change = t.changeAmount;
            changeTender = t.tenderName;
        }
    }
    if (b.change > Money()) b.changeLine = left(cut(changeTender, f.changeName), f.changeField) + rightCut(money(b.change), f.changeAmount);
    return b;
}

// The writing tools shared by the four bodies. It keeps references to the caller's document,
// settings, options, form and result, so it must not outlive the draw call that creates it.
class Drawing {
public:
    Drawing(const ReprintDocument& doc, const SlipSettings& s, const ReprintOptions& o, Rate rate, const ReprintForm& f,
            ReprintResult& r)
        : d(doc), s(s), o(o), rate(rate), f(f), r(r)
    {
    }

    void line(const QString& t = QString()) { r.lines << t; }
    void dashes() { line(slip::dashes(f.width)); }
    void banner() { line(blanks(f.bannerIndent) + kCopyBanner); }
    QString even(const QString& t) const { return centredEven(t, f.width); }
    QString low(const QString& t) const { return centred(t, f.width); }

    // The blanks a centred-low text gets.
    int lowIndent(const QString& t) const { return t.size() > f.width ? 0 : (f.width - int(t.size())) / 2; }

    // The blank line belongs to the message: when the text is empty or messages are switched off,
    // neither is written.
    void topMessage()
    {
        if (s.tillSlipMessageTop.isEmpty() || !s.printTillSlipMessage) return;
        line(low(s.tillSlipMessageTop));
        line();
    }

    // With accountNo the debtor's account number is shown, otherwise the internal account id. An
    // account whose debtor row is gone leaves just the blank line. The corporate text does not
    // depend on an account and is cut to corporateCut characters.
    void debtorBlock(bool accountNo, int corporateCut)
    {
        if (d.accountId != 0) {
            line();
            if (d.debtor) {
                line(QStringLiteral("Account No: ") + (accountNo ? d.debtor->accountNo : QString::number(d.debtor->accountId)));
                line(d.debtor->title + QLatin1Char(' ') + d.debtor->surname);
                line(d.debtor->street);
                line(d.debtor->area);
                line(d.debtor->city);
            }
        }
        if (!d.corporateMember.isEmpty()) {
            line(QStringLiteral("Corporate Information :"));
            line(cut(d.corporateMember, corporateCut));
        }
    }

    QString dateTime(const QString& between) const { return slipDate(d.date) + between + slipTime12(d.time); }

    // The item lines of every row and the running sums. full: the code line
    // and the name line; otherwise one line of name, quantity and amount.
    void items(bool full)
    {
        for (const ReprintLine& l : d.lines) {
            const QString qty = plainNumber(l.quantity).trimmed();
            // The same expression that addToReprintSums adds to the total. Rating each line before
            // adding keeps the printed amounts in agreement with the total; rating the finished
            // sum could differ by rounding.
            const Money amount = rated2(l.lineTotal + l.accPayment, rate);
            if (full)
                line(left(QString::number(l.productCode), 7) + rightCut(qty, 5) + QStringLiteral(" @") +
                     rightCut(plain2(rated2(l.sellingPrice, rate)), f.codePrice));
            // A line whose product is gone is counted and loses its name line. In the full layout
            // its code line is already written, in the short one nothing shows, but its amount
            // still enters the sums.
            if (!l.productName) {
                ++r.missingProducts;
            } else {
                const QString name = reprintLineName(l, f.scriptOpen);
                // The full name line takes nameWidth + 17 columns, so 40 or 32. The short line is
                // fixed at 18 + 5 + 17 = 40, so only the 40-column drawings may ask for it.
                if (full) line(left(name, f.nameWidth) + rightCut(plain2(amount), 17));
                else line(left(name, 18) + rightCut(qty, 5) + rightCut(plain2(amount), 17));
            }
            // This throws on a zero pack size after the line's text is written, so a drawing that
            // stops here still shows the lines up to that point.
            addToReprintSums(r.sums, l, rate);
        }
        // Has to follow the loop: the stored percent is applied to the finished total and replaces
        // the discounts added up line by line.
        storedDiscount(r.sums, d);
    }

    // The VAT label is 7 characters long, so its amount gets the rest of the width.
    void totals() { appendReprintTotals(r.lines, r.sums, f.width, QStringLiteral("VAT   :"), f.width - 7); }

    // The tender lines; the block's rate lines go to the exchange-rate block.
    ReprintTenderBlock tenders()
    {
        ReprintTenderBlock b = tenderBlock(d, f);
        for (const QString& t : b.tenders) line(t);
        return b;
    }

    void changeLines(const ReprintTenderBlock& b)
    {
        if (!(b.change > Money())) return;
        dashes();
        line(QStringLiteral("Change: "));
        line(b.changeLine);
    }

    // The heading is written even for an empty list, so callers decide beforehand whether the
    // block belongs on the paper.
    void exchangeBlock(const QStringList& rates)
    {
        line();
        line(QStringLiteral("Exchange Rates:"));
        for (const QString& x : rates) line(x);
        line();
    }

    void footer()
    {
        // Commas in the message act as line breaks, and each piece is centred by itself.
        for (const QString& piece : commaPieces(s.tillSlipMessage)) line(low(piece));
    }

    // The card copies of every electronic payment: merchant, then customer.
    void cardCopies()
    {
        for (const ReprintTender& t : d.tenders) {
            // A filled eftTransNo is what marks a row as an electronic payment; other tenders get
            // no card copies.
            if (t.eftTransNo.isEmpty()) continue;
            for (int copy = 1; copy <= 2; ++copy) {
                r.lines << reprintCardCopy(d, t, copy, s, o, f.width);
                // The cut code follows each copy, so merchant and customer copies come off
                // separately, ahead of the slip. The 32-column form gets no cut code.
                if (f.width == 40) line(codes::PaperCut);
            }
        }
    }

    const ReprintDocument& d;
    const SlipSettings& s;
    const ReprintOptions& o;
    // Applied to item amounts, VAT and discounts. Tendered amounts and change are printed as
    // stored, without this rate.
    Rate rate;
    const ReprintForm& f;
    ReprintResult& r;
};

// What the two preview pages share from the transaction number on.
void pageTail(Drawing& w, int operatorCut, bool full)
{
    // The widths come from the form inside the Drawing; only the operator cut and the item layout
    // are passed in, because the two pages differ there.
    const ReprintDocument& d = w.d;
    const SlipSettings& s = w.s;
    w.line(QStringLiteral("Trans No : ") + QString::number(d.transNo));
    w.line(QStringLiteral("Operator : ") + cut(d.operatorName, operatorCut));
    if (d.authorizedBy != 0) w.line(QStringLiteral("Authorized By : ") + d.authoriserName);
    w.line(w.dateTime(QStringLiteral(" ")));
    w.dashes();
    w.items(full);
    w.dashes();
    w.totals();
    w.dashes();
    w.line(QStringLiteral("Tenders :"));
    const ReprintTenderBlock b = w.tenders();
    w.changeLines(b);
    w.dashes();
    // The rates are listed only when the amounts are not already converted by the tender's rate.
    // The block comes from the tenders call above, so that call has to stay first.
    if (!w.o.applyTenderExchangeRates) w.exchangeBlock(b.rates);
    w.line();
    w.line();
    if (!s.tillSlipMessage.isEmpty() && s.printTillSlipMessage) w.footer();
}

// The only drawing that shows the debtor's account number instead of the account id, and the only
// one with the TIN and e-mail lines. The compressed setting changes both the branch heading and
// the item lines.
void page40(Drawing& w)
{
    const ReprintDocument& d = w.d;
    const SlipSettings& s = w.s;
    w.banner();
    w.line(w.even(reprintTitle(d).trimmed()));
    w.topMessage();
    if (s.compressedSlip) {
        w.line(s.localBranchName);
        w.line(cut(s.branchStreet + QLatin1Char(' ') + s.branchArea, 40));
        w.line(cut(s.branchCity, 20) + QStringLiteral(" Tel:") + s.branchPhone);
    } else {
        for (const QString& t : {s.localBranchName, s.branchStreet, s.branchArea, s.branchCity, QStringLiteral("Tel : ") + s.branchPhone})
            w.line(w.even(t));
    }
    w.line(QStringLiteral("VAT REG NO: ") + s.vatRegNo);
    w.line(QStringLiteral("TIN NO: ") + s.tinNo);
    w.line(QStringLiteral("Email: ") + s.branchEmail);
    w.debtorBlock(true, 40);
    w.line();
    pageTail(w, 28, !s.compressedSlip);
}

// The compressed setting has no effect here: the heading is centred and the items take the full
// two-line layout, since the short item line needs 40 columns.
void page32(Drawing& w)
{
    const ReprintDocument& d = w.d;
    const SlipSettings& s = w.s;
    w.banner();
    w.line(w.even(reprintTitle(d).trimmed()));
    w.topMessage();
    for (const QString& t : {s.localBranchName, s.branchStreet, s.branchArea, s.branchCity, QStringLiteral("Tel : ") + s.branchPhone})
        w.line(w.even(t));
    w.debtorBlock(false, 32);
    w.line();
    pageTail(w, 20, true);
}

// What the two reprint slips share from the item lines on.
void slipTail(Drawing& w, bool full)
{
    const SlipSettings& s = w.s;
    w.dashes();
    w.banner();
    w.dashes();
    w.items(full);
    w.dashes();
    w.totals();
    w.dashes();
    // Stays empty when tendered amounts are not printed. The exchange block below tests the same
    // setting, so its heading never appears over this empty block.
    ReprintTenderBlock b;
    if (s.printTenderedAmount) {
        b = w.tenders();
        w.changeLines(b);
    }
    w.dashes();
    if (s.printTenderedAmount && !w.o.applyTenderExchangeRates) w.exchangeBlock(b.rates);
    // Unlike the pages, the slips test only the setting here, so the two blank lines are written
    // even when the message is empty.
    if (s.printTillSlipMessage) {
        w.line();
        w.line();
        w.footer();
    }
}

void slip40(Drawing& w)
{
    const ReprintDocument& d = w.d;
    const SlipSettings& s = w.s;
    const bool compressed = s.compressedSlip;
    // The card copies go first so that each can be cut off before the reprint slip itself begins.
    w.cardCopies();
    w.line();
    w.banner();
    w.line(w.even(reprintTitle(d)));
    // The control code is put in front of a full 40 dashes and is not counted in the width.
    w.line(codes::EmphasisOff + slip::dashes(40));
    int topIndent = 0;
    if (!s.tillSlipMessageTop.isEmpty() && s.printTillSlipMessage) {
        // Kept for the compressed VAT line, which starts at the same column as the top message. A
        // 30-character message gives (40 - 30) / 2 = 5 blanks; without a message the VAT line
        // starts at the left edge.
        topIndent = w.lowIndent(s.tillSlipMessageTop);
        w.topMessage();
    }
    if (s.printBranchName) {
        if (compressed) {
            w.line(codes::EmphasisOn + s.localBranchName);
            w.line(codes::EmphasisOff + cut(s.branchStreet + QLatin1Char(' ') + s.branchArea, 40));
            w.line(cut(s.branchCity, 20) + QStringLiteral(" Tel:") + s.branchPhone);
            w.line(blanks(topIndent) + QStringLiteral("VAT REG NO: ") + s.vatRegNo);
        } else {
            for (const QString& t : {s.localBranchName, s.branchStreet, s.branchArea, s.branchCity, QStringLiteral("Tel : ") + s.branchPhone})
                w.line(w.even(t));
            w.line(w.low(QStringLiteral("VAT REG NO: ") + s.vatRegNo));
            w.dashes();
        }
    }
    w.debtorBlock(false, 40);
    w.line();
    // On this slip the branch-name setting also governs the number, operator, authoriser and date.
    // The 32-column slip makes only the date depend on it.
    if (s.printBranchName) {
        const QString authorised = QStringLiteral("Authorized By : ") + cut(d.authoriserName, 24);
        if (compressed) {
            w.line(w.dateTime(QStringLiteral(" Time: ")));
            w.line(QString::number(d.transNo) + QStringLiteral(" Till:") + QString::number(d.tillNo) + QLatin1Char(' ') +
                   cut(d.operatorName, 15));
            if (d.authorizedBy != 0) w.line(authorised);
        } else {
            w.line(QStringLiteral("Trans No : ") + QString::number(d.transNo));
            w.line(QStringLiteral("Operator : ") + cut(d.operatorName, 28));
            if (d.authorizedBy != 0) w.line(authorised);
            w.line(w.dateTime(QStringLiteral(" ")));
        }
    }
    slipTail(w, !compressed);
    // The full layout ends with 7 + 1 = 8 blank lines, as many as the 32-column slip; the
    // compressed one ends with a single line to save paper.
    if (!compressed)
        for (int i = 0; i < 7; ++i) w.line();
    w.line();
}

// The narrow slip has no compressed variant and sends no emphasis codes of its own. Number and
// operator are printed whatever the branch-name setting says.
void slip32(Drawing& w)
{
    const ReprintDocument& d = w.d;
    const SlipSettings& s = w.s;
    w.cardCopies();
    w.banner();
    w.line(w.even(reprintTitle(d)));
    w.dashes();
    w.topMessage();
    if (s.printBranchName) {
        for (const QString& t : {s.localBranchName, s.branchStreet, s.branchArea, s.branchCity, QStringLiteral("Tel : ") + s.branchPhone})
            w.line(w.even(t));
        w.line(w.low(QStringLiteral("VAT REG NO: ") + s.vatRegNo));
        w.dashes();
    }
    w.debtorBlock(false, 32);
    w.line();
    w.line(QStringLiteral("Trans No : ") + QString::number(d.transNo));
    w.line(QStringLiteral("Operator : ") + cut(d.operatorName, 20));
    if (d.authorizedBy != 0) w.line(QStringLiteral("Authorized By : ") + cut(d.authoriserName, 16));
    if (s.printBranchName) w.line(w.dateTime(QStringLiteral(" ")));
    slipTail(w, true);
    for (int i = 0; i < 8; ++i) w.line();
}

ReprintResult draw(const ReprintDocument& doc, const SlipSettings& s, const ReprintOptions& o, Rate rate, const ReprintForm& f,
                   void (*body)(Drawing&))
{
    ReprintResult r;
    Drawing w(doc, s, o, rate, f, r);
    // An AppError from a body, such as a zero pack size, is stored in the result instead of passed
    // on. Lines and sums gathered so far stay in it, so a caller has to look at error before
    // treating the drawing as complete.
    try {
        body(w);
    } catch (const AppError& e) {
        r.error = e;
    }
    return r;
}

}  // namespace

void appendReprintTotals(QStringList& out, const ReprintSums& x, int w, const QString& vatLabel, int vatField)
{
    out << QStringLiteral("TOTAL :") + rightCut(money(x.total), w - 7);
    if (!x.discount.isZero()) {
        // A discount on a zero total has no percent. The TOTAL line is already in the output when
        // this throws.
        if (x.total.isZero()) throw AppError::divisionByZero();
        // The percent sold at; else discount / total x 100, exact, to cents.
        const Money pct = x.discountPercent ? *x.discountPercent
                                            : Money::fromUnits(detail::divRound(__int128(x.discount.units()) * 100 * 100, x.total.units(),
                                                                                Rounding::HalfAwayFromZero) *
                                                               100);
        out << QStringLiteral("Discount @ ") + percent2(pct) + QStringLiteral(" %");
        out << QStringLiteral("Discount:") + rightCut(money(x.discount), w - 9);
        out << QStringLiteral("Net Total:") + rightCut(money(x.total - x.discount), w - 10);
    }
    out << vatLabel + rightCut(money(x.vat), vatField);
}

void storedDiscount(ReprintSums& sums, const ReprintDocument& doc)
{
    // Without a tender row there is no stored percent. The line discounts already added up then
    // stand, and appendReprintTotals works out the percent from them.
    if (!doc.discountPercent) return;
    sums.discountPercent = *doc.discountPercent;
    sums.discount = discountOf(*doc.discountPercent, sums.total);
}

void addToReprintSums(ReprintSums& sums, const ReprintLine& l, Rate rate)
{
    // Checked before any sum changes, so a refused line leaves the sums as they were.
    if (l.packSize.isZero()) throw AppError::divisionByZero();
    SlipLine gross;
    gross.quantity = l.quantity;
    gross.sellingPrice = l.sellingPrice;
    gross.packSize = l.packSize;
    // VAT is worked out from quantity, pack price and pack size, not from the stored line total,
    // while the total below uses the stored amounts.
    sums.vat += GetVatPortion(lineAmount(gross, rate, Money()), l.taxRate);
    sums.total += rated2(l.lineTotal + l.accPayment, rate);
    sums.discount += rated2(l.discountAmount, rate);
}

QStringList reprintCardCopy(const ReprintDocument& d, const ReprintTender& t, int copy, const SlipSettings& s, const ReprintOptions& o,
                            int width)
{
    // The number is the text from the options and the till is the workstation doing the reprint,
    // not the document's own. The operator is still the one who made the document.
    QStringList out{QStringLiteral("Online Receipt"),
                    s.localBranchName,
                    cut(s.branchStreet + QLatin1Char(' ') + s.branchArea, width),
                    cut(s.branchCity, 20) + QStringLiteral(" Tel:") + s.branchPhone,
                    QString(),
                    QStringLiteral("Trans No: ") + o.transNoText,
                    QStringLiteral("Till Operator : ") + d.operatorName,
                    QStringLiteral("Till Number : ") + QString::number(o.workstationTill),
                    slipDateTime(o.now),
                    slip::dashes(32)};
    // The two references are easily swapped: reference takes the terminal's transaction number and
    // retrievalRef its reference number. The approved amount is left empty here because it gets
    // its own line below.
    out << cardBlockLines({.accountType = t.eftAccountType,
                           .terminalId = t.eftTerminalId,
                           .merchant = t.eftMerchantNo,
                           .cardNumber = t.eftAccountNo,
                           .reference = t.eftTransNo,
                           .approvedAmount = {},
                           .retrievalRef = t.eftReferenceNo});
    out << QString() << QStringLiteral("APPROVED AMOUNT: ") + longMoney(t.amountTendered) << QString();
    // Only copy 1, the merchant's, carries the word PURCHASE. Any other copy number is labelled as
    // the customer's.
    if (copy == 1) out << QStringLiteral("PURCHASE") << QString();
    out << (copy == 1 ? QStringLiteral(".....MERCHANT COPY.....") : QStringLiteral(".....CUSTOMER COPY....."))
        << QStringLiteral("........REPRINT........");
    // Blank feed at the end of each copy; the caller adds the cut code after it where the form has
    // one.
    for (int i = 0; i < 5; ++i) out << QString();
    return out;
}

// Uses the 40-column widths whatever slip the workstation prints.
ReprintTenderBlock reprintTenderBlock(const ReprintDocument& doc) { return tenderBlock(doc, kForm40); }

QString reprintLineName(const ReprintLine& l, const QString& scriptOpen)
{
    // Script number 0 means no script. Otherwise a product X with script 123 reads "X [123]" or "X
    // Rx#[123]", depending on the form's opening text.
    if (!l.productName) return QString();
    return l.scriptNo == 0 ? *l.productName : *l.productName + scriptOpen + QString::number(l.scriptNo) + QLatin1Char(']');
}

QByteArray ReprintResult::bytes() const
{
    SlipText out;
    for (const QString& l : lines) out.line(l);
    return out.bytes();
}

QString reprintTitle(const ReprintDocument& doc)
{
    // The order of the tests decides. A listed money tender on an account is a payment even if its
    // first line has a total; only then does a non-zero first line total mean a sale, and zero a
    // return. Documents without an account use the type's own description.
    if (doc.accountId != 0 && doc.tenderTypeIsMoney) return QStringLiteral("Account Payment");
    if (doc.accountId != 0 && !doc.firstLineTotal.isZero()) return QStringLiteral("Account Sale");
    if (doc.accountId != 0) return QStringLiteral("Account Return");
    return doc.description;
}

ReprintResult PreviewInvoice(const ReprintDocument& doc, const SlipSettings& s, const ReprintOptions& o, Rate tenderRate)
{
    return draw(doc, s, o, tenderRate, kForm40, &page40);
}

ReprintResult PreviewInvoice_32Cols(const ReprintDocument& doc, const SlipSettings& s, const ReprintOptions& o, Rate tenderRate)
{
    return draw(doc, s, o, tenderRate, kPage32, &page32);
}

// Shares the page's 40-column table, so a width changed there moves both the preview page and this
// slip.
ReprintResult WriteReprintINV(const ReprintDocument& doc, const SlipSettings& s, const ReprintOptions& o, Rate tenderRate)
{
    return draw(doc, s, o, tenderRate, kForm40, &slip40);
}

ReprintResult WriteReprintINV_32Cols(const ReprintDocument& doc, const SlipSettings& s, const ReprintOptions& o, Rate tenderRate)
{
    return draw(doc, s, o, tenderRate, kSlip32, &slip32);
}

}  // namespace qm::documents
