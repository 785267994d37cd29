#pragma once
// The program itself, started as a process on the offscreen platform in a
// program folder, its windows worked by the window driver (windowdriver.cpp)
// through the steps given: what it printed, and whether and how it ended.
#include "core/dbsettings.h"
#include "core/keyvaluefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace qm::test {

struct ProgramRun {
    // What it printed. Where the run itself went wrong (the program did not
    // start, the driver was not loaded, the steps were not done in time, the
    // program ended before they were), the last line says so, beginning
    // "RUN FAILED: ".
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

// A file the build made (the program, the window driver), found from where
// this test program is now: the paths compiled in are where the build put
// them, and a build folder moved or copied whole keeps its layout.
inline QString builtFile(const char* whereBuilt)
{
    const QString relative = QDir(QStringLiteral(QM_TEST_PROGRAM_DIR)).relativeFilePath(QString::fromUtf8(whereBuilt));
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(relative));
}

// The window driver as LD_PRELOAD names it, or nothing where it cannot be
// named. The loader splits LD_PRELOAD at blanks and colons and has no way to
// quote them, so the driver's whole path (a clone in "my shop") cannot go
// there: it is named from the program's own folder, which the loader puts in
// for $ORIGIN itself, by its way there inside the build folder.
inline QString preloadEntry(const QString& program, const QString& driver)
{
    const QString way = QDir(QFileInfo(program).canonicalPath()).relativeFilePath(QFileInfo(driver).canonicalFilePath());
    if (way.contains(QRegularExpression(QStringLiteral("[\\s:]")))) return {};
    return QStringLiteral("$ORIGIN/") + way;
}

// Ends the program and every process it started that is still in its
// process group (runProgram gives it one of its own).
inline void endWithItsChildren(QProcess& p)
{
    if (p.state() == QProcess::NotRunning) return;
    ::kill(-pid_t(p.processId()), SIGKILL);
    p.waitForFinished(5000);
}

// Runs the program in `folder` with `arguments`; once the steps are done (or
// one could not be done) it is given `endWithin` milliseconds to end by
// itself, else it is ended, with the processes it started. Either way it is
// no longer running when this returns, and it goes with this test program
// should that be killed (a test's time limit) while it runs.
inline ProgramRun runProgram(const QString& folder, const QStringList& steps, int endWithin, const QStringList& arguments = {})
{
    ProgramRun run;
    const auto failed = [&run](const QString& why) {
        if (!run.output.isEmpty() && !run.output.endsWith(QLatin1Char('\n'))) run.output += QLatin1Char('\n');
        run.output += QStringLiteral("RUN FAILED: ") + why + QLatin1Char('\n');
        return run;
    };
    const QString program = builtFile(QM_PROGRAM);
    const QString driver = builtFile(QM_WINDOW_DRIVER);
    for (const QString& built : {program, driver})
        if (!QFileInfo(built).isFile())
            return failed(QStringLiteral("%1 is not there: build the targets quillomart and qm_window_driver").arg(built));
    const QString preload = preloadEntry(program, driver);
    if (preload.isEmpty())
        return failed(QStringLiteral("the window driver %1 cannot be named in LD_PRELOAD from the program's folder (%2): the way from one "
                                     "to the other has a blank or a colon, which the loader takes as the end of a name. Build the "
                                     "program and the tests into one build folder, in folders without blanks or colons.")
                          .arg(driver, QFileInfo(program).canonicalPath()));

    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    for (const QString& name : pe.keys())
        if (name.startsWith(QLatin1String("QUILLOMART_"))) pe.remove(name);
    pe.insert("QT_QPA_PLATFORM", "offscreen");
    pe.insert("LD_PRELOAD", preload);
    pe.insert("QM_DRIVE", steps.join(QLatin1Char(';')));
    p.setProcessEnvironment(pe);
    // A process group of its own, ended whole; and the program ends when
    // this test program does, however that ends.
    const pid_t tester = ::getpid();
    p.setChildProcessModifier([tester] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != tester) ::_exit(127);
    });
    // What it writes on its error channel goes on to this program's, as it
    // comes, and is read for the loader's word on the driver.
    QString errors;
    const auto take = [&] {
        run.output += QString::fromLocal8Bit(p.readAllStandardOutput());
        const QByteArray err = p.readAllStandardError();
        if (err.isEmpty()) return;
        fwrite(err.constData(), 1, size_t(err.size()), stderr);
        fflush(stderr);
        errors += QString::fromLocal8Bit(err);
    };
    p.start(program, QStringList{"--folder", folder} + arguments);
    if (!p.waitForStarted(10000)) {
        const QString why = p.errorString();
        endWithItsChildren(p);
        return failed(QStringLiteral("the program %1 did not start: %2").arg(program, why));
    }
    // The loader's line when it could not load the driver: the program runs
    // on without it and no step is ever done.
    const auto notLoaded = [&] {
        for (const QString& line : errors.split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("from LD_PRELOAD cannot be preloaded")) && line.contains(preload)) return line.trimmed();
        return QString();
    };
    constexpr qint64 kStepsWithin = 120000;
    QElapsedTimer t;
    t.start();
    auto stepsOver = [&] { return run.output.contains(QLatin1String("DONE")) || run.output.contains(QLatin1String("STUCK")); };
    while (p.state() != QProcess::NotRunning && !stepsOver() && notLoaded().isEmpty() && t.elapsed() < kStepsWithin) {
        p.waitForReadyRead(100);
        take();
    }
    if (const QString line = notLoaded(); !line.isEmpty()) {
        endWithItsChildren(p);
        take();
        return failed(QStringLiteral("the window driver %1 was not loaded into the program, so none of its steps was done; the "
                                     "program was ended. The loader said: %2")
                          .arg(driver, line));
    }
    if (!stepsOver() && p.state() != QProcess::NotRunning) {
        endWithItsChildren(p);
        take();
        return failed(QStringLiteral("its steps were not done within %1 s: the driver printed neither DONE nor STUCK (what the "
                                     "program printed is above); the program was ended with the processes it started")
                          .arg(kStepsWithin / 1000));
    }
    if (p.state() != QProcess::NotRunning) p.waitForFinished(endWithin);
    take();
    if (p.state() != QProcess::NotRunning) {
        endWithItsChildren(p);
        take();
        return run;
    }
    run.ended = p.exitStatus() == QProcess::NormalExit;
    run.exitCode = p.exitCode();
    if (!stepsOver()) {
        return failed(QStringLiteral("the program ended (%1) before its steps were done; the last it wrote on its error channel: %2")
                          .arg(run.ended ? QStringLiteral("exit code %1").arg(run.exitCode) : QStringLiteral("it crashed"),
                               errors.trimmed().isEmpty() ? QStringLiteral("nothing") : errors.trimmed().section(QLatin1Char('\n'), -5)));
    }
    return run;
}

}  // namespace qm::test
