#include "debtors/renumbering.h"
#include "debtors/exchangeddebtors.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/schema.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace qm::debtors {

namespace {

const QString kSystemAccountNo = QStringLiteral("SYS00001");
// The id the previous version gave its system account.
const QString kOldSystemId = QStringLiteral("Sys00001");
// An id in the map's text form, the same on every engine.
const QString kIdAsText = QStringLiteral("CAST(%1 AS VARCHAR(40))");

QString mapped(const QString& column) { return kIdAsText.arg(column); }

// The renumbering of one table's ids: straight to the new id where nothing
// keeps them unique, else by way of the negative new id, so that no id is
// taken twice half-way (an old id may be another account's new one).
void follow(DbConnection& db, const QString& table, bool unique)
{
    const QString newId = QStringLiteral("(SELECT M.NEWID FROM %1 M WHERE M.OLDID = %2)").arg(kAccountMapTable, mapped(table + QStringLiteral(".ACCOUNTID")));
    const QString inMap = QStringLiteral("%1 IN (SELECT OLDID FROM %2)").arg(mapped(QStringLiteral("ACCOUNTID")), kAccountMapTable);
    if (table == QLatin1String("DEBTORS")) {
        db.execute(QStringLiteral("UPDATE DEBTORS SET ACCOUNTID = -%1 WHERE %2").arg(newId, inMap));
        db.execute(QStringLiteral("UPDATE DEBTORS SET ACCOUNTID = -ACCOUNTID WHERE ACCOUNTID < 0"));
    } else if (table == QLatin1String("DEBTOR_BALS")) {
        db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET ACCOUNTID = -%1 WHERE %2").arg(newId, inMap));
        db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET ACCOUNTID = -ACCOUNTID WHERE ACCOUNTID < 0"));
    } else {
        Q_ASSERT(!unique);
        db.execute(QStringLiteral("UPDATE DEBTOR_BALSHISTORY SET ACCOUNTID = %1 WHERE %2").arg(newId, inMap));
    }
}

}  // namespace

int renumberAccountsForUpgrade(DbConnection& db, bool temporaryTextOrder)
{
    Transaction tx(db);
    // The accounts in the order of their old ids; the system account apart.
    QStringList ids;
    QString systemId;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID, ACCOUNTNO FROM DEBTORS ORDER BY ACCOUNTID"));
        while (q.next()) {
            const QString id = q.value(0).toString().trimmed();
            const bool system = q.value(1).toString().trimmed().compare(kSystemAccountNo, Qt::CaseInsensitive) == 0 ||
                                id.compare(kOldSystemId, Qt::CaseInsensitive) == 0;
            if (system && systemId.isEmpty()) systemId = id;
            else ids << id;
        }
    }
    if (ids.size() >= std::numeric_limits<int>::max() - 1)
        throw AppError(AppError::Overflow, QStringLiteral("Overflow"));
    QList<int> order(ids.size());
    for (int i = 0; i < ids.size(); ++i) order[i] = i;
    if (temporaryTextOrder)
        std::stable_sort(order.begin(), order.end(), [](int a, int b) {
            return QStringLiteral("00QEL%1").arg(a + 1) < QStringLiteral("00QEL%1").arg(b + 1);
        });

    db.ddl(QStringLiteral("CREATE TEMPORARY TABLE %1 (OLDID VARCHAR(40) NOT NULL PRIMARY KEY, NEWID INTEGER NOT NULL)").arg(kAccountMapTable));
    const QString add = QStringLiteral("INSERT INTO QM_ACCOUNTMAP (OLDID, NEWID) VALUES (?, ?)");
    db.execute(add, {kOldSystemId, 1});
    if (!systemId.isEmpty() && systemId != kOldSystemId) db.execute(add, {systemId, 1});
    for (int i = 0; i < order.size(); ++i) db.execute(add, {ids[order[i]], i + 2});

    follow(db, QStringLiteral("DEBTORS"), true);
    follow(db, QStringLiteral("DEBTOR_BALS"), true);
    follow(db, QStringLiteral("DEBTOR_BALSHISTORY"), false);

    // The system account: made when there was none, marked as such when
    // there was; a balance row with both balances, empty ones made 0.
    if (db.exists(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE ACCOUNTID = 1")))
        db.execute(QStringLiteral("UPDATE DEBTORS SET ACCOUNTNO = ?, FIRSTNAME = 'SYSTEM', SURNAME = 'SYSTEM', CLASSCODE = 1, ONHOLD = 1 "
                                  "WHERE ACCOUNTID = 1"),
                   {kSystemAccountNo});
    else
        db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, FIRSTNAME, SURNAME, CLASSCODE, ONHOLD) "
                                  "VALUES (1, ?, 'SYSTEM', 'SYSTEM', 1, 1)"),
                   {kSystemAccountNo});
    if (db.exists(QStringLiteral("SELECT ACCOUNTID FROM DEBTOR_BALS WHERE ACCOUNTID = 1")))
        db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET OPENING_BALANCE = COALESCE(OPENING_BALANCE, 0), "
                                  "CURRENT_BALANCE = COALESCE(CURRENT_BALANCE, 0) WHERE ACCOUNTID = 1"));
    else
        db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (1, 0, 0)"));
    // An account without a number (the previous version's branch exchange
    // took accounts in so), which no look-up finds, gets a free one.
    numberAccountsWithoutNumber(db);
    tx.commit();
    return int(ids.size());
}

void dropAccountMap(DbConnection& db) { db.ddl(QStringLiteral("DROP TABLE %1").arg(kAccountMapTable)); }

void ensureIntegerAccountIds(DbConnection& db)
{
    for (const char* t : {"DEBTORS", "DEBTOR_BALS", "DEBTOR_BALSHISTORY"})
        ensureIntegerColumn(db, QString::fromLatin1(t), QStringLiteral("ACCOUNTID"));
}

}  // namespace qm::debtors
