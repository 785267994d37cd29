/*
 * Adds points movements and reads a customer's balance under a lock on the customer's row.
 * Spending needs both in one transaction: hold first, then add the movement before the transaction
 * ends.
 */
#include "customers/loyaltypoints.h"

#include "core/dbconnection.h"

namespace qm::pos {

namespace {

template <class T>
QVariant valueOrNull(const std::optional<T>& v, QMetaType::Type type)
{
    // An unset value is bound as a null that still carries its column's type.
    return v ? QVariant::fromValue(*v) : QVariant(QMetaType(type));
}

QVariant pointsOrNull(const std::optional<Money>& m) { return m ? m->toVariant() : QVariant(QMetaType(QMetaType::QString)); }

}  // namespace

void addLoyaltyPoints(DbConnection& db, const LoyaltyPointsEntry& e)
{
    db.execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, TRANSNO, POINTSEARNED, POINTSUSED, LOYALTYSENT, "
                              "USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {valueOrNull(e.clientId, QMetaType::Int), e.customerId, valueOrNull(e.transNo, QMetaType::LongLong),
                pointsOrNull(e.pointsEarned), pointsOrNull(e.pointsUsed), valueOrNull(e.loyaltySent, QMetaType::Int), e.userId, e.at});
}

std::optional<Money> holdLoyaltyPoints(DbConnection& db, int customerId, int clientId)
{
    // The lock must come before the sum; read the other way round, the balance could be out of
    // date by the time the lock is granted.
    const auto held = db.firstRow(
        db.dialect().selectForUpdate(QStringLiteral("CUSTOMERID"), QStringLiteral("CUSTOMERS"), QStringLiteral("CUSTOMERID = ?")),
        {customerId});
    if (!held) return std::nullopt;
    const QVariant v = db.scalar(QStringLiteral("SELECT ")
                                     + db.dialect().exactDecimal(QStringLiteral("SUM(COALESCE(POINTSEARNED, 0)) - SUM(COALESCE(POINTSUSED, 0))"))
                                     + QStringLiteral(" FROM CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = ? AND CLIENTID = ?"),
                                 {customerId, clientId});
    // A customer with no movements under this client id sums to NULL, which is returned as zero
    // points; nullopt is kept for a missing customer.
    return v.isValid() && !v.isNull() ? Money::fromVariant(v) : Money();
}

}  // namespace qm::pos
