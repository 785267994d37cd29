#include "ledger/monthtotals.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/upsert.h"
#include "core/valueconv.h"
#include "ledger/postingengine.h"

#include <QSqlQuery>

#include <map>
#include <utility>

namespace qm::ledger {

namespace {

QDate monthOf(const QDate& d) { return QDate(d.year(), d.month(), 1); }

void setOpenFrom(DbConnection& db, const QDate& openFrom)
{
    if (db.execute(QStringLiteral("UPDATE ACC_GLMONTHCLOSE SET OPENFROM = ?"), {openFrom}) == 0)
        db.execute(QStringLiteral("INSERT INTO ACC_GLMONTHCLOSE (OPENFROM) VALUES (?)"), {openFrom});
}

}  // namespace

QDate ledgerOpenFrom(DbConnection& db)
{
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT OPENFROM FROM ACC_GLMONTHCLOSE"));
    QDate openFrom;
    if (q.next()) openFrom = dayOf(q.value(0));
    q.finish();
    return openFrom;
}

QDate firstMonthKeptOpen(const QDate& today) { return monthOf(today).addMonths(-1); }

int closeLedgerMonths(DbConnection& db, const QDate& until, int lockWaitMs)
{
    if (!until.isValid()) return 0;
    const QDate end = monthOf(until);
    // The first open day only moves on, so a listing that finds its months
    // closed already takes no lock (every later listing of the month).
    if (const QDate openFrom = ledgerOpenFrom(db); openFrom.isValid() && openFrom >= end) return 0;
    const Dialect& d = db.dialect();
    QStringList settings;
    if (const QString limit = d.lockWaitLimit(lockWaitMs); !limit.isEmpty()) settings << limit;
    int closed = 0;
    for (;;) {
        try {
            Transaction tx(db, settings);
            // From here until the commit no posting can insert a row: every
            // posting committed before is summed, every later one finds the
            // month closed.
            if (const QString lock = d.lockTableAgainstWriters(QStringLiteral("ACC_GLTRANSACTIONS")); !lock.isEmpty())
                db.exec(lock).finish();
            const QDate openFrom = ledgerOpenFrom(db);
            if (openFrom.isValid() && openFrom >= end) {
                tx.commit();
                return closed;
            }
            // The next month that has a posting; the empty months before it
            // close with it.
            const QVariant first =
                openFrom.isValid() ? db.scalar(QStringLiteral("SELECT MIN(TRANSDATE) FROM ACC_GLTRANSACTIONS WHERE TRANSDATE >= ?"), {openFrom})
                                   : db.scalar(QStringLiteral("SELECT MIN(TRANSDATE) FROM ACC_GLTRANSACTIONS"));
            const QDate firstDay = dayOf(first);
            if (!first.isNull() && !firstDay.isValid()) {
                // A date the ledger cannot place in a month: its months stay
                // open and are read row by row.
                tx.commit();
                return closed;
            }
            if (first.isNull() || monthOf(firstDay) >= end) {
                setOpenFrom(db, end);
                tx.commit();
                return closed;
            }
            const QDate month = monthOf(firstDay);
            const QDate next = month.addMonths(1);
            db.execute(QStringLiteral("INSERT INTO ACC_GLMONTHTOTALS (ACCOUNTID, MONTHSTART, MOVEMENT) SELECT ACCOUNTID, %1, %2 "
                                      "FROM ACC_GLTRANSACTIONS WHERE TRANSDATE >= ? AND TRANSDATE < ? AND ACCOUNTID IS NOT NULL "
                                      "GROUP BY ACCOUNTID")
                           .arg(d.typedValue(QStringLiteral("DATE")), d.exactDecimal(QStringLiteral("COALESCE(SUM(DR_AMOUNT - CR_AMOUNT), 0)"))),
                       {month, month, next});
            setOpenFrom(db, next);
            tx.commit();
            ++closed;
        } catch (const AppError& e) {
            // Postings held the table past the wait (a long save in
            // progress): the months stay open for a later close.
            if (!isLockWaitGivenUp(e) || db.transactionDepth() != 0) throw;
            return closed;
        }
    }
}

void addToClosedMonths(DbConnection& db, const QVector<GLRow>& rows, const QDate& openFrom)
{
    if (!openFrom.isValid()) return;
    // In key order, so that two postings into the same months take their
    // totals rows in one order.
    std::map<std::pair<qint64, QDate>, Money> movement;
    for (const GLRow& r : rows)
        if (r.transDate.isValid() && r.transDate < openFrom) movement[{r.accountId, monthOf(r.transDate)}] += r.debit - r.credit;
    const Dialect& d = db.dialect();
    const QString onConflict = QStringLiteral(" ON CONFLICT (ACCOUNTID, MONTHSTART) DO UPDATE SET MOVEMENT = ")
                               + d.exactDecimal(QStringLiteral("ACC_GLMONTHTOTALS.MOVEMENT + excluded.MOVEMENT"));
    const QString update = QStringLiteral("UPDATE ACC_GLMONTHTOTALS SET MOVEMENT = ")
                           + d.exactDecimal(QStringLiteral("MOVEMENT + CAST(? AS NUMERIC(19,4))"))
                           + QStringLiteral(" WHERE ACCOUNTID = ? AND MONTHSTART = ?");
    for (const auto& [key, amount] : movement) {
        const auto& [account, month] = key;
        upsert(db, QStringLiteral("INSERT INTO ACC_GLMONTHTOTALS (ACCOUNTID, MONTHSTART, MOVEMENT) VALUES (?, ?, ?)"),
               {account, month, amount.toVariant()}, onConflict, update, {amount.toVariant(), account, month});
    }
}

}  // namespace qm::ledger
