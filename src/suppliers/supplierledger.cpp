/*
 * Resolves the ledger account a supplier posts on, passing the shared party-account routine
 * callbacks that hold the supplier's row, say where a new sub-account belongs and store its id.
 */
#include "suppliers/supplierledger.h"

#include "core/dbconnection.h"
#include "core/valueconv.h"
#include "ledger/partyaccounts.h"

namespace qm::catalogue {

qint64 supplierLedgerAccount(DbConnection& db, int supplierCode, const std::optional<CreditorAccountSettings>& settings)
{
    // Mostly the account is there: one read, nothing held.
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT A.ACCOUNTID FROM SUPPLIERS S LEFT JOIN ACC_ACCOUNTNAMES A "
                                                        "ON A.ACCOUNTID = S.GLACCOUNTID WHERE S.SUPPLIERCODE = ?"),
                                         {supplierCode});
    // No supplier row gives 0 here, before any callback can run or any account be opened.
    if (!row) return 0;
    // The left join gives null when GLACCOUNTID matches no chart row, so an id the chart does not
    // hold counts as no account.
    const std::optional<qint64> known = row->value(0).isNull() ? std::nullopt : std::optional<qint64>(row->value(0).toLongLong());
    ledger::PartyRow party;
    party.hold = [&]() -> std::optional<ledger::HeldParty> {
        const auto held = db.firstRow(db.dialect().selectForUpdate(QStringLiteral("GLACCOUNTID, SUPPLIERNAME"), QStringLiteral("SUPPLIERS"),
                                                                   QStringLiteral("SUPPLIERCODE = ?")),
                                      {supplierCode});
        if (!held) return std::nullopt;
        return ledger::HeldParty{held->value(0), held->value(1).isNull() ? QString() : held->value(1).toString()};
    };
    party.place = [&] {
        // The settings row is read only when this callback runs and the caller gave none; without
        // a settings row, a default-made value stands in.
        const CreditorAccountSettings s = settings ? *settings : Suppliers::creditorSettings(db).value_or(CreditorAccountSettings{});
        return ledger::SubAccountPlace{s.mainAccount, isNumeric(s.accountTypeId) ? toInt32(s.accountTypeId) : 0};
    };
    party.store = [&](int account) {
        db.execute(QStringLiteral("UPDATE SUPPLIERS SET GLACCOUNTID = ? WHERE SUPPLIERCODE = ?"), {account, supplierCode});
    };
    return ledger::partyAccount(db, known, party);
}

}  // namespace qm::catalogue
