// The debtor balance writer: a relative change of the current balance, an
// empty balance counted as 0, and a missing row refused or made as asked.
#include "core/dbconnection.h"
#include "debtors/balances.h"
#include "debtors/debtorsschema.h"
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
        test::TestEnv env({debtors::schemaModule()});
        DbConnection& db = env.db();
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
    }
};

}  // namespace tst_balances

QM_TEST_MAIN(tst_balances::TstBalances)
#include "tst_balances.moc"
