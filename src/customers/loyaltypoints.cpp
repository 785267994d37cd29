#include "customers/loyaltypoints.h"

#include "core/dbconnection.h"

namespace qm::pos {

namespace {

template <class T>
QVariant valueOrNull(const std::optional<T>& v, QMetaType::Type type)
{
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

}  // namespace qm::pos
