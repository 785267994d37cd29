// SMS messages: message rules, the queue, the balance list, the import file
// and the exchange with a fake companion that answers, fails or stays silent.
#include "debtors/smsmessaging.h"
#include "messagingfixture.h"
#include "testsupport.h"
#include "testmain.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace tst_sms {

using namespace qm;
using namespace qm::debtors;

// Tests SMS messaging from the text rules up to the full exchange with an external program. Before
// each test, and each row of a data-driven one, init builds a new environment with its own
// database, folder and message log, and cleanup destroys it, so rows, files and boxes do not leak
// into the next case. The middle tests follow a message's path: balances or an import file become
// SmsRow lists, and the queue stores such rows as database records. The last tests run SmsExchange
// on its timers and wait for its finished signal before looking at messages and files.
class TstSms : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        env = std::make_unique<test::TestEnv>(dm::modules());
        dm::addTypes(env->db());
        dm::setBranch("Quill Branch");
    }
    // Destroying the environment here means the old one is gone before init makes the next.
    // Assigning in init alone would construct the new one while the old still existed.
    void cleanup() { env.reset(); }

    void readsAsNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("digits") << "0771234567" << true;
        QTest::newRow("blanks around") << "  263771 " << true;
        // Blanks around the digits are accepted but one between them is not, so a number typed in
        // groups does not pass. queueSmsMessages leaves out such a row.
        QTest::newRow("blank inside") << "0771 234" << false;
        QTest::newRow("letters") << "Cellphone" << false;
        QTest::newRow("empty") << "" << false;
    }
    void readsAsNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(debtors::readsAsNumber(text), number);
    }

    void storedTextFitsTheBranchName()
    {
        const QString message(200, 'm');
        // The message gives way to the branch name: 140 less the name's length is kept, then a
        // full stop, a blank and the name. Ten characters of name leave 130 of message, 142 in
        // all.
        QCOMPARE(smsStoredText(message, "Ten Chars!"), QString(130, 'm') + ". Ten Chars!");
        QCOMPARE(smsStoredText(message, "").size(), 142);
        QCOMPARE(smsStoredText(message, ""), QString(140, 'm') + ". ");
        // The name has a limit of its own, 38 characters, which applies even when the message is
        // short: here the result is just 42 long. The message is trimmed before the full stop is
        // added.
        QCOMPARE(smsStoredText("  hi  ", QString(50, 'b')), "hi. " + QString(38, 'b'));
    }

    void balanceMessagesAfterTheAgeingRun()
    {
        DbConnection& db = env->db();
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2024, 3, 31)});
        dm::addProduct(db, 12, "Aspirin");
        dm::addDebtor(db, 7, "A007", "Smith", "0", "0771111111");
        dm::addDebtor(db, 8, "A008", "Owes", "0", "");             // empty number
        dm::addDebtor(db, 9, "A009", "Credit", "0", "0772222222");
        dm::addDebtor(db, 10, "A010", "Zero", "0", "0773333333");
        dm::addTxn(db, dm::Txn{7, QDate(2024, 4, 2), dm::Sale, 1, 12, "1234.5"});
        dm::addTxn(db, dm::Txn{8, QDate(2024, 4, 2), dm::Sale, 2, 12, "10"});
        dm::addTxn(db, dm::Txn{9, QDate(2024, 4, 3), dm::Payment, 3, 12, "0", "12"});
        // The refresh comes first because the messages are expected to quote balances that include
        // the April transactions above.
        refreshSmsAgeing(db, QDate(2024, 4, 30), false);
        const QList<SmsRow> rows = balanceMessages(db, QDate(2024, 4, 30));
        // Of four debtors two remain: account 8 owes money but has no number, and account 10 has a
        // number but a zero balance.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].cellPhone, QString("0771111111"));
        QCOMPARE(rows[0].message, QString("Your Account Balance as at 30/04/2024 is : $1,234.50"));
        // A credit balance is reported too, with the minus sign before the currency sign.
        QCOMPARE(rows[1].message, QString("Your Account Balance as at 30/04/2024 is : -$12.00"));
    }

    void queueSkipsRowsThatAreNotNumbers()
    {
        DbConnection& db = env->db();
        QList<int> progress;
        const int queued = queueSmsMessages(db, {{" 0771234567 ", "Hello"}, {"0771 234", "Skipped"}, {"0779", QString(150, 'x')}},
                                            [&](int p) { progress << p; });
        QCOMPARE(queued, 2);
        // Progress counts rows handled, not rows queued, so the skipped second row still moves it:
        // 100, 200 and 300 divided by 3 and rounded down.
        QCOMPARE(progress, (QList<int>{33, 66, 100}));
        QSqlQuery q = db.exec("SELECT BRANCHNO, CELLPHONE, SMSMESSAGE, SMSSENT, USERID, TIMETRANS FROM SMSTEXTINGMESSAGES ORDER BY SMSID");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("3"));
        QCOMPARE(q.value(1).toString(), QString("0771234567"));
        QCOMPARE(q.value(2).toString(), QString("Hello. Quill Branch"));
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(q.value(4).toInt(), 5);
        QVERIFY(!q.value(5).isNull());
        QVERIFY(q.next());
        // The branch name set in init has 12 characters, so 128 of the 150 are kept: 128 + 2 + 12
        // = 142.
        QCOMPARE(q.value(2).toString().size(), 142);
        QVERIFY(!q.next());
    }

    void setUpNeedsTheSmsUser()
    {
        DbConnection& db = env->db();
        // A user name made up of blanks counts as no user. The second check must see the changed
        // row, so the answer cannot be remembered from the first call.
        db.execute("UPDATE SETUP SET SMSUSER = '  '");
        QVERIFY(!smsSetUp(db));
        db.execute("UPDATE SETUP SET SMSUSER = 'quill'");
        QVERIFY(smsSetUp(db));
    }

    void importFile()
    {
        // Five lines give two rows. The heading, the line without a comma and the one whose
        // message is blank are dropped. A line is split at its first comma, so a comma inside the
        // message survives.
        env->writeFile("import.csv", "Cellphone,Message\r\n0771234567,Hello, world\r\nno comma here\r\n0772,   \r\n 0773 , Pay now \r\n");
        const QList<SmsRow> rows = readSmsImportFile(env->file("import.csv"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].cellPhone, QString("0771234567"));
        QCOMPARE(rows[0].message, QString("Hello, world"));
        QCOMPARE(rows[1].cellPhone, QString("0773"));
        QCOMPARE(rows[1].message, QString("Pay now"));
    }

    void requestIsEscaped()
    {
        writeSmsRequest(env->folder(), "<3&>");
        QCOMPARE(env->readFile("SMSRequest.xml"), QByteArray("&lt;3&amp;&gt;\r\n"));
        writeSmsRequest(env->folder(), "3");
        // The second request replaces the first file rather than adding to it.
        QCOMPARE(env->readFile("SMSRequest.xml"), QByteArray("3\r\n"));
        // What XML 1.0 cannot hold is left out, never written as a reference;
        // a character outside the basic plane stays one character.
        writeSmsRequest(env->folder(), QString("3") + QChar(1) + QChar(0xFFFF) + QChar(0xD800) + QString::fromUtf8("\xF0\x9F\x98\x80"));
        // The lone surrogate 0xD800 stands directly before a valid pair, so dropping it must not
        // take half of that pair along. The four bytes are the pair's character in UTF-8.
        QCOMPARE(env->readFile("SMSRequest.xml"), QByteArray("3\xF0\x9F\x98\x80\r\n"));
    }

    void exchangeWithTheCompanion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("listRows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("success, several") << "<?xml version=\"1.0\"?>" << 2 << "SMS Text Messages Sent Successfully" << "SMS Texting"
                                          << int(MsgIcon::Information);
        // The number of list rows chooses the wording, "Message" for one and "Messages" for
        // several.
        QTest::newRow("success, one") << "OK" << 1 << "SMS Text Message Sent Successfully" << "SMS Texting" << int(MsgIcon::Information);
        // The word "error" in any mix of cases marks a failure, and the box repeats the answer as
        // it was received.
        QTest::newRow("failure any case") << "eRRor: no credit" << 2 << "eRRor: no credit Call Helpdesk for assistance" << "SMS Error"
                                          << int(MsgIcon::Stop);
        QTest::newRow("never answers") << "SILENT" << 2 << "No answer from the SMS service" << "SMS Error" << int(MsgIcon::Warning);
    }
    void exchangeWithTheCompanion()
    {
        QFETCH(QString, answer);
        QFETCH(int, listRows);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, icon);
        const QString companion = env->file("QelSms.exe");
        // The fake is copied under the name the exchange is told to start, into the test's own
        // folder, where its mode file also lies.
        QVERIFY(QFile::copy(QStringLiteral(FAKE_SMS_COMPANION), companion));
        QFile::setPermissions(companion, QFile::permissions(companion) | QFileDevice::ExeOwner);
        env->writeFile("FakeSms.mode", answer.toUtf8() + "\n");
        env->writeFile("SMSResponse.xml", "stale answer\r\n");  // deleted before the request

        SmsExchange x;
        x.requestDelayMs = 10;
        x.pollIntervalMs = 20;
        // The silent case gives up after about 10 x 20 ms. The others may poll for up to 10
        // seconds, which leaves a slow machine time and still ends before the 15 second wait
        // below.
        x.maxPolls = answer == "SILENT" ? 10 : 500;
        x.folder = env->folder();
        x.companion = companion;
        x.branchNo = "3";
        x.listRows = [listRows] { return listRows; };
        // The spies are connected before start so that no signal can be missed.
        QSignalSpy done(&x, &SmsExchange::finished);
        QSignalSpy sent(&x, &SmsExchange::requestSent);
        x.start();
        QVERIFY(done.wait(15000));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(env->messages().texts(), QStringList{text});
        QCOMPARE(env->messages().titles(), QStringList{title});
        QCOMPARE(int(env->messages().boxes[0].icon), icon);
        // The fake is a separate process, so its record of the request may appear after the
        // exchange has finished. QTRY_VERIFY keeps checking for a while instead of failing at
        // once.
        QTRY_VERIFY(QFile::exists(env->file("FakeSmsSeen.txt")));
        QCOMPARE(env->readFile("FakeSmsSeen.txt"), QByteArray("3\r\n"));
        QVERIFY(!x.isRunning());
    }

    void missingCompanionIsReported()
    {
        SmsExchange x;
        x.requestDelayMs = 1;
        x.folder = env->folder();
        x.companion = env->file("QelSms.exe");
        QSignalSpy done(&x, &SmsExchange::finished);
        x.start();
        QVERIFY(done.wait(5000));
        QCOMPARE(env->messages().titles(), QStringList{"Application Error"});
        // The request is written even though the companion cannot be started, and the exchange
        // still emits finished, so a caller waiting for that signal is not left hanging.
        QVERIFY(QFile::exists(env->file("SMSRequest.xml")));
    }

private:
    std::unique_ptr<test::TestEnv> env;
};

}  // namespace tst_sms

QM_TEST_GUILESS_MAIN(tst_sms::TstSms)
#include "tst_sms.moc"
