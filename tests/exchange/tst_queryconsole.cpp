// The SQL console: how it reads the first word, what it logs (every attempt,
// password literals masked), the statement and its log row as one unit, and
// the window run from its typed text.
#include "../core/menutesting.h"
#include "core/dbconnection.h"
#include "core/menucommands.h"
#include "core/session.h"
#include "core/gatedwindows.h"
#include "core/ui/windowregistry.h"
#include "exchange/queryconsole.h"
#include "exchange/ui/frmqueryconsole.h"
#include "exchange/ui/module.h"
#include "exchangefixture.h"
#include "testmain.h"
#include "testsupport.h"
#include "windowtest.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_queryconsole {

using namespace qm;
using namespace qm::exchange;

// The fixture of one test case: a test environment with two known tax codes, and helpers that read
// back the log and a tax amount. Several tests compare the complete log, so they rely on
// SYSTEMQUERIES holding no rows when the fixture is built. The member env is initialised before
// the constructor's body runs, which is why the body can already use db().
struct Env {
    test::TestEnv env{exchangefixture::modules()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        // The table is emptied first so that row counts rest on the two rows below alone: an
        // update WHERE TAXCODE >= 1 must report exactly 2. Code 1 starts at 15 and code 2 at 5,
        // the amounts the tests expect to find again after a refusal or a rollback.
        db().execute("DELETE FROM TAXCODES");
        db().execute("INSERT INTO TAXCODES (TAXCODE, TAXSTATUS, TAXAMOUNT) VALUES (1, 'VT', 15)");
        db().execute("INSERT INTO TAXCODES (TAXCODE, TAXSTATUS, TAXAMOUNT) VALUES (2, 'VT', 5)");
    }
    // The log: code, user, authoriser, failed; oldest first.
    QStringList log()
    {
        QStringList out;
        // Rows with the same time come back in no fixed order. The tests that compare the complete
        // list expect one row at the most; the one that may log two attempts looks for its row
        // with contains(). The time itself is not compared, just whether one was stored.
        QSqlQuery q = db().exec("SELECT QUERYCODE, USERID, AUTHORIZEDBY, FAILED, TIMETRANS FROM SYSTEMQUERIES ORDER BY TIMETRANS");
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).isNull() ? "no time" : "time");
        return out;
    }
    QString percent(int code) { return db().scalar("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = ?", {code}).toString(); }
};

// The user comes first and the authoriser second: the expected log rows carry this pair as
// "|3|7|".
const ConsoleUser kUser{3, 7};

class TstQueryConsole : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The result is not used. The call runs once before the first test, and so before
    // windowRunsTheTypedText asks the registry for frmQueryConsole by name.
    void initTestCase() { module().windows(); }

    void firstWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");  // "none": no first word
        QTest::newRow("plain") << "UPDATE X SET A = 1" << "UPDATE";
        QTest::newRow("small letters") << "delete from X" << "delete";
        // The expected words fit a search for a blank that starts at the second character, with
        // the part before it trimmed. Here the blank after UPDATE is found, " UPDATE" is cut off
        // and trimmed to "UPDATE". With two leading blanks the second one is found at once, and
        // the part before it trims to an empty word.
        QTest::newRow("one leading blank does not hide it") << " UPDATE X SET A = 1" << "UPDATE";
        QTest::newRow("two leading blanks: empty") << "  UPDATE X SET A = 1" << "";
        QTest::newRow("a line break does not end it") << "UPDATE\nX SET A = 1" << "UPDATE\nX";
        QTest::newRow("a tab does not end it") << "DELETE\tFROM X" << "DELETE\tFROM";
        // With no blank from the second character on there is no word at all, which is a different
        // result from the empty word: the console refuses such a text.
        QTest::newRow("no blank after the first character") << "SELECT" << "none";
        QTest::newRow("a blank first only") << " SELECT" << "none";
    }
    void firstWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        const std::optional<QString> w = consoleFirstWord(text);
        // value_or turns the missing word into "none", so a row can expect "none" and "" as two
        // separate results.
        QCOMPARE(w.value_or("none"), word);
    }

    void queryCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        // The four apostrophes of 'it''s' all go, the doubled pair included, which leaves its. The
        // log rows expected further down are built by the same rule.
        QTest::newRow("apostrophes removed, trimmed") << "  UPDATE X SET N = 'it''s' " << "UPDATE X SET N = its";
        // Once a password column is named, the user name's literal is masked as well, not just the
        // one assigned to the password.
        QTest::newRow("password literals masked") << "UPDATE SYSTEMUSERS SET PASSWORD = 'secret1' WHERE USERNAME = 'ann'"
                                                  << "UPDATE SYSTEMUSERS SET PASSWORD = *** WHERE USERNAME = ***";
        QTest::newRow("any password column, any case") << "update systemusers set fiscalpassword='1234'"
                                                       << "update systemusers set fiscalpassword=***";
        // If the literal were taken to end at the first quote of the doubled pair, the rest of the
        // password, "b c", would reach the log. The number after USERID is no literal in quotes
        // and stays readable.
        QTest::newRow("a doubled quote stays inside the masked literal")
            << "UPDATE SYSTEMUSERS SET PASSWORD = 'a''b c' WHERE USERID = 1" << "UPDATE SYSTEMUSERS SET PASSWORD = *** WHERE USERID = 1";
        // "SELECT " has 7 characters, so of the 600 letters 493 remain: 7 + 493 = 500.
        QTest::newRow("cut to 500") << ("SELECT " + QString(600, 'A')) << ("SELECT " + QString(493, 'A'));
    }
    void queryCode()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(consoleQueryCode(text), code);
    }

    // What each kind of text does: the row-count box, the boxes shown, the
    // data and the log row.
    void runs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rowsBox");   // "unchanged": the box keeps its text
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("percent1");  // TAXAMOUNT of code 1 afterwards
        QTest::addColumn<QStringList>("log");
        QTest::newRow("update counts its rows")
            << "UPDATE TAXCODES SET TAXAMOUNT = 16 WHERE TAXCODE >= 1" << "2 Row(s) updated" << QStringList{"Query executed"} << "16"
            << QStringList{"UPDATE TAXCODES SET TAXAMOUNT = 16 WHERE TAXCODE >= 1|3|7|0|time"};
        // No matching row is still a success: the count box is set to 0 rather than left alone,
        // and the log marks the attempt as not failed. The keyword is recognised in small letters
        // too.
        QTest::newRow("an update of no row counts 0")
            << "update TAXCODES set TAXAMOUNT = 16 where TAXCODE = 9" << "0 Row(s) updated" << QStringList{"Query executed"} << "15"
            << QStringList{"update TAXCODES set TAXAMOUNT = 16 where TAXCODE = 9|3|7|0|time"};
        QTest::newRow("delete counts its rows") << "DELETE FROM TAXCODES WHERE TAXCODE = 2" << "1 Row(s) deleted"
                                                << QStringList{"Query executed"} << "15"
                                                << QStringList{"DELETE FROM TAXCODES WHERE TAXCODE = 2|3|7|0|time"};
        // A select leaves the count unset and shows no box, yet it is logged like a change to the
        // data.
        QTest::newRow("a select runs silently") << "SELECT * FROM TAXCODES" << "unchanged" << QStringList{} << "15"
                                                << QStringList{"SELECT * FROM TAXCODES|3|7|0|time"};
        QTest::newRow("blanks only: emptied, nothing logged") << "   " << "unchanged" << QStringList{} << "15" << QStringList{};
        // The text has no blank after its first character, so consoleFirstWord finds no word. The
        // attempt is still logged, with the failed mark 1.
        QTest::newRow("no first word: refused and logged") << "SELECT" << "unchanged"
                                                           << QStringList{"5 Invalid procedure call or argument"} << "15"
                                                           << QStringList{"SELECT|3|7|1|time"};
        // "error" stands for one box titled "Application Error" whose wording is left open, since
        // the text depends on the database in use.
        QTest::newRow("a failing statement is logged as failed") << "UPDATE NOSUCHTABLE SET A = 1" << "unchanged"
                                                                 << QStringList{"error"} << "15"
                                                                 << QStringList{"UPDATE NOSUCHTABLE SET A = 1|3|7|1|time"};
        // The refusal covers the complete text: the UPDATE after the COMMIT does not run either,
        // and the amount stays 15.
        QTest::newRow("a commit would end the statement's transaction: refused")
            << "COMMIT ; UPDATE TAXCODES SET TAXAMOUNT = 0" << "unchanged"
            << QStringList{"The console runs each statement in a transaction of its own: \"COMMIT\" is not run here"} << "15"
            << QStringList{"COMMIT ; UPDATE TAXCODES SET TAXAMOUNT = 0|3|7|1|time"};
        // The words "not" and "nor" also follow a semicolon, but inside a block comment and a line
        // comment, so they do not count. The line break ends the second comment and makes commit a
        // statement. The message repeats the word as it was typed, in small letters, and the
        // UPDATE in front of it leaves no change.
        QTest::newRow("so would one later in the text, outside quotes and comments")
            << "UPDATE TAXCODES SET TAXAMOUNT = 16 /* ; not; */ WHERE TAXCODE = 1 -- ; nor\n; commit; DROP TABLE TAXCODES"
            << "unchanged" << QStringList{"The console runs each statement in a transaction of its own: \"commit\" is not run here"}
            << "15"
            << QStringList{"UPDATE TAXCODES SET TAXAMOUNT = 16 /* ; not; */ WHERE TAXCODE = 1 -- ; nor\n; commit; DROP TABLE TAXCODES|3|7|1|time"};
        // Both literals hold a semicolon followed by a transaction word, and the doubled quote in
        // 'it''s; end' must not end its literal. The two literals differ, so the condition holds
        // and the one row is updated. The log shows the text without its apostrophes.
        QTest::newRow("a word after a semicolon inside quotes is no statement")
            << "UPDATE TAXCODES SET TAXAMOUNT = 16 WHERE TAXCODE = 1 AND 'a; begin' <> 'it''s; end'" << "1 Row(s) updated"
            << QStringList{"Query executed"} << "16"
            << QStringList{"UPDATE TAXCODES SET TAXAMOUNT = 16 WHERE TAXCODE = 1 AND a; begin <> its; end|3|7|0|time"};
    }
    void runs()
    {
        QFETCH(QString, text);
        QFETCH(QString, rowsBox);
        QFETCH(QStringList, boxes);
        QFETCH(QString, percent1);
        QFETCH(QStringList, log);
        Env f;
        const ConsoleOutcome out = runConsoleStatement(f.db(), text, kUser);
        // An unset count means the window leaves its row-count box as it is; the tables write that
        // as "unchanged".
        QCOMPARE(out.rowsAffected.value_or("unchanged"), rowsBox);
        // Just a blank text asks for the text box to be cleared. After a refusal or an error the
        // operator keeps the typed text.
        QCOMPARE(out.clearText, text.trimmed().isEmpty());
        QStringList shown = f.env.messages().texts();
        if (boxes == QStringList{"error"}) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
        } else {
            QCOMPARE(shown, boxes);
        }
        QCOMPARE(f.percent(1).toDouble(), percent1.toDouble());
        QCOMPARE(f.log(), log);
    }

    // A text of several statements runs them in turn; the first that fails
    // is the error shown (its own code and text, not what the driver makes
    // of the rest) and nothing of the text stays.
    void batches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rowsBox");  // "unchanged": an error was shown
        QTest::addColumn<QString>("sqliteError");
        QTest::addColumn<QString>("postgresError");  // its code, then a part of its text
        QTest::addColumn<QString>("percent1");
        // Had the second statement run, TAXCODES would be gone; batches() checks that the table
        // still exists.
        QTest::newRow("the first fails: its error, the second not run")
            << "UPDATE TAXCODES SET NOSUCHCOLUMN = 1; DROP TABLE TAXCODES" << "unchanged" << "1 no such column: NOSUCHCOLUMN"
            << "42703 column \"nosuchcolumn\" of relation \"taxcodes\" does not exist" << "15";
        // The first statement sets 16 and succeeds; the amount is 15 afterwards because the
        // failure of the second undoes it.
        QTest::newRow("the second fails: its error, the first undone")
            << "UPDATE TAXCODES SET TAXAMOUNT = 16; DROP TABLE NOSUCHTABLE" << "unchanged" << "1 no such table: NOSUCHTABLE"
            << "42P01 table \"nosuchtable\" does not exist" << "15";
        // The counts are added up, 1 + 1 = 2, and the semicolon at the end does not make a third,
        // empty statement.
        QTest::newRow("both run: the rows of both counted")
            << "UPDATE TAXCODES SET TAXAMOUNT = 16 WHERE TAXCODE = 1;\nUPDATE TAXCODES SET TAXAMOUNT = 6 WHERE TAXCODE = 2;"
            << "2 Row(s) updated" << "" << "" << "16";
    }
    void batches()
    {
        QFETCH(QString, text);
        QFETCH(QString, rowsBox);
        QFETCH(QString, sqliteError);
        QFETCH(QString, postgresError);
        QFETCH(QString, percent1);
        const QString error = test::onPostgres() ? postgresError : sqliteError;
        Env f;
        const ConsoleOutcome out = runConsoleStatement(f.db(), text, kUser);
        QCOMPARE(out.rowsAffected.value_or("unchanged"), rowsBox);
        if (error.isEmpty()) {
            QCOMPARE(f.env.messages().texts(), QStringList{"Query executed"});
        } else {
            QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
            const QString shown = f.env.messages().texts().value(0);
            // The expected error is split at its first blank. For "42P01 table ..." the box must
            // start with "42P01 " and contain the rest somewhere, so the driver may add words
            // around it.
            QVERIFY2(shown.startsWith(error.section(' ', 0, 0) + ' ') && shown.contains(error.section(' ', 1)), qPrintable(shown));
            QVERIFY(f.db().tableExists("TAXCODES"));
        }
        QCOMPARE(f.percent(1).toDouble(), percent1.toDouble());
        // One row is logged for the complete text, not one for each statement in it, and it is
        // marked failed as soon as one statement fails.
        QCOMPARE(f.log(), QStringList{QString(text).remove('\'') + (error.isEmpty() ? "|3|7|0|time" : "|3|7|1|time")});
    }

    // Texts the console might cut otherwise than the server reads them:
    // whatever the console makes of them, nothing of the batch stays (here
    // the row of tax code 3, inserted first, and the one of code 4), and
    // the attempt is logged as failed. `before`: a statement run on its own
    // first (it stays on the connection). "refused": the console's refusal
    // of the transaction statement; else the start of the error shown.
    void batchesCommitWholeOrNothing_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("postgresOnly");
        QTest::addColumn<QString>("outcome");
        const QString first = QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXSTATUS, TAXAMOUNT) VALUES (3, 'VT', 1); ");
        // On PostgreSQL the closing 1/0 fails, so the batch could not succeed as a unit. If a
        // COMMIT in the middle got through, the row of code 3 would survive that failure, and the
        // count in the test would show it. SQLite gives Null for 1/0, so there the result rests on
        // the refusal.
        const QString last = QStringLiteral("; INSERT INTO TAXCODES (TAXCODE, TAXSTATUS, TAXAMOUNT) VALUES (4, 'VT', 1); SELECT 1/0");
        const QString refused = QStringLiteral("refused");
        // PostgreSQL lets a name contain characters past ASCII and dollar signs, so the alias is
        // one name and $a$ opens no quoted text. The COMMIT is then a real statement. A reading
        // that took $a$ for a quote would hide it.
        QTest::newRow("a name of characters past ASCII ending in a dollar tag")
            << QString() << first + QString::fromUtf8("SELECT 1 AS \u00B7$a$; COMMIT; SELECT 2 AS \u00B7$a$") + last << false << refused;
        // To PostgreSQL the no-break space is a name character and not white space, so here too
        // the dollar tag is part of a name and the COMMIT stands on its own.
        QTest::newRow("a no-break space before a dollar tag")
            << QString() << first + QString::fromUtf8("SELECT 1 AS\u00A0$a$; COMMIT; SELECT 2 AS\u00A0$a$") + last << false << refused;
        // PostgreSQL ends a line comment at a carriage return as well as at a line feed, which
        // leaves COMMIT outside the comment.
        QTest::newRow("a carriage return ends a comment")
            << QString() << first + QStringLiteral("-- to the end of the line\rCOMMIT") + last << false << refused;
        // With the setting off, '\'' is a complete text and the COMMIT after it a statement. Read
        // with the setting on, the doubled quote goes on with the text and COMMIT lies inside it,
        // so no refusal is expected here. The error must instead begin with 42601, the server's
        // code for a syntax error, and neither row may stay.
        QTest::newRow("backslashes that escape quotes in the session")
            << QStringLiteral("SET standard_conforming_strings = off") << first + QStringLiteral("SELECT '\\''; COMMIT; SELECT ''") + last
            << true << QStringLiteral("42601 ");
    }
    void batchesCommitWholeOrNothing()
    {
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(bool, postgresOnly);
        QFETCH(QString, outcome);
        if (postgresOnly && !test::onPostgres()) QSKIP("a PostgreSQL session setting");
        Env f;
        // The setting belongs to the session and outlives the statement that made it. The guard
        // resets it even when a failed check leaves the test early, and being declared after f it
        // runs while f still exists.
        const auto reset = qScopeGuard([&] {
            if (test::onPostgres()) f.db().exec("RESET standard_conforming_strings");
        });
        if (!before.isEmpty()) {
            runConsoleStatement(f.db(), before, kUser);
            // The SET must show no box, so that the single box counted further down comes from the
            // batch.
            QCOMPARE(f.env.messages().texts(), QStringList{});
        }
        runConsoleStatement(f.db(), text, kUser);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TAXCODES WHERE TAXCODE IN (3, 4)").toInt(), 0);
        const QStringList shown = f.env.messages().texts();
        QCOMPARE(shown.size(), 1);
        if (outcome == QLatin1String("refused"))
            QVERIFY2(shown.first().startsWith("The console runs each statement in a transaction of its own: \"COMMIT\""), qPrintable(shown.first()));
        else
            QVERIFY2(shown.first().startsWith(outcome), qPrintable(shown.first()));
        // contains() is used because the statement in `before` has a log row of its own.
        QVERIFY(f.log().contains(QString(text).remove('\'') + "|3|7|1|time"));
    }

    // Each statement goes to the server alone: semicolons inside a quoted
    // text whose dollar tag has characters past ASCII, or after a comment
    // ended by a carriage return, are no cut, and both statements run.
    void theServersReadingCutsABatch()
    {
        if (!test::onPostgres()) QSKIP("dollar-quoted texts are PostgreSQL's");
        Env f;
        // The quoted text is "; COMMIT; ", which differs from '', so the first update applies to
        // code 1. The carriage return ends the comment, and the semicolon right after it divides
        // the two updates: 1 + 1 = 2 rows.
        const QString text = QString::fromUtf8("UPDATE TAXCODES SET TAXAMOUNT = 16 WHERE TAXCODE = 1 AND $\u00E9$; COMMIT; $\u00E9$ <> '' "
                                               "-- a comment\r; UPDATE TAXCODES SET TAXAMOUNT = 6 WHERE TAXCODE = 2");
        const ConsoleOutcome out = runConsoleStatement(f.db(), text, kUser);
        QCOMPARE(f.env.messages().texts(), QStringList{"Query executed"});
        QCOMPARE(out.rowsAffected.value_or("unchanged"), QStringLiteral("2 Row(s) updated"));
        QCOMPARE(f.percent(1).toDouble(), 16.0);
        QCOMPARE(f.percent(2).toDouble(), 6.0);
    }

    // The statement and its log row are one unit: when the log cannot be
    // written, the statement's change is undone (before, it stayed).
    void aStatementWhoseLogFailsChangesNothing()
    {
        Env f;
        // Without the table the log row cannot be written although the UPDATE itself is valid. The
        // amount must then still be 15 and not 20, and the count must stay unset.
        f.db().ddl("DROP TABLE SYSTEMQUERIES");
        const ConsoleOutcome out = runConsoleStatement(f.db(), "UPDATE TAXCODES SET TAXAMOUNT = 20", kUser);
        QVERIFY(!out.rowsAffected);
        QCOMPARE(f.percent(1).toDouble(), 15.0);
        QVERIFY(!f.env.messages().texts().contains("Query executed"));
        QCOMPARE(f.env.messages().titles().first(), QStringLiteral("Application Error"));
    }

    // The menu's gate: an opening it refuses is logged as a failed attempt
    // of the operator, like the console's own refusals; one it lets through
    // opens the console and logs nothing.
    void refusalsAtTheMenuAreLogged_data()
    {
        QTest::addColumn<int>("who");  // a test::Authoriser
        QTest::addColumn<bool>("opens");
        QTest::newRow("cancelled") << int(test::Authoriser::Cancel) << false;
        QTest::newRow("a supervisor, no administrator") << int(test::Authoriser::SupervisorOther) << false;
        QTest::newRow("no rights") << int(test::Authoriser::NoRights) << false;
        QTest::newRow("another administrator") << int(test::Authoriser::AdminOther) << true;
    }
    void refusalsAtTheMenuAreLogged()
    {
        QFETCH(int, who);
        QFETCH(bool, opens);
        Env f;
        // The user has to be set before the command runs, because the log row names the session's
        // user.
        test::editSession([](Session& edited) { edited.user.id = test::kOperatorId; });
        test::RecordingOpener opener{test::Authoriser(who)};
        MenuServices services;
        services.isStocktakeRunning = [] { return false; };
        MenuCommands commands(services);
        commands.run("mnuSystemConsole");
        QCOMPARE(opener.opened.contains(kQueryConsole.name()), opens);
        // The authoriser is logged as 0 in the three refused cases, also where a supervisor did
        // identify himself: nobody authorised the opening.
        const QStringList expected =
            opens ? QStringList{} : QStringList{QString::fromLatin1(kConsoleRefusedAtMenu) + QStringLiteral("|5|0|1|time")};
        QCOMPARE(f.log(), expected);
    }

    // The window: the typed text runs with the authoriser it was handed; the
    // count shows in its box, already there when "Query executed" is shown,
    // and the text stays for another run.
    void windowRunsTheTypedText()
    {
        Env f;
        auto& reg = WindowRegistry::instance();
        auto* w = reg.window<frmQueryConsole>("frmQueryConsole");
        QVERIFY(w);
        // The leading 7 is the authoriser that the log row shows. The session is not edited in
        // this test, and the row carries user 0.
        w->takeInput(Authorisation{7, 1, true, false, QDateTime::currentDateTime(), true});
        w->show();
        QString countWithTheBox;
        // The count is read at the moment the box appears. Reading it after the click could not
        // tell whether it was set before or after the message.
        f.env.messages().onShow = [&](const Message& m) {
            if (m.text == QLatin1String("Query executed")) countWithTheBox = w->rowsBox()->text();
        };
        w->sqlBox()->setPlainText("UPDATE TAXCODES SET TAXAMOUNT = 17 WHERE TAXCODE = 2");
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdRun"), Qt::LeftButton);
        QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("Query executed")});
        QCOMPARE(countWithTheBox, QStringLiteral("1 Row(s) updated"));
        // The hook refers to locals of this test, so it is removed once its reading is done.
        f.env.messages().onShow = {};
        QCOMPARE(w->rowsBox()->text(), QStringLiteral("1 Row(s) updated"));
        QCOMPARE(w->sqlBox()->toPlainText(), QStringLiteral("UPDATE TAXCODES SET TAXAMOUNT = 17 WHERE TAXCODE = 2"));
        QCOMPARE(f.percent(2).toDouble(), 17.0);
        QCOMPARE(f.log(), QStringList{"UPDATE TAXCODES SET TAXAMOUNT = 17 WHERE TAXCODE = 2|0|7|0|time"});
        // A blank text empties the text box, while the count of the run before stays: the outcome
        // asks for clearing and has no count.
        w->sqlBox()->setPlainText("   ");
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdRun"), Qt::LeftButton);
        QVERIFY(w->sqlBox()->toPlainText().isEmpty());
        QCOMPARE(w->rowsBox()->text(), QStringLiteral("1 Row(s) updated"));
        // The registry is shared by the program and would keep the window beyond this test, so the
        // window is unloaded while its database still exists.
        reg.unload("frmQueryConsole");
    }
};

}  // namespace tst_queryconsole

QM_TEST_MAIN(tst_queryconsole::TstQueryConsole)
#include "tst_queryconsole.moc"
