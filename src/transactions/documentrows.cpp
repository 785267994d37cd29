/*
 * Inserts, finds, locks and changes the rows of TRANSACTIONS. New and received rows come as
 * DocumentRow, whose columns know whether they were written; one walk over them, eachColumn,
 * yields the names and values for both the inserts and the update of a received row. Changes to a
 * single existing document mostly select it through ownDocument, by its number and this branch.
 * Where a caller needs the rows as they stood, they are read before the change, within the same
 * transaction. The rekey, renumber and period functions work on the whole table instead, whatever
 * the branch.
 */
#include "transactions/documentrows.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/valueconv.h"

#include <QRegularExpression>
#include <QStringList>

namespace qm::pos {

namespace {

// A null that still carries its type, so that the database driver can bind the parameter as that
// type although there is no value.
QVariant nullOf(QMetaType::Type t) { return QVariant(QMetaType(t)); }

QVariant toVariant(const Col<QString>& c) { return c.isNull() ? nullOf(QMetaType::QString) : QVariant(c.value()); }
QVariant toVariant(const Col<int>& c) { return c.isNull() ? nullOf(QMetaType::Int) : QVariant(c.value()); }
QVariant toVariant(const Col<qint64>& c) { return c.isNull() ? nullOf(QMetaType::LongLong) : QVariant(c.value()); }
// A date that is set but invalid is bound as null as well, and the same goes for a time below.
QVariant toVariant(const Col<QDate>& c) { return c.isNull() || !c.value().isValid() ? nullOf(QMetaType::QDate) : QVariant(c.value()); }
QVariant toVariant(const Col<QTime>& c) { return c.isNull() || !c.value().isValid() ? nullOf(QMetaType::QTime) : QVariant(c.value()); }
template <int S>
QVariant toVariant(const Col<Decimal<S>>& c)
{
    return c.isNull() ? nullOf(QMetaType::QString) : c.value().toVariant();
}

// Each column's name and value, in the table's order.
template <class F>
void eachColumn(const DocumentRow& r, F&& f)
{
    // The order here fixes the bit of each column in columnsOf and the order of names and bound
    // values in the statements. A new column of DocumentRow is written only once it is listed
    // here. There are 55 now, and the bit set has room for 64.
    f("BRANCHNO", r.branchNo);
    f("PRODUCTCODE", r.productCode);
    f("PACKSIZE", r.packSize);
    f("WAREHOUSEID", r.warehouse);
    f("BATCHNO", r.batchNo);
    f("BATCHEXPIRY", r.batchExpiry);
    f("TRANTYPE", r.tranType);
    f("TENDER_TYPE", r.tenderType);
    f("FOREXEXCHANGERATE", r.forexExchangeRate);
    f("ACCOUNTID", r.accountId);
    f("LAYBYACCOUNTID", r.laybyAccountId);
    f("CORPORATEMEMBER", r.corporateMember);
    f("CHEQUEHOLDERID", r.chequeHolderId);
    f("CHEQUENUMBER", r.chequeNumber);
    f("BANKNAME", r.bankName);
    f("BANKACCOUNTNO", r.bankAccountNo);
    f("QUANTITY", r.quantity);
    f("QTYLEFT", r.qtyLeft);
    f("ORIGINALQTY", r.originalQty);
    f("SCRIPTNO", r.scriptNo);
    f("PRICEB4TAX", r.priceB4Tax);
    f("COSTPRICE", r.costPrice);
    f("SELLINGPRICE", r.sellingPrice);
    f("LINETOTAL", r.lineTotal);
    f("DISCOUNTAMOUNT", r.discountAmount);
    f("CUSTOMERID", r.customerId);
    f("TAXCODE", r.taxCode);
    f("ACC_PAYMENT", r.accPayment);
    f("TILLNO", r.tillNo);
    f("TRANSNO", r.transNo);
    f("TRANSLINENO", r.transLineNo);
    f("DOCNO", r.docNo);
    f("BASECURRENCYRATE", r.baseCurrencyRate);
    f("USERID", r.userId);
    f("TIMETRANS", r.timeTrans);
    f("TTIME", r.tTime);
    f("RETURNID", r.returnId);
    f("IBT_BRANCH", r.ibtBranch);
    f("GRNO", r.grNo);
    f("SUPPLIERCODE", r.supplierCode);
    f("INVOICENO", r.invoiceNo);
    f("INVOICEDATE", r.invoiceDate);
    f("SUPPLIERCURRENCYID", r.supplierCurrencyId);
    f("SUPPLIERCURRENCYEXCHANGERATE", r.supplierCurrencyExchangeRate);
    f("COSTINFOREX", r.costInForex);
    f("CONFIRMEDBY", r.confirmedBy);
    f("DISCONFIRMEDBY", r.disconfirmedBy);
    f("PERIODID", r.periodId);
    f("TENDEREXCHANGERATE", r.tenderExchangeRate);
    f("SHORTFALLAMT", r.shortfallAmt);
    f("COMMENT", r.comment);
    f("REFERENCE", r.reference);
    f("EFFECTIVEDATE", r.effectiveDate);
    f("AUTHORIZEDBY", r.authorizedBy);
    f("AUTHORIZERTWO", r.authorizerTwo);
}

// The columns a row writes, as a bit set.
quint64 columnsOf(const DocumentRow& r)
{
    // A column set to null counts as written and gets its bit. A row that writes only BRANCHNO and
    // PACKSIZE, the first and third columns, gives 1 + 4 = 5.
    quint64 mask = 0;
    int bit = 0;
    eachColumn(r, [&](const char*, const auto& c) {
        if (c.written()) mask |= quint64(1) << bit;
        ++bit;
    });
    return mask;
}

// Rows in one statement at most (the engines' limits on bound values).
constexpr std::size_t kRowsPerStatement = 25;

}  // namespace

// Cuts the rows into runs of neighbours that write the same columns and inserts each run with one
// statement. The order of the rows is kept, so equal sets that are not next to each other are not
// joined: sets A, A, B, A take three statements. Sixty rows of one set go as 25, 25 and 10. No
// rows, no statement.
void writeDocumentRows(DbConnection& db, std::span<const DocumentRow> rows)
{
    std::size_t i = 0;
    while (i < rows.size()) {
        const quint64 mask = columnsOf(rows[i]);
        std::size_t end = i + 1;
        while (end < rows.size() && end - i < kRowsPerStatement && columnsOf(rows[end]) == mask) ++end;
        // The first row speaks for its run: the equal bit sets guarantee that the others write the
        // same columns.
        QStringList names;
        eachColumn(rows[i], [&](const char* name, const auto& c) {
            if (c.written()) names << QLatin1String(name);
        });
        // Earlier runs have been inserted by the time this is thrown, so undoing them is up to the
        // caller's transaction.
        if (names.isEmpty()) throw AppError(AppError::InvalidArgument, QStringLiteral("A document row writes no column"));
        const QString tuple = QLatin1Char('(') + DbConnection::placeholders(names.size()) + QLatin1Char(')');
        QStringList tuples;
        QVariantList binds;
        binds.reserve(int((end - i) * names.size()));
        // The values are laid out row after row in the walk's order, which is the order of the
        // names, so each one meets its own placeholder.
        for (std::size_t r = i; r < end; ++r) {
            tuples << tuple;
            eachColumn(rows[r], [&](const char*, const auto& c) {
                if (c.written()) binds << toVariant(c);
            });
        }
        const QString sql = QStringLiteral("INSERT INTO TRANSACTIONS (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ")
                            + tuples.join(QLatin1Char(','));
        // Every statement stays prepared on the connection: the texts are
        // few (one per set of columns and number of rows, up to
        // kRowsPerStatement), and each document writes the same ones again
        // (a sale's lines, whatever their number).
        db.execPrepared(sql, binds).finish();
        i = end;
    }
}

// If the session has no branch number, the bound value is empty too, and the condition finds just
// the rows without a branch.
Dialect::Condition ownBranchRows(const QString& column) { return branchRows(sessionOrNobody().branch.branchNo, column); }

Dialect::Condition branchRows(const QString& branchNo, const QString& column)
{
    // A received row always carries its branch's number; a row written
    // without a branch (none known as it was written) is this branch's.
    return {QStringLiteral("COALESCE(%1, '') IN ('', ?)").arg(column), {branchNo.trimmed()}};
}

// Gives the condition with its values in matching order, the document number first and the branch
// second. A caller with placeholders ahead of it, as in a SET part, must bind those values before
// own.binds. With the alias T the text starts "T.TRANSNO = ? AND COALESCE(T.BRANCHNO, '')".
Dialect::Condition ownDocument(qint64 transNo, const QString& alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    Dialect::Condition own = ownBranchRows(prefix + QStringLiteral("BRANCHNO"));
    own.sql = prefix + QStringLiteral("TRANSNO = ? AND ") + own.sql;
    own.binds.prepend(transNo);
    return own;
}

// Stricter than ownDocument: a row without a branch number is found only when the branch asked for
// is blank as well, so it is not taken for a row of some named branch.
Dialect::Condition documentOf(qint64 transNo, const QString& branchNo, const QString& alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return {QStringLiteral("%1TRANSNO = ? AND COALESCE(%1BRANCHNO, '') = ?").arg(prefix), {transNo, branchNo.trimmed()}};
}

// The test of ownBranchRows for a number already read from a row, which is trimmed first. Null and
// blank count as this branch.
bool isOwnBranchNo(const QVariant& branchNo)
{
    const QString text = branchNo.isNull() ? QString() : branchNo.toString().trimmed();
    return text.isEmpty() || text == sessionOrNobody().branch.branchNo.trimmed();
}

namespace {

// The key of a received row: the condition and its values.
std::pair<QString, QVariantList> receivedKey(const DocumentRow& row)
{
    // Document numbers are told apart by branch, so neither half of the key may be left out.
    if (!row.branchNo.written() || !row.transNo.written()) throw AppError::invalidArgument();
    QString where = QStringLiteral("BRANCHNO = ? AND TRANSNO = ?");
    QVariantList keys{toVariant(row.branchNo), toVariant(row.transNo)};
    // A line number of null or 0 counts as none, and the row is then looked up by product and pack
    // size instead.
    if (row.transLineNo.written() && !row.transLineNo.isNull() && row.transLineNo.value() != 0) {
        where += QStringLiteral(" AND TRANSLINENO = ?");
        keys << row.transLineNo.value();
    } else {
        // This key can find several rows, when a document holds the same product and pack on more
        // than one line.
        if (!row.productCode.written() || !row.packSize.written()) throw AppError::invalidArgument();
        where += QStringLiteral(" AND PRODUCTCODE = ? AND PACKSIZE = ?");
        keys << toVariant(row.productCode) << toVariant(row.packSize);
    }
    return {where, keys};
}

// The rows the condition finds, as a party's account counts them, locked
// until the caller commits. The type's category is read with them (its row
// is not locked with the document's).
QList<AccountRow> lockAccountRows(DbConnection& db, const QString& where, const QVariantList& binds)
{
    // The lock lasts only as long as the caller's transaction, so one must be open for the values
    // read to stay true until they are used.
    QSqlQuery q = db.exec(db.dialect().selectForUpdate(
                              QStringLiteral("TIMETRANS, (SELECT TT.CATEGORYID FROM TRANTYPE TT WHERE TT.TRANTYPE = TRANSACTIONS.TRANTYPE), "
                                             "SUPPLIERCODE, ACCOUNTID, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT"),
                              QStringLiteral("TRANSACTIONS"), where),
                          binds);
    QList<AccountRow> rows;
    while (q.next()) {
        AccountRow r;
        r.day = dayOf(q.value(0));
        // The category stays unset when the row's type is not in TRANTYPE, which keeps that apart
        // from a category of 0. A null supplier or account below simply reads as 0.
        if (!q.value(1).isNull()) r.category = q.value(1).toInt();
        r.supplierCode = q.value(2).toInt();
        r.accountId = q.value(3).toInt();
        r.lineTotal = Money::fromVariant(q.value(4));
        r.payment = Money::fromVariant(q.value(5));
        r.discount = Money::fromVariant(q.value(6));
        rows.append(r);
    }
    q.finish();
    return rows;
}

}  // namespace

QList<AccountRow> receivedRowsOfKey(DbConnection& db, const DocumentRow& row)
{
    // The same key as in saveReceivedDocumentRow. Called before it, this returns the rows as they
    // stand before being overwritten; an empty list means that the save will insert.
    const auto [where, keys] = receivedKey(row);
    return lockAccountRows(db, where, keys);
}

QList<AccountRow> lockDocumentRowsOnAccount(DbConnection& db, qint64 transNo, int accountId)
{
    // The account's value is added after those of ownDocument, because its placeholder stands last
    // in the text.
    Dialect::Condition own = ownDocument(transNo);
    return lockAccountRows(db, own.sql + QStringLiteral(" AND ACCOUNTID = ?"), own.binds << accountId);
}

// Updates first and inserts only when the key found no row. True means a new row was added, false
// that an existing one was changed.
bool saveReceivedDocumentRow(DbConnection& db, const DocumentRow& row)
{
    const auto [where, keys] = receivedKey(row);
    QStringList sets;
    QVariantList binds;
    // Only written columns are set, so an existing row keeps its other values. The key columns are
    // among them and are set to the values they were found by.
    eachColumn(row, [&](const char* name, const auto& c) {
        if (!c.written()) return;
        sets << QStringLiteral("%1 = ?").arg(QLatin1String(name));
        binds << toVariant(c);
    });
    // The same texts for every line of a file: kept prepared.
    QSqlQuery& q = db.execPrepared(QStringLiteral("UPDATE TRANSACTIONS SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where,
                                   binds + keys);
    // Read before finish, because a query that is no longer active does not report its count.
    const int changed = q.numRowsAffected();
    q.finish();
    if (changed > 0) return false;
    // Columns the row does not write are left to the table's defaults here.
    writeDocumentRow(db, row);
    return true;
}

bool markLineReturned(DbConnection& db, const SoldLine& line, qint64 returnTransNo)
{
    const Dialect::Condition sale = ownDocument(line.transNo);
    // RETURNID = 0 lets a line be returned once: a second return of it changes nothing and gets
    // false, and the first return's number stays. The product code is matched besides the line
    // number, so a line that now holds another product is not marked.
    return db.execute(QStringLiteral("UPDATE TRANSACTIONS SET RETURNID = ? WHERE ") + sale.sql +
                          QStringLiteral(" AND TRANSLINENO = ? AND PRODUCTCODE = ? AND RETURNID = 0"),
                      QVariantList{returnTransNo} + sale.binds + QVariantList{line.transLineNo, line.productCode})
           > 0;
}

int moveDocumentToAccount(DbConnection& db, qint64 transNo, int fromAccountId, int toAccountId)
{
    const Dialect::Condition own = ownDocument(transNo);
    // Rows of the document on other accounts stay where they are. The result is the number of rows
    // moved, 0 when none was on the old account.
    return db.execute(QStringLiteral("UPDATE TRANSACTIONS SET ACCOUNTID = ? WHERE ") + own.sql + QStringLiteral(" AND ACCOUNTID = ?"),
                      QVariantList{toAccountId} + own.binds + QVariantList{fromAccountId});
}

namespace {

// A supplier row's columns, its type's category read with it (the type's
// row is not locked with the document's).
const QString kSupplierRowColumns = QStringLiteral(
    "TRANTYPE, ACC_PAYMENT, LINETOTAL, SUPPLIERCODE, (SELECT TT.CATEGORYID FROM TRANTYPE TT WHERE TT.TRANTYPE = TRANSACTIONS.TRANTYPE), "
    "TIMETRANS");

// Reads by position in the order of kSupplierRowColumns, for every select that uses that list. A
// null amount counts as 0, and so does a missing category. The query is finished here, so callers
// need not do it.
QList<SupplierRow> supplierRows(QSqlQuery& q)
{
    const auto money = [](const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); };
    QList<SupplierRow> rows;
    while (q.next())
        rows.append(SupplierRow{q.value(0).toInt(), money(q.value(1)), money(q.value(2)), q.value(3).toInt(), q.value(4).toInt(), dayOf(q.value(5))});
    q.finish();
    return rows;
}

// The document's rows on one supplier (of one type, when given), locked.
QList<SupplierRow> lockSupplierRows(DbConnection& db, qint64 transNo, int supplierCode, std::optional<int> tranType)
{
    // The locked rows are exactly those the caller goes on to change, as long as its own statement
    // repeats the same supplier and type. Both callers open their transaction first, since the
    // lock would not hold without one.
    const Dialect::Condition own = ownDocument(transNo);
    QString where = own.sql + QStringLiteral(" AND SUPPLIERCODE = ?");
    QVariantList binds = own.binds;
    binds << supplierCode;
    if (tranType) {
        where += QStringLiteral(" AND TRANTYPE = ?");
        binds << *tranType;
    }
    QSqlQuery q = db.exec(db.dialect().selectForUpdate(kSupplierRowColumns, QStringLiteral("TRANSACTIONS"), where), binds);
    return supplierRows(q);
}

}  // namespace

bool documentHasOtherType(DbConnection& db, qint64 transNo, int tranType)
{
    const Dialect::Condition own = ownDocument(transNo);
    // A comparison with null is neither true nor false in SQL, so rows without a type need their
    // own test to count as another type. A document without rows gives false.
    return db.exists(QStringLiteral("SELECT 1 FROM TRANSACTIONS WHERE ") + own.sql + QStringLiteral(" AND (TRANTYPE <> ? OR TRANTYPE IS NULL)"),
                     own.binds + QVariantList{tranType});
}

QList<SupplierRow> moveDocumentToSupplier(DbConnection& db, qint64 transNo, int fromSupplier, int toSupplier)
{
    Transaction tx(db);
    // Read before the update, so the rows returned still carry the old supplier. The lock keeps
    // another till from changing them between the read and the update.
    QList<SupplierRow> rows = lockSupplierRows(db, transNo, fromSupplier, std::nullopt);
    if (!rows.isEmpty()) {
        const Dialect::Condition own = ownDocument(transNo);
        db.execute(QStringLiteral("UPDATE TRANSACTIONS SET SUPPLIERCODE = ? WHERE ") + own.sql + QStringLiteral(" AND SUPPLIERCODE = ?"),
                   QVariantList{toSupplier} + own.binds + QVariantList{fromSupplier});
    }
    tx.commit();
    return rows;
}

QList<SupplierRow> deleteSupplierDocumentRows(DbConnection& db, qint64 transNo, int supplierCode, int tranType)
{
    Transaction tx(db);
    // After the delete this list is all that is left of the rows, so it has to be read first. An
    // empty list means that nothing was deleted.
    QList<SupplierRow> rows = lockSupplierRows(db, transNo, supplierCode, tranType);
    if (!rows.isEmpty()) {
        const Dialect::Condition own = ownDocument(transNo);
        db.execute(QStringLiteral("DELETE FROM TRANSACTIONS WHERE ") + own.sql + QStringLiteral(" AND SUPPLIERCODE = ? AND TRANTYPE = ?"),
                   own.binds + QVariantList{supplierCode, tranType});
    }
    tx.commit();
    return rows;
}

// Both columns must still be 0, so a document is decided once: after a confirmation neither a
// second one nor a rejection changes a row, and the result is 0. The flag picks which of the two
// columns gets the user.
int markStockExitDecided(DbConnection& db, qint64 transNo, int userId, bool confirmed)
{
    const QString column = confirmed ? QStringLiteral("CONFIRMEDBY") : QStringLiteral("DISCONFIRMEDBY");
    const Dialect::Condition own = ownDocument(transNo);
    return db.execute(QStringLiteral("UPDATE TRANSACTIONS SET %1 = ? WHERE %2 AND CONFIRMEDBY = 0 AND DISCONFIRMEDBY = 0").arg(column, own.sql),
                      QVariantList{userId} + own.binds);
}

RejectedExit markStockExitRejected(DbConnection& db, qint64 transNo, int userId)
{
    Transaction tx(db);
    RejectedExit out;
    out.marked = markStockExitDecided(db, transNo, userId, false);
    // Nothing was waiting for a decision, so there is no change to commit and the supplier rows
    // stay empty.
    if (out.marked == 0) return out;
    // The rows are held by the mark: read them as they stood, then clear what they counted.
    const Dialect::Condition own = ownDocument(transNo);
    // The mark touched only DISCONFIRMEDBY, so the amounts read here are still the old ones. This
    // has to come before the update below, which sets them to 0.
    QSqlQuery q = db.exec(QStringLiteral("SELECT ") + kSupplierRowColumns + QStringLiteral(" FROM TRANSACTIONS WHERE ") + own.sql +
                              QStringLiteral(" AND SUPPLIERCODE <> 0 ORDER BY TRANSLINENO"),
                          own.binds);
    out.supplierRows = supplierRows(q);
    if (!out.supplierRows.isEmpty())
        db.execute(QStringLiteral("UPDATE TRANSACTIONS SET ACC_PAYMENT = 0, LINETOTAL = 0 WHERE ") + own.sql + QStringLiteral(" AND SUPPLIERCODE <> 0"),
                   own.binds);
    // The mark and the cleared amounts take effect together, so no other connection finds a
    // rejected document that still counts its amounts.
    tx.commit();
    return out;
}

// Rows dated in the current month from keepFrom on keep their day, and the others are dated today.
// With today the 15th and keepFrom the 10th, a row of the 12th stays, while one of the 5th or of
// last month moves to the 15th. The type is written to both TRANTYPE and TENDER_TYPE.
int putDocumentOnAccount(DbConnection& db, qint64 transNo, int tranType, int accountId, int userId, const QDate& today,
                         const QDate& keepFrom)
{
    const QDate month(today.year(), today.month(), 1);
    // A keepFrom that is invalid or lies before this month has no effect: the first of the month
    // is then the limit.
    const QDate monthStart = keepFrom.isValid() && keepFrom > month ? keepFrom : month;
    const Dialect::Condition own = ownDocument(transNo);
    // The upper bound is the first of next month, itself left out, so a day later this month is
    // kept too. A null date fails both comparisons and becomes today.
    return db.execute(QStringLiteral("UPDATE TRANSACTIONS SET TRANTYPE = ?, TENDER_TYPE = ?, ACCOUNTID = ?, USERID = ?, "
                                     "TIMETRANS = CASE WHEN TIMETRANS >= ? AND TIMETRANS < ? THEN TIMETRANS ELSE ? END WHERE ") +
                          own.sql,
                      QVariantList{tranType, tranType, accountId, userId, monthStart, month.addMonths(1), today} + own.binds);
}

// Covers every branch and document, with no own-branch condition. Rows already under the new code
// and pack cannot be told from the moved ones afterwards, so the change cannot be turned back from
// this table alone.
void rekeyStockLine(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE TRANSACTIONS SET PRODUCTCODE = ?, PACKSIZE = ? WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

// Also for all branches; if the new supplier already has rows, the two sets become one.
void rekeySupplier(DbConnection& db, qint32 fromSupplier, qint32 toSupplier)
{
    db.execute(QStringLiteral("UPDATE TRANSACTIONS SET SUPPLIERCODE = ? WHERE SUPPLIERCODE = ?"), {toSupplier, fromSupplier});
}

void rekeyAccount(DbConnection& db, qint32 fromAccount, qint32 toAccount)
{
    db.execute(QStringLiteral("UPDATE TRANSACTIONS SET ACCOUNTID = ? WHERE ACCOUNTID = ?"), {toAccount, fromAccount});
}

int renumberDocumentAccounts(DbConnection& db, const QString& mapTable)
{
    // A table name cannot be bound as a value and is put into the text itself, so a name that is
    // not made of plain letters, digits and underscores is refused.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(mapTable).hasMatch()) throw AppError::invalidArgument();
    // Accounts are compared as text with OLDID. Everything happens in one statement, so maps that
    // chain do not run on: with 5 to 7 and 7 to 9, a row on 5 ends on 7. Accounts missing from the
    // map are left alone. The inner select must yield a single NEWID, so an OLDID may stand in the
    // map only once.
    return db.execute(QStringLiteral("UPDATE TRANSACTIONS SET ACCOUNTID = (SELECT M.NEWID FROM %1 M "
                                     "WHERE M.OLDID = CAST(TRANSACTIONS.ACCOUNTID AS VARCHAR(40))) "
                                     "WHERE CAST(ACCOUNTID AS VARCHAR(40)) IN (SELECT OLDID FROM %1)")
                          .arg(mapTable));
}

void stampDocumentPeriods(DbConnection& db)
{
    // Restamps every row, including those that already had a period. Both end days belong to a
    // period, and where periods overlap the lowest id wins. A row without a date, or with one
    // outside all periods, gets 0.
    db.execute(QStringLiteral("UPDATE TRANSACTIONS SET PERIODID = COALESCE((SELECT MIN(P.ACCPERIODID) FROM ACC_ACCOUNTINGPERIODS P "
                              "WHERE P.STARTDATE <= TRANSACTIONS.TIMETRANS AND P.ENDDATE >= TRANSACTIONS.TIMETRANS), 0)"));
}

void ensureIntegerDocumentAccountIds(DbConnection& db) { ensureIntegerColumn(db, QStringLiteral("TRANSACTIONS"), QStringLiteral("ACCOUNTID")); }

}  // namespace qm::pos
