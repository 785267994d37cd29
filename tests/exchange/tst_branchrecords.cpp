// A branch's own records at the central branch. The branch's document lines
// name the supplier, product, department and stock location it made by the
// codes it gave them, which the central branch hands to records of its own:
// the branch's file carries those records, the central branch takes each in
// once under a code of its own and reads the branch's lines with the
// branch's codes turned into its own, and its next file gives the branch
// each code, to which the branch moves its record whole. Whichever comes
// first, the central branch's own new records or the branch's file, no code
// names two records anywhere, the central branch's new records own nothing
// of the branch's, and a branch's record reaches the other branches under
// the central branch's code.
#include "branchfixture.h"
#include "ownrecordsfixture.h"
#include "catalogue/departments.h"
#include "catalogue/products.h"
#include "catalogue/stockledger.h"
#include "catalogue/usualsupplier.h"
#include "core/counters.h"
#include "core/workstation.h"
#include "creditors/creditorledger.h"
#include "debtors/balances.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtormanagement.h"
#include "debtors/periodend.h"
#include "exchange/removablemedia.h"
#include "exchange/uploadsettings.h"
#include "reference/controlswriter.h"
#include "reference/locations.h"
#include "stock/massprices.h"
#include "stock/pricechange.h"
#include "suppliers/creditorbalances.h"
#include "suppliers/suppliermerge.h"
#include "suppliers/suppliers.h"
#include "testmain.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <tuple>

namespace tst_branchrecords {

using namespace qm;
using namespace qm::exchange;
using branchfixture::Branch;
using branchfixture::kToday;

constexpr int kReceived = 901;  // goods received (category 3)
constexpr int kSold = 902;      // sale (category 1)
constexpr int kPaid = 903;      // supplier payment (category 7)
constexpr int kReturned = 904;  // purchase return (category 4)
constexpr int kOnAccount = 905; // account sale (category 1)
constexpr int kAccountPaid = 906;  // account payment (category 6)

// A branch set up for the tests: its creditors' settings, the two document
// types every branch numbers alike, a shop section and a tax code; its
// document lines travel.
void setUp(Branch& b)
{
    DbConnection& db = b.db();
    ownrecordsfixture::setUpCreditorsAndTax(db);
    db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID) VALUES (?, 'GOODS RECEIVED', 'Stock', 3)"), {kReceived});
    db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID) VALUES (?, 'SALE', 'POS', 1)"), {kSold});
    for (const auto& [type, name, category] : {std::tuple{kPaid, "SUPPLIER PAYMENT", 7}, std::tuple{kReturned, "PURCHASE RETURN", 4},
                                               std::tuple{kOnAccount, "ACCOUNT SALE", 1}, std::tuple{kAccountPaid, "ACCOUNT PAYMENT", 6}})
        db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID) VALUES (?, ?, 'System', ?)"),
                   {type, QString::fromLatin1(name), category});
    db.execute(QStringLiteral("UPDATE CONTROLS SET INFOSALES = 1, INFOSUPPLIER = 1, INFODEPT = 1, INFOPRODUCT = 1, NEXTPRODUCTNO = 274"));
}

// The branches set up, at ten in the morning of the day, user 4 signed on.
void setUpAtTen(std::initializer_list<Branch*> branches)
{
    for (Branch* b : branches) setUp(*b);
    Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
    test::editSession([](Session& s) { s.user.id = 4; });
}

int supplier(DbConnection& db, const QString& name)
{
    catalogue::SupplierFields f{QString(), name, QStringLiteral("1 Farm Road"), QStringLiteral("Hills"), QStringLiteral("Upton"),
                                QStringLiteral("555 0101"), QString()};
    if (catalogue::Suppliers::save(db, f, {QStringLiteral("200"), QStringLiteral("5")}) != catalogue::Suppliers::SaveResult::Created)
        return 0;
    return f.code.toInt();
}
int supplier(Branch& b, const QString& name) { return supplier(b.db(), name); }

int department(DbConnection& db, const QString& name)
{
    const int code = int(*catalogue::Departments::takeNumber(db));
    catalogue::Departments::Fields f{QString::number(code), name, QStringLiteral("1"), QString(), false};
    return catalogue::Departments::save(db, f) == catalogue::Departments::SaveResult::Saved ? code : 0;
}
int department(Branch& b, const QString& name) { return department(b.db(), name); }

int location(DbConnection& db, const QString& name)
{
    const int code = *reference::Locations::takeNextNumber(db);
    return reference::Locations::save(db, QString::number(code), name, 4) == reference::Locations::SaveResult::Saved ? code : 0;
}
int location(Branch& b, const QString& name) { return location(b.db(), name); }

int product(DbConnection& db, const QString& name, int supplierCode, int departmentId, int bin)
{
    return ownrecordsfixture::writeProduct(db, name, supplierCode, departmentId, bin, {"6001", Money(12), Money(15), *Money::parse("17.25")});
}
int product(Branch& b, const QString& name, int supplierCode, int departmentId, int bin) { return product(b.db(), name, supplierCode, departmentId, bin); }

// One line of a document of this branch.
void line(Branch& b, int transNo, int type, int productCode, int quantity, const char* total, int supplierCode = 0)
{
    b.db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, LINETOTAL, "
                                  "ACC_PAYMENT, SUPPLIERCODE, TRANTYPE, TENDER_TYPE, TAXCODE, TILLNO, TIMETRANS) "
                                  "VALUES (?, ?, 1, ?, 1, ?, ?, ?, ?, ?, 1, 1, 1, ?)"),
                   {QString::number(b.number), transNo, productCode, quantity, QString::fromLatin1(total),
                    type == kReceived ? QString::fromLatin1(total) : QStringLiteral("0"), supplierCode, type, kToday});
    b.db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = ?"), {transNo + 1});
}

// The branch's own department, stock location, supplier and product, under
// the codes Add gives there, and its delivery of 10 jars of the product at
// 120.00 (document 1): the product's code.
int honeyDelivered(Branch& branch)
{
    const int farm = department(branch, QStringLiteral("Farm Produce"));
    const int cold = location(branch, QStringLiteral("Cold Room"));
    const int hilltop = supplier(branch, QStringLiteral("Hilltop Fresh Farms"));
    const int honey = product(branch, QStringLiteral("Mountain Honey 500g"), hilltop, farm, cold);
    line(branch, 1, kReceived, honey, 10, "120", hilltop);
    return honey;
}

// One line of a document of this branch on a supplier's or a debtor
// account's account, dated `day`: its total and what it paid.
void partyLine(Branch& b, int transNo, int lineNo, int type, int supplierCode, int accountId, const char* total, const char* paid,
               const QDate& day = kToday)
{
    b.db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, LINETOTAL, "
                                  "ACC_PAYMENT, DISCOUNTAMOUNT, SUPPLIERCODE, ACCOUNTID, TRANTYPE, TENDER_TYPE, TAXCODE, TILLNO, TIMETRANS) "
                                  "VALUES (?, ?, ?, 274, 1, 1, ?, ?, 0, ?, ?, ?, 1, 1, 1, ?)"),
                   {QString::number(b.number), transNo, lineNo, QString::fromLatin1(total), QString::fromLatin1(paid), supplierCode, accountId,
                    type, day});
    b.db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = ?"), {transNo + 1});
}

// A debtor account with its balance row (nothing owed), changed on `changed`
// (the exchange sends the accounts changed since its since-date).
void account(Branch& b, int id, const QString& number, const QString& name, const QDate& changed)
{
    b.db().execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, FIRSTNAME, SURNAME, CREDITLIMIT, ONHOLD, TIMETRANS) "
                                  "VALUES (?, ?, 1, ?, 'Customer', 1000, 0, ?)"),
                   {id, number, name, changed});
    debtors::addBalance(b.db(), id);
}

// An account opened at Account Info (its id the highest plus 1, marked as
// opened here under a key of this branch): its id.
int openAccount(DbConnection& db, const QString& number, const QString& surname, const QString& firstName = QStringLiteral("Zola"))
{
    debtors::DebtorRecord r;
    r.accountNo = number;
    r.firstName = firstName;
    r.surname = surname;
    r.street = QStringLiteral("4 Hill Road");
    r.creditLimit = Money(1000);
    return debtors::saveDebtor(db, debtors::readDebtorLedgerSetup(db), r, 4);
}

// The year 2026 open at the branch, its thirteen accounting periods, the
// last year closed at 31 December 2025.
void yearOpen(Branch& b)
{
    DbConnection& db = b.db();
    test::openYearPeriods(db, 2026);
    db.execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {QDate(2025, 12, 31)});
}

// The Year-End run of the open year, on `today`, as its window runs it.
bool yearEnd(DbConnection& db, const QDate& today)
{
    const debtors::YearEndSetup year = debtors::loadYearEnd(db, today);
    return year.runnable && debtors::runYearEnd(db, {year.from, year.to, year.nextFrom, year.nextTo, year.nextPeriods, 4, 0, today},
                                                [](const debtors::RunMessage&) { return true; }, {})
                                .completed;
}

// What the central branch counts a supplier owed: Creditor Management's Total
// Owing, and the balance row's opening (brought forward) and current balance.
QString owed(Branch& b, int supplierCode, const QDate& today)
{
    const creditors::CreditorListing l = creditors::CreditorLedger::totals(b.db(), supplierCode, today);
    const auto row = b.db().firstRow(QStringLiteral("SELECT OPENING_BALANCE, CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {supplierCode});
    return QStringLiteral("%1 %2/%3").arg(l.owing.toString(2), Money::fromVariant(row->value(0)).toString(2), Money::fromVariant(row->value(1)).toString(2));
}

// A debtor account's the same way: the statement's closing balance, then its
// balance row's.
QString owing(Branch& b, int accountId)
{
    const debtors::AccountStatement st = debtors::LoadAccountTransactions(b.db(), accountId);
    const auto row = b.db().firstRow(QStringLiteral("SELECT OPENING_BALANCE, CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {accountId});
    return QStringLiteral("%1 %2/%3").arg(st.closing.toString(2), Money::fromVariant(row->value(0)).toString(2), Money::fromVariant(row->value(1)).toString(2));
}

QString nameOf(const Branch& b, const char* table, const char* key, const char* name, int code)
{
    return b.db()
        .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(QString::fromLatin1(name), QString::fromLatin1(table), QString::fromLatin1(key)),
                {code})
        .toString()
        .trimmed();
}
QString supplierOf(const Branch& b, int code) { return nameOf(b, "SUPPLIERS", "SUPPLIERCODE", "SUPPLIERNAME", code); }
QString productOf(const Branch& b, int code) { return nameOf(b, "PRODUCTS", "PRODUCTCODE", "PRODUCTNAME", code); }

int codeOf(const Branch& b, const char* table, const char* key, const char* name, const QString& value)
{
    return b.db()
        .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(QString::fromLatin1(key), QString::fromLatin1(table), QString::fromLatin1(name)),
                {value})
        .toInt();
}
int supplierCode(const Branch& b, const QString& name) { return codeOf(b, "SUPPLIERS", "SUPPLIERCODE", "SUPPLIERNAME", name); }
int productCode(const Branch& b, const QString& name) { return codeOf(b, "PRODUCTS", "PRODUCTCODE", "PRODUCTNAME", name); }

// Every code each branch holds of the four kinds, with its record's name.
QMap<QString, QString> records(const Branch& b)
{
    QMap<QString, QString> out;
    QSqlQuery q = b.db().exec(QStringLiteral("SELECT 'S', SUPPLIERCODE, SUPPLIERNAME FROM SUPPLIERS UNION ALL "
                                             "SELECT 'D', DEPTID, DEPTNAME FROM DEPARTMENTS UNION ALL "
                                             "SELECT 'L', LOCATIONID, LOCATIONNAME FROM STOCKLOCATIONS UNION ALL "
                                             "SELECT 'P', PRODUCTCODE, PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE > 10"));
    while (q.next()) out.insert(q.value(0).toString() + q.value(1).toString(), q.value(2).toString().trimmed());
    return out;
}

// No code names one record at one branch and another at the other.
QStringList codesNamingTwoRecords(const QList<const Branch*>& branches)
{
    QMap<QString, QString> seen;
    QStringList out;
    for (const Branch* b : branches) {
        const QMap<QString, QString> r = records(*b);
        for (auto it = r.cbegin(); it != r.cend(); ++it) {
            const auto known = seen.constFind(it.key());
            if (known == seen.cend()) seen.insert(it.key(), it.value());
            else if (*known != it.value()) out << QStringLiteral("%1: %2 / %3").arg(it.key(), *known, it.value());
        }
    }
    return out;
}

// The lines of a file of one type.
QList<QByteArray> linesOf(const QByteArray& file, const char* head)
{
    QList<QByteArray> out;
    for (const QByteArray& l : file.split('\n'))
        if (l.startsWith(head)) out << l.trimmed();
    return out;
}

// Process File at a workstation of its own (a thread), held open until
// released: midway (its first record counted, the counters not yet moved)
// or at its end (every line applied, not yet committed).
class HeldImport {
public:
    enum class At { Midway, End };
    HeldImport(const DbSettings& settings, const ImportInput& in, int source, int fileNo, At at)
        : m_thread([this, settings, in, source, fileNo, at] {
              auto c = DbConnection::open(settings);
              m_read = importBranchFile(
                  *c, in, source, fileNo,
                  [&](int counted) {
                      if (at == At::Midway && counted == 1) hold();
                  },
                  [&](ImportStep s) {
                      if (at == At::End && s == ImportStep::Applied) hold();
                  });
              c->close();
              m_done = true;
          })
    {
    }
    ~HeldImport() { release(); }
    HeldImport(const HeldImport&) = delete;
    HeldImport& operator=(const HeldImport&) = delete;
    // Whether it got to where it is held (waiting for that, or for its end).
    bool held() const
    {
        for (int i = 0; i < 1200 && !m_holding && !m_done; ++i) QThread::msleep(50);
        return m_holding;
    }
    // Lets it go on and waits for its end: what it read.
    const ImportedFile& release()
    {
        m_release = true;
        if (m_thread.joinable()) m_thread.join();
        return m_read;
    }

private:
    void hold()
    {
        m_holding = true;
        while (!m_release) QThread::msleep(10);
    }
    std::atomic<bool> m_holding{false}, m_done{false}, m_release{false};
    ImportedFile m_read;
    std::thread m_thread;  // last: it starts once the rest is there
};

// A file as the sender's Create File names it, on a medium.
void onMedium(const QString& medium, int sender, int receiver, int fileNo, const QByteArray& bytes)
{
    QFile f(QDir(medium).filePath(exchangeFileName(QLatin1Char('R'), sender, receiver, fileNo)));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Receive File(s), then Process File, at the branch: the errors of the files
// it did not take in.
QStringList receiveAndProcess(Branch& b, const QString& medium, QList<ImportedFile>* read = nullptr)
{
    receiveFiles(b.comms, medium, b.number);
    const QList<ImportedFile> files = findImportFiles(b.db(), {b.comms, b.number, branchfixture::kOperator, Clock::today()});
    if (read) *read = files;
    return notImported(files);
}

ImportedFile received(Branch& b, int source, const QByteArray& bytes)
{
    const ImportedFile done = b.receive(source, bytes);
    if (done.error) qWarning("%s", qPrintable(done.error->text()));
    return done;
}

// The central branch and a branch set up at ten, the central branch's
// Biro Blue (product 274) taken in at the branch: whether all went so.
bool joined(Branch& central, Branch& branch)
{
    setUpAtTen({&central, &branch});
    return product(central, QStringLiteral("Biro Blue"), 0, department(central, QStringLiteral("Stationery")), 1) == 274
           && !received(branch, 1, central.exportRun()).error;
}

class TstBranchRecords : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::setFixed({}); }

    void aBranchsOwnRecordsTakeTheCentralBranchsCodes_data()
    {
        QTest::addColumn<bool>("centralFirst");
        // The issue's order: the branch's file arrives, then the central
        // branch adds records of its own, which once took the same codes.
        QTest::newRow("the branch's file first") << false;
        // The central branch's records take the codes first: the branch's
        // are taken in under the next ones, its lines read under them.
        QTest::newRow("the central branch's records first") << true;
    }
    void aBranchsOwnRecordsTakeTheCentralBranchsCodes()
    {
        QFETCH(bool, centralFirst);
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});

        // The central branch's catalogue: six suppliers, a department, two
        // products; the branch takes it in.
        for (int i = 1; i <= 6; ++i) QCOMPARE(supplier(central, QStringLiteral("Supplier %1").arg(i)), i);
        const int stationery = department(central, QStringLiteral("Stationery"));
        QCOMPARE(product(central, QStringLiteral("Biro Blue"), 2, stationery, 1), 274);
        QCOMPARE(product(central, QStringLiteral("Biro Red"), 2, stationery, 1), 275);
        const QByteArray catalogue = central.exportRun();
        QVERIFY(!received(branch, 1, catalogue).error);

        // The branch's own department, bin, supplier and product (of all
        // three), under the codes Add gives there; a delivery of 10 jars at
        // 120.00 and two sales; a delivery of a supplier both share; and a
        // supplier made before this version, whose code it keeps.
        const int farm = department(branch, QStringLiteral("Farm Produce"));
        const int cold = location(branch, QStringLiteral("Cold Room"));
        const int hilltop = supplier(branch, QStringLiteral("Hilltop Fresh Farms"));
        QCOMPARE(hilltop, 7);
        const int honey = product(branch, QStringLiteral("Mountain Honey 500g"), hilltop, farm, cold);
        QCOMPARE(honey, 276);
        QVERIFY(catalogue::changeCreditorBalance(branch.db(), hilltop, Money(120)));
        const QVariant ledger = branch.db().scalar(QStringLiteral("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {hilltop});
        line(branch, 1, kReceived, honey, 10, "120", hilltop);
        line(branch, 2, kSold, honey, 1, "17.25");
        line(branch, 3, kSold, honey, 1, "17.25");
        line(branch, 4, kReceived, 274, 5, "40", 2);
        branch.db().execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = 8 WHERE PRODUCTCODE = ?"), {honey});
        branch.db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, MADEHERE) VALUES (40, 'Old Mill', 1)"));

        int coastline = 0, notebook = 0;
        const auto centralAdds = [&] {
            coastline = supplier(central, QStringLiteral("Coastline Packaging"));
            notebook = product(central, QStringLiteral("Central Notebook A5"), coastline, stationery, 1);
        };
        if (centralFirst) {
            centralAdds();
            QCOMPARE(coastline, 7);
            QCOMPARE(notebook, 276);
        }

        // The branch's file carries its four records (and the product's
        // stock line) under their keys, and its document lines.
        const QByteArray sent = branch.exportRun();
        const QList<QByteArray> carried = linesOf(sent, "11:");
        QCOMPARE(carried.size(), 5);
        const QString key = QStringLiteral("3-");
        QVERIFY(carried[0].startsWith("11:2,3-") && carried[0].contains(",Farm Produce,"));
        QVERIFY(carried[1].startsWith("11:3,3-") && carried[1].contains(",Cold Room,"));
        QVERIFY2(carried[2].startsWith("11:1,3-") && carried[2].contains(",7,Hilltop Fresh Farms,1 Farm Road,Hills,Upton,555 0101,14-Dec-2026"),
                 carried[2].constData());
        QVERIFY(carried[3].startsWith("11:6,3-") && carried[3].contains(",276,6001276,Mountain Honey 500g,"));
        QVERIFY(carried[4].startsWith("11:7,3-") && carried[4].contains(",276,1,"));
        QVERIFY(!sent.contains("Old Mill"));
        QCOMPARE(linesOf(sent, "9: ").size(), 4);

        const ImportedFile atCentral = received(central, 3, sent);
        QVERIFY(!atCentral.error);
        if (!centralFirst) centralAdds();
        const int hilltopHere = supplierCode(central, QStringLiteral("Hilltop Fresh Farms"));
        const int honeyHere = productCode(central, QStringLiteral("Mountain Honey 500g"));
        const int farmHere = codeOf(central, "DEPARTMENTS", "DEPTID", "DEPTNAME", QStringLiteral("Farm Produce"));
        const int coldHere = codeOf(central, "STOCKLOCATIONS", "LOCATIONID", "LOCATIONNAME", QStringLiteral("Cold Room"));
        QCOMPARE(hilltopHere, centralFirst ? 8 : 7);
        QCOMPARE(honeyHere, centralFirst ? 277 : 276);
        QCOMPARE(coastline, centralFirst ? 7 : 8);
        QCOMPARE(notebook, centralFirst ? 276 : 277);
        QCOMPARE(atCentral.taken,
                 (QStringList{QStringLiteral("Branch 3's department %1 \"Farm Produce\" is department %2 here").arg(farm).arg(farmHere),
                              QStringLiteral("Branch 3's stock location %1 \"Cold Room\" is stock location %2 here").arg(cold).arg(coldHere),
                              QStringLiteral("Branch 3's supplier 7 \"Hilltop Fresh Farms\" is supplier %1 here").arg(hilltopHere),
                              QStringLiteral("Branch 3's product 276 \"Mountain Honey 500g\" is product %1 here").arg(honeyHere)}));

        // At the central branch each of the branch's lines names the record
        // the branch meant; its own new records own and hold nothing of the
        // branch's. A supplier both share keeps its purchases.
        QCOMPARE(central.rows(QStringLiteral("SELECT TRANSNO, PRODUCTCODE, QUANTITY, SUPPLIERCODE, LINETOTAL FROM TRANSACTIONS "
                                             "WHERE BRANCHNO = '3' ORDER BY TRANSNO"),
                              "iinin"),
                 (QStringList{QStringLiteral("1|%1|10|%2|120").arg(honeyHere).arg(hilltopHere), QStringLiteral("2|%1|1|0|17.25").arg(honeyHere),
                              QStringLiteral("3|%1|1|0|17.25").arg(honeyHere), QStringLiteral("4|274|5|2|40")}));
        QCOMPARE(central.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE SUPPLIERCODE = ? OR PRODUCTCODE = ?"),
                                     {coastline, notebook})
                     .toInt(),
                 0);
        QCOMPARE(supplierOf(central, coastline), QStringLiteral("Coastline Packaging"));
        QCOMPARE(productOf(central, notebook), QStringLiteral("Central Notebook A5"));
        // The branch's product names the branch's records by their codes here.
        QCOMPARE(central.rows(QStringLiteral("SELECT SUPPLIERCODE, DEPTID, LOCATIONID FROM PRODUCTS WHERE PRODUCTCODE = ?"), "iii", {honeyHere}),
                 QStringList{QStringLiteral("%1|%2|%3").arg(hilltopHere).arg(farmHere).arg(coldHere)});
        QCOMPARE(central.rows(QStringLiteral("SELECT QUANTITY, SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = ?"), "nn", {honeyHere}),
                 QStringList{QStringLiteral("0|17.25")});
        QCOMPARE(central.rows(QStringLiteral("SELECT SUPPLIERCODE, CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE IN (7, 8) ORDER BY 1"), "in"),
                 (QStringList{QStringLiteral("7|0"), QStringLiteral("8|0")}));
        // The same file again changes nothing.
        QVERIFY(received(central, 3, sent).appliedBefore);

        // The central branch's file gives the branch each code; the branch's
        // record moves there whole and is the central branch's from then on.
        const QByteArray back = central.exportRun();
        QCOMPARE(linesOf(back, "12:").size(), 4);
        QVERIFY(back.contains(QStringLiteral("12:1,%1").arg(key).toLatin1()));
        const ImportedFile atBranch = received(branch, 1, back);
        QVERIFY(!atBranch.error);
        if (centralFirst)
            QCOMPARE(atBranch.moved,
                     (QStringList{QStringLiteral("Supplier 7 \"Hilltop Fresh Farms\", made here, is now supplier 8, the code the central branch gave it"),
                                  QStringLiteral("Product 276 \"Mountain Honey 500g\", made here, is now product 277, the code the central branch gave it")}));
        else
            QVERIFY(atBranch.moved.isEmpty());
        QCOMPARE(supplierCode(branch, QStringLiteral("Hilltop Fresh Farms")), hilltopHere);
        QCOMPARE(productCode(branch, QStringLiteral("Mountain Honey 500g")), honeyHere);
        QCOMPARE(supplierOf(branch, coastline), QStringLiteral("Coastline Packaging"));
        QCOMPARE(productOf(branch, notebook), QStringLiteral("Central Notebook A5"));
        // Whole: balance, ledger account, stock, lines; the central branch's
        // records from now on.
        QCOMPARE(branch.rows(QStringLiteral("SELECT S.GLACCOUNTID, B.CURRENT_BALANCE, S.MADEHERE FROM SUPPLIERS S "
                                            "INNER JOIN CREDITOR_BALS B ON B.SUPPLIERCODE = S.SUPPLIERCODE WHERE S.SUPPLIERCODE = ?"),
                             "ini", {hilltopHere}),
                 QStringList{QStringLiteral("%1|120|0").arg(ledger.toInt())});
        QCOMPARE(branch.rows(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ?"), "n", {honeyHere}), QStringList{QStringLiteral("8")});
        QCOMPARE(branch.rows(QStringLiteral("SELECT TRANSNO, PRODUCTCODE, SUPPLIERCODE FROM TRANSACTIONS ORDER BY TRANSNO"), "iii"),
                 (QStringList{QStringLiteral("1|%1|%2").arg(honeyHere).arg(hilltopHere), QStringLiteral("2|%1|0").arg(honeyHere),
                              QStringLiteral("3|%1|0").arg(honeyHere), QStringLiteral("4|274|2")}));
        QCOMPARE(branch.rows(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE MADEHERE <> 0 AND OWNKEY IS NOT NULL"), "i"), QStringList{"0"});
        QCOMPARE(codesNamingTwoRecords({&central, &branch}), QStringList());

        // The branch's next file carries none of them; its next sale names
        // the honey by the central branch's code; the central branch gives
        // no code again.
        line(branch, 5, kSold, honeyHere, 1, "17.25");
        const QByteArray next = branch.exportRun();
        QVERIFY(linesOf(next, "11:").isEmpty());
        QVERIFY(!received(central, 3, next).error);
        QCOMPARE(central.rows(QStringLiteral("SELECT PRODUCTCODE FROM TRANSACTIONS WHERE BRANCHNO = '3' AND TRANSNO = 5"), "i"),
                 QStringList{QString::number(honeyHere)});
        QVERIFY(linesOf(central.exportRun(), "12:").isEmpty());
        QCOMPARE(codesNamingTwoRecords({&central, &branch}), QStringList());
    }

    // Branch A's record reaches branch B through the central branch's file
    // under the central branch's code, while branch B gave the same codes to
    // records of its own: branch B's records move to the codes the central
    // branch gave them, branch A's come in, and the lines of both branches
    // name, at the central branch, the records each meant.
    void aBranchsRecordReachesAnotherBranchThroughTheCentralBranch()
    {
        Branch central(1, 1, {3, 5});
        Branch a(3, 1, {1});
        Branch b(5, 1, {1});
        setUpAtTen({&central, &a, &b});
        for (int i = 1; i <= 6; ++i) supplier(central, QStringLiteral("Supplier %1").arg(i));
        const int stationery = department(central, QStringLiteral("Stationery"));
        product(central, QStringLiteral("Biro Blue"), 2, stationery, 1);
        product(central, QStringLiteral("Biro Red"), 2, stationery, 1);
        const auto centralFiles = [&central](QByteArray& toA, QByteArray& toB) {
            const ExportResult r = createExportFile(central.db(), {central.comms, 1, loadExportFlags(central.db()), kToday});
            QCOMPARE(r.files.size(), 2);
            for (const QString& file : r.files) {
                QFile f(file);
                QVERIFY(f.open(QIODevice::ReadOnly));
                (file.contains(QStringLiteral("R001003")) ? toA : toB) = f.readAll();
                f.remove();
            }
        };
        QByteArray toA, toB;
        centralFiles(toA, toB);
        QVERIFY(!received(a, 1, toA).error);
        QVERIFY(!received(b, 1, toB).error);

        // Both branches give their own supplier and product the same codes.
        QCOMPARE(supplier(a, QStringLiteral("Hilltop Fresh Farms")), 7);
        QCOMPARE(product(a, QStringLiteral("Mountain Honey 500g"), 7, stationery, 1), 276);
        QCOMPARE(supplier(b, QStringLiteral("Dune Wholesale")), 7);
        QCOMPARE(product(b, QStringLiteral("Seaview Soap"), 7, stationery, 1), 276);
        line(a, 1, kReceived, 276, 10, "120", 7);
        line(b, 1, kReceived, 276, 6, "30", 7);
        QVERIFY(!received(central, 3, a.exportRun()).error);
        QVERIFY(!received(central, 5, b.exportRun()).error);
        const int hilltop = supplierCode(central, QStringLiteral("Hilltop Fresh Farms"));
        const int dune = supplierCode(central, QStringLiteral("Dune Wholesale"));
        const int honey = productCode(central, QStringLiteral("Mountain Honey 500g"));
        const int soap = productCode(central, QStringLiteral("Seaview Soap"));
        QCOMPARE(QList<int>({hilltop, dune, honey, soap}), QList<int>({7, 8, 276, 277}));
        QCOMPARE(central.rows(QStringLiteral("SELECT BRANCHNO, PRODUCTCODE, SUPPLIERCODE, LINETOTAL FROM TRANSACTIONS ORDER BY BRANCHNO"), "tiin"),
                 (QStringList{QStringLiteral("3|276|7|120"), QStringLiteral("5|277|8|30")}));

        // The central branch's files: to each branch the codes of its own
        // records, and to both every record.
        centralFiles(toA, toB);
        QCOMPARE(linesOf(toA, "12:").size(), 2);
        QCOMPARE(linesOf(toB, "12:").size(), 2);
        QVERIFY(toA.contains("Dune Wholesale") && toB.contains("Hilltop Fresh Farms"));
        const ImportedFile atB = received(b, 1, toB);
        QVERIFY(!atB.error);
        QCOMPARE(atB.moved,
                 (QStringList{QStringLiteral("Supplier 7 \"Dune Wholesale\", made here, is now supplier 8, the code the central branch gave it"),
                              QStringLiteral("Product 276 \"Seaview Soap\", made here, is now product 277, the code the central branch gave it")}));
        QVERIFY(!received(a, 1, toA).error);
        QCOMPARE(codesNamingTwoRecords({&central, &a, &b}), QStringList());
        // Branch A's supplier and product at branch B: received, owing and
        // holding nothing of branch B's; branch B's own kept what it had.
        QCOMPARE(b.rows(QStringLiteral("SELECT S.SUPPLIERCODE, S.MADEHERE, B.CURRENT_BALANCE FROM SUPPLIERS S INNER JOIN CREDITOR_BALS B "
                                       "ON B.SUPPLIERCODE = S.SUPPLIERCODE WHERE S.SUPPLIERCODE IN (7, 8) ORDER BY 1"),
                        "iin"),
                 (QStringList{QStringLiteral("7|0|0"), QStringLiteral("8|0|0")}));
        QCOMPARE(b.rows(QStringLiteral("SELECT PRODUCTCODE, SUPPLIERCODE FROM TRANSACTIONS"), "ii"), QStringList{QStringLiteral("277|8")});

        // Branch B buys branch A's honey from branch A's supplier: at the
        // central branch the line names them, as a purchase from a supplier
        // both share.
        line(b, 2, kReceived, honey, 4, "48", hilltop);
        const QByteArray fromB = b.exportRun();
        QVERIFY(linesOf(fromB, "11:").isEmpty());
        QVERIFY(!received(central, 5, fromB).error);
        QCOMPARE(central.rows(QStringLiteral("SELECT PRODUCTCODE, SUPPLIERCODE FROM TRANSACTIONS WHERE BRANCHNO = '5' AND TRANSNO = 2"), "ii"),
                 QStringList{QStringLiteral("%1|%2").arg(honey).arg(hilltop)});
        QCOMPARE(central.rows(QStringLiteral("SELECT SUPPLIERCODE, SUM(LINETOTAL) FROM TRANSACTIONS GROUP BY SUPPLIERCODE ORDER BY 1"), "in"),
                 (QStringList{QStringLiteral("7|168"), QStringLiteral("8|30")}));
    }

    // The branch changes its supplier and product after its file went and
    // before the central branch's code for them came: its next file carries
    // them changed, and the central branch takes the change, so that its
    // files, which from then on overwrite the branch's record, bring the
    // change back rather than what the branch had first. Whether the central
    // branch's file with the codes is written before or after it reads the
    // change, the branch ends with its change, and so does the central
    // branch.
    void aBranchsChangeBeforeItHasTheCodeReachesTheCentralBranch_data()
    {
        QTest::addColumn<bool>("crossing");
        QTest::newRow("the central branch's file after the change") << false;
        // Written before the branch's second file arrived: it brings the
        // record as first taken in, and the next file the change.
        QTest::newRow("the central branch's file crossing the change") << true;
    }
    void aBranchsChangeBeforeItHasTheCodeReachesTheCentralBranch()
    {
        QFETCH(bool, crossing);
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        for (int i = 1; i <= 6; ++i) supplier(central, QStringLiteral("Supplier %1").arg(i));
        const int farm = department(branch, QStringLiteral("Farm Produce"));
        const int hilltop = supplier(branch, QStringLiteral("Hilltop Fresh Farms"));
        const int honey = product(branch, QStringLiteral("Mountain Honey 500g"), hilltop, farm, 1);
        QVERIFY(!received(central, 3, branch.exportRun()).error);
        const int hilltopHere = supplierCode(central, QStringLiteral("Hilltop Fresh Farms"));
        const int honeyHere = productCode(central, QStringLiteral("Mountain Honey 500g"));
        QCOMPARE(hilltopHere, 7);
        QVERIFY(honeyHere > 0);

        // The branch's changes: the supplier's address and telephone through
        // its window's save, the product's name and selling price.
        Clock::setFixed(QDateTime(kToday.addDays(1), QTime(9, 0)));
        catalogue::SupplierFields moved{QString::number(hilltop), QStringLiteral("Hilltop Fresh Farms"), QStringLiteral("9 Valley Road"),
                                        QStringLiteral("Hills"), QStringLiteral("Upton"), QStringLiteral("555 0199"), QString()};
        QCOMPARE(catalogue::Suppliers::save(branch.db(), moved, {QStringLiteral("200"), QStringLiteral("5")}),
                 catalogue::Suppliers::SaveResult::Updated);
        branch.db().execute(QStringLiteral("UPDATE PRODUCTS SET PRODUCTNAME = 'Mountain Honey 450g' WHERE PRODUCTCODE = ?"), {honey});
        branch.db().execute(QStringLiteral("UPDATE STOCKMAST SET SELLINGPRICE = 19.5 WHERE PRODUCTCODE = ?"), {honey});
        branch.db().execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SUPPLIERCOST, COSTINFOREX, "
                                           "COSTPRICE, PRICEB4TAX, SELLINGPRICE, TIMETRANS) VALUES (?, 6, 1, 0, 0, 0, 66, 80, 99, ?)"),
                            {honey, kToday.addDays(1)});

        const QByteArray early = crossing ? central.exportRun() : QByteArray();
        const QByteArray second = branch.exportRun();
        QCOMPARE(linesOf(second, "11:").size(), 5);
        const ImportedFile atCentral = received(central, 3, second);
        QVERIFY(!atCentral.error);
        QCOMPARE(atCentral.taken,
                 (QStringList{QStringLiteral("Branch 3 changed its supplier %1 \"Hilltop Fresh Farms\" (supplier 7 here): changed here too").arg(hilltop),
                              QStringLiteral("Branch 3 changed its product %1 \"Mountain Honey 450g\" (product %2 here): changed here too")
                                  .arg(honey)
                                  .arg(honeyHere)}));
        // Carried again unchanged: nothing more is written.
        const ImportedFile again = received(central, 3, branch.exportRun());
        QVERIFY(!again.error);
        QVERIFY(again.taken.isEmpty());
        if (crossing) QVERIFY(!received(branch, 1, early).error);
        QVERIFY(!received(branch, 1, central.exportRun()).error);

        // Both branches: the branch's change, under the central branch's codes.
        for (const Branch* b : {&central, &branch}) {
            QCOMPARE(b->rows(QStringLiteral("SELECT SUPPLIERSTREET, TELEPHONE FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), "tt", {hilltopHere}),
                     QStringList{QStringLiteral("9 Valley Road|555 0199")});
            QCOMPARE(b->rows(QStringLiteral("SELECT P.PRODUCTNAME, P.BARCODE, S.PACKSIZE, S.COSTPRICE, S.SELLINGPRICE FROM PRODUCTS P "
                                            "INNER JOIN STOCKMAST S ON S.PRODUCTCODE = P.PRODUCTCODE WHERE P.PRODUCTCODE = ? ORDER BY S.PACKSIZE"),
                             "ttnnn", {honeyHere}),
                     (QStringList{QStringLiteral("Mountain Honey 450g|6001%1|1|12|19.5").arg(honey),
                                  QStringLiteral("Mountain Honey 450g|6001%1|6|66|99").arg(honey)}));
        }
        QCOMPARE(codesNamingTwoRecords({&central, &branch}), QStringList());
    }

    // A branch's own supplier, changed through its window after the central
    // branch wrote the file that gives it its code (the same day or the
    // next): the change stands at the branch, and the central branch's copy
    // is named as passed over. Its copy again changes nothing.
    void aBranchsSupplierChangedAfterTheCodingFileIsKept_data()
    {
        QTest::addColumn<QDateTime>("changedAt");
        QTest::newRow("the same day") << QDateTime(kToday, QTime(12, 0));
        QTest::newRow("the next day") << QDateTime(kToday.addDays(1), QTime(9, 0));
    }
    void aBranchsSupplierChangedAfterTheCodingFileIsKept()
    {
        QFETCH(QDateTime, changedAt);
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        for (int i = 1; i <= 6; ++i) supplier(central, QStringLiteral("Supplier %1").arg(i));
        const int hilltop = supplier(branch, QStringLiteral("Hilltop Fresh Farms"));
        QVERIFY(!received(central, 3, branch.exportRun()).error);
        const int hilltopHere = supplierCode(central, QStringLiteral("Hilltop Fresh Farms"));
        QCOMPARE(hilltopHere, 7);
        Clock::setFixed(QDateTime(kToday, QTime(11, 0)));
        const QByteArray coding = central.exportRun();

        Clock::setFixed(changedAt);
        catalogue::SupplierFields moved{QString::number(hilltop), QStringLiteral("Hilltop Fresh Farms"), QStringLiteral("9 Valley Road"),
                                        QStringLiteral("Hills"), QStringLiteral("Upton"), QStringLiteral("555 0199"), QString()};
        QCOMPARE(catalogue::Suppliers::save(branch.db(), moved, {QStringLiteral("200"), QStringLiteral("5")}),
                 catalogue::Suppliers::SaveResult::Updated);
        const ImportedFile done = received(branch, 1, coding);
        QVERIFY(!done.error);
        const QString street = QStringLiteral("SELECT SUPPLIERSTREET, TELEPHONE FROM SUPPLIERS WHERE SUPPLIERCODE = ?");
        QCOMPARE(branch.rows(street, "tt", {hilltopHere}), QStringList{QStringLiteral("9 Valley Road|555 0199")});
        QCOMPARE(done.kept, QStringList{QStringLiteral("Supplier 7 \"Hilltop Fresh Farms\": kept as changed here on %1; the central branch's "
                                                       "copy of 14/12/2026 not applied")
                                            .arg(changedAt.date().toString(QStringLiteral("dd/MM/yyyy")))});
        // The central branch keeps the supplier as the branch first sent it:
        // suppliers travel from the central branch only.
        QCOMPARE(central.rows(street, "tt", {hilltopHere}), QStringList{QStringLiteral("1 Farm Road|555 0101")});
    }

    // A branch's own department and stock location, renamed through their
    // windows after the central branch wrote the file that gives them their
    // numbers: the names stand at the branch, each named as kept.
    void aBranchsDepartmentAndLocationRenamedAfterTheCodingFileAreKept()
    {
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        const int farm = department(branch, QStringLiteral("Farm Produce"));
        const int shelf = location(branch, QStringLiteral("Back Shelf"));
        QVERIFY(!received(central, 3, branch.exportRun()).error);
        const int farmHere = codeOf(central, "DEPARTMENTS", "DEPTID", "DEPTNAME", QStringLiteral("Farm Produce"));
        const int shelfHere = codeOf(central, "STOCKLOCATIONS", "LOCATIONID", "LOCATIONNAME", QStringLiteral("Back Shelf"));
        QVERIFY(farmHere > 0 && shelfHere > 0);
        Clock::setFixed(QDateTime(kToday, QTime(11, 0)));
        const QByteArray coding = central.exportRun();

        Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
        catalogue::Departments::Fields f{QString::number(farm), QStringLiteral("Fresh Farm"), QStringLiteral("1"), QString(), false};
        f.loadedId = QString::number(farm);
        QCOMPARE(catalogue::Departments::save(branch.db(), f), catalogue::Departments::SaveResult::Saved);
        QCOMPARE(reference::Locations::save(branch.db(), QString::number(shelf), QStringLiteral("Top Shelf"), 4, QString::number(shelf)),
                 reference::Locations::SaveResult::Saved);
        const ImportedFile done = received(branch, 1, coding);
        QVERIFY(!done.error);
        QCOMPARE(done.kept,
                 (QStringList{QStringLiteral("Department %1 \"Farm Produce\": kept as changed here on 14/12/2026; the central branch's copy "
                                             "of 14/12/2026 not applied")
                                  .arg(farmHere),
                              QStringLiteral("Stock location %1 \"Back Shelf\": kept as changed here on 14/12/2026; the central branch's copy "
                                             "of 14/12/2026 not applied")
                                  .arg(shelfHere)}));
        QCOMPARE(branch.rows(QStringLiteral("SELECT DEPTNAME FROM DEPARTMENTS WHERE DEPTID = ?"), "t", {farmHere}), QStringList{QStringLiteral("Fresh Farm")});
        QCOMPARE(branch.rows(QStringLiteral("SELECT LOCATIONNAME FROM STOCKLOCATIONS WHERE LOCATIONID = ?"), "t", {shelfHere}),
                 QStringList{QStringLiteral("Top Shelf")});
    }

    // A branch's own product, changed through its window after the central
    // branch wrote the file that gives it its code: its name and price stand
    // at the branch (the file's stock-line prices of it too), named once.
    void aBranchsProductChangedAfterTheCodingFileIsKept()
    {
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        const int farm = department(branch, QStringLiteral("Farm Produce"));
        const int honey = product(branch, QStringLiteral("Mountain Honey 500g"), 0, farm, 1);
        QVERIFY(!received(central, 3, branch.exportRun()).error);
        const int honeyHere = productCode(central, QStringLiteral("Mountain Honey 500g"));
        QVERIFY(honeyHere > 0);
        Clock::setFixed(QDateTime(kToday, QTime(11, 0)));
        const QByteArray coding = central.exportRun();

        Clock::setFixed(QDateTime(kToday.addDays(1), QTime(9, 0)));
        catalogue::ProductInput p;
        p.productCode = honey;
        p.existing = true;
        p.productName = QStringLiteral("Mountain Honey 450g");
        p.barCode = QStringLiteral("6001%1").arg(honey);
        p.departmentId = farm;
        p.taxCode = 1;
        p.cost = Money(12);
        p.priceB4Tax = Money(15);
        p.selling = *Money::parse("17.25");
        QVERIFY(catalogue::Products::write(branch.db(), p, 4));
        branch.db().execute(QStringLiteral("UPDATE STOCKMAST SET SELLINGPRICE = 19.5 WHERE PRODUCTCODE = ?"), {honey});
        const ImportedFile done = received(branch, 1, coding);
        QVERIFY(!done.error);
        QCOMPARE(done.kept, QStringList{QStringLiteral("Product %1 \"Mountain Honey 500g\": kept as changed here on 15/12/2026; the central "
                                                       "branch's copy of 14/12/2026 not applied")
                                            .arg(honeyHere)});
        QCOMPARE(branch.rows(QStringLiteral("SELECT P.PRODUCTNAME, S.SELLINGPRICE FROM PRODUCTS P INNER JOIN STOCKMAST S "
                                            "ON S.PRODUCTCODE = P.PRODUCTCODE WHERE P.PRODUCTCODE = ?"),
                             "tn", {honeyHere}),
                 QStringList{QStringLiteral("Mountain Honey 450g|19.5")});
    }

    // Every writer of a product's exchanged columns at the branch, after the
    // central branch wrote the file carrying the product: Process File of
    // that older copy keeps the change and names it (the stock lines' prices
    // of the copy passed over with it).
    void aProductChangedHereByAnyWriterStandsOverTheOlderCopy()
    {
        struct Writer {
            const char* name;
            std::function<void(DbConnection&)> change;
            const char* check;  // the changed value, read back
            QString changed;
        };
        const auto priceChange = [](DbConnection& db) {
            stock::PriceChangeSave c;
            c.line = {274, Quantity(1), 1};
            c.prices = {Money(12), Money(16), *Money::parse("18.40")};
            c.userId = 4;
            c.when = Clock::now();
            QVERIFY(stock::saveLinePriceChange(db, c));
        };
        const auto massRun = [](DbConnection& db) {
            stock::MassRun run;
            run.percent = Money(20);
            run.userId = 4;
            run.when = Clock::now();
            QCOMPARE(stock::runMassChange(db, run).kind, stock::MassRunOutcome::Done);
        };
        const auto departmentSave = [](DbConnection& db) {
            const QString id = db.firstRow(QStringLiteral("SELECT DEPTID FROM PRODUCTS WHERE PRODUCTCODE = 274"))->value(0).toString();
            catalogue::Departments::Fields f{id, QStringLiteral("Stationery"), QStringLiteral("1"), QStringLiteral("45"), true, id};
            QCOMPARE(catalogue::Departments::save(db, f), catalogue::Departments::SaveResult::Saved);
        };
        const QString selling = QStringLiteral("SELECT SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = 274");
        const QString markup = QStringLiteral("SELECT MARKUP FROM PRODUCTS WHERE PRODUCTCODE = 274");
        const QList<Writer> writers{
            {"discontinue", [](DbConnection& db) { QCOMPARE(catalogue::Products::discontinue(db, 274, 4), catalogue::Products::DiscontinueResult::Discontinued); },
             "SELECT CASE WHEN DISCONTINUEDON IS NULL THEN 0 ELSE 1 END FROM PRODUCTS WHERE PRODUCTCODE = 274", QStringLiteral("1")},
            {"the usual supplier", [](DbConnection& db) { QCOMPARE(catalogue::setUsualSupplier(db, 274, 77), 1); },
             "SELECT SUPPLIERCODE FROM PRODUCTS WHERE PRODUCTCODE = 274", QStringLiteral("77")},
            {"a section's mark-up pass",
             [](DbConnection& db) {
                 // The received department put in a shop section here.
                 db.execute(QStringLiteral("UPDATE DEPARTMENTS SET SECTIONID = 2"));
                 QVERIFY(catalogue::Departments::setSectionMarkup(db, 2, Money(35)) > 0);
             },
             nullptr, QStringLiteral("35")},
            {"a department's mark-up pass", departmentSave, nullptr, QStringLiteral("45")},
            {"a supplier merge",
             [](DbConnection& db) {
                 const int corner = supplier(db, QStringLiteral("Corner Stationers"));
                 const int valley = supplier(db, QStringLiteral("Valley Stationers"));
                 QVERIFY(corner > 0 && valley > 0);
                 QCOMPARE(catalogue::setUsualSupplier(db, 274, corner), 1);
                 db.execute(QStringLiteral("UPDATE PRODUCTS SET CHANGEDAT = NULL WHERE PRODUCTCODE = 274"));  // as it came
                 QVERIFY(catalogue::SupplierMerge::merge(db, QString::number(corner), QString::number(valley)));
             },
             "SELECT COUNT(*) FROM PRODUCTS P INNER JOIN SUPPLIERS S ON S.SUPPLIERCODE = P.SUPPLIERCODE "
             "WHERE P.PRODUCTCODE = 274 AND S.SUPPLIERNAME = 'Valley Stationers'",
             QStringLiteral("1")},
            {"Cost Price Changes", priceChange, nullptr, QStringLiteral("18.4")},
            {"a mass price run", massRun, nullptr, QStringLiteral("20.7")},
            {"a stock line's prices (a receipt, an item's detail)",
             [](DbConnection& db) {
                 catalogue::StockLinePrices p;
                 p.costPrice = Money(13);
                 QCOMPARE(catalogue::setStockLinePrices(db, {274, Quantity(1), 1}, p), 1);
             },
             "SELECT COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = 274", QStringLiteral("13")},
        };
        for (const Writer& w : writers) {
            const QByteArray name(w.name);
            Branch central(1, 1, {3});
            Branch branch(3, 1, {1});
            QVERIFY2(joined(central, branch), name);
            // The central branch's next file (another department added),
            // carrying the product as it was.
            Clock::setFixed(QDateTime(kToday, QTime(11, 0)));
            QVERIFY2(department(central, QStringLiteral("Garden")) > 0, name);
            const QByteArray older = central.exportRun();
            Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
            w.change(branch.db());
            if (QTest::currentTestFailed()) QFAIL(name.constData());
            const QString check = w.check ? QString::fromLatin1(w.check)
                                  : QString::fromLatin1(w.name).contains(QLatin1String("mark-up")) ? markup
                                                                                                  : selling;
            const QStringList before = branch.rows(check, "n");
            QCOMPARE(before, QStringList{w.changed});
            const ImportedFile done = received(branch, 1, older);
            QVERIFY2(!done.error, name);
            QVERIFY2(done.kept.contains(QStringLiteral("Product 274 \"Biro Blue\": kept as changed here on 14/12/2026; the central "
                                                       "branch's copy of 14/12/2026 not applied")),
                     qPrintable(name + ": " + done.kept.join(QLatin1Char('/')).toUtf8()));
            QCOMPARE(branch.rows(check, "n"), before);
        }
    }

    // A branch changes its own supplier before it has its code, then the
    // central branch changes it later still; the branch's next file brings
    // the branch's change: the central branch's stands, named, and nothing
    // says "changed here too".
    void theCentralsLaterChangeStandsOverTheBranchsOwnRecord()
    {
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        const int hilltop = supplier(branch, QStringLiteral("Hilltop Fresh Farms"));
        QVERIFY(!received(central, 3, branch.exportRun()).error);
        const int here = supplierCode(central, QStringLiteral("Hilltop Fresh Farms"));
        const auto save = [](Branch& at, int code, const char* street) {
            catalogue::SupplierFields f{QString::number(code), QStringLiteral("Hilltop Fresh Farms"), QString::fromLatin1(street),
                                        QStringLiteral("Hills"), QStringLiteral("Upton"), QStringLiteral("555 0101"), QString()};
            return catalogue::Suppliers::save(at.db(), f, {QStringLiteral("200"), QStringLiteral("5")});
        };
        Clock::setFixed(QDateTime(kToday, QTime(10, 30)));
        QCOMPARE(save(branch, hilltop, "9 Valley Road"), catalogue::Suppliers::SaveResult::Updated);
        Clock::setFixed(QDateTime(kToday, QTime(11, 0)));
        QCOMPARE(save(central, here, "3 Depot Lane"), catalogue::Suppliers::SaveResult::Updated);
        Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
        const ImportedFile done = received(central, 3, branch.exportRun());
        QVERIFY(!done.error);
        QCOMPARE(done.taken, QStringList());
        QCOMPARE(done.kept, QStringList{QStringLiteral("Supplier %1 \"Hilltop Fresh Farms\": kept as changed here on 14/12/2026; the branch's "
                                                       "copy of 14/12/2026 not applied")
                                            .arg(here)});
        QCOMPARE(central.rows(QStringLiteral("SELECT SUPPLIERSTREET FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), "t", {here}),
                 QStringList{QStringLiteral("3 Depot Lane")});
    }

    // A branch's own supplier, unchanged since its file, takes the central
    // branch's code with nothing named: the copy carries the branch's own
    // change.
    void aBranchsSupplierUnchangedTakesItsCodeUnnamed()
    {
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        supplier(branch, QStringLiteral("Hilltop Fresh Farms"));
        QVERIFY(!received(central, 3, branch.exportRun()).error);
        Clock::setFixed(QDateTime(kToday.addDays(1), QTime(11, 0)));
        const ImportedFile done = received(branch, 1, central.exportRun());
        QVERIFY(!done.error);
        QCOMPARE(done.kept, QStringList());
        QCOMPARE(branch.rows(QStringLiteral("SELECT SUPPLIERCODE, SUPPLIERSTREET FROM SUPPLIERS"), "it"), QStringList{QStringLiteral("1|1 Farm Road")});
    }

    // Two central workstations read two files of one branch at once, both
    // carrying the branch's department, bin, supplier and product (the
    // branch wrote its second file before the central branch's codes came).
    // The first holds its import open at its end while the second reads; on
    // PostgreSQL the second then waits for the counters' row the first
    // holds, on SQLite for its turn. Each record is taken in once and both
    // files' lines name it.
    void twoFilesCarryingOneRecordAtOnceTakeItInOnce()
    {
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        const int honey = honeyDelivered(branch);
        const QByteArray first = branch.exportRun();
        line(branch, 2, kSold, honey, 1, "17.25");
        const QByteArray second = branch.exportRun();
        QCOMPARE(linesOf(second, "11:").size(), 5);
        for (const auto& [fileNo, bytes] : {std::pair{1, first}, std::pair{2, second}}) {
            QFile f(QDir(central.comms).filePath(exchangeFileName(QLatin1Char('A'), 3, 1, fileNo)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }

        const DbSettings settings = central.env->settings();
        const ImportInput in{central.comms, 1, branchfixture::kOperator, kToday};
        ImportedFile read[2];
        HeldImport firstReader(settings, in, 3, 1, HeldImport::At::End);
        const bool held = firstReader.held();
        std::thread secondReader([&] {
            auto c = DbConnection::open(settings);
            read[1] = importBranchFile(*c, in, 3, 2);
            c->close();
        });
        const bool waited = held && test::waitForLockWaiters(central.db(), 1);
        read[0] = firstReader.release();
        secondReader.join();
        QVERIFY(held);
        QVERIFY(waited);
        for (const ImportedFile& r : read) QVERIFY2(!r.error, qPrintable(r.error ? r.error->text() : QString()));

        // Once each, under the code the first workstation gave it.
        const QList<std::pair<const char*, QString>> named{{"SUPPLIERS/SUPPLIERCODE/SUPPLIERNAME", QStringLiteral("Hilltop Fresh Farms")},
                                                           {"PRODUCTS/PRODUCTCODE/PRODUCTNAME", QStringLiteral("Mountain Honey 500g")},
                                                           {"DEPARTMENTS/DEPTID/DEPTNAME", QStringLiteral("Farm Produce")},
                                                           {"STOCKLOCATIONS/LOCATIONID/LOCATIONNAME", QStringLiteral("Cold Room")}};
        QMap<QString, int> here;
        for (const auto& [where, name] : named) {
            const QStringList t = QString::fromLatin1(where).split(QLatin1Char('/'));
            QCOMPARE(central.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(t[1], t[0], t[2]), "i", {name}).size(), 1);
            here[t[0]] = codeOf(central, qPrintable(t[0]), qPrintable(t[1]), qPrintable(t[2]), name);
        }
        QCOMPARE(central.rows(QStringLiteral("SELECT RECORDTYPE, CODE FROM BRANCHRECORDS WHERE BRANCHNO = 3 ORDER BY RECORDTYPE"), "ii"),
                 (QStringList{QStringLiteral("1|%1").arg(here["SUPPLIERS"]), QStringLiteral("2|%1").arg(here["DEPARTMENTS"]),
                              QStringLiteral("3|%1").arg(here["STOCKLOCATIONS"]), QStringLiteral("6|%1").arg(here["PRODUCTS"])}));
        QCOMPARE(central.rows(QStringLiteral("SELECT TRANSNO, PRODUCTCODE, SUPPLIERCODE FROM TRANSACTIONS ORDER BY TRANSNO"), "iii"),
                 (QStringList{QStringLiteral("1|%1|%2").arg(here["PRODUCTS"]).arg(here["SUPPLIERS"]), QStringLiteral("2|%1|0").arg(here["PRODUCTS"])}));
        QCOMPARE(central.rows(QStringLiteral("SELECT PRODUCTCODE, DEPTID, LOCATIONID, SUPPLIERCODE FROM PRODUCTS WHERE PRODUCTCODE = ?"), "iiii",
                              {here["PRODUCTS"]}),
                 QStringList{QStringLiteral("%1|%2|%3|%4").arg(here["PRODUCTS"]).arg(here["DEPARTMENTS"]).arg(here["STOCKLOCATIONS"]).arg(here["SUPPLIERS"])});
        // The central branch's files give the branch each code once.
        QCOMPARE(linesOf(central.exportRun(), "12:").size(), 4);
    }

    // The central branch adds a record of its own while another workstation
    // takes the branch's file in: no code names two records, and the
    // central branch's new record holds nothing of the branch's. The import
    // is held open at its end (the counters moved past the codes it gave,
    // on PostgreSQL that row held) or midway (its records added, the
    // counters not yet moved). On SQLite the Add waits for its turn either
    // way and takes the next code.
    void theCentralBranchsAddDuringProcessFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("midway");
        QTest::addColumn<bool>("refused");  // on PostgreSQL
        // The highest code plus 1, read again once the import's is there.
        QTest::newRow("supplier, at the import's end") << int(catalogue::OwnRecordKind::Supplier) << false << false;
        QTest::newRow("supplier, midway") << int(catalogue::OwnRecordKind::Supplier) << true << false;
        QTest::newRow("debtor account, at the import's end") << int(catalogue::OwnRecordKind::Account) << false << false;
        QTest::newRow("debtor account, midway") << int(catalogue::OwnRecordKind::Account) << true << false;
        // Add waits for the counters' row and takes the next code.
        QTest::newRow("product, at the import's end") << int(catalogue::OwnRecordKind::Product) << false << false;
        QTest::newRow("department, at the import's end") << int(catalogue::OwnRecordKind::Department) << false << false;
        QTest::newRow("stock location, at the import's end") << int(catalogue::OwnRecordKind::Location) << false << false;
        // Add proposes the code the import's record takes: the save waits
        // for it and is refused, nothing written ("Press Add for a new
        // number").
        QTest::newRow("product, midway") << int(catalogue::OwnRecordKind::Product) << true << true;
        QTest::newRow("department, midway") << int(catalogue::OwnRecordKind::Department) << true << true;
        QTest::newRow("stock location, midway") << int(catalogue::OwnRecordKind::Location) << true << true;
    }
    void theCentralBranchsAddDuringProcessFile()
    {
        QFETCH(int, kind);
        QFETCH(bool, midway);
        QFETCH(bool, refused);
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        if (central.db().engine() != Engine::PostgreSQL) refused = false;
        // The central branch's own supplier and department (the ones its new
        // product names).
        QCOMPARE(supplier(central, QStringLiteral("Supplier 1")), 1);
        const int general = department(central, QStringLiteral("General"));
        honeyDelivered(branch);
        // The branch's own customer, with a sale on account.
        partyLine(branch, 2, 1, kOnAccount, 0, openAccount(branch.db(), QStringLiteral("ACC200"), QStringLiteral("Khumalo")), "45.50", "0");
        central.put(3, branch.exportRun());

        struct Of {
            const char *table, *key, *name;
            int type;
            QString branchs;
        };
        const auto k = static_cast<catalogue::OwnRecordKind>(kind);
        const Of of = k == catalogue::OwnRecordKind::Supplier  ? Of{"SUPPLIERS", "SUPPLIERCODE", "SUPPLIERNAME", 1, QStringLiteral("Hilltop Fresh Farms")}
                      : k == catalogue::OwnRecordKind::Product ? Of{"PRODUCTS", "PRODUCTCODE", "PRODUCTNAME", 6, QStringLiteral("Mountain Honey 500g")}
                      : k == catalogue::OwnRecordKind::Department ? Of{"DEPARTMENTS", "DEPTID", "DEPTNAME", 2, QStringLiteral("Farm Produce")}
                      : k == catalogue::OwnRecordKind::Account    ? Of{"DEBTORS", "ACCOUNTID", "SURNAME", 8, QStringLiteral("Khumalo")}
                                                                  : Of{"STOCKLOCATIONS", "LOCATIONID", "LOCATIONNAME", 3, QStringLiteral("Cold Room")};

        central.env->messages().clear();
        branch.env->messages().clear();
        const DbSettings settings = central.env->settings();
        HeldImport importer(settings, {central.comms, 1, branchfixture::kOperator, kToday}, 3, 7,
                            midway ? HeldImport::At::Midway : HeldImport::At::End);
        const bool held = importer.held();
        int added = 0;
        std::thread adder([&] {
            auto c = DbConnection::open(settings);
            try {
                switch (k) {
                case catalogue::OwnRecordKind::Supplier: {
                    catalogue::SupplierFields f{QString(), QStringLiteral("Coastline Packaging"), QString(), QString(), QString(), QString(), QString()};
                    catalogue::Suppliers::add(*c, f, {QStringLiteral("200"), QStringLiteral("5")}, 4);
                    added = f.code.toInt();
                    break;
                }
                case catalogue::OwnRecordKind::Product: added = product(*c, QStringLiteral("Central Notebook A5"), 1, general, 1); break;
                case catalogue::OwnRecordKind::Department: added = department(*c, QStringLiteral("Stationery")); break;
                case catalogue::OwnRecordKind::Location: added = location(*c, QStringLiteral("Back Store")); break;
                case catalogue::OwnRecordKind::Account: added = openAccount(*c, QStringLiteral("ACC100"), QStringLiteral("Moyo")); break;
                }
            } catch (const AppError& e) {
                qWarning("%s", qPrintable(e.text()));
            }
            c->close();
        });
        const bool waited = held && test::waitForLockWaiters(central.db(), 1);
        const ImportedFile read = importer.release();
        adder.join();
        QVERIFY(held);
        QVERIFY(waited);
        QVERIFY2(!read.error, qPrintable(read.error ? read.error->text() : QString()));

        const int taken = codeOf(central, of.table, of.key, of.name, of.branchs);
        QVERIFY(taken > 0);
        QCOMPARE(central.rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QString::fromLatin1(of.table), QString::fromLatin1(of.name)), "i",
                              {of.branchs}),
                 QStringList{QStringLiteral("1")});
        QCOMPARE(central.rows(QStringLiteral("SELECT CODE FROM BRANCHRECORDS WHERE BRANCHNO = 3 AND RECORDTYPE = ?"), "i", {of.type}),
                 QStringList{QString::number(taken)});
        if (refused) {
            // (Products::write leaves the message to its window.)
            QCOMPARE(added, 0);
            const QStringList texts = central.env->messages().texts() + branch.env->messages().texts();
            QCOMPARE(texts.size(), k == catalogue::OwnRecordKind::Product ? 0 : 1);
            for (const QString& text : texts)
                QVERIFY2(text.contains(QStringLiteral("is already used by ")) && text.endsWith(QStringLiteral("Press Add for a new number")),
                         qPrintable(text));
            return;
        }
        QVERIFY(added > 0);
        QVERIFY(added != taken);
        QVERIFY(nameOf(central, of.table, of.key, of.name, added) != of.branchs);
        // The central branch's new record owns nothing of the branch's.
        QCOMPARE(central.db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE (PRODUCTCODE = ? AND ? = 6) OR (SUPPLIERCODE = ? AND ? = 1) "
                                            "OR (ACCOUNTID = ? AND ? = 8)"),
                             {added, of.type, added, of.type, added, of.type})
                     .toInt(),
                 0);
        QCOMPARE(central.db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE (SUPPLIERCODE = ? AND ? = 1) OR (DEPTID = ? AND ? = 2) "
                                            "OR (LOCATIONID = ? AND ? = 3)"),
                             {added, of.type, added, of.type, added, of.type})
                     .toInt(),
                 0);
    }

    // A till at the central branch takes its document's number (the one
    // counters' row every till needs) while Process File, past the branch's
    // records it took in, reads the file's document lines: the import holds
    // that row only to its commit, so the till goes on at once. (SQLite's
    // writers take turns whatever rows they write.)
    void aTillSellsWhileTheCentralBranchTakesTheBranchsRecordsIn()
    {
        Branch central(1, 1, {3});
        if (central.db().engine() != Engine::PostgreSQL) QSKIP("SQLite's writers take turns");
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        honeyDelivered(branch);
        central.put(3, branch.exportRun());
        central.db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 40"));

        const DbSettings settings = central.env->settings();
        HeldImport importer(settings, {central.comms, 1, branchfixture::kOperator, kToday}, 3, 7, HeldImport::At::Midway);
        const bool held = importer.held();
        std::optional<qint64> number;
        QString waited;
        try {
            DbConnection& till = central.db();
            Transaction tx(till, {till.dialect().lockWaitLimit(3000)});
            number = Counters::take(till, QStringLiteral("NEXTTRANSACTIONNO"));
            tx.commit();
        } catch (const AppError& e) {
            waited = e.text();
        }
        const ImportedFile read = importer.release();
        QVERIFY(held);
        QVERIFY2(number, qPrintable(waited));
        QCOMPARE(*number, qint64(40));
        QVERIFY2(!read.error, qPrintable(read.error ? read.error->text() : QString()));
        // The import moved the counters past the codes it gave.
        const int honeyHere = productCode(central, QStringLiteral("Mountain Honey 500g"));
        QVERIFY(Counters::peek(central.db(), QStringLiteral("NEXTPRODUCTNO")) > honeyHere);
        QVERIFY(Counters::peek(central.db(), QStringLiteral("NEXTDEPTNO")) > codeOf(central, "DEPARTMENTS", "DEPTID", "DEPTNAME", QStringLiteral("Farm Produce")));
        QVERIFY(Counters::peek(central.db(), QStringLiteral("NEXTLOCATIONNO")) >
                codeOf(central, "STOCKLOCATIONS", "LOCATIONID", "LOCATIONNAME", QStringLiteral("Cold Room")));
        QCOMPARE(Counters::peek(central.db(), QStringLiteral("NEXTTRANSACTIONNO")), qint64(41));
    }

    // The central branch runs its Year-End (closing 2026), then takes in a
    // branch's file whose documents on a party's account are dated in
    // December: goods received, a supplier payment and a purchase return
    // on a supplier of the central branch's and on one the branch made, and
    // account sales and a payment on a debtor account of the central
    // branch's and on one the branch opened. Each is counted in the open
    // period, in its party's balance brought forward (Creditor Management's
    // Total Owing, the statement, both balances of its row and the next
    // Year-End), each named in the list of what the file took in; the
    // branch's document of January counts as any other. The same file again,
    // or its lines in another file, counts nothing twice.
    void aBranchsDocumentsDatedInAClosedYearAreCountedInTheOpenOne()
    {
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        QCOMPARE(supplier(central, QStringLiteral("Supplier 1")), 1);
        QCOMPARE(supplier(central, QStringLiteral("Supplier 2")), 2);
        QCOMPARE(product(central, QStringLiteral("Biro Blue"), 2, department(central, QStringLiteral("Stationery")), 1), 274);
        QVERIFY(!received(branch, 1, central.exportRun()).error);
        const int hilltop = supplier(branch, QStringLiteral("Hilltop Fresh Farms"));
        QCOMPARE(supplier(central, QStringLiteral("Coastline Packaging")), hilltop);
        // The central branch's customer, known at both; the branch's own.
        account(central, 60, QStringLiteral("ACC060"), QStringLiteral("Central"), QDate(2000, 1, 1));
        account(branch, 60, QStringLiteral("ACC060"), QStringLiteral("Central"), QDate(2000, 1, 1));
        account(branch, 70, QStringLiteral("ACC070"), QStringLiteral("Branch"), kToday);

        yearOpen(central);
        central.db().execute(QStringLiteral("UPDATE CREDITOR_BALS SET OPENING_BALANCE = 167.20, CURRENT_BALANCE = 167.20 WHERE SUPPLIERCODE = 1"));
        central.db().execute(QStringLiteral("UPDATE DEBTOR_BALS SET OPENING_BALANCE = 50, CURRENT_BALANCE = 50 WHERE ACCOUNTID = 60"));

        // The branch's December documents (the first of two lines), and one
        // of January.
        partyLine(branch, 1, 1, kReceived, 1, 0, "100", "0");
        partyLine(branch, 1, 2, kReceived, 1, 0, "20", "0");
        partyLine(branch, 2, 1, kReceived, hilltop, 0, "120", "0");
        partyLine(branch, 3, 1, kPaid, 1, 0, "0", "20");
        partyLine(branch, 4, 1, kReturned, hilltop, 0, "-15", "15");
        partyLine(branch, 5, 1, kOnAccount, 0, 60, "45.50", "0");
        partyLine(branch, 6, 1, kOnAccount, 0, 70, "80", "0");
        partyLine(branch, 7, 1, kAccountPaid, 0, 70, "0", "30");
        partyLine(branch, 8, 1, kReceived, 1, 0, "10", "0", QDate(2027, 1, 4));
        const QByteArray sent = branch.exportRun();

        // The Year-End, then the file.
        const QDate january(2027, 1, 5);
        Clock::setFixed(QDateTime(january, QTime(9, 0)));
        QVERIFY(yearEnd(central.db(), january));
        QCOMPARE(owed(central, 1, january), QStringLiteral("167.20 167.20/167.20"));
        const ImportedFile done = received(central, 3, sent);
        QVERIFY(!done.error);
        const int hilltopHere = supplierCode(central, QStringLiteral("Hilltop Fresh Farms"));
        QCOMPARE(hilltopHere, hilltop + 1);
        const QString closed = QStringLiteral(" is dated in the period the Year-End closed here on 31-Dec-2026: it is counted in the open period, in "
                                              "the balance brought forward of %1 (%2). Tell the bookkeeper: the closed period's figures do not show it");
        QCOMPARE(done.taken,
                 (QStringList{QStringLiteral("Branch 3's supplier %1 \"Hilltop Fresh Farms\" is supplier %2 here").arg(hilltop).arg(hilltopHere),
                              QStringLiteral("Branch 3's document 1 (GOODS RECEIVED) of 14-Dec-2026")
                                  + closed.arg(QStringLiteral("supplier 1 \"Supplier 1\""), QStringLiteral("120.00 more")),
                              QStringLiteral("Branch 3's document 2 (GOODS RECEIVED) of 14-Dec-2026")
                                  + closed.arg(QStringLiteral("supplier %1 \"Hilltop Fresh Farms\"").arg(hilltopHere), QStringLiteral("120.00 more")),
                              QStringLiteral("Branch 3's document 3 (SUPPLIER PAYMENT) of 14-Dec-2026")
                                  + closed.arg(QStringLiteral("supplier 1 \"Supplier 1\""), QStringLiteral("20.00 less")),
                              QStringLiteral("Branch 3's document 4 (PURCHASE RETURN) of 14-Dec-2026")
                                  + closed.arg(QStringLiteral("supplier %1 \"Hilltop Fresh Farms\"").arg(hilltopHere), QStringLiteral("15.00 less")),
                              QStringLiteral("Branch 3's document 5 (ACCOUNT SALE) of 14-Dec-2026")
                                  + closed.arg(QStringLiteral("account ACC060 \"Central Customer\""), QStringLiteral("45.50 more")),
                              QStringLiteral("Branch 3's document 6 (ACCOUNT SALE) of 14-Dec-2026")
                                  + closed.arg(QStringLiteral("account ACC070 \"Branch Customer\""), QStringLiteral("80.00 more")),
                              QStringLiteral("Branch 3's document 7 (ACCOUNT PAYMENT) of 14-Dec-2026")
                                  + closed.arg(QStringLiteral("account ACC070 \"Branch Customer\""), QStringLiteral("30.00 less"))}));
        QCOMPARE(takenRecords({done}).size(), 8);

        // Each party's Total Owing or statement, and its balance row: the
        // documents of December brought forward, January's in the listing.
        const auto figures = [&] {
            return QStringList{owed(central, 1, january), owed(central, hilltopHere, january), owed(central, hilltop, january), owing(central, 60),
                               owing(central, 70)};
        };
        const QStringList counted{QStringLiteral("277.20 267.20/267.20"), QStringLiteral("105.00 105.00/105.00"), QStringLiteral("0.00 0.00/0.00"),
                                  QStringLiteral("95.50 95.50/95.50"), QStringLiteral("50.00 50.00/50.00")};
        QCOMPARE(figures(), counted);
        // The rows keep the branch's day.
        QCOMPARE(central.rows(QStringLiteral("SELECT DISTINCT TIMETRANS FROM TRANSACTIONS WHERE BRANCHNO = '3' AND TRANSNO < 8"), "d"),
                 QStringList{QStringLiteral("2026-12-14")});

        // The same file again; the same lines in the branch's next file.
        QVERIFY(received(central, 3, sent).appliedBefore);
        QCOMPARE(figures(), counted);
        branch.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTTRANSNOSENT = 0"));
        const QByteArray again = branch.exportRun();
        QCOMPARE(linesOf(again, "9: ").size(), 9);
        const ImportedFile second = received(central, 3, again);
        QVERIFY(!second.error);
        QVERIFY(second.taken.isEmpty());
        QCOMPARE(figures(), counted);
        QCOMPARE(central.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE BRANCHNO = '3'")).toInt(), 9);

        // The next Year-End carries them, with January's delivery, into 2028.
        const QDate next(2028, 1, 5);
        Clock::setFixed(QDateTime(next, QTime(9, 0)));
        QVERIFY(yearEnd(central.db(), next));
        QCOMPARE(figures(), (QStringList{QStringLiteral("277.20 277.20/277.20"), QStringLiteral("105.00 105.00/105.00"),
                                         QStringLiteral("0.00 0.00/0.00"), QStringLiteral("95.50 95.50/95.50"), QStringLiteral("50.00 50.00/50.00")}));
    }

    // A branch's document dated in a period the central branch closed, on
    // a party the central branch has no balance of (a debtor account the
    // branch does not send, a supplier it made before its records
    // travelled): it cannot be counted, so the file is refused with nothing
    // of it written, named in the files not imported with what to do; it
    // stays to be read again.
    void aBranchsDocumentOfAClosedYearOnAPartyUnknownHereIsRefused_data()
    {
        QTest::addColumn<bool>("supplierOf");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a debtor account") << false
                                          << QStringLiteral("5 A003001.007, line 1: Branch 3's document 1 (ACCOUNT SALE) of 14-Dec-2026 is on account 80, "
                                                            "which this branch does not have: nothing of the file was imported. Have branch 3 send its "
                                                            "debtor accounts "
                                                            "(there: Upload Data Settings, Debtors ticked, and Reset Upload Date to a day before "
                                                            "the account was opened; then Create File) and take that file in, then Process File again");
        // A supplier not on file here is refused in every period
        // (aSupplierDocumentOnASupplierNotHereIsRefused), and so is an
        // account (aDocumentOnAnAccountNotHereIsRefused).
        QTest::newRow("a supplier") << true
                                    << QStringLiteral("5 A003001.007, line 1: Branch 3's document 1 (GOODS RECEIVED) of 14-Dec-2026 is on supplier 40, "
                                                      "which this branch does not have: nothing of the file was imported. Put the supplier on file "
                                                      "here under that code, then Process File again");
    }
    void aBranchsDocumentOfAClosedYearOnAPartyUnknownHereIsRefused()
    {
        QFETCH(bool, supplierOf);
        QFETCH(QString, refusal);
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        QVERIFY(joined(central, branch));
        branch.db().execute(QStringLiteral("UPDATE CONTROLS SET INFODEBTORS = 0"));
        if (supplierOf) {
            branch.db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, MADEHERE) VALUES (40, 'Old Mill', 1)"));
            partyLine(branch, 1, 1, kReceived, 40, 0, "120", "0");
        } else {
            account(branch, 80, QStringLiteral("ACC080"), QStringLiteral("Branch"), kToday);
            partyLine(branch, 1, 1, kOnAccount, 0, 80, "45.50", "0");
        }
        partyLine(branch, 2, 1, kSold, 0, 0, "17.25", "0");
        central.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {QDate(2026, 12, 31)});
        const QStringList balances{QStringLiteral("SELECT SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE FROM CREDITOR_BALS ORDER BY 1"),
                                   QStringLiteral("SELECT ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE FROM DEBTOR_BALS ORDER BY 1")};
        const QStringList before = central.rows(balances[0], "inn") + central.rows(balances[1], "inn");

        const ImportedFile done = received(central, 3, branch.exportRun());
        QVERIFY(done.error);
        QCOMPARE(notImported({done}), QStringList{refusal});
        QCOMPARE(central.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")).toInt(), 0);
        QCOMPARE(central.rows(balances[0], "inn") + central.rows(balances[1], "inn"), before);
        QVERIFY(central.files().contains(QStringLiteral("A003001.007")));
    }

    // A branch's file refused (its account sale of December, in the year
    // the central branch closed, names an account the branch did not send),
    // then the step the refusal gives, as written: the branch sends its
    // accounts in its next file; the central branch receives with the medium
    // holding both files (it keeps what was carried) and one Process File
    // takes both in, the refused one once its account has come. The sale is
    // counted once, also when the medium is received again. The refused
    // file, older than the next, writes nothing of its own over what the
    // next brought (the branch's supplier, changed between the two).
    void aRefusedFileThenTheBranchsNextAreBothTakenIn()
    {
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        QVERIFY(joined(central, branch));
        const int hilltop = supplier(branch, QStringLiteral("Hilltop Fresh Farms"));
        branch.db().execute(QStringLiteral("UPDATE CONTROLS SET INFODEBTORS = 0"));
        account(branch, 80, QStringLiteral("ACC080"), QStringLiteral("Branch"), QDate(2026, 11, 20));
        partyLine(branch, 1, 1, kOnAccount, 0, 80, "45.50", "0");
        central.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {QDate(2026, 12, 31)});
        QTemporaryDir medium;
        onMedium(medium.path(), 3, 1, 4, branch.exportRun());

        const QStringList refused = receiveAndProcess(central, medium.path());
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().contains(QStringLiteral("account 80, which this branch does not have")), qPrintable(refused.first()));
        QCOMPARE(central.files(), QStringList{QStringLiteral("A003001.004")});

        // At the branch, the step: Debtors ticked, the upload date before
        // the account was opened, Create File; its supplier's street
        // changed meanwhile, and a cash sale.
        branch.db().execute(QStringLiteral("UPDATE CONTROLS SET INFODEBTORS = 1"));
        QVERIFY(reference::setExchangeUploadDate(branch.db(), QDate(2026, 11, 19)));
        branch.db().execute(QStringLiteral("UPDATE SUPPLIERS SET SUPPLIERSTREET = '2 Orchard Lane' WHERE SUPPLIERCODE = ?"), {hilltop});
        partyLine(branch, 2, 1, kSold, 0, 0, "17.25", "0");
        onMedium(medium.path(), 3, 1, 5, branch.exportRun());

        QList<ImportedFile> read;
        QCOMPARE(receiveAndProcess(central, medium.path(), &read), QStringList());
        QVERIFY(central.files().isEmpty());
        QCOMPARE(read.size(), 2);
        const int hilltopHere = supplierCode(central, QStringLiteral("Hilltop Fresh Farms"));
        QCOMPARE(read[1].taken, QStringList{QStringLiteral("Branch 3's supplier %1 \"Hilltop Fresh Farms\" is supplier %2 here").arg(hilltop).arg(hilltopHere)});
        QCOMPARE(read[0].taken,
                 QStringList{QStringLiteral("Branch 3's document 1 (ACCOUNT SALE) of 14-Dec-2026 is dated in the period the Year-End closed here on "
                                            "31-Dec-2026: it is counted in the open period, in the balance brought forward of account ACC080 "
                                            "\"Branch Customer\" (45.50 more). Tell the bookkeeper: the closed period's figures do not show it")});
        const auto figures = [&] {
            return QStringList{owing(central, 80), central.db().scalar(QStringLiteral("SELECT SUPPLIERSTREET FROM SUPPLIERS WHERE SUPPLIERCODE = ?"),
                                                                       {hilltopHere}).toString(),
                               central.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE BRANCHNO = '3'")).toString()};
        };
        const QStringList counted{QStringLiteral("45.50 45.50/45.50"), QStringLiteral("2 Orchard Lane"), QStringLiteral("2")};
        QCOMPARE(figures(), counted);

        // The medium received again: both files known, nothing counted twice.
        QCOMPARE(receiveAndProcess(central, medium.path(), &read),
                 (QStringList{QStringLiteral("A003001.004: imported before; not applied again"),
                              QStringLiteral("A003001.005: imported before; not applied again")}));
        QCOMPARE(figures(), counted);
        QVERIFY(central.files().isEmpty());
    }

    // A branch's document on an account the central branch deleted at
    // Account Info (its balance row left behind, which no window shows), or
    // on one it never had (the file came before the one that brings the
    // account), is refused and named, in the open period and in one the
    // Year-End closed: nothing of the file is counted on it. Once the branch
    // sends the account, it is on file and the file is taken in.
    void aDocumentOnAnAccountNotHereIsRefused_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("closed");
        QTest::newRow("deleted, the open period") << true << false;
        QTest::newRow("deleted, a period the Year-End closed") << true << true;
        QTest::newRow("never on file, the open period") << false << false;
    }
    void aDocumentOnAnAccountNotHereIsRefused()
    {
        QFETCH(bool, deleted);
        QFETCH(bool, closed);
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        QVERIFY(joined(central, branch));
        if (deleted) {
            account(central, 60, QStringLiteral("ACC060"), QStringLiteral("Central"), QDate(2026, 1, 5));
            QCOMPARE(debtors::deleteDebtorAccount(central.db(), QStringLiteral("ACC060")).outcome, debtors::DebtorDeletion::Outcome::Deleted);
        }
        account(branch, 60, QStringLiteral("ACC060"), QStringLiteral("Central"), QDate(2026, 1, 5));
        if (closed) central.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {QDate(2026, 12, 31)});
        partyLine(branch, 1, 1, kOnAccount, 0, 60, "45.50", "0");
        QTemporaryDir medium;
        onMedium(medium.path(), 3, 1, 4, branch.exportRun());
        const QString balance = QStringLiteral("SELECT OPENING_BALANCE, CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 60");
        const QStringList before = central.rows(balance, "nn");

        QCOMPARE(receiveAndProcess(central, medium.path()),
                 QStringList{QStringLiteral("5 A003001.004, line 1: Branch 3's document 1 (ACCOUNT SALE) of 14-Dec-2026 is on account 60, which %1: "
                                            "nothing of the file was imported. Have branch 3 send its debtor accounts (there: Upload Data "
                                            "Settings, Debtors ticked, and Reset Upload Date to a day before the account was opened; then "
                                            "Create File) and take that file in, then Process File again")
                                 .arg(deleted ? QStringLiteral("was deleted here") : QStringLiteral("this branch does not have"))});
        QCOMPARE(central.rows(balance, "nn"), before);
        QCOMPARE(central.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")).toInt(), 0);

        // The step: the account comes on file with the branch's next file,
        // and the sale is counted on it.
        QVERIFY(reference::setExchangeUploadDate(branch.db(), QDate(2026, 1, 4)));
        onMedium(medium.path(), 3, 1, 5, branch.exportRun());
        QCOMPARE(receiveAndProcess(central, medium.path()), QStringList());
        QCOMPARE(central.rows(QStringLiteral("SELECT ACCOUNTNO, FIRSTNAME FROM DEBTORS WHERE ACCOUNTID = 60"), "tt"),
                 QStringList{QStringLiteral("ACC060|Central")});
        QCOMPARE(owing(central, 60), closed ? QStringLiteral("45.50 45.50/45.50") : QStringLiteral("45.50 0.00/0.00"));
    }

    // The central branch and a branch each open an account between two
    // exchanges, and both give it the same id there (the highest plus 1),
    // in one case the same number too; each sells on its own account, and
    // the files go in turn or cross. Both accounts stay whole and apart at
    // both ends: the branch's file carries its account under its key, and
    // the central branch takes it in under an id of its own (past one it
    // opens meanwhile), its number where free, and counts the branch's sale
    // and payment on it; the central branch's account arriving at the
    // branch moves the branch's aside, whole, which then takes the id the
    // central branch gave it. Each is found by its number and its name at
    // both ends, and each list names what was done.
    void twoEndsOpeningAnAccountOfOneIdKeepBoth_data()
    {
        QTest::addColumn<bool>("crossing");
        QTest::addColumn<bool>("oneNumber");
        QTest::newRow("in turn") << false << false;
        QTest::newRow("in turn, one number") << false << true;
        QTest::newRow("the files crossing") << true << false;
        QTest::newRow("the files crossing, one number") << true << true;
    }
    void twoEndsOpeningAnAccountOfOneIdKeepBoth()
    {
        QFETCH(bool, crossing);
        QFETCH(bool, oneNumber);
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        QVERIFY(joined(central, branch));

        // Each opens an account: id 2 at both (the system account is 1).
        const QString zolaNo = oneNumber ? QStringLiteral("ACC100") : QStringLiteral("ACC200");
        QCOMPARE(openAccount(central.db(), QStringLiteral("ACC100"), QStringLiteral("Moyo"), QStringLiteral("Alice")), 2);
        QCOMPARE(openAccount(branch.db(), zolaNo, QStringLiteral("Khumalo")), 2);
        // The central branch sells 30.00 on its account; the branch 45.50 on
        // its own, and takes a payment of 10.00 (its balance 35.50).
        partyLine(central, 1, 1, kOnAccount, 0, 2, "30", "0");
        partyLine(branch, 1, 1, kOnAccount, 0, 2, "45.50", "0");
        partyLine(branch, 2, 1, kAccountPaid, 0, 2, "0", "10");
        branch.db().execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = 35.50 WHERE ACCOUNTID = 2"));
        const QString key = branch.db().scalar(QStringLiteral("SELECT OWNKEY FROM DEBTORS WHERE ACCOUNTID = 2")).toString();
        QVERIFY(key.startsWith(QStringLiteral("3-")));

        const auto openBrian = [&] { return openAccount(central.db(), QStringLiteral("ACC300"), QStringLiteral("Otieno"), QStringLiteral("Brian")); };
        const QString aliceHere = QStringLiteral("Branch 1's account ACC100 \"Alice Moyo\" is account A00002 here: ACC100 is \"Zola Khumalo\"'s");
        int zola = 0, brian = 0;
        ImportedFile atCentral;
        QList<ImportedFile> atBranch;
        if (crossing) {
            // Both files written before either is read; the central branch
            // opens another account meanwhile.
            const QByteArray toBranch = central.exportRun();
            brian = openBrian();
            const QByteArray fromBranch = branch.exportRun();
            QCOMPARE(linesOf(fromBranch, "8: ").size(), 0);
            QCOMPARE(linesOf(fromBranch, "11:").size(), 2);
            QVERIFY(linesOf(fromBranch, "11:13,").first().endsWith(QStringLiteral(",2,%1").arg(zolaNo).toLatin1()));
            atBranch << received(branch, 1, toBranch);
            atCentral = received(central, 3, fromBranch);
            zola = 4;
            QVERIFY(!atBranch.last().error);
            QCOMPARE(atBranch.last().moved,
                     QStringList{QStringLiteral("Account %1 \"Zola Khumalo\", opened here, now has id 3: id 2 is the central branch's account %2 "
                                                "\"Alice Moyo\"")
                                     .arg(zolaNo, oneNumber ? QStringLiteral("A00002") : QStringLiteral("ACC100"))});
            QCOMPARE(atBranch.last().taken, oneNumber ? QStringList{aliceHere} : QStringList());
            atBranch << received(branch, 1, central.exportRun());
            QCOMPARE(atBranch.last().moved,
                     QStringList{QStringLiteral("Account %1 \"Zola Khumalo\", opened here, now has id 4 (it had 3), the id the central branch gave it")
                                     .arg(zolaNo)});
        } else {
            atCentral = received(central, 3, branch.exportRun());
            zola = 3;
            brian = openBrian();
            atBranch << received(branch, 1, central.exportRun());
            QCOMPARE(atBranch.last().moved,
                     QStringList{QStringLiteral("Account %1 \"Zola Khumalo\", opened here, now has id 3 (it had 2), the id the central branch gave it")
                                     .arg(zolaNo)});
            QCOMPARE(atBranch.last().taken, oneNumber ? QStringList{aliceHere} : QStringList());
        }
        QVERIFY(!atCentral.error);
        for (const ImportedFile& f : atBranch) QVERIFY(!f.error);
        QCOMPARE(brian, crossing ? 3 : 4);
        const QString zolaHere = oneNumber ? QStringLiteral("A0000%1").arg(zola) : zolaNo;
        QCOMPARE(atCentral.taken, QStringList{QStringLiteral("Branch 3's account %1 \"Zola Khumalo\" is account %2 here, id %3 (id 2 there)%4")
                                                  .arg(zolaNo, zolaHere, QString::number(zola),
                                                       oneNumber ? QStringLiteral(": ACC100 is \"Alice Moyo\"'s") : QString())});

        // One account of each id, the same at both ends; each by its number
        // here and its name.
        const QString names = QStringLiteral("SELECT ACCOUNTID, FIRSTNAME, SURNAME FROM DEBTORS WHERE ACCOUNTID > 1 ORDER BY ACCOUNTID");
        QCOMPARE(branch.rows(names, "itt"), central.rows(names, "itt"));
        QCOMPARE(central.rows(names, "itt").size(), 3);
        const QString aliceThere = oneNumber ? QStringLiteral("A00002") : QStringLiteral("ACC100");
        struct Found {
            Branch* at;
            int id;
            QString number, surname;
        };
        for (const Found& f : {Found{&central, 2, QStringLiteral("ACC100"), QStringLiteral("Moyo")}, Found{&central, zola, zolaHere, QStringLiteral("Khumalo")},
                               Found{&central, brian, QStringLiteral("ACC300"), QStringLiteral("Otieno")},
                               Found{&branch, 2, aliceThere, QStringLiteral("Moyo")}, Found{&branch, zola, zolaNo, QStringLiteral("Khumalo")},
                               Found{&branch, brian, QStringLiteral("ACC300"), QStringLiteral("Otieno")}})
            QVERIFY2(branchfixture::accountNotFound(f.at->db(), f.id, f.number, f.surname).isEmpty(),
                     qPrintable(QStringLiteral("%1 at branch %2: %3")
                                    .arg(f.number)
                                    .arg(f.at->number)
                                    .arg(branchfixture::accountNotFound(f.at->db(), f.id, f.number, f.surname).join(QStringLiteral(", ")))));

        // Each document on its own account at both ends; the branch's
        // account whole under its new id (its balance, and the central
        // branch's from now on); each statement as its own documents make it.
        const QString documents = QStringLiteral("SELECT BRANCHNO, TRANSNO, ACCOUNTID, LINETOTAL, ACC_PAYMENT FROM TRANSACTIONS ORDER BY BRANCHNO, TRANSNO");
        const QStringList branchs{QStringLiteral("3|1|%1|45.5|0").arg(zola), QStringLiteral("3|2|%1|0|10").arg(zola)};
        QCOMPARE(central.rows(documents, "tiinn"), QStringList{QStringLiteral("1|1|2|30|0")} + branchs);
        QCOMPARE(branch.rows(documents, "tiinn"), branchs);
        QCOMPARE(owing(central, 2), QStringLiteral("30.00 0.00/0.00"));
        QCOMPARE(owing(central, zola), QStringLiteral("35.50 0.00/0.00"));
        QCOMPARE(owing(branch, zola), QStringLiteral("35.50 0.00/35.50"));
        QCOMPARE(owing(branch, 2), QStringLiteral("0.00 0.00/0.00"));
        QCOMPARE(branch.rows(QStringLiteral("SELECT MADEHERE, OWNKEY FROM DEBTORS WHERE ACCOUNTID = ?"), "it", {zola}), QStringList{QStringLiteral("0|") + key});
        QCOMPARE(central.rows(QStringLiteral("SELECT RECORDTYPE, CODE FROM BRANCHRECORDS WHERE BRANCHNO = 3"), "ii"),
                 QStringList{QStringLiteral("8|%1").arg(zola)});

        // The branch's next sale on its customer names the central branch's
        // id, and its file carries the account no more; the central branch
        // gives no id again.
        partyLine(branch, 3, 1, kOnAccount, 0, zola, "20", "0");
        const QByteArray next = branch.exportRun();
        QVERIFY(linesOf(next, "11:").isEmpty());
        const ImportedFile again = received(central, 3, next);
        QVERIFY(!again.error);
        QVERIFY(again.taken.isEmpty());
        QCOMPARE(owing(central, zola), QStringLiteral("55.50 0.00/0.00"));
        QVERIFY(linesOf(central.exportRun(), "12:").isEmpty());
        QCOMPARE(central.rows(names, "itt"), branch.rows(names, "itt"));
    }

    // Files of an earlier version, whose accounts travel only by id (type
    // 8, without their numbers): the central branch's account arriving at a
    // branch whose own account holds its id moves that one aside, whole,
    // and comes in numbered; a branch's account and its documents reach the
    // central branch by id, as they always did, the account numbered. Both
    // are named.
    void earlierVersionsFilesOfAccountsStillImport()
    {
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        QVERIFY(joined(central, branch));
        QCOMPARE(openAccount(branch.db(), QStringLiteral("ACC200"), QStringLiteral("Khumalo")), 2);
        partyLine(branch, 1, 1, kOnAccount, 0, 2, "45.50", "0");

        const ImportedFile atBranch = received(branch, 1, "8: 2,1,Alice,Moyo,,,Rd,,,,500,,0,,04-Dec-2026\r\n");
        QVERIFY(!atBranch.error);
        QCOMPARE(atBranch.moved, QStringList{QStringLiteral("Account ACC200 \"Zola Khumalo\", opened here, now has id 3: id 2 is the central "
                                                            "branch's account A00002 \"Alice Moyo\"")});
        QCOMPARE(atBranch.taken, QStringList{QStringLiteral("Branch 1's account 2 \"Alice Moyo\", sent without its number, is account A00002 here")});
        QCOMPARE(branch.rows(QStringLiteral("SELECT ACCOUNTID, ACCOUNTNO, SURNAME FROM DEBTORS WHERE ACCOUNTID > 1 ORDER BY 1"), "itt"),
                 (QStringList{QStringLiteral("2|A00002|Moyo"), QStringLiteral("3|ACC200|Khumalo")}));
        QCOMPARE(branch.rows(QStringLiteral("SELECT TRANSNO, ACCOUNTID FROM TRANSACTIONS"), "ii"), QStringList{QStringLiteral("1|3")});

        // A branch of an earlier version: its account by id, its number not
        // sent, its sale on it.
        Branch earlier(5, 1, {1});
        setUp(earlier);
        account(earlier, 7, QStringLiteral("ACC007"), QStringLiteral("Cy"), kToday);
        partyLine(earlier, 1, 1, kOnAccount, 0, 7, "12", "0");
        QByteArray old;
        for (const QByteArray& l : earlier.exportRun().split('\n'))
            if (!l.startsWith("13:") && !l.startsWith("14:") && !l.startsWith("15:") && !l.trimmed().isEmpty()) old += l + '\n';
        QCOMPARE(linesOf(old, "8: ").size(), 1);
        central.db().execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (5, 'Branch 5', 0)"));
        const ImportedFile atCentral = received(central, 5, old);
        QVERIFY(!atCentral.error);
        QCOMPARE(atCentral.taken, QStringList{QStringLiteral("Branch 5's account 7 \"Cy Customer\", sent without its number, is account A00007 here")});
        QCOMPARE(owing(central, 7), QStringLiteral("12.00 0.00/0.00"));
        QVERIFY(branchfixture::accountNotFound(central.db(), 7, QStringLiteral("A00007"), QStringLiteral("Customer")).isEmpty());
    }

    // A branch's goods received, purchase return or supplier payment on a
    // supplier the central branch does not have, deleted there (which takes
    // its balance row too) or never on file (one the branch made before its
    // records travelled): no window shows it there, so the file is refused,
    // naming the document, the supplier and the step, in the open period as
    // in one the Year-End closed, nothing of it written, and it stays to be
    // read again. Once the supplier is on file under that code, the file is
    // taken in and the document counted on it.
    void aSupplierDocumentOnASupplierNotHereIsRefused_data()
    {
        QTest::addColumn<int>("tranType");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("closed");
        QTest::newRow("goods received, a supplier deleted here") << kReceived << true << false;
        QTest::newRow("a purchase return, a supplier deleted here, a closed period") << kReturned << true << true;
        QTest::newRow("a supplier payment, a supplier never here") << kPaid << false << false;
        QTest::newRow("goods received, a supplier never here, a closed period") << kReceived << false << true;
    }
    void aSupplierDocumentOnASupplierNotHereIsRefused()
    {
        QFETCH(int, tranType);
        QFETCH(bool, deleted);
        QFETCH(bool, closed);
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        QCOMPARE(supplier(central, QStringLiteral("Supplier 1")), 1);
        QCOMPARE(supplier(central, QStringLiteral("Harbour Wholesale")), 2);
        QCOMPARE(product(central, QStringLiteral("Biro Blue"), 1, department(central, QStringLiteral("Stationery")), 1), 274);
        QVERIFY(!received(branch, 1, central.exportRun()).error);
        int code = 2;
        QString name = QStringLiteral("Harbour Wholesale");
        if (deleted) {
            QCOMPARE(catalogue::Suppliers::deleteSupplier(central.db(), code), catalogue::Suppliers::DeleteResult::Deleted);
        } else {
            code = 40;
            name = QStringLiteral("Old Mill");
            branch.db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, MADEHERE) VALUES (40, 'Old Mill', 1)"));
        }
        if (closed) central.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {QDate(2026, 12, 31)});
        const auto [total, paid, owedHere] = tranType == kReceived   ? std::tuple{"120", "0", "120.00"}
                                              : tranType == kReturned ? std::tuple{"-15", "15", "-15.00"}
                                                                      : std::tuple{"0", "20", "-20.00"};
        partyLine(branch, 1, 1, tranType, code, 0, total, paid);
        partyLine(branch, 2, 1, kSold, 0, 0, "17.25", "0");
        QTemporaryDir medium;
        onMedium(medium.path(), 3, 1, 4, branch.exportRun());
        const QString balances = QStringLiteral("SELECT SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE FROM CREDITOR_BALS ORDER BY 1");
        const QStringList before = central.rows(balances, "inn");

        const QString type = tranType == kReceived ? QStringLiteral("GOODS RECEIVED") : tranType == kReturned ? QStringLiteral("PURCHASE RETURN")
                                                                                                               : QStringLiteral("SUPPLIER PAYMENT");
        QCOMPARE(receiveAndProcess(central, medium.path()),
                 QStringList{QStringLiteral("5 A003001.004, line 1: Branch 3's document 1 (%1) of 14-Dec-2026 is on supplier %2, which this branch does "
                                            "not have: nothing of the file was imported. Put the supplier on file here under that code, then Process "
                                            "File again")
                                 .arg(type)
                                 .arg(code)});
        QCOMPARE(central.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")).toInt(), 0);
        QCOMPARE(central.rows(balances, "inn"), before);
        QCOMPARE(central.files(), QStringList{QStringLiteral("A003001.004")});

        // The step, through the System Console as the IT person's guide
        // gives it: the supplier and its balance row under that code.
        central.db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (?, ?)"), {code, name});
        central.db().execute(QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 0)"), {code});
        QCOMPARE(receiveAndProcess(central, medium.path()), QStringList());
        QVERIFY(central.files().isEmpty());
        QCOMPARE(central.rows(QStringLiteral("SELECT TRANSNO, SUPPLIERCODE FROM TRANSACTIONS ORDER BY TRANSNO"), "ii"),
                 (QStringList{QStringLiteral("1|%1").arg(code), QStringLiteral("2|0")}));
        if (closed)
            QCOMPARE(central.rows(QStringLiteral("SELECT OPENING_BALANCE, CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), "nn", {code}),
                     QStringList{QStringLiteral("%1|%1").arg(regionalNumber(Money::parse(QString::fromLatin1(owedHere))->toString()))});
        else
            QCOMPARE(owed(central, code, kToday), QStringLiteral("%1 0.00/0.00").arg(QString::fromLatin1(owedHere)));
    }

    // A branch's document lines naming a product the central branch does
    // not have (one the branch made before its records travelled) or a VAT
    // code a file of an earlier version does not carry: the lines are kept
    // as sent, and Process File names each code with the documents naming
    // it and the step. A file that carries its sender's VAT codes brings
    // the code instead.
    void documentLinesNamingACodeNotHereAreNamed()
    {
        Branch central(1, 1, {3});
        Branch branch(3, 1, {1});
        QVERIFY(joined(central, branch));
        branch.db().execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, MADEHERE) VALUES (555, 'Old Stock', 1)"));
        branch.db().execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (7, 9)"));
        line(branch, 1, kSold, 555, 1, "5");
        for (int document = 2; document <= 6; ++document) line(branch, document, kSold, 274, 1, "2.50");
        branch.db().execute(QStringLiteral("UPDATE TRANSACTIONS SET TAXCODE = 7 WHERE TRANSNO >= 2"));
        const QByteArray whole = branch.exportRun();
        QByteArray earlier;
        for (const QByteArray& l : whole.split('\n'))
            if (!l.startsWith("14:") && !l.trimmed().isEmpty()) earlier += l + '\n';

        const QString product555 = QStringLiteral("Product 555, which this branch does not have, is named by branch 3's document 1 (SALE) of "
                                                  "14-Dec-2026: the reports here name no product for those lines until one is added under that "
                                                  "code (Inventory, Products)");
        const ImportedFile done = received(central, 3, earlier);
        QVERIFY(!done.error);
        QCOMPARE(done.taken, (QStringList{product555,
                                          QStringLiteral("VAT code 7, which this branch does not have, is named by 5 of branch 3's documents: 2 (SALE) "
                                                         "of 14-Dec-2026, 3 (SALE) of 14-Dec-2026, 4 (SALE) of 14-Dec-2026 and 2 more: the reports "
                                                         "here count those lines under no VAT code until it is added (Administration, V.A.T Codes)")}));
        QCOMPARE(central.rows(QStringLiteral("SELECT TRANSNO, PRODUCTCODE, TAXCODE FROM TRANSACTIONS WHERE TRANSNO <= 2 ORDER BY TRANSNO"), "iii"),
                 (QStringList{QStringLiteral("1|555|1"), QStringLiteral("2|274|7")}));
        QCOMPARE(central.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")).toInt(), 6);

        const ImportedFile carried = received(central, 3, whole);
        QVERIFY(!carried.error);
        QCOMPARE(carried.taken,
                 (QStringList{QStringLiteral("Branch 3's VAT code 7 (9.00 %), which this branch did not have, is added here"), product555}));
    }

    // The Year-End and Process File at once at the central branch, the
    // branch's delivery of 120.00 dated in the year the run closes: the
    // file held open at its end makes the run wait, which then counts the
    // delivery in the year it closes; the run holding the periods makes the
    // file wait, which then finds the year closed and counts the delivery
    // in the balance brought forward. Either way it is counted once.
    void theYearEndAndProcessFileAtOnce_data()
    {
        QTest::addColumn<bool>("runFirst");
        QTest::newRow("the file first") << false;
        QTest::newRow("the run first") << true;
    }
    void theYearEndAndProcessFileAtOnce()
    {
        QFETCH(bool, runFirst);
        Branch central(1, 1, {3});
        if (central.db().engine() != Engine::PostgreSQL) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        Branch branch(3, 1, {1});
        setUpAtTen({&central, &branch});
        QCOMPARE(supplier(central, QStringLiteral("Supplier 1")), 1);
        QCOMPARE(product(central, QStringLiteral("Biro Blue"), 1, department(central, QStringLiteral("Stationery")), 1), 274);
        QVERIFY(!received(branch, 1, central.exportRun()).error);
        yearOpen(central);
        central.db().execute(QStringLiteral("UPDATE CREDITOR_BALS SET OPENING_BALANCE = 167.20, CURRENT_BALANCE = 167.20 WHERE SUPPLIERCODE = 1"));
        partyLine(branch, 1, 1, kReceived, 1, 0, "120", "0");
        central.put(3, branch.exportRun());
        const QDate january(2027, 1, 5);
        Clock::setFixed(QDateTime(january, QTime(9, 0)));

        const DbSettings settings = central.env->settings();
        const ImportInput in{central.comms, 1, branchfixture::kOperator, january};
        const std::shared_ptr<DbConnection> watcher = central.env->openSecond();
        ImportedFile read;
        bool waited = false;
        if (runFirst) {
            std::thread importer;
            const debtors::YearEndSetup year = debtors::loadYearEnd(central.db(), january);
            const debtors::PeriodEndResult r = debtors::runYearEnd(
                central.db(), {year.from, year.to, year.nextFrom, year.nextTo, year.nextPeriods, 4, 0, january},
                [](const debtors::RunMessage&) { return true; },
                [&](const QString&, int) {
                    // The run holds the periods and the balance rows.
                    if (importer.joinable()) return;
                    importer = std::thread([&] {
                        auto c = DbConnection::open(settings);
                        read = importBranchFile(*c, in, 3, 7);
                        c->close();
                    });
                    waited = test::waitForLockWaiters(*watcher, 1);
                });
            if (importer.joinable()) importer.join();
            QVERIFY(r.completed);
            QVERIFY2(!read.error, qPrintable(read.error ? read.error->text() : QString()));
            QCOMPARE(read.taken.size(), 1);
            QVERIFY(read.taken[0].startsWith(QStringLiteral("Branch 3's document 1 (GOODS RECEIVED) of 14-Dec-2026 is dated in the period")));
        } else {
            HeldImport importer(settings, in, 3, 7, HeldImport::At::End);
            const bool held = importer.held();
            bool completed = false;
            std::thread run([&] {
                auto c = DbConnection::open(settings);
                completed = yearEnd(*c, january);
                c->close();
            });
            waited = held && test::waitForLockWaiters(*watcher, 1);
            read = importer.release();
            run.join();
            QVERIFY(held);
            QVERIFY(completed);
            QVERIFY2(!read.error, qPrintable(read.error ? read.error->text() : QString()));
            QVERIFY(read.taken.isEmpty());
        }
        QVERIFY(waited);
        QCOMPARE(owed(central, 1, january), QStringLiteral("287.20 287.20/287.20"));
    }
};

}  // namespace tst_branchrecords

QM_TEST_MAIN(tst_branchrecords::TstBranchRecords)
#include "tst_branchrecords.moc"
