#include "exchange/productrecords.h"
#include "exchange/changelines.h"
#include "exchange/recordlines.h"

#include "catalogue/exchangedrows.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/rowreader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::exchange {

namespace {

// The value forms of one column of the row in hand (a Null column: empty).
QString plain(const RowReader& r, int c) { return r.isNull(c) ? QString() : plainNumber(r.money(c).toString()); }
QString regional(const RowReader& r, int c) { return r.isNull(c) ? QString() : regionalNumber(r.money(c).toString()); }
QString day(const RowReader& r, int c) { return r.isNull(c) ? QString() : dayText(r.day(c)); }

// A number read from a field for a column that holds up to `limit` either
// way; beyond it an overflow naming the field.
double inRange(int field, double value, double limit)
{
    if (!std::isfinite(value) || std::fabs(value) > limit)
        throw AppError(AppError::Overflow, QStringLiteral("Overflow (field %1, %2, is not in range)").arg(field).arg(value));
    return value;
}

// The same for a 16-bit column, rounded half to even.
qint16 smallWhole(int field, double value)
{
    return static_cast<qint16>(std::nearbyint(inRange(field, value, std::numeric_limits<qint16>::max())));
}

// The rows changed since the since-date, found through the date index: a
// day's changes are few among the catalogue's rows.
QString changedSince(DbConnection& db) { return db.dialect().fewRows(QStringLiteral("TIMETRANS >= ?")); }

// Codes 10 and below are the money rows' own: never sent, never taken.
void checkProductCode(qint32 code)
{
    if (code <= 10)
        throw AppError(AppError::InvalidArgument,
                       QStringLiteral("Invalid procedure call or argument (product code %1 is a system code and is not taken)").arg(code));
}

}  // namespace

namespace {

const QStringList kProductColumnNames{
    QStringLiteral("PRODUCTCODE"),  QStringLiteral("BARCODE"),     QStringLiteral("PRODUCTNAME"),     QStringLiteral("ALT_PRODUCTNAME"),
    QStringLiteral("FORMCODE"),     QStringLiteral("STRENGTH"),    QStringLiteral("NAMASCODE"),       QStringLiteral("SUPPLIERCODE"),
    QStringLiteral("MANUCODE"),     QStringLiteral("DEPTID"),      QStringLiteral("LOCATIONID"),      QStringLiteral("DRUGSCHEDULE"),
    QStringLiteral("THERACODE"),    QStringLiteral("COUNSELLINGCODE"), QStringLiteral("TAXCODE"),     QStringLiteral("MARKUP"),
    QStringLiteral("REORDERLEVEL"), QStringLiteral("REORDERQUANTITY"), QStringLiteral("DISCONTINUEDON"), QStringLiteral("TIMETRANS")};
const QStringList kStockLineColumnNames{QStringLiteral("PRODUCTCODE"), QStringLiteral("PACKSIZE"),   QStringLiteral("SUPPLIERCOST"),
                                        QStringLiteral("COSTINFOREX"), QStringLiteral("COSTPRICE"),  QStringLiteral("PRICEB4TAX"),
                                        QStringLiteral("SELLINGPRICE"), QStringLiteral("TIMETRANS"), QStringLiteral("TTIME")};

QString columnList(const QStringList& names, const QString& alias)
{
    if (alias.isEmpty()) return names.join(QStringLiteral(", "));
    QStringList out;
    for (const QString& n : names) out << alias + QLatin1Char('.') + n;
    return out.join(QStringLiteral(", "));
}

}  // namespace

QString productColumns(const QString& alias) { return columnList(kProductColumnNames, alias); }
QString stockLineColumns(const QString& alias) { return columnList(kStockLineColumnNames, alias); }

QStringList productFields(const RowReader& r)
{
    return {columnWhole(r, 0), columnText(r, 1),
            // The name's first 40 characters, then trimmed.
            r.isNull(2) ? QString() : textField(r.text(2).left(40)), columnText(r, 3), columnText(r, 4), columnText(r, 5), columnText(r, 6),
            columnWhole(r, 7), columnWhole(r, 8), columnWhole(r, 9), columnWhole(r, 10), columnText(r, 11), columnText(r, 12), columnText(r, 13),
            columnWhole(r, 14), plain(r, 15), plain(r, 16), plain(r, 17), QString(),
            r.isNull(18) ? QString() : regionalDate(r.dateTime(18)), day(r, 19)};
}

catalogue::ExchangedProduct readProduct(const QString& line)
{
    FieldReader r(line);
    catalogue::ExchangedProduct p;
    p.code = r.wholeNumber();
    checkProductCode(p.code);
    p.barCode = r.text();
    p.name = r.text();
    p.altName = r.text();
    p.formCode = r.text();
    p.strength = r.text();
    p.namasCode = r.text();
    p.supplierCode = r.wholeNumber();
    // The manufacturer's code as text: empty is none (0).
    const QString manufacturer = r.text();
    if (!manufacturer.isEmpty()) {
        const auto code = FieldReader::roundedWhole(manufacturer);
        if (!code) throw AppError(AppError::TypeMismatch, QStringLiteral("Type mismatch (field 9, \"%1\", is not a manufacturer's code)").arg(manufacturer));
        p.manuCode = static_cast<qint32>(inRange(9, double(*code), std::numeric_limits<qint32>::max()));
    }
    p.deptId = r.wholeNumber();
    p.locationId = r.wholeNumber();
    p.drugSchedule = r.text();
    p.theraCode = r.text();
    p.counsellingCode = r.text();
    p.taxCode = smallWhole(15, r.leadingNumber());
    p.markUp = Money::fromDouble(inRange(16, r.leadingNumber(), 1e14));
    r.text();  // reorder level: the branch keeps its own
    r.text();  // reorder quantity
    r.text();  // (always empty)
    // A discontinued date, when one is sent (the date alone).
    const QString discontinued = r.text();
    if (const auto d = FieldReader::parseDate(discontinued.section(QLatin1Char(' '), 0, 0)); d && !discontinued.isEmpty())
        p.discontinuedOn = *d;
    p.changed = r.dayDate();
    return p;
}

QStringList stockLineFields(const RowReader& r)
{
    return {columnWhole(r, 0), regional(r, 1), regional(r, 2), regional(r, 3), regional(r, 4), regional(r, 5),
            plain(r, 6),       day(r, 7),      r.isNull(8) ? QString() : regionalTime(r.time(8))};
}

catalogue::ExchangedStockLine readStockLine(const QString& line)
{
    FieldReader r(line);
    catalogue::ExchangedStockLine s;
    s.productCode = r.wholeNumber();
    checkProductCode(s.productCode);
    const QString pack = r.text();
    const auto packSize = FieldReader::parseNumber(pack);
    if (!packSize) throw AppError(AppError::TypeMismatch, QStringLiteral("Type mismatch (field 2, \"%1\", is not a number)").arg(pack));
    s.packSize = Quantity::fromDouble(inRange(2, *packSize, 1e14));
    // The supplier cost is read only where the line takes it. An empty one
    // is none: a line added at the central branch's Products window has no
    // supplier cost yet, and a line added here takes 0 (so that a later file
    // that carries one sets it).
    const QString cost = r.text();
    if (cost.isEmpty()) s.supplierCost = Money(0);
    else if (const auto n = FieldReader::parseNumber(cost)) s.supplierCost = Money::fromDouble(inRange(3, *n, 1e14));
    s.costInForex = Money::fromDouble(inRange(4, r.number(), 1e14));
    s.costPrice = Money::fromDouble(inRange(5, r.number(), 1e14));
    s.priceB4Tax = Money::fromDouble(inRange(6, r.number(), 1e14));
    s.sellingPrice = Money::fromDouble(inRange(7, r.number(), 1e14));
    s.changed = r.dayDate();
    const QString time = r.rest();
    if (!time.isEmpty()) {
        s.time = QTime::fromString(time, QStringLiteral("H:mm:ss"));
        if (!s.time.isValid()) s.time = QTime::fromString(time, QStringLiteral("H:mm"));
        if (!s.time.isValid())
            throw AppError(AppError::TypeMismatch, QStringLiteral("Type mismatch (field 9, \"%1\", is not a time of day)").arg(time));
    }
    return s;
}

void exportProductLines(DbConnection& db, const ExportFile& f, LineSink& out)
{
    RowReader r(db,
                QStringLiteral("SELECT %1, CHANGEDAT, CHANGEDBRANCH FROM PRODUCTS WHERE %2 AND PRODUCTCODE > 10 ORDER BY PRODUCTCODE")
                    .arg(productColumns(), changedSince(db)),
                {f.since});
    while (r.next()) {
        // Where and when it was last changed: a branch keeps a later change
        // of its own.
        writeChanged(out, RecordType::Product, r.int32(0), ChangeStamp::fromColumns(r.value(20), r.value(21)));
        out.write(RecordType::Product, productFields(r));
    }
}

void importProductLine(DbConnection& db, const ImportLine& line)
{
    catalogue::ExchangedProduct p = readProduct(line.text);
    p.stamp = changeSent(line, RecordType::Product, p.code);
    std::optional<ChangeStamp> kept;
    takeInRecord(
        db, line, catalogue::OwnRecordKind::Product, p.code, p.name, [&] { return catalogue::addExchangedProduct(db, p, line.userId); },
        [&] { kept = catalogue::overwriteExchangedProduct(db, p, line.userId); });
    if (!line.notes) return;
    line.notes->productsBrought.insert(p.code);
    if (!kept) return;
    // Its stock lines' prices are the same older copy.
    line.notes->productsKept.insert(p.code);
    line.notes->kept << keptNote(line, QStringLiteral("Product %1 \"%2\"").arg(QString::number(p.code), p.name), *kept, p.stamp, p.changed);
}

void exportStockLines(DbConnection& db, const ExportFile& f, LineSink& out)
{
    RowReader r(db,
                QStringLiteral("SELECT %1 FROM STOCKMAST WHERE %2 AND PRODUCTCODE > 10 ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID")
                    .arg(stockLineColumns(), changedSince(db)),
                {f.since});
    while (r.next()) out.write(RecordType::StockLine, stockLineFields(r));
}

void importStockLine(DbConnection& db, const ImportLine& line)
{
    const catalogue::ExchangedStockLine l = readStockLine(line.text);
    if (line.notes && line.notes->productsKept.contains(l.productCode)) return;
    catalogue::saveExchangedStockLine(db, l, line.userId);
}

}  // namespace qm::exchange
