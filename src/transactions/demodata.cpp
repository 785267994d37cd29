#include "transactions/demodata.h"

#include "core/dbconnection.h"
#include "reference/controlswriter.h"

namespace qm::pos {

void addDemoRows(DbConnection& db)
{
    // The sale screen reads the mixture code as a number.
    reference::defaultMixtureProduct(db);
}

}  // namespace qm::pos
