#include "sale/itementry.h"

#include "catalogue/departments.h"
#include "core/barcodes.h"
#include "core/dbconnection.h"
#include "core/apperror.h"
#include "core/dialect.h"
#include "core/messages.h"
#include "core/workstation.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QSqlRecord>
#include <iterator>

namespace qm::pos {

bool isNumericEntry(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    return isRegionalNumber(t);
}

QString stickerProductCode(const QString& trimmed15)
{
    const QString digits = trimmed15.mid(5, 7);
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    return ok ? QString::number(n) : digits;
}

CodeEntry decideCodeEntry(const QString& text, bool isMedAidSale, bool searchByBarcode)
{
    const QString medAid = QStringLiteral("Medical Aid Scripts cannot be processed with Non-Script items");
    const QString notBarcode = QStringLiteral("Barcode not valid. Search Using Supplier's Barcode");
    CodeEntry out;
    if (text.trimmed().isEmpty()) return out;
    if (isNumericEntry(text)) {
        if (isMedAidSale) {
            msgBox(medAid, QStringLiteral("Sales Error"), MsgIcon::Warning);
            out.action = CodeEntry::Refused;
            return out;
        }
        QString trimmed = text;
        if (searchByBarcode && !IsBarcodeInput(trimmed)) {
            msgBox(notBarcode, QStringLiteral("Search Error"), MsgIcon::Warning);
            out.action = CodeEntry::Refused;
            return out;
        }
        out.action = CodeEntry::Lookup;
        out.code = text;
        if (searchByBarcode && trimmed.size() == 15) out.code = stickerProductCode(trimmed);
        return out;
    }
    if (isMedAidSale || searchByBarcode) {
        msgBox(isMedAidSale ? medAid : notBarcode, isMedAidSale ? QStringLiteral("Sales Error") : QStringLiteral("Search Error"),
               MsgIcon::Warning);
        out.action = CodeEntry::Refused;
        return out;
    }
    out.action = CodeEntry::Finder;
    out.code = text;
    return out;
}

std::optional<int> productCodeOf(const QString& entry)
{
    bool ok = false;
    const qlonglong n = entry.trimmed().toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return int(n);
}

namespace itemline {

QString selectFrom(const Dialect& d, bool forScan)
{
    const QString promotion = d.limit(QStringLiteral("SELECT PR.PROMOSELLINGPRICE FROM PRODUCTPROMOTIONPRICES PR WHERE PR.PRODUCTCODE = "
                                                     "P.PRODUCTCODE AND PR.PACKSIZE = S.PACKSIZE AND PR.STARTDATE < ? AND PR.ENDDATE >= ? "
                                                     "ORDER BY PR.PROMOROWID DESC"),
                                      1);
    const QString mainLine = QStringLiteral("FROM STOCKMAST M WHERE M.PRODUCTCODE = P.MAINPRODUCTCODE AND M.PACKSIZE = P.MAINPRODUCTPACKSIZE");
    const QString mainQuantity = d.limit(QStringLiteral("SELECT M.QUANTITY %1 ORDER BY M.WAREHOUSEID").arg(mainLine), 1);
    const QString mainFound = d.limit(QStringLiteral("SELECT 1 %1").arg(mainLine), 1);
    return QStringLiteral(
               "SELECT P.PRODUCTCODE, S.PACKSIZE, P.PRODUCTNAME, P.TAXCODE, P.MARKUP, S.SUPPLIERCOST, S.QUANTITY, S.COSTINFOREX, "
               "S.COSTPRICE, S.PRICEB4TAX, S.SELLINGPRICE, S.WAREHOUSEID, W.WAREHOUSENAME, S.BATCHNO, S.BATCHEXPIRY, "
               "P.MAINPRODUCTCODE, P.MAINPRODUCTPACKSIZE, T.TAXCODE, T.TAXAMOUNT, D.ITEMSFOREXRATED, "
               "CASE WHEN ? = 1 THEN (%1) END, "
               "CASE WHEN P.MAINPRODUCTCODE <> 0 THEN (%2) END, CASE WHEN P.MAINPRODUCTCODE <> 0 THEN (%3) END, W.WAREHOUSEID "
               "FROM PRODUCTS P INNER JOIN STOCKMAST S ON S.PRODUCTCODE = P.PRODUCTCODE "
               "%4 JOIN DEPARTMENTS D ON D.DEPTID = P.DEPTID %5 JOIN WAREHOUSES W ON W.WAREHOUSEID = S.WAREHOUSEID "
               "LEFT JOIN TAXCODES T ON T.TAXCODE = P.TAXCODE ")
        .arg(promotion, mainQuantity, mainFound, forScan ? QStringLiteral("INNER") : QStringLiteral("LEFT"),
             forScan ? QStringLiteral("LEFT") : QStringLiteral("INNER"));
}

QVariantList binds(bool promotions, const QDate& today)
{
    // Made once a day: a scan binds the same two moments all day long.
    static QDate madeFor;
    static QVariant tomorrowStart, todayStart;
    if (madeFor != today) {
        madeFor = today;
        tomorrowStart = QDateTime(today.addDays(1), QTime(0, 0));
        todayStart = QDateTime(today, QTime(0, 0));
    }
    return {promotions ? 1 : 0, tomorrowStart, todayStart};
}

}  // namespace itemline

namespace {

// The scan's statement as every engine can run it; it binds the promotion
// values, the code, the barcode, the dispensary section and the stocktake.
QString scanSelect(const Dialect& d)
{
    // The product by its code as a number or its whole barcode, each on its
    // own index; a product whose bin is being counted in the tills'
    // stocktake is frozen out of sales. Its lines with a warehouse come
    // first, in pack size and warehouse order.
    return d.limit(itemline::selectFrom(d, true)
                       + QStringLiteral(
                             "WHERE (P.PRODUCTCODE = ? OR P.BARCODE = ?) AND P.PRODUCTCODE >= 10 AND P.DISCONTINUEDON IS NULL "
                             "AND %1 AND NOT EXISTS (SELECT 1 FROM STOCKTAKELOGS L WHERE L.CLOSEDBY = 0 "
                             "AND L.STOCKTAKEID = ? AND L.LOCATIONID = P.LOCATIONID) "
                             "ORDER BY P.PRODUCTCODE, CASE WHEN W.WAREHOUSEID IS NULL THEN 1 ELSE 0 END, S.PACKSIZE, S.WAREHOUSEID")
                             .arg(catalogue::outsideSection(QStringLiteral("D.SECTIONID"))),
                   1);
}

const QString kScanFunction = QStringLiteral("QM_SCANITEM");

// The statement's "?" placeholders as PostgreSQL's $1, $2, ... (its text
// quotes no question mark).
QString numbered(const QString& sql)
{
    QString out;
    int n = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?')) out += QLatin1Char('$') + QString::number(++n);
        else out += c;
    }
    return out;
}

}  // namespace

void createScanFunction(DbConnection& db)
{
    if (db.dialect().engine() != Engine::PostgreSQL) return;
    // PostgreSQL plans every run of a kept statement for its own values
    // (the session's plan_cache_mode); for the scan's joins that planning
    // cost several times the statement's execution. The same statement in a
    // function is planned once per session: its plan does not depend on the
    // values (keys compared for equality; the promotion's dates filter one
    // product's few rows). Its result takes each column's own type, so the
    // values come back as the statement gives them; the tables need not
    // exist yet (the body is read at its first run).
    static const char* const types[] = {
        "INTEGER", "{QTY}",   "VARCHAR(40)", "SMALLINT", "{MONEY}",  "{MONEY}", "{QTY}",   "{MONEY}",
        "{MONEY}", "{MONEY}", "{MONEY}",     "INTEGER",  "VARCHAR(50)", "VARCHAR(30)", "{DATE}", "INTEGER",
        "{QTY}",   "SMALLINT", "{MONEY}",    "{BOOL}",   "{MONEY}",  "{QTY}",   "INTEGER", "INTEGER",
    };
    static_assert(std::size(types) == itemline::LineWarehouse + 1);
    QStringList names, columns, casts;
    for (int i = 0; i <= itemline::LineWarehouse; ++i) {
        const QString type = QString::fromLatin1(types[i]);
        names << QStringLiteral("C%1").arg(i + 1);
        columns << QStringLiteral("QM_C%1 %2").arg(i + 1).arg(type);
        casts << QStringLiteral("CAST(X.C%1 AS %2)").arg(i + 1).arg(type);
    }
    db.ddl(QStringLiteral("CREATE OR REPLACE FUNCTION %1(INTEGER, TIMESTAMP, TIMESTAMP, INTEGER, VARCHAR, INTEGER, INTEGER) "
                          "RETURNS TABLE (%2) LANGUAGE plpgsql STABLE SET plan_cache_mode = force_generic_plan AS $body$ "
                          "BEGIN RETURN QUERY SELECT %3 FROM (%4) X (%5); END $body$")
               .arg(kScanFunction, columns.join(QLatin1String(", ")), casts.join(QLatin1String(", ")),
                    numbered(scanSelect(db.dialect())), names.join(QLatin1String(", "))));
}

namespace {

std::optional<QSqlRecord> runScan(DbConnection& db, const QString& trimmed, const LookupScope& scope, bool promotions,
                                  const QDate& today)
{
    static QHash<int, QString> byEngine;
    QString& sql = byEngine[int(db.dialect().engine())];
    if (sql.isEmpty()) {
        sql = db.dialect().engine() == Engine::PostgreSQL ? QStringLiteral("SELECT * FROM %1(?, ?, ?, ?, ?, ?, ?)").arg(kScanFunction)
                                                          : scanSelect(db.dialect());
    }
    QVariantList binds = itemline::binds(promotions, today);
    const auto code = productCodeOf(trimmed);
    binds << (code ? QVariant(*code) : QVariant(QMetaType(QMetaType::Int))) << trimmed << scope.dispensarySectionId
          << scope.posStocktakeId;
    return db.firstRowPrepared(sql, binds);
}

}  // namespace

void prepareScan(DbConnection& db)
{
    try {
        runScan(db, QStringLiteral("-1"), LookupScope{}, false, Clock::today());
    } catch (const AppError&) {
    }
}

std::optional<ScannedItem> scanItem(DbConnection& db, const QString& entry, const LookupScope& scope, bool promotions,
                                    const QDate& today)
{
    const QString trimmed = entry.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    auto row = runScan(db, trimmed, scope, promotions, today);
    if (!row) return std::nullopt;
    return ScannedItem{row->value(itemline::ProductCode).toInt(), std::move(*row)};
}

std::optional<int> findProductByCode(DbConnection& db, const QString& entry, const LookupScope& scope)
{
    const auto item = scanItem(db, entry, scope, false, Clock::today());
    if (!item) return std::nullopt;
    return item->productCode;
}

}  // namespace qm::pos
