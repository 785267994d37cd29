#include "quotations/quotationwrites.h"

#include "core/dbconnection.h"

namespace qm::pos {

void markQuotationSold(DbConnection& db, int quotationId, qint64 saleTransNo)
{
    db.execute(QStringLiteral("UPDATE QUOTATIONS SET SALESTRANSNO = ? WHERE QUOTATIONID = ?"), {saleTransNo, quotationId});
}

}  // namespace qm::pos
