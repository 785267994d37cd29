#include "suppliers/suppliersschema.h"

#include "core/dbconnection.h"

namespace qm::catalogue::suppliers {

namespace {

// One balance row per supplier; the same balance, period and ageing columns
// as the debtors' balances. A positive balance is owed to the supplier.
const char* kCreditorBals = R"(CREATE TABLE CREDITOR_BALS (
  SUPPLIERCODE INTEGER NOT NULL PRIMARY KEY, OPENING_BALANCE {MONEY} DEFAULT 0, CURRENT_BALANCE {MONEY} DEFAULT 0,
  CUTOFF_DATE {DATE}, FIRST_DAY {DATE}, ARREARS_CURRENT {MONEY} DEFAULT 0, ARREARS_30DAYS {MONEY} DEFAULT 0,
  ARREARS_60DAYS {MONEY} DEFAULT 0, ARREARS_90DAYS {MONEY} DEFAULT 0, ARREARS_120DAYS {MONEY} DEFAULT 0,
  REP_OPBAL {MONEY} DEFAULT 0, REP_CLBAL {MONEY} DEFAULT 0
))";

void createV1(DbConnection& db)
{
    db.ddl(QString::fromLatin1(kCreditorBals));
    // A supplier's products, found when it is deleted or merged (its document
    // lines have their own index); the suppliers still without a ledger account.
    db.ddl(QStringLiteral("CREATE INDEX IX_PRODUCTS_SUPPLIER ON PRODUCTS (SUPPLIERCODE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_SUPPLIERS_GLACCOUNT ON SUPPLIERS (GLACCOUNTID)"));
}

// Which suppliers this branch made itself (the supplier window's new ones):
// a branch exchange file that brings another supplier under such a code
// moves this branch's supplier to a new code first. A supplier received or
// held before this step counts as not made here.
void suppliersMadeHere(DbConnection& db)
{
    if (!db.columnExists(QStringLiteral("SUPPLIERS"), QStringLiteral("MADEHERE")))
        db.ddl(QStringLiteral("ALTER TABLE SUPPLIERS ADD COLUMN MADEHERE {BOOL} DEFAULT 0"));
}

// The key of each supplier made here (Counters::newRecordKey): a branch's
// file carries its own suppliers to the central branch under it. Suppliers
// made before this step have none and keep their codes.
void supplierKeys(DbConnection& db)
{
    if (!db.columnExists(QStringLiteral("SUPPLIERS"), QStringLiteral("OWNKEY")))
        db.ddl(QStringLiteral("ALTER TABLE SUPPLIERS ADD COLUMN OWNKEY VARCHAR(60)"));
}

// Where and when each supplier was last changed (core/changestamp.h): the
// central branch's line writes over a supplier only when its change is the
// later one. The suppliers already here carry no stamp until they are
// changed or arrive again.
void supplierChangeStamps(DbConnection& db)
{
    if (!db.columnExists(QStringLiteral("SUPPLIERS"), QStringLiteral("CHANGEDAT")))
        db.ddl(QStringLiteral("ALTER TABLE SUPPLIERS ADD COLUMN CHANGEDAT {DATETIME}"));
    if (!db.columnExists(QStringLiteral("SUPPLIERS"), QStringLiteral("CHANGEDBRANCH")))
        db.ddl(QStringLiteral("ALTER TABLE SUPPLIERS ADD COLUMN CHANGEDBRANCH SMALLINT"));
}

}  // namespace

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("suppliers"), {{1, createV1}, {2, suppliersMadeHere}, {3, supplierKeys}, {4, supplierChangeStamps}}};
}

}  // namespace qm::catalogue::suppliers
