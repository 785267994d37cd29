#pragma once
// What the receipt race tests share: the worker that posts goods received
// notes and transfer receipts (qm_grn_worker), and its answers.
#include "jobs.h"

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

}  // namespace receiveraces
