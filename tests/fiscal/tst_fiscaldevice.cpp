// The fiscal device's exchange files without a companion: the request of a
// sale or return byte for byte, the other requests and the stale files they
// clear, the waits' ticks on every kind of answer, the Z reports, and the
// outcome stored on every tender row of the document.
#include "core/apperror.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "documents/documentsschema.h"
#include "documents/sliptext.h"
#include "documents/transactiontotals.h"
#include "fiscal/fiscaldevice.h"
#include "platform/rawprint.h"
#include "transactions/transactionsschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QtTest>

namespace tst_fiscaldevice {

using namespace qm;
using namespace qm::fiscal;

// Takes literals that are known to parse. The result of parse is dereferenced without a check, so
// a text that is not an amount has no defined outcome here.
Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }
Quantity q(const char* t) { return *Quantity::parse(QString::fromLatin1(t)); }

// A cash sale of three lines: 3 units of a pack of 2 at 11.50 and 15 %, one
// unit of a pack of 3 at 10.00 and 0 %, 2 units of a pack of 1 at 4.00 and 15 %.
DeviceDocument sale()
{
    // The initial three lines are chosen so that each yields a different case of quantity and tax.
    // 3 units of a pack of 2 give 1.5, 1 of a pack of 3 gives 0.3333, and 2 of a pack of 1 give a
    // plain 2. Several tests depend on these totals, so a changed figure here changes their
    // expected texts too.
    DeviceDocument d;
    d.transNo = 1000;
    d.branchName = QStringLiteral("Harare Central");
    d.customerName = QStringLiteral("Walk In");
    d.vatRegNo = QStringLiteral("V123");
    d.customerAddress = QStringLiteral("1 Main St");
    d.customerPhone = QStringLiteral("0772");
    d.tinNo = QStringLiteral("T9");
    // The first name is longer than the request allows and the second holds markup characters, so
    // that cutting and escaping are both exercised by the plain sale.
    d.lines = {{QStringLiteral("101"), QStringLiteral("Paracetamol 500mg Tablets 24s"), q("3"), q("2"), m("11.50"), m("15")},
               {QStringLiteral("102"), QStringLiteral("Gauze & <Tape>"), q("1"), q("3"), m("10.00"), m("0")},
               {QStringLiteral("103"), QStringLiteral("Plaster"), q("2"), q("1"), m("4.00"), m("15")}};
    return d;
}

// Yields the marker text when the file cannot be opened, so that a comparison tells a file that is
// absent from one that is there but empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces whatever the file held, since WriteOnly truncates. The bytes are on disk when this
// returns, because the QFile closes at the end of the scope. It returns void because QVERIFY
// leaves the function with a bare return.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Marks a data row's file as not to be written at all. An empty byte array is a different case: it
// creates a file of no bytes, which the waits treat as an answer.
const QByteArray kNone = "<none>";

// QtTest runs every private slot as a test, except init and cleanup, which surround each run, and
// the slots ending in _data, which supply rows. With a data table, init and cleanup surround each
// row, so no exchange file or table row carries over from one row to the next.
class tst_FiscalDevice : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_env;
    // Filled anew by init. Tests that need other settings change a copy, never this one.
    DeviceSettings m_settings;
    QString path(const QString& name) const { return exchangePath(m_settings, name); }

private slots:
    // The order matters: the environment has to exist before its folder can become the program
    // folder and the parent of the exchange folder.
    void init()
    {
        test::resetTestSession();
        m_env = std::make_unique<test::TestEnv>(QList<SchemaModule>{pos::transactionsSchemaModule(), documents::schemaModule()});
        Workstation::setProgramFolder(m_env->folder());
        // A folder whose name has blanks, a quote and mixed case.
        m_settings = {true, m_env->folder() + QStringLiteral("/Rev Max'Out/"), false};
        QVERIFY(QDir().mkpath(m_settings.folder));
        // The pause function does nothing, so a wait that runs to its last poll costs no real
        // time.
        setPollTiming(PollTiming{1500, 1000, [](int) {}});
    }
    void cleanup()
    {
        // The timing is set through a free function and outlives this object, so the default is
        // put back after each run.
        setPollTiming(PollTiming{});
        m_env.reset();
    }

    void saleRequestByteForByte()
    {
        WriteRevMaxRequest(m_settings, sale());
        // The expected line follows from sale(). For the first item 11.50 x 1.5 = 17.25, and the
        // tax contained in it at 15 % is 17.25 x 15 / 115 = 2.25. The name is cut to 23
        // characters. The cut counts the characters before escaping: the second name is 14
        // characters long but 24 once escaped, and still appears whole.
        const QByteArray items =
            "<ITEMS>"
            "<ITEM><HH>1</HH><ITEMCODE>101</ITEMCODE><ITEMNAME1>Paracetamol 500mg Table</ITEMNAME1><ITEMNAME2>Paracetamol 500mg Table"
            "</ITEMNAME2><QTY>1.5</QTY><PRICE>11.50</PRICE><AMT>17.25</AMT><TAX>2.25</TAX><TAXR>0.150</TAXR></ITEM>"
            "<ITEM><HH>2</HH><ITEMCODE>102</ITEMCODE><ITEMNAME1>Gauze &amp; &lt;Tape&gt;</ITEMNAME1><ITEMNAME2>Gauze &amp; &lt;Tape&gt;"
            "</ITEMNAME2><QTY>0.3333</QTY><PRICE>10.00</PRICE><AMT>3.33</AMT><TAX>0</TAX><TAXR>0.000</TAXR></ITEM>"
            "<ITEM><HH>3</HH><ITEMCODE>103</ITEMCODE><ITEMNAME1>Plaster</ITEMNAME1><ITEMNAME2>Plaster</ITEMNAME2><QTY>2</QTY>"
            "<PRICE>4.00</PRICE><AMT>8.00</AMT><TAX>1.04</TAX><TAXR>0.150</TAXR></ITEM>"
            "</ITEMS>";
        QCOMPARE(readAll(path(files::Request)),
                 QByteArray("SALE\r\nZIG\r\nHarare Central\r\nCash Customer : Walk In\r\nV123\r\n1 Main St\r\n0772\r\nT9\r\n1000\r\n"
                            "28.58\r\n3.29\r\nCash\r\n")
                     + items
                     + "\r\n<CurrenciesReceived><Currency><Name>ZIG</Name><Amount>28.58</Amount><Rate>1</Rate></Currency>"
                       "</CurrenciesReceived>");
    }

    void requestVariants_data()
    {
        QTest::addColumn<QString>("variant");
        // "n=text": line n is text; "~text": the items line holds text; "!text": it does not.
        QTest::addColumn<QStringList>("expect");
        QTest::newRow("a return signs the amounts, not the quantities, rates or currency amount")
            << "return"
            << QStringList{"1=SALESRETURN", "10=-28.58", "11=-3.29", "12=998",
                           "~<QTY>1.5</QTY><PRICE>-11.50</PRICE><AMT>-17.25</AMT><TAX>-2.25</TAX><TAXR>0.150</TAXR>",
                           "~<TAX>-0</TAX><TAXR>0.000</TAXR>",
                           "14=<CurrenciesReceived><Currency><Name>ZIG</Name><Amount>28.58</Amount><Rate>1</Rate></Currency></CurrenciesReceived>"};
        // The first price becomes 11.50 x 2 less 10 %, which is 20.70, and 1.5 of it is 31.05 with
        // 4.05 tax. The total is 31.05 + 6.00 + 14.40 = 51.45 and the tax 4.05 + 0 + 1.88 = 5.93.
        // The currency block still states rate 1, because its amount is already in the foreign
        // currency.
        QTest::newRow("foreign tender at rate 2 with 10 % off: prices, amounts and tax follow")
            << "forex"
            << QStringList{"2=USD", "10=51.45", "~<PRICE>20.70</PRICE><AMT>31.05</AMT><TAX>4.05</TAX>",
                           "~<PRICE>18.00</PRICE><AMT>6.00</AMT><TAX>0</TAX>", "~<PRICE>7.20</PRICE><AMT>14.40</AMT><TAX>1.88</TAX>",
                           "11=5.93",
                           "14=<CurrenciesReceived><Currency><Name>USD</Name><Amount>51.45</Amount><Rate>1</Rate></Currency></CurrenciesReceived>"};
        QTest::newRow("an account or lay-by sale names the debtor and says Account")
            << "account" << QStringList{"4=Account Customer No:Walk In", "12=Account"};
        QTest::newRow("line breaks in the customer's values cannot shift the lines")
            << "breaks" << QStringList{"4=Cash Customer : Walk In Jnr", "6=1 Main St Flat 2", "7=0772", "9=1000", "12=Cash"};
        // Unescaped, this code would close its element after the 1 and leave the rest as stray
        // markup. The second expectation looks for exactly that early close.
        QTest::newRow("markup in a product code is escaped too")
            << "code" << QStringList{"~<ITEMCODE>1&lt;/ITEMCODE&gt;2</ITEMCODE>", "!<ITEMCODE>1</ITEMCODE>"};
    }
    void requestVariants()
    {
        QFETCH(QString, variant);
        QFETCH(QStringList, expect);
        // Every variant starts from the full sale and changes only what it is about, so whatever a
        // row does not list is as in the byte-for-byte test.
        DeviceDocument d = sale();
        if (variant == QLatin1String("return")) {
            d.isSale = false;
            d.returnTransId = QStringLiteral("998");
        } else if (variant == QLatin1String("forex")) {
            d.forexTender = true;
            d.rate = Rate(2);
            d.discountPercent = m("10");
        } else if (variant == QLatin1String("account")) {
            d.onAccount = true;
        } else if (variant == QLatin1String("breaks")) {
            d.customerName = QStringLiteral("Walk In\r\nJnr");
            d.customerAddress = QStringLiteral("1 Main St\nFlat 2");
        } else if (variant == QLatin1String("code")) {
            d.lines[0].productCode = QStringLiteral("1</ITEMCODE>2");
        }
        WriteRevMaxRequest(m_settings, d);
        const QByteArray bytes = readAll(path(files::Request));
        // Splitting at the line feed gives 14 parts only if there are 13 line ends and an unended
        // last line. A further break inside a value would raise the count.
        QVERIFY(!bytes.endsWith('\n'));
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.size(), 14);
        for (int i = 0; i < 13; ++i) QVERIFY(lines.at(i).endsWith('\r'));
        const QString items = QString::fromLatin1(lines.at(12)).chopped(1);
        for (const QString& e : expect) {
            if (e.startsWith(QLatin1Char('~'))) {
                QVERIFY2(items.contains(e.mid(1)), qPrintable(e + QStringLiteral(" in ") + items));
            } else if (e.startsWith(QLatin1Char('!'))) {
                QVERIFY2(!items.contains(e.mid(1)), qPrintable(e));
            } else {
                // The expectation is split at its first equals sign only, so the text may hold
                // others. Line numbers count from 1 and the list from 0.
                const int n = e.section(QLatin1Char('='), 0, 0).toInt();
                QCOMPARE(QString::fromLatin1(lines.at(n - 1)).remove(QLatin1Char('\r')), e.section(QLatin1Char('='), 1));
            }
        }
    }

    // Each row names the writer to call, the exact request it must leave, and whether the Z report
    // files disappear with the stale answer. Only the reprint removes them.
    void requestsClearStaleFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("zFilesGone");
        const QDate day(2026, 6, 15);
        // The reference is handed over as REF-1, a line break and OK. The break turns into a
        // blank, which keeps the request at two lines.
        QTest::newRow("QR code: the reference on its own line") << "qr" << QByteArray("QRCODE\r\nREF-1 OK\r\n") << false;
        QTest::newRow("Z reading: rate, then date; the Z files stay") << "zread" << QByteArray("ZREAD\r\n15.00\r\n15/06/2026\r\n") << false;
        // The reprint writes its date in the short format of the running locale, so the expected
        // text is built the same way. The plain Z reading above has day/month/year whatever the
        // locale is.
        QTest::newRow("Z reprint: date, then rate; the twenty Z files go")
            << "zreprint" << (QStringLiteral("ZREADREPRINT\r\n%1\r\n15.00\r\n").arg(QLocale().toString(day, QLocale::ShortFormat))).toLatin1()
            << true;
        // An empty expected request means that only the first line is looked at, as the rest is
        // covered by the byte-for-byte test.
        QTest::newRow("sale") << "sale" << QByteArray() << false;
    }
    void requestsClearStaleFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, request);
        QFETCH(bool, zFilesGone);
        // The old answer has all five lines, so it would be accepted as the reply to the new
        // request if it were left in place.
        put(path(files::Response), "1\r\n2\r\n3\r\n4\r\nOLD\r\n");
        put(path(files::Error), "old error\r\n");
        put(path(files::Request), "OLD REQUEST");
        // Numbers 1 and 20 are the two ends of the range, so a loop that stops one short at either
        // end is noticed.
        put(zReportPath(m_settings, 1), "Z1\r\n");
        put(zReportPath(m_settings, 20), "Z20\r\n");
        const QDate day(2026, 6, 15);
        if (kind == QLatin1String("qr")) writeQrCodeRequest(m_settings, QStringLiteral("REF-1\r\nOK"));
        else if (kind == QLatin1String("zread")) writeZReadRequest(m_settings, m("15"), day);
        else if (kind == QLatin1String("zreprint")) writeZReadReprintRequest(m_settings, day, m("15"));
        else WriteRevMaxRequest(m_settings, sale());
        QVERIFY(!QFile::exists(path(files::Response)));
        QVERIFY(!QFile::exists(path(files::Error)));
        if (!request.isEmpty()) QCOMPARE(readAll(path(files::Request)), request);
        else QVERIFY(readAll(path(files::Request)).startsWith("SALE\r\n"));
        QCOMPARE(QFile::exists(zReportPath(m_settings, 1)), !zFilesGone);
        QCOMPARE(QFile::exists(zReportPath(m_settings, 20)), !zFilesGone);
    }

    void aMissingFolderIsAnError()
    {
        DeviceSettings s = m_settings;
        s.folder = m_env->folder() + QStringLiteral("/nowhere/");
        try {
            WriteRevMaxRequest(s, sale());
            // Reached only when nothing was thrown. QFAIL records the failure and returns, so the
            // handler below is not involved.
            QFAIL("written into a folder that is not there");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), QStringLiteral("76"));
        }
        // The folder as written, in its own case: another case is another folder.
        s.folder = m_settings.folder.toUpper();
        QVERIFY_THROWS_EXCEPTION(AppError, WriteRevMaxRequest(s, sale()));
    }

    // The first four lines of an answer are the device id, fiscal day, invoice number and receipt
    // number, and the fifth is the reference. Further lines are ignored.
    void answerTicks_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<int>("ticks");      // ticks until the wait ends
        QTest::addColumn<QString>("revmax");
        QTest::addColumn<QStringList>("numbers");  // empty: the boxes as they were
        QTest::addColumn<int>("boxes");      // standard error boxes shown
        const QStringList kept;
        const QStringList answered{"4711", "27", "INV-9", "REC-9"};
        QTest::newRow("an answer: its numbers as read and its reference trimmed")
            << QByteArray("4711\r\n27\r\nINV-9\r\nREC-9\r\n  REF 9  \r\nignored\r\n") << kNone << 1 << "REF 9" << answered << 0;
        QTest::newRow("a last line without its end")
            << QByteArray("4711\r\n27\r\nINV-9\r\nREC-9\r\nREF 9") << kNone << 1 << "REF 9" << answered << 0;
        // The wait still ends with the reference, but all four numbers stay as they were, not just
        // the device id.
        QTest::newRow("device 0: the reference, the numbers left as they are")
            << QByteArray("0\r\n27\r\nINV-9\r\nREC-9\r\nREF 9\r\n") << kNone << 1 << "REF 9" << kept << 0;
        QTest::newRow("a blank reference: unknown error, the numbers still taken")
            << QByteArray("4711\r\n27\r\nINV-9\r\nREC-9\r\n   \r\n") << kNone << 1 << texts::UnknownError << answered << 0;
        QTest::newRow("an empty answer") << QByteArray("") << kNone << 1 << texts::EmptyResponse << kept << 0;
        QTest::newRow("an error: its first line untrimmed") << kNone << QByteArray(" Offline 7 \r\nmore\r\n") << 1 << " Offline 7 " << kept << 0;
        QTest::newRow("an empty error") << kNone << QByteArray("") << 1 << texts::EmptyResponse << kept << 0;
        QTest::newRow("answer and error: the answer wins")
            << QByteArray("4711\r\n27\r\nINV-9\r\nREC-9\r\nREF 9\r\n") << QByteArray("Offline\r\n") << 1 << "REF 9" << answered << 0;
        // The error text takes the place of the reference and is also shown in a message box,
        // while the numbers stay untouched although the other lines were well formed.
        QTest::newRow("a device id that is no number ends the wait with the error")
            << QByteArray("abc\r\n27\r\nINV-9\r\nREC-9\r\nREF 9\r\n") << kNone << 1 << "13 Type mismatch" << kept << 1;
        // An answer file is read only up to 64 KiB: one byte more, or what
        // no text holds, fails the wait with the reason, whatever it says.
        const QByteArray good("4711\r\n27\r\nINV-9\r\nREC-9\r\nREF 9\r\n");
        // The sample is 31 bytes, so 65505 blanks bring it to exactly 65536. They fall behind the
        // fifth line's end and therefore do not alter the reference. The next row adds one blank
        // more.
        QTest::newRow("an answer of 64 KiB is read")
            << good + QByteArray(64 * 1024 - good.size(), ' ') << kNone << 1 << "REF 9" << answered << 0;
        QTest::newRow("an answer of 64 KiB and a byte is not")
            << good + QByteArray(64 * 1024 + 1 - good.size(), ' ') << kNone << 1
            << "57 The answer file QelRevmaxResponse.txt is longer than an answer can be (64 KiB): it is not read" << kept << 1;
        // The length 32 is given because the text holds a zero byte, at which a QByteArray built
        // from the bare literal would end.
        QTest::newRow("an answer that is not text is not read")
            << QByteArray("4711\r\n27\r\nINV-9\r\nREC-9\r\nREF\0 9\r\n", 32) << kNone << 1
            << "57 The answer file QelRevmaxResponse.txt is not text: it is not read" << kept << 1;
        QTest::newRow("an error file too long fails as well")
            << kNone << QByteArray(64 * 1024 + 1, 'E') << 1
            << "57 The answer file QelRevMaxError.txt is longer than an answer can be (64 KiB): it is not read" << kept << 1;
        // Two lines are fewer than the five needed, so the file counts as unfinished and every
        // poll reads it again. A file with no bytes is not treated so: it ends the wait at the
        // first tick, as a row above shows.
        QTest::newRow("a half-written answer is read again until the companion gives up")
            << QByteArray("4711\r\n27\r\n") << kNone << 61 << texts::NotResponding << kept << 0;
        QTest::newRow("nothing: 60 polls, the 61st tick gives up") << kNone << kNone << 61 << texts::NotResponding << kept << 0;
    }
    void answerTicks()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, error);
        QFETCH(int, ticks);
        QFETCH(QString, revmax);
        QFETCH(QStringList, numbers);
        QFETCH(int, boxes);
        if (answer != kNone) put(path(files::Response), answer);
        if (error != kNone) put(path(files::Error), error);
        // Recognizable old values, so that the result tells numbers left alone from numbers
        // cleared or replaced.
        const DeviceBoxes before{QString(), false, QStringLiteral("OLD-ID"), QStringLiteral("OLD-DAY"), QStringLiteral("OLD-INV"),
                                 QStringLiteral("OLD-REC")};
        AnswerWait w(m_settings, before);
        // Counts the ticks that did not end the wait. The one that does is not counted, hence the
        // n + 1 below: for a wait that gives up, n is 60 and the tick count 61.
        int n = 0;
        while (!w.tick()) {
            ++n;
            if (n == MaxPolls) QCOMPARE(w.progress(), 100);
            // Keeps a wait that never ends from hanging the test. The limit lies well above the 61
            // ticks of the longest row.
            QVERIFY(n < 100);
        }
        QCOMPARE(n + 1, ticks);
        QCOMPARE(w.boxes().revmax, revmax);
        // The flag started out false, and every outcome has to set it, errors and timeouts
        // included.
        QVERIFY(w.boxes().revmaxShown);
        const QStringList got{w.boxes().deviceId, w.boxes().fiscalDay, w.boxes().invoiceNo, w.boxes().receiptNo};
        const QStringList kept{"OLD-ID", "OLD-DAY", "OLD-INV", "OLD-REC"};
        QCOMPARE(got, numbers.isEmpty() ? kept : numbers);
        QCOMPARE(m_env->messages().boxes.size(), boxes);
        if (boxes) QCOMPARE(m_env->messages().boxes.first().title, QStringLiteral("Application Error"));
        // The wait deletes nothing.
        QCOMPARE(QFile::exists(path(files::Response)), answer != kNone);
        QCOMPARE(QFile::exists(path(files::Error)), error != kNone);
    }

    void halfWrittenAnswerIsTakenWhenComplete()
    {
        // Three of the five lines. The same wait object goes on across the rewrite, which shows
        // that each tick reads the file afresh and keeps nothing from the unfinished one.
        put(path(files::Response), "4711\r\n27\r\nINV-9\r\n");
        AnswerWait w(m_settings, {});
        QVERIFY(!w.tick());
        QVERIFY(!w.tick());
        put(path(files::Response), "4711\r\n27\r\nINV-9\r\nREC-9\r\nREF 9\r\n");
        QVERIFY(w.tick());
        // The tick that took the answer counts as a poll too.
        QCOMPARE(w.polls(), 3);
        QCOMPARE(w.boxes().revmax, QStringLiteral("REF 9"));
        QCOMPARE(w.boxes().receiptNo, QStringLiteral("REC-9"));
    }

    // Only the presence of a file decides here, not what it holds: an empty answer is still a
    // success, and an error of one letter gives the fixed error text. The box is shown only on
    // giving up.
    void qrTicks_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("an answer, even an empty one") << QByteArray("") << kNone << 1 << texts::QrGenerated << false;
        QTest::newRow("an error") << kNone << QByteArray("x") << 1 << texts::QrError << false;
        QTest::newRow("both: the answer") << QByteArray("x") << QByteArray("x") << 1 << texts::QrGenerated << false;
        QTest::newRow("nothing: gives up and shows the box") << kNone << kNone << 61 << texts::QrTimeout << true;
    }
    void qrTicks()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, error);
        QFETCH(int, ticks);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        if (answer != kNone) put(path(files::Response), answer);
        if (error != kNone) put(path(files::Error), error);
        // Runs the whole wait in one call. The second wait below then counts the ticks over the
        // same files, which works because the first one leaves them in place.
        const QrWaitOutcome o = pollForQrCode(m_settings);
        QCOMPARE(o.text, text);
        QCOMPARE(o.shown, shown);
        QrCodeWait w(m_settings);
        // Starts at 1 because the tick that ends the loop does not reach the increment.
        int n = 1;
        while (!w.tick()) ++n;
        QCOMPARE(n, ticks);
    }

    void zReportsArePrintedAndDeleted()
    {
        // Numbers 2 and 7 leave gaps before and between them, so a missing number must be passed
        // over and not taken as the end. Number 21 lies outside the range and has to survive.
        put(zReportPath(m_settings, 2), "Z REPORT\r\nDAY 27\r\n");
        put(zReportPath(m_settings, 7), "SECOND");
        put(exchangePath(m_settings, QStringLiteral("QelRevmaxZRead21.txt")), "not one of the twenty");
        QList<QStringList> printed;
        // A print that fails stops there and keeps the files.
        const ZReportsTaken refused = takeZReports(m_settings, [&](const QStringList&) { return false; });
        QCOMPARE(refused.printed, 0);
        QVERIFY(refused.stopped);
        QVERIFY(QFile::exists(zReportPath(m_settings, 2)));
        QVERIFY(QFile::exists(zReportPath(m_settings, 7)));
        // A file is deleted only after its print function returned true, so the two refused above
        // are still there to be taken in number order.
        QCOMPARE(takeZReports(m_settings,
                              [&](const QStringList& l) {
                                  printed << l;
                                  return true;
                              })
                     .printed,
                 2);
        // The lines arrive without their ends, and a last line that has none counts as a line like
        // the others.
        QCOMPARE(printed, (QList<QStringList>{{"Z REPORT", "DAY 27"}, {"SECOND"}}));
        QVERIFY(!QFile::exists(zReportPath(m_settings, 2)));
        QVERIFY(!QFile::exists(zReportPath(m_settings, 7)));
        QVERIFY(QFile::exists(exchangePath(m_settings, QStringLiteral("QelRevmaxZRead21.txt"))));
        // File 21 is still in the folder, so this also shows that it does not count as a report
        // found.
        QVERIFY(!takeZReports(m_settings, [&](const QStringList&) { return true; }).found());

        // Printed raw on the receipt printer: each line ended, five empty lines, the cut.
        platform::setRawPrintFolder(m_env->folder());
        test::editSession([&](Session& edited) { edited.printers.pos = QStringLiteral("POS"); });
        put(zReportPath(m_settings, 1), "Z REPORT\r\nDAY 27");
        QCOMPARE(takeZReports(m_settings, printZReport).printed, 1);
        // Put back before the comparison, because a failing QCOMPARE leaves the method at once and
        // later tests would keep the folder.
        platform::setRawPrintFolder(QString());
        QCOMPARE(m_env->readFile(QStringLiteral("POS.prn")),
                 QByteArray("Z REPORT\r\nDAY 27\r\n\r\n\r\n\r\n\r\n\r\n") + documents::codes::paperCut());
    }

    // An empty text is replaced only for a sale; a return stores it empty. Longer texts keep their
    // first 200 characters.
    void storedReference_data()
    {
        QTest::addColumn<QString>("revmax");
        QTest::addColumn<bool>("isSale");
        QTest::addColumn<QString>("stored");
        QTest::newRow("sale, empty") << "" << true << texts::SaleWithoutText;
        QTest::newRow("return, empty") << "" << false << "";
        QTest::newRow("250 characters: the first 200") << QString(250, QLatin1Char('r')) << false << QString(200, QLatin1Char('r'));
        QTest::newRow("a quote in the text is stored as it is") << "O'Brien's ref" << true << "O'Brien's ref";
    }
    void storedReference()
    {
        QFETCH(QString, revmax);
        QFETCH(bool, isSale);
        QFETCH(QString, stored);
        // The rule is first checked by itself, then through the whole cycle, so a failure shows
        // whether the rule or the storing is at fault.
        QCOMPARE(fiscalReference(revmax, isSale), stored);
        // Through the cycle, onto both tender rows of the document and no other.
        for (int tender : {1, 2, 3})
            documents::WriteTransactionTotal(m_env->db(), documents::TenderTotal{0, tender == 3 ? 1001 : 1000, m("10"), {}, 0, m("10"),
                                                                                 Rate(1), tender});
        const DeviceBoxes answer{revmax, true, QStringLiteral("4711"), QStringLiteral("27"), QStringLiteral("INV'1"), QStringLiteral("REC-1")};
        // Stands in for the wait on the companion and hands back a finished answer. It refers to
        // the local variable, so the waiter is cleared again before that goes out of scope.
        setAnswerWaiter([&](const DeviceSettings&, const DeviceBoxes&) { return answer; });
        DeviceDocument d = sale();
        d.isSale = isSale;
        DeviceBoxes boxes;
        QCOMPARE(RunRevMaxCycle(m_env->db(), m_settings, d, boxes), std::optional<QString>(stored));
        setAnswerWaiter({});
        // The boxes keep the answer as it came, with all 250 characters of the long text or with
        // the empty one. Only the returned and stored reference is replaced or cut.
        QCOMPARE(boxes, answer);
        // Ordering by tender type puts the two rows of document 1000 first and the row of 1001
        // last.
        QSqlQuery r = m_env->db().exec(QStringLiteral("SELECT TRANSNO, REVMAXDEVICEID, FISCALDAYCOUNT, FISCALTRANSREF, ZIMRARECEIPTNO, "
                                                      "ZIMRAINVOICENO FROM TRANSACTIONTOTALS ORDER BY TENDERTYPE"));
        QStringList rows;
        while (r.next())
            rows << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                                r.value(4).toString(), r.value(5).toString()}
                        .join(QLatin1Char('|'));
        const QString row = QStringLiteral("1000|4711|27|") + stored + QStringLiteral("|REC-1|INV'1");
        // The row of the other document has no fiscal values. They read as empty strings, which
        // leaves its number and five separators.
        QCOMPARE(rows, (QStringList{row, row, QStringLiteral("1001|||||")}));
    }

    // A device that answers with fields longer than their columns: each is
    // cut to its column (100 characters), on the slip's boxes and in the
    // stored row, and the reference is stored with them. PostgreSQL refused
    // the whole update before ("value too long"), leaving the sale with no
    // fiscal numbers at all.
    void longAnswerFieldsAreCutToTheirColumns()
    {
        documents::WriteTransactionTotal(m_env->db(), documents::TenderTotal{0, 1000, m("10"), {}, 0, m("10"), Rate(1), 1});
        const QByteArray day(150, 'D'), invoice(140, 'I'), receipt(130, 'R');
        const QByteArray answer = "4711\r\n" + day + "\r\n" + invoice + "\r\n" + receipt + "\r\nFISCAL OK\r\n";
        setAnswerWaiter([&](const DeviceSettings& s, const DeviceBoxes& b) {
            // The file has to be written inside the waiter. Written before the cycle, it would be
            // deleted as a stale answer when the request goes out.
            put(path(files::Response), answer);  // the device answers the request just written
            AnswerWait w(s, b);
            while (!w.tick()) {}
            return w.boxes();
        });
        DeviceBoxes boxes;
        const auto stored = RunRevMaxCycle(m_env->db(), m_settings, sale(), boxes);
        setAnswerWaiter({});
        QCOMPARE(stored, std::optional<QString>(QStringLiteral("FISCAL OK")));
        const QStringList cut{QStringLiteral("4711"), QString(100, 'D'), QString(100, 'I'), QString(100, 'R')};
        QCOMPARE((QStringList{boxes.deviceId, boxes.fiscalDay, boxes.invoiceNo, boxes.receiptNo}), cut);
        const auto row = m_env->db().firstRow(QStringLiteral("SELECT REVMAXDEVICEID, FISCALDAYCOUNT, ZIMRAINVOICENO, ZIMRARECEIPTNO, "
                                                             "FISCALTRANSREF FROM TRANSACTIONTOTALS WHERE TRANSNO = 1000"));
        QVERIFY(row);
        QCOMPARE((QStringList{row->value(0).toString(), row->value(1).toString(), row->value(2).toString(), row->value(3).toString()}), cut);
        QCOMPARE(row->value(4).toString(), QStringLiteral("FISCAL OK"));
        // The one writer cuts what it is handed, whoever read the answer.
        documents::UpdateFiscalReference(m_env->db(), 1000,
                                         documents::FiscalAnswer{QString(101, '9'), QString(101, 'D'), QString(201, 'M'),
                                                                 QString(101, 'R'), QString(101, 'I')});
        QCOMPARE(m_env->db().scalar(QStringLiteral("SELECT ZIMRAINVOICENO FROM TRANSACTIONTOTALS WHERE TRANSNO = 1000")).toString(),
                 QString(100, 'I'));
    }

    // Either condition alone is enough to skip the registration, so each row breaks just one of
    // them.
    void noRegistrationWithoutLinesOrDevice_data()
    {
        QTest::addColumn<bool>("isRevMax");
        QTest::addColumn<bool>("lines");
        QTest::newRow("device off") << false << true;
        QTest::newRow("no lines") << true << false;
    }
    void noRegistrationWithoutLinesOrDevice()
    {
        QFETCH(bool, isRevMax);
        QFETCH(bool, lines);
        DeviceSettings s = m_settings;
        s.isRevMax = isRevMax;
        DeviceDocument d = sale();
        if (!lines) d.lines.clear();
        // Every field has a value of its own, so any clearing or mixing up of the boxes shows in
        // the comparison.
        DeviceBoxes boxes{QStringLiteral("kept"), true, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
        const DeviceBoxes before = boxes;
        // No value is returned, which differs from an empty reference: nothing was registered. The
        // boxes and the exchange folder stay as they were.
        QCOMPARE(RunRevMaxCycle(m_env->db(), s, d, boxes), std::nullopt);
        QCOMPARE(boxes, before);
        QVERIFY(!QFile::exists(path(files::Request)));
    }

    void companionThatCannotStart()
    {
        // REVMAXLOOPONCE on and no program in the folder: the error is the
        // outcome at once, the numbers cleared, and it is stored.
        documents::WriteTransactionTotal(m_env->db(), documents::TenderTotal{0, 1000, m("10"), {}, 0, m("10"), Rate(1), 1});
        DeviceSettings s = m_settings;
        s.loopOnce = true;
        bool waited = false;
        // Only records that it was called. A failed start has to end the cycle before any waiting
        // begins.
        setAnswerWaiter([&](const DeviceSettings&, const DeviceBoxes& b) {
            waited = true;
            return b;
        });
        DeviceBoxes boxes{QString(), false, QStringLiteral("OLD"), QStringLiteral("OLD"), QStringLiteral("OLD"), QStringLiteral("OLD")};
        const auto stored = RunRevMaxCycle(m_env->db(), s, sale(), boxes);
        setAnswerWaiter({});
        QVERIFY(!waited);
        QCOMPARE(stored, std::optional<QString>(QStringLiteral("53 File not found")));
        // The old numbers belong to an earlier document, so they are emptied and not kept beside
        // the error text.
        QCOMPARE(boxes, (DeviceBoxes{QStringLiteral("53 File not found"), true, {}, {}, {}, {}}));
        QCOMPARE(m_env->messages().texts(), QStringList{"53 File not found"});
        // An empty text here shows that the old device id did not reach the tender row either.
        QCOMPARE(m_env->db().scalar(QStringLiteral("SELECT REVMAXDEVICEID FROM TRANSACTIONTOTALS")).toString(), QString());
    }
};

}  // namespace tst_fiscaldevice

// Runs the tests without a GUI application. The moc file is included below because a class with
// Q_OBJECT declared in a source file needs its generated code in the same translation unit.
QM_TEST_GUILESS_MAIN(tst_fiscaldevice::tst_FiscalDevice)
#include "tst_fiscaldevice.moc"
