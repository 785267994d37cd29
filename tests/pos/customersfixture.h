#pragma once
// A fresh database with the customers' tables, the branch's transaction
// types and counters, a logged-in operator, a ledger setup for the loyalty
// funding, and a cash sale to customer 17 that gave change.
#include "core/globals.h"
#include "core/workstation.h"
#include "documents/documentsschema.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "customers/customersschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "testsupport.h"

#include <QDateTime>

namespace qm::test {

// Program-wide values back to their start before the database is connected.
struct FreshGlobals {
    FreshGlobals() { resetTestSession(); }
};

struct CustomersFixture : FreshGlobals {
    static constexpr int LoyaltyType = 41;  // "CUSTOMER LOYALTY FUNDING" of the delivered types
    static constexpr int Cash = 8;
    static constexpr int UsDollar = 3;
    static constexpr int Sale = 500;  // the sale to customer 17
    static constexpr int GlLoyaltyCash = 700, GlLoyaltyLiability = 701;

    CustomersFixture()
        : env({reference::schemaModule(), documents::schemaModule(), ledger::schemaModule(), debtors::schemaModule(), pos::transactionsSchemaModule(),
               security::schemaModule(), pos::customersSchemaModule()})
    {
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)));
        editSession([&](Session& edited) {
            edited.user.id = 2;
            edited.tillNo = 3;
            edited.branch.branchNo = QStringLiteral("1");
            edited.branch.clientId = 7;
        });
        DbConnection& d = db();
        d.execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 900, NEXTPAYMENTNO = 40, NEXTJOURNALID = 60, "
                                 "CUSTOMERINITPOINTS = 25"));
        d.execute(QStringLiteral("UPDATE TRANTYPE SET TENDEREXCHANGE = 2 WHERE TRANTYPE = ?"), {UsDollar});
        d.execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (2, 'tmoyo', 'Tendai Moyo')"));
        d.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE) VALUES (?, ?, 5, 'DR'), "
                                 "(?, ?, 5, 'CR')"),
                  {LoyaltyType, GlLoyaltyCash, LoyaltyType, GlLoyaltyLiability});
        // Sale 500: two lines of customer 17, paid in cash (3.50 change) and
        // in dollars (no change).
        d.execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, CUSTOMERID) VALUES (?, 1, 101, 17), "
                                 "(?, 2, 102, 17)"),
                  {Sale, Sale});
        addTenderRecord(Sale, Cash, QStringLiteral("3.50"), QStringLiteral("1"));
        addTenderRecord(Sale, UsDollar, QStringLiteral("0"), QStringLiteral("2"));
    }
    ~CustomersFixture() { Clock::setFixed(QDateTime()); }

    void addTenderRecord(int transNo, int tender, const QString& change, const QString& rate)
    {
        db().execute(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, CHANGEAMOUNT, TENDEREXCHANGE, USERID, TIMETRANS) "
                                    "VALUES (?, ?, ?, ?, 2, ?)"),
                     {transNo, tender, change, rate, QDateTime(QDate(2026, 6, 14), QTime(16, 5))});
    }
    DbConnection& db() const { return env.db(); }
    // Rows of a table; -1 when the table is gone.
    int count(const QString& table, const QString& where = {}, const QVariantList& binds = {}) const
    {
        if (!db().tableExists(table)) return -1;
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                           binds)
            .toInt();
    }
    TestEnv env;
};

}  // namespace qm::test
