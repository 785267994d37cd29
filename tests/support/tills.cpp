// Helper processes standing for other tills: the test program started once
// more, running one of its own test functions (kept apart from
// testsupport.cpp: it needs the runner's own arguments), and helpers serving
// jobs (jobs.h).
#include "jobs.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace qm::test {

namespace {

// Shared by startTill and startTillJobs. The entries of `vars` go in last, so one with a name the
// test environment already has replaces it.
QProcessEnvironment tillEnvironment(const TestEnv& env, const QList<std::pair<QString, QString>>& vars)
{
    QProcessEnvironment pe = env.processEnvironment();
    for (const auto& [name, value] : vars) pe.insert(name, value);
    return pe;
}

}  // namespace

QProcess* startTill(const TestEnv& env, const QString& helper, const QList<std::pair<QString, QString>>& vars,
                    QObject* parent, bool forwardErrors)
{
    // Returns without waiting for the process to be up. Environment, channel mode and arguments
    // must be set before start() to count for it.
    auto* p = new QProcess(parent);
    p->setProcessEnvironment(tillEnvironment(env, vars));
    if (forwardErrors) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setProgram(QCoreApplication::applicationFilePath());
    p->setArguments(ownProgramArguments({helper}));
    p->start();
    return p;
}

QString tillResult(QProcess& till)
{
    // The wait's outcome is not checked: after 60 seconds whatever has been printed so far is
    // searched.
    till.waitForFinished(60000);
    const QString out = QString::fromLatin1(till.readAllStandardOutput());
    const int at = out.indexOf(QLatin1String("RESULT "));
    if (at < 0) return QStringLiteral("no result: ") + out + QString::fromLatin1(till.readAllStandardError());
    // With "x\nRESULT 42\n", `at` is 2 and the line ends at 11, so 11 - 2 - 7 = 2 characters are
    // taken: "42".
    return out.mid(at + 7, out.indexOf(QLatin1Char('\n'), at) - at - 7).trimmed();
}

JobHelper::JobHelper(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, arguments);
}

JobHelper::~JobHelper()
{
    // The end of its input lets a helper that reads jobs until then leave by itself; one still
    // running after 10 seconds is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void JobHelper::send(const QStringList& fields)
{
    // One job is one line, so a tab or line break inside a field would split it.
    m_process.write(fields.join(QLatin1Char('\t')).toUtf8() + '\n');
    m_process.waitForBytesWritten(30000);
}

// Bytes after the answer's line stay in m_pending for the next call. On timeout or a helper that
// ended, everything pending is returned as output and `code` is left as Done sets it up.
JobHelper::Done JobHelper::finish(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    Done done;
    for (;;) {
        m_pending += m_process.readAll();
        // The answer is the first line that is "DONE <code>" alone.
        for (qsizetype from = 0;;) {
            const qsizetype end = m_pending.indexOf('\n', from);
            if (end < 0) break;
            const QByteArray line = m_pending.mid(from, end - from);
            if (line.startsWith("DONE ")) {
                bool ok = false;
                const int code = line.mid(5).trimmed().toInt(&ok);
                if (ok) {
                    done.code = code;
                    // From "hi\nDONE 0\nnext" the output is "hi\n", the code 0, and "next" stays
                    // pending.
                    done.output = QString::fromUtf8(m_pending.left(from));
                    m_pending.remove(0, end + 1);
                    return done;
                }
            }
            from = end + 1;
        }
        // Tested only after reading and scanning, so an answer that has already arrived counts
        // even at the deadline.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) break;
        // At least 1 ms, since a negative time would wait without limit.
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    done.output = QString::fromUtf8(m_pending);
    m_pending.clear();
    return done;
}

std::unique_ptr<JobHelper> startWorkerJobs(const TestEnv& env, const QString& program)
{
    return std::make_unique<JobHelper>(program, QStringList{kServeJobs}, env.processEnvironment());
}

void sendRound(const std::vector<std::unique_ptr<JobHelper>>& helpers, const QList<QStringList>& jobs, int round)
{
    for (int i = 0; i < int(helpers.size()); ++i) {
        // Odd rounds swap neighbours, so each pair gets its jobs in the other order: three helpers
        // are served 1, 0, 2, the last having no partner. Each helper still gets its own entry of
        // `jobs`, which needs one per helper.
        const int t = round % 2 && (i ^ 1) < int(helpers.size()) ? i ^ 1 : i;
        helpers[t]->send(jobs[t]);
    }
}

std::unique_ptr<JobHelper> startTillJobs(const TestEnv& env, const QString& helper, const QList<std::pair<QString, QString>>& vars)
{
    return std::make_unique<JobHelper>(QCoreApplication::applicationFilePath(), ownProgramArguments({helper}), tillEnvironment(env, vars));
}

}  // namespace qm::test
