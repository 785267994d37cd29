/*
 * Writes to SCRIPT as its lines are paid, returned or moved to another stock code, and clears an
 * operator's claims. The paid columns are set in SQL from the stored price and shortfall, without
 * rounding to the cent, so they equal the expressions that the tests for a part still due compare
 * them with. Row locks last only as long as the transaction, so a caller relying on
 * holdScriptLines needs one open around the lock and its updates.
 */
#include "pharmacy/scriptwrites.h"

#include "core/dbconnection.h"
#include "pharmacy/scriptdue.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace qm::pharmacy {

int payScriptPart(DbConnection& db, int scriptNo, ScriptPart part)
{
    // The script's lines first, in script and line order, as the day end's
    // charge takes them: an update alone takes them in whatever order the
    // table or an index gives, and the two could each hold a line the other
    // waits for.
    holdScriptLines(db, std::span<const int>(&scriptNo, 1));
    // Both updates share this condition. A line whose paid column already equals its part does not
    // match, so paying twice changes nothing.
    const QString live = QStringLiteral(" WHERE SCRIPTNO = ? AND DELETED = 0 AND ") + due::withParts() + QStringLiteral(" AND ");
    if (part == ScriptPart::Shortfall)
        return db.execute(QStringLiteral("UPDATE SCRIPT SET POS_AMOUNTPAID = SHORTFALL") + live + QStringLiteral("POS_AMOUNTPAID <> SHORTFALL"),
                          {scriptNo});
    // A comparison with NULL is never true in SQL, so a line not yet charged needs its own IS NULL
    // test. A price of 100.00 with a shortfall of 30.00 is marked 70.00.
    return db.execute(QStringLiteral("UPDATE SCRIPT SET POS_MEDAIDPAID = SELLINGPRICE - SHORTFALL") + live
                          + QStringLiteral("(POS_MEDAIDPAID IS NULL OR POS_MEDAIDPAID <> (SELLINGPRICE - SHORTFALL))"),
                      {scriptNo});
}

// Takes no ordered locks itself, unlike payScriptPart.
void markMedicalAidPaid(DbConnection& db, std::span<const int> scriptNos)
{
    constexpr std::size_t kChunk = 25;
    // Sixty scripts run as statements of 25, 25 and 10; an empty span runs none.
    for (std::size_t from = 0; from < scriptNos.size(); from += kChunk) {
        const std::size_t n = std::min(kChunk, scriptNos.size() - from);
        QVariantList scripts;
        for (std::size_t i = from; i < from + n; ++i) scripts << scriptNos[i];
        // A line without its shortfall on file has no part to mark.
        db.execPrepared(QStringLiteral("UPDATE SCRIPT SET POS_MEDAIDPAID = SELLINGPRICE - SHORTFALL WHERE SCRIPTNO IN (%1) AND SHORTFALL IS NOT NULL")
                            .arg(DbConnection::placeholders(qsizetype(n))),
                        scripts)
            .finish();
    }
}

void holdScriptLines(DbConnection& db, std::span<const int> scriptNos)
{
    // Sorting the whole set before it is cut into chunks keeps the lock order ascending across
    // statements as well as within each one; otherwise two callers could wait for each other.
    // Numbers 7, 3, 7 become 3, 7.
    std::vector<int> scripts(scriptNos.begin(), scriptNos.end());
    std::sort(scripts.begin(), scripts.end());
    scripts.erase(std::unique(scripts.begin(), scripts.end()), scripts.end());
    constexpr std::size_t kChunk = 25;
    for (std::size_t from = 0; from < scripts.size(); from += kChunk) {
        const std::size_t n = std::min(kChunk, scripts.size() - from);
        QVariantList binds;
        for (std::size_t i = from; i < from + n; ++i) binds << scripts[i];
        db.exec(db.dialect().selectForUpdate(QStringLiteral("SCRIPTNO"), QStringLiteral("SCRIPT"),
                                             QStringLiteral("SCRIPTNO IN (%1) ORDER BY SCRIPTNO, SCRIPTLINENO, INGREDIENTID")
                                                 .arg(DbConnection::placeholders(qsizetype(n)))),
                binds)
            .finish();
    }
}

void markScriptLinesReturned(DbConnection& db, int scriptNo, int productCode, const Quantity& quantity)
{
    // The rows stay in the table; statements that test DELETED = 0, such as payScriptPart's, then
    // pass over them.
    db.execute(QStringLiteral("UPDATE SCRIPT SET DELETED = 1, DEL_REASON = 'Sales Return' WHERE SCRIPTNO = ? AND PRODUCTCODE = ? "
                              "AND QUANTITY = ?"),
               {scriptNo, productCode, quantity.toVariant()});
}

void markScriptReturned(DbConnection& db, int scriptNo)
{
    db.execute(QStringLiteral("UPDATE SCRIPT SET DELETED = 1, DEL_REASON = 'Sales Return' WHERE SCRIPTNO = ?"), {scriptNo});
}

void releaseOperatorClaims(DbConnection& db, int userId)
{
    // The delete would fail on a database without the register table, where there are no claims to
    // release.
    if (!db.tableExists(QStringLiteral("SCRIPTSALESCURRENT"))) return;
    db.execute(QStringLiteral("DELETE FROM SCRIPTSALESCURRENT WHERE USERID = ?"), {userId});
}

void rekeyStockLine(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    // Code and pack size are matched and replaced together, so lines of the same product in
    // another pack size keep their key.
    db.execute(QStringLiteral("UPDATE SCRIPT SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

}  // namespace qm::pharmacy
