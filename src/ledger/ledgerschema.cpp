#include "ledger/ledgerschema.h"

#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/workstation.h"

#include <QDate>

namespace qm::ledger {

namespace {

// The one line table of every document. The ledger writes the debtor and
// creditor side of a general journal into it; the sales subsystem owns the
// layout, and whichever subsystem is installed first creates it.
void createV1(DbConnection& db)
{
    db.ddl(QStringLiteral(
        "CREATE TABLE ACC_ACCOUNTTYPES (ACCOUNTYPEID INTEGER NOT NULL PRIMARY KEY, TYPENAME VARCHAR(20) {NOCASE}, "
        "REPORTINGORDER INTEGER, USERID INTEGER, TIMETRANS {DATETIME})"));
    // The account number is not unique: the window may give a second account a
    // number in use (it loads the existing one when the number is looked up).
    db.ddl(QStringLiteral(
        "CREATE TABLE ACC_ACCOUNTNAMES (ACCOUNTID INTEGER NOT NULL PRIMARY KEY, MAINACCOUNTNO VARCHAR(20) {NOCASE}, "
        "SUBACCOUNTNO VARCHAR(20) {NOCASE}, ACCOUNTYPEID INTEGER, ACCOUNTNAME VARCHAR(100) {NOCASE}, ISCASHACC {BOOL} DEFAULT 0, "
        "USERID INTEGER, TIMETRANS {DATETIME})"));
    db.ddl(QStringLiteral("CREATE INDEX IX_ACCNAMES_NUMBER ON ACC_ACCOUNTNAMES (MAINACCOUNTNO, SUBACCOUNTNO)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_ACCNAMES_NAME ON ACC_ACCOUNTNAMES (ACCOUNTNAME)"));
    db.ddl(QStringLiteral(
        "CREATE TABLE ACC_ACCOUNTBALS (ACCOUNTID INTEGER NOT NULL PRIMARY KEY, OPENINGBALANCE_DR {MONEY}, "
        "OPENINGBALANCE_CR {MONEY}, USERID INTEGER, TIMETRANS {DATE})"));
    db.ddl(QStringLiteral(
        "CREATE TABLE ACC_GLTRANSACTIONS (BRANCHNO SMALLINT, JOURNALID INTEGER, JOURNAL_LINENO SMALLINT, TRANSNO INTEGER, "
        "TRANSDATE {DATE}, PERIODID SMALLINT, ACCOUNTID INTEGER, DEBTORACCOUNTID INTEGER, CREDITORID INTEGER, "
        "DETAILS VARCHAR(100) {NOCASE}, REF VARCHAR(100), DR_AMOUNT {MONEY}, CR_AMOUNT {MONEY}, EXCHANGERATE {RATE}, "
        "USERID SMALLINT, TIMETRANS {DATETIME})"));
    db.ddl(QStringLiteral("CREATE INDEX IX_GLTRANS_ACCOUNT ON ACC_GLTRANSACTIONS (ACCOUNTID, TRANSDATE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_GLTRANS_JOURNAL ON ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_GLTRANS_TRANSNO ON ACC_GLTRANSACTIONS (TRANSNO)"));
    db.ddl(QStringLiteral(
        "CREATE TABLE ACC_COSTTYPES (COSTTYPEID INTEGER NOT NULL PRIMARY KEY, COSTTYPENAME VARCHAR(50) {NOCASE})"));
    // SETUPLINE keeps the rows in the order they were saved, which is the
    // order the engine posts them in.
    db.ddl(QStringLiteral(
        "CREATE TABLE ACC_JOURNALSETUP (SETUPLINE {IDENTITY}, TRANTYPE INTEGER NOT NULL, ACCOUNTID INTEGER, COSTTYPEID INTEGER, "
        "JOURNALSIDE VARCHAR(2), USERID INTEGER, TIMETRANS {DATE})"));
    db.ddl(QStringLiteral("CREATE INDEX IX_JNLSETUP_TRANTYPE ON ACC_JOURNALSETUP (TRANTYPE, SETUPLINE)"));
    db.ddl(QStringLiteral(
        "CREATE TABLE ACC_JOURNALSETUP_TENDERS (SETUPLINE {IDENTITY}, TENDERTYPE INTEGER NOT NULL, ACCOUNTID INTEGER, "
        "JOURNALSIDE VARCHAR(2), USERID INTEGER, TIMETRANS {DATE})"));
    db.ddl(QStringLiteral("CREATE INDEX IX_JNLSETUPTND_TENDER ON ACC_JOURNALSETUP_TENDERS (TENDERTYPE, SETUPLINE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_JNLSETUPTND_ACCOUNT ON ACC_JOURNALSETUP_TENDERS (ACCOUNTID)"));

    // The views of the account pick list and the ledger reports: every
    // account, and the accounts a general-ledger line may post to (no main
    // accounts, no cash-book accounts).
    const QString number = db.engine() == Engine::SqlServer ? QStringLiteral("MAINACCOUNTNO + '-' + SUBACCOUNTNO")
                                                            : QStringLiteral("MAINACCOUNTNO || '-' || SUBACCOUNTNO");
    db.ddl(QStringLiteral("CREATE VIEW VIEW_ACCACCOUNTNAMES AS SELECT ACCOUNTID, %1 AS ACCOUNTNO, ACCOUNTNAME, ISCASHACC, "
                          "MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID FROM ACC_ACCOUNTNAMES")
               .arg(number));
    db.ddl(QStringLiteral("CREATE VIEW VIEW_GLACCACCOUNTNAMES AS SELECT ACCOUNTID, %1 AS ACCOUNTNO, ACCOUNTNAME, ISCASHACC, "
                          "MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID FROM ACC_ACCOUNTNAMES "
                          "WHERE SUBACCOUNTNO <> '000' AND (ISCASHACC IS NULL OR ISCASHACC = 0)")
               .arg(number));

    // Delivered with the database: the names of the six cost types and the
    // account types whose ids the profit-and-loss statement relies on. (The
    // fiscal years and accounting periods belong to the period-end runs: the
    // debtors folder lays them out and delivers the first year.)
    const QList<QPair<int, QString>> costTypes{
        {1, QStringLiteral("Cost Value")},  {2, QStringLiteral("Value Before VAT")}, {3, QStringLiteral("VAT")},
        {4, QStringLiteral("Discount")},    {5, QStringLiteral("Amount Paid")},      {6, QStringLiteral("Gross Total")}};
    for (const auto& [id, name] : costTypes)
        db.execute(QStringLiteral("INSERT INTO ACC_COSTTYPES (COSTTYPEID, COSTTYPENAME) VALUES (?, ?)"), {id, name});

    const QDateTime now = Clock::now();
    const QList<std::tuple<int, QString, int>> types{{1, QStringLiteral("SALES"), 1},
                                                     {4, QStringLiteral("EXPENSES"), 3},
                                                     {11, QStringLiteral("COST OF SALES"), 2}};
    for (const auto& [id, name, order] : types)
        db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTTYPES (ACCOUNTYPEID, TYPENAME, REPORTINGORDER, USERID, TIMETRANS) "
                                  "VALUES (?, ?, ?, 1, ?)"),
                   {id, name, order, now});
}

// Account names found by their beginning, letter case aside.
void foldedIndexes(DbConnection& db)
{
    createFoldedIndex(db, QStringLiteral("IX_ACCNAMES_NAME_F"), QStringLiteral("ACC_ACCOUNTNAMES"), QStringLiteral("ACCOUNTNAME"), true);
}

// The journals that the general journal and the cash book capture before
// they post them (one row per line, no header row), and the three kinds of
// journal line. The unposted lists read the index on (POSTEDBY, JOURNALID)
// and never walk the posted history.
void journals(DbConnection& db)
{
    db.ddl(QStringLiteral(
        "CREATE TABLE ACC_JOURNALS (JOURNALID INTEGER NOT NULL, JOURNAL_LINENO SMALLINT NOT NULL, TRANSDATE {DATE}, "
        "ACCPERIODID SMALLINT, JNLACCTYPE VARCHAR(2), BRANCHNO SMALLINT, ACCOUNTID INTEGER, DEBTORACCOUNTID INTEGER DEFAULT 0, "
        "CREDITORID INTEGER DEFAULT 0, DETAILS VARCHAR(100) {NOCASE}, REF VARCHAR(50), DR_AMOUNT {MONEY}, CR_AMOUNT {MONEY}, "
        "POSTEDBY SMALLINT DEFAULT 0, POSTEDON {DATE}, USERID SMALLINT, TIMETRANS {DATETIME}, CASHACCOUNTID INTEGER, "
        "CASHJOURNALID INTEGER)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_ACCJOURNALS_JOURNAL ON ACC_JOURNALS (JOURNALID, JOURNAL_LINENO)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_ACCJOURNALS_POSTED ON ACC_JOURNALS (POSTEDBY, JOURNALID)"));
    db.ddl(QStringLiteral("CREATE TABLE ACC_JOURNALTYPES (JNLACCTYPE VARCHAR(2) NOT NULL PRIMARY KEY)"));
    for (const char* type : {"AP", "AR", "GL"})
        db.execute(QStringLiteral("INSERT INTO ACC_JOURNALTYPES (JNLACCTYPE) VALUES (?)"), {QString::fromLatin1(type)});
}

// The postings of a date range for every account at once, read without
// walking the history; and an account's postings by day with their amounts
// in the index itself, so that the sums of an account's postings before a
// day (an opening balance) or within a period read the index alone, never
// the rows. The account index it takes the place of served the same
// look-ups by account and day.
void postingDates(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_GLTRANS_DATE ON ACC_GLTRANSACTIONS (TRANSDATE)"));
    db.ddl(db.engine() == Engine::SQLite
               ? QStringLiteral("CREATE INDEX IX_GLTRANS_ACCOUNTSUMS ON ACC_GLTRANSACTIONS (ACCOUNTID, TRANSDATE, DR_AMOUNT, CR_AMOUNT)")
               : QStringLiteral("CREATE INDEX IX_GLTRANS_ACCOUNTSUMS ON ACC_GLTRANSACTIONS (ACCOUNTID, TRANSDATE) INCLUDE (DR_AMOUNT, CR_AMOUNT)"));
    db.ddl(db.engine() == Engine::SqlServer ? QStringLiteral("DROP INDEX IX_GLTRANS_ACCOUNT ON ACC_GLTRANSACTIONS")
                                            : QStringLiteral("DROP INDEX IX_GLTRANS_ACCOUNT"));
}

// Each account's movement of every closed month, and the first day still
// open (see monthtotals.h). Nothing is closed at first: a database brought
// up to this step reads its postings row by row until its months close.
void monthTotals(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE TABLE ACC_GLMONTHTOTALS (ACCOUNTID INTEGER NOT NULL, MONTHSTART {DATE} NOT NULL, "
                          "MOVEMENT {MONEY} NOT NULL, PRIMARY KEY (ACCOUNTID, MONTHSTART))"));
    db.ddl(QStringLiteral("CREATE TABLE ACC_GLMONTHCLOSE (OPENFROM {DATE})"));
    db.execute(QStringLiteral("INSERT INTO ACC_GLMONTHCLOSE (OPENFROM) VALUES (NULL)"));
}

// The cost type of the setup row each row of a transaction type's journal
// was posted by (postingengine.h); rows posted before carry none.
void postedCostTypes(DbConnection& db) { db.ddl(QStringLiteral("ALTER TABLE ACC_GLTRANSACTIONS ADD COSTTYPEID SMALLINT")); }

}  // namespace

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("ledger"),
                        {{1, createV1}, {2, foldedIndexes}, {3, journals}, {4, postingDates}, {5, monthTotals}, {6, postedCostTypes}}};
}

}  // namespace qm::ledger
