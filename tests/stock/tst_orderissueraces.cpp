// Manufacturing orders handed over from several workstations at once. First
// a workstation's issue waits on the order's lines while another issue of
// the same order is being written, and finds less outstanding than it had
// listed: it is refused, nothing passes what was ordered. Then eight
// workstations issue one order in free rounds from lists they read before
// the others wrote: QTYGIVEN never passes QUANTITY, the issue rows add up to
// it, no issue number is given twice, and the order closes once.
#include "jobs.h"
#include "orderissuefixture.h"
#include "testmain.h"

#include <QSet>
#include <QtTest>

namespace tst_orderissueraces {

using namespace qm;
using namespace qm::stock;
using namespace orderissuefixture;

class TstOrderIssueRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldThenFreeRounds()
    {
        test::TestEnv env(modules(), ordersSeed());
        DbConnection& db = env.db();
        const qint32 orderNo = save(db, order({orderLine(kCream, "20", "1", "10", "14.50"), orderLine(kTablets, "20", "12", "8", "24"),
                                               orderLine(kCream, "20", "1", "10", "14.50")}));
        QVERIFY(orderNo > 0);
        constexpr int kTills = 8, kRounds = 6;
        std::vector<std::unique_ptr<test::JobHelper>> tills;
        for (int i = 0; i < kTills; ++i) tills.push_back(test::startWorkerJobs(env, QStringLiteral(QM_ORDERISSUE_WORKER)));
        QSet<int> numbers;
        int issues = 0;
        const auto took = [&](const QString& output) {
            const QStringList f = output.trimmed().split(' ');
            if (f.value(0) != QLatin1String("ISSUE")) return false;
            numbers.insert(f.value(1).toInt());
            ++issues;
            return true;
        };
        {
            // Another workstation is writing its issue of 15 of the first
            // line; this one listed 20 outstanding and hands over 10.
            test::LockHolder h(env);
            QVERIFY(std::holds_alternative<OrderIssued>(IssueOrder(*h.db, issueOf(*h.db, orderNo, {"15", "0", "0"}))));
            tills[0]->send({"issue", QString::number(orderNo), "10", "0", "0"});
            QVERIFY(test::waitForLockWaiters(db, 1));
            h.release();
            ++issues;
            numbers.insert(kFirstIssue);
        }
        const test::JobHelper::Done held = tills[0]->finish();
        QVERIFY2(held.code == 0, qPrintable(held.output));
        QCOMPARE(held.output.trimmed(), QStringLiteral("REFUSED"));
        QCOMPARE(givenOf(db, orderNo), (QStringList{"15", "0", "0"}));

        // Free rounds: each asks for more than is left before the end.
        for (int r = 0; r < kRounds; ++r) {
            QList<QStringList> jobs;
            for (int i = 0; i < kTills; ++i)
                jobs << QStringList{"issue", QString::number(orderNo), QString::number((i + r) % 2), QString::number(1 + i % 3),
                                    QString::number((r % 2) * 2)};
            test::sendRound(tills, jobs, r);
            for (auto& t : tills) {
                const test::JobHelper::Done d = t->finish();
                QVERIFY2(d.code == 0, qPrintable(d.output));
                took(d.output);
            }
            QVERIFY(db.scalar("SELECT COUNT(*) FROM MNU_ORDERS WHERE ORDERNO = ? AND QTYGIVEN > QUANTITY", {orderNo}).toInt() == 0);
        }
        QVERIFY(issues > 1);
        QVERIFY(issues < 1 + kRounds * kTills);  // some were refused
        // The rest, handed over here, closes the order.
        const QList<OrderIssueLine> left = LoadOrderLines(db, orderNo);
        QStringList rest;
        for (const OrderIssueLine& l : left) rest << fmt::plain(l.outstanding);
        const auto last = IssueOrder(db, issueOf(db, orderNo, rest));
        QVERIFY(std::holds_alternative<OrderIssued>(last));
        numbers.insert(std::get<OrderIssued>(last).issueId);
        ++issues;

        QCOMPARE(givenOf(db, orderNo), (QStringList{"20", "20", "20"}));
        QCOMPARE(int(numbers.size()), issues);
        QCOMPARE(Counters::peek(db, "NEXT_ORDERISSUEID"), qint64(kFirstIssue + issues));
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT ORDERISSUEID) FROM MNU_ORDERSISSUED WHERE ORDERNO = ?", {orderNo}).toInt() <= issues, true);
        // What the rows hand over is what the lines were raised by.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM MNU_ORDERS O WHERE O.ORDERNO = ? AND O.QTYGIVEN <> "
                           "(SELECT SUM(I.QTYGIVEN) FROM MNU_ORDERSISSUED I WHERE I.ORDERNO = O.ORDERNO AND I.ORDERLINENO = O.ORDERLINENO)",
                           {orderNo})
                     .toInt(),
                 0);
        QCOMPARE(closingRows(db, orderNo), 1);
        QCOMPARE(givenOf(db, kTwoLines), (QStringList{"0", "0"}));
    }
};

}  // namespace tst_orderissueraces

QM_TEST_GUILESS_MAIN(tst_orderissueraces::TstOrderIssueRaces)
#include "tst_orderissueraces.moc"
