#include "transactions/demodata.h"

#include "core/dbconnection.h"

namespace qm::pos {

void addDemoRows(DbConnection& db)
{
    // The sale screen reads the mixture code as a number.
    db.execute(QStringLiteral("UPDATE SETUP SET MIXTUREPRODCODE = 0 WHERE MIXTUREPRODCODE IS NULL"));
}

}  // namespace qm::pos
