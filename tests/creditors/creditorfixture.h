/*
 * Gives a creditors test its database and puts it back afterwards: constructing CreditorEnv builds
 * the tables, pins the clock, fills the session and connects DataEnvironment, and destroying it
 * drops that connection and the fixed time. Between the two, a test lays out rows through helpers
 * that write plain SQL, runs the code it is testing, then reads the same tables back. The session,
 * the clock and DataEnvironment are shared state outside the object, so two environments must not
 * be alive at once.
 */
#pragma once
// A fresh database with the reference, document, catalogue, ledger and
// supplier tables; the clock fixed; helpers to lay out suppliers with their
// balance rows, supplier documents, ledger accounts and the supplier-payment
// type's journal setup.

#include "catalogue/catalogueschema.h"
#include "core/dataenvironment.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/money.h"
#include "core/workstation.h"
#include "creditors/creditorforms.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "suppliers/suppliersschema.h"
#include "testsupport.h"

#include <memory>

namespace qm::test {

// Built afresh on each call, so a caller may append modules to its own copy, as expenseModules
// does.
inline QList<SchemaModule> creditorModules()
{
    return {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
            ledger::schemaModule(), debtors::schemaModule(), catalogue::suppliers::schemaModule()};
}

// Fifteen days after the last ageing day of 31 May 2026 that the constructor writes, so a row
// dated kToday falls after that ageing.
inline const QDate kToday(2026, 6, 15);

struct CreditorEnv {
    std::unique_ptr<TestEnv> env;
    CreditorEnv()
    {
        resetTestSession();
        env = std::make_unique<TestEnv>(creditorModules());
        Clock::setFixed(QDateTime(kToday, QTime(10, 30, 0)));
        editSession([&](Session& edited) {
            edited.user.id = 7;
            edited.branch.branchNo = QStringLiteral("3");
        });
        DataEnvironment::instance().setConnection(g().DbConnection);
        // There is no WHERE here, nor in counter(): both treat CONTROLS as a table of one row.
        db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {QDate(2026, 5, 31)});
    }
    // The body runs before the member env is destroyed, so DataEnvironment closes its command and
    // lets go of the connection while the database still exists.
    ~CreditorEnv()
    {
        DataEnvironment::instance().close(QStringLiteral("cmdCreditorBalance"));
        DataEnvironment::instance().setConnection(nullptr);
        Clock::setFixed(QDateTime());
    }
    DbConnection& db() const { return env->db(); }
    ScriptedMessages& messages() { return env->messages(); }
    // User 7 and branch 3 repeat what the constructor puts in the session; change them together,
    // or a posting made with this clerk will disagree with the session.
    static creditors::Clerk clerk() { return creditors::Clerk{7, 2, QStringLiteral("3")}; }

    // A supplier; with a balance row unless `opening` is null.
    void supplier(int code, const QString& name, const char* opening = "0", const char* current = "0")
    {
        db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, "
                                    "TELEPHONE, GLACCOUNTID, USERID) VALUES (?, ?, 'Street', 'Area', 'Town', '555', 0, 1)"),
                     {code, name});
        // The default "0" still writes a row, with zero balances; only a null pointer leaves the
        // supplier without one, and then state() does not list it.
        if (opening)
            db().execute(QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, ?, ?)"),
                         {code, QString::fromLatin1(opening), QString::fromLatin1(current)});
    }
    // One row of a supplier's document.
    void row(qint64 transNo, int line, int supplier, int tranType, const QDate& day, const char* lineTotal, const char* payment,
             int docNo = 0)
    {
        // Only TRANSACTIONS is written, so a test that needs a matching balance passes it to
        // supplier(). Quantity 3 and cost 1.5 are the same on each row and lineTotal is not worked
        // out from them. Amounts are bound as text, which keeps them out of binary floating point
        // on this side.
        db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, DOCNO, PRODUCTCODE, SUPPLIERCODE, TRANTYPE, "
                                    "TIMETRANS, LINETOTAL, ACC_PAYMENT, QUANTITY, COSTPRICE) VALUES (?, ?, ?, 12, ?, ?, ?, ?, ?, 3, 1.5)"),
                     {transNo, line, docNo, supplier, tranType, day, QString::fromLatin1(lineTotal), QString::fromLatin1(payment)});
    }
    // The caller chooses the id and gets it back; 51 and 52 are taken once paymentSetup has run.
    int account(int id, const QString& mainNo, const QString& subNo)
    {
        db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, "
                                    "ISCASHACC, USERID) VALUES (?, ?, ?, 5, 'Account', 0, 1)"),
                     {id, mainNo, subNo});
        return id;
    }
    // The supplier-payment type posts the amount paid: debit 2200-001, credit 1200-001.
    void paymentSetup(int tranType = 21)
    {
        account(51, QStringLiteral("2200"), QStringLiteral("001"));
        account(52, QStringLiteral("1200"), QStringLiteral("001"));
        // The account ids are written into the SQL and must match the two accounts inserted above;
        // only the type is bound, once for each side.
        db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE) VALUES (?, 51, 5, 'DR'), "
                                    "(?, 52, 5, 'CR')"),
                     {tranType, tranType});
    }
    // The current balance alone: after supplier(4, name, "10", "25") this gives 25, not 35.
    Money balance(int code) const
    {
        return Money::fromVariant(db().scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {code}));
    }
    int count(const QString& sql, const QVariantList& binds = {}) const { return db().scalar(sql, binds).toInt(); }
    // A column name cannot be bound as a parameter, so it is spliced into the SQL text; pass a
    // literal column name.
    qint64 counter(const char* column) const
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM CONTROLS").arg(QString::fromLatin1(column))).toLongLong();
    }
    // What a refused save must leave as it was.
    QString state() const
    {
        QStringList parts;
        // The counters are included because a refused save must not use up a number either. Rows
        // are counted, not read, so a changed amount in an existing row does not show here.
        parts << QString::number(count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")))
              << QString::number(count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")))
              << QString::number(counter("NEXTTRANSACTIONNO")) << QString::number(counter("NEXTPAYMENTNO"))
              << QString::number(counter("NEXTPURCHASENO")) << QString::number(counter("NEXTJOURNALID"));
        // The fixed order makes strings taken before and after a save comparable.
        QSqlQuery q = db().exec(QStringLiteral("SELECT SUPPLIERCODE, CURRENT_BALANCE FROM CREDITOR_BALS ORDER BY SUPPLIERCODE"));
        while (q.next()) parts << q.value(0).toString() + QLatin1Char('=') + Money::fromVariant(q.value(1)).toString();
        return parts.join(QLatin1Char(' '));
    }
};

}  // namespace qm::test
