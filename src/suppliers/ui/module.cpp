/*
 * Describes the suppliers folder to the core as a folder name and three callbacks for schema,
 * windows and demo rows. Building the description registers nothing; that happens when the
 * callbacks are called.
 */
#include "suppliers/ui/module.h"

#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "suppliers/demodata.h"
#include "suppliers/suppliersschema.h"
#include "suppliers/ui/frmproductmerge.h"
#include "suppliers/ui/frmsupplier.h"
#include "suppliers/ui/frmsuppliermerge.h"
#include "suppliers/ui/frmsuppliernames.h"

namespace qm::catalogue::suppliers {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("suppliers");
    m.schema = [](SchemaRegistry& s) { s.add(schemaModule()); };
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmSupplier"), [] { return new frmSupplier; });
        // The supplier and merge windows open the pick list under this same constant, so it has to
        // be registered before either asks for a name.
        r.registerWindow(kSupplierNames, [] { return new frmSupplierNames; });
        r.registerWindow(QStringLiteral("frmSupplierMerge"), [] { return new frmSupplierMerge; });
        r.registerWindow(QStringLiteral("frmProductMerge"), [] { return new frmProductMerge; });
    };
    // The suppliers and the demo shop's catalogue whose products name them.
    m.demoRows = &catalogue::addDemoRows;
    return m;
}

}  // namespace qm::catalogue::suppliers
