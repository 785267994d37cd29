/*
 * Reads, replaces and looks up the account lines of the journal setups, kept per transaction type
 * or per tender. A setup is loaded as a list of SetupLine and saved by deleting the key's rows and
 * inserting the list again, so a save needs the full list and not just the changed lines.
 * findSetupAccount turns a typed number into a line that carries the account alone; the side, and
 * for a type setup the cost type, must be filled in before that line is saved. The remaining
 * functions supply the keys and names to choose from.
 */
#include "ledger/journalsetup.h"

#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "ledger/accountnumbers.h"
#include "ledger/postingengine.h"

#include <QSqlQuery>

namespace qm::ledger {

// Both joins are inner joins, so a setup row comes back only when its cost type and its account
// are each found. The q.value() indexes below follow the order of the SELECT list and must change
// with it.
QVector<SetupLine> loadTranTypeSetup(DbConnection& db, int tranType)
{
    QSqlQuery q = db.exec(QStringLiteral(
                              "SELECT AC.ACCOUNTNO, JS.ACCOUNTID, CT.COSTTYPENAME, JS.COSTTYPEID, JS.JOURNALSIDE, AC.ACCOUNTNAME "
                              "FROM ACC_JOURNALSETUP JS INNER JOIN ACC_COSTTYPES CT ON JS.COSTTYPEID = CT.COSTTYPEID "
                              "INNER JOIN VIEW_ACCACCOUNTNAMES AC ON JS.ACCOUNTID = AC.ACCOUNTID WHERE JS.TRANTYPE = ? "
                              "ORDER BY JS.SETUPLINE"),
                          {tranType});
    QVector<SetupLine> lines;
    while (q.next()) {
        SetupLine l;
        l.accountNo = q.value(0).toString();
        l.accountId = q.value(1).toInt();
        l.costTypeName = q.value(2).toString();
        l.costTypeId = q.value(3).toInt();
        l.side = q.value(4).toString();
        l.accountName = q.value(5).toString();
        lines.append(l);
    }
    return lines;
}

// Leaves costTypeName empty and costTypeId at 0, since the tender table has no cost type. The
// columns come in another order than in loadTranTypeSetup: here 2 is the name and 3 the side.
QVector<SetupLine> loadTenderSetup(DbConnection& db, int tenderType)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT AC.ACCOUNTNO, JS.ACCOUNTID, AC.ACCOUNTNAME, JS.JOURNALSIDE "
                                         "FROM ACC_JOURNALSETUP_TENDERS JS INNER JOIN VIEW_ACCACCOUNTNAMES AC "
                                         "ON JS.ACCOUNTID = AC.ACCOUNTID WHERE JS.TENDERTYPE = ? ORDER BY AC.ACCOUNTNO"),
                          {tenderType});
    QVector<SetupLine> lines;
    while (q.next()) {
        SetupLine l;
        l.accountNo = q.value(0).toString();
        l.accountId = q.value(1).toInt();
        l.accountName = q.value(2).toString();
        l.side = q.value(3).toString();
        lines.append(l);
    }
    return lines;
}

// Stores only the ids and the side; the account number, account name and cost type name in the
// lines are ignored and come back through the joins on the next load.
void saveTranTypeSetup(DbConnection& db, int tranType, const QVector<SetupLine>& lines)
{
    if (lines.isEmpty()) return;
    // The delete and the inserts share one transaction, so a failure part way never commits a
    // setup with only some of its lines.
    Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {tranType});
    // Read once before the loop, so that the rows of one save carry the same date even across
    // midnight.
    const QDate today = Clock::today();
    for (const SetupLine& l : lines)
        db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID, TIMETRANS) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {tranType, l.accountId, l.costTypeId, l.side, postingUserId(), today});
    tx.commit();
}

// Works as saveTranTypeSetup does, but on the tender table; a cost type set in a line is not
// stored.
void saveTenderSetup(DbConnection& db, int tenderType, const QVector<SetupLine>& lines)
{
    if (lines.isEmpty()) return;
    Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP_TENDERS WHERE TENDERTYPE = ?"), {tenderType});
    const QDate today = Clock::today();
    for (const SetupLine& l : lines)
        db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP_TENDERS (TENDERTYPE, ACCOUNTID, JOURNALSIDE, USERID, TIMETRANS) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {tenderType, l.accountId, l.side, postingUserId(), today});
    tx.commit();
}

// Splits the typed number, refuses a main account, then looks the rest up by main and sub number.
// Both refusals show their own warning, so a caller that gets nullopt need not add one.
std::optional<SetupLine> findSetupAccount(DbConnection& db, const QString& typedNo, bool cashBook)
{
    QString mainNo, subNo, branch;
    SplitGLAccountNo(false, typedNo, mainNo, subNo, branch);
    // Text that is not numeric becomes -1, which keeps it apart from a real zero: a sub number
    // "000" gives 0 and is refused as a main account, while "A01" gives -1 and goes on to the
    // lookup.
    const auto value = [](const QString& t) { return isNumeric(t) ? t.trimmed().toDouble() : -1.0; };
    if (value(mainNo) == 0 || value(subNo) == 0) {
        msgBox(QStringLiteral("Invalid Account Number. Main Account can not be posted  to."),
               QStringLiteral("Journal Creation Error"), MsgIcon::Warning);
        return std::nullopt;
    }
    // The condition on ISCASHACC is chosen from two fixed texts, and the typed parts are bound.
    // NULL counts as not a cash account. The branch part plays no role in the search, and if
    // several accounts match, the lowest ACCOUNTID wins.
    const auto r = db.firstRow(QStringLiteral("SELECT ACCOUNTID, ACCOUNTNAME, ACCOUNTNO FROM VIEW_ACCACCOUNTNAMES WHERE ") +
                                   (cashBook ? QStringLiteral("ISCASHACC = 1") : QStringLiteral("(ISCASHACC IS NULL OR ISCASHACC = 0)")) +
                                   QStringLiteral(" AND MAINACCOUNTNO = ? AND SUBACCOUNTNO = ? ORDER BY ACCOUNTID"),
                               {mainNo, subNo});
    if (!r) {
        msgBox(QStringLiteral("Account number not found"), QStringLiteral("Journal Creation Error"), MsgIcon::Warning);
        return std::nullopt;
    }
    SetupLine l;
    l.accountId = r->value(0).toInt();
    l.accountName = r->value(1).toString();
    // The number is kept as it was typed; ACCOUNTNO from the row is not used.
    l.accountNo = typedNo;
    return l;
}

QStringList setupKeys(DbConnection& db, bool tenders)
{
    QStringList keys;
    QSqlQuery q = db.exec(tenders ? QStringLiteral("SELECT TENDERTYPE FROM TENDERS ORDER BY TENDERTYPE")
                                  : QStringLiteral("SELECT TRANTYPE FROM TRANTYPE ORDER BY TRANTYPE"));
    while (q.next()) keys << q.value(0).toString();
    return keys;
}

// Gives nullopt when the query yields no valid value, which lets a caller tell an unknown key from
// a key whose name is empty.
std::optional<QString> setupKeyName(DbConnection& db, bool tenders, int key)
{
    const QVariant name = db.scalar(tenders ? QStringLiteral("SELECT TENDERNAME FROM TENDERS WHERE TENDERTYPE = ?")
                                            : QStringLiteral("SELECT DESCRIPTION FROM TRANTYPE WHERE TRANTYPE = ?"),
                                    {key});
    if (!name.isValid()) return std::nullopt;
    return name.toString();
}

QStringList costTypeNames(DbConnection& db)
{
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT COSTTYPENAME FROM ACC_COSTTYPES ORDER BY COSTTYPENAME"));
    while (q.next()) names << q.value(0).toString();
    return names;
}

// The id comes back as text, whereas SetupLine holds it as an int, so it has to be converted
// before it goes into a line.
std::optional<QString> costTypeId(DbConnection& db, const QString& name)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT COSTTYPEID FROM ACC_COSTTYPES WHERE COSTTYPENAME = ?"), {name});
    if (!id.isValid()) return std::nullopt;
    return id.toString();
}

}  // namespace qm::ledger
