#pragma once
// The one writer of customers' points (CUSTOMERLOYALTYPOINTS): each movement
// is a row only ever added, by the customer window (the opening row), the
// sale, the return and the loyalty funding. Other folders never write the
// table with SQL of their own.

#include "core/money.h"

#include <QDateTime>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// One movement of a customer's points; an empty value is written empty
// (NULL), as the table's columns are when a movement does not set them.
struct LoyaltyPointsEntry {
    std::optional<int> clientId;
    int customerId = 0;
    std::optional<qint64> transNo;  // the document; empty for the opening row
    std::optional<Money> pointsEarned;
    std::optional<Money> pointsUsed;
    std::optional<int> loyaltySent;
    int userId = 0;
    QDateTime at;
};

// Adds the movement, inside the caller's transaction.
void addLoyaltyPoints(DbConnection& db, const LoyaltyPointsEntry& entry);

// Holds the customer's points for the caller's transaction (the customer's
// CUSTOMERS row, taken for update) and reads them as they stand then: the
// points earned less the points used under the client id. A second till
// spending the same customer's points waits here and then reads what the
// first left. None when the customer is no longer on file.
std::optional<Money> holdLoyaltyPoints(DbConnection& db, int customerId, int clientId);

}  // namespace qm::pos
