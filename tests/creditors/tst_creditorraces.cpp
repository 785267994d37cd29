// Creditor postings racing other workstations. A second connection holds the
// supplier's balance row (or the payment's rows) while the workers start, so
// their statements wait on one another; then free rounds. Afterwards the
// balance is the opening one less the payments still stored, every deleted
// payment was given back once and reversed once, and no payment or
// transaction number was given twice.
#include "creditorfixture.h"
#include "creditors/creditorledger.h"
#include "creditors/creditorpayments.h"
#include "suppliers/creditorbalances.h"
#include "suppliers/suppliers.h"
#include "jobs.h"
#include "testmain.h"

#include <QtTest>

namespace tst_creditorraces {

using namespace qm;
using namespace qm::creditors;
using test::CreditorEnv;

std::unique_ptr<test::JobHelper> worker(CreditorEnv& e) { return test::startWorkerJobs(*e.env, QStringLiteral(QM_CREDITOR_WORKER)); }

// The answer to the job sent last, and what it printed.
test::JobHelper::Done answer(test::JobHelper& w)
{
    test::JobHelper::Done d = w.finish();
    d.output = d.output.trimmed();
    return d;
}

void lockBalance(test::LockHolder& h, int supplier)
{
    h.db->exec(h.db->dialect().selectForUpdate(QStringLiteral("SUPPLIERCODE"), QStringLiteral("CREDITOR_BALS"), QStringLiteral("SUPPLIERCODE = ?")),
               {supplier});
}

Money storedPayments(CreditorEnv& e, int supplier)
{
    const QVariant v = e.db().scalar(QStringLiteral("SELECT SUM(ACC_PAYMENT) FROM TRANSACTIONS WHERE TRANTYPE = 21 AND SUPPLIERCODE = ?"), {supplier});
    return v.isNull() ? Money() : Money::fromVariant(v);
}

// The ledger's movement on an account (debits less credits).
Money movement(CreditorEnv& e, int account)
{
    const QVariant v = e.db().scalar(QStringLiteral("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?"), {account});
    return v.isNull() ? Money() : Money::fromVariant(v);
}

class TstCreditorRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Payments and deletions on one supplier from two workstations.
    void paymentsAndDeletions()
    {
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), "0", "1000");
        e.paymentSetup();
        const qint64 firstTransNo = e.counter("NEXTTRANSACTIONNO");
        const qint64 firstPaymentNo = e.counter("NEXTPAYMENTNO");
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        tills.push_back(worker(e));
        tills.push_back(worker(e));
        {
            test::LockHolder h(*e.env);
            lockBalance(h, 4);
            test::sendRound(tills, {{"pay", "4", "10.25"}, {"pay", "4", "20.50"}}, 0);
            QVERIFY(test::waitForLockWaiters(e.db(), 2));
            h.release();
        }
        QList<qint64> paid;
        for (auto& t : tills) {
            const auto d = answer(*t);
            QCOMPARE(d.code, 0);
            paid << d.output.toLongLong();
        }
        // Free rounds: the first pays, the second deletes a stored payment.
        for (int round = 1; round <= 8; ++round) {
            const qint64 victim = paid.takeFirst();
            test::sendRound(tills, {{"pay", "4", QString::number(round) + QStringLiteral(".75")},
                                    {"delete", QString::number(victim), "4"}},
                            round);
            const auto p = answer(*tills[0]);
            const auto d = answer(*tills[1]);
            QCOMPARE(p.code, 0);
            QCOMPARE(d.code, 0);
            QCOMPARE(d.output, QStringLiteral("1"));
            paid << p.output.toLongLong();
        }
        QCOMPARE(e.balance(4), Money(1000) - storedPayments(e, 4));
        QCOMPARE(movement(e, 51), storedPayments(e, 4));
        QCOMPARE(movement(e, 52), Money() - storedPayments(e, 4));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 2);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM ACC_GLTRANSACTIONS")), 10);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS")), 18);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), 36);
        // Ten payments took ten transaction and ten payment numbers, each once.
        QCOMPARE(e.counter("NEXTTRANSACTIONNO"), firstTransNo + 10);
        QCOMPARE(e.counter("NEXTPAYMENTNO"), firstPaymentNo + 10);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS")), 2);
    }

    // Two workstations delete one payment: its amount comes back once and
    // its journal is reversed once.
    void twoDeletionsOfOnePayment()
    {
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), "0", "1000");
        e.paymentSetup();
        const auto stored = CreditorPayments::store(e.db(), PaymentInput{Money(250), 4}, CreditorEnv::clerk(), Clock::now());
        const qint64 transNo = std::get<PaymentStored>(stored).transNo;
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        tills.push_back(worker(e));
        tills.push_back(worker(e));
        {
            test::LockHolder h(*e.env);
            lockBalance(h, 4);
            test::sendRound(tills, {{"delete", QString::number(transNo), "4"}, {"delete", QString::number(transNo), "4"}}, 0);
            QVERIFY(test::waitForLockWaiters(e.db(), 2));
            h.release();
        }
        QStringList rows;
        for (auto& t : tills) {
            const auto d = answer(*t);
            QCOMPARE(d.code, 0);
            rows << d.output;
        }
        rows.sort();
        QCOMPARE(rows, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
        QCOMPARE(e.balance(4), Money(1000));
        QCOMPARE(movement(e, 51), Money());
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), 4);
    }

    // A transfer of a payment against its deletion: one of them acts, and the
    // two balances with the payments still stored add up as before.
    void transferAgainstDeletion()
    {
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), "0", "1000");
        e.supplier(9, QStringLiteral("Beta"), "0", "500");
        e.paymentSetup();
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        tills.push_back(worker(e));
        tills.push_back(worker(e));
        for (int round = 0; round < 4; ++round) {
            const auto stored = CreditorPayments::store(e.db(), PaymentInput{Money(300), 4}, CreditorEnv::clerk(), Clock::now());
            const QString transNo = QString::number(std::get<PaymentStored>(stored).transNo);
            std::unique_ptr<test::LockHolder> h;
            if (round == 0) {
                h = std::make_unique<test::LockHolder>(*e.env);
                lockBalance(*h, 4);
            }
            test::sendRound(tills, {{"transfer", transNo, "4", "9"}, {"delete", transNo, "4"}}, round);
            if (h) {
                QVERIFY(test::waitForLockWaiters(e.db(), 1));
                h->release();
            }
            const auto t = answer(*tills[0]);
            const auto d = answer(*tills[1]);
            QCOMPARE(t.code, 0);
            QCOMPARE(d.code, 0);
            QCOMPARE(t.output.toInt() + d.output.toInt(), 1);
            QCOMPARE(e.balance(4), Money(1000));
            QCOMPARE(e.balance(4) + e.balance(9) + storedPayments(e, 9), Money(1500));
        }
    }

    // The Suppliers window's Delete of the supplier a goods received note
    // is being moved to, at the moment Creditor Management moves it there.
    // The Delete first: the transfer waits for it, finds the supplier gone
    // and writes nothing. The transfer first: the Delete waits for it and
    // is refused, the supplier now named by the note and owed what it moved,
    // on its balance and its own ledger account.
    void aTransferAndTheTargetsDeleteAtOnce_data()
    {
        QTest::addColumn<bool>("deleteFirst");
        QTest::newRow("the delete first") << true;
        QTest::newRow("the transfer first") << false;
    }
    void aTransferAndTheTargetsDeleteAtOnce()
    {
        QFETCH(bool, deleteFirst);
        if (!test::onPostgres()) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"));
        e.supplier(9, QStringLiteral("Beta"));
        e.db().execute(QStringLiteral("UPDATE SUPPLIERS SET GLACCOUNTID = ? WHERE SUPPLIERCODE = 4"), {e.account(60, "2100", "004")});
        e.db().execute(QStringLiteral("UPDATE SUPPLIERS SET GLACCOUNTID = ? WHERE SUPPLIERCODE = 9"), {e.account(61, "2100", "009")});
        e.row(300, 1, 4, 9, test::kToday, "120", "0");
        QVERIFY(catalogue::changeCreditorBalance(e.db(), 4, Money(120)));
        auto other = worker(e);
        const auto office = e.env->openSecond();
        const auto supplierRows = [&] { return e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS WHERE SUPPLIERCODE = 9")); };
        {
            Transaction tx(*office);
            if (deleteFirst) {
                QCOMPARE(catalogue::Suppliers::deleteSupplier(*office, 9), catalogue::Suppliers::DeleteResult::Deleted);
                other->send({QStringLiteral("transfer"), QStringLiteral("300"), QStringLiteral("4"), QStringLiteral("9")});
            } else {
                QVERIFY(std::holds_alternative<LedgerCorrection>(CreditorLedger::transferDocument(*office, 300, 4, 9)));
                other->send({QStringLiteral("deletesupplier"), QStringLiteral("9")});
            }
            QVERIFY2(test::waitForLockWaiters(e.db(), 1), "the other workstation did not wait");
            tx.commit();
        }
        QCOMPARE(answer(*other).code, 3);
        if (deleteFirst) {
            QCOMPARE(supplierRows(), 0);
            QCOMPARE(e.count(QStringLiteral("SELECT SUPPLIERCODE FROM TRANSACTIONS WHERE TRANSNO = 300")), 4);
            QCOMPARE(e.balance(4), Money(120));
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), 0);
        } else {
            QCOMPARE(supplierRows(), 1);
            QCOMPARE(e.count(QStringLiteral("SELECT SUPPLIERCODE FROM TRANSACTIONS WHERE TRANSNO = 300")), 9);
            QCOMPARE(e.balance(9), Money(120));
            QCOMPARE(movement(e, 61), Money(-120));
            QCOMPARE(movement(e, 60), Money(120));
        }
    }
};

}  // namespace tst_creditorraces

QM_TEST_GUILESS_MAIN(tst_creditorraces::TstCreditorRaces)
#include "tst_creditorraces.moc"
