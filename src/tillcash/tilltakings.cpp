#include "tillcash/tilltakings.h"

#include "core/dbconnection.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QSqlQuery>

namespace qm::tillcash {

QString tillCategoriesSql()
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(category::Sale).arg(category::SalesReturn).arg(category::CashPickup).arg(category::AccountPayment);
}

TillLookups tillLookups(DbConnection& db)
{
    TillLookups l;
    QSqlQuery t = db.exec(QStringLiteral("SELECT TRANTYPE, CATEGORYID FROM TRANTYPE WHERE CATEGORYID IN %1").arg(tillCategoriesSql()));
    while (t.next()) l.categories.insert(t.value(0).toInt(), t.value(1).toInt());
    t.finish();
    QSqlQuery n = db.exec(QStringLiteral("SELECT TENDERTYPE, TENDERNAME FROM TENDERS"));
    while (n.next()) l.tenderNames.insert(n.value(0).toInt(), n.value(1).toString());
    n.finish();
    return l;
}

QString accountClassSql(const QString& column)
{
    return QStringLiteral("CASE WHEN %1 IS NULL THEN -1 WHEN %1 = 0 THEN 0 ELSE 1 END").arg(column);
}

std::optional<int> accountOfClass(int accountClass) { return accountClass < 0 ? std::nullopt : std::optional<int>(accountClass); }

bool allOperators(const QString& operatorText) { return operatorText.trimmed().compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0; }

namespace {

// An empty account is not "no account" (0).
bool noAccount(const TakingsRow& row) { return row.accountId.has_value() && *row.accountId == 0; }

}  // namespace

bool countsCategory(const TakingsRow& row)
{
    return row.category == category::Sale || (row.category == category::SalesReturn && noAccount(row))
           || row.category == category::CashPickup || row.category == category::AccountPayment;
}

TakingsEffect takingsEffect(const TakingsRow& row, bool pickupsReported)
{
    if (row.category == category::Sale && noAccount(row) && row.tranType != kPosReturnType) return TakingsEffect::Add;
    if (row.category == category::CashPickup) return pickupsReported ? TakingsEffect::None : TakingsEffect::Subtract;
    if (row.category == category::AccountPayment) return TakingsEffect::Add;
    if (row.category == category::SalesReturn && row.tranType == kPosReturnType && noAccount(row)) return TakingsEffect::Subtract;
    return TakingsEffect::None;
}

QList<TenderTakings> tillTakings(DbConnection& db, const TakingsRange& range, bool pickupsReported)
{
    // The records are summed by everything the rules look at (the document's
    // type, the account as empty, 0 or other), so the rules run once per
    // group, not per record.
    const QString account = accountClassSql(QStringLiteral("ACCOUNTID"));
    QString sql = QStringLiteral("SELECT USERID, TENDER_TYPEID, TRANTYPE, %1, SUM(AMOUNTTENDERED - CHANGEAMOUNT), COUNT(*) "
                                 "FROM VIEW_ZREADVALUES WHERE BRANCHNO = ? AND TRANSNO BETWEEN ? AND ?")
                      .arg(account);
    QVariantList binds{range.branchNo.trimmed(), range.first, range.last};
    if (range.operatorId) {
        sql += QStringLiteral(" AND USERID = ?");
        binds << *range.operatorId;
    }
    sql += QStringLiteral(" GROUP BY USERID, TENDER_TYPEID, TRANTYPE, %1").arg(account);

    // Only the money tenders and the till's categories count; the few
    // tenders and types are read once here rather than joined to every
    // record (a type without a TRANTYPE row has no category and counts
    // nothing).
    const TillLookups lookups = tillLookups(db);
    const QHash<int, int>& categoryOf = lookups.categories;

    QMap<QPair<int, int>, TenderTakings> totals;
    // A period's records (a day's, a shift's, an operator's) are grouped in
    // one process: PostgreSQL would plan two worker processes for a day of
    // them, whose start costs more than sharing the grouping saves (a day
    // of 60,000 records: 55 ms alone, 230 ms with the workers).
    ReadSettings oneProcess(db, {db.dialect().withoutParallelPlans()});
    QSqlQuery q = db.exec(sql, binds);
    while (q.next()) {
        const QPair<int, int> key(q.value(0).toInt(), q.value(1).toInt());
        if (!lookups.tenderNames.contains(key.second) || q.value(2).isNull()) continue;
        const auto category = categoryOf.constFind(q.value(2).toInt());
        if (category == categoryOf.cend()) continue;
        TenderTakings& t = totals[key];
        t.operatorId = key.first;
        t.tenderId = key.second;
        const TakingsRow row{*category, q.value(2).toInt(), accountOfClass(q.value(3).toInt())};
        const Money money = q.value(4).isNull() ? Money() : Money::fromVariant(q.value(4));
        switch (takingsEffect(row, pickupsReported)) {
        case TakingsEffect::Add: t.total += money; break;
        case TakingsEffect::Subtract: t.total -= money; break;
        case TakingsEffect::None: break;
        }
        t.records += q.value(5).toInt();
    }
    q.finish();
    oneProcess.end();
    return totals.values();
}

}  // namespace qm::tillcash
