#include "debtors/debtormanagement.h"

#include "debtors/balances.h"
#include "transactions/documentrows.h"

#include "core/valueconv.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/session.h"
#include "core/mainwindow.h"
#include "core/workstation.h"
#include "debtors/accountsearch.h"
#include "debtors/balancewalk.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtorperiod.h"
#include "debtors/ledgerlink.h"
#include "ledger/postingengine.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::debtors {

namespace {

// Where a deletion moves a transaction.
constexpr int kSystemAccount = 1;

const QString kCannotMove = QStringLiteral("The transaction cannot be moved to this account");

const QString kColumns = QStringLiteral(
    "D.ACCOUNTID, D.ACCOUNTNO, D.FIRSTNAME, D.SURNAME, D.IDNO, D.TITLE, D.STREET, D.AREA, D.CITY, D.TEL, D.EMAIL, "
    "D.CREDITLIMIT, D.ONHOLD");

QString notSystem(DbConnection& db)
{
    return QStringLiteral("NOT (%1 LIKE 'SYS%')").arg(db.dialect().upper(QStringLiteral("D.ACCOUNTNO")));
}

// The surname of DEBTORS D begins with the text, letter case aside.
Dialect::Condition managedSurnameStarts(DbConnection& db, const QString& prefix)
{
    return db.dialect().textStartsWith(QStringLiteral("D.SURNAME"), prefix);
}

ManagedAccount accountFrom(const QSqlQuery& q)
{
    ManagedAccount a;
    a.accountId = q.value(0).toInt();
    a.accountNo = q.value(1).toString();
    a.firstName = q.value(2).toString();
    a.surname = q.value(3).toString();
    a.idNo = q.value(4).toString();
    a.title = q.value(5).toString();
    a.street = q.value(6).toString();
    a.area = q.value(7).toString();
    a.city = q.value(8).toString();
    a.tel = q.value(9).toString();
    a.email = q.value(10).toString();
    a.creditLimit = Money::fromVariant(q.value(11));
    a.onHold = q.value(12).toInt() != 0;
    return a;
}

std::optional<ManagedAccount> firstAccount(QSqlQuery q)
{
    if (!q.next()) return std::nullopt;
    return accountFrom(q);
}

Money rounded2(Money m) { return m.rounded(2, Rounding::HalfEven); }

void writeLog(DbConnection& db, int oldAccount, int newAccount, qint64 transNo, bool deletion)
{
    const QDateTime now = Clock::now();
    if (deletion)
        db.execute(QStringLiteral("INSERT INTO DEBT_LOG (OLDACCOUNTID, NEWACCOUNTID, TRANSNO, USERID, TIMETRANS, TTIME) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {oldAccount, newAccount, transNo, session().user.id, QDateTime(now.date(), QTime(0, 0)), now.time()});
    else
        db.execute(QStringLiteral("INSERT INTO DEBT_LOG (OLDACCOUNTID, NEWACCOUNTID, TRANSNO, USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?)"),
                   {oldAccount, newAccount, transNo, session().user.id, now});
}

// The transaction's rows on the account, held to the end of the correction:
// first, as every document holds the rows it settles or takes back before
// the accounting periods and the balances.
using HeldRows = QList<pos::AccountRow>;

// What the rows add to the balance of the account they are on: each row's
// movement, as the statement, the chooser and the balance walk count it.
Money debtOf(const HeldRows& rows)
{
    Money debt;
    for (const pos::AccountRow& r : rows) debt += movementOf(r.category, r.lineTotal, r.payment, r.discount);
    return debt;
}

// Asked once the balance rows are held (the accounting periods shared
// before them): a year-end that closed the transaction's day meanwhile is
// seen here. A row without a date lies in no open period.
std::optional<PostingRefusal> closedPeriodOf(DbConnection& db, const HeldRows& rows)
{
    QList<QDate> days;
    for (const pos::AccountRow& r : rows) days << r.day;
    if (rowsInClosedPeriod(db, days)) return closedPeriodRefusal();
    return std::nullopt;
}

CorrectionResult refusedCorrection(const PostingRefusal& refusal)
{
    CorrectionResult r;
    r.refused = refusal;
    return r;
}

// The held rows of the transaction and their debt go from `from` to `to`
// (a deletion: the system account): the log, the rows, both balances and
// both ledger accounts, one rule for each. Refused, nothing written, when
// the transaction is dated in a closed debtors period.
CorrectionResult correct(DbConnection& db, qint64 transNo, int from, int to, const HeldRows& rows)
{
    const bool deletion = to == kSystemAccount;
    CorrectionResult r;
    r.rows = int(rows.size());
    r.amount = debtOf(rows);
    // The parties' own ledger accounts, in account order, opened now for
    // one without: after the rows, before the balances (core/documentwrite.h).
    qint64 fromLedger = 0, toLedger = 0;
    if (!r.amount.isZero()) {
        for (const int account : from < to ? QList<int>{from, to} : QList<int>{to, from}) {
            const qint64 ledger = debtorLedgerAccount(db, account);
            if (ledger == 0) throw AppError(AppError::InvalidArgument, kCannotMove);
            (account == from ? fromLedger : toLedger) = ledger;
        }
    }
    // The target's record held shared, as Account Info's Delete takes it
    // before the balance row: a Delete under way is waited for, and an
    // account it removed takes nothing (the system account is never deleted).
    if (!deletion
        && !db.firstRow(db.dialect().selectForShare(QStringLiteral("ACCOUNTID"), QStringLiteral("DEBTORS"), QStringLiteral("ACCOUNTID = ?")),
                        {to}))
        throw AppError(AppError::InvalidArgument, kCannotMove);
    // Both balance rows in account order (a missing one made first), so
    // that two corrections between the same accounts never wait on each other.
    holdBalances(db, {from, to}, MissingBalance::Create);
    // The transaction keeps its date: in a closed period it would change
    // both balances for a period the year-end has closed.
    if (const auto refusal = closedPeriodOf(db, rows)) return refusedCorrection(*refusal);
    writeLog(db, from, to, transNo, deletion);
    if (pos::moveDocumentToAccount(db, transNo, from, to) != r.rows)
        throw AppError(AppError::InvalidArgument, QStringLiteral("The transaction has changed since it was authorised"));
    changeBalance(db, from, Money() - r.amount, MissingBalance::Create);
    changeBalance(db, to, r.amount, MissingBalance::Create);
    // The ledger accounts follow the debt, on the day of the correction.
    ledger::postPartyTransfer(db, toLedger, fromLedger, r.amount, Clock::today(),
                              {deletion ? QStringLiteral("Debt Deleted-") : QStringLiteral("Debt Transfer-"), transNo,
                               deletion ? QStringLiteral("Debtor Transaction Deleted") : QStringLiteral("Debtor Transfer")});
    return r;
}

}  // namespace

SourceLookup findSourceAccount(DbConnection& db, const QString& typedNo, bool administrationEnabled,
                               std::optional<ManagedAccount>& account)
{
    account.reset();
    if (isSystemAccountNo(typedNo) && !administrationEnabled) return SourceLookup::AccessDenied;
    account = firstAccount(db.exec(QStringLiteral("SELECT %1 FROM DEBTORS D WHERE %2 ORDER BY D.ACCOUNTID")
                                       .arg(kColumns, db.dialect().textEquals(QStringLiteral("D.ACCOUNTNO"))),
                                   {typedNo}));
    // Only an administrator may see a system account, however its number was typed.
    if (account && isSystemAccountNo(account->accountNo) && !administrationEnabled) {
        account.reset();
        return SourceLookup::AccessDenied;
    }
    return account ? SourceLookup::Found : SourceLookup::NotFound;
}

std::optional<ManagedAccount> findOrdinaryAccount(DbConnection& db, const QString& accountNo)
{
    return firstAccount(db.exec(QStringLiteral("SELECT %1 FROM DEBTORS D WHERE %2 AND %3 ORDER BY D.ACCOUNTID")
                                    .arg(kColumns, db.dialect().textEquals(QStringLiteral("D.ACCOUNTNO")), notSystem(db)),
                                {accountNo}));
}

QList<ManagedListRow> listBySurname(DbConnection& db, const QString& surnamePrefix)
{
    QList<ManagedListRow> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT D.ACCOUNTNO, D.SURNAME, D.FIRSTNAME, D.TITLE, D.STREET, D.AREA, D.CITY, D.TEL "
                                         "FROM DEBTORS D WHERE %1 AND %2 ORDER BY %3, D.ACCOUNTID")
                              .arg(managedSurnameStarts(db, surnamePrefix).sql, notSystem(db), db.dialect().folded(QStringLiteral("D.SURNAME"))),
                          managedSurnameStarts(db, surnamePrefix).binds);
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString()});
    return rows;
}

std::optional<ManagedAccount> firstBySurname(DbConnection& db, const QString& surnamePrefix)
{
    return firstAccount(db.exec(db.dialect().limit(QStringLiteral("SELECT %1 FROM DEBTORS D WHERE %2 AND %3 ORDER BY %4, D.ACCOUNTID")
                                                       .arg(kColumns, managedSurnameStarts(db, surnamePrefix).sql, notSystem(db),
                                                            db.dialect().folded(QStringLiteral("D.SURNAME"))),
                                                   1),
                                managedSurnameStarts(db, surnamePrefix).binds));
}

AccountStatement LoadAccountTransactions(DbConnection& db, int accountId)
{
    AccountStatement st;
    if (const auto bal = db.firstRow(QStringLiteral("SELECT OPENING_BALANCE, BASECURRENCYRATE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"),
                                     {accountId}))
        st.opening = Money::fromVariant(bal->value(0)).mul(Rate::fromVariant(bal->value(1))).rounded(2, Rounding::HalfAwayFromZero);
    const QDate ageingDay = lastAgeingDay(db);

    st.closing = st.opening;
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.TIMETRANS, TT.CATEGORYID, T.LINETOTAL, T.DISCOUNTAMOUNT, T.ACC_PAYMENT, "
                                         "T.BASECURRENCYRATE FROM TRANSACTIONS T INNER JOIN DEBTOR_BALS B ON T.ACCOUNTID = B.ACCOUNTID "
                                         "LEFT JOIN TRANTYPE TT ON TT.TRANTYPE = T.TRANTYPE WHERE T.TIMETRANS > ? AND T.ACCOUNTID = ?"),
                          {ageingDay, accountId});
    while (q.next()) {
        if (dayOf(q.value(0)) <= ageingDay || q.value(1).isNull()) continue;
        const DebtorRowKind kind = debtorRowKind(q.value(1).toInt());
        const Rate rate = Rate::fromVariant(q.value(5));
        if (kind == DebtorRowKind::Charge)
            st.closing += rounded2((Money::fromVariant(q.value(2)) - Money::fromVariant(q.value(4)) - Money::fromVariant(q.value(3))).mul(rate));
        else if (kind == DebtorRowKind::Return || kind == DebtorRowKind::Payment)
            st.closing -= rounded2(Money::fromVariant(q.value(4)).mul(rate));
    }

    QSqlQuery lines = db.exec(QStringLiteral("SELECT T.TIMETRANS, T.TRANSNO, T.DOCNO, P.PRODUCTNAME, T.PACKSIZE, T.LINETOTAL, "
                                             "T.ACC_PAYMENT + T.DISCOUNTAMOUNT, T.BASECURRENCYRATE, T.BRANCHNO FROM TRANSACTIONS T "
                                             "INNER JOIN DEBTOR_BALS B ON T.ACCOUNTID = B.ACCOUNTID "
                                             "INNER JOIN PRODUCTS P ON T.PRODUCTCODE = P.PRODUCTCODE "
                                             "WHERE T.TIMETRANS > ? AND T.ACCOUNTID = ? ORDER BY T.TIMETRANS, T.TRANSNO, COALESCE(T.BRANCHNO, ''), T.TRANSLINENO"),
                              {ageingDay, accountId});
    while (lines.next()) {
        StatementLine l;
        l.date = dayOf(lines.value(0));
        l.transNo = lines.value(1).toLongLong();
        if (!lines.value(8).isNull()) l.branchNo = lines.value(8).toString().trimmed();
        l.docNo = lines.value(2).toLongLong();
        l.description = lines.value(3).toString();
        if (!lines.value(4).isNull()) {
            l.packSize = fmt::plain(Quantity::fromVariant(lines.value(4)));
        }
        l.rate = Rate::fromVariant(lines.value(7));
        l.invoice = Money::fromVariant(lines.value(5)).mul(l.rate);
        l.receipt = Money::fromVariant(lines.value(6)).mul(l.rate);
        st.lines.append(l);
    }
    return st;
}

std::optional<AuthorisedMove> authoriseMove(DbConnection& db, qint64 transNo, int sourceId)
{
    const Dialect::Condition own = pos::ownDocument(transNo);
    const int rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE ") + own.sql + QStringLiteral(" AND ACCOUNTID = ?"),
                               own.binds + QVariantList{sourceId}).toInt();
    if (rows == 0) return std::nullopt;
    return AuthorisedMove{transNo, sourceId, rows};
}

std::optional<PostingRefusal> branchDocumentRefusal(const StatementLine& line)
{
    if (pos::isOwnBranchNo(line.branchNo)) return std::nullopt;
    return PostingRefusal{QStringLiteral("Transaction %1 is branch %2's, taken in from its file: it stays as branch %2 saved it. "
                                         "To correct the account here, use Debtor Journals")
                              .arg(QString::number(line.transNo), line.branchNo),
                          QStringLiteral("Debtor Management"), MsgIcon::Warning};
}

CorrectionResult moveTransaction(DbConnection& db, const AuthorisedMove& move, int targetId)
{
    if (move.targetId != 0 && move.targetId != targetId)
        throw AppError(AppError::InvalidArgument, QStringLiteral("The transaction has changed since it was authorised"));
    if (targetId == move.sourceId || targetId <= 0) throw AppError(AppError::InvalidArgument, kCannotMove);
    Transaction tx(db);
    const auto target = db.firstRow(QStringLiteral("SELECT ACCOUNTNO FROM DEBTORS WHERE ACCOUNTID = ?"), {targetId});
    if (!target || isSystemAccountNo(target->value(0).toString())) throw AppError(AppError::InvalidArgument, kCannotMove);
    const HeldRows rows = pos::lockDocumentRowsOnAccount(db, move.transNo, move.sourceId);
    if (rows.size() != move.rowCount)
        throw AppError(AppError::InvalidArgument, QStringLiteral("The transaction has changed since it was authorised"));
    const CorrectionResult r = correct(db, move.transNo, move.sourceId, targetId, rows);
    if (!r.refused) tx.commit();
    return r;
}

CorrectionResult deleteTransaction(DbConnection& db, qint64 transNo, int sourceId)
{
    if (sourceId == kSystemAccount) return {};
    Transaction tx(db);
    const HeldRows rows = pos::lockDocumentRowsOnAccount(db, transNo, sourceId);
    if (rows.isEmpty()) return {};
    const CorrectionResult r = correct(db, transNo, sourceId, kSystemAccount, rows);
    if (!r.refused) tx.commit();
    return r;
}

}  // namespace qm::debtors
