/*
 * Gives ledger tests a database in a known state. Constructing a LedgerEnv resets the session,
 * builds the tables, fixes the clock and swaps in the periods of 2026; a test then lays out
 * accounts, setups and transaction types through the helpers, and reads back through db(). The
 * clock and the session are shared outside the object and the destructor lets the clock go, so one
 * environment should end before the next begins.
 */
#pragma once
// A fresh database with the reference and ledger tables, the local branch
// and operator set, and helpers to lay out accounts and setups.

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "testsupport.h"

#include <memory>

namespace qm::test {

struct LedgerEnv {
    std::unique_ptr<TestEnv> env;
    LedgerEnv()
    {
        resetTestSession();
        // Created here and not in the initialiser list, so that the session is reset before the
        // test database is built.
        env = std::make_unique<TestEnv>(QList<SchemaModule>{reference::schemaModule(), pos::transactionsSchemaModule(), ledger::schemaModule(), debtors::schemaModule()});
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)));
        // The periods of 2026, whatever year the database was made in.
        db().execute(QStringLiteral("DELETE FROM ACC_ACCOUNTINGPERIODS"));
        // Period p starts p - 1 months after 1 January, so June is period 6. The thirteenth runs
        // from 1 to 31 January 2027.
        for (int p = 1; p <= 13; ++p) {
            const QDate start = QDate(2026, 1, 1).addMonths(p - 1);
            db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID) VALUES (?, ?, ?, 1)"),
                         {p, start, start.addMonths(1).addDays(-1)});
        }
        // The tests lay out the transaction types they post with.
        db().execute(QStringLiteral("DELETE FROM TRANTYPE"));
        db().execute(QStringLiteral("DELETE FROM TENDERS"));
        // Stored rows show these values: branch 3 where an account number carries no branch, and
        // user 7 as writer and poster.
        editSession([&](Session& edited) {
            edited.branch.branchNo = QStringLiteral("3");
            edited.user.id = 7;
        });
    }
    // A null time ends the fixed clock, or the next test would still run in June 2026.
    ~LedgerEnv() { Clock::setFixed(QDateTime()); }
    DbConnection& db() const { return env->db(); }
    ScriptedMessages& messages() { return env->messages(); }

    void account(int id, const QString& mainNo, const QString& subNo, const QString& name, bool cash = false, int type = 1)
    {
        db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, "
                                    "ISCASHACC, USERID) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                     {id, mainNo, subNo, type, name, cash ? 1 : 0});
    }
    void setup(int tranType, int accountId, int costType, const QString& side)
    {
        db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) "
                                    "VALUES (?, ?, ?, ?, 1)"),
                     {tranType, accountId, costType, side});
    }
    void tenderSetup(int tender, int accountId, const QString& side = QStringLiteral("DR"))
    {
        db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP_TENDERS (TENDERTYPE, ACCOUNTID, JOURNALSIDE, USERID) "
                                    "VALUES (?, ?, ?, 1)"),
                     {tender, accountId, side});
    }
    // The rate goes in as text, so no binary rounding touches it on the way.
    void tranType(int id, const QString& description, const QString& tenderType, const QString& rate = QStringLiteral("1"))
    {
        db().execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE) "
                                    "VALUES (?, ?, 'POS', 1, ?, ?)"),
                     {id, description, tenderType, rate});
    }
    int glCount() const { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")).toInt(); }
};

}  // namespace qm::test
