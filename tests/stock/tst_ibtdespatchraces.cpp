// Despatches to another branch from several workstations at once. First a
// despatch and a till's sale of one stock line wait behind another session's
// lock on it: both take their units, and the despatch's row reads what the
// line held when it got the lock. Then six workstations despatch freely
// while one sets off amounts and a till sells from the same lines: every
// unit is counted once, no number is given twice and the journals balance.
#include "core/dbconnection.h"
#include "core/globals.h"
#include "despatchfixture.h"
#include "jobs.h"
#include "testmain.h"

#include <QSet>
#include <QSqlQuery>
#include <QtTest>

namespace tst_ibtdespatchraces {

using namespace qm;
using namespace despatchfixture;

std::unique_ptr<test::JobHelper> worker(test::TestEnv& env) { return test::startWorkerJobs(env, QStringLiteral(QM_DESPATCH_WORKER)); }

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

// "TRANS <no> DOC <no>" of a worker's answer.
std::pair<qint64, qint64> numbersOf(const QString& output)
{
    const QStringList f = output.split('\n').filter("TRANS ").value(0).split(' ');
    return {f.value(1).toLongLong(), f.value(3).toLongLong()};
}

class TstIbtDespatchRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 24 units despatched and 3 sold of 100, both held back by a lock on
    // the line: 73 left, and the despatch's row starts from 100 or 97 (a
    // lost update would leave 76 or 97).
    void despatchAndSaleOnOneLockedLine()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        auto despatcher = worker(env);
        auto till = worker(env);
        {
            test::LockHolder h(env);
            h.db->execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = ? AND WAREHOUSEID = 1"), {kProduct});
            despatcher->send({"despatch", QString::number(kProduct), "12", "1", "24"});
            till->send({"sell", QString::number(kProduct), "12", "3"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
            QCOMPARE(answer(*despatcher).code, 0);
            QCOMPARE(answer(*till).code, 0);
        }
        QCOMPARE(stockOf(db, kProduct, 12, 1), Quantity(73));
        const auto row = db.firstRow("SELECT ORIGINALQTY, QTYLEFT FROM TRANSACTIONS");
        const QString chain = Quantity::fromVariant(row->value(0)).toString(0) + "-" + Quantity::fromVariant(row->value(1)).toString(0);
        QVERIFY2(chain == "100-76" || chain == "97-73", qPrintable(chain));
    }

    // Six workstations × 40 despatches over three shared lines in changing
    // orders, a workstation setting off amounts and a till selling.
    void freeRoundsWithSetOffs()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        struct Line {
            int code, pack, warehouse;
        };
        const Line lines[] = {{10, 24, 1}, {11, 3, 1}, {kProduct, 12, 1}};
        const Quantity start[] = {stockOf(db, 10, 24, 1), stockOf(db, 11, 3, 1), stockOf(db, kProduct, 12, 1)};
        constexpr int kDespatchers = 6;
        constexpr int kRounds = 40;
        std::vector<std::unique_ptr<test::JobHelper>> helpers;
        for (int i = 0; i < kDespatchers + 2; ++i) helpers.push_back(worker(env));
        int out[3] = {0, 0, 0};
        QSet<qint64> transNos, despatchNos, setOffNos;
        for (int round = 0; round < kRounds; ++round) {
            QList<QStringList> jobs;
            for (int w = 0; w < kDespatchers; ++w) {
                const int first = (w + round) % 3, second = (w + round + 1 + w % 2) % 3;
                QStringList job{"despatch"};
                for (const auto& [i, units] : {std::pair{first, 1 + (w + round) % 4}, std::pair{second, 2}}) {
                    job << QString::number(lines[i].code) << QString::number(lines[i].pack) << QString::number(lines[i].warehouse)
                        << QString::number(units);
                    out[i] += units;
                }
                jobs.append(job);
            }
            jobs.append({"setoff", QString::number(100 + round)});
            const int sold = round % 3;
            jobs.append({"sell", QString::number(lines[sold].code), QString::number(lines[sold].pack), "2"});
            out[sold] += 2;
            test::sendRound(helpers, jobs, round);
            for (int w = 0; w <= kDespatchers; ++w) {
                const auto d = answer(*helpers[w]);
                QCOMPARE(d.code, 0);
                const auto [trans, doc] = numbersOf(d.output);
                QVERIFY2(trans != 0 && !transNos.contains(trans), "a transaction number given twice");
                transNos.insert(trans);
                QSet<qint64>& docs = w < kDespatchers ? despatchNos : setOffNos;
                QVERIFY2(!docs.contains(doc), "a document number given twice");
                docs.insert(doc);
            }
            QCOMPARE(answer(*helpers[kDespatchers + 1]).code, 0);
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(stockOf(db, lines[i].code, lines[i].pack, lines[i].warehouse), start[i] - Quantity(out[i]));
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), (kDespatchers + 1) * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = 10 AND IBT_BRANCH = 3").toInt(), kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONTOTALS").toInt(), kDespatchers * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM (SELECT TRANSNO FROM ACC_GLTRANSACTIONS GROUP BY TRANSNO "
                           "HAVING SUM(DR_AMOUNT) <> SUM(CR_AMOUNT)) X")
                     .toInt(),
                 0);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS").toInt(), kDespatchers * kRounds);
    }
};

}  // namespace tst_ibtdespatchraces

QM_TEST_GUILESS_MAIN(tst_ibtdespatchraces::TstIbtDespatchRaces)
#include "tst_ibtdespatchraces.moc"
