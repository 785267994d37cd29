#include "sale/itementry.h"

#include "core/barcodes.h"
#include "core/dbconnection.h"
#include "core/messages.h"

#include <QLocale>
#include <QSqlRecord>

namespace qm::pos {

bool isNumericEntry(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    QLocale().toDouble(t, &ok);
    return ok;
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

std::optional<int> findProductByCode(DbConnection& db, const QString& entry, const LookupScope& scope)
{
    const QString trimmed = entry.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // A product code is compared as a number and a barcode whole, each on
    // its own index; a product whose bin is being counted in the tills'
    // stocktake is frozen out of sales.
    const auto code = productCodeOf(trimmed);
    const QString match = code ? QStringLiteral("(P.PRODUCTCODE = ? OR P.BARCODE = ?)") : QStringLiteral("P.BARCODE = ?");
    const QString sql = db.dialect().limit(
        QStringLiteral("SELECT S.PRODUCTCODE FROM PRODUCTS P INNER JOIN STOCKMAST S ON S.PRODUCTCODE = P.PRODUCTCODE "
                       "INNER JOIN DEPARTMENTS D ON D.DEPTID = P.DEPTID "
                       "WHERE %1 AND P.PRODUCTCODE >= 10 AND P.DISCONTINUEDON IS NULL AND D.SECTIONID <> ? "
                       "AND NOT EXISTS (SELECT 1 FROM STOCKTAKELOGS L WHERE L.CLOSEDBY = 0 AND L.STOCKTAKEID = ? "
                       "AND L.LOCATIONID = P.LOCATIONID)")
            .arg(match),
        1);
    QVariantList binds;
    if (code) binds << *code;
    binds << trimmed << scope.dispensarySectionId << scope.posStocktakeId;
    const auto row = db.firstRowPrepared(sql, binds);
    if (!row) return std::nullopt;
    return row->value(0).toInt();
}

}  // namespace qm::pos
