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
// Whether the database holds no shop yet: no user, no branch and no
// product (tables not made yet hold none).
bool holdsNoShop(DbConnection& db);
// Builds or upgrades the tables and, on a database that holds no shop yet,
// adds the demo rows, all in one transaction. True when the demo rows went in.
bool makeDemoDatabase(DbConnection& db, const SchemaRegistry& schema,
                      const std::function<void(DbConnection&)>& demoRows = seedDemoData);
// The command line's --demo, on any engine: the demo workstation's files in
// the program folder (each only when missing: writeDemoWorkstationFiles, the
// report catalogue, an SQLite Database.ini), then the demo shop on the
// database Database.ini names when it holds no shop yet. A database that
// holds a shop is not touched: `note` then names it, in one line for the
// console. Throws AppError (the database cannot be reached or made).
struct DemoPreparation {
    bool seeded = false;
    QString note;
};
DemoPreparation prepareDemoWorkstation(const SchemaRegistry& schema);
// An ordinary start (without --demo): the files the program is delivered
// with that a workstation's folder lacks (the report catalogue), each
// written only when missing, never over the shop's own. A folder that
// cannot be written to is left as it is: the report menus then give their
// own warning.
void prepareWorkstation();
// The demo workstation's settings files in the program folder, each written
// only when it is missing: till 1 selling from location 1, and the receipt
// printer a file, Slips/slips.prn, that every slip is appended to (the
// folder is made here).
void writeDemoWorkstationFiles();
// Where the demo workstation's receipt printer writes.
QString demoSlipFile();

}  // namespace qm
