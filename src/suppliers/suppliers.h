#pragma once
// Suppliers with their creditor balance rows and ledger sub-accounts: look-up
// by code, the pick list's search, save (a new supplier gets its ledger
// sub-account, its row and its balance row in one transaction), delete, and
// the pass that gives every supplier without one its ledger sub-account.

#include "core/changestamp.h"
#include "catalogue/chosensupplier.h"
#include "suppliers/mergeprogress.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// The texts of the supplier window's boxes.
struct SupplierFields {
    QString code;           // TxtSupCode (hidden), empty for a new supplier
    QString name;           // TxtSupName
    QString street;         // TxtStreet
    QString area;           // TxtArea
    QString city;           // TxtCity
    QString phone;          // TxtPhone
    QString linkAccountNo;  // txtLinkAccNo
};

// Where new creditor sub-accounts go: SETUP.CREDITORSMAINACCOUNT and
// SETUP.CREDITORSACCOUNTTYPEID as text (empty when not set).
struct CreditorAccountSettings {
    QString mainAccount;    // txtMainAccount
    QString accountTypeId;  // txtGLAccountTypeId
};

struct SupplierHit {
    QString code;
    QString name;
    QString street;
    QString area;
    QString town;
};

class Suppliers {
public:
    // The settings row's creditor account settings; nothing without a row.
    static std::optional<CreditorAccountSettings> creditorSettings(DbConnection& db);

    // The supplier with this code (text as a hidden box holds it); nothing for
    // an unknown code or a text that is no number. Empty columns read as "".
    static std::optional<SupplierFields> find(DbConnection& db, const QString& code);

    // Suppliers whose name begins with the text (letter case ignored; % and _
    // typed in it act as wildcards), in name order; an empty text lists all.
    static QVector<SupplierHit> searchByName(DbConnection& db, const QString& prefix);

    // The next sub-account number under a main account, three digits with
    // leading zeros ("001" when it has none but its header "000").
    static QString NextCreditorSubAccountNo(DbConnection& db, const QString& mainAccount);
    // Creates a ledger sub-account with its opening-balance row under the
    // creditors main account (ledger::openSubAccount); returns its ACCOUNTID.
    // Joins the caller's transaction.
    static int CreateCreditorGLAccount(DbConnection& db, const CreditorAccountSettings& settings, const QString& name);

    enum class SaveResult { Refused, Updated, Created };
    // "Enter Supplier Name" for an empty name; else updates the chosen
    // supplier ("Supplier Updated") or creates a new one with its ledger
    // sub-account and balance row ("New Supplier Created"), in one
    // transaction. A new supplier's code goes back into fields.code.
    static SaveResult save(DbConnection& db, SupplierFields& fields, const CreditorAccountSettings& settings);
    // The new supplier of a save, without its message: the ledger sub-account,
    // the supplier under a free code (or its own, when fields.code holds one)
    // and its balance row, stamped with the user given. Joins the caller's
    // transaction.
    static void add(DbConnection& db, SupplierFields& fields, const CreditorAccountSettings& settings, int userId);

    enum class DeleteResult { Refused, NotConfirmed, NotFound, Deleted };
    // Asks the two questions and deletes the supplier and its balance row in
    // one transaction. Refused with a message when no supplier is chosen, or
    // while products, document lines or a balance (its opening balance, with
    // no document naming it: "This supplier still has a balance of 12.50 and
    // cannot be deleted") still name it; the checks are made before the
    // questions and again holding the supplier's record and balance row.
    static DeleteResult remove(DbConnection& db, const QString& code, const QString& name);
    // The delete after the questions, in one transaction: the supplier's
    // record and then its balance row held, the checks made again (no
    // message shown). Deleted; NotFound; or Refused, `refusal` (when given)
    // taking what stopped it in the window's words.
    static DeleteResult deleteSupplier(DbConnection& db, int supplierCode, QString* refusal = nullptr);

    // Gives each supplier without a ledger sub-account (GLACCOUNTID 0 or
    // empty) its account through supplierLedgerAccount (supplierledger.h),
    // the routine every document asks, in name order, each in its own
    // transaction; an error ends the pass with the earlier ones kept.
    // Returns how many were linked.
    static int linkLedgerAccounts(DbConnection& db, const CreditorAccountSettings& settings, const Progress& progress = {});

    // A supplier as the central branch's exchange file carries it: added when
    // unknown, with a balance row (both balances 0, both days `today`) unless
    // one is there already; else its name, address and telephone overwritten.
    // Columns the file does not carry (ledger account, link number) are kept,
    // a new row's ledger account 0. Inside the caller's transaction.
    struct Exchanged {
        qint32 code = 0;
        QString name, street, area, town, telephone;
        QDate changed;
        // Where and when the sender's supplier was last changed (not known
        // from a sender of an earlier version).
        ChangeStamp stamp;
    };
    static void saveExchanged(DbConnection& db, const Exchanged& s, int userId, const QDate& today);
    // The two halves: added unless a supplier holds the code (false, nothing
    // written; a supplier another workstation adds meanwhile is waited for);
    // the supplier of the code overwritten when the change sent is the later
    // one (changeThatStands); else it stays, and a change of its own that is
    // later than the one sent is handed back.
    static bool addExchanged(DbConnection& db, const Exchanged& s, int userId, const QDate& today);
    static std::optional<ChangeStamp> overwriteExchanged(DbConnection& db, const Exchanged& s, int userId);

    // Moves the supplier's row and its balance row to the free code `to`
    // (its ledger account, link number and balances go with it). The rows of
    // other tables that name it are re-keyed by the caller. Inside the
    // caller's transaction.
    static void renumber(DbConnection& db, qint32 from, qint32 to);
    // The supplier of the code is the central branch's from now on (the code
    // is the one the central branch gave the supplier this branch made): a
    // later file's supplier of the code overwrites its name and address; its
    // balance and ledger account stay. Inside the caller's transaction.
    static void markReceived(DbConnection& db, qint32 code);
};


}  // namespace qm::catalogue
