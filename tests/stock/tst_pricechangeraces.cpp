// Price changes of one line from two workstations, while a till sells from
// it. First both changes wait behind another session's lock on the line,
// then they run freely beside the till. Each change replaces the cost the
// one before left (the history is one chain), the revaluations and the
// sales at the cost of their moment account for the whole change of the
// stock's value, and every unit sold is gone once.
#include "core/dbconnection.h"
#include "core/globals.h"
#include "jobs.h"
#include "pricefixture.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_pricechangeraces {

using namespace qm;
using namespace pricefixture;

std::unique_ptr<test::JobHelper> worker(test::TestEnv& env) { return test::startWorkerJobs(env, QStringLiteral(QM_PRICECHANGE_WORKER)); }

test::JobHelper::Done answer(test::JobHelper& t)
{
    test::JobHelper::Done d = t.finish();
    if (d.code != 0) qWarning("worker: %s", qPrintable(d.output));
    return d;
}

class TstPriceChangeRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoChangersAndATill()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        product(db, 10);
        line(db, 10, 1, "1000", "10.00", "50");
        const Money startValue = Money(1000) * Money(10);
        auto a = worker(env);
        auto b = worker(env);
        auto till = worker(env);

        // Both changes queue behind a lock on the line.
        {
            test::LockHolder h(env);
            h.db->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = 10"));
            a->send({"cost", "10", "11.00", "50"});
            b->send({"cost", "10", "12.50", "50"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
            QCOMPARE(answer(*a).code, 0);
            QCOMPARE(answer(*b).code, 0);
        }

        // Free rounds: two changes and a sale at once.
        Money soldAtCost;
        int sold = 0;
        std::vector<std::unique_ptr<test::JobHelper>> helpers;
        helpers.push_back(std::move(a));
        helpers.push_back(std::move(b));
        helpers.push_back(std::move(till));
        for (int round = 0; round < 10; ++round) {
            const int units = 1 + round % 3;
            test::sendRound(helpers,
                            {{"cost", "10", QStringLiteral("%1.%2").arg(13 + round).arg(round % 2 ? 25 : 75), "80"},
                             {"cost", "10", QStringLiteral("%1.05").arg(9 + round), "80"},
                             {"sell", "10", QString::number(units)}},
                            round);
            QCOMPARE(answer(*helpers[0]).code, 0);
            QCOMPARE(answer(*helpers[1]).code, 0);
            const auto sale = answer(*helpers[2]);
            QCOMPARE(sale.code, 0);
            const QString costLine = sale.output.split('\n').filter("COST ").value(0);
            const auto cost = Money::parse(costLine.mid(5).trimmed());
            QVERIFY2(cost, qPrintable(sale.output));
            soldAtCost += *cost * Money(units);
            sold += units;
        }

        // Units: every sale counted once.
        const auto lineRow = db.firstRow("SELECT QUANTITY, COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = 10");
        QCOMPARE(Quantity::fromVariant(lineRow->value(0)), Quantity(1000 - sold));
        const Money endCost = Money::fromVariant(lineRow->value(1));

        // The history is one chain from the first cost to the last.
        QMultiHash<QString, QString> next;
        QSqlQuery q = db.exec("SELECT OLDCOST, NEWCOST FROM PRICEHISTORY");
        int rows = 0;
        while (q.next()) {
            next.insert(Money::fromVariant(q.value(0)).toString(2), Money::fromVariant(q.value(1)).toString(2));
            ++rows;
        }
        QCOMPARE(rows, 22);
        QString at = Money(10).toString(2);
        for (int i = 0; i < rows; ++i) {
            QCOMPARE(next.count(at), 1);
            at = next.value(at);
        }
        QCOMPARE(at, endCost.toString(2));

        // Revaluations (the stock account's debits less its credits) and the
        // sales at the cost of their moment make up the stock value's change.
        const Money reval = Money::fromVariant(db.scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?",
                                                         {kStockAccount}));
        const Money endValue = Money(1000 - sold) * endCost;
        QCOMPARE(endValue - startValue, reval - soldAtCost);
        // Each revaluation took its own transaction number.
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM ACC_GLTRANSACTIONS").toInt(), rows);
    }
};

}  // namespace tst_pricechangeraces

QM_TEST_GUILESS_MAIN(tst_pricechangeraces::TstPriceChangeRaces)
#include "tst_pricechangeraces.moc"
