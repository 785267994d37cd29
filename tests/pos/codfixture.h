#pragma once
// A shop for cash on delivery: the sale save's shop with the COD payment
// type, cash-book postings of the amount paid (cost type 5) for CASH and USD,
// and the till's operator, branch and receipt printer.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/gates.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "transactions/cashondelivery.h"
#include "transactions/cashondeliveryschema.h"
#include "platform/rawprint.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "shopseed.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"

#include <memory>

namespace qm::test::cod {

inline constexpr int kCodIn = 6;
inline const QDate& kToday = shop::kShopDay;

inline QList<SchemaModule> modules()
{
    return {reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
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

// The shop with the deliveries' rows, as a seed of kToday.
inline Seed seeded() { return seedOn(kToday, QStringLiteral("cod shop"), seedCod); }

inline void tillValues()
{
    qm::test::shop::tillGlobals();
    editSession([&](Session& edited) {
        edited.user.fullName = QStringLiteral("Tendai Moyo");
        edited.branch.name = QStringLiteral("Centre");
        edited.branch.street = QStringLiteral("12 Fife Avenue");
        edited.branch.area = QStringLiteral("Avondale");
        edited.branch.city = QStringLiteral("Harare");
        edited.branch.phone = QStringLiteral("024 2700");
        edited.printers.pos = QStringLiteral("POS");
    });
    // The delivered settings row prints the tax invoice; these tests print
    // only where they ask for it.
    setBranchSetting(&BranchSettings::printTaxInvoice, false);
}

// A test's own database with the shop, the till's values, the clock at
// kToday 10:30:05 and raw print jobs written to the test's folder.
struct Shop {
    std::unique_ptr<TestEnv> env;
    Shop()
    {
        resetTestSession();
        env = std::make_unique<TestEnv>(modules(), seeded());
        Clock::setFixed(QDateTime(kToday, QTime(10, 30, 5)));
        tillValues();
        // The debtors' period open from the month before the day.
        env->db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {QDate(kToday.year(), kToday.month(), 1).addMonths(-1).addDays(-1)});
        platform::setRawPrintFolder(env->folder());
    }
    ~Shop()
    {
        Clock::setFixed(QDateTime());
        platform::setRawPrintFolder(QString());
        setCheckAuthorisation(nullptr);
    }
    DbConnection& db() const { return env->db(); }
    ScriptedMessages& messages() { return env->messages(); }
};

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

// For a conversion to an account sale: the COD OUT and account sale types
// named as the reference data names them, a credit limit of 1000 for the
// debtor A100 and balance rows of 100 for it and the suspended H200.
inline void conversionSetup(DbConnection& db)
{
    db.execute(QStringLiteral("UPDATE TRANTYPE SET DESCRIPTION = 'COD OUT' WHERE TRANTYPE = ?"), {int(shop::CodOut)});
    db.execute(QStringLiteral("UPDATE TRANTYPE SET TENDERTYPE = 'Account Sale' WHERE TRANTYPE = ?"), {int(shop::AccountSale)});
    db.execute(QStringLiteral("UPDATE DEBTORS SET CREDITLIMIT = 1000 WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    for (int id : {shop::kDebtorId, 6})
        db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 100)"), {id});
}

inline void addSaleLine(DbConnection& db, qint64 no, int lineNo, int code, const char* qty, const char* price, const char* ex,
                        const char* total, const char* disc, const QDate& day)
{
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, QUANTITY, SELLINGPRICE, PRICEB4TAX, "
                              "LINETOTAL, DISCOUNTAMOUNT, TRANTYPE, TENDER_TYPE, ACCOUNTID, USERID, TIMETRANS) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, ?)"),
               {no, lineNo, code, QString::fromLatin1(qty), QString::fromLatin1(price), QString::fromLatin1(ex),
                QString::fromLatin1(total), QString::fromLatin1(disc), int(shop::CodOut), int(shop::CodOut), day});
}

// A COD OUT sale of two lines (one with a discount of 8.00, one sold last
// month), 120.00 before the discount, and its open delivery of 112.00.
inline void addCodOutSale(DbConnection& db, qint64 no)
{
    addSaleLine(db, no, 1, 101, "2", "40", "34.78", "80", "8", kToday.addDays(-2));
    addSaleLine(db, no, 2, 102, "1", "40", "34.78", "40", "0", kToday.addMonths(-1));
    addDelivery(db, no, "Moyo", "112");
}

}  // namespace qm::test::cod
