#pragma once
// The tables the utilities read and write: the settings, the users, the
// document rows, the ledger's years and periods, the debtors with their
// balances and closed periods, and the console's log.
#include "core/schema.h"
#include "debtors/debtormessagingschema.h"
#include "debtors/debtorsschema.h"
#include "exchange/exchangeschema.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "transactions/transactionsschema.h"

namespace exchangefixture {

inline QList<qm::SchemaModule> modules()
{
    return {qm::reference::schemaModule(), qm::security::schemaModule(), qm::pos::transactionsSchemaModule(),
            qm::ledger::schemaModule(),    qm::debtors::schemaModule(),  qm::debtors::messagingSchemaModule(),
            qm::exchange::schemaModule()};
}

}  // namespace exchangefixture
