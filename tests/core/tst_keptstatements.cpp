// Statements the connection keeps prepared: the ways a kept statement could
// hand a caller someone else's rows, a stale layout or a dead statement.
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/statementcache.h"
#include "testsupport.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_keptstatements {

using namespace qm;

namespace {

const QString kFrom = QStringLiteral("SELECT ID, NAME FROM T WHERE ID >= ? ORDER BY ID");

void makeTable(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))"));
    for (int id = 1; id <= 3; ++id) db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)"), {id, QStringLiteral("n%1").arg(id)});
}

QList<int> ids(Rows& rows)
{
    QList<int> out;
    while (rows.next()) out << rows.value(0).toInt();
    return out;
}

// Prepared statements this session holds on the server.
int serverStatements(DbConnection& db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).toInt(); }

}  // namespace

class TstKeptStatements : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Readers of one text open at once each keep their own statement: a
    // shared one would hand the first reader the second one's rows.
    void readersOfOneTextKeepTheirOwnRows()
    {
        test::TestEnv env;
        auto& db = env.db();
        makeTable(db);
        {
            Rows a = db.rows(kFrom, {1});
            QCOMPARE(ids(a), (QList<int>{1, 2, 3}));  // read to its end, still open
            Rows b = db.rows(kFrom, {2});
            QVERIFY(!a.next());
            QCOMPARE(ids(b), (QList<int>{2, 3}));
            QCOMPARE(db.scalar(kFrom, {3}).toInt(), 3);
            QCOMPARE(db.firstRow(kFrom, {2})->value(1).toString(), QStringLiteral("n2"));
            QVERIFY(!a.next());
            QVERIFY(!b.next());
        }
        // A reader left half-read gives its statement back finished.
        {
            Rows half = db.rows(kFrom, {1});
            QVERIFY(half.next());
        }
        Rows again = db.rows(kFrom, {2});
        QCOMPARE(ids(again), (QList<int>{2, 3}));
        // A moved reader carries on where it was.
        Rows moved = std::move(again);
        QVERIFY(!moved.next());
    }

    // A loop inside a loop over the same text. SQLite only: PostgreSQL's
    // driver streams a forward-only result, and any second statement on the
    // connection cuts the first one short, kept or not.
    void nestedLoopsOverOneText()
    {
        if (test::onPostgres()) QSKIP("a forward-only result on PostgreSQL ends when another statement runs");
        test::TestEnv env;
        auto& db = env.db();
        makeTable(db);
        QList<int> outer;
        QList<QList<int>> inner;
        Rows a = db.rows(kFrom, {1});
        while (a.next()) {
            outer << a.value(0).toInt();
            Rows b = db.rows(kFrom, {a.value(0)});
            inner << ids(b);
            QCOMPARE(db.scalar(kFrom, {3}).toInt(), 3);
        }
        QCOMPARE(outer, (QList<int>{1, 2, 3}));
        QCOMPARE(inner, (QList<QList<int>>{{1, 2, 3}, {2, 3}, {3}}));
    }

    // A table's layout changed between two uses of one text, on this
    // connection or another: the second use sees the new layout; a table
    // read before can be dropped.
    void layoutChangesBetweenUses_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("through");
        QTest::addColumn<bool>("prepared");  // execPrepared's statements, not the cache's
        for (bool prepared : {false, true}) {
            const char* kind = prepared ? ", prepared" : "";
            QTest::addRow("add column (ddl%s)", kind) << "ALTER TABLE T ADD EXTRA INTEGER" << "ddl" << prepared;
            QTest::addRow("add column (execute%s)", kind) << "ALTER TABLE T ADD EXTRA INTEGER" << "execute" << prepared;
            QTest::addRow("add column (another connection%s)", kind) << "ALTER TABLE T ADD EXTRA INTEGER" << "second" << prepared;
            QTest::addRow("recreate (ddl%s)", kind) << "" << "ddl" << prepared;
        }
    }
    void layoutChangesBetweenUses()
    {
        QFETCH(QString, change);
        QFETCH(QString, through);
        QFETCH(bool, prepared);
        test::TestEnv env;
        auto& db = env.db();
        makeTable(db);
        const QString star = QStringLiteral("SELECT * FROM T WHERE ID = ?");
        auto read = [&] { return prepared ? db.firstRowPrepared(star, {1}) : db.firstRow(star, {1}); };
        for (int i = 0; i < 6; ++i) QCOMPARE(read()->count(), 2);
        if (change.isEmpty()) {
            db.ddl(QStringLiteral("DROP TABLE T"));
            db.ddl(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), EXTRA INTEGER, MORE INTEGER)"));
            db.execute(QStringLiteral("INSERT INTO T (ID, NAME, EXTRA, MORE) VALUES (?, ?, ?, ?)"), {1, "n1", 7, 8});
        } else if (through == QLatin1String("ddl")) {
            db.ddl(change);
        } else if (through == QLatin1String("execute")) {
            db.execute(change);
        } else {
            env.openSecond()->ddl(change);
        }
        const auto row = read();
        QVERIFY(row);
        QVERIFY(row->count() >= 3);
        QCOMPARE(row->value(1).toString(), QStringLiteral("n1"));
        // Kept statements on the table do not keep it from being dropped.
        { Rows half = db.rows(star, {1}); QVERIFY(half.next()); }
        db.ddl(QStringLiteral("DROP TABLE T"));
        QVERIFY(!db.tableExists(QStringLiteral("T")));
    }

    // A kept statement that fails inside a transaction, and one prepared in a
    // transaction that is rolled back, run again inside and after it.
    void keptStatementsOutliveFailuresAndRollbacks()
    {
        test::TestEnv env;
        auto& db = env.db();
        makeTable(db);
        const QString insert = QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)");
        const QString count = QStringLiteral("SELECT COUNT(*) FROM T WHERE ID >= ?");
        // First prepared inside a transaction that rolls back.
        {
            Transaction tx(db);
            db.execute(insert, {10, "ten"});
            QCOMPARE(db.scalar(count, {10}).toInt(), 1);
        }
        QCOMPARE(db.scalar(count, {10}).toInt(), 0);
        db.execute(insert, {10, "ten"});
        // Fails on its key inside a transaction; the transaction goes.
        try {
            Transaction tx(db);
            db.execute(insert, {11, "eleven"});
            db.execute(insert, {10, "again"});
            tx.commit();
            QFAIL("no key conflict");
        } catch (const AppError& e) {
            QVERIFY(isKeyConflict(e));
        }
        QCOMPARE(db.scalar(count, {10}).toInt(), 1);
        db.execute(insert, {11, "eleven"});
        QCOMPARE(db.scalar(count, {10}).toInt(), 2);
        // Fails under a savepoint: the transaction goes on with the same texts.
        {
            Transaction tx(db);
            {
                Savepoint sp(db);
                try {
                    db.execute(insert, {10, "again"});
                    QFAIL("no key conflict");
                } catch (const AppError& e) {
                    QVERIFY(isKeyConflict(e));
                }
            }
            db.execute(insert, {12, "twelve"});
            QCOMPARE(db.scalar(count, {10}).toInt(), 3);
            tx.commit();
        }
        QCOMPARE(db.scalar(count, {10}).toInt(), 3);
        QCOMPARE(db.transactionDepth(), 0);
    }

    // A bound statement run over and over is prepared once on the server, and
    // the ones let go are deallocated there.
    void oneServerStatementPerText()
    {
        if (!test::onPostgres()) QSKIP("server-side statements are PostgreSQL's");
        test::TestEnv env;
        auto& db = env.db();
        makeTable(db);
        db.ddl(QStringLiteral("ALTER TABLE T ADD A INTEGER"));  // lets go of what the cache kept
        const int before = serverStatements(db);
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(db.scalar(kFrom, {2}).toInt(), 2);
            Rows r = db.rows(kFrom, {3});
            QCOMPARE(ids(r), QList<int>{3});
        }
        QCOMPARE(serverStatements(db), before + 1);
        db.ddl(QStringLiteral("CREATE INDEX T_NAME ON T (NAME)"));  // changes no result
        QCOMPARE(serverStatements(db), before + 1);
        db.ddl(QStringLiteral("ALTER TABLE T ADD B INTEGER"));
        QCOMPARE(serverStatements(db), before);
    }

    // A kept statement is planned at each run for its own values, from the
    // session's start and after the session's settings are reset (a plan
    // made once would serve a day's range and a year's alike).
    void eachRunPlannedForItsValues()
    {
        if (!test::onPostgres()) QSKIP("the plan cache is PostgreSQL's");
        test::TestEnv env;
        auto& db = env.db();
        QCOMPARE(db.scalar(QStringLiteral("SELECT current_setting('plan_cache_mode')")).toString(), QStringLiteral("force_custom_plan"));
        db.exec(QStringLiteral("RESET ALL")).finish();
        QCOMPARE(db.scalar(QStringLiteral("SELECT current_setting('plan_cache_mode')")).toString(), QStringLiteral("force_custom_plan"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT current_setting('client_min_messages')")).toString(), QStringLiteral("warning"));
    }

    // A kept statement made stale by another connection inside a transaction
    // fails it; the statements let go are deallocated once the transaction is
    // over (a failed transaction would refuse), so the server keeps no more
    // of them than before.
    void staleStatementInsideATransaction()
    {
        if (!test::onPostgres()) QSKIP("server-side statements are PostgreSQL's");
        test::TestEnv env;
        auto& db = env.db();
        makeTable(db);
        db.ddl(QStringLiteral("ALTER TABLE T ADD A INTEGER"));  // lets go of what the cache kept
        const QString star = QStringLiteral("SELECT * FROM T WHERE ID = ?");
        const QString count = QStringLiteral("SELECT COUNT(*) FROM T WHERE ID >= ?");
        const QString insert = QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)");
        QCOMPARE(db.firstRow(star, {1})->count(), 3);
        db.execute(insert, {4, "n4"});
        QCOMPARE(db.scalar(count, {1}).toInt(), 4);
        const int kept = serverStatements(db);
        env.openSecond()->ddl(QStringLiteral("ALTER TABLE T ADD EXTRA INTEGER"));
        {
            Transaction tx(db);
            try {
                db.firstRow(star, {1});
                QFAIL("a stale statement ran inside the transaction");
            } catch (const AppError& e) {
                QCOMPARE(e.number(), QStringLiteral("0A000"));
            }
            QVERIFY_THROWS_EXCEPTION(AppError, tx.commit());
        }
        QCOMPARE(db.firstRow(star, {1})->count(), 4);
        db.execute(insert, {5, "n5"});
        QCOMPARE(db.scalar(count, {1}).toInt(), 5);
        QCOMPARE(serverStatements(db), kept);
    }

    // The cache alone: the least recently given back goes first, one
    // statement per text, nothing kept across a clear.
    void cacheKeepsTheMostRecentlyUsed()
    {
        StatementCache cache(2);
        auto give = [&](const QString& sql) { cache.giveBack(sql, std::make_unique<QSqlQuery>(), cache.generation()); };
        give("a");
        give("b");
        give("a");  // a second one for "a" is let go
        QCOMPARE(cache.size(), 2);
        auto a = cache.take("a");
        QVERIFY(a);
        QVERIFY(!cache.take("a"));
        cache.giveBack("a", std::move(a), cache.generation());
        give("c");  // "b" was given back least recently
        QVERIFY(!cache.take("b"));
        QVERIFY(cache.take("c"));
        auto old = cache.take("a");
        const auto generation = cache.generation();
        cache.clear();
        cache.giveBack("a", std::move(old), generation);  // taken before the clear
        QCOMPARE(cache.size(), 0);
    }
};

}  // namespace tst_keptstatements

QM_TEST_GUILESS_MAIN(tst_keptstatements::TstKeptStatements)
#include "tst_keptstatements.moc"
