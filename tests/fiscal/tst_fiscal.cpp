// The fiscal printers through the simulator: what each driver type sends for
// the same operations, the whole call sequence of a sale's fiscal receipt, of
// a forex sale on printer 2, of a stored transaction's copy, a payment
// receipt and a return slip; a failure part-way through a receipt; the daily
// reports on both printers.
#include "core/branchsettings.h"
#include "core/messages.h"
#include "fiscal/fiscalcopy.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscalpayment.h"
#include "fiscal/fiscalreturn.h"
#include "fiscal/fiscalsale.h"
#include "fiscal/fiscalsimulator.h"
#include "changecases.h"
#include "fiscalfixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_fiscal {

using namespace qm;
using namespace qm::fiscal;
using test::padLeft;
using test::padRight;
using test::sp;

// The text must be a valid amount, because the parse result is dereferenced without a check. Meant
// for literals in the tests.
Money m(const char* t)
{
    return *Money::parse(QString::fromLatin1(t));
}

// A type-3 text line as the log shows it.
QString t3(const QString& text)
{
    return QStringLiteral("PrintText(") + text + QStringLiteral("|0)");
}

const QString kDash34 = QString(34, QLatin1Char('-'));
// Built from kDash34, so it must stay below it: objects of one source file are initialised in the
// order of their definitions.
const QString kSep3 = t3(kDash34);
const QString kRule = QString(34, QLatin1Char('_'));

// Quantity counts single units while the price is for a whole pack. A quantity of 3 with a pack of
// 2 at 12.00 is sold as 1.5 packs, which makes 18.00. The tax group stays text, because the
// drivers take digits or letters.
FiscalSaleLine saleLine(const char* code, const char* name, const char* qty, const char* price, const char* pack, const char* rate,
                        const char* group)
{
    FiscalSaleLine l;
    l.productCode = QString::fromLatin1(code);
    l.name = QString::fromLatin1(name);
    l.quantity = *Quantity::parse(QString::fromLatin1(qty));
    l.price = m(price);
    l.packSize = *Quantity::parse(QString::fromLatin1(pack));
    l.taxRate = m(rate);
    l.taxGroup = QString::fromLatin1(group);
    return l;
}

// A cash sale of a loaf and 3 eggs of a 2-egg tray (1.5 trays), 30 tendered.
FiscalSale cashSale()
{
    FiscalSale s;
    s.transNo = 501;
    s.docNo = 77;
    s.userFullName = QStringLiteral("Anna Banda");
    s.tillNo = 4;
    s.lines = {saleLine("1001", "Bread", "1", "10.00", "1", "15", "1"), saleLine("1002", "Eggs tray", "3", "12.00", "2", "0", "0")};
    // The sum is given here and must agree with the lines: 1 x 10.00 plus 3/2 x 12.00 is 28.00,
    // and 30.00 tendered leaves the change of 2.00. A test that replaces the lines has to set the
    // sum as well.
    s.sum = m("28.00");
    s.discountPercentText = QStringLiteral("0");
    s.tenderName = QStringLiteral("Cash");
    s.tendered = m("30.00");
    s.change = m("2.00");
    s.amountTendered = m("30.00");
    return s;
}

// The calls that are not text lines.
QStringList withoutText(const QStringList& log)
{
    // Drops the entries that start with PrintText(, the text call of types 2 and 3. The text call
    // of type 1 is logged as PrintFiscalText( and would stay in the list.
    QStringList out;
    for (const QString& c : log)
        if (!c.startsWith(QLatin1String("PrintText("))) out << c;
    return out;
}

// Each slot is one test on a fresh fixture. The usual pattern is to adjust globals, rows or a sale
// structure, call one printing function, and compare the simulator's log, its counters and the
// message boxes shown.
class TstFiscal : public QObject {
    Q_OBJECT
    std::unique_ptr<test::FiscalFixture> f;

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so rows do
    // not see each other's log, faults or tables.
    void init() { f = std::make_unique<test::FiscalFixture>(); }
    // The old fixture has to go before init() builds the next. If init() alone replaced it, the
    // new constructor would run first and the old destructor would then take away the clock time
    // just fixed.
    void cleanup() { f.reset(); }

    // One receipt's operations on each driver type: the library calls, in
    // their order and argument kinds, and what a driver writes back.
    void driverTypes_data()
    {
        // The rows hold the complete log of one and the same receipt, so an extra, missing or
        // reordered library call fails the row. Each log entry is the call's name with its
        // arguments separated by bars.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("type 1: three-step connect, discount through the line, P payment, close port")
            << 1
            << QStringList{"Connect(1|9600|0|0|2000)", "Open()", "GetDiagnosticInfo(||||)", "OpenFiscalReceipt(1|4321|4||)",
                           "PrintFiscalText( )", "SaleWithDiscount(1001|Bread|1|10.00|2|-|-10.00)", "Subtotal(1|1|18.00||||||)",
                           "Payment(P|18.00|Cash|0.00)", "PaperFeed(2)", "Separator(1)", "CloseFiscalReceipt(|)", "ClosePort()"};
        QTest::newRow("type 2: post-connect, currencies per receipt, letter A as group 1, ZWL payment")
            << 2
            << QStringList{"Connect(1|9600|0|1|0|)", "PostConnect(1)", "CurrencyID(1)", "PLUCurrencyID(1)",
                           "OpenReceipt(2|0|1|77||VAT-9||Port Elwin|4 Hill Road|MOL|)", "PrintText(||0)",
                           "Sale(1|Bread|10|2|1)", "SubtotalDiscount(2|-10)", "Payment(1|ZWL|18|1)", "PrintText(||0)",
                           "PrintText(||0)", "PrintText(" + QString(40, QLatin1Char('-')) + "||0)", "CloseReceipt()", "Close()"};
        QTest::newRow("type 3: set-up, tax group two up on printer 1, payment kind 2, line feeds")
            << 3
            << QStringList{"SetUp(1|9600|3|1000)", "OpenFiscalBon(1|4321|0|1)", "PrintText(|0)", "SellFree(Bread|3|10|2|-10)",
                           "AddDiscount(0|0|0|0|-10)", "Payment(18|2|0)", "LineFeed()", "LineFeed()", kSep3, "CloseFiscalBon()",
                           "CloseSerialPort()"};
    }
    void driverTypes()
    {
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        g().PrinterTypeID = type;
        // The VAT number is written straight into the table, so branch settings read earlier have
        // to be dropped before printing. VAT-9, the city and the street then appear as arguments
        // of the type-2 OpenReceipt; the other two types do not send them.
        db().execute(QStringLiteral("UPDATE CONTROLS SET VATREGNO = ?"), {QStringLiteral("VAT-9")});
        forgetBranchSettings();
        test::editSession([&](Session& edited) {
            edited.branch.city = QStringLiteral("Port Elwin");
            edited.branch.street = QStringLiteral("4 Hill Road");
        });
        ConnectFiscalPrinter(g().FiscalPort, g().BaudRate);
        // The 77 is the document number. Only the type-2 log shows it, in OpenReceipt; types 1 and
        // 3 open with the operator 1 and the password 4321 from SYSTEMUSERS.
        OpenFiscalReceipt(false, 77);
        QVERIFY(FiscalReceiptOpen());
        // The texts are passed as named variables because the wrappers may write into them, and
        // what they leave there is checked. Type 1 turns an empty text into a single blank, while
        // the other two leave it empty.
        QString empty;
        PrintFiscalText(empty);
        QCOMPARE(empty, type == 1 ? QStringLiteral(" ") : QString());
        QString first = QStringLiteral("1001"), second = QStringLiteral("Bread"), group = type == 2 ? QStringLiteral("A") : QStringLiteral("1");
        // The price is given untidy and the sign empty on purpose. For every type the wrapper
        // hands back the price as 10.00 and takes the sign - from the negative percentage.
        QString price = QStringLiteral(" 10"), qty = QStringLiteral("2"), sign, pct = QStringLiteral("-10.00");
        SellFiscalItem(first, second, group, price, qty, sign, pct);
        QCOMPARE(price, QStringLiteral("10.00"));
        QCOMPARE(sign, QStringLiteral("-"));
        // Two units at 10.00 less 10 percent make 18.00. The same variable goes on to the payment,
        // so the payment entries in the expected logs depend on the subtotal leaving that amount
        // in place.
        QString amount = QStringLiteral("18.00"), subPct = QStringLiteral("-10");
        ApplyFiscalSubtotal(amount, subPct);
        QString mode = QStringLiteral("P"), change = QStringLiteral("0.00"), tender = QStringLiteral("Cash");
        PayFiscalReceipt(mode, amount, change, tender, false);
        if (type == 2) {
            // The type-2 payment overwrites the caller's change and tender texts.
            QCOMPARE(change, QStringLiteral("1"));
            QCOMPARE(tender, QStringLiteral("ZWL"));
        }
        // A feed of 2 is one PaperFeed(2) on type 1, two empty text lines on type 2 and two
        // LineFeed() calls on type 3. The separator is a call of its own on type 1, 40 dashes on
        // type 2 and 34 dashes on type 3.
        FeedFiscalPaper(QStringLiteral("2"));
        PrintFiscalSeparator(QStringLiteral("1"));
        CloseFiscalReceipt();
        QCOMPARE(f->printer(1).log, expected);
        // The comparison with an empty list proves that none of the steps showed a message,
        // whatever the log contains.
        QCOMPARE(f->env.messages().texts(), QStringList());
        QCOMPARE(f->printer(1).fiscalReceipts, 1);
        QVERIFY(!f->printer(1).connected);
    }

    // Each wrapper's own message on a driver code, and the operations that
    // make no call (an unknown driver type, a type-2 subtotal of 0 percent).
    void wrapperMessages_data()
    {
        // The members are calls of the type-3 library, since the fixture sets printer 1 to that
        // type. The second column joins the box's text and title with a slash, and the 7 in it is
        // the code that the simulator is told to return.
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("box");
        QTest::newRow("open") << "OpenFiscalBon" << "Failed to open fiscal receipt: 7/Fiscal Printer Opening Error";
        QTest::newRow("line") << "SellFree" << "Fiscal Printer Error: 7/Fiscal Line Error";
        QTest::newRow("subtotal") << "AddDiscount" << "Fiscal Printer Error: 7/Fiscal Subtotal Error";
        QTest::newRow("payment") << "Payment" << "Fiscal Printer Error: 7/Fiscal Total Error";
        QTest::newRow("text") << "PrintText" << "Fiscal Printer Error: 7/Fiscal Text Error";
        QTest::newRow("feed") << "LineFeed" << "Failed to Feed Paper: 7/Fiscal Printer Error";
    }
    void wrapperMessages()
    {
        QFETCH(QString, member);
        QFETCH(QString, box);
        // Makes a single library call fail with code 7 while a whole sale is printed, so the
        // wrapper is tested in its real place in the sequence and the clean-up after it is tested
        // as well.
        fiscal::FiscalSimulator::shared().failOn(1, member, 7);
        PrintFiscalSalesINV(cashSale(), documents::SlipSettings(), Rate(1));
        QStringList shown;
        for (const Message& msg : f->env.messages().boxes) shown << msg.text + QLatin1Char('/') + msg.title;
        // Looks for the box among all that were shown instead of comparing the list, because calls
        // such as PrintText and LineFeed occur several times in one sale and each of them can
        // fail.
        QVERIFY2(shown.contains(box), qPrintable(shown.join(QLatin1Char(';'))));
        // Whatever failed, the port is free afterwards.
        QVERIFY(!f->printer(1).connected);
        QCOMPARE(f->printer(1).receipt, FiscalSimulator::Receipt::None);
    }

    // A connect that fails stops at the failing step with that step's box;
    // type 1 closes the port only after the diagnostics, type 2 closes on a
    // positive code and takes a negative one as connected.
    void connectFailures_data()
    {
        // The calls column is the full log up to the point where connecting stops. It shows which
        // failures are followed by a close call and which are not.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("box");
        QTest::newRow("type 1 connect") << 1 << "Connect" << 7 << QStringList{"Connect(1|9600|0|0|2000)"}
                                        << "Failed to init connection with printer: 7";
        QTest::newRow("type 1 open") << 1 << "Open" << 7 << QStringList{"Connect(1|9600|0|0|2000)", "Open()"}
                                     << "Failed to connect to printer: 7";
        QTest::newRow("type 1 diagnostics") << 1 << "GetDiagnosticInfo" << 7
                                            << QStringList{"Connect(1|9600|0|0|2000)", "Open()", "GetDiagnosticInfo(||||)", "ClosePort()"}
                                            << "Failed to get diagnostic information: 7";
        QTest::newRow("type 2 positive") << 2 << "Connect" << 7 << QStringList{"Connect(1|9600|0|1|0|)", "Close()"}
                                         << "Failed to init connection with printer: 7";
        // The code -1 lets connecting go on to PostConnect and shows no box, hence the empty last
        // column. FiscalErrorCode() must still return -1 afterwards.
        QTest::newRow("type 2 negative") << 2 << "Connect" << -1 << QStringList{"Connect(1|9600|0|1|0|)", "PostConnect(1)"} << "";
    }
    void connectFailures()
    {
        QFETCH(int, type);
        QFETCH(QString, member);
        QFETCH(int, code);
        QFETCH(QStringList, calls);
        QFETCH(QString, box);
        g().PrinterTypeID = type;
        FiscalSimulator::shared().failOn(1, member, code);
        ConnectFiscalPrinter(1, 9600);
        QCOMPARE(f->printer(1).log, calls);
        // An empty box text stands for no message at all, so it is turned into an empty list and
        // not into a list with one empty string.
        QCOMPARE(f->env.messages().texts(), box.isEmpty() ? QStringList() : QStringList{box});
        if (!box.isEmpty()) QCOMPARE(f->env.messages().boxes.at(0).icon, MsgIcon::None);
        QCOMPARE(FiscalErrorCode(), code);
    }

    // With driver type 0 the wrappers must do nothing: no library call, no message and no change
    // of state. The open flag is set beforehand, so that the check at the end shows that closing
    // without a driver does not clear it.
    void noDriverTypeMakesNoCall()
    {
        g().PrinterTypeID = 0;
        SetFiscalReceiptOpen(true);
        ConnectFiscalPrinter(1, 9600);
        OpenFiscalReceipt(false, 0);
        PrintFiscalText(QStringLiteral("x"));
        CloseFiscalReceipt();
        // Uses find() because printer() returns a reference and so could not express that there is
        // no device for the port.
        QVERIFY(FiscalSimulator::shared().find(1) == nullptr);
        QVERIFY(FiscalReceiptOpen());
        QCOMPARE(f->env.messages().texts(), QStringList());
    }

    void fiscalVatCode()
    {
        QCOMPARE(GetFiscalVatCode(f->db(), 1), QStringLiteral("1"));
        // The fixture stores only the tax codes 1 and 2. For a code without a row the function
        // falls back to the letter B.
        QCOMPARE(GetFiscalVatCode(f->db(), 9), QStringLiteral("B"));
    }

    // The cash sale's whole receipt on a type-3 printer 1.
    void saleReceipt()
    {
        const Money total = PrintFiscalSalesINV(cashSale(), documents::SlipSettings(), Rate(1));
        QCOMPARE(total, m("28.00"));
        // The tax groups 1 and 0 go out as 3 and 2, and the eggs as a quantity of 1.5 at 12. The
        // payment registers the 30 tendered and not the 28 due. The change is printed as text,
        // ending at column 36.
        const QStringList expected{
            "SetUp(1|9600|3|1000)",
            "OpenFiscalBon(1|4321|0|1)",
            t3("           Fiscal Tax Invoice"),
            t3("               Cash Sale"),
            kSep3,
            t3("10/03/2026 Time: 18:30:00"),
            t3("Inv No:   77"),
            t3("Trans No: 501"),
            t3("Till Operator : Anna Banda"),
            t3("Till Number : 4"),
            kSep3,
            "SellFree(Bread|3|10|1|0)",
            "SellFree(Eggs tray|2|12|1.5|0)",
            "AddDiscount(0|0|0|0|0)",
            "Payment(30|2|0)",
            "LineFeed()",
            t3("Change:"),
            t3(sp(32) + "2.00"),
            "LineFeed()",
            "LineFeed()",
            "CloseFiscalBon()",
            "CloseSerialPort()",
        };
        QCOMPARE(f->printer(1).log, expected);
        QCOMPARE(f->printer(1).fiscalReceipts, 1);
        // The day total counts the value of the goods, 10.00 + 18.00, and not the 30.00 handed
        // over.
        QCOMPARE(f->printer(1).dayTotal, m("28.00"));
        QCOMPARE(f->env.messages().texts(), QStringList());
    }

    // Every way of paying a sale: the fiscal receipt's change names the tender
    // that gave it and what it gave in its own money.
    void changeLines_data() { test::addChangeCaseRows(); }
    void changeLines()
    {
        // The row carries only an index into changeCases(), so the case itself is read from the
        // shared table that also supplies the row names.
        QFETCH(int, caseNo);
        const test::ChangeCase c = test::changeCases().at(caseNo);
        FiscalSale s = cashSale();
        // A single line replaces the two of cashSale(), and the sum is replaced with it by the
        // amount due that all cases share.
        s.lines = {saleLine("1001", "Bread", "1", "12.00", "1", "15", "1")};
        s.sum = test::changeCaseDue();
        const documents::TenderRow& first = c.rows.first();
        s.tenderName = first.name;
        s.tenderExchange = first.rate;
        s.tendered = first.amount;
        s.amountTendered = first.amount;
        // The screen's change is in the base currency; a tender at another
        // rate also keeps it in its own money.
        s.change = first.change.div(first.rate);
        s.otherChange.reset();
        if (first.rate != Rate(1)) s.otherChange = first.change;
        // A single tender is described by the sale's own fields. The list is filled only when
        // there are at least two rows, and the first row's values stay in the sale's fields as
        // well.
        if (c.rows.size() > 1) s.tenders = c.rows;
        documents::SlipSettings settings;
        settings.printTenderedAmount = true;
        PrintFiscalSalesINV(s, settings, Rate(1));
        const QStringList log = f->printer(1).log;
        const qsizetype at = log.indexOf(t3("Change:"));
        // Two different captions are involved. "Change :" with a blank before the colon and an
        // amount of 0.00 belongs to a sale paid short, while "Change:" stands alone above the line
        // with the tender that gave the change.
        QCOMPARE(log.contains(t3("Change :" + sp(24) + "0.00")), c.paidShort);
        if (c.changeTender.isEmpty()) {
            QCOMPARE(at, qsizetype(-1));
        } else {
            QVERIFY(at >= 0);
            // The name stands on the left and the amount ends at column 36: Cash with 2.00 has 28
            // blanks between them. Reading with value() yields an empty string past the end of the
            // log, so a missing line fails the comparison without stopping the program.
            QCOMPARE(log.value(at + 1), t3(c.changeTender + sp(36 - int(c.changeTender.size() + c.changeAmount.size())) + c.changeAmount));
        }
    }

    // Card slips first (merchant copy with PURCHASE, then customer copy), and
    // an account sale's payment, balance and signature block.
    void accountSaleWithCard()
    {
        FiscalSale s = cashSale();
        // The account number and the holder make this an account sale. The balance set below is
        // the one before the sale, so the receipt has to add the 28.00 itself.
        s.accountNo = QStringLiteral("AC1001");
        s.holder = {QStringLiteral("Mr"), QStringLiteral("Sam"), QStringLiteral("Moyo"), QStringLiteral("4 Hill Road"),
                    QStringLiteral("Northend"), QStringLiteral("Port Elwin")};
        s.currentBalance = m("100.00");
        documents::CardDetails card;
        card.accountType = QStringLiteral("CHEQUE");
        card.terminalId = QStringLiteral("T1");
        card.approvedAmount = QStringLiteral("28.00");
        s.card = card;
        documents::SlipSettings settings;
        settings.printTenderedAmount = true;
        PrintFiscalSalesINV(s, settings, Rate(1));
        const QStringList log = f->printer(1).log;
        const QStringList calls = withoutText(log);
        // The first receipt opened is a non-fiscal one (OpenBon), since the card slips are printed
        // before OpenFiscalBon starts the sale's own receipt.
        QCOMPARE(calls.mid(0, 2), (QStringList{"SetUp(1|9600|3|1000)", "OpenBon(1|4321)"}));
        // The word belongs to the merchant copy alone, so one occurrence over both card slips is
        // the right count.
        QCOMPARE(log.count(t3("PURCHASE")), 1);
        QVERIFY(log.indexOf(t3(".....MERCHANT COPY.....")) < log.indexOf(t3(".....CUSTOMER COPY.....")));
        QVERIFY(log.indexOf(t3(".....CUSTOMER COPY.....")) < log.indexOf("OpenFiscalBon(1|4321|0|1)"));
        QCOMPARE(f->printer(1).nonFiscalReceipts, 2);
        // The account is charged with the sum of 28, although the structure still carries 30.00 as
        // tendered from cashSale().
        QVERIFY(log.contains("Payment(28|2|0)"));
        QCOMPARE(log.count(t3("Sale Charged to Account")), 2);
        // The old balance of 100.00 and the sale of 28.00 give 128.00. The caption has 13
        // characters and the amount 27 columns, so this line is 40 wide.
        QVERIFY(log.contains(t3("Closing Bal: " + padRight("128.00", 27))));
        QVERIFY(log.contains(t3("I Accept the order to be charged into my")));
        QVERIFY(log.indexOf(t3("Signature:______________________________")) > log.indexOf(t3("I Accept the order to be charged into my")));
        QCOMPARE(f->printer(1).fiscalReceipts, 1);
    }

    // A forex tender selects printer 2 (type 2, version 2): currency 2 on the
    // receipt, prices at the tender's rate, the payment in USD. The sale's
    // own tender decides, not the printer selected before it, and the
    // selection stays on it for what the till prints next.
    void forexSaleOnPrinter2()
    {
        // Makes sure that printer 1 is selected at the start; otherwise the end of the test would
        // not prove that the sale itself made the switch.
        QCOMPARE(SelectedFiscalPrinter(), FiscalPrinterChoice::First);
        db().execute(QStringLiteral("UPDATE CONTROLS SET VATREGNO = ?"), {QStringLiteral("VAT-9")});
        forgetBranchSettings();
        test::editSession([&](Session& edited) {
            edited.branch.city = QStringLiteral("Port Elwin");
            edited.branch.street = QStringLiteral("4 Hill Road");
        });
        FiscalSale s = cashSale();
        // The line and the sum are in the base currency, while the 25.00 tendered is in dollars.
        // At rate 2 the bread is registered at 20, and the printer's day total grows by 20.00. The
        // letter A is what this driver type takes as group 1.
        s.lines = {saleLine("1001", "Bread", "1", "10.00", "1", "15", "A")};
        s.sum = m("10.00");
        s.tenderName = QStringLiteral("US Dollar");
        s.isForex = true;
        s.tendered = m("25.00");
        s.tenderExchange = Rate(2);
        s.change = m("5.00");
        PrintFiscalSalesINV(s, documents::SlipSettings(), Rate(2));
        // Text lines are left out here; the point is the currency 2 chosen before the receipt
        // opens and the same 2 in the payment. The tender is named US Dollar in the sale but goes
        // to the printer as USD.
        QCOMPARE(withoutText(f->printer(2).log),
                 (QStringList{"Connect(2|9600|0|1|0|)", "PostConnect(1)", "CurrencyID(2)", "PLUCurrencyID(2)",
                              "OpenReceipt(2|0|1|77||VAT-9||Port Elwin|4 Hill Road|MOL|)", "Sale(1|Bread|20|1|1)",
                              "Payment(2|USD|25|1)", "CloseReceipt()", "Close()"}));
        // Printer 1 must not even have been connected, since the selection happens before the
        // first library call.
        QVERIFY(FiscalSimulator::shared().find(1) == nullptr);
        QCOMPARE(f->printer(2).fiscalReceipts, 1);
        QCOMPARE(f->printer(2).dayTotal, m("20.00"));
        QCOMPARE(SelectedFiscalPrinter(), FiscalPrinterChoice::Second);

        // The next sale is paid in the base currency: back on printer 1.
        PrintFiscalSalesINV(cashSale(), documents::SlipSettings(), Rate(1));
        QCOMPARE(f->printer(1).fiscalReceipts, 1);
        QCOMPARE(f->printer(2).fiscalReceipts, 1);
        QCOMPARE(SelectedFiscalPrinter(), FiscalPrinterChoice::First);
    }

    // Until a tender is chosen (a copy or a reading printed first in the
    // program's run) the till prints on its first printer, the one it
    // always has; the second may not exist.
    void firstPrinterUntilATenderIsChosen()
    {
        // The fixture selects the first printer explicitly. Resetting the layer again drops that
        // choice, so the next check sees the layer's own default.
        FiscalLayer::instance().reset();
        QCOMPARE(SelectedFiscalPrinter(), FiscalPrinterChoice::First);
        // With type 0 there is no driver for the second printer. Printing on it would make no
        // call, and the count of receipts on printer 1 would stay at 0.
        g().Printer2TypeID = 0;
        ConnectFiscalPrinter(g().FiscalPort, g().BaudRate);
        OpenNonFiscalReceipt();
        QVERIFY(FiscalReceiptOpen());
        PrintNonFiscalText(QStringLiteral("Cash pick-up"));
        CloseNonFiscalReceipt();
        QCOMPARE(f->printer(1).nonFiscalReceipts, 1);
        QVERIFY(FiscalSimulator::shared().find(2) == nullptr);
        QCOMPARE(f->env.messages().texts(), QStringList());
    }

    // A run-time error part-way through the receipt ends it; the receipt is
    // thrown away and the port freed, so the next sale opens its own.
    void failureMidReceiptLeavesNoOpenReceipt_data()
    {
        // Both faults arise in the program's own arithmetic or conversion and not from a driver
        // code, so the path differs from that of the wrapper messages.
        QTest::addColumn<QString>("fault");
        QTest::newRow("pack size of 0") << "pack";
        QTest::newRow("discount that is no number") << "discount";
    }
    void failureMidReceiptLeavesNoOpenReceipt()
    {
        QFETCH(QString, fault);
        FiscalSale bad = cashSale();
        // A default Quantity is 0, and the quantity has to be divided by the pack size. The fault
        // sits in the second line, so the bread is already registered when the error occurs and
        // there is an open receipt to throw away.
        if (fault == QLatin1String("pack")) bad.lines[1].packSize = Quantity();
        else bad.discountPercentText = QStringLiteral("ten");
        PrintFiscalSalesINV(bad, documents::SlipSettings(), Rate(1));
        // One box for the whole failure: the clean-up that follows must not add messages of its
        // own.
        QCOMPARE(f->env.messages().boxes.size(), 1);
        QCOMPARE(f->env.messages().boxes.at(0).icon, MsgIcon::None);
        // Kept as a reference, so the checks after the second sale look at the same device and its
        // counters run on. The bad receipt counts as cancelled and not as fiscal, which is why one
        // fiscal receipt is expected at the end.
        FiscalSimulator::Device& d = f->printer(1);
        QCOMPARE(d.receipt, FiscalSimulator::Receipt::None);
        QVERIFY(!d.connected);
        QCOMPARE(d.cancelledReceipts, 1);
        QCOMPARE(d.fiscalReceipts, 0);

        // Removes the box of the failed sale, so that the next comparison covers the second sale
        // alone.
        f->env.messages().clear();
        PrintFiscalSalesINV(cashSale(), documents::SlipSettings(), Rate(1));
        QCOMPARE(f->env.messages().texts(), QStringList());
        QCOMPARE(d.fiscalReceipts, 1);
    }

    // A tax letter the type-3 library cannot take as a number: that line is
    // not registered and the receipt still closes.
    void letterOnType3IsRefusedButReceiptCloses()
    {
        FiscalSale s = cashSale();
        // Type 3 computes its tax group from a number, 1 becoming 3, and cannot do so with a
        // letter. B is also what GetFiscalVatCode returns for an unknown tax code.
        s.lines[0].taxGroup = QStringLiteral("B");
        PrintFiscalSalesINV(s, documents::SlipSettings(), Rate(1));
        QCOMPARE(f->env.messages().texts(), QStringList{"13 Type mismatch"});
        QCOMPARE(f->env.messages().titles(), QStringList{"Application Error"});
        // The eggs are the one line registered. Unlike a pack size of 0, this error stays within
        // the line's own wrapper: the receipt is not cancelled and counts as fiscal.
        QCOMPARE(f->printer(1).log.filter("SellFree(").size(), 1);
        QCOMPARE(f->printer(1).fiscalReceipts, 1);
    }

    // A stored transaction printed as a copy, in its line order, its amounts
    // at the rate passed (2), the tender record's as stored.
    void storedTransactionCopy()
    {
        // Stores one line of transaction 700 as type 8, with its own line total; the date and time
        // are those of the sale. The fixture's clock stands a day later, so the copy shows whether
        // it prints the stored time.
        const auto line = [&](int lineNo, int product, const char* qty, const char* price, const char* pack, int tax, const char* total) {
            f->db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, TRANTYPE, PRODUCTCODE, QUANTITY, SELLINGPRICE, PACKSIZE, "
                            "TAXCODE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, USERID, TIMETRANS, TTIME, ACCOUNTID, SCRIPTNO, "
                            "AUTHORIZEDBY, CORPORATEMEMBER) VALUES (700, ?, 8, ?, ?, ?, ?, ?, ?, 0, 0, 1, ?, ?, 0, 0, 0, '')",
                            {lineNo, product, QString::fromLatin1(qty), QString::fromLatin1(price), QString::fromLatin1(pack), tax,
                             QString::fromLatin1(total), QDate(2026, 3, 9), QTime(14, 5)});
        };
        // The second line is stored first.
        line(2, 1002, "3", "12.00", "2", 2, "18.00");
        line(1, 1001, "2", "10.00", "1", 1, "20.00");
        // The total of 38 is 20.00 + 18.00, and 50 tendered leaves 12 change. The exchange rate
        // stored with the tender is 1, while the copy below is printed at rate 2.
        f->db().execute("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, "
                        "USERID, TIMETRANS) VALUES (700, 8, 38, 50, 12, 1, 1, ?)",
                        {QDate(2026, 3, 9)});
        PrintFiscalTransactionSlip(f->db(), 700, Rate(2));
        const QStringList expected{
            "SetUp(1|9600|3|1000)",
            "OpenBon(1|4321)",
            t3("        ********COPY********"),
            t3(sp(15) + "CASH"),
            t3(kRule),
            t3("Trans No : 700"),
            t3("Operator : Anna Banda"),
            t3("09/03/2026 02:05 PM"),
            t3(kRule),
            t3("1001   " + padRight("2", 5) + " @" + padRight("20.00", 17)),
            t3(padLeft("Bread", 19) + padRight("40.00", 15)),
            t3("1002   " + padRight("3", 5) + " @" + padRight("24.00", 17)),
            t3(padLeft("Eggs tray", 19) + padRight("36.00", 15)),
            t3(kRule),
            t3("TOTAL :" + padRight("76.00", 27) + "#"),
            t3(padLeft("Cash", 14) + padRight("50.00", 20)),
            t3("Change:"),
            t3(padLeft("Cash", 12) + padRight("12.00", 22)),
            t3("VAT: " + padRight("5.22", 29)),
            kSep3,
            "LineFeed()",
            "LineFeed()",
            "CloseBon()",
            "CloseSerialPort()",
        };
        QCOMPARE(f->printer(1).log, expected);
        QCOMPARE(f->env.messages().texts(), QStringList());
    }

    // Each card record prints a merchant and a customer copy, both marked as
    // reprints, before the copy of the transaction.
    void copyWithCardPrintsReprintsFirst()
    {
        f->db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, TRANTYPE, PRODUCTCODE, QUANTITY, SELLINGPRICE, PACKSIZE, "
                        "TAXCODE, LINETOTAL, USERID, TIMETRANS, TTIME) VALUES (702, 1, 2, 1001, 1, 10, 1, 1, 10, 1, ?, ?)",
                        {QDate(2026, 3, 9), QTime(9, 0)});
        // The EFT columns are what makes this tender a card record. The account number is stored
        // already masked, and the slip has to show it unchanged.
        f->db().execute("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, EFTACCOUNTTYPE, "
                        "EFTTERMINALID, EFTMERCHANTNO, EFTACCOUNTNO, EFTTRANSNO, EFTREFERENCENO, USERID, TIMETRANS) "
                        "VALUES (702, 2, 10, 10, 0, 'CHEQUE', 'T1', 'M9', '****1234', 'R55', 'RR66', 1, ?)",
                        {QDate(2026, 3, 9)});
        PrintFiscalTransactionSlip(f->db(), 702, Rate(1));
        const QStringList log = f->printer(1).log;
        // Merchant copy, customer copy and the copy of the transaction are three separate
        // non-fiscal receipts.
        QCOMPARE(f->printer(1).nonFiscalReceipts, 3);
        QCOMPARE(log.count(t3("........REPRINT........")), 2);
        QCOMPARE(log.count(t3("PURCHASE")), 1);
        QVERIFY(log.contains(t3("CARD NUMBER: ****1234")));
        QVERIFY(log.contains(t3("APPROVED AMOUNT: 10.00")));
        // The last reprint mark is compared, so both card slips must come before the transaction's
        // copy.
        QVERIFY(log.lastIndexOf(t3("........REPRINT........")) < log.indexOf(t3("        ********COPY********")));
    }

    // A card row stored with the whole number (before numbers were masked)
    // prints on the copy with its last four digits only.
    void copyMasksAStoredWholeCardNumber()
    {
        f->db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, TRANTYPE, PRODUCTCODE, QUANTITY, SELLINGPRICE, PACKSIZE, "
                        "TAXCODE, LINETOTAL, USERID, TIMETRANS, TTIME) VALUES (703, 1, 2, 1001, 1, 10, 1, 1, 10, 1, ?, ?)",
                        {QDate(2026, 3, 9), QTime(9, 0)});
        f->db().execute("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, EFTACCOUNTNO, EFTTRANSNO, "
                        "USERID, TIMETRANS) VALUES (703, 2, 10, 10, '4242424242424242', 'R56', 1, ?)",
                        {QDate(2026, 3, 9)});
        PrintFiscalTransactionSlip(f->db(), 703, Rate(1));
        const QStringList log = f->printer(1).log;
        // Sixteen digits become twelve asterisks and the last four digits, once on the merchant
        // copy and once on the customer copy.
        QCOMPARE(log.count(t3("CARD NUMBER: ************4242")), 2);
        // filter() matches parts of an entry, so the whole number must not turn up anywhere in the
        // log, within a longer text or in another call.
        QVERIFY(log.filter("4242424242424242").isEmpty());
    }

    // A type of 0 means that no line is stored at all. The 99 stores a line whose tender type has
    // no record, which is a different error with a different box.
    void copyOfNothing_data()
    {
        QTest::addColumn<int>("tranType");
        QTest::addColumn<QString>("box");
        QTest::newRow("no lines") << 0 << "Transaction not found/COD Conversion Error";
        QTest::newRow("type gone") << 99 << "Tender Type Not Found/Invoice Preview Error";
    }
    void copyOfNothing()
    {
        QFETCH(int, tranType);
        QFETCH(QString, box);
        if (tranType != 0)
            f->db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, TRANTYPE, PRODUCTCODE, USERID) VALUES (701, 1, ?, 1001, 1)",
                            {tranType});
        PrintFiscalTransactionSlip(f->db(), 701, Rate(1));
        // value(0) gives a default Message if no box was shown, so the comparison fails with a
        // readable text. The reference keeps that temporary alive until the end of the function.
        const Message& msg = f->env.messages().boxes.value(0);
        QCOMPARE(msg.text + QLatin1Char('/') + msg.title, box);
        // Both errors are found before the printer is connected, so nothing has to be closed or
        // cancelled.
        QVERIFY(FiscalSimulator::shared().find(1) == nullptr);
    }

    // An account payment of 100 on a balance of 500, 150 tendered.
    void paymentReceipt()
    {
        FiscalPayment p;
        p.transNo = 801;
        p.docNo = 33;
        p.userFullName = QStringLiteral("Anna Banda");
        p.tillNo = 4;
        p.accountNo = QStringLiteral("AC1001");
        p.holder = {QStringLiteral("Mr"), QStringLiteral("Sam"), QStringLiteral("Moyo"), QStringLiteral("4 Hill Road"),
                    QStringLiteral("Northend"), QStringLiteral("Port Elwin")};
        p.amountPaid = m("100.00");
        p.currentBalance = m("500.00");
        p.tenderName = QStringLiteral("Cash");
        p.tendered = m("150.00");
        // The branch's address is set here because the fixture switches the branch header off in
        // SETUP only; this receipt takes it from the settings passed in.
        documents::SlipSettings s;
        s.localBranchName = QStringLiteral("Main Street");
        s.branchStreet = QStringLiteral("4 Hill Road");
        s.branchArea = QStringLiteral("Northend");
        s.branchCity = QStringLiteral("Port Elwin");
        s.branchPhone = QStringLiteral("0123");
        WriteFiscalSalesReceipt(p, s, Rate(1));
        // The address lines are centred in 36 columns: Northend has 8 characters and so gets 14
        // blanks. Of the 150.00 tendered, 100.00 is paid in and 50.00 returned as change, and the
        // balance falls from 500.00 to 400.00.
        const QStringList expected{
            "SetUp(1|9600|3|1000)",
            "OpenBon(1|4321)",
            t3("    Account Payment Receipt"),
            kSep3,
            t3(sp(12) + "Main Street"),
            t3(sp(12) + "4 Hill Road"),
            t3(sp(14) + "Northend"),
            t3(sp(13) + "Port Elwin"),
            t3(sp(13) + "Tel : 0123"),
            kSep3,
            "LineFeed()",
            t3("Account No: AC1001"),
            t3("Mr Sam Moyo"),
            t3("4 Hill Road"),
            t3("Northend"),
            t3("Port Elwin"),
            "LineFeed()",
            t3("10-Mar-2026 Time: 18:30:00"),
            t3("DOC No: 33"),
            t3("Trans No: 801"),
            t3("Till Operator : Anna Banda"),
            t3("Till Number : 4"),
            t3("Desc" + sp(26) + "Amount"),
            kSep3,
            t3("Amount Paid:" + padRight("100.00", 24)),
            kSep3,
            t3("Cash" + sp(12) + padRight("150.00", 20)),
            t3("Change:" + padRight("50.00", 29)),
            t3("Closing Bal: " + padRight("400.00", 27)),
            kSep3,
            "CloseBon()",
            "CloseSerialPort()",
        };
        QCOMPARE(f->printer(1).log, expected);
        // An account payment is no sale, so it is opened with OpenBon and counted as a non-fiscal
        // receipt.
        QCOMPARE(f->printer(1).nonFiscalReceipts, 1);
    }

    // Two units at 12.50 returned, authorised by Sue, with the till message.
    void returnSlip()
    {
        FiscalReturn r;
        r.transNo = 901;
        r.userFullName = QStringLiteral("Anna Banda");
        r.tillNo = 4;
        r.authoriserId = 3;
        r.authoriserName = QStringLiteral("Sue Mwale");
        r.discountPercentText = QStringLiteral("0");
        // The second quantity is the number of units returned, and the amount after it is the
        // price of one: 2 x 12.50 gives the 25.00 of the slip. No line value is passed here, so it
        // has to be computed.
        r.lines = {FiscalReturnLine{QStringLiteral("1001"), QStringLiteral("Bread"), Quantity(1), Quantity(2), m("12.50"), m("15"),
                                    QStringLiteral("VT")}};
        documents::SlipSettings s;
        s.printTillSlipMessage = true;
        // The message is split at the comma into two lines, each centred in 40 columns. The blank
        // after the comma stays with the second part, which is therefore 11 characters long and
        // gets 14 blanks in front.
        s.tillSlipMessage = QStringLiteral("Thank you, Come again");
        PrintFiscalRefund(r, s);
        const QStringList expected{
            "SetUp(1|9600|3|1000)",
            "OpenBon(1|4321)",
            t3("              Sales Return"),
            kSep3,
            t3("Date:10/03/2026Time: 18:30:00"),
            t3("Till Operator : Anna Banda"),
            t3("Authorized By : Sue Mwale"),
            t3("Till Number : 4"),
            t3("Trans No: 901"),
            kSep3,
            t3("1001   " + padRight("2", 5) + " @" + padRight("12.50", 18)),
            t3(padLeft("Bread", 15) + padRight("25.00", 21)),
            "LineFeed()",
            kSep3,
            t3("TOTAL :" + padRight("25.00", 29)),
            t3(sp(15) + "Thank you"),
            t3(sp(14) + " Come again"),
            "LineFeed()",
            "LineFeed()",
            "LineFeed()",
            "CloseBon()",
            "CloseSerialPort()",
        };
        QCOMPARE(f->printer(1).log, expected);
    }

    // The credit note splits the same 25.00 into net and tax: 25.00 / 1.15 is 21.74, which leaves
    // 3.26. Value lines are negative, but the refund line shows the amount paid out as positive.
    void creditNote()
    {
        FiscalReturn r;
        r.transNo = 901;
        r.discountPercentText = QStringLiteral("0");
        // Set for the credit note; returnSlip() prints the same goods without it.
        r.highestTaxRate = m("15");
        r.lines = {FiscalReturnLine{QStringLiteral("1001"), QStringLiteral("Bread"), Quantity(1), Quantity(2), m("12.50"), m("15"),
                                    QStringLiteral("VT")}};
        PrintFiscalCreditNote(r, documents::SlipSettings());
        const QStringList log = f->printer(1).log;
        for (const QString& l : {padLeft("Bread", 23) + padRight("-25.00", 17) + " VT", "SUB TOTAL EXCL:" + padRight("-21.74", 25),
                                 "Tax Total     15.0%" + padRight("-3.26", 21), "TOTAL INCL:" + padRight("-25.00", 29),
                                 "REFUND :" + padRight("25.00", 32)})
            QVERIFY2(log.contains(t3(l)), qPrintable(l));
    }

    // A return of a sale at 10 %: its prices already carry the discount
    // (1.65 less 10 % is 1.48 a unit) and its line refunds what was paid
    // (4.45 for three, the sale's 4.95 less its 0.50): the slip and the
    // credit note show the discount and refund the lines' value, not less
    // the discount a second time.
    void aDiscountedReturnIsNotDiscountedAgain()
    {
        FiscalReturn r;
        r.transNo = 902;
        r.discountPercentText = QStringLiteral("10");
        r.discountInPrices = m("0.50");
        r.highestTaxRate = m("15");
        // The line's own value is passed last because the rounded price cannot give it: 3 x 1.48
        // is 4.44, while 4.45 was paid. A form that multiplied again would be a cent off.
        r.lines = {FiscalReturnLine{QStringLiteral("1001"), QStringLiteral("Bread"), Quantity(1), Quantity(3), m("1.48"), m("15"),
                                    QStringLiteral("VT"), m("4.45")}};
        PrintFiscalRefund(r, documents::SlipSettings());
        QStringList log = f->printer(1).log;
        for (const QString& l : {padLeft("Bread", 15) + padRight("4.45", 21), "TOTAL :" + padRight("4.45", 29), QStringLiteral("Discount @ 10 %"),
                                 "Discount:" + padRight("0.50", 27), "Net Total:" + padRight("4.45", 26)})
            QVERIFY2(log.contains(t3(l)), qPrintable(l + " in " + log.join('\n')));
        // Empties the log between the two forms, so that a line of the slip cannot satisfy a check
        // meant for the credit note. The slip's amounts end at column 36, the credit note's at
        // column 40.
        f->printer(1).log.clear();
        PrintFiscalCreditNote(r, documents::SlipSettings());
        log = f->printer(1).log;
        for (const QString& l : {padLeft("Bread", 23) + padRight("-4.45", 17) + " VT", "TOTAL INCL:" + padRight("-4.45", 29),
                                 "Discount:" + padRight("0.50", 31), "Net Total:" + padRight("4.45", 30), "REFUND :" + padRight("4.45", 32)})
            QVERIFY2(log.contains(t3(l)), qPrintable(l + " in " + log.join('\n')));
    }

    // Goods back, 25.00 of them, 15.00 of which the delivery still owed, or
    // had been paid in loyalty points: both forms say what came off the
    // delivery or went back as points, and what is paid back, after the
    // lines' value.
    void aReturnSaysWhatIsPaidBack_data()
    {
        // Both rows expect the same arithmetic, 25.00 less 15.00 leaving 10.00 to pay back. Only
        // the caption and the field that carries the 15.00 differ.
        QTest::addColumn<bool>("points");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a delivery's goods") << false << "Off COD delivery:";
        QTest::newRow("goods paid in part in points") << true << "Points back:";
    }
    void aReturnSaysWhatIsPaidBack()
    {
        QFETCH(bool, points);
        QFETCH(QString, caption);
        FiscalReturn r;
        r.transNo = 903;
        r.discountPercentText = QStringLiteral("0");
        r.highestTaxRate = m("15");
        (points ? r.pointsBack : r.offDelivery) = m("15");
        r.lines = {FiscalReturnLine{QStringLiteral("1001"), QStringLiteral("Bread"), Quantity(1), Quantity(2), m("12.50"), m("15"),
                                    QStringLiteral("VT")}};
        PrintFiscalRefund(r, documents::SlipSettings());
        QStringList log = f->printer(1).log;
        // indexOf() gives -1 for a missing line, and position 0 belongs to the connecting call, so
        // a line that was found has a position above 0.
        const qsizetype total = log.indexOf(t3("TOTAL :" + padRight("25.00", 29)));
        QVERIFY2(total > 0, qPrintable(log.join('\n')));
        // Takes the two entries right after the total, so both their wording and their place are
        // checked. Points back: has 12 characters, which leaves 24 columns for the amount.
        QCOMPARE(log.mid(total + 1, 2),
                 (QStringList{t3(caption + padRight("15.00", 36 - int(caption.size()))), t3("Paid back:" + padRight("10.00", 26))}));
        f->printer(1).log.clear();
        PrintFiscalCreditNote(r, documents::SlipSettings());
        log = f->printer(1).log;
        const qsizetype refund = log.indexOf(t3("REFUND :" + padRight("25.00", 32)));
        QVERIFY2(refund > 0, qPrintable(log.join('\n')));
        // The same two lines follow the refund line on the credit note, there 40 columns wide
        // instead of 36.
        QCOMPARE(log.mid(refund + 1, 2),
                 (QStringList{t3(caption + padRight("15.00", 40 - int(caption.size()))), t3("Paid back:" + padRight("10.00", 30))}));
    }

    // X and Z readings on both printers; the selector is left on printer 2.
    void dailyReports()
    {
        // The text 0 asks for the Z reading and, further down, 2 asks for the X reading. The two
        // printers have different driver types, so one request becomes ReportDaily on printer 1
        // and ZReport on printer 2.
        PrintFiscalDailyReport(QStringLiteral("0"), QString(), QString());
        QCOMPARE(f->printer(1).log, (QStringList{"SetUp(1|9600|3|1000)", "ReportDaily(1|0)", "CloseSerialPort()"}));
        QCOMPARE(f->printer(2).log, (QStringList{"Connect(2|9600|0|1|0|)", "PostConnect(1)", "ZReport()", "Close()"}));
        QCOMPARE(f->printer(1).zReports, 1);
        QCOMPARE(f->printer(2).zReports, 1);
        QCOMPARE(SelectedFiscalPrinter(), FiscalPrinterChoice::Second);
        // With the same port set for both printers the reading is taken once, on printer 1.
        // Printer 2 gets no X reading, and this time the selection ends on the first printer.
        g().FiscalPort2 = 1;
        PrintFiscalDailyReport(QStringLiteral("2"), QString(), QString());
        QCOMPARE(f->printer(1).xReports, 1);
        QCOMPARE(f->printer(2).xReports, 0);
        QCOMPARE(SelectedFiscalPrinter(), FiscalPrinterChoice::First);
    }
};

}  // namespace tst_fiscal

// Q_OBJECT is used in a .cpp file here, so the .moc file included below has to supply the class's
// meta-object; without it the program does not link.
QM_TEST_GUILESS_MAIN(tst_fiscal::TstFiscal)
#include "tst_fiscal.moc"
