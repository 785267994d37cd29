// E-mailed statements: the run in batches of five over SMTP to a sink on
// loopback, its stops, the message on the wire and the mail settings file.
#include "debtors/emailing.h"
#include "messagingfixture.h"
#include "smtpsink.h"
#include "testsupport.h"
#include "testmain.h"

#include <QDir>
#include <QtTest>

namespace tst_emailing {

using namespace qm;
using namespace qm::debtors;

QByteArray attachmentOf(const QByteArray& data)
{
    const QByteArray head = "Content-Transfer-Encoding: base64\r\n\r\n";
    const qsizetype at = data.indexOf("filename=\"Account.html\"");
    if (at < 0) return {};
    const qsizetype start = data.indexOf(head, at) + head.size();
    // A hyphen is not in the base64 alphabet, so the first line break followed by two hyphens is
    // the next boundary and cannot lie inside the content.
    const qsizetype end = data.indexOf("\r\n--", start);
    return QByteArray::fromBase64(data.mid(start, end - start).replace("\r\n", ""));
}

// Gives the first line that starts with the name, matched by case, or an empty array. Splitting at
// the line feed leaves a carriage return at the end, which trimmed() takes off. A header folded
// over several lines would come back with its first line only.
QByteArray headerOf(const QByteArray& data, const QByteArray& name)
{
    for (const QByteArray& line : data.split('\n'))
        if (line.startsWith(name + ": ")) return line.mid(name.size() + 2).trimmed();
    return {};
}

// Qt Test runs init and cleanup around each test function and each data row, so database, folder,
// message record and sink start anew for each row. A slot ending in _data supplies the rows of the
// slot it is named after.
class TstEmailing : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        env = std::make_unique<test::TestEnv>(dm::modules());
        DbConnection& db = env->db();
        dm::addTypes(db);
        dm::addProduct(db, 12, "Aspirin");
        // The spaces at both ends are deliberate: batchesOfFive checks that the subject drops them
        // and the message text keeps them.
        dm::setBranch(" Quill Branch ");
        sink = std::make_unique<SmtpSink>();
        settings.server = "127.0.0.1";
        // The sink has to exist by now, since the port is read from it.
        settings.port = sink->port();
        settings.sender = "statements@quill.test";
        settings.timeoutSeconds = 20;
    }
    void cleanup()
    {
        sink.reset();
        env.reset();
    }

    // Seven debtors with an address make one full batch of five and a second of two, which shows
    // both the reuse of the file slots and the single transport.
    void batchesOfFive()
    {
        DbConnection& db = env->db();
        addDebtorsWithHistory(7);
        dm::addDebtor(db, 50, "A050", "NoMail");  // no e-mail address: left out
        // Dated inside the statement's days, so that it has to appear in the first attachment.
        dm::addTxn(db, dm::Txn{101, QDate(2024, 4, 2), dm::Sale, 1, 12, "10"});
        QList<int> bars;
        // Counts the calls of the factory: both batches must go through the one transport.
        int created = 0;
        const StatementRunResult r = runStatementEmails(
            db, env->folder(), QDate(2024, 4, 1), QDate(2024, 4, 30), "Thank you",
            [&] { ++created; return makeSmtpTransport(settings); },
            StatementRunHooks{[&](const QString& label, int p) { if (!label.isEmpty()) bars << p; }});
        QVERIFY(r.completed);
        QCOMPARE(created, 1);
        QCOMPARE(r.written, 7);
        QCOMPARE(r.sent, 7);
        // The share done in whole per cent, rounded down: after 3 of 7 it is 300 / 7 = 42, after 6
        // it is 600 / 7 = 85. Calls with an empty label hide the bar and are not collected.
        QCOMPARE(bars, (QList<int>{0, 14, 28, 42, 57, 71, 85, 100}));
        QCOMPARE(env->messages().texts(), QStringList{"Sending is Complete"});
        QCOMPARE(env->messages().titles(), QStringList{"Statement Emailing"});

        const QList<SinkMessage> sent = sink->messages();
        QCOMPARE(sent.size(), 7);
        for (int i = 0; i < 7; ++i) {
            // Messages arrive in account order, so index i belongs to debtor 101 + i.
            QCOMPARE(sent[i].recipients, QStringList{QString("<d%1@example.test>").arg(101 + i)});
            QCOMPARE(sent[i].from, QString("<statements@quill.test>"));
            QCOMPARE(headerOf(sent[i].data, "Subject"), QByteArray("Quill Branch Statement"));
            // The doubled spaces come from the branch name, which goes into the text with its own
            // spaces. The subject above has it trimmed.
            QVERIFY(sent[i].data.contains("Please Open the attachment to view your  Quill Branch  Statement.\r\n"));
            QVERIFY(attachmentOf(sent[i].data).contains(QString("ACCOUNT NUMBER:&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;%1<").arg(101 + i).toLatin1()));
        }
        // The first debtor's statement lists its sale.
        QVERIFY(attachmentOf(sent[0].data).contains("Aspirin"));
        // The second batch wrote slots 1 and 2 again; 3 to 5 keep the first batch.
        QCOMPARE(attachmentOf(sent[5].data), env->readFile("Comms/Acc1.html"));
        QCOMPARE(attachmentOf(sent[6].data), env->readFile("Comms/Acc2.html"));
        // The slot is the index modulo 5, plus 1: index 2 went to slot 3, index 4 to slot 5, and
        // neither was written over by the two messages of the second batch.
        QCOMPARE(attachmentOf(sent[2].data), env->readFile("Comms/Acc3.html"));
        QCOMPARE(attachmentOf(sent[4].data), env->readFile("Comms/Acc5.html"));
    }

    // A batch is written whole before any of it is sent. Without the third debtor's history the
    // first batch stops with nothing sent; without the sixth's, the first five have already gone.
    void missingHistoryStopsTheRun_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<int>("sentBefore");
        QTest::newRow("third debtor") << 3 << 0;
        QTest::newRow("sixth debtor") << 6 << 5;
    }
    void missingHistoryStopsTheRun()
    {
        QFETCH(int, missing);
        QFETCH(int, sentBefore);
        DbConnection& db = env->db();
        addDebtorsWithHistory(7);
        // Accounts start at 101, so 3 takes away the history of 103 and 6 that of 106.
        db.execute("DELETE FROM DEBTOR_BALSHISTORY WHERE ACCOUNTID = ?", {100 + missing});
        const StatementRunResult r = runStatementEmails(db, env->folder(), QDate(2024, 4, 1), QDate(2024, 4, 30), "",
                                                        [&] { return makeSmtpTransport(settings); });
        QVERIFY(!r.completed);
        QCOMPARE(r.sent, sentBefore);
        // The sink's own count is compared too, so the result cannot claim more or fewer messages
        // than went out.
        QCOMPARE(sink->messages().size(), sentBefore);
        QCOMPARE(env->messages().texts(), QStringList{"Opening Balance Not Found"});
        QCOMPARE(env->messages().titles(), QStringList{"Emailing Error"});
        QCOMPARE(int(env->messages().boxes[0].icon), int(MsgIcon::Stop));
        // Statements written before the stop stay in the folder, even when their batch was not
        // sent.
        QVERIFY(QFile::exists(env->file("Comms/Acc1.html")));
    }

    // An account without a balance row has had no document yet, so no
    // closed period holds it: its statement opens at 0, as one whose row was
    // closed at 0, and the run goes on to the debtors after it.
    void anAccountWithoutABalanceRowOpensAtNothing()
    {
        DbConnection& db = env->db();
        // The last argument leaves out the balance row, and no history row is added either. Number
        // and id both come before those of the other two debtors, so this account is met first and
        // the run has to get past it.
        dm::addDebtor(db, 100, "B100", "Fresh", "0", QString(), "d100@example.test", false);
        addDebtorsWithHistory(2);
        const StatementRunResult r = runStatementEmails(db, env->folder(), QDate(2024, 4, 1), QDate(2024, 4, 30), "",
                                                        [&] { return makeSmtpTransport(settings); });
        QVERIFY(r.completed);
        QCOMPARE(r.sent, 3);
        QCOMPARE(env->messages().texts(), QStringList{"Sending is Complete"});
        const QList<SinkMessage> sent = sink->messages();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].recipients, QStringList{"<d100@example.test>"});
        QVERIFY(attachmentOf(sent[0].data).contains("ACCOUNT NUMBER:&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;100<"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 100").toInt(), 0);  // a statement is no document
    }

    // The transport is made only once there is something to send. A run with no debtors to mail
    // still counts as completed and says so.
    void noDebtorWithAnAddressNeverLogsOn()
    {
        int created = 0;
        const StatementRunResult r = runStatementEmails(env->db(), env->folder(), QDate(2024, 4, 1), QDate(2024, 4, 30), "",
                                                        [&] { ++created; return makeSmtpTransport(settings); });
        QVERIFY(r.completed);
        QCOMPARE(created, 0);
        QCOMPARE(env->messages().texts(), QStringList{"Sending is Complete"});
    }

    void refusedRecipientStopsWithAnError()
    {
        addDebtorsWithHistory(2);
        // The second of the two debtors gets the address that the sink turns down, so one message
        // has already gone when the error comes.
        env->db().execute("UPDATE DEBTORS SET EMAIL = 'refuse@example.test' WHERE ACCOUNTID = 102");
        // Holds what the last progress call said: it ends true only if the run hides its bar on
        // the way out, even when it leaves by an exception.
        bool hidden = false;
        try {
            runStatementEmails(env->db(), env->folder(), QDate(2024, 4, 1), QDate(2024, 4, 30), "",
                               [&] { return makeSmtpTransport(settings); },
                               StatementRunHooks{[&](const QString& label, int) { hidden = label.isEmpty(); }});
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY(e.description().startsWith("Mail not sent"));
        }
        QVERIFY(hidden);
        QCOMPARE(sink->messages().size(), 1);
        // The failure reaches the caller as an exception alone: no box is shown, neither the one
        // for completion nor one for an error.
        QVERIFY(env->messages().texts().isEmpty());
    }

    void messageHeadersCannotBeInjected()
    {
        // The subject carries a line break and what looks like a further header; the text has a
        // lone carriage return.
        MailMessage m{"a@b.test", "c@d.test", "Statement\r\nBcc: evil@x.test", "Line one\rLine two", "Account.html", "<p>x</p>"};
        // A fixed boundary makes the message predictable, so the delimiter lines can be compared
        // literally.
        const QByteArray wire = buildMimeMessage(m, "BOUNDARY");
        QVERIFY(!wire.contains("\r\nBcc:"));
        // Carriage return and line feed each become one space, hence two spaces, and the rest
        // stays part of the subject.
        QCOMPARE(headerOf(wire, "Subject"), QByteArray("Statement  Bcc: evil@x.test"));
        QVERIFY(wire.contains("Line one\r\nLine two\r\n--BOUNDARY\r\n"));
        QVERIFY(wire.endsWith("--BOUNDARY--\r\n"));
        QCOMPARE(attachmentOf(wire), QByteArray("<p>x</p>"));
        // A subject outside ASCII goes out as an encoded word, here =?UTF-8?B?Q2Fmw6k=?=, while
        // the plain one above was left readable.
        QCOMPARE(headerOf(buildMimeMessage({"a@b.test", "c@d.test", QString::fromUtf8("Caf\xc3\xa9"), "", "", ""}), "Subject"),
                 QByteArray("=?UTF-8?B?") + QString::fromUtf8("Caf\xc3\xa9").toUtf8().toBase64() + "?=");
    }

    void mailAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        // Spaces around an address are tolerated, but not a second recipient, a line break or
        // brackets.
        QTest::newRow("plain") << " ann@example.test " << true;
        QTest::newRow("no at") << "ann.example.test" << false;
        QTest::newRow("two recipients") << "a@b.test,c@d.test" << false;
        // SMTP commands end at a line break, so this address would otherwise carry a second
        // command with it.
        QTest::newRow("line break") << "a@b.test\r\nRCPT TO:<x@y>" << false;
        QTest::newRow("brackets") << "<a@b.test>" << false;
    }
    void mailAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(isValidMailAddress(address), valid);
    }

    void settingsFileKeepsNoPassword()
    {
        MailSettings s;
        s.server = "smtp.quill.test";
        s.port = 465;
        s.security = MailSecurity::Tls;
        s.userName = "statements";
        s.sender = "statements@quill.test";
        s.password = "secret-pass";
        writeMailSettings(env->file("Mail.ini"), s);
        QVERIFY(!env->readFile("Mail.ini").contains("secret-pass"));
        qputenv("QUILLOMART_SMTP_PASSWORD", "from-env");
        const MailSettings r = readMailSettings(env->file("Mail.ini"));
        // Unset before the comparisons, because a failing QCOMPARE leaves the function and the
        // variable would then reach later tests.
        qunsetenv("QUILLOMART_SMTP_PASSWORD");
        QCOMPARE(r.server, s.server);
        QCOMPARE(r.port, 465);
        QCOMPARE(int(r.security), int(MailSecurity::Tls));
        QCOMPARE(r.userName, s.userName);
        QCOMPARE(r.sender, s.sender);
        QCOMPARE(r.password, QString("from-env"));
        // The value is accepted in small letters as well.
        env->writeFile("Mail2.ini", "SERVER=x\r\nSECURITY=starttls\r\n");
        QCOMPARE(int(readMailSettings(env->file("Mail2.ini")).security), int(MailSecurity::StartTls));
    }

    // A misspelt SECURITY is an error naming the key, never a quiet "none".
    void unknownSecurityValueIsRefused()
    {
        env->writeFile("Mail3.ini", "SERVER=x\r\nSECURITY=STARTLS\r\n");
        try {
            readMailSettings(env->file("Mail3.ini"));
            QFAIL("read as if it were valid");
        } catch (const AppError& e) {
            QVERIFY2(e.description().contains("SECURITY") && e.description().contains("STARTLS"), qPrintable(e.text()));
        }
    }

    // Mail settings missing: the error names the file, or the key, that is
    // missing, before any statement is written.
    void missingMailSettingsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("file");  // empty: no Mail.ini
        QTest::addColumn<QString>("error");     // %1: Mail.ini's path
        QTest::newRow("no Mail.ini")
            << QByteArray() << "53 File not found (%1): it names the mail server the statements go through (SERVER, PORT, SECURITY, SENDER)";
        QTest::newRow("no server") << QByteArray("PORT=25\r\nSENDER=shop@quill.test\r\n")
                                   << "5 The mail server is not set up: SERVER and PORT in Mail.ini name it";
        QTest::newRow("no sender") << QByteArray("SERVER=mail.quill.test\r\nPORT=25\r\n")
                                   << "5 The sender's mail address is not valid: SENDER in Mail.ini gives it";
    }
    void missingMailSettingsAreNamed()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        const QString path = env->file("Mail.ini");
        // Makes sure that the first row really runs without the file.
        QFile::remove(path);
        if (!file.isEmpty()) env->writeFile("Mail.ini", file);
        try {
            // Reading, making the transport and logging on share one try block, so the test holds
            // whichever of them refuses.
            makeSmtpTransport(readMailSettings(path))->logon();
            QFAIL("logged on");
        } catch (const AppError& e) {
            // Only the first row has a place for the path. QString::arg warns when there is no
            // placeholder, so the other texts are compared as they are.
            QCOMPARE(e.text(), error.contains(QLatin1String("%1")) ? error.arg(QDir::toNativeSeparators(path)) : error);
        }
    }

    // With a login and no TLS, the transport refuses before anything goes to
    // the server: the sink never sees a connection carrying the password.
    void noLoginWithoutTls()
    {
        // The security setting is left alone, so these two lines make a login over an unencrypted
        // connection.
        settings.userName = "statements";
        settings.password = "secret-pass";
        auto t = makeSmtpTransport(settings);
        QVERIFY_THROWS_EXCEPTION(AppError, t->logon());
        MailMessage m;
        m.to = "ann@quill.test";
        m.subject = "Statement";
        m.text = "Hello";
        // Sending after the refused logon must fail too, and not open a connection by itself.
        QVERIFY_THROWS_EXCEPTION(AppError, t->send(m));
        // Gives anything sent in spite of the errors time to arrive, so that the empty list below
        // means something.
        QTest::qWait(200);
        QVERIFY(sink->messages().isEmpty());
    }

    // The start is the day after LASTDAY and the end is the last day of the start's month, not of
    // LASTDAY's month: 28 February 2010 gives 1 to 31 March.
    void defaultDates_data()
    {
        QTest::addColumn<QDate>("lastDay");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("month end") << QDate(2024, 3, 31) << QDate(2024, 4, 1) << QDate(2024, 4, 30);
        QTest::newRow("mid month") << QDate(2024, 1, 15) << QDate(2024, 1, 16) << QDate(2024, 1, 31);
        QTest::newRow("february") << QDate(2010, 2, 28) << QDate(2010, 3, 1) << QDate(2010, 3, 31);
        // In a leap year the day after 28 February is still in February, so start and end are the
        // same day.
        QTest::newRow("leap day") << QDate(2012, 2, 28) << QDate(2012, 2, 29) << QDate(2012, 2, 29);
    }
    void defaultDates()
    {
        QFETCH(QDate, lastDay);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        env->db().execute("UPDATE CONTROLS SET LASTDAY = ?", {lastDay});
        QDate s, e;
        defaultStatementDates(env->db(), s, e);
        QCOMPARE(s, start);
        QCOMPARE(e, end);
    }

private:
    // Debtors 101.. with addresses dN@example.test and their history rows of April 2024.
    void addDebtorsWithHistory(int count)
    {
        DbConnection& db = env->db();
        for (int i = 0; i < count; ++i) {
            const int id = 101 + i;
            dm::addDebtor(db, id, QString("B%1").arg(id), QString("Name%1").arg(id), "0", QString(), QString("d%1@example.test").arg(id));
            // The period matches the days the tests ask for, 1 to 30 April. This is the row that
            // missingHistoryStopsTheRun deletes to make the opening balance impossible to find.
            db.execute("INSERT INTO DEBTOR_BALSHISTORY (ACCOUNTID, PERIODSTART, PERIODEND, OPENING_BALANCE, CLOSING_BALANCE, USERID, "
                       "TIMETRANS, CUTOFF_DATE) VALUES (?, ?, ?, ?, 0, 1, ?, ?)",
                       {id, QDate(2024, 4, 1), QDate(2024, 4, 30), "25", QDate(2024, 5, 1), QDate(2024, 3, 31)});
        }
    }

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<SmtpSink> sink;
    // Captured by reference in the transport factories, so a test may change it until the run asks
    // for its transport.
    MailSettings settings;
};

}  // namespace tst_emailing

QM_TEST_GUILESS_MAIN(tst_emailing::TstEmailing)
#include "tst_emailing.moc"
