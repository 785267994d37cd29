#pragma once
// A pharmacy back office with one society's remittance to capture: three
// scripts (100 at rate 1 with a medical-aid part of 100.00, 200 dispensed at
// rate 2.5 with 40.00, 300 at rate 3 with 20.00), the society CIMAS whose
// debtor account CIM001 (id 50, ledger account 700, balance 250) pays them,
// the account-payment journal on ledger account 600 and cash (tender 8)
// and US dollars (tender 3, rate 2.5) on their cash books 900 and 901.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "pharmacy/pharmacyschema.h"
#include "pharmacy/remittance.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "testsupport.h"

namespace qm::test {

struct RemitFixture {
    // Program-wide values start afresh, before the test's connection is set.
    bool globalsReset = (resetGlobals(), true);
    TestEnv env{{reference::schemaModule(), security::schemaModule(), catalogue::schemaModule(), stock::schemaModule(), debtors::schemaModule(),
                 pos::transactionsSchemaModule(), ledger::schemaModule(), documents::schemaModule(), pharmacy::schemaModule()}};

    RemitFixture()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        editSession([&](Session& edited) {
            edited.user.id = 1;
            edited.tillNo = 4;
            edited.branch.branchNo = QStringLiteral("3");
        });
        // The delivered settings print a receipt after each payment; these
        // tests look at the receipt only where they ask for one.
        setBranchSetting(&BranchSettings::printTaxInvoice, false);
        DbConnection& d = db();
        branchSettings(d);  // the till's settings, read as its session began
        d.execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE) VALUES (101, 'Amoxil 250', 1)");
        d.execute("INSERT INTO PATIENTS (MEMBERCODE, SURNAME) VALUES (10, 'Moyo')");
        d.execute("INSERT INTO PATIENTDEPENDENTS (MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME, UNPAIDSCRIPTS) "
                  "VALUES (10, 0, '', 'Tendai', 0), (10, 1, 'Dube', 'Rudo', 0)");
        d.execute("INSERT INTO MEDICALAIDSOCIETIES (MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID, EDIFILETYPE, SCRIPTCOLNO, AWARDCOLNO) "
                  "VALUES (1, 'CIMAS', 50, 'csv', 1, 3), (2, 'PSMAS', NULL, 'TXT', 1, 3), (3, 'FML', NULL, NULL, NULL, NULL)");
        d.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, TITLE, SURNAME, FIRSTNAME, STREET, AREA, CITY, GLACCOUNTID) "
                  "VALUES (50, 'CIM001', 'Messrs', 'Cimas', 'Medical', '1 Baker Ave', 'Avondale', 'Harare', 700), "
                  "(51, 'PSM001', '', 'Psmas', 'Society', '', '', '', NULL), (52, 'Sys001', '', 'System', '', '', '', '', 0)");
        d.execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, CURRENT_BALANCE) VALUES (50, 250)");
        // Cimas's own ledger account; an account without one gets its
        // sub-account under the debtors' main account at its first document.
        d.execute("UPDATE SETUP SET DEBTORSMAINACCOUNT = '1100', DEBTORSACCOUNTTYPEID = 2");
        d.execute("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, USERID) "
                  "VALUES (700, '1100', '001', 2, 'Cimas Medical', 0, 1)");
        script(100, 1, "130", "30", 0);
        script(200, QStringLiteral("2.5"), "50", "10", 1);
        script(300, 3, "20", "0", 1);
        d.execute("UPDATE TRANTYPE SET TENDEREXCHANGE = 2.5 WHERE TRANTYPE = 3");
        d.execute("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (11, 600, 5, 'CR', 1)");
        d.execute("INSERT INTO ACC_JOURNALSETUP_TENDERS (TENDERTYPE, ACCOUNTID, JOURNALSIDE, USERID) VALUES (8, 900, 'DR', 1), (3, 901, 'DR', 1)");
        d.execute("DELETE FROM ACC_ACCOUNTINGPERIODS");
        d.execute("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID) VALUES (3, ?, ?, 1)",
                  {QDate(2026, 3, 1), QDate(2026, 3, 31)});
        d.execute("UPDATE CONTROLS SET NEXTPAYMENTNO = 500, NEXTTRANSACTIONNO = 9000, NEXTJOURNALID = 70, LASTAGEINGDAY = ?", {QDate(2026, 2, 28)});
    }
    ~RemitFixture() { Clock::setFixed(QDateTime()); }
    DbConnection& db() { return env.db(); }

    // One script line of product 101 and its header at the tender's rate.
    void script(int scriptNo, const QVariant& rate, const QString& selling, const QString& shortfall, int dependent)
    {
        db().execute("INSERT INTO SCRIPTHEADERS (SCRIPTNO, TENDEREXCHANGERATE) VALUES (?, ?)", {scriptNo, rate});
        db().execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, PRODUCTCODE, "
                     "PACKSIZE, QUANTITY, SELLINGPRICE, SHORTFALL) VALUES (?, 1, 1, 10, ?, 1, 101, 1, 1, ?, ?)",
                     {scriptNo, dependent, selling, shortfall});
    }

    Money money(const QString& sql, const QVariantList& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }
    int count(const QString& table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
};

}  // namespace qm::test
