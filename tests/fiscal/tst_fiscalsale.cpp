// Sales registered with the fiscal device through a fake companion started
// as a program: for an answer, an answer written in two steps, an answer
// without numbers, an error and silence, the columns stored on every tender
// row and the fiscal lines of the 40- and 32-column slips; the numbers of an
// earlier sale never carried over; no companion when the switch is off.
#include "devicefixture.h"
#include "testmain.h"

namespace tst_fiscalsale {

using namespace qm;
using namespace qm::test;

QList<QByteArray> slipLines(const TestEnv& env)
{
    QList<QByteArray> lines = env.readFile(QStringLiteral("Receipt.txt")).split('\n');
    for (QByteArray& l : lines) l = l.trimmed();
    return lines;
}

class tst_FiscalSale : public QObject {
    Q_OBJECT
private slots:
    void companionOutcomes_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("cols32");
        QTest::addColumn<QString>("stored");  // id|day|ref|receipt|invoice on each tender row
        QTest::newRow("answer, 40 columns") << QByteArray("answer") << false << "4711|27|REF-1000 OK|REC-1000|INV-1000";
        QTest::newRow("answer in two steps, 32 columns") << QByteArray("twostep") << true << "4711|27|REF-1000 OK|REC-1000|INV-1000";
        QTest::newRow("answer without numbers") << QByteArray("zero") << false << "||REF-1000 OK||";
        QTest::newRow("error, 32 columns") << QByteArray("error") << true << "||Device offline 1000||";
        QTest::newRow("silence") << QByteArray("silent") << false << "||!!! Revmax Device Not Responding !!!||";
    }
    void companionOutcomes()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, cols32);
        QFETCH(QString, stored);
        FiscalTill till(mode);
        setBranchSetting(&BranchSettings::printTaxInvoice, true);
        editSession([&](Session& edited) { edited.printers.is32Columns = cols32; });
        // An earlier sale's numbers are still in the boxes.
        till.screen.state().revMaxDeviceId = QStringLiteral("9999");
        till.screen.state().fiscalDay = QStringLiteral("26");
        till.screen.state().zimraInvoiceNo = QStringLiteral("INV-OLD");
        till.screen.state().zimraReceiptNo = QStringLiteral("REC-OLD");
        till.loadSplitSale();
        const pos::SaveResult r = till.save();
        QVERIFY2(r.outcome == pos::SaveOutcome::SaleSaved, qPrintable(till.env->messages().texts().join(QLatin1Char('|'))));
        QCOMPARE(r.sale->transNo, qint64(1000));
        QCOMPARE(till.env->messages().texts(), QStringList());
        QCOMPARE(till.fiscalRows(1000), (QStringList{stored, stored}));
        // The request went to the companion's folder as the sale's.
        const QByteArray request = till.env->readFile(QStringLiteral("Rev Max'Out/QelRevmaxRequest.txt"));
        QVERIFY(request.startsWith("SALE\r\nZIG\r\n"));
        QVERIFY(request.contains("\r\n1000\r\n100.00\r\n"));

        // The slip prints the stored reference on its own line, and the serial.
        const QString reference = stored.section(QLatin1Char('|'), 2, 2);
        const QList<QByteArray> lines = slipLines(*till.env);
        QVERIFY2(lines.contains(reference.toLatin1()), qPrintable(reference));
        QVERIFY(lines.contains(cols32 ? QByteArray("Revmax Serial:ZX-77") : QByteArray("Revmax Serial No:ZX-77")));
        QVERIFY(!lines.contains(QByteArray("INV-OLD")));
        // The screen's boxes as the wait left them: no earlier numbers.
        const pos::SaleState& s = till.screen.state();
        QCOMPARE(QStringList({s.revMaxDeviceId, s.fiscalDay, s.revmax, s.zimraReceiptNo, s.zimraInvoiceNo}).join(QLatin1Char('|')),
                 stored);
        QVERIFY(s.revmaxShown);
        // The next sale's first line hides and empties the status, and keeps the numbers.
        till.screen.addLine(shop::line(103, "1.00"));
        QVERIFY(!s.revmaxShown);
        QCOMPARE(s.revmax, QString());
        QCOMPARE(s.revMaxDeviceId, stored.section(QLatin1Char('|'), 0, 0));
    }

    void numbersAreNotCarriedToTheNextSale()
    {
        FiscalTill till("answer");
        till.loadSplitSale();
        QCOMPARE(till.save().outcome, pos::SaveOutcome::SaleSaved);
        FiscalTill::setMode("error");
        till.loadSplitSale();
        QCOMPARE(till.save().outcome, pos::SaveOutcome::SaleSaved);
        const QString first = QStringLiteral("4711|27|REF-1000 OK|REC-1000|INV-1000");
        const QString second = QStringLiteral("||Device offline 1001||");
        QCOMPARE(till.fiscalRows(1000), (QStringList{first, first}));
        QCOMPARE(till.fiscalRows(1001), (QStringList{second, second}));
    }

    void switchesOff_data()
    {
        QTest::addColumn<bool>("isRevMax");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("requested");
        // No companion started: the request waits for one that runs on its own.
        QTest::newRow("companion not started for each request") << true << "||!!! Revmax Device Not Responding !!!||" << true;
        QTest::newRow("no fiscal device") << false << "||||" << false;
    }
    void switchesOff()
    {
        QFETCH(bool, isRevMax);
        QFETCH(QString, stored);
        QFETCH(bool, requested);
        FiscalTill till("answer");
        g().IsRevMax = isRevMax;
        g().RevMaxLoopOnce = false;
        setBranchSetting(&BranchSettings::printTaxInvoice, true);
        fiscal::setPollTiming(fiscal::PollTiming{20, 20, [](int) {}});
        till.loadSplitSale();
        QCOMPARE(till.save().outcome, pos::SaveOutcome::SaleSaved);
        QCOMPARE(till.fiscalRows(1000), (QStringList{stored, stored}));
        QCOMPARE(QFile::exists(till.exchangeFile(fiscal::files::Request)), requested);
        QVERIFY(!QFile::exists(till.exchangeFile(fiscal::files::Response)));
        QCOMPARE(slipLines(*till.env).contains(QByteArray("Revmax Serial No:ZX-77")), isRevMax);
    }
};

}  // namespace tst_fiscalsale

QM_TEST_GUILESS_MAIN(tst_fiscalsale::tst_FiscalSale)
#include "tst_fiscalsale.moc"
