/*
 * Puts together the description through which the program takes in the pharmacy code. Calling
 * module() registers nothing by itself: it stores callbacks, and the tables, windows and script
 * checks are registered when the holder of the description runs them.
 */
#include "pharmacy/module.h"

#include "core/globals.h"
#include "core/menucommands.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "pharmacy/demodata.h"
#include "pharmacy/pharmacyschema.h"
#include "pharmacy/scriptlist.h"
#include "pharmacy/scriptregister.h"
#include "pharmacy/ui/frmdebtorediexport.h"
#include "pharmacy/ui/frmaccpayments.h"
#include "pharmacy/ui/frmscriptsinterface.h"
#include "sale/salesscreen.h"
#include "suppliers/codereferences.h"

namespace qm::pharmacy {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("pharmacy");
    m.schema = [](SchemaRegistry& s) {
        s.add(schemaModule());
        // Each pair ties a column to the function that rewrites it, so a product or account that
        // changes its code keeps its rows here.
        catalogue::CodeReferences::addCode(catalogue::CodeKind::Product, QStringLiteral("PRODUCTNMMASCODES"), QStringLiteral("PRODUCTCODE"),
                                           &rekeyProductClaimCodes);
        catalogue::CodeReferences::addCode(catalogue::CodeKind::Account, QStringLiteral("MEDICALAIDSOCIETIES"), QStringLiteral("ACCOUNTID"),
                                           &rekeySocietyAccount);
    };
    m.windows = [] {
        WindowRegistry::instance().registerWindow(pos::kScriptsPicker, [] { return new frmScriptsInterface; });
        WindowRegistry::instance().registerWindow(debtors::kDebtorEdiExport, [] { return new frmDebtorEdiExport; });
        WindowRegistry::instance().registerWindow(QStringLiteral("frmAccPayments"), [] { return new frmAccPayments; });
        installScriptSaleServices();
        // The check queries through db() at each call, so its answer follows the tables as they
        // are then.
        setUnprocessedScriptsCheck([] { return HasUnprocessedScripts(db()); });
    };
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::pharmacy
