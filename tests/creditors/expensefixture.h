/*
 * Prepares an expense journal test in an environment of its own: ExpenseEnv borrows the module
 * list and kToday from the creditors' fixture but does not build on CreditorEnv, and it leaves
 * DataEnvironment unconnected. A test either builds lines in memory and hands them to the code
 * that saves them, or writes finished rows straight into EXPENSEJOURNALS, then compares the table
 * as a list of strings. The clock and session are shared, so only one environment may be alive at
 * a time.
 */
#pragma once
// The creditors' fixture with the users and the expense tables: two users
// (7 saves, 8 authorises), suppliers, and helpers to read the saved lines
// back and to lay out lines with a capturing time of their own.

#include "creditorfixture.h"
#include "creditors/expensejournal.h"
#include "core/valueconv.h"
#include "core/windows.h"
#include "creditors/expensesschema.h"
#include "security/securityschema.h"

namespace qm::test {

inline QList<SchemaModule> expenseModules()
{
    QList<SchemaModule> m = creditorModules();
    m << security::schemaModule() << creditors::expensesSchemaModule();
    return m;
}

struct ExpenseEnv {
    std::unique_ptr<TestEnv> env;
    ExpenseEnv()
    {
        resetTestSession();
        env = std::make_unique<TestEnv>(expenseModules());
        Clock::setFixed(QDateTime(kToday, QTime(10, 30, 0)));
        editSession([&](Session& edited) {
            edited.user.id = 7;
            edited.branch.branchNo = QStringLiteral("3");
        });
        // Both settings start switched off; a test about authorising turns them on after
        // constructing the environment.
        setBranchSetting(&BranchSettings::seekAuthorisation, false);
        setBranchSetting(&BranchSettings::authoriseElsewhere, false);
        user(7, QStringLiteral("Thandi Clerk"));
        user(8, QStringLiteral("Sipho Manager"));
        supplier(4, QStringLiteral("Acme Cleaning"));
        // The apostrophe would break any SQL that pasted the name into its text; bound as a
        // parameter, it is stored as it stands.
        supplier(5, QStringLiteral("O'Neill Power"));
    }
    ~ExpenseEnv()
    {
        // An opener installed by a test may refer to that test's locals, so it must not outlive
        // the environment.
        setWindowOpener({});
        Clock::setFixed(QDateTime());
    }
    DbConnection& db() const { return env->db(); }
    ScriptedMessages& messages() { return env->messages(); }

    void user(int id, const QString& fullName)
    {
        // The user name comes from the id: user 7 is stored as u7.
        db().execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, DEACTIVATED, USERRANKING) VALUES (?, ?, ?, 0, 1)"),
                     {id, QStringLiteral("u%1").arg(id), fullName});
    }
    void supplier(int code, const QString& name)
    {
        // No CREDITOR_BALS row is added, unlike the supplier() of CreditorEnv with its default
        // arguments.
        db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, "
                                    "TELEPHONE, GLACCOUNTID, USERID) VALUES (?, ?, 'Street', 'Area', 'Town', '555', 0, 1)"),
                     {code, name});
    }
    // The id of a delivered type.
    int type(const QString& name) const { return creditors::ExpenseJournal::ResolveExpenseType(db(), name); }
    // Nothing is saved here. The supplier's name and the type's id are looked up in the database,
    // so both should exist before the call, and amount must be text that Money::parse accepts.
    creditors::ExpenseLine line(int supplier, const QString& typeName, const QString& description, const char* amount,
                                const QDate& day = kToday) const
    {
        creditors::ExpenseLine l;
        l.effectiveDate = day;
        l.supplierCode = supplier;
        l.supplierName = creditors::ExpenseJournal::GetSupplierName(db(), supplier);
        l.typeName = typeName;
        l.typeId = type(typeName);
        l.description = description;
        l.amount = *Money::parse(QString::fromLatin1(amount));
        return l;
    }
    // A saved line with a capturing time of its own (as an earlier save left it).
    void saved(qint64 journal, int lineNo, int supplier, int typeId, const QString& description, const char* amount, const QDate& effective,
               const QDateTime& captured, int userId = 7)
    {
        // Writes the row directly with 0 as its authoriser and leaves NEXTEXPENSEJOURNALID alone,
        // so choose a journal number that a later save in the same test will not be given.
        db().execute(QStringLiteral("INSERT INTO EXPENSEJOURNALS (EXPENSEJOURNALID, EXPENSEJOURNALLINENO, SUPPLIERCODE, EXPENSETYPEID, "
                                    "DESCRIPTION, AMOUNT, EFFECTIVEDATE, USERID, AUTHORIZEDBY, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                     {journal, lineNo, supplier, typeId, description, QString::fromLatin1(amount), effective, userId, captured});
    }
    int count(const QString& sql, const QVariantList& binds = {}) const { return db().scalar(sql, binds).toInt(); }
    // Read before and after a save, this shows whether a journal number was taken.
    qint64 counter() const { return db().scalar(QStringLiteral("SELECT NEXTEXPENSEJOURNALID FROM CONTROLS")).toLongLong(); }
    // Every stored line: journal/line/supplier/type/description/amount/day/user/authoriser.
    QStringList stored() const
    {
        QStringList out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT EXPENSEJOURNALID, EXPENSEJOURNALLINENO, SUPPLIERCODE, EXPENSETYPEID, DESCRIPTION, AMOUNT, "
                                               "EFFECTIVEDATE, USERID, AUTHORIZEDBY FROM EXPENSEJOURNALS ORDER BY 1, 2"));
        // All nine values go into one arg() call, which fills the places in a single pass; with
        // chained calls, a description containing %1 would itself be filled in.
        while (q.next())
            out << QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                            Money::fromVariant(q.value(5)).toString(2), dayOf(q.value(6)).toString(Qt::ISODate), q.value(7).toString(),
                            q.value(8).toString());
        return out;
    }
};

}  // namespace qm::test
