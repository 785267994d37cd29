// The records a branch both makes itself and takes in from the central
// branch's files under codes it also hands out (products, suppliers,
// departments, stock locations, debtor accounts by their ids), one rule for
// each: at a branch that took
// the central branch's records in, Add proposes a code no record holds; the
// save of a new record under a code in use is refused naming its holder and
// changes nothing; and a later file that brings the central branch's record
// under a code the branch gave its own record moves the branch's record,
// whole, to a new code (its name, address, balance, ledger account, the
// products naming it, its stock and history; an account's balance, closed
// periods, documents, journals, postings and orders), takes the central
// branch's record in under the code sent, and names what it did.
#include "branchfixture.h"
#include "ownrecordsfixture.h"
#include "catalogue/departments.h"
#include "catalogue/products.h"
#include "core/counters.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "debtors/debtoraccounts.h"
#include "exchange/uploadsettings.h"
#include "reference/locations.h"
#include "stock/stocktables.h"
#include "suppliers/creditorbalances.h"
#include "suppliers/ownrecords.h"
#include "suppliers/suppliers.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

namespace tst_ownrecords {

using namespace qm;
using namespace qm::exchange;
using branchfixture::Branch;
using branchfixture::kOperator;
using branchfixture::kToday;
using catalogue::OwnRecordKind;

// A product line of the central branch's file: its code, name, supplier,
// department and bin.
QByteArray productLine(int code, const char* name, int supplier, int department, int bin)
{
    return QStringLiteral("6: %1,60%1,%2,,,,,%3,,%4,%5,,,,1,25,,,,,05-Dec-2026\r\n")
        .arg(code)
        .arg(QString::fromLatin1(name))
        .arg(supplier)
        .arg(department)
        .arg(bin)
        .toLatin1();
}

// What a kind's case is made of.
struct Case {
    QByteArray first;          // the central branch's first file
    QString counter;           // the kind's counter; none for suppliers
    qint64 counterBefore = 0;  // where a branch that took the file in before left it
    qint64 counterAfter = 0;   // where the first file moves it
    qint32 proposed = 0;       // Add's code
    QString holder;            // the name of the record of code `held`
    qint32 held = 0;           // a code the first file brought
    // The branch's own record and what names it, each query binding its
    // code once (the code itself is not shown, so the record reads the same
    // under its new code).
    QStringList own;
    QByteArray second;         // the central branch's record under `proposed`, and its product naming it
    QString received;          // that record's name
    qint32 newCode = 0;        // where the branch's record goes
    QString nameOf;            // a record's name by its code
    QString ownName;
};

Case caseOf(OwnRecordKind kind)
{
    Case c;
    switch (kind) {
    case OwnRecordKind::Supplier:
        for (int code = 1; code <= 6; ++code)
            c.first += QStringLiteral("1: %1,Supplier %1,%1 Quay St,Docks,Port Town,555 000%1,01-Dec-2026\r\n").arg(code).toLatin1();
        c.proposed = 7;
        c.held = 6;
        c.holder = QStringLiteral("Supplier 6");
        c.own = {QStringLiteral("SELECT SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, TELEPHONE, GLACCOUNTID, MADEHERE FROM SUPPLIERS "
                                "WHERE SUPPLIERCODE = ?"),
                 QStringLiteral("SELECT OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"),
                 QStringLiteral("SELECT A.ACCOUNTID, A.ACCOUNTNAME, A.MAINACCOUNTNO, A.SUBACCOUNTNO FROM ACC_ACCOUNTNAMES A "
                                "INNER JOIN SUPPLIERS S ON S.GLACCOUNTID = A.ACCOUNTID WHERE S.SUPPLIERCODE = ?"),
                 QStringLiteral("SELECT PRODUCTCODE, PRODUCTNAME FROM PRODUCTS WHERE SUPPLIERCODE = ? ORDER BY PRODUCTCODE"),
                 QStringLiteral("SELECT TRANSNO, TRANTYPE, ACC_PAYMENT FROM TRANSACTIONS WHERE SUPPLIERCODE = ? ORDER BY TRANSNO")};
        c.second = "1: 7,Harbour Paper Mills,2 Mill Lane,Riverside,Port Town,555 0007,05-Dec-2026\r\n" +
                   productLine(40, "Copy Paper A4", 7, 1, 1);
        c.received = QStringLiteral("Harbour Paper Mills");
        c.newCode = 8;
        c.nameOf = QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?");
        c.ownName = QStringLiteral("Dune Wholesale");
        break;
    case OwnRecordKind::Department:
        c.first = "2: 1,Prescription Meds,01-Dec-2026\r\n";
        for (int code = 2; code <= 10; ++code) c.first += QStringLiteral("2: %1,Department %1,01-Dec-2026\r\n").arg(code).toLatin1();
        c.first += productLine(11, "Amoxicillin 250mg", 1, 1, 1) + productLine(12, "Paracetamol 500mg", 1, 1, 1);
        c.counter = QStringLiteral("NEXTDEPTNO");
        c.counterBefore = 1;
        c.counterAfter = 11;
        c.proposed = 11;
        c.held = 1;
        c.holder = QStringLiteral("Prescription Meds");
        c.own = {QStringLiteral("SELECT DEPTNAME, SECTIONID, MARKUPPERCENT, MADEHERE FROM DEPARTMENTS WHERE DEPTID = ?"),
                 QStringLiteral("SELECT PRODUCTCODE, PRODUCTNAME FROM PRODUCTS WHERE DEPTID = ? ORDER BY PRODUCTCODE")};
        c.second = "2: 11,Vitamins,05-Dec-2026\r\n" + productLine(41, "Vitamin C 500mg", 1, 11, 1);
        c.received = QStringLiteral("Vitamins");
        c.newCode = 12;
        c.nameOf = QStringLiteral("SELECT DEPTNAME FROM DEPARTMENTS WHERE DEPTID = ?");
        c.ownName = QStringLiteral("Garden");
        break;
    case OwnRecordKind::Location:
        for (int code = 1; code <= 3; ++code) c.first += QStringLiteral("3: %1,Bin %1,01-Dec-2026\r\n").arg(code).toLatin1();
        c.counter = QStringLiteral("NEXTLOCATIONNO");
        c.counterBefore = 2;
        c.counterAfter = 4;
        c.proposed = 4;
        c.held = 3;
        c.holder = QStringLiteral("Bin 3");
        c.own = {QStringLiteral("SELECT LOCATIONNAME, MADEHERE FROM STOCKLOCATIONS WHERE LOCATIONID = ?"),
                 QStringLiteral("SELECT PRODUCTCODE, PRODUCTNAME FROM PRODUCTS WHERE LOCATIONID = ? ORDER BY PRODUCTCODE"),
                 QStringLiteral("SELECT STOCKTAKEID, WAREHOUSEID FROM STOCKTAKELOGS WHERE LOCATIONID = ?")};
        c.second = "3: 4,Aisle 4,05-Dec-2026\r\n" + productLine(42, "Cotton Wool", 1, 1, 4);
        c.received = QStringLiteral("Aisle 4");
        c.newCode = 5;
        c.nameOf = QStringLiteral("SELECT LOCATIONNAME FROM STOCKLOCATIONS WHERE LOCATIONID = ?");
        c.ownName = QStringLiteral("Yard");
        break;
    case OwnRecordKind::Product:
        for (int code = 11; code <= 15; ++code) {
            c.first += productLine(code, "Received", 1, 1, 1);
            c.first += QStringLiteral("7: %1,1,2,0,2,2.5,3,01-Dec-2026,09:00:00\r\n").arg(code).toLatin1();
        }
        c.counter = QStringLiteral("NEXTPRODUCTNO");
        c.counterBefore = 12;
        c.counterAfter = 16;
        c.proposed = 16;
        c.held = 11;
        c.holder = QStringLiteral("Received");
        c.own = {QStringLiteral("SELECT PRODUCTNAME, BARCODE, SUPPLIERCODE, DEPTID, MADEHERE FROM PRODUCTS WHERE PRODUCTCODE = ?"),
                 QStringLiteral("SELECT PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = ? "
                                "ORDER BY PACKSIZE, WAREHOUSEID"),
                 QStringLiteral("SELECT PACKSIZE, OLDSELLING, NEWSELLING FROM PRICEHISTORY WHERE PRODUCTCODE = ?"),
                 QStringLiteral("SELECT TRANSNO, PACKSIZE, QUANTITY, LINETOTAL FROM TRANSACTIONS WHERE PRODUCTCODE = ? ORDER BY TRANSNO")};
        c.second = productLine(16, "Vitamin C 500mg", 1, 1, 1) + "7: 16,1,4,0,4,5,5.75,05-Dec-2026,09:00:00\r\n";
        c.received = QStringLiteral("Vitamin C 500mg");
        c.newCode = 17;
        c.nameOf = QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?");
        c.ownName = QStringLiteral("Seaview Test Soap");
        break;
    case OwnRecordKind::Account:
        // The central branch's accounts 2 to 6 (the system account is 1 at
        // every branch), each after its number.
        for (int id = 2; id <= 6; ++id)
            c.first += QStringLiteral("13:%1,C00%1\r\n8: %1,1,Central,Customer %1,,,Rd,,,,0,,0,,01-Dec-2026\r\n").arg(id).toLatin1();
        c.proposed = 7;
        c.own = {QStringLiteral("SELECT ACCOUNTNO, FIRSTNAME, SURNAME, STREET, CREDITLIMIT, GLACCOUNTID, MADEHERE FROM DEBTORS WHERE ACCOUNTID = ?"),
                 QStringLiteral("SELECT OPENING_BALANCE, CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"),
                 QStringLiteral("SELECT PERIODEND, CLOSING_BALANCE FROM DEBTOR_BALSHISTORY WHERE ACCOUNTID = ?"),
                 QStringLiteral("SELECT TRANSNO, TRANTYPE, LINETOTAL FROM TRANSACTIONS WHERE ACCOUNTID = ? ORDER BY TRANSNO"),
                 QStringLiteral("SELECT JOURNALID, DR_AMOUNT FROM ACC_JOURNALS WHERE DEBTORACCOUNTID = ?"),
                 QStringLiteral("SELECT TRANSNO, DR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE DEBTORACCOUNTID = ?"),
                 QStringLiteral("SELECT OLDACCOUNTID, TRANSNO FROM DEBT_LOG WHERE NEWACCOUNTID = ?")};
        c.second = "13:7,C007\r\n8: 7,1,Alice,Moyo,,,Rd,,,,500,,0,,05-Dec-2026\r\n";
        c.received = QStringLiteral("Moyo");
        c.newCode = 8;
        c.nameOf = QStringLiteral("SELECT SURNAME FROM DEBTORS WHERE ACCOUNTID = ?");
        c.ownName = QStringLiteral("Khumalo");
        break;
    }
    return c;
}

// One of the branch's own products: under the next free code, in
// department 1, of supplier 1 and bin 1 unless given.
qint32 ownProduct(DbConnection& db, const QString& name, int supplier = 1, int department = 1, int bin = 1)
{
    const qint32 code = ownrecordsfixture::writeProduct(db, name, supplier, department, bin, {"600999", Money(2), Money(3), *Money::parse("3.45")});
    if (!code) throw AppError(AppError::InvalidArgument, QStringLiteral("not written"));
    return code;
}

// The rows of each query for the code, each query's rows closed by "--":
// texts as they are, days as days, numbers as amounts, whichever engine
// gave them.
QStringList rowsOf(const Branch& branch, const QStringList& queries, qint32 code)
{
    QStringList out;
    for (const QString& sql : queries) {
        QSqlQuery q = branch.db().exec(sql, {code});
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                const int type = q.value(i).metaType().id();
                const char kind = type == QMetaType::QString ? 't' : type == QMetaType::QDate || type == QMetaType::QDateTime ? 'd' : 'n';
                cells << branchfixture::cell(q.value(i), kind);
            }
            out << cells.join(QLatin1Char('|'));
        }
        out << QStringLiteral("--");
    }
    return out;
}

class TstOwnRecords : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::setFixed({}); }

    void aBranchsOwnRecordOutlivesTheCentralBranchsRecordOfItsCode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("supplier") << int(OwnRecordKind::Supplier);
        QTest::newRow("department") << int(OwnRecordKind::Department);
        QTest::newRow("stock location") << int(OwnRecordKind::Location);
        QTest::newRow("product") << int(OwnRecordKind::Product);
        QTest::newRow("debtor account") << int(OwnRecordKind::Account);
    }
    void aBranchsOwnRecordOutlivesTheCentralBranchsRecordOfItsCode()
    {
        QFETCH(int, kind);
        const auto k = OwnRecordKind(kind);
        const Case c = caseOf(k);
        Branch branch(2, 1, {1});
        DbConnection& db = branch.db();
        Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
        test::editSession([&](Session& edited) { edited.user.id = 4; });
        ownrecordsfixture::setUpCreditorsAndTax(db);
        db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTDEPTNO = 1, NEXTLOCATIONNO = 2, NEXTPRODUCTNO = 12"));

        // The central branch's records arrive; the kind's counter moves past
        // them. A branch that took them in before kept its counter where it
        // was: Add passes over the codes held all the same.
        const ImportedFile first = branch.receive(1, c.first);
        QVERIFY2(!first.error, qPrintable(first.error ? first.error->text() : QString()));
        QVERIFY(first.moved.isEmpty());
        if (!c.counter.isEmpty()) {
            QCOMPARE(Counters::peek(db, c.counter), c.counterAfter);
            Counters::set(db, c.counter, c.counterBefore);
        }
        const QString snapshot = QStringLiteral("SELECT 'S', SUPPLIERCODE, SUPPLIERNAME FROM SUPPLIERS UNION ALL "
                                                "SELECT 'D', DEPTID, DEPTNAME FROM DEPARTMENTS UNION ALL "
                                                "SELECT 'L', LOCATIONID, LOCATIONNAME FROM STOCKLOCATIONS UNION ALL "
                                                "SELECT 'P', PRODUCTCODE, PRODUCTNAME FROM PRODUCTS ORDER BY 1, 2");
        const QStringList received = branch.rows(snapshot, "tit");

        // Save of a new record under a code a received record holds: refused,
        // naming it, nothing written. (A new supplier takes the next free
        // code itself: the window never shows one.)
        const catalogue::CreditorAccountSettings creditors{QStringLiteral("200"), QStringLiteral("5")};
        switch (k) {
        case OwnRecordKind::Supplier:
        case OwnRecordKind::Account: break;
        case OwnRecordKind::Department: {
            catalogue::Departments::Fields f{QString::number(c.held), c.ownName, QStringLiteral("1"), QString(), false};
            QCOMPARE(catalogue::Departments::save(db, f), catalogue::Departments::SaveResult::NumberInUse);
            QCOMPARE(branch.env->messages().texts(),
                     QStringList{QStringLiteral("Department 1 is already used by \"Prescription Meds\": nothing was saved. Press Add for a new number")});
            break;
        }
        case OwnRecordKind::Location:
            QCOMPARE(reference::Locations::save(db, QString::number(c.held), c.ownName, 4), reference::Locations::SaveResult::NumberInUse);
            QCOMPARE(branch.env->messages().texts(),
                     QStringList{QStringLiteral("Location 3 is already used by \"Bin 3\": nothing was saved. Press Add for a new number")});
            break;
        case OwnRecordKind::Product: {
            catalogue::ProductFields f;
            f.productCode = QString::number(c.held);
            f.productName = c.ownName;
            f.barCode = QStringLiteral("6009990001112");
            f.suppCode = QStringLiteral("1");
            f.taxCode = QStringLiteral("1");
            f.markUp = QStringLiteral("25");
            f.reorderLevel = QStringLiteral("5");
            f.reorderQty = QStringLiteral("10");
            f.cost = QStringLiteral("2");
            f.priceB4Tax = QStringLiteral("3");
            f.selling = QStringLiteral("3.45");
            f.binLocationId = QStringLiteral("1");
            QCOMPARE(catalogue::Products::save(db, f, 1), catalogue::SaveResult::Refused);
            QCOMPARE(branch.env->messages().texts(),
                     QStringList{QStringLiteral("Product code 11 is already used by \"Received\": nothing was saved. Press Add (F4) for a new code")});
            break;
        }
        }
        QCOMPARE(branch.rows(snapshot, "tit"), received);
        branch.env->messages().clear();

        // Add's code, and the branch's own record under it, with what names
        // it: products, a balance, a ledger account, stock and history.
        qint32 code = 0;
        switch (k) {
        case OwnRecordKind::Supplier: {
            catalogue::SupplierFields f{QString(), c.ownName, QStringLiteral("9 Dune Road"), QStringLiteral("Sandy Bay"),
                                        QStringLiteral("Port Town"), QStringLiteral("555 0700"), QString()};
            QCOMPARE(catalogue::Suppliers::save(db, f, creditors), catalogue::Suppliers::SaveResult::Created);
            code = f.code.toInt();
            // Owed 120.00 by a credit journal.
            QVERIFY(catalogue::changeCreditorBalance(db, code, Money(120)));
            db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, SUPPLIERCODE, TRANTYPE, ACC_PAYMENT) "
                                      "VALUES (900, 1, 5, ?, 41, 120)"),
                       {code});
            ownProduct(db, QStringLiteral("Dune Beach Towel"), code);
            break;
        }
        case OwnRecordKind::Department: {
            code = qint32(*catalogue::Departments::takeNumber(db));
            catalogue::Departments::Fields f{QString::number(code), c.ownName, QStringLiteral("1"), QStringLiteral("30"), false};
            QCOMPARE(catalogue::Departments::save(db, f), catalogue::Departments::SaveResult::Saved);
            ownProduct(db, QStringLiteral("Garden Hose"), 1, code);
            break;
        }
        case OwnRecordKind::Location:
            code = *reference::Locations::takeNextNumber(db);
            QCOMPARE(reference::Locations::save(db, QString::number(code), c.ownName, 4), reference::Locations::SaveResult::Saved);
            ownProduct(db, QStringLiteral("Wheelbarrow"), 1, 1, code);
            db.execute(QStringLiteral("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY) VALUES (3, 1, ?, 4)"), {code});
            break;
        case OwnRecordKind::Product: {
            code = ownProduct(db, c.ownName);
            db.execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = 40 WHERE PRODUCTCODE = ?"), {code});
            stock::PriceChange change;
            change.productCode = code;
            change.packSize = Quantity::fromWhole(1);
            change.oldSelling = Money(3).toVariant();
            change.newSelling = *Money::parse("3.45");
            change.when = Clock::now();
            stock::recordPriceChange(db, change);
            db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, LINETOTAL, TRANTYPE) "
                                      "VALUES (901, 1, ?, 1, 2, 6.90, 1)"),
                       {code});
            break;
        }
        case OwnRecordKind::Account: {
            // Opened at Account Info; a sale on account (45.50 owed), a
            // journal line and its posting, a closed period and a document
            // moved onto it from account 3.
            debtors::DebtorRecord r;
            r.accountNo = QStringLiteral("ACC700");
            r.firstName = QStringLiteral("Zola");
            r.surname = c.ownName;
            r.street = QStringLiteral("9 Dune Road");
            r.creditLimit = Money(800);
            code = debtors::saveDebtor(db, debtors::readDebtorLedgerSetup(db), r, 4);
            db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = 45.50 WHERE ACCOUNTID = ?"), {code});
            db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, ACCOUNTID, TRANTYPE, LINETOTAL) "
                                      "VALUES (902, 1, 5, ?, 10, 45.50)"),
                       {code});
            db.execute(QStringLiteral("INSERT INTO ACC_JOURNALS (JOURNALID, JOURNAL_LINENO, DEBTORACCOUNTID, DR_AMOUNT) VALUES (5, 1, ?, 10)"),
                       {code});
            db.execute(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (TRANSNO, ACCOUNTID, DEBTORACCOUNTID, DR_AMOUNT) VALUES (902, 3, ?, 45.50)"),
                       {code});
            db.execute(QStringLiteral("INSERT INTO DEBTOR_BALSHISTORY (ACCOUNTID, PERIODEND, CLOSING_BALANCE) VALUES (?, ?, 12)"),
                       {code, QDate(2026, 11, 30)});
            db.execute(QStringLiteral("INSERT INTO DEBT_LOG (OLDACCOUNTID, NEWACCOUNTID, TRANSNO) VALUES (3, ?, 902)"), {code});
            break;
        }
        }
        QCOMPARE(code, c.proposed);
        QVERIFY(branch.env->messages().texts().isEmpty() || k == OwnRecordKind::Supplier);
        branch.env->messages().clear();
        const QStringList own = rowsOf(branch, c.own, code);
        // Each query finds the record or something that names it.
        for (qsizetype i = 0; i < own.size(); ++i)
            QVERIFY2(own[i] != QLatin1String("--") || (i > 0 && own[i - 1] != QLatin1String("--")), qPrintable(own.join(QLatin1Char(' '))));

        // The central branch's next file brings its own record under that
        // code, and a product of its own naming it.
        branch.put(1, c.second);
        const QList<ImportedFile> done = runImport(db, {branch.comms, 2, kOperator, kToday}, {});
        QCOMPARE(done.size(), 1);
        QVERIFY2(!done[0].error, qPrintable(done[0].error ? done[0].error->text() : QString()));
        const QString noun = catalogue::OwnRecords::noun(k);
        // (An account, whose id no window shows, by its number and name.)
        const QString moved =
            k == OwnRecordKind::Account
                ? QStringLiteral("Account ACC700 \"Zola Khumalo\", opened here, now has id 8: id 7 is the central branch's account C007 \"Alice Moyo\"")
                : QStringLiteral("%1 %2 \"%3\", made here, is now %4 %5: %2 is the central branch's \"%6\"")
                      .arg(noun, QString::number(code), c.ownName, noun.toLower(), QString::number(c.newCode), c.received);
        QCOMPARE(done[0].moved, QStringList{moved});
        QCOMPARE(movedRecords(done), QStringList{QStringLiteral("A001002.007: ") + moved});
        QCOMPARE(branch.env->messages().boxes.size(), 1);
        QVERIFY(branch.env->messages().texts().first().endsWith(QLatin1Char('\n') + moved));

        // The branch's record, whole, under its new code; the central
        // branch's under the code sent, with the product that names it.
        QCOMPARE(rowsOf(branch, c.own, c.newCode), own);
        QCOMPARE(branch.db().scalar(c.nameOf, {code}).toString(), c.received);
        QCOMPARE(branch.db().scalar(c.nameOf, {c.newCode}).toString(), c.ownName);
        switch (k) {
        case OwnRecordKind::Supplier:
            QCOMPARE(db.scalar(QStringLiteral("SELECT SUPPLIERCODE FROM PRODUCTS WHERE PRODUCTCODE = 40")).toInt(), code);
            QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {code})), Money(0));
            QVERIFY(db.scalar(QStringLiteral("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {code}) !=
                    db.scalar(QStringLiteral("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {c.newCode}));
            break;
        case OwnRecordKind::Department:
            QCOMPARE(db.scalar(QStringLiteral("SELECT DEPTID FROM PRODUCTS WHERE PRODUCTCODE = 41")).toInt(), code);
            break;
        case OwnRecordKind::Location:
            QCOMPARE(db.scalar(QStringLiteral("SELECT LOCATIONID FROM PRODUCTS WHERE PRODUCTCODE = 42")).toInt(), code);
            break;
        case OwnRecordKind::Product:
            QCOMPARE(branch.rows(QStringLiteral("SELECT QUANTITY, SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = ?"), "nn", {code}),
                     QStringList{QStringLiteral("0|5.75")});
            break;
        case OwnRecordKind::Account:
            // The central branch's account: its number, a balance row of
            // its own owing nothing, nothing of the branch's.
            QCOMPARE(branch.rows(QStringLiteral("SELECT D.ACCOUNTNO, D.MADEHERE, B.CURRENT_BALANCE FROM DEBTORS D INNER JOIN DEBTOR_BALS B "
                                                "ON B.ACCOUNTID = D.ACCOUNTID WHERE D.ACCOUNTID = ?"),
                                 "tin", {code}),
                     QStringList{QStringLiteral("C007|0|0")});
            QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = ?"), {code}).toInt(), 0);
            QVERIFY(debtors::findDebtorByNumber(db, QStringLiteral("ACC700"))->accountId == c.newCode);
            break;
        }
        // Add never proposes either code.
        if (!c.counter.isEmpty()) QCOMPARE(Counters::peek(db, c.counter), c.newCode + 1);
        // The same file again: the central branch's record is its own to
        // overwrite; nothing more moves.
        QVERIFY(branch.receive(1, c.second).moved.isEmpty());
        QCOMPARE(rowsOf(branch, c.own, c.newCode), own);
    }
};

}  // namespace tst_ownrecords

QM_TEST_MAIN(tst_ownrecords::TstOwnRecords)
#include "tst_ownrecords.moc"
