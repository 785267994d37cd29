// The mass cost price change while a till sells from its lines, and two
// promotion runs at once. First the sale is held on a line the run has
// locked (the run itself held at its last step), then run and till go
// freely: every unit sold is gone once, each run changes each line once,
// and the revaluations with the sales at the cost of their moment account
// for the whole change of the stock's value. Of two promotion runs the one
// held back waits for the first to commit, the tills' look-ups never wait,
// and the later commit's price is the one that applies.
#include "catalogue/lookups.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "jobs.h"
#include "pricefixture.h"
#include "stock/promotions.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_masspriceraces {

using namespace qm;
using namespace pricefixture;

std::unique_ptr<test::JobHelper> worker(test::TestEnv& env) { return test::startWorkerJobs(env, QStringLiteral(QM_MASSPRICE_WORKER)); }

test::JobHelper::Done answer(test::JobHelper& t)
{
    test::JobHelper::Done d = t.finish();
    if (d.code != 0) qWarning("worker: %s", qPrintable(d.output));
    return d;
}

const QList<int> kCodes{11, 12, 13, 14};

void shop(DbConnection& db)
{
    seed(db);
    db.execute("UPDATE SETUP SET DISPENSARYSECTIONID = 2");
    for (int code : kCodes) {
        product(db, code);
        line(db, code, 1, "1000", "10.00", "20.00");
    }
}

// The stock's value at cost.
Money stockValue(DbConnection& db)
{
    return Money::fromVariant(db.scalar("SELECT SUM(QUANTITY * COSTPRICE) FROM STOCKMAST"));
}

class TstMassPriceRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void costRunAndTill()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
        shop(db);
        const Money startValue = stockValue(db);
        auto run = worker(env);
        auto till = worker(env);
        Money soldAtCost;
        int sold = 0;
        // A sale's answer: the cost it sold at (nothing when it failed).
        const auto sale = [&](test::JobHelper& t, int units) -> std::optional<Money> {
            const auto d = answer(t);
            const auto cost = Money::parse(d.output.split('\n').filter("COST ").value(0).mid(5).trimmed());
            if (d.code != 0 || !cost) return std::nullopt;
            soldAtCost += *cost * Money(units);
            sold += units;
            return cost;
        };

        // The run holds every line and waits for the counters; the sale of
        // one of its lines waits for the run.
        {
            test::LockHolder h(env);
            h.db->execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = NEXTTRANSACTIONNO"));
            run->send({"costs", "100"});
            QVERIFY(test::waitForLockWaiters(db, 1));
            till->send({"sell", "12", "3"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
            QCOMPARE(answer(*run).code, 0);
            const auto cost = sale(*till, 3);
            QVERIFY(cost);
            // On the server the sale waited on the line: it sold at the new cost.
            if (test::onPostgres()) QCOMPARE(*cost, Money(20));
        }
        QCOMPARE(Quantity::fromVariant(db.scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 12")), Quantity(997));

        // Free rounds: the run doubles or halves the costs while the till sells.
        std::vector<std::unique_ptr<test::JobHelper>> helpers;
        helpers.push_back(std::move(run));
        helpers.push_back(std::move(till));
        const int rounds = 8;
        for (int round = 0; round < rounds; ++round) {
            const int units = 1 + round % 3;
            test::sendRound(helpers, {{"costs", round % 2 ? "100" : "-50"}, {"sell", QString::number(kCodes[round % 4]), QString::number(units)}},
                            round);
            QCOMPARE(answer(*helpers[0]).code, 0);
            QVERIFY(sale(*helpers[1], units));
        }

        // Units: every sale counted once, none overwritten by a run.
        QCOMPARE(Quantity::fromVariant(db.scalar("SELECT SUM(QUANTITY) FROM STOCKMAST")), Quantity(4000 - sold));
        // Each run changed each line once: one history row per line a run,
        // each from the cost the run before left.
        for (int code : kCodes) {
            QSqlQuery q = db.exec("SELECT OLDCOST, NEWCOST, OLDSELLING, NEWSELLING FROM PRICEHISTORY WHERE PRODUCTCODE = ?", {code});
            QMultiHash<QString, QString> next;
            int rows = 0;
            while (q.next()) {
                next.insert(Money::fromVariant(q.value(0)).toString(2), Money::fromVariant(q.value(1)).toString(2));
                QCOMPARE(Money::fromVariant(q.value(3)) * Money(10), Money::fromVariant(q.value(1)) * Money(20));
                ++rows;
            }
            QCOMPARE(rows, rounds + 1);
            QCOMPARE(Money::fromVariant(db.scalar("SELECT COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = ?", {code})), Money(20));
        }
        // The revaluations (the stock account's debits less its credits) and
        // the sales at the cost of their moment make up the value's change.
        const Money reval = Money::fromVariant(
            db.scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?", {kStockAccount}));
        QCOMPARE(stockValue(db) - startValue, reval - soldAtCost);
        // One number per run, shared by its journals.
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM ACC_GLTRANSACTIONS").toInt(), rounds + 1);
    }

    void twoPromotionRuns()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        shop(db);
        auto later = worker(env);
        {
            // The first run, not yet committed, holds the table.
            test::LockHolder h(env);
            stock::PromotionRun first;
            first.choice.dispensarySection = 2;
            first.choice.minimumCode = 11;
            first.discount = Money(10);
            first.from = first.to = Clock::today();
            first.userId = 1;
            first.authorisedBy = 3;
            first.now = Clock::now();
            QCOMPARE(stock::runPromotions(*h.db, first), 4);
            later->send({"promo", "50"});
            QVERIFY(test::waitForLockWaiters(db, 1));
            // The tills read on meanwhile, and see neither run.
            QCOMPARE(GetPromotionPrice(12, 1), Money());
            h.release();
        }
        QCOMPARE(answer(*later).code, 0);
        // The later commit applies on every line; its rows are the newest.
        for (int code : kCodes) QCOMPARE(GetPromotionPrice(code, 1), Money(10));
        QVERIFY(db.scalar("SELECT MIN(PROMOROWID) FROM PRODUCTPROMOTIONPRICES WHERE PROMOSELLINGPRICE = 10").toLongLong() >
                db.scalar("SELECT MAX(PROMOROWID) FROM PRODUCTPROMOTIONPRICES WHERE PROMOSELLINGPRICE = 18").toLongLong());
    }
};

}  // namespace tst_masspriceraces

QM_TEST_GUILESS_MAIN(tst_masspriceraces::TstMassPriceRaces)
#include "tst_masspriceraces.moc"
