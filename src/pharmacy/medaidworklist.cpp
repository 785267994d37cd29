#include "pharmacy/medaidworklist.h"

#include "core/dbconnection.h"
#include "pharmacy/scriptdue.h"
#include "pharmacy/scriptloader.h"
#include "pharmacy/scriptpart.h"
#include "sale/itemdetail.h"

#include <QHash>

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
        "WHERE ") + due::medicalAidToCharge() + QStringLiteral(" AND ") + due::withParts(QStringLiteral("S.")) +
        QStringLiteral(" ORDER BY S.SCRIPTNO, S.SCRIPTLINENO, S.INGREDIENTID"));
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
        // adds to the balance, so every window that adds the rows agrees with
        // it. A line whose part is nothing is not charged; one below 0 (a
        // shortfall above the line's price) comes off its script's charge.
        l.shortfallAmt = linePart(ScriptMoney::MedicalAid, q.value(11), q.value(13));
        if (l.shortfallAmt.isZero()) continue;
        const Money part = Money::fromVariant(q.value(7));
        const Money selling = Money::fromVariant(q.value(11));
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
    // A script whose parts come to 0 or less owes the society nothing: it is
    // not charged, as the till's lists do not offer it.
    QHash<int, Money> owed;
    for (const MedAidScriptLine& l : std::as_const(list)) owed[l.scriptNo] += l.shortfallAmt;
    list.removeIf([&](const MedAidScriptLine& l) { return scriptOwes(owed.value(l.scriptNo)).isZero(); });
    return list;
}

}  // namespace qm::pharmacy
