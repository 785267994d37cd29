/*
 * Maintains the chart of accounts: it creates main and sub-accounts with their balance rows, finds
 * them by number, and saves the account form. SaveAccount checks the form first, then makes the
 * main account if needed, updates or inserts the account, and may write a cash book's opening
 * balance, all under one transaction. New accounts all go through insertAccount, which settles
 * clashes over ids. The creating functions open a Transaction of their own even when a caller
 * already has one open.
 */
#include "ledger/chartofaccounts.h"

#include "core/figures.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "core/textcheck.h"
#include "ledger/accountnumbers.h"
#include "ledger/postingengine.h"

#include <limits>

namespace qm::ledger {

namespace {

constexpr int kIdAttempts = 20;

void refuse(const QString& text, const QString& title = QStringLiteral("Account Creation Error"))
{
    msgBox(text, title, MsgIcon::Warning);
}

}  // namespace

// Gives the highest id plus one: 42 after 41, and 1 for an empty table. Nothing is reserved, so
// two callers can get the same id, and the insert has to cope with that. Past the 32-bit limit it
// throws instead of wrapping round.
int NewAccountID(DbConnection& db)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(ACCOUNTID) FROM ACC_ACCOUNTNAMES"));
    const qint64 next = v.isNull() ? 1 : v.toLongLong() + 1;
    if (next > std::numeric_limits<int32_t>::max()) throw AppError::overflow();
    return int(next);
}

// Without a value for cashBook the ISCASHACC column is left out of the insert and takes the
// database's default; CreateMainAccount uses it that way.
int insertAccount(DbConnection& db, const QString& mainNo, const QString& subNo, int typeId, const QString& name,
                  std::optional<bool> cashBook)
{
    Transaction tx(db);
    for (int attempt = 1;; ++attempt) {
        // Declared outside the try so that the handler can tell a failure before the id was read,
        // when it is still 0, from a failed insert.
        int id = 0;
        try {
            // Leaves scope before the handler runs, and the handler relies on this attempt's rows
            // being undone by then: a row of its own left behind would look like an id taken by
            // another till.
            Savepoint sp(db);
            id = NewAccountID(db);
            const QDateTime now = Clock::now();
            if (cashBook)
                db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, "
                                          "ACCOUNTNAME, ISCASHACC, USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           {id, mainNo, subNo, typeId, name, *cashBook ? 1 : 0, postingUserId(), now});
            else
                db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, "
                                          "ACCOUNTNAME, USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {id, mainNo, subNo, typeId, name, postingUserId(), now});
            // The zero balance row belongs to the same attempt as the account, since
            // CashBook::header finds no account without one.
            db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTBALS (ACCOUNTID, OPENINGBALANCE_DR, OPENINGBALANCE_CR, USERID, "
                                      "TIMETRANS) VALUES (?, 0, 0, ?, ?)"),
                       {id, postingUserId(), now.date()});
            sp.release();
            tx.commit();
            return id;
        } catch (const AppError&) {
            // Another till took the id between our read and our insert: read
            // the highest id again and retry. Any other failure goes up.
            const bool taken = id > 0 && (db.exists(QStringLiteral("SELECT 1 FROM ACC_ACCOUNTNAMES WHERE ACCOUNTID = ?"), {id}) ||
                                          db.exists(QStringLiteral("SELECT 1 FROM ACC_ACCOUNTBALS WHERE ACCOUNTID = ?"), {id}));
            // A clash on the 20th attempt is passed on as the original error, so the loop cannot
            // run for ever.
            if (!taken || attempt >= kIdAttempts) throw;
        }
    }
}

// Returns the new id, or 0 when the main account already exists, so 0 is not a failure.
int CreateMainAccount(DbConnection& db, const QString& mainNo, int typeId, const QString& name)
{
    Transaction tx(db);
    int id = 0;
    if (!findAccount(db, mainNo, QStringLiteral("000"))) id = insertAccount(db, mainNo, QStringLiteral("000"), typeId, name, std::nullopt);
    tx.commit();
    return id;
}

int ensurePostingAccount(DbConnection& db, const QString& mainNo, const QString& subNo, int typeId, const QString& name)
{
    if (subNo == QLatin1String("000")) throw AppError(AppError::InvalidArgument, QStringLiteral("A main account takes no postings"));
    // An existing account is returned as it stands; the type and name passed in are used only for
    // accounts created here, the main account included.
    if (const auto a = findAccount(db, mainNo, subNo)) return a->id;
    Transaction tx(db);
    CreateMainAccount(db, mainNo, typeId, name);
    const int id = insertAccount(db, mainNo, subNo, typeId, name, false);
    tx.commit();
    return id;
}

// Numbers are matched as text, so 1 does not find 001. If several accounts share a number, the
// lowest id wins.
std::optional<Account> findAccount(DbConnection& db, const QString& mainNo, const QString& subNo)
{
    const auto r = db.firstRow(QStringLiteral("SELECT ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC "
                                              "FROM ACC_ACCOUNTNAMES WHERE MAINACCOUNTNO = ? AND SUBACCOUNTNO = ? ORDER BY ACCOUNTID"),
                               {mainNo, subNo});
    if (!r) return std::nullopt;
    Account a;
    a.id = r->value(0).toInt();
    a.mainNo = r->value(1).toString();
    a.subNo = r->value(2).toString();
    a.typeId = r->value(3).toString();
    a.name = r->value(4).toString();
    a.cashBook = yesNo(r->value(5));
    return a;
}

// Returns true while the account has no opening-balance row, so true means that one may still be
// written. SaveAccount stores the text as "Opening Balance", so the once-only rule depends on
// textEquals ignoring case.
bool FindOpeningBalanceEntry(DbConnection& db, int accountId)
{
    return !db.exists(QStringLiteral("SELECT 1 FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ? AND ") +
                          db.dialect().textEquals(QStringLiteral("DETAILS")),
                      {accountId, QStringLiteral("OPENING BALANCE")});
}

Rate cashBookRate(DbConnection& db, int accountId)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT T.TENDEREXCHANGE FROM ACC_JOURNALSETUP_TENDERS J INNER JOIN TRANTYPE T ON "
                                                "J.TENDERTYPE = T.TRANTYPE WHERE J.ACCOUNTID = ? ORDER BY J.SETUPLINE"),
                                 {accountId});
    // An invalid value means that no tender is set up for the account, hence rate 1. With several
    // tenders the one with the lowest SETUPLINE counts.
    if (!v.isValid()) return Rate(1);
    return Rate::fromVariant(v);
}

// Hands back the setting's text without checking that the account exists, and shows no message.
std::optional<QString> cashControlAccount(DbConnection& db)
{
    const QString column = QStringLiteral("CASHCONTROLACCOUNT");
    const auto r = SettingsRow::setup(db, {column});
    if (!r.exists()) return std::nullopt;
    return r.text(column);
}

SaveOutcome SaveAccount(DbConnection& db, const AccountForm& f)
{
    SaveOutcome out;
    if (!isNumeric(f.typeId)) {
        refuse(QStringLiteral("Select Account type"));
        out.focus = SaveField::Type;
        return out;
    }
    if (f.number.trimmed().isEmpty()) {
        refuse(QStringLiteral("Enter account number"));
        out.focus = SaveField::Number;
        return out;
    }
    if (f.name.trimmed().isEmpty()) {
        refuse(QStringLiteral("Enter account name"));
        out.focus = SaveField::Name;
        return out;
    }
    if (isNumeric(f.name)) {
        refuse(QStringLiteral("Account name is not a numeric field"));
        out.focus = SaveField::Name;
        return out;
    }
    if (const QString problem =
            firstTextProblem(db, QStringLiteral("ACC_ACCOUNTNAMES"), {{QStringLiteral("ACCOUNTNAME"), QStringLiteral("Account name"), f.name}});
        !problem.isEmpty()) {
        refuse(problem);
        out.focus = SaveField::Name;
        return out;
    }
    // An id that is not a number becomes 0, which leads to a new account unless id 0 exists.
    const QString idText = isNumeric(f.accountId) ? f.accountId : QStringLiteral("0");
    QString mainNo, subNo, branch;
    SplitGLAccountNo(false, f.number, mainNo, subNo, branch);
    if (mainNo.isEmpty() || subNo.isEmpty()) {
        refuse(QStringLiteral("Invalid Account Number Format. Correct format is ###-###"));
        return out;
    }
    if (!isNumeric(mainNo) || !isNumeric(subNo)) {
        refuse(QStringLiteral("Invalid account number"), QStringLiteral("Application Error"));
        out.focus = SaveField::Number;
        return out;
    }
    const int typeId = toInt16(f.typeId);
    // Amounts are read before anything is written, so a bad one writes nothing.
    Money opening;
    if (typedBeyondLimit(Figure::Amount, f.openingBalance)) {
        refuse(beyondLimitText(QStringLiteral("Opening Bal"), Figure::Amount));
        return out;
    }
    if (!f.openingBalance.trimmed().isEmpty()) {
        const auto a = Money::parse(f.openingBalance);
        if (!a) throw AppError::typeMismatch();
        opening = *a;
    }
    Rate rate(1);
    // The rate is read only for a positive opening balance; otherwise it stays 1 and bad rate text
    // goes unnoticed.
    if (opening > Money() && !f.rate.trimmed().isEmpty()) {
        const auto r = Rate::parse(f.rate);
        if (!r) throw AppError::typeMismatch();
        if (r->isZero()) throw AppError::divisionByZero();
        rate = *r;
    }

    Transaction tx(db);
    // A sub-account number of 000 is the main account itself. For any other, a missing main
    // account is created first with this form's type and name.
    if (toInt32(subNo) != 0) CreateMainAccount(db, mainNo, typeId, f.name);
    int id = toInt16(idText);
    const QDateTime now = Clock::now();
    // The lookup decides between update and insert. An id that is not found is not reused:
    // insertAccount assigns a new one. An update leaves the balance row alone.
    if (db.exists(QStringLiteral("SELECT 1 FROM ACC_ACCOUNTNAMES WHERE ACCOUNTID = ?"), {id})) {
        db.execute(QStringLiteral("UPDATE ACC_ACCOUNTNAMES SET MAINACCOUNTNO = ?, SUBACCOUNTNO = ?, ACCOUNTYPEID = ?, ACCOUNTNAME = ?, "
                                  "ISCASHACC = ?, USERID = ?, TIMETRANS = ? WHERE ACCOUNTID = ?"),
                   {mainNo, subNo, typeId, f.name, f.cashBook ? 1 : 0, postingUserId(), now, id});
    } else {
        id = insertAccount(db, mainNo, subNo, typeId, f.name, f.cashBook);
    }
    out.accountId = id;

    // A cash book's opening balance goes to it once: an account that
    // already has its opening-balance row keeps it, however often it is
    // saved. The cash book keeps the row in its own currency at its rate (a
    // cash book's own rows stand beside the ledger's); the ledger's side of
    // it (the cash control account against where the money came from) is no
    // setup's to give, so the control account's row, which would stand
    // alone, is left out, and so is an opening balance of an account that
    // is no cash book.
    if (opening > Money() && f.cashBook && FindOpeningBalanceEntry(db, id)) {
        const qint64 journal = NextJournalID(db);
        const QDate today = Clock::today();
        GLRow own = ownAccountRow(localBranchNumber(), journal, id, 0, today, today.month(), QStringLiteral("Opening Balance"),
                                  QStringLiteral("New Acc"), opening, Money());
        own.lineNo = 2;  // the line the opening balance has always been written on
        own.exchangeRate = rate;
        WriteGLTransaction(db, own);
        out.journalId = journal;
    }
    tx.commit();
    // Set only after the commit, so a refused form goes back with a message shown and saved not
    // set here.
    out.saved = true;
    return out;
}

}  // namespace qm::ledger
