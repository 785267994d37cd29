// Stock documents racing on the same lines from other tills. A second
// connection holds one line's row lock while a sale and a return of the same
// lines (given in opposite orders) start, so both queue behind it; then
// eight tills post documents over the same lines freely. Every unit moved is
// counted once and no document fails (a deadlock would fail one).
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "fixture.h"
#include "jobs.h"
#include "testmain.h"

#include <QRandomGenerator>
#include <QtTest>

namespace tst_stockraces {

using namespace qm;

struct Env {
    test::TestEnv env{fixture::modules()};
    DbConnection& db() { return env.db(); }
    explicit Env(int lines)
    {
        fixture::seed(db());
        for (int i = 0; i < lines; ++i) {
            fixture::product(db(), 10 + i, QStringLiteral("P%1").arg(i));
            fixture::line(db(), 10 + i, 1, "1000");
        }
    }
    Quantity units() { return Quantity::fromVariant(db().scalar(QStringLiteral("SELECT SUM(QUANTITY) FROM STOCKMAST"))); }
    Quantity line(int code)
    {
        return Quantity::fromVariant(db().scalar(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ?"), {code}));
    }
};

std::unique_ptr<test::JobHelper> till(Env& e) { return test::startWorkerJobs(e.env, QStringLiteral(QM_STOCK_WORKER)); }

int answer(test::JobHelper& t)
{
    const test::JobHelper::Done done = t.finish();
    if (!done.output.isEmpty()) qWarning("worker: %s", qPrintable(done.output));
    return done.code;
}

QString move(int code, int units) { return QStringLiteral("%1:1:1:%2").arg(code).arg(units); }

class TstStockRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The held line is the middle one: without one key order the sale would
    // hold the last line and wait for it while the return holds it and waits
    // for the last.
    void saleAndReturnOfTheSameLinesBehindALock()
    {
        Env e(3);
        auto sale = till(e);
        auto ret = till(e);
        test::LockHolder h(e.env);
        h.db->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY + 5 WHERE PRODUCTCODE = 11"));
        sale->send({QStringLiteral("1"), move(12, -2), move(10, -2), move(11, -2)});
        ret->send({QStringLiteral("2"), move(11, 1), move(12, 1), move(10, 1), move(12, 3)});
        QVERIFY(test::waitForLockWaiters(e.db(), 2));
        h.release();
        QCOMPARE(answer(*sale), 0);
        QCOMPARE(answer(*ret), 0);
        QCOMPARE(e.line(10), Quantity(999));
        QCOMPARE(e.line(11), Quantity(1004));
        QCOMPARE(e.line(12), Quantity(1002));
        QCOMPARE(e.units(), Quantity(3000 + 5 - 6 + 6));
    }

    // Eight tills, each posting documents of several lines in random orders,
    // some lines twice in one document.
    void eightTillsFreeRunning()
    {
        constexpr int kTills = 8, kRounds = 12, kLines = 6;
        Env e(kLines);
        const Quantity before = e.units();
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        for (int i = 0; i < kTills; ++i) tills.push_back(till(e));
        QRandomGenerator random(57);
        qint64 moved = 0;
        QList<qint64> perLine(kLines, 0);
        for (int round = 0; round < kRounds; ++round) {
            QList<QStringList> jobs;
            for (int t = 0; t < kTills; ++t) {
                QStringList job{QString::number(round * kTills + t + 1)};
                const int n = 2 + int(random.bounded(5));
                for (int k = 0; k < n; ++k) {
                    const int line = int(random.bounded(kLines));
                    const int units = int(random.bounded(9)) - 4;
                    job << move(10 + line, units);
                    moved += units;
                    perLine[line] += units;
                }
                jobs << job;
            }
            test::sendRound(tills, jobs, round);
            for (auto& t : tills) QCOMPARE(answer(*t), 0);
        }
        QCOMPARE(e.units(), before + Quantity(int(moved)));
        for (int i = 0; i < kLines; ++i) QCOMPARE(e.line(10 + i), Quantity(1000 + int(perLine[i])));
    }
};

}  // namespace tst_stockraces

QM_TEST_GUILESS_MAIN(tst_stockraces::TstStockRaces)
#include "tst_stockraces.moc"
