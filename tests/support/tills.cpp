// Helper processes standing for other tills: the test program started once
// more, running one of its own test functions (kept apart from
// testsupport.cpp: it needs the runner's own arguments).
#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>

namespace qm::test {

QProcess* startTill(const TestEnv& env, const QString& helper, const QList<std::pair<QString, QString>>& vars,
                    QObject* parent, bool forwardErrors)
{
    auto* p = new QProcess(parent);
    QProcessEnvironment pe = env.processEnvironment();
    for (const auto& [name, value] : vars) pe.insert(name, value);
    p->setProcessEnvironment(pe);
    if (forwardErrors) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setProgram(QCoreApplication::applicationFilePath());
    p->setArguments(ownProgramArguments({helper}));
    p->start();
    return p;
}

QString tillResult(QProcess& till)
{
    till.waitForFinished(60000);
    const QString out = QString::fromLatin1(till.readAllStandardOutput());
    const int at = out.indexOf(QLatin1String("RESULT "));
    if (at < 0) return QStringLiteral("no result: ") + out + QString::fromLatin1(till.readAllStandardError());
    return out.mid(at + 7, out.indexOf(QLatin1Char('\n'), at) - at - 7).trimmed();
}

}  // namespace qm::test
