/*
 * Gives a supplier test its whole surroundings in one object: SupplierEnv builds the database,
 * fixes the clock and sets the session user, then offers helpers that insert rows by plain SQL.
 * The helpers do not go through the application's own saving code, so a row holds just what the
 * test passed plus the constants in the statement. Clock and session are shared by the whole
 * process, which is why the constructor sets them anew and the destructor lets go of the clock.
 */
#pragma once
// A fresh database with the reference, catalogue, ledger and supplier tables,
// the creditors main account 200 (header row "000", account type 5), and
// helpers to lay out suppliers, products, stock lines and document lines.

#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/money.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "testsupport.h"

#include <memory>

namespace qm::test {

inline QList<SchemaModule> supplierModules()
{
    return {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(), ledger::schemaModule(), debtors::schemaModule(), catalogue::suppliers::schemaModule()};
}

struct SupplierEnv {
    std::unique_ptr<TestEnv> env;
    // `seed`: rows or tables every test of a program starts from, made once
    // in the template.
    explicit SupplierEnv(bool creditorsHeader = true, const Seed& seed = {})
    {
        // The session is reset before the environment is built and edited after it. User 7 differs
        // from the USERID 1 the helpers write, so rows stamped with the session user can be told
        // from laid-out ones.
        resetTestSession();
        env = std::make_unique<TestEnv>(supplierModules(), seed);
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)));
        editSession([&](Session& edited) { edited.user.id = 7; });
        // An UPDATE, so it relies on a SETUP row being there already. Type 5 is also the type
        // account() writes.
        db().execute(QStringLiteral("UPDATE SETUP SET CREDITORSMAINACCOUNT = '200', CREDITORSACCOUNTTYPEID = 5"));
        // Without the header row SETUP still names account 200, which lets a test try the case
        // where that account is missing.
        if (creditorsHeader) account(1, QStringLiteral("200"), QStringLiteral("000"), QStringLiteral("CREDITORS"));
    }
    // The fixed time is static and would otherwise outlive this object and reach the next test.
    ~SupplierEnv() { Clock::setFixed(QDateTime()); }
    DbConnection& db() const { return env->db(); }
    ScriptedMessages& messages() { return env->messages(); }

    void account(int id, const QString& mainNo, const QString& subNo, const QString& name)
    {
        db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, "
                                    "ISCASHACC, USERID) VALUES (?, ?, ?, 5, ?, 0, 1)"),
                     {id, mainNo, subNo, name});
    }
    // glAccount is a QVariant, so a test can store NULL as well as a number.
    void supplier(int code, const QString& name, const QVariant& glAccount = 0)
    {
        db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, "
                                    "TELEPHONE, GLACCOUNTID, USERID) VALUES (?, ?, 'Street', 'Area', 'Town', '555', ?, 1)"),
                     {code, name, glAccount});
    }
    // Amounts are bound as text, so "100.25" never passes through a double.
    void balance(int code, const char* opening, const char* current)
    {
        db().execute(QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, ?, ?)"),
                     {code, QString::fromLatin1(opening), QString::fromLatin1(current)});
    }
    void product(int code, const QString& name, int supplier)
    {
        db().execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, DEPTID, SUPPLIERCODE, TAXCODE, UNITOFMEASURE) "
                                    "VALUES (?, ?, 1, ?, 1, 'Each')"),
                     {code, name, supplier});
    }
    void line(int code, const char* pack, int warehouse, const char* qty, const char* selling = "10")
    {
        db().execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE, "
                                    "BATCHNO) VALUES (?, ?, ?, ?, 5, ?, 'B1')"),
                     {code, QString::fromLatin1(pack), warehouse, QString::fromLatin1(qty), QString::fromLatin1(selling)});
    }
    void transaction(int transNo, int code, const char* pack, const char* qty, int supplier = 0)
    {
        db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, PRODUCTCODE, PACKSIZE, QUANTITY, QTYLEFT, SUPPLIERCODE, TRANTYPE) "
                                    "VALUES (?, ?, ?, ?, 0, ?, 1)"),
                     {transNo, code, QString::fromLatin1(pack), QString::fromLatin1(qty), supplier});
    }
    // Reads the first value as an integer, so it also serves to fetch a single code, not just a
    // COUNT(*).
    int count(const QString& sql, const QVariantList& binds = {}) const { return db().scalar(sql, binds).toInt(); }
    Money money(const QString& sql, const QVariantList& binds = {}) const { return Money::fromVariant(db().scalar(sql, binds)); }
};

}  // namespace qm::test
