#include "creditors/expensesschema.h"

#include "core/dbconnection.h"

namespace qm::creditors {

namespace {

void createExpensesV1(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE TABLE EXPENSETYPES (EXPENSETYPEID INTEGER NOT NULL PRIMARY KEY, EXPENSETYPENAME VARCHAR(50))"));
    // A line's type is found by its name, letter case ignored.
    createFoldedIndex(db, QStringLiteral("IX_EXPENSETYPES_NAME"), QStringLiteral("EXPENSETYPES"), QStringLiteral("EXPENSETYPENAME"), false);
    // One row per saved line; a journal's lines share its number. The
    // listings read a range of days by either date.
    db.ddl(QStringLiteral(
        "CREATE TABLE EXPENSEJOURNALS (EXPENSEJOURNALID INTEGER NOT NULL, EXPENSEJOURNALLINENO INTEGER NOT NULL, "
        "SUPPLIERCODE INTEGER, EXPENSETYPEID INTEGER, DESCRIPTION VARCHAR(60), AMOUNT {MONEY}, EFFECTIVEDATE {DATE}, "
        "USERID INTEGER, AUTHORIZEDBY INTEGER DEFAULT 0, TIMETRANS {DATETIME}, "
        "PRIMARY KEY (EXPENSEJOURNALID, EXPENSEJOURNALLINENO))"));
    db.ddl(QStringLiteral("CREATE INDEX IX_EXPENSEJOURNALS_EFFECTIVE ON EXPENSEJOURNALS (EFFECTIVEDATE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_EXPENSEJOURNALS_CAPTURED ON EXPENSEJOURNALS (TIMETRANS)"));

    // The types a database is delivered with.
    const char* const types[] = {"Advertising", "Bank Charges", "Cleaning", "Electricity", "Insurance", "Rent",
                                 "Repairs And Maintenance", "Security", "Stationery", "Telephone", "Transport", "Water"};
    int id = 1;
    for (const char* name : types)
        db.execute(QStringLiteral("INSERT INTO EXPENSETYPES (EXPENSETYPEID, EXPENSETYPENAME) VALUES (?, ?)"),
                   {id++, QString::fromLatin1(name)});
}

}  // namespace

SchemaModule expensesSchemaModule()
{
    return SchemaModule{QStringLiteral("expenses"), {{1, createExpensesV1}}};
}

}  // namespace qm::creditors
