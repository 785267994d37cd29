#include "app/modules.h"

#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "reference/referenceschema.h"
#include "reference/ui/frmaddbranch.h"
#include "reference/ui/frmcontrolvariables.h"
#include "reference/ui/frmforexechangerates.h"
#include "reference/ui/frmlocations.h"
#include "reference/ui/frmsystemsetup.h"
#include "reference/ui/frmtenderexchange.h"
#include "reference/ui/frmtrantype.h"
#include "reference/ui/frmvatcodes.h"

namespace qm {

void registerSchemas(SchemaRegistry& registry)
{
    registry.add(reference::schemaModule());
}

void registerWindows()
{
    auto& r = WindowRegistry::instance();
    r.registerWindow(QStringLiteral("frmControlVariables"), [] { return new reference::frmControlVariables; });
    r.registerWindow(QStringLiteral("frmSystemSetup"), [] { return new reference::frmSystemSetup; });
    r.registerWindow(QStringLiteral("frmTranType"), [] { return new reference::frmTranType; });
    r.registerWindow(QStringLiteral("frmTenderExchange"), [] { return new reference::frmTenderExchange; });
    r.registerWindow(QStringLiteral("frmForexEchangeRates"), [] { return new reference::frmForexEchangeRates; });
    r.registerWindow(QStringLiteral("frmVATCodes"), [] { return new reference::frmVATCodes; });
    r.registerWindow(QStringLiteral("frmAddBranch"), [] { return new reference::frmAddBranch; });
    r.registerWindow(QStringLiteral("frmLocations"), [] { return new reference::frmLocations; });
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
