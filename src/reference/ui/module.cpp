/*
 * Describes the reference folder to the rest of the program as a set of callbacks. Building the
 * description runs none of them: the schema is added, the windows are registered and the demo rows
 * are written only when the caller invokes each one.
 */
#include "reference/ui/module.h"

#include "core/schema.h"
#include "core/gatedwindows.h"
#include "core/ui/windowregistry.h"
#include "reference/demodata.h"
#include "reference/referenceschema.h"
#include "reference/ui/frmaddbranch.h"
#include "reference/ui/frmcontrolvariables.h"
#include "reference/ui/frmforexechangerates.h"
#include "reference/ui/frmlocations.h"
#include "reference/ui/frmsystemsetup.h"
#include "reference/ui/frmtenderexchange.h"
#include "reference/ui/frmtrantype.h"
#include "reference/ui/frmvatcodes.h"

namespace qm::reference {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("reference");
    m.schema = [](SchemaRegistry& s) { s.add(schemaModule()); };
    // Registers factories, not windows, so each form is constructed only when its factory is
    // called. The keys matter beyond opening: unloadOnClose() asks the registry by a window's
    // objectName, so a key that differs from that name would not be matched.
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmControlVariables"), [] { return new frmControlVariables; });
        r.registerWindow(QStringLiteral("frmSystemSetup"), [] { return new frmSystemSetup; });
        r.registerWindow(QStringLiteral("frmTranType"), [] { return new frmTranType; });
        r.registerWindow(kTenderExchange, [] { return new frmTenderExchange; });
        r.registerWindow(QStringLiteral("frmForexEchangeRates"), [] { return new frmForexEchangeRates; });
        r.registerWindow(QStringLiteral("frmVATCodes"), [] { return new frmVATCodes; });
        r.registerWindow(QStringLiteral("frmAddBranch"), [] { return new frmAddBranch; });
        r.registerWindow(QStringLiteral("frmLocations"), [] { return new frmLocations; });
    };
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::reference
