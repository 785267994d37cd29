// Goods received notes from several workstations at once. First two notes
// (or two transfer receipts) onto one stock line wait behind another
// session's lock on it, and each averages over what the other left; then
// eight workstations post notes freely while a till sells: every unit is
// counted once, the supplier is owed the sum of the lines, no number is
// given twice and the journals balance. A supplier without a ledger
// account of its own gets one account from notes posted at once. A
// Year-End and a note at once, in both orders, for a supplier with its
// balance row and for one whose first document the note is.
#include "core/dbconnection.h"
#include "core/globals.h"
#include "debtors/debtormessagingschema.h"
#include "debtors/periodend.h"
#include "stock/goodsreceived.h"
#include "suppliers/supplierledger.h"
#include "ibtfixture.h"
#include "receiveraces.h"
#include "testmain.h"

#include <QSet>
#include <QSqlQuery>
#include <QtTest>

namespace tst_goodsreceivedraces {

using namespace qm;
using namespace ibtfixture;
using namespace receiveraces;

class TstGoodsReceivedRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two documents held back by a lock on the line: the second averages
    // over the first's units and cost (10 at 5.00, then 10 at 7.00 and 10 at
    // 11.00 in either order: 7.67; a lost update would leave 6.00 or 8.00).
    // The notes' supplier is owed both; the receipts name both branches.
    void twoOnOneLockedLine_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QStringList>("from");  // the supplier or branch of each
        QTest::addColumn<QString>("check");     // a query on what both wrote
        QTest::addColumn<QString>("expected");  // its number
        QTest::newRow("two notes") << "receive" << QStringList{QString::number(kSupplier), QString::number(kSupplier)}
                                   << QStringLiteral("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = %1").arg(kSupplier)
                                   << "180.00";
        QTest::newRow("two transfer receipts") << "transfer" << QStringList{"2", "3"}
                                               << "SELECT COUNT(DISTINCT IBT_BRANCH) FROM TRANSACTIONS" << "2";
    }
    void twoOnOneLockedLine()
    {
        QFETCH(QString, job);
        QFETCH(QStringList, from);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seedTransfers(db);
        product(db, 10);
        line(db, 10, 1, "10", "5", "100");
        auto a = worker(env);
        auto b = worker(env);
        {
            test::LockHolder h(env);
            h.db->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = 10"));
            a->send({job, from[0], "10", "1", "10", "7"});
            b->send({job, from[1], "10", "1", "10", "11"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
            QCOMPARE(answer(*a).code, 0);
            QCOMPARE(answer(*b).code, 0);
        }
        const auto l = db.firstRow("SELECT QUANTITY, COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = 10");
        QCOMPARE(Quantity::fromVariant(l->value(0)), Quantity(30));
        QCOMPARE(money2(l->value(1)), QStringLiteral("7.67"));
        QCOMPARE(Money::fromVariant(db.scalar(check)), *Money::parse(expected));
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), 2);
    }

    // A note for a supplier without a ledger account of its own while
    // another session is giving one (that supplier's, or another's) its
    // sub-account: the note waits, then posts on the account the other
    // committed, or opens its own when the other rolled back; one account
    // per supplier, each under its own number.
    void aSupplierGetsOneLedgerAccountFromDocumentsAtOnce_data()
    {
        QTest::addColumn<int>("other");     // whose account the other session opens
        QTest::addColumn<bool>("commits");  // whether it commits
        QTest::newRow("the same supplier's, committed") << int(kOtherSupplier) << true;
        QTest::newRow("the same supplier's, rolled back") << int(kOtherSupplier) << false;
        QTest::newRow("another supplier's, committed") << int(kSupplier) << true;
    }
    void aSupplierGetsOneLedgerAccountFromDocumentsAtOnce()
    {
        QFETCH(int, other);
        QFETCH(bool, commits);
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        product(db, 10);
        line(db, 10, 1, "10", "5", "100");
        db.execute("UPDATE SUPPLIERS SET GLACCOUNTID = 0");
        const auto ownAccount = [&](int supplier) {
            return db.scalar("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?", {supplier}).toLongLong();
        };
        auto a = worker(env);
        qint64 held = 0;
        {
            test::LockHolder h(env);
            held = catalogue::supplierLedgerAccount(*h.db, other);
            QVERIFY(held != 0);
            a->send({"receive", QString::number(kOtherSupplier), "10", "1", "2", "7"});
            QVERIFY(test::waitForLockWaiters(db, 1));
            if (commits) h.release();
            else h.tx.reset();
        }
        QCOMPARE(answer(*a).code, 0);
        const qint64 account = ownAccount(kOtherSupplier);
        if (other == kOtherSupplier && commits) QCOMPARE(account, held);
        if (other != kOtherSupplier) QCOMPARE(ownAccount(other), held);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES WHERE MAINACCOUNTNO = '2200' AND SUBACCOUNTNO <> '000'").toInt(),
                 other != kOtherSupplier && commits ? 2 : 1);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT SUBACCOUNTNO) FROM ACC_ACCOUNTNAMES WHERE MAINACCOUNTNO = '2200'").toInt(),
                 other != kOtherSupplier && commits ? 3 : 2);
        QCOMPARE(money2(db.scalar("SELECT SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?", {account})), QStringLiteral("14.00"));
        QCOMPARE(money2(db.scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS")), QStringLiteral("0.00"));
    }

    // The Year-End closing the creditors' year through the note's day at the
    // moment another workstation saves a goods received note dated that
    // day, for a supplier with a balance row of 100.00 or for one without
    // (the note is its first document and makes the row). Whichever holds
    // the accounting periods first, the other waits for it: a note that
    // comes once the run holds them is refused in the creditors' words and
    // writes nothing (no row, number, stock, ledger row, account or balance
    // row); a note saved before the run is counted in the year it closes
    // (the opening balance the run carries forward, and the balance). Never
    // a debt the run leaves behind in a closed period that no listing,
    // ageing or later Year-End counts: the first document of a supplier
    // orders itself against the run as every document does, though the run
    // had no balance row of it to hold.
    void aYearEndAndAGoodsReceivedNoteAtOnce_data()
    {
        QTest::addColumn<bool>("runFirst");
        QTest::addColumn<int>("supplier");
        QTest::newRow("the run first, a supplier with its balance row") << true << int(kOtherSupplier);
        QTest::newRow("the run first, a supplier's first document") << true << int(kSupplier);
        QTest::newRow("the note first, a supplier with its balance row") << false << int(kOtherSupplier);
        QTest::newRow("the note first, a supplier's first document") << false << int(kSupplier);
    }
    void aYearEndAndAGoodsReceivedNoteAtOnce()
    {
        QFETCH(bool, runFirst);
        QFETCH(int, supplier);
        if (!test::onPostgres()) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        // (with the debtors' balance history, which the run writes)
        test::TestEnv env(modules() << debtors::messagingSchemaModule());
        DbConnection& db = env.db();
        seed(db);
        product(db, 10);
        line(db, 10, 1, "10", "5", "100");
        // The year 2026 open with its thirteen accounting periods; the
        // period closed at 31 May, the supplier with its row owed 100.00.
        test::openYearPeriods(db, 2026);
        db.execute("UPDATE CONTROLS SET FIRSTDAY = ?, LASTDAY = ?", {QDate(2026, 5, 1), QDate(2026, 5, 31)});
        db.execute("UPDATE CREDITOR_BALS SET OPENING_BALANCE = 100, CURRENT_BALANCE = 100, CUTOFF_DATE = ?", {QDate(2026, 5, 31)});
        const Money before = supplier == kOtherSupplier ? Money(100) : Money();
        const auto state = [&] {
            QStringList parts;
            for (const char* sql : {"SELECT COUNT(*) FROM TRANSACTIONS", "SELECT COUNT(*) FROM ACC_GLTRANSACTIONS", "SELECT COUNT(*) FROM ACC_ACCOUNTNAMES",
                                    "SELECT NEXTTRANSACTIONNO FROM CONTROLS", "SELECT NEXTPURCHASENO FROM CONTROLS",
                                    "SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 10"})
                parts << db.scalar(QString::fromLatin1(sql)).toString();
            return parts.join('/');
        };
        const QString untouched = state();
        auto other = worker(env);
        const auto watcher = env.openSecond();

        if (runFirst) {
            bool sent = false;
            bool waited = false;
            const debtors::YearEndSetup setup = debtors::loadYearEnd(db, QDate(2026, 6, 15));
            const debtors::PeriodEndResult r = debtors::runYearEnd(
                db, debtors::YearEndInput{QDate(2026, 6, 1), QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2027, 12, 31), setup.nextPeriods, 4, 0,
                                          QDate(2026, 6, 15)},
                [](const debtors::RunMessage&) { return true; },
                [&](const QString&, int) {
                    // The run holds the periods and the balance rows, and has
                    // read the year's movements: the note must wait.
                    if (sent) return;
                    sent = true;
                    other->send({"receive", QString::number(supplier), "10", "1", "5", "7"});
                    waited = test::waitForLockWaiters(*watcher, 1);
                });
            QVERIFY(r.completed);
            QVERIFY2(waited, "the note did not wait for the year-end");
            const auto done = other->finish();
            QCOMPARE(done.code, 1);
            QVERIFY2(done.output.contains("REFUSED Invalid Transaction Date. Your Date Does Not Fall Into The Current Creditors Period"),
                     qPrintable(done.output));
            // Nothing of it: no row, number, stock, ledger row or account,
            // the balance as the run left it, no balance row for a first one.
            QCOMPARE(state(), untouched);
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {supplier}).toInt(), supplier == kOtherSupplier ? 1 : 0);
            if (supplier == kOtherSupplier)
                QCOMPARE(Money::fromVariant(db.scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {supplier})), before);
        } else {
            bool sent = false;
            bool waited = false;
            stock::GoodsReceivedNote n = note(db, {received(10, 1, "5", "7", "14", 1, "7")});
            n.supplierCode = supplier;
            n.lineWritten = [&] {
                // The note holds the periods shared and the balance row:
                // the run must wait.
                if (sent) return;
                sent = true;
                other->send({"yearend", "2026-06-01", "2026-12-31", "2027-01-01", "2027-12-31"});
                waited = test::waitForLockWaiters(*watcher, 1);
            };
            const auto out = stock::postGoodsReceived(db, n);
            if (const auto* refused = std::get_if<stock::ReceiptRefusal>(&out)) QFAIL(qPrintable(refused->text));
            QVERIFY2(waited, "the year-end did not wait for the note");
            const auto done = other->finish();
            QVERIFY2(done.code == 0, qPrintable(done.output));
            // Counted in the year closed: in the opening balance the run
            // carried into 2027, and in the balance.
            const auto row = db.firstRow("SELECT OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {supplier});
            QVERIFY(row);
            QCOMPARE(Money::fromVariant(row->value(0)), before + Money(35));
            QCOMPARE(Money::fromVariant(row->value(1)), before + Money(35));
            QCOMPARE(row->value(2).toDate(), QDate(2026, 12, 31));
        }
        QCOMPARE(db.scalar("SELECT LASTAGEINGDAY FROM CONTROLS").toDate(), QDate(2026, 12, 31));
    }

    // Eight workstations × 50 notes and a till selling from the same lines.
    void eightReceiversAndATill()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        for (int code = 10; code <= 13; ++code) {
            product(db, code);
            line(db, code, 1, "1000", "5", "100");
        }
        constexpr int kReceivers = 8;
        constexpr int kRounds = 50;
        std::vector<std::unique_ptr<test::JobHelper>> helpers;
        for (int i = 0; i <= kReceivers; ++i) helpers.push_back(worker(env));
        QMap<int, int> received;  // product → units
        int sold = 0;
        Money owed;
        QSet<qint64> transNos, docNos;
        for (int round = 0; round < kRounds; ++round) {
            QList<QStringList> jobs;
            for (int w = 0; w < kReceivers; ++w) {
                // Two shared lines in opposite orders, and a line of the
                // workstation's own product, made on its first note.
                const int p1 = 10 + (w + round) % 4, p2 = 10 + (w + round + 2) % 4;
                const int units1 = 1 + (w + round) % 5, units2 = 2;
                const QString cost1 = QStringLiteral("%1.25").arg(4 + w % 3), cost2 = QStringLiteral("6.10");
                jobs.append({"receive", QString::number(kSupplier), QString::number(p2), "1", QString::number(units2), cost2,
                             QString::number(p1), "1", QString::number(units1), cost1, QString::number(100 + w), "2", "1", "3"});
                received[p1] += units1;
                received[p2] += units2;
                received[100 + w] += 1;
                owed += Money(units1) * *Money::parse(cost1) + Money(units2) * *Money::parse(cost2) + Money(3);
            }
            jobs.append({"sell", QString::number(10 + round % 4), "3"});
            test::sendRound(helpers, jobs, round);
            takeReceipts(helpers, kReceivers, transNos, docNos);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(answer(*helpers[kReceivers]).code, 0);
        }
        // Units: start + received - sold, line by line.
        for (int code = 10; code <= 13; ++code) {
            const int soldHere = 3 * ((kRounds - (code - 10) + 3) / 4);
            const Quantity units = Quantity::fromVariant(
                db.scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND WAREHOUSEID = 1", {code}));
            QCOMPARE(units, Quantity(1000 + received[code] - soldHere));
            sold += soldHere;
        }
        QCOMPARE(sold, 3 * kRounds);
        for (int w = 0; w < kReceivers; ++w)
            QCOMPARE(Quantity::fromVariant(db.scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND WAREHOUSEID = 2", {100 + w})),
                     Quantity(kRounds));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE >= 100").toInt(), kReceivers);
        // The supplier is owed the sum of the lines; the rows say the same.
        QCOMPARE(Money::fromVariant(db.scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {kSupplier})), owed);
        QCOMPARE(Money::fromVariant(db.scalar("SELECT SUM(LINETOTAL) FROM TRANSACTIONS")), owed);
        QCOMPARE(transNos.size(), kReceivers * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), kReceivers * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS").toInt(), kReceivers * kRounds);
        // Each note's journals (its type's and the supplier's credit) balance.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM (SELECT TRANSNO FROM ACC_GLTRANSACTIONS GROUP BY TRANSNO "
                           "HAVING SUM(DR_AMOUNT) <> SUM(CR_AMOUNT)) X")
                     .toInt(),
                 0);
        QCOMPARE(money2(db.scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS")), QStringLiteral("0.00"));
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS").toInt(), 2 * kReceivers * kRounds);
    }
};

}  // namespace tst_goodsreceivedraces

QM_TEST_GUILESS_MAIN(tst_goodsreceivedraces::TstGoodsReceivedRaces)
#include "tst_goodsreceivedraces.moc"
