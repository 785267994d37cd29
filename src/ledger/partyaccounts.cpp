/*
 * Finds the chart account a party's postings go on, or opens one. partyAccount answers a known
 * account without a lock; otherwise it takes the numbering lock, then the party's row, looks
 * again, and only then opens a sub-account and stores its id on the row. nextSubAccountNo itself
 * locks nothing, so the numbering must be held before it is called.
 */
#include "ledger/partyaccounts.h"

#include "core/dbconnection.h"
#include "ledger/chartofaccounts.h"

#include <QSqlQuery>

namespace qm::ledger {

bool isLedgerAccount(DbConnection& db, const QVariant& accountId)
{
    if (!accountId.isValid() || accountId.isNull()) return false;
    bool numeric = false;
    const qint64 id = accountId.toLongLong(&numeric);
    if (!numeric || id == 0) return false;
    return db.firstRowPrepared(QStringLiteral("SELECT ACCOUNTID FROM ACC_ACCOUNTNAMES WHERE ACCOUNTID = ?"), {id}).has_value();
}

void holdAccountNumbering(DbConnection& db)
{
    // SQLite's write transaction already holds the whole file.
    if (const QString lock = db.dialect().lockTableAgainstWriters(QStringLiteral("ACC_ACCOUNTNAMES")); !lock.isEmpty())
        db.exec(lock).finish();
}

QString nextSubAccountNo(DbConnection& db, const QString& mainAccount)
{
    // Sub-numbers are text; the highest is found by value, so that "1000"
    // follows "999" and a stray text sub-number never stops the account.
    QSqlQuery q = db.exec(QStringLiteral("SELECT SUBACCOUNTNO FROM ACC_ACCOUNTNAMES WHERE MAINACCOUNTNO = ?"), {mainAccount});
    qint64 highest = 0;
    while (q.next()) {
        bool ok = false;
        const qint64 n = q.value(0).toString().trimmed().toLongLong(&ok);
        if (ok && n > highest) highest = n;
    }
    // The width of 3 only pads: a highest of 41 gives "042".
    return QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

int openSubAccount(DbConnection& db, const SubAccountPlace& place, const QString& name)
{
    Transaction tx(db);
    // partyAccount holds the numbering already; a caller that comes straight here needs it before
    // the highest number is read.
    holdAccountNumbering(db);
    const int id = insertAccount(db, place.mainAccount, nextSubAccountNo(db, place.mainAccount), place.typeId, name, false);
    tx.commit();
    return id;
}

qint64 partyAccount(DbConnection& db, std::optional<qint64> known, const PartyRow& party)
{
    if (known && *known != 0) return *known;
    Transaction tx(db);
    holdAccountNumbering(db);
    const std::optional<HeldParty> held = party.hold();
    qint64 account = 0;
    // A party that is not there opens nothing, and the answer stays 0.
    if (held) {
        if (isLedgerAccount(db, held->account)) {
            account = held->account.toLongLong();
        } else {
            account = openSubAccount(db, party.place(), held->name);
            party.store(int(account));
        }
    }
    tx.commit();
    return account;
}

}  // namespace qm::ledger
