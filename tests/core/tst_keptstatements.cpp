// Statements the connection keeps prepared: the ways a kept statement could
// hand a caller someone else's rows, a stale layout or a dead statement.
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/statementcache.h"
#include "testsupport.h"
#include "testmain.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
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

// A value written out with its type, so that two ways of reading compare
// type and all (an unsigned and a signed number compare equal as variants).
QString described(const QVariant& v)
{
    QString text = v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString();
    if (v.typeId() == QMetaType::QDateTime) text += QStringLiteral(" spec %1").arg(int(v.toDateTime().timeSpec()));
    return QStringLiteral("%1%2 %3").arg(QString::fromLatin1(v.typeName() ? v.typeName() : "invalid"), v.isNull() ? QStringLiteral(" null") : QString(), text);
}

QString described(const QSqlRecord& r)
{
    QStringList fields;
    for (int i = 0; i < r.count(); ++i) {
        const QSqlField f = r.field(i);
        fields << QStringLiteral("%1 [%2 %3/%4 table '%5' required %6] = %7")
                      .arg(f.name(), QString::fromLatin1(f.metaType().name()))
                      .arg(f.length())
                      .arg(f.precision())
                      .arg(f.tableName())
                      .arg(int(f.requiredStatus()))
                      .arg(described(f.value()));
    }
    return fields.join(QStringLiteral("; "));
}

// What the caller sees of a statement run through a connection's readers,
// or of its error: its number and message (the server's pointer into the
// statement's text, on the lines after, follows the text it was sent).
template <class F>
QString outcome(F f)
{
    try {
        return f();
    } catch (const AppError& e) {
        return QStringLiteral("error %1: %2").arg(e.number(), e.description().section(QLatin1Char('\n'), 0, 0));
    }
}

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

    // A loop inside a loop over the same text (on PostgreSQL a kept
    // statement's rows come whole through libpq; through Qt's driver a
    // forward-only result ends when another statement runs).
    void nestedLoopsOverOneText()
    {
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
        QTest::addColumn<bool>("prepared");  // firstRowPrepared, not firstRow
        QTest::addColumn<bool>("query");     // execPrepared's own statements, read as a query
        QTest::addColumn<bool>("direct");    // the cache's through libpq on PostgreSQL
        QTest::addColumn<bool>("unbound");   // keptRows: the cache's, with nothing bound
        for (int way = 0; way < 6; ++way) {
            const bool prepared = way == 2;
            const bool query = way == 3;
            const bool direct = way == 0 || way == 4;
            const bool unbound = way >= 4;
            const char* kind = prepared ? ", prepared"
                               : query  ? ", prepared query"
                               : unbound ? (direct ? ", nothing bound" : ", nothing bound, through Qt")
                               : direct ? ""
                                        : ", through Qt";
            QTest::addRow("add column (ddl%s)", kind) << "ALTER TABLE T ADD EXTRA INTEGER" << "ddl" << prepared << query << direct << unbound;
            QTest::addRow("add column (execute%s)", kind) << "ALTER TABLE T ADD EXTRA INTEGER" << "execute" << prepared << query << direct << unbound;
            QTest::addRow("add column (another connection%s)", kind)
                << "ALTER TABLE T ADD EXTRA INTEGER" << "second" << prepared << query << direct << unbound;
            QTest::addRow("recreate (ddl%s)", kind) << "" << "ddl" << prepared << query << direct << unbound;
        }
    }
    void layoutChangesBetweenUses()
    {
        QFETCH(QString, change);
        QFETCH(QString, through);
        QFETCH(bool, prepared);
        QFETCH(bool, query);
        QFETCH(bool, direct);
        QFETCH(bool, unbound);
        test::TestEnv env;
        auto& db = env.db();
        db.setDirectStatements(direct);
        makeTable(db);
        const QString star = QStringLiteral("SELECT * FROM T WHERE ID = ?");
        auto read = [&] {
            if (unbound) {
                Rows r = db.keptRows(QStringLiteral("SELECT * FROM T WHERE ID = 1"));
                std::optional<QSqlRecord> row;
                if (r.next()) row = r.record();
                return row;
            }
            if (prepared) return db.firstRowPrepared(star, {1});
            if (!query) return db.firstRow(star, {1});
            QSqlQuery& q = db.execPrepared(star, {1});
            std::optional<QSqlRecord> row;
            if (q.next()) row = q.record();
            q.finish();
            return row;
        };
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

    // A bound statement run over and over is prepared once on the server, as
    // is one kept with nothing bound, and the ones let go are deallocated
    // there.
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
            Rows fixed = db.keptRows(QStringLiteral("SELECT ID, NAME FROM T WHERE ID >= 2 ORDER BY ID"));
            QCOMPARE(ids(fixed), (QList<int>{2, 3}));
        }
        QCOMPARE(serverStatements(db), before + 2);
        db.ddl(QStringLiteral("CREATE INDEX T_NAME ON T (NAME)"));  // changes no result
        QCOMPARE(serverStatements(db), before + 2);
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

    // On PostgreSQL kept statements run through libpq's own requests; what a
    // caller gets is what it got through Qt's driver: every kind of value
    // (and an empty one of each kind) by each reader, rows affected, and
    // errors with their numbers.
    void directAndThroughQtAlike_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<QString>("read");  // row, scalar, rows, execute
        const QString all = QStringLiteral("SELECT * FROM V WHERE ID = ?");
        for (int id : {1, 2, 3}) {
            const QString which = id == 1 ? "values" : id == 2 ? "other values" : "empty values";
            QTest::addRow("first row, %s", qPrintable(which)) << all << QVariantList{id} << "row";
            QTest::addRow("rows, %s", qPrintable(which)) << all << QVariantList{id} << "rows";
        }
        for (const char* column : {"I2", "I4", "I8", "NUM", "F8", "F4", "TXT", "VC", "CH", "D", "T", "TS", "TSZ", "B", "BIN"})
            QTest::addRow("scalar %s", column) << QStringLiteral("SELECT %1 FROM V WHERE ID >= ? ORDER BY ID").arg(QLatin1String(column))
                                               << QVariantList{2} << "scalar";
        QTest::newRow("no row") << all << QVariantList{99} << "row";
        QTest::newRow("no row, scalar") << all << QVariantList{99} << "scalar";
        QTest::newRow("no row, rows") << all << QVariantList{99} << "rows";
        QTest::newRow("record before the first row") << all << QVariantList{1} << "record";
        QTest::newRow("expressions") << "SELECT ? || 'x', CAST(? AS INTEGER) + 1, COALESCE(?, 'none'), CAST(? AS TEXT) IS NULL, CAST(? AS NUMERIC(9,2)) * 2"
                                     << QVariantList{QStringLiteral("O'Brien ?"), 41, QString(), QVariant(), QStringLiteral("-1.25")} << "row";
        QTest::newRow("bound kinds") << "SELECT ID FROM V WHERE I2 = ? AND I8 = ? AND NUM = ? AND TXT = ? AND D = ? AND T = ? AND B = ?"
                                     << QVariantList{-7, qlonglong(9007199254740993LL), QStringLiteral("1234.5678"), QStringLiteral("Zoë 'q' ?"),
                                                     QDate(2026, 2, 28), QTime(23, 59, 59, 125), true}
                                     << "rows";
        QTest::newRow("date and time bound") << "SELECT ID FROM V WHERE TS = ?" << QVariantList{QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))}
                                             << "rows";
        QTest::newRow("update") << "UPDATE V SET TXT = ? WHERE ID >= ?" << QVariantList{QStringLiteral("new"), 2} << "execute";
        QTest::newRow("update, a fraction into an integer") << "UPDATE V SET I4 = ? WHERE ID = ? RETURNING I4" << QVariantList{2.5, 1} << "row";
        QTest::newRow("update, a whole double into an integer") << "UPDATE V SET I4 = ? WHERE ID = ? RETURNING I4" << QVariantList{3.0, 1} << "row";
        QTest::newRow("text with backslashes") << "SELECT ? || TXT FROM V WHERE ID = ?" << QVariantList{QStringLiteral("a\\b\\'"), 2} << "scalar";
        QTest::newRow("update, no row") << "UPDATE V SET TXT = ? WHERE ID > ?" << QVariantList{QStringLiteral("new"), 50} << "execute";
        QTest::newRow("insert") << "INSERT INTO V (ID, TXT) VALUES (?, ?)" << QVariantList{10, QStringLiteral("ten")} << "execute";
        QTest::newRow("insert returning") << "INSERT INTO V (ID, NUM) VALUES (?, ?) RETURNING ID, NUM" << QVariantList{11, QStringLiteral("2.5")}
                                          << "row";
        QTest::newRow("delete") << "DELETE FROM V WHERE ID <> ?" << QVariantList{3} << "execute";
        QTest::newRow("select counted as affected") << all << QVariantList{1} << "execute";
        QTest::newRow("key taken") << "INSERT INTO V (ID) VALUES (?)" << QVariantList{1} << "execute";
        QTest::newRow("no such column") << "SELECT NOSUCH FROM V WHERE ID = ?" << QVariantList{1} << "row";
        QTest::newRow("value of the wrong kind") << "SELECT ID FROM V WHERE I4 = ?" << QVariantList{QStringLiteral("abc")} << "scalar";
        QTest::newRow("fails as it runs") << "SELECT 1 / (I4 - ?) FROM V" << QVariantList{-123456} << "rows";
    }
    void directAndThroughQtAlike()
    {
        if (!test::onPostgres()) QSKIP("libpq's requests are PostgreSQL's");
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QFETCH(QString, read);
        test::TestEnv env;
        auto& db = env.db();
        db.exec(QStringLiteral("CREATE TABLE V (ID INTEGER PRIMARY KEY, I2 SMALLINT, I4 INTEGER, I8 BIGINT, NUM NUMERIC(19,4), "
                               "F8 DOUBLE PRECISION, F4 REAL, TXT TEXT, VC VARCHAR(20), CH CHAR(5), D DATE, T TIME, TS TIMESTAMP(0), "
                               "TSZ TIMESTAMPTZ, B BOOLEAN, BIN BYTEA)"))
            .finish();
        db.exec(QStringLiteral("INSERT INTO V VALUES (1, -7, -123456, 9007199254740993, 1234.5678, 0.1, 2.5, 'Zoë ''q'' ?', '', 'ab', "
                               "'2026-02-28', '23:59:59.125', '2025-12-31 23:59:59', '2026-03-01 00:00:00+13', TRUE, '\\x00ff41'), "
                               "(2, 32767, 2147483647, -9007199254740993, -0.0001, 'NaN', '-Infinity', '', 'x', '', "
                               "'0001-01-01', '00:00:00', '2026-03-01 00:00:00', '1970-01-01 00:00:00+00', FALSE, ''), "
                               "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"))
            .finish();
        auto run = [&] {
            QStringList seen;
            Transaction tx(db);  // rolled back: each way starts from the same rows
            for (int again = 0; again < 2; ++again) {  // prepared, then kept
                seen << outcome([&] {
                    if (read == QLatin1String("row")) {
                        const auto r = db.firstRow(sql, binds);
                        return r ? described(*r) : QStringLiteral("no row");
                    }
                    if (read == QLatin1String("scalar")) return described(db.scalar(sql, binds));
                    if (read == QLatin1String("execute")) return QString::number(db.execute(sql, binds));
                    Rows rows = db.rows(sql, binds);
                    if (read == QLatin1String("record")) return described(rows.record());
                    QStringList out;
                    while (rows.next()) out << described(rows.value(0)) + QStringLiteral(" | ") + described(rows.record());
                    out << described(rows.value(0)) + QStringLiteral(" | ") + described(rows.record());  // past the end
                    return out.join(QLatin1Char('\n'));
                });
                if (seen.last().startsWith(QLatin1String("error"))) break;  // the transaction has failed
            }
            return seen;
        };
        db.setDirectStatements(false);
        const QStringList qt = run();
        db.setDirectStatements(true);
        const QStringList direct = run();
        QCOMPARE(direct, qt);
    }

    // A failed statement inside a transaction fails the transaction either
    // way; the next statement in it meets the server's refusal, and the kept
    // statements serve on after the rollback.
    void failedTransactionEitherWay()
    {
        if (!test::onPostgres()) QSKIP("libpq's requests are PostgreSQL's");
        test::TestEnv env;
        auto& db = env.db();
        makeTable(db);
        const QString insert = QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)");
        const QString count = QStringLiteral("SELECT COUNT(*) FROM T WHERE ID >= ?");
        QStringList seen[2];
        for (bool direct : {false, true}) {
            db.setDirectStatements(direct);
            QStringList& s = seen[direct];
            {
                Transaction tx(db);
                s << outcome([&] { return QString::number(db.execute(insert, {20, "twenty"})); });
                s << outcome([&] { return QString::number(db.execute(insert, {1, "taken"})); });
                s << outcome([&] { return db.scalar(count, {1}).toString(); });
                s << outcome([&] {
                    tx.commit();
                    return QStringLiteral("committed");
                });
            }
            s << outcome([&] { return db.scalar(count, {1}).toString(); });
            QCOMPARE(db.transactionDepth(), 0);
        }
        QCOMPARE(seen[1], seen[0]);
        QVERIFY2(seen[1].at(1).startsWith(QLatin1String("error 23505")), qPrintable(seen[1].at(1)));
        QVERIFY2(seen[1].at(2).startsWith(QLatin1String("error 25P02")), qPrintable(seen[1].at(2)));
        QVERIFY2(seen[1].at(3).startsWith(QLatin1String("error -2147168242")), qPrintable(seen[1].at(3)));
        QCOMPARE(seen[1].at(4), QStringLiteral("3"));
    }

    // A kept statement made stale by another connection inside a transaction
    // fails it; the statements let go are deallocated once the transaction is
    // over (a failed transaction would refuse), so the server keeps no more
    // of them than before.
    void staleStatementInsideATransaction()
    {
        if (!test::onPostgres()) QSKIP("server-side statements are PostgreSQL's");
        for (bool direct : {false, true}) {
            test::TestEnv env;
            auto& db = env.db();
            db.setDirectStatements(direct);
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
                // Another kept statement in the failed transaction is refused too.
                try {
                    db.scalar(count, {1});
                    QFAIL("a statement ran inside the failed transaction");
                } catch (const AppError& e) {
                    QCOMPARE(e.number(), QStringLiteral("25P02"));
                }
                QVERIFY_THROWS_EXCEPTION(AppError, tx.commit());
            }
            QCOMPARE(db.firstRow(star, {1})->count(), 4);
            db.execute(insert, {5, "n5"});
            QCOMPARE(db.scalar(count, {1}).toInt(), 5);
            QCOMPARE(serverStatements(db), kept);
        }
    }

    // While Qt's driver still has a result to read on the connection, a kept
    // statement goes through Qt's driver; once it is read, through libpq
    // again, on the same kept statement.
    void busyConnectionGoesThroughQt()
    {
        if (!test::onPostgres()) QSKIP("libpq's requests are PostgreSQL's");
        test::TestEnv env;
        auto& db = env.db();
        makeTable(db);
        auto qtStatements = [&] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE name NOT LIKE 'qm%'")).toInt(); };
        QCOMPARE(db.scalar(kFrom, {2}).toInt(), 2);
        const int before = qtStatements();
        {
            QSqlQuery open(db.database());
            open.setForwardOnly(true);
            QVERIFY(open.exec(QStringLiteral("SELECT ID FROM T ORDER BY ID")));
            QVERIFY(open.next());
            QCOMPARE(db.scalar(kFrom, {3}).toInt(), 3);
        }
        QCOMPARE(qtStatements(), before + 1);
        for (int i = 0; i < 3; ++i) QCOMPARE(db.scalar(kFrom, {i + 1}).toInt(), i + 1);
        QCOMPARE(qtStatements(), before + 1);
        Rows all = db.rows(kFrom, {1});
        QCOMPARE(ids(all), (QList<int>{1, 2, 3}));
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
