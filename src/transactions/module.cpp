/*
 * Hands the program this folder's table schemas and demo row writer as one description, touching
 * no database itself.
 */
#include "transactions/module.h"

#include "core/schema.h"
#include "transactions/cashondeliveryschema.h"
#include "transactions/demodata.h"
#include "transactions/transactionsschema.h"

namespace qm::pos {

ModuleDescription transactionsModule()
{
    ModuleDescription m;
    m.folder = QStringLiteral("transactions");
    // Runs only when called with a registry; it captures nothing, so it may outlive this function.
    m.schema = [](SchemaRegistry& s) {
        s.add(transactionsSchemaModule());
        s.add(cashOnDeliverySchemaModule());
    };
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::pos
