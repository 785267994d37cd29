#include "core/startup.h"

#include "core/apperror.h"
#include "core/dataenvironment.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/keyvaluefile.h"
#include "core/messages.h"
#include "core/schema.h"
#include "core/valueconv.h"
#include "core/windows.h"
#include "core/workstation.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

namespace qm {

namespace {
const SchemaRegistry* g_schema = nullptr;
std::unique_ptr<QLockFile>& lockFile()
{
    static std::unique_ptr<QLockFile> l;
    return l;
}
}  // namespace

void Startup::setSchema(const SchemaRegistry* schema) { g_schema = schema; }

bool Startup::acquireSingleInstance()
{
    QDir().mkpath(Workstation::programFolder());
    auto lock = std::make_unique<QLockFile>(Workstation::path(QStringLiteral("Quillomart.lock")));
    lock->setStaleLockTime(0);  // a lock left by a crashed copy is taken over once its process is gone
    if (!lock->tryLock(0)) return false;
    lockFile() = std::move(lock);
    return true;
}

void Startup::releaseSingleInstance() { lockFile().reset(); }

void Startup::readTillSettings()
{
    Globals& gl = g();
    readKeyValueFile(Workstation::path(QStringLiteral("Tillno.ini")), [&](const QString& key, const QString& value) {
        if (key == QLatin1String("TILLNO")) {
            gl.TillNo = toInt16(value.left(3));
        } else if (key == QLatin1String("STOCKLOCATIONID")) {
            if (isNumeric(value)) gl.StocktakeLocationId = toInt16(value.left(3));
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
        const DbSettings settings = DbSettings::load();
        gl.DbConnection = DbConnection::open(settings);
        DataEnvironment::instance().setConnection(gl.DbConnection);
        if (g_schema) g_schema->upgrade(*gl.DbConnection);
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
        msgBox(QStringLiteral("Quillomart already running"), QStringLiteral("Application Error"), MsgIcon::Stop);
        return false;
    }
    Globals& gl = g();
    gl.StocktakeLocationId = 0;
    try {
        readTillSettings();
    } catch (const AppError& e) {
        // No connection yet: the start ends here.
        showStandardError(e);
        gl.SearchIncludesDiscontinued = false;
        return false;
    }
    const bool open = ConnectDatabase();
    if (open) showWindow(QStringLiteral("frmLogin"));
    gl.SearchIncludesDiscontinued = false;
    return open;
}

}  // namespace qm
