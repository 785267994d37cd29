#include "ledger/cashbook.h"

#include "core/apperror.h"
#include "core/counters.h"
#include "core/dataenvironment.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "ledger/accountnumbers.h"
#include "ledger/chartofaccounts.h"
#include "ledger/postingengine.h"

#include <QSqlQuery>

namespace qm::ledger {

namespace {

constexpr int kCashBookRowsPerInsert = 40;
const QString kCashBookTitle = QStringLiteral("Cashbook Error");
const QString kCashCaptureTitle = QStringLiteral("Journal Creation Error");

void cashBookWarn(const QString& text, const QString& title = kCashBookTitle) { msgBox(text, title, MsgIcon::Warning); }

using CashStoredLine = StoredJournalRow;

// A kind the code does not know posts as the debtor side.
QVector<CashStoredLine> cashStoredRows(DbConnection& db, qint64 journalId, bool lock)
{
    return readStoredJournal(db, journalId, lock, JournalLineType::AR);
}

// Posted journals and general journals are not the cash book's to reload,
// save or post.
bool notOpenCashJournal(const QVector<CashStoredLine>& rows)
{
    for (const CashStoredLine& s : rows)
        if (s.postedBy != 0 || s.cashAccountId == 0) return true;
    return false;
}

void refuseInvalidCashJournal()
{
    msgBox(QStringLiteral("Invalid journal selected"), QStringLiteral("Journal posting Error"), MsgIcon::Warning);
}

// The line as the window shows it agrees with the store in every stored column.
bool sameAsCashStored(const JournalLine& shown, int shownBranch, const CashStoredLine& s)
{
    const JournalLine& l = s.line;
    return shown.lineNo == l.lineNo && shown.date == l.date && shown.periodId == l.periodId && shown.type == l.type
           && shownBranch == s.branchNo && shown.accountId == l.accountId && shown.debtorAccountId == l.debtorAccountId
           && shown.creditorId == l.creditorId && shown.details == l.details && shown.ref == l.ref && shown.debit == l.debit
           && shown.credit == l.credit;
}

QString cashJournalInsertSql(int rows)
{
    QString sql = QStringLiteral(
        "INSERT INTO ACC_JOURNALS (JOURNALID, JOURNAL_LINENO, CASHACCOUNTID, TRANSDATE, ACCPERIODID, JNLACCTYPE, BRANCHNO, "
        "ACCOUNTID, DEBTORACCOUNTID, CREDITORID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, POSTEDBY, CASHJOURNALID, USERID, TIMETRANS) VALUES ");
    for (int i = 0; i < rows; ++i) {
        if (i) sql += QLatin1String(", ");
        sql += QLatin1String("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)");
    }
    return sql;
}

// An amount as typed; text that is not a number counts as 0.
Money typedCashAmount(const QString& text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    if (!isNumeric(plain)) return Money();
    return fmt::parseMoney(text.trimmed()).value_or(Money());
}

// Every id back to 0; what was typed stays.
EntryAccount cashAccountCleared(const EntryAccount& current)
{
    EntryAccount a = current;
    a.accountId = 0;
    a.debtorAccountId = 0;
    a.creditorId = 0;
    a.accountName.clear();
    return a;
}

QString cashSearchText(const QString& typed)
{
    QString accountNo, branch;
    SplitLedgerAccountNo(typed.trimmed(), accountNo, branch);
    return accountNo;
}

std::optional<EntryAccount> cashLedgerAccount(DbConnection& db, int cashAccountId, const QString& typed, const EntryAccount& current)
{
    QString mainNo, subNo, branchNo;
    SplitGLAccountNo(true, typed, mainNo, subNo, branchNo);
    // Parts that are not numbers leave the line's account as it was.
    if (!isNumeric(mainNo) || !isNumeric(subNo)) return std::nullopt;
    if (mainNo.toDouble() == 0 || subNo.toDouble() == 0) {
        cashBookWarn(QStringLiteral("Invalid Account Number. Main Account can not be posted to."), kCashCaptureTitle);
        return cashAccountCleared(current);
    }
    // The numbers are compared as typed (1 does not find 001); the cash
    // book's own account is never a line's account.
    const auto row = db.firstRow(QStringLiteral("SELECT ACCOUNTID, ACCOUNTNAME FROM ACC_ACCOUNTNAMES WHERE MAINACCOUNTNO = ? AND "
                                                "SUBACCOUNTNO = ? AND ACCOUNTID <> ?"),
                                 {mainNo, subNo, cashAccountId});
    if (!row) {
        cashBookWarn(QStringLiteral("Account number not found"));
        return cashAccountCleared(current);
    }
    EntryAccount a = current;
    a.accountId = row->value(0).toLongLong();
    a.debtorAccountId = 0;
    a.creditorId = 0;
    a.accountNo = typed;
    a.accountName = row->value(1).toString();
    return a;
}

std::optional<EntryAccount> cashDebtorAccount(DbConnection& db, const QString& typed, const EntryAccount& current,
                                              const JournalPickers& pickers)
{
    const std::optional<int> chosen = pickers.debtor ? pickers.debtor(cashSearchText(typed)) : std::nullopt;
    if (!chosen) return std::nullopt;
    const std::optional<EntryAccount> found = debtorJournalAccount(db, *chosen, current);
    if (!found) {
        cashBookWarn(QStringLiteral("Debtor Account number not found"));
        return cashAccountCleared(current);
    }
    const EntryAccount& a = *found;
    if (a.accountId != 0 && a.debtorAccountId == 0) cashBookWarn(QStringLiteral("Debtor Account not linked to General Ledger"));
    return a;
}

std::optional<EntryAccount> cashSupplierAccount(DbConnection& db, const QString& typed, const EntryAccount& current,
                                                const JournalPickers& pickers)
{
    const std::optional<int> chosen = pickers.supplier ? pickers.supplier(cashSearchText(typed)) : std::nullopt;
    if (!chosen) {
        cashBookWarn(QStringLiteral("Creditor's Account not found"));
        EntryAccount a = current;
        a.accountId = 0;
        a.debtorAccountId = 0;
        a.creditorId = 0;
        return a;
    }
    EntryAccount a = current;
    a.creditorId = *chosen;
    a.accountId = GetSupplierGLAccountID(db, *chosen);
    GetGLAccountNo(db, a.accountId);  // warns when the supplier has no ledger account
    a.debtorAccountId = 0;
    a.accountNo = db.scalar(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {*chosen}).toString();
    a.accountName = a.accountNo;
    if (a.accountId != 0 && a.creditorId == 0) cashBookWarn(QStringLiteral("Creditor Account not linked to General Ledger"));
    return a;
}

}  // namespace

QVector<CashBookAccount> CashBook::accounts(DbConnection& db)
{
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTNAME FROM ACC_ACCOUNTNAMES "
                                                  "WHERE ISCASHACC <> 0 AND SUBACCOUNTNO <> '000' ORDER BY MAINACCOUNTNO, SUBACCOUNTNO"));
    QVector<CashBookAccount> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString() + QLatin1Char('-') + q.value(2).toString(), q.value(3).toString()});
    q.finish();
    return out;
}

Money CashBook::movementsSinceAgeing(DbConnection& db, int accountId)
{
    const QString column = QStringLiteral("LASTAGEINGDAY");
    const SettingsRow controls = SettingsRow::controls(db, {column});
    QDate cut;
    if (!controls.exists()) {
        cut = QDate(Clock::today().year(), 1, 1);
    } else {
        cut = dayOf(controls.value(column));
        if (!cut.isValid()) {
            showStandardError(AppError::invalidUseOfNull());
            return Money();
        }
    }
    // Movements dated after the cut day: from the next day on, through the
    // index on (ACCOUNTID, TRANSDATE).
    const QVariant sum = db.scalar(QStringLiteral("SELECT SUM(DR_AMOUNT - CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ? "
                                                  "AND TRANSDATE >= ?"),
                                   {accountId, cut.addDays(1)});
    return sum.isNull() ? Money() : Money::fromVariant(sum);
}

CashBookHeader CashBook::header(DbConnection& db, int accountId)
{
    CashBookHeader h;
    const auto row = db.firstRow(QStringLiteral("SELECT N.MAINACCOUNTNO, N.SUBACCOUNTNO, N.ACCOUNTNAME, B.OPENINGBALANCE_DR, "
                                                "B.OPENINGBALANCE_CR FROM ACC_ACCOUNTNAMES N INNER JOIN ACC_ACCOUNTBALS B ON "
                                                "N.ACCOUNTID = B.ACCOUNTID WHERE N.ACCOUNTID = ?"),
                                 {accountId});
    if (!row) return h;
    h.accountNo = row->value(0).toString() + QLatin1Char('-') + row->value(1).toString();
    h.accountName = row->value(2).toString();
    const Money opening = Money::fromVariant(row->value(3)) - Money::fromVariant(row->value(4));
    h.balance = opening + movementsSinceAgeing(db, accountId);
    return h;
}

std::optional<qint64> CashBook::controlAccount(DbConnection& db)
{
    const QString column = QStringLiteral("CASHCONTROLACCOUNT");
    const SettingsRow setup = SettingsRow::setup(db, {column});
    if (!setup.exists()) return std::nullopt;
    const QString text = setup.text(column).trimmed();
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id == 0) return std::nullopt;
    if (!db.exists(QStringLiteral("SELECT 1 FROM ACC_ACCOUNTNAMES WHERE ACCOUNTID = ?"), {id})) return std::nullopt;
    return id;
}

QString CashBook::controlAccountText(DbConnection& db)
{
    const QString column = QStringLiteral("CASHCONTROLACCOUNT");
    const SettingsRow setup = SettingsRow::setup(db, {column});
    if (!setup.exists()) {
        msgBox(QStringLiteral("Cashbook settings not set properly"), kCashBookTitle, MsgIcon::Stop);
        return QStringLiteral("0");
    }
    return setup.text(column);
}

Rate CashBook::tenderRate(DbConnection& db, int accountId) { return cashBookRate(db, accountId); }

std::optional<EntryAccount> CashBook::resolveAccount(DbConnection& db, int cashAccountId, const QString& typeText, const QString& typed,
                                                     const EntryAccount& current, const JournalPickers& pickers)
{
    if (typed.trimmed().isEmpty()) {
        EntryAccount a = current;
        a.accountId = 0;
        return a;
    }
    if (typeText == QLatin1String("GL")) return cashLedgerAccount(db, cashAccountId, typed, current);
    const QString type = typeText.toUpper();
    if (type == QLatin1String("AR")) return cashDebtorAccount(db, typed, current, pickers);
    if (type == QLatin1String("AP")) return cashSupplierAccount(db, typed, current, pickers);
    cashBookWarn(QStringLiteral("Account type not found"));
    return std::nullopt;
}

CheckedCashBookLine CashBook::checkLine(DbConnection& db, const CashBookLineEntry& entry, Money paymentsTotal,
                                        const std::optional<Money>& balance)
{
    CheckedCashBookLine out;
    const Money receipt = typedCashAmount(entry.receipt);
    const Money payment = typedCashAmount(entry.payment);
    const QDate date = QDate::fromString(entry.date, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid()) {
        cashBookWarn(QStringLiteral("Invalid transaction date"));
        return out;
    }
    out.periodId = GetAccPeriodID(db, date);
    const QString type = entry.typeText.toUpper();
    if (entry.account.accountId == 0) {
        cashBookWarn(QStringLiteral("Select the account"), kCashCaptureTitle);
        return out;
    }
    if (type == QLatin1String("AR") && entry.account.debtorAccountId == 0) {
        cashBookWarn(QStringLiteral("Debtor Account not linked to General Ledger"), kCashCaptureTitle);
        return out;
    }
    if (type == QLatin1String("AP") && entry.account.creditorId == 0) {
        cashBookWarn(QStringLiteral("Creditor Account not linked to General Ledger"), kCashCaptureTitle);
        return out;
    }
    if (*out.periodId == 0) {
        cashBookWarn(QStringLiteral("Invalid period"));
        return out;
    }
    if (entry.details.trimmed().isEmpty()) {
        cashBookWarn(QStringLiteral("Enter the details of the journal line"));
        return out;
    }
    if (receipt.isZero() && payment.isZero()) {
        cashBookWarn(QStringLiteral("Debtit and credit amounts cannot be both zero"));
        return out;
    }
    if (!receipt.isZero() && !payment.isZero()) {
        cashBookWarn(QStringLiteral("You can not post both the debit and the credit side on one line"));
        return out;
    }
    const std::optional<JournalLineType> lineType = journalLineTypeFromText(entry.typeText);
    if (!lineType) {
        cashBookWarn(QStringLiteral("Account type not found"));
        return out;
    }
    if (!balance) throw AppError::invalidUseOfNull();
    if (paymentsTotal + payment > *balance) {
        const Money remainder = *balance - paymentsTotal;
        QString text = QStringLiteral("The total payments are exceeding the cashbook balance");
        if (remainder > Money()) text += QStringLiteral("\r\nYou can pay a maximum of ") + fmt::money(remainder);
        msgBox(text, QStringLiteral("Application Error"), MsgIcon::Warning);
        return out;
    }
    JournalLine l;
    l.date = date;
    l.periodId = *out.periodId;
    l.type = *lineType;
    l.accountNo = entry.account.accountNo;
    l.accountId = entry.account.accountId;
    l.debtorAccountId = *lineType == JournalLineType::AR ? entry.account.debtorAccountId : 0;
    l.creditorId = *lineType == JournalLineType::AP ? entry.account.creditorId : 0;
    l.details = entry.details;
    l.ref = entry.ref;
    l.debit = receipt;
    l.credit = payment;
    out.line = l;
    return out;
}

CashBook::SaveOutcome CashBook::save(DbConnection& db, std::optional<qint64> journalId, int cashAccountId, const QVector<JournalLine>& lines,
                                     const JournalWriter& who)
{
    if (lines.isEmpty()) {
        msgBox(QStringLiteral("Journal Lines not adequate for posting"), QStringLiteral("Journal Posting Error"), MsgIcon::Warning);
        return {SaveResult::NoLines, 0, 0};
    }
    const SaveOutcome out = writeDocument(db, [&]() -> SaveOutcome {
        Transaction tx(db);
        qint64 id = 0;
        qint64 cashTransId = 0;
        if (journalId && *journalId != 0) {
            // The journal's own rows first (they stay locked to the commit),
            // then, for a new journal, the counters.
            const QVector<CashStoredLine> stored = cashStoredRows(db, *journalId, true);
            if (notOpenCashJournal(stored)) return {SaveResult::InvalidJournal, 0, 0};
            if (!stored.isEmpty()) {
                // Every row of the journal goes, whatever its branch.
                db.execPrepared(QStringLiteral("DELETE FROM ACC_JOURNALS WHERE JOURNALID = ?"), {*journalId}).finish();
                id = *journalId;
                cashTransId = stored.first().cashTransId;
            }
        }
        if (id == 0) {
            id = NextJournalID(db);
            cashTransId = Counters::take(db, QStringLiteral("NEXTCASHTRANSID"));
        }
        const QDateTime now = Clock::now();
        for (int start = 0; start < lines.size(); start += kCashBookRowsPerInsert) {
            const int n = qMin(kCashBookRowsPerInsert, int(lines.size()) - start);
            QVariantList binds;
            binds.reserve(n * 17);
            for (int i = start; i < start + n; ++i) {
                const JournalLine& l = lines.at(i);
                binds << id << i + 1 << cashAccountId << l.date << l.periodId << journalLineTypeText(l.type)
                      << journalLineBranch(l, who.localBranch) << l.accountId
                      << (l.type == JournalLineType::AR ? l.debtorAccountId : 0)
                      << (l.type == JournalLineType::AP ? l.creditorId : 0) << l.details << l.ref << l.debit.toVariant()
                      << l.credit.toVariant() << cashTransId << who.userId << now;
            }
            db.execPrepared(cashJournalInsertSql(n), binds).finish();
        }
        tx.commit();
        return {SaveResult::Saved, id, cashTransId};
    });
    if (out.result == SaveResult::InvalidJournal) refuseInvalidCashJournal();
    return out;
}

std::optional<CashBook::Stored> CashBook::load(DbConnection& db, qint64 journalId)
{
    const QVector<CashStoredLine> stored = cashStoredRows(db, journalId, false);
    if (notOpenCashJournal(stored)) {
        refuseInvalidCashJournal();
        return std::nullopt;
    }
    Stored out;
    for (const CashStoredLine& s : stored) {
        JournalLine l = s.line;
        switch (l.type) {
        case JournalLineType::GL:
            l.accountNo = QString::number(s.branchNo) + QLatin1Char('-') + GetGLAccountNo(db, l.accountId);
            break;
        case JournalLineType::AR: l.accountNo = GetDebtorAccountNo(db, l.debtorAccountId); break;
        case JournalLineType::AP: l.accountNo = QString::number(GetSupplierGLAccountID(db, l.creditorId)); break;
        }
        out.lines.append(l);
        out.cashTransId = s.cashTransId;
        out.cashAccountId = int(s.cashAccountId);
    }
    return out;
}

void CashBook::openPreview(qint64 journalId) { JournalStore::openPreview(journalId); }

CashBook::PostResult CashBook::post(DbConnection& db, std::optional<qint64> journalId, int cashAccountId, Rate rate,
                                    const QVector<JournalLine>& shown, const JournalWriter& who)
{
    const auto refuseUnsaved = [] {
        msgBox(QStringLiteral("First save the journal before you post"), QStringLiteral("Journal Posting Error"), MsgIcon::Warning);
    };
    if (!journalId || *journalId == 0) {
        refuseUnsaved();
        return PostResult::NotSaved;
    }
    // POSTEDBY 0 means unposted: a posting needs the operator's id.
    if (who.userId == 0) throw AppError(AppError::InvalidArgument, QStringLiteral("No operator to post the journal"));
    const std::optional<qint64> control = controlAccount(db);
    if (!control) {
        msgBox(QStringLiteral("Cashbook settings not set properly"), kCashBookTitle, MsgIcon::Stop);
        return PostResult::NoControlAccount;
    }
    if (rate.isZero()) throw AppError::divisionByZero();
    const qint64 id = *journalId;
    const PostResult result = writeDocument(db, [&]() -> PostResult {
        Transaction tx(db);
        // The journal's rows first (two posters of one journal queue here),
        // the counter last.
        const QVector<CashStoredLine> stored = cashStoredRows(db, id, true);
        if (stored.isEmpty()) return PostResult::NotSaved;
        for (const CashStoredLine& s : stored)
            if (s.postedBy != 0) return PostResult::InvalidJournal;
        if (stored.size() != shown.size()) return PostResult::NotSaved;
        for (int i = 0; i < stored.size(); ++i) {
            if (stored.at(i).cashAccountId != cashAccountId) return PostResult::NotSaved;
            if (!sameAsCashStored(shown.at(i), journalLineBranch(shown.at(i), who.localBranch), stored.at(i))) return PostResult::NotSaved;
        }

        const qint64 transNo = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"));
        QVector<GLRow> glRows;
        glRows.reserve(stored.size() * 3);
        int lineNo = 1;
        for (const CashStoredLine& s : stored) {
            const JournalLine& l = s.line;
            const Money receiptBase = baseAtRate(l.debit, rate);
            const Money paymentBase = baseAtRate(l.credit, rate);
            // A ledger row that moves nothing is not written; its line number is used all the same.
            auto row = [&](qint64 account, Money debit, Money credit, Rate at) {
                const int n = lineNo++;
                if (debit.isZero() && credit.isZero()) return;
                GLRow r;
                r.branchNo = s.branchNo;
                r.journalId = id;
                r.lineNo = n;
                r.transNo = transNo;
                r.transDate = l.date;
                r.periodId = l.periodId;
                r.accountId = account;
                r.details = l.details;
                r.ref = l.ref;
                r.debit = debit;
                r.credit = credit;
                r.exchangeRate = at;
                glRows.append(r);
            };
            if (l.type == JournalLineType::GL) {
                row(l.accountId, paymentBase, receiptBase, Rate(1));
                row(*control, receiptBase, paymentBase, Rate(1));
            } else {
                row(*control, receiptBase, paymentBase, Rate(1));
                const int n = lineNo++;
                const bool receivable = l.type == JournalLineType::AR;
                if (!receiptBase.isZero() || !paymentBase.isZero())
                    WriteLedgerJournalTransaction(db, journalLineTypeText(l.type), s.branchNo, id, n, transNo, l.date, l.periodId,
                                                  receivable ? l.debtorAccountId : l.creditorId, l.details, l.ref, receiptBase,
                                                  paymentBase);
                row(l.accountId, paymentBase, receiptBase, Rate(1));
            }
            row(cashAccountId, l.debit, l.credit, rate);
        }
        WriteGLTransactions(db, glRows);

        // A journal posts once: the stamp must find every row still unposted.
        const int stamped = db.execute(QStringLiteral("UPDATE ACC_JOURNALS SET POSTEDBY = ?, POSTEDON = ? WHERE JOURNALID = ? AND POSTEDBY = 0"),
                                       {who.userId, Clock::today(), id});
        if (stamped != stored.size())
            throw AppError(AppError::InvalidArgument, QStringLiteral("Journal %1 was posted meanwhile").arg(id));
        tx.commit();
        return PostResult::Posted;
    });
    if (result == PostResult::NotSaved) refuseUnsaved();
    if (result == PostResult::InvalidJournal) refuseInvalidCashJournal();
    return result;
}

}  // namespace qm::ledger
