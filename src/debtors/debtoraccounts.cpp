/*
 * Looks up, validates, saves and deletes debtor accounts, and gives them ledger sub-accounts.
 * Saving and deleting both find their account through findDebtorByNumber, so system accounts stay
 * out of reach of either. A save updates the account found or inserts a new one with its
 * sub-account and balance row in one transaction. A delete first runs a chain of checks (balance,
 * scripts, journals) while holding the account's rows, and reports the first obstacle in a
 * DebtorDeletion, which deletionRefusal turns into text for the window. Ids are worked out from
 * the highest in use, not reserved, so the insert has to cope with another workstation taking the
 * same one.
 */
#include "debtors/debtoraccounts.h"

#include "core/figures.h"
#include "core/apperror.h"
#include "core/changestamp.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/textcheck.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "debtors/balances.h"
#include "debtors/balancewalk.h"
#include "debtors/ledgerlink.h"
#include "ledger/journalstore.h"
#include "pharmacy/scriptdue.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace qm::debtors {

namespace {

// The SQL counterpart of isSystemAccountNo; the two must change together.
const QString kNotSystem = QStringLiteral("UPPER(ACCOUNTNO) NOT LIKE 'SYS%'");

// A null column gives an empty string, and so does a column name the record does not have, so a
// misspelt name here raises no error.
QString text(const QSqlRecord& r, const char* name) { return r.value(QString::fromLatin1(name)).toString(); }

// Null number columns come out as 0, not as the defaults of DebtorRecord: a null CLASSCODE gives 0
// rather than 1, and a null DEFAULTTENDERTYPE gives 0 rather than 8.
DebtorRecord debtorFromRecord(const QSqlRecord& r)
{
    DebtorRecord d;
    d.accountId = r.value(QStringLiteral("ACCOUNTID")).toInt();
    d.accountNo = text(r, "ACCOUNTNO");
    d.classCode = r.value(QStringLiteral("CLASSCODE")).toInt();
    d.title = text(r, "TITLE");
    d.firstName = text(r, "FIRSTNAME");
    d.surname = text(r, "SURNAME");
    d.idNo = text(r, "IDNO");
    d.street = text(r, "STREET");
    d.area = text(r, "AREA");
    d.city = text(r, "CITY");
    d.tel = text(r, "TEL");
    d.email = text(r, "EMAIL");
    d.linkAccountNo = text(r, "LINKACCOUNTNO");
    d.creditLimit = Money::fromVariant(r.value(QStringLiteral("CREDITLIMIT")));
    d.onHold = yesNo(r.value(QStringLiteral("ONHOLD")));
    d.defaultTenderType = r.value(QStringLiteral("DEFAULTTENDERTYPE")).toInt();
    d.glAccountId = r.value(QStringLiteral("GLACCOUNTID")).toInt();
    return d;
}

}  // namespace

DebtorLedgerSetup readDebtorLedgerSetup(DbConnection& db)
{
    DebtorLedgerSetup s;
    const auto r = SettingsRow::setup(db, {QStringLiteral("DEBTORSMAINACCOUNT"), QStringLiteral("DEBTORSACCOUNTTYPEID")});
    s.mainAccount = r.text(QStringLiteral("DEBTORSMAINACCOUNT"));
    s.accountTypeId = r.integer(QStringLiteral("DEBTORSACCOUNTTYPEID"));
    return s;
}

bool isSystemAccountNo(const QString& accountNo) { return accountNo.startsWith(QLatin1String("sys"), Qt::CaseInsensitive); }

// Should several rows match the number, the one with the lowest id is returned, so repeated
// lookups, and the saves and deletes built on them, settle on the same account.
std::optional<DebtorRecord> findDebtorByNumber(DbConnection& db, const QString& accountNo)
{
    if (isSystemAccountNo(accountNo)) return std::nullopt;
    auto r = db.firstRow(db.dialect().limit(QStringLiteral("SELECT * FROM DEBTORS WHERE %1 AND %2 ORDER BY ACCOUNTID")
                                                .arg(db.dialect().textEquals(QStringLiteral("ACCOUNTNO")), kNotSystem),
                                            1),
                         {accountNo});
    if (!r) return std::nullopt;
    return debtorFromRecord(*r);
}

QStringList classNames(DbConnection& db)
{
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT CLASSNAME FROM DEBTOR_CLASSES ORDER BY CLASSNAME"));
    while (q.next()) names << q.value(0).toString();
    return names;
}

// An empty optional means that no class has this code, which the caller can tell apart from a
// class with an empty name.
std::optional<QString> classNameOf(DbConnection& db, int classCode)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT CLASSNAME FROM DEBTOR_CLASSES WHERE CLASSCODE = ?"), {classCode});
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

// When several classes share the name, the lowest code wins. The fallback of 1 is also the default
// class of a new DebtorRecord.
int classCodeByName(DbConnection& db, const QString& name)
{
    const QVariant v = db.scalar(db.dialect().limit(QStringLiteral("SELECT CLASSCODE FROM DEBTOR_CLASSES WHERE %1 ORDER BY CLASSCODE")
                                                        .arg(db.dialect().textEquals(QStringLiteral("CLASSNAME"))),
                                                    1),
                                 {name});
    return v.isValid() ? v.toInt() : 1;
}

int tenderIdByName(DbConnection& db, const QString& tenderName)
{
    // An empty name skips the lookup; 8 is also the default tender type of a new DebtorRecord.
    if (tenderName.isEmpty()) return 8;
    const auto t = tenderTypeNamed(db, tenderName);
    return t ? t->tranType : 8;
}

std::optional<QString> tenderNameOf(DbConnection& db, int tranType)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT TENDERTYPE FROM TRANTYPE WHERE TRANTYPE = ?"), {tranType});
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

// Looks at both tables because a deleted account may survive only in DEBTOR_BALS: with highest ids
// of 40 in DEBTORS and 43 in DEBTOR_BALS the result is 44. Nothing reserves the id, so two
// workstations can be given the same one until one of them inserts it; saveDebtor handles that.
int NextDebtorAccountID(DbConnection& db)
{
    // A deleted account leaves its balance row and transactions behind: its id
    // is never handed out again.
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(M), 0) + 1 FROM (SELECT MAX(ACCOUNTID) AS M FROM DEBTORS "
                                    "UNION ALL SELECT MAX(ACCOUNTID) AS M FROM DEBTOR_BALS) X")).toInt();
}

int CreateDebtorGLAccount(DbConnection& db, const DebtorLedgerSetup& setup, const QString& name)
{
    return createDebtorLedgerAccount(db, setup.mainAccount, setup.accountTypeId, name);
}

// Returns the message for the first check that fails, so the order of the lines decides what the
// operator sees when several fields are wrong. The class code and credit limit arrive as typed
// text and are tested as such.
QString validateDebtor(const QString& accountNo, const QString& classCodeText, const QString& surname,
                       const QString& street, const QString& creditLimitText)
{
    if (accountNo.isEmpty()) return QStringLiteral("Enter Account Number");
    if (!isNumeric(classCodeText))
        return QStringLiteral("Class Code is a numeric field.\rValid class range is between 1 and 99");
    bool ok = false;
    // `ok` is not looked at: a failed conversion yields 0, which the range test on the next line
    // turns away.
    const double code = classCodeText.trimmed().toDouble(&ok);
    if (code < 1 || code > 99) return QStringLiteral("Valid class range is between 1 and 99");
    if (surname.isEmpty()) return QStringLiteral("Enter Surname");
    if (street.isEmpty()) return QStringLiteral("Enter Street Address");
    // Tested ahead of the parse so that a figure that is too large gets the message about the
    // limit.
    if (typedBeyondLimit(Figure::Amount, creditLimitText)) return beyondLimitText(QStringLiteral("Buying Power"), Figure::Amount);
    if (!fmt::parseMoney(creditLimitText)) return QStringLiteral("Credit Limit must be numeric");
    return {};
}

static AppError accountNumberExists(const QString& accountNo)
{
    return AppError(-2147217873, QStringLiteral("Account Number %1 already exists").arg(accountNo));
}

int saveDebtor(DbConnection& db, const DebtorLedgerSetup& setup, const DebtorRecord& rec, int userId)
{
    // findDebtorByNumber reports system accounts as absent, so without this refusal a system
    // number would take the insert branch below.
    if (isSystemAccountNo(rec.accountNo))
        throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
    // Done before the transaction opens, so a refused text leaves nothing to undo.
    checkTextFields(db, QStringLiteral("DEBTORS"),
                    {{QStringLiteral("ACCOUNTNO"), QStringLiteral("Account Number"), rec.accountNo},
                     {QStringLiteral("TITLE"), QStringLiteral("Title"), rec.title},
                     {QStringLiteral("FIRSTNAME"), QStringLiteral("Name"), rec.firstName},
                     {QStringLiteral("SURNAME"), QStringLiteral("Surname"), rec.surname},
                     {QStringLiteral("IDNO"), QStringLiteral("ID Number"), rec.idNo},
                     {QStringLiteral("STREET"), QStringLiteral("Street"), rec.street},
                     {QStringLiteral("AREA"), QStringLiteral("Area"), rec.area},
                     {QStringLiteral("CITY"), QStringLiteral("City"), rec.city},
                     {QStringLiteral("TEL"), QStringLiteral("Telephone"), rec.tel},
                     {QStringLiteral("EMAIL"), QStringLiteral("E-mail"), rec.email},
                     {QStringLiteral("LINKACCOUNTNO"), QStringLiteral("Link Account Number"), rec.linkAccountNo}});
    Transaction tx(db);
    // Bound by position in both statements below: the order must match the SET list of the UPDATE
    // and the INSERT columns from CLASSCODE to TIMETRANS. A new field has to go into all three at
    // the same place.
    const QVariantList details{rec.classCode, rec.firstName, rec.surname, rec.idNo, rec.title, rec.street, rec.area,
                               rec.city, rec.tel, rec.email, rec.creditLimit.toVariant(), rec.linkAccountNo,
                               rec.onHold ? 1 : 0, rec.defaultTenderType, userId, Clock::today()};
    // Changed here, now: a copy of an earlier change from another branch
    // does not write over it.
    const ChangeStamp changed = ChangeStamp::madeHere(db);
    // Follows `details` in both statements, filling CHANGEDAT and CHANGEDBRANCH.
    const QVariantList stamp{changed.atValue(), changed.branchValue()};
    int id = 0;
    if (auto existing = findDebtorByNumber(db, rec.accountNo)) {
        id = existing->accountId;
        // ACCOUNTNO and GLACCOUNTID are left out on purpose of the SET list, so an edit cannot
        // move the account to another number or sub-account.
        db.execute(QStringLiteral("UPDATE DEBTORS SET CLASSCODE = ?, FIRSTNAME = ?, SURNAME = ?, IDNO = ?, TITLE = ?, STREET = ?, "
                                  "AREA = ?, CITY = ?, TEL = ?, EMAIL = ?, CREDITLIMIT = ?, LINKACCOUNTNO = ?, ONHOLD = ?, "
                                  "DEFAULTTENDERTYPE = ?, USERID = ?, TIMETRANS = ?, CHANGEDAT = ?, CHANGEDBRANCH = ? WHERE ACCOUNTID = ?"),
                   details + stamp + QVariantList{id});
    } else {
        // The sub-account and the record key are made once, outside the retry loop, so a second
        // attempt at the insert reuses them instead of creating another sub-account.
        const int glAccountId = CreateDebtorGLAccount(db, setup, rec.surname + QLatin1Char(' ') + rec.firstName);
        const QString key = Counters::newRecordKey(db);
        // Another workstation may take the same id at the same moment: the
        // key refuses the second insert, which then takes the next id.
        for (int attempt = 0;; ++attempt) {
            // Declared outside the inner block so that the error outlives the savepoint: the
            // lookup after the block must run once the failed insert has been undone.
            std::optional<AppError> conflict;
            {
                // Covers the debtor row and its balance row as a pair. If adding the balance row
                // hits a key conflict, the debtor row just inserted goes too, while the
                // sub-account made earlier in the transaction stays.
                Savepoint sp(db);
                try {
                    id = NextDebtorAccountID(db);
                    // Opened here, under a key that names it wherever its id
                    // moves: a branch's file carries it to the central
                    // branch, which gives it an id of its own.
                    db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, GLACCOUNTID, CLASSCODE, FIRSTNAME, SURNAME, "
                                              "IDNO, TITLE, STREET, AREA, CITY, TEL, EMAIL, CREDITLIMIT, LINKACCOUNTNO, ONHOLD, "
                                              "DEFAULTTENDERTYPE, USERID, TIMETRANS, CHANGEDAT, CHANGEDBRANCH, MADEHERE, OWNKEY) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                               QVariantList{id, rec.accountNo, glAccountId} + details + stamp + QVariantList{key});
                    addBalance(db, id);
                    // Must come before the break, since leaving the block without a release would
                    // take both inserts back.
                    sp.release();
                    break;
                } catch (const AppError& e) {
                    // Only a key another till took first is worth another try.
                    if (!isKeyConflict(e)) throw;
                    conflict = e;
                }
            }
            // Back at the savepoint: when the number itself was taken, the
            // account already exists; else the id was, and the next one is tried.
            if (findDebtorByNumber(db, rec.accountNo)) throw accountNumberExists(rec.accountNo);
            // Attempts count from 0, so the insert is tried six times at most before the last
            // conflict is passed on.
            if (attempt >= 5) throw *conflict;
        }
    }
    tx.commit();
    return id;
}

// Sorting and dropping duplicates first keeps the bind list short: for 7, 3, 7 and 9, where 9 has
// been deleted, the query binds 3, 7 and 9 and the result is 3 and 7.
QList<int> existingAccounts(DbConnection& db, const QList<int>& accountIds)
{
    QList<int> ids = accountIds;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // An empty list must not reach the query, where it would leave IN with nothing between its
    // brackets.
    if (ids.isEmpty()) return ids;
    QVariantList binds;
    for (const int id : ids) binds << id;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE ACCOUNTID IN (%1) ORDER BY ACCOUNTID")
                              .arg(DbConnection::placeholders(ids.size())),
                          binds);
    QList<int> found;
    while (q.next()) found << q.value(0).toInt();
    return found;
}

// A script can have several lines that qualify, hence DISTINCT. The medical aid's part of a line
// is SELLINGPRICE less SHORTFALL: 120.00 with a shortfall of 20.00 leaves 100.00 and lists the
// script, while a shortfall of 120.00 leaves nothing and does not.
QList<int> scriptsDueOn(DbConnection& db, int accountId)
{
    // A branch without the pharmacy's tables has no scripts.
    if (!db.tableExists(QStringLiteral("SCRIPT")) || !db.tableExists(QStringLiteral("MEDICALAIDSOCIETIES"))) return {};
    // The lines the day end still charges to the society (the conditions of
    // its work list), with a medical-aid part.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT S.SCRIPTNO FROM SCRIPT S INNER JOIN MEDICALAIDSOCIETIES M "
                                         "ON M.MEDICALAIDCODE = S.MEDICALAIDCODE WHERE M.ACCOUNTID = ? AND ")
                              + pharmacy::due::medicalAidToCharge(QStringLiteral("S.")) + QStringLiteral(" AND ")
                              + pharmacy::due::withParts(QStringLiteral("S."))
                              + QStringLiteral(" AND S.SELLINGPRICE - S.SHORTFALL <> 0 ORDER BY S.SCRIPTNO"),
                          {accountId});
    QList<int> scripts;
    while (q.next()) scripts << q.value(0).toInt();
    return scripts;
}

namespace {

// Stops at the first obstacle, so only the field belonging to the outcome is filled. It takes no
// locks itself; a caller that goes on to delete must already hold the rows.
DebtorDeletion deletionChecks(DbConnection& db, int accountId)
{
    DebtorDeletion d;
    // The balance as its rows make it, as the statement and the chooser show
    // it: not the stored figure, which an earlier correction may have left
    // behind until the next period-end run writes it again.
    if (const Money balance = balanceByRows(db, accountId); !balance.isZero()) {
        // A credit balance stops the delete as much as a debt does. The balance arrives rounded to
        // the cent, so a remainder such as 0.004 counts as zero.
        d.outcome = DebtorDeletion::Outcome::HasBalance;
        d.balance = balance;
        return d;
    }
    d.scripts = scriptsDueOn(db, accountId);
    if (!d.scripts.isEmpty()) {
        d.outcome = DebtorDeletion::Outcome::ScriptsDue;
        return d;
    }
    // A journal saved with a line on the account and not yet posted would
    // charge it once posted (its posting refuses an account that is gone).
    d.journals = ledger::unpostedJournalsOnDebtor(db, accountId);
    // Deleted here means only that nothing stands in the way; the row is removed by
    // deleteDebtorAccount.
    d.outcome = d.journals.isEmpty() ? DebtorDeletion::Outcome::Deleted : DebtorDeletion::Outcome::JournalsUnposted;
    return d;
}

}  // namespace

// The answer can be out of date by the time the operator confirms, because nothing is held between
// this call and the delete, so it serves to inform and not to authorise.
DebtorDeletion deletionCheck(DbConnection& db, const QString& accountNo)
{
    const auto d = findDebtorByNumber(db, accountNo);
    if (!d) return {};
    return deletionChecks(db, d->accountId);
}

DebtorDeletion deleteDebtorAccount(DbConnection& db, const QString& accountNo)
{
    // Opened before the lookup so that the locks taken below last until the delete is committed.
    Transaction tx(db);
    const auto d = findDebtorByNumber(db, accountNo);
    if (!d) return {};
    // The account's row, then its balance row, as a document that opens the
    // account's ledger account and then moves its balance takes them.
    db.exec(db.dialect().selectForUpdate(QStringLiteral("ACCOUNTID"), QStringLiteral("DEBTORS"), QStringLiteral("ACCOUNTID = ?")),
            {d->accountId})
        .finish();
    // Has to come before the checks: a balance added up without holding this row could be moved by
    // a document between the check and the delete.
    holdBalances(db, {d->accountId});
    const DebtorDeletion checked = deletionChecks(db, d->accountId);
    // Leaves without a commit; up to here the function has only read and locked.
    if (checked.outcome != DebtorDeletion::Outcome::Deleted) return checked;
    db.execute(QStringLiteral("DELETE FROM DEBTORS WHERE ACCOUNTID = ?"), {d->accountId});
    tx.commit();
    return checked;
}

// The \r characters break the message into lines for the window. Script and journal numbers are
// listed in the order the checks returned them.
QString deletionRefusal(const DebtorDeletion& d)
{
    switch (d.outcome) {
    case DebtorDeletion::Outcome::HasBalance: return QStringLiteral("The Account has a balance of \r") + fmt::money(d.balance) + QLatin1Char(' ');
    case DebtorDeletion::Outcome::ScriptsDue: {
        QStringList numbers;
        for (const int n : d.scripts) numbers << QString::number(n);
        return QStringLiteral("Medical-aid scripts are still to be charged to this account at the day end:\rScript No ")
               + numbers.join(QStringLiteral(", ")) + QStringLiteral("\rThe Account cannot be deleted");
    }
    case DebtorDeletion::Outcome::JournalsUnposted: {
        QStringList numbers;
        for (const qint64 n : d.journals) numbers << QString::number(n);
        return QStringLiteral("Journals saved with a line on this account are not yet posted:\rJournal No ") + numbers.join(QStringLiteral(", "))
               + QStringLiteral("\rThe Account cannot be deleted");
    }
    case DebtorDeletion::Outcome::Deleted:
    case DebtorDeletion::Outcome::NotFound: break;
    }
    return {};
}

// Reduces the result to yes or no; a caller that has to explain a refusal needs
// deleteDebtorAccount and deletionRefusal.
bool deleteDebtor(DbConnection& db, const QString& accountNo)
{
    return deleteDebtorAccount(db, accountNo).outcome == DebtorDeletion::Outcome::Deleted;
}

int backfillLedgerAccounts(DbConnection& db, const DebtorLedgerSetup& setup)
{
    // Without the chart of accounts there is nowhere to create sub-accounts, so the run ends with
    // 0.
    if (!db.tableExists(QStringLiteral("ACC_ACCOUNTNAMES"))) return 0;
    // The ids are collected first and the query goes out of scope before the loop, so no open
    // cursor runs across the separate transactions.
    QList<int> pending;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE GLACCOUNTID = 0 ORDER BY SURNAME, ACCOUNTID"));
        while (q.next()) pending.append(q.value(0).toInt());
    }
    int done = 0;
    for (const int id : pending) {
        // Each account with its sub-account is one unit: an error stops the
        // run and keeps what was done before it. The rule every document
        // follows: an account given one meanwhile keeps it.
        Transaction tx(db);
        // The list may be stale by now, so the account is looked at again inside its own
        // transaction; one deleted or already given a sub-account is passed over.
        const bool none = db.exists(QStringLiteral("SELECT 1 FROM DEBTORS WHERE ACCOUNTID = ? AND GLACCOUNTID = 0"), {id});
        // A result of 0 means no sub-account was given, so such an account is not counted.
        if (none && debtorLedgerAccount(db, id, setup) != 0) ++done;
        tx.commit();
    }
    return done;
}

}  // namespace qm::debtors
