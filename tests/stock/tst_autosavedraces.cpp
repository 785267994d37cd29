// Auto-saved receipts fetched from several workstations at once. Two
// workstations fetch one receipt while a third holds its rows locked:
// exactly one reloads it. Then rounds in which two workstations at a time
// fetch and save the same parked receipts: every parked line is posted once,
// the stock rises by exactly the parked units and the store ends empty.
#include "core/dbconnection.h"
#include "jobs.h"
#include "receivefixture.h"
#include "stock/autosavedreceipts.h"
#include "testmain.h"

#include <QtTest>

namespace tst_autosavedraces {

using namespace qm;
using namespace qm::stock;
using namespace receivefixture;

std::unique_ptr<test::JobHelper> worker(test::TestEnv& env) { return test::startWorkerJobs(env, QStringLiteral(QM_GRN_WORKER)); }

QString answerLine(test::JobHelper& t)
{
    const test::JobHelper::Done d = t.finish();
    if (d.code != 0) qWarning("worker: %s", qPrintable(d.output));
    const QStringList lines = d.output.split('\n');
    for (const QString& l : lines)
        if (l.startsWith("CLAIMED") || l.startsWith("TAKEN") || l.startsWith("POSTED")) return l;
    return QStringLiteral("no answer: ") + d.output;
}

const TempLineStamp kStamp{QStringLiteral("1"), 4, QDateTime(kToday, QTime(9, 0))};

void park(DbConnection& db, qint64 receipt, int code, int units)
{
    TempSaveReceiptLine(db, receipt, kSupplier, receivingType(db), received(code, 1, QByteArray::number(units).constData(), "5"), invoice(),
                        kStamp);
}

class TstAutoSavedRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoFetchesOfOneLockedReceipt()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        product(db, 10);
        for (int i = 0; i < 3; ++i) park(db, 50, 10, 2 + i);
        auto a = worker(env);
        auto b = worker(env);
        {
            test::LockHolder h(env);
            h.db->execute(QStringLiteral("UPDATE TEMPTRANS SET LINENO = LINENO WHERE TEMPTRANSNO = 50"));
            a->send({"claim", "50"});
            b->send({"claim", "50"});
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
            const QStringList answers{answerLine(*a), answerLine(*b)};
            QCOMPARE(answers.filter("CLAIMED").size(), 1);
            QCOMPARE(answers.filter("TAKEN").size(), 1);
            QVERIFY2(answers.filter("CLAIMED").value(0).endsWith(" 3"), qPrintable(answers.join('|')));
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TEMPTRANS WHERE TEMPTRANSNO = 50").toInt(), 0);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TEMPTRANSNO) FROM TEMPTRANS").toInt(), 1);
    }

    void fetchAndSaveRounds()
    {
        test::TestEnv env(modules());
        DbConnection& db = env.db();
        seed(db);
        for (int code = 10; code <= 13; ++code) {
            product(db, code);
            line(db, code, 1, "100", "5", "100");
        }
        constexpr int kPairs = 4;
        constexpr int kRounds = 12;
        QMap<int, int> parkedUnits;
        int parkedLines = 0;
        qint64 receipt = 1000;
        QList<QList<qint64>> rounds;
        for (int r = 0; r < kRounds; ++r) {
            QList<qint64> these;
            for (int p = 0; p < kPairs; ++p) {
                ++receipt;
                for (int l = 0; l < 1 + (r + p) % 3; ++l) {
                    const int code = 10 + (r + p + l) % 4, units = 1 + (r * 7 + p * 3 + l) % 5;
                    park(db, receipt, code, units);
                    parkedUnits[code] += units;
                    ++parkedLines;
                }
                these << receipt;
            }
            rounds << these;
        }
        std::vector<std::unique_ptr<test::JobHelper>> helpers;
        for (int i = 0; i < 2 * kPairs; ++i) helpers.push_back(worker(env));
        int posted = 0, taken = 0;
        for (int r = 0; r < kRounds; ++r) {
            QList<QStringList> jobs;
            // Both workstations of a pair go for the same receipt.
            for (int i = 0; i < 2 * kPairs; ++i) jobs.append({"fetchsave", QString::number(rounds[r][i / 2])});
            test::sendRound(helpers, jobs, r);
            for (int p = 0; p < kPairs; ++p) {
                const QStringList pair{answerLine(*helpers[2 * p]), answerLine(*helpers[2 * p + 1])};
                QVERIFY2(pair.filter("POSTED").size() == 1 && pair.filter("TAKEN").size() == 1, qPrintable(pair.join('|')));
                ++posted;
                ++taken;
            }
        }
        QCOMPARE(posted, kPairs * kRounds);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TEMPTRANS").toInt(), 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), parkedLines);
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt(), kPairs * kRounds);
        for (int code = 10; code <= 13; ++code)
            QCOMPARE(Quantity::fromVariant(db.scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND WAREHOUSEID = 1", {code})),
                     Quantity(100 + parkedUnits[code]));
    }
};

}  // namespace tst_autosavedraces

QM_TEST_GUILESS_MAIN(tst_autosavedraces::TstAutoSavedRaces)
#include "tst_autosavedraces.moc"
