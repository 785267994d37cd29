#pragma once
// The business expense tables: the saved expense lines (EXPENSEJOURNALS,
// written only by the expense save, never updated or deleted) and the expense
// types (EXPENSETYPES, delivered with the database; no window writes them).

#include "core/schema.h"

namespace qm::creditors {

SchemaModule expensesSchemaModule();

}  // namespace qm::creditors
