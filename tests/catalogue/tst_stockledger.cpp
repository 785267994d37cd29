// The stock-line writer: a document's movements summed per line and written
// in key order by relative updates, what a missing line does under each
// choice (refused with nothing written, made from the caller's values, or
// left alone), the price setter, and the upgrade step that makes the line's
// key unique only once an existing database holds no line twice.
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "fixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_stockledger {

using namespace qm;
using namespace qm::catalogue;

StockMovement move(int code, int pack, int warehouse, const QString& units, MissingLine missing = MissingLine::Refuse)
{
    StockMovement m;
    m.line = {code, Quantity(pack), warehouse};
    m.units = *Quantity::parse(units);
    m.kind = MovementKind::Adjustment;
    m.documentNo = 77;
    m.ifMissing = missing;
    return m;
}

QString quantity(DbConnection& db, int code, int pack, int warehouse)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?"),
                                 {code, pack, warehouse});
    return v.isValid() ? Quantity::fromVariant(v).toString() : QStringLiteral("none");
}

struct Env {
    test::TestEnv env{fixture::modules()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        fixture::seed(db());
        for (int code : {10, 20, 30}) fixture::product(db(), code, QStringLiteral("P%1").arg(code));
        fixture::line(db(), 10, 1, "50");
        fixture::line(db(), 10, 6, "5");
        fixture::line(db(), 20, 1, "8", 1);
        fixture::line(db(), 20, 1, "3", 2);
    }
};

class TstStockLedger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Lines given out of order and one line twice: one result per line, in
    // key order, each with its quantity before and after the whole document.
    void movementsSummedPerLineInKeyOrder()
    {
        Env e;
        const QList<StockMovement> ms{move(20, 1, 2, "1"), move(10, 6, 1, "-2"), move(10, 1, 1, "-4.5"), move(10, 6, 1, "-1"),
                                      move(20, 1, 1, "0")};
        Transaction tx(e.db());
        const QList<PostedLine> posted = postStock(e.db(), ms);
        tx.commit();
        QCOMPARE(posted.size(), 4);
        QList<StockLineKey> keys;
        for (const PostedLine& p : posted) keys << p.line;
        QList<StockLineKey> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(keys, sorted);
        QCOMPARE(posted[0].line, (StockLineKey{10, Quantity(1), 1}));
        QCOMPARE(posted[0].before.toString(), QStringLiteral("50.0000"));
        QCOMPARE(posted[0].after.toString(), QStringLiteral("45.5000"));
        QCOMPARE(posted[1].before.toString(), QStringLiteral("5.0000"));
        QCOMPARE(posted[1].after.toString(), QStringLiteral("2.0000"));
        QCOMPARE(posted[2].after.toString(), QStringLiteral("8.0000"));  // nothing moved: read as it stands
        QCOMPARE(quantity(e.db(), 10, 6, 1), QStringLiteral("2.0000"));
        QCOMPARE(quantity(e.db(), 20, 1, 2), QStringLiteral("4.0000"));
    }

    // A line whose quantity is empty takes the movement from nothing (a
    // relative update of an empty quantity would lose the units).
    void emptyQuantityCountsAsNothing()
    {
        Env e;
        e.db().execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = NULL WHERE PRODUCTCODE = 10 AND PACKSIZE = 6"));
        const QList<StockMovement> ms{move(10, 6, 1, "3")};
        postStock(e.db(), ms);
        QCOMPARE(quantity(e.db(), 10, 6, 1), QStringLiteral("3.0000"));
    }

    // What a movement onto a missing line does, beside a line that exists.
    void missingLine_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("newLine");  // the missing line's quantity after the commit
        QTest::addColumn<QString>("otherLine");
        QTest::newRow("refused: nothing written, the other line's units included") << int(MissingLine::Refuse) << true
                                                                                     << "none" << "50.0000";
        QTest::newRow("made from the caller's values") << int(MissingLine::Create) << false << "12.0000" << "48.0000";
        QTest::newRow("nothing moves, the rest is written") << int(MissingLine::MoveNone) << false << "none" << "48.0000";
    }
    void missingLine()
    {
        QFETCH(int, missing);
        QFETCH(bool, refused);
        QFETCH(QString, newLine);
        QFETCH(QString, otherLine);
        Env e;
        StockMovement absent = move(30, 12, 1, "12", MissingLine(missing));
        absent.created.costPrice = Money(7);
        absent.created.sellingPrice = *Money::parse(QStringLiteral("9.99"));
        absent.batchNo = QStringLiteral("B1");
        absent.expiry = QDate(2028, 3, 31);
        absent.kind = MovementKind::Receipt;
        // The absent line sorts after the other: the other is written first.
        const QList<StockMovement> ms{absent, move(10, 1, 1, "-2")};
        bool threw = false;
        try {
            Transaction tx(e.db());
            const QList<PostedLine> posted = postStock(e.db(), ms);
            tx.commit();
            QCOMPARE(posted.size(), 2);
            QCOMPARE(posted[1].exists, MissingLine(missing) != MissingLine::MoveNone);
            QCOMPARE(posted[1].created, MissingLine(missing) == MissingLine::Create);
        } catch (const StockRefusal& r) {
            threw = true;
            QCOMPARE(r.line, (StockLineKey{30, Quantity(12), 1}));
            QCOMPARE(r.kind, MovementKind::Receipt);
            QCOMPARE(r.documentNo, qint64(77));
            QCOMPARE(r.number(), QStringLiteral("3021"));
        }
        QCOMPARE(threw, refused);
        QCOMPARE(e.db().transactionDepth(), 0);
        QCOMPARE(quantity(e.db(), 30, 12, 1), newLine);
        QCOMPARE(quantity(e.db(), 10, 1, 1), otherLine);
        if (MissingLine(missing) == MissingLine::Create) {
            const auto r = e.db().firstRow(QStringLiteral("SELECT COSTPRICE, SELLINGPRICE, BATCHNO, BATCHEXPIRY FROM STOCKMAST "
                                                          "WHERE PRODUCTCODE = 30"));
            QVERIFY(r);
            QCOMPARE(Money::fromVariant(r->value(0)), Money(7));
            QCOMPARE(Money::fromVariant(r->value(1)).toString(), QStringLiteral("9.9900"));
            QCOMPARE(r->value(2).toString(), QStringLiteral("B1"));
            QCOMPARE(r->value(3).toDate(), QDate(2028, 3, 31));
        }
    }

    // A refusal caught by the caller still commits nothing: the transaction
    // it ran in is spoilt.
    void caughtRefusalCommitsNothing()
    {
        Env e;
        const QList<StockMovement> ms{move(10, 1, 1, "-2"), move(99, 1, 1, "1")};
        {
            Transaction tx(e.db());
            QVERIFY_THROWS_EXCEPTION(StockRefusal, postStock(e.db(), ms));
            QVERIFY_THROWS_EXCEPTION(AppError, tx.commit());
        }
        QCOMPARE(quantity(e.db(), 10, 1, 1), QStringLiteral("50.0000"));
    }

    // Movements that refuse a shortage: the document is refused, naming every
    // line it would take below nothing (after all of its movements on the
    // line), and nothing is written; other movements may go below nothing.
    void shortageRefused_data()
    {
        QTest::addColumn<QStringList>("moves");  // "code pack units refuse"
        QTest::addColumn<QString>("shortLines");  // "code/pack held taken" each, in key order; empty: posted
        QTest::newRow("taking every unit is enough") << QStringList{"10 1 -50 1"} << "";
        QTest::newRow("one unit more is refused") << QStringList{"10 1 -51 1"} << "10/1 50 51";
        QTest::newRow("both short lines named, in key order")
            << QStringList{"10 6 -6 1", "10 1 -60 1", "20 1 -1 1"} << "10/1 50 60 10/6 5 6";
        QTest::newRow("a line's movements summed before the test")
            << QStringList{"10 6 -4 1", "10 6 -4 1", "10 6 2 0"} << "10/6 5 6";
        QTest::newRow("a movement that does not refuse may go below nothing") << QStringList{"10 6 -9 0"} << "";
        QTest::newRow("a rising line is never short") << QStringList{"10 6 3 1"} << "";
    }
    void shortageRefused()
    {
        QFETCH(QStringList, moves);
        QFETCH(QString, shortLines);
        Env e;
        QList<StockMovement> ms;
        for (const QString& m : moves) {
            const QStringList p = m.split(' ');
            StockMovement s = move(p[0].toInt(), p[1].toInt(), 1, p[2]);
            s.refuseShortage = p[3] == QLatin1String("1");
            ms << s;
        }
        QStringList found;
        try {
            Transaction tx(e.db());
            postStock(e.db(), ms);
            tx.commit();
        } catch (const StockShortage& s) {
            for (const ShortLine& l : s.lines)
                found << QStringLiteral("%1/%2 %3 %4")
                             .arg(l.line.productCode)
                             .arg(l.line.packSize.toString(0), l.onHand.toString(0), l.taken.toString(0));
        }
        QCOMPARE(found.join(' '), shortLines);
        if (!shortLines.isEmpty()) {
            QCOMPARE(quantity(e.db(), 10, 1, 1), QStringLiteral("50.0000"));
            QCOMPARE(quantity(e.db(), 10, 6, 1), QStringLiteral("5.0000"));
            QCOMPARE(quantity(e.db(), 20, 1, 1), QStringLiteral("8.0000"));
        }
    }

    // A batch brought by a movement is set on its line; the line's stamp too.
    void batchAndStampSetOnTheLine()
    {
        Env e;
        StockMovement m = move(10, 6, 1, "2");
        m.batchNo = QStringLiteral("LOT-9");
        m.expiry = QDate(2027, 1, 31);
        m.stamp = StockStamp{4, QDate(2026, 5, 1), {}};
        const QList<StockMovement> ms{m, move(10, 1, 1, "1")};
        postStock(e.db(), ms);
        const auto r = e.db().firstRow(QStringLiteral("SELECT BATCHNO, BATCHEXPIRY, USERID, TIMETRANS, QUANTITY FROM STOCKMAST "
                                                      "WHERE PRODUCTCODE = 10 AND PACKSIZE = 6"));
        QCOMPARE(r->value(0).toString(), QStringLiteral("LOT-9"));
        QCOMPARE(r->value(1).toDate(), QDate(2027, 1, 31));
        QCOMPARE(r->value(2).toInt(), 4);
        QCOMPARE(r->value(3).toDate(), QDate(2026, 5, 1));
        QCOMPARE(Quantity::fromVariant(r->value(4)), Quantity(7));
        // The other line keeps its empty batch.
        QVERIFY(e.db().scalar(QStringLiteral("SELECT BATCHNO FROM STOCKMAST WHERE PRODUCTCODE = 10 AND PACKSIZE = 1")).isNull());
    }

    // Prices and costs: the fields given, and only on the batch row asked for.
    void pricesSetOnlyWhereGiven()
    {
        Env e;
        StockLinePrices p;
        p.sellingPrice = Money(20);
        p.costPrice = Money(11);
        QCOMPARE(setStockLinePrices(e.db(), {10, Quantity(1), 1}, p), 1);
        const auto r = e.db().firstRow(QStringLiteral("SELECT SELLINGPRICE, COSTPRICE, PRICEB4TAX FROM STOCKMAST "
                                                      "WHERE PRODUCTCODE = 10 AND PACKSIZE = 1"));
        QCOMPARE(Money::fromVariant(r->value(0)), Money(20));
        QCOMPARE(Money::fromVariant(r->value(1)), Money(11));
        QCOMPARE(Money::fromVariant(r->value(2)).toString(), QStringLiteral("12.5000"));
        // A batch the line does not hold changes nothing.
        QCOMPARE(setStockLinePrices(e.db(), {10, Quantity(1), 1}, p, QStringLiteral("OTHER")), 0);
        QCOMPARE(setStockLinePrices(e.db(), {10, Quantity(1), 1}, p, QVariant(QMetaType(QMetaType::QString))), 1);
        QCOMPARE(setStockLinePrices(e.db(), {10, Quantity(1), 1}, StockLinePrices{}), 0);
    }

    // The line's key is unique once the upgrade has run: a second row of a
    // line is refused.
    void secondRowOfALineRefused()
    {
        Env e;
        QVERIFY_THROWS_EXCEPTION(AppError, fixture::line(e.db(), 10, 1, "1"));
    }

    // An existing database that holds a line twice: the upgrade reports the
    // lines, by key, and goes on; the rows stay as they were.
    void duplicatesInAnExistingDatabaseReported()
    {
        SchemaModule before = catalogue::schemaModule();
        QVERIFY(before.steps.size() >= 4);
        before.steps = before.steps.mid(0, 3);
        test::TestEnv env({reference::schemaModule(), pos::transactionsSchemaModule(), before});
        fixture::product(env.db(), 10, QStringLiteral("P10"));
        fixture::product(env.db(), 20, QStringLiteral("P20"));
        fixture::line(env.db(), 10, 1, "5");
        fixture::line(env.db(), 10, 1, "6");
        fixture::line(env.db(), 20, 6, "1", 2);
        fixture::line(env.db(), 20, 6, "2", 2);
        fixture::line(env.db(), 20, 6, "3", 2);
        fixture::line(env.db(), 20, 1, "3");

        SchemaRegistry later;
        later.add(catalogue::schemaModule());
        later.upgrade(env.db());
        QCOMPARE(SchemaRegistry::installedVersion(env.db(), QStringLiteral("catalogue")), catalogue::schemaModule().steps.last().version);
        QCOMPARE(env.messages().boxes.size(), 1);
        const QString text = env.messages().texts().first();
        QVERIFY2(text.contains(QStringLiteral("product 10, pack size 1.0000, warehouse 1: 2 rows")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("product 20, pack size 6.0000, warehouse 2: 3 rows")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("product 20, pack size 1.0000")));
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM STOCKMAST")).toInt(), 6);
        const QList<DuplicateStockLine> d = duplicateStockLines(env.db());
        QCOMPARE(d.size(), 2);
        QCOMPARE(d[1].rows, 3);
    }
};

}  // namespace tst_stockledger

QM_TEST_MAIN(tst_stockledger::TstStockLedger)
#include "tst_stockledger.moc"
