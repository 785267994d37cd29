/*
 * Reads a tender's rows from TENDERDENOMINATIONS and writes an edited list back. A tender's name
 * is first turned into its type, which then keys both the load and the save; 0 stands for no
 * tender. A save checks the whole list before its transaction opens, then updates or inserts row
 * by row. Nothing is kept between calls, so the ids carried in the list are what tie a save to an
 * earlier load.
 */
#include "tillcash/denominations.h"

#include "core/figures.h"
#include "core/dbconnection.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/workstation.h"

namespace qm::tillcash {

namespace {
const QString kDenominationsError = QStringLiteral("Denominations Error");
}

int Denominations::tenderIdOf(DbConnection& db, const QString& name)
{
    const auto t = tenderTypeNamed(db, name);
    return t ? t->tranType : 0;
}

QList<Denomination> Denominations::ofTender(DbConnection& db, int tenderId)
{
    QList<Denomination> list;
    QSqlQuery q = db.exec(QStringLiteral("SELECT DENOMINATIONID, DENOMINATIONNAME, DENOMINATIONVALUE FROM TENDERDENOMINATIONS "
                                         "WHERE TENDERTYPE = ? ORDER BY DENOMINATIONID"),
                          {tenderId});
    while (q.next()) {
        // Tested before the conversion, so an empty value does not turn up as a denomination of
        // some amount. The box shows once per such row, and the rows after it are still read.
        if (q.value(2).isNull()) {
            msgBox(QStringLiteral("The value must be numeric"), QStringLiteral("Tender Denomination Error"), MsgIcon::Warning);
            continue;
        }
        list << Denomination{q.value(0).toInt(), q.value(1).toString(), Money::fromVariant(q.value(2))};
    }
    return list;
}

Denominations::SaveResult Denominations::save(DbConnection& db, int tenderId, const QList<Denomination>& rows, int userId)
{
    if (tenderId == 0) {
        msgBox(QStringLiteral("Invalid Tender. Select the tender that has these denominations"), kDenominationsError,
               MsgIcon::Warning);
        return SaveResult::Refused;
    }
    if (rows.isEmpty()) {
        msgBox(QStringLiteral("Specify the denominations before saving"), kDenominationsError, MsgIcon::Warning);
        return SaveResult::Refused;
    }
    // The whole list is checked before the first write, so one value over the limit refuses the
    // rows before it as well.
    for (const Denomination& d : rows)
        if (beyondLimit(Figure::Amount, d.value)) {
            msgBox(d.name + QStringLiteral(": ") + beyondLimitText(QStringLiteral("Value"), Figure::Amount), kDenominationsError,
                   MsgIcon::Warning);
            return SaveResult::Refused;
        }
    // One time for the whole save, so its rows carry the same TIMETRANS.
    const QDateTime now = Clock::now();
    Transaction tx(db);
    for (const Denomination& d : rows) {
        const int updated =
            d.id == 0 ? 0
                      : db.execute(QStringLiteral("UPDATE TENDERDENOMINATIONS SET DENOMINATIONNAME = ?, DENOMINATIONVALUE = ?, "
                                                  "TENDERTYPE = ?, USERID = ?, TIMETRANS = ? WHERE DENOMINATIONID = ?"),
                                   {d.name, d.value.toVariant(), tenderId, userId, now, d.id});
        // Reached by a new row (id 0) and by a row whose id matched nothing in the table. With ids
        // 4, 0 and 9, where 9 is gone, 4 is updated and the other two are inserted without an id
        // of their own. Stored rows absent from the list are left as they are.
        if (updated == 0)
            db.execute(QStringLiteral("INSERT INTO TENDERDENOMINATIONS (DENOMINATIONNAME, DENOMINATIONVALUE, TENDERTYPE, USERID, "
                                      "TIMETRANS) VALUES (?, ?, ?, ?, ?)"),
                       {d.name, d.value.toVariant(), tenderId, userId, now});
    }
    tx.commit();
    msgBox(QStringLiteral("Denominations Saved Successfully"), QStringLiteral("Tender Denominations"), MsgIcon::Information);
    return SaveResult::Saved;
}

}  // namespace qm::tillcash
