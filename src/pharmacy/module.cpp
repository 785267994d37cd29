#include "pharmacy/module.h"

#include "core/schema.h"
#include "pharmacy/pharmacyschema.h"

namespace qm::pharmacy {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("pharmacy");
    m.schema = [](SchemaRegistry& s) { s.add(schemaModule()); };
    return m;
}

}  // namespace qm::pharmacy
