// The interest and discount runs racing tills. First a forced interleaving:
// while the interest run holds the accounts it has read, a payment into a
// charged account waits for it and goes in after the charge. Then free
// rounds of runs beside sales and payments from other workstations.
// Afterwards every balance is its opening one with every movement, and no
// document or transaction number was given twice.
#include "debtors/periodruns.h"
#include "jobs.h"
#include "postingfixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_periodrunraces {

using namespace qm;
using namespace qm::debtors;
using test::PostingEnv;

const QDate kLastDay(2026, 5, 31);

std::unique_ptr<test::JobHelper> worker(PostingEnv& e) { return test::startWorkerJobs(*e.env, QStringLiteral(QM_DEBTOR_POSTING_WORKER)); }

struct RaceEnv : PostingEnv {
    RaceEnv()
    {
        db().execute(QStringLiteral("UPDATE CONTROLS SET LASTDAY = ?"), {kLastDay});
        for (int id : {11, 12, 13}) {
            db().execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, SURNAME, CREDITLIMIT, ONHOLD, GLACCOUNTID) "
                                        "VALUES (?, ?, 2, 'Moyo', 1000, 0, 0)"),
                         {id, QStringLiteral("ACC%1").arg(id)});
            db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) "
                                        "VALUES (?, 1000, 1000, ?)"),
                         {id, kLastDay});
        }
    }
    // Every account's balance is its opening one with all its rows' movements.
    void checkBalances()
    {
        for (int id : {11, 12, 13}) {
            const Money moved = sum(QStringLiteral("SELECT SUM(COALESCE(LINETOTAL, 0) - COALESCE(ACC_PAYMENT, 0) - COALESCE(DISCOUNTAMOUNT, 0)) "
                                                   "FROM TRANSACTIONS WHERE ACCOUNTID = ?"),
                                    {id});
            QCOMPARE(balance(id), Money(1000) + moved);
        }
    }
};

class TstPeriodRunRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paymentWaitsForTheInterestRun()
    {
        RaceEnv e;
        auto till = worker(e);
        // Watched from a connection of its own: the run's transaction sees
        // the server's activity as it was when the run began.
        const auto watcher = e.env->openSecond();
        bool sent = false;
        bool waited = false;
        const RunResult r = runInterest(
            e.db(), InterestInput{QStringLiteral("2"), QDate(2026, 6, 30), 37, Rate(1)}, PostingEnv::clerk(),
            [&](const QString&, int) {
                if (sent) return;
                sent = true;
                // The accounts are read and held: the payment must wait.
                till->send({QStringLiteral("pay"), QStringLiteral("12"), QStringLiteral("100")});
                waited = test::waitForLockWaiters(*watcher, 1);
            },
            {});
        QVERIFY(sent);
        QVERIFY(waited);
        QCOMPARE(r.rows.size(), 3);
        const auto paid = till->finish();
        QCOMPARE(paid.code, 0);
        // Charged on the whole opening balance, then paid.
        QCOMPARE(r.rows[1].amount, Money(20));
        QCOMPARE(e.balance(12), Money(1000 + 20 - 100));
        e.checkBalances();
    }

    void runsBesideSalesAndPayments()
    {
        RaceEnv e;
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        for (int i = 0; i < 3; ++i) tills.push_back(worker(e));
        for (int round = 0; round < 6; ++round) {
            const QString account = QString::number(11 + round % 3);
            const QStringList run = round % 2 ? QStringList{QStringLiteral("discount"), QStringLiteral("2"), QStringLiteral("5"),
                                                            QStringLiteral("2026-06-01"), QStringLiteral("2026-06-30")}
                                              : QStringList{QStringLiteral("interest"), QStringLiteral("2"), QStringLiteral("2026-06-30")};
            test::sendRound(tills, {run, {QStringLiteral("sale"), account, QStringLiteral("%1.25").arg(40 + round), QStringLiteral("2026-06-15")},
                                    {QStringLiteral("pay"), account, QStringLiteral("%1.50").arg(10 + round)}},
                            round);
            for (auto& t : tills) QCOMPARE(t->finish().code, 0);
        }
        e.checkBalances();
        const int rows = e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS")), rows);
        const int invoiced = e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE IN (1, 4, 12)"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS WHERE PRODUCTCODE IN (1, 4, 12)")), invoiced);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS WHERE PRODUCTCODE = 2")), 6);
        QVERIFY(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = 1")) >= 9);
    }
};

}  // namespace tst_periodrunraces

QM_TEST_GUILESS_MAIN(tst_periodrunraces::TstPeriodRunRaces)
#include "tst_periodrunraces.moc"
