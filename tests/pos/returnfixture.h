#pragma once
// The shop of the sale save with what a return needs besides: the return
// document types and their journal setup, a lay-by account, a cash customer
// with loyalty points, prescriptions and a sales person; and earlier sales
// saved through the sale save. Shared by the return's tests, the picker's
// window tests and the helper process that returns as another till.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "pharmacy/pharmacyschema.h"
#include "customers/customersschema.h"
#include "returns/returns.h"
#include "sale/salesave.h"
#include "transactions/cashondeliveryschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "shopseed.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"

namespace qm::test::returns {

namespace shop = qm::test::shop;

enum : int { PosReturn = 20, AccountReturn = 21, LaybyReturn = 22, Rand = 23, Points = 44 };
enum : int { GlReturns = 30, GlRand = 31 };
constexpr int kLayby = 7;
constexpr int kCustomer = 15;
constexpr int kOperator = 2;
constexpr int kSupervisor = 3;

inline QList<SchemaModule> modules()
{
    return {reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
            debtors::schemaModule(),   ledger::schemaModule(), documents::schemaModule(), security::schemaModule(),
            pos::customersSchemaModule(), pharmacy::schemaModule(), pos::cashOnDeliverySchemaModule()};
}

inline void seed(DbConnection& db)
{
    shop::seed(db);
    Transaction tx(db);
    const auto type = [&](int id, const char* desc, const char* module, const char* tender, const char* rate, int category) {
        db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                  "ISDEFAULTTENDER, ISLOYALTY) VALUES (?, ?, ?, ?, ?, ?, 0, 0)"),
                   {id, QString::fromLatin1(desc), QString::fromLatin1(module), category, QString::fromLatin1(tender), QString::fromLatin1(rate)});
    };
    type(PosReturn, "POS RETURN", "POS RETURN", "RETURN", "1", 2);
    type(AccountReturn, "ACCOUNT RETURN", "POS", "ACCOUNT RETURN", "1", 2);
    type(LaybyReturn, "LAYBY RETURN", "POS", "LAYBY RETURN", "1", 2);
    type(Rand, "RAND SALE", "POS", "RAND", "0.5", 1);
    type(Points, "LOYALTY POINTS", "POS", "LOYALTY POINTS", "1", 1);
    db.execute(QStringLiteral("UPDATE TRANTYPE SET ISLOYALTY = 1 WHERE TRANTYPE = ?"), {int(Points)});
    // The credit note: the goods back into stock at cost, the refund (its
    // total, the discount already off) on a returns account and its VAT
    // taken back, the same for each kind of return (each posts by its own
    // type).
    db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, USERID) "
                              "VALUES (?, '1030', '000', 1, 'Returns', 1)"),
               {int(GlReturns)});
    db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, USERID) "
                              "VALUES (?, '1031', '000', 1, 'Rand cash', 1)"),
               {int(GlRand)});
    const QList<std::tuple<int, int, const char*>> rows{{shop::GlStock, 1, "DR"}, {shop::GlCogs, 1, "CR"}, {GlReturns, 6, "DR"},
                                                         {shop::GlVat, 3, "DR"},  {GlReturns, 3, "CR"}};
    for (int t : {int(PosReturn), int(AccountReturn), int(LaybyReturn)})
        for (const auto& [acc, costType, side] : rows)
            db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, ?, ?, 1)"),
                       {t, acc, costType, QString::fromLatin1(side)});
    db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP_TENDERS (TENDERTYPE, ACCOUNTID, JOURNALSIDE, USERID) VALUES (?, ?, 'DR', 1)"),
               {int(Rand), int(GlRand)});
    db.execute(QStringLiteral("UPDATE DEBTORS SET DEFAULTTENDERTYPE = ? WHERE ACCOUNTID = ?"), {int(shop::AccountSale), shop::kDebtorId});
    db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 500)"), {shop::kDebtorId});
    db.execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CURRENTBALANCE) "
                              "VALUES (?, 'Dube', 'Tom', '9 Vale St', 'Westgate', 'Port Elwin', 300)"),
               {kLayby});
    db.execute(QStringLiteral("INSERT INTO CUSTOMERS (CUSTOMERID, FIRSTNAME, SURNAME, STREET, AREA, CITY, VATREGNO, TINNO, CELLPHONENO) "
                              "VALUES (?, 'Rita', 'Ncube', '2 Oak Ave', 'Southend', 'Port Elwin', 'V77', 'T88', '0771')"),
               {kCustomer});
    db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTSALESRETURNNO = 70, LOYALTYPERCENT = 5"));
    db.execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, USERRANKING) VALUES (?, 'till', 'Till Operator', 2)"),
               {int(kOperator)});
    db.execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, USERRANKING) VALUES (?, 'boss', 'Shift Supervisor', 1)"),
               {int(kSupervisor)});
    tx.commit();
}

// The shop with the return's rows, as a seed of the shop's trading day.
using shop::kShopDay;
inline Seed seeded() { return seedOn(kShopDay, QStringLiteral("returns shop"), seed); }

// An earlier sale saved through the sale save; its transaction number.
inline qint64 sell(DbConnection& db, const QList<pos::SaleLine>& lines, const std::function<void(pos::SaleState&)>& adjust = {})
{
    pos::SaleState s = shop::cashSale(lines);
    if (adjust) adjust(s);
    return pos::writeSale(db, s, lines).transNo;
}

// A return of the given sale lines, as the basket leaves it, for the writing
// phase on its own.
// The sale's customer, and a claim on her points under the client id: the
// claim the redeem prompt opens for her.
inline void claimPoints(pos::SaleState& s, int customerId, int clientId, const QString& points)
{
    s.party.customerId = customerId;
    s.party.loyaltyClientId = QString::number(clientId);
    s.loyaltyClaimCustomerId = customerId;
    s.loyaltyClaimClientId = s.party.loyaltyClientId;
    s.loyaltyPointsClaimed = points;
}

inline pos::ReturnJob cashJob(qint64 saleTransNo, const QList<pos::SaleLine>& lines)
{
    pos::ReturnJob j;
    j.saleTransNo = saleTransNo;
    j.returnType = PosReturn;
    j.refundTender = shop::Cash;
    j.refundTenderRate = Rate(1);
    j.tenderExchange = Rate(1);
    j.accountReturnType = AccountReturn;
    j.laybyReturnType = LaybyReturn;
    j.authoriserId = kSupervisor;
    j.reason = QStringLiteral("Damaged");
    j.lines = lines;
    return j;
}

// A return to a debtor's account of the given sale lines, as the basket
// leaves it, for the writing phase on its own.
inline pos::ReturnJob accountJob(qint64 saleTransNo, const QList<pos::SaleLine>& lines, int accountId, const QString& accountNo)
{
    pos::ReturnJob j = cashJob(saleTransNo, lines);
    j.kind = pos::ReturnKind::Account;
    j.accountId = accountId;
    j.accountNo = accountNo;
    return j;
}

// A line of the basket that returns the sale's line of that number.
inline pos::SaleLine returnOfLine(pos::SaleLine line, int saleLineNo)
{
    line.returnOfLine = saleLineNo;
    return line;
}

}  // namespace qm::test::returns
