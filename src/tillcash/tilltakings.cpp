#include "tillcash/tilltakings.h"

#include "core/dbconnection.h"

#include <QMap>
#include <QPair>
#include <QSet>

namespace qm::tillcash {

TakingsEffect takingsEffect(const TakingsRow& row, bool pickupsReported)
{
    const bool noAccount = row.accountId.has_value() && *row.accountId == 0;
    if (row.category == category::Sale && noAccount && row.tranType != kPosReturnType) return TakingsEffect::Add;
    if (row.category == category::CashPickup) return pickupsReported ? TakingsEffect::None : TakingsEffect::Subtract;
    if (row.category == category::AccountPayment) return TakingsEffect::Add;
    if (row.category == category::SalesReturn && row.tranType == kPosReturnType && noAccount) return TakingsEffect::Subtract;
    return TakingsEffect::None;
}

QList<TenderTakings> tillTakings(DbConnection& db, const TakingsRange& range, bool pickupsReported)
{
    // The records are summed by everything the rules look at (the account as
    // empty, 0 or other), so the rules run once per group, not per record.
    const QString account = QStringLiteral("CASE WHEN ACCOUNTID IS NULL THEN -1 WHEN ACCOUNTID = 0 THEN 0 ELSE 1 END");
    QString sql = QStringLiteral("SELECT USERID, TENDER_TYPEID, CATEGORYID, TRANTYPE, %1, SUM(AMOUNTTENDERED - CHANGEAMOUNT), "
                                 "COUNT(*) FROM VIEW_ZREADVALUES WHERE BRANCHNO = ? AND TRANSNO BETWEEN ? AND ? "
                                 "AND CATEGORYID IN (1, 2, 5, 6)")
                      .arg(account);
    QVariantList binds{range.branchNo.trimmed(), range.first, range.last};
    if (range.operatorId) {
        sql += QStringLiteral(" AND USERID = ?");
        binds << *range.operatorId;
    }
    sql += QStringLiteral(" GROUP BY USERID, TENDER_TYPEID, CATEGORYID, TRANTYPE, %1").arg(account);

    // Only the money tenders count; the few of them are read once here
    // rather than looked up for every record.
    QSet<int> moneyTenders;
    QSqlQuery tenders = db.exec(QStringLiteral("SELECT TENDERTYPE FROM TENDERS"));
    while (tenders.next()) moneyTenders.insert(tenders.value(0).toInt());

    QMap<QPair<int, int>, TenderTakings> totals;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next()) {
        const QPair<int, int> key(q.value(0).toInt(), q.value(1).toInt());
        if (!moneyTenders.contains(key.second)) continue;
        TenderTakings& t = totals[key];
        t.operatorId = key.first;
        t.tenderId = key.second;
        const int accountClass = q.value(4).toInt();
        const TakingsRow row{q.value(2).toInt(), q.value(3).toInt(),
                             accountClass < 0 ? std::nullopt : std::optional<int>(accountClass)};
        const Money money = q.value(5).isNull() ? Money() : Money::fromVariant(q.value(5));
        switch (takingsEffect(row, pickupsReported)) {
        case TakingsEffect::Add: t.total += money; break;
        case TakingsEffect::Subtract: t.total -= money; break;
        case TakingsEffect::None: break;
        }
        t.records += q.value(6).toInt();
    }
    return totals.values();
}

}  // namespace qm::tillcash
