#pragma once
// A small shop for the purchase return tests: the write-off shop (its
// warehouses, products, users and open trading day) with the 'Returns'
// type's journal set up (stock credited with the value returned, the VAT
// within it moved from stock to the VAT account; the supplier's own ledger
// account, debited beside it, is the other side), a stock line of 20 units
// in packs of 12 at 10.00, and helpers for lines and returns.
#include "stock/purchasereturns.h"
#include "writeofffixture.h"

namespace returnfixture {

using receivefixture::kToday;
using writeofffixture::kOperator;
using writeofffixture::kSupervisor;
constexpr int kProduct = 12;  // 20 units in packs of 12 at 10.00, 15% VAT

inline QList<qm::SchemaModule> modules() { return writeofffixture::modules(); }

inline int returnsType(qm::DbConnection& db) { return writeofffixture::typeOf(db, "Returns"); }

inline void seed(qm::DbConnection& db)
{
    writeofffixture::seed(db);
    const int type = returnsType(db);
    const auto setup = [&](int account, int costType, const char* side) {
        db.execute("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, ?, ?, 1)",
                   {type, account, costType, QString::fromLatin1(side)});
    };
    setup(receivefixture::kStockAccount, 1, "CR");
    setup(receivefixture::kVatAccount, 3, "CR");
    setup(receivefixture::kStockAccount, 3, "DR");
    receivefixture::product(db, kProduct);
    receivefixture::line(db, kProduct, 12, "20", "10");
}

// A line of `units` of a pack of `pack` at `cost` per pack.
inline qm::stock::ReturnLine returnLine(int code, int pack, const char* units, const char* cost, int warehouse = 1, int taxCode = 1)
{
    qm::stock::ReturnLine l;
    l.supplierCode = receivefixture::kOtherSupplier;
    l.productCode = code;
    l.description = QStringLiteral("Product %1").arg(code);
    l.units = *qm::Quantity::parse(QString::fromLatin1(units));
    l.cost = receivefixture::m(cost);
    l.selling = receivefixture::m("25");
    l.packSize = qm::Quantity(pack);
    l.taxCode = taxCode;
    l.warehouse = warehouse;
    return l;
}

inline qm::stock::PurchaseReturnDocument returnOf(qm::DbConnection& db, QList<qm::stock::ReturnLine> lines, bool waits = false)
{
    qm::stock::PurchaseReturnDocument d;
    d.tranType = returnsType(db);
    d.supplierCode = receivefixture::kOtherSupplier;
    d.invoice = {QStringLiteral("INV-9"), QDate(2026, 6, 10), 44};
    d.reauthorize = waits;
    d.lines = std::move(lines);
    d.userId = kOperator;
    d.tillNo = 2;
    d.branchNo = QStringLiteral("1");
    d.at = QDateTime(kToday, QTime(14, 5, 0));
    return d;
}

}  // namespace returnfixture
