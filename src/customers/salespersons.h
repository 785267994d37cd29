#pragma once
// Sales people (SALESPERSONS): the sales rep window's save. The chosen
// number travels with a sale's tender records.

#include "customers/customers.h"

namespace qm::pos {

struct SalesPersonForm {
    QString idText;  // txtSalesRepId
    QString surname, firstName, street, area, city, cellPhone;
};

// The checks in their order, then an update of the sales person in hand or
// a new one; every save marks the row active and stamps the operator. Shows
// "Sales Rep saved successfully".
RecordSave saveSalesPerson(DbConnection& db, const SalesPersonForm& form, int userId);

}  // namespace qm::pos
