#include "catalogue/usualsupplier.h"

#include "catalogue/products.h"
#include "core/dbconnection.h"

namespace qm::catalogue {

int setUsualSupplier(DbConnection& db, int productCode, int supplierCode)
{
    // Stamped only when the supplier changes: a delivery from the usual one
    // changes nothing the branches exchange.
    Products::stampChanged(db, QStringLiteral("PRODUCTCODE = ? AND (SUPPLIERCODE IS NULL OR SUPPLIERCODE <> ?)"), {productCode, supplierCode});
    return db.execute(QStringLiteral("UPDATE PRODUCTS SET SUPPLIERCODE = ? WHERE PRODUCTCODE = ?"), {supplierCode, productCode});
}

}  // namespace qm::catalogue
