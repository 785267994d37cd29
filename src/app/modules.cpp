#include "app/modules.h"

#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/ui/frmabout.h"
#include "core/ui/frmprogress.h"
#include "core/ui/frmuserbranch.h"
#include "core/ui/registrycontrols.h"
#include "core/ui/windowregistry.h"
#include "reference/referenceschema.h"
#include "reference/ui/frmcontrolvariables.h"

namespace qm {

void registerSchemas(SchemaRegistry& registry)
{
    registry.add(reference::schemaModule());
}

void registerWindows()
{
    auto& r = WindowRegistry::instance();
    r.registerWindow(QStringLiteral("frmControlVariables"), [] { return new reference::frmControlVariables; });
    r.registerWindow(QStringLiteral("frmUserBranch"), [] { return new frmUserBranch; });
    r.registerWindow(QStringLiteral("frmAbout"), [] { return new frmAbout; });
    r.registerWindow(QStringLiteral("frmProgress"), [] { return new frmProgress; });
    installRegistryWindowControls();
}

void seedDemoData(DbConnection& db)
{
    Transaction tx(db);
    if (!db.exists(QStringLiteral("SELECT 1 FROM BRANCHES"))) {
        db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, STREET, AREA, CITY, PHONENO, LOCAL, PHARMREGNO, "
                                  "ORGANIZATIONNAME, EMAILADDRESS, CLIENTID, BRCODE) VALUES (1, 'Demo Branch', '1 Market Street', "
                                  "'Centre', 'Harbour City', '555 0100', 1, '', 'Quillomart Demo Shop', 'shop@example.com', 1, 'DEMO')"));
    }
    tx.commit();
}

}  // namespace qm
