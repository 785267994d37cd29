// The forward row reader: every kind of value reads as it reads through
// QSqlQuery, values are bound as Qt's driver binds them, errors and
// transactions behave as DbConnection's, and on PostgreSQL a connection Qt's
// driver is still reading from is left to Qt.
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/money.h"
#include "core/rowreader.h"
#include "core/valueconv.h"
#include "testmain.h"
#include "testsupport.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace tst_rowreader {

using namespace qm;

// One row per kind of value; every column the kind does not use is empty.
void createValues(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE TABLE VALS (ID INTEGER PRIMARY KEY, KIND VARCHAR(30), N {BIGINT}, AMT {MONEY}, RATE {RATE}, "
                          "D {DATE}, TS {DATETIME}, T TIME, TXT VARCHAR(60))"));
    const QString insert = QStringLiteral("INSERT INTO VALS (ID, KIND, N, AMT, RATE, D, TS, T, TXT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant none;
    struct Row {
        const char* kind;
        QVariant n, amt, rate, d, ts, t, txt;
    };
    const QList<Row> rows{
        {"nulls", none, none, none, none, none, none, none},
        {"big int", qlonglong(9007199254740993LL), none, none, none, none, none, none},
        {"negative int", qlonglong(-2147483649LL), none, none, none, none, none, none},
        {"money, 4 decimals", none, Money::fromUnits(1234567891234LL).toVariant(), none, none, none, none, none},
        {"negative money", none, Money::fromUnits(-50001).toVariant(), none, none, none, none, none},
        {"whole money", none, Money(42).toVariant(), none, none, none, none, none},
        {"rate, 10 decimals", none, none, Rate::fromUnits(12345678901LL).toVariant(), none, none, none, none},
        {"date", none, none, none, QDate(2026, 2, 28), none, none, none},
        {"midnight", none, none, none, QDate(2026, 3, 1), QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QTime(0, 0), none},
        {"date and time", none, none, none, none, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), QTime(23, 59, 59), none},
        {"text, non-ASCII", none, none, none, none, none, none, QStringLiteral("Zoë Ñandú – 東京 €")},
        {"empty text", none, none, none, none, none, none, QString(QLatin1String(""))},
        {"quote", none, none, none, none, none, none, QStringLiteral("O'Brien \"x\" ?")},
        {"date-like text", none, none, none, none, none, none, QStringLiteral("2026-04-11 23:59:59")},
    };
    int id = 0;
    for (const Row& r : rows) db.execute(insert, {++id, QString::fromUtf8(r.kind), r.n, r.amt, r.rate, r.d, r.ts, r.t, r.txt});
}

// Each of a column's readings through the reader, and the same value
// through QSqlQuery and QVariant's conversions, written out (a reading that
// throws, as a too wide amount does, reads as its error).
template <class F>
QString reading(F f)
{
    try {
        return f();
    } catch (const AppError& e) {
        return QStringLiteral("error ") + e.number();
    }
}

QStringList throughReader(const RowReader& r, int c)
{
    return {reading([&] { return QString::number(r.isNull(c)); }), reading([&] { return QString::number(r.int64(c)); }),
            reading([&] { return r.money(c).toString(); }), reading([&] { return r.decimal<10>(c).toString(); }),
            reading([&] { return r.text(c); }), reading([&] { return r.date(c).toString(Qt::ISODate); }),
            reading([&] { return r.day(c).toString(Qt::ISODate); }),
            reading([&] { return r.time(c).toString(Qt::ISODateWithMs); }), reading([&] { return r.dateTime(c).toString(Qt::ISODateWithMs); })};
}

QStringList throughQuery(const QVariant& v)
{
    return {reading([&] { return QString::number(v.isNull()); }), reading([&] { return QString::number(v.toLongLong()); }),
            reading([&] { return Money::fromVariant(v).toString(); }), reading([&] { return Rate::fromVariant(v).toString(); }),
            reading([&] { return v.toString(); }), reading([&] { return v.toDate().toString(Qt::ISODate); }),
            reading([&] { return dayOf(v).toString(Qt::ISODate); }),
            reading([&] { return v.toTime().toString(Qt::ISODateWithMs); }), reading([&] { return v.toDateTime().toString(Qt::ISODateWithMs); })};
}

class TstRowReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every column of every kind of row, read with every typed reading: the
    // reader and QSqlQuery agree, and some values are checked outright.
    void valuesReadAsThroughQt_data()
    {
        QTest::addColumn<QString>("column");
        for (const char* c : {"N", "AMT", "RATE", "D", "TS", "T", "TXT", "KIND"}) QTest::newRow(c) << QString::fromLatin1(c);
    }
    void valuesReadAsThroughQt()
    {
        QFETCH(QString, column);
        test::TestEnv env;
        auto& db = env.db();
        createValues(db);
        const QString sql = QStringLiteral("SELECT ID, %1 FROM VALS ORDER BY ID").arg(column);
        QList<QVariant> qt;
        QSqlQuery q = db.exec(sql);
        while (q.next()) qt << q.value(1);
        q.finish();
        RowReader r(db, sql);
        QVERIFY(r.isDirect());
        QCOMPARE(r.columnCount(), 2);
        int rows = 0;
        while (r.next()) {
            QVERIFY(rows < qt.size());
            QCOMPARE(r.int32(0), rows + 1);
            const QVariant& v = qt.at(rows++);
            QCOMPARE(throughReader(r, 1), throughQuery(v));
            QCOMPARE(r.value(1).isNull(), v.isNull());
        }
        QCOMPARE(rows, 14);
    }

    void valuesAreExact()
    {
        test::TestEnv env;
        auto& db = env.db();
        createValues(db);
        RowReader r(db, QStringLiteral("SELECT N, AMT, RATE, D, TS, T, TXT FROM VALS ORDER BY ID"));
        QStringList texts;
        QList<qint64> numbers;
        QList<Money> amounts;
        QList<Rate> rates;
        QList<QDateTime> stamps;
        while (r.next()) {
            numbers << r.int64(0);
            amounts << r.money(1);
            rates << r.decimal<10>(2);
            stamps << r.dateTime(4);
            texts << r.text(6);
            if (r.isNull(3)) continue;
            QVERIFY(r.date(3).isValid());
        }
        QCOMPARE(numbers.mid(0, 3), (QList<qint64>{0, 9007199254740993LL, -2147483649LL}));
        QCOMPARE(amounts.mid(3, 3), (QList<Money>{Money::fromUnits(1234567891234LL), Money::fromUnits(-50001), Money(42)}));
        QCOMPARE(rates.at(6), Rate::fromUnits(12345678901LL));
        QCOMPARE(stamps.at(8), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        QCOMPARE(stamps.at(9), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
        QCOMPARE(texts.at(10), QStringLiteral("Zoë Ñandú – 東京 €"));
        QCOMPARE(texts.at(12), QStringLiteral("O'Brien \"x\" ?"));
    }

    // Bound values select the same rows through the reader as through
    // QSqlQuery: the engine sees them alike (dates, times of day, amounts,
    // text, empty values, a quote and a "?" inside quoted SQL text).
    void valuesBoundAsThroughQt_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("date") << "D = ?" << QVariantList{QDate(2026, 2, 28)} << QList<int>{8};
        QTest::newRow("date range over date-times") << "TS BETWEEN ? AND ?" << QVariantList{QDate(2025, 12, 31), QDate(2026, 3, 2)}
                                                    << QList<int>{9, 10};
        QTest::newRow("date-time at midnight") << "TS = ?" << QVariantList{QDateTime(QDate(2026, 3, 1), QTime(0, 0))} << QList<int>{9};
        QTest::newRow("date-time range") << "TS >= ? AND TS < ?"
                                         << QVariantList{QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(2026, 3, 1), QTime(0, 0))}
                                         << QList<int>{10};
        QTest::newRow("time of day") << "T = ?" << QVariantList{QTime(23, 59, 59)} << QList<int>{10};
        QTest::newRow("money") << "AMT = ?" << QVariantList{Money::fromUnits(-50001).toVariant()} << QList<int>{5};
        QTest::newRow("money below") << "AMT < ?" << QVariantList{Money(42).toVariant()} << QList<int>{5};
        QTest::newRow("rate") << "RATE = ?" << QVariantList{Rate::fromUnits(12345678901LL).toVariant()} << QList<int>{7};
        QTest::newRow("big int") << "N = ?" << QVariantList{qlonglong(9007199254740993LL)} << QList<int>{2};
        QTest::newRow("int") << "ID = ?" << QVariantList{4} << QList<int>{4};
        QTest::newRow("non-ASCII text") << "TXT = ?" << QVariantList{QStringLiteral("Zoë Ñandú – 東京 €")} << QList<int>{11};
        QTest::newRow("quote and ? in the value") << "TXT = ?" << QVariantList{QStringLiteral("O'Brien \"x\" ?")} << QList<int>{13};
        QTest::newRow("? in quoted SQL") << "KIND <> 'what?' AND ID = ?" << QVariantList{1} << QList<int>{1};
        QTest::newRow("empty value") << "COALESCE(N, ?) IS NULL" << QVariantList{QVariant()} << QList<int>{1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        // A null text or date (not only an empty variant) goes as NULL too.
        QTest::newRow("null text") << "COALESCE(TXT, ?) IS NULL" << QVariantList{QString()} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("null date") << "COALESCE(D, ?) IS NULL" << QVariantList{QDate()} << QList<int>{1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14};
    }
    void valuesBoundAsThroughQt()
    {
        QFETCH(QString, where);
        QFETCH(QVariantList, binds);
        QFETCH(QList<int>, ids);
        test::TestEnv env;
        auto& db = env.db();
        createValues(db);
        const QString sql = QStringLiteral("SELECT ID FROM VALS WHERE ") + where + QStringLiteral(" ORDER BY ID");
        // The rows found through QSqlQuery, then through the reader.
        auto idsOf = [&] {
            QList<int> qt, mine;
            QSqlQuery q = db.exec(sql, binds);
            while (q.next()) qt << q.value(0).toInt();
            q.finish();
            RowReader r(db, sql, binds);
            while (r.next()) mine << r.int32(0);
            return std::pair{qt, mine};
        };
        const auto [qt, mine] = idsOf();
        QCOMPARE(mine, qt);
        QCOMPARE(mine, ids);
        // On PostgreSQL a date and time goes as a moment in UTC, which the
        // session's time zone turns into a time of day: the same for both.
        if (test::onPostgres()) {
            Transaction tx(db);
            db.exec(QStringLiteral("SET LOCAL TIME ZONE 'Pacific/Auckland'")).finish();
            const auto [qtThere, mineThere] = idsOf();
            QCOMPARE(mineThere, qtThere);
        }
    }

    // On SQLite the bound value itself comes back as Qt's driver stored it.
    void sqliteStoresBoundValuesAsQt()
    {
        test::TestEnv env;
        auto& db = env.db();
        if (db.engine() != Engine::SQLite) QSKIP("SQLite only");
        const QVariantList binds{QDate(2026, 2, 28), QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC),
                                 QTime(7, 5, 3, 20), Money::fromUnits(-1).toVariant(),
                                 qlonglong(1) << 40, 7, true, 2.5, QStringLiteral("Zoë"), QVariant(), QString(), QDate()};
        for (const QVariant& v : binds) {
            const QVariant qt = db.scalar(QStringLiteral("SELECT ?"), {v});
            RowReader r(db, QStringLiteral("SELECT ?"), {v});
            QVERIFY(r.next());
            QCOMPARE(r.value(0).isNull(), qt.isNull());
            if (!qt.isNull()) QCOMPARE(r.value(0), qt);
            QCOMPARE(db.scalar(QStringLiteral("SELECT typeof(?)"), {v}).toString(),
                     [&] { RowReader t(db, QStringLiteral("SELECT typeof(?)"), {v}); t.next(); return t.text(0); }());
        }
    }

    // A failing statement throws the error QSqlQuery's would give; inside a
    // transaction it fails the transaction, as any failed statement does.
    void errorsAsDbConnection()
    {
        test::TestEnv env;
        auto& db = env.db();
        createValues(db);
        const QString bad = QStringLiteral("SELECT NOSUCHCOLUMN FROM VALS WHERE ID = ?");
        QString qtNumber;
        try {
            db.exec(bad, {1});
        } catch (const AppError& e) {
            qtNumber = e.number();
        }
        QVERIFY(!qtNumber.isEmpty());
        try {
            RowReader r(db, bad, {1});
            while (r.next()) {
            }
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), qtNumber);
            QVERIFY2(e.description().contains(QLatin1String("NOSUCHCOLUMN"), Qt::CaseInsensitive), qPrintable(e.text()));
        }
        // The connection is fine afterwards.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM VALS")).toInt(), 14);

        {
            Transaction tx(db);
            db.execute(QStringLiteral("DELETE FROM VALS WHERE ID = 1"));
            QVERIFY_THROWS_EXCEPTION(AppError, RowReader(db, bad, {1}).next());
            QVERIFY_THROWS_EXCEPTION(AppError, tx.commit());
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM VALS")).toInt(), 14);
    }

    // The reader is the connection's own session: it sees what the open
    // transaction wrote, and what it read goes when the transaction does.
    void readsInsideTheOpenTransaction()
    {
        test::TestEnv env;
        auto& db = env.db();
        createValues(db);
        {
            Transaction tx(db);
            db.execute(QStringLiteral("INSERT INTO VALS (ID, KIND, AMT) VALUES (?, ?, ?)"), {99, QStringLiteral("new"), Money::fromUnits(5).toVariant()});
            RowReader r(db, QStringLiteral("SELECT ID, AMT FROM VALS WHERE ID > ?"), {50});
            QVERIFY(r.isDirect());
            QVERIFY(r.next());
            QCOMPARE(r.int32(0), 99);
            QCOMPARE(r.money(1), Money::fromUnits(5));
            QVERIFY(!r.next());
            // The transaction carries on after the reader.
            db.execute(QStringLiteral("UPDATE VALS SET AMT = 6 WHERE ID = 99"));
            QCOMPARE(db.transactionDepth(), 1);
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM VALS WHERE ID = 99")).toInt(), 0);
    }

    // A reader let go before its last row leaves the connection ready.
    void leftBeforeTheEnd()
    {
        test::TestEnv env;
        auto& db = env.db();
        createValues(db);
        for (int inTransaction = 0; inTransaction < 2; ++inTransaction) {
            std::optional<Transaction> tx;
            if (inTransaction) tx.emplace(db);
            {
                RowReader r(db, QStringLiteral("SELECT ID FROM VALS ORDER BY ID"));
                QVERIFY(r.next());
                QCOMPARE(r.int32(0), 1);
            }
            QCOMPARE(db.scalar(QStringLiteral("SELECT MAX(ID) FROM VALS")).toInt(), 14);
            if (tx) tx->commit();
        }
    }

    // A statement the connection keeps: each run reads its own rows from
    // the first (none, one, all), a run let go early leaves the statement
    // ready for the next, and the connection's own runs of the same text
    // find it as they left it. On SQLite the rows come straight from it.
    void keptStatementRunsAgain()
    {
        test::TestEnv env;
        auto& db = env.db();
        createValues(db);
        const QString sql = QStringLiteral("SELECT ID, TXT FROM VALS WHERE ID > ? ORDER BY ID");
        auto throughQt = [&](int above) {
            QList<int> ids;
            QSqlQuery q = db.exec(sql, {above});
            while (q.next()) ids << q.value(0).toInt();
            return ids;
        };
        bool direct = false;
        // The ids read, a text read unlike its value as -1.
        auto kept = [&](int above, int upTo = -1) {
            QList<int> ids;
            RowReader r(db, sql, {above}, RowReader::Kept);
            direct = r.isDirect();
            while ((upTo < 0 || ids.size() < upTo) && r.next()) ids << (r.text(1) == r.value(1).toString() ? r.int32(0) : -1);
            return ids;
        };
        for (int above : {0, 13, 99, 5, 0}) QCOMPARE(kept(above), throughQt(above));
        QCOMPARE(direct, db.engine() == Engine::SQLite);
        QCOMPARE(kept(0, 2), (QList<int>{1, 2}));
        // A run let go early holds no read of its own: what another till
        // adds afterwards is seen by the connection's next read.
        env.openSecond()->execute(QStringLiteral("INSERT INTO VALS (ID, TXT) VALUES (15, 'other till')"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT MAX(ID) FROM VALS")).toInt(), 15);
        db.execute(QStringLiteral("DELETE FROM VALS WHERE ID = 15"));
        QCOMPARE(kept(12), (QList<int>{13, 14}));
        QList<int> ids;
        QSqlQuery& q = db.execPrepared(sql, {11});
        while (q.next()) ids << q.value(0).toInt();
        q.finish();
        QCOMPARE(ids, (QList<int>{12, 13, 14}));
        QCOMPARE(kept(11), ids);
        {
            Transaction tx(db);
            db.execute(QStringLiteral("DELETE FROM VALS WHERE ID = 13"));
            QCOMPARE(kept(11), (QList<int>{12, 14}));
        }
        // A reader at the end of its rows has given the statement back: the
        // text runs again while the reader still stands, and the reader's
        // going doesn't end that run.
        {
            auto done = std::make_unique<RowReader>(db, sql, QVariantList{12}, RowReader::Kept);
            QList<int> first;
            while (done->next()) first << done->int32(0);
            QCOMPARE(first, (QList<int>{13, 14}));
            QSqlQuery& again = db.execPrepared(sql, {10});
            QList<int> rest;
            QVERIFY(again.next());
            rest << again.value(0).toInt();
            done.reset();
            while (again.next()) rest << again.value(0).toInt();
            again.finish();
            QCOMPARE(rest, (QList<int>{11, 12, 13, 14}));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, RowReader(db, QStringLiteral("SELECT NOSUCHCOLUMN FROM VALS WHERE ID = ?"), {1}, RowReader::Kept));
    }

    // While Qt's driver is still reading an unfinished result on the
    // connection, the reader goes through Qt (which puts that result aside)
    // and reads the same rows.
    void busyConnectionGoesThroughQt()
    {
        test::TestEnv env;
        auto& db = env.db();
        if (db.engine() != Engine::PostgreSQL) QSKIP("PostgreSQL only: an SQLite connection is never busy this way");
        createValues(db);
        QSqlQuery open(db.database());
        open.setForwardOnly(true);
        QVERIFY(open.exec(QStringLiteral("SELECT ID FROM VALS ORDER BY ID")));
        QVERIFY(open.next());
        RowReader r(db, QStringLiteral("SELECT ID, AMT, TS FROM VALS WHERE ID >= ? ORDER BY ID"), {9});
        QVERIFY(!r.isDirect());
        QList<int> ids;
        while (r.next()) ids << r.int32(0);
        QCOMPARE(ids, (QList<int>{9, 10, 11, 12, 13, 14}));
        open.finish();
        // Then the connection is free again and the reader reads directly.
        RowReader again(db, QStringLiteral("SELECT COUNT(*) FROM VALS"));
        QVERIFY(again.isDirect());
        QVERIFY(again.next());
        QCOMPARE(again.int64(0), 14);
    }
};

}  // namespace tst_rowreader

QM_TEST_GUILESS_MAIN(tst_rowreader::TstRowReader)
#include "tst_rowreader.moc"
