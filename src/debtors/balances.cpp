/*
 * Keeps the rows of DEBTOR_BALS, the table being the only state the functions share.
 * Single-account writers change a balance relative to what is stored, so that two documents moving
 * the same account both count. The period runs instead read the rows under lock, work out new
 * figures in the program and write them back in blocks, so the lock, the calculation and the write
 * belong in one transaction. Where a missing row may be created, the accounting periods are shared
 * before any balance row is touched, and both paths that do so keep that order.
 */
#include "debtors/balances.h"

#include "core/apperror.h"
#include "core/blockwrite.h"
#include "core/dbconnection.h"
#include "core/upsert.h"
#include "debtors/balancewalk.h"
#include "debtors/debtorperiod.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace qm::debtors {

namespace {

// A balance row made for an account that has none: nothing owed at the last
// ageing day (the day its opening balance holds, which the ageing reads as
// the row's cut-off) and `current` now.
const char* kNewBalance = "INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CLOSING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) "
                          "VALUES (?, 0, 0, ?, ?)";

// Adds the balance rows these accounts lack. A row another workstation adds
// meanwhile makes the insert wait for it and then add nothing (ON CONFLICT
// DO NOTHING; elsewhere a refused key under a savepoint).
void addMissingBalances(DbConnection& db, const QList<int>& ids, const QVariantList& binds)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID FROM DEBTOR_BALS WHERE ACCOUNTID IN (%1)")
                              .arg(DbConnection::placeholders(ids.size())),
                          binds);
    QList<int> present;
    while (q.next()) present << q.value(0).toInt();
    q.finish();
    const QString insert = QString::fromLatin1(kNewBalance);
    // Read at the first missing account and reused for the rest, so a list whose rows all exist
    // never asks for the ageing day.
    QDate cutOff;
    for (int id : ids) {
        if (present.contains(id)) continue;
        if (!cutOff.isValid()) cutOff = lastAgeingDay(db);
        const QVariantList values{id, 0, cutOff};
        if (hasOnConflict(db)) {
            db.execute(insert + QStringLiteral(" ON CONFLICT (ACCOUNTID) DO NOTHING"), values);
            continue;
        }
        // The savepoint confines a refused insert, so that the caller's transaction can go on. A
        // key conflict only means that the row is there by now; any other error goes up to the
        // caller.
        try {
            Savepoint sp(db);
            db.execute(insert, values);
            sp.release();
        } catch (const AppError& e) {
            if (!isKeyConflict(e)) throw;
        }
    }
}

}  // namespace

void addBalance(DbConnection& db, int accountId)
{
    db.execute(QString::fromLatin1(kNewBalance), {accountId, 0, lastAgeingDay(db)});
}

bool changeBalance(DbConnection& db, int accountId, const Money& change, MissingBalance ifMissing)
{
    const QString update = QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = ")
                           + db.dialect().addedToColumn(QStringLiteral("CURRENT_BALANCE"))
                           + QStringLiteral(" WHERE ACCOUNTID = ?");
    const QVariantList binds{change.toVariant(), accountId};
    // One relative update needs no savepoint, so no transaction is opened here; an update that
    // touches no row is how a missing balance shows.
    if (ifMissing == MissingBalance::Refuse) return db.execute(update, binds) > 0;
    Transaction tx(db);  // the caller's, or one of its own for the savepoint
    // A document's: the accounting periods shared first, so that a year-end
    // never runs between its period check and its commit, whether the row
    // is there or made now (reference/closedperiod.h).
    shareAccountingPeriods(db);
    // The change lands once, by one of two ways: as the starting current balance of a new row, or
    // added to the existing one. With a change of 25.00, a new row opens at 0 and stands at 25.00,
    // while a row at 100.00 goes to 125.00.
    insertOrUpdate(db, QString::fromLatin1(kNewBalance), {accountId, change.toVariant(), lastAgeingDay(db)}, update, binds);
    tx.commit();
    return true;
}

bool carryIntoOpening(DbConnection& db, int accountId, const Money& change)
{
    const Dialect& d = db.dialect();
    // Both columns move by the same amount, so the movement since the ageing day stays as it was:
    // opening 100.00 and current 150.00 with a change of 20.00 become 120.00 and 170.00, still
    // 50.00 apart.
    return db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET OPENING_BALANCE = %1, CURRENT_BALANCE = %2 WHERE ACCOUNTID = ?")
                          .arg(d.addedToColumn(QStringLiteral("OPENING_BALANCE")), d.addedToColumn(QStringLiteral("CURRENT_BALANCE"))),
                      {change.toVariant(), change.toVariant(), accountId})
           > 0;
}

void holdBalances(DbConnection& db, const QList<int>& accountIds, MissingBalance ifMissing)
{
    // An empty list would leave IN () without values, which SQL refuses.
    if (accountIds.isEmpty()) return;
    QList<int> ids = accountIds;
    std::sort(ids.begin(), ids.end());
    // unique drops only neighbouring repeats, so the sort must come first: 7, 3, 7 becomes 3, 7.
    // The ids also supply the placeholder count, which must equal the number of binds.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QVariantList binds;
    for (int id : ids) binds << id;
    if (ifMissing == MissingBalance::Create) {
        // As changeBalance does for a document.
        shareAccountingPeriods(db);
        // Must precede the locking select, which can hold only rows that exist.
        addMissingBalances(db, ids, binds);
    }
    // The ids that come back are not needed, only the locks, which outlast the closed query. The
    // fixed account order keeps two workstations with overlapping lists from each waiting for the
    // other.
    db.exec(db.dialect().selectForUpdate(QStringLiteral("ACCOUNTID"), QStringLiteral("DEBTOR_BALS"),
                                         QStringLiteral("ACCOUNTID IN (%1) ORDER BY ACCOUNTID")
                                             .arg(DbConnection::placeholders(ids.size()))),
            binds)
        .finish();
}

bool carryBalanceForward(DbConnection& db, int accountId, const QDate& cutOff)
{
    // The right-hand side reads the row as it was before the update, and the current balance
    // itself stays; an empty one is carried as 0.
    return db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET OPENING_BALANCE = COALESCE(CURRENT_BALANCE, 0), CUTOFF_DATE = ? WHERE ACCOUNTID = ?"),
                      {cutOff, accountId})
           > 0;
}

namespace {

QList<HeldBalance> heldRows(QSqlQuery q)
{
    QList<HeldBalance> rows;
    while (q.next()) rows.append({q.value(0).toInt(), q.value(1).isNull() ? Money() : Money::fromVariant(q.value(1))});
    return rows;
}

}  // namespace

QList<HeldBalance> lockBalances(DbConnection& db)
{
    return heldRows(db.exec(db.dialect().selectForUpdate(QStringLiteral("ACCOUNTID, OPENING_BALANCE"), QStringLiteral("DEBTOR_BALS"),
                                                         QStringLiteral("1 = 1 ORDER BY ACCOUNTID"))));
}

// The range is half open: for 31 March it takes a cut-off stored as 31 March 17:30 and leaves out
// 1 April 00:00. A row without a cut-off matches neither side and is not returned.
QList<HeldBalance> lockBalancesClosedAt(DbConnection& db, const QDate& cutOff)
{
    // The cut-off compared by day, whatever time of day it was stored with.
    return heldRows(db.exec(db.dialect().selectForUpdate(QStringLiteral("ACCOUNTID, OPENING_BALANCE"), QStringLiteral("DEBTOR_BALS"),
                                                         QStringLiteral("CUTOFF_DATE >= ? AND CUTOFF_DATE < ? ORDER BY ACCOUNTID")),
                            {cutOff, cutOff.addDays(1)}));
}

namespace {

// Values in a VALUES list have no target column to take their type from, hence the casts. The
// order must match both the columns of V and the binding in writeRolls.
const QString kBalanceTuple = QStringLiteral("(CAST(? AS INTEGER), CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)))");

// The placeholders in `set` stand behind the tuples in the statement, so `after` carries their
// values in the order `set` names them. An account without a balance row joins nothing and is
// passed over silently; each account should be listed once, as a row is updated only once per
// statement.
void writeRolls(DbConnection& db, std::span<const BalanceRoll> rolls, const QString& set, const QVariantList& after)
{
    writeInBlocks(db, rolls, kBalanceTuple, QStringLiteral("WITH V (ID, OPENING, CURRENT_BAL) AS (VALUES "),
                  QStringLiteral(") UPDATE DEBTOR_BALS SET OPENING_BALANCE = V.OPENING, CURRENT_BALANCE = V.CURRENT_BAL, ") + set
                      + QStringLiteral(" FROM V WHERE DEBTOR_BALS.ACCOUNTID = V.ID"),
                  after, [](const BalanceRoll& r, QVariantList& b) { b << r.accountId << r.opening.toVariant() << r.current.toVariant(); });
}

}  // namespace

// Overwrites instead of adding, so a change committed after the figures were worked out would be
// lost unless the rows were held from before the calculation.
void setCurrentBalances(DbConnection& db, std::span<const CurrentBalance> balances)
{
    writeInBlocks(db, balances, QStringLiteral("(CAST(? AS INTEGER), CAST(? AS NUMERIC(19,4)))"),
                  QStringLiteral("WITH V (ID, CURRENT_BAL) AS (VALUES "),
                  QStringLiteral(") UPDATE DEBTOR_BALS SET CURRENT_BALANCE = V.CURRENT_BAL FROM V WHERE DEBTOR_BALS.ACCOUNTID = V.ID"), {},
                  [](const CurrentBalance& c, QVariantList& b) { b << c.accountId << c.current.toVariant(); });
}

void rollBalances(DbConnection& db, std::span<const BalanceRoll> rolls, const QDate& firstDay, const QDate& cutOff, int userId,
                  const QDate& today)
{
    writeRolls(db, rolls, QStringLiteral("BASECURRENCYRATE = 1, CUTOFF_DATE = ?, FIRST_DAY = ?"), {cutOff, firstDay});
    // The history of the closed period, the account's cut-off before it kept.
    const QDate previousCutOff = firstDay.addDays(-1);
    // The closing balance in the history is the roll's new opening one. With previousOpening
    // 100.00, opening 130.00 and current 145.00, the balance row gets 130.00 and 145.00 and the
    // history 100.00 and 130.00.
    writeInBlocks(db, rolls, QStringLiteral("(?, ?, ?, CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)), ?, ?, ?)"),
                  QStringLiteral("INSERT INTO DEBTOR_BALSHISTORY (ACCOUNTID, PERIODSTART, PERIODEND, OPENING_BALANCE, CLOSING_BALANCE, USERID, "
                                 "TIMETRANS, CUTOFF_DATE) VALUES "),
                  QString(), {}, [&](const BalanceRoll& r, QVariantList& b) {
                      b << r.accountId << firstDay << cutOff << r.previousOpening.toVariant() << r.opening.toVariant() << userId << today
                        << previousCutOff;
                  });
}

// The rolls' previousOpening is not read here, as only the history uses it.
void reopenBalances(DbConnection& db, std::span<const BalanceRoll> rolls, const QDate& firstDay, const QDate& cutOff)
{
    writeRolls(db, rolls, QStringLiteral("CUTOFF_DATE = ?, FIRST_DAY = ?"), {cutOff, firstDay});
}

// Relative, so a second call with the same list would add the amounts again. An opening balance of
// 200.00 with -50.00 carried becomes 150.00; an empty one starts from 0.
void carryIntoOpenings(DbConnection& db, std::span<const CarriedBalance> carried, const QDate& firstDay, const QDate& cutOff)
{
    writeInBlocks(db, carried, QStringLiteral("(CAST(? AS INTEGER), CAST(? AS NUMERIC(19,4)))"),
                  QStringLiteral("WITH V (ID, CARRIED) AS (VALUES "),
                  QStringLiteral(") UPDATE DEBTOR_BALS SET OPENING_BALANCE = COALESCE(DEBTOR_BALS.OPENING_BALANCE, 0) + V.CARRIED, "
                                 "CUTOFF_DATE = ?, FIRST_DAY = ? FROM V WHERE DEBTOR_BALS.ACCOUNTID = V.ID"),
                  {cutOff, firstDay}, [](const CarriedBalance& c, QVariantList& b) { b << c.accountId << c.carried.toVariant(); });
}

}  // namespace qm::debtors
