/*
 * Searches the stock lines that may be sold and works out the price shown for each.
 * loadFinderSettings() gathers the shop's switches and rates, FinderSearch::parse() sorts the
 * typed text into number, pattern or name prefix, and statement() builds the matching SQL from
 * both. page() runs it and turns the records into FinderRow values; a row given back as `after`
 * continues the list behind it. shownPrice() and cells() then prepare a row for display without
 * going to the database again. The select list, page()'s column numbers, headers() and cells()
 * depend on position and must change together.
 */
#include "sale/productfinder.h"

#include "catalogue/departments.h"
#include "catalogue/lookups.h"
#include "core/branchsettings.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/mainwindow.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QSqlRecord>

namespace qm::pos {

namespace {

// Keeps "no value" apart from zero: shownPrice() puts 50 in place of a missing markup but honours
// a stored 0, and cells() leaves a missing number blank.
template <class T>
std::optional<T> optionalNumber(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return T::fromVariant(v);
}

QDate dateOf(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    // A date stored as text counts by its first ten characters: "2031-05-09 00:00:00" gives 9 May
    // 2031. Unreadable text gives an invalid date, which cells() shows as blank.
    return QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
}

}  // namespace

FinderSettings loadFinderSettings(DbConnection& db)
{
    FinderSettings s;
    const SettingsRow setup =
        SettingsRow::setup(db, {QStringLiteral("DISPENSARYSECTIONID"), QStringLiteral("USEFOREXFACTOR"), QStringLiteral("ROUNDOFFPRICE"),
                                QStringLiteral("HIDEQUANTITY")});
    // An empty section number lists every section but none (a section is
    // never 0), as a missing row does.
    s.dispensarySection = setup.integer(QStringLiteral("DISPENSARYSECTIONID"));
    s.useForexFactor = setup.yesNo(QStringLiteral("USEFOREXFACTOR"));
    s.roundOffPrice = setup.yesNo(QStringLiteral("ROUNDOFFPRICE"));
    s.hideQuantity = setup.yesNo(QStringLiteral("HIDEQUANTITY"));

    const SettingsRow controls = SettingsRow::controls(
        db, {QStringLiteral("EXCHANGERATE"), QStringLiteral("ROUNDOFFACTOR"), QStringLiteral("FOREXRATEDDEPTEXCHANGERATE")});
    if (controls.exists()) {
        const Rate rate = controls.rate(QStringLiteral("EXCHANGERATE"));
        // Without a positive exchange rate the rounding step is not read either, and both keep
        // their initial values. The department rate below does not depend on this.
        if (rate > Rate()) {
            s.exchangeRate = rate;
            s.roundOffFactor = controls.money(QStringLiteral("ROUNDOFFACTOR"));
        }
        s.forexDeptRate = controls.rate(QStringLiteral("FOREXRATEDDEPTEXCHANGERATE"));
    }
    // Read once, so that the trading day test here and the promotion dates in statement() speak of
    // the same day.
    s.today = Clock::today();
    const auto period = newestOpenTradingPeriod(db);
    // An open period that does not cover today counts as closed, which switches promotion prices
    // off.
    s.tradingDayOpen = period && period->covers(s.today);
    s.posStocktakeId = branchSettings(db).posStocktakeId;
    return s;
}

FinderSearch FinderSearch::parse(const QString& searchString)
{
    FinderSearch f;
    // Kept with its blanks for the barcode comparison; name and code are searched with the trimmed
    // text.
    f.asHandedOver = searchString;
    f.trimmed = searchString.trimmed();
    f.numeric = isNumeric(f.trimmed);
    if (f.numeric) {
        // A product code is at most seven digits: a longer number (a barcode)
        // also finds the product whose code is its first seven.
        const QString head = f.trimmed.left(7);
        // "6001234567890" gives 6001234. The cut piece is tested again because the start of a
        // number need not be a number itself; when it does not convert, the search goes by name
        // and barcode alone.
        if (isNumeric(head)) {
            try {
                f.code = toInt32(head);
            } catch (const AppError&) {
                f.code.reset();
            }
        }
    } else {
        f.wildcards = f.trimmed.contains(QLatin1Char('%')) || f.trimmed.contains(QLatin1Char('_'));
    }
    return f;
}

ProductFinder::ProductFinder(DbConnection& db, const FinderSettings& settings, const FinderSearch& search)
    : m_db(db), m_settings(settings), m_search(search)
{
}

ProductFinder::Statement ProductFinder::statement(const FinderRow* after, int rows) const
{
    const Dialect& d = m_db.dialect();
    // Lines come in the order of the name's sort key, which one index keeps
    // together with the prefix test: the first page is read off its start.
    const QString name = d.sortKey(QStringLiteral("P.PRODUCTNAME"));
    // The values are appended in the order in which their question marks stand in the finished
    // text. The promotion sits in the select list, so its two dates come before everything the
    // WHERE clause binds.
    Statement st;
    // Today's promotion price of the line, newest first, only while the
    // trading day is open; a promotion counts from the first moment of its
    // start day to the end of its last day.
    QString promotion = QStringLiteral("NULL");
    if (m_settings.tradingDayOpen) {
        promotion = QStringLiteral("(%1)").arg(d.limit(
            QStringLiteral("SELECT PP.PROMOSELLINGPRICE FROM PRODUCTPROMOTIONPRICES PP WHERE PP.PRODUCTCODE = P.PRODUCTCODE AND "
                           "PP.PACKSIZE = S.PACKSIZE AND PP.STARTDATE < ? AND PP.ENDDATE >= ? ORDER BY PP.PROMOROWID DESC"),
            1));
        // On 9 May the start must lie before 10 May 00:00 and the end at or after 9 May 00:00, so
        // a promotion ending on 9 May at midnight still counts all that day.
        st.binds << QDateTime(m_settings.today.addDays(1), QTime(0, 0)) << QDateTime(m_settings.today, QTime(0, 0));
    }
    // page() reads these columns by number, with the promotion price as 15 and the sort key as 16.
    // The outer join keeps a product whose tax code has no row, and page() gives it a rate of
    // zero; a line without its department or warehouse drops out.
    st.sql = QStringLiteral(
                 "SELECT P.PRODUCTCODE, P.PRODUCTNAME, P.UNITOFMEASURE, S.PACKSIZE, S.QUANTITY, S.SELLINGPRICE, S.COSTINFOREX, "
                 "P.TAXCODE, P.MARKUP, S.BATCHEXPIRY, P.REORDERLEVEL, W.WAREHOUSENAME, S.WAREHOUSEID, D.ITEMSFOREXRATED, "
                 "T.TAXAMOUNT, %1, %2 "
                 "FROM PRODUCTS P INNER JOIN STOCKMAST S ON S.PRODUCTCODE = P.PRODUCTCODE "
                 "INNER JOIN DEPARTMENTS D ON D.DEPTID = P.DEPTID "
                 "INNER JOIN WAREHOUSES W ON W.WAREHOUSEID = S.WAREHOUSEID "
                 "LEFT OUTER JOIN TAXCODES T ON T.TAXCODE = P.TAXCODE "
                 "WHERE P.PRODUCTCODE >= 10 AND P.DISCONTINUEDON IS NULL AND %3 "
                 "AND P.LOCATIONID NOT IN (SELECT L.LOCATIONID FROM STOCKTAKELOGS L WHERE L.CLOSEDBY = 0 AND L.STOCKTAKEID = ?)")
                 .arg(promotion, name, catalogue::outsideSection(QStringLiteral("D.SECTIONID")));
    st.binds << m_settings.dispensarySection << m_settings.posStocktakeId;

    if (m_search.numeric) {
        // A number finds the product of that name, of that barcode (as typed)
        // or of that code: the code compared as a number, the barcode by
        // equality (PRODUCTS' folded name index serves the name).
        st.sql += QStringLiteral(" AND (") + d.textEquals(QStringLiteral("P.PRODUCTNAME")) + QStringLiteral(" OR P.BARCODE = ?");
        st.binds << m_search.trimmed << m_search.asHandedOver;
        if (m_search.code) {
            st.sql += QStringLiteral(" OR P.PRODUCTCODE = ?");
            st.binds << *m_search.code;
        }
        // The brackets hold the alternatives together; without them the OR would let discontinued
        // or excluded products past the conditions before it.
        st.sql += QLatin1Char(')');
    } else if (m_search.wildcards) {
        // The cashier typed a pattern ("%cough" searches inside names).
        const Dialect::Condition like = d.textMatchesPattern(QStringLiteral("P.PRODUCTNAME"), m_search.trimmed + QLatin1Char('%'));
        st.sql += QStringLiteral(" AND ") + like.sql;
        st.binds << like.binds;
    } else {
        // A page after a line reads the name index from the line on.
        const QString column = QStringLiteral("P.PRODUCTNAME");
        const Dialect::Condition starts =
            after ? d.sortKeyStartsWith(column, m_search.trimmed, after->sortKey) : d.sortKeyStartsWith(column, m_search.trimmed);
        st.sql += QStringLiteral(" AND ") + starts.sql;
        st.binds << starts.binds;
    }

    if (after) {
        // After the line (name, code, pack size, warehouse); the bound on the
        // name alone (a prefix's condition has it) keeps the scan of the name
        // index narrow.
        if (m_search.numeric || m_search.wildcards) {
            st.sql += QStringLiteral(" AND %1 >= ?").arg(name);
            st.binds << after->sortKey;
        }
        // Compares in the same order as ORDER BY; if the two differed, pages would skip or repeat
        // lines. After code 40, pack 1, warehouse 2 come warehouse 3 of that pack, then larger
        // packs, then code 41 of the same name, then later names.
        st.sql += QStringLiteral(" AND (%1 > ? OR (%1 = ? AND (P.PRODUCTCODE > ? OR (P.PRODUCTCODE = ? AND "
                                 "(S.PACKSIZE > ? OR (S.PACKSIZE = ? AND S.WAREHOUSEID > ?))))))")
                      .arg(name);
        const QVariant pack = after->packSize.toVariant();
        st.binds << after->sortKey << after->sortKey << after->productCode << after->productCode << pack << pack << after->warehouseId;
    }
    st.sql = d.limit(st.sql + QStringLiteral(" ORDER BY %1, P.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID").arg(name), rows);
    return st;
}

QList<FinderRow> ProductFinder::page(const FinderRow* after, int rows) const
{
    const Statement st = statement(after, rows);
    QSqlQuery q = m_db.exec(st.sql, st.binds);
    q.setForwardOnly(true);
    QList<FinderRow> out;
    while (q.next()) {
        FinderRow r;
        r.productCode = q.value(0).toInt();
        r.productName = q.value(1).toString();
        r.unitOfMeasure = q.value(2).toString();
        r.packSize = Quantity::fromVariant(q.value(3));
        r.quantity = q.value(4).isNull() ? Quantity() : Quantity::fromVariant(q.value(4));
        r.sellingPrice = q.value(5).isNull() ? Money() : Money::fromVariant(q.value(5));
        r.costInForex = optionalNumber<Money>(q.value(6));
        r.taxCode = q.value(7);
        r.markup = optionalNumber<Money>(q.value(8));
        r.batchExpiry = dateOf(q.value(9));
        r.reorderLevel = optionalNumber<Quantity>(q.value(10));
        r.warehouseName = q.value(11).toString();
        r.warehouseId = q.value(12).toInt();
        r.forexRated = !q.value(13).isNull() && q.value(13).toInt() == 1;
        r.taxRate = q.value(14).isNull() ? Money() : Money::fromVariant(q.value(14));
        // Zero stands for "no promotion", which is how shownPrice() reads it.
        r.promotionPrice = q.value(15).isNull() ? Money() : Money::fromVariant(q.value(15));
        // The database's own key is carried along, so the next page compares it with keys made in
        // the same way.
        r.sortKey = q.value(16).toString();
        out << r;
    }
    return out;
}

Money forexSellingPrice(Money cost, Rate rate, Money markup, Money taxRate, Money step)
{
    using Wide = Decimal<6>;
    // Works with six decimals and goes down to four only at the end. Cost 10, rate 2, markup 50
    // and tax 15 give 20, then 30, then 34.5: the tax is charged on the price with its markup. A
    // step of zero or less leaves the result unrounded.
    Wide p = cost.convert<6>().mul(rate);
    p = p.mul(Wide(markup.convert<6>() + Wide(100))) / 100;
    p = p.mul(Wide(taxRate.convert<6>() + Wide(100))) / 100;
    Money price = p.convert<4>();
    if (step > Money()) price = RoundUpToStep(price, step);
    return price;
}

Money ProductFinder::shownPrice(const FinderRow& row, const FinderSettings& s, bool* fromForex)
{
    Money price = row.sellingPrice;
    const bool forex = s.useForexFactor || row.forexRated;
    // Tells that the forex rule applies to the line, even if the stored price or a promotion is
    // what finally shows. The pointer may be null.
    if (fromForex) *fromForex = forex;
    if (forex) {
        const Money cost = row.costInForex.value_or(Money());
        const Money markup = row.markup.value_or(Money(50));
        // A negative markup keeps the stored price; so does a rate of 0.
        const Rate rate = !s.forexDeptRate.isZero() ? s.forexDeptRate : s.exchangeRate;
        if (!markup.isNegative() && !rate.isZero())
            price = forexSellingPrice(cost, rate, markup, row.taxRate, s.roundOffPrice ? s.roundOffFactor : Money());
    }
    // Comes last, so a promotion replaces the stored price and the forex price alike.
    if (s.tradingDayOpen && !row.promotionPrice.isZero()) price = row.promotionPrice;
    return price;
}

ReorderMark reorderMark(Quantity reorderLevel, Quantity stock)
{
    // With a level of 5, a stock of 6 has no mark, 5 gives Reorder, and 0 or less gives
    // ReorderZero. A level of 0 with no stock is marked as well.
    if (reorderLevel < stock) return ReorderMark::None;
    return stock > Quantity() ? ReorderMark::Reorder : ReorderMark::ReorderZero;
}

ReorderMark ProductFinder::reorderMark(const FinderRow& row)
{
    // A product without a level is never marked. The pos:: is needed because this method's name
    // hides the free function.
    return row.reorderLevel ? pos::reorderMark(*row.reorderLevel, row.quantity) : ReorderMark::None;
}

QStringList ProductFinder::headers()
{
    // The blank headings stand over the columns cells() fills with forex cost, tax code, markup,
    // reorder level, warehouse number and forex mark; the first column is blank in both.
    return {QString(),          QStringLiteral("Code"),   QStringLiteral("Description"), QStringLiteral("Unit Size"),
            QStringLiteral("Packsize"), QStringLiteral("Stock"), QStringLiteral("Price"), QString(),
            QString(),          QString(),                QStringLiteral("Expiry"),      QString(),
            QStringLiteral("Bin"), QString(),             QString()};
}

QStringList ProductFinder::cells(const FinderRow& r, const FinderSettings& s)
{
    QStringList c;
    c.reserve(FinderColumnCount);
    c << QString() << QString::number(r.productCode) << r.productName << r.unitOfMeasure << fmt::plain(r.packSize)
      << fmt::plain(r.quantity.rounded(2, Rounding::HalfAwayFromZero)) << fmt::money(shownPrice(r, s))
      << (r.costInForex ? fmt::plain(*r.costInForex) : QString()) << r.taxCode.toString()
      << (r.markup ? fmt::plain(*r.markup) : QString()) << (r.batchExpiry.isValid() ? fmt::date(r.batchExpiry) : QString())
      << (r.reorderLevel ? fmt::plain(*r.reorderLevel) : QString()) << r.warehouseName << QString::number(r.warehouseId)
      << (r.forexRated ? QStringLiteral("F") : QStringLiteral(" "));
    return c;
}

ChosenProduct ProductFinder::chosen(const FinderRow& row)
{
    // Pack size and warehouse go along because the product code alone does not tell which stock
    // line was picked.
    return {row.productCode, row.productName, row.packSize, row.unitOfMeasure, row.warehouseId};
}

bool finderPriceChangeAllowed()
{
    // Follows the current state of the main window's cost change menu entry; without a main window
    // the change is refused.
    const MainWindowControls* w = mainWindow(false);
    return w && w->isControlEnabled(QStringLiteral("menuCostChange"));
}

}  // namespace qm::pos
