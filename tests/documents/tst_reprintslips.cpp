// The invoice preview's pages and COPY slips of a stored document, 40 and 32
// columns: whole slips and pages against golden files (full and compressed,
// with a card payment, at a foreign rate), then the lines whose shape matters
// one by one: centring, titles, item lines and sums at a rate, values too
// wide for their fields, card numbers stored whole, a missing product and a
// pack size of 0.
#include "docfixture.h"
#include "documents/reprintslips.h"
#include "documents/sliptext.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QtTest>

// Runs four writers of a stored document, pages and slips at 40 and 32 columns, over hand-built
// sales and checks the lines they return. The builders make documents, settings and options afresh
// on each call, so a test can alter its copy without touching another test. Rows that pick a
// writer carry an index into kWriters, and the test calls it through one shared signature. The
// golden files hold whole outputs; the other tests pin single lines, sums and errors. The metatype
// declaration lets a document travel through a QTest data column.
Q_DECLARE_METATYPE(qm::documents::ReprintDocument)

using namespace qm;
using namespace qm::documents;
using docfixture::m;
using docfixture::r;

namespace tst_reprintslips {

using Writer = ReprintResult (*)(const ReprintDocument&, const SlipSettings&, const ReprintOptions&, Rate);
// The order has to match the enum below, since a data row stores Slip40 as the int 2 and the tests
// index this table with it. A writer added in the middle of one list alone would make rows run the
// wrong writer.
const Writer kWriters[] = {&PreviewInvoice, &PreviewInvoice_32Cols, &WriteReprintINV, &WriteReprintINV_32Cols};
enum { Page40, Page32, Slip40, Slip32 };

// Builds one stored line from texts, so no amount passes through a floating-point literal. The
// total is given and not computed: 21 units at 12.00 for a pack of 21 are entered as 12.00.
// Quantity and pack size are dereferenced unchecked after parsing, so a caller must pass texts
// that parse.
ReprintLine item(qint64 code, const char* name, const char* qty, const char* price, const char* pack, const char* total,
                 const char* discount = "0", qint64 script = 0, const char* tax = "15")
{
    ReprintLine l;
    l.productCode = code;
    // A null name leaves the optional unset, which is how a product that is gone looks to the
    // writers; missingProductAndZeroPack reaches the same state with reset().
    if (name) l.productName = QString::fromLatin1(name);
    l.quantity = *Quantity::parse(QString::fromLatin1(qty));
    l.sellingPrice = m(price);
    l.packSize = *Quantity::parse(QString::fromLatin1(pack));
    l.lineTotal = m(total);
    l.discountAmount = m(discount);
    l.scriptNo = script;
    l.taxRate = m(tax);
    return l;
}

// The rate set here belongs to the tender row and is printed as stored. It is separate from the
// rate a test hands to the writer, which re-rates prices and line amounts.
ReprintTender tender(int type, const char* name, const char* amount, const char* change, const char* rate)
{
    ReprintTender t;
    t.tenderType = type;
    t.tenderName = QString::fromLatin1(name);
    t.amountTendered = m(amount);
    t.changeAmount = m(change);
    t.tenderExchange = r(rate);
    return t;
}

// A cash sale of two lines (one on a script) with a discount, paid partly
// in cash with change and partly by a card whose number was stored whole.
ReprintDocument cashSaleWithCard()
{
    ReprintDocument d;
    d.transNo = 100234;
    d.tranType = 1;
    d.tenderType = 1;
    d.typeFound = true;
    d.description = QStringLiteral("Cash Sale");
    d.tenderName = QStringLiteral("Cash");
    d.tenderTypeIsMoney = d.tranTypeIsMoney = true;
    d.userId = 2;
    d.operatorName = QStringLiteral("Tina Till");
    d.date = QDate(2026, 3, 14);
    d.time = QTime(14, 26, 53);
    d.tillNo = 3;
    d.firstLineTotal = m("7.00");
    // The figures hang together: 7.00 + 5.00 is 12.00, the line discounts 0.35 + 0.25 make 0.60,
    // and the remaining 11.40 is paid as 10.00 in cash less 3.60 change plus 5.00 by card. The
    // second line has a tax rate of 0, so the VAT is what 7.00 contains at 15 %, 7.00 × 15 / 115 =
    // 0.91. A changed figure moves the sums in reRatedFigures and the golden files.
    d.lines << item(10021, "Paracetamol 500mg Tablets", "2", "3.50", "1", "7.00", "0.35")
            << item(20455, "Plasters Assorted", "1", "5.00", "1", "5.00", "0.25", 5501, "0");
    d.tenders << tender(1, "Cash", "10.00", "3.60", "1");
    ReprintTender card = tender(2, "Credit Card", "5.00", "0", "1");
    card.eftTransNo = QStringLiteral("57");
    card.eftAccountType = QStringLiteral("VISA");
    card.eftTerminalId = QStringLiteral("T0042");
    card.eftMerchantNo = QStringLiteral("M-778");
    // The whole number is set so that the masking has something to hide: the card copies must show
    // twelve stars and 4242.
    card.eftAccountNo = QStringLiteral("4242424242424242");
    card.eftReferenceNo = QStringLiteral("RR900");
    d.tenders << card;
    d.fiscalTransRef = QStringLiteral("FR-1");
    return d;
}

// An account sale, authorised, for a corporate member, shown at rate 2.5.
ReprintDocument accountSale()
{
    ReprintDocument d;
    d.transNo = 100301;
    d.tranType = 9;
    d.tenderType = 9;
    d.typeFound = true;
    // With an account on the document the title does not come from here, as titles() shows, so
    // this text differs from the titles given there.
    d.description = QStringLiteral("Account Sale Type");
    d.tenderName = QStringLiteral("Account Sale");
    d.accountId = 41;
    d.debtor = ReprintDebtor{41, QStringLiteral("AC1001"), QStringLiteral("Mr"), QStringLiteral("Moyo"),
                             QStringLiteral("4 Hill Road"), QStringLiteral("Northend"), QStringLiteral("Port Elwin")};
    // At 43 characters this is wider than either paper, so the golden files also hold how a long
    // member name is treated.
    d.corporateMember = QStringLiteral("Harbour Clinic Staff Medical Scheme Members");
    d.userId = 2;
    d.operatorName = QStringLiteral("Tina Till");
    d.authorizedBy = 1;
    // One character more than the narrow paper has columns.
    d.authoriserName = QStringLiteral("Samuel Supervisor-Mukwashi Senior");
    d.date = QDate(2026, 3, 15);
    d.time = QTime(8, 5);
    d.tillNo = 4;
    d.firstLineTotal = m("12.00");
    // The first line sells a whole pack, 21 / 21 × 12.00 = 12.00, and the second a broken
    // quantity, 2.5 × 4.00 = 10.00. At the rate of 2.5 used by the golden rows the amounts become
    // 30.00 and 25.00.
    d.lines << item(30001, "Amoxicillin 250mg Capsules", "21", "12.00", "21", "12.00", "0", 7788)
            << item(30002, "Vitamin C 1000mg Effervescent", "2.5", "4.00", "1", "10.00");
    // Nothing was tendered, yet the row brings a stored rate of 25.5, which must not be mixed up
    // with the 2.5 the writers are called with.
    d.tenders << tender(5, "ZWL", "0", "0", "25.5");
    return d;
}

// Starts from the branch fixture and changes the footer alone. Commas separate the footer's
// pieces, so the doubled comma leaves an empty piece between the two texts; tooWideIsCut looks for
// the last piece to see that a document reached its end.
SlipSettings settings()
{
    SlipSettings s = docfixture::branchSettings();
    s.tillSlipMessage = QStringLiteral("Thank you,,Come again");
    return s;
}

// Differs from settings() in one flag, so the compressed golden files are made from the same
// branch lines and footer.
SlipSettings compressed()
{
    SlipSettings s = settings();
    s.compressedSlip = true;
    return s;
}

// Holds what belongs to the reprinting and not to the sale. Till 5 is neither of the documents'
// tills 3 and 4, and the clock stands after both sale dates, so a value taken from the wrong
// source shows up. The fixed clock also keeps the golden files repeatable.
ReprintOptions options()
{
    ReprintOptions o;
    o.workstationTill = 5;
    o.transNoText = QStringLiteral("100234");
    o.now = QDateTime(QDate(2026, 3, 16), QTime(10, 0, 0));
    return o;
}

// Closes the last line with a line feed too, so a golden page file has to end with one.
QString pageText(const QStringList& lines) { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

// The blanks before the first non-blank of a line.
int indentOf(const QString& line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' ')) ++n;
    // A line of blanks alone gives its whole length and an empty line gives 0.
    return n;
}

}  // namespace tst_reprintslips

using namespace tst_reprintslips;

// The class keeps no state: each test builds its own document and settings, so the tests can run
// alone or in any order.
class TstReprintSlips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Crosses the two documents with the four writers, eight rows in all. On 40 columns the cash
    // sale takes the full layout and the account sale the compressed one, while both 32-column
    // documents use the uncompressed settings.
    void golden_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<ReprintDocument>("doc");
        QTest::addColumn<SlipSettings>("settings");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("file");
        QTest::newRow("slip 40, full, card, discount") << int(Slip40) << cashSaleWithCard() << settings() << "1" << "reprint40_cash_card.txt";
        QTest::newRow("slip 40, compressed, account, rate 2.5") << int(Slip40) << accountSale() << compressed() << "2.5"
                                                                << "reprint40_compressed_account_forex.txt";
        QTest::newRow("slip 32, card, discount") << int(Slip32) << cashSaleWithCard() << settings() << "1" << "reprint32_cash_card.txt";
        QTest::newRow("slip 32, account, rate 2.5") << int(Slip32) << accountSale() << settings() << "2.5" << "reprint32_account_forex.txt";
        QTest::newRow("page 40, full, card, discount") << int(Page40) << cashSaleWithCard() << settings() << "1" << "page40_cash_card.txt";
        QTest::newRow("page 40, compressed, account, rate 2.5") << int(Page40) << accountSale() << compressed() << "2.5"
                                                                << "page40_compressed_account_forex.txt";
        QTest::newRow("page 32, card, discount") << int(Page32) << cashSaleWithCard() << settings() << "1" << "page32_cash_card.txt";
        QTest::newRow("page 32, account, rate 2.5") << int(Page32) << accountSale() << settings() << "2.5" << "page32_account_forex.txt";
    }
    void golden()
    {
        QFETCH(int, writer);
        QFETCH(ReprintDocument, doc);
        QFETCH(SlipSettings, settings);
        QFETCH(QString, rate);
        QFETCH(QString, file);
        // The rate text is dereferenced unchecked after parsing, so a row must hold a valid
        // number.
        const ReprintResult res = kWriters[writer](doc, settings, options(), *Rate::parse(rate));
        QVERIFY(!res.error);
        QCOMPARE(res.missingProducts, 0);
        // Slips are compared in their byte form and pages as joined lines, so the two kinds of
        // golden file are not interchangeable.
        const bool slip = writer == Slip40 || writer == Slip32;
        QVERIFY(docfixture::matchesGolden(slip ? res.bytes() : pageText(res.lines).toLatin1(), file));
    }

    // Item lines and the sums at rate 1 and 2: prices and line amounts are
    // re-rated, the sums follow them; tendered amounts and rates do not.
    void reRatedFigures_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("codeLine");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("discount");
        QTest::newRow("rate 1") << "1" << QStringLiteral("10021      2 @") + QString(12, ' ') + "3.50" << "12.00" << "0.91" << "0.60";
        // The VAT is worked out on the re-rated amount: 14.00 × 15 / 115 = 1.826 gives 1.83, where
        // doubling the rounded 0.91 would give 1.82.
        QTest::newRow("rate 2") << "2" << QStringLiteral("10021      2 @") + QString(12, ' ') + "7.00" << "24.00" << "1.83" << "1.20";
        // A rate of 0 is accepted: prices, sums and discounts become 0.00 and no error is
        // reported.
        QTest::newRow("rate 0") << "0" << QStringLiteral("10021      2 @") + QString(12, ' ') + "0.00" << "0.00" << "0.00" << "0.00";
    }
    void reRatedFigures()
    {
        QFETCH(QString, rate);
        QFETCH(QString, codeLine);
        QFETCH(QString, total);
        QFETCH(QString, vat);
        QFETCH(QString, discount);
        const ReprintResult page = PreviewInvoice(cashSaleWithCard(), settings(), options(), *Rate::parse(rate));
        QVERIFY(!page.error);
        // The code line is compared whole: 7 columns of code, 5 of quantity, the " @" and a price
        // right-aligned in 16.
        QVERIFY2(page.lines.contains(codeLine), qPrintable(page.lines.join('\n')));
        QCOMPARE(page.sums.total, m(total.toLatin1()));
        QCOMPARE(page.sums.vat, m(vat.toLatin1()));
        QCOMPARE(page.sums.discount, m(discount.toLatin1()));
        // The tendered amount and the stored rate are printed as stored.
        QVERIFY(page.lines.contains(QStringLiteral("Cash") + QString(12 + 19, ' ') + "10.00"));
        // This line and the one above both fill 40 columns and begin with the same name; the
        // amount 10.00 and the rate 1.00 tell them apart.
        QVERIFY(page.lines.contains(QStringLiteral("Cash") + QString(12 + 20, ' ') + "1.00"));
        // No discount, no discount lines.
        QCOMPARE(page.lines.filter(QStringLiteral("Discount")).isEmpty(), total == "0.00");
    }

    // Centred texts: halves to the even count (titles, branch lines), or
    // rounded down (header message, footer pieces), at each width.
    void centring_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("top");
        QTest::addColumn<int>("titleIndent");
        QTest::addColumn<int>("topIndent");
        QTest::newRow("page 40, 11 and 11") << int(Page40) << QString(11, 'T') << QString(11, 'M') << 14 << 14;
        // (40 - 13) / 2 is 13.5, so the title goes to the even 14 and the header message down to
        // 13. With 11 or 15 characters the halves are 14.5 and 12.5, where both rules agree, so
        // those rows cannot tell them apart.
        QTest::newRow("page 40, 13 and 13") << int(Page40) << QString(13, 'T') << QString(13, 'M') << 14 << 13;
        QTest::newRow("page 40, 15") << int(Page40) << QString(15, 'T') << QString(15, 'M') << 12 << 12;
        QTest::newRow("page 32, 13 and 13") << int(Page32) << QString(13, 'T') << QString(13, 'M') << 10 << 9;
        QTest::newRow("page 32, 11") << int(Page32) << QString(11, 'T') << QString(11, 'M') << 10 << 10;
        QTest::newRow("slip 40, 13 and 13") << int(Slip40) << QString(13, 'T') << QString(13, 'M') << 14 << 13;
        // 41 characters leave -0.5, which rounds to the even 0, so the title is kept whole
        // although it is one column over. At 42 the result is -1 and the text is cut to 40, as
        // slipTextPieces shows.
        QTest::newRow("slip 40, 41 fits") << int(Slip40) << QString(41, 'T') << QString(40, 'M') << 0 << 0;
        QTest::newRow("slip 32, 33 fits") << int(Slip32) << QString(33, 'T') << QString(32, 'M') << 0 << 0;
    }
    void centring()
    {
        QFETCH(int, writer);
        QFETCH(QString, title);
        QFETCH(QString, top);
        QFETCH(int, titleIndent);
        QFETCH(int, topIndent);
        ReprintDocument d = cashSaleWithCard();
        // Leaves a document paid in cash, so the counts of one below do not depend on what a card
        // copy might repeat.
        d.tenders.removeLast();
        d.description = title;
        SlipSettings s = settings();
        s.tillSlipMessageTop = top;
        const ReprintResult res = kWriters[writer](d, s, options(), Rate(1));
        QVERIFY(!res.error);
        // filter() finds the text anywhere in a line, so the count shows that it is printed once;
        // the two checks after it pin the blanks before the text and that nothing follows it.
        const QStringList t = res.lines.filter(title);
        QCOMPARE(t.size(), 1);
        QCOMPARE(indentOf(t.first()), titleIndent);
        QCOMPARE(t.first().mid(titleIndent), title);
        const QStringList h = res.lines.filter(top);
        QCOMPARE(h.size(), 1);
        QCOMPARE(indentOf(h.first()), topIndent);
        QCOMPARE(h.first().mid(topIndent), top);
    }

    // The title: an account document is named by what it did.
    void titles_data()
    {
        QTest::addColumn<qint64>("account");
        QTest::addColumn<bool>("moneyTender");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("title");
        QTest::newRow("no account") << qint64(0) << true << "5" << "Cash Sale";
        // The money tender decides before the first line's amount does: with 0 charged this is
        // still a payment and not a return.
        QTest::newRow("account, money tender") << qint64(41) << true << "0" << "Account Payment";
        // A negative charge still makes a sale; it is the amount of 0 that makes a return.
        QTest::newRow("account, charge of -5") << qint64(41) << false << "-5" << "Account Sale";
        QTest::newRow("account, nothing charged") << qint64(41) << false << "0" << "Account Return";
    }
    void titles()
    {
        QFETCH(qint64, account);
        QFETCH(bool, moneyTender);
        QFETCH(QString, firstLine);
        QFETCH(QString, title);
        ReprintDocument d = cashSaleWithCard();
        d.accountId = account;
        d.tenderTypeIsMoney = moneyTender;
        d.firstLineTotal = m(firstLine.toLatin1());
        QCOMPARE(reprintTitle(d), title);
    }

    // Values wider than their fields are cut to the field and the document
    // is finished; what fits keeps its layout.
    void tooWideIsCut_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<QString>("quantityLine");
        QTest::addColumn<QString>("priceLine");
        // The code field of 7 and the quantity field of 5 keep the leading characters: 123456789
        // becomes 1234567 and 123456 becomes 12345, printed with nothing between them.
        const QString wide = QStringLiteral("123456712345 @");
        const QString price = QStringLiteral("20455      1 @");
        // The price field has 16 places on 40 columns and 18 on 32. The price 12345678901234.56
        // has 17 characters, so the wider paper drops its last digit and the narrower one shows it
        // whole after one blank.
        QTest::newRow("page 40") << int(Page40) << wide + QString(12, ' ') + "1.00" << price + "12345678901234.5";
        QTest::newRow("page 32") << int(Page32) << wide + QString(14, ' ') + "1.00" << price + " 12345678901234.56";
        QTest::newRow("slip 40") << int(Slip40) << wide + QString(12, ' ') + "1.00" << price + "12345678901234.5";
        QTest::newRow("slip 32") << int(Slip32) << wide + QString(14, ' ') + "1.00" << price + " 12345678901234.56";
    }
    void tooWideIsCut()
    {
        QFETCH(int, writer);
        QFETCH(QString, quantityLine);
        QFETCH(QString, priceLine);
        ReprintDocument d = cashSaleWithCard();
        // 50 characters are too many for both papers, so the title must come out as exactly 40 or
        // 32 letters without an indent.
        d.description = QString(50, 'T');
        d.lines = {item(123456789, "Wide", "123456", "1", "1", "1"), item(20455, "Dear", "1", "12345678901234.56", "1", "1")};
        const ReprintResult res = kWriters[writer](d, settings(), options(), Rate(1));
        QVERIFY(!res.error);
        QVERIFY2(res.lines.contains(quantityLine), qPrintable(res.lines.join('\n')));
        QVERIFY2(res.lines.contains(priceLine), qPrintable(res.lines.join('\n')));
        const int width = writer == Page32 || writer == Slip32 ? 32 : 40;
        QVERIFY(res.lines.contains(QString(width, 'T')));
        // The document ran to its end: the footer is there.
        QCOMPARE(res.lines.filter(QStringLiteral("Come again")).size(), 1);
    }

    // A card number stored whole prints with its last four digits on every
    // card copy; the merchant copy comes first.
    void cardCopiesMaskTheNumber_data()
    {
        QTest::addColumn<int>("writer");
        QTest::newRow("slip 40") << int(Slip40);
        QTest::newRow("slip 32") << int(Slip32);
    }
    void cardCopiesMaskTheNumber()
    {
        QFETCH(int, writer);
        const ReprintResult res = kWriters[writer](cashSaleWithCard(), settings(), options(), Rate(1));
        // Expected twice, once for the merchant and once for the customer; twelve stars and four
        // digits keep the length of the stored number.
        QCOMPARE(res.lines.count(QStringLiteral("CARD NUMBER: ************4242")), 2);
        // Searches the bytes of the whole slip, so the full number must not appear outside the
        // card copies either.
        QVERIFY(!res.bytes().contains("4242424242424242"));
        QVERIFY(res.lines.indexOf(QStringLiteral(".....MERCHANT COPY.....")) < res.lines.indexOf(QStringLiteral(".....CUSTOMER COPY.....")));
        // The till and the time on the copies are those of the reprint from options(), not the
        // sale's till 3 and 14 March.
        QCOMPARE(res.lines.count(QStringLiteral("Till Number : 5")), 2);
        QCOMPARE(res.lines.count(QStringLiteral("16/03/2026 10:00:00")), 2);
    }

    // A product that is gone: no name line, counted for the message, and the
    // line still counts in the sums. A pack size of 0 stops the document
    // with the lines written so far.
    void missingProductAndZeroPack()
    {
        ReprintDocument d = cashSaleWithCard();
        d.lines[0].productName.reset();
        ReprintResult res = PreviewInvoice(d, settings(), options(), Rate(1));
        QCOMPARE(res.missingProducts, 1);
        QVERIFY(res.lines.filter(QStringLiteral("Paracetamol")).isEmpty());
        QCOMPARE(res.sums.total, m("12.00"));

        // A default Quantity is 0. The writer reports the failure in its result and still returns
        // the lines collected so far, so a caller has to look at error before taking the document
        // for complete.
        d.lines[1].packSize = Quantity();
        res = WriteReprintINV_32Cols(d, settings(), options(), Rate(1));
        QVERIFY(res.error);
        QCOMPARE(res.error->number(), QStringLiteral("11"));
        QVERIFY(res.lines.filter(QStringLiteral("TOTAL :")).isEmpty());
        // The code and price line of the failing product is already written when the error arises;
        // WriteSalesINV in tst_slips.cpp stops before that line.
        QVERIFY(res.lines.contains(QStringLiteral("20455      1 @") + QString(14, ' ') + "5.00"));
    }

    // The reprint slips leave out the tender block without the setting, and
    // the exchange-rate block when prices follow the tender's rate.
    void tenderBlocks_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<bool>("printTendered");
        QTest::addColumn<bool>("applyRates");
        QTest::addColumn<bool>("tenderLines");
        QTest::addColumn<bool>("rateBlock");
        QTest::newRow("slip 40, all") << int(Slip40) << true << false << true << true;
        QTest::newRow("slip 40, rates applied") << int(Slip40) << true << true << true << false;
        // Without the tender block the rate block goes as well, even though the tender's rates are
        // not applied to prices.
        QTest::newRow("slip 40, no tenders") << int(Slip40) << false << false << false << false;
        QTest::newRow("slip 32, no tenders") << int(Slip32) << false << false << false << false;
        QTest::newRow("page 40 ignores the setting") << int(Page40) << false << false << true << true;
        QTest::newRow("page 32, rates applied") << int(Page32) << false << true << true << false;
    }
    void tenderBlocks()
    {
        QFETCH(int, writer);
        QFETCH(bool, printTendered);
        QFETCH(bool, applyRates);
        QFETCH(bool, tenderLines);
        QFETCH(bool, rateBlock);
        SlipSettings s = settings();
        s.printTenderedAmount = printTendered;
        ReprintOptions o = options();
        o.applyTenderExchangeRates = applyRates;
        const ReprintResult res = kWriters[writer](cashSaleWithCard(), s, o, Rate(1));
        // The pattern is anchored at both ends and asks for 10.00, so the cash line of the rate
        // block, which ends in 1.00, is not counted.
        QCOMPARE(res.lines.filter(QRegularExpression(QStringLiteral("^Cash +10\\.00$"))).size(), tenderLines ? 1 : 0);
        QCOMPARE(res.lines.contains(QStringLiteral("Exchange Rates:")), rateBlock);
        QCOMPARE(res.lines.contains(QStringLiteral("Change: ")), tenderLines);
    }

    // The slip text pieces the reprints added.
    void slipTextPieces()
    {
        QCOMPARE(slip::centredEven(QString(13, 'x'), 40), QString(14, ' ') + QString(13, 'x'));
        QCOMPARE(slip::centredEven(QString(15, 'x'), 40), QString(12, ' ') + QString(15, 'x'));
        QCOMPARE(slip::centredEven(QString(41, 'x'), 40), QString(41, 'x'));
        QCOMPARE(slip::centredEven(QString(42, 'x'), 40), QString(40, 'x'));
        // rightCut pads on the left but cuts on the right: a value that is too long keeps its
        // leading characters.
        QCOMPARE(slip::rightCut(QStringLiteral("123456"), 5), QStringLiteral("12345"));
        QCOMPARE(slip::rightCut(QStringLiteral("2.5"), 5), QStringLiteral("  2.5"));
        // A value below 1 has no zero before the point.
        QCOMPARE(slip::percent2(m("0.5")), QStringLiteral(".50"));
        QCOMPARE(slip::percent2(m("5")), QStringLiteral("5.00"));
        // Halves go away from zero on both sides, and the rounding comes after the rate: 3.3333 ×
        // 3 = 9.9999 gives 10.00, where rounding first would give 9.99.
        QCOMPARE(slip::rated2(m("1.005"), Rate(1)), m("1.01"));
        QCOMPARE(slip::rated2(m("-1.005"), Rate(1)), m("-1.01"));
        QCOMPARE(slip::rated2(m("3.3333"), r("3")), m("10.00"));
        QCOMPARE(slip::slipTime12(QTime(14, 5)), QStringLiteral("02:05 PM"));
        QCOMPARE(slip::slipTime(QTime(0, 0)), QStringLiteral("00:00:00"));
        // Milliseconds are dropped, since rounding them would carry the time over midnight. An
        // invalid time gives an empty text, while midnight itself is printed.
        QCOMPARE(slip::slipTime(QTime(23, 59, 59, 999)), QStringLiteral("23:59:59"));
        QCOMPARE(slip::slipTime(QTime()), QString());
        QCOMPARE(slip::signedNumber(0), QStringLiteral(" 0"));
        QCOMPARE(slip::signedNumber(-7), QStringLiteral("-7"));
        QCOMPARE(slip::signedNumber(INT64_MAX), QStringLiteral(" 9223372036854775807"));
        // The smallest 64-bit number has no positive counterpart, so stripping the sign by
        // negation would overflow here. Numbers from 0 up carry a blank in the sign's place.
        QCOMPARE(slip::signedNumber(INT64_MIN), QStringLiteral("-9223372036854775808"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp; without it
// the class has no meta-object code and does not link.
QM_TEST_GUILESS_MAIN(TstReprintSlips)
#include "tst_reprintslips.moc"
