// The invoice payment platform: the request files' bytes, the answers as
// read, and whole exchanges with a fake companion that answers, answers
// with an error, writes a malformed file or never answers.
#include "core/apperror.h"
#include "core/counters.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "transactions/cashondelivery.h"
#include "cod/zympayexchange.h"
#include "codfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

namespace tst_zympay {

using namespace qm;
using namespace qm::pos;
namespace cod = qm::test::cod;

// Drives the invoice exchange from both ends: the request bytes and the reading of answers are
// tested as plain functions, then whole exchanges run against a fake program copied into a shop's
// own folder. Env supplies that folder, its database and its message boxes. An exchange is started
// with requestInvoice or checkInvoice, reports through its notify callback and moves on only when
// the test calls poll, until waiting turns false. Requests and answers pass as XML files in the
// same folder, so a test can inspect or plant them there.
struct Env : cod::Shop {
    // The environment belongs to the whole test process, so a mode left set would carry over into
    // the next test.
    ~Env() { qunsetenv("QM_FAKE_ZYMPAY"); }
    QString file(const QString& name) const { return QDir(env->folder()).filePath(name); }
    // The fake companion as the program folder's QelZimPay.exe.
    void companion(const char* mode, QFile::Permissions extra = {})
    {
        // The executable goes into the shop's folder, beside the request and response files.
        const QString target = file(QStringLiteral("QelZimPay.exe"));
        // QFile::copy refuses to overwrite, so a companion left by an earlier call has to go
        // first.
        QFile::remove(target);
        QVERIFY(QFile::copy(QStringLiteral(QM_FAKE_ZYMPAY), target));
        // Permissions are set outright and not taken over from the built file: the owner alone may
        // write unless extra adds more, which is how companionOthersCanWrite gets its case.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | extra));
        // The variable must be set before an exchange starts the program, because a child process
        // gets its environment at the start. It shares its name with the macro holding the path of
        // the fake, but carries the mode.
        qputenv("QM_FAKE_ZYMPAY", mode);
    }
    // Reads the stored id straight from the table, so a test sees what was saved and not what a
    // notice claims.
    qint64 requestId(qint64 no) const
    {
        return db().scalar(QStringLiteral("SELECT ZYMPAYREQUESTID FROM CODTRANS WHERE TRANSNO = ?"), {no}).toLongLong();
    }
};

// A delivery as the window would pass it. A requestId of 0 stands for one not sent yet; any other
// value is the id an earlier invoice got.
ZymPayDelivery delivery(qint64 requestId = 0)
{
    ZymPayDelivery d;
    d.transNo = 50;
    d.firstName = QStringLiteral("Ann");
    d.surname = QStringLiteral("Moyo");
    d.cellPhoneNo = QStringLiteral("0772 111");
    // Late December makes the due date cross the year: six days to 31 December and eight more give
    // 08/01/2027.
    d.saleDay = QDate(2026, 12, 25);
    d.requestId = requestId;
    // One decimal on purpose: the request must write it out as 1234.50.
    d.amount = *Money::parse(QStringLiteral("1234.5"));
    return d;
}

// Polls until the exchange stops waiting (the companion has a few seconds;
// a loaded machine gets half a minute).
void waitForAnswer(ZymPayExchange& x)
{
    // 600 rounds of 50 ms make the 30 seconds. Running out of rounds is not reported here, so the
    // caller has to check waiting() afterwards.
    for (int i = 0; i < 600 && x.waiting(); ++i) {
        // qWait keeps the event loop running between polls, which a plain sleep would not.
        QTest::qWait(50);
        x.poll();
    }
}

class tst_ZymPay : public QObject {
    Q_OBJECT
private slots:
    void requestBytes();
    void answers_data();
    void answers();
    void exchanges_data();
    void exchanges();
    void refusedBeforeWriting_data();
    void refusedBeforeWriting();
    void neverAnswers();
    void companionOthersCanWrite();
};

// The two requests byte for byte: escaped values (a name with "<" and "&"
// arrives intact), the amount with a point, the due date 14 days on across
// the year, the merchant lines from the settings.
void tst_ZymPay::requestBytes()
{
    Env e;
    ZymPayDelivery d = delivery(4711);
    d.firstName = QStringLiteral("Tom <& Jerry>");
    d.surname = QStringLiteral("Nd\u00f6lvu");
    // The request id is the number passed in, 17, and not the 4711 the delivery carries; the check
    // request further down is the one that sends 4711.
    const QByteArray invoice = zymPayInvoiceRequest(ZymPayMerchant{}, 17, d);
    QCOMPARE(invoice, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                 "<InvoiceRequest>\r\n"
                                 "<SourceId>Corvantix</SourceId>\r\n"
                                 "<MerchantCode>VESTRANO552</MerchantCode>\r\n"
                                 "<Country>ZW</Country>\r\n"
                                 "<RequestId>17</RequestId>\r\n"
                                 "<InvoiceNumber>50</InvoiceNumber>\r\n"
                                 "<InvoiceDate>25/12/2026</InvoiceDate>\r\n"
                                 "<InvoiceDueDate>08/01/2027</InvoiceDueDate>\r\n"
                                 "<InvoiceCurrency>USD</InvoiceCurrency>\r\n"
                                 "<InvoiceAmount>1234.50</InvoiceAmount>\r\n"
                                 "<RecipientFirstname>Tom &lt;&amp; Jerry&gt;</RecipientFirstname>\r\n"
                                 "<RecipientLastname>Nd\xc3\xb6lvu</RecipientLastname>\r\n"
                                 "<RecipientMobile>0772 111</RecipientMobile>\r\n"
                                 "</InvoiceRequest>\r\n"));
    // What an XML reader makes of it is the name as typed.
    QXmlStreamReader r(invoice);
    while (!r.atEnd() && !(r.isStartElement() && r.name() == QLatin1String("RecipientFirstname"))) r.readNext();
    // If the element were missing, the loop would stop at the end of the document and this would
    // compare an empty text with the name.
    QCOMPARE(r.readElementText(), d.firstName);

    // Only two of the four merchant settings are written, so country and currency have to come out
    // as the defaults ZW and USD.
    QFile ini(e.file(QStringLiteral("Tillno.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("ZYMPAYSOURCEID=Quillomart\r\nZYMPAYMERCHANTCODE=M1\r\n");
    // Closing flushes the text to disk; the settings are read from the file on the next line.
    ini.close();
    const ZymPayMerchant m = zymPayMerchant();
    QCOMPARE(QStringList({m.sourceId, m.merchantCode, m.country, m.currency}),
             QStringList({QStringLiteral("Quillomart"), QStringLiteral("M1"), QStringLiteral("ZW"), QStringLiteral("USD")}));
    // A check identifies the invoice by its stored request id, number and mobile; names, dates and
    // amount are left out.
    QCOMPARE(zymPayCheckRequest(m, d), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                                  "<CheckStatusRequest>\r\n"
                                                  "<SourceId>Quillomart</SourceId>\r\n"
                                                  "<MerchantCode>M1</MerchantCode>\r\n"
                                                  "<RequestId>4711</RequestId>\r\n"
                                                  "<InvoiceNumber>50</InvoiceNumber>\r\n"
                                                  "<RecipientMobile>0772 111</RecipientMobile>\r\n"
                                                  "</CheckStatusRequest>\r\n"));
}

// Only the four elements count, in any letter case and wherever they stand;
// ". " follows each of them once the message holds something.
void tst_ZymPay::answers_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("message");  // "!" : an error
    QTest::newRow("id, then status") << QByteArray("<R><ResponseId>4711</ResponseId><Status>Pending</Status></R>") << 4711 << "Pending. ";
    // Status gives "Pending. ", and the id that follows adds a bare ". " because the message is no
    // longer empty. With the id first, as in the row above, the message is still empty and nothing
    // is added.
    QTest::newRow("status, then id") << QByteArray("<R><Status>Pending</Status><ResponseId>4711</ResponseId></R>") << 4711 << "Pending. . ";
    QTest::newRow("lower case") << QByteArray("<r><responseid>4711</responseid><status>Pending</status></r>") << 4711 << "Pending. ";
    QTest::newRow("status and message") << QByteArray("<R><Status>Pending</Status><Message>Sent</Message></R>") << 0 << "Pending. Sent. ";
    // The element sits two levels down and its double blank survives, while the line breaks
    // between elements add nothing.
    QTest::newRow("nested deeper, blanks kept")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<A>\r\n <B><MessageDetail>No such  mobile</MessageDetail></B>\r\n</A>\r\n") << 0
        << "No such  mobile. ";
    QTest::newRow("no response id") << QByteArray("<Error><Status>Declined</Status></Error>") << 0 << "Declined. ";
    QTest::newRow("a start tag with attributes is not read")
        << QByteArray("<R><Status code=\"1\">Hidden</Status><Message>Shown</Message></R>") << 0 << "Shown. ";
    // With none of the four elements present the answer is id 0 and an empty message, not an
    // error.
    QTest::newRow("other elements ignored") << QByteArray("<R><Amount>12</Amount><Other>x</Other></R>") << 0 << "";
    // The digits 12 were complete before the text broke off, yet the whole answer is refused and
    // no half-read id comes back.
    QTest::newRow("malformed") << QByteArray("<R><ResponseId>12</Resp") << 0 << "!";
    QTest::newRow("response id not a whole number") << QByteArray("<R><ResponseId>12a</ResponseId></R>") << 0 << "!";
    // 4294967296 is 2 to the power 32. Cut down to 32 bits it would become 0 and pass for an
    // answer without an id.
    QTest::newRow("response id beyond 32 bits") << QByteArray("<R><ResponseId>4294967296</ResponseId></R>") << 0 << "!";
}

void tst_ZymPay::answers()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, id);
    QFETCH(QString, message);
    if (message == QLatin1String("!")) {
        bool thrown = false;
        try {
            readZymPayAnswer(xml);
        } catch (const AppError&) {
            thrown = true;
        }
        QVERIFY(thrown);
        return;
    }
    const ZymPayAnswer a = readZymPayAnswer(xml);
    QCOMPARE(a.responseId, id);
    QCOMPARE(a.message, message);
}

// A request to the fake companion and its answer: what is stored (only for
// an accepted invoice, on the delivery the request was sent for), the status
// line and the box.
void tst_ZymPay::exchanges_data()
{
    QTest::addColumn<bool>("check");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<qint64>("stored");
    // An empty status or box in a row means that text is not compared; the title always is.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    QTest::newRow("invoice accepted") << false << QByteArray("accept") << qint64(4711) << "Zympay Invoice Status : Pending. "
                                      << "Zympay Invoice Status : Pending. " << "Zympay Invoice Request";
    // Id 0 counts as a refusal: nothing is stored, and the box changes both its wording and its
    // title from those of an accepted invoice.
    QTest::newRow("invoice refused with id 0") << false << QByteArray("zero") << qint64(0) << "Zympay Invoice Status : Rejected. "
                                               << "Zympay - Rejected. " << "Zympay Invoice Check";
    QTest::newRow("error answer") << false << QByteArray("error") << qint64(0)
                                  << "Zympay Invoice Status : Declined. Mobile not registered. "
                                  << "Zympay - Declined. Mobile not registered. " << "Zympay Invoice Check";
    QTest::newRow("malformed answer") << false << QByteArray("malformed") << qint64(0) << "" << "" << "Application Error";
    // The delivery starts with id 99 and must still have it afterwards: a check reports a status
    // but stores nothing.
    QTest::newRow("check answered") << true << QByteArray("accept") << qint64(99) << "Zympay Invoice Status : Paid. "
                                    << "Zympay Invoice Status : Paid. " << "Zympay Invoice Check";
}

void tst_ZymPay::exchanges()
{
    QFETCH(bool, check);
    QFETCH(QByteArray, mode);
    QFETCH(qint64, stored);
    QFETCH(QString, status);
    QFETCH(QString, box);
    QFETCH(QString, title);
    Env e;
    // The last argument is the request id already on the row: 99 for a check, 0 for an invoice
    // still to be sent.
    cod::addDelivery(e.db(), 50, "Moyo", "250", "0", 0, check ? 99 : 0);
    // A second delivery that nothing is sent for, there to show that the answer lands on number 50
    // alone.
    cod::addDelivery(e.db(), 51, "Banda", "100");
    e.companion(mode.constData());
    ZymPayExchange x;
    QList<ZymPayNotice> notices;
    x.notify = [&](const ZymPayNotice& n) { notices << n; };
    // Read before the exchange, since the expected counter and the id in the request file are both
    // worked out from it.
    const qint64 counter = Counters::peek(e.db(), QStringLiteral("NEXTZYMPAYREQUESTID"));
    ZymPayDelivery d = delivery(check ? 99 : 0);
    QVERIFY(check ? x.checkInvoice(e.db(), d) : x.requestInvoice(e.db(), d));
    QVERIFY(x.waiting());
    // A number is taken for a check too.
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTZYMPAYREQUESTID")), std::max<qint64>(counter, 1) + 1);
    waitForAnswer(x);
    QVERIFY(!x.waiting());
    QCOMPARE(e.requestId(50), stored);
    QCOMPARE(e.requestId(51), qint64(0));
    QCOMPARE(e.messages().titles(), QStringList{title});
    if (!box.isEmpty()) QCOMPARE(e.messages().texts(), QStringList{box});
    QVERIFY(!notices.isEmpty());
    // Earlier notices may still say busy; the last one describes the state the window is left in.
    const ZymPayNotice& last = notices.last();
    QVERIFY(!last.busy);
    if (!status.isEmpty()) QCOMPARE(last.status, status);
    // Only an accepted invoice brings an id to store, so the optional is empty for refusals,
    // errors and checks.
    QCOMPARE(last.storedId.has_value(), mode == "accept" && !check);
    if (last.storedId) {
        QCOMPARE(last.storedFor, qint64(50));
        QVERIFY(last.reloadList);
    }
    // The request written stays for the companion; its id is the number taken.
    if (!check) {
        QFile request(e.file(QStringLiteral("ZymPayInvoiceRequest.xml")));
        QVERIFY(request.open(QIODevice::ReadOnly));
        // The number taken is the counter's value before the step, but at least 1: a counter of 0
        // gives id 1 and moves to 2, a counter of 5 gives id 5 and moves to 6.
        QVERIFY(request.readAll().contains("<RequestId>" + QByteArray::number(std::max<qint64>(counter, 1)) + "</RequestId>"));
    }
}

// A delivery already sent, one never sent, or none chosen: refused before a
// file is written or a number taken.
void tst_ZymPay::refusedBeforeWriting_data()
{
    QTest::addColumn<bool>("check");
    QTest::addColumn<qint64>("requestId");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("text");
    QTest::newRow("invoice sent already") << false << qint64(4711) << true << "This Invoice have been sent for processing already!!!";
    QTest::newRow("check before sending") << true << qint64(0) << true << "Send this invoice to Zympay before checking its status!!!";
    QTest::newRow("invoice, nothing chosen") << false << qint64(0) << false << "First Select the COD Transaction";
    QTest::newRow("check, nothing chosen") << true << qint64(0) << false << "First Select the COD Transaction";
}

void tst_ZymPay::refusedBeforeWriting()
{
    QFETCH(bool, check);
    QFETCH(qint64, requestId);
    QFETCH(bool, chosen);
    QFETCH(QString, text);
    Env e;
    // A working companion is in place, so the refusal can only come from the delivery itself.
    e.companion("accept");
    ZymPayExchange x;
    const qint64 counter = Counters::peek(e.db(), QStringLiteral("NEXTZYMPAYREQUESTID"));
    // An empty optional stands for no transaction chosen in the list.
    std::optional<ZymPayDelivery> d;
    if (chosen) d = delivery(requestId);
    QVERIFY(!(check ? x.checkInvoice(e.db(), d) : x.requestInvoice(e.db(), d)));
    QCOMPARE(e.messages().texts(), QStringList{text});
    QVERIFY(!x.waiting());
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTZYMPAYREQUESTID")), counter);
    QVERIFY(!QFile::exists(e.file(QStringLiteral("ZymPayInvoiceRequest.xml"))));
    QVERIFY(!QFile::exists(e.file(QStringLiteral("ZymPayCheckInvoiceRequest.xml"))));
}

// A companion that never answers: the poll gives up, says so and puts the
// pointer back; a late answer is then not read.
void tst_ZymPay::neverAnswers()
{
    Env e;
    cod::addDelivery(e.db(), 50, "Moyo", "250", "0", 0, 4711);
    e.companion("silent");
    ZymPayExchange x;
    // Three polls are enough to give up, so the test needs no waiting time.
    x.setMaxPolls(3);
    QList<ZymPayNotice> notices;
    x.notify = [&](const ZymPayNotice& n) { notices << n; };
    QVERIFY(x.checkInvoice(e.db(), delivery(4711)));
    // The busy notice comes from starting the exchange, before the first poll.
    QVERIFY(notices.last().busy);
    for (int i = 0; i < 3; ++i) x.poll();
    QVERIFY(!x.waiting());
    QCOMPARE(notices.last().status, QStringLiteral("No answer from the payment platform"));
    QVERIFY(!notices.last().busy);
    // The answer arrives under the name the exchange would have read, but only after it stopped
    // waiting.
    QFile late(e.file(QStringLiteral("ZymPayCheckInvoiceResponse.xml")));
    QVERIFY(late.open(QIODevice::WriteOnly));
    late.write("<R><ResponseId>1</ResponseId><Status>Paid</Status></R>");
    late.close();
    x.poll();
    // Neither the timeout nor the late file opens a box; giving up is told through the status line
    // alone.
    QVERIFY(e.messages().texts().isEmpty());
}

// A companion that users other than its owner can write is not started: a
// check says so with the standard box and does not wait.
void tst_ZymPay::companionOthersCanWrite()
{
    Env e;
    // WriteOther is the one difference from the permissions of the other tests.
    e.companion("accept", QFile::WriteOther);
    ZymPayExchange x;
    bool thrown = false;
    try {
        x.checkInvoice(e.db(), delivery(4711));
    } catch (const AppError&) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(!x.waiting());
    // Leaves a companion that was started after all the time to write its answer, so that the
    // missing file below means something.
    QTest::qWait(300);
    QVERIFY(!QFile::exists(e.file(QStringLiteral("ZymPayCheckInvoiceResponse.xml"))));
}

}  // namespace tst_zympay

// The test class is declared in a source file, so the moc output is included below; without it the
// Q_OBJECT parts would not link.
QM_TEST_GUILESS_MAIN(tst_zympay::tst_ZymPay)
#include "tst_zympay.moc"
