// The invoice preview's drawn copy of a stored document: its text read back
// from PDF with pdftotext in the full, compressed and fiscal-device forms,
// the card copies as documents of their own (masked card number, paper cuts
// after them only), the logo strip and the QR square in millimetres through
// a recording paint device, and the window's Print reaching the copy.
#include "core/apperror.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "docfixture.h"
#include "documents/graphicpage.h"
#include "documents/graphicreprint.h"
#include "documents/invoicepreview.h"
#include "documents/sliptext.h"
#include "platform/rawprint.h"
#include "recordingpage.h"
#include "reprintfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>

using namespace qm;
using namespace qm::documents;
using docfixture::m;

namespace tst_graphicreprint {

using recordingpage::DrawnText;
using recordingpage::kDotsPerMm;
using recordingpage::linesAsExpected;
using recordingpage::RecordingDevice;
using recordingpage::RecordingOutput;

}  // namespace tst_graphicreprint

using namespace tst_graphicreprint;

class TstGraphicReprint : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_env;
    QString m_out;
    QList<std::shared_ptr<RecordingDevice>> m_recorded;
    DbConnection& db() { return m_env->db(); }

    QList<QStringList> printedDocuments() const { return recordingpage::printedDocuments(m_out); }
    int cuts() const { return recordingpage::paperCuts(m_out); }

    GraphicReprintInputs inputs(qint64 transNo, bool compressed = false, bool revMax = false)
    {
        GraphicReprintInputs in;
        in.slip = docfixture::branchSettings();
        in.slip.compressedSlip = compressed;
        in.slip.isRevMax = revMax;
        in.slip.revMaxSerialNo = QStringLiteral("SER-1");
        in.options.transNoText = QString::number(transNo);
        in.options.workstationTill = 5;
        in.options.now = QDateTime(QDate(2026, 3, 20), QTime(11, 0));
        in.highestTaxRate = m("15");
        in.print = GraphicPrint{QStringLiteral("Receipt"), 1, true};
        return in;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::TestEnv>(reprintfixture::modules());
        reprintfixture::seed(db());
        Workstation::setProgramFolder(m_env->folder());
        m_out = m_env->file(QStringLiteral("printed"));
        QDir().mkpath(m_out);
        platform::setRawPrintFolder(m_out);
        test::editSession([&](Session& edited) { edited.printers.pos = QStringLiteral("Receipt"); });
        m_recorded.clear();
    }
    void cleanup()
    {
        setGraphicOutputFactory({});
        platform::setRawPrintFolder(QString());
        invoicePreviewHooks() = InvoicePreviewHooks();
        m_env.reset();
    }

    // The copy page of a cash sale, paper cut on: one document, no cut.
    void copyPage_data()
    {
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<bool>("revMax");
        QTest::addColumn<bool>("forex");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QStringList always{"********COPY********", "Cash Sale", "Open 7 days", "VAT REG NO: VAT-4471", "TIN NO: 2000112233",
                                 "Code Qty Price Amount Inc", "TOTAL : 12.00", "Cash 20.00", "Change:", "Cash 8.00",
                                 "Exchange Rates:", "Cash 1.00", "Thank you", "Come again"};
        QTest::newRow("full") << false << false << false
                              << always + QStringList{"12 Quay Street", "Waterfront", "Port Elwin", "Tel : 555 0101", "Trans No : 700",
                                                      "Operator : Tina Till", "14/03/2026 09:30 AM", "10021 2 @ 3.50",
                                                      "Paracetamol 500mg Tabl* 7.00 VT", "20455 1 @ 5.00", "Plasters Assorted 5.00 EX",
                                                      "Tax Total 15.0% 0.91"}
                              << QStringList{"DEVICE ID", "Revmax Serial No", "Discount @", "Online Receipt", "NOTE:"};
        // The compressed line carries its amount and status.
        QTest::newRow("compressed") << true << false << false
                                    << always + QStringList{"12 Quay Street Waterfront", "Port Elwin Tel:555 0101",
                                                            "14/03/2026 Time: 09:30 AM", "700 Till:3 Tina Till",
                                                            "Paracetamol 500mg* 2 7.00 VT", "Plasters Assorted 1 5.00 EX"}
                                    << QStringList{"10021 2 @", "Trans No :", "DEVICE ID"};
        // The device's numbers are the document's own.
        QTest::newRow("fiscal device") << false << true << false
                                       << always + QStringList{"DEVICE ID: DEV-9", "FISCAL DAY COUNT: 41", "ZIMRA INVOICE NO: ZI-5",
                                                               "ZIMRA RECEIPT NO: ZR-6", "VAT-ZWL : 15.0% 0.91",
                                                               "NOTE: Prices are VAT inclusive", "* PREFIX ALL VAT CHARGED ITEMS",
                                                               "Revmax Serial No: SER-1"}
                                       << QStringList{"Tax Total", "VAT-USD"};
        QTest::newRow("fiscal device, foreign tender") << false << true << true << QStringList{"VAT-USD : 15.0% 0.91"}
                                                       << QStringList{"VAT-ZWL"};
    }
    void copyPage()
    {
        QFETCH(bool, compressed);
        QFETCH(bool, revMax);
        QFETCH(bool, forex);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const auto doc = loadReprintDocument(db(), 700);
        QVERIFY(doc);
        GraphicReprintInputs in = inputs(700, compressed, revMax);
        in.forexTender = forex;
        const GraphicReprintResult r = PrintGraphicReprint(*doc, in, Rate(1));
        QCOMPARE(r.documents, 1);
        QCOMPARE(r.sums.total, m("12.00"));
        QCOMPARE(r.sums.vat, m("0.91"));
        const QList<QStringList> docs = printedDocuments();
        QCOMPARE(docs.size(), 1);
        QVERIFY(linesAsExpected(docs.first(), present, absent));
        QCOMPARE(cuts(), 0);
    }

    // Amounts re-rated by the chosen tender's rate; tendered amounts, change
    // and stored rates as stored.
    void reRated()
    {
        const auto doc = loadReprintDocument(db(), 700);
        const GraphicReprintResult r = PrintGraphicReprint(*doc, inputs(700), Rate(2));
        QCOMPARE(r.sums.total, m("24.00"));
        QVERIFY(linesAsExpected(printedDocuments().first(), {"10021 2 @ 7.00", "Paracetamol 500mg Tabl* 14.00 VT", "TOTAL : 24.00", "Cash 20.00",
                                                      "Cash 8.00", "Cash 1.00"},
                         {}));
    }

    // A line whose tax code is no longer in TAXCODES shows "NV"; the others
    // keep their own status.
    void taxStatusOfAGoneCode()
    {
        db().execute("UPDATE TRANSACTIONS SET TAXCODE = 3 WHERE TRANSNO = 700 AND TRANSLINENO = 2");
        const auto doc = loadReprintDocument(db(), 700);
        QVERIFY(doc);
        PrintGraphicReprint(*doc, inputs(700), Rate(1));
        QVERIFY(linesAsExpected(printedDocuments().first(), {"Paracetamol 500mg Tabl* 7.00 VT", "Plasters Assorted 5.00 NV"},
                                {"5.00 EX"}));
    }

    // A card payment: merchant and customer copies first, each cut after it,
    // with the card number masked; then the copy page without a cut.
    void cardCopies()
    {
        const auto doc = loadReprintDocument(db(), 701);
        const GraphicReprintResult r = PrintGraphicReprint(*doc, inputs(701), Rate(1));
        QCOMPARE(r.documents, 3);
        const QList<QStringList> docs = printedDocuments();
        QCOMPARE(docs.size(), 3);
        const QStringList copy{"Online Receipt", "Harbour Pharmacy", "12 Quay Street Waterfront", "Trans No: 701",
                               "Till Operator : Tina Till", "Till Number : 5", "ACCOUNT TYPE: CHEQUE", "TERMINAL ID: T0042",
                               "MERCHANT: M-778", "CARD NUMBER: ************4242", "REF NO : 57", "RETRIEVAL REF NO : RR900",
                               "APPROVED AMOUNT: 12.00", "........REPRINT........"};
        QVERIFY(linesAsExpected(docs.at(0), copy + QStringList{"PURCHASE", ".....MERCHANT COPY....."}, {"4111111111114242", "CUSTOMER"}));
        QVERIFY(linesAsExpected(docs.at(1), copy + QStringList{".....CUSTOMER COPY....."}, {"4111111111114242", "PURCHASE", "MERCHANT COPY"}));
        QVERIFY(linesAsExpected(docs.at(2), {"********COPY********", "TOTAL : 12.00"}, {"Online Receipt"}));
        QCOMPARE(cuts(), 2);
    }

    // The logo strip 80 x 8 mm from the left edge, the address below it; on
    // a fiscal-device workstation the QR square 30 x 30 mm, 20 mm in, and the
    // serial line 40 mm below the line that began the square. Without a
    // picture for this print the square stays empty.
    void logoAndQrBoxes_data()
    {
        QTest::addColumn<bool>("withPicture");
        QTest::newRow("picture") << true;
        QTest::newRow("no picture") << false;
    }
    void logoAndQrBoxes()
    {
        QFETCH(bool, withPicture);
        setGraphicOutputFactory([this](const QString&) { return std::make_unique<RecordingOutput>(&m_recorded); });
        const auto doc = loadReprintDocument(db(), 700);
        GraphicReprintInputs in = inputs(700, false, true);
        if (withPicture) {
            in.qrPicture = QImage(50, 50, QImage::Format_RGB32);
            in.qrPicture.fill(Qt::black);
        }
        PrintGraphicReprint(*doc, in, Rate(1));
        QCOMPARE(m_recorded.size(), 1);
        const RecordingDevice& page = *m_recorded.first();
        const auto& pictures = page.engine.pictures;
        QCOMPARE(pictures.size(), withPicture ? 2 : 1);
        const QRectF logo = pictures.at(0).rect;
        QCOMPARE(logo.x(), 0.0);
        QCOMPARE(logo.size(), QSizeF(80 * kDotsPerMm, 8 * kDotsPerMm));
        const DrawnText* top = page.text(QStringLiteral("Open 7 days"));
        const DrawnText* street = page.text(QStringLiteral("12 Quay Street"));
        QVERIFY(top && street);
        QVERIFY(logo.top() > top->baseline.y());
        QVERIFY(street->baseline.y() > logo.bottom());

        const DrawnText* note = page.text(QStringLiteral("* PREFIX ALL VAT"));
        const DrawnText* serial = page.text(QStringLiteral("Revmax Serial No"));
        QVERIFY(note && serial);
        if (withPicture) {
            const QRectF qr = pictures.at(1).rect;
            QCOMPARE(qr.x(), 20 * kDotsPerMm);
            QCOMPARE(qr.size(), QSizeF(30 * kDotsPerMm, 30 * kDotsPerMm));
            QVERIFY(qr.top() > note->baseline.y());
            // The serial line's top is 35 mm below the square's top.
            QVERIFY(serial->baseline.y() > qr.top() + 35 * kDotsPerMm);
            QVERIFY(serial->baseline.y() < qr.top() + 40 * kDotsPerMm);
        }
        QVERIFY(serial->baseline.y() > note->baseline.y() + 40 * kDotsPerMm);
    }

    // A pack size of 0 stops the copy page: nothing is printed of it.
    void failureDropsThePage()
    {
        db().execute("UPDATE TRANSACTIONS SET PACKSIZE = 0 WHERE TRANSNO = 701 AND TRANSLINENO = 2");
        const auto doc = loadReprintDocument(db(), 701);
        QVERIFY_THROWS_EXCEPTION(AppError, PrintGraphicReprint(*doc, inputs(701), Rate(1)));
        QCOMPARE(printedDocuments().size(), 2);  // the two card copies were done
    }

    // The window's Print on a graphic receipt printer reaches the drawn copy
    // and leaves its sums and operator in the window.
    void printFromWindow()
    {
        invoicePreviewHooks().PrintGraphicReprint = &printGraphicReprintFor;
        g().IsRevMax = false;
        test::setBranchSetting(&BranchSettings::isFiscalPrinter, false);
        test::editSession([&](Session& edited) {
            edited.printers.is32Columns = edited.printers.is80Columns = false;
            edited.printers.graphicTill = true;
            edited.printers.forcedPaperCut = true;
        });
        InvoicePreview p(db());
        p.transNoText = QStringLiteral("700");
        p.print();
        QVERIFY(m_env->messages().texts().isEmpty());
        QCOMPARE(p.operatorName, QStringLiteral("Tina Till"));
        QCOMPARE(p.sums.total, m("12.00"));
        const QList<QStringList> docs = printedDocuments();
        QCOMPARE(docs.size(), 1);
        QVERIFY(linesAsExpected(docs.first(), {"********COPY********", "Paracetamol 500mg Tabl* 7.00 VT"}, {}));
        QCOMPARE(cuts(), 0);
        test::editSession([&](Session& edited) { edited.printers.graphicTill = edited.printers.forcedPaperCut = false; });
    }

    // A product deleted since the sale: the window's Print shows its box
    // once, not again for the drawn copy.
    void deletedProductOneBox()
    {
        invoicePreviewHooks().PrintGraphicReprint = &printGraphicReprintFor;
        g().IsRevMax = false;
        test::setBranchSetting(&BranchSettings::isFiscalPrinter, false);
        test::editSession([&](Session& edited) {
            edited.printers.is32Columns = edited.printers.is80Columns = false;
            edited.printers.graphicTill = true;
        });
        db().execute("DELETE FROM PRODUCTS WHERE PRODUCTCODE = 20455");
        InvoicePreview p(db());
        p.transNoText = QStringLiteral("700");
        p.print();
        QCOMPARE(m_env->messages().texts(), QStringList{"Failed getting product description\r       Click OK to Continue"});
        QCOMPARE(p.operatorName, QStringLiteral("Tina Till"));
        QCOMPARE(printedDocuments().size(), 1);
        test::editSession([&](Session& edited) { edited.printers.graphicTill = false; });
    }

    // On a fiscal-device workstation the square holds the picture the QR
    // request of this very print brought; a later print that asks for none
    // (no fiscal reference) draws no picture, not the earlier one.
    void qrOnlyFromThisPrintsRequest()
    {
        setGraphicOutputFactory([this](const QString&) { return std::make_unique<RecordingOutput>(&m_recorded); });
        int asked = 0;
        invoicePreviewHooks().PrintGraphicReprint = &printGraphicReprintFor;
        invoicePreviewHooks().RequestRevMaxQRCode = [&](InvoicePreview& p) {
            ++asked;
            p.qrPicture = QImage(50, 50, QImage::Format_RGB32);
            p.qrPicture.fill(Qt::black);
            return true;
        };
        test::setBranchSetting(&BranchSettings::isFiscalPrinter, false);
        test::editSession([&](Session& edited) {
            edited.printers.is32Columns = edited.printers.is80Columns = false;
            edited.printers.graphicTill = true;
        });
        g().IsRevMax = true;
        InvoicePreview p(db());
        p.transNoText = QStringLiteral("700");
        p.qrCode = QStringLiteral("FR-9");
        p.print();
        p.qrCode.clear();
        p.print();
        QCOMPARE(asked, 1);
        QCOMPARE(m_recorded.size(), 2);
        QCOMPARE(m_recorded.at(0)->engine.pictures.size(), 1);
        QCOMPARE(m_recorded.at(0)->engine.pictures.first().rect.size(), QSizeF(30 * kDotsPerMm, 30 * kDotsPerMm));
        QCOMPARE(m_recorded.at(1)->engine.pictures.size(), 0);
        g().IsRevMax = false;
        test::editSession([&](Session& edited) { edited.printers.graphicTill = false; });
    }
};

QM_TEST_MAIN(TstGraphicReprint)
#include "tst_graphicreprint.moc"
