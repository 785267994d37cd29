#include "ledger/journalcapture.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "ledger/accountnumbers.h"
#include "ledger/postingengine.h"

namespace qm::ledger {

namespace {

const QString kCaptureTitle = QStringLiteral("Journal Creation Error");

void warn(const QString& text, const QString& title = kCaptureTitle) { msgBox(text, title, MsgIcon::Warning); }

std::optional<EntryAccount> ledgerAccountWhere(DbConnection& db, const QString& where, const QVariantList& binds)
{
    const auto row = db.firstRow(
        QStringLiteral("SELECT ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTNAME FROM ACC_ACCOUNTNAMES WHERE ") + where, binds);
    if (!row) return std::nullopt;
    EntryAccount a;
    a.accountId = row->value(0).toLongLong();
    a.accountNo = row->value(1).toString() + QLatin1Char('-') + row->value(2).toString();
    a.accountName = row->value(3).toString();
    return a;
}

// Every id back to 0 and the name emptied; what was typed stays.
EntryAccount notFound(const EntryAccount& current)
{
    EntryAccount a = current;
    a.accountId = 0;
    a.debtorAccountId = 0;
    a.creditorId = 0;
    a.accountName.clear();
    return a;
}

// The text after a branch prefix ("3-SMITH" gives "SMITH").
QString withoutBranch(const QString& typed)
{
    QString accountNo, branch;
    SplitLedgerAccountNo(typed, accountNo, branch);
    return accountNo;
}

std::optional<EntryAccount> resolveLedgerAccount(DbConnection& db, const QString& typed, const EntryAccount& current,
                                                 const JournalPickers& pickers)
{
    QString mainNo, subNo, branchNo;
    SplitGLAccountNo(true, typed, mainNo, subNo, branchNo);
    std::optional<EntryAccount> found;
    if (toInt32(mainNo) != 0 && toInt32(subNo) != 0) {
        // The numbers are compared as typed: 100-1 is not 100-001.
        found = ledgerAccountWhere(db, QStringLiteral("MAINACCOUNTNO = ? AND SUBACCOUNTNO = ?"), {mainNo, subNo});
    } else {
        const std::optional<int> chosen = pickers.ledgerAccount ? pickers.ledgerAccount(typed) : std::nullopt;
        if (!chosen) {
            warn(QStringLiteral("Account number not found"));
            return std::nullopt;
        }
        found = ledgerAccountWhere(db, QStringLiteral("ACCOUNTID = ?"), {*chosen});
    }
    if (!found) {
        warn(QStringLiteral("Account number not found"));
        return notFound(current);
    }
    return found;
}

std::optional<EntryAccount> resolveDebtor(DbConnection& db, const QString& typed, const EntryAccount& current,
                                          const JournalPickers& pickers)
{
    const std::optional<int> chosen = pickers.debtor ? pickers.debtor(withoutBranch(typed)) : std::nullopt;
    if (!chosen) return std::nullopt;
    const std::optional<EntryAccount> a = debtorJournalAccount(db, *chosen, current);
    if (!a) {
        warn(QStringLiteral("debtor Account number not found"));
        return notFound(current);
    }
    return a;
}

std::optional<EntryAccount> resolveSupplier(DbConnection& db, const QString& typed, const EntryAccount& current,
                                            const JournalPickers& pickers)
{
    const std::optional<int> chosen = pickers.supplier ? pickers.supplier(withoutBranch(typed)) : std::nullopt;
    if (!chosen) {
        warn(QStringLiteral("Creditor's Account not found"));
        EntryAccount a = current;
        a.accountId = 0;
        a.debtorAccountId = 0;
        a.creditorId = 0;
        return a;
    }
    EntryAccount a = current;
    a.accountId = GetSupplierGLAccountID(db, *chosen);
    a.accountNo = GetGLAccountNo(db, a.accountId);
    a.creditorId = *chosen;
    a.debtorAccountId = 0;
    return a;
}

}  // namespace

std::optional<EntryAccount> debtorJournalAccount(DbConnection& db, qint64 debtorId, const EntryAccount& current)
{
    const auto row = db.firstRow(QStringLiteral("SELECT ACCOUNTID, GLACCOUNTID, FIRSTNAME, SURNAME FROM DEBTORS WHERE ACCOUNTID = ?"),
                                 {debtorId});
    if (!row) return std::nullopt;
    EntryAccount a = current;
    a.accountId = row->value(1).toLongLong();
    a.accountNo = GetGLAccountNo(db, a.accountId);
    a.creditorId = 0;
    a.debtorAccountId = row->value(0).toLongLong();
    a.accountName = row->value(2).toString() + QLatin1Char(' ') + row->value(3).toString();
    return a;
}

std::optional<EntryAccount> ResolveJournalAccount(DbConnection& db, const QString& typeText, const QString& typed,
                                                  const EntryAccount& current, const JournalPickers& pickers)
{
    if (typed.isEmpty()) return std::nullopt;
    if (typeText == QLatin1String("GL")) return resolveLedgerAccount(db, typed, current, pickers);
    const QString type = typeText.toUpper();
    if (type == QLatin1String("AR")) return resolveDebtor(db, typed, current, pickers);
    if (type == QLatin1String("AP")) return resolveSupplier(db, typed, current, pickers);
    warn(QStringLiteral("Account type not found"), QStringLiteral("Journal Error"));
    return std::nullopt;
}

CheckedLine checkJournalLine(DbConnection& db, const JournalLineEntry& entry)
{
    CheckedLine out;
    const QDate date = QDate::fromString(entry.date, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid()) {
        warn(QStringLiteral("Invalid transaction date"));
        return out;
    }
    out.periodId = GetAccPeriodID(db, date);
    if (entry.account.accountId == 0) {
        warn(QStringLiteral("Select the account"));
        return out;
    }
    if (*out.periodId == 0) {
        warn(QStringLiteral("Invalid period"));
        return out;
    }
    if (entry.details.trimmed().isEmpty()) {
        warn(QStringLiteral("Enter the details of the journal line"));
        return out;
    }
    const std::optional<Money> debit = isNumeric(entry.debit.trimmed().remove(QLatin1Char(','))) ? fmt::parseMoney(entry.debit) : std::nullopt;
    const std::optional<Money> credit = isNumeric(entry.credit.trimmed().remove(QLatin1Char(','))) ? fmt::parseMoney(entry.credit) : std::nullopt;
    if (!debit && !credit) {
        warn(QStringLiteral("Enter the amount for the transaction"));
        return out;
    }
    const Money dr = debit.value_or(Money());
    const Money cr = credit.value_or(Money());
    if (!dr.isZero() && !cr.isZero()) {
        warn(QStringLiteral("You can not post both the debit and the credit side on one line"));
        return out;
    }
    const std::optional<JournalLineType> type = journalLineTypeFromText(entry.typeText);
    if (!type) {
        warn(QStringLiteral("Account type not found"), QStringLiteral("Journal Error"));
        return out;
    }
    JournalLine l;
    l.date = date;
    l.periodId = *out.periodId;
    l.type = *type;
    l.accountNo = entry.account.accountNo;
    l.accountId = entry.account.accountId;
    l.debtorAccountId = entry.account.debtorAccountId;
    l.creditorId = entry.account.creditorId;
    l.details = entry.details;
    l.ref = entry.ref;
    l.debit = dr;
    l.credit = cr;
    out.line = l;
    return out;
}

}  // namespace qm::ledger
