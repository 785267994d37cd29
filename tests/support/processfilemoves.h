#pragma once
// What Process File does at a branch when the central branch's product
// arrives under a code that a product made here holds, for the tests of the
// documents that may be open on that product meanwhile.
#include "catalogue/exchangedrows.h"
#include "core/dbconnection.h"
#include "suppliers/ownrecords.h"

namespace qm::test {

// The central branch's product of `code` ("Central Lamp", of `supplier`)
// arrives while a product made here holds the code: the product made here
// moves to a free code, whole. Its new code; 0 when nothing moved.
inline int centralProductTakesCode(DbConnection& db, int code, int supplier)
{
    Transaction tx(db);
    const auto moved = catalogue::OwnRecords::moveAside(db, catalogue::OwnRecordKind::Product, code, code);
    if (!moved) return 0;
    catalogue::ExchangedProduct arriving;
    arriving.code = code;
    arriving.name = QStringLiteral("Central Lamp");
    arriving.supplierCode = supplier;
    arriving.taxCode = 1;
    if (!catalogue::addExchangedProduct(db, arriving, 9)) return 0;
    tx.commit();
    return moved->newCode;
}

}  // namespace qm::test
