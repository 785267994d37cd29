/*
 * Saves a sales person from a form, as an update or a new record. The checks run before the
 * transaction opens, and the first one that fails shows its warning and returns the box to focus.
 * After that the existence test and the write share one transaction, which is committed before the
 * success message appears.
 */
#include "customers/salespersons.h"

#include "core/dbconnection.h"
#include "core/messages.h"

namespace qm::pos {

RecordSave saveSalesPerson(DbConnection& db, const SalesPersonForm& f, int userId)
{
    const QString title = QStringLiteral("Sales Rep Error");
    if (f.surname.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Enter Sales Rep Surname"), title, MsgIcon::Warning);
        return {false, 0, PersonField::Surname};
    }
    if (f.firstName.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Enter Sales Rep Firstname"), title, MsgIcon::Warning);
        return {false, 0, PersonField::FirstName};
    }
    if (auto refused = refuseUnstorableText(db, QStringLiteral("SALESPERSONS"),
                                            personBoxes(f.surname, f.firstName, f.street, f.area, f.city, f.cellPhone,
                                                        QStringLiteral("CELLPHONE")),
                                            title))
        return *refused;
    // Active is written as 1 on every save, so saving an inactive person makes them active again.
    // USERID takes the user passed in by the caller, on updates too.
    const QVariantList details = storedTexts({f.surname, f.firstName, f.street, f.area, f.city, f.cellPhone}) + QVariantList{1, userId};
    int id = recordIdOf(f.idText);
    Transaction tx(db);
    // A zero id, or one no longer on file, leads to a new record under the next free number.
    if (id != 0 && db.exists(QStringLiteral("SELECT SALESPERSONID FROM SALESPERSONS WHERE SALESPERSONID = ?"), {id})) {
        db.execute(QStringLiteral("UPDATE SALESPERSONS SET SURNAME = ?, FIRSTNAME = ?, STREET = ?, AREA = ?, CITY = ?, CELLPHONE = ?, "
                                  "ACTIVE = ?, USERID = ? WHERE SALESPERSONID = ?"),
                   details + QVariantList{id});
    } else {
        id = insertWithNextId(db, QStringLiteral("SALESPERSONS"), QStringLiteral("SALESPERSONID"), [&](int next) {
            db.execute(QStringLiteral("INSERT INTO SALESPERSONS (SALESPERSONID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONE, ACTIVE, "
                                      "USERID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       QVariantList{next} + details);
        });
    }
    tx.commit();
    // The success message carries the error title, as staff know it.
    msgBox(QStringLiteral("Sales Rep saved successfully"), title, MsgIcon::Information);
    // The returned id is the one actually written, which for a new record differs from what the
    // form held.
    return {true, id, {}};
}

}  // namespace qm::pos
