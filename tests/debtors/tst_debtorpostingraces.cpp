// Debtor journals and payments racing on one account from three
// workstations. A second connection holds the account's balance row while
// two payments and a journal start, so all three wait on it and go on in
// turn; then free rounds. Afterwards the balance is the opening one with
// every movement stored, no document or journal number was given twice, and
// every ledger journal balances. Then the year-end against a debtor
// document, on an account with its balance row and on one whose first
// document it is, in both orders; the year-end against Debtor Management's
// move of a transaction, and the reversal of the opening balances against a
// debtor document, in both orders.
#include "accountlines.h"
#include "debtors/balances.h"
#include "debtors/balancewalk.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtormanagement.h"
#include "debtors/debtormessagingschema.h"
#include "suppliers/suppliersschema.h"
#include "debtors/periodend.h"
#include "jobs.h"
#include "postingfixture.h"
#include "testmain.h"
#include "transactions/documentrows.h"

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

// A branch server's workstation with ACC1 (Moyo), a balance of 100.00.
struct RaceEnv : PostingEnv {
    RaceEnv() : PostingEnv({catalogue::suppliers::schemaModule(), debtors::messagingSchemaModule()})
    {
        debtor(11, QStringLiteral("ACC1"), QStringLiteral("Moyo"), "100");
    }
};

// The cases of a run against another workstation's `other`: the run
// first, or the other first.
void theRunOrTheOtherFirst(const char* other)
{
    QTest::addColumn<bool>("runFirst");
    QTest::newRow("the run first") << true;
    QTest::newRow(QByteArray("the " + QByteArray(other) + " first").constData()) << false;
}

// A document on the account as every debtor document moves its balance
// (its balance row added when it has none), its line dated today, inside
// the caller's transaction.
void chargeAccount(DbConnection& db, int account, const Money& amount, qint64 transNo)
{
    QVERIFY(debtors::changeBalance(db, account, amount, debtors::MissingBalance::Create));
    pos::writeDocumentRow(db, test::accountLine(account, test::DeliveredDebitJournalType, 5, amount, Clock::today(), transNo));
}

// An account sale of 1 x `amount` on the account, dated today, and its
// balance moved by it, as the till writes it.
void accountSale(DbConnection& db, int account, const Money& amount, qint64 transNo)
{
    Transaction tx(db);
    QVERIFY(debtors::changeBalance(db, account, amount, debtors::MissingBalance::Create));
    pos::DocumentRow row = test::accountLine(account, 10, 12, amount, Clock::today(), transNo);
    row.quantity = Quantity::fromWhole(1);
    row.sellingPrice = amount;
    pos::writeDocumentRow(db, row);
    tx.commit();
}

// The year-end closing 2026 from 1 June, as another workstation's job.
QStringList yearEnd2026Job()
{
    return {QStringLiteral("yearend"), QStringLiteral("2026-06-01"), QStringLiteral("2026-12-31"), QStringLiteral("2027-01-01"),
            QStringLiteral("2027-12-31")};
}

// A debtor journal of 30.00 on the account, as another workstation's job.
QStringList journalOf30Job(int account)
{
    return {QStringLiteral("journal"), QString::number(account), QStringLiteral("30"), QString::number(test::DeliveredDebitJournalType)};
}

// Debtor Management's move of transaction 9001 from ACC1 to ACC2, as
// another workstation's job.
QStringList moveJob() { return {QStringLiteral("move"), QStringLiteral("9001"), QStringLiteral("11"), QStringLiteral("12")}; }

// Debtor Management's move of transaction 9001 from ACC1 to ACC2.
void moveToAcc2(DbConnection& db)
{
    const auto authorised = debtors::authoriseMove(db, 9001, 11);
    QVERIFY(authorised);
    QVERIFY(!debtors::moveTransaction(db, *authorised, 12).refused);
}

// Every question of a run answered yes.
bool yesToAll(const debtors::RunMessage&) { return true; }

// Another workstation (a worker of its own), and a session of this one
// that sees the sessions waiting on a lock.
struct OtherWorkstation {
    std::unique_ptr<test::JobHelper> jobs;
    std::shared_ptr<DbConnection> watcher;
    explicit OtherWorkstation(PostingEnv& e) : jobs(worker(e)), watcher(e.env->openSecond()) {}
    test::JobHelper::Done finish() { return jobs->finish(); }
    // Its clock set to this workstation's: the code that job ended with.
    int onOurClock()
    {
        jobs->send({QStringLiteral("clock"), Clock::now().toString(Qt::ISODate)});
        return finish().code;
    }
    // It starts `job`: whether the job then waits on a lock.
    bool startsAndWaits(const QStringList& job)
    {
        jobs->send(job);
        return test::waitForLockWaiters(*watcher, 1);
    }
    // A run's progress: at its first step, the run holding what it holds,
    // this workstation starts `job`; `waited` says whether the job then
    // waited on a lock.
    debtors::RunProgress startsOnceHeld(const QStringList& job, bool& waited)
    {
        auto sent = std::make_shared<bool>(false);
        return [this, sent, job, &waited](const QString&, int) {
            if (*sent) return;
            *sent = true;
            waited = startsAndWaits(job);
        };
    }
    // `work` in a transaction of `session`, held open while this
    // workstation starts `job` and until that waits on a lock, then
    // committed (rolled back when `work` failed): whether the job waited.
    bool startsWhileHeld(DbConnection& session, const std::function<void(DbConnection&)>& work, const QStringList& job)
    {
        Transaction tx(session);
        work(session);
        if (QTest::currentTestFailed()) return false;
        const bool waited = startsAndWaits(job);
        if (waited) tx.commit();
        return waited;
    }
};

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

    // The year-end closing the debtors' period through today, at the moment
    // another workstation saves a debtor journal dated today, on ACC1 (a
    // balance row of 100.00) or on ACC2 (no balance row: the journal is its
    // first document and makes the row). Whichever holds the accounting
    // periods first, the other waits for it: a journal that comes once the
    // run holds them is refused with the till's words and writes nothing;
    // a document saved before the run is counted in the year it closes (its
    // opening balance and history), never left in a closed period that no
    // balance counts. The first document of an account holds the run as an
    // account's every document does, though no balance row of its was
    // there for the run to hold.
    void aYearEndAndADebtorDocumentAtOnce_data()
    {
        QTest::addColumn<bool>("runFirst");
        QTest::addColumn<int>("account");
        QTest::newRow("the run first, an account with its balance row") << true << 11;
        QTest::newRow("the run first, an account's first document") << true << 12;
        QTest::newRow("the document first, an account with its balance row") << false << 11;
        QTest::newRow("the document first, an account's first document") << false << 12;
    }
    void aYearEndAndADebtorDocumentAtOnce()
    {
        QFETCH(bool, runFirst);
        QFETCH(int, account);
        if (!test::onPostgres()) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        RaceEnv e;
        e.debtor(12, QStringLiteral("ACC2"), QStringLiteral("Otieno"), nullptr);
        e.journalSetups();
        e.vatOnDebitJournals("15");
        openYear2026(e);
        e.db().execute(QStringLiteral("UPDATE DEBTOR_BALS SET OPENING_BALANCE = 100, CUTOFF_DATE = ? WHERE ACCOUNTID = 11"), {QDate(2026, 5, 31)});
        const Money before = account == 11 ? Money(100) : Money();
        OtherWorkstation other(e);
        QCOMPARE(other.onOurClock(), 0);

        if (runFirst) {
            // The run holds the periods and the balance rows, and has read
            // the year's movements: the journal must wait.
            bool waited = false;
            const debtors::PeriodEndResult r =
                debtors::runYearEnd(e.db(), closing2026(e), yesToAll, other.startsOnceHeld(journalOf30Job(account), waited));
            QVERIFY(r.completed);
            QVERIFY2(waited, "the journal did not wait for the year-end");
            const auto done = other.finish();
            QCOMPARE(done.code, 3);
            // Nothing of it: no row, no number, its balance as the run left it.
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = ?"), {account}), 0);
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), 0);
            QCOMPARE(e.balance(account), before);
        } else {
            const auto till = e.env->openSecond();
            const auto charge = [&](DbConnection& db) { chargeAccount(db, account, Money(30), 9001); };
            QVERIFY2(other.startsWhileHeld(*till, charge, yearEnd2026Job()), "the year-end did not wait for the document");
            const auto done = other.finish();
            QVERIFY2(done.code == 0, qPrintable(done.output));
            // Counted in the year closed: in the opening balance the run
            // carried into 2027, in its history row, and in the balance.
            QCOMPARE(e.sum(QStringLiteral("SELECT OPENING_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {account}), before + Money(30));
            QCOMPARE(e.balance(account), before + Money(30));
            QCOMPARE(e.sum(QStringLiteral("SELECT CLOSING_BALANCE FROM DEBTOR_BALSHISTORY WHERE ACCOUNTID = ? AND PERIODEND = ?"),
                           {account, QDate(2026, 12, 31)}),
                     before + Money(30));
        }
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT LASTAGEINGDAY FROM CONTROLS")).toDate(), QDate(2026, 12, 31));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {account}), runFirst && account == 12 ? 0 : 1);
    }

    // Debtor Management's move of a sale of 30.00 dated today from ACC1 to
    // ACC2 (no balance row yet), at the moment another workstation's
    // year-end closes the debtors' period through today. The run first: the
    // move waits for it, then is refused in the till's words and writes
    // nothing (no log, the sale on ACC1 and in the opening balance the run
    // carried, no balance row for ACC2). The move first: the run waits for
    // it and counts the sale under ACC2 in the year it closes.
    void aYearEndAndAMoveAtOnce_data()
    {
        theRunOrTheOtherFirst("move");
    }
    void aYearEndAndAMoveAtOnce()
    {
        QFETCH(bool, runFirst);
        if (!test::onPostgres()) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        RaceEnv e;
        e.debtor(12, QStringLiteral("ACC2"), QStringLiteral("Otieno"), nullptr);
        openYear2026(e);
        e.db().execute(QStringLiteral("UPDATE DEBTOR_BALS SET OPENING_BALANCE = 100, CUTOFF_DATE = ? WHERE ACCOUNTID = 11"), {QDate(2026, 5, 31)});
        accountSale(e.db(), 11, Money(30), 9001);
        OtherWorkstation other(e);
        QCOMPARE(other.onOurClock(), 0);
        const auto opening = [&](int account) {
            return e.sum(QStringLiteral("SELECT OPENING_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {account});
        };

        if (runFirst) {
            bool waited = false;
            const debtors::PeriodEndResult r = debtors::runYearEnd(e.db(), closing2026(e), yesToAll, other.startsOnceHeld(moveJob(), waited));
            QVERIFY(r.completed);
            QVERIFY2(waited, "the move did not wait for the year-end");
            QCOMPARE(other.finish().code, 3);
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBT_LOG")), 0);
            QCOMPARE(e.count(QStringLiteral("SELECT ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = 9001")), 11);
            QCOMPARE(opening(11), Money(130));
            QCOMPARE(e.balance(11), Money(130));
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 12")), 0);
        } else {
            const auto till = e.env->openSecond();
            QVERIFY2(other.startsWhileHeld(*till, moveToAcc2, yearEnd2026Job()), "the year-end did not wait for the move");
            const auto done = other.finish();
            QVERIFY2(done.code == 0, qPrintable(done.output));
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBT_LOG")), 1);
            QCOMPARE(opening(11), Money(100));
            QCOMPARE(e.balance(11), Money(100));
            QCOMPARE(opening(12), Money(30));
            QCOMPARE(e.balance(12), Money(30));
        }
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT LASTAGEINGDAY FROM CONTROLS")).toDate(), QDate(2026, 12, 31));
    }

    // Account Info's Delete of the account a transaction is being moved
    // to, at the moment Debtor Management moves it there, the target with
    // a balance row of nothing or none at all, the transaction a sale or a
    // debit journal of 30.00. The Delete first: the move waits for it, finds
    // the account gone and writes nothing. The move first: the Delete waits
    // for it and is refused for the balance moved, which the target's stored
    // balance, its rows and its own ledger account all hold.
    void aMoveAndTheTargetsDeleteAtOnce_data()
    {
        QTest::addColumn<bool>("deleteFirst");
        QTest::addColumn<bool>("balanceRow");
        QTest::addColumn<bool>("journal");
        QTest::newRow("the delete first, a balance row of nothing") << true << true << false;
        QTest::newRow("the delete first, no balance row") << true << false << false;
        QTest::newRow("the delete first, a debit journal") << true << true << true;
        QTest::newRow("the move first, no balance row") << false << false << false;
        QTest::newRow("the move first, a balance row of nothing") << false << true << false;
        QTest::newRow("the move first, a debit journal") << false << true << true;
    }
    void aMoveAndTheTargetsDeleteAtOnce()
    {
        QFETCH(bool, deleteFirst);
        QFETCH(bool, balanceRow);
        QFETCH(bool, journal);
        if (!test::onPostgres()) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        RaceEnv e;
        e.debtor(12, QStringLiteral("ACC2"), QStringLiteral("Otieno"), balanceRow ? "0" : nullptr);
        if (journal) {
            Transaction tx(e.db());
            chargeAccount(e.db(), 11, Money(30), 9001);
            tx.commit();
        } else {
            accountSale(e.db(), 11, Money(30), 9001);
        }
        OtherWorkstation other(e);
        QCOMPARE(other.onOurClock(), 0);
        const auto office = e.env->openSecond();
        const auto accountRows = [&] { return e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTORS WHERE ACCOUNTID = 12")); };

        if (deleteFirst) {
            const auto deleteAcc2 = [](DbConnection& db) {
                QCOMPARE(int(debtors::deleteDebtorAccount(db, QStringLiteral("ACC2")).outcome), int(debtors::DebtorDeletion::Outcome::Deleted));
            };
            QVERIFY2(other.startsWhileHeld(*office, deleteAcc2, moveJob()), "the move did not wait for the delete");
            QVERIFY(other.finish().code != 0);
            QCOMPARE(accountRows(), 0);
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBT_LOG")), 0);
            QCOMPARE(e.count(QStringLiteral("SELECT ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = 9001")), 11);
            QCOMPARE(e.balance(11), Money(130));
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 12 AND CURRENT_BALANCE <> 0")), 0);
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), 0);
        } else {
            QVERIFY2(other.startsWhileHeld(*office, moveToAcc2, {QStringLiteral("deleteaccount"), QStringLiteral("ACC2")}),
                     "the delete did not wait for the move");
            const auto done = other.finish();
            QCOMPARE(done.code, 3);
            QCOMPARE(accountRows(), 1);
            QCOMPARE(e.balance(12), Money(30));
            QCOMPARE(debtors::balanceByRows(e.db(), 12), Money(30));
            QCOMPARE(debtors::deletionRefusal(debtors::deletionCheck(e.db(), QStringLiteral("ACC2"))),
                     QStringLiteral("The Account has a balance of \r30.00 "));
            QCOMPARE(e.balance(11), Money(100));
            QCOMPARE(e.ownLedgerMovement(12), Money(30));
            QCOMPARE(e.ownLedgerMovement(11), Money(-30));
        }
    }

    // The reversal of the opening balances from the day after the last
    // ageing day to today, which closes the debtors' period through today,
    // at the moment another workstation saves a debtor journal dated today
    // on ACC1 (ACC3 is a balance closed at the reversal's date, which the
    // run reworks). The run first: the journal waits for it, then is
    // refused in the till's words and writes nothing. The journal first:
    // the run waits for it before it reads.
    void aReversalAndADebtorDocumentAtOnce_data()
    {
        theRunOrTheOtherFirst("journal");
    }
    void aReversalAndADebtorDocumentAtOnce()
    {
        QFETCH(bool, runFirst);
        if (!test::onPostgres()) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        RaceEnv e;
        e.debtor(13, QStringLiteral("ACC3"), QStringLiteral("Banda"), "50");
        e.journalSetups();
        e.vatOnDebitJournals("15");
        openYear2026(e);
        e.db().execute(QStringLiteral("UPDATE DEBTOR_BALS SET OPENING_BALANCE = 50, CUTOFF_DATE = ? WHERE ACCOUNTID = 13"), {QDate(2009, 10, 31)});
        const QDate from(2026, 6, 1);
        const QDate to = Clock::today();
        OtherWorkstation other(e);
        QCOMPARE(other.onOurClock(), 0);

        if (runFirst) {
            // The run holds the periods and the balance rows it reworks.
            bool waited = false;
            const debtors::PeriodEndResult r =
                debtors::reverseOpeningBalances(e.db(), from, to, yesToAll, other.startsOnceHeld(journalOf30Job(11), waited));
            QVERIFY(r.completed);
            QVERIFY2(waited, "the journal did not wait for the reversal");
            QCOMPARE(other.finish().code, 3);
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 0);
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), 0);
            QCOMPARE(e.balance(11), Money(100));
        } else {
            const auto till = e.env->openSecond();
            const auto charge = [](DbConnection& db) { chargeAccount(db, 11, Money(30), 9001); };
            QVERIFY2(other.startsWhileHeld(*till, charge, {QStringLiteral("reverse"), from.toString(Qt::ISODate), to.toString(Qt::ISODate)}),
                     "the reversal did not wait for the journal");
            const auto done = other.finish();
            QVERIFY2(done.code == 0, qPrintable(done.output));
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = 11")), 1);
            QCOMPARE(e.balance(11), Money(130));
        }
        // ACC3 reworked (nothing of its after To), the period closed through today.
        QCOMPARE(e.balance(13), Money(50));
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT CUTOFF_DATE FROM DEBTOR_BALS WHERE ACCOUNTID = 13")).toDate(), to);
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT LASTAGEINGDAY FROM CONTROLS")).toDate(), to);
    }
};

}  // namespace tst_debtorpostingraces

QM_TEST_GUILESS_MAIN(tst_debtorpostingraces::TstDebtorPostingRaces)
#include "tst_debtorpostingraces.moc"
