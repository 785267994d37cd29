#include "app/modules.h"

#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "reference/referenceschema.h"
#include "reference/ui/frmcontrolvariables.h"
#include "catalogue/catalogueschema.h"
#include "catalogue/ui/frmdepartments.h"
#include "catalogue/ui/frmproducts.h"
#include "catalogue/ui/frmstockview.h"

namespace qm {

void registerSchemas(SchemaRegistry& registry)
{
    registry.add(reference::schemaModule());
    registry.add(catalogue::schemaModule());
}

void registerWindows()
{
    auto& r = WindowRegistry::instance();
    r.registerWindow(QStringLiteral("frmControlVariables"), [] { return new reference::frmControlVariables; });
    r.registerWindow(QStringLiteral("frmProducts"), [] { return new catalogue::frmProducts; });
    r.registerWindow(QStringLiteral("frmDepartments"), [] { return new catalogue::frmDepartments; });
    r.registerWindow(QStringLiteral("frmShopSection"), [] { return new catalogue::frmShopSection; });
    r.registerWindow(QStringLiteral("frmStockView"), [] { return new catalogue::frmStockView; });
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
