#pragma once
// Another branch's stock and prices, read directly on that branch's own
// database through a second connection that lives for one search only. The
// branch's connection settings (BRANCHES.CONSETTINGS) are structured, one
// "KEY=value" per ";":
//   DRIVER    QPSQL, QSQLITE or QODBC (nothing else is opened)
//   HOST      server name or socket folder (QPSQL)
//   PORT      server port (QPSQL)
//   DATABASE  database name, SQLite file or ODBC data source
//   USER      login
//   TIMEOUT   connect time-out in seconds, 1 to 60 (default 10)
// A password never stands in the shared table: it is kept on the workstation,
// in BranchLogins.ini of the program folder ("<BRANCHNO>=password"), and is
// never shown. The connection is read-only: the session refuses writes.

#include "core/apperror.h"
#include "core/dbsettings.h"
#include "core/money.h"
#include "core/schema.h"
#include "sale/productfinder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// The index behind the look-up of a branch by its name.
SchemaModule otherBranchSchemaModule();

// Parses a branch's connection settings; throws AppError with the reason
// (unknown key, driver not allowed, a password in the text, a bad port or
// time-out, no database) without ever quoting a value.
DbSettings parseBranchConnection(const QString& settingsText);
// The workstation's password for the branch; empty when it has none.
QString branchPassword(int branchNo);

// The names of the other branches, by name. A failing read ends the list
// silently with the names read so far.
QStringList otherBranchNames(DbConnection& db, const QString& localBranchNo);
// The branch of that name (compared as a literal value): its number and
// connection settings; nothing when no branch has the name.
struct BranchConnection {
    int branchNo = 0;
    QString settings;
};
std::optional<BranchConnection> branchConnection(DbConnection& db, const QString& branchName);

// Opens the branch's database read-only: the settings parsed, the
// workstation's password for the branch added, the session refusing writes.
std::shared_ptr<DbConnection> openBranchDatabase(const BranchConnection& branch);


// The workstation's forex pricing of a stock line (the other branch's cost,
// markup and tax code, this workstation's rate, rounding and tax rates).
struct ForexPricing {
    bool useForexFactor = false;
    bool roundOffPrice = false;
    Rate exchangeRate = Rate(1);
    Money roundOffFactor = Money(1);
    int dispensarySectionId = 0;
};
// Reads SETUP and, under forex pricing, CONTROLS of the workstation. An
// empty DISPENSARYSECTIONID, or an empty ROUNDOFFACTOR while the rate is
// positive, throws.
ForexPricing readForexPricing(DbConnection& db);
// The line's price at this pricing (forexSellingPrice, pos/productfinder.h).
Money forexPrice(const ForexPricing& p, Money cost, Money markup, Money taxRate);

struct OtherBranchStockRow {
    QString code, name, unitOfMeasure, packSize, stock, price, expiry;  // as shown
    ReorderMark mark = ReorderMark::None;
    QStringList cells() const { return {code, name, unitOfMeasure, packSize, stock, price, expiry}; }
};

struct OtherBranchSearch {
    QString text;  // the product text searched, trimmed
    QList<OtherBranchStockRow> rows;
    // A row that could not be formatted stopped the formatting there (the
    // rows after it keep the query's texts); the error to show.
    std::optional<AppError> formatError;
};

// The search: nothing for an empty product text. Otherwise the settings are
// read, the branch's database opened read-only, the stock lines whose name
// begins with the trimmed text listed (codes from 10, not discontinued, not
// in the workstation's dispensary section), and the connection closed
// whatever happens. Throws AppError when the branch cannot be reached or queried.
std::optional<OtherBranchSearch> searchOtherBranch(DbConnection& local, const BranchConnection& branch, const QString& productText);

}  // namespace qm::pos
