#include "creditors/creditorledger.h"

#include "core/counters.h"
#include "core/dataenvironment.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/workstation.h"
#include "ledger/postingengine.h"
#include "reference/closedperiod.h"
#include "transactions/documentrows.h"
#include "suppliers/creditorbalances.h"
#include "suppliers/supplierledger.h"

#include <QSqlQueryModel>

namespace qm::creditors {

namespace {

const QString kManagementTitle = QStringLiteral("Creditor Management");

// The rows of the supplier after the cut-off whose type a listing shows.
const QString kSupplierRowsAfter = QStringLiteral(
    "FROM TRANSACTIONS T INNER JOIN TRANTYPE TT ON TT.TRANTYPE = T.TRANTYPE "
    "WHERE T.SUPPLIERCODE = ? AND T.TIMETRANS > ? AND TT.CATEGORYID IN (3, 4, 5, 7)");

Money moneyOf(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

// Asked holding the document's rows and the balance rows (the accounting
// periods shared before them): the rows keep their day, so one a year-end
// has closed, before or meanwhile, would change what its opening balances
// carried forward without any listing seeing it. A row without a date lies
// in no open period.
void checkRowsOpen(DbConnection& db, const QList<pos::SupplierRow>& rows)
{
    if (rows.isEmpty()) return;
    QList<QDate> days;
    for (const pos::SupplierRow& r : rows) days << r.day;
    if (reference::rowsInClosedPeriod(db, days)) throw Refused{closedPeriodRefusal()};
}

}  // namespace

QDate CreditorLedger::cutOff(DbConnection& db, const QDate& today)
{
    const auto row = db.firstRow(QStringLiteral("SELECT LASTAGEINGDAY FROM CONTROLS"));
    if (row && !row->value(0).isNull()) {
        const QDate d = row->value(0).toDate();
        if (d.isValid()) return d;
    }
    return QDate(today.year() - 1, 12, 31);
}

CreditorListing CreditorLedger::totals(DbConnection& db, int supplierCode, const QDate& today)
{
    CreditorListing l;
    l.cutOff = cutOff(db, today);
    const auto bal = db.firstRow(QStringLiteral("SELECT OPENING_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {supplierCode});
    if (!bal) return l;
    l.hasBalanceRow = true;
    l.opening = moneyOf(bal->value(0));
    l.owing = l.opening;
    const QVariantList binds{supplierCode, l.cutOff};
    if (db.dialect().groupsBeforeReading()) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT TT.CATEGORYID, SUM(T.LINETOTAL), SUM(T.ACC_PAYMENT) ") + kSupplierRowsAfter
                                  + QStringLiteral(" GROUP BY TT.CATEGORYID"),
                              binds);
        while (q.next()) l.owing += catalogue::owedChange(q.value(0).toInt(), moneyOf(q.value(1)), moneyOf(q.value(2)));
    } else {
        QSqlQuery q = db.exec(QStringLiteral("SELECT TT.CATEGORYID, T.LINETOTAL, T.ACC_PAYMENT ") + kSupplierRowsAfter, binds);
        while (q.next()) l.owing += catalogue::owedChange(q.value(0).toInt(), moneyOf(q.value(1)), moneyOf(q.value(2)));
    }
    return l;
}

void CreditorLedger::openListing(int supplierCode, const QDate& cutOff)
{
    // Only a supplier with a balance row lists its documents. The type's
    // category comes last, for the total (the grid does not show it).
    DataEnvironment::instance().open(
        QString::fromLatin1(kCreditorBalanceCommand),
        QStringLiteral("SELECT T.TIMETRANS AS DATI, T.TRANSNO AS TRANSNO, T.DOCNO AS DOCNO, TT.DESCRIPTION AS TTYPEDESC, "
                       "T.LINETOTAL AS TOTAL, T.ACC_PAYMENT AS PAYMENT, TT.CATEGORYID AS CATEGORYID, T.BRANCHNO AS BRANCHNO ")
            + kSupplierRowsAfter
            + QStringLiteral(" AND EXISTS (SELECT 1 FROM CREDITOR_BALS B WHERE B.SUPPLIERCODE = T.SUPPLIERCODE) "
                             "ORDER BY T.TRANSNO, COALESCE(T.BRANCHNO, ''), T.TRANSLINENO"),
        {supplierCode, cutOff});
}

CreditorListing CreditorLedger::LoadCreditorTransactions(DbConnection& db, int supplierCode, const QDate& today)
{
    // The supplier's rows are read once, into the grid's record set, and the
    // total owing is summed from what it holds.
    CreditorListing l;
    l.cutOff = cutOff(db, today);
    const auto bal = db.firstRow(QStringLiteral("SELECT OPENING_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {supplierCode});
    if (bal) {
        l.hasBalanceRow = true;
        l.opening = moneyOf(bal->value(0));
        l.owing = l.opening;
    }
    openListing(supplierCode, l.cutOff);
    if (!bal) return l;
    const QSqlQueryModel* rs = DataEnvironment::instance().recordset(QString::fromLatin1(kCreditorBalanceCommand));
    for (int r = 0, rows = rs->rowCount(); r < rows; ++r)
        l.owing += catalogue::owedChange(rs->data(rs->index(r, kListingCategoryColumn)).toInt(), moneyOf(rs->data(rs->index(r, 4))),
                               moneyOf(rs->data(rs->index(r, 5))));
    return l;
}

std::optional<Refusal> CreditorLedger::branchDocumentRefusal(qint64 transNo, const QVariant& branchNo)
{
    if (pos::isOwnBranchNo(branchNo)) return std::nullopt;
    const QString branch = branchNo.toString().trimmed();
    return Refusal{QStringLiteral("Transaction %1 is branch %2's, taken in from its file: it stays as branch %2 saved it. "
                                  "To correct the supplier's account here, use Creditor Journals")
                       .arg(QString::number(transNo), branch),
                   kManagementTitle, MsgIcon::Warning, FormField::None};
}

std::variant<LedgerCorrection, Refusal> CreditorLedger::transferDocument(DbConnection& db, qint64 transNo, int fromSupplier, int toSupplier)
{
    if (fromSupplier == toSupplier) return LedgerCorrection{};
    const Refusal notFound{QStringLiteral("Supplier not found"), kManagementTitle, MsgIcon::Information, FormField::Supplier};
    try {
        return writeDocument(db, [&] {
            Transaction tx(db);
            // Lock order: the document's rows; the suppliers' own ledger
            // accounts (opened now for one without), in code order; the
            // target's record shared; the accounting periods shared, then
            // the two balances in code order; the journal's number last.
            const QList<pos::SupplierRow> moved = pos::moveDocumentToSupplier(db, transNo, fromSupplier, toSupplier);
            LedgerCorrection c{int(moved.size()), Money()};
            if (moved.isEmpty()) {
                tx.commit();
                return std::variant<LedgerCorrection, Refusal>(c);
            }
            // What the document's rows add to what a supplier is owed, as
            // every listing counts them, goes with them: off the source's
            // balance and its own ledger account, onto the target's.
            Money owed;
            for (const pos::SupplierRow& r : moved) owed += catalogue::owedChange(r.category, r.lineTotal, r.accPayment);
            c.amount = Money() - owed;
            const bool fromFirst = fromSupplier < toSupplier;
            const int first = fromFirst ? fromSupplier : toSupplier;
            const int second = fromFirst ? toSupplier : fromSupplier;
            qint64 fromLedger = 0, toLedger = 0;
            if (!owed.isZero()) {
                for (const int code : {first, second}) {
                    const qint64 ledger = catalogue::supplierLedgerAccount(db, code);
                    if (ledger == 0) throw Refused{notFound};
                    (code == fromSupplier ? fromLedger : toLedger) = ledger;
                }
            }
            // The target's record held shared, as a supplier's Delete takes
            // it before its balance row: a Delete under way is waited for,
            // and a supplier it removed takes nothing.
            if (!db.firstRow(db.dialect().selectForShare(QStringLiteral("SUPPLIERCODE"), QStringLiteral("SUPPLIERS"),
                                                         QStringLiteral("SUPPLIERCODE = ?")),
                             {toSupplier}))
                throw Refused{notFound};
            reference::shareAccountingPeriods(db);
            if (!owed.isZero()) {
                const Money firstChange = fromFirst ? c.amount : owed;
                if (!catalogue::changeCreditorBalance(db, first, firstChange) || !catalogue::changeCreditorBalance(db, second, Money() - firstChange))
                    throw Refused{notFound};
            }
            checkRowsOpen(db, moved);
            // A supplier's own account is credited with what it is owed:
            // the source's debited, the target's credited, on the day of the move.
            ledger::postPartyTransfer(db, fromLedger, toLedger, owed, Clock::today(),
                                      {QStringLiteral("Creditor Transfer-"), transNo, QStringLiteral("Creditor Transfer")});
            tx.commit();
            return std::variant<LedgerCorrection, Refusal>(c);
        });
    } catch (const Refused& r) {
        return r.refusal;
    }
}

std::variant<LedgerCorrection, Refusal> CreditorLedger::deletePayment(DbConnection& db, qint64 transNo, int supplierCode, const QDate& today)
{
    const Refusal notPayment{QStringLiteral("You cannot delete purchases and supplier returns"), kManagementTitle, MsgIcon::Warning, FormField::None};
    try {
        return writeDocument(db, [&] {
            Transaction tx(db);
            if (pos::documentHasOtherType(db, transNo, kCreditorPaymentType)) throw Refused{notPayment};
            // Lock order: the document's rows, the balance, then the journal number.
            const QList<pos::SupplierRow> deleted = pos::deleteSupplierDocumentRows(db, transNo, supplierCode, kCreditorPaymentType);
            LedgerCorrection c{int(deleted.size()), Money()};
            for (const pos::SupplierRow& r : deleted) c.amount += r.accPayment;
            if (c.rows > 0) {
                reference::shareAccountingPeriods(db);
                if (!c.amount.isZero()) catalogue::changeCreditorBalance(db, supplierCode, c.amount);
                checkRowsOpen(db, deleted);
                // The payment's ledger rows taken back: each side swapped, under
                // a journal number of its own, in today's period.
                const QString ref = QStringLiteral("Creditor Payment -") + QString::number(transNo);
                QSqlQuery q = db.exec(QStringLiteral("SELECT BRANCHNO, JOURNAL_LINENO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT, EXCHANGERATE, DETAILS "
                                                     "FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND REF = ? ORDER BY JOURNALID, JOURNAL_LINENO"),
                                      {transNo, ref});
                QVector<ledger::GLRow> rows;
                while (q.next()) {
                    ledger::GLRow r;
                    r.branchNo = q.value(0).toInt();
                    r.lineNo = q.value(1).toInt();
                    r.transNo = transNo;
                    r.transDate = today;
                    r.accountId = q.value(2).toLongLong();
                    r.debit = moneyOf(q.value(4));
                    r.credit = moneyOf(q.value(3));
                    r.exchangeRate = q.value(5).isNull() ? Rate(1) : Rate::fromVariant(q.value(5));
                    r.details = QStringLiteral("Creditor Payment Deleted");
                    r.ref = ref;
                    rows << r;
                }
                q.finish();
                if (!rows.isEmpty()) {
                    const qint64 journalId = ledger::NextJournalID(db);
                    const int period = ledger::GetAccPeriodID(db, today);
                    for (ledger::GLRow& r : rows) {
                        r.journalId = journalId;
                        r.periodId = period;
                    }
                    ledger::WriteGLTransactions(db, rows);
                }
            }
            tx.commit();
            return std::variant<LedgerCorrection, Refusal>(c);
        });
    } catch (const Refused& r) {
        return r.refusal;
    }
}

}  // namespace qm::creditors
