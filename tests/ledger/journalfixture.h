#pragma once
// The ledger with debtors and suppliers beside it, a chart of sub-accounts to
// journal on, and helpers to build journal lines and read back what a save
// or a posting wrote.

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "ledger/journalstore.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "testsupport.h"

#include <memory>

namespace qm::test {

struct JournalEnv {
    std::unique_ptr<TestEnv> env;
    JournalEnv()
    {
        resetTestSession();
        env = std::make_unique<TestEnv>(QList<SchemaModule>{reference::schemaModule(), pos::transactionsSchemaModule(),
                                                            catalogue::schemaModule(), ledger::schemaModule(), debtors::schemaModule()});
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)));
        db().execute(QStringLiteral("DELETE FROM ACC_ACCOUNTINGPERIODS"));
        for (int p = 1; p <= 12; ++p) {
            const QDate start = QDate(2026, 1, 1).addMonths(p - 1);
            db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID) VALUES (?, ?, ?, 1)"),
                         {p, start, start.addMonths(1).addDays(-1)});
        }
        editSession([&](Session& edited) {
            edited.branch.branchNo = QStringLiteral("3");
            edited.user.id = 7;
        });
        account(10, "100", "001", "Sales Shop");
        account(11, "100", "000", "Sales");
        account(12, "1100", "001", "Debtor Smith");
        account(13, "2100", "001", "Creditor Acme");
        account(14, "600", "002", "Rent");
        db().execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, FIRSTNAME, SURNAME, GLACCOUNTID) VALUES (5, 'SMI001', 'John', 'Smith', 12)"));
        db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID) VALUES (7, 'Acme', 13)"));
        db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID) VALUES (8, 'No Ledger', 0)"));
        db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = 500, NEXTTRANSACTIONNO = 9000"));
    }
    ~JournalEnv() { Clock::setFixed(QDateTime()); }
    DbConnection& db() const { return env->db(); }
    ScriptedMessages& messages() { return env->messages(); }

    void account(int id, const char* mainNo, const char* subNo, const char* name)
    {
        db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, "
                                    "ISCASHACC, USERID) VALUES (?, ?, ?, 1, ?, 0, 1)"),
                     {id, QString::fromLatin1(mainNo), QString::fromLatin1(subNo), QString::fromLatin1(name)});
    }
    int count(const QString& sql, const QVariantList& binds = {}) const { return db().scalar(sql, binds).toInt(); }
    static ledger::JournalWriter writer() { return {7, 3}; }
    // The delivered payment types the debtor and creditor rows carry.
    static constexpr int kAccountPayment = 11;
    static constexpr int kSupplierPayment = 21;
};

inline Money money(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// A line as the window hands it over (number given by its place).
inline ledger::JournalLine line(ledger::JournalLineType type, qint64 account, const char* accountNo, const char* debit, const char* credit,
                                const char* ref = "R", qint64 debtor = 0, qint64 creditor = 0)
{
    ledger::JournalLine l;
    l.date = QDate(2026, 6, 14);
    l.periodId = 6;
    l.type = type;
    l.accountNo = QString::fromLatin1(accountNo);
    l.accountId = account;
    l.debtorAccountId = debtor;
    l.creditorId = creditor;
    l.details = QStringLiteral("Line on %1").arg(account);
    l.ref = QString::fromLatin1(ref);
    l.debit = money(debit);
    l.credit = money(credit);
    return l;
}

// The lines numbered as the window numbers them.
inline QVector<ledger::JournalLine> numbered(QVector<ledger::JournalLine> lines)
{
    for (int i = 0; i < lines.size(); ++i) lines[i].lineNo = i + 1;
    return lines;
}

}  // namespace qm::test
