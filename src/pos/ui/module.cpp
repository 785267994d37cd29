#include "pos/ui/module.h"

#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "pos/demodata.h"
#include "pos/transactionsschema.h"
#include "pos/ui/frmdiscount.h"
#include "pos/ui/frmreqty.h"
#include "pos/ui/frmsales.h"

namespace qm::pos {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("pos");
    m.schema = [](SchemaRegistry& s) { s.add(transactionsSchemaModule()); };
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmSales"), [] { return new frmSales; });
        r.registerWindow(QStringLiteral("frmReQTY"), [] { return new frmReQTY; });
        r.registerWindow(QStringLiteral("frmDiscount"), [] { return new frmDiscount; });
    };
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::pos
