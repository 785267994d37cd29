// The year-end run racing the tills. Forced interleavings first: a sale whose
// balance row another workstation holds before the run reads is waited for
// and counted; a sale and a supplier invoice that come once the run has read
// wait for it and go in after. Then two runs of the same year at once (one
// runs, the other is refused), and free rounds of runs beside sales and
// supplier invoices. Afterwards every current balance is the opening one
// with every movement.
#include "accountlines.h"
#include "debtors/balances.h"
#include "debtors/periodend.h"
#include "jobs.h"
#include "periodendfixture.h"
#include "testmain.h"
#include "transactions/documentrows.h"

#include <QtTest>

namespace tst_periodendraces {

using namespace qm;
using namespace qm::debtors;
using test::PeriodEndEnv;

const QList<int> kDebtors{11, 12, 13};
const QList<int> kSuppliers{101, 102};

struct RaceEnv : PeriodEndEnv {
    RaceEnv()
    {
        controls(QDate(2026, 12, 31), QDate(2025, 12, 31));
        fiscalYear(2026);
        for (int id : kDebtors) debtor(id, "1000", "1000", QDate(2025, 12, 31));
        for (int code : kSuppliers) supplier(code, "1000", "1000", QDate(2025, 12, 31));
    }
    std::unique_ptr<test::JobHelper> worker() { return test::startWorkerJobs(*env, QStringLiteral(QM_DEBTOR_POSTING_WORKER)); }
    YearEndInput closing2026()
    {
        const YearEndSetup s = loadYearEnd(db(), Clock::today());
        return YearEndInput{QDate(2026, 1, 1), QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2027, 12, 31), s.nextPeriods, 7, 0, Clock::today()};
    }
    // Every current balance is its first opening one with all its movements.
    void checkBalances()
    {
        for (int id : kDebtors) {
            const Money moved = money(QStringLiteral("SELECT COALESCE(SUM(COALESCE(LINETOTAL, 0) - COALESCE(ACC_PAYMENT, 0) - "
                                                     "COALESCE(DISCOUNTAMOUNT, 0)), 0) FROM TRANSACTIONS WHERE ACCOUNTID = ?"),
                                      {id});
            QCOMPARE(debtorCurrent(id), Money(1000) + moved);
        }
        for (int code : kSuppliers) {
            const Money bought = money(QStringLiteral("SELECT COALESCE(SUM(LINETOTAL), 0) FROM TRANSACTIONS WHERE SUPPLIERCODE = ?"), {code});
            QCOMPARE(supplierCurrent(code), Money(1000) + bought);
        }
    }
};

// The Year-End of 2026 as another workstation's job.
const QStringList kYearEnd2026Job{QStringLiteral("yearend"), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"),
                                  QStringLiteral("2027-01-01"), QStringLiteral("2027-12-31")};

// A run's progress that, the first time it is called (the run holds its
// rows), sends the other workstation its job and waits until that waits for
// the run (`waited`).
RunProgress sendOnceHeld(test::JobHelper& other, DbConnection& watcher, const QStringList& job, bool& waited)
{
    return [&other, &watcher, job, &waited, sent = false](const QString&, int) mutable {
        if (sent) return;
        sent = true;
        other.send(job);
        waited = test::waitForLockWaiters(watcher, 1);
    };
}

// An account sale line with its balance change, inside the caller's transaction.
void postSale(DbConnection& db, int account, const Money& amount, const QDate& day, qint64 transNo)
{
    QVERIFY(changeBalance(db, account, amount));
    pos::writeDocumentRow(db, test::accountLine(account, test::AccountSale, 12, amount, day, transNo));
}

class TstPeriodEndRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSaleHeldBeforeTheReadIsCounted()
    {
        RaceEnv e;
        auto runner = e.worker();
        const auto till = e.env->openSecond();
        const auto watcher = e.env->openSecond();
        {
            // Another workstation's sale, its balance row held.
            Transaction tx(*till);
            postSale(*till, 12, Money(100), QDate(2026, 6, 15), 9001);
            runner->send({QStringLiteral("yearend"), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), QStringLiteral("2027-01-01"),
                          QStringLiteral("2027-12-31")});
            QVERIFY(test::waitForLockWaiters(*watcher, 1));
            tx.commit();
        }
        QCOMPARE(runner->finish().code, 0);
        // Counted once: in the closed year and so in both balances.
        QCOMPARE(e.debtorOpening(12), Money(1100));
        QCOMPARE(e.debtorCurrent(12), Money(1100));
        e.checkBalances();
    }

    void postingsAfterTheReadWaitForTheRun()
    {
        RaceEnv e;
        auto sales = e.worker();
        auto purchases = e.worker();
        const auto watcher = e.env->openSecond();
        bool saleSent = false;
        bool invoiceSent = false;
        bool saleWaited = false;
        bool invoiceWaited = false;
        const PeriodEndResult r = runYearEnd(
            e.db(), e.closing2026(), [](const RunMessage&) { return true; },
            [&](const QString&, int percent) {
                // The debtors' rows are held and read: a sale must wait.
                if (!saleSent) {
                    saleSent = true;
                    sales->send({QStringLiteral("sale"), QStringLiteral("11"), QStringLiteral("40.25"), QStringLiteral("2026-12-20")});
                    saleWaited = test::waitForLockWaiters(*watcher, 1);
                }
                // Then the suppliers' rows: an invoice must wait too.
                if (percent > 50 && !invoiceSent) {
                    invoiceSent = true;
                    purchases->send({QStringLiteral("supplier"), QStringLiteral("101"), QStringLiteral("300"), QStringLiteral("2026-12-21")});
                    invoiceWaited = test::waitForLockWaiters(*watcher, 2);
                }
            });
        QVERIFY(r.completed);
        QVERIFY(saleWaited);
        QVERIFY(invoiceWaited);
        QCOMPARE(sales->finish().code, 0);
        QCOMPARE(purchases->finish().code, 0);
        // Not in the roll (it had read before them), added to the current
        // balances after it.
        QCOMPARE(e.debtorOpening(11), Money(1000));
        QCOMPARE(e.debtorCurrent(11), *Money::parse(QStringLiteral("1040.25")));
        QCOMPARE(e.supplierCurrent(101), Money(1300));
        e.checkBalances();
    }

    void twoRunsOfTheSameYearRunOnce()
    {
        RaceEnv e;
        auto first = e.worker();
        auto second = e.worker();
        const QStringList job{QStringLiteral("yearend"), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), QStringLiteral("2027-01-01"),
                              QStringLiteral("2027-12-31")};
        first->send(job);
        second->send(job);
        QList<int> codes{first->finish().code, second->finish().code};
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, (QList<int>{0, 3}));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_FISCALPERIODS WHERE FISCALSTART = ?"), {QDate(2027, 1, 1)}), 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALSHISTORY")), int(kDebtors.size()));
    }

    // Prepare Period-End Run as its window proposed it before the Year-End
    // (December), at the moment the Year-End runs. The Year-End first: the
    // Prepare waits for its balance rows, then finds December closed and
    // carried into the opening balances, and refuses, writing nothing (it
    // would count December again). The Prepare first: the Year-End waits and
    // then rolls every balance from the documents.
    void aPrepareAndAYearEndAtOnce_data()
    {
        QTest::addColumn<bool>("yearEndFirst");
        QTest::newRow("the Year-End first") << true;
        QTest::newRow("the Prepare first") << false;
    }
    void aPrepareAndAYearEndAtOnce()
    {
        QFETCH(bool, yearEndFirst);
        if (!test::onPostgres()) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        RaceEnv e;
        e.controls(QDate(2026, 11, 30), QDate(2025, 12, 31));
        e.db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, DOCNO, TRANSLINENO, PRODUCTCODE, ACCOUNTID, TRANTYPE, TIMETRANS, LINETOTAL, "
                                      "ACC_PAYMENT, DISCOUNTAMOUNT) VALUES (9100, 9100, 1, 12, 11, ?, ?, 80, 0, 0)"),
                       {int(test::AccountSale), QDate(2026, 12, 10)});
        e.db().execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = 1080 WHERE ACCOUNTID = 11"));
        auto other = e.worker();
        const auto watcher = e.env->openSecond();
        const QStringList prepare{QStringLiteral("prepare"), QStringLiteral("2026-12-31")};
        bool waited = false;
        if (yearEndFirst) {
            const PeriodEndResult r =
                runYearEnd(e.db(), e.closing2026(), [](const RunMessage&) { return true; }, sendOnceHeld(*other, *watcher, prepare, waited));
            QVERIFY(r.completed);
            QVERIFY2(waited, "the Prepare did not wait for the Year-End");
            QCOMPARE(other->finish().code, 3);
        } else {
            const PeriodEndResult r = prepareMonthEnd(e.db(), QDate(2026, 12, 31), sendOnceHeld(*other, *watcher, kYearEnd2026Job, waited));
            QVERIFY(r.completed);
            QVERIFY2(waited, "the Year-End did not wait for the Prepare");
            QCOMPARE(other->finish().code, 0);
        }
        // December counted once: in the opening balance, and so in the current one.
        QCOMPARE(e.date(QStringLiteral("SELECT LASTAGEINGDAY FROM CONTROLS")), QDate(2026, 12, 31));
        QCOMPARE(e.debtorOpening(11), Money(1080));
        QCOMPARE(e.debtorCurrent(11), Money(1080));
        e.checkBalances();
    }

    // Reverse Balances and the Year-End at once, both holding the accounting
    // periods first. The Year-End first: the reversal waits, then finds its
    // From closed and refuses. The reversal first: the Year-End waits, then
    // finds the last ageing day moved on and its From no longer right after
    // it, and refuses. Either way one runs, the other changes nothing.
    void aReversalAndAYearEndAtOnce_data()
    {
        QTest::addColumn<bool>("yearEndFirst");
        QTest::newRow("the Year-End first") << true;
        QTest::newRow("the reversal first") << false;
    }
    void aReversalAndAYearEndAtOnce()
    {
        QFETCH(bool, yearEndFirst);
        if (!test::onPostgres()) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        RaceEnv e;
        e.debtor(14, "50", "50", reversedCutOff());
        auto other = e.worker();
        const auto watcher = e.env->openSecond();
        bool waited = false;
        if (yearEndFirst) {
            const PeriodEndResult r =
                runYearEnd(e.db(), e.closing2026(), [](const RunMessage&) { return true; },
                           sendOnceHeld(*other, *watcher, {QStringLiteral("reverse"), QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31")}, waited));
            QVERIFY(r.completed);
            QVERIFY2(waited, "the reversal did not wait for the Year-End");
            QCOMPARE(other->finish().code, 3);
            QCOMPARE(e.date(QStringLiteral("SELECT LASTAGEINGDAY FROM CONTROLS")), QDate(2026, 12, 31));
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_FISCALPERIODS WHERE FISCALSTART = ?"), {QDate(2027, 1, 1)}), 1);
        } else {
            const PeriodEndResult r = reverseOpeningBalances(e.db(), QDate(2026, 1, 1), QDate(2026, 1, 31), [](const RunMessage&) { return true; },
                                                             sendOnceHeld(*other, *watcher, kYearEnd2026Job, waited));
            QVERIFY(r.completed);
            QVERIFY2(waited, "the Year-End did not wait for the reversal");
            QCOMPARE(other->finish().code, 3);
            QCOMPARE(e.date(QStringLiteral("SELECT LASTAGEINGDAY FROM CONTROLS")), QDate(2026, 1, 31));
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_FISCALPERIODS WHERE FISCALSTART = ?"), {QDate(2027, 1, 1)}), 0);
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALSHISTORY")), 0);
        }
        e.checkBalances();
    }

    void runsBesideSalesAndInvoices()
    {
        RaceEnv e;
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        for (int i = 0; i < 3; ++i) tills.push_back(e.worker());
        // Each round closes the next year while the tills post into 2030.
        for (int round = 0; round < 4; ++round) {
            const int year = 2026 + round;
            const QStringList run{QStringLiteral("yearend"), QStringLiteral("%1-01-01").arg(year), QStringLiteral("%1-12-31").arg(year),
                                  QStringLiteral("%1-01-01").arg(year + 1), QStringLiteral("%1-12-31").arg(year + 1)};
            test::sendRound(tills,
                            {run,
                             {QStringLiteral("sale"), QString::number(kDebtors[round % 3]), QStringLiteral("%1.25").arg(40 + round),
                              QStringLiteral("2030-06-15")},
                             {QStringLiteral("supplier"), QString::number(kSuppliers[round % 2]), QStringLiteral("%1.50").arg(100 + round),
                              QStringLiteral("2030-06-15")}},
                            round);
            for (auto& t : tills) QCOMPARE(t->finish().code, 0);
        }
        e.checkBalances();
        for (int id : kDebtors) QCOMPARE(e.debtorOpening(id), Money(1000));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALSHISTORY")), 4 * int(kDebtors.size()));
        QCOMPARE(e.date(QStringLiteral("SELECT LASTAGEINGDAY FROM CONTROLS")), QDate(2029, 12, 31));
    }
};

}  // namespace tst_periodendraces

QM_TEST_GUILESS_MAIN(tst_periodendraces::TstPeriodEndRaces)
#include "tst_periodendraces.moc"
