// Merges racing other tills. A second connection holds a row lock while the
// merge processes start, so their statements interleave the way two tills'
// did when the fault showed; then free rounds with no lock. After each, the
// money (balances) and stock units are what they were, plus what a payment or
// sale committed, and a supplier or product merged away is gone once.
#include "jobs.h"
#include "supplierfixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_mergeraces {

using namespace qm;

// A till of its own: a worker process on a session of its own, which merges
// what it is sent.
std::unique_ptr<test::JobHelper> mergeTill(test::SupplierEnv& e)
{
    return test::startWorkerJobs(*e.env, QStringLiteral(QM_MERGE_WORKER));
}

// The till's answer to its last merge (-1: none), what it printed as a warning.
int answer(test::JobHelper& till)
{
    const test::JobHelper::Done done = till.finish();
    if (!done.output.isEmpty()) qWarning("worker: %s", qPrintable(done.output));
    return done.code;
}

// A till started for one merge, sent it at once.
std::unique_ptr<test::JobHelper> startMerge(test::SupplierEnv& e, const QStringList& job)
{
    auto till = mergeTill(e);
    till->send(job);
    return till;
}

QString balances(test::SupplierEnv& e)
{
    return e.money(QStringLiteral("SELECT SUM(OPENING_BALANCE) FROM CREDITOR_BALS")).toString() + QLatin1Char('/')
           + e.money(QStringLiteral("SELECT SUM(CURRENT_BALANCE) FROM CREDITOR_BALS")).toString();
}

Quantity units(test::SupplierEnv& e)
{
    return Quantity::fromVariant(e.db().scalar(QStringLiteral("SELECT SUM(QUANTITY * PACKSIZE) FROM STOCKMAST")));
}

// Suppliers base, base + 1 and base + 2 with balances.
void suppliers(test::SupplierEnv& e, int base)
{
    e.supplier(base, QStringLiteral("Source %1").arg(base));
    e.supplier(base + 1, QStringLiteral("First %1").arg(base));
    e.supplier(base + 2, QStringLiteral("Second %1").arg(base));
    e.balance(base, "100.25", "40.10");
    e.balance(base + 1, "50.50", "-10.05");
    e.balance(base + 2, "7", "3.33");
}

// Products base (two warehouses), base + 1 and base + 2, each pack 1.
void products(test::SupplierEnv& e, int base)
{
    e.product(base, QStringLiteral("Source %1").arg(base), 0);
    e.product(base + 1, QStringLiteral("First %1").arg(base), 0);
    e.product(base + 2, QStringLiteral("Second %1").arg(base), 0);
    e.line(base, "1", 1, "100");
    e.line(base, "1", 2, "7.5");
    e.line(base + 1, "1", 1, "30");
    e.line(base + 2, "1", 1, "4");
}

class TstMergeRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two tills merge one supplier into two others at the same moment: its
    // balance lands once, the second merge finds it gone.
    void twoMergesOfOneSupplier()
    {
        test::SupplierEnv e;
        suppliers(e, 1);
        const QString before = balances(e);
        test::LockHolder h(*e.env);
        h.db->exec(h.db->dialect().selectForUpdate(QStringLiteral("SUPPLIERCODE"), QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERCODE = 1")));
        auto a = startMerge(e, {QStringLiteral("supplier"), QStringLiteral("1"), QStringLiteral("2")});
        auto b = startMerge(e, {QStringLiteral("supplier"), QStringLiteral("1"), QStringLiteral("3")});
        QVERIFY(test::waitForLockWaiters(e.db(), 2));
        h.release();
        const QList<int> codes{answer(*a), answer(*b)};
        QCOMPARE(codes.count(0), 1);
        QVERIFY(!codes.contains(-1));
        QCOMPARE(balances(e), before);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), 2);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM CREDITOR_BALS WHERE SUPPLIERCODE = 1")), 0);
    }

    // A payment to the source commits while the merge runs: the merge moves
    // the balance with the payment in it.
    void paymentDuringSupplierMerge()
    {
        test::SupplierEnv e;
        suppliers(e, 1);
        test::LockHolder h(*e.env);
        h.db->execute(QStringLiteral("UPDATE CREDITOR_BALS SET CURRENT_BALANCE = CURRENT_BALANCE + 25 WHERE SUPPLIERCODE = 1"));
        auto a = startMerge(e, {QStringLiteral("supplier"), QStringLiteral("1"), QStringLiteral("2")});
        QVERIFY(test::waitForLockWaiters(e.db(), 1));
        h.release();
        QCOMPARE(answer(*a), 0);
        QCOMPARE(balances(e), QStringLiteral("157.7500/58.3800"));
        QCOMPARE(e.money(QStringLiteral("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 2")), *Money::parse("55.05"));
    }

    void twoMergesOfOneProduct()
    {
        test::SupplierEnv e;
        products(e, 20);
        const Quantity before = units(e);
        test::LockHolder h(*e.env);
        h.db->exec(h.db->dialect().selectForUpdate(QStringLiteral("PRODUCTCODE"), QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE = 20")));
        auto a = startMerge(e, {QStringLiteral("product"), QStringLiteral("20"), QStringLiteral("1"), QStringLiteral("21"), QStringLiteral("1")});
        auto b = startMerge(e, {QStringLiteral("product"), QStringLiteral("20"), QStringLiteral("1"), QStringLiteral("22"), QStringLiteral("1")});
        QVERIFY(test::waitForLockWaiters(e.db(), 2));
        h.release();
        const QList<int> codes{answer(*a), answer(*b)};
        QCOMPARE(codes.count(0), 1);
        QVERIFY(!codes.contains(-1));
        QCOMPARE(units(e), before);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE PRODUCTCODE = 20")), 0);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE = 20")), 0);
    }

    // A sale from the source line commits while the merge runs: the units it
    // took stay taken.
    void saleDuringProductMerge()
    {
        test::SupplierEnv e;
        products(e, 20);
        const Quantity before = units(e);
        test::LockHolder h(*e.env);
        h.db->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY - 3 WHERE PRODUCTCODE = 20 AND WAREHOUSEID = 1"));
        auto a = startMerge(e, {QStringLiteral("product"), QStringLiteral("20"), QStringLiteral("1"), QStringLiteral("21"), QStringLiteral("1")});
        QVERIFY(test::waitForLockWaiters(e.db(), 1));
        h.release();
        QCOMPARE(answer(*a), 0);
        QCOMPARE(units(e), before - Quantity(3));
        QCOMPARE(e.money(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 21 AND WAREHOUSEID = 1")), Money(127));
    }

    // Free rounds: two tills merge the same source into different
    // destinations with nothing holding them back. Four tills (two merging
    // suppliers, two products) serve every round, each on its one session,
    // and get a round's merges at one moment.
    void freeRounds()
    {
        test::SupplierEnv e;
        const int rounds = 8;
        for (int r = 0; r < rounds; ++r) {
            suppliers(e, 100 + 3 * r);
            products(e, 100 + 3 * r);
        }
        const QString money = balances(e);
        const Quantity stock = units(e);
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        for (int i = 0; i < 4; ++i) tills.push_back(mergeTill(e));
        for (int r = 0; r < rounds; ++r) {
            const QString s = QString::number(100 + 3 * r);
            const QString d1 = QString::number(101 + 3 * r), d2 = QString::number(102 + 3 * r);
            const QList<QStringList> jobs{{QStringLiteral("supplier"), s, d1},
                                          {QStringLiteral("supplier"), s, d2},
                                          {QStringLiteral("product"), s, QStringLiteral("1"), d1, QStringLiteral("1")},
                                          {QStringLiteral("product"), s, QStringLiteral("1"), d2, QStringLiteral("1")}};
            test::sendRound(tills, jobs, r);
            QList<int> codes;
            for (auto& till : tills) codes << answer(*till);
            QVERIFY(!codes.contains(-1));
            QCOMPARE(codes.mid(0, 2).count(0), 1);
            QCOMPARE(codes.mid(2, 2).count(0), 1);
        }
        QCOMPARE(balances(e), money);
        QCOMPARE(units(e), stock);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), 2 * rounds);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS")), 2 * rounds);
    }
};

}  // namespace tst_mergeraces

QM_TEST_GUILESS_MAIN(tst_mergeraces::TstMergeRaces)
#include "tst_mergeraces.moc"
