#pragma once
// What the receipt race tests share: the worker that posts goods received
// notes and transfer receipts (qm_grn_worker), and its answers.
#include "jobs.h"

#include <QSet>
#include <QtTest>

namespace receiveraces {

inline std::unique_ptr<qm::test::JobHelper> worker(qm::test::TestEnv& env)
{
    return qm::test::startWorkerJobs(env, QStringLiteral(QM_GRN_WORKER));
}

inline qm::test::JobHelper::Done answer(qm::test::JobHelper& t)
{
    qm::test::JobHelper::Done d = t.finish();
    if (d.code != 0) qWarning("worker: %s", qPrintable(d.output));
    return d;
}

// The first `receivers` helpers' answers to a round: each posted (code 0),
// under a transaction and a purchase number no answer gave before.
inline void takeReceipts(const std::vector<std::unique_ptr<qm::test::JobHelper>>& helpers, int receivers, QSet<qint64>& transNos,
                         QSet<qint64>& docNos)
{
    for (int w = 0; w < receivers; ++w) {
        const auto d = answer(*helpers[w]);
        QCOMPARE(d.code, 0);
        const QStringList f = d.output.split('\n').filter("TRANS ").value(0).split(' ');
        QVERIFY2(f.size() >= 4, qPrintable(d.output));
        QVERIFY2(!transNos.contains(f[1].toLongLong()), "a transaction number given twice");
        QVERIFY2(!docNos.contains(f[3].toLongLong()), "a purchase number given twice");
        transNos.insert(f[1].toLongLong());
        docNos.insert(f[3].toLongLong());
    }
}

}  // namespace receiveraces
