#include "app/modules.h"

#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "reference/referenceschema.h"
#include "reference/ui/frmcontrolvariables.h"
#include "pos/transactionsschema.h"
#include "debtors/debtorsschema.h"
#include "debtors/ui/frmaccountclasses.h"
#include "debtors/ui/frmaccountsearch.h"
#include "debtors/ui/frmdebtoraccount.h"
#include "debtors/ui/frmdebtornames.h"

namespace qm {

void registerSchemas(SchemaRegistry& registry)
{
    registry.add(reference::schemaModule());
    registry.add(pos::transactionsSchemaModule());
    registry.add(debtors::schemaModule());
}

void registerWindows()
{
    auto& r = WindowRegistry::instance();
    r.registerWindow(QStringLiteral("frmControlVariables"), [] { return new reference::frmControlVariables; });
    r.registerWindow(QStringLiteral("frmAccountClasses"), [] { return new debtors::frmAccountClasses; });
    r.registerWindow(QStringLiteral("frmDebtorAccount"), [] { return new debtors::frmDebtorAccount; });
    r.registerWindow(QStringLiteral("frmAccountSearch"), [] { return new debtors::frmAccountSearch; });
    r.registerWindow(QStringLiteral("frmDebtorNames"), [] { return new debtors::frmDebtorNames; });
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
