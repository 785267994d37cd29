// The connection, the dialect helper, transactions and the schema on the
// engine of this run.
#include "core/dataenvironment.h"
#include "core/dbconnection.h"
#include "core/settingsrow.h"
#include "core/globals.h"
#include "core/money.h"
#include "core/textcheck.h"
#include "core/upsert.h"
#include "core/apperror.h"
#include "reference/referenceschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_database {

using namespace qm;

class TstDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void engineIsTheOneAskedFor()
    {
        test::TestEnv env;
        QCOMPARE(env.db().engine(), test::onPostgres() ? Engine::PostgreSQL : Engine::SQLite);
    }

    void textComparesWithoutCase()
    {
        test::TestEnv env;
        auto& db = env.db();
        db.ddl("CREATE TABLE NAMES (ID INTEGER PRIMARY KEY, NAME VARCHAR(30) {NOCASE})");
        db.execute("INSERT INTO NAMES VALUES (1, 'Mary Smith'), (2, 'm%ry'), (3, 'JOHN')");
        const QString where = db.dialect().textEquals("NAME");
        QCOMPARE(db.scalar("SELECT ID FROM NAMES WHERE " + where, {"MARY SMITH"}).toInt(), 1);
        QCOMPARE(db.scalar("SELECT ID FROM NAMES WHERE " + where, {"john"}).toInt(), 3);
        // A typed "%" is an ordinary character, never a pattern.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM NAMES WHERE " + where, {"m%ry"}).toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM NAMES WHERE " + where, {"%"}).toInt(), 0);
        // A quote is data too.
        db.execute("INSERT INTO NAMES VALUES (4, ?)", {"O'Brien'; DROP TABLE NAMES; --"});
        QCOMPARE(db.scalar("SELECT ID FROM NAMES WHERE " + where, {"o'brien'; drop table names; --"}).toInt(), 4);
        QCOMPARE(db.scalar(db.dialect().limit("SELECT ID FROM NAMES ORDER BY ID DESC", 1)).toInt(), 4);
    }

    // Keys bound as one value: a join from their table finds each key's row,
    // once for every time the key is given, whatever its sign or size; no
    // keys find nothing.
    void keysBoundAsOneValue_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("found");
        QTest::newRow("none") << "" << "";
        QTest::newRow("one") << "2" << "2:two";
        QTest::newRow("repeated, out of order") << "3,1,3" << "1:one|3:three|3:three";
        QTest::newRow("keys without a row") << "9,-4,2" << "2:two";
        QTest::newRow("the ends of the range") << "2147483647,-2147483648" << "-2147483648:low|2147483647:high";
    }
    void keysBoundAsOneValue()
    {
        QFETCH(QString, keys);
        QFETCH(QString, found);
        test::TestEnv env;
        auto& db = env.db();
        db.ddl("CREATE TABLE KEYNAMES (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30))");
        db.execute("INSERT INTO KEYNAMES VALUES (1, 'one'), (2, 'two'), (3, 'three'), (-2147483648, 'low'), (2147483647, 'high')");
        QList<int> list;
        for (const QString& k : keys.split(QLatin1Char(','), Qt::SkipEmptyParts)) list << k.toInt();
        QSqlQuery q = db.exec("SELECT N.ID, N.NAME FROM " + db.dialect().integerTable("K") +
                                  " CROSS JOIN KEYNAMES N WHERE N.ID = K.VALUE ORDER BY N.ID",
                              {Dialect::integerList(list)});
        QStringList rows;
        while (q.next()) rows << q.value(0).toString() + ':' + q.value(1).toString();
        QCOMPARE(rows.join('|'), found);
    }

    // A prefix is taken literally; a pattern keeps "%" and "_" as wildcards.
    // Either way the escape character and "[" are plain characters.
    void likeTextIsEscaped_data()
    {
        QTest::addColumn<bool>("pattern");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("prefix, percent") << false << "m%" << QList<int>{2};
        QTest::newRow("pattern, percent") << true << "m%" << QList<int>{1, 2};
        QTest::newRow("prefix, underscore") << false << "a_" << QList<int>{4};
        QTest::newRow("pattern, underscore") << true << "a_b" << QList<int>{4, 5};
        QTest::newRow("prefix, escape character") << false << "x!" << QList<int>{6};
        QTest::newRow("pattern, escape character") << true << "x!%" << QList<int>{6};
        QTest::newRow("prefix, bracket") << false << "[a" << QList<int>{7};
        QTest::newRow("pattern, bracket") << true << "[ab]%" << QList<int>{7};
        QTest::newRow("prefix, any case") << false << "MARY" << QList<int>{1};
        QTest::newRow("pattern, any case") << true << "%SMITH" << QList<int>{1};
    }
    void likeTextIsEscaped()
    {
        QFETCH(bool, pattern);
        QFETCH(QString, typed);
        QFETCH(QList<int>, ids);
        test::TestEnv env;
        auto& db = env.db();
        db.ddl("CREATE TABLE NAMES (ID INTEGER PRIMARY KEY, NAME VARCHAR(30) {NOCASE})");
        db.execute("INSERT INTO NAMES VALUES (1, 'Mary Smith'), (2, 'm%ry'), (3, 'JOHN'), (4, 'a_b'), (5, 'axb'), (6, 'x!y'), "
                   "(7, '[ab]c')");
        const Dialect::Condition c =
            pattern ? db.dialect().textMatchesPattern("NAME", typed) : db.dialect().textStartsWith("NAME", typed);
        QList<int> found;
        QSqlQuery q = db.exec("SELECT ID FROM NAMES WHERE " + c.sql + " ORDER BY ID", c.binds);
        while (q.next()) found << q.value(0).toInt();
        QCOMPARE(found, ids);
    }

    // A prefix's list from a line's sort key on (the page after that line):
    // the names of the prefix at or after the key, whether the key lies
    // among them or before them all.
    void prefixFromASortKey_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("from");  // a name, whose sort key the engine gives
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("from a line of the prefix") << "pa" << "Panado 20s" << QList<int>{2, 3};
        QTest::newRow("from a line before the prefix") << "PA" << "Allergex" << QList<int>{1, 2, 3};
        QTest::newRow("no prefix") << "" << "Panado 20s" << QList<int>{2, 3, 4};
    }
    void prefixFromASortKey()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, from);
        QFETCH(QList<int>, ids);
        test::TestEnv env;
        auto& db = env.db();
        const Dialect& d = db.dialect();
        db.ddl("CREATE TABLE NAMES (ID INTEGER PRIMARY KEY, NAME VARCHAR(30))");
        db.execute("INSERT INTO NAMES VALUES (1, 'Pampers'), (2, 'Panado 20s'), (3, 'PANADO 24s'), (4, 'Vicks'), (5, 'Allergex')");
        const QString key = db.scalar("SELECT " + d.sortKey("NAME") + " FROM NAMES WHERE NAME = ?", {from}).toString();
        const Dialect::Condition c = d.sortKeyStartsWith("NAME", prefix, key);
        QList<int> found;
        QSqlQuery q = db.exec("SELECT ID FROM NAMES WHERE " + c.sql + " ORDER BY ID", c.binds);
        while (q.next()) found << q.value(0).toInt();
        QCOMPARE(found, ids);
    }

    void moneyAndDatesRoundTripExactly()
    {
        test::TestEnv env;
        auto& db = env.db();
        db.ddl("CREATE TABLE AMOUNTS (ID INTEGER PRIMARY KEY, AMOUNT {MONEY}, RATE {RATE}, DAY {DATE}, STAMP {DATETIME})");
        const Money a = *Money::parse("0.1") + *Money::parse("0.2");
        const QDate day(2026, 2, 28);
        const QDateTime stamp(QDate(2026, 12, 13), QTime(7, 45, 12));
        db.execute("INSERT INTO AMOUNTS VALUES (1, ?, ?, ?, ?)", {a.toVariant(), Rate::parse("0.0740740741")->toVariant(), day, stamp});
        db.execute("INSERT INTO AMOUNTS VALUES (2, ?, 1, ?, ?)", {Money::parse("123456789.1234")->toVariant(), day.addDays(1), stamp});
        const auto row = db.firstRow("SELECT AMOUNT, RATE, DAY, STAMP FROM AMOUNTS WHERE ID = 1");
        QVERIFY(row);
        QCOMPARE(Money::fromVariant(row->value(0)), *Money::parse("0.3"));
        QCOMPARE(Rate::fromVariant(row->value(1)), *Rate::parse("0.0740740741"));
        QCOMPARE(row->value(2).toDate(), day);
        QCOMPARE(row->value(3).toDateTime(), stamp);
        QCOMPARE(Money::fromVariant(db.scalar("SELECT SUM(AMOUNT) FROM AMOUNTS")), *Money::parse("123456789.4234"));
        // Dates compare as dates.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM AMOUNTS WHERE DAY > ?", {day}).toInt(), 1);
        // The server clock, to the second.
        const QDateTime server = db.scalar("SELECT " + db.dialect().serverNow()).toDateTime();
        QVERIFY(server.isValid());
        QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 120);
    }

    // An amount worked out in a statement from stored amounts (a balance
    // and the change a document makes to it) is stored as exactly as the
    // amount itself: the sum equals its exact value, a balance paid off
    // equals 0 and is not below it, on every engine.
    void amountsWorkedOutInAStatementStayExact_data()
    {
        QTest::addColumn<QString>("start");  // "" = unset
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("end");
        QTest::newRow("a lay-by paid off") << "30.90" << QStringList{"-10", "-5", "-15.90"} << "0";
        QTest::newRow("paid off in other parts") << "8.23" << QStringList{"-3", "-2", "-3.23"} << "0";
        QTest::newRow("tenths that binary cannot hold") << "0" << QStringList{"0.1", "0.2"} << "0.3";
        QTest::newRow("below zero") << "5.55" << QStringList{"-10.10"} << "-4.55";
        QTest::newRow("ten-thousandths") << "0.0001" << QStringList{"0.0002", "-0.0003"} << "0";
        QTest::newRow("a large balance") << "98765432.1234" << QStringList{"0.0001", "-0.1235"} << "98765432";
        QTest::newRow("an unset balance counts as 0") << "" << QStringList{"-80", "0.3"} << "-79.7";
    }
    void amountsWorkedOutInAStatementStayExact()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, changes);
        QFETCH(QString, end);
        test::TestEnv env;
        auto& db = env.db();
        db.ddl("CREATE TABLE BALANCES (ID INTEGER PRIMARY KEY, BALANCE {MONEY}, LIMITED {MONEY})");
        db.execute("INSERT INTO BALANCES (ID, BALANCE, LIMITED) VALUES (1, ?, ?)",
                   {start.isEmpty() ? QVariant() : Money::parse(start)->toVariant(), Money::parse(end)->toVariant()});
        const QString added = db.dialect().exactDecimal("COALESCE(BALANCE, 0) + CAST(? AS NUMERIC(19,4))");
        for (const QString& c : changes) db.execute("UPDATE BALANCES SET BALANCE = " + added + " WHERE ID = 1", {Money::parse(c)->toVariant()});
        const Money exact = *Money::parse(end);
        QCOMPARE(Money::fromVariant(db.scalar("SELECT BALANCE FROM BALANCES WHERE ID = 1")), exact);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM BALANCES WHERE BALANCE = CAST(? AS NUMERIC(19,4))", {exact.toVariant()}).toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM BALANCES WHERE BALANCE = LIMITED").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM BALANCES WHERE BALANCE < 0").toInt(), exact.isNegative() ? 1 : 0);
        // A guard that compares the sum with a limit before writing it sees it exactly too.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM BALANCES WHERE " + db.dialect().exactDecimal("BALANCE + CAST(? AS NUMERIC(19,4))") +
                               " <= LIMITED",
                           {Money().toVariant()})
                     .toInt(),
                 1);
    }

    void transactionsAreAllOrNothing()
    {
        test::TestEnv env;
        auto& db = env.db();
        db.ddl("CREATE TABLE T (ID INTEGER PRIMARY KEY)");
        try {
            Transaction tx(db);
            db.execute("INSERT INTO T VALUES (1)");
            db.execute("INSERT INTO T VALUES (1)");  // duplicate key
            tx.commit();
            QFAIL("no error");
        } catch (const AppError&) {
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM T").toInt(), 0);

        // A failing inner step makes the outer document fail as a whole.
        try {
            Transaction outer(db);
            db.execute("INSERT INTO T VALUES (2)");
            {
                Transaction inner(db);
                db.execute("INSERT INTO T VALUES (3)");
                // leaves without commit: the posting failed
            }
            outer.commit();
            QFAIL("no error");
        } catch (const AppError&) {
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM T").toInt(), 0);
        QCOMPARE(db.transactionDepth(), 0);

        {
            Transaction outer(db);
            db.execute("INSERT INTO T VALUES (4)");
            {
                Transaction inner(db);
                db.execute("INSERT INTO T VALUES (5)");
                inner.commit();
            }
            // A savepoint lets a step fail and the document go on.
            {
                Savepoint sp(db);
                try {
                    db.execute("INSERT INTO T VALUES (4)");
                    sp.release();
                } catch (const AppError&) {
                }
            }
            db.execute("INSERT INTO T VALUES (6)");
            outer.commit();
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM T").toInt(), 3);
    }

    // One statement adds the row or updates the listed columns of the row
    // of its key (two key columns here); the columns not listed keep their
    // values, and a clash on another unique column fails the statement
    // without touching any row.
    void upsertRowAddsOrUpdatesByKey_data()
    {
        QTest::addColumn<int>("b");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QStringList>("updated");
        QTest::addColumn<QString>("rows");  // A B C D of every row, in key order
        QTest::addColumn<bool>("refused");
        QTest::newRow("new key") << 3 << "x" << QStringList{"C", "D"} << "1 1 a 10; 1 2 b 20; 1 3 x 99" << false;
        QTest::newRow("same key, every column") << 2 << "x" << QStringList{"C", "D"} << "1 1 a 10; 1 2 x 99" << false;
        QTest::newRow("same key, one column") << 2 << "x" << QStringList{"D"} << "1 1 a 10; 1 2 b 99" << false;
        QTest::newRow("another row's unique value") << 3 << "a" << QStringList{"C", "D"} << "1 1 a 10; 1 2 b 20" << true;
    }

    void upsertRowAddsOrUpdatesByKey()
    {
        QFETCH(int, b);
        QFETCH(QString, c);
        QFETCH(QStringList, updated);
        QFETCH(QString, rows);
        QFETCH(bool, refused);
        test::TestEnv env;
        auto& db = env.db();
        db.ddl("CREATE TABLE U (A INTEGER NOT NULL, B INTEGER NOT NULL, C VARCHAR(10), D INTEGER, PRIMARY KEY (A, B))");
        db.ddl("CREATE UNIQUE INDEX UX_U_C ON U (C)");
        db.execute("INSERT INTO U (A, B, C, D) VALUES (1, 1, 'a', 10), (1, 2, 'b', 20)");
        try {
            Transaction tx(db);
            QStringList sets;
            QVariantList updateBinds;
            for (const QString& column : updated) {
                sets << column + " = ?";
                updateBinds << (column == "C" ? QVariant(c) : QVariant(99));
            }
            upsert(db, "INSERT INTO U (A, B, C, D) VALUES (?, ?, ?, ?)", {1, b, c, 99}, onConflictUpdate("A, B", updated),
                   "UPDATE U SET " + sets.join(", ") + " WHERE A = ? AND B = ?", updateBinds << 1 << b);
            tx.commit();
            QVERIFY(!refused);
        } catch (const AppError& e) {
            QVERIFY2(refused, qPrintable(e.text()));
            QVERIFY(isKeyConflict(e));
        }
        QStringList found;
        QSqlQuery q = db.exec("SELECT A, B, C, D FROM U ORDER BY A, B");
        while (q.next())
            found << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toString()).arg(q.value(3).toInt());
        QCOMPARE(found.join("; "), rows);
    }

    // Settings of a read's own end with it; inside the caller's transaction
    // none are set; a setting the server refuses leaves no transaction open
    // on the server nor on the connection.
    void localSettingsEndWithTheirRead()
    {
        test::TestEnv env;
        auto& db = env.db();
        const bool server = db.engine() == Engine::PostgreSQL;
        const auto timeout = [&] { return server ? db.scalar("SHOW statement_timeout").toString() : QString(); };
        const QString before = timeout();
        {
            LocalSettings s(db, {server ? QStringLiteral("SET LOCAL statement_timeout = 4321") : QString()});
            QCOMPARE(timeout(), server ? QStringLiteral("4321ms") : QString());
            QCOMPARE(db.transactionDepth(), server ? 1 : 0);
            s.end();
        }
        QCOMPARE(timeout(), before);
        QCOMPARE(db.transactionDepth(), 0);
        {
            Transaction tx(db);
            LocalSettings s(db, {server ? QStringLiteral("SET LOCAL statement_timeout = 4321") : QString()});
            QCOMPARE(timeout(), before);
            s.end();
            tx.commit();
        }
        if (!server) return;
        QVERIFY_THROWS_EXCEPTION(AppError, LocalSettings(db, {QStringLiteral("SET LOCAL no_such_setting_here = 1")}));
        QCOMPARE(db.transactionDepth(), 0);
        // (a transaction left open would have failed with the setting)
        QCOMPARE(db.scalar("SELECT 1 + 1").toInt(), 2);
    }

    // A read's settings inside the caller's transaction hold for the read
    // alone: what the transaction wrote before stays, and it carries on
    // without them. Outside one they end with their own transaction.
    void readSettingsEndWithTheirReadInATransaction()
    {
        test::TestEnv env;
        auto& db = env.db();
        const bool server = db.engine() == Engine::PostgreSQL;
        const QString setting = server ? QStringLiteral("SET LOCAL max_parallel_workers_per_gather = 0") : QString();
        const auto workers = [&] { return server ? db.scalar("SHOW max_parallel_workers_per_gather").toString() : QString(); };
        const QString before = workers();
        db.ddl("CREATE TABLE RS (A INTEGER)");
        {
            Transaction tx(db);
            db.execute("INSERT INTO RS (A) VALUES (1)");
            ReadSettings s(db, {setting});
            QCOMPARE(workers(), server ? QStringLiteral("0") : QString());
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM RS").toInt(), 1);
            s.end();
            QCOMPARE(workers(), before);
            QCOMPARE(db.transactionDepth(), 1);
            db.execute("INSERT INTO RS (A) VALUES (2)");
            tx.commit();
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM RS").toInt(), 2);
        {
            ReadSettings s(db, {setting});
            QCOMPARE(workers(), server ? QStringLiteral("0") : QString());
            s.end();
        }
        QCOMPARE(workers(), before);
        QCOMPARE(db.transactionDepth(), 0);
    }

    // Statements planned once hold for the scope alone, inside the caller's
    // transaction; outside one the session's planning stays as it was.
    void onePlanScopeEndsWithItsStatements()
    {
        test::TestEnv env;
        auto& db = env.db();
        const bool server = db.engine() == Engine::PostgreSQL;
        const auto planning = [&] { return server ? db.scalar("SHOW plan_cache_mode").toString() : QString(); };
        const QString before = planning();
        QCOMPARE(before, server ? QStringLiteral("force_custom_plan") : QString());
        db.ddl("CREATE TABLE OP (A INTEGER, B INTEGER)");
        {
            Transaction tx(db);
            OnePlanScope onePlan(db);
            QCOMPARE(planning(), server ? QStringLiteral("force_generic_plan") : QString());
            for (int i = 0; i < 3; ++i) db.execute("INSERT INTO OP (A, B) VALUES (?, ?), (?, ?)", {i, 1, i, 2});
            onePlan.end();
            QCOMPARE(planning(), before);
            {
                OnePlanScope left(db);  // left without end(): put back all the same
            }
            QCOMPARE(planning(), before);
            tx.commit();
        }
        QCOMPARE(db.scalar("SELECT SUM(A * 10 + B) FROM OP").toInt(), 69);
        {
            OnePlanScope outside(db);
            QCOMPARE(planning(), before);
            QCOMPARE(db.transactionDepth(), 0);
        }
    }

    void schemaIsCreatedOnceWithItsRows()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        QCOMPARE(SchemaRegistry::installedVersion(db, "reference"), reference::schemaModule().steps.last().version);
        env.schema().upgrade(db);  // nothing to do the second time
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM SETUP").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CONTROLS").toInt(), 1);
        QVERIFY(db.tableExists("BRANCHES"));
        // Seeded switches read through the shared helpers.
        QVERIFY(SettingsRow::setupSwitch(db, "SEEKAUTHORIZATION", false));
        QVERIFY(!SettingsRow::setupSwitch(db, "ISFISCALPRINTER", true));
        QVERIFY(!SettingsRow::setupSwitch(db, "GETUSERFOREACHPOSTRANS", true));  // Null reads as false
        db.execute("DELETE FROM SETUP");
        QVERIFY(SettingsRow::setupSwitch(db, "SEEKAUTHORIZATION", true));
        QCOMPARE(SettingsRow::setup(db).value("SEARCHBYBARCODE", 7).toInt(), 7);
        QCOMPARE(SettingsRow::setup(db, {"PASSWORDEXPIRYDAYS"}).integer("PASSWORDEXPIRYDAYS", 9), 9);
        QVERIFY(SettingsRow::controlsExists(db));
        QVERIFY(!SettingsRow::setupExists(db));
    }

    // The settings reader's typed getters on the seeded row.
    void settingsReaderGetters()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?, MAXDISCOUNT = ?", {QDate(2026, 5, 31), "12.5"});
        const auto c = SettingsRow::controls(db, {"LASTAGEINGDAY", "MAXDISCOUNT", "FIRSTDAY"});
        QCOMPARE(c.date("LASTAGEINGDAY"), QDate(2026, 5, 31));
        QCOMPARE(c.money("maxdiscount"), *Money::parse("12.5"));  // names match in any case
        db.execute("UPDATE CONTROLS SET FIRSTDAY = NULL");
        const auto nulled = SettingsRow::controls(db, {"FIRSTDAY"});
        QVERIFY(nulled.isNull("FIRSTDAY"));
        QVERIFY_THROWS_EXCEPTION(AppError, nulled.date("FIRSTDAY"));       // Invalid use of Null
        QVERIFY_THROWS_EXCEPTION(AppError, nulled.value("LASTAGEINGDAY"));  // a column not read
        QVERIFY_THROWS_EXCEPTION(AppError, SettingsRow::setup(db, {"X; DROP TABLE SETUP"}));
        QVERIFY(db.tableExists("SETUP"));
    }

    void dataEnvironmentReopensItsRecordsets()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& de = DataEnvironment::instance();
        de.setConnection(g().DbConnection);
        QCOMPARE(de.commandNames().size(), 11);
        QVERIFY(de.designText("cmdDebtors").startsWith("SELECT ACCOUNTNO, SURNAME"));
        env.db().execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (1, 'Main', 1), (2, 'North', 0)");
        de.open("cmdDebtors", "SELECT BRANCHNO, BRANCHNAME FROM BRANCHES WHERE LOCAL = ? ORDER BY BRANCHNO", {0});
        QCOMPARE(de.recordset("cmdDebtors")->rowCount(), 1);
        QCOMPARE(de.recordset("cmdDebtors")->data(de.recordset("cmdDebtors")->index(0, 1)).toString(), QStringLiteral("North"));
        QVERIFY_THROWS_EXCEPTION(AppError, de.open("cmdNoSuch", "SELECT 1"));
        de.close("cmdDebtors");
        QCOMPARE(de.recordset("cmdDebtors")->rowCount(), 0);
        // Closing a closed record set, or one never opened, does nothing.
        de.close("cmdDebtors");
        de.close("cmdDebtors2");
        de.setConnection(nullptr);
    }

    void connectionFailureCarriesTheDatabaseError()
    {
        DbSettings s;
        s.driver = "QPSQL";
        s.server = "/nonexistent-socket-folder";
        s.database = "nothing";
        s.user = "nobody";
        s.password = "s3cret-pass";
        try {
            DbConnection::open(s);
            QFAIL("opened");
        } catch (const AppError& e) {
            QVERIFY(!e.description().isEmpty());
            QVERIFY(!e.text().contains("s3cret-pass"));
        }
        QVERIFY(!s.describe().contains("s3cret-pass"));
    }

    // The server ends the program's session (it restarted, or an
    // administrator terminated it): the next command finds the connection
    // again, kept statements and documents too; a document being written
    // then is refused whole, saying so; while the server does not take the
    // session yet, a command says so plainly, and once it does the next
    // command connects.
    void aCommandAfterTheServerEndedTheSession_data()
    {
        QTest::addColumn<bool>("inDocument");
        QTest::addColumn<bool>("serverRefusesAtFirst");
        QTest::addColumn<bool>("listLeftUnread");  // rows of a statement not read to their end
        QTest::newRow("between commands") << false << false << false;
        QTest::newRow("between commands, a list left unread") << false << false << true;
        QTest::newRow("between commands, the server not back yet") << false << true << false;
        QTest::newRow("while a document is written") << true << false << false;
    }
    void aCommandAfterTheServerEndedTheSession()
    {
        if (!test::onPostgres()) QSKIP("Only a database server ends the program's session");
        QFETCH(bool, inDocument);
        QFETCH(bool, serverRefusesAtFirst);
        QFETCH(bool, listLeftUnread);
        test::TestEnv env({reference::schemaModule()});
        // The program's connection, of its own (the test's session stays as it is).
        g().DbConnection = env.openSecond();
        const std::shared_ptr<DbConnection> administrator = env.openSecond();
        const QString insert = QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, ?, 0)");
        const QString readBack = QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE BRANCHNO = ?");
        db().execute(QStringLiteral("DELETE FROM BRANCHES"));
        db().execute(insert, {1, QStringLiteral("Main")});  // kept prepared from here on
        QCOMPARE(db().scalar(readBack, {1}).toString(), QStringLiteral("Main"));
        const int ended = db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        std::optional<QSqlQuery> unread;
        if (listLeftUnread) {
            unread = db().exec(QStringLiteral("SELECT BRANCHNO FROM BRANCHES, generate_series(1, 500)"));
            QVERIFY(unread->next());
        }
        // (waits until the session's process has ended)
        auto endSession = [&] {
            return administrator->scalar(QStringLiteral("SELECT pg_terminate_backend(?, 60000)"), {ended}).toBool();
        };
        test::NewSessions newSessions(env.settings().database);
        auto refused = [](const std::function<void()>& command) {
            try {
                command();
            } catch (const AppError& e) {
                return e.description();
            }
            return QString();
        };
        if (inDocument) {
            const QString said = refused([&] {
                Transaction tx(db());
                db().execute(insert, {2, QStringLiteral("North")});
                QVERIFY(endSession());
                db().execute(insert, {3, QStringLiteral("South")});
                tx.commit();
            });
            QVERIFY2(said.startsWith(QStringLiteral("The connection to the database server was lost")) &&
                         said.contains(QStringLiteral("Nothing of this was saved. The next command connects again.")),
                     qPrintable(said));
        } else {
            QVERIFY(endSession());
        }
        if (serverRefusesAtFirst) {
            newSessions.allow(false);
            const QString said = refused([&] { db().scalar(readBack, {1}); });
            QVERIFY2(said.startsWith(QStringLiteral("The connection to the database server was lost, and it cannot be made again now (")),
                     qPrintable(said));
            QVERIFY(g().DbConnection->isOpen());
            newSessions.allow(true);
        }
        QVERIFY(g().DbConnection->isOpen());
        QCOMPARE(db().scalar(readBack, {1}).toString(), QStringLiteral("Main"));
        QVERIFY(db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt() != ended);
        db().execute(insert, {4, QStringLiteral("East")});
        {
            Transaction tx(db());
            db().execute(insert, {5, QStringLiteral("West")});
            tx.commit();
        }
        QCOMPARE(administrator->scalar(QStringLiteral("SELECT string_agg(BRANCHNAME, ',' ORDER BY BRANCHNO) FROM BRANCHES")).toString(),
                 QStringLiteral("Main,East,West"));
        g().DbConnection->close();
    }

    // Typed text against its column: the length the table was laid out with,
    // and no control characters, the same on every engine.
    void typedTextChecks_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");  // start of the message, empty when fine
        QTest::newRow("fits") << "Abcde" << "";
        QTest::newRow("letters beyond ASCII fit") << QString::fromUtf8("Ölafß") << "";
        QTest::newRow("a character outside the basic plane counts once") << QString::fromUtf8("Abcd\xF0\x9F\x98\x80") << "";
        QTest::newRow("one too many") << "Abcdef" << "Name is too long: at most 5 characters (6 typed)";
        QTest::newRow("NUL") << QString("ab") + QChar(0) + "c" << "Name holds a control character";
        QTest::newRow("line break") << "a\nb" << "Name holds a control character";
        QTest::newRow("tab") << "a\tb" << "Name holds a control character";
        QTest::newRow("escape") << "a\x1b[2J" << "Name holds a control character";
        QTest::newRow("DEL") << "a\x7f" << "Name holds a control character";
        QTest::newRow("C1 control") << QString("a") + QChar(0x85) << "Name holds a control character";
        QTest::newRow("quote and percent are text") << "O'B%_" << "";
        QTest::newRow("right-to-left letters are text") << QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD") << "";
        const QString turned = "Name holds a text direction control character that cannot be stored. Type it again without it";
        QTest::newRow("left-to-right embedding") << QString("ab") + QChar(0x202A) + "c" << turned;
        QTest::newRow("right-to-left override") << QString("ab") + QChar(0x202E) + "c" << turned;
        QTest::newRow("left-to-right isolate") << QString("ab") + QChar(0x2066) + "c" << turned;
        QTest::newRow("pop directional isolate") << QString("ab") + QChar(0x2069) << turned;
    }
    void typedTextChecks()
    {
        QFETCH(QString, value);
        QFETCH(QString, problem);
        test::TestEnv env;
        env.db().ddl("CREATE TABLE TEXTCHECK (NAME VARCHAR(5), NOTE {TEXT})");
        const QList<TextField> fields{{"NOTE", "Note", "any length at all, as long as it is text"}, {"NAME", "Name", value}};
        QCOMPARE(textColumnLength(env.db(), "TEXTCHECK", "NAME"), 5);
        QCOMPARE(textColumnLength(env.db(), "textcheck", "note"), 0);
        const QString got = firstTextProblem(env.db(), "TEXTCHECK", fields);
        if (problem.isEmpty()) {
            QCOMPARE(got, QString());
            // What passes the check is stored as typed on every engine.
            env.db().execute("INSERT INTO TEXTCHECK (NAME) VALUES (?)", {value});
            QCOMPARE(env.db().scalar("SELECT NAME FROM TEXTCHECK").toString(), value);
        } else {
            QVERIFY2(got.startsWith(problem), qPrintable(got));
            QVERIFY_THROWS_EXCEPTION(AppError, checkTextFields(env.db(), "TEXTCHECK", fields));
        }
    }

    // What the test fixture promises where tests share or seed a database:
    // a shared one refuses writes through the test's connections, so a test
    // that writes fails instead of leaving rows for the next; each copy of a
    // seeded template starts with the seed's rows alone.
    void sharedDatabaseRefusesWrites()
    {
        QString first;
        {
            test::TestEnv env({}, fixtureSeed(), test::DbUse::SharedReadOnly);
            first = env.settings().database;
            QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM SEEDED").toInt(), 1);
            QVERIFY_THROWS_EXCEPTION(AppError, env.db().execute("INSERT INTO SEEDED (ID) VALUES (2)"));
            QVERIFY_THROWS_EXCEPTION(AppError, env.db().ddl("CREATE TABLE OTHER (ID INTEGER)"));
            const auto second = env.openSecond();
            QVERIFY_THROWS_EXCEPTION(AppError, second->execute("DELETE FROM SEEDED"));
        }
        test::TestEnv again({}, fixtureSeed(), test::DbUse::SharedReadOnly);
        QCOMPARE(again.settings().database, first);
        QCOMPARE(again.db().scalar("SELECT COUNT(*) FROM SEEDED").toInt(), 1);
    }
    void seededCopiesAreTheirOwn()
    {
        {
            test::TestEnv env({}, fixtureSeed());
            env.db().execute("INSERT INTO SEEDED (ID) VALUES (2)");
            QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM SEEDED").toInt(), 2);
        }
        test::TestEnv env({}, fixtureSeed());
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM SEEDED").toInt(), 1);
    }

    // Whatever a writing test leaves (rows of any session, counters, key
    // numbers, session settings and locks) is gone for the next test of the
    // same schema, though on PostgreSQL it gets the same database back.
    void writingTestsLeaveNothingBehind()
    {
        QString first;
        QString timeout;
        {
            test::TestEnv env({}, isolationSeed());
            first = env.settings().database;
            DbConnection& db = env.db();
            db.execute("INSERT INTO PARENT (NAME) VALUES ('written')");
            db.execute("UPDATE NUMBERS SET NEXTNO = 7");
            db.execute("DELETE FROM PARENT WHERE NAME = 'seeded'");  // and its child
            {
                Transaction tx(db);
                db.execute("INSERT INTO NOTES (TEXT) VALUES ('undone')");
            }
            env.openSecond()->execute("INSERT INTO NOTES (TEXT) VALUES ('other till')");
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM CHILD").toInt(), 0);
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM NOTES").toInt(), 1);
            if (test::onPostgres()) {
                timeout = db.scalar("SHOW statement_timeout").toString();
                db.setStatementTimeout(0);
                db.exec("SELECT pg_advisory_lock(4242)").finish();
            }
        }
        test::TestEnv env({}, isolationSeed());
        DbConnection& db = env.db();
        if (test::reusesWritingDatabases()) QCOMPARE(env.settings().database, first);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PARENT").toInt(), 1);
        QCOMPARE(db.scalar("SELECT NAME FROM PARENT WHERE ID = 1").toString(), QStringLiteral("seeded"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CHILD WHERE PARENT_ID = 1").toInt(), 1);
        QCOMPARE(db.scalar("SELECT NEXTNO FROM NUMBERS").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM NOTES").toInt(), 0);
        db.execute("INSERT INTO PARENT (NAME) VALUES ('next')");
        QCOMPARE(db.scalar("SELECT ID FROM PARENT WHERE NAME = 'next'").toInt(), 2);
        if (test::onPostgres()) {
            QCOMPARE(db.scalar("SHOW statement_timeout").toString(), timeout);
            QVERIFY(env.openSecond()->scalar("SELECT pg_try_advisory_lock(4242)").toBool());
        }
    }
    // A table a test filled past a few pages comes back as a fresh copy has
    // it, whether or not another table's key refers to it.
    void grownTablesLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("fill");
        QTest::newRow("no key refers to it") << "INSERT INTO NOTES (TEXT) ";
        QTest::newRow("another table's key refers to it") << "INSERT INTO PARENT (NAME) ";
    }
    void grownTablesLeaveNothingBehind()
    {
        QFETCH(QString, fill);
        {
            test::TestEnv env({}, isolationSeed());
            env.db().execute(fill + "WITH RECURSIVE N (I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 3000) "
                                    "SELECT 'row of a grown table' FROM N");
        }
        test::TestEnv env({}, isolationSeed());
        DbConnection& db = env.db();
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM NOTES").toInt(), 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PARENT").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CHILD WHERE PARENT_ID = 1").toInt(), 1);
        db.execute("INSERT INTO PARENT (NAME) VALUES ('next')");
        QCOMPARE(db.scalar("SELECT ID FROM PARENT WHERE NAME = 'next'").toInt(), 2);
        if (test::onPostgres()) {
            // (as few pages as the template's own tables hold)
            QCOMPARE(db.scalar("SELECT pg_relation_size('notes')").toLongLong(), 0);
            QVERIFY(db.scalar("SELECT pg_relation_size('parent')").toLongLong() <= 8192);
        }
    }
    // A test that changes the tables themselves leaves them unchanged too.
    void testsThatChangeTablesLeaveThemAsTheyWere()
    {
        {
            test::TestEnv env({}, isolationSeed());
            env.db().ddl("CREATE TABLE EXTRA (ID INTEGER)");
            env.db().ddl("DROP TABLE NOTES");
            env.db().execute("DELETE FROM PARENT");
        }
        test::TestEnv env({}, isolationSeed());
        QVERIFY(!env.db().tableExists("EXTRA"));
        QVERIFY(env.db().tableExists("NOTES"));
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM PARENT").toInt(), 1);
    }
    // Tables, indexes and views a test lays out for itself are gone for the
    // next test, and so is a change to the schema's own tables.
    void laidOutTablesLeaveNothingBehind_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("own table with a key to the schema's, its index and a view")
            << QStringList{"CREATE TABLE EXTRA (ID {IDENTITY}, PARENT_ID INTEGER REFERENCES PARENT (ID), NOTE VARCHAR(20))",
                           "CREATE INDEX IX_EXTRA_NOTE ON EXTRA (NOTE)", "CREATE VIEW EXTRAS AS SELECT NOTE FROM EXTRA",
                           "INSERT INTO EXTRA (PARENT_ID, NOTE) VALUES (1, 'laid out')"};
        QTest::newRow("own table dropped again")
            << QStringList{"CREATE TABLE EXTRA (ID INTEGER)", "DROP TABLE EXTRA", "INSERT INTO NOTES (TEXT) VALUES ('kept')"};
        QTest::newRow("column added to the schema's table")
            << QStringList{"CREATE TABLE EXTRA (ID INTEGER)", "ALTER TABLE NOTES ADD EXTRA INTEGER"};
        QTest::newRow("index on the schema's table")
            << QStringList{"CREATE INDEX IX_NOTES_TEXT ON NOTES (TEXT)"};
    }
    void laidOutTablesLeaveNothingBehind()
    {
        QFETCH(QStringList, statements);
        {
            test::TestEnv env({}, isolationSeed());
            for (const QString& sql : statements) env.db().ddl(sql);
        }
        test::TestEnv env({}, isolationSeed());
        DbConnection& db = env.db();
        QVERIFY(!db.tableExists("EXTRA"));
        QVERIFY(!db.tableExists("EXTRAS"));
        QVERIFY(!db.columnExists("NOTES", "EXTRA"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM NOTES").toInt(), 0);
        const QString indexes = test::onPostgres()
                                    ? "SELECT COUNT(*) FROM pg_indexes WHERE indexname IN ('ix_extra_note', 'ix_notes_text')"
                                    : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN ('IX_EXTRA_NOTE', 'IX_NOTES_TEXT')";
        QCOMPARE(db.scalar(indexes).toInt(), 0);
        // (a table laid out again under the same name starts empty)
        db.ddl("CREATE TABLE EXTRA (ID {IDENTITY}, NOTE VARCHAR(20))");
        db.execute("INSERT INTO EXTRA (NOTE) VALUES ('again')");
        QCOMPARE(db.scalar("SELECT ID FROM EXTRA").toInt(), 1);
    }
    // The next test keeps no statement of a table a test laid out for
    // itself: the same text reads a table laid out again under another
    // layout as it now is.
    void laidOutTablesLeaveNoStatementsBehind()
    {
        const QString read = QStringLiteral("SELECT * FROM EXTRA WHERE ID = ?");
        const QString backend = QStringLiteral("SELECT pg_backend_pid()");
        int firstBackend = 0;
        {
            test::TestEnv env({}, isolationSeed());
            env.db().ddl("CREATE TABLE EXTRA (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(20))");
            env.db().execute("INSERT INTO EXTRA (ID, NOTE) VALUES (1, 'first')");
            QCOMPARE(env.db().firstRow(read, {1})->count(), 2);
            if (test::onPostgres()) firstBackend = env.db().scalar(backend).toInt();
        }
        test::TestEnv env({}, isolationSeed());
        DbConnection& db = env.db();
        if (test::onPostgres()) {
            // (the session handed on, not a new one)
            if (test::reusesWritingDatabases()) QCOMPARE(db.scalar(backend).toInt(), firstBackend);
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE '%FROM EXTRA WHERE%'").toInt(), 0);
        }
        db.ddl("CREATE TABLE EXTRA (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(20), MORE INTEGER)");
        db.execute("INSERT INTO EXTRA (ID, NOTE, MORE) VALUES (1, 'second', 7)");
        const auto row = db.firstRow(read, {1});
        QVERIFY(row);
        QCOMPARE(row->count(), 3);
        QCOMPARE(row->value(1).toString(), QStringLiteral("second"));
        QCOMPARE(row->value(2).toInt(), 7);
    }

private:
    static test::Seed isolationSeed()
    {
        return {QStringLiteral("isolation check"), [](DbConnection& db) {
                    db.ddl("CREATE TABLE PARENT (ID {IDENTITY}, NAME VARCHAR(20) NOT NULL)");
                    db.ddl("CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, "
                           "PARENT_ID INTEGER NOT NULL REFERENCES PARENT (ID) ON DELETE CASCADE)");
                    db.ddl("CREATE TABLE NUMBERS (NEXTNO INTEGER NOT NULL)");
                    db.ddl("CREATE TABLE NOTES (TEXT VARCHAR(20) NOT NULL)");
                    db.execute("INSERT INTO PARENT (NAME) VALUES ('seeded')");
                    db.execute("INSERT INTO CHILD (ID, PARENT_ID) VALUES (1, 1)");
                    db.execute("INSERT INTO NUMBERS (NEXTNO) VALUES (1)");
                }};
    }
    static test::Seed fixtureSeed()
    {
        return {QStringLiteral("fixture check"), [](DbConnection& db) {
                    db.ddl("CREATE TABLE SEEDED (ID INTEGER NOT NULL PRIMARY KEY)");
                    db.execute("INSERT INTO SEEDED (ID) VALUES (1)");
                }};
    }
};

}  // namespace tst_database

QM_TEST_GUILESS_MAIN(tst_database::TstDatabase)
#include "tst_database.moc"
