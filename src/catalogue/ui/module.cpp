/*
 * Describes the catalogue folder to the program: its name, a function that adds its schema to a
 * registry, and one that registers its four windows by name.
 */
#include "catalogue/ui/module.h"

#include "catalogue/catalogueschema.h"
#include "catalogue/ui/frmdepartments.h"
#include "catalogue/ui/frmproducts.h"
#include "catalogue/ui/frmstockview.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"

namespace qm::catalogue {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("catalogue");
    // Nothing is registered while module() runs; the schema and the windows are added when the
    // caller invokes these two functions.
    m.schema = [](SchemaRegistry& s) { s.add(schemaModule()); };
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        // Each call of a registered function makes a new window without a parent.
        r.registerWindow(QStringLiteral("frmProducts"), [] { return new frmProducts; });
        r.registerWindow(QStringLiteral("frmDepartments"), [] { return new frmDepartments; });
        r.registerWindow(QStringLiteral("frmShopSection"), [] { return new frmShopSection; });
        r.registerWindow(QStringLiteral("frmStockView"), [] { return new frmStockView; });
    };
    // The demo shop's catalogue comes with the suppliers its products name.
    return m;
}

}  // namespace qm::catalogue
