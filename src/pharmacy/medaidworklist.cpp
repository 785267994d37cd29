#include "pharmacy/medaidworklist.h"

#include "core/dbconnection.h"
#include "pharmacy/scriptdue.h"
#include "pharmacy/scriptloader.h"
#include "pharmacy/scriptpart.h"
#include "sale/itemdetail.h"

namespace qm::pharmacy {

QList<MedAidScriptLine> MedicalAidAccountScripts(DbConnection& db)
{
    // The condition on what is due is the one of the partial index
    // IX_SCRIPT_MEDAIDDUE, so the list reads that index alone.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT M.ACCOUNTID, S.SCRIPTNO, S.PRODUCTCODE, S.QUANTITY, S.WAREHOUSEID, H.TENDEREXCHANGERATE, S.COSTPRICE, "
        "S.SELLINGPRICE - S.SHORTFALL, S.TIMETRANS, P.TAXCODE, X.TAXAMOUNT, S.SELLINGPRICE, D.GLACCOUNTID, S.SHORTFALL "
        "FROM SCRIPT S LEFT OUTER JOIN MEDICALAIDSOCIETIES M ON M.MEDICALAIDCODE = S.MEDICALAIDCODE "
        "LEFT OUTER JOIN DEBTORS D ON D.ACCOUNTID = M.ACCOUNTID "
        "LEFT OUTER JOIN SCRIPTHEADERS H ON H.SCRIPTNO = S.SCRIPTNO "
        "LEFT OUTER JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE LEFT OUTER JOIN TAXCODES X ON X.TAXCODE = P.TAXCODE "
        "WHERE ") + due::medicalAidToCharge() + QStringLiteral(" AND S.SELLINGPRICE - S.SHORTFALL > 0 AND S.DISP_FLAG <> 'ND' "
        "ORDER BY S.SCRIPTNO, S.SCRIPTLINENO, S.INGREDIENTID"));
    QList<MedAidScriptLine> list;
    while (q.next()) {
        MedAidScriptLine l;
        if (!q.value(0).isNull()) l.accountId = q.value(0).toLongLong();
        l.scriptNo = q.value(1).toInt();
        l.productCode = q.value(2).toInt();
        l.quantity = q.value(3).isNull() ? Quantity() : Quantity::fromVariant(q.value(3));
        l.warehouseId = q.value(4).toInt();
        if (!q.value(5).isNull()) l.tenderExchangeRate = Rate::fromVariant(q.value(5));
        // The part to the cent, as the till's sale of the part, the lists,
        // the claims and the remittances take it: what the charge writes and
        // adds to the balance, so every window that adds the rows agrees with it.
        const Money part = Money::fromVariant(q.value(7));
        const Money selling = q.value(11).isNull() ? Money() : Money::fromVariant(q.value(11));
        l.shortfallAmt = medicalAidPart(selling, q.value(13).isNull() ? Money() : Money::fromVariant(q.value(13)));
        // The share of the line's cost that goes with the medical aid's
        // part, as the till's sale of that part carries it: the patient's
        // part and the medical aid's together carry the line's cost once.
        const Money cost = q.value(6).isNull() ? Money() : Money::fromVariant(q.value(6));
        l.costPrice = costShare(cost, part, selling);
        if (!q.value(12).isNull()) l.glAccountId = q.value(12).toLongLong();
        l.timeTrans = q.value(8).toDateTime();
        if (!q.value(9).isNull()) l.taxCode = q.value(9).toInt();
        const Money rate = q.value(10).isNull() ? Money() : Money::fromVariant(q.value(10));
        l.priceB4Tax = pos::linePriceBeforeVat(l.shortfallAmt, rate);
        list << l;
    }
    return list;
}

}  // namespace qm::pharmacy
