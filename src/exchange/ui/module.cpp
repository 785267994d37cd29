/*
 * Describes the exchange folder to the program: its tables, its demonstration rows and its
 * windows. module() only fills in callbacks; the tables and windows are registered when the holder
 * of the description calls them.
 */
#include "exchange/ui/module.h"

#include "core/gatedwindows.h"
#include "core/globals.h"
#include "core/menucommands.h"
#include "core/session.h"
#include "exchange/queryconsole.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "exchange/demodata.h"
#include "exchange/exchangeschema.h"
#include "exchange/ui/frmbackup.h"
#include "exchange/ui/frmconvertversion4.h"
#include "exchange/ui/frmcopyfiles.h"
#include "exchange/ui/frmexchangewindows.h"
#include "exchange/ui/frmqueryconsole.h"

namespace qm::exchange {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("exchange");
    m.schema = [](SchemaRegistry& s) { s.add(schemaModule()); };
    m.demoRows = &addDemoRows;
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        // Each factory call makes a new window with no parent, so no parent widget will delete it.
        r.registerWindow(QStringLiteral("frmBackUp"), [] { return new frmBackUp; });
        r.registerWindow(kQueryConsole, [] { return new frmQueryConsole; });
        r.registerWindow(kConvertVersion4, [] { return new frmConvertVersion4; });
        r.registerWindow(QStringLiteral("frmFileCreation"), [] { return new frmFileCreation; });
        r.registerWindow(QStringLiteral("frmFileDownLoad"), [] { return new frmFileDownLoad; });
        r.registerWindow(QStringLiteral("frmUploadDataSettings"), [] { return new frmUploadDataSettings; });
        r.registerWindow(QStringLiteral("frmResetUploadDate"), [] { return new frmResetUploadDate; });
        r.registerWindow(QStringLiteral("frmCopyFiles"), [] { return new frmCopyFiles; });
        // The database and the user are looked up when a refusal is logged, not at registration,
        // so the entry carries whoever is logged in at that moment.
        setConsoleRefusalLog([] { logConsoleRefusedAtMenu(db(), sessionOrNobody().user.id); });
    };
    return m;
}

}  // namespace qm::exchange
