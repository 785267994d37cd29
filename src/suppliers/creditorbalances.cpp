/*
 * Creates, renumbers, locks and changes the rows of CREDITOR_BALS. The functions that documents
 * call send a relative change which the database adds, so two documents on one supplier cannot
 * overwrite each other's sum. The period runs instead read every row under a lock with
 * lockCreditorBalances and write figures back in blocks, matched by supplier code. Where a
 * function opens no Transaction itself, the caller's transaction decides how long its locks and
 * changes last.
 */
#include "suppliers/creditorbalances.h"

#include "core/blockwrite.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/settingsrow.h"
#include "core/upsert.h"
#include "reference/closedperiod.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace qm::catalogue {

namespace {

// The supplier's balance with a bound change added.
QString addedToBalance(const DbConnection& db)
{
    // The amount is bound before the supplier code, because its placeholder stands in the SET
    // part. Callers must keep that order.
    return QStringLiteral("UPDATE CREDITOR_BALS SET CURRENT_BALANCE = ")
           + db.dialect().addedToColumn(QStringLiteral("CURRENT_BALANCE"))
           + QStringLiteral(" WHERE SUPPLIERCODE = ?");
}

// A new balance row: its period is the last closed one, as every row's.
const char* kNewBalance = "INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) VALUES (?, 0, ?, ?)";

}  // namespace

// Must name the same categories as owedChange, or a row would count as on the account yet change
// nothing.
bool onSupplierAccount(int category) { return category == 3 || category == 4 || category == 7; }

Money owedChange(int category, const Money& lineTotal, const Money& payment)
{
    if (category == 3) return lineTotal;
    // Only the payment counts here and the line total is ignored. Goods of 100.00 followed by a
    // payment of 40.00 give +100.00 and -40.00, so 60.00 is still owed.
    if (category == 4 || category == 7) return Money() - payment;
    return Money();
}

void addCreditorBalance(DbConnection& db, int supplierCode)
{
    // The bound 0 is the current balance; the opening balance is a literal 0 in the statement.
    db.execute(QString::fromLatin1(kNewBalance), {supplierCode, 0, SettingsRow::lastAgeingDay(db)});
}

void renumberCreditorBalance(DbConnection& db, int from, int to)
{
    // The new code is bound first, the reverse of the parameters. A supplier without a row changes
    // nothing, and the caller is not told.
    db.execute(QStringLiteral("UPDATE CREDITOR_BALS SET SUPPLIERCODE = ? WHERE SUPPLIERCODE = ?"), {to, from});
}

bool changeCreditorBalance(DbConnection& db, int supplierCode, const Money& change)
{
    Transaction tx(db);  // the caller's, or one of its own
    reference::shareAccountingPeriods(db);
    // The count of updated rows is the test for a missing balance row: 0 rows gives false, and no
    // row is made here.
    const bool changed = db.execute(addedToBalance(db), {change.toVariant(), supplierCode}) > 0;
    tx.commit();
    return changed;
}

bool carryIntoCreditorOpening(DbConnection& db, int supplierCode, const Money& change)
{
    const Dialect& d = db.dialect();
    // The same change is bound twice, once for each column. With opening 200.00, current 250.00
    // and a change of 30.00 the row becomes 230.00 and 280.00, so the movement since the opening
    // day stays 50.00.
    return db.execute(QStringLiteral("UPDATE CREDITOR_BALS SET OPENING_BALANCE = %1, CURRENT_BALANCE = %2 WHERE SUPPLIERCODE = ?")
                          .arg(d.addedToColumn(QStringLiteral("OPENING_BALANCE")), d.addedToColumn(QStringLiteral("CURRENT_BALANCE"))),
                      {change.toVariant(), change.toVariant(), supplierCode})
           > 0;
}

void addToCreditorBalance(DbConnection& db, int supplierCode, const Money& change)
{
    Transaction tx(db);  // the caller's, or one of its own for the savepoint
    // A document's: the accounting periods shared first, so that a year-end
    // never runs between its period check and its commit, whether the row
    // is there or made now (reference/closedperiod.h).
    reference::shareAccountingPeriods(db);
    // Another workstation adding the same supplier's row meanwhile: its row
    // takes the change.
    insertOrUpdate(db, QString::fromLatin1(kNewBalance), {supplierCode, change.toVariant(), SettingsRow::lastAgeingDay(db)}, addedToBalance(db),
                   {change.toVariant(), supplierCode});
    tx.commit();
}

// Adding zero still updates the row, and that update takes the lock. Without an open transaction
// of the caller's, the commit inside would release it at once.
void holdCreditorBalance(DbConnection& db, int supplierCode) { addToCreditorBalance(db, supplierCode, Money()); }

std::optional<Money> lockCreditorBalance(DbConnection& db, int supplierCode)
{
    // No transaction is opened here, so the caller must already be in one for the locks to outlast
    // this call.
    reference::shareAccountingPeriods(db);
    const auto row = db.firstRow(db.dialect().selectForUpdate(QStringLiteral("CURRENT_BALANCE"), QStringLiteral("CREDITOR_BALS"),
                                                              QStringLiteral("SUPPLIERCODE = ?")),
                                 {supplierCode});
    // No row is kept apart from a balance of zero, so a caller can tell the two cases apart.
    if (!row) return std::nullopt;
    return Money::fromVariant(row->value(0));
}

QList<QPair<int, Money>> creditorOpeningBalances(DbConnection& db, int from, int to)
{
    QList<QPair<int, Money>> balances;
    // Reads without locking and in no promised order. A `from` above `to` gives an empty list.
    QSqlQuery q = db.exec(QStringLiteral("SELECT SUPPLIERCODE, OPENING_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE >= ? AND "
                                         "SUPPLIERCODE <= ?"),
                          {from, to});
    while (q.next()) balances.append({q.value(0).toInt(), Money::fromVariant(q.value(1))});
    return balances;
}

void setCreditorAgeing(DbConnection& db, std::span<const CreditorAgeing> figures)
{
    // COALESCE to 1 makes an empty figure count as not zero, so it is set to 0 as well. Rows
    // already 0 in all seven columns are left unwritten.
    db.execute(QStringLiteral(
        "UPDATE CREDITOR_BALS SET REP_OPBAL = 0, REP_CLBAL = 0, ARREARS_CURRENT = 0, ARREARS_30DAYS = 0, ARREARS_60DAYS = 0, "
        "ARREARS_90DAYS = 0, ARREARS_120DAYS = 0 WHERE COALESCE(REP_OPBAL, 1) <> 0 OR COALESCE(REP_CLBAL, 1) <> 0 OR "
        "COALESCE(ARREARS_CURRENT, 1) <> 0 OR COALESCE(ARREARS_30DAYS, 1) <> 0 OR COALESCE(ARREARS_60DAYS, 1) <> 0 OR "
        "COALESCE(ARREARS_90DAYS, 1) <> 0 OR COALESCE(ARREARS_120DAYS, 1) <> 0"));
    // The figures are cleared by now, so an empty list leaves every supplier at 0.
    if (figures.empty()) return;
    // One statement prepared once and run for each supplier with figures.
    QSqlQuery q(db.database());
    if (!q.prepare(QStringLiteral("UPDATE CREDITOR_BALS SET REP_OPBAL = ?, REP_CLBAL = ?, ARREARS_CURRENT = ?, ARREARS_30DAYS = ?, "
                                  "ARREARS_60DAYS = ?, ARREARS_90DAYS = ?, ARREARS_120DAYS = ? WHERE SUPPLIERCODE = ?")))
        throw toAppError(q.lastError());
    for (const CreditorAgeing& f : figures) {
        int b = 0;
        // The order must match the placeholders: the seven amounts as the SET part lists them,
        // then the supplier code for the WHERE.
        for (const QVariant& v : {f.opening.toVariant(), f.closing.toVariant(), f.current.toVariant(), f.days30.toVariant(),
                                  f.days60.toVariant(), f.days90.toVariant(), f.days120.toVariant(), QVariant(f.supplierCode)})
            q.bindValue(b++, v);
        // A supplier without a balance row matches nothing and is passed over without an error.
        if (!q.exec()) throw toAppError(q.lastError());
    }
}

QList<QPair<int, Money>> lockCreditorBalances(DbConnection& db)
{
    QList<QPair<int, Money>> rows;
    // The condition 1 = 1 takes every row and gives the ORDER BY a place to stand.
    QSqlQuery q = db.exec(db.dialect().selectForUpdate(QStringLiteral("SUPPLIERCODE, OPENING_BALANCE"), QStringLiteral("CREDITOR_BALS"),
                                                       QStringLiteral("1 = 1 ORDER BY SUPPLIERCODE")));
    while (q.next()) rows.append({q.value(0).toInt(), q.value(1).isNull() ? Money() : Money::fromVariant(q.value(1))});
    return rows;
}

void setCreditorCurrentBalances(DbConnection& db, std::span<const QPair<int, Money>> balances)
{
    // The casts give the bound values a type, which a bare VALUES list does not. These are
    // absolute figures, so they must be worked out from rows the caller still holds locked.
    writeInBlocks(db, balances, QStringLiteral("(CAST(? AS INTEGER), CAST(? AS NUMERIC(19,4)))"),
                  QStringLiteral("WITH V (CODE, CURRENT_BAL) AS (VALUES "),
                  QStringLiteral(") UPDATE CREDITOR_BALS SET CURRENT_BALANCE = V.CURRENT_BAL FROM V WHERE CREDITOR_BALS.SUPPLIERCODE = V.CODE"), {},
                  [](const QPair<int, Money>& c, QVariantList& b) { b << c.first << c.second.toVariant(); });
}

void rollCreditorBalances(DbConnection& db, std::span<const CreditorRoll> rolls, const QDate& firstDay, const QDate& cutOff)
{
    // The two days are bound after the rows, cut-off first, as the SET part names them. Both are
    // dates, so a swap would compile and go unnoticed.
    writeInBlocks(db, rolls, QStringLiteral("(CAST(? AS INTEGER), CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)))"),
                  QStringLiteral("WITH V (CODE, OPENING, CURRENT_BAL) AS (VALUES "),
                  QStringLiteral(") UPDATE CREDITOR_BALS SET OPENING_BALANCE = V.OPENING, CURRENT_BALANCE = V.CURRENT_BAL, CUTOFF_DATE = ?, "
                                 "FIRST_DAY = ? FROM V WHERE CREDITOR_BALS.SUPPLIERCODE = V.CODE"),
                  {cutOff, firstDay}, [](const CreditorRoll& r, QVariantList& b) { b << r.supplierCode << r.opening.toVariant() << r.current.toVariant(); });
}

void carryIntoCreditorOpenings(DbConnection& db, std::span<const QPair<int, Money>> carried, const QDate& firstDay, const QDate& cutOff)
{
    // Unlike rollCreditorBalances this adds to the stored opening balance: 500.00 with -120.00
    // carried becomes 380.00. Running it twice for the same days would count them twice.
    writeInBlocks(db, carried, QStringLiteral("(CAST(? AS INTEGER), CAST(? AS NUMERIC(19,4)))"),
                  QStringLiteral("WITH V (CODE, CARRIED) AS (VALUES "),
                  QStringLiteral(") UPDATE CREDITOR_BALS SET OPENING_BALANCE = COALESCE(CREDITOR_BALS.OPENING_BALANCE, 0) + V.CARRIED, "
                                 "CUTOFF_DATE = ?, FIRST_DAY = ? FROM V WHERE CREDITOR_BALS.SUPPLIERCODE = V.CODE"),
                  {cutOff, firstDay}, [](const QPair<int, Money>& c, QVariantList& b) { b << c.first << c.second.toVariant(); });
}

}  // namespace qm::catalogue
