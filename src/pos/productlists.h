#pragma once
// The pick lists and the prompt that the back-office windows share: the
// dosage form list, the extended product search, the dispensary drug list
// and the document number prompt for reprints. Each list runs its query when
// it opens and hands the chosen row back typed. Typed search text is a value:
// a quote is a quote, while "%" and "_" stay wildcards in the name
// comparisons.

#include "catalogue/dosageform.h"
#include "catalogue/productsearch.h"
#include "core/money.h"
#include "core/windowref.h"
#include "pos/otherbranchenquiry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// ---- Dosage forms ----------------------------------------------------------
using FormRow = catalogue::DosageForm;
// Forms whose name begins with the text as given (no blanks removed), by name.
QList<FormRow> dosageForms(DbConnection& db, const QString& searchText);

// ---- Document number prompt ------------------------------------------------
struct ReprintDocument {
    qint64 transNo = 0;
    QString branchNo;    // IBT_BRANCH as text
    QString branchName;  // "" without another branch
};
// The document of the kind (TRANTYPE category) under the number typed, with
// its branch. Not found: nothing, after "Transaction NOT FOUND". An entry
// that is no number, or too large for a document number, throws (nothing is
// looked up).
std::optional<ReprintDocument> lookUpReprint(DbConnection& db, int categoryId, const QString& entry);
// Enter in the prompt: the look-up, true when the prompt closes. A number
// that is none or beyond a document's number (a scan) is refused in words
// ("Trans No must be numeric", "Reprint Error"); another error is shown in
// the prompt's own box (the number and the text with no blank between
// them). Either way the prompt stays open.
bool reprintNumberEntered(DbConnection& db, int categoryId, const QString& entry, std::optional<ReprintDocument>* found = nullptr);
// The prompt opened typed: handed the category of the documents it accepts,
// it hands back the document found (nothing after Esc or a number not found).
struct ReprintSearch {
    int categoryId = 0;
};
inline constexpr WindowRef<ReprintDocument, ReprintSearch> kTransNo{"frmTransNO"};

// ---- Extended product search and dispensary drug list ----------------------
struct StockLineRow {
    QStringList cells;  // the list's columns from column 1, as shown
    ReorderMark mark = ReorderMark::None;
};

struct ExtendedSearch {
    QList<StockLineRow> rows;  // code, name, unit, pack, batch, expiry, price, stock, cost, tax, markup, reorder, bin, warehouse id
    bool hideStock = false;    // SETUP.HIDEQUANTITY
    std::optional<AppError> formatError;
};
// The extended search for the text (SearchIncludesDiscontinued decides on
// discontinued products); writes the shared pricing values. Every match.
ExtendedSearch extendedProductSearch(DbConnection& db, const QString& searchText);

// The same search a page at a time, in the same order (name, pack size, code,
// warehouse), each page read after the last line of the one before through
// the name's index: a search that matches tens of thousands of lines shows
// its first page at once and reads more only as the list is scrolled.
class ExtendedSearchPages {
public:
    // Reads the settings (pricing, HIDEQUANTITY) once; nothing is listed yet.
    ExtendedSearchPages(DbConnection& db, const QString& searchText, bool includeDiscontinued = false);
    ~ExtendedSearchPages();
    bool hideStock() const { return m_hideStock; }
    bool atEnd() const { return m_atEnd; }
    // Up to `rows` lines after the last one read. A cell that cannot be
    // formatted ends the page there and is reported in formatError.
    ExtendedSearch next(int rows);

private:
    struct After;
    DbConnection& m_db;
    QString m_text;
    bool m_hideStock = false;
    bool m_atEnd = false;
    bool m_discontinued = false;
    std::unique_ptr<After> m_after;
    struct Pricing;
    std::unique_ptr<Pricing> m_pricing;
};
// The line picked in the extended search, as the list hands it back; nothing
// for a row without a product code.
std::optional<catalogue::ChosenStockLine> extendedPickOf(const QStringList& cells);

// The stocktake mode of the drug list, handed over typed: the lines of the
// stocktake's open bins in the warehouse counted, with their counts.
struct StocktakeCount {
    int stocktakeId = 0;
    int warehouse = 1;
};

struct DrugList {
    // code, name, strength, unit, pack, form, price, forex cost, cost, markup,
    // tax, counselling, schedule, NAMAS, price before tax, stock or count,
    // dosages, thera code, other name, batch, expiry, warehouse, warehouse id
    QList<QStringList> rows;
    std::optional<AppError> formatError;
};
// The drug list for the text: every product but those of the bins the
// till's running stocktake holds.
DrugList dispensaryDrugList(DbConnection& db, const QString& searchText);
// In stocktake mode for the count given: the products of its open bins in the
// counted warehouse, with the counted quantity.
DrugList dispensaryDrugList(DbConnection& db, const QString& searchText, const StocktakeCount& count);
// The line picked in the drug list, typed, as the list hands it to its caller.
struct DrugPick {
    int productCode = 0;
    QString productName;
    QString strength;
    Quantity packSize;
    QString formCode;
    Money sellingPrice;  // as listed: the forex price where one applies
    Money costPrice;
    Quantity quantity;   // the stock, or in stocktake mode the count
    int warehouseId = 0;
};
// The search text a caller hands the drug list typed, and, from the stocktake capture, the count it lists for.
struct DrugSearch {
    QString text;
    std::optional<StocktakeCount> stocktake = std::nullopt;
};
inline constexpr WindowRef<DrugPick, DrugSearch> kDrugDetails{"frmDrugDetails"};
// The picked row's values; nothing for a row without a product code or with
// a number that does not read as one.
std::optional<DrugPick> drugPickOf(const QStringList& cells);

}  // namespace qm::pos
