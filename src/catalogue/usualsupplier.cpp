#include "catalogue/usualsupplier.h"

#include "core/dbconnection.h"

namespace qm::catalogue {

int setUsualSupplier(DbConnection& db, int productCode, int supplierCode)
{
    return db.execute(QStringLiteral("UPDATE PRODUCTS SET SUPPLIERCODE = ? WHERE PRODUCTCODE = ?"), {supplierCode, productCode});
}

}  // namespace qm::catalogue
