/*
 * Looks up, saves and deletes suppliers, gives them ledger accounts and takes in supplier records
 * from branch exchange files. A supplier is spread over its SUPPLIERS row, a CREDITOR_BALS row
 * under the same code and the ledger account its GLACCOUNTID names, so the paths that add or
 * delete one write inside a Transaction. The window's save and remove check the input and show the
 * messages, then leave creating and deleting to add and deleteSupplier. Edits made here carry a
 * change stamp, which overwriteExchanged weighs against the stamp of a received record before it
 * writes.
 */
#include "suppliers/suppliers.h"

#include "suppliers/codereferences.h"
#include "suppliers/creditorbalances.h"
#include "suppliers/supplierledger.h"
#include "core/changestamp.h"
#include "core/counters.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/upsert.h"
#include "core/textcheck.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/money.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "ledger/partyaccounts.h"

#include <QSqlQuery>

namespace qm::catalogue {

namespace {

// The limit add hands to insertUnderNextNumber when other workstations keep taking the code just
// read.
constexpr int kCodeAttempts = 20;
// The last code nextCode may give; above it, it throws.
constexpr qint64 kHighestCode = 32767;

const QString kErrorTitle = QStringLiteral("Supplier Error");
const QString kTitle = QStringLiteral("Supplier");
const QString kDeletionTitle = QStringLiteral("Supplier Deletion");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

void refuse(const QString& message) { msgBox(message, kErrorTitle, MsgIcon::Warning); }

// What stops the supplier's delete as things stand, in the window's words;
// nothing when it may go. A supplier that anything still names stays: its
// products would drop out of the product window's look-up and its documents
// and balance would name nobody. With no document naming it, what it is
// owed is its opening balance, as the listings count it: a stored current
// figure with no document behind it owes nothing.
std::optional<QString> deletionRefusal(DbConnection& db, int supplier)
{
    if (db.exists(QStringLiteral("SELECT 1 FROM PRODUCTS WHERE SUPPLIERCODE = ?"), {supplier}))
        return QStringLiteral("This supplier still has products and cannot be deleted");
    // This is the same column list SupplierMerge moves rows by, so a table added there also stops
    // a delete. PRODUCTS is skipped because it was checked above with a message of its own.
    for (const SupplierColumn& c : CodeReferences::suppliers(db)) {
        if (c.table == QLatin1String("PRODUCTS")) continue;
        if (db.exists(db.dialect().limit(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(c.table, c.codeColumn), 1), {supplier}))
            return QStringLiteral("This supplier still has transactions and cannot be deleted");
    }
    // A negative opening balance stops the delete just as a positive one does; a supplier without
    // a balance row is not stopped here.
    if (const auto opening = db.firstRow(QStringLiteral("SELECT OPENING_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {supplier})) {
        if (const Money owed = Money::fromVariant(opening->value(0)); !owed.isZero())
            return QStringLiteral("This supplier still has a balance of %1 and cannot be deleted").arg(fmt::money(owed));
    }
    return std::nullopt;
}

// The next free code: the highest plus 1, 1 for the first supplier.
int nextCode(DbConnection& db)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(SUPPLIERCODE) FROM SUPPLIERS"));
    // MAX over an empty table is null, hence the separate case for 1. Gaps are not filled: with
    // codes 1, 2 and 9 held the next is 10. The sum is made in 64 bits and checked before it is
    // narrowed, so a highest code of 32766 gives 32767, while 32767 gives 32768 and throws.
    const qint64 next = v.isNull() ? 1 : v.toLongLong() + 1;
    if (next > kHighestCode) throw AppError::overflow();
    return int(next);
}

// A supplier made here is marked so: a branch exchange file that brings
// another supplier under its code moves it to a new code first.
void insertSupplier(DbConnection& db, int code, int glAccountId, const SupplierFields& f, int userId)
{
    // Both stamp columns come from this one stamp, so time and branch belong together. The record
    // key is asked for at each call, so a second attempt by add under another code does not reuse
    // the first one's key.
    const ChangeStamp changed = ChangeStamp::madeHere(db);
    db.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, GLACCOUNTID, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, "
                              "SUPPLIERTOWN, TELEPHONE, LINKACCOUNTNO, USERID, TIMETRANS, CHANGEDAT, CHANGEDBRANCH, MADEHERE, OWNKEY) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
               {code, glAccountId, f.name, f.street, f.area, f.city, f.phone, f.linkAccountNo, userId, Clock::today(), changed.atValue(),
                changed.branchValue(), Counters::newRecordKey(db)});
}

}  // namespace

// Returns nothing only when there is no settings row. An existing row comes back whatever its
// columns hold, so the users of the result check for themselves that the account type is a number.
std::optional<CreditorAccountSettings> Suppliers::creditorSettings(DbConnection& db)
{
    const auto r = SettingsRow::setup(db, {QStringLiteral("CREDITORSMAINACCOUNT"), QStringLiteral("CREDITORSACCOUNTTYPEID")});
    if (!r.exists()) return std::nullopt;
    return CreditorAccountSettings{r.text(QStringLiteral("CREDITORSMAINACCOUNT")), r.text(QStringLiteral("CREDITORSACCOUNTTYPEID"))};
}

std::optional<SupplierFields> Suppliers::find(DbConnection& db, const QString& code)
{
    // A code that is not a number finds nothing and never reaches toInt32 or the database.
    if (!isNumeric(code)) return std::nullopt;
    const auto r = db.firstRow(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, "
                                              "TELEPHONE, LINKACCOUNTNO FROM SUPPLIERS WHERE SUPPLIERCODE = ?"),
                               {toInt32(code)});
    if (!r) return std::nullopt;
    // The fields are filled by position, so the column order of the SELECT has to match the member
    // order of SupplierFields; changing one alone would put values in the wrong fields without an
    // error.
    return SupplierFields{text(r->value(0)), text(r->value(1)), text(r->value(2)), text(r->value(3)),
                          text(r->value(4)), text(r->value(5)), text(r->value(6))};
}

QVector<SupplierHit> Suppliers::searchByName(DbConnection& db, const QString& prefix)
{
    // The dialect builds the condition and its bind values as a pair; the typed prefix goes in
    // through the binds and both must reach the same statement.
    const Dialect::Condition starts = db.dialect().textStartsWith(QStringLiteral("SUPPLIERNAME"), prefix);
    QSqlQuery q = db.exec(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN FROM SUPPLIERS "
                                         "WHERE ") +
                              starts.sql +
                              QStringLiteral(" ORDER BY %1, SUPPLIERCODE").arg(db.dialect().folded(QStringLiteral("SUPPLIERNAME"))),
                          starts.binds);
    // Hits are filled by position too, and the code as second sort key keeps suppliers of the same
    // name in a fixed order.
    QVector<SupplierHit> hits;
    while (q.next())
        hits.append({text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)), text(q.value(4))});
    return hits;
}

QString Suppliers::NextCreditorSubAccountNo(DbConnection& db, const QString& mainAccount)
{
    return ledger::nextSubAccountNo(db, mainAccount);
}

// Opens the sub-account and returns its id, which add stores as GLACCOUNTID. A type id that is not
// a number is passed on as 0.
int Suppliers::CreateCreditorGLAccount(DbConnection& db, const CreditorAccountSettings& settings, const QString& name)
{
    const int typeId = isNumeric(settings.accountTypeId) ? toInt32(settings.accountTypeId) : 0;
    return ledger::openSubAccount(db, {settings.mainAccount, typeId}, name);
}

// Creates the ledger account, the supplier row and the balance row in one transaction, so a
// failure in any of them leaves none behind. Called from save, it runs inside that method's
// transaction.
void Suppliers::add(DbConnection& db, SupplierFields& f, const CreditorAccountSettings& settings, int userId)
{
    Transaction tx(db);
    // The account comes first because the supplier row stores its id. It is opened outside the
    // numbering attempts below, so trying several codes still opens one account.
    const int glAccountId = CreateCreditorGLAccount(db, settings, f.name);
    int code = 0;
    if (isNumeric(f.code)) {
        // A chosen supplier that another workstation deleted meanwhile comes
        // back under its own code.
        code = toInt32(f.code);
        // The code is given, so no other is tried if this insert fails.
        insertSupplier(db, code, glAccountId, f, userId);
    } else {
        // Another workstation may take the code between our read and our
        // insert: the highest code is then read again.
        code = insertUnderNextNumber(db, [&] { return nextCode(db); }, [&](int c) { insertSupplier(db, c, glAccountId, f, userId); },
                                     kCodeAttempts);
    }
    // A balance row already standing under this code is kept with its figures, not doubled.
    if (!db.exists(QStringLiteral("SELECT 1 FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {code}))
        addCreditorBalance(db, code);
    tx.commit();
    // The caller's fields get the code only after the commit, so an error on the way leaves them
    // as they were.
    f.code = QString::number(code);
}

// Updates the supplier when f.code names one that exists, and otherwise creates one. With code
// "12" and no such row any more, add brings the supplier back as 12; with an empty code it takes
// the next number.
Suppliers::SaveResult Suppliers::save(DbConnection& db, SupplierFields& f, const CreditorAccountSettings& settings)
{
    if (f.name.isEmpty()) {
        refuse(QStringLiteral("Enter Supplier Name"));
        return SaveResult::Refused;
    }
    // The texts are checked before the transaction opens, so no refusal box is shown while this
    // method holds one open.
    const QString problem = firstTextProblem(db, QStringLiteral("SUPPLIERS"),
                                             {{QStringLiteral("SUPPLIERNAME"), QStringLiteral("Supplier Name"), f.name},
                                              {QStringLiteral("SUPPLIERSTREET"), QStringLiteral("Street"), f.street},
                                              {QStringLiteral("SUPPLIERAREA"), QStringLiteral("Area"), f.area},
                                              {QStringLiteral("SUPPLIERTOWN"), QStringLiteral("City"), f.city},
                                              {QStringLiteral("TELEPHONE"), QStringLiteral("Phone"), f.phone},
                                              {QStringLiteral("LINKACCOUNTNO"), QStringLiteral("Link Account Number"), f.linkAccountNo}});
    if (!problem.isEmpty()) {
        refuse(problem);
        return SaveResult::Refused;
    }
    Transaction tx(db);
    if (isNumeric(f.code) &&
        db.exists(QStringLiteral("SELECT 1 FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {toInt32(f.code)})) {
        // The code and the ledger account stay; the account keeps its name.
        // Changed here, now: a copy of an earlier change from the central
        // branch does not write over it.
        const ChangeStamp changed = ChangeStamp::madeHere(db);
        // GLACCOUNTID, MADEHERE and OWNKEY are left out of the SET list on purpose of the record's
        // identity: an edit changes neither its account nor its mark and key as a record made
        // here.
        db.execute(QStringLiteral("UPDATE SUPPLIERS SET SUPPLIERNAME = ?, SUPPLIERSTREET = ?, SUPPLIERAREA = ?, SUPPLIERTOWN = ?, "
                                  "LINKACCOUNTNO = ?, TELEPHONE = ?, USERID = ?, TIMETRANS = ?, CHANGEDAT = ?, CHANGEDBRANCH = ? "
                                  "WHERE SUPPLIERCODE = ?"),
                   {f.name, f.street, f.area, f.city, f.linkAccountNo, f.phone, session().user.id, Clock::today(), changed.atValue(),
                    changed.branchValue(), toInt32(f.code)});
        // Committed before the box opens, so other workstations do not wait until the user closes
        // it.
        tx.commit();
        msgBox(QStringLiteral("Supplier Updated"), kTitle, MsgIcon::Information);
        return SaveResult::Updated;
    }

    // add writes the new code into this copy. The caller's fields take it only after the outer
    // commit, since add's own commit is not yet the last step.
    SupplierFields created = f;
    add(db, created, settings, session().user.id);
    tx.commit();
    f.code = created.code;
    msgBox(QStringLiteral("New Supplier Created"), kTitle, MsgIcon::Information);
    return SaveResult::Created;
}

// The part of a delete that talks to the user: it checks, asks twice and only then calls
// deleteSupplier. Either question answered otherwise ends it with nothing changed.
Suppliers::DeleteResult Suppliers::remove(DbConnection& db, const QString& code, const QString& name)
{
    if (code.isEmpty() || name.isEmpty() || !isNumeric(code)) {
        refuse(QStringLiteral("Enter complete supplier details"));
        return DeleteResult::Refused;
    }
    const int supplier = toInt32(code);
    // This first check holds nothing and spares the user two questions about a supplier that
    // cannot go. The answer may be out of date once the boxes are closed, so deleteSupplier checks
    // again.
    if (const auto refusal = deletionRefusal(db, supplier)) {
        refuse(*refusal);
        return DeleteResult::Refused;
    }
    if (msgBox(QStringLiteral("Are you sure you want to delete this supplier"), kDeletionTitle, MsgIcon::Warning, MsgButtons::YesNo, 1) !=
        MsgAnswer::Yes)
        return DeleteResult::NotConfirmed;
    if (msgBox(QStringLiteral("You are about to delete this supplier"), kDeletionTitle, MsgIcon::Warning, MsgButtons::OkCancel, 1) !=
        MsgAnswer::Ok)
        return DeleteResult::NotConfirmed;

    QString refusal;
    const DeleteResult r = deleteSupplier(db, supplier, &refusal);
    // Only a refusal found by the second check is shown here; Deleted and NotFound go back to the
    // caller without a message.
    if (r == DeleteResult::Refused) refuse(refusal);
    return r;
}

// Deletes without asking the user. The refusal text is set only when the result is Refused, and
// the pointer may be null. The early returns leave before the commit and before anything is
// written.
Suppliers::DeleteResult Suppliers::deleteSupplier(DbConnection& db, int supplierCode, QString* refusal)
{
    // The supplier's record, then its balance row (the accounting periods
    // shared before it), and the checks again holding them: a document moved
    // onto it meanwhile (Creditor Management holds the record shared before
    // the balances) is seen, and one that waited finds the supplier gone.
    Transaction tx(db);
    if (!db.firstRow(db.dialect().selectForUpdate(QStringLiteral("SUPPLIERCODE"), QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERCODE = ?")),
                     {supplierCode}))
        return DeleteResult::NotFound;
    lockCreditorBalance(db, supplierCode);
    if (const auto stopped = deletionRefusal(db, supplierCode)) {
        if (refusal) *refusal = *stopped;
        return DeleteResult::Refused;
    }
    // The supplier and its balance row go together. The ledger account its GLACCOUNTID named is
    // not touched by these statements.
    db.execute(QStringLiteral("DELETE FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {supplierCode});
    db.execute(QStringLiteral("DELETE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {supplierCode});
    tx.commit();
    return DeleteResult::Deleted;
}

// Gives an account to the suppliers that have none and returns how many got one in this run. Each
// supplier has its own transaction, so when called outside another one, an error midway keeps the
// accounts already made.
int Suppliers::linkLedgerAccounts(DbConnection& db, const CreditorAccountSettings& settings, const Progress& progress)
{
    QList<int> pending;
    {
        // The codes are read in full and the query is closed before the loop starts changing the
        // same table.
        QSqlQuery q = db.exec(QStringLiteral("SELECT SUPPLIERCODE FROM SUPPLIERS WHERE GLACCOUNTID = 0 OR GLACCOUNTID IS NULL "
                                             "ORDER BY %1, SUPPLIERCODE")
                                  .arg(db.dialect().folded(QStringLiteral("SUPPLIERNAME"))));
        while (q.next()) pending.append(q.value(0).toInt());
    }
    int linked = 0;
    for (int i = 0; i < pending.size(); ++i) {
        // With three suppliers pending the steps report 0, 33 and 66; the 100 comes after the
        // loop.
        report(progress, QStringLiteral("Creating ledger accounts for suppliers"), int(i * 100 / pending.size()));
        // The rule every document follows: a supplier that another
        // workstation (or a document) gave its account meanwhile keeps it.
        Transaction tx(db);
        // An empty GLACCOUNTID fails the <> 0 test just as 0 does, so both count as none. A
        // supplier deleted since the list was read also passes this test, but
        // supplierLedgerAccount then returns 0 and it is not counted.
        const bool none = !db.exists(QStringLiteral("SELECT 1 FROM SUPPLIERS WHERE SUPPLIERCODE = ? AND GLACCOUNTID <> 0"), {pending[i]});
        if (none && supplierLedgerAccount(db, pending[i], settings) != 0) ++linked;
        tx.commit();
    }
    if (!pending.isEmpty()) report(progress, QStringLiteral("Creating ledger accounts for suppliers"), 100);
    return linked;
}

// Adds the received supplier, or overwrites the one holding its code, in one transaction. When a
// change made here stands against the received one, this method does not report it.
void Suppliers::saveExchanged(DbConnection& db, const Exchanged& s, int userId, const QDate& today)
{
    Transaction tx(db);
    if (!addExchanged(db, s, userId, today)) overwriteExchanged(db, s, userId);
    tx.commit();
}

// Returns false, with nothing written, when the code is already held, and the caller decides what
// follows. The new row starts with GLACCOUNTID 0, so its ledger account is opened later, by
// linkLedgerAccounts or the first call of supplierLedgerAccount.
bool Suppliers::addExchanged(DbConnection& db, const Exchanged& s, int userId, const QDate& today)
{
    Transaction tx(db);
    // The stamp where the table keeps one.
    const bool stamped = keepsChangeStamps(db, QStringLiteral("SUPPLIERS"));
    // The binds follow the order of the placeholders; GLACCOUNTID is a literal 0 and has none.
    // That makes eight values, or ten with the stamp pair, which has to stay last because its
    // columns are appended at the end of the statement.
    QVariantList binds{s.code, s.name, s.street, s.area, s.town, s.telephone, userId, s.changed};
    if (stamped) binds << s.stamp.atValue() << s.stamp.branchValue();
    if (!insertUnlessTaken(db,
                           QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, GLACCOUNTID, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, "
                                          "SUPPLIERTOWN, TELEPHONE, USERID, TIMETRANS%1) VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?%2)")
                               .arg(stamped ? QStringLiteral(", CHANGEDAT, CHANGEDBRANCH") : QString(),
                                    stamped ? QStringLiteral(", ?, ?") : QString()),
                           binds, QStringLiteral("SUPPLIERCODE"))) {
        tx.commit();  // nothing was written: the caller's transaction goes on
        return false;
    }
    // One balance row: a deleted supplier's row left behind stays as it is.
    insertUnlessTaken(db,
                      QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE, FIRST_DAY) "
                                     "VALUES (?, 0, 0, ?, ?)"),
                      {s.code, today, today}, QStringLiteral("SUPPLIERCODE"));
    tx.commit();
    return true;
}

// Returns the stamp of the change that stands when the row here is kept, and nothing when the
// received values were written. The balance, the ledger account and the link account number are
// not part of the exchange and stay.
std::optional<ChangeStamp> Suppliers::overwriteExchanged(DbConnection& db, const Exchanged& s, int userId)
{
    // Without stamp columns there is nothing to compare, so the received record is written
    // whatever the row holds.
    if (!keepsChangeStamps(db, QStringLiteral("SUPPLIERS"))) {
        db.execute(QStringLiteral("UPDATE SUPPLIERS SET SUPPLIERNAME = ?, SUPPLIERSTREET = ?, SUPPLIERAREA = ?, SUPPLIERTOWN = ?, TELEPHONE = ?, "
                                  "USERID = ?, TIMETRANS = ? WHERE SUPPLIERCODE = ?"),
                   {s.name, s.street, s.area, s.town, s.telephone, userId, s.changed, s.code});
        return std::nullopt;
    }
    if (const auto stands = changeThatStands(ChangeStamp::ofRow(db, QStringLiteral("SUPPLIERS"), QStringLiteral("SUPPLIERCODE"), s.code),
                                             s.stamp, s.changed))
        return stands;
    // The sender's stamp is stored, not a new one from here, so a later comparison goes by the
    // change itself and not by the time of the import.
    db.execute(QStringLiteral("UPDATE SUPPLIERS SET SUPPLIERNAME = ?, SUPPLIERSTREET = ?, SUPPLIERAREA = ?, SUPPLIERTOWN = ?, TELEPHONE = ?, "
                              "USERID = ?, TIMETRANS = ?, CHANGEDAT = ?, CHANGEDBRANCH = ? WHERE SUPPLIERCODE = ?"),
               {s.name, s.street, s.area, s.town, s.telephone, userId, s.changed, s.stamp.atValue(), s.stamp.branchValue(), s.code});
    return std::nullopt;
}

// Clears the mark insertSupplier sets, so a later file's record of this code overwrites the
// supplier instead of moving it aside. Its OWNKEY is left in place.
void Suppliers::markReceived(DbConnection& db, qint32 code)
{
    db.execute(QStringLiteral("UPDATE SUPPLIERS SET MADEHERE = 0 WHERE SUPPLIERCODE = ?"), {code});
}

// Moves only the supplier row and its balance row. The caller has to choose a free code, move the
// other tables' rows through CodeReferences, and hold the transaction that keeps these steps
// together, since none is opened here.
void Suppliers::renumber(DbConnection& db, qint32 from, qint32 to)
{
    db.execute(QStringLiteral("UPDATE SUPPLIERS SET SUPPLIERCODE = ? WHERE SUPPLIERCODE = ?"), {to, from});
    renumberCreditorBalance(db, from, to);
}

}  // namespace qm::catalogue
