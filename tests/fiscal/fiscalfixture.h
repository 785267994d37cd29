/*
 * Builds the till state that the fiscal printing code reads, so that each test starts from the
 * same point. The constructor opens a database from the schema modules, empties the simulator and
 * the fiscal layer, and then fills the session, the globals and the tables. A test changes globals
 * or rows after that, prints, and reads the library calls from the log of printer(). The helpers
 * sp, padRight and padLeft build the expected text columns.
 */
#pragma once
// A till with two fiscal printers on the simulator: printer 1 (port 1) of
// driver type 3, printer 2 (port 2) of type 2, version 2. Anna (user 1) is
// logged in on till 4 with fiscal operator 1 and password 4321. The clock
// stands at 10/03/2026 18:30:00.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscalsimulator.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "testsupport.h"

namespace qm::test {

inline QString sp(int n)
{
    return QString(n, QLatin1Char(' '));
}
// Fills on the left, so the text ends at column n: padRight("2", 5) is four spaces and the 2. A
// text longer than n comes back uncut, because a QString of negative length is empty.
inline QString padRight(const QString& t, int n)
{
    return sp(n - int(t.size())) + t;
}
// Fills on the right: padLeft("Bread", 15) is Bread and ten spaces.
inline QString padLeft(const QString& t, int n)
{
    return t + sp(n - int(t.size()));
}

struct FiscalFixture {
    TestEnv env{{reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
                 ledger::schemaModule(), debtors::schemaModule(), documents::schemaModule()}};

    FiscalFixture()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(18, 30)));
        // Both objects are shared by the whole process. Tests that expect find() to return null
        // rely on no device being left from the test before.
        fiscal::FiscalSimulator::shared().reset();
        fiscal::FiscalLayer::instance().reset();
        Globals& gl = g();
        editSession([&](Session& edited) {
            edited.user.id = 1;
            edited.user.fullName = QStringLiteral("Anna Banda");
            edited.tillNo = 4;
        });
        gl.FiscalPort = 1;
        gl.FiscalPort2 = 2;
        gl.BaudRate = 9600;
        gl.PrinterTypeID = 3;
        gl.Printer2TypeID = 2;
        gl.PrinterVersionID = 2;
        fiscal::SelectFiscalPrinter(fiscal::FiscalPrinterChoice::First);
        db().execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, FISCALUSERID, FISCALPASSWORD) VALUES "
                     "(1, 'ANNA', 'Anna Banda', '1', '4321'), (2, 'BEN', 'Ben Phiri', '2', '123'), (3, 'SUE', 'Sue Mwale', '3', '5555')");
        db().execute("DELETE FROM TAXCODES");
        db().execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE) VALUES (1, 15, 'VT', '1'), (2, 0, 'EX', '0')");
        // Slips without the branch's header, unless a test asks for it.
        db().execute("UPDATE SETUP SET PRINTBRANCHNAME = 0");
        db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (1001, 'Bread'), (1002, 'Eggs tray')");
        db().execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, TITLE, FIRSTNAME, SURNAME, STREET, AREA, CITY) "
                     "VALUES (41, 'AC1001', 'Mr', 'Sam', 'Moyo', '4 Hill Road', 'Northend', 'Port Elwin')");
    }
    // The invalid time replaces the fixed one, which would otherwise outlast the fixture.
    ~FiscalFixture() { Clock::setFixed(QDateTime()); }
    DbConnection& db() { return env.db(); }
    fiscal::FiscalSimulator::Device& printer(int port) { return fiscal::FiscalSimulator::shared().device(port); }
};

}  // namespace qm::test
