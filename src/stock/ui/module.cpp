#include "stock/ui/module.h"

#include "core/schema.h"
#include "stock/stockschema.h"

namespace qm::stock {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("stock");
    m.schema = [](SchemaRegistry& s) { s.add(schemaModule()); };
    // The back office's stock windows still open the placeholder.
    return m;
}

}  // namespace qm::stock
