// The debtor balance writer: a relative change of the current balance, an
// empty balance counted as 0, and a missing row refused or made as asked (a
// made row owing nothing at the last ageing day, its cut-off), also by the
// holding of rows ahead of a document's other rows.
#include "core/dbconnection.h"
#include "debtors/balances.h"
#include "debtors/debtorsschema.h"
#include "reference/referenceschema.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

namespace tst_balances {

using namespace qm;
using namespace qm::debtors;

QString balance(DbConnection& db, int account)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {account});
    return v.isValid() ? Money::fromVariant(v).toString() : QStringLiteral("none");
}

class TstBalances : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changes()
    {
        test::TestEnv env({reference::schemaModule(), debtors::schemaModule()});
        DbConnection& db = env.db();
        const QDate ageingDay(2026, 5, 31);
        db.execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {ageingDay});
        db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (5, 0, 10.25), (6, 0, NULL)"));
        QVERIFY(changeBalance(db, 5, *Money::parse(QStringLiteral("-0.25"))));
        QCOMPARE(balance(db, 5), QStringLiteral("10.0000"));
        QVERIFY(changeBalance(db, 6, Money(3)));
        QCOMPARE(balance(db, 6), QStringLiteral("3.0000"));
        QVERIFY(!changeBalance(db, 7, Money(3)));
        QCOMPARE(balance(db, 7), QStringLiteral("none"));
        QVERIFY(changeBalance(db, 7, Money(-4), MissingBalance::Create));
        QCOMPARE(balance(db, 7), QStringLiteral("-4.0000"));
        QVERIFY(changeBalance(db, 7, Money(1), MissingBalance::Create));
        QCOMPARE(balance(db, 7), QStringLiteral("-3.0000"));
        QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT OPENING_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 7"))), Money());
        QCOMPARE(db.scalar(QStringLiteral("SELECT CUTOFF_DATE FROM DEBTOR_BALS WHERE ACCOUNTID = 7")).toDate(), ageingDay);
    }

    // Held rows: those missing are made first when asked (an account twice
    // makes one row), the others are left as they are.
    void heldRows()
    {
        test::TestEnv env({reference::schemaModule(), debtors::schemaModule()});
        DbConnection& db = env.db();
        const QDate ageingDay(2026, 5, 31);
        db.execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {ageingDay});
        db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (5, 2, 10.25)"));
        {
            Transaction tx(db);
            holdBalances(db, {9, 5});
            tx.commit();
        }
        QCOMPARE(balance(db, 9), QStringLiteral("none"));
        {
            Transaction tx(db);
            holdBalances(db, {9, 5, 9, 8}, MissingBalance::Create);
            tx.commit();
        }
        QStringList rows;
        QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE FROM DEBTOR_BALS ORDER BY ACCOUNTID"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(2),
                                                      Money::fromVariant(q.value(2)).toString(2), q.value(3).toDate().toString(Qt::ISODate));
        QCOMPARE(rows, (QStringList{"1|0.00|0.00|", "5|2.00|10.25|", "8|0.00|0.00|2026-05-31", "9|0.00|0.00|2026-05-31"}));
    }
};

}  // namespace tst_balances

QM_TEST_MAIN(tst_balances::TstBalances)
#include "tst_balances.moc"
