/*
 * Fills a test database with plain inserts, so a test decides exactly which types, products,
 * debtors and transactions exist. Each helper writes its own table and checks nothing against the
 * others. Adding a transaction does not move the account's balance: the figure given with the
 * debtor and the lines written for it agree only when the test makes them agree. The branch helper
 * changes the test session, not the database.
 */
#pragma once
// A small debtor ledger for the management, history, SMS and statement tests:
// transaction types, products, accounts with balance rows and transaction rows.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/money.h"
#include "debtors/debtormessagingschema.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "testsession.h"

#include <QDate>

namespace dm {

// Types by number, by their categories: 10 a sale, 11 and 20 payments, 12 a
// return.
// Interest (30) here is an adjustment no balance counts; the delivered
// interest charge (37) and debtor discount (38) are a debtor charge and a
// debtor credit.
enum Type { Sale = 10, Payment = 11, Return = 12, CreditJournal = 20, Interest = 30, InterestCharge = 37, DebtorDiscount = 38 };

inline QList<qm::SchemaModule> modules()
{
    return {qm::reference::schemaModule(), qm::security::schemaModule(), qm::pos::transactionsSchemaModule(),
            qm::catalogue::schemaModule(), qm::stock::schemaModule(), qm::ledger::schemaModule(), qm::debtors::schemaModule(),
            qm::debtors::messagingSchemaModule()};
}

// Types 37 and 38 are not in the delete list, so they stay as delivered. A second call deletes and
// rewrites the same five rows.
inline void addTypes(qm::DbConnection& db)
{
    // The delivered types of these numbers are replaced by the kinds the tests name.
    db.execute(QStringLiteral("DELETE FROM TRANTYPE WHERE TRANTYPE IN (10, 11, 12, 20, 30)"));
    const QString sql = QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                       "ISDEFAULTTENDER) VALUES (?, ?, ?, ?, ?, '1', 0)");
    // The fourth value is the category: 1 for the sale, 2 for the return, 6 for both payments and
    // 11 for the interest.
    db.execute(sql, {int(Sale), "ACCOUNT SALE", "AccountSale", 1, "Account Sale"});
    db.execute(sql, {int(Payment), "ACCOUNT PAYMENT", "Payments", 6, "Account Payment"});
    db.execute(sql, {int(Return), "SALES RETURN", "Returns", 2, "Return"});
    db.execute(sql, {int(CreditJournal), "CREDIT JOURNAL", "Journals", 6, "Credit Journal"});
    db.execute(sql, {int(Interest), "INTEREST", "Interest", 11, "Interest"});
}

inline void addProduct(qm::DbConnection& db, int code, const QString& name)
{
    db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (?, ?)"), {code, name});
}

// `current` goes into the balance row as it stands, beside an opening balance of 0. With
// `withBalance` false the debtor has no DEBTOR_BALS row at all, which is not the same as a balance
// of 0.
inline void addDebtor(qm::DbConnection& db, int id, const QString& no, const QString& surname, const QString& current = "0",
                      const QString& cell = QString(), const QString& email = QString(), bool withBalance = true)
{
    // The statement takes the e-mail before the cell number, the reverse of the parameter order,
    // so the two binds must stay swapped. A null string is stored as NULL; an empty but non-null
    // one is bound as text.
    db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, TITLE, FIRSTNAME, SURNAME, STREET, AREA, CITY, "
                              "TEL, EMAIL, CELLPHONENO, CREDITLIMIT, ONHOLD, DEFAULTTENDERTYPE, GLACCOUNTID) "
                              "VALUES (?, ?, 1, 'Mr', 'John', ?, '2 Hill Rd', 'Westside', 'Town', '555', ?, ?, 500, 0, 8, 0)"),
               {id, no, surname, email.isNull() ? QVariant() : QVariant(email), cell.isNull() ? QVariant() : QVariant(cell)});
    if (withBalance)
        db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, BASECURRENCYRATE) "
                                  "VALUES (?, 0, ?, 1)"),
                   {id, current});
}

// The first five fields have no defaults and come first, so Txn{7, day, Sale, 1001, 12, "50"} is a
// line of 50 with nothing paid, no discount and quantity 1. The total is not worked out from
// quantity and price.
struct Txn {
    int account;
    QDate day;
    int type;
    qint64 transNo;
    int product;
    QString total = "0";
    QString payment = "0";
    QString discount = "0";
    QString quantity = "1";
    QString price = "0";
    // A null variant, so the column is NULL unless the test gives a size.
    QVariant packSize = QVariant();
};

// The type number is bound twice, as the transaction type and as the tender type.
inline void addTxn(qm::DbConnection& db, const Txn& t)
{
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, TENDER_TYPE, TRANSNO, PRODUCTCODE, LINETOTAL, "
                              "ACC_PAYMENT, DISCOUNTAMOUNT, QUANTITY, SELLINGPRICE, PACKSIZE, BASECURRENCYRATE) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
               {t.account, t.day, t.type, t.type, t.transNo, t.product, t.total, t.payment, t.discount, t.quantity, t.price,
                t.packSize});
}

// The text must be a valid amount, since the parse result is used without a check.
inline qm::Money m(const char* text) { return *qm::Money::parse(QString::fromLatin1(text)); }

// Reads the stored figure; it does not add up the transactions.
inline qm::Money balanceOf(qm::DbConnection& db, int account)
{
    return qm::Money::fromVariant(db.scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {account}));
}

// Only the name varies. The call also makes user 5 the operator, replacing an id the test set
// earlier.
inline void setBranch(const QString& name)
{
    qm::test::editSession([&](qm::Session& edited) {
        edited.branch.branchNo = QStringLiteral("3");
        edited.branch.name = name;
        edited.branch.street = QStringLiteral("1 Market St");
        edited.branch.area = QStringLiteral("Centre");
        edited.branch.city = QStringLiteral("Harbour");
        edited.user.id = 5;
    });
}

}  // namespace dm
