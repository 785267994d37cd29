#include "customers/customersschema.h"

#include "core/dbconnection.h"

namespace qm::pos {

namespace {

// Texts are stored as typed; the widths are the entry boxes' limits.
const char* kCustomers = R"(CREATE TABLE CUSTOMERS (
  CLIENTID INTEGER DEFAULT 0, CUSTOMERID INTEGER NOT NULL PRIMARY KEY, LOYALTYBARCODE VARCHAR(90) DEFAULT '',
  SURNAME VARCHAR(20) DEFAULT '', FIRSTNAME VARCHAR(20) DEFAULT '', STREET VARCHAR(20) DEFAULT '',
  AREA VARCHAR(20) DEFAULT '', CITY VARCHAR(20) DEFAULT '', CELLPHONENO VARCHAR(40) DEFAULT '',
  EMAIL VARCHAR(100) DEFAULT '', VATREGNO VARCHAR(20) DEFAULT '', TINNO VARCHAR(100) DEFAULT ''
))";

// One movement of a customer's points: the opening row, a sale, a return or
// a funding (TRANSNO is the document; the opening row leaves it unset).
const char* kPoints = R"(CREATE TABLE CUSTOMERLOYALTYPOINTS (
  CLIENTID INTEGER, CUSTOMERID INTEGER, TRANSNO INTEGER, POINTSEARNED {MONEY}, POINTSUSED {MONEY},
  LOYALTYSENT SMALLINT, USERID SMALLINT, TIMETRANS {DATETIME}
))";

// A customer's balance per client id: earned less used, an unset amount
// counting as nothing.
const char* kBalanceView = R"(CREATE VIEW VIEW_CUSTOMERLOYALTYPOINTS AS
  SELECT CUSTOMERID, CLIENTID, SUM(COALESCE(POINTSEARNED, 0)) - SUM(COALESCE(POINTSUSED, 0)) AS LOYALTYPOINTS
  FROM CUSTOMERLOYALTYPOINTS GROUP BY CUSTOMERID, CLIENTID)";

const char* kLayby = R"(CREATE TABLE LAYBYACCOUNTS (
  LAYBYACCOUNTID INTEGER NOT NULL PRIMARY KEY, SURNAME VARCHAR(20) DEFAULT '', FIRSTNAME VARCHAR(20) DEFAULT '',
  STREET VARCHAR(20) DEFAULT '', AREA VARCHAR(20) DEFAULT '', CITY VARCHAR(20) DEFAULT '',
  CELLPHONENO VARCHAR(40) DEFAULT '', EMAIL VARCHAR(100) DEFAULT '', ACTIVE {BOOL} DEFAULT 0,
  CURRENTBALANCE {MONEY} DEFAULT 0 NOT NULL
))";

const char* kSalesPersons = R"(CREATE TABLE SALESPERSONS (
  SALESPERSONID INTEGER NOT NULL PRIMARY KEY, SURNAME VARCHAR(20) DEFAULT '', FIRSTNAME VARCHAR(20) DEFAULT '',
  STREET VARCHAR(20) DEFAULT '', AREA VARCHAR(20) DEFAULT '', CITY VARCHAR(20) DEFAULT '',
  CELLPHONE VARCHAR(40) DEFAULT '', ACTIVE {BOOL} DEFAULT 0, USERID SMALLINT
))";

void createV1(DbConnection& db)
{
    db.ddl(QString::fromLatin1(kCustomers));
    db.ddl(QString::fromLatin1(kPoints));
    db.ddl(QString::fromLatin1(kBalanceView));
    db.ddl(QString::fromLatin1(kLayby));
    db.ddl(QString::fromLatin1(kSalesPersons));
    // The pick lists find people by the beginning of the surname, the
    // customer list also by the card's barcode; a customer's balance sums
    // that customer's movements from the index alone.
    createFoldedIndex(db, QStringLiteral("IX_CUSTOMERS_SURNAME"), QStringLiteral("CUSTOMERS"), QStringLiteral("SURNAME"), true);
    db.ddl(QStringLiteral("CREATE INDEX IX_CUSTOMERS_BARCODE ON CUSTOMERS (LOYALTYBARCODE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_CUSTOMERLOYALTYPOINTS_CUSTOMER ON CUSTOMERLOYALTYPOINTS (CUSTOMERID, POINTSEARNED, POINTSUSED)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_CUSTOMERLOYALTYPOINTS_TRANSNO ON CUSTOMERLOYALTYPOINTS (TRANSNO)"));
    createFoldedIndex(db, QStringLiteral("IX_LAYBYACCOUNTS_SURNAME"), QStringLiteral("LAYBYACCOUNTS"), QStringLiteral("SURNAME"), true);
    createFoldedIndex(db, QStringLiteral("IX_SALESPERSONS_SURNAME"), QStringLiteral("SALESPERSONS"), QStringLiteral("SURNAME"), true);
}

}  // namespace

SchemaModule customersSchemaModule()
{
    return SchemaModule{QStringLiteral("customers"), {{1, createV1}}};
}

}  // namespace qm::pos
