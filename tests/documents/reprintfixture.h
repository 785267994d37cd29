/*
 * Fills a test database with a small set of finished till documents that a reprint can read back.
 * modules() names the schemas whose tables must exist first; seed() then writes reference rows,
 * people and documents by plain SQL, with the sale lines going through line(). Lines, totals and
 * the delivery record are tied together only by TRANSNO, so a number changed in one statement must
 * change in the others too. Dated rows all carry 14 March 2026, which keeps them independent of
 * the day of the run.
 */
#pragma once
// Stored documents for the reprint tests:
//   700  a cash sale of two lines (7.00 taxed at 15 %, 5.00 exempt), paid
//        20.00 cash with 8.00 change, with the fiscal device's numbers
//   701  the same lines paid by card (its terminal's answer, no fiscal numbers)
//   702  an account sale on account 12 (with a delivery record)
//   703  a debtor payment (system product 2) on account 12
//   704  a debtor payment line on no account
// Operator 2 ("Tina Till") on till 3; the debtor 12 and the debtor 120.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/dbconnection.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "transactions/cashondeliveryschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"

#include <QDate>
#include <QTime>

namespace reprintfixture {

using namespace qm;

inline QList<SchemaModule> modules()
{
    return {reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(), pos::cashOnDeliverySchemaModule(),
            catalogue::schemaModule(), stock::schemaModule(), ledger::schemaModule(), debtors::schemaModule(), documents::schemaModule()};
}

// Writes one TRANSACTIONS row. A non-zero account makes the tender type 9, otherwise it is 1,
// while TRANTYPE stays 1 either way. The lines of 701 therefore carry tender 1, and its card
// tender 7 stands only in TRANSACTIONTOTALS. Amounts travel as text, so "3.5" is bound without a
// detour through binary floating point.
inline void line(DbConnection& db, int transNo, int lineNo, int product, const char* qty, const char* price, int tax, const char* total,
                 int account = 0, const char* payment = "0")
{
    db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, TRANTYPE, TENDER_TYPE, PRODUCTCODE, QUANTITY, SELLINGPRICE, PACKSIZE, "
               "TAXCODE, LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT, USERID, TILLNO, TIMETRANS, TTIME, ACCOUNTID, AUTHORIZEDBY, "
               "SCRIPTNO, BASECURRENCYRATE) VALUES (?, ?, 1, ?, ?, ?, ?, 1, ?, ?, ?, 0, 2, 3, ?, ?, ?, 0, 0, 1)",
               {transNo, lineNo, account != 0 ? 9 : 1, product, QString::fromLatin1(qty), QString::fromLatin1(price), tax,
                QString::fromLatin1(total), QString::fromLatin1(payment), QDate(2026, 3, 14), QTime(9, 30), account});
}

inline void seed(DbConnection& db)
{
    // Emptied first so that the types inserted below are the only ones, whatever the schema set-up
    // put there. PRODUCTS, SYSTEMUSERS and DEBTORS are not emptied, so seed() expects a database
    // that does not hold its rows yet.
    db.execute("DELETE FROM TENDERS");
    db.execute("DELETE FROM TRANTYPE");
    db.execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, ISFOREX, ISDEFAULTTENDER) "
               "VALUES (1, 'Cash Sale', 'POS', 1, 'Cash', 1, 0, 1), (7, 'Card Sale', 'POS', 1, 'Card', 1, 0, 0), "
               "(9, 'Account Sale', 'POS', 1, 'Account Sale', 1, 0, 0)");
    db.execute("INSERT INTO TENDERS (TENDERTYPE, TENDERNAME) VALUES (1, 'Cash'), (7, 'Card')");
    db.execute("DELETE FROM TAXCODES");
    db.execute("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'VT'), (2, 0, 'EX')");
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (10021, 'Paracetamol 500mg Tablets'), (20455, 'Plasters Assorted'), "
               "(2, 'Debtor Payment')");
    db.execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (2, 'tina', 'Tina Till'), (4, 'sam', 'Sam Super')");
    // The blanks around the first address are deliberate data: a reader that does not trim them
    // shows them. Account id 120 begins with the digits of 12, so a lookup by prefix would find
    // both debtors.
    db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, TITLE, FIRSTNAME, SURNAME, STREET, AREA, CITY) VALUES "
               "(12, 'AC12', 'Mr', 'Sam', 'Moyo', ' 4 Hill Road ', 'Northend ', ' Port Elwin'), "
               "(120, 'AC120', 'Ms', 'Ann', 'Other', '9 Far Street', 'Farend', 'Elsewhere')");
    // 2 x 3.5 = 7 and 1 x 5 = 5 give the 12 that the totals rows below repeat. Only 702 is charged
    // to the account.
    for (int no : {700, 701, 702}) {
        line(db, no, 1, 10021, "2", "3.5", 1, "7", no == 702 ? 12 : 0);
        line(db, no, 2, 20455, "1", "5", 2, "5", no == 702 ? 12 : 0);
    }
    // A payment has no sale value: price and total are 0 and the 40 stands in ACC_PAYMENT alone.
    line(db, 703, 1, 2, "1", "0", 2, "0", 12, "40");
    line(db, 704, 1, 2, "1", "0", 2, "0", 0, "40");
    // Only 700 and 701 get a totals row. The card number is stored with all its digits, so a
    // reprint showing just the last four has shortened it itself.
    db.execute("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, EFTTRANSNO, "
               "EFTACCOUNTNO, EFTACCOUNTTYPE, EFTTERMINALID, EFTMERCHANTNO, EFTREFERENCENO, FISCALTRANSREF, REVMAXDEVICEID, "
               "FISCALDAYCOUNT, ZIMRAINVOICENO, ZIMRARECEIPTNO, USERID, TIMETRANS) VALUES "
               "(700, 1, 12, 20, 8, 1, '', '', '', '', '', '', 'FR-9', 'DEV-9', '41', 'ZI-5', 'ZR-6', 2, ?), "
               "(701, 7, 12, 12, 0, 1, '57', '4111111111114242', 'CHEQUE', 'T0042', 'M-778', 'RR900', '', '', '', '', '', 2, ?)",
               {QDate(2026, 3, 14), QDate(2026, 3, 14)});
    // Line number 3 follows the two sale lines of 702.
    db.execute("INSERT INTO CODTRANS (TRANSNO, TRANSLINENO, SURNAME, FIRSTNAME, STREET, AREA, CITY, TRANSTOTAL, AMOUNTPAID, TIMETRANS) "
               "VALUES (702, 3, 'Banda', 'Joe', '9 Reef Lane', 'Bayside', 'Port Elwin', 12, 0, ?)",
               {QDate(2026, 3, 14)});
}

}  // namespace reprintfixture
