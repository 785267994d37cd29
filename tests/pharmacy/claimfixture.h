#pragma once
// A pharmacy that claims from two societies: CIMAS (account 50, claim numbers
// 1000-1999, its own product codes without leading zeros, mixture code 777,
// next claim file 42) and PSMAS (account 51). Two members, three patients,
// two prescribers, a branch registered as 12345, and a way to write script
// rows as the dispensing program leaves them, charged to a society's account.
#include "core/globals.h"
#include "core/workstation.h"
#include "scriptfixture.h"

#include <QSqlQuery>

namespace qm::test {

struct ClaimRowSpec {
    int scriptNo = 7;
    int lineNo = 1;
    int ingredient = 1;
    int product = 101;
    QString selling = QStringLiteral("1.23");
    QString quantity = QStringLiteral("10");
    int member = 10;
    int dependent = 0;
    QString doctor = QStringLiteral("D1");
    QVariant auth = QStringLiteral("AB 12 CD");
    QString mixture = {};
    int claimId = 0;
    QDate day = QDate(2026, 3, 9);
};

struct ClaimFixture : ScriptFixture {
    ClaimFixture()
    {
        DbConnection& d = db();
        editSession([&](Session& edited) {
            edited.branch.branchNo = QStringLiteral("1");
            edited.branch.name = QStringLiteral("Avondale Pharmacy");
        });
        d.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL, PHARMREGNO) VALUES (1, 'Avondale Pharmacy', 1, '12345')");
        d.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {QDate(2026, 2, 28)});
        d.execute("UPDATE PRODUCTS SET FORMCODE = 'CAP', STRENGTH = '250mg', NAMASCODE = '12345' WHERE PRODUCTCODE = 101");
        d.execute("UPDATE PRODUCTS SET NAMASCODE = 'ABC' WHERE PRODUCTCODE = 102");
        d.execute("UPDATE PRODUCTS SET NAMASCODE = '4321' WHERE PRODUCTCODE = 103");
        d.execute("UPDATE PATIENTS SET CLAIMNUMBER = '12 345 678 90' WHERE MEMBERCODE = 10");
        d.execute("INSERT INTO PATIENTS (MEMBERCODE, SURNAME, CLAIMNUMBER) VALUES (11, 'Ncube', '4567')");
        d.execute("UPDATE PATIENTDEPENDENTS SET DEPENDENTSUFFIX = '0', DATEOFBIRTH = ? WHERE MEMBERCODE = 10 AND DEPENDENTID = 0",
                  {QDate(1980, 5, 1)});
        d.execute("UPDATE PATIENTDEPENDENTS SET DEPENDENTSUFFIX = '1' WHERE MEMBERCODE = 10 AND DEPENDENTID = 1");
        d.execute("INSERT INTO PATIENTDEPENDENTS (MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME, DEPENDENTSUFFIX) "
                  "VALUES (11, 0, ' ', 'Farai', 'A')");
        d.execute("INSERT INTO DOCTORS (DOCTORCODE, PRACTICENO) VALUES ('D1', '12345'), ('D2', '1234')");
        d.execute("UPDATE MEDICALAIDSOCIETIES SET CLAIMINGCODE = '', MIXTURECLAIMCODE = ' 777 ', NEXTEDIFILENO = 42, STARTCLAIMID = 1000, "
                  "ENDCLAIMID = 1999, NEXTCLAIMID = 1000, CLAIMCODESWITHOUTLEADINGZEROES = 1 WHERE MEDICALAIDCODE = 1");
        d.execute("UPDATE MEDICALAIDSOCIETIES SET ACCOUNTID = 51, CLAIMINGCODE = '654321', MIXTURECLAIMCODE = '', NEXTEDIFILENO = 5, "
                  "STARTCLAIMID = 1, ENDCLAIMID = 99, NEXTCLAIMID = 1 WHERE MEDICALAIDCODE = 2");
        d.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, FIRSTNAME) VALUES (51, 'PSM001', 'Psmas', 'Fund')");
        d.execute("INSERT INTO PRODUCTNMMASCODES (PRODUCTCODE, MEDICALAIDCODE, OTHERNMMASCODE) VALUES (101, 1, '000789')");
        Workstation::setProgramFolder(env.folder());
    }

    // One script row, and (once per script) a sale line of it on the account.
    void row(const ClaimRowSpec& r, int account = 50)
    {
        db().execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MIXTURENAME, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, "
                     "DOCTORCODE, PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE, SHORTFALL, TIMETRANS, AUTHCODE, MEDAIDCLAIMID) "
                     "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, 1, 2, ?, ?, 0, ?, ?, ?)",
                     {r.scriptNo, r.lineNo, r.ingredient, r.mixture.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r.mixture),
                      r.member, r.dependent, r.doctor, r.product, r.quantity, r.selling, QDateTime(r.day, QTime(9, 15)),
                      r.auth.isNull() ? QVariant(QMetaType(QMetaType::QString)) : r.auth, r.claimId});
        if (!db().exists("SELECT 1 FROM TRANSACTIONS WHERE SCRIPTNO = ? AND ACCOUNTID = ?", {r.scriptNo, account}))
            db().execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, SCRIPTNO, PRODUCTCODE, LINETOTAL, TIMETRANS) "
                         "VALUES (?, 1, ?, ?, ?, ?, ?)",
                         {500 + r.scriptNo, account, r.scriptNo, r.product, r.selling, r.day});
    }

    // Script 7: three lines, the second a mixture of two rows; script 8: one
    // row with its own claim number and a blank authorisation code, for a
    // member with a short number and a patient without a surname or birthday.
    void standardScripts()
    {
        row({});
        row({.lineNo = 2, .ingredient = 1, .product = 102, .selling = "10", .mixture = "Cream"});
        row({.lineNo = 2, .ingredient = 2, .product = 101, .selling = "5.5", .quantity = "2", .mixture = "Cream"});
        row({.lineNo = 3, .product = 102, .selling = "2"});
        row({.scriptNo = 8, .product = 101, .selling = "3", .quantity = "1.5", .member = 11, .doctor = "D2", .auth = "", .claimId = 555});
    }

    QString claimFolder() const { return env.folder() + QStringLiteral("/EDI"); }

    // "script:claim:file" of every row, in order.
    QString marks()
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT SCRIPTNO, MEDAIDCLAIMID, EDIFILENO FROM SCRIPT ORDER BY SCRIPTNO, SCRIPTLINENO, INGREDIENTID");
        while (q.next()) out << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
        return out.join(QLatin1Char('|'));
    }
    // "next file:next claim" of a society.
    QString counters(int society = 1)
    {
        const auto r = db().firstRow("SELECT NEXTEDIFILENO, NEXTCLAIMID FROM MEDICALAIDSOCIETIES WHERE MEDICALAIDCODE = ?", {society});
        return QStringLiteral("%1:%2").arg(r->value(0).toInt()).arg(r->value(1).toInt());
    }
};

}  // namespace qm::test
