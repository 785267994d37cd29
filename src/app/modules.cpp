#include "app/modules.h"

#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "ledger/ledgerschema.h"
#include "ledger/ui/frmaccaccountnames.h"
#include "ledger/ui/frmaccaccounttypes.h"
#include "ledger/ui/frmaccglsearch.h"
#include "ledger/ui/journalsetupwindow.h"
#include "reference/referenceschema.h"
#include "reference/ui/frmcontrolvariables.h"

namespace qm {

void registerSchemas(SchemaRegistry& registry)
{
    registry.add(reference::schemaModule());
    registry.add(ledger::schemaModule());
}

void registerWindows()
{
    auto& r = WindowRegistry::instance();
    r.registerWindow(QStringLiteral("frmControlVariables"), [] { return new reference::frmControlVariables; });
    r.registerWindow(QStringLiteral("frmAccAccountNames"), [] { return new ledger::frmAccAccountNames; });
    r.registerWindow(QStringLiteral("frmAccAccountTypes"), [] { return new ledger::frmAccAccountTypes; });
    r.registerWindow(QStringLiteral("frmAccJournalSetup"), [] { return new ledger::frmAccJournalSetup; });
    r.registerWindow(QStringLiteral("frmAccJournalSetUpTenders"), [] { return new ledger::frmAccJournalSetUpTenders; });
    r.registerWindow(QStringLiteral("frmAccGLSearch"), [] { return new ledger::frmAccGLSearch; });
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
