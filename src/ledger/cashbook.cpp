/*
 * Takes a cash book from capture to posting: it lists the accounts, works out the balance, turns
 * typed numbers into accounts, checks lines, and saves, reloads and posts the journal. The balance
 * from header is what checkLine holds payments against, and save has to give a journal its number
 * before post accepts it. CashBook keeps no state of its own; journals pass through writeJournal,
 * readBookJournal and postJournal, and post supplies the callback that writes the ledger rows.
 */
#include "ledger/cashbook.h"

#include "core/figures.h"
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

const QString& kCashBookTitle = kCashBookErrorTitle;
const QString kCashCaptureTitle = QStringLiteral("Journal Creation Error");

void cashBookWarn(const QString& text, const QString& title = kCashBookTitle) { msgBox(text, title, MsgIcon::Warning); }

// Has three outcomes: nothing when the typed parts are not numbers, a cleared account after a
// refusal or a failed search, and otherwise a copy of the current fields with the found account
// filled in. Only the first leaves the line alone.
std::optional<EntryAccount> cashLedgerAccount(DbConnection& db, int cashAccountId, const QString& typed, const EntryAccount& current)
{
    QString mainNo, subNo, branchNo;
    SplitGLAccountNo(true, typed, mainNo, subNo, branchNo);
    // Parts that are not numbers leave the line's account as it was.
    if (!isNumeric(mainNo) || !isNumeric(subNo)) return std::nullopt;
    // A part whose value is zero marks a main account, so 100-000 is refused, and so is 000-100.
    if (mainNo.toDouble() == 0 || subNo.toDouble() == 0) {
        cashBookWarn(QStringLiteral("Invalid Account Number. Main Account can not be posted to."), kCashCaptureTitle);
        return clearedAccount(current);
    }
    // The numbers are compared as typed (1 does not find 001); the cash
    // book's own account is never a line's account.
    const auto row = db.firstRow(QStringLiteral("SELECT ACCOUNTID, ACCOUNTNAME FROM ACC_ACCOUNTNAMES WHERE MAINACCOUNTNO = ? AND "
                                                "SUBACCOUNTNO = ? AND ACCOUNTID <> ?"),
                                 {mainNo, subNo, cashAccountId});
    // The cash book's own number ends here too, because the query leaves that account out.
    if (!row) {
        cashBookWarn(QStringLiteral("Account number not found"));
        return clearedAccount(current);
    }
    // Both subledger ids are reset so that a line changed from a debtor or supplier to a ledger
    // account does not keep its old owner.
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
    const std::optional<EntryAccount> a = pickJournalDebtor(db, withoutBranch(typed.trimmed()), current, pickers,
                                                            QStringLiteral("Debtor Account number not found"), kCashBookTitle);
    if (a && a->accountId != 0 && a->debtorAccountId == 0) cashBookWarn(QStringLiteral("Debtor Account not linked to General Ledger"));
    return a;
}

std::optional<EntryAccount> cashSupplierAccount(DbConnection& db, const QString& typed, const EntryAccount& current,
                                                const JournalPickers& pickers)
{
    const std::optional<int> chosen = pickJournalSupplier(withoutBranch(typed.trimmed()), pickers, kCashBookTitle);
    // With no supplier chosen the account is cleared, whereas a ledger number that is not numeric
    // leaves the line as it was.
    if (!chosen) return clearedAccount(current, true);
    EntryAccount a = current;
    a.creditorId = *chosen;
    // An AP line needs both ids: post writes the creditor row under creditorId and the ledger row
    // under accountId.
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
    // The query is a reference this function does not own, so its result set is ended once the
    // rows are copied out.
    q.finish();
    return out;
}

// Sums debits less credits: debits of 500 and credits of 120 give 380, and a surplus of credits
// comes out negative.
Money CashBook::movementsSinceAgeing(DbConnection& db, int accountId)
{
    const QString column = QStringLiteral("LASTAGEINGDAY");
    const SettingsRow controls = SettingsRow::controls(db, {column});
    QDate cut;
    // A missing CONTROLS row is accepted and falls back to 1 January. A row without a valid day
    // returns zero after the message, so header then gives the opening balance alone.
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
    // SUM over no rows is NULL, which here means no movement. With an ageing day of 31 March the
    // sum starts at 1 April, so entries made during the 31st stay out.
    return sum.isNull() ? Money() : Money::fromVariant(sum);
}

CashBookHeader CashBook::header(DbConnection& db, int accountId)
{
    CashBookHeader h;
    const auto row = db.firstRow(QStringLiteral("SELECT N.MAINACCOUNTNO, N.SUBACCOUNTNO, N.ACCOUNTNAME, B.OPENINGBALANCE_DR, "
                                                "B.OPENINGBALANCE_CR FROM ACC_ACCOUNTNAMES N INNER JOIN ACC_ACCOUNTBALS B ON "
                                                "N.ACCOUNTID = B.ACCOUNTID WHERE N.ACCOUNTID = ?"),
                                 {accountId});
    // The inner join drops an account that has no balance row. Its balance then stays unset, which
    // is not the same as zero: checkLine's payment limit throws on it.
    if (!row) return h;
    h.accountNo = row->value(0).toString() + QLatin1Char('-') + row->value(1).toString();
    h.accountName = row->value(2).toString();
    // An opening debit of 1,000 and credit of 200 with movements of -50 give a balance of 750.
    const Money opening = Money::fromVariant(row->value(3)) - Money::fromVariant(row->value(4));
    h.balance = opening + movementsSinceAgeing(db, accountId);
    return h;
}

// The setting is text, so an empty, non-numeric or zero value counts as none. The account is
// looked up on each call, which lets post refuse before it writes anything if the account is no
// longer there.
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

// Returns the setting unchecked: an id that names no account is still shown here, although
// controlAccount, which post relies on, rejects it.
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
    // Blank input resets only the ledger account id; the number, name, debtor and supplier stay as
    // they were, and no lookup runs.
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
    LineCheckRules rules;
    rules.title = kCashBookTitle;
    rules.typeTitle = kCashBookTitle;
    rules.amountsFirst = true;
    rules.ledgerLinks = true;
    rules.amounts = LineCheckRules::Amounts::NotBothZero;
    rules.idsByKind = true;
    // The payments of the journal may not pass the cash book's balance.
    rules.limit = [&](const Money&, const Money& payment) {
        // Taking an unset balance for zero would refuse payments as too high, so the check throws
        // instead.
        if (!balance) throw AppError::invalidUseOfNull();
        // A payment may use up the balance exactly. With a balance of 1,000 and 700 already paid,
        // 300 passes, while 301 is refused with a stated maximum of 300. When nothing remains, the
        // message leaves the maximum out.
        if (paymentsTotal + payment <= *balance) return true;
        const Money remainder = *balance - paymentsTotal;
        QString text = QStringLiteral("The total payments are exceeding the cashbook balance");
        if (remainder > Money()) text += QStringLiteral("\r\nYou can pay a maximum of ") + fmt::money(remainder);
        msgBox(text, QStringLiteral("Application Error"), MsgIcon::Warning);
        return false;
    };
    // The limit holds paymentsTotal and balance by reference, so it may run only during this call
    // and must not be kept.
    return checkJournalLine(db, {entry.date, entry.typeText, entry.account, entry.details, entry.ref, entry.receipt, entry.payment}, rules);
}

CashBook::SaveOutcome CashBook::save(DbConnection& db, std::optional<qint64> journalId, int cashAccountId, const QVector<JournalLine>& lines,
                                     const JournalWriter& who)
{
    // An empty or over-limit journal is turned away before writeJournal, so rows stored earlier
    // stay untouched.
    if (lines.isEmpty()) {
        msgBox(QStringLiteral("Journal Lines not adequate for posting"), QStringLiteral("Journal Posting Error"), MsgIcon::Warning);
        return {SaveResult::NoLines, 0, 0};
    }
    if (const auto beyond = journalLinesBeyondLimits(lines)) {
        msgBox(*beyond, QStringLiteral("Journal Posting Error"), MsgIcon::Warning);
        return {SaveResult::BeyondLimit, 0, 0};
    }
    const WrittenJournal written = writeJournal(db, journalId, lines, who, JournalBook::cashBookOn(cashAccountId));
    if (written.refused) return {SaveResult::InvalidJournal, 0, 0};
    // An unchanged journal gives back its numbers as well, so the caller can go on to post it
    // either way.
    return {written.asStored ? SaveResult::AsStored : SaveResult::Saved, written.journalId, written.cashTransId};
}

std::optional<CashBook::Stored> CashBook::load(DbConnection& db, qint64 journalId)
{
    // A journal of any cash book reloads; a save writes it under the one open.
    const auto stored = readBookJournal(db, journalId, JournalBook::cashBookOn(0));
    if (!stored) return std::nullopt;
    Stored out;
    for (const StoredJournalRow& s : *stored) {
        JournalLine l = s.line;
        l.accountNo = reloadedAccountNo(db, s);
        out.lines.append(l);
        // Each stored row carries the journal's cash transaction and account, so the last row's
        // values are the ones returned. Without rows both stay 0.
        out.cashTransId = s.cashTransId;
        out.cashAccountId = int(s.cashAccountId);
    }
    return out;
}

void CashBook::openPreview(qint64 journalId) { JournalStore::openPreview(journalId); }

std::optional<QString> CashBook::rateRefusal(const QString& rateText, bool journalUnderWay)
{
    // The limit applies with or without a journal; text that is not a number is refused only while
    // one is under way.
    if (typedBeyondLimit(Figure::Rate, rateText)) return beyondLimitText(QStringLiteral("Exchange Rate"), Figure::Rate);
    if (journalUnderWay && !Rate::parse(rateText.trimmed())) return QStringLiteral("Exchange Rate must be numeric");
    return std::nullopt;
}

CashBook::PostResult CashBook::post(DbConnection& db, std::optional<qint64> journalId, int cashAccountId, Rate rate,
                                    const QVector<JournalLine>& shown, const JournalWriter& who)
{
    // Has to come first, because journalId is dereferenced below without another test.
    if (!postableJournal(journalId, who)) return PostResult::NotSaved;
    const std::optional<qint64> control = controlAccount(db);
    if (!control) {
        msgBox(QStringLiteral("Cashbook settings not set properly"), kCashBookTitle, MsgIcon::Stop);
        return PostResult::NoControlAccount;
    }
    if (rate.isZero()) throw AppError::divisionByZero();
    if (beyondLimit(Figure::Rate, rate)) {
        msgBox(beyondLimitText(QStringLiteral("Exchange Rate"), Figure::Rate), kCashBookTitle, MsgIcon::Warning);
        return PostResult::RateRefused;
    }
    const qint64 id = *journalId;
    // Per line its rows with consecutive line numbers (see the file comment).
    const auto writeRows = [&](const QVector<StoredJournalRow>& stored, qint64 transNo) {
        QVector<GLRow> glRows;
        // A line gives at most three general ledger rows. Debtor and creditor rows are written
        // directly in the loop and do not enter this list.
        glRows.reserve(stored.size() * 3);
        // Numbers run on across the whole journal. A GL line takes three and an AR or AP line
        // four, so a GL line followed by an AR line uses 1 to 3 and then 4 to 7, with the debtor
        // row on 5.
        int lineNo = 1;
        for (const StoredJournalRow& s : stored) {
            const JournalLine& l = s.line;
            const Money receiptBase = baseAtRate(l.debit, rate);
            const Money paymentBase = baseAtRate(l.credit, rate);
            // A ledger row that moves nothing is not written; its line number is used all the same.
            auto row = [&](qint64 account, Money debit, Money credit, Rate at) {
                const int n = lineNo++;
                if (!debit.isZero() || !credit.isZero()) glRows.append(storedLineGLRow(s, id, transNo, n, account, l.ref, debit, credit, at));
            };
            // A receipt credits the line's account and debits the control account by the same base
            // amount, and a payment does the reverse, so the two rows balance. The order of the
            // calls fixes the line numbers.
            if (l.type == JournalLineType::GL) {
                row(l.accountId, paymentBase, receiptBase, Rate(1));
                row(*control, receiptBase, paymentBase, Rate(1));
            } else {
                row(*control, receiptBase, paymentBase, Rate(1));
                // The number is taken before the zero test, as in row, so later rows are numbered
                // the same whether or not this one is written.
                const int n = lineNo++;
                const bool receivable = l.type == JournalLineType::AR;
                if (!receiptBase.isZero() || !paymentBase.isZero())
                    WriteLedgerJournalTransaction(db, journalLineTypeText(l.type), s.branchNo, id, n, transNo, l.date, l.periodId,
                                                  receivable ? l.debtorAccountId : l.creditorId, l.details, l.ref, receiptBase,
                                                  paymentBase);
                row(l.accountId, paymentBase, receiptBase, Rate(1));
            }
            // The cash book's row keeps the amounts as captured, with the rate beside them, while
            // the base rows carry rate 1. It falls on the same side as the control row: a receipt
            // debits both.
            row(cashAccountId, l.debit, l.credit, rate);
        }
        WriteGLTransactions(db, glRows);
    };
    switch (postJournal(db, id, shown, who, JournalBook::cashBookOn(cashAccountId), writeRows)) {
    case JournalStore::PostResult::Posted: return PostResult::Posted;
    case JournalStore::PostResult::NotSaved: return PostResult::NotSaved;
    case JournalStore::PostResult::InvalidJournal: return PostResult::InvalidJournal;
    case JournalStore::PostResult::DebtorGone: return PostResult::DebtorGone;
    case JournalStore::PostResult::DebtorPeriodClosed: return PostResult::DebtorPeriodClosed;
    case JournalStore::PostResult::CreditorPeriodClosed: return PostResult::CreditorPeriodClosed;
    }
    return PostResult::NotSaved;
}

}  // namespace qm::ledger
