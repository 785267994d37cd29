#pragma once
// A small shop for the sale save: tenders, a VAT code, products with stock,
// the ledger setups of every sale type, a debtor account, the counters and an
// open trading day; and sales made of typed values, as the screen holds them.
// Shared by the save's tests, its helper process and its benchmark.
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "testsession.h"
#include "sale/saleline.h"
#include "sale/salestate.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>

namespace qm::test::shop {

enum : int { Cash = 1, Usd = 2, AccountSale = 3, CodOut = 4, LaybySale = 5 };
enum : int { GlCogs = 10, GlStock = 11, GlSales = 12, GlVat = 13, GlDiscount = 14, GlCash = 15, GlUsd = 16, GlDebtors = 17 };
constexpr int kDebtorId = 5;
// The day the shop is seeded and trades on, for every fixture built on it.
inline const QDate kShopDay(2026, 6, 15);
constexpr int kProducts = 30;       // product codes 101 .. 130, pack size 1, warehouse 1
constexpr int kFirstProduct = 101;
constexpr int kStartStock = 100000;

inline void seed(DbConnection& db)
{
    Transaction tx(db);
    const QDate today = Clock::today();
    db.execute(QStringLiteral("DELETE FROM TRANTYPE"));
    const auto type = [&](int id, const char* desc, const char* tender, const char* rate, bool isDefault) {
        db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                  "ISDEFAULTTENDER, ISLOYALTY) VALUES (?, ?, 'POS', 1, ?, ?, ?, 0)"),
                   {id, QString::fromLatin1(desc), QString::fromLatin1(tender), QString::fromLatin1(rate), isDefault ? 1 : 0});
    };
    type(Cash, "CASH SALE", "CASH", "1", true);
    type(Usd, "USD SALE", "USD", "2", false);
    type(AccountSale, "ACCOUNT SALE", "ACCOUNT", "1", false);
    type(CodOut, "COD SALE", "COD OUT", "1", false);
    type(LaybySale, "LAYBY SALE", "LAYBY", "1", false);
    // The money tenders: cash and dollars give change.
    db.execute(QStringLiteral("DELETE FROM TENDERS"));
    db.execute(QStringLiteral("INSERT INTO TENDERS (TENDERTYPE, TENDERNAME, ISCHANGEABLE) VALUES (?, 'CASH', 1), (?, 'USD', 1)"), {Cash, Usd});
    db.execute(QStringLiteral("DELETE FROM TAXCODES"));
    db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE) VALUES (1, 15, 'V', 'A')"));
    db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE) VALUES (2, 0, 'Z', 'B')"));
    for (int i = 0; i < kProducts; ++i) {
        const int code = kFirstProduct + i;
        db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE, MAINPRODUCTCODE) VALUES (?, ?, 1, 0)"),
                   {code, QStringLiteral("Product %1").arg(code)});
        db.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY) VALUES (?, 1, 1, ?)"),
                   {code, kStartStock});
    }
    // A split pack: product 201 is sold from product 101's pack of 1.
    db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE, MAINPRODUCTCODE, MAINPRODUCTPACKSIZE) "
                              "VALUES (201, 'Split of 101', 1, 101, 1)"));
    // A system code.
    db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE, MAINPRODUCTCODE) VALUES (10, 'System', 2, 0)"));
    db.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY) VALUES (10, 1, 1, 0)"));

    for (auto [id, name] : {std::pair{GlCogs, "Cost of sales"}, {GlStock, "Stock"}, {GlSales, "Sales"}, {GlVat, "VAT"},
                            {GlDiscount, "Discount"}, {GlCash, "Cash"}, {GlUsd, "USD cash"}, {GlDebtors, "Debtors"}})
        db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, USERID) "
                                  "VALUES (?, ?, '000', 1, ?, 1)"),
                   {id, QString::number(1000 + id), QString::fromLatin1(name)});
    for (int t : {int(Cash), int(Usd), int(AccountSale), int(CodOut), int(LaybySale)}) {
        const QList<std::tuple<int, int, const char*>> rows{
            {GlCogs, 1, "DR"}, {GlStock, 1, "CR"}, {GlSales, 2, "CR"}, {GlVat, 3, "CR"}, {GlDiscount, 4, "DR"}};
        for (const auto& [acc, costType, side] : rows)
            db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, ?, ?, 1)"),
                       {t, acc, costType, QString::fromLatin1(side)});
    }
    db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP_TENDERS (TENDERTYPE, ACCOUNTID, JOURNALSIDE, USERID) VALUES (?, ?, 'DR', 1)"),
               {int(Cash), int(GlCash)});
    db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP_TENDERS (TENDERTYPE, ACCOUNTID, JOURNALSIDE, USERID) VALUES (?, ?, 'DR', 1)"),
               {int(Usd), int(GlUsd)});
    db.execute(QStringLiteral("DELETE FROM ACC_ACCOUNTINGPERIODS"));
    db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID) VALUES (1, ?, ?, 1)"),
               {today.addDays(-30), today.addDays(30)});

    db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, TITLE, FIRSTNAME, SURNAME, STREET, AREA, CITY, ONHOLD, GLACCOUNTID) "
                              "VALUES (?, 'A100', 'Mrs', 'Ann', 'Moyo', '4 Hill Rd', 'Northend', 'Port Elwin', 0, ?)"),
               {kDebtorId, int(GlDebtors)});
    db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, ONHOLD) VALUES (6, 'H200', 'Held', 1)"));
    // The debtors' period open from the month before the shop's day.
    db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 1000, NEXTSALESINVNO = 500, NEXTJOURNALID = 1, LASTAGEINGDAY = ?"),
               {QDate(today.year(), today.month(), 1).addMonths(-1).addDays(-1)});
    db.execute(QStringLiteral("DELETE FROM WORKPLANLOGS"));
    db.execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 1, 0)"),
               {today.addDays(-1), today.addDays(1)});
    tx.commit();
}

// The till's own values the save stamps on every row.
inline void tillGlobals(int till = 1)
{
    editSession([&](Session& edited) {
        edited.user.id = 2;
        edited.branch.branchNo = QStringLiteral("3");
        edited.tillNo = till;
    });
}

inline pos::SaleLine line(int code, const char* price, const char* qty = "1", const char* pack = "1", const char* vat = "1")
{
    pos::SaleLine l;
    l.productCode = code;
    l.description = QStringLiteral("Product %1").arg(code);
    l.price = *Money::parse(QString::fromLatin1(price));
    l.priceExVat = l.price;
    l.cost = l.price.mul(Money(6)) / 10;
    l.quantity = *Quantity::parse(QString::fromLatin1(qty));
    l.packSize = *Quantity::parse(QString::fromLatin1(pack));
    l.vatCode = pos::wholeNumberOf(QString::fromLatin1(vat));
    l.warehouse = 1;
    return l;
}

// The sale state of a cash sale of these lines paid in cash, exactly.
inline pos::SaleState cashSale(const QList<pos::SaleLine>& lines)
{
    pos::SaleState s;
    s.tenders = {QStringLiteral("CASH"), QStringLiteral("USD"), QStringLiteral("COD OUT")};
    s.tenderIds = {Cash, Usd, CodOut};
    s.tenderIndex = 0;
    s.tenderTranType = Cash;
    s.tenderExchange = QStringLiteral("1");
    s.tranTypes.accountSale = QString::number(AccountSale);
    s.tranTypes.laybySale = QString::number(LaybySale);
    Money sum;
    for (const auto& l : lines) sum += l.exactTotal();
    s.totals.sum = sum;
    s.totals.netTotal = sum;
    s.tendered = sum.toString(2);
    return s;
}

inline void makeAccountSale(pos::SaleState& s)
{
    s.party.accountNo = QStringLiteral("A100");
    s.party.accountId = kDebtorId;
    s.party.glDebtorAccountId = GlDebtors;
    s.tendered = QStringLiteral("0");
}

// A document's ledger rows as "account:debit:credit", by journal and line.
inline QStringList ledgerRows(DbConnection& db, qint64 transNo)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID, DR_AMOUNT, CR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? "
                                         "ORDER BY JOURNALID, JOURNAL_LINENO"),
                          {transNo});
    while (q.next())
        out << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(2),
                                              Money::fromVariant(q.value(2)).toString(2));
    return out;
}

// The n-line basket the benchmark and the race tests sell: products in turn
// from `first`, one unit each at 10.00 .. 29.00.
inline QList<pos::SaleLine> basket(int n, int first = 0)
{
    QList<pos::SaleLine> lines;
    for (int i = 0; i < n; ++i) {
        const int p = (first + i) % kProducts;
        lines << line(kFirstProduct + p, QByteArray::number(10 + p % 20).append(".00").constData());
    }
    return lines;
}

}  // namespace qm::test::shop
