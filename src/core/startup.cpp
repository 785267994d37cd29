#include "core/startup.h"

#include "core/apperror.h"
#include "core/dataenvironment.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/keyvaluefile.h"
#include "core/runfiles.h"
#include "core/messages.h"
#include "core/schema.h"
#include "core/valueconv.h"
#include "core/windows.h"
#include "core/workstation.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <ctime>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace qm {

namespace {
const SchemaRegistry* g_schema = nullptr;
Startup::LockProblem g_lockProblem = Startup::LockProblem::None;
bool g_createDatabase = false;
std::unique_ptr<QLockFile>& lockFile()
{
    static std::unique_ptr<QLockFile> l;
    return l;
}
}  // namespace

void Startup::setSchema(const SchemaRegistry* schema) { g_schema = schema; }

bool Startup::acquireSingleInstance()
{
    g_lockProblem = LockProblem::None;
    if (!QDir().mkpath(Workstation::programFolder())) {
        g_lockProblem = LockProblem::FolderNotWritable;
        return false;
    }
    auto lock = std::make_unique<QLockFile>(Workstation::path(QStringLiteral("Quillomart.lock")));
    lock->setStaleLockTime(0);  // a lock left by a crashed copy is taken over once its process is gone
    if (!lock->tryLock(0)) {
        g_lockProblem = lock->error() == QLockFile::LockFailedError ? LockProblem::HeldByAnotherCopy : LockProblem::FolderNotWritable;
        return false;
    }
    lockFile() = std::move(lock);
    return true;
}

Startup::LockProblem Startup::lockProblem() { return g_lockProblem; }

void Startup::readTimeZoneOnce()
{
    if (qEnvironmentVariableIsSet("TZ")) return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

void Startup::keepFreedHeap()
{
#ifdef __GLIBC__
    // glibc starts low (128 KB) and raises both bounds to these values only
    // after the program has freed a block that large; starting at them keeps
    // the work tables' pages from the first statement on. Fixed values also
    // stop glibc from moving them.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // blocks this large are mapped on their own
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);  // free memory kept at the top of the heap
    mallopt(M_TOP_PAD, 1024 * 1024);              // the heap grows in steps of at least this
#endif
}

void Startup::setCreateDatabase(bool create) { g_createDatabase = create; }

void Startup::releaseSingleInstance() { lockFile().reset(); }

void Startup::readTillSettings()
{
    Globals& gl = g();
    readKeyValueFile(Workstation::path(QStringLiteral("Tillno.ini")), [&](const QString& key, const QString& value) {
        if (key == QLatin1String("TILLNO")) {
            gl.TillNo = toInt16(value.left(3));
        } else if (key == QLatin1String("STOCKLOCATIONID")) {
            if (isNumeric(value)) gl.StocktakeLocationId = toInt16(value.left(3));
        } else if (key == QLatin1String("QEL-EFT-TERMINALID")) {
            gl.EftTerminalId = value;
        }
    });
}

bool Startup::ConnectDatabase()
{
    Globals& gl = g();
    // A new connection object each time; the earlier one is closed with it.
    if (gl.DbConnection) gl.DbConnection->close();
    gl.DbConnection.reset();
    try {
        // A program folder without Database.ini is a new workstation: its
        // database may be made; an existing one only opens what is there.
        const bool firstUse = !QFile::exists(Workstation::path(DbSettings::fileName()));
        DbSettings settings = DbSettings::load();
        settings.createIfMissing = firstUse || g_createDatabase;
        gl.DbConnection = DbConnection::open(settings);
        DataEnvironment::instance().setConnection(gl.DbConnection);
        if (g_schema) g_schema->upgrade(*gl.DbConnection);
        // From now on this folder is an existing workstation.
        if (firstUse && !QFile::exists(Workstation::path(DbSettings::fileName()))) DbSettings().save();
        return true;
    } catch (const AppError& e) {
        if (gl.DbConnection) gl.DbConnection->close();
        if (QFile::exists(Workstation::path(QStringLiteral("BranchServerSetup.ini")))) {
            msgBox(QStringLiteral("Branch Database Failed to go online. Select again from available Branches"),
                   QStringLiteral("Application Error"), MsgIcon::Stop);
            showWindow(QStringLiteral("frmUserBranch"));
        } else {
            showStandardError(e);
        }
        return false;
    }
}

bool Startup::Main()
{
    if (!acquireSingleInstance()) {
        if (lockProblem() == LockProblem::FolderNotWritable)
            msgBox(QStringLiteral("The program folder %1 cannot be written. Quillomart needs to write its files there")
                       .arg(QDir::toNativeSeparators(Workstation::programFolder())),
                   QStringLiteral("Application Error"), MsgIcon::Stop);
        else
            msgBox(QStringLiteral("Quillomart already running"), QStringLiteral("Application Error"), MsgIcon::Stop);
        return false;
    }
    // The files a run of this workstation killed before left behind.
    RunFiles::removeLeftovers();
    Globals& gl = g();
    gl.StocktakeLocationId = 0;
    gl.EftTerminalId.clear();
    try {
        readTillSettings();
    } catch (const AppError& e) {
        // No connection yet: the start ends here.
        showStandardError(e);
        return false;
    }
    const bool open = ConnectDatabase();
    if (open) showWindow(QStringLiteral("frmLogin"));
    return open;
}

}  // namespace qm
