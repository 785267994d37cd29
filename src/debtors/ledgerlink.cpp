/*
 * Ties a debtor to its own sub-account in the general ledger. The numbering and opening of
 * accounts is left to the ledger module; this side supplies the debtor's row, the place for a new
 * account and the write of the link, as three callbacks.
 */
#include "debtors/ledgerlink.h"

#include "core/dbconnection.h"
#include "ledger/partyaccounts.h"

namespace qm::debtors {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

QString NextDebtorSubAccountNo(DbConnection& db, const QString& mainAccount) { return ledger::nextSubAccountNo(db, mainAccount); }

int createDebtorLedgerAccount(DbConnection& db, const QString& mainAccount, int accountTypeId, const QString& name)
{
    // Without the ledger's table no account is opened, and 0 stands for that.
    if (!db.tableExists(QStringLiteral("ACC_ACCOUNTNAMES"))) return 0;
    return ledger::openSubAccount(db, {mainAccount, accountTypeId}, name);
}

qint64 debtorLedgerAccount(DbConnection& db, int accountId, const std::optional<DebtorLedgerSetup>& setup)
{
    // Mostly the account is there: one read, nothing held.
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT A.ACCOUNTID FROM DEBTORS D LEFT JOIN ACC_ACCOUNTNAMES A "
                                                        "ON A.ACCOUNTID = D.GLACCOUNTID WHERE D.ACCOUNTID = ?"),
                                         {accountId});
    // No row means the debtor itself is missing; a debtor without a link still yields a row,
    // through the left join.
    if (!row) return 0;
    // Null covers both an empty link and one whose ledger account no longer exists, so a dangling
    // id is not taken as known.
    const std::optional<qint64> known = row->value(0).isNull() ? std::nullopt : std::optional<qint64>(row->value(0).toLongLong());
    ledger::PartyRow party;
    // Reads the link again under a row lock, since another workstation may have set it after the
    // first read.
    party.hold = [&]() -> std::optional<ledger::HeldParty> {
        const auto held = db.firstRow(db.dialect().selectForUpdate(QStringLiteral("GLACCOUNTID, SURNAME, FIRSTNAME"), QStringLiteral("DEBTORS"),
                                                                   QStringLiteral("ACCOUNTID = ?")),
                                      {accountId});
        if (!held) return std::nullopt;
        return ledger::HeldParty{held->value(0), text(held->value(1)) + QLatin1Char(' ') + text(held->value(2))};
    };
    party.place = [&] {
        // The setup is read from the database only if this callback runs and the caller passed
        // none.
        const DebtorLedgerSetup s = setup ? *setup : readDebtorLedgerSetup(db);
        return ledger::SubAccountPlace{s.mainAccount, s.accountTypeId};
    };
    party.store = [&](int account) {
        db.execute(QStringLiteral("UPDATE DEBTORS SET GLACCOUNTID = ? WHERE ACCOUNTID = ?"), {account, accountId});
    };
    return ledger::partyAccount(db, known, party);
}

}  // namespace qm::debtors
