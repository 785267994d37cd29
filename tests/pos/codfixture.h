#pragma once
// A shop for cash on delivery: the sale save's shop with the COD payment
// type, cash-book postings of the amount paid (cost type 5) for CASH and USD,
// and the till's operator, branch and receipt printer.
#include "catalogue/catalogueschema.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "pos/cashondelivery.h"
#include "pos/cashondeliveryschema.h"
#include "pos/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "shopseed.h"
#include "tillcash/tillcashschema.h"

namespace qm::test::cod {

inline constexpr int kCodIn = 6;
inline const QDate kToday(2026, 6, 15);

inline QList<SchemaModule> modules()
{
    return {reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
            debtors::schemaModule(),   ledger::schemaModule(),                 documents::schemaModule(),        security::schemaModule(),
            pos::cashOnDeliverySchemaModule()};
}

inline void seedCod(DbConnection& db)
{
    qm::test::shop::seed(db);
    db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, ISDEFAULTTENDER, "
                              "ISLOYALTY) VALUES (?, 'COD IN', 'System', 6, 'COD IN', 1, 0, 0)"),
               {kCodIn});
    for (auto [type, account] : {std::pair{int(qm::test::shop::Cash), int(qm::test::shop::GlCash)}, {int(qm::test::shop::Usd), int(qm::test::shop::GlUsd)}})
        db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, 5, 'DR', 1)"),
                   {type, account});
}

inline void tillValues()
{
    qm::test::shop::tillGlobals();
    Globals& gl = g();
    gl.UserFullName = QStringLiteral("Tendai Moyo");
    gl.LocalBranchName = QStringLiteral("Centre");
    gl.BranchStreet = QStringLiteral("12 Fife Avenue");
    gl.BranchArea = QStringLiteral("Avondale");
    gl.BranchCity = QStringLiteral("Harare");
    gl.BranchPhone = QStringLiteral("024 2700");
    gl.PosPrinterName = QStringLiteral("POS");
}

// A delivery sold two days before, with what has been paid, who wrote it
// off and the payment platform's request.
inline void addDelivery(DbConnection& db, qint64 no, const char* surname, const char* total, const char* paid = "0", int unpaidBy = 0,
                        qint64 request = 0)
{
    pos::CashOnDelivery::create(db, no, 3, {QString::fromLatin1(surname), QStringLiteral("Ann"), QStringLiteral("0772 111"),
                                            QStringLiteral("4 Hill Rd"), QStringLiteral("Northend"), QStringLiteral("Harare")},
                                *Money::parse(QString::fromLatin1(total)), kToday.addDays(-2));
    db.execute(QStringLiteral("UPDATE CODTRANS SET AMOUNTPAID = ?, UNPAIDBY = ?, ZYMPAYREQUESTID = ? WHERE TRANSNO = ?"),
               {Money::parse(QString::fromLatin1(paid))->toVariant(), unpaidBy, request, no});
}

}  // namespace qm::test::cod
