/*
 * Finds, numbers, saves and deletes transaction types, and keeps a matching TENDERS row for those
 * flagged with a tender value. The type number arrives as typed text and is converted to 16 bits
 * before it reaches a query. takeNextNumber commits in a transaction of its own, so a number it
 * gives out is used up whether or not a save follows. save finishes its checks before it opens a
 * transaction that covers both tables.
 */
#include "reference/trantypes.h"

#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/figures.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "core/textcheck.h"

namespace qm::reference {

// A fixed list, not read from the database. save does not compare a record's module with it, so
// find can return a module that is not listed here.
QStringList TranTypes::modules()
{
    return {QStringLiteral("Breakages"), QStringLiteral("IBT Despatch"), QStringLiteral("IBT Receipt"), QStringLiteral("POS"),
            QStringLiteral("Receiving"), QStringLiteral("Returns"), QStringLiteral("OTC to Dispense"), QStringLiteral("System")};
}

QStringList TranTypes::categoryNames(DbConnection& db)
{
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT CATEGORYNAME FROM TRANCATEGORY ORDER BY CATEGORYNAME"));
    while (q.next()) names << q.value(0).toString();
    return names;
}

std::optional<int> TranTypes::categoryId(DbConnection& db, const QString& name)
{
    // The dialect supplies the comparison that fills %1, and the name is bound to it. If several
    // categories match, the ordering makes the lowest id win.
    const QVariant v = db.scalar(
        QStringLiteral("SELECT CATEGORYID FROM TRANCATEGORY WHERE %1 ORDER BY CATEGORYID").arg(db.dialect().textEquals(QStringLiteral("CATEGORYNAME"))),
        {name});
    // An invalid value means no category was found, which keeps that case apart from an id of 0.
    if (!v.isValid()) return std::nullopt;
    return v.toInt();
}

std::optional<TranTypeRecord> TranTypes::find(DbConnection& db, const QString& numberText)
{
    int number = 0;
    try {
        // Text that does not fit 16 bits, such as 40000, is answered as not found without a query.
        number = toInt16(numberText);
    } catch (const AppError&) {
        return std::nullopt;  // no type can carry such a number
    }
    // The inner join means a type whose category is missing is not found here, although save looks
    // at TRANTYPE alone and would update it.
    const auto row = db.firstRow(
        QStringLiteral("SELECT TRANTYPE.TRANTYPE, TRANTYPE.CATEGORYID, TRANTYPE.DESCRIPTION, TRANTYPE.MODULE, TRANTYPE.TENDERTYPE, "
                       "TRANCATEGORY.CATEGORYNAME, TRANTYPE.TENDERVALUE FROM TRANTYPE INNER JOIN TRANCATEGORY ON "
                       "TRANTYPE.CATEGORYID = TRANCATEGORY.CATEGORYID WHERE TRANTYPE.TRANTYPE = ?"),
        {number});
    if (!row) return std::nullopt;
    TranTypeRecord r;
    r.tranType = row->value(0).toInt();
    r.categoryId = row->value(1).toInt();
    r.description = row->value(2).toString();
    r.module = row->value(3).toString();
    r.tenderType = row->value(4).toString();
    r.categoryName = row->value(5).toString();
    r.tenderValue = yesNo(row->value(6));
    return r;
}

std::optional<QString> TranTypes::numberRefusal(const QString& numberText)
{
    return wholeNumberRefusal(QStringLiteral("Trans Type No"), Figure::TypeNo, numberText);
}

std::optional<int> TranTypes::takeNextNumber(DbConnection& db)
{
    Transaction tx(db);
    // Without a CONTROLS row nothing is taken from the counter and the caller gets no number.
    if (!SettingsRow::controlsExists(db)) return std::nullopt;
    const qint64 n = Counters::take(db, QStringLiteral("NEXTTRANSTYPENO"));
    tx.commit();
    return int(n);
}

bool TranTypes::save(DbConnection& db, const QString& numberText, const TranTypeRecord& r, int userId)
{
    // Runs before toInt16 below, so a bad number is answered with a message and false, not with an
    // exception.
    if (const auto refused = numberRefusal(numberText)) {
        msgBox(*refused, QStringLiteral("Transaction Type Error"), MsgIcon::Warning);
        return false;
    }
    // No result is used here, so a text it refuses can stop the save only by an exception, unlike
    // the refused number above.
    checkTextFields(db, QStringLiteral("TRANTYPE"),
                    {{QStringLiteral("DESCRIPTION"), QStringLiteral("Description"), r.description},
                     {QStringLiteral("MODULE"), QStringLiteral("Module"), r.module},
                     {QStringLiteral("TENDERTYPE"), QStringLiteral("Tender Type"), r.tenderType}});
    const int number = toInt16(numberText);
    Transaction tx(db);
    // Decides between update and insert inside the transaction, so saving an existing number
    // overwrites that type.
    if (db.exists(QStringLiteral("SELECT 1 FROM TRANTYPE WHERE TRANTYPE = ?"), {number})) {
        db.execute(QStringLiteral("UPDATE TRANTYPE SET DESCRIPTION = ?, MODULE = ?, CATEGORYID = ?, TENDERTYPE = ?, TENDERVALUE = ? "
                                  "WHERE TRANTYPE = ?"),
                   {r.description, r.module, r.categoryId, r.tenderType, int(r.tenderValue), number});
    } else {
        db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDERVALUE) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {number, r.description, r.module, r.categoryId, r.tenderType, int(r.tenderValue)});
    }
    // The column names cross over here: TENDERS.TENDERTYPE holds the type's number, while
    // TENDERNAME takes the text from tenderType. With the flag off, TENDERS is not touched.
    if (r.tenderValue) {
        const QDate today = Clock::today();
        if (db.exists(QStringLiteral("SELECT 1 FROM TENDERS WHERE TENDERTYPE = ?"), {number}))
            db.execute(QStringLiteral("UPDATE TENDERS SET TENDERNAME = ?, TRANSDATE = ?, USERID = ? WHERE TENDERTYPE = ?"),
                       {r.tenderType, today, userId, number});
        else
            db.execute(QStringLiteral("INSERT INTO TENDERS (TENDERTYPE, TENDERNAME, TRANSDATE, USERID) VALUES (?, ?, ?, ?)"),
                       {number, r.tenderType, today, userId});
    }
    // Commits the type and its tender together, so an exception in the tender part leaves neither
    // written.
    tx.commit();
    return true;
}

bool TranTypes::remove(DbConnection& db, const QString& numberText)
{
    int number = 0;
    try {
        number = toInt16(numberText);
    } catch (const AppError&) {
        return false;
    }
    // The count of deleted rows tells the outcome: false means no type had that number, the same
    // answer as for text that is no valid number.
    return db.execute(QStringLiteral("DELETE FROM TRANTYPE WHERE TRANTYPE = ?"), {number}) > 0;
}

}  // namespace qm::reference
