// Product numbers and new products at several workstations at once, with a
// forced interleaving: a second connection holds what an import of the
// central branch's catalogue holds (the counter's row, a product it is
// adding) while tills press Add or save a new product behind it.
#include "core/counters.h"
#include "core/dbconnection.h"
#include "fixture.h"
#include "jobs.h"
#include "testmain.h"

#include <QtTest>
#include <algorithm>

namespace tst_productraces {

using namespace qm;

struct Env {
    test::TestEnv env{fixture::modules()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        fixture::seed(db());
        for (int code = 11; code <= 15; ++code) fixture::product(db(), code, QStringLiteral("Received %1").arg(code));
        db().execute("UPDATE CONTROLS SET NEXTPRODUCTNO = 12");
    }
};

std::unique_ptr<test::JobHelper> till(Env& e) { return test::startWorkerJobs(e.env, QStringLiteral(QM_PRODUCT_WORKER)); }

// The till's answer: what it printed, or its failure.
QString answer(test::JobHelper& t)
{
    const test::JobHelper::Done done = t.finish();
    return done.code == 0 ? done.output.trimmed() : QStringLiteral("failed %1: %2").arg(done.code).arg(done.output);
}

class TstProductRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two tills press Add while the counter's row is held by a workstation
    // that also adds product 16 (as an import does): each is given its own
    // code, neither one a product holds, and the counter stands past both.
    void addsAtOnceEachTakeAFreeCode()
    {
        Env e;
        auto a = till(e);
        auto b = till(e);
        test::LockHolder h(e.env);
        h.db->execute("UPDATE CONTROLS SET NEXTPRODUCTNO = NEXTPRODUCTNO");
        fixture::product(*h.db, 16, "Arrived meanwhile");
        a->send({"add"});
        b->send({"add"});
        QVERIFY(test::waitForLockWaiters(e.db(), 2));
        h.release();
        QStringList codes{answer(*a), answer(*b)};
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, (QStringList{"17", "18"}));
        QCOMPARE(Counters::peek(e.db(), "NEXTPRODUCTNO"), 19);
    }

    // A till saves a new product under a code another workstation is adding
    // meanwhile (not yet committed): the save waits for it, then refuses,
    // and the other's product stays as it came, with no stock line of the
    // till's.
    void aNewProductLeavesTheProductAddedMeanwhile()
    {
        Env e;
        auto t = till(e);
        test::LockHolder h(e.env);
        fixture::product(*h.db, 30, "Vitamin C 500mg");
        t->send({"save", "30", "Seaview Test Soap"});
        QVERIFY(test::waitForLockWaiters(e.db(), 1));
        h.release();
        QCOMPARE(answer(*t), QStringLiteral("refused"));
        QCOMPARE(e.db().scalar("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = 30").toString(), QStringLiteral("Vitamin C 500mg"));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE = 30").toInt(), 0);
        // A free code is saved.
        t->send({"save", "31", "Seaview Test Soap"});
        QCOMPARE(answer(*t), QStringLiteral("saved"));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE = 31").toInt(), 1);
    }
};

}  // namespace tst_productraces

QM_TEST_GUILESS_MAIN(tst_productraces::TstProductRaces)
#include "tst_productraces.moc"
