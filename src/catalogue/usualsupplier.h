#pragma once
// A product's usual supplier (PRODUCTS.SUPPLIERCODE): the supplier whose
// delivery was received last. Written inside the receiving document's
// transaction.

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// Makes the supplier the product's usual one; the rows changed (0 for an
// unknown product).
int setUsualSupplier(DbConnection& db, int productCode, int supplierCode);

}  // namespace qm::catalogue
