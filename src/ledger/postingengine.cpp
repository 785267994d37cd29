/*
 * Turns documents' amounts into ledger rows, inserts them, and reads posted rows back for
 * reversal. A setup journal runs one path: the setup and the period are read, a journal number is
 * taken, the rows are built in memory, and WriteGLTransactions inserts them and passes them on to
 * the closed months' totals. The number is taken only after the setup is known to have rows, so a
 * type or tender without setup uses none up. The posting routines open a Transaction that joins
 * the caller's, so an error leaves neither rows without totals nor totals without rows.
 */
#include "ledger/postingengine.h"

#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "ledger/accountnumbers.h"
#include "ledger/monthtotals.h"
#include "ledger/partyaccounts.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>

#include <utility>

namespace qm::ledger {

namespace {

// A full batch binds 40 x 17 = 680 values. Databases cap the parameters of one statement, so count
// them again before raising this or adding a column. The cap also limits glInsert's cache to 40
// texts for each of its two forms.
constexpr int kRowsPerInsert = 40;

const QString& glColumns()
{
    // The column order is a contract with two other places: the 17 marks a row gets in glInsert
    // and the order of the binds in WriteGLTransactions. A column added here must be added in
    // both.
    static const QString c = QStringLiteral(
        "INSERT INTO ACC_GLTRANSACTIONS (BRANCHNO, JOURNALID, JOURNAL_LINENO, TRANSNO, TRANSDATE, PERIODID, ACCOUNTID, "
        "DEBTORACCOUNTID, CREDITORID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, EXCHANGERATE, COSTTYPEID, USERID, TIMETRANS) VALUES ");
    return c;
}

// The insert of `rows` ledger rows. `withOpenFrom`: each row comes back
// with the first open day of the ledger's months (monthtotals.h), read
// after the insert took its lock on the table, so no month can close
// between the read and the commit.
QString glInsert(int rows, bool withOpenFrom)
{
    static QHash<int, QString> cache;
    // The sign keeps both forms in one cache: 3 rows with the open day have key -3, without it 3.
    // The caller asks for at least one row, so the two never meet at 0.
    const int key = withOpenFrom ? -rows : rows;
    auto it = cache.find(key);
    if (it != cache.end()) return it.value();
    QString sql = glColumns();
    for (int i = 0; i < rows; ++i) {
        if (i) sql += QLatin1String(", ");
        sql += QLatin1String("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }
    if (withOpenFrom) sql += QLatin1String(" RETURNING (SELECT OPENFROM FROM ACC_GLMONTHCLOSE)");
    cache.insert(key, sql);
    return sql;
}

// The period sub-select the setup reads carry along, so a posting finds its
// setup and its period in one round trip.
const QString kPeriodOf = QStringLiteral(
    "(SELECT MIN(P.ACCPERIODID) FROM ACC_ACCOUNTINGPERIODS P WHERE P.STARTDATE <= ? AND P.ENDDATE >= ?)");

void putOnSide(GLRow& r, Side side, Money amount)
{
    // Side::None leaves the row as it was, so a fresh row keeps both amounts at 0, which
    // tranTypeJournalRows relies on to skip it. A negative amount stays negative on its side; it
    // is not moved to the other.
    if (side == Side::Debit)
        r.debit = amount;
    else if (side == Side::Credit)
        r.credit = amount;
}

}  // namespace

Side sideFromText(const QString& side)
{
    const QString s = side.trimmed().toUpper();
    if (s == QLatin1String("DR")) return Side::Debit;
    if (s == QLatin1String("CR")) return Side::Credit;
    return Side::None;
}

std::optional<Money> CostAmounts::forCostType(int costType) const
{
    switch (costType) {
    case 1: return goodsCost;
    case 2: return netOfVat;
    case 3: return vat;
    case 4: return discount;
    case 5: return tendered;
    case 6: return grossTotal;
    default: return std::nullopt;
    }
}

int localBranchNumber() { return toInt16(session().branch.branchNo); }

int postingUserId() { return sessionOrNobody().user.id; }

Money baseAtRate(Money amount, Rate rate)
{
    if (rate.isZero()) detail::throwDivisionByZero();
    // Money's units are ten-thousandths, so dividing by a further 100 gives whole cents in one
    // rounding; rounding to four decimals first could turn a near-half into a half. 0.25 at rate 2
    // is 2500 / 200 = 12.5 cents, which goes to the even 12, so 0.12; 0.27 gives 13.5 and goes to
    // 14. The 128-bit product leaves room for the multiplication by the rate's factor.
    const int64_t cents = detail::divRound(__int128(amount.units()) * Rate::factor, __int128(rate.units()) * 100, Rounding::HalfEven);
    return Money::fromUnits(detail::checked(__int128(cents) * 100));
}

AppError noSuchLedgerAccount(qint64 accountId)
{
    return AppError(AppError::InvalidArgument,
                    QStringLiteral("General Ledger account %1 not found: nothing is posted on it").arg(accountId));
}

void WriteGLTransactions(DbConnection& db, const QVector<GLRow>& rows)
{
    if (rows.isEmpty()) return;
    // Every account id starts at 1: a row on account 0 belongs to no
    // account any listing shows.
    for (const GLRow& r : rows)
        if (r.accountId <= 0) throw noSuchLedgerAccount(r.accountId);
    // Every row has passed the account check by now, so a bad row in a later batch cannot be found
    // after an earlier batch was inserted.
    Transaction tx(db);
    // Read once, so all rows of a call carry the same time even when they go in several batches.
    const QDateTime now = Clock::now();
    const int user = postingUserId();
    // A server hands the open day back with the insert (one round trip); on
    // SQLite, whose write transaction holds the file from its start, a plain
    // read afterwards is as sound and costs less than RETURNING's scratch
    // table.
    const bool returning = db.engine() == Engine::PostgreSQL;
    QDate openFrom;
    for (int start = 0; start < rows.size(); start += kRowsPerInsert) {
        // 90 rows go as 40, 40 and 10.
        const int n = qMin(kRowsPerInsert, int(rows.size()) - start);
        QVariantList binds;
        binds.reserve(n * 17);
        for (int i = start; i < start + n; ++i) {
            const GLRow& r = rows.at(i);
            // These values follow the order of glColumns. A cost type of 0 is stored as NULL,
            // bound as an integer NULL so that the column's type is kept; reversedLedgerRows reads
            // it back as 0.
            binds << r.branchNo << r.journalId << r.lineNo << r.transNo << r.transDate << r.periodId << r.accountId
                  << r.debtorAccountId << r.creditorId << r.details << r.ref << r.debit.toVariant() << r.credit.toVariant()
                  << r.exchangeRate.toVariant() << (r.costType > 0 ? QVariant(r.costType) : QVariant(QMetaType(QMetaType::Int))) << user
                  << now;
        }
        QSqlQuery& q = db.execPrepared(glInsert(n, returning), binds);
        // Each returned row holds the same day, so the first is enough. A later batch reads it
        // again and finds no other value, because the first insert's lock keeps a month from
        // closing until the transaction ends.
        if (returning && q.next()) openFrom = dayOf(q.value(0));
        q.finish();
    }
    // A row dated into a closed month counts in its month's totals too.
    if (!returning) openFrom = ledgerOpenFrom(db);
    // All rows are handed over, whatever their date; the callee picks those dated before openFrom.
    addToClosedMonths(db, rows, openFrom);
    tx.commit();
}

void WriteGLTransaction(DbConnection& db, const GLRow& row) { WriteGLTransactions(db, {row}); }

GLRow debtorRow(qint64 journalId, qint64 glAccount, qint64 transNo, const QDate& date, int periodId, const QString& details,
                const QString& ref, Money debit, Money credit)
{
    return ownAccountRow(localBranchNumber(), journalId, glAccount, transNo, date, periodId, details, ref, debit, credit);
}

GLRow ownAccountRow(int branchNo, qint64 journalId, qint64 glAccount, qint64 transNo, const QDate& date, int periodId,
                    const QString& details, const QString& ref, Money debit, Money credit)
{
    // Fields not set below keep their defaults: rate 1, cost type 0 (NULL in the table), and
    // debtor and creditor ids 0.
    GLRow row;
    row.branchNo = branchNo;
    row.journalId = journalId;
    row.lineNo = 1;
    row.transNo = transNo;
    row.transDate = date;
    row.periodId = periodId;
    row.accountId = glAccount;
    row.details = details;
    row.ref = ref;
    row.debit = debit;
    row.credit = credit;
    return row;
}

qint64 postOwnAccountRow(DbConnection& db, qint64 typeJournal, qint64 glAccount, const QDate& date, const JournalRef& ref, Money debit,
                         Money credit)
{
    // This comes before the account check on purpose of order: where nothing would be written, an
    // account missing from the chart does not stop the document.
    if (typeJournal == 0 || (debit.isZero() && credit.isZero())) return 0;
    if (!isLedgerAccount(db, glAccount)) throw noSuchLedgerAccount(glAccount);
    Transaction tx(db);
    const qint64 journal = NextJournalID(db);
    // The session's branch is asked for only when the reference names none, so a document that
    // carries its own branch can post before anyone has logged in.
    WriteGLTransaction(db, ownAccountRow(ref.branchNo ? *ref.branchNo : localBranchNumber(), journal, glAccount, ref.transNo, date,
                                         GetAccPeriodID(db, date), ref.details, ref.ref(), debit, credit));
    tx.commit();
    return journal;
}

qint64 postPartyTransfer(DbConnection& db, qint64 debited, qint64 credited, Money amount, const QDate& date, const JournalRef& ref)
{
    if (amount.isZero()) return 0;
    for (const qint64 account : {debited, credited})
        if (!isLedgerAccount(db, account)) throw noSuchLedgerAccount(account);
    // The row amounts are kept positive: -25.00 with A debited and B credited becomes 25.00 with B
    // debited and A credited, the same effect on both balances.
    if (amount.isNegative()) {
        std::swap(debited, credited);
        amount = Money() - amount;
    }
    Transaction tx(db);
    const qint64 journal = NextJournalID(db);
    const int branch = ref.branchNo ? *ref.branchNo : localBranchNumber();
    const int period = GetAccPeriodID(db, date);
    GLRow debit = ownAccountRow(branch, journal, debited, ref.transNo, date, period, ref.details, ref.ref(), amount, Money());
    GLRow credit = ownAccountRow(branch, journal, credited, ref.transNo, date, period, ref.details, ref.ref(), Money(), amount);
    credit.lineNo = 2;
    WriteGLTransactions(db, {debit, credit});
    tx.commit();
    return journal;
}

QVector<GLRow> reversedLedgerRows(DbConnection& db, qint64 transNo, const QString& ref)
{
    // The outer join with COALESCE keeps rows whose account is no longer in the chart or has no
    // cash flag; an inner join would drop them and leave the reversal one-sided. Rows match by
    // number and reference alone, so an earlier reversal under the same reference is read too: DR
    // 100 and its CR 100 come back as CR 100 and DR 100 and cancel out.
    QSqlQuery q = db.exec(QStringLiteral("SELECT G.BRANCHNO, G.ACCOUNTID, G.DETAILS, G.DR_AMOUNT, G.CR_AMOUNT, G.EXCHANGERATE, G.COSTTYPEID "
                                         "FROM ACC_GLTRANSACTIONS G LEFT JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID "
                                         "WHERE G.TRANSNO = ? AND G.REF = ? AND COALESCE(A.ISCASHACC, 0) = 0 "
                                         "ORDER BY G.JOURNALID, G.JOURNAL_LINENO"),
                          {transNo, ref});
    QVector<GLRow> rows;
    while (q.next()) {
        GLRow r;
        r.branchNo = q.value(0).toInt();
        r.transNo = transNo;
        r.accountId = q.value(1).toLongLong();
        r.details = q.value(2).toString();
        r.ref = ref;
        // The swap happens here: column 4 is CR_AMOUNT and becomes the debit, column 3 is
        // DR_AMOUNT and becomes the credit. A row posted as DR 100 comes back as CR 100.
        r.debit = Money::fromVariant(q.value(4));
        r.credit = Money::fromVariant(q.value(3));
        // A row stored without a rate counts as base currency, rate 1.
        r.exchangeRate = q.value(5).isNull() ? Rate(1) : Rate::fromVariant(q.value(5));
        r.costType = q.value(6).toInt();
        if (!r.debit.isZero() || !r.credit.isZero()) rows << r;
    }
    return rows;
}

qint64 NextJournalID(DbConnection& db)
{
    Transaction tx(db);
    qint64 id = 0;
    try {
        id = Counters::take(db, QStringLiteral("NEXTJOURNALID"));
    } catch (const AppError& e) {
        // Only the missing CONTROLS row gets the warning and the clearer text; any other failure
        // goes on to the caller unchanged.
        if (e.number() != QLatin1String("3021")) throw;  // 3021: CONTROLS has no row
        msgBox(QStringLiteral("Invalid journal ID"), QStringLiteral("Journal Creation Error"), MsgIcon::Warning);
        throw AppError(3021, QStringLiteral("Invalid journal ID"));
    }
    tx.commit();
    return id;
}

int GetAccPeriodID(DbConnection& db, const QDate& date)
{
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT ") + kPeriodOf, {date, date});
    int id = 0;
    // MIN over no match still gives one row, holding NULL, which reads as 0. Where periods
    // overlap, the lowest id wins.
    if (q.next()) id = q.value(0).toInt();
    q.finish();
    return id;
}

JournalSetup readTranTypeSetup(DbConnection& db, int tranType, const QDate& postingDate)
{
    // kPeriodOf stands in the select list, ahead of the WHERE clause, so its two dates are bound
    // before the type. The order by SETUPLINE matters beyond reading: tranTypeJournalRows numbers
    // journal lines by position in this list.
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT S.ACCOUNTID, S.COSTTYPEID, S.JOURNALSIDE, ") + kPeriodOf +
                                       QStringLiteral(" FROM ACC_JOURNALSETUP S WHERE S.TRANTYPE = ? ORDER BY S.SETUPLINE"),
                                   {postingDate, postingDate, tranType});
    JournalSetup setup;
    setup.postingDate = postingDate;
    while (q.next()) {
        setup.rows.append({q.value(0).toLongLong(), q.value(1).toInt(), sideFromText(q.value(2).toString())});
        // The period repeats on each setup row, so any of them will do. Without setup rows it
        // stays 0, which does not matter as such a setup posts nothing.
        setup.period = q.value(3).toInt();
    }
    q.finish();
    return setup;
}

QVector<GLRow> tranTypeJournalRows(const JournalSetup& setup, qint64 journalId, const CostAmounts& amounts, const JournalRef& ref)
{
    const int branch = ref.branchNo ? *ref.branchNo : localBranchNumber();
    const QString refText = ref.ref();
    QVector<GLRow> rows;
    int line = 1;
    for (const JournalSetupRow& s : setup.rows) {
        ++line;
        const std::optional<Money> amount = amounts.forCostType(s.costType);
        if (!amount) continue;
        GLRow r;
        putOnSide(r, s.side, *amount);
        // One test covers both reasons to skip: an amount of 0, and a side that is neither debit
        // nor credit, which left the fresh row untouched.
        if (r.debit.isZero() && r.credit.isZero()) continue;
        r.branchNo = branch;
        r.journalId = journalId;
        r.lineNo = line;
        r.transNo = ref.transNo;
        r.transDate = setup.postingDate;
        r.periodId = setup.period;
        r.accountId = s.account;
        r.details = ref.details;
        r.ref = refText;
        r.exchangeRate = Rate(1);
        r.costType = s.costType;
        rows.append(r);
    }
    return rows;
}

qint64 postTranTypeJournal(DbConnection& db, int tranType, const CostAmounts& amounts, const QDate& postingDate,
                           const JournalRef& ref)
{
    Transaction tx(db);
    const JournalSetup setup = readTranTypeSetup(db, tranType, postingDate);
    if (!setup.posts()) {
        tx.commit();
        return 0;
    }
    const qint64 journal = NextJournalID(db);
    // When every amount is 0 the list is empty and nothing is inserted, yet the number has been
    // taken and is returned. A non-zero answer therefore says that the type has a setup, not that
    // rows exist.
    WriteGLTransactions(db, tranTypeJournalRows(setup, journal, amounts, ref));
    tx.commit();
    return journal;
}

qint64 PostTranTypeJournal(DbConnection& db, int tranType, Money costType1, Money costType2, Money costType6,
                           Money costType3, Money costType4, Money costType5, const QDate& postingDate,
                           const QString& refPrefix, qint64 transNo, const QString& details, int /*unused*/)
{
    // All six amounts have one type, so the compiler cannot catch two that are swapped; naming the
    // fields here settles the order, with cost type 6 standing third among the parameters.
    CostAmounts a;
    a.goodsCost = costType1;
    a.netOfVat = costType2;
    a.vat = costType3;
    a.discount = costType4;
    a.tendered = costType5;
    a.grossTotal = costType6;
    return postTranTypeJournal(db, tranType, a, postingDate, {refPrefix, transNo, details});
}

JournalSetup readTenderSetup(DbConnection& db, int tenderType, const QDate& postingDate)
{
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT S.ACCOUNTID, ") + kPeriodOf +
                                       QStringLiteral(" FROM ACC_JOURNALSETUP_TENDERS S WHERE S.TENDERTYPE = ? ORDER BY S.SETUPLINE"),
                                   {postingDate, postingDate, tenderType});
    JournalSetup setup;
    setup.postingDate = postingDate;
    // Only the first row by SETUPLINE counts; further rows of the tender are left unread. Its side
    // stays None because the caller names the side when the row is built.
    if (q.next()) {
        setup.rows.append({q.value(0).toLongLong(), 0, Side::None});
        setup.period = q.value(1).toInt();
    }
    q.finish();
    return setup;
}

GLRow tenderJournalRow(const JournalSetup& setup, qint64 journalId, Money amount, Rate exchangeRate, const JournalRef& ref, Side side)
{
    GLRow r;
    r.branchNo = localBranchNumber();
    r.journalId = journalId;
    r.lineNo = 2;
    r.transNo = ref.transNo;
    r.transDate = setup.postingDate;
    r.periodId = setup.period;
    // value(0) on an empty setup gives a default row with account 0 instead of failing, and
    // WriteGLTransactions then refuses it. Callers test posts() first.
    r.accountId = setup.rows.value(0).account;
    r.details = ref.details;
    r.ref = ref.ref();
    putOnSide(r, side, amount);
    r.exchangeRate = exchangeRate;
    return r;
}

std::optional<PostedJournal> postTenderJournal(DbConnection& db, int tenderType, Money amount, Rate exchangeRate,
                                               const QDate& postingDate, const JournalRef& ref, Side side)
{
    Transaction tx(db);
    const JournalSetup setup = readTenderSetup(db, tenderType, postingDate);
    if (!setup.posts()) {
        tx.commit();
        return std::nullopt;
    }
    const qint64 journal = NextJournalID(db);
    WriteGLTransaction(db, tenderJournalRow(setup, journal, amount, exchangeRate, ref, side));
    tx.commit();
    // The 2 repeats the line number tenderJournalRow sets; the two must change together.
    return PostedJournal{journal, 2};
}

bool PostTenderJournal(DbConnection& db, qint64& journalId, int& lineNo, int tenderType, Money amount, Rate exchangeRate,
                       const QDate& postingDate, const QString& refPrefix, const QString& /*tenderReference*/,
                       qint64 transNo, const QString& details, const QString& side)
{
    const auto posted = postTenderJournal(db, tenderType, amount, exchangeRate, postingDate, {refPrefix, transNo, details},
                                          sideFromText(side));
    if (!posted) return false;
    journalId = posted->journalId;
    lineNo = posted->lineNo;
    return true;
}

void WriteLedgerJournalTransaction(DbConnection& db, const QString& ledgerKind, int branchNo, qint64 docNo, int lineNo,
                                   qint64 transNo, const QDate& effectiveDate, int periodId, qint64 accountOrSupplier,
                                   const QString& comment, const QString& reference, Money debit, Money credit)
{
    if (debit.isZero() && credit.isZero()) {
        msgBox(QStringLiteral("Invalid journal with both debit and credit equal to zero"), QStringLiteral("Application Error"),
               MsgIcon::Warning);
        throw AppError(AppError::InvalidArgument, QStringLiteral("Invalid journal with both debit and credit equal to zero"));
    }
    const bool receivable = ledgerKind.trimmed().toUpper() == QLatin1String("AR");
    Transaction tx(db);
    // The kind is passed on as exactly "AR" or "AP", however the caller wrote it; any text other
    // than AR counts as the creditors' side.
    const int tranType = GetPaymentTranType(db, receivable ? QStringLiteral("AR") : QStringLiteral("AP"));
    const QDateTime now = Clock::now();
    pos::DocumentRow row;
    row.branchNo = QString::number(branchNo);
    row.docNo = docNo;
    row.productCode = receivable ? 2 : 7;
    row.packSize = Quantity(1);
    row.transNo = transNo;
    row.transLineNo = lineNo;
    row.effectiveDate = effectiveDate;
    row.periodId = periodId;
    row.tranType = tranType;
    row.tenderType = tranType;
    // Only one of the two party fields is filled, the other is 0, so the row belongs to a debtor
    // or to a supplier but never to both.
    row.accountId = receivable ? int(accountOrSupplier) : 0;
    row.supplierCode = receivable ? 0 : int(accountOrSupplier);
    row.comment = comment;
    row.reference = reference;
    row.costPrice = Money();
    row.priceB4Tax = Money();
    row.sellingPrice = Money();
    row.lineTotal = Money();
    row.accPayment = debit + credit;
    row.userId = postingUserId();
    // Date and time come from one clock reading, so they cannot fall on either side of midnight.
    row.timeTrans = now.date();
    row.tTime = now.time();
    pos::writeDocumentRow(db, row);
    tx.commit();
}

void rekeyPostedDebtor(DbConnection& db, qint32 fromAccount, qint32 toAccount)
{
    // ACCOUNTID, the dates and the amounts stay as they are, so the closed months' totals, which
    // are kept by ACCOUNTID, need no change.
    db.execute(QStringLiteral("UPDATE ACC_GLTRANSACTIONS SET DEBTORACCOUNTID = ? WHERE DEBTORACCOUNTID = ?"), {toAccount, fromAccount});
}

}  // namespace qm::ledger
