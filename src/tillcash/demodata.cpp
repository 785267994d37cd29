#include "tillcash/demodata.h"

#include "core/dbconnection.h"
#include "core/workstation.h"

namespace qm::tillcash {

namespace {
constexpr int kDemoSupervisorId = 3;  // "super", who starts the day
}

void addDemoRows(DbConnection& db)
{
    if (db.exists(QStringLiteral("SELECT 1 FROM WORKPLANLOGS"))) return;
    const QDate today = Clock::today();
    db.execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, ?, 0)"),
               {today, today, kDemoSupervisorId});
}

}  // namespace qm::tillcash
