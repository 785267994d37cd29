// The drawn till documents: the sale invoice and the credit note rendered to
// PDF and read back with pdftotext, the card copies as documents of their
// own with their paper cuts, the positions and type sizes that matter (logo
// strip, QR square, the line after it) through a recording paint device,
// failures while drawing, and the QR picture.
#include "core/apperror.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "changecases.h"
#include "docfixture.h"
#include "recordingpage.h"
#include "documents/graphicdocs.h"
#include "documents/graphicpage.h"
#include "documents/sliptext.h"
#include "platform/rawprint.h"
#include "testsupport.h"
#include "testmain.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QtTest>

using namespace qm;
using namespace qm::documents;
using docfixture::m;

namespace tst_graphicdocs {

using recordingpage::DrawnPicture;
using recordingpage::DrawnText;
using recordingpage::kDotsPerMm;
using recordingpage::linesAsExpected;
using recordingpage::RecordingDevice;
using recordingpage::RecordingOutput;

SlipSettings settings() { return docfixture::branchSettings(); }

// Builds the print settings of a test: printer name, size factor and forced paper cut. The name is
// the one init() puts in the session.
GraphicPrint receiptPrinter(int amplifier = 1, bool cut = false) { return {QStringLiteral("Receipt"), amplifier, cut}; }

// Turns the plain cash sale of 7.00 + 5.00 = 12.00 into the named case. Some cases change the
// settings as well as the document, so the caller must print with the same s it passed in. A name
// that matches no branch returns the plain cash sale without complaint; "cash" relies on that, and
// a misspelt name would go the same way.
TillDocument saleCase(const QString& name, SlipSettings& s)
{
    TillDocument d = docfixture::cashSale();
    if (name == QLatin1String("account")) {
        d.accountNo = QStringLiteral("AC1001");
        d.holder = {QStringLiteral("Mr"), QStringLiteral("Sam"), QStringLiteral("Moyo"), QStringLiteral("4 Hill Road"),
                    QStringLiteral("Northend"), QStringLiteral("Port Elwin")};
        // The balance before the sale; with the 12.00 charged the page must close at 42.00.
        // Nothing is tendered, so no change may be printed.
        d.currentBalance = m("30.00");
        d.tendered = Money();
        d.change = Money();
    } else if (name == QLatin1String("layby")) {
        d.laybyAccountId = QStringLiteral("77");
        d.holder = {QString(), QStringLiteral("Sam"), QStringLiteral("Moyo"), QStringLiteral("4 Hill Road"), QStringLiteral("Northend"),
                    QStringLiteral("Port Elwin")};
        // Owed on the lay-by before the sale; the debtor balance box holds
        // an account put aside.
        d.toSpend = m("30.00");
        d.currentBalance = m("100.00");
        d.tendered = Money();
        d.change = Money();
    } else if (name == QLatin1String("fiscal device, foreign tender")) {
        s.isRevMax = true;
        s.revMaxSerialNo = QStringLiteral("RMX-9");
        // The foreign tender makes the totals read USD; the credit note case without it reads ZWL.
        d.forexTender = true;
        d.device = {QStringLiteral("DEV-7"), QStringLiteral("12"), QStringLiteral("345"), QStringLiteral("678")};
        // The text that is drawn as the QR square.
        d.revmaxText = QStringLiteral("https://fdms.example/verify?r=100234");
    } else if (name == QLatin1String("compressed")) {
        s.compressedSlip = true;
    } else if (name == QLatin1String("discount in the tender")) {
        // With this setting the discount goes into the prices: 3.50 prints as 3.15, 7.00 as 6.30
        // and 5.00 as 4.50, adding up to 10.80 with no discount line.
        s.tenderDiscount = true;
        d.discountPercent = m("10");
        d.discount = m("1.20");
        d.netTotal = m("10.80");
    } else if (name == QLatin1String("overall discount")) {
        // The same 10 % without the tender setting: prices stay whole, the total reads 12.00, and
        // the discount of 1.20 and the net 10.80 follow on lines of their own.
        d.discountPercent = m("10");
        d.discountPercentText = QStringLiteral("10");
        d.discount = m("1.20");
        d.netTotal = m("10.80");
    } else if (name == QLatin1String("fiscal printer, rate 2")) {
        s.isFiscalPrinter = true;
        // Prices are multiplied by the rate, so 12.00 prints as 24.00. Tendered and change are
        // already in the tender's money: 30.00 - 24.00 = 6.00.
        d.rate = *Rate::parse(QStringLiteral("2"));
        d.tendered = m("30.00");
        d.change = m("6.00");
    } else if (name == QLatin1String("cash on delivery")) {
        d.tenderName = QStringLiteral("COD OUT");
        d.delivery = {QStringLiteral("Ann Banda"), QStringLiteral("9 Reef Lane"), QStringLiteral("Bayside"), QStringLiteral("Port Elwin")};
    } else if (name == QLatin1String("cash customer, short tendered")) {
        d.customer = {QStringLiteral("Ann Banda"), QStringLiteral("V-88"), QStringLiteral("T-99"), QStringLiteral("9 Reef Lane"),
                      QStringLiteral("0777 123")};
        // Less than the 12.00 due, so there is no change to give and the page has to say 0.00.
        d.tendered = m("10.00");
        d.change = Money();
    } else if (name == QLatin1String("no branch name, no messages")) {
        // Without the branch name the address and the date go as well, as the row's absent lines
        // check.
        s.printBranchName = false;
        s.printTillSlipMessage = false;
        s.organisationName.clear();
    }
    return d;
}

CreditNote cashReturn()
{
    CreditNote n;
    n.transNo = 100301;
    n.originalInvoiceNo = QStringLiteral("100234");
    n.userFullName = QStringLiteral("Tina Till");
    n.tillNo = 3;
    n.printedAt = QDateTime(QDate(2026, 3, 15), QTime(10, 5, 0));
    n.lines << CreditNoteLine{QStringLiteral("10021"), QStringLiteral("Paracetamol 500mg Tablets"), *Quantity::parse(QStringLiteral("1")),
                              *Quantity::parse(QStringLiteral("2")), m("12.50"), m("15"), QStringLiteral("VT")};
    n.highestTaxRate = m("15");
    n.refundRecorded = m("25.00");
    return n;
}

// Does for the credit note what saleCase does for the invoice, with the same rule: s may be
// changed, and an unknown name gives the plain cash return.
CreditNote returnCase(const QString& name, SlipSettings& s)
{
    CreditNote n = cashReturn();
    if (name == QLatin1String("discount already in the prices")) {
        n.discountPercent = m("10");
        n.discountPercentText = QStringLiteral("10");
        // The price of 12.50 is already reduced: 25.00 / 0.9 = 27.78, less 25.00 is 2.78. The page
        // may mention the discount but not take it off again, which would give 22.50.
        n.discountInPrices = m("2.78");
    } else if (name == QLatin1String("account")) {
        n.accountNo = QStringLiteral("AC1001");
        n.holder = {QStringLiteral("Mr"), QStringLiteral("Sam"), QStringLiteral("Moyo"), QStringLiteral("4 Hill Road"),
                    QStringLiteral("Northend"), QStringLiteral("Port Elwin")};
    } else if (name == QLatin1String("layby")) {
        n.laybyAccountId = QStringLiteral("77");
        n.holder = {QString(), QStringLiteral("Sam"), QStringLiteral("Moyo"), QStringLiteral("4 Hill Road"), QStringLiteral("Northend"),
                    QStringLiteral("Port Elwin")};
    } else if (name == QLatin1String("fiscal device")) {
        s.isRevMax = true;
        s.revMaxSerialNo = QStringLiteral("RMX-9");
        n.device = {QStringLiteral("DEV-7"), QStringLiteral("12"), QStringLiteral("345"), QStringLiteral("678")};
        n.reason = QStringLiteral("Damaged");
        n.fiscalReference = QStringLiteral("https://fdms.example/verify?r=100301");
    } else if (name == QLatin1String("half unit, untaxed line, customer")) {
        // Half of 5.00 is 2.50, untaxed. The refund becomes 27.50 and the amount before tax 21.74
        // + 2.50 = 24.24, while the tax stays 3.26.
        n.lines << CreditNoteLine{QStringLiteral("20455"), QStringLiteral("Plasters Assorted"), *Quantity::parse(QStringLiteral("1")),
                                  *Quantity::parse(QStringLiteral("0.5")), m("5.00"), Money(), QStringLiteral("EX")};
        n.customer = {QStringLiteral("Ann Banda"), QStringLiteral("V-88"), QStringLiteral("T-99"), QStringLiteral("9 Reef Lane"),
                      QStringLiteral("0777 123")};
        n.refundRecorded = m("27.50");
    } else if (name == QLatin1String("recorded refund in the tender's currency")) {
        n.rate = *Rate::parse(QStringLiteral("2"));
        // Recorded in the tender's money already. The price is multiplied by the rate, 12.50 to
        // 25.00, but the refund must not be, or it would print as 100.00.
        n.refundRecorded = m("50.00");
    }
    return n;
}

// Checks the drawn pages by two routes. Normally the print goes to files in m_out, whose text is
// read back; after record() it goes to devices that remember each text and picture with its
// position and font. Both routes hang on global hooks, set and released around each test.
class TstGraphicDocs : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_env;
    QString m_out;
    // Shared ownership keeps a recorded device alive after the output that drew on it is gone, so
    // the test can look at it afterwards.
    QList<std::shared_ptr<RecordingDevice>> m_recorded;

    QList<QStringList> printedDocuments() const { return recordingpage::printedDocuments(m_out); }
    int cuts() const { return recordingpage::paperCuts(m_out); }
    // Must be called before printing. The factory holds this object's list, so cleanup() has to
    // take it out again.
    void record()
    {
        setGraphicOutputFactory([this](const QString&) { return std::make_unique<RecordingOutput>(&m_recorded); });
    }

private Q_SLOTS:
    // The folder must exist before printing is sent to it. While it is set, documents arrive there
    // as files instead of at a printer.
    void init()
    {
        m_env = std::make_unique<test::TestEnv>();
        m_out = m_env->file(QStringLiteral("printed"));
        QDir().mkpath(m_out);
        platform::setRawPrintFolder(m_out);
        test::editSession([&](Session& edited) { edited.printers.pos = QStringLiteral("Receipt"); });
        m_recorded.clear();
    }
    void cleanup()
    {
        // Factory and print folder are global and would outlive the test, so both are reset before
        // the environment they point into is destroyed.
        setGraphicOutputFactory({});
        platform::setRawPrintFolder(QString());
        m_env.reset();
    }

    // Each row lists lines that must be on the page and lines that must not. The second list
    // matters as much: it catches a block that belongs to another kind of sale.
    void saleInvoicePage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The name is cut to 22 characters, "Paracetamol 500mg Tabl". The asterisk stands before
        // the taxed line and is missing from the exempt one.
        const QStringList always{"Fiscal Tax Invoice", "10021 2 @ 3.50", "*Paracetamol 500mg Tabl 7.00 VT"};
        // Of the 7.00 taxed at 15 %, 6.09 is before tax and 0.91 is tax; with the exempt 5.00 that
        // gives 11.09.
        QTest::newRow("cash") << "cash"
                              << always + QStringList{"Cash Sale", "Quillomart Holdings", "Trading As Harbour Pharmacy", "Open 7 days",
                                                      "12 Quay Street", "Waterfront", "Tel : 555 0101", "VAT REG NO: VAT-4471",
                                                      "TIN NO: 2000112233", "Email:harbour@example.com", "14/03/2026 Time: 09:26:53",
                                                      "Trans No: 100234", "Till Operator : Tina Till", "Till Number : 3",
                                                      "Code Qty Price Amount Inc", "Plasters Assorted 5.00 EX",
                                                      "SUB TOTAL EXCL 11.09", "TAX TOTAL 15.0% 0.91", "Invoice Total: 12.00",
                                                      "Cash 20.00", "Change:", "Cash 8.00", "Thank you", "Come again"}
                              << QStringList{"DEVICE ID", "Closing Bal", "Revmax Serial No", "Discount @", "Deliver to:"};
        QTest::newRow("account") << "account"
                                 << always + QStringList{"Account Sale", "Account No: AC1001", "Mr Sam Moyo", "4 Hill Road",
                                                         "Sale Charged to Account", "Closing Bal: 42.00",
                                                         "I Accept the order to be charged", "Nat ID NO:______________________________",
                                                         "Signature:______________________________"}
                                 << QStringList{"Cash Sale", "Change"};
        QTest::newRow("layby") << "layby"
                               << always + QStringList{"LayBy Sale", "Sam Moyo", "Layby Sale Charged", "Closing Bal: 42.00"}
                               << QStringList{"Account No:", "Change"};
        // The fiscal device swaps the wording of the totals, so the usual total and tax lines have
        // to be gone, not merely joined by the new ones.
        QTest::newRow("fiscal device, foreign tender")
            << "fiscal device, foreign tender"
            << always + QStringList{"DEVICE ID:DEV-7", "FISCAL DAY COUNT: 12", "ZIMRA INVOICE NO: 345", "ZIMRA RECEIPT NO: 678",
                                    "Trans No (Invoice No): 100234", "TOTAL VAT-USD:15.0% 0.91", "TOTAL-USD Incl 12.00",
                                    "NOTE: Prices are VAT inclusive", "VAT CATEGORY IS DENOTED BY (VT, EX, NV)", "Revmax Serial No:RMX-9"}
            << QStringList{"Invoice Total", "TAX TOTAL"};
        // The compressed form puts each product on one line, with the name cut to 16 characters,
        // and draws transaction, till and operator together.
        QTest::newRow("compressed") << "compressed"
                                    << QStringList{"Port Elwin Tel:555 0101", "Trans No: 100234 Till:3 Tina Till",
                                                   "*Paracetamol 500m 2 7.00 VT", "Plasters Assorted 1 5.00 EX"}
                                    << QStringList{"Till Operator", "10021 2 @"};
        QTest::newRow("discount in the tender")
            << "discount in the tender" << QStringList{"10021 2 @ 3.15", "*Paracetamol 500mg Tabl 6.30 VT", "Plasters Assorted 4.50 EX", "Invoice Total: 10.80"}
            << QStringList{"Discount @", "Net Total"};
        QTest::newRow("overall discount") << "overall discount"
                                          << QStringList{"Invoice Total: 12.00", "Discount @ 10 %", "Discount: 1.20", "Net Total: 10.80"}
                                          << QStringList{};
        QTest::newRow("fiscal printer, rate 2") << "fiscal printer, rate 2"
                                                << QStringList{"10021 2 @ 7.00", "*Paracetamol 500mg Tabl 14.00 VT", "Invoice Total ZWL 24.00", "Cash 6.00"}
                                                << QStringList{"Invoice Total:"};
        QTest::newRow("cash on delivery") << "cash on delivery"
                                          << QStringList{"Deliver to:", "Ann Banda", "9 Reef Lane", "Bayside",
                                                         "I accept to have received the order.",
                                                         "Payment Method:_________________________"}
                                          << QStringList{"I Accept the order to be charged"};
        // "Change : 0.00", with a blank before the colon, is the line of a short payment;
        // "Change:" heads the change that is given. The row needs the first and forbids the
        // second.
        QTest::newRow("cash customer, short tendered")
            << "cash customer, short tendered"
            << QStringList{"Customer Name: Ann Banda", "Customer VAT: V-88", "Customer TIN NO: T-99", "Address:9 Reef Lane",
                           "customer Contact: 0777 123", "Change : 0.00"}
            << QStringList{"Change:"};
        QTest::newRow("no branch name, no messages")
            << "no branch name, no messages" << QStringList{"Trans No: 100234"}
            << QStringList{"12 Quay Street", "14/03/2026", "Trading As", "Open 7 days", "Thank you"};
    }
    void saleInvoicePage()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        SlipSettings s = settings();
        const TillDocument doc = saleCase(name, s);
        // saleCase may have altered s, so the same s is passed on and not a fresh settings().
        const GraphicResult r = PrintGraphicSalesINV(doc, s, receiptPrinter());
        QCOMPARE(r.documents, 1);
        const QList<QStringList> docs = printedDocuments();
        QCOMPARE(docs.size(), 1);
        QVERIFY(linesAsExpected(docs.first(), present, absent));
        // No forced cut was asked for, so none may be recorded.
        QCOMPARE(cuts(), 0);
    }

    // Every way of paying a sale: the drawn invoice's change names the tender
    // that gave it and what it gave in its own money.
    void changeLines_data() { test::addChangeCaseRows(); }
    void changeLines()
    {
        QFETCH(int, caseNo);
        const test::ChangeCase c = test::changeCases().at(caseNo);
        TillDocument doc = docfixture::cashSale();
        test::payTillDocument(doc, c);
        PrintGraphicSalesINV(doc, settings(), receiptPrinter());
        const QList<QStringList> docs = printedDocuments();
        QCOMPARE(docs.size(), 1);
        const QStringList& ls = docs.first();
        // Looks for a whole line that reads exactly "Change:", so "Change : 0.00" is not taken for
        // it.
        const qsizetype at = ls.indexOf(QStringLiteral("Change:"));
        QCOMPARE(ls.contains(QStringLiteral("Change : 0.00")), c.paidShort);
        if (c.changeTender.isEmpty()) {
            QCOMPARE(at, qsizetype(-1));
        } else {
            QVERIFY(at >= 0);
            // The tender and its amount stand on the line right below the heading. value() gives
            // an empty string past the end, so a missing line fails the comparison instead of
            // stopping the run.
            QCOMPARE(ls.value(at + 1), c.changeTender + QLatin1Char(' ') + c.changeAmount);
        }
    }

    void invoiceTotalIsTheSumOfThePrintedAmounts()
    {
        SlipSettings s = settings();
        TillDocument doc = docfixture::cashSale();
        // 3 x 0.335 = 1.005 prints as 1.01 (halves away from zero); 1.01 + 7.00 + 5.00.
        doc.lines << docfixture::line("30001", "Gauze", "3", "0.335", "1", "15", "VT");
        const GraphicResult r = PrintGraphicSalesINV(doc, s, receiptPrinter());
        QCOMPARE(r.invoiceTotal, m("13.01"));
        // The taxed amounts 7.00 and 1.01 contain 8.01 x 15 / 115 = 1.0448, hence 1.04.
        QCOMPARE(r.vatTotal, m("1.04"));
    }

    void cardCopiesAreDocumentsOfTheirOwn_data()
    {
        QTest::addColumn<bool>("forcedCut");
        QTest::addColumn<int>("cuts");
        QTest::newRow("forced paper cut") << true << 3;
        QTest::newRow("no forced cut") << false << 0;
    }
    // A card sale prints three documents in a fixed order: merchant copy, customer copy, invoice.
    // Each gets its own cut when cutting is forced, so the cuts are three or none.
    void cardCopiesAreDocumentsOfTheirOwn()
    {
        QFETCH(bool, forcedCut);
        QFETCH(int, cuts);
        TillDocument doc = docfixture::cashSale();
        doc.card = docfixture::card();
        const GraphicResult r = PrintGraphicSalesINV(doc, settings(), receiptPrinter(1, forcedCut));
        QCOMPARE(r.documents, 3);
        const QList<QStringList> docs = printedDocuments();
        QCOMPARE(docs.size(), 3);
        QVERIFY(docs[0].contains("Online Receipt"));
        QVERIFY(docs[0].contains("Harbour Pharmacy"));
        QVERIFY(docs[0].contains("TERMINAL ID: T0042"));
        QVERIFY(docs[0].contains("APPROVED AMOUNT: 12.50"));
        QVERIFY(docs[0].contains("PURCHASE"));
        QVERIFY(docs[0].contains(".....MERCHANT COPY....."));
        QVERIFY(docs[1].contains(".....CUSTOMER COPY....."));
        // PURCHASE is on the merchant's copy only.
        QVERIFY(!docs[1].contains("PURCHASE"));
        QVERIFY(docs[2].contains("Fiscal Tax Invoice"));
        QVERIFY(!docs[2].contains(".....CUSTOMER COPY....."));
        // The fetched local variable hides the method of the same name, so this-> is needed to
        // reach the count of recorded cuts.
        QCOMPARE(this->cuts(), cuts);
    }

    // The logo strip, the QR square and the line after it, and the type
    // sizes, at amplifiers 1 and 2: sizes and the 9 and 40 mm moves scale,
    // the 1, 5 and 20 mm offsets do not, and the foot message stays at 8 points.
    void positionsAndSizes_data()
    {
        QTest::addColumn<int>("amp");
        QTest::newRow("amplifier 1") << 1;
        QTest::newRow("amplifier 2") << 2;
    }
    void positionsAndSizes()
    {
        QFETCH(int, amp);
        // Switches to the recording devices before the print; nothing reaches the folder in this
        // test.
        record();
        SlipSettings s = settings();
        const TillDocument doc = saleCase(QStringLiteral("fiscal device, foreign tender"), s);
        PrintGraphicSalesINV(doc, s, receiptPrinter(amp));
        QCOMPARE(m_recorded.size(), 1);
        const RecordingDevice& page = *m_recorded.first();
        const auto& pictures = page.engine.pictures;
        QCOMPARE(pictures.size(), 2);
        // The strip starts 1 mm down at any size, but its 80 x 8 mm grow with the amplifier.
        QCOMPARE(pictures[0].rect, QRectF(0, 1 * kDotsPerMm, 80 * amp * kDotsPerMm, 8 * amp * kDotsPerMm));
        // The picture itself keeps its pixels at both amplifiers; only the rectangle it is drawn
        // into grows.
        QCOMPARE(pictures[0].size, QSize(401, 33));
        const QRectF qr = pictures[1].rect;
        QCOMPARE(qr.x(), 20 * kDotsPerMm);
        QCOMPARE(qr.width(), 30 * amp * kDotsPerMm);
        QCOMPARE(qr.height(), 30 * amp * kDotsPerMm);

        // The first text line starts 9 x amp below the top; the serial line
        // 40 x amp below where the QR square was placed from, 1 mm in.
        const DrawnText* first = page.text(QStringLiteral("Quillomart Holdings"));
        QVERIFY(first);
        // Text is recorded by its baseline, so the ascent is taken off to get the top of the line.
        // The metrics are asked for this device, because its resolution decides how many dots the
        // ascent is.
        QCOMPARE(qRound(first->baseline.y() - QFontMetricsF(first->font, &page).ascent()), qRound(9.0 * amp * kDotsPerMm));
        const DrawnText* serial = page.text(QStringLiteral("Revmax Serial No:"));
        QVERIFY(serial);
        QCOMPARE(serial->baseline.x(), 1 * kDotsPerMm);
        const double serialTop = serial->baseline.y() - QFontMetricsF(serial->font, &page).ascent();
        // The square is drawn 5 mm below the place reached on the page, so those 5 mm come off
        // before the scaled 40 mm are added. At amplifier 2 the line starts 75 mm below the top of
        // the square.
        QCOMPARE(qRound(serialTop), qRound(qr.y() - 5 * kDotsPerMm + 40.0 * amp * kDotsPerMm));

        // A text that was not drawn gives an empty family and size 0, so the comparison fails with
        // readable values instead of following a null pointer.
        const auto sizeOf = [&](const QString& part) {
            const DrawnText* t = page.text(part);
            return t ? std::make_tuple(t->font.family(), t->font.pointSizeF(), t->font.bold()) : std::make_tuple(QString(), 0.0, false);
        };
        QCOMPARE(sizeOf(QStringLiteral("Fiscal Tax Invoice")), std::make_tuple(QStringLiteral("Times New Roman"), 12.0 * amp, true));
        QCOMPARE(sizeOf(QStringLiteral("12 Quay Street")), std::make_tuple(QStringLiteral("Times New Roman"), 8.0 * amp, false));
        QCOMPARE(sizeOf(QStringLiteral("-----")), std::make_tuple(QStringLiteral("Courier New"), 9.0 * amp, true));
        QCOMPARE(sizeOf(QStringLiteral("Paracetamol")), std::make_tuple(QStringLiteral("Courier New"), 7.0 * amp, true));
        QCOMPARE(sizeOf(QStringLiteral("TOTAL-USD Incl")), std::make_tuple(QStringLiteral("Courier New"), 8.0 * amp, true));
        QCOMPARE(sizeOf(QStringLiteral("Thank you")), std::make_tuple(QStringLiteral("Times New Roman"), 8.0, true));
    }

    // The logo file, when there is one, fills the strip's canvas from its
    // top-left corner; without it the branch name is written there.
    void logoStripCanvas()
    {
        // Taken before a logo file is saved, so this strip shows the written name. The order
        // matters, as the later call finds the file.
        const QImage named = logoStrip(QStringLiteral("Harbour Pharmacy"), 8);
        QCOMPARE(named.size(), QSize(401, 33));
        QImage logo(20, 10, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(branchLogoPath(), "BMP"));
        const QImage strip = logoStrip(QStringLiteral("Harbour Pharmacy"), 8);
        QCOMPARE(strip.size(), QSize(401, 33));
        QCOMPARE(strip.pixelColor(5, 5), QColor(Qt::red));
        // The logo is 20 pixels wide, so 5 lies inside it and 30 outside. White there shows that
        // the picture is placed at its own size and not stretched over the canvas.
        QCOMPARE(strip.pixelColor(30, 5), QColor(Qt::white));
        QVERIFY(strip != named);
    }

    void qrPicture()
    {
        const QImage qr = qrCodeImage(QStringLiteral("https://fdms.example/verify?r=100234"), 4);
        QVERIFY(!qr.isNull());
        QCOMPARE(qr.width(), qr.height());
        // The quiet zone is white and the finder pattern's corner black.
        QCOMPARE(qr.pixelColor(0, 0), QColor(Qt::white));
        // With 4 pixels to a module and a quiet zone of 4 modules, the first dark pixel is at 4 x
        // 4 = 16 in both directions.
        QCOMPARE(qr.pixelColor(4 * 4, 4 * 4), QColor(Qt::black));
        // An empty text gives a null picture, not the code of an empty string.
        QVERIFY(qrCodeImage(QString()).isNull());

        // Without a fiscal reference the companion's picture is used; without
        // that either, the document cannot be drawn.
        try {
            // Blanks alone count as no reference, and the companion's picture does not exist yet,
            // so the call must throw. QFAIL catches the case that it does not.
            documentQrCode(QStringLiteral("  "));
            QFAIL("no QR picture was found");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), QStringLiteral("53"));
        }
        QDir().mkpath(QFileInfo(companionQrImagePath()).absolutePath());
        QImage companion(57, 57, QImage::Format_RGB32);
        companion.fill(Qt::black);
        QVERIFY(companion.save(companionQrImagePath(), "JPEG"));
        // The saved picture is recognised by its size of 57 x 57. With a reference given, the next
        // check expects the drawn code, although the companion's file is still there.
        QCOMPARE(documentQrCode(QString()).size(), QSize(57, 57));
        QCOMPARE(documentQrCode(QStringLiteral("REF")).size(), qrCodeImage(QStringLiteral("REF")).size());
    }

    // A failure while drawing drops the unfinished document, cuts nothing and
    // reaches the caller; the card copies already printed stay printed.
    void failureDropsTheUnfinishedDocument_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("number");
        QTest::newRow("pack size 0") << "pack" << "11";
        QTest::newRow("no QR picture") << "qr" << "53";
    }
    void failureDropsTheUnfinishedDocument()
    {
        QFETCH(QString, fault);
        QFETCH(QString, number);
        SlipSettings s = settings();
        TillDocument doc = docfixture::cashSale();
        doc.card = docfixture::card();
        // The zero pack size is on the second line, so the failure comes after the first has been
        // drawn. The other fault turns the fiscal device on for a sale that has no reference and
        // no companion picture.
        if (fault == QLatin1String("pack")) doc.lines[1].packSize = Quantity();
        else s.isRevMax = true;
        try {
            PrintGraphicSalesINV(doc, s, receiptPrinter(1, true));
            QFAIL("the drawing went through");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), number);
        }
        // Two card copies were finished and cut before the invoice began. A third document or a
        // third cut would mean that the broken invoice had gone out.
        QCOMPARE(printedDocuments().size(), 2);
        QCOMPARE(cuts(), 2);
    }

    // A printer the system does not know prints nothing and says so.
    void unknownPrinterIsNotReady()
    {
        // The print folder would accept a name of any kind, so it is taken away and the system
        // itself has to look for the printer.
        platform::setRawPrintFolder(QString());
        const GraphicResult r = PrintGraphicSalesINV(docfixture::cashSale(), settings(), {QStringLiteral("no-such-printer-xyz"), 1, false});
        // The failure is told by a count of zero and a box; no exception reaches the caller.
        QCOMPARE(r.documents, 0);
        QCOMPARE(m_env->messages().boxes.size(), 1);
        QCOMPARE(m_env->messages().boxes.first().text, QStringLiteral("Receipt printer Not Ready"));
        QCOMPARE(m_env->messages().boxes.first().title, QStringLiteral("Printing Error"));
    }

    // The typefaces the documents name come out as faces of the same
    // metrics, and the columns' face has a fixed pitch.
    void typefacesAreMetricCompatible()
    {
        const QFontInfo courier{QFont(QStringLiteral("Courier New"))};
        QVERIFY(courier.fixedPitch());
        QVERIFY2((QStringList{"Courier New", "Liberation Mono", "Cousine", "Nimbus Mono PS"}.contains(courier.family().section(QStringLiteral(" ["), 0, 0))),
                 qPrintable(courier.family()));
        const QFontInfo times{QFont(QStringLiteral("Times New Roman"))};
        QVERIFY2((QStringList{"Times New Roman", "Liberation Serif", "Tinos", "Nimbus Roman"}.contains(times.family().section(QStringLiteral(" ["), 0, 0))),
                 qPrintable(times.family()));
    }

    // An amplifier of 0 would shrink type and pictures to nothing, so it is raised to 1, while 3
    // passes unchanged. The session is put back to 0 at the end.
    void amplifierBelowOneIsOne()
    {
        test::editSession([&](Session& edited) { edited.printers.fontSizeAmplifier = 0; });
        QCOMPARE(graphicPrintSettings().amplifier, 1);
        test::editSession([&](Session& edited) { edited.printers.fontSizeAmplifier = 3; });
        QCOMPARE(graphicPrintSettings().amplifier, 3);
        test::editSession([&](Session& edited) { edited.printers.fontSizeAmplifier = 0; });
    }

    void creditNotePage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The credit note cuts the name at 23 characters and puts no asterisk before it. The unit
        // price stays positive while the line amount is negative.
        const QStringList lines{"10021 2 @ 12.50", "Paracetamol 500mg Table -25.00 VT", "Code Qty Price Amount Inc"};
        // Amounts and totals are negative, but the refund is printed as a positive sum. The area
        // line of the branch, Waterfront, is on the invoice and not here.
        QTest::newRow("cash") << "cash"
                              << lines + QStringList{"Sales Return / Credit Note", "Quillomart Holdings", "Trading As Harbour Pharmacy",
                                                     "12 Quay Street", "Port Elwin", "Tel : 555 0101", "Date:15/03/2026Time: 10:05:00",
                                                     "Till Operator : Tina Till", "Till Number : 3", "Trans No: 100301",
                                                     "SUB TOTAL EXCL: -21.74", "Tax Total 15.0% -3.26", "TOTAL INCL: -25.00",
                                                     "REFUND : 25.00", "Thank you", "Come again"}
                              << QStringList{"Waterfront", "Discount", "DEVICE ID", "Customer Name", "REASON"};
        QTest::newRow("discount already in the prices")
            << "discount already in the prices"
            << QStringList{"TOTAL INCL: -25.00", "Discount @ 10 %", "Discount: 2.78", "Net Total: 25.00", "REFUND : 25.00"}
            << QStringList{"22.50"};
        // A return to an account or a lay-by hands out no money, so neither page may show a refund
        // line.
        QTest::newRow("account") << "account"
                                 << QStringList{"Account Sale Return / Credit Note", "Account No: AC1001", "Mr Sam Moyo", "Northend"}
                                 << QStringList{"REFUND", "Layby"};
        QTest::newRow("layby") << "layby" << QStringList{"Layby Sale Return", "Layby Account: 77", "Sam Moyo"}
                               << QStringList{"REFUND", "Credit Note"};
        QTest::newRow("fiscal device")
            << "fiscal device"
            << QStringList{"DEVICE ID: DEV-7", "FISCAL DAY COUNT: 12", "ZIMRA INVOICE NO: 345", "ZIMRA RECEIPT NO: 678",
                           "ORIGINAL INVOICE NO: 100234", "TOTAL VAT-ZWL:15.0% -3.26", "NOTE: Prices are VAT inclusive",
                           "REASON:Damaged", "Revmax Serial No:RMX-9"}
            << QStringList{"Tax Total"};
        QTest::newRow("half unit, untaxed line, customer")
            << "half unit, untaxed line, customer"
            << QStringList{"20455 .5 @ 5.00", "Plasters Assorted -2.50 EX", "SUB TOTAL EXCL: -24.24", "Tax Total 15.0% -3.26",
                           "TOTAL INCL: -27.50", "REFUND : 27.50", "Customer Name: Ann Banda", "customer Contact: 0777 123"}
            << QStringList{};
        // Price and total follow the rate, the recorded refund does not: both ways of reaching
        // 50.00 have to agree.
        QTest::newRow("recorded refund in the tender's currency")
            << "recorded refund in the tender's currency" << QStringList{"10021 2 @ 25.00", "TOTAL INCL: -50.00", "REFUND : 50.00"}
            << QStringList{};
    }
    void creditNotePage()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        SlipSettings s = settings();
        const CreditNote note = returnCase(name, s);
        // Cutting is forced here, so the single document must leave exactly one cut.
        const GraphicResult r = PrintGraphicRefund(note, s, receiptPrinter(1, true));
        QCOMPARE(r.documents, 1);
        const QList<QStringList> docs = printedDocuments();
        QCOMPARE(docs.size(), 1);
        QVERIFY(linesAsExpected(docs.first(), present, absent));
        QCOMPARE(cuts(), 1);
    }

    void creditNotePositions()
    {
        record();
        SlipSettings s = settings();
        const CreditNote note = returnCase(QStringLiteral("fiscal device"), s);
        PrintGraphicRefund(note, s, receiptPrinter(2));
        const RecordingDevice& page = *m_recorded.first();
        QCOMPARE(page.engine.pictures.size(), 2);
        // At amplifier 2 the strip is 160 x 16 mm and the QR square below 60 x 60 mm. The offsets
        // of 1 and 20 mm are the same as on the invoice and do not grow.
        QCOMPARE(page.engine.pictures[0].rect, QRectF(0, 1 * kDotsPerMm, 160 * kDotsPerMm, 16 * kDotsPerMm));
        const QRectF qr = page.engine.pictures[1].rect;
        QCOMPARE(qr.x(), 20 * kDotsPerMm);
        QCOMPARE(qr.size(), QSizeF(60 * kDotsPerMm, 60 * kDotsPerMm));
        const DrawnText* serial = page.text(QStringLiteral("Revmax Serial No:"));
        QVERIFY(serial);
        QCOMPARE(serial->baseline.x(), 1 * kDotsPerMm);
        const DrawnText* rule = page.text(QStringLiteral("-----"));
        QVERIFY(rule);
        // The rule under the branch header is regular; the title is 12 x amp bold.
        QCOMPARE(rule->font.bold(), false);
        // 9 points x 2; the title further down is 12 x 2 = 24. On the invoice the same rule is
        // bold, so the two documents differ here on purpose of the expected values.
        QCOMPARE(rule->font.pointSizeF(), 18.0);
        const DrawnText* title = page.text(QStringLiteral("Sales Return / Credit Note"));
        QVERIFY(title);
        QCOMPARE(title->font.pointSizeF(), 24.0);
        QVERIFY(title->font.bold());
    }

    // The credit note has no card copies before it, so a failure leaves nothing behind: no
    // document and no cut, though a cut was asked for.
    void creditNoteFailureReachesTheCaller()
    {
        CreditNote note = cashReturn();
        note.lines[0].packSize = Quantity();
        try {
            PrintGraphicRefund(note, settings(), receiptPrinter(1, true));
            QFAIL("the drawing went through");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), QStringLiteral("11"));
        }
        QCOMPARE(printedDocuments().size(), 0);
        QCOMPARE(cuts(), 0);
    }
};

}  // namespace tst_graphicdocs

// Fonts and painting need a GUI application object, so the main with one is used here.
QM_TEST_MAIN(tst_graphicdocs::TstGraphicDocs)
#include "tst_graphicdocs.moc"
