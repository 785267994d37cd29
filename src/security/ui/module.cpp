/*
 * Builds the description through which core takes in this folder: its schema, its windows and its
 * demo rows. Calling module() registers nothing yet, because the description holds functions that
 * do their work when they are run. The windows step does more than register windows: it also hands
 * core the authorisation check and the lookup of the operator's class.
 */
#include "security/ui/module.h"

#include "core/gates.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "security/access.h"
#include "security/demodata.h"
#include "security/securityschema.h"
#include "security/users.h"
#include "security/ui/frmauthorise.h"
#include "security/ui/frmchangepassword.h"
#include "security/ui/frmfirstadministrator.h"
#include "security/ui/frmlock.h"
#include "security/ui/frmlogin.h"
#include "security/ui/frmmodules.h"
#include "security/ui/frmposlogin.h"
#include "security/ui/frmuseraccounts.h"
#include "security/ui/frmusergroups.h"
#include "security/ui/frmusernames.h"
#include "security/ui/frmuserpermissions.h"

namespace qm::security {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("security");
    m.schema = [](SchemaRegistry& s) { s.add(schemaModule()); };
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        // What is registered is a name and a factory, so no window is built until its factory is
        // called. The name is the key, and it must match the one used to open the window.
        r.registerWindow(QStringLiteral("frmLogin"), [] { return new frmLogin; });
        r.registerWindow(kFirstAdministrator, [] { return new frmFirstAdministrator; });
        r.registerWindow(kAuthoriseWindow, [] { return new frmAuthorise; });
        r.registerWindow(kChangePassword, [] { return new frmChangePassword; });
        r.registerWindow(QStringLiteral("frmLock"), [] { return new frmLock; });
        r.registerWindow(kPosLoginWindow, [] { return new frmPOSLogin; });
        r.registerWindow(kUserNames, [] { return new frmUserNames; });
        r.registerWindow(QStringLiteral("frmUserAccounts"), [] { return new frmUserAccounts; });
        r.registerWindow(QStringLiteral("frmUserGroups"), [] { return new frmUserGroups; });
        r.registerWindow(QStringLiteral("frmModules"), [] { return new frmModules; });
        r.registerWindow(QStringLiteral("frmUserPermissions"), [] { return new frmUserPermissions; });
        // The gates and the operator's class reach the later subsystems through core.
        setCheckAuthorisation(&CheckAuthorisation);
        // Until the windows step has run, core does not have these two functions from this folder.
        setOperatorClass(&GetUserGroupClass);
    };
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::security
