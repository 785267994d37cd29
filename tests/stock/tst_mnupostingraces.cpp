// Materials of manufacturing orders posted from several workstations at
// once. Two postings that each complete one order, and an issue closing it,
// are held back by another session's lock on the order's lines, then all go
// on: all commit, and the order has one closing row. Then free-running
// rounds of Manu and D-Manu on shared orders and materials: no transaction
// number twice, every material's stock what its rows say, and D-Manus
// racing for one order's material return no more than was taken. Last, an
// order finished from both sides at once: the issue of what is outstanding
// and the materials of the one line without any, each of which closes it.
#include "jobs.h"
#include "mnupostingfixture.h"
#include "orderissuefixture.h"
#include "testmain.h"

#include <QSet>
#include <QtTest>

namespace tst_mnupostingraces {

using namespace qm;
using namespace qm::stock;
using namespace mnupostingfixture;

using Helpers = std::vector<std::unique_ptr<test::JobHelper>>;

Helpers start(const test::TestEnv& env, int n)
{
    Helpers h;
    for (int i = 0; i < n; ++i) h.push_back(test::startWorkerJobs(env, QStringLiteral(QM_MNUPOSTING_WORKER)));
    return h;
}

// The order's further orders: copies of order 57 under the numbers given.
void copyOrder(DbConnection& db, qint32 orderNo)
{
    save(db, order({orderLine(kTablets, "12", "12", "8", "24"), orderLine(kCream, "3", "1", "10", "14.50")}));
    QCOMPARE(db.scalar("SELECT MAX(ORDERNO) FROM MNU_ORDERS").toInt(), orderNo);
}

// An order of two lines as order 57 (twelve tablets, three creams), saved
// and brought to one step short of done from both sides: line 1 handed over
// in full and a cream posted for it, line 2 with one cream outstanding and
// no materials. Gives the order number, or 0 when a step failed.
qint32 nearlyDoneOrder(DbConnection& db, qint32 orderNo, QSet<int>& issueIds, QSet<qint64>& transNos)
{
    if (orderNo == 0) orderNo = save(db, order({orderLine(kTablets, "12", "12", "8", "24"), orderLine(kCream, "3", "1", "10", "14.50")}));
    const auto issued = IssueOrder(db, orderissuefixture::issueOf(db, orderNo, {"12", "2"}));
    const auto posted = ManufacturingPostings::manufacture(db, posting({material(kCream, "1", 1)}, orderNo));
    if (!std::holds_alternative<OrderIssued>(issued) || !std::holds_alternative<PostedMaterials>(posted)) return 0;
    if (std::get<OrderIssued>(issued).closed || std::get<PostedMaterials>(posted).orderClosed) return 0;
    issueIds.insert(std::get<OrderIssued>(issued).issueId);
    transNos.insert(std::get<PostedMaterials>(posted).transNo);
    return orderNo;
}

// What a worker's issue or Manu came to: its number (0 when refused) and
// whether it wrote the order's closing row.
struct Outcome {
    qint64 number = 0;
    bool closed = false;
};
std::optional<Outcome> outcomeOf(const test::JobHelper::Done& d)
{
    const QStringList f = d.output.trimmed().split(' ');
    if (d.code == 0 && f.size() == 3 && f[0] == QLatin1String("issue")) return Outcome{f[1].toLongLong(), f[2] == QLatin1String("1")};
    if (d.code == 0 && f.size() == 2) return Outcome{f[0].toLongLong(), f[1] == QLatin1String("1")};
    if (f.value(0) == QLatin1String("refused")) return Outcome{};
    return std::nullopt;
}

class TstMnuPostingRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldBackThenClosingTogether()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        Helpers w = start(env, 3);
        {
            // Another workstation is issuing the order and holds its lines.
            test::LockHolder h(env);
            h.db->execute("UPDATE MNU_ORDERS SET QTYGIVEN = QTYGIVEN WHERE ORDERNO = ?", {kOrder});
            w[0]->send({"manu", "57", "1", QString::number(kCream), "2"});
            w[1]->send({"manu", "57", "2", QString::number(kTablets), "3"});
            w[2]->send({"close", "57"});
            QVERIFY(test::waitForLockWaiters(db, 3));
            h.release();
        }
        QStringList closedBy;
        for (int i = 0; i < 2; ++i) {
            const test::JobHelper::Done d = w[size_t(i)]->finish();
            QVERIFY2(d.code == 0, qPrintable(d.output));
            closedBy << d.output.trimmed().section(' ', 1);
        }
        const test::JobHelper::Done c = w[2]->finish();
        QVERIFY2(c.code == 0, qPrintable(c.output));
        closedBy << c.output.trimmed();
        // Whoever came last to a complete order found it closed.
        QCOMPARE(closedBy.count("1"), 1);
        QCOMPARE(closings(db), 1);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), 2);
        QCOMPARE(stockOf(db, kCream), "98");
        QCOMPARE(stockOf(db, kTablets), "97");
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 847);
    }

    void freeRunningRounds()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        copyOrder(db, 58);
        constexpr int kWorkers = 8, kRounds = 15;
        Helpers w = start(env, kWorkers);
        // Two orders, two materials, both lines: each order and each stock
        // line is posted to by four workers at once.
        QList<QStringList> jobs;
        for (int i = 0; i < kWorkers; ++i)
            jobs << QStringList{"rounds", QString::number(57 + i % 2), QString::number(1 + (i / 2) % 2), QString::number(i % 4 < 2 ? kCream : kTablets),
                                QString::number(kRounds)};
        test::sendRound(w, jobs, 0);
        QSet<qint64> numbers;
        int given = 0;
        for (auto& h : w) {
            const test::JobHelper::Done d = h->finish();
            QVERIFY2(d.code == 0, qPrintable(d.output));
            for (const QString& n : d.output.trimmed().split(' ')) {
                numbers.insert(n.toLongLong());
                ++given;
            }
        }
        QCOMPARE(given, kWorkers * kRounds * 2);
        QCOMPARE(int(numbers.size()), given);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), given);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 845 + given);
        // Every unit that left came back.
        QCOMPARE(stockOf(db, kCream), "100");
        QCOMPARE(stockOf(db, kTablets), "100");
        const ManufactureTypes t = *manufactureTypes(db);
        for (const qint32 o : {57, 58}) QVERIFY(ManufacturingPostings::posted(db, o, t).isEmpty());
    }

    void deManusRacingForOneMaterial()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        QVERIFY(std::holds_alternative<PostedMaterials>(ManufacturingPostings::manufacture(db, posting({material(kCream, "10", 1)}))));
        constexpr int kWorkers = 8;
        Helpers w = start(env, kWorkers);
        {
            test::LockHolder h(env);
            h.db->execute("UPDATE MNU_ORDERS SET QTYGIVEN = QTYGIVEN WHERE ORDERNO = ?", {kOrder});
            w[0]->send({"demanu", "57", "1", QString::number(kCream), "3"});
            QVERIFY(test::waitForLockWaiters(db, 1));
            h.release();
        }
        Helpers rest;
        for (int i = 1; i < kWorkers; ++i) rest.push_back(std::move(w[size_t(i)]));
        QList<QStringList> jobs;
        for (int i = 1; i < kWorkers; ++i) jobs << QStringList{"demanu", "57", "1", QString::number(kCream), "3"};
        test::sendRound(rest, jobs, 0);
        int posted = 0, refused = 0;
        const auto collect = [&](test::JobHelper& h) {
            const test::JobHelper::Done d = h.finish();
            if (d.code == 0) ++posted;
            else if (d.output.startsWith(QLatin1String("refused Aqueous Cream: this order's postings took"))) ++refused;
            else QFAIL(qPrintable(d.output));
        };
        collect(*w[0]);
        for (auto& h : rest) collect(*h);
        // Ten taken: three D-Manus of three go through, the others find too little.
        QCOMPARE(posted, 3);
        QCOMPARE(refused, kWorkers - 3);
        QCOMPARE(stockOf(db, kCream), "99");
        const QList<PostedMaterial> left = ManufacturingPostings::posted(db, kOrder, *manufactureTypes(db));
        QCOMPARE(left.size(), 1);
        QCOMPARE(fmt::plain(left[0].units), QStringLiteral("1"));
    }

    // An issue (IssueOrder) handing over the last outstanding cream and a
    // Manu posting the first materials of line 2: each finds the order
    // complete and closes it. First both are held back behind another
    // session's lock on the order's lines and let go, once with the issue
    // queued first and once with the posting; then free rounds on two orders
    // at a time, each raced by two issues of the last cream and two Manus for
    // line 2. Both commit, and only one of them writes the closing row.
    void issueAndPostingCloseOneOrder()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        Counters::set(db, "NEXT_ORDERISSUEID", orderissuefixture::kFirstIssue);
        // PostgreSQL lets the sessions waiting for one row go in the order they came.
        const bool inTurn = db.engine() == Engine::PostgreSQL;
        QSet<int> issueIds;
        QSet<qint64> transNos;
        int issues = 0, postings = 0, creams = 0, tablets = 0;
        QList<qint32> orders;
        const auto account = [&](const std::optional<Outcome>& o, bool issue) {
            if (!o || o->number == 0) return;
            if (issue) {
                issueIds.insert(int(o->number));
                ++issues;
            } else {
                transNos.insert(o->number);
                ++postings;
            }
        };
        const QStringList issueLast{"issue", "", "0", "1"};
        const auto forOrder = [](QStringList job, qint32 orderNo) {
            job[1] = QString::number(orderNo);
            return job;
        };
        const auto manuLine2 = [](qint32 orderNo, int code) {
            return QStringList{"manu", QString::number(orderNo), "2", QString::number(code), "1"};
        };

        Helpers w = start(env, 8);
        for (const bool issueFirst : {true, false}) {
            const qint32 o = nearlyDoneOrder(db, orders.isEmpty() ? kOrder : 0, issueIds, transNos);
            QVERIFY(o > 0);
            orders << o;
            issues += 1;
            postings += 1;
            creams += 1;
            // Another workstation holds the order's lines; the issue (or,
            // the second time, the posting) comes to them first.
            test::JobHelper& issuer = *w[issueFirst ? 0 : 1];
            test::JobHelper& poster = *w[issueFirst ? 1 : 0];
            {
                test::LockHolder h(env);
                h.db->execute("UPDATE MNU_ORDERS SET QTYGIVEN = QTYGIVEN WHERE ORDERNO = ?", {o});
                (issueFirst ? issuer : poster).send(issueFirst ? forOrder(issueLast, o) : manuLine2(o, kTablets));
                QVERIFY(test::waitForLockWaiters(db, 1));
                (issueFirst ? poster : issuer).send(issueFirst ? manuLine2(o, kTablets) : forOrder(issueLast, o));
                QVERIFY(test::waitForLockWaiters(db, 2));
                h.release();
            }
            const test::JobHelper::Done di = issuer.finish(), dp = poster.finish();
            const std::optional<Outcome> issued = outcomeOf(di), posted = outcomeOf(dp);
            QVERIFY2(issued && issued->number > 0, qPrintable(di.output));
            QVERIFY2(posted && posted->number > 0, qPrintable(dp.output));
            account(issued, true);
            account(posted, false);
            tablets += 1;
            QCOMPARE(int(issued->closed) + int(posted->closed), 1);
            // The one let go first closed it; the other found it closed.
            if (inTurn) QCOMPARE(issueFirst ? issued->closed : posted->closed, true);
            QCOMPARE(closings(db, o), 1);
            QCOMPARE(orderissuefixture::givenOf(db, o), (QStringList{"12", "3"}));
        }

        // Free rounds: two orders at a time, four workers on each (two issues
        // of the last cream, a Manu of tablets and one of cream for line 2);
        // every round each worker takes another part.
        constexpr int kRounds = 4;
        for (int r = 0; r < kRounds; ++r) {
            const qint32 a = nearlyDoneOrder(db, 0, issueIds, transNos), b = nearlyDoneOrder(db, 0, issueIds, transNos);
            QVERIFY(a > 0 && b > 0);
            orders << a << b;
            issues += 2;
            postings += 2;
            creams += 2;
            QList<QStringList> parts;
            for (const qint32 o : {a, b})
                parts << forOrder(issueLast, o) << forOrder(issueLast, o) << manuLine2(o, kTablets) << manuLine2(o, kCream);
            QList<QStringList> jobs;
            for (int i = 0; i < 8; ++i) jobs << parts[(i + 3 * r) % 8];
            test::sendRound(w, jobs, r);
            QHash<qint32, int> closedBy, issuedTo;
            for (int i = 0; i < 8; ++i) {
                const test::JobHelper::Done d = w[size_t(i)]->finish();
                const std::optional<Outcome> out = outcomeOf(d);
                QVERIFY2(out, qPrintable(d.output));
                const qint32 o = jobs[i][1].toInt();
                const bool issue = jobs[i][0] == QLatin1String("issue");
                // A Manu is never refused here; of the two issues one is.
                if (!issue) QVERIFY2(out->number > 0, qPrintable(d.output));
                account(out, issue);
                if (out->number > 0 && !issue) (jobs[i][3].toInt() == kCream ? creams : tablets) += 1;
                if (out->number > 0 && issue) ++issuedTo[o];
                if (out->closed) ++closedBy[o];
            }
            for (const qint32 o : {a, b}) {
                QCOMPARE(issuedTo.value(o), 1);
                QCOMPARE(closedBy.value(o), 1);
                QCOMPARE(closings(db, o), 1);
                QCOMPARE(orderissuefixture::givenOf(db, o), (QStringList{"12", "3"}));
            }
        }

        QCOMPARE(db.scalar("SELECT COUNT(*) FROM MNU_ORDERS WHERE QTYGIVEN > QUANTITY").toInt(), 0);
        // The issue rows hand over what the lines were raised by.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM MNU_ORDERS O WHERE O.QTYGIVEN <> COALESCE((SELECT SUM(I.QTYGIVEN) FROM MNU_ORDERSISSUED I "
                           "WHERE I.ORDERNO = O.ORDERNO AND I.ORDERLINENO = O.ORDERLINENO), 0)")
                     .toInt(),
                 0);
        // No issue or transaction number twice, and none skipped.
        QCOMPARE(int(issueIds.size()), issues);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT ORDERISSUEID) FROM MNU_ORDERSISSUED").toInt(), issues);
        QCOMPARE(Counters::peek(db, "NEXT_ORDERISSUEID"), qint64(orderissuefixture::kFirstIssue + issues));
        QCOMPARE(int(transNos.size()), postings);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), postings);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), qint64(845 + postings));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM MNU_ORDERSCLOSED").toInt(), int(orders.size()));
        // The materials' stock lines moved by what was posted, no more.
        QCOMPARE(stockOf(db, kCream), QString::number(100 - creams));
        QCOMPARE(stockOf(db, kTablets), QString::number(100 - tablets));
    }
};

}  // namespace tst_mnupostingraces

QM_TEST_GUILESS_MAIN(tst_mnupostingraces::TstMnuPostingRaces)
#include "tst_mnupostingraces.moc"
