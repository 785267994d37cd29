/*
 * Saves lay-by accounts from a form and moves their balances by relative updates. A save checks
 * the form first and opens its transaction only once nothing is refused, then updates or inserts
 * and commits before reporting success. The two paths stay apart on purpose: saving an existing
 * account leaves CURRENTBALANCE alone, and changeLaybyBalance touches nothing else.
 */
#include "customers/layby.h"

#include "core/dbconnection.h"
#include "core/messages.h"

namespace qm::pos {

RecordSave saveLaybyAccount(DbConnection& db, const LaybyForm& f)
{
    auto refuse = [](const QString& text, const QString& title, PersonField focus) {
        msgBox(text, title, MsgIcon::Warning);
        return RecordSave{false, 0, focus};
    };
    if (f.surname.trimmed().isEmpty())
        return refuse(QStringLiteral("Enter Customer Surname"), QStringLiteral("Layby Error"), PersonField::Surname);
    if (f.firstName.trimmed().isEmpty())
        return refuse(QStringLiteral("Enter Customer firstname"), QStringLiteral("Layby Error"), PersonField::FirstName);
    if (f.cellPhone.trimmed().isEmpty())
        return refuse(QStringLiteral("Cellphone is needed for each Customer"), QStringLiteral("Customer Error"),
                      PersonField::FirstName);
    {
        QList<BoxText> boxes = personBoxes(f.surname, f.firstName, f.street, f.area, f.city, f.cellPhone, QStringLiteral("CELLPHONENO"));
        // personBoxes is not given the e-mail, so its box is added here to be checked against its
        // column like the others.
        boxes << BoxText{QStringLiteral("EMAIL"), QStringLiteral("Email"), PersonField::Email, f.email};
        if (auto refused = refuseUnstorableText(db, QStringLiteral("LAYBYACCOUNTS"), boxes, QStringLiteral("Layby Error"))) return *refused;
    }

    // The values stand in the column order shared by both statements below. The update appends the
    // id for its WHERE, the insert puts the new id in front; a new column must go into both
    // statements at the same place.
    const QVariantList details =
        storedTexts({f.surname, f.firstName, f.street, f.area, f.city, f.cellPhone, f.email}) + QVariantList{f.active ? 1 : 0};
    int id = recordIdOf(f.idText);
    Transaction tx(db);
    // An id that is not on file does not fail: the form is saved as a new account under the next
    // free number.
    if (id != 0 && db.exists(QStringLiteral("SELECT LAYBYACCOUNTID FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = ?"), {id})) {
        db.execute(QStringLiteral("UPDATE LAYBYACCOUNTS SET SURNAME = ?, FIRSTNAME = ?, STREET = ?, AREA = ?, CITY = ?, CELLPHONENO = ?, "
                                  "EMAIL = ?, ACTIVE = ? WHERE LAYBYACCOUNTID = ?"),
                   details + QVariantList{id});
    } else {
        id = insertWithNextId(db, QStringLiteral("LAYBYACCOUNTS"), QStringLiteral("LAYBYACCOUNTID"), [&](int next) {
            db.execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONENO, "
                                      "EMAIL, ACTIVE, CURRENTBALANCE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                       QVariantList{next} + details);
        });
    }
    tx.commit();
    msgBox(QStringLiteral("Customer saved successfully"), QStringLiteral("Cash Customer"), MsgIcon::Information);
    return {true, id, {}};
}

bool changeLaybyBalance(DbConnection& db, int laybyAccountId, Money amount)
{
    // The sum is worked out by the database from the row's current value, so no balance read
    // earlier can overwrite another till's change. With 120.00 on the account, an amount of -20.00
    // leaves 100.00.
    const QString balance = db.dialect().exactDecimal(QStringLiteral("CURRENTBALANCE + CAST(? AS NUMERIC(19,4))"));
    return db.execute(QStringLiteral("UPDATE LAYBYACCOUNTS SET CURRENTBALANCE = ") + balance + QStringLiteral(" WHERE LAYBYACCOUNTID = ?"),
                      {amount.toVariant(), laybyAccountId})
           > 0;
}

}  // namespace qm::pos
