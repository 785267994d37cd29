// Debtor journals and payments racing on one account from three
// workstations. A second connection holds the account's balance row while
// two payments and a journal start, so all three wait on it and go on in
// turn; then free rounds. Afterwards the balance is the opening one with
// every movement stored, no document or journal number was given twice, and
// every ledger journal balances.
#include "jobs.h"
#include "postingfixture.h"
#include "testmain.h"

#include <QtTest>

namespace tst_debtorpostingraces {

using namespace qm;
using test::PostingEnv;

std::unique_ptr<test::JobHelper> worker(PostingEnv& e) { return test::startWorkerJobs(*e.env, QStringLiteral(QM_DEBTOR_POSTING_WORKER)); }

void lockBalance(test::LockHolder& h, int account)
{
    h.db->exec(h.db->dialect().selectForUpdate(QStringLiteral("ACCOUNTID"), QStringLiteral("DEBTOR_BALS"), QStringLiteral("ACCOUNTID = ?")),
               {account});
}

class TstDebtorPostingRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paymentsAndJournals()
    {
        PostingEnv e;
        e.debtor(11, QStringLiteral("ACC1"), QStringLiteral("Moyo"), "1000");
        e.journalSetups();
        e.vatOnDebitJournals("15");
        const qint64 firstTransNo = e.counter("NEXTTRANSACTIONNO");
        const qint64 firstPaymentNo = e.counter("NEXTPAYMENTNO");
        const qint64 firstInvoiceNo = e.counter("NEXTSALESINVNO");
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        for (int i = 0; i < 3; ++i) tills.push_back(worker(e));
        const QString debit = QString::number(test::DebitJournalType);
        const QString credit = QString::number(test::CreditJournalType);
        {
            test::LockHolder h(*e.env);
            lockBalance(h, 11);
            test::sendRound(tills, {{"pay", "11", "10.25"}, {"pay", "11", "20.50"}, {"journal", "11", "115", debit}}, 0);
            QVERIFY(test::waitForLockWaiters(e.db(), 3));
            // All three wait: nothing of theirs is written yet.
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 0);
            QCOMPARE(e.counter("NEXTTRANSACTIONNO"), firstTransNo);
            h.release();
        }
        QSet<qint64> transNos;
        auto collect = [&] {
            for (auto& t : tills) {
                const auto d = t->finish();
                QCOMPARE(d.code, 0);
                transNos.insert(d.output.trimmed().toLongLong());
            }
        };
        collect();
        for (int round = 1; round <= 8; ++round) {
            test::sendRound(tills, {{"pay", "11", QString::number(round) + QStringLiteral(".75")},
                                    {"journal", "11", QString::number(round * 3), round % 2 ? credit : debit},
                                    {"pay", "11", QStringLiteral("0.01")}},
                            round);
            collect();
        }
        // 27 documents: 18 payments and 9 journals, each numbered once.
        QCOMPARE(transNos.size(), 27);
        QCOMPARE(e.counter("NEXTTRANSACTIONNO"), firstTransNo + 27);
        QCOMPARE(e.counter("NEXTPAYMENTNO"), firstPaymentNo + 18);
        QCOMPARE(e.counter("NEXTSALESINVNO"), firstInvoiceNo + 9);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS")), 27);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS WHERE PRODUCTCODE = 2")), 18);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS WHERE PRODUCTCODE IN (5, 6)")), 9);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS")), 9);
        // The balance is the opening one with every movement.
        const Money movements = e.sum(QStringLiteral("SELECT SUM(LINETOTAL) - SUM(ACC_PAYMENT) FROM TRANSACTIONS WHERE ACCOUNTID = 11"));
        QCOMPARE(e.balance(11), Money(1000) + movements);
        // Every ledger journal balances, one journal a journal document.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS")), 9);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM (SELECT JOURNALID FROM ACC_GLTRANSACTIONS GROUP BY JOURNALID "
                                        "HAVING SUM(DR_AMOUNT) <> SUM(CR_AMOUNT)) U")),
                 0);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM ACC_GLTRANSACTIONS")), 9);
    }

    // A payment and a journal on an account without a balance row, at two
    // workstations at once, while a third session adds that row: both wait
    // on it. Taken back, one of them makes the row and the other, waiting
    // on that, adds to it; kept, both add to it. Either way both are saved
    // and the account has one row with both amounts.
    void firstBalanceRowAtOnce_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("balance");
        QTest::newRow("the other session's row taken back") << false << "89.75";
        QTest::newRow("the other session's row kept") << true << "94.75";
    }
    void firstBalanceRowAtOnce()
    {
        QFETCH(bool, kept);
        QFETCH(QString, balance);
        PostingEnv e;
        e.debtor(12, QStringLiteral("ACC2"), QStringLiteral("Otieno"), nullptr);
        e.journalSetups();
        e.vatOnDebitJournals("15");
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        for (int i = 0; i < 2; ++i) tills.push_back(worker(e));
        {
            test::LockHolder h(*e.env);
            h.db->execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (12, 0, 5)"));
            test::sendRound(tills, {{"pay", "12", "10.25"}, {"journal", "12", "100", QString::number(test::DebitJournalType)}}, 0);
            QVERIFY(test::waitForLockWaiters(e.db(), 2));
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 0);
            if (kept) h.release();
        }
        for (auto& t : tills) {
            const auto d = t->finish();
            QVERIFY2(d.code == 0, qPrintable(d.output));
        }
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 12")), 1);
        QCOMPARE(e.balance(12).toString(2), balance);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = 12")), 2);
    }
};

}  // namespace tst_debtorpostingraces

QM_TEST_GUILESS_MAIN(tst_debtorpostingraces::TstDebtorPostingRaces)
#include "tst_debtorpostingraces.moc"
