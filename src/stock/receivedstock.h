#pragma once
// What a goods received note and a transfer receipt do alike: the receiving
// switches both windows read when they open, and in the posting the stock
// lines of the received products locked and followed line by line (each
// raised at its weighted average cost or made, the price history, the
// product's lines in the other warehouses repriced), the rows of the lines,
// and at the end the units moved and each touched line's prices written.

#include "catalogue/stockledger.h"
#include "core/money.h"
#include "core/settingsrow.h"
#include "stock/receiptrules.h"
#include "stock/stockdocument.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// The branch's receiving switches both receiving windows read.
struct ReceivingSwitches {
    bool printGrns = false;
    bool roundOffPrice = false;
    bool useForexFactor = false;
    bool adoptNewPrices = false;  // ADOPTNEWPRICEWHENRECEIVING
    bool printRatedValues = false;
    bool authorisedByTwo = false;
    bool enforceReceivingSecurity = false;
    Rate exchangeRate = Rate(1);  // CONTROLS.EXCHANGERATE with the forex factor on, else 1
    int tranType = 0;             // the first type of the window's module; 0 when there is none
};
// Reads the switches into `s`, CONTROLS.ROUNDOFFACTOR into `roundOffFactor`
// when it holds one, and the first type whose module is like `module`. The
// SETUP row it read, with the `moreSetup` columns besides, for the caller's
// own switches.
SettingsRow loadReceivingSwitches(DbConnection& db, ReceivingSwitches& s, Money& roundOffFactor, const QString& module,
                                  const QStringList& moreSetup = {});

// A receipt as Save hands it over: what a note and a transfer hold alike.
struct ReceiptDocument {
    int tranType = 0;
    Rate rate = Rate(1);          // the receiving exchange rate, above 0
    Rate exchangeRate = Rate(1);  // the branch's forex factor
    Rate baseCurrencyRate = Rate(1);
    bool useForexFactor = false;
    bool adoptNewPrices = false;
    int authorisedBy = 0;
    int authoriserTwo = 0;
    DocumentInvoice invoice;  // the header's at the save: every row's
    QList<ReceiptLine> lines;
    int userId = 0;
    int tillNo = 0;
    QString branchNo;  // this branch's
    QDateTime at;
    DocumentRowHead rowHead() const;
};

// What a posted receipt gives back.
struct ReceivedDocument {
    qint64 transNo = 0;
    qint64 purchaseNo = 0;
    Money total;
    Money vat;
    qint64 journalId = 0;  // the type's journal; 0 when its setup posts nothing
    void take(const StockDocumentPosted& posted);
};

// The products of the lines, each once, in code order.
QList<int> receivedProducts(const QList<ReceiptLine>& lines);

// A stock line of the received products as the posting sees it: as read
// (locked), then as each line of the receipt leaves it.
struct ReceivedStockLine {
    Quantity qty;
    Money cost;
    Money selling;
    Money priceB4Tax;
    Money costInForex;
    Money supplierCost;
    bool created = false;
    bool received = false;
    bool costSet = false;    // COSTPRICE
    bool pricesSet = false;  // PRICEB4TAX, SELLINGPRICE
    bool forexSet = false;   // COSTINFOREX, SUPPLIERCOST
    std::optional<QString> batchNo;
    std::optional<QDate> expiry;  // a null date: the column emptied
    Quantity unitsIn;             // received on this document
};

// A price per pack of the received line, times `times` and divided by `by`
// to be in base currency.
struct BaseValue {
    Money amount;
    Rate times = Rate(1);
    Rate by = Rate(1);
};

// What a received line's row holds besides its head and stock line.
struct ReceivedRowValues {
    Quantity before;  // the stock line's units before the line
    Quantity after;
    Money cost;       // per pack, in base currency
    Money priceB4Tax;
    Money selling;
    Money lineTotal;
};

// The stock lines of one receipt's products while it is posted.
class ReceivedStock {
public:
    // Price history rows go out under `userId` at `when`.
    ReceivedStock(int userId, const QDateTime& when) : m_userId(userId), m_when(when) {}

    // Every stock line of the products, locked, product by product and
    // within one in pack size and warehouse order (the stock lines' key order
    // every document takes its locks in); with `lockProducts` each product's
    // row first. Then the forex-rated department rate and which products it
    // rates. Each attempt of the transaction starts afresh.
    void lock(DbConnection& db, const QList<int>& products, bool lockProducts);
    // CONTROLS.FOREXRATEDDEPTEXCHANGERATE (0 without one).
    Rate forexRate() const { return m_forexRate; }
    bool forexRated(int product) const { return m_forexRated.contains(product); }

    // The line as the receipt has left it so far; nothing when it does not exist.
    ReceivedStockLine* find(const catalogue::StockLineKey& key);
    // A line the receipt makes.
    ReceivedStockLine& create(const catalogue::StockLineKey& key, ReceivedStockLine line);
    // `units` received into `line` at `cost` per pack of `packSize`: its cost
    // the weighted average, its units raised.
    static void average(ReceivedStockLine& line, Quantity units, Money cost, Quantity packSize);
    // A line of the receipt taken into its stock line: its units, its batch,
    // its cost written.
    static void receive(ReceivedStockLine& line, const ReceiptLine& received);

    // A PRICEHISTORY row of the product in `packSize`.
    void recordPrice(DbConnection& db, int product, Quantity packSize, Money oldCost, Money newCost, Money oldSelling,
                     Money newSelling) const;
    // The product's lines in warehouses other than `key`'s, at the same price
    // per unit in base currency as the received line `line` (a price history
    // row each), each in its own pack size.
    void repriceOtherWarehouses(DbConnection& db, const catalogue::StockLineKey& key, const ReceivedStockLine& line,
                                const BaseValue& cost, const BaseValue& priceB4Tax, const BaseValue& selling);

    // The document's lines in turn: `take` takes each into its stock line
    // (the key given) and says what its row holds, `finish` sets the row's
    // columns of the document's own. The rows written, then the units
    // received moved through the stock ledger as `kind` (missing lines made
    // with the receipt's values), then each touched line's prices.
    void writeLines(DbConnection& db, const ReceiptDocument& doc, catalogue::MovementKind kind, const StockDocumentNumbers& numbers,
                    const std::function<ReceivedRowValues(const ReceiptLine&, const catalogue::StockLineKey&)>& take,
                    const std::function<void(const ReceiptLine&, pos::DocumentRow&)>& finish);

private:
    int m_userId;
    QDateTime m_when;
    std::map<catalogue::StockLineKey, ReceivedStockLine> m_lines;
    Rate m_forexRate;
    QSet<int> m_forexRated;
};

}  // namespace qm::stock
