/*
 * Finds cheque holders, bars or clears them, checks a typed cheque and saves its holder. The two
 * checks belong before the save, since saveChequeHolder repeats neither: missingChequeField looks
 * only at the entry, unstorableChequeField also needs the database. The cheque's own number, bank
 * and account are not stored here; they pass through into the ChequeDetails handed back.
 */
#include "sale/cheques.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/textcheck.h"

namespace qm::pos {

QList<ChequeHolderRow> findChequeHolders(DbConnection& db, const QString& namePrefix)
{
    const Dialect::Condition c = db.dialect().textStartsWith(QStringLiteral("FULLNAME"), namePrefix);
    QSqlQuery q = db.exec(QStringLiteral("SELECT HOLDERID, FULLNAME, BADACCOUNT, CONTACT FROM CHEQUEHOLDER WHERE ") + c.sql
                              + QStringLiteral(" ORDER BY FULLNAME"),
                          c.binds);
    QList<ChequeHolderRow> out;
    // A null BADACCOUNT converts to 0 and reads as not barred; the insert in saveChequeHolder
    // leaves that column out.
    while (q.next())
        out << ChequeHolderRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() != 0, q.value(3).toString()};
    return out;
}

void setHolderBarred(DbConnection& db, int holderId, bool barred)
{
    db.execute(QStringLiteral("UPDATE CHEQUEHOLDER SET BADACCOUNT = ? WHERE HOLDERID = ?"), {barred ? 1 : 0, holderId});
}

std::optional<QString> missingChequeField(const ChequeEntry& e)
{
    // The first gap in this order is the one reported. Text made of spaces counts as filled in.
    if (e.name.isEmpty()) return QStringLiteral("Enter the name of the cheque holder");
    if (e.chequeNo.isEmpty()) return QStringLiteral("Enter the cheque number");
    if (e.bank.isEmpty()) return QStringLiteral("Enter the bank name");
    if (e.bankAccountNo.isEmpty()) return QStringLiteral("Enter Bank account number");
    if (e.contact.isEmpty()) return QStringLiteral("Enter contact information");
    return std::nullopt;
}

std::optional<QString> unstorableChequeField(DbConnection& db, const ChequeEntry& e)
{
    QString problem = firstTextProblem(db, QStringLiteral("CHEQUEHOLDER"),
                                       {{QStringLiteral("FULLNAME"), QStringLiteral("Cheque holder name"), e.name},
                                        {QStringLiteral("CONTACT"), QStringLiteral("Contact"), e.contact}});
    // The second table is consulted only when the holder's own texts fit, so one problem is
    // reported at a time.
    if (problem.isEmpty())
        problem = firstTextProblem(db, QStringLiteral("TRANSACTIONS"),
                                   {{QStringLiteral("CHEQUENUMBER"), QStringLiteral("Cheque number"), e.chequeNo},
                                    {QStringLiteral("BANKNAME"), QStringLiteral("Bank name"), e.bank},
                                    {QStringLiteral("BANKACCOUNTNO"), QStringLiteral("Bank account number"), e.bankAccountNo}});
    if (problem.isEmpty()) return std::nullopt;
    return problem;
}

ChequeDetails saveChequeHolder(DbConnection& db, ChequeEntry& e, int userId, const QDate& today)
{
    Transaction tx(db);
    bool numeric = false;
    const int taken = e.holderId.trimmed().toInt(&numeric);
    bool barredNow = false;
    int id = 0;
    if (numeric) {
        // Read with a lock, so the bar seen here cannot be changed by another till before the
        // commit.
        const auto row = db.firstRow(db.dialect().selectForUpdate(QStringLiteral("HOLDERID, BADACCOUNT"), QStringLiteral("CHEQUEHOLDER"),
                                                                  QStringLiteral("HOLDERID = ?")),
                                     {taken});
        if (row) {
            id = taken;
            barredNow = row->value(1).toInt() != 0;
        }
    }
    // Reached when no holder was taken, and also when the number taken has no row any more: both
    // create a new holder under a fresh number.
    if (id == 0) {
        id = int(Counters::take(db, QStringLiteral("NEXTCHEQUEHOLDERNO")));
        db.execute(QStringLiteral("INSERT INTO CHEQUEHOLDER (HOLDERID, FULLNAME, CONTACT, USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?)"),
                   {id, e.name, e.contact, userId, today});
    } else {
        db.execute(QStringLiteral("UPDATE CHEQUEHOLDER SET FULLNAME = ?, CONTACT = ?, USERID = ?, TIMETRANS = ? WHERE HOLDERID = ?"),
                   {e.name, e.contact, userId, today, id});
    }
    tx.commit();
    // Set after the commit, so saving the same entry again updates this holder instead of creating
    // another, and a save that throws leaves the entry as it was.
    e.holderId = QString::number(id);
    // A barred holder's name and contact are still saved; only the details are withheld. Either
    // sign is enough: the bar noted when the holder was taken, or the one just read.
    if (e.blocked || barredNow) return {};
    // Filled by position, so the order must follow the fields of ChequeDetails.
    return {id, e.name, e.chequeNo, e.bank, e.bankAccountNo, e.contact};
}

}  // namespace qm::pos
