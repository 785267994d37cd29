/*
 * Turns what was typed for a journal line into checked, typed values and keeps the list of lines
 * in order. ResolveJournalAccount() fills the entry's account first; checkJournalLine() then
 * refuses the entry with a message or returns a JournalLine, which placeJournalLine() puts into
 * the list. journalLineEntry() goes the other way when a line is taken back. No state is held
 * here: the callers own the lines and the current account, and pass them in each time.
 */
#include "ledger/journalcapture.h"

#include "core/figures.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "ledger/accountnumbers.h"
#include "ledger/postingengine.h"

namespace qm::ledger {

namespace {

const QString& kCaptureTitle = kJournalCaptureTitle;

void warn(const QString& text, const QString& title = kCaptureTitle) { msgBox(text, title, MsgIcon::Warning); }

// The condition is joined into the SQL as it stands, so callers pass fixed text and put typed
// values in `binds`. The debtor and creditor ids of the result stay 0, which drops any link the
// line had before.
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

std::optional<EntryAccount> resolveLedgerAccount(DbConnection& db, const QString& typed, const EntryAccount& current,
                                                 const JournalPickers& pickers)
{
    QString mainNo, subNo, branchNo;
    SplitGLAccountNo(true, typed, mainNo, subNo, branchNo);
    std::optional<EntryAccount> found;
    // A sub-number of "000" reads as 0, so typing a main account such as 1200-000 opens the pick
    // list instead of selecting it.
    if (toInt32(mainNo) != 0 && toInt32(subNo) != 0) {
        // The numbers are compared as typed: 100-1 is not 100-001.
        found = ledgerAccountWhere(db, QStringLiteral("MAINACCOUNTNO = ? AND SUBACCOUNTNO = ?"), {mainNo, subNo});
    } else {
        // A picker that was not set counts as a list left without a choice.
        const std::optional<int> chosen = pickers.ledgerAccount ? pickers.ledgerAccount(typed) : std::nullopt;
        if (!chosen) {
            warn(QStringLiteral("Account number not found"));
            // Leaving the list keeps the account fields as they were, whereas an account that
            // cannot be found below clears them.
            return std::nullopt;
        }
        found = ledgerAccountWhere(db, QStringLiteral("ACCOUNTID = ?"), {*chosen});
    }
    if (!found) {
        warn(QStringLiteral("Account number not found"));
        return clearedAccount(current);
    }
    return found;
}

std::optional<EntryAccount> resolveSupplier(DbConnection& db, const QString& typed, const EntryAccount& current,
                                            const JournalPickers& pickers)
{
    const std::optional<int> chosen = pickJournalSupplier(withoutBranch(typed), pickers, kCaptureTitle);
    // Unlike the debtor path, leaving the list here resets the ids; only the name and the typed
    // number stay.
    if (!chosen) return clearedAccount(current, true);
    EntryAccount a = current;
    a.accountId = GetSupplierGLAccountID(db, *chosen);
    a.accountNo = GetGLAccountNo(db, a.accountId);
    // A line belongs to a supplier or a debtor, not both, so setting one id resets the other.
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
    // Two different ids come from one row: the ledger account goes into accountId, and the
    // debtor's own key into debtorAccountId below.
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
    // Debtor and supplier searches drop the branch prefix before the list opens; the ledger path
    // gets the whole text because it splits off the branch itself.
    if (type == QLatin1String("AR"))
        return pickJournalDebtor(db, withoutBranch(typed), current, pickers, QStringLiteral("debtor Account number not found"), kCaptureTitle);
    if (type == QLatin1String("AP")) return resolveSupplier(db, typed, current, pickers);
    warn(QStringLiteral("Account type not found"), QStringLiteral("Journal Error"));
    return std::nullopt;
}

CheckedLine checkJournalLine(DbConnection& db, const JournalLineEntry& entry)
{
    // The other rules keep their defaults: amounts are read late, debtor and supplier links are
    // not required, both ids are kept and there is no last limit.
    LineCheckRules rules;
    rules.title = kCaptureTitle;
    rules.typeTitle = QStringLiteral("Journal Error");
    return checkJournalLine(db, entry, rules);
}

// Runs the checks one after another and returns at the first refusal, with `line` still empty. A
// caller can therefore test `line` alone to know whether the entry passed.
CheckedLine checkJournalLine(DbConnection& db, const JournalLineEntry& entry, const LineCheckRules& rules)
{
    CheckedLine out;
    // A scan in an amount box is no amount: refused in its words before any
    // check reads it.
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Debit"), Figure::Amount, entry.debit),
                                              typedFigure(QStringLiteral("Credit"), Figure::Amount, entry.credit)})) {
        warn(*beyond, rules.title);
        return out;
    }
    std::optional<Money> debit, credit;
    // Reading an amount can throw, so when this runs decides which problem the user meets first:
    // before the date check with `amountsFirst`, otherwise only after the details have passed.
    const auto readAmounts = [&] {
        debit = typedJournalAmount(entry.debit);
        credit = typedJournalAmount(entry.credit);
    };
    if (rules.amountsFirst) readAmounts();
    // Text that cannot be read becomes a null date, which the validity test refuses like any other
    // bad date.
    const QDate date = fmt::readDate(entry.date).value_or(QDate());
    if (!date.isValid()) {
        warn(QStringLiteral("Invalid transaction date"), rules.title);
        return out;
    }
    // Set before the remaining checks so that a line refused later still hands its period back. A
    // period of 0 is judged only after the account and link checks, which keeps the order of the
    // messages.
    out.periodId = GetAccPeriodID(db, date);
    if (entry.account.accountId == 0) {
        warn(QStringLiteral("Select the account"));
        return out;
    }
    if (rules.ledgerLinks) {
        const QString kind = entry.typeText.toUpper();
        if (kind == QLatin1String("AR") && entry.account.debtorAccountId == 0) {
            warn(QStringLiteral("Debtor Account not linked to General Ledger"));
            return out;
        }
        if (kind == QLatin1String("AP") && entry.account.creditorId == 0) {
            warn(QStringLiteral("Creditor Account not linked to General Ledger"));
            return out;
        }
    }
    if (*out.periodId == 0) {
        warn(QStringLiteral("Invalid period"), rules.title);
        return out;
    }
    if (entry.details.trimmed().isEmpty()) {
        warn(QStringLiteral("Enter the details of the journal line"), rules.title);
        return out;
    }
    if (!rules.amountsFirst) readAmounts();
    // From here an empty side is 0, while `debit` and `credit` still tell whether something was
    // typed.
    const Money dr = debit.value_or(Money());
    const Money cr = credit.value_or(Money());
    // A typed 0 is enough to pass this rule; the NotBothZero rule below refuses it when the other
    // side is 0 or empty too.
    if (rules.amounts == LineCheckRules::Amounts::OneSideTyped && !debit && !credit) {
        warn(QStringLiteral("Enter the amount for the transaction"), rules.title);
        return out;
    }
    if (rules.amounts == LineCheckRules::Amounts::NotBothZero && dr.isZero() && cr.isZero()) {
        warn(QStringLiteral("Debtit and credit amounts cannot be both zero"), rules.title);
        return out;
    }
    // Tests for non-zero, not for positive, so 100 against -100 is refused too.
    if (!dr.isZero() && !cr.isZero()) {
        warn(QStringLiteral("You can not post both the debit and the credit side on one line"), rules.title);
        return out;
    }
    const std::optional<JournalLineType> type = journalLineTypeFromText(entry.typeText);
    if (!type) {
        warn(QStringLiteral("Account type not found"), rules.typeTitle);
        return out;
    }
    // Comes last so that its own message appears only for a line that is otherwise good.
    if (rules.limit && !rules.limit(dr, cr)) return out;
    JournalLine l;
    l.date = date;
    l.periodId = *out.periodId;
    l.type = *type;
    l.accountNo = entry.account.accountNo;
    l.accountId = entry.account.accountId;
    // With `idsByKind` a leftover id from an earlier choice is dropped: a "GL" line keeps neither,
    // an "AR" line only the debtor's. Without it both ids pass through as entered.
    l.debtorAccountId = !rules.idsByKind || *type == JournalLineType::AR ? entry.account.debtorAccountId : 0;
    l.creditorId = !rules.idsByKind || *type == JournalLineType::AP ? entry.account.creditorId : 0;
    l.details = entry.details;
    l.ref = entry.ref;
    l.debit = dr;
    l.credit = cr;
    out.line = l;
    return out;
}

std::optional<QString> journalLinesBeyondLimits(const QVector<JournalLine>& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const JournalLine& l = lines.at(i);
        // The amounts are already Money here, so each is handed over through a small function
        // instead of being read from text. The line is named by its place in the list, not by its
        // stored number.
        if (const auto beyond = firstBeyondLimit({{QStringLiteral("Debit"), Figure::Amount, [&l] { return l.debit; }},
                                                  {QStringLiteral("Credit"), Figure::Amount, [&l] { return l.credit; }}}))
            return QStringLiteral("Line %1: %2").arg(i + 1).arg(*beyond);
    }
    return std::nullopt;
}

std::optional<Money> typedJournalAmount(const QString& text)
{
    // The commas are removed only for the number test; parseMoney() still gets the text as typed.
    // "1,250.50" is tested as 1250.50, and empty or other non-numeric text gives nothing without
    // reaching the parser.
    return isNumeric(text.trimmed().remove(QLatin1Char(','))) ? fmt::parseMoney(text) : std::nullopt;
}

EntryAccount clearedAccount(const EntryAccount& current, bool keepName)
{
    EntryAccount a = current;
    a.accountId = 0;
    a.debtorAccountId = 0;
    a.creditorId = 0;
    if (!keepName) a.accountName.clear();
    return a;
}

QString withoutBranch(const QString& typed)
{
    QString accountNo, branch;
    SplitLedgerAccountNo(typed, accountNo, branch);
    return accountNo;
}

std::optional<EntryAccount> pickJournalDebtor(DbConnection& db, const QString& searchText, const EntryAccount& current,
                                              const JournalPickers& pickers, const QString& notFound, const QString& title)
{
    // There are three outcomes: no choice returns nothing and keeps the caller's fields, a debtor
    // missing from the table returns a cleared account, and otherwise the debtor's account comes
    // back.
    const std::optional<int> chosen = pickers.debtor ? pickers.debtor(searchText) : std::nullopt;
    if (!chosen) return std::nullopt;
    const std::optional<EntryAccount> a = debtorJournalAccount(db, *chosen, current);
    if (!a) {
        warn(notFound, title);
        return clearedAccount(current);
    }
    return a;
}

std::optional<int> pickJournalSupplier(const QString& searchText, const JournalPickers& pickers, const QString& title)
{
    const std::optional<int> chosen = pickers.supplier ? pickers.supplier(searchText) : std::nullopt;
    // The message is shown here, so callers need only handle the empty result.
    if (!chosen) warn(QStringLiteral("Creditor's Account not found"), title);
    return chosen;
}

std::optional<int> periodOfTypedDate(DbConnection& db, const QString& typed)
{
    const std::optional<QDate> d = fmt::readDate(typed);
    if (!d) return std::nullopt;
    return GetAccPeriodID(db, *d);
}

std::optional<qint64> typedJournalNumber(const QString& text)
{
    bool ok = false;
    // The whole text must be a number: " 12 " gives 12, "12a" gives nothing.
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Two digits is a minimum width, so row 0 shows "01" and row 99 shows "100".
QString journalLineNumberText(int row) { return QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0')); }

int placeJournalLine(QVector<JournalLine>& lines, std::optional<int> row, const JournalLine& line)
{
    // The size before appending is the index the new line will get; a missing or out-of-range row
    // falls through to that case.
    int at = int(lines.size());
    if (row && *row >= 0 && *row < lines.size()) {
        at = *row;
        lines[at] = line;
    } else {
        lines.append(line);
    }
    // Overwrites whatever number the line came with, so numbers stay equal to row + 1.
    lines[at].lineNo = at + 1;
    return at;
}

void renumberJournalLines(QVector<JournalLine>& lines)
{
    for (int i = 0; i < lines.size(); ++i) lines[i].lineNo = i + 1;
}

std::optional<int> deleteJournalLine(QVector<JournalLine>& lines, int row, bool firstTakesAll, std::optional<int> editing)
{
    if (row < 0 || row >= lines.size()) return editing;
    if (firstTakesAll && row == 0) {
        lines.clear();
        return std::nullopt;
    }
    lines.removeAt(row);
    renumberJournalLines(lines);
    // Keeps the edited line's index pointing at the same line: with row 3 in editing, deleting row
    // 1 gives 2, deleting row 5 leaves 3, and deleting row 3 itself gives nothing.
    if (!editing || *editing == row) return std::nullopt;
    return *editing > row ? *editing - 1 : *editing;
}

// Fills the account's ids and number but not its name, which stays empty in the entry.
JournalLineEntry journalLineEntry(const JournalLine& line)
{
    JournalLineEntry e;
    e.date = fmt::date(line.date);
    e.typeText = journalLineTypeText(line.type);
    e.account.accountId = line.accountId;
    e.account.debtorAccountId = line.debtorAccountId;
    e.account.creditorId = line.creditorId;
    e.account.accountNo = line.accountNo;
    e.details = line.details;
    e.ref = line.ref;
    e.debit = line.debit.toString(2);
    e.credit = line.credit.toString(2);
    return e;
}

qint64 journalLineLedgerId(const JournalLine& line)
{
    switch (line.type) {
    case JournalLineType::AR: return line.debtorAccountId;
    case JournalLineType::AP: return line.creditorId;
    case JournalLineType::GL: break;
    }
    return 0;
}

JournalTotals journalTotals(const QVector<JournalLine>& lines, std::optional<int> leaveOut)
{
    JournalTotals t;
    for (int i = 0; i < lines.size(); ++i) {
        // Skipping the line being edited keeps its old amounts from counting beside the new ones:
        // debits of 100 and 50 with row 1 left out give 100. An index outside the list leaves
        // nothing out.
        if (leaveOut && *leaveOut == i) continue;
        t.debit += lines.at(i).debit;
        t.credit += lines.at(i).credit;
    }
    return t;
}

}  // namespace qm::ledger
