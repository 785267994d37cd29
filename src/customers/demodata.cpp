/*
 * Seeds one loyalty customer with two points movements in a single transaction, so the customer
 * and the balance appear together. The customer row goes in first, and both movements then go
 * through addLoyaltyPoints under the same client id.
 */
#include "customers/demodata.h"

#include "core/dbconnection.h"
#include "core/money.h"
#include "core/workstation.h"
#include "customers/customers.h"
#include "customers/loyaltypoints.h"

#include <QDateTime>

namespace qm::pos {

void addDemoCustomers(DbConnection& db)
{
    // One customer of any kind on file is enough to skip the seeding, so a repeated call adds
    // nothing.
    if (db.exists(QStringLiteral("SELECT 1 FROM CUSTOMERS"))) return;
    Transaction tx(db);
    // The branch's own client id: the customer earns and spends under it.
    const QVariant client = db.scalar(QStringLiteral("SELECT CLIENTID FROM BRANCHES WHERE LOCAL = 1"));
    // Without a local branch row the customer and both movements go under client id 0.
    const int clientId = client.isNull() ? 0 : client.toInt();
    constexpr int kCustomer = 1;
    db.execute(QStringLiteral("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME, STREET, AREA, CITY, "
                              "CELLPHONENO, EMAIL, VATREGNO, TINNO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               QVariantList{clientId, kCustomer}
                   + storedTexts({QStringLiteral("600100200"), QStringLiteral("Mutasa"), QStringLiteral("Grace"), QStringLiteral("7 Jacaranda Lane"),
                                  QStringLiteral("Hillside"), QStringLiteral("Harbour City"), QStringLiteral("0771 200 300"), QString(), QString(),
                                  QString()}));
    // Her opening row, and the points a fortnight of shopping earned her.
    LoyaltyPointsEntry opening;
    opening.clientId = clientId;
    opening.customerId = kCustomer;
    opening.pointsEarned = Money();
    opening.pointsUsed = Money();
    opening.at = QDateTime(Clock::today().addDays(-30), QTime(0, 0));
    addLoyaltyPoints(db, opening);
    // The copy keeps the client, the customer, the zero points used and the unset transaction
    // number; only the earned points and the time change. The balance becomes 0 + 40 - 0 = 40.
    LoyaltyPointsEntry earned = opening;
    earned.pointsEarned = Money(40);
    earned.at = QDateTime(Clock::today().addDays(-14), QTime(11, 0));
    addLoyaltyPoints(db, earned);
    tx.commit();
}

}  // namespace qm::pos
