#pragma once
// Every subsystem the program is built from, in building order: its tables,
// its windows and its demo rows. A new subsystem adds one line to each list.

#include <functional>

namespace qm {
class SchemaRegistry;
class DbConnection;

void registerSchemas(SchemaRegistry& registry);
void registerWindows();
// Rows that make a new demo database usable at once: a demo shop with its
// people, catalogue, ledger control accounts and debtors.
void seedDemoData(DbConnection& db);
// Builds or upgrades the tables and, on a new database, adds the demo rows,
// all in one transaction. True when the database was new.
bool makeDemoDatabase(DbConnection& db, const SchemaRegistry& schema,
                      const std::function<void(DbConnection&)>& demoRows = seedDemoData);

}  // namespace qm
