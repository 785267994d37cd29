/*
 * Reads what the product window needs from the database: its opening settings, the entries of its
 * pick lists, and the name or code that belongs to a single entered value. The lists go through
 * one helper that gathers a column, and most single values through another that takes the first
 * row. A single look-up returns an empty optional when no row matches, which lets the caller tell
 * an unknown code from one whose text is blank. Nothing is kept between calls; each works on the
 * connection passed in.
 */
#include "catalogue/productlookups.h"

#include "catalogue/departments.h"
#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"

#include <QSqlQuery>

namespace qm::catalogue {

namespace {

// Collects the first selected column in the order the query gives; a NULL becomes an empty string,
// so it still takes a place in the list.
QStringList column(DbConnection& db, const QString& sql, const QVariantList& binds = {})
{
    QStringList out;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next()) out << q.value(0).toString();
    return out;
}

// Nothing means no row. A row whose column is NULL gives an empty string instead, so callers must
// test the optional and not just the text.
std::optional<QString> firstText(DbConnection& db, const QString& sql, const QVariantList& binds)
{
    const auto row = db.firstRow(sql, binds);
    if (!row) return std::nullopt;
    return row->value(0).toString();
}

}  // namespace

ProductWindowSettings ProductLookups::openingSettings(DbConnection& db)
{
    ProductWindowSettings s;
    const QString section = QStringLiteral("DISPENSARYSECTIONID"), site = QStringLiteral("PROFESSIONALCODE");
    const auto setup = SettingsRow::setup(db, {section, site});
    // Without a setup row both fields keep the defaults of ProductWindowSettings.
    if (setup.exists()) {
        s.dispensarySection = setup.integer(section);
        // A NULL code gives false, not true. The stored text is put in upper case first, so its
        // letter case does not affect the comparison.
        s.compactLayout = !setup.isNull(site) && setup.text(site).toUpper() != QLatin1String("QEL2871");
    }
    const QString markup = QStringLiteral("DEFAULTMARKUP_POS");
    const auto controls = SettingsRow::controls(db, {markup});
    // The pricing switches and rounding step are read again as the window opens.
    refreshBranchSettings(db);
    // 20 is handed over as the fallback markup.
    s.defaultMarkup = controls.money(markup, Money(20));
    return s;
}

QStringList ProductLookups::taxCodes(DbConnection& db)
{
    return column(db, QStringLiteral("SELECT TAXCODE FROM TAXCODES ORDER BY TAXCODE"));
}

QStringList ProductLookups::drugSchedules(DbConnection& db)
{
    return column(db, QStringLiteral("SELECT DESCRIPTION FROM DRUGSCHEDULE ORDER BY DESCRIPTION"));
}

QStringList ProductLookups::departmentNames(DbConnection& db, int dispensarySection)
{
    // The section condition is put into the SQL as text while the section number stays a bound
    // value, so outsideSection must supply exactly one placeholder. Departments numbered 0 or
    // below are left out.
    return column(db,
                  QStringLiteral("SELECT DEPTNAME FROM DEPARTMENTS WHERE %1 AND DEPTID > 0 ORDER BY DEPTNAME")
                      .arg(outsideSection(QStringLiteral("SECTIONID"))),
                  {dispensarySection});
}

QStringList ProductLookups::binLocations(DbConnection& db)
{
    return column(db, QStringLiteral("SELECT LOCATIONNAME FROM STOCKLOCATIONS ORDER BY LOCATIONNAME"));
}

std::optional<QString> ProductLookups::binLocationId(DbConnection& db, const QString& name)
{
    // Several locations may share a name; the order makes the lowest LOCATIONID win, so the same
    // name gives the same id each time.
    return firstText(db,
                     QStringLiteral("SELECT LOCATIONID FROM STOCKLOCATIONS WHERE %1 ORDER BY LOCATIONID")
                         .arg(db.dialect().textEquals(QStringLiteral("LOCATIONNAME"))),
                     {name});
}

std::optional<QString> ProductLookups::binLocationName(DbConnection& db, int locationId)
{
    return firstText(db, QStringLiteral("SELECT LOCATIONNAME FROM STOCKLOCATIONS WHERE LOCATIONID = ?"), {locationId});
}

std::optional<QString> ProductLookups::scheduleCode(DbConnection& db, const QString& description)
{
    // When a description occurs more than once, the first code in sort order is taken.
    return firstText(db,
                     QStringLiteral("SELECT SCHEDULECODE FROM DRUGSCHEDULE WHERE %1 ORDER BY SCHEDULECODE")
                         .arg(db.dialect().textEquals(QStringLiteral("DESCRIPTION"))),
                     {description});
}

std::optional<QString> ProductLookups::scheduleDescription(DbConnection& db, const QString& code)
{
    return firstText(
        db, QStringLiteral("SELECT DESCRIPTION FROM DRUGSCHEDULE WHERE %1").arg(db.dialect().textEquals(QStringLiteral("SCHEDULECODE"))),
        {code});
}

std::optional<QString> ProductLookups::drugFormName(DbConnection& db, const QString& code)
{
    return firstText(db, QStringLiteral("SELECT FORMNAME FROM FORM WHERE %1").arg(db.dialect().textEquals(QStringLiteral("FORMCODE"))),
                     {code});
}

std::optional<Money> ProductLookups::vatPercent(DbConnection& db, const QString& taxCode)
{
    // Text that is not numeric is answered as an unknown code, before the conversion and without a
    // query. An unknown code gives nothing here, where GetTaxRate gives 0, so it can be told from
    // a rate of 0 percent.
    if (!isNumeric(taxCode)) return std::nullopt;
    const auto row = db.firstRow(QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = ?"), {toInt16(taxCode)});
    if (!row) return std::nullopt;
    return Money::fromVariant(row->value(0));
}

std::optional<SupplierName> ProductLookups::supplier(DbConnection& db, const QString& code)
{
    if (!isNumeric(code)) return std::nullopt;
    const auto row = db.firstRow(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {toInt32(code)});
    if (!row) return std::nullopt;
    // The code is taken from the row and not from the argument, so the caller gets it as stored,
    // whatever way it was typed.
    return SupplierName{row->value(0).toString(), row->value(1).toString()};
}

std::optional<QString> ProductLookups::productName(DbConnection& db, const QString& productCode)
{
    // Tested before toInt32, so a half-typed or lettered code simply finds no product.
    if (!isNumeric(productCode)) return std::nullopt;
    return firstText(db, QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), {toInt32(productCode)});
}

}  // namespace qm::catalogue
