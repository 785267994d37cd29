/*
 * Describes the documents folder to the program; its schema is added only when the callback runs.
 */
#include "documents/module.h"

#include "core/schema.h"
#include "documents/documentsschema.h"

namespace qm::documents {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("documents");
    m.schema = [](SchemaRegistry& s) { s.add(schemaModule()); };
    return m;
}

}  // namespace qm::documents
