/*
 * Turns typed search text or a document number into parameterised queries and hands the rows back
 * as lists of text cells, which two functions later turn into typed picks. Each query's column
 * order fixes the cell numbers, so the SELECT lists, the formatting loops and the pick functions
 * must change together. The two product searches first store the raw texts and then format them in
 * place, so a formatting error still returns the rows along with the error. The extended search
 * keeps its position between calls and reads page by page, while the drug list is read in one go.
 */
#include "pos/productlists.h"

#include "catalogue/departments.h"
#include "catalogue/lookups.h"
#include "core/figures.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "sale/productfinder.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::pos {

namespace {

QString listDate(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? fmt::date(d) : v.toString();
}

// Halves round away from zero: 2.345 becomes 2.35 and -2.345 becomes -2.35.
QString upToTwoDecimals(const QVariant& v) { return fmt::plain(Quantity::fromVariant(v).rounded(2, Rounding::HalfAwayFromZero)); }

// A cell read as a number; `otherwise` when it is no number.
Money numberOr(const QString& cell, Money otherwise)
{
    const std::optional<Money> m = fmt::parseMoney(cell);
    return m ? *m : otherwise;
}

// A cell that must read as a number.
Quantity numberOf(const QString& cell)
{
    const std::optional<Money> m = fmt::parseMoney(cell);
    // The throw is caught by the caller's formatting loop, where it ends the formatting and
    // becomes the list's formatError.
    if (!m) throw AppError::typeMismatch();
    return *m;
}

// The name test of the lists: the name begins with the text (a pattern
// whose "%" and "_" stay wildcards); a numeric text also finds the barcode
// and the product code.
Dialect::Condition nameBarcodeOrCode(DbConnection& db, const QString& searchString, const QString& t, const QString& codeText)
{
    Dialect::Condition c = db.dialect().textMatchesPattern(QStringLiteral("P.PRODUCTNAME"), t + QLatin1Char('%'));
    if (!isNumeric(searchString)) return c;
    // The brackets keep the OR alternatives together when the caller joins this condition to
    // others with AND. Binds are added in the order of their placeholders.
    c.sql = QStringLiteral("(%1 OR P.BARCODE = ?").arg(c.sql);
    c.binds << t;
    // A number past the range of a product code is looked up by name and
    // barcode only.
    try {
        // The conversion comes before the SQL is extended, so a throw leaves no placeholder
        // without its value.
        const int code = toInt32(codeText);
        c.sql += QStringLiteral(" OR P.PRODUCTCODE = ?");
        c.binds << code;
    } catch (const AppError&) {
    }
    c.sql += QLatin1Char(')');
    return c;
}

// Reads the query to its end, so callers have the number of rows and can go over them more than
// once.
QList<QSqlRecord> records(QSqlQuery q)
{
    QList<QSqlRecord> out;
    while (q.next()) out << q.record();
    return out;
}

// Cell i is column i of the query and a null becomes an empty text, so positions hold whatever the
// row contains.
QStringList texts(const QSqlRecord& r)
{
    QStringList cells;
    for (int i = 0; i < r.count(); ++i) cells << (r.value(i).isNull() ? QString() : r.value(i).toString());
    return cells;
}

}  // namespace

// ---- Dosage forms ----------------------------------------------------------

QList<FormRow> dosageForms(DbConnection& db, const QString& searchText)
{
    const Dialect::Condition c = db.dialect().textMatchesPattern(QStringLiteral("FORMNAME"), searchText + QLatin1Char('%'));
    QSqlQuery q = db.exec(QStringLiteral("SELECT FORMCODE, FORMNAME, USAGE FROM FORM WHERE %1 ORDER BY FORMNAME").arg(c.sql), c.binds);
    QList<FormRow> rows;
    while (q.next()) rows << FormRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return rows;
}

// ---- Document number prompt ------------------------------------------------

std::optional<ReprintDocument> lookUpReprint(DbConnection& db, int categoryId, const QString& entry)
{
    // This test must come first: the entry is parsed and dereferenced below without another check.
    // toInt32 then throws for a number out of its range before anything is queried.
    if (!isNumeric(entry)) throw AppError::typeMismatch();
    const qint64 number = toInt32(entry);
    // The number is compared as typed: 12.7 finds no document 12 or 13.
    const Money typed = *fmt::parseMoney(entry);
    std::optional<QSqlRecord> row;
    // This branch's own document of the number.
    const Dialect::Condition own = ownDocument(number, QStringLiteral("T"));
    // 12.7 differs from its whole-number rounding, so the query is skipped, the row stays empty
    // and the entry ends in the "not found" message; 12.0 passes.
    if (typed == typed.rounded(0))
        row = db.firstRow(db.dialect().limit(QStringLiteral("SELECT T.IBT_BRANCH, T.TRANSNO FROM TRANSACTIONS T INNER JOIN TRANTYPE Y "
                                                            "ON T.TRANTYPE = Y.TRANTYPE WHERE Y.CATEGORYID = ? AND ") + own.sql,
                                             1),
                          QVariantList{categoryId} + own.binds);
    if (!row) {
        msgBox(QStringLiteral("Transaction NOT FOUND"), QStringLiteral("Inventory Reprints"), MsgIcon::Warning);
        return std::nullopt;
    }
    ReprintDocument d;
    d.transNo = row->value(1).toLongLong();
    // A document that names no other branch counts as branch 0.
    const int branch = row->value(0).isNull() ? 0 : row->value(0).toInt();
    d.branchNo = QString::number(branch);
    // Branch 0 has no name to look up. A branch number without a name in BRANCHES still returns
    // the document, with an empty name.
    if (branch != 0) {
        const QVariant name = db.scalar(QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE BRANCHNO = ?"), {branch});
        d.branchName = name.isValid() ? name.toString() : QString();
    }
    return d;
}

bool reprintNumberEntered(DbConnection& db, int categoryId, const QString& entry, std::optional<ReprintDocument>* found)
{
    // A letter, or a scan, is no document's number: refused in words.
    std::optional<QString> refused;
    // Both cases would otherwise surface as errors from lookUpReprint; testing them here gives the
    // user a worded refusal instead.
    if (!isNumeric(entry)) refused = QStringLiteral("Trans No must be numeric");
    else if (typedBeyondLimit(Figure::DocumentNo, entry)) refused = beyondLimitText(QStringLiteral("Trans No"), Figure::DocumentNo);
    if (refused) {
        msgBox(*refused, QStringLiteral("Reprint Error"), MsgIcon::Warning);
        return false;
    }
    try {
        const auto d = lookUpReprint(db, categoryId, entry);
        // Also written when nothing was found, which clears an earlier result. After a refusal or
        // an error the caller's value is left untouched.
        if (found) *found = d;
        // True for a number not found as well: lookUpReprint has already shown its message, and
        // the prompt closes without a document.
        return true;
    } catch (const AppError& e) {
        msgBox(e.number() + e.description(), QStringLiteral("Application Error"), MsgIcon::Stop);
        return false;
    }
}

// ---- Extended product search -----------------------------------------------

struct ExtendedSearchPages::After {
    // Together these four values are the ORDER BY columns of the last line read, and the next page
    // starts just behind them.
    QString sortKey;
    QVariant packSize;
    QVariant productCode;
    QVariant warehouseId;
};

struct ExtendedSearchPages::Pricing {
    ForexPricing forex;
    TaxRates taxRates;
};

ExtendedSearchPages::ExtendedSearchPages(DbConnection& db, const QString& searchText, bool includeDiscontinued)
    : m_db(db), m_text(searchText), m_pricing(std::make_unique<Pricing>())
{
    // Throws when the workstation's pricing settings cannot be used, so a search object exists
    // only with its pricing read.
    m_pricing->forex = readForexPricing(db);
    m_hideStock = SettingsRow::setup(db, {QStringLiteral("HIDEQUANTITY")}).yesNo(QStringLiteral("HIDEQUANTITY"));
    m_discontinued = includeDiscontinued;
}

// Defined here because the unique_ptr members can only be destroyed where After and Pricing are
// complete types.
ExtendedSearchPages::~ExtendedSearchPages() = default;

ExtendedSearch ExtendedSearchPages::next(int rows)
{
    ExtendedSearch out;
    out.hideStock = m_hideStock;
    // Once the end is reached, further calls return an empty page without a query.
    if (m_atEnd) return out;
    const Dialect& d = m_db.dialect();
    const ForexPricing& pricing = m_pricing->forex;
    const QString t = m_text.trimmed();
    // The barcode is compared with the whole text, the product code with its first seven
    // characters only: 6001234567890 looks for that barcode or for code 6001234.
    Dialect::Condition c = nameBarcodeOrCode(m_db, m_text, t, t.left(7));
    // Belongs to the section test, which follows the name condition in the SQL, so it must be
    // bound after that condition's values.
    c.binds << pricing.dispensarySectionId;
    // The same expression is selected, compared and sorted by; a difference between the three
    // would make pages skip or repeat lines.
    const QString name = d.sortKey(QStringLiteral("P.PRODUCTNAME"));
    QString sql = QStringLiteral(
                      "SELECT P.PRODUCTCODE, P.PRODUCTNAME, P.UNITOFMEASURE, S.PACKSIZE, S.BATCHNO, S.BATCHEXPIRY, S.SELLINGPRICE, "
                      "S.QUANTITY, S.COSTINFOREX, P.TAXCODE, P.MARKUP, P.REORDERLEVEL, W.WAREHOUSENAME, S.WAREHOUSEID, %3 FROM PRODUCTS P "
                      "INNER JOIN STOCKMAST S ON P.PRODUCTCODE = S.PRODUCTCODE INNER JOIN DEPARTMENTS D ON P.DEPTID = D.DEPTID "
                      "INNER JOIN WAREHOUSES W ON S.WAREHOUSEID = W.WAREHOUSEID WHERE %1 AND %4%2")
                      .arg(c.sql, m_discontinued ? QString() : QStringLiteral(" AND P.DISCONTINUEDON IS NULL"), name,
                           catalogue::outsideSection(QStringLiteral("D.SECTIONID")));
    // After ("ASPIRIN", pack 10, code 55, warehouse 1) come the same three values with warehouse
    // 2, then code 56, then pack 20, then a later name. The leading >= follows from the rest and
    // only gives the database a simple range on the name.
    if (m_after) {
        // After the last line read: (name, pack size, code, warehouse).
        sql += QStringLiteral(" AND %1 >= ? AND (%1 > ? OR (%1 = ? AND (S.PACKSIZE > ? OR (S.PACKSIZE = ? AND (P.PRODUCTCODE > ? OR "
                              "(P.PRODUCTCODE = ? AND S.WAREHOUSEID > ?))))))")
                   .arg(name);
        const After& a = *m_after;
        // Eight values for eight placeholders: the name three times, pack size and code twice
        // each, the warehouse once.
        c.binds << a.sortKey << a.sortKey << a.sortKey << a.packSize << a.packSize << a.productCode << a.productCode << a.warehouseId;
    }
    sql = d.limit(sql + QStringLiteral(" ORDER BY %1, S.PACKSIZE, P.PRODUCTCODE, S.WAREHOUSEID").arg(name), rows);
    const QList<QSqlRecord> found = records(m_db.exec(sql, c.binds));
    // Only a short page proves the end. With exactly 500 matches and pages of 500, a second call
    // is needed, which finds nothing and sets the flag.
    m_atEnd = found.size() < rows;
    if (!found.isEmpty()) {
        const QSqlRecord& last = found.last();
        // Taken from the raw record, before formatting changes the cells, so the next comparison
        // uses the database's own values.
        m_after = std::make_unique<After>(After{last.value(14).toString(), last.value(3), last.value(0), last.value(13)});
    }
    for (const QSqlRecord& r : found) {
        QStringList cells = texts(r);
        // Dropped from the cells only; columns 0 to 13 keep their positions and the record still
        // holds all 15.
        cells.removeLast();  // the sort key
        out.rows << StockLineRow{cells, ReorderMark::None};
    }
    for (int i = 0; i < found.size(); ++i) {
        const QSqlRecord& r = found[i];
        QStringList& cells = out.rows[i].cells;
        try {
            // A cost that is no number counts as 0, a markup that is none as 50. A negative markup
            // or a zero rate keeps the stored price, while a markup of 0 is still priced.
            if (pricing.useForexFactor) {
                const Money cost = numberOr(cells[8], Money());
                const Money markup = numberOr(cells[10], Money(50));
                cells[5] = listDate(r.value(5));
                const Money tax = isNumeric(cells[9]) ? m_pricing->taxRates.of(toInt16(cells[9])) : Money();
                if (markup >= Money() && pricing.exchangeRate != Rate())
                    cells[6] = forexPrice(pricing, cost, markup, tax).toString();
            } else if (!r.value(5).isNull()) {
                cells[5] = listDate(r.value(5));
            }
            cells[3] = Quantity::fromVariant(r.value(3)).toString(0);
            // The reorder mark uses the unrounded stock: 9.996 is shown rounded to 10 but is
            // compared with the reorder level as 9.996.
            const Quantity stock = numberOf(cells[7]);
            cells[7] = fmt::plain(stock.rounded(2, Rounding::HalfAwayFromZero));
            out.rows[i].mark = reorderMark(numberOf(cells[11]), stock);
            cells[6] = fmt::money(numberOf(cells[6]));
        } catch (const AppError& e) {
            // Later rows keep the query's texts and no mark. The position has already moved past
            // them, so another call would not return them again.
            out.formatError = e;
            break;
        }
    }
    return out;
}

ExtendedSearch extendedProductSearch(DbConnection& db, const QString& searchText)
{
    // Discontinued products stay out, as the constructor's default is kept. 1,200 matches arrive
    // as pages of 500, 500 and 200; a formatting error stops the reading after its page.
    ExtendedSearchPages pages(db, searchText);
    ExtendedSearch out;
    out.hideStock = pages.hideStock();
    while (!pages.atEnd() && !out.formatError) {
        ExtendedSearch page = pages.next(500);
        out.rows << page.rows;
        out.formatError = page.formatError;
    }
    return out;
}

std::optional<catalogue::ChosenStockLine> extendedPickOf(const QStringList& cells)
{
    // value() gives an empty text for a missing column, so a short row is refused rather than read
    // out of range.
    if (!isNumeric(cells.value(0))) return std::nullopt;
    return catalogue::ChosenStockLine{toInt32(cells.value(0)), cells.value(1), cells.value(2), cells.value(3),
                                      isNumeric(cells.value(13)) ? toInt32(cells.value(13)) : 0};
}

// ---- Dispensary drug list --------------------------------------------------

namespace {

// The drug list with the tills' stocktake given; in stocktake mode with the
// warehouse counted.
DrugList drugList(DbConnection& db, const QString& searchText, int posStocktakeId, std::optional<int> countedWarehouse)
{
    const bool stocktake = countedWarehouse.has_value();
    const QString t = searchText.trimmed();
    // Here the whole text also serves as the product code, so a 13-digit number is too large for
    // one and is looked up by name and barcode only.
    Dialect::Condition c = nameBarcodeOrCode(db, searchText, t, t);
    QString sql = QStringLiteral(
        "SELECT P.PRODUCTCODE, P.PRODUCTNAME, P.STRENGTH, P.UNITOFMEASURE, S.PACKSIZE, P.FORMCODE, S.SELLINGPRICE, S.COSTINFOREX, "
        "S.COSTPRICE, P.MARKUP, T.TAXAMOUNT, P.COUNSELLINGCODE, P.DRUGSCHEDULE, P.NAMASCODE, S.PRICEB4TAX, %1, P.STANDARD_DOSAGES, "
        "P.THERACODE, P.ALT_PRODUCTNAME, S.BATCHNO, S.BATCHEXPIRY, W.WAREHOUSENAME, W.WAREHOUSEID FROM PRODUCTS P "
        "INNER JOIN STOCKMAST S ON P.PRODUCTCODE = S.PRODUCTCODE INNER JOIN TAXCODES T ON P.TAXCODE = T.TAXCODE "
        "INNER JOIN WAREHOUSES W ON S.WAREHOUSEID = W.WAREHOUSEID %2 WHERE P.DISCONTINUEDON IS NULL AND %3 AND P.LOCATIONID %4 "
        "(SELECT LOCATIONID FROM STOCKTAKELOGS WHERE CLOSEDBY = 0 AND STOCKTAKEID = ?)%5 ORDER BY P.PRODUCTNAME, P.PRODUCTCODE, S.PACKSIZE");
    // The order follows the SQL text: name condition, the subquery's stocktake, then the two extra
    // values of stocktake mode.
    QVariantList binds = c.binds;
    binds << posStocktakeId;
    if (stocktake) {
        // The inner join drops products without a count. It matches on product alone, so the added
        // conditions are what tie a count to its pack size and stocktake.
        sql = sql.arg(QStringLiteral("K.ACTUALQTY"), QStringLiteral("INNER JOIN STOCKTAKES K ON P.PRODUCTCODE = K.PRODUCTCODE"), c.sql,
                      QStringLiteral("IN"),
                      QStringLiteral(" AND K.PACKSIZE = S.PACKSIZE AND K.STOCKTAKEID = ? AND S.WAREHOUSEID = ?"));
        binds << posStocktakeId << *countedWarehouse;
    } else {
        // Hides products whose location is still open in the stocktake; with no open location the
        // subquery is empty and nothing is hidden.
        sql = sql.arg(QStringLiteral("S.QUANTITY"), QString(), c.sql, QStringLiteral("NOT IN"), QString());
    }
    DrugList out;
    const QList<QSqlRecord> found = records(db.exec(sql, binds));
    for (const QSqlRecord& r : found) out.rows << texts(r);
    // The settings are read inside the try as well, so a failure there still returns the rows,
    // unformatted, with the error.
    try {
        const bool forex = SettingsRow::setupSwitch(db, QStringLiteral("USEFOREXFACTOR"));
        Rate rate;
        if (forex) {
            const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("EXCHANGERATE")});
            // Without a CONTROLS row the rate keeps its default, which the price test below
            // excludes, so the stored prices stay.
            if (controls.exists()) rate = Rate::fromVariant(controls.notNull(QStringLiteral("EXCHANGERATE")));
        }
        for (int i = 0; i < found.size(); ++i) {
            QStringList& cells = out.rows[i];
            if (forex) {
                // Unlike the extended search, cost and markup must both be above 0 here, and a
                // markup that is no number counts as 65.
                const Money cost = numberOr(cells[7], Money());
                const Money markup = numberOr(cells[9], Money(65));
                const Money tax = numberOr(cells[10], Money());
                // This list applies no rounding step to the forex price.
                if (cost > Money() && markup > Money() && rate != Rate())
                    cells[6] = fmt::money(pos::forexSellingPrice(cost, rate, markup, tax));
            } else if (const auto price = fmt::parseMoney(cells[6])) {
                // A price that does not read as a number keeps its text and does not stop the
                // formatting.
                cells[6] = fmt::money(*price);
            }
            cells[4] = upToTwoDecimals(found[i].value(4));
            // A null stock or count stays blank; drugPickOf reads that blank as 0.
            cells[15] = found[i].value(15).isNull() ? QString() : upToTwoDecimals(found[i].value(15));
        }
    } catch (const AppError& e) {
        out.formatError = e;
    }
    return out;
}

}  // namespace

DrugList dispensaryDrugList(DbConnection& db, const QString& searchText)
{
    // The branch's current till stocktake, as the setup holds it now: its
    // open bins stay out of the list wherever the list is opened from.
    const int stocktake = SettingsRow::setup(db, {QStringLiteral("CURRENTPOSSTOCKTAKEID")}).integer(QStringLiteral("CURRENTPOSSTOCKTAKEID"));
    return drugList(db, searchText, stocktake, std::nullopt);
}

DrugList dispensaryDrugList(DbConnection& db, const QString& searchText, const StocktakeCount& count)
{
    // The one stocktake id selects both the open locations and the counts.
    return drugList(db, searchText, count.stocktakeId, count.warehouse);
}

std::optional<DrugPick> drugPickOf(const QStringList& cells)
{
    if (!isNumeric(cells.value(0))) return std::nullopt;
    DrugPick p;
    p.productCode = toInt32(cells.value(0));
    p.productName = cells.value(1);
    p.strength = cells.value(2);
    p.formCode = cells.value(5);
    // A blank cell counts as 0, but text that is no number gives nothing, which refuses the whole
    // row below.
    const auto number = [&cells](int column) -> std::optional<Money> {
        const QString text = cells.value(column).trimmed();
        return text.isEmpty() ? std::optional<Money>(Money()) : fmt::parseMoney(text);
    };
    const std::optional<Money> pack = number(4), price = number(6), cost = number(8), quantity = number(15);
    if (!pack || !price || !cost || !quantity) return std::nullopt;
    // The picked values are the listed texts read back, so they carry the list's rounding: a pack
    // size of 0.125 is picked as 0.13.
    p.packSize = *pack;
    p.sellingPrice = *price;
    p.costPrice = *cost;
    p.quantity = *quantity;
    // A warehouse that is no number becomes 0 and, unlike the four numbers above, does not refuse
    // the row.
    p.warehouseId = isNumeric(cells.value(22)) ? toInt32(cells.value(22)) : 0;
    return p;
}

}  // namespace qm::pos
