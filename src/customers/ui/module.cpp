/*
 * Describes the customers folder to the program: the schema and window steps are stored as
 * callbacks, and the demo rows as a function pointer, so building the description runs none of
 * them.
 */
#include "customers/ui/module.h"

#include "core/schema.h"
#include "customers/customersschema.h"
#include "customers/demodata.h"
#include "customers/ui/customerwindows.h"

namespace qm::pos {

ModuleDescription customersModule()
{
    ModuleDescription m;
    m.folder = QStringLiteral("customers");
    m.schema = [](SchemaRegistry& s) { s.add(customersSchemaModule()); };
    m.windows = [] { registerCustomerWindows(); };
    m.demoRows = &addDemoCustomers;
    return m;
}

}  // namespace qm::pos
