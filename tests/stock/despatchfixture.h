#pragma once
// A small shop for the despatch and set-off tests: the write-off shop with
// the branches (1 this one, 2 and 3 others), the despatch type's journal
// (its cost from the stock to the goods in transit, the VAT within it from
// the VAT account back to the stock), a set-off type of the transfer-receipt
// category beside the seeded one, and a product of 12 a pack at 10.50 with
// 100 units on hand.
#include "stock/ibtdespatch.h"
#include "stock/setoffs.h"
#include "writeofffixture.h"

namespace despatchfixture {

using receivefixture::kToday;
using writeofffixture::kOperator;
using writeofffixture::kSupervisor;
constexpr int kTransitAccount = 530;
constexpr int kReceivedSetOffType = 60;  // category 8
constexpr int kProduct = 12;

inline QList<qm::SchemaModule> modules() { return writeofffixture::modules(); }

inline int despatchType(qm::DbConnection& db) { return writeofffixture::typeOf(db, "IBT Despatch"); }

inline void seed(qm::DbConnection& db)
{
    writeofffixture::seed(db);
    db.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, STREET, AREA, CITY, LOCAL) VALUES (1, 'Head Shop', 'Main Road', 'Centre', "
               "'Harbour', 1), (2, 'Riverside', '14 River Road', 'Riverside', 'Harbour', 0), (3, 'Hilltop', 'Hill Street', 'Heights', "
               "'Harbour', 0)");
    db.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, USERID) "
               "VALUES (?, '1350', '000', 2, 'Stock In Transit', 0, 1)",
               {kTransitAccount});
    const int type = despatchType(db);
    db.execute("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, 1, 'DR', 1), "
               "(?, ?, 1, 'CR', 1), (?, ?, 3, 'DR', 1), (?, ?, 3, 'CR', 1)",
               {type, kTransitAccount, type, receivefixture::kStockAccount, type, receivefixture::kStockAccount, type,
                receivefixture::kVatAccount});
    db.execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID) VALUES (?, 'IBT Setoff Received', 'IBTSETOFF', 8)",
               {kReceivedSetOffType});
    receivefixture::product(db, kProduct);
    receivefixture::line(db, kProduct, 12, "100", "10.50");
}

inline qm::stock::DespatchLine despatchLine(int code, int pack, const char* units, const char* cost, int warehouse = 1, int taxCode = 1)
{
    qm::stock::DespatchLine l;
    l.productCode = code;
    l.description = QStringLiteral("Product %1").arg(code);
    l.units = *qm::Quantity::parse(QString::fromLatin1(units));
    l.packCost = receivefixture::m(cost);
    l.packSelling = receivefixture::m("100");
    l.packSize = qm::Quantity(pack);
    l.taxCode = taxCode;
    l.warehouse = warehouse;
    return l;
}

inline qm::stock::DespatchDocument despatch(qm::DbConnection& db, QList<qm::stock::DespatchLine> lines, const char* to = "2")
{
    qm::stock::DespatchDocument d;
    d.tranType = despatchType(db);
    d.destination = QString::fromLatin1(to);
    d.lines = std::move(lines);
    d.authorisedBy = kSupervisor;
    d.userId = kOperator;
    d.tillNo = 2;
    d.branchNo = QStringLiteral("1");
    d.at = QDateTime(kToday, QTime(11, 15, 0));
    return d;
}

inline qm::stock::SetOffEntry setOff(const char* amount, const char* type = "IBT Setoff Received", const char* branch = "2")
{
    qm::stock::SetOffEntry e;
    e.branch = QString::fromLatin1(branch);
    e.type = QString::fromLatin1(type);
    e.effective = kToday.addDays(-1);
    e.amount = QString::fromLatin1(amount);
    e.userId = kOperator;
    e.tillNo = 2;
    e.branchNo = QStringLiteral("1");
    e.at = QDateTime(kToday, QTime(12, 5, 0));
    return e;
}

}  // namespace despatchfixture
