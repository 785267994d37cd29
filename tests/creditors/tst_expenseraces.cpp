// Expense journals saved by two workstations at once. A second connection
// holds the counters' row while both workers save, so both wait on the
// journal number; then free rounds. Every journal has a number of its own and
// every line is stored once, under its own journal.
#include "expensefixture.h"
#include "jobs.h"
#include "testmain.h"

#include <QtTest>

namespace tst_expenseraces {

using namespace qm;
using test::ExpenseEnv;

std::unique_ptr<test::JobHelper> expenseWorker(ExpenseEnv& e) { return test::startWorkerJobs(*e.env, QStringLiteral(QM_CREDITOR_WORKER)); }

class TstExpenseRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoSavesAtOnce()
    {
        ExpenseEnv e;
        const QString rent = QString::number(e.type(QStringLiteral("Rent")));
        const qint64 first = e.counter();
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        tills.push_back(expenseWorker(e));
        tills.push_back(expenseWorker(e));
        QList<qint64> journals;
        {
            test::LockHolder h(*e.env);
            h.db->exec(h.db->dialect().selectForUpdate(QStringLiteral("NEXTEXPENSEJOURNALID"), QStringLiteral("CONTROLS"), QStringLiteral("1 = 1")));
            test::sendRound(tills, {{"expense", "4", rent, "3", "a0"}, {"expense", "5", rent, "2", "b0"}}, 0);
            QVERIFY(test::waitForLockWaiters(e.db(), 2));
            h.release();
        }
        for (auto& t : tills) {
            const test::JobHelper::Done d = t->finish();
            QCOMPARE(d.code, 0);
            journals << d.output.trimmed().toLongLong();
        }
        for (int round = 1; round <= 10; ++round) {
            test::sendRound(tills, {{"expense", "4", rent, "3", QStringLiteral("a%1").arg(round)},
                                    {"expense", "5", rent, "2", QStringLiteral("b%1").arg(round)}},
                            round);
            for (auto& t : tills) {
                const test::JobHelper::Done d = t->finish();
                QCOMPARE(d.code, 0);
                journals << d.output.trimmed().toLongLong();
            }
        }
        // 22 journals, each its own number, taken one after another.
        QCOMPARE(QSet<qint64>(journals.begin(), journals.end()).size(), 22);
        QCOMPARE(e.counter(), first + 22);
        QCOMPARE(*std::min_element(journals.begin(), journals.end()), first);
        QCOMPARE(*std::max_element(journals.begin(), journals.end()), first + 21);
        // Each journal holds exactly one worker's lines, numbered 1..n.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM EXPENSEJOURNALS")), 11 * 5);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT DESCRIPTION) FROM EXPENSEJOURNALS")), 11 * 5);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM (SELECT EXPENSEJOURNALID FROM EXPENSEJOURNALS GROUP BY EXPENSEJOURNALID "
                                        "HAVING COUNT(DISTINCT SUPPLIERCODE) = 1 AND MAX(EXPENSEJOURNALLINENO) = COUNT(*) "
                                        "AND MIN(EXPENSEJOURNALLINENO) = 1) X")),
                 22);
    }
};

}  // namespace tst_expenseraces

QM_TEST_GUILESS_MAIN(tst_expenseraces::TstExpenseRaces)
#include "tst_expenseraces.moc"
