// The document writer: rows written in the order given, each with the columns
// it names (a column left out takes the table's default, one written empty is
// NULL), many rows to a statement; and the marks set on written rows later.
#include "core/dbconnection.h"
#include "transactions/documentrows.h"
#include "reference/referenceschema.h"
#include "transactions/transactionsschema.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_documentrows {

using namespace qm;
using namespace qm::pos;

DocumentRow saleLine(qint64 transNo, int lineNo, int product)
{
    DocumentRow r;
    r.branchNo = QStringLiteral("01");
    r.transNo = transNo;
    r.transLineNo = lineNo;
    r.productCode = product;
    r.packSize = Quantity(6);
    r.quantity = *Quantity::parse(QStringLiteral("1.5"));
    r.sellingPrice = *Money::parse(QStringLiteral("12.34"));
    r.forexExchangeRate = *Rate::parse(QStringLiteral("1.2345678901"));
    r.timeTrans = QDate(2026, 6, 15);
    r.tTime = QTime(10, 30, 5);
    r.accountId = 5;
    return r;
}

// Branch 3's rows as they stand (the central branch's correctors must leave
// them so): each row's account, supplier, type, amounts, marks, day and
// operator.
QStringList branchRows(DbConnection& db)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT TRANSLINENO, ACCOUNTID, SUPPLIERCODE, TRANTYPE, TENDER_TYPE, LINETOTAL, ACC_PAYMENT, "
                                         "RETURNID, CONFIRMEDBY, DISCONFIRMEDBY, TIMETRANS, USERID FROM TRANSACTIONS "
                                         "WHERE BRANCHNO = '3' ORDER BY TRANSNO, TRANSLINENO"));
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 12; ++c) cells << q.value(c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

class TstDocumentRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsWrittenAsGiven()
    {
        test::TestEnv env({pos::transactionsSchemaModule()});
        QList<DocumentRow> rows;
        for (int i = 1; i <= 60; ++i) rows << saleLine(100, i, 1000 + i);
        // A row naming other columns in the middle: its own statement, order kept.
        DocumentRow money;
        money.transNo = 100;
        money.transLineNo = 61;
        money.accPayment = Money(50);
        money.batchNo = Col<QString>::null();
        money.taxCode = Col<int>::orNull(std::nullopt);
        rows.insert(30, money);
        writeDocumentRows(env.db(), rows);
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 100")).toInt(), 61);
        const auto r = env.db().firstRow(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, FOREXEXCHANGERATE, "
                                                        "TIMETRANS, TTIME, ACCOUNTID, RETURNID, BRANCHNO FROM TRANSACTIONS "
                                                        "WHERE TRANSLINENO = 60"));
        QVERIFY(r);
        QCOMPARE(r->value(0).toInt(), 1060);
        QCOMPARE(Quantity::fromVariant(r->value(1)), Quantity(6));
        QCOMPARE(Quantity::fromVariant(r->value(2)).toString(), QStringLiteral("1.5000"));
        QCOMPARE(Money::fromVariant(r->value(3)).toString(), QStringLiteral("12.3400"));
        QCOMPARE(Rate::fromVariant(r->value(4)).toString(), QStringLiteral("1.2345678901"));
        QCOMPARE(r->value(5).toDate(), QDate(2026, 6, 15));
        QCOMPARE(r->value(6).toTime(), QTime(10, 30, 5));
        QCOMPARE(r->value(7).toInt(), 5);
        QCOMPARE(r->value(8).toInt(), 0);  // not written: the default
        QCOMPARE(r->value(9).toString(), QStringLiteral("01"));
        const auto m = env.db().firstRow(QStringLiteral("SELECT ACCOUNTID, QUANTITY, BATCHNO, TAXCODE, ACC_PAYMENT FROM TRANSACTIONS "
                                                        "WHERE TRANSLINENO = 61"));
        QCOMPARE(m->value(0).toInt(), 0);  // the defaults
        QCOMPARE(Quantity::fromVariant(m->value(1)), Quantity(0));
        QVERIFY(m->value(2).isNull());
        QVERIFY(m->value(3).isNull());
        QCOMPARE(Money::fromVariant(m->value(4)), Money(50));
    }

    void aRowWritingNothingIsRefused()
    {
        test::TestEnv env({pos::transactionsSchemaModule()});
        QVERIFY_THROWS_EXCEPTION(AppError, writeDocumentRow(env.db(), DocumentRow{}));
    }

    // A sale line comes back once, whoever asks second.
    void lineReturnedOnce()
    {
        test::TestEnv env({pos::transactionsSchemaModule()});
        test::editSession([](Session& s) { s.branch.branchNo = QStringLiteral("01"); });
        const QList<DocumentRow> rows{saleLine(7, 1, 20), saleLine(7, 2, 21)};
        writeDocumentRows(env.db(), rows);
        QVERIFY(markLineReturned(env.db(), {7, 2, 21}, 9));
        QVERIFY(!markLineReturned(env.db(), {7, 2, 21}, 10));
        QVERIFY(!markLineReturned(env.db(), {7, 2, 20}, 10));  // another product on that line number
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT RETURNID FROM TRANSACTIONS WHERE TRANSLINENO = 2")).toInt(), 9);
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT RETURNID FROM TRANSACTIONS WHERE TRANSLINENO = 1")).toInt(), 0);
    }

    // A document put on an account: lines of this month keep their day, older
    // ones take today; a move between accounts takes only the source's rows.
    void documentOnAccountAndMoved()
    {
        test::TestEnv env({pos::transactionsSchemaModule()});
        test::editSession([](Session& s) { s.branch.branchNo = QStringLiteral("01"); });
        DocumentRow older = saleLine(8, 1, 20);
        older.timeTrans = QDate(2026, 5, 31);
        DocumentRow thisMonth = saleLine(8, 2, 21);
        thisMonth.timeTrans = QDate(2026, 6, 1);
        const QList<DocumentRow> rows{older, thisMonth, saleLine(9, 1, 22)};
        writeDocumentRows(env.db(), rows);
        QCOMPARE(putDocumentOnAccount(env.db(), 8, 12, 44, 3, QDate(2026, 6, 20)), 2);
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT TIMETRANS FROM TRANSACTIONS WHERE TRANSNO = 8 AND TRANSLINENO = 1")).toDate(),
                 QDate(2026, 6, 20));
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT TIMETRANS FROM TRANSACTIONS WHERE TRANSNO = 8 AND TRANSLINENO = 2")).toDate(),
                 QDate(2026, 6, 1));
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 8 AND TRANTYPE = 12 AND "
                                                "TENDER_TYPE = 12 AND ACCOUNTID = 44 AND USERID = 3")).toInt(), 2);
        QCOMPARE(moveDocumentToAccount(env.db(), 8, 5, 1), 0);  // no longer on account 5
        QCOMPARE(moveDocumentToAccount(env.db(), 8, 44, 1), 2);
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = 9")).toInt(), 5);
    }

    // At the central branch (1), branch 3's document 50 (brought by its
    // file under its own number: both ends number from 1) stands beside the
    // central's own document 50, on the same account and supplier, its
    // stock exit marks 0 as if it waited: a line of the central's line
    // number, product and type, and a line of another type. Every finder and marker of the
    // central's documents finds and changes its own rows alone; the branch's
    // rows stay as they arrived.
    void aBranchsDocumentOfTheSameNumberIsLeftAlone_data()
    {
        QTest::addColumn<QString>("finder");
        QTest::addColumn<QString>("result");
        QTest::newRow("a correction holds the rows on the account") << "lockDocumentRowsOnAccount" << "1 row, 30.0000";
        QTest::newRow("a return marks the sold line") << "markLineReturned" << "true, returned 9";
        QTest::newRow("a conversion puts the sale on an account") << "putDocumentOnAccount" << "1 row on 44";
        QTest::newRow("a move to another account") << "moveDocumentToAccount" << "1 row on 6";
        QTest::newRow("a move to another supplier") << "moveDocumentToSupplier" << "1 row, on 8";
        QTest::newRow("a supplier payment deleted") << "deleteSupplierDocumentRows" << "1 row, 0 left";
        QTest::newRow("a payment holds no other type") << "documentHasOtherType" << "false";
        QTest::newRow("a stock exit confirmed") << "markStockExitDecided" << "1 row, confirmed by 2";
        QTest::newRow("a stock exit rejected") << "markStockExitRejected" << "1 row, 1 supplier row of 30.0000, now 0.0000";
    }
    void aBranchsDocumentOfTheSameNumberIsLeftAlone()
    {
        QFETCH(QString, finder);
        QFETCH(QString, result);
        test::TestEnv env({reference::schemaModule(), pos::transactionsSchemaModule()});
        test::editSession([](Session& s) { s.branch.branchNo = QStringLiteral("1"); });
        DbConnection& db = env.db();
        const auto line = [](const char* branch, int lineNo, int product, const char* total, int type) {
            DocumentRow r = saleLine(50, lineNo, product);
            r.branchNo = QString::fromLatin1(branch);
            r.tranType = type;
            r.tenderType = type;
            r.supplierCode = 7;
            r.lineTotal = *Money::parse(QString::fromLatin1(total));
            r.confirmedBy = 0;
            r.disconfirmedBy = 0;
            r.userId = 4;
            return r;
        };
        // The branch's first: a look-up by the number alone meets it first.
        // Its first line is of the central's line number, product and type.
        const QList<DocumentRow> rows{line("3", 1, 20, "45.50", 10), line("3", 2, 21, "5", 11), line("1", 1, 20, "30", 10)};
        writeDocumentRows(db, rows);
        const QStringList branch = branchRows(db);
        const auto own = [&](const char* column) {
            return db.scalar(QStringLiteral("SELECT %1 FROM TRANSACTIONS WHERE BRANCHNO = '1'").arg(QLatin1String(column))).toString();
        };
        QString got;
        if (finder == QLatin1String("lockDocumentRowsOnAccount")) {
            Transaction tx(db);
            const QList<AccountRow> held = lockDocumentRowsOnAccount(db, 50, 5);
            got = QStringLiteral("%1 row, %2").arg(held.size()).arg(held.value(0).lineTotal.toString());
        } else if (finder == QLatin1String("markLineReturned")) {
            const bool marked = markLineReturned(db, {50, 1, 20}, 9);
            got = QStringLiteral("%1, returned %2").arg(marked ? QStringLiteral("true") : QStringLiteral("false"), own("RETURNID"));
        } else if (finder == QLatin1String("putDocumentOnAccount")) {
            got = QStringLiteral("%1 row on %2").arg(putDocumentOnAccount(db, 50, 12, 44, 3, QDate(2026, 6, 20))).arg(own("ACCOUNTID"));
        } else if (finder == QLatin1String("moveDocumentToAccount")) {
            got = QStringLiteral("%1 row on %2").arg(moveDocumentToAccount(db, 50, 5, 6)).arg(own("ACCOUNTID"));
        } else if (finder == QLatin1String("moveDocumentToSupplier")) {
            got = QStringLiteral("%1 row, on %2").arg(moveDocumentToSupplier(db, 50, 7, 8).size()).arg(own("SUPPLIERCODE"));
        } else if (finder == QLatin1String("deleteSupplierDocumentRows")) {
            // The central's payment: its type, 10 here.
            got = QStringLiteral("%1 row, %2 left")
                      .arg(deleteSupplierDocumentRows(db, 50, 7, 10).size())
                      .arg(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE BRANCHNO = '1'")).toInt());
        } else if (finder == QLatin1String("documentHasOtherType")) {
            got = documentHasOtherType(db, 50, 10) ? QStringLiteral("true") : QStringLiteral("false");
        } else if (finder == QLatin1String("markStockExitDecided")) {
            got = QStringLiteral("%1 row, confirmed by %2").arg(markStockExitDecided(db, 50, 2, true)).arg(own("CONFIRMEDBY"));
        } else if (finder == QLatin1String("markStockExitRejected")) {
            const RejectedExit r = markStockExitRejected(db, 50, 2);
            got = QStringLiteral("%1 row, %2 supplier row of %3, now %4")
                      .arg(r.marked)
                      .arg(r.supplierRows.size())
                      .arg(r.supplierRows.value(0).lineTotal.toString(),
                           Money::fromVariant(db.scalar(QStringLiteral("SELECT LINETOTAL FROM TRANSACTIONS WHERE BRANCHNO = '1'"))).toString());
        }
        QCOMPARE(got, result);
        QCOMPARE(branchRows(db), branch);
    }
};

}  // namespace tst_documentrows

QM_TEST_MAIN(tst_documentrows::TstDocumentRows)
#include "tst_documentrows.moc"
