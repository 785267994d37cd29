#pragma once
// A pharmacy branch: two operators, products (two medicines, a dispensing
// fee under code 5, the mixture product 900 with a stock line), a member
// with two patients, two societies (CIMAS with a debtor account), and a way
// to write script lines as the dispensing program leaves them.
#include "catalogue/catalogueschema.h"
#include "core/branchsettings.h"
#include "stock/stockschema.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "pharmacy/pharmacyschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "testsupport.h"

namespace qm::test {

// One script line; the columns not given keep the dispensing program's
// defaults (nothing paid, live, dispensed).
struct ScriptLine {
    int scriptNo = 7;
    int lineNo = 1;
    int product = 101;
    QString selling = QStringLiteral("100");
    QString shortfall = QStringLiteral("30");
    int dependent = 0;
    int society = 1;
    int ingredient = 1;
    QString mixture{};
    QString quantity = QStringLiteral("10");
    QString cost = QStringLiteral("50");
    QTime time{9, 15};  // dispensed on 9 March 2026
};

struct ScriptFixture {
    TestEnv env{{reference::schemaModule(), security::schemaModule(), catalogue::schemaModule(), stock::schemaModule(), debtors::schemaModule(),
                 pos::transactionsSchemaModule(), pharmacy::schemaModule()}};

    ScriptFixture()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        editSession([&](Session& edited) { edited.user.id = 1; });
        DbConnection& d = db();
        d.execute("UPDATE SETUP SET MIXTUREPRODCODE = 900");
        d.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2026, 2, 28)});  // the debtors' period open
        forgetBranchSettings();
        d.execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (1, 'ANNA', 'Anna Banda'), (2, 'BEN', 'Ben Phiri')");
        d.execute("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, ITEMSFOREXRATED) VALUES (1, 'Dispensary', 0), (2, 'Imported', 1)");
        d.execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE, DEPTID) VALUES (101, 'Amoxil 250', 1, 1), "
                  "(102, 'Panado', 1, 1), (103, 'Ventolin', 1, 2), (5, 'Dispensing Fee', 1, 1), (900, 'Mixture', 2, 1)");
        d.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID) VALUES (900, 1, 3)");
        d.execute("INSERT INTO PATIENTS (MEMBERCODE, SURNAME) VALUES (10, 'Moyo')");
        d.execute("INSERT INTO PATIENTDEPENDENTS (MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME) "
                  "VALUES (10, 0, '', 'Tendai'), (10, 1, 'Dube', 'Rudo')");
        d.execute("INSERT INTO MEDICALAIDSOCIETIES (MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID) VALUES (1, 'CIMAS', 50), (2, 'PSMAS', NULL)");
        d.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, FIRSTNAME, STREET, AREA, GLACCOUNTID, CREDITLIMIT) "
                  "VALUES (50, 'CIM001', 'Cimas', 'Medical', '1 Baker Ave', 'Avondale', 700, 1000)");
        // The society owes 250.00 brought forward (its rows since add nothing).
        d.execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (50, 250, 250)");
        d.execute("UPDATE SETUP SET MIXTUREPRODCODE = 900, DETAILEDSCRIPTPROD = 1, AUTOPICKMEDAIDACCOUNT = 1");
    }
    DbConnection& db() { return env.db(); }

    void add(const ScriptLine& l)
    {
        db().execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MIXTURENAME, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, "
                     "PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE, SHORTFALL, TIMETRANS) "
                     "VALUES (?, ?, ?, ?, 10, ?, ?, ?, 1, 2, ?, ?, ?, ?, ?)",
                     {l.scriptNo, l.lineNo, l.ingredient, l.mixture.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(l.mixture),
                      l.dependent, l.society, l.product, l.quantity, l.cost, l.selling, l.shortfall,
                      QDateTime(QDate(2026, 3, 9), l.time)});
    }
    void hold(int scriptNo, bool shortfall, int user)
    {
        db().execute("INSERT INTO SCRIPTSALESCURRENT (SCRIPTNO, ISSHORTFALL, USERID, TIMETRANS) VALUES (?, ?, ?, ?)",
                     {scriptNo, shortfall ? 1 : 0, user, Clock::today()});
    }
    // "script:shortfall:user" of the register, in order.
    QString registerRows()
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT SCRIPTNO, ISSHORTFALL, USERID FROM SCRIPTSALESCURRENT ORDER BY SCRIPTNO, ISSHORTFALL");
        while (q.next()) out << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
        return out.join(QLatin1Char('|'));
    }
};

}  // namespace qm::test
