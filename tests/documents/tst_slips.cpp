// The text slips byte for byte: whole slips against golden files for every
// writer at 40 and 32 columns, and the single lines whose shape the tills and
// their customers rely on (item lines, totals, change, balances, centring,
// card copies), including texts too long for their fields.
#include "changecases.h"
#include "docfixture.h"
#include "documents/slipwriters.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QtTest>

// Checks the slips written for sales and for account or lay-by payments, as raw bytes where
// control codes matter and as split lines where the layout matters. The document builders start
// from cashSale() or an empty document and set the fields that make each case; the settings
// builders choose which blocks are printed. A test hands both to a writer, which returns the
// bytes, the invoice total and an error if it had to stop. Golden files hold whole slips, and the
// other tests pin single lines with worked amounts. The metatype declaration, needed for QTest
// data columns, has to stand outside the namespace.
Q_DECLARE_METATYPE(qm::documents::TillDocument)

namespace tst_slips {

using namespace qm;
using namespace qm::documents;
using namespace docfixture;

using Writer = SlipResult (*)(const TillDocument&, const SlipSettings&);

// 10 % of the 12.00 sale is 1.20, which leaves 10.80, and the card pays exactly that. The amounts
// are set by hand, so they have to be changed together.
TillDocument withCardAndDiscount()
{
    TillDocument d = cashSale();
    d.card = card();
    d.tenderName = QStringLiteral("Credit Card");
    d.discountPercent = m("10");
    d.discount = m("1.20");
    d.netTotal = m("10.80");
    d.tendered = m("10.80");
    d.change = Money();
    return d;
}

// Nothing is tendered, so the whole sale is charged to the account, shown at rate 2. Script
// number, corporate member, delivery and fiscal text are filled as well, so a single golden slip
// covers them; it is run with revmax(), which asks for the delivery address.
TillDocument accountForex()
{
    TillDocument d = cashSale();
    d.accountNo = QStringLiteral("AC1001");
    d.holder = {QStringLiteral("Mr"), QStringLiteral("Sam"), QStringLiteral("Moyo"), QStringLiteral("4 Hill Road"),
                QStringLiteral("Northend"), QStringLiteral("Port Elwin")};
    d.rate = r("2");
    d.tenderName = QStringLiteral("US Dollar");
    d.tendered = Money();
    d.change = Money();
    d.currentBalance = m("100");
    d.scriptNo = 5501;
    d.corporateMember = QStringLiteral("Harbour Shipping Ltd");
    d.delivery = {QStringLiteral("S Moyo"), QStringLiteral("4 Hill Road"), QStringLiteral("Northend"), QStringLiteral("Port Elwin")};
    d.revmaxText = QStringLiteral("FISCAL REF 0001-22");
    return d;
}

TillDocument splitCompressed()
{
    TillDocument d = cashSale();
    d.discountPercent = m("5");
    d.tenders << TenderRow{QStringLiteral("Cash"), m("5.00"), m("3.50")} << TenderRow{QStringLiteral("US Dollar"), m("10.00"), Money()};
    d.tendered = m("15.00");
    d.change = m("3.50");
    d.tenderName = QStringLiteral("Cash");
    return d;
}

// The 4.00 tendered does not cover the sale, 12.00 before the rate of 1.5 and 18.00 after it, so
// the golden slip shows a part payment.
TillDocument laybyForex()
{
    TillDocument d = cashSale();
    d.laybyAccountId = QStringLiteral("77");
    d.holder = {QString(), QStringLiteral("Rita"), QStringLiteral("Ncube"), QStringLiteral("9 Bay Lane"), QStringLiteral("Southend"),
                QStringLiteral("Port Elwin")};
    d.rate = r("1.5");
    d.tenderName = QStringLiteral("Cash");
    d.tendered = m("4.00");
    d.change = Money();
    // The lay-by's balance before the sale; the debtor balance box still
    // holds an account the cashier put aside, which the lay-by does not owe.
    d.toSpend = m("40");
    d.currentBalance = m("100");
    d.revmaxText = QStringLiteral("FISCAL REF 0001-23");
    return d;
}

// The amount tendered equals the sale, so there is no change. The delivery address is filled
// although the golden row uses plain(), which does not switch getDeliveryAddress on.
TillDocument codOut()
{
    TillDocument d = cashSale();
    d.tenderName = QStringLiteral("COD OUT");
    d.tendered = m("12.00");
    d.change = Money();
    d.delivery = {QStringLiteral("J Banda"), QStringLiteral("2 Reef Road"), QStringLiteral("Harbour"), QStringLiteral("Port Elwin")};
    return d;
}

// Starts from an empty document, since a payment has no sale lines. Of the 150 tendered 100 goes
// to the account, so the slip shows 50.00 change and a closing balance of 400 - 100 = 300.00.
TillDocument accountPayment()
{
    TillDocument d;
    d.transNo = 100300;
    d.userFullName = QStringLiteral("Tina Till");
    d.tillNo = 3;
    d.printedAt = QDateTime(QDate(2026, 3, 14), QTime(10, 2, 7));
    d.accountNo = QStringLiteral("AC1001");
    d.holder = {QStringLiteral("Mr"), QStringLiteral("Sam"), QStringLiteral("Moyo"), QStringLiteral("4 Hill Road"),
                QStringLiteral("Northend"), QStringLiteral("Port Elwin")};
    d.accAmountPaid = m("100");
    d.tenderName = QStringLiteral("Cash");
    d.tendered = m("150");
    d.currentBalance = m("400");
    return d;
}

// At rate 2 the 10 paid prints as 20.00. The 15 tendered is below that, so the change is 0.00, and
// the closing balance is 60 × 2 - 20 = 100.00.
TillDocument laybyPayment()
{
    TillDocument d = accountPayment();
    // The number has to go because the base document belongs to an account. Its currentBalance of
    // 400 stays behind and must not reach the slip, which goes by toSpend for a lay-by.
    d.accountNo.clear();
    d.laybyAccountId = QStringLiteral("77");
    d.holder = {QString(), QStringLiteral("Rita"), QStringLiteral("Ncube"), QStringLiteral("9 Bay Lane"), QStringLiteral("Southend"),
                QStringLiteral("Port Elwin")};
    d.accAmountPaid = m("10");
    d.rate = r("2");
    d.tenderName = QStringLiteral("US Dollar");
    d.tendered = m("15");
    d.toSpend = m("60");
    return d;
}

// Sets the tender-discount flag along with the compressed layout, so the discount sits inside the
// line amounts of that golden slip.
SlipSettings compressed()
{
    SlipSettings s = branchSettings();
    s.compressedSlip = true;
    s.tenderDiscount = true;
    return s;
}

// Switches on the fiscal device's labels, which fiscalDeviceLabels checks one by one, and the
// delivery address. The golden rows use it at a foreign rate.
SlipSettings revmax()
{
    SlipSettings s = branchSettings();
    s.isRevMax = true;
    s.revMaxSerialNo = QStringLiteral("RMX-0099");
    s.getDeliveryAddress = true;
    return s;
}

// Default settings plus the tendered amount, without anything from the branch fixture. Tests of
// single lines start here, so a change to the branch fixture does not move them.
SlipSettings plain()
{
    SlipSettings s;
    s.printTenderedAmount = true;
    return s;
}

// Gives the first line with this beginning; a later one with the same beginning is not seen. A
// miss returns a text that names the beginning, so a failed QCOMPARE shows which line was missing.
QString lineWith(const QStringList& lines, const QString& start)
{
    for (const QString& l : lines)
        if (l.startsWith(start)) return l;
    return QStringLiteral("<no line starting with %1>").arg(start);
}

// The writers are called as plain functions of a document and settings, with no window involved,
// so a main without a GUI is enough.
class TstSlips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void golden_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<TillDocument>("doc");
        QTest::addColumn<SlipSettings>("settings");
        QTest::addColumn<QString>("file");
        // 0: sale 40, 1: sale 32, 2: payment 40, 3: payment 32.
        QTest::newRow("sale 40, cash, card copies, discount") << 0 << withCardAndDiscount() << branchSettings() << "sale40_cash_card_discount.txt";
        QTest::newRow("sale 40, account, forex, fiscal device, balance") << 0 << accountForex() << revmax() << "sale40_account_forex.txt";
        QTest::newRow("sale 40, compressed, split tender, tender discount") << 0 << splitCompressed() << compressed() << "sale40_compressed_split.txt";
        QTest::newRow("sale 32, cash, card copies, discount") << 1 << withCardAndDiscount() << branchSettings() << "sale32_cash_card_discount.txt";
        QTest::newRow("sale 32, lay-by, forex, fiscal device, balance") << 1 << laybyForex() << revmax() << "sale32_layby_forex.txt";
        QTest::newRow("sale 32, cash on delivery, no branch") << 1 << codOut() << plain() << "sale32_codout.txt";
        // The lambda puts a card on its own copy of the payment, so accountPayment() stays without
        // one for the rows and tests that rely on that.
        QTest::newRow("payment 40, account, card copies") << 2 << [] { TillDocument d = accountPayment(); d.card = card(); return d; }()
                                                          << branchSettings() << "receipt40_account_card.txt";
        QTest::newRow("payment 40, lay-by, forex") << 2 << laybyPayment() << plain() << "receipt40_layby_forex.txt";
        QTest::newRow("payment 32, account") << 3 << accountPayment() << branchSettings() << "receipt32_account.txt";
        QTest::newRow("payment 32, lay-by, card copies") << 3 << [] { TillDocument d = laybyPayment(); d.card = card(); return d; }()
                                                         << plain() << "receipt32_layby_card.txt";
    }
    void golden()
    {
        QFETCH(int, writer);
        QFETCH(TillDocument, doc);
        QFETCH(SlipSettings, settings);
        QFETCH(QString, file);
        // The order must match the numbers 0 to 3 in the rows; swapping two entries would compare
        // a slip with another writer's golden file.
        const Writer writers[] = {&WriteSalesINV, &WriteSalesINV_32Cols, &WriteSalesReceipt, &WriteSalesReceipt_32Cols};
        const SlipResult r = writers[writer](doc, settings);
        QVERIFY(!r.error);
        // A finished slip ends with the cut command and a line end. Checking this before the
        // golden file tells a slip that stopped early from one with a changed line.
        QVERIFY(r.bytes.endsWith(QByteArray("\x1d\x56\x31\r\n")));
        QVERIFY(matchesGolden(r.bytes, file));
    }

    // The item lines of both widths, and what the line amounts add up to.
    void itemLines_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("total");
        // Code in 7 columns, quantity right-aligned in 5, then " @". The price follows in 16
        // columns on wide paper and 18 on narrow paper.
        const QString head = QStringLiteral("12345  ") + QStringLiteral("    2") + QStringLiteral(" @");
        // These 23 characters are what 40 columns keep of the longer product name; 32 columns keep
        // 15 and print no VAT letter.
        const QString name = QStringLiteral("Cough Syrup Honey Lemon");
        QTest::newRow("40 columns") << false << "1" << head + QString(12, ' ') + "3.50"
                                    << name + QString(13, ' ') + "7.00 V" << "7.00";
        // The rate multiplies the unit price and the line amount, 3.50 to 7.00 and 7.00 to 14.00.
        // The longer amount takes one blank from the gap, so the V stays in its column.
        QTest::newRow("40 columns, rate 2") << false << "2" << head + QString(12, ' ') + "7.00"
                                            << name + QString(12, ' ') + "14.00 V" << "14.00";
        QTest::newRow("32 columns") << true << "1" << head + QString(14, ' ') + "3.50"
                                    << QStringLiteral("Cough Syrup Hon") + QString(13, ' ') + "7.00" << "7.00";
    }
    void itemLines()
    {
        QFETCH(bool, narrow);
        QFETCH(QString, rate);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, total);
        TillDocument d = cashSale();
        d.lines = {line("12345", "Cough Syrup Honey Lemon 200ml", "2", "3.5", "1", "15", "V")};
        d.rate = *Rate::parse(rate);
        const SlipResult res = narrow ? WriteSalesINV_32Cols(d, plain()) : WriteSalesINV(d, plain());
        const QStringList ls = textLines(res.bytes);
        const int at = ls.indexOf(first);
        QVERIFY2(at >= 0, qPrintable(ls.join('\n')));
        // The name line must follow the code line directly, so a line slipped in between them
        // fails here.
        QCOMPARE(ls.at(at + 1), second);
        QCOMPARE(res.invoiceTotal, *Money::parse(total));
    }

    // The amount is price × quantity / pack size less the percent, rounded after the division: two
    // of three at 10 give 6.67, where doubling the rounded 3.33 would give 6.66. One of two at
    // 0.05 is 0.025 and becomes 0.03.
    void lineAmounts_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("amount");
        QTest::newRow("half a unit") << "0.5" << "1" << "10" << "0" << "5.00";
        QTest::newRow("one of a pack of three") << "1" << "3" << "10" << "0" << "3.33";
        QTest::newRow("two of three, half up") << "2" << "3" << "10" << "0" << "6.67";
        QTest::newRow("tender discount 10 %") << "1" << "1" << "10" << "10" << "9.00";
        QTest::newRow("half a cent rounds away from zero") << "1" << "2" << "0.05" << "0" << "0.03";
    }
    void lineAmounts()
    {
        QFETCH(QString, qty);
        QFETCH(QString, pack);
        QFETCH(QString, price);
        QFETCH(QString, percent);
        QFETCH(QString, amount);
        const SlipLine l = line("1", "x", qty.toLatin1(), price.toLatin1(), pack.toLatin1(), "0", "EX");
        QCOMPARE(lineAmount(l, Rate(1), *Money::parse(percent)), *Money::parse(amount));
    }

    // With the tender-discount flag the discount is inside every line and
    // there is no discount block; without it the block shows.
    void discountBlock()
    {
        // The lines of 7.00 and 5.00 less 10 % are 6.30 and 4.50, so with the flag the total is
        // already 10.80. A discount block on top would show the customer the same discount twice.
        TillDocument d = cashSale();
        d.discountPercent = m("10");
        d.discount = m("1.20");
        d.netTotal = m("10.80");
        SlipSettings s = plain();
        s.tenderDiscount = true;
        SlipResult res = WriteSalesINV(d, s);
        QCOMPARE(res.invoiceTotal, m("10.80"));
        QVERIFY(!res.bytes.contains("Discount"));
        s.tenderDiscount = false;
        res = WriteSalesINV(d, s);
        // Without the flag invoiceTotal stays at the amount before the discount, and the 10.80
        // appears in the net total line alone.
        QCOMPARE(res.invoiceTotal, m("12.00"));
        const QStringList ls = textLines(res.bytes);
        QVERIFY(ls.contains(QStringLiteral("Discount @ 10 %")));
        // Label, blanks and amount fill the 40 columns: 9 + 27 + 4 here and 10 + 25 + 5 for the
        // net total.
        QCOMPARE(lineWith(ls, "Discount:"), QStringLiteral("Discount:") + QString(27, ' ') + "1.20");
        QCOMPARE(lineWith(ls, "Net Total:"), QStringLiteral("Net Total:") + QString(25, ' ') + "10.80");
    }

    // Every way of paying a sale, at 40 and 32 columns: the change line names
    // the tender that gave the change and what it gave in its own money.
    void changeLines_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<int>("caseNo");
        // The rows carry an index and not the case, so ChangeCase needs no metatype. The test
        // calls changeCases() again, so the list must come back in the same order each time.
        const QVector<test::ChangeCase> cases = test::changeCases();
        for (int i = 0; i < cases.size(); ++i) {
            QTest::addRow("40, %s", cases.at(i).name) << false << i;
            QTest::addRow("32, %s", cases.at(i).name) << true << i;
        }
    }
    void changeLines()
    {
        QFETCH(bool, narrow);
        QFETCH(int, caseNo);
        const test::ChangeCase c = test::changeCases().at(caseNo);
        TillDocument d = cashSale();
        test::payTillDocument(d, c);
        const QStringList ls = textLines((narrow ? WriteSalesINV_32Cols(d, plain()) : WriteSalesINV(d, plain())).bytes);
        // The label is spelled in two ways, so the search takes either and stops at the first hit;
        // -1 means that the slip has no change line.
        int at = -1;
        for (int i = 0; i < ls.size() && at < 0; ++i)
            if (ls.at(i).startsWith(QLatin1String("Change:")) || ls.at(i).startsWith(QLatin1String("Change :"))) at = i;
        const int width = narrow ? 32 : 40;
        // A sale paid short shows 0.00 on the label's own line, and its label is the one with a
        // blank before the colon.
        if (c.paidShort) {
            QVERIFY(at >= 0);
            QCOMPARE(ls.at(at), narrow ? "Change :    " + QString(16, ' ') + "0.00" : "Change :" + QString(28, ' ') + "0.00");
        } else if (c.changeTender.isEmpty()) {
            // With no tender to name, the label must be missing altogether and not stand there
            // with 0.00.
            QCOMPARE(at, -1);
        } else {
            QVERIFY(at >= 0);
            QCOMPARE(ls.at(at), QStringLiteral("Change:"));
            // The name is cut to 14 or 8 characters and the amount ends in the last column. US
            // Dollar with 1.50 leaves 40 - 9 - 4 = 27 blanks on wide paper; on narrow paper the
            // name becomes US Dolla.
            const QString name = c.changeTender.left(narrow ? 8 : 14);
            QCOMPARE(ls.at(at + 1), name + QString(width - name.size() - c.changeAmount.size(), ' ') + c.changeAmount);
        }
    }

    // Split tender where only the first row gives change: the change line
    // names that row's tender.
    void splitChangeTender()
    {
        TillDocument d = cashSale();
        // The row with the change comes first and is not Cash, so a writer that took the last row,
        // or took Cash for granted, would name the wrong tender.
        d.tenders << TenderRow{QStringLiteral("US Dollar"), m("10"), m("1.50")} << TenderRow{QStringLiteral("Cash"), m("5"), Money()};
        d.tendered = m("15");
        d.change = m("1.50");
        const QStringList ls = textLines(WriteSalesINV(d, plain()).bytes);
        QVERIFY(ls.contains("US Dollar" + QString(26, ' ') + "10.00"));
        QCOMPARE(ls.at(ls.indexOf("Change:") + 1), "US Dollar" + QString(6 + 21, ' ') + "1.50");
    }

    void closingBalance()
    {
        // One line of 50 with nothing tendered puts the whole sale on the account: 100 + 50 =
        // 150.00.
        TillDocument d = cashSale();
        d.lines = {line("1", "Item", "1", "50", "1", "0", "EX")};
        d.sum = m("50");
        d.accountNo = QStringLiteral("AC1");
        d.currentBalance = m("100");
        d.tendered = Money();
        QCOMPARE(lineWith(textLines(WriteSalesINV(d, plain()).bytes), "Closing Bal:"),
                 QStringLiteral("Closing Bal: ") + QString(21, ' ') + "150.00");
        QCOMPARE(lineWith(textLines(WriteSalesINV_32Cols(d, plain()).bytes), "Closing Bal:"),
                 QStringLiteral("Closing Bal: ") + QString(13, ' ') + "150.00");
        // A lay-by prints "Sale Charged to Account" on 32 columns. On both
        // widths its balance is the lay-by's balance before the sale (the
        // "Layby Bal") and the sale, not the debtor balance the screen still
        // holds from an account put aside.
        d.accountNo.clear();
        d.laybyAccountId = QStringLiteral("9");
        // The lay-by's 30 + 50 gives 80.00. The debtor balance of 100 is still in the document, so
        // a writer that used it would print 150.00 again.
        d.toSpend = m("30");
        const QStringList ls = textLines(WriteSalesINV_32Cols(d, plain()).bytes);
        QVERIFY(ls.contains(QStringLiteral("Sale Charged to Account")));
        QCOMPARE(lineWith(ls, "Closing Bal:"), QStringLiteral("Closing Bal: ") + QString(14, ' ') + "80.00");
        QCOMPARE(lineWith(textLines(WriteSalesINV(d, plain()).bytes), "Closing Bal:"),
                 QStringLiteral("Closing Bal: ") + QString(22, ' ') + "80.00");
    }

    void fiscalDeviceLabels_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("total");
        // The currency in both labels follows the rate: 1 gives USD and 1.5 gives ZWL. The two
        // rows use the same sale, so the tender's name plays no part in the difference.
        QTest::newRow("rate 1") << "1" << "VAT-USD : " << "TOTAL-USD:";
        QTest::newRow("rate 1.5") << "1.5" << "VAT-ZWL : " << "TOTAL-ZWL:";
    }
    void fiscalDeviceLabels()
    {
        QFETCH(QString, rate);
        QFETCH(QString, vat);
        QFETCH(QString, total);
        TillDocument d = cashSale();
        d.rate = *Rate::parse(rate);
        SlipSettings s = plain();
        s.isRevMax = true;
        const QStringList ls = textLines(WriteSalesINV(d, s).bytes);
        QVERIFY(lineWith(ls, vat).startsWith(vat + "15.0%"));
        // The line must still fill the paper exactly, so the label's extra characters come out of
        // the gap and the amount does not move.
        QVERIFY(lineWith(ls, total).size() == 40);
        // Without the fiscal device the 32-column VAT line reads "VAT    :".
        const QStringList narrow = textLines(WriteSalesINV_32Cols(cashSale(), plain()).bytes);
        // 0.91 is the tax contained in 7.00 at 15 %, 7.00 × 15 / 115. The line fills the narrow
        // paper as 13 + 15 + 4 columns.
        QCOMPARE(lineWith(narrow, "VAT    :"), QStringLiteral("VAT    :15.0%") + QString(15, ' ') + "0.91");
    }

    void centring()
    {
        SlipSettings s = branchSettings();
        // 20 characters leave (40 - 20) / 2 = 10 blanks; the 18 of the TIN line leave 11.
        s.organisationName = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
        s.tinNo = QStringLiteral("1234567890");
        const QStringList ls = textLines(WriteSalesINV(cashSale(), s).bytes);
        QVERIFY(ls.contains(QString(15, ' ') + "Trading As"));
        QVERIFY(ls.contains(QString(10, ' ') + "ABCDEFGHIJKLMNOPQRST"));
        QVERIFY(ls.contains(QString(11, ' ') + "TIN NO: 1234567890"));
        // Foot message "A,B": each letter after 19 blanks.
        s.tillSlipMessage = QStringLiteral("A,B");
        const QStringList foot = textLines(WriteSalesINV(cashSale(), s).bytes);
        // One letter leaves 19.5 blanks, rounded down to 19; on 32 columns 15.5 becomes 15 in the
        // same way.
        const int a = foot.indexOf(QString(19, ' ') + "A");
        QVERIFY(a > 0);
        QCOMPARE(foot.at(a + 1), QString(19, ' ') + "B");
        // On 32 columns the foot message follows an empty line.
        const QStringList narrow = textLines(WriteSalesINV_32Cols(cashSale(), s).bytes);
        const int na = narrow.indexOf(QString(15, ' ') + "A");
        QVERIFY(na > 0);
        QCOMPARE(narrow.at(na - 1), QString());
    }

    // Without the branch name the 40-column slip has no date line; the
    // 32-column slip always has one.
    void dateLine()
    {
        SlipSettings s = plain();
        QVERIFY(!WriteSalesINV(cashSale(), s).bytes.contains("14/03/2026 Time: 09:26:53"));
        QVERIFY(WriteSalesINV_32Cols(cashSale(), s).bytes.contains("14/03/2026 Time: 09:26:53"));
        s.printBranchName = true;
        QVERIFY(WriteSalesINV(cashSale(), s).bytes.contains("14/03/2026 Time: 09:26:53"));
        const QStringList ls = textLines(WriteSalesINV(cashSale(), plain()).bytes);
        // With no branch lines the title opens the slip. The 18 characters stand after (40 - 18) /
        // 2 = 11 blanks, and the two control characters ahead of them are not counted in the
        // centring.
        QCOMPARE(ls.at(0), QStringLiteral("\x1bG           Fiscal Tax Invoice"));
    }

    // The card copies: the customer copy's marker is followed by exactly five
    // empty lines and the cut, and the invoice begins after them.
    void cardCopies()
    {
        TillDocument d = withCardAndDiscount();
        for (const Writer w : {&WriteSalesINV, &WriteSalesINV_32Cols, &WriteSalesReceipt, &WriteSalesReceipt_32Cols}) {
            TillDocument doc = d;
            // The receipt writers need a payment, so the sale is replaced by accountPayment() with
            // a card of its own. Comparing the function pointers tells the two kinds of writer
            // apart, here and for the expected title below.
            if (w == &WriteSalesReceipt || w == &WriteSalesReceipt_32Cols) {
                doc = accountPayment();
                doc.card = card();
            }
            const QStringList ls = textLines(w(doc, branchSettings()).bytes);
            QCOMPARE(ls.count(QStringLiteral(".....MERCHANT COPY.....")), 1);
            const int at = ls.indexOf(QStringLiteral(".....CUSTOMER COPY....."));
            QVERIFY(at > 0);
            // Six entries follow the marker, five empty lines and the cut. The title is looked for
            // in the seventh, so the copies come off the printer before the invoice or receipt
            // begins.
            QCOMPARE(ls.mid(at + 1, 6), (QStringList{"", "", "", "", "", "\x1dV1"}));
            QVERIFY(ls.at(at + 7).contains(w == &WriteSalesINV || w == &WriteSalesINV_32Cols ? "Fiscal Tax Invoice" : "Account Payment Receipt"));
        }
        // Without a card answer the slip starts with its title.
        QVERIFY(WriteSalesINV(cashSale(), plain()).bytes.startsWith("\x1bG           Fiscal Tax Invoice\r\n"));
    }

    void paymentReceipt()
    {
        QStringList ls = textLines(WriteSalesReceipt(accountPayment(), plain()).bytes);
        QCOMPARE(lineWith(ls, "Amount Paid:"), QStringLiteral("Amount Paid:") + QString(22, ' ') + "100.00");
        // A receipt prints the change on the label's line, unlike a sale, where the tender's name
        // and the amount follow on the next line.
        QCOMPARE(lineWith(ls, "Change:"), QStringLiteral("Change:") + QString(28, ' ') + "50.00");
        QCOMPARE(lineWith(ls, "Closing Bal:"), QStringLiteral("Closing Bal: ") + QString(21, ' ') + "300.00");
        // At rate 2 an amount paid of 10.00 prints as 20.00; a tender below it gives no change.
        TillDocument d = accountPayment();
        d.accAmountPaid = m("10");
        d.rate = r("2");
        d.tendered = m("15");
        ls = textLines(WriteSalesReceipt(d, plain()).bytes);
        // The blank before the figure matters, since without it 120.00 would pass as well.
        QVERIFY(lineWith(ls, "Amount Paid:").endsWith(" 20.00"));
        QVERIFY(lineWith(ls, "Change:").endsWith(" 0.00"));
        // A lay-by payment: "Account No: " with nothing after it and no empty line before it.
        ls = textLines(WriteSalesReceipt(laybyPayment(), plain()).bytes);
        const int at = ls.indexOf(QStringLiteral("Account No: "));
        QVERIFY(at > 0);
        // The rule of 40 dashes, after its control characters, must be the line directly above,
        // which shows that no empty line was added.
        QCOMPARE(ls.at(at - 1), QStringLiteral("\x1bH") + QString(40, '-'));
        // The lay-by's 60 × 2 less the payment's 10 × 2 is 100.00; the 400 inherited from the
        // account payment would give 780.00.
        QCOMPARE(lineWith(ls, "Closing Bal:"), QStringLiteral("Closing Bal: ") + QString(21, ' ') + "100.00");
    }

    // A text longer than its field is cut to the field and the slip is
    // finished (the tills used to stop the slip at that line).
    void overlongTextsAreCut()
    {
        TillDocument d = cashSale();
        d.lines = {line("123456789", "A name of more than twenty-three characters", "1", "1", "1", "0", "EX")};
        // At 45 characters the name is wider than both papers, so it has to give way: the tender
        // line keeps the exact paper width and still ends with the amount.
        d.tenderName = QStringLiteral("A tender with a very long name indeed, really");
        SlipSettings s = plain();
        s.printTillSlipMessage = true;
        s.tillSlipMessage = QString(50, 'M');
        s.tillSlipMessageTop = QString(45, 'T');
        for (const Writer w : {&WriteSalesINV, &WriteSalesINV_32Cols}) {
            const int width = w == &WriteSalesINV ? 40 : 32;
            const SlipResult res = w(d, s);
            QVERIFY(!res.error);
            const QStringList ls = textLines(res.bytes);
            // The cut in last place shows that the slip ran to its end in spite of the long texts.
            QCOMPARE(ls.last(), QStringLiteral("\x1dV1"));
            QVERIFY(ls.contains(QString(width, 'M')));
            QVERIFY(ls.contains(QString(width, 'T')));
            // The code keeps its first 7 digits, so the quantity stays in its own columns.
            QVERIFY(lineWith(ls, "1234567").startsWith("1234567    1 @"));
            const QString tender = lineWith(ls, "A tender");
            QCOMPARE(tender.size(), width);
            QVERIFY(tender.endsWith(" 20.00"));
        }
        SlipSettings r = plain();
        r.printTillSlipMessage = true;
        r.tillSlipMessage = QString(50, 'M');
        TillDocument p = accountPayment();
        p.tenderName = QString(30, 'N');
        const QStringList ls = textLines(WriteSalesReceipt_32Cols(p, r).bytes);
        QCOMPARE(ls.last(), QStringLiteral("\x1dV1"));
        // The narrow receipt keeps 12 of the name's 30 characters: 12 + 14 + 6 fills the 32
        // columns.
        QVERIFY(ls.contains(QString(12, 'N') + QString(14, ' ') + "150.00"));
    }

    // A pack size of 0 cannot be priced: the slip stops at that line, with
    // the error, and what was written before it.
    void packSizeZeroStops()
    {
        TillDocument d = cashSale();
        // The second line is the one that fails, so the first is still priced and counted, and the
        // total is 7.00 and not 12.00.
        d.lines[1].packSize = Quantity();
        const SlipResult res = WriteSalesINV(d, plain());
        QVERIFY(res.error);
        QCOMPARE(res.error->number(), QStringLiteral("11"));
        QCOMPARE(res.invoiceTotal, m("7.00"));
        QVERIFY(res.bytes.contains("10021"));
        QVERIFY(!res.bytes.contains("20455"));
        // The cut is missing as well, so a caller has to look at error before treating these bytes
        // as a finished slip.
        QVERIFY(!res.bytes.contains("\x1d\x56\x31"));
    }

    // The charge acceptance reads as three lines on 40 columns and two on 32:
    // a lone carriage return inside the piece.
    void chargeAcceptance()
    {
        TillDocument d = cashSale();
        d.accountNo = QStringLiteral("AC1");
        // Compared on the raw bytes, because the carriage return without a line feed is the point
        // here and splitting the slip into lines could hide it.
        QVERIFY(WriteSalesINV(d, plain()).bytes.contains("I Accept the order to be charged\r\n into my \raccount (Stated Above)\r\n"));
        QVERIFY(WriteSalesINV_32Cols(d, plain()).bytes.contains("I Accept the order to be charged into my\raccount (Stated Above)\r\n"));
    }
};

}  // namespace tst_slips

// Called outside the namespace, so the class needs its qualified name. The .moc include has to
// come after the class definition, because the generated code refers to it.
QM_TEST_GUILESS_MAIN(tst_slips::TstSlips)
#include "tst_slips.moc"
