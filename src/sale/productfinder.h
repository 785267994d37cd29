#pragma once
// The till's product finder ("Find Item"), without widgets: the settings it
// opens with, the search text parsed once, the stock lines that match (one
// joined statement a page at a time, in name order, found through the name
// index), the price the till will charge on each line, and the typed product
// a pick hands back.
//
// Every figure a line shows comes from the one statement: the department's
// forex flag, the tax rate and the promotion price of the day are joined in,
// so a page costs one round trip however many lines it holds.

#include "core/money.h"
#include "core/windowref.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// What the finder reads as it opens (SETUP, CONTROLS, the trading day and
// the tills' stocktake).
struct FinderSettings {
    int dispensarySection = 0;     // SETUP.DISPENSARYSECTIONID: its departments are not listed
    bool useForexFactor = false;   // SETUP.USEFOREXFACTOR: every line priced from its forex cost
    bool roundOffPrice = false;    // SETUP.ROUNDOFFPRICE
    bool hideQuantity = false;     // SETUP.HIDEQUANTITY: the stock column has no width
    Rate exchangeRate = 1;         // CONTROLS.EXCHANGERATE when above 0, else 1
    Money roundOffFactor = 1;      // CONTROLS.ROUNDOFFACTOR when the rate is above 0, else 1
    Rate forexDeptRate;            // CONTROLS.FOREXRATEDDEPTEXCHANGERATE, 0 without a row
    bool tradingDayOpen = false;   // promotion prices apply only on an open trading day
    int posStocktakeId = 0;        // the stock-take running at the tills: its open bins are frozen
    QDate today;                   // the day promotions are valid on
};

// Reads the opening settings. An empty number where one is needed throws
// AppError, as does a trading day that cannot be read (the list is not shown
// at prices that leave out the day's promotions).
FinderSettings loadFinderSettings(DbConnection& db);

// The search text, read once.
struct FinderSearch {
    QString asHandedOver;          // the text as the sale screen handed it over
    QString trimmed;               // blanks removed at both ends
    bool numeric = false;          // a number: name, barcode or code
    std::optional<qint32> code;    // the whole number of the first seven characters
    bool wildcards = false;        // a text holding % or _: matched as a pattern

    static FinderSearch parse(const QString& searchString);
    // The product name a remote-branch stock request asks for: the text as
    // handed over, empty after a search by a number.
    QString remoteName() const { return numeric ? QString() : asHandedOver; }
};

// A forex-priced line's price: (markup + 100) / 100 x cost x rate x (VAT +
// 100) / 100, worked in six decimals and kept to four, then moved up to the
// price step when `step` is above 0. The till's finder, the other-branch
// enquiry and the product lists price with it alone, so one product shows
// one price wherever it is listed.
Money forexSellingPrice(Money cost, Rate rate, Money markup, Money taxRate, Money step = Money());

// One stock line as the statement gives it.
struct FinderRow {
    qint32 productCode = 0;
    QString productName;
    QString unitOfMeasure;
    Quantity packSize;
    Quantity quantity;
    Money sellingPrice;
    std::optional<Money> costInForex;   // empty: no forex cost
    QVariant taxCode;
    std::optional<Money> markup;        // empty: a markup of 50 applies
    QDate batchExpiry;
    std::optional<Quantity> reorderLevel;
    QString warehouseName;
    qint32 warehouseId = 0;
    bool forexRated = false;            // the department's ITEMSFOREXRATED is 1
    Money taxRate;                      // VAT percent of the tax code, 0 for none
    Money promotionPrice;               // today's promotion price, 0 for none
    QString sortKey;                    // the folded name the list is ordered by
};

enum class ReorderMark { None, Reorder, ReorderZero };
// The reorder marker of a stock line in the stock lists: at or under the
// reorder level with stock, at or under it without stock, or above it.
ReorderMark reorderMark(Quantity reorderLevel, Quantity stock);

// Grid columns of the finder (column 0 is the reorder marker).
enum FinderColumn {
    FindMarker, FindCode, FindName, FindUnit, FindPack, FindStock, FindPrice, FindCostInForex, FindTaxCode, FindMarkup,
    FindExpiry, FindReorderLevel, FindBin, FindWarehouseId, FindForex, FinderColumnCount
};

// What a pick hands back to the sale screen.
struct ChosenProduct {
    qint32 productCode = 0;
    QString productName;
    Quantity packSize;
    QString unitOfMeasure;
    qint32 warehouseId = 0;
};
// What the finder is asked: the text typed (a name, or a number: the
// product of that name, barcode or code; "name*" also names the other
// branches' search).
struct FinderQuery {
    QString text;
};
// The product finder ("Find Item"): handed the query, hands back the line
// picked, nothing when closed.
inline constexpr WindowRef<ChosenProduct, FinderQuery> kProductFinder{"frmProdFind"};

class ProductFinder {
public:
    ProductFinder(DbConnection& db, const FinderSettings& settings, const FinderSearch& search);

    // At most `rows` lines after `after` (from the first when null).
    QList<FinderRow> page(const FinderRow* after, int rows) const;

    struct Statement {
        QString sql;
        QVariantList binds;
    };
    Statement statement(const FinderRow* after, int rows) const;

    // The price the line shows: the stored selling price, or the price
    // worked out from the forex cost, or today's promotion price.
    // `fromForex` tells whether the forex rules applied.
    static Money shownPrice(const FinderRow& row, const FinderSettings& settings, bool* fromForex = nullptr);
    static ReorderMark reorderMark(const FinderRow& row);
    // The texts of the grid's columns, in FinderColumn order.
    static QStringList cells(const FinderRow& row, const FinderSettings& settings);
    static QStringList headers();

    static ChosenProduct chosen(const FinderRow& row);

private:
    DbConnection& m_db;
    FinderSettings m_settings;
    FinderSearch m_search;
};

// Whether the finder offers the price change (F3): the main window's
// menu item menuCostChange is enabled.
bool finderPriceChangeAllowed();

}  // namespace qm::pos

Q_DECLARE_METATYPE(qm::pos::FinderRow)
