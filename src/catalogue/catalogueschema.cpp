#include "catalogue/catalogueschema.h"

#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/schema.h"

namespace qm::catalogue {

namespace {

void createV1(DbConnection& db)
{
    db.ddl(QStringLiteral(
        "CREATE TABLE SHOPSECTIONS (SECTIONID INTEGER NOT NULL PRIMARY KEY, SECTIONNAME VARCHAR(20) {NOCASE}, "
        "USERID INTEGER, TIMETRANS {DATETIME})"));
    db.ddl(QStringLiteral(
        "CREATE TABLE DEPARTMENTS (DEPTID INTEGER NOT NULL PRIMARY KEY, DEPTNAME VARCHAR(20) {NOCASE}, SECTIONID INTEGER, "
        "MARKUPPERCENT {MONEY}, ITEMSFOREXRATED {BOOL} DEFAULT 0, USERID INTEGER, TIMETRANS {DATE})"));
    db.ddl(QStringLiteral("CREATE INDEX IX_DEPARTMENTS_SECTION ON DEPARTMENTS (SECTIONID)"));
    db.ddl(QStringLiteral(
        "CREATE TABLE DRUGSCHEDULE (SCHEDULECODE VARCHAR(10) {NOCASE} NOT NULL PRIMARY KEY, DESCRIPTION VARCHAR(50) {NOCASE})"));
    db.ddl(QStringLiteral(
        "CREATE TABLE WAREHOUSES (WAREHOUSEID INTEGER NOT NULL PRIMARY KEY, WAREHOUSENAME VARCHAR(50) {NOCASE})"));
    // (The dosage forms, FORM, are the branch exchange's: it lays them out.)
    // Suppliers as the product window needs them (the supplier's usual name and
    // code); the supplier window adds its balance and ledger rows.
    db.ddl(QStringLiteral(
        "CREATE TABLE SUPPLIERS (SUPPLIERCODE INTEGER NOT NULL PRIMARY KEY, SUPPLIERNAME VARCHAR(30) {NOCASE}, "
        "SUPPLIERSTREET VARCHAR(20), SUPPLIERAREA VARCHAR(20), SUPPLIERTOWN VARCHAR(20), TELEPHONE VARCHAR(25), "
        "LINKACCOUNTNO VARCHAR(25), GLACCOUNTID INTEGER DEFAULT 0, USERID SMALLINT, TIMETRANS {DATE})"));
    db.ddl(QStringLiteral("CREATE INDEX IX_SUPPLIERS_NAME ON SUPPLIERS (SUPPLIERNAME)"));

    db.ddl(QStringLiteral(
        "CREATE TABLE PRODUCTS (PRODUCTCODE INTEGER NOT NULL PRIMARY KEY, BARCODE VARCHAR(50), PRODUCTNAME VARCHAR(40) {NOCASE} NOT NULL DEFAULT '', "
        "ALT_PRODUCTNAME VARCHAR(100), DEPTID INTEGER, LOCATIONID INTEGER, SUPPLIERCODE INTEGER, MANUCODE INTEGER DEFAULT 0, "
        "TAXCODE SMALLINT, MARKUP {MONEY}, FORMCODE VARCHAR(10), STRENGTH VARCHAR(20), DRUGSCHEDULE VARCHAR(10), "
        "THERACODE VARCHAR(20), COUNSELLINGCODE VARCHAR(20), NAMASCODE VARCHAR(20), STANDARD_DOSAGES VARCHAR(255), "
        "UNITOFMEASURE VARCHAR(20), REORDERLEVEL {QTY}, REORDERQUANTITY {QTY}, ITEMLINKCODE VARCHAR(10), "
        "MAINPRODUCTCODE INTEGER DEFAULT 0, MAINPRODUCTPACKSIZE {QTY} DEFAULT 0, DISCONTINUEDON {DATETIME}, USERID INTEGER, "
        "TIMETRANS {DATETIME}, BRANCHNO VARCHAR(10))"));
    // The index the index rebuild drops and re-creates, and those of the
    // look-ups: bar code equality, name order (stock view, finders), department.
    db.ddl(QStringLiteral("CREATE INDEX INDX_PRODCODE ON PRODUCTS (PRODUCTCODE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_PRODUCTS_BARCODE ON PRODUCTS (BARCODE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_PRODUCTS_NAME ON PRODUCTS (PRODUCTNAME, PRODUCTCODE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_PRODUCTS_DEPT ON PRODUCTS (DEPTID)"));

    db.ddl(QStringLiteral(
        "CREATE TABLE STOCKMAST (PRODUCTCODE INTEGER NOT NULL, PACKSIZE {QTY} NOT NULL, WAREHOUSEID INTEGER NOT NULL DEFAULT 1, "
        "QUANTITY {QTY} DEFAULT 0, SUPPLIERCOST {MONEY}, COSTINFOREX {MONEY}, COSTPRICE {MONEY}, PRICEB4TAX {MONEY}, "
        "SELLINGPRICE {MONEY}, BATCHNO VARCHAR(30), BATCHEXPIRY {DATE}, USERID INTEGER, TIMETRANS {DATE}, TTIME TIME)"));
    db.ddl(QStringLiteral("CREATE INDEX INDX_PRODSTKCODE ON STOCKMAST (PRODUCTCODE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_STOCKMAST_LINE ON STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID)"));

    // Rows a database is delivered with: the main warehouse (the product window
    // creates its lines there) and the drug schedules.
    db.execute(QStringLiteral("INSERT INTO WAREHOUSES (WAREHOUSEID, WAREHOUSENAME) VALUES (1, 'Main Warehouse')"));
    const QList<QPair<QString, QString>> schedules{
        {QStringLiteral("S0"), QStringLiteral("Schedule 0 - Unscheduled")},
        {QStringLiteral("S1"), QStringLiteral("Schedule 1 - Pharmacy Only")},
        {QStringLiteral("S2"), QStringLiteral("Schedule 2 - Pharmacist Only")},
        {QStringLiteral("S3"), QStringLiteral("Schedule 3 - Prescription")},
        {QStringLiteral("S4"), QStringLiteral("Schedule 4 - Controlled")}};
    for (const auto& [code, description] : schedules)
        db.execute(QStringLiteral("INSERT INTO DRUGSCHEDULE (SCHEDULECODE, DESCRIPTION) VALUES (?, ?)"), {code, description});
}

// Names and codes compared letter case aside, product and supplier names by
// their beginning and in folded order.
void foldedIndexes(DbConnection& db)
{
    // PRODUCTCODE is the primary key: a second index on it only slows writes.
    db.ddl(QStringLiteral("DROP INDEX INDX_PRODCODE"));
    createFoldedIndex(db, QStringLiteral("IX_PRODUCTS_NAME_F"), QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTNAME"), true, QStringLiteral(", PRODUCTCODE"));
    createFoldedIndex(db, QStringLiteral("IX_SUPPLIERS_NAME_F"), QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERNAME"), true, QStringLiteral(", SUPPLIERCODE"));
    createFoldedIndex(db, QStringLiteral("IX_DEPARTMENTS_NAME_F"), QStringLiteral("DEPARTMENTS"), QStringLiteral("DEPTNAME"), false);
    createFoldedIndex(db, QStringLiteral("IX_SHOPSECTIONS_NAME_F"), QStringLiteral("SHOPSECTIONS"), QStringLiteral("SECTIONNAME"), false);
    createFoldedIndex(db, QStringLiteral("IX_DRUGSCHEDULE_CODE_F"), QStringLiteral("DRUGSCHEDULE"), QStringLiteral("SCHEDULECODE"), false);
    createFoldedIndex(db, QStringLiteral("IX_DRUGSCHEDULE_DESC_F"), QStringLiteral("DRUGSCHEDULE"), QStringLiteral("DESCRIPTION"), false);
}

// The till's product finder pages through names in code-point order and
// finds a prefix on the same key (on SQLite the folded name index serves).
void finderNameOrder(DbConnection& db)
{
    const QString index = db.dialect().sortKeyIndex(QStringLiteral("IX_PRODUCTS_NAME_C"), QStringLiteral("PRODUCTS"),
                                                    QStringLiteral("PRODUCTNAME"), QStringLiteral(", PRODUCTCODE"));
    if (!index.isEmpty()) db.ddl(index);
}

// One row per stock line. A database that already holds a line twice keeps
// its rows and its plain index: the duplicates are reported, by key, for
// staff to merge, and the upgrade goes on.
void uniqueStockLines(DbConnection& db)
{
    const QList<DuplicateStockLine> duplicates = duplicateStockLines(db);
    if (duplicates.isEmpty()) {
        db.ddl(QStringLiteral("CREATE UNIQUE INDEX UX_STOCKMAST_LINE ON STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID)"));
        db.ddl(QStringLiteral("DROP INDEX IX_STOCKMAST_LINE"));
        return;
    }
    QStringList keys;
    for (const DuplicateStockLine& d : duplicates)
        keys << QStringLiteral("product %1, pack size %2, warehouse %3: %4 rows")
                    .arg(d.line.productCode)
                    .arg(d.line.packSize.toString())
                    .arg(d.line.warehouse)
                    .arg(d.rows);
    msgBox(QStringLiteral("These stock lines are held more than once:\n%1\nMerge each into one line; until then stock moves "
                          "on every row of such a line.")
               .arg(keys.join(QLatin1Char('\n'))),
           QStringLiteral("Database Upgrade"), MsgIcon::Warning);
}

// Products by their bin: a stocktake takes in the stock lines of a bin's
// products.
void productsByBin(DbConnection& db) { db.ddl(QStringLiteral("CREATE INDEX IX_PRODUCTS_LOCATION ON PRODUCTS (LOCATIONID, PRODUCTCODE)")); }

// The branch exchange sends the suppliers and departments changed since a day.
void changedSinceIndexes(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_SUPPLIERS_TIMETRANS ON SUPPLIERS (TIMETRANS, SUPPLIERCODE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_DEPARTMENTS_TIMETRANS ON DEPARTMENTS (TIMETRANS, DEPTID)"));
}

// The branch exchange sends the products and stock lines changed since a day.
void productsChangedSince(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_PRODUCTS_TIMETRANS ON PRODUCTS (TIMETRANS, PRODUCTCODE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_STOCKMAST_TIMETRANS ON STOCKMAST (TIMETRANS)"));
}

// The system products: the rows that the money rows of TRANSACTIONS name
// by their codes below 10 (interest charges, payments, discounts, journals,
// money paid out, loyalty funding, set-offs), so that a statement, an
// account's history or a slip names each one. They have no stock line, no
// department and no supplier: every product list, finder and stock count
// takes codes of 10 and above. The debit journal's VAT code (product 5) is 1,
// the standard rate a database is delivered with; every other system row is
// zero-rated (0). Saved by nobody on no day: the branch exchange never sends
// them. A code a shop already uses for a product of its own keeps that row.
void systemProducts(DbConnection& db)
{
    const struct {
        int code;
        const char* name;
        int taxCode;
    } rows[] = {{1, "Interest Charge", 0},      {2, "Debtor Payment", 0}, {3, "Cash On Delivery Payment", 0},
                {4, "Debtor Discount", 0},      {5, "Debit Journal", 1},  {6, "Credit Journal", 0},
                {7, "Money Paid Out", 0},       {8, "Loyalty Funding", 0}, {9, "Inter-Branch Set-off In", 0},
                {10, "Inter-Branch Set-off Out", 0}};
    for (const auto& r : rows)
        if (!db.exists(QStringLiteral("SELECT 1 FROM PRODUCTS WHERE PRODUCTCODE = ?"), {r.code}))
            db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE, MARKUP, MAINPRODUCTCODE, "
                                      "MAINPRODUCTPACKSIZE, MANUCODE, USERID) VALUES (?, ?, ?, 0, 0, 0, 0, 0)"),
                       {r.code, QString::fromLatin1(r.name), r.taxCode});
}

// Which products this branch made itself (the product window's new products,
// a new compound): a branch exchange file that brings a product under such a
// code replaces it, and the import names each one it replaced. A product
// received, delivered or held before this step counts as not made here.
void productsMadeHere(DbConnection& db)
{
    if (!db.columnExists(QStringLiteral("PRODUCTS"), QStringLiteral("MADEHERE")))
        db.ddl(QStringLiteral("ALTER TABLE PRODUCTS ADD COLUMN MADEHERE {BOOL} DEFAULT 0"));
}

// The same for departments (the Departments window's new ones).
void departmentsMadeHere(DbConnection& db)
{
    if (!db.columnExists(QStringLiteral("DEPARTMENTS"), QStringLiteral("MADEHERE")))
        db.ddl(QStringLiteral("ALTER TABLE DEPARTMENTS ADD COLUMN MADEHERE {BOOL} DEFAULT 0"));
}

// The key of each product and department made here (Counters::newRecordKey):
// a branch's file carries its own records to the central branch under it,
// and the central branch's file answers with the code it gave each one.
// Records made before this step have none and keep their codes.
void recordKeys(DbConnection& db)
{
    if (!db.columnExists(QStringLiteral("PRODUCTS"), QStringLiteral("OWNKEY"))) {
        db.ddl(QStringLiteral("ALTER TABLE PRODUCTS ADD COLUMN OWNKEY VARCHAR(60)"));
        db.ddl(QStringLiteral("CREATE INDEX IX_PRODUCTS_OWNKEY ON PRODUCTS (OWNKEY)"));
    }
    if (!db.columnExists(QStringLiteral("DEPARTMENTS"), QStringLiteral("OWNKEY")))
        db.ddl(QStringLiteral("ALTER TABLE DEPARTMENTS ADD COLUMN OWNKEY VARCHAR(60)"));
}

// Where and when each product and department was last changed
// (core/changestamp.h): a line from another branch writes over one only
// when its change is the later one. The rows already here carry no stamp
// until they are changed or arrive again.
void changeStamps(DbConnection& db)
{
    for (const QString& table : {QStringLiteral("PRODUCTS"), QStringLiteral("DEPARTMENTS")}) {
        if (!db.columnExists(table, QStringLiteral("CHANGEDAT")))
            db.ddl(QStringLiteral("ALTER TABLE %1 ADD COLUMN CHANGEDAT {DATETIME}").arg(table));
        if (!db.columnExists(table, QStringLiteral("CHANGEDBRANCH")))
            db.ddl(QStringLiteral("ALTER TABLE %1 ADD COLUMN CHANGEDBRANCH SMALLINT").arg(table));
    }
}

}  // namespace

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("catalogue"),
                        {{1, createV1}, {2, foldedIndexes}, {3, finderNameOrder}, {4, uniqueStockLines}, {5, productsByBin}, {6, changedSinceIndexes}, {7, productsChangedSince},
                         {8, systemProducts}, {9, productsMadeHere}, {10, departmentsMadeHere}, {11, recordKeys},
                         {12, changeStamps}}};
}

}  // namespace qm::catalogue
