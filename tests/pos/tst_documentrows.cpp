// The document writer: rows written in the order given, each with the columns
// it names (a column left out takes the table's default, one written empty is
// NULL), many rows to a statement; and the marks set on written rows later.
#include "core/dbconnection.h"
#include "transactions/documentrows.h"
#include "transactions/transactionsschema.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"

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
};

}  // namespace tst_documentrows

QM_TEST_MAIN(tst_documentrows::TstDocumentRows)
#include "tst_documentrows.moc"
