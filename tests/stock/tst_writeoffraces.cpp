// Write-offs from several workstations at once. First two write-offs of one
// stock line wait behind another session's lock on it, and the second row
// starts from what the first left; then eight workstations write off freely
// while a till sells from the same lines: every unit is counted once, no
// document number is given twice and the journals balance.
#include "core/dbconnection.h"
#include "core/globals.h"
#include "jobs.h"
#include "testmain.h"
#include "stock/exitconfirmation.h"
#include "writeofffixture.h"

#include <QSet>
#include <QSqlQuery>
#include <QtTest>

namespace tst_writeoffraces {

using namespace qm;
using namespace writeofffixture;

std::unique_ptr<test::JobHelper> worker(test::TestEnv& env) { return test::startWorkerJobs(env, QStringLiteral(QM_WRITEOFF_WORKER)); }

test::JobHelper::Done answer(test::JobHelper& t)
{
    test::JobHelper::Done d = t.finish();
    if (d.code != 0) qWarning("worker: %s", qPrintable(d.output));
    return d;
}

Quantity stockOf(DbConnection& db, int code, int pack, int warehouse)
{
    return Quantity::fromVariant(
        db.scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?", {code, pack, warehouse}));
}

class TstWriteOffRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two write-offs held back by a lock on the line: 5 and 7 units of 100
    // leave 88, and the rows read 100 → 95 → 88 or 100 → 93 → 88 (a lost
    // update would leave 95 or 93, or two rows starting from 100).
    void twoWriteOffsOnOneLockedLine()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        auto a = worker(env);
        auto b = worker(env);
        {
            test::LockHolder h(env);
            h.db->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = 10 AND WAREHOUSEID = 1"));
            a->send({"writeoff", "10", "24", "1", "5"});
            b->send({"writeoff", "10", "24", "1", "7"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
            QCOMPARE(answer(*a).code, 0);
            QCOMPARE(answer(*b).code, 0);
        }
        QCOMPARE(stockOf(db, 10, 24, 1), Quantity(88));
        QSqlQuery q = db.exec("SELECT ORIGINALQTY, QTYLEFT FROM TRANSACTIONS ORDER BY ORIGINALQTY DESC");
        QStringList chain;
        while (q.next()) chain << Quantity::fromVariant(q.value(0)).toString(0) + "-" + Quantity::fromVariant(q.value(1)).toString(0);
        QVERIFY2(chain == QStringList({"100-95", "95-88"}) || chain == QStringList({"100-93", "93-88"}), qPrintable(chain.join(' ')));
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), 2);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS").toInt(), 2);
    }

    // Eight workstations × 50 write-offs over three shared lines, in
    // changing orders, and a till selling from two of them.
    void eightWritersAndATill()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        struct Line {
            int code, pack, warehouse;
        };
        const Line lines[] = {{10, 24, 1}, {11, 3, 1}, {10, 24, 2}};
        const Quantity start[] = {stockOf(db, 10, 24, 1), stockOf(db, 11, 3, 1), stockOf(db, 10, 24, 2)};
        constexpr int kWriters = 8;
        constexpr int kRounds = 50;
        std::vector<std::unique_ptr<test::JobHelper>> helpers;
        for (int i = 0; i <= kWriters; ++i) helpers.push_back(worker(env));
        int out[3] = {0, 0, 0};
        QSet<qint64> transNos, docNos;
        for (int round = 0; round < kRounds; ++round) {
            QList<QStringList> jobs;
            for (int w = 0; w < kWriters; ++w) {
                const int first = (w + round) % 3, second = (w + round + 1 + w % 2) % 3;
                const int u1 = 1 + (w + round) % 4, u2 = 2;
                QStringList job{"writeoff"};
                for (const auto& [i, units] : {std::pair{first, u1}, std::pair{second, u2}}) {
                    job << QString::number(lines[i].code) << QString::number(lines[i].pack) << QString::number(lines[i].warehouse)
                        << QString::number(units);
                    out[i] += units;
                }
                jobs.append(job);
            }
            const int sold = round % 2;  // line 0 or line 1
            jobs.append({"sell", QString::number(lines[sold].code), QString::number(lines[sold].pack), "3"});
            out[sold] += 3;
            test::sendRound(helpers, jobs, round);
            for (int w = 0; w < kWriters; ++w) {
                const auto d = answer(*helpers[w]);
                QCOMPARE(d.code, 0);
                const QStringList f = d.output.split('\n').filter("TRANS ").value(0).split(' ');
                QVERIFY2(f.size() >= 4, qPrintable(d.output));
                QVERIFY2(!transNos.contains(f[1].toLongLong()), "a transaction number given twice");
                QVERIFY2(!docNos.contains(f[3].toLongLong()), "a document number given twice");
                transNos.insert(f[1].toLongLong());
                docNos.insert(f[3].toLongLong());
            }
            QCOMPARE(answer(*helpers[kWriters]).code, 0);
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(stockOf(db, lines[i].code, lines[i].pack, lines[i].warehouse), start[i] - Quantity(out[i]));
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), kWriters * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS").toInt(), kWriters * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 2 * kWriters * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM (SELECT TRANSNO FROM ACC_GLTRANSACTIONS GROUP BY TRANSNO "
                           "HAVING SUM(DR_AMOUNT) <> SUM(CR_AMOUNT)) X")
                     .toInt(),
                 0);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS").toInt(), kWriters * kRounds);
    }

    // Decisions on one waiting exit held back by a lock on its rows, then
    // free-running rounds: two confirmations take the stock once, a
    // confirmation against a dis-confirmation gives one outcome, and a sale
    // of the same stock line meanwhile keeps every unit counted.
    void decisionsOnOneExit()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        const auto waiting = [&](const char* units) {
            stock::WriteOffDocument d = document(db, {writeOffLine(10, 24, units, "10")});
            d.reauthorize = true;
            return std::get<stock::SavedWriteOff>(stock::postWriteOff(db, d)).transNo;
        };
        std::vector<std::unique_ptr<test::JobHelper>> helpers;
        for (int i = 0; i < 3; ++i) helpers.push_back(worker(env));
        const auto decided = [&](test::JobHelper& h) { return answer(h).output.contains("DECIDED"); };
        int taken = 0;  // units confirmed off the line
        {
            const qint64 t = waiting("7");
            test::LockHolder h(env);
            h.db->execute(QStringLiteral("UPDATE TRANSACTIONS SET QUANTITY = QUANTITY WHERE TRANSNO = ?"), {t});
            helpers[0]->send({"confirm", QString::number(t), "5"});
            helpers[1]->send({"confirm", QString::number(t), "6"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
            QCOMPARE(int(decided(*helpers[0])) + int(decided(*helpers[1])), 1);
            taken += 7;
        }
        QCOMPARE(stockOf(db, 10, 24, 1), Quantity(100 - taken));
        int sold = 0;
        constexpr int kRounds = 40;
        for (int round = 0; round < kRounds; ++round) {
            const qint64 t = waiting("3");
            const bool twoConfirms = round % 2 == 0;
            test::sendRound(helpers,
                            {{"confirm", QString::number(t), "5"},
                             {twoConfirms ? "confirm" : "disconfirm", QString::number(t), "6"},
                             {"sell", "10", "24", "1"}},
                            round);
            const bool first = decided(*helpers[0]), second = decided(*helpers[1]);
            QCOMPARE(answer(*helpers[2]).code, 0);
            ++sold;
            QCOMPARE(int(first) + int(second), 1);
            const int confirmedBy = db.scalar("SELECT MAX(CONFIRMEDBY) FROM TRANSACTIONS WHERE TRANSNO = ?", {t}).toInt();
            const int disconfirmedBy = db.scalar("SELECT MAX(DISCONFIRMEDBY) FROM TRANSACTIONS WHERE TRANSNO = ?", {t}).toInt();
            QVERIFY((confirmedBy != 0) != (disconfirmedBy != 0));
            if (confirmedBy != 0) taken += 3;
        }
        QCOMPARE(stockOf(db, 10, 24, 1), Quantity(100 - taken - sold));
        // Every dis-confirmed write-off's journals net to zero.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM (SELECT T.TRANSNO FROM ACC_GLTRANSACTIONS T WHERE T.TRANSNO IN "
                           "(SELECT TRANSNO FROM TRANSACTIONS WHERE DISCONFIRMEDBY <> 0) GROUP BY T.TRANSNO, T.ACCOUNTID "
                           "HAVING SUM(T.DR_AMOUNT) <> SUM(T.CR_AMOUNT)) X")
                     .toInt(),
                 0);
    }
};

}  // namespace tst_writeoffraces

QM_TEST_GUILESS_MAIN(tst_writeoffraces::TstWriteOffRaces)
#include "tst_writeoffraces.moc"
