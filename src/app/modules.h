#pragma once
// Every subsystem the program is built from, in building order: its tables,
// its windows and its demo rows. A new subsystem adds one line to each list.

namespace qm {
class SchemaRegistry;
class DbConnection;

void registerSchemas(SchemaRegistry& registry);
void registerWindows();
// Rows that make a new demo database usable at once.
void seedDemoData(DbConnection& db);

}  // namespace qm
