#pragma once
// Helper processes that run one job after another. The test sends a job as a
// line of fields (separated by tabs) to the helper's standard input; the
// helper runs it on the session it opened once, prints what the job prints
// and then "DONE <code>" on a line of its own. Rounds of a race then start no
// new process and no new session each, and the helpers of a round get their
// jobs at one moment instead of each after its own start.
//
// The helper side (serveJobs, workerMain) is all inline, for worker programs
// that link only the libraries they exercise; the test side (JobHelper)
// lives in the test support library.

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "testsession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

class TestEnv;

// The argument that tells a worker program to serve jobs instead of running
// the one its other arguments name.
inline const QString kServeJobs = QStringLiteral("--jobs");

// In the helper: runs `job` on the fields of each line read from standard
// input until the input ends, answering each with "DONE <its code>".
inline int serveJobs(const std::function<int(const QStringList&)>& job)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const int code = job(QString::fromUtf8(line.data(), qsizetype(line.size())).split(QLatin1Char('\t')));
        fflush(stderr);
        printf("DONE %d\n", code);
        fflush(stdout);
    }
    return 0;
}

// The main of a worker program, after its application object, started with
// kServeJobs: opens the session the QUILLOMART_DB_* variables name, lets
// `setUp` prepare the process for it, then runs `job` on it once for each job
// sent. An error ends the job with 1 (or the program, before its first job),
// its text on standard error.
inline int workerMain(const QStringList& arguments, const std::function<void(const std::shared_ptr<DbConnection>&)>& setUp,
                      const std::function<int(DbConnection&, const QStringList&)>& job)
{
    if (arguments != QStringList{kServeJobs}) {
        fprintf(stderr, "usage: worker %s (then one job a line on standard input)\n", qPrintable(kServeJobs));
        return 2;
    }
    std::shared_ptr<DbConnection> db;
    try {
        db = DbConnection::open(DbSettings::load());
    } catch (const AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    setUp(db);
    const auto run = [&](const QStringList& a) {
        int code = 1;
        try {
            code = job(*db, a);
        } catch (const AppError& e) {
            fprintf(stderr, "%s\n", e.what());
        }
        // The next job must find the session as a new process would: a
        // transaction left open ends the helper (the test gets no answer).
        if (db->transactionDepth() != 0) {
            fprintf(stderr, "a job left a transaction open\n");
            std::exit(1);
        }
        return code;
    };
    return serveJobs(run);
}

// In the test: a helper process waiting for jobs (its errors merged into its
// output). The process is closed and waited for when the object goes.
class JobHelper {
public:
    JobHelper(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    ~JobHelper();
    JobHelper(const JobHelper&) = delete;
    JobHelper& operator=(const JobHelper&) = delete;

    // Hands the helper its next job (written at once).
    void send(const QStringList& fields);

    struct Done {
        int code = -1;   // -1: the helper ended or ran out of time without answering
        QString output;  // what it printed for this job, before its "DONE" line
    };
    // Waits for the answer to the job sent last.
    Done finish(int msecs = 120000);

    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_pending;  // read but not yet handed out
};

// Starts this test program once more as another till serving jobs: it runs
// the test function `helper` (which calls serveJobs) on the test's database
// and program folder, with `vars` added to its environment.
// Starts a worker program (see workerMain) serving jobs on the test's database.
std::unique_ptr<JobHelper> startWorkerJobs(const TestEnv& env, const QString& program);

// Sends each helper its job of a round (`jobs[i]` to `helpers[i]`); every
// other round the second of each pair is sent its job first, so warm helpers
// do not always give the same one the head start.
void sendRound(const std::vector<std::unique_ptr<JobHelper>>& helpers, const QList<QStringList>& jobs, int round);

std::unique_ptr<JobHelper> startTillJobs(const TestEnv& env, const QString& helper, const QList<std::pair<QString, QString>>& vars = {});

}  // namespace qm::test
