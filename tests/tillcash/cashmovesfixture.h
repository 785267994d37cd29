#pragma once
// A till for the cash movements: branch 1 "Main Street", Anna (user 1)
// logged in on till 4 with Sue (3) as the authoriser; Sue and Max are
// supervisors (Max deactivated), both with the password "SECRET1"; Ben (2)
// is an operator. The trading day 10/03/2026 is open and the clock stands at
// 18:30:00. Cash (8) posts to cash-book account 501 and the US dollar (3,
// rate 2) to 503; the credit card (2) has no cash-book account. The cash
// control account is 400; a pick-up's money goes to 410 (the pick-up
// type's journal setup), the accounting period of March is 7, the next
// document is 200 and the next journal 50. Raw jobs go to POS.prn in the
// test's folder.
#include "core/gates.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "documents/documentsschema.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscalsimulator.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "pharmacy/pharmacyschema.h"
#include "platform/rawprint.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/password.h"
#include "security/securityschema.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"

#include <QFile>
#include <QSqlQuery>

namespace qm::test {

constexpr int kCashTender = 8;
constexpr int kDollarTender = 3;
constexpr int kCardTender = 2;

struct CashMovesFixture {
    TestEnv env{{reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(), documents::schemaModule(),
                 ledger::schemaModule(), debtors::schemaModule(), tillcash::tradingPeriodsSchemaModule(), tillcash::schemaModule(), pharmacy::schemaModule()}};

    CashMovesFixture()
    {
        security::useFastPasswordHashing(true);
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(18, 30)));
        Globals& gl = g();
        editSession([&](Session& edited) {
            edited.user.id = 1;
            edited.user.fullName = QStringLiteral("Anna Banda");
        });
        nameAuthoriser(3, 0);
        editSession([&](Session& edited) {
            edited.tillNo = 4;
            edited.branch.branchNo = QStringLiteral("1");
            edited.branch.name = QStringLiteral("Main Street");
            edited.branch.street = QStringLiteral("12 Long Road");
            edited.branch.area = QStringLiteral("Northend");
            edited.branch.city = QStringLiteral("Port Elwin");
            edited.branch.phone = QStringLiteral("555 0101");
            edited.printers.pos = QStringLiteral("POS");
        });
        gl.FiscalPort = 1;
        gl.BaudRate = 9600;
        gl.PrinterTypeID = 3;
        platform::setRawPrintFolder(env.folder());
        fiscal::FiscalSimulator::shared().reset();
        fiscal::FiscalLayer::instance().reset();
        auto& db = env.db();
        const QString secret = security::ScramblePassword(QStringLiteral("SECRET1"));
        db.execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, SUPERVISOR, DEACTIVATED, PASSWORD) VALUES "
                   "(1, 'ANNA', 'Anna Banda', 0, 0, ?), (2, 'BEN', 'Ben Phiri', 0, 0, ?), (3, 'SUE', 'Sue Mwale', 1, 0, ?), "
                   "(4, 'MAX', 'Max Tembo', 1, 1, ?)",
                   {secret, secret, secret, secret});
        db.execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 200, NEXTJOURNALID = 50");
        db.execute("UPDATE SETUP SET CASHCONTROLACCOUNT = '400'");
        db.execute("UPDATE TRANTYPE SET TENDEREXCHANGE = 2 WHERE TRANTYPE = ?", {kDollarTender});
        db.execute("INSERT INTO ACC_JOURNALSETUP_TENDERS (TENDERTYPE, ACCOUNTID, JOURNALSIDE, USERID) VALUES (?, 501, 'DR', 1), "
                   "(?, 503, 'DR', 1)",
                   {kCashTender, kDollarTender});
        db.execute("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (17, 410, 5, 'DR', 1)");
        db.execute("DELETE FROM ACC_ACCOUNTINGPERIODS");
        db.execute("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID) VALUES (7, ?, ?, 1)",
                   {QDate(2026, 3, 1), QDate(2026, 3, 31)});
        db.execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY) VALUES (?, ?, 3)", {QDate(2026, 3, 10), QDate(2026, 3, 10)});
    }
    ~CashMovesFixture()
    {
        platform::setRawPrintFolder(QString());
        Clock::setFixed(QDateTime());
    }
    DbConnection& db() { return env.db(); }

    void closeTradingDay() { db().execute("UPDATE WORKPLANLOGS SET ZREADID = 1"); }

    // What the receipt printer took: its bytes and the names of its jobs.
    QByteArray printed() const { return env.readFile(QStringLiteral("POS.prn")); }
    QStringList jobs() const { return platform::rawPrintJobNames(session().printers.pos); }

    // Rows of every table a cash movement writes, and the two counters.
    QString footprint()
    {
        QStringList parts;
        for (const char* t : {"TRANSACTIONS", "TRANSACTIONTOTALS", "ACC_GLTRANSACTIONS", "TILLFLOAT", "CASHDRAWER_LOG"})
            parts << QStringLiteral("%1=%2").arg(QLatin1String(t), db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)).toString());
        if (const auto c = db().firstRow("SELECT NEXTTRANSACTIONNO, NEXTJOURNALID FROM CONTROLS"))
            parts << QStringLiteral("next=%1/%2").arg(c->value(0).toString(), c->value(1).toString());
        return parts.join(QLatin1Char(' '));
    }
};

}  // namespace qm::test
