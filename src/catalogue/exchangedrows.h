#pragma once
// Products and stock-line prices as the central branch sends them to the
// other branches: the branch exchange's typed writers of PRODUCTS and of a
// stock line's prices. Each runs inside the import's transaction.

#include "catalogue/stockledger.h"
#include "core/changestamp.h"
#include "core/money.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// A product as it arrives: the columns the central branch sends.
struct ExchangedProduct {
    qint32 code = 0;
    QString barCode;
    QString name;
    QString altName;
    QString formCode;
    QString strength;
    QString namasCode;
    qint32 supplierCode = 0;
    qint32 manuCode = 0;
    qint32 deptId = 0;
    qint32 locationId = 0;
    QString drugSchedule;
    QString theraCode;
    QString counsellingCode;
    qint16 taxCode = 0;
    Money markUp;
    // Set only when one is sent: a product brought back into use at the
    // central branch stays discontinued here.
    std::optional<QDate> discontinuedOn;
    QDate changed;  // TIMETRANS, the sender's day of the change
    // Where and when the sender's product was last changed (not known from
    // a sender of an earlier version).
    ChangeStamp stamp;
};

// Adds the product under its code (a new row has the table's defaults, and
// a reorder level and quantity of 0) unless a product holds the code: false
// then, and nothing written (a product the branch's own window adds
// meanwhile is waited for). USERID becomes `userId`.
bool addExchangedProduct(DbConnection& db, const ExchangedProduct& p, int userId);
// Overwrites the product of its code in every column sent when the change
// sent is the later one (changeThatStands); its reorder level and quantity,
// unit of measure, main product and link code stay as they are. It is the
// sender's product from now on. A product changed here later stays as it
// is: its own change is handed back.
std::optional<ChangeStamp> overwriteExchangedProduct(DbConnection& db, const ExchangedProduct& p, int userId);

// A stock line's prices as they arrive.
struct ExchangedStockLine {
    qint32 productCode = 0;
    Quantity packSize;
    // Taken only by a line whose supplier cost is 0 (a new line counts as
    // such); nothing when the field was not a number, which fails only there.
    std::optional<Money> supplierCost;
    Money costInForex;
    Money costPrice;
    Money priceB4Tax;
    Money sellingPrice;
    QDate changed;  // TIMETRANS
    QTime time;     // TTIME; null: none
};

// Reprices the product's first line of that pack size (lowest warehouse);
// the other warehouses' lines stay as they are. Without a line of that pack
// size, a line of 0 units is made in the main warehouse. No quantity moves.
// Throws a type mismatch when the supplier cost is
// needed and did not read.
void saveExchangedStockLine(DbConnection& db, const ExchangedStockLine& line, int userId);

}  // namespace qm::catalogue
