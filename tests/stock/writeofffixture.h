/*
 * Builds on the receiving fixture: seed() lays that fixture's rows first and then adds the
 * accounts, users, trading day and stock that a write-off needs. writeOffLine() fills a line in
 * memory, and document() wraps such lines, reading the database just for the transaction type.
 * Neither saves anything, so a test seeds first, builds its document and hands it to the code it
 * tries.
 */
#pragma once
// A small shop for the write-off tests: the receiving shop's warehouses,
// products and accounts, a write-off expense account on both write-off
// types' journal setups (expense debited, stock credited), two users, an
// open trading day on the fixed day, and helpers for lines and documents.
#include "receivefixture.h"
#include "security/securityschema.h"
#include "stock/writeoffs.h"
#include "tillcash/tillcashschema.h"

namespace writeofffixture {

using receivefixture::kToday;
constexpr int kWriteOffAccount = 520;
constexpr int kOperator = 4;
constexpr int kSupervisor = 5;

inline QList<qm::SchemaModule> modules()
{
    QList<qm::SchemaModule> m = receivefixture::modules();
    m << qm::tillcash::tradingPeriodsSchemaModule() << qm::security::schemaModule();
    return m;
}

inline int typeOf(qm::DbConnection& db, const char* module)
{
    // The number is looked up by the MODULE text, so the tests do not depend on which TRANTYPE
    // value the database holds for it.
    return db.scalar("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = ?", {QString::fromLatin1(module)}).toInt();
}
inline int breakagesType(qm::DbConnection& db) { return typeOf(db, "Breakages"); }
inline int expiredType(qm::DbConnection& db) { return typeOf(db, "Expired Drugs"); }

inline void seed(qm::DbConnection& db)
{
    receivefixture::seed(db);
    db.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, USERID) "
               "VALUES (?, '6100', '000', 11, 'Stock Written Off', 0, 1)",
               {kWriteOffAccount});
    // Two rows per type, both on cost type 1: the write-off account on DR and the stock account on
    // CR, so either kind posts the same pair.
    for (const int type : {breakagesType(db), expiredType(db)})
        db.execute("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, 1, 'DR', 1), "
                   "(?, ?, 1, 'CR', 1)",
                   {type, kWriteOffAccount, type, receivefixture::kStockAccount});
    db.execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, USERRANKING) VALUES (?, 'clerk', 'Counter Clerk', 3), "
               "(?, 'super', 'Shop Supervisor', 1)",
               {kOperator, kSupervisor});
    db.execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)", {kToday, kToday});
    receivefixture::product(db, 10);
    receivefixture::product(db, 11);
    receivefixture::line(db, 10, 24, "100", "10");
    // The same product and pack as the line above, told apart by the trailing 2, with 40 in stock
    // against 100.
    receivefixture::line(db, 10, 24, "40", "10", "100", 2);
    receivefixture::line(db, 11, 3, "30", "1");
}

inline qm::stock::WriteOffLine writeOffLine(int code, int pack, const char* units, const char* cost, int warehouse = 1)
{
    qm::stock::WriteOffLine l;
    l.supplierCode = receivefixture::kOtherSupplier;
    l.productCode = code;
    l.description = QStringLiteral("Product %1").arg(code);
    // The parse result is dereferenced without a test, so units has to be valid number text.
    l.units = *qm::Quantity::parse(QString::fromLatin1(units));
    l.cost = receivefixture::m(cost);
    l.selling = receivefixture::m("100");
    l.packSize = qm::Quantity(pack);
    l.warehouse = warehouse;
    return l;
}

inline qm::stock::WriteOffDocument document(qm::DbConnection& db, QList<qm::stock::WriteOffLine> lines,
                                            qm::stock::WriteOffKind kind = qm::stock::WriteOffKind::Breakages)
{
    qm::stock::WriteOffDocument d;
    d.kind = kind;
    // kind and tranType have to agree. A kind other than Breakages takes the expired type.
    d.tranType = kind == qm::stock::WriteOffKind::Breakages ? breakagesType(db) : expiredType(db);
    d.lines = std::move(lines);
    d.userId = kOperator;
    d.tillNo = 2;
    d.branchNo = QStringLiteral("1");
    // Falls on the single day that seed() opens in WORKPLANLOGS.
    d.at = QDateTime(kToday, QTime(11, 15, 0));
    return d;
}

}  // namespace writeofffixture
