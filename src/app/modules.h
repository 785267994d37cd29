#pragma once
// Every subsystem the program is built from, in building order. Each folder
// describes itself (core/module.h: its tables, its windows and its demo rows);
// a new subsystem adds one line to modules().

#include "core/module.h"

#include <QList>
#include <functional>

namespace qm {
class SchemaRegistry;
class DbConnection;

// The folders' descriptions, in building order.
const QList<ModuleDescription>& modules();

void registerSchemas(SchemaRegistry& registry);
void registerWindows();
// Rows that make a new demo database usable at once: a demo shop with its
// people, catalogue, ledger control accounts and debtors.
void seedDemoData(DbConnection& db);
// Builds or upgrades the tables and, on a new database, adds the demo rows,
// all in one transaction. True when the database was new.
bool makeDemoDatabase(DbConnection& db, const SchemaRegistry& schema,
                      const std::function<void(DbConnection&)>& demoRows = seedDemoData);
// The demo workstation's settings files in the program folder, each written
// only when it is missing: till 1 selling from location 1, and the receipt
// printer a file, Slips/slips.prn, that every slip is appended to (the
// folder is made here).
void writeDemoWorkstationFiles();
// Where the demo workstation's receipt printer writes.
QString demoSlipFile();

}  // namespace qm
