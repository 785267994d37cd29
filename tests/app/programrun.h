#pragma once
// The program itself, started as a process on the offscreen platform in a
// program folder, its windows worked by the window driver (windowdriver.cpp)
// through the steps given: what it printed, and whether and how it ended.
#include "core/dbsettings.h"
#include "core/keyvaluefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

namespace qm::test {

struct ProgramRun {
    QString output;
    bool ended = false;  // by itself, within the time given once its steps were done
    int exitCode = -1;
};

// The workstation's Database.ini naming a database, as the IT person's guide
// has it written.
inline void writeDatabaseIni(const QString& folder, const DbSettings& s)
{
    QList<QPair<QString, QString>> lines{{"DRIVER", s.driver}};
    if (s.driver == QLatin1String("QSQLITE")) {
        lines.append({"DATABASE", s.sqlitePath()});
    } else {
        lines.append({"SERVER", s.server});
        lines.append({"PORT", QString::number(s.port)});
        lines.append({"DATABASE", s.database});
        lines.append({"UID", s.user});
        lines.append({"PWD", s.password});
    }
    writeKeyValueFile(QDir(folder).filePath(DbSettings::fileName()), lines);
}

// Runs the program in `folder` with `arguments`; once the steps are done (or
// one could not be done) it is given `endWithin` milliseconds to end by
// itself, else it is killed.
inline ProgramRun runProgram(const QString& folder, const QStringList& steps, int endWithin, const QStringList& arguments = {})
{
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    for (const QString& name : pe.keys())
        if (name.startsWith(QLatin1String("QUILLOMART_"))) pe.remove(name);
    pe.insert("QT_QPA_PLATFORM", "offscreen");
    pe.insert("LD_PRELOAD", QStringLiteral(QM_WINDOW_DRIVER));
    pe.insert("QM_DRIVE", steps.join(QLatin1Char(';')));
    p.setProcessEnvironment(pe);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(QM_PROGRAM), QStringList{"--folder", folder} + arguments);
    ProgramRun run;
    if (!p.waitForStarted(10000)) return run;
    QElapsedTimer t;
    t.start();
    auto stepsOver = [&] { return run.output.contains(QLatin1String("DONE")) || run.output.contains(QLatin1String("STUCK")); };
    while (p.state() != QProcess::NotRunning && !stepsOver() && t.elapsed() < 120000) {
        p.waitForReadyRead(100);
        run.output += QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    if (p.state() != QProcess::NotRunning) p.waitForFinished(endWithin);
    run.output += QString::fromLocal8Bit(p.readAllStandardOutput());
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        return run;
    }
    run.ended = p.exitStatus() == QProcess::NormalExit;
    run.exitCode = p.exitCode();
    return run;
}

}  // namespace qm::test
