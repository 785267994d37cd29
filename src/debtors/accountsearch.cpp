/*
 * Finds debtor accounts for the chooser and the debtor pick list. The chooser's list, its pages
 * and its first match share one filter and one order, so they agree on which account comes first.
 * Looking up a number gives the full account with a balance brought forward to today, and
 * chooserAccepted turns that into what the caller receives, checking the hold again for sales. The
 * debtor pick list has its own, wider query.
 */
#include "debtors/accountsearch.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "debtors/balancewalk.h"

#include <QSqlRecord>

namespace qm::debtors {

namespace {

// Upper-casing the number also catches sys01. An account whose number is null fails the test too,
// since NOT LIKE on null is not true in SQL.
const QString kSearchNotSystem = QStringLiteral("UPPER(D.ACCOUNTNO) NOT LIKE 'SYS%'");

// The surname of DEBTORS D begins with the text, letter case aside (on the
// chooser's sort key, so a prefix is one range of its index).
Dialect::Condition surnameStarts(DbConnection& db, const QString& prefix)
{
    return db.dialect().sortKeyStartsWith(QStringLiteral("D.SURNAME"), prefix);
}

// The chooser's pages: surnames in code-point order, then account id, and a
// prefix on the same key, so both come from one range of one index (the
// collation's order on PostgreSQL would walk its index from the start).
QString surnameKey(DbConnection& db) { return db.dialect().sortKey(QStringLiteral("D.SURNAME")); }
// The account id makes the order total. Paging needs that: with equal surnames and no tie-break, a
// page could repeat or skip accounts. The condition in chooserPage must compare the same two
// values in the same sequence.
QString bySurname(DbConnection& db) { return surnameKey(db) + QStringLiteral(", D.ACCOUNTID"); }

}  // namespace

QList<ChooserListRow> chooserPage(DbConnection& db, const QString& surnamePrefix, bool onlyNotOnHold, const ChooserListRow* after,
                                  int rows)
{
    const Dialect::Condition starts = surnameStarts(db, surnamePrefix);
    QVariantList binds = starts.binds;
    // The sort key is selected along with the visible columns because the next page starts from
    // it. The single arg call fills all the markers in one pass, so text put in for one marker is
    // not searched for others.
    QString sql = QStringLiteral("SELECT D.ACCOUNTNO, D.SURNAME, D.FIRSTNAME, D.TITLE, D.STREET, D.AREA, D.CITY, D.TEL, %1, D.ACCOUNTID "
                                 "FROM DEBTORS D WHERE %2 AND %3%4")
                      .arg(surnameKey(db), starts.sql, kSearchNotSystem,
                           onlyNotOnHold ? QStringLiteral(" AND D.ONHOLD = 0") : QString());
    if (after) {
        // From the last row shown on, through the surname index.
        const QString key = surnameKey(db);
        // Continues strictly after the last row. After key SMITH with id 12, SMITH with id 15 and
        // any later key pass, while SMITH with id 9 does not. The first comparison is implied by
        // the rest, but gives the index a plain lower bound. The three keys and the id are bound
        // after the prefix's values, in the order of their question marks.
        sql += QStringLiteral(" AND %1 >= ? AND (%1 > ? OR (%1 = ? AND D.ACCOUNTID > ?))").arg(key);
        binds << after->sortKey << after->sortKey << after->sortKey << after->accountId;
    }
    QSqlQuery q = db.exec(db.dialect().limit(sql + QStringLiteral(" ORDER BY ") + bySurname(db), rows), binds);
    QList<ChooserListRow> out;
    while (q.next()) {
        ChooserListRow r{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
                         q.value(8).toString(), q.value(9).toInt()};
        out.append(r);
    }
    return out;
}

QList<ChooserListRow> chooserList(DbConnection& db, const QString& surnamePrefix, bool onlyNotOnHold)
{
    QList<ChooserListRow> rows;
    for (;;) {
        // The pointer refers to the last row of the list itself, which is only extended once the
        // call has returned.
        const QList<ChooserListRow> page = chooserPage(db, surnamePrefix, onlyNotOnHold, rows.isEmpty() ? nullptr : &rows.last(), 1000);
        rows << page;
        // A short page means the end. 2500 accounts take pages of 1000, 1000 and 500; exactly 2000
        // take a third, empty page.
        if (page.size() < 1000) return rows;
    }
}

std::optional<QString> firstSurnameMatch(DbConnection& db, const QString& surnamePrefix, bool onlyNotOnHold)
{
    const QVariant v = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT D.ACCOUNTNO FROM DEBTORS D WHERE %1 AND %2%3 ORDER BY %4")
                               .arg(surnameStarts(db, surnamePrefix).sql, kSearchNotSystem,
                                    onlyNotOnHold ? QStringLiteral(" AND D.ONHOLD = 0") : QString(), bySurname(db)),
                           1),
        surnameStarts(db, surnamePrefix).binds);
    // An invalid value means that no row matched, as opposed to a row that was found.
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

Rate GetTenderExchangeRate(DbConnection& db, int tranType)
{
    const auto r = db.firstRow(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = ?"), {tranType});
    if (!r) return Rate(1);
    return Rate::fromVariant(r->value(0));
}

std::optional<ChooserAccount> lookUpChooserAccount(DbConnection& db, const QString& accountNo, bool onlyNotOnHold)
{
    if (accountNo.isEmpty()) return std::nullopt;
    const QDate lad = lastAgeingDay(db);
    // The stored opening balance covers the time up to the last ageing day, so the walk adds only
    // what came later: with an ageing day of 31 March it starts on 1 April. Starting on the ageing
    // day itself would count that day twice.
    const QDate from = lad.addDays(1), to = Clock::today();
    // The left join keeps an account that has no balance row. Should several accounts match the
    // number once letter case is set aside, the lowest account id wins, so repeated look-ups give
    // the same one.
    const auto r = db.firstRow(
        db.dialect().limit(QStringLiteral("SELECT D.ACCOUNTID, D.GLACCOUNTID, D.ACCOUNTNO, D.CLASSCODE, D.FIRSTNAME, D.SURNAME, "
                                          "D.IDNO, D.TITLE, D.STREET, D.AREA, D.CITY, D.TEL, D.EMAIL, D.CREDITLIMIT, "
                                          "D.DEFAULTTENDERTYPE, D.ONHOLD, B.OPENING_BALANCE FROM DEBTORS D LEFT JOIN DEBTOR_BALS B "
                                          "ON B.ACCOUNTID = D.ACCOUNTID WHERE %1 AND %2%3 ORDER BY D.ACCOUNTID")
                               .arg(db.dialect().textEquals(QStringLiteral("D.ACCOUNTNO")), kSearchNotSystem,
                                    onlyNotOnHold ? QStringLiteral(" AND D.ONHOLD = 0") : QString()),
                           1),
        {accountNo});
    if (!r) return std::nullopt;
    ChooserAccount a;
    a.accountId = r->value(0).toInt();
    a.glAccountId = r->value(1).isNull() ? 0 : r->value(1).toInt();
    a.accountNo = r->value(2).toString();
    a.classCode = r->value(3).toString();
    a.firstName = r->value(4).toString();
    a.surname = r->value(5).toString();
    a.idNo = r->value(6).toString();
    a.title = r->value(7).toString();
    a.street = r->value(8).toString();
    a.area = r->value(9).toString();
    a.city = r->value(10).toString();
    a.tel = r->value(11).toString();
    a.email = r->value(12).toString();
    a.creditLimit = Money::fromVariant(r->value(13));
    const int tender = r->value(14).toInt();
    a.onHold = yesNo(r->value(15));
    Money opening = Money::fromVariant(r->value(16));
    Money closing;
    CalcDebtorPeriodBalances(db, a.accountId, from, to, from, to, lad, opening, closing);
    a.currentBalance = closing;
    // Credit left is the limit less the balance, but not below zero: a limit of 500 with a balance
    // of 200 leaves 300, while a balance of 620 leaves 0 rather than -120. An account in credit by
    // 50 has 550 available.
    a.available = a.creditLimit - closing;
    if (a.available.isNegative()) a.available = Money();
    // The account's default tender type gives the rate; a type that does not exist gives 1.
    a.tenderRate = GetTenderExchangeRate(db, tender);
    return a;
}

bool isAccountOnHold(DbConnection& db, int accountId)
{
    const auto r = db.firstRow(QStringLiteral("SELECT ONHOLD FROM DEBTORS WHERE ACCOUNTID = ?"), {accountId});
    // A missing row answers true, so a sale to an account deleted in the meantime is stopped as
    // well.
    return !r || yesNo(r->value(0));
}

ChosenAccount chooserAccepted(DbConnection& db, ChooserMode mode, const std::optional<ChooserAccount>& shown)
{
    ChosenAccount chosen;
    if (shown && !shown->accountNo.isEmpty()) chosen = shown->chosen();
    // Testing none() first guards the use of shown, which may be empty: only a shown account can
    // have made chosen something else. The database is asked again only when the looked-up copy
    // was not on hold. Modes other than sales accept accounts on hold.
    if (mode == ChooserMode::Sales && !chosen.none() && (shown->onHold || isAccountOnHold(db, chosen.accountId))) {
        // Blocked at another workstation since it was looked up.
        msgBox(QStringLiteral("This account is on hold and may not have sales processed"), QStringLiteral("Account Search Error"),
               MsgIcon::Warning);
        chosen = ChosenAccount();
    }
    return chosen;
}

QList<DebtorNameRow> debtorNamesList(DbConnection& db, const QString& surnamePrefix)
{
    QList<DebtorNameRow> rows;
    // Unlike the chooser, this list leaves in system accounts and those on hold. It is ordered by
    // the surname column itself, not the sort key, so its order can differ from the chooser's.
    QSqlQuery q = db.exec(QStringLiteral("SELECT D.ACCOUNTID, D.ACCOUNTNO, D.SURNAME, D.FIRSTNAME, D.STREET, D.AREA FROM DEBTORS D "
                                         "WHERE %1 ORDER BY D.SURNAME, D.FIRSTNAME")
                              .arg(surnameStarts(db, surnamePrefix).sql),
                          surnameStarts(db, surnamePrefix).binds);
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toString()});
    return rows;
}

}  // namespace qm::debtors
