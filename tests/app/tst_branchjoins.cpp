// A new branch joins the exchange as the IT person's guide has it: the demo
// shop as the central branch adds a product, sets its upload date back and
// writes its file; a branch made from a fresh database names the central
// branch, reads the file and gives the dispensary's department its section.
// Then every product the central branch sells sells at the branch too, and
// nothing else: at the till by code and by barcode, in the finder and in the
// extended product search.
#include "controls.h"
#include "app/modules.h"
#include "catalogue/departments.h"
#include "catalogue/products.h"
#include "core/branchsettings.h"
#include "core/counters.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "core/ui/frmmenu.h"
#include "core/ui/windowregistry.h"
#include "creditors/creditorjournals.h"
#include "creditors/creditorledger.h"
#include "debtors/periodend.h"
#include "demoseed.h"
#include "exchange/branchexchange.h"
#include "exchange/queryconsole.h"
#include "exchange/uploadsettings.h"
#include "pos/productlists.h"
#include "sale/itementry.h"
#include "sale/productfinder.h"
#include "suppliers/suppliers.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

namespace tst_branchjoins {

using namespace qm;

constexpr int kCentral = 1;
constexpr int kNewBranch = 3;

// What a product sells as: its code looked up by code and by barcode.
struct Sold {
    QString name;
    QString barcode;
    std::optional<int> byBarcode;
};

// Every product the branch's till finds by its code, with what its barcode finds.
std::map<int, Sold> soldProducts(DbConnection& db)
{
    refreshBranchSettings(db);
    const pos::LookupScope scope{db.scalar(QStringLiteral("SELECT DISPENSARYSECTIONID FROM SETUP")).toInt(), branchSettings(db).posStocktakeId};
    std::map<int, Sold> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT PRODUCTCODE, PRODUCTNAME, BARCODE FROM PRODUCTS ORDER BY PRODUCTCODE"));
    QList<std::tuple<int, QString, QString>> products;
    while (q.next()) products.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString().trimmed()});
    for (const auto& [code, name, barcode] : products) {
        if (pos::findProductByCode(db, QString::number(code), scope) != code) continue;
        out[code] = {name, barcode, barcode.isEmpty() ? std::nullopt : pos::findProductByCode(db, barcode, scope)};
    }
    return out;
}

QList<int> finderCodes(DbConnection& db, const QString& text)
{
    QList<int> out;
    const pos::FinderSettings s = pos::loadFinderSettings(db);
    for (const pos::FinderRow& r : pos::ProductFinder(db, s, pos::FinderSearch::parse(text)).page(nullptr, 100)) out << r.productCode;
    return out;
}

// The codes the extended search lists, whole (a line it cannot read, such as
// an empty reorder level, ends the list with its error).
QStringList searchedCodes(DbConnection& db, const QString& text)
{
    const pos::ExtendedSearch found = pos::extendedProductSearch(db, text);
    if (found.formatError) return {found.formatError->text()};
    QStringList out;
    for (const pos::StockLineRow& r : found.rows) out << r.cells.value(0);
    return out;
}

// A new product as the product window saves it, under the code Add takes,
// in the department "Pain and Cold" of the first supplier.
catalogue::ProductInput newProduct(DbConnection& db, const QString& name, const QString& barcode, const char* cost, const char* b4,
                                   const char* selling)
{
    catalogue::ProductInput p;
    p.productCode = int(*catalogue::Products::takeNumber(db));
    p.departmentId = db.scalar(QStringLiteral("SELECT DEPTID FROM DEPARTMENTS WHERE DEPTNAME = 'Pain and Cold'")).toInt();
    p.barCode = barcode;
    p.productName = name;
    p.supplierCode = db.scalar(QStringLiteral("SELECT MIN(SUPPLIERCODE) FROM SUPPLIERS")).toInt();
    p.taxCode = 1;
    p.markUp = Money(30);
    p.reorderLevel = Money(5);
    p.reorderQty = Money(10);
    p.cost = *Money::parse(QString::fromLatin1(cost));
    p.priceB4Tax = *Money::parse(QString::fromLatin1(b4));
    p.selling = *Money::parse(QString::fromLatin1(selling));
    return p;
}

// A database as the program's first start makes it.
test::Seed newDatabase()
{
    return test::Seed{QStringLiteral("new database"), [](DbConnection& db) {
                          SchemaRegistry schema;
                          registerSchemas(schema);
                          schema.upgrade(db);
                      }};
}

// A document of branch 3 of one line (its document number the
// transaction's), dated today, at a cost of 12.00 a unit.
void branchDocument(DbConnection& branch, int transNo, int type, int quantity, const char* total, int supplierCode, int product)
{
    branch.execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, COSTPRICE, "
                                  "LINETOTAL, SUPPLIERCODE, TRANTYPE, TENDER_TYPE, TAXCODE, TILLNO, TIMETRANS, DOCNO) "
                                  "VALUES ('3', ?, 1, ?, 1, ?, 12, ?, ?, ?, ?, 1, 1, ?, ?)"),
                   {transNo, product, quantity, QString::fromLatin1(total), supplierCode, type, type, Clock::today(), transNo});
    Counters::raiseTo(branch, QStringLiteral("NEXTTRANSACTIONNO"), transNo + 1);
}

// The branch's delivery of 10 of the product at 120.00 from the supplier
// (document 1) and two sales of one at 17.25 (documents 2 and 3).
void deliveredAndSoldTwice(DbConnection& branch, int supplierCode, int product)
{
    branchDocument(branch, 1, 9, 10, "120", supplierCode, product);
    branchDocument(branch, 2, 8, -1, "17.25", 0, product);
    branchDocument(branch, 3, 8, -1, "17.25", 0, product);
}

// The branch's own supplier, as the supplier window fills in a new one.
catalogue::SupplierFields hilltopFields()
{
    return {QString(), QStringLiteral("Hilltop Fresh Farms"), QStringLiteral("3 Ridge Road"), QStringLiteral("Hill Road"), QStringLiteral("Upton"),
            QStringLiteral("555 0303"), QString()};
}

using namespace qm::test::controls;

// The demo shop's workstation as its people use it: logged in through the
// login window, windows opened from the menu, authorisations answered.
struct CentralWorkstation {
    CentralWorkstation()
    {
        writeDemoWorkstationFiles();
        registerWindows();
        WindowRegistry::instance().installAsOpener();
    }
    ~CentralWorkstation()
    {
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    frmMenu* login(const QString& user, const QString& password)
    {
        showWindow(QStringLiteral("frmLogin"));
        QWidget* w = WindowRegistry::instance().loaded(QStringLiteral("frmLogin"));
        typeInto(child(w, "txtUserName"), user);
        typeInto(child(w, "txtPassword"), password);
        click(w, "cmdOK");
        auto* menu = qobject_cast<frmMenu*>(WindowRegistry::instance().loaded(QStringLiteral("frmMenu")));
        if (menu) {
            QApplication::setActiveWindow(menu);
            if (!QTest::qWaitForWindowActive(menu)) return nullptr;
        }
        return menu;
    }
    // The next authorisation dialog is answered with these credentials.
    std::unique_ptr<ModalStep> authoriseWith(const QString& user, const QString& password)
    {
        return std::make_unique<ModalStep>("frmAuthorise", [user, password](QWidget* w) {
            typeInto(child(w, "txtUserName"), user);
            typeInto(child(w, "txtPassword"), password);
            click(w, "cmdOK");
        });
    }
    // The window the menu item opened, made active so that its boxes take
    // the focus.
    QWidget* open(frmMenu* menu, const char* item, const char* window)
    {
        menu->action(QLatin1String(item))->trigger();
        QWidget* w = WindowRegistry::instance().loaded(QLatin1String(window));
        if (!w || !w->isVisible()) return nullptr;
        QApplication::setActiveWindow(w->window());
        return QTest::qWaitForWindowActive(w->window()) ? w : nullptr;
    }
};

class TstBranchJoins : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aNewBranchSellsWhatTheCentralBranchSells()
    {
        const QDate today = Clock::today();
        QByteArray sent;
        std::map<int, Sold> central;
        int added = 0;
        {
            test::TestEnv shop({}, test::demoShopSeed());
            DbConnection& db = shop.db();
            const QString comms = QDir(shop.folder()).filePath(QStringLiteral("Comms"));
            QDir().mkpath(comms);
            // A product added today through the product window's save.
            const catalogue::ProductInput p = newProduct(db, QStringLiteral("Ginger Lozenges 20s"), QStringLiteral("6009990000017"), "20.00",
                                                         "26.00", "29.90");
            QVERIFY(catalogue::Products::write(db, p, 1));
            added = p.productCode;
            // The new branch on file, Local not ticked.
            db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Hill Road', 0)"), {kNewBranch});
            // The upload date set back before the shop's first product, then Create File.
            exchange::resetUploadDate(db, QDate(2000, 1, 1));
            const exchange::ExportResult r = exchange::createExportFile(db, {comms, kCentral, exchange::loadExportFlags(db), today});
            const QString name = exchange::exchangeFileName(QLatin1Char('R'), kCentral, kNewBranch, r.fileNo);
            QFile f(QDir(comms).filePath(name));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
            sent = f.readAll();
            central = soldProducts(db);
        }
        QVERIFY(central.count(added));
        QVERIFY(central.size() > 200);

        // The new branch: a database as the first start makes it, its own
        // branch on file, the central branch named through the SQL console.
        test::TestEnv branch({}, newDatabase());
        DbConnection& db = branch.db();
        db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Hill Road', 1)"), {kNewBranch});
        exchange::runConsoleStatement(db, QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = 1"), {1, 1});
        const QString comms = QDir(branch.folder()).filePath(QStringLiteral("Comms"));
        QDir().mkpath(comms);
        {
            QFile f(QDir(comms).filePath(exchange::exchangeFileName(QLatin1Char('A'), kCentral, kNewBranch, 0)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(sent);
        }
        const QList<exchange::ImportedFile> done = exchange::findImportFiles(db, {comms, kNewBranch, 1, today});
        QCOMPARE(done.size(), 1);
        QVERIFY2(!done.first().error, qPrintable(done.first().error ? done.first().error->text() : QString()));
        // A stock line for every product and pack size the central branch
        // stocks (lines of one pack size in two warehouses become one).
        QSet<QByteArray> packs;
        for (const QByteArray& line : sent.split('\n'))
            if (line.startsWith("7: ")) packs.insert(line.mid(3).split(',').mid(0, 2).join(','));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE > 10")).toInt(), int(packs.size()));

        // The dispensary's section, and its department in it.
        QVERIFY(catalogue::ShopSections::save(db, QStringLiteral("1"), QStringLiteral("Dispensary"), 1));
        catalogue::Departments::Fields dispensary{
            db.scalar(QStringLiteral("SELECT DEPTID FROM DEPARTMENTS WHERE DEPTNAME = 'Prescription Meds'")).toString(),
            QStringLiteral("Prescription Meds"), QStringLiteral("1"), QString()};
        dispensary.loadedId = dispensary.deptId;  // the window loaded it
        QCOMPARE(catalogue::Departments::save(db, dispensary), catalogue::Departments::SaveResult::Saved);

        const std::map<int, Sold> here = soldProducts(db);
        QList<int> centralCodes, branchCodes;
        for (const auto& [code, sold] : central) centralCodes << code;
        for (const auto& [code, sold] : here) branchCodes << code;
        QCOMPARE(branchCodes, centralCodes);
        for (const auto& [code, sold] : central) {
            const QString what = QStringLiteral("%1 %2").arg(code).arg(sold.name);
            QVERIFY2(here.at(code).byBarcode == sold.byBarcode, qPrintable(what));
            QVERIFY2(finderCodes(db, QString::number(code)).contains(code), qPrintable(what));
            if (!sold.barcode.isEmpty()) QVERIFY2(finderCodes(db, sold.barcode).contains(code), qPrintable(what));
            QVERIFY2(searchedCodes(db, sold.name).contains(QString::number(code)), qPrintable(what));
        }

        // The branch's first product of its own (the guide's first steps,
        // step 7): Add proposes a code past every product the central branch
        // sent, and the product saved leaves each of them as it came.
        const int highest = db.scalar(QStringLiteral("SELECT MAX(PRODUCTCODE) FROM PRODUCTS")).toInt();
        const catalogue::ProductInput own =
            newProduct(db, QStringLiteral("Seaview Test Soap"), QStringLiteral("6009990002225"), "2.30", "2.61", "3.00");
        QCOMPARE(own.productCode, highest + 1);
        QVERIFY(catalogue::Products::write(db, own, 1));
        std::map<int, Sold> after = soldProducts(db);
        QCOMPARE(after.at(own.productCode).name, own.productName);
        after.erase(own.productCode);
        QCOMPARE(after.size(), here.size());
        for (const auto& [code, sold] : here) QCOMPARE(after.at(code).name, sold.name);
        // At a branch that took its catalogue in before the counter followed
        // the codes a file brings, Add passes over every code in use.
        db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTPRODUCTNO = 12"));
        QCOMPARE(*catalogue::Products::takeNumber(db), qint64(own.productCode) + 1);
    }

    // The IT person's branch with its own supplier and department, through
    // two exchanges. The central branch's next new supplier and department
    // take the very codes the branch gave its own (each numbers from the
    // lists they share); its second file brings them, with a product naming
    // them. The branch's supplier and department move to new codes, whole
    // (the supplier's address, what it is owed, its ledger account; the
    // branch's product naming both, itself moved from the code the central
    // branch gave its own new product), the central branch's come in under
    // the codes sent, and Process File names each move.
    void aBranchsOwnSupplierAndDepartmentThroughTwoExchanges()
    {
        const QDate today = Clock::today();
        QByteArray first, second;
        int centralSupplier = 0, centralDepartment = 0, centralProduct = 0;
        {
            test::TestEnv shop({}, test::demoShopSeed());
            DbConnection& db = shop.db();
            const QString comms = QDir(shop.folder()).filePath(QStringLiteral("Comms"));
            QDir().mkpath(comms);
            db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Hill Road', 0)"), {kNewBranch});
            exchange::resetUploadDate(db, QDate(2000, 1, 1));
            const auto written = [&](const exchange::ExportResult& r) {
                QFile f(QDir(comms).filePath(exchange::exchangeFileName(QLatin1Char('R'), kCentral, kNewBranch, r.fileNo)));
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            };
            first = written(exchange::createExportFile(db, {comms, kCentral, exchange::loadExportFlags(db), today}));
            QVERIFY(!first.isEmpty());
            // Later the same day: a new supplier, a new department and a
            // product of both, as their windows save them.
            catalogue::SupplierFields harbour{QString(), QStringLiteral("Harbour Paper Mills"), QStringLiteral("2 Mill Lane"),
                                              QStringLiteral("Riverside"), QStringLiteral("Port Town"), QStringLiteral("555 0007"), QString()};
            QCOMPARE(catalogue::Suppliers::save(db, harbour, *catalogue::Suppliers::creditorSettings(db)), catalogue::Suppliers::SaveResult::Created);
            centralSupplier = harbour.code.toInt();
            centralDepartment = int(*catalogue::Departments::takeNumber(db));
            catalogue::Departments::Fields vitamins{QString::number(centralDepartment), QStringLiteral("Vitamins"),
                                                    db.scalar(QStringLiteral("SELECT MAX(SECTIONID) FROM SHOPSECTIONS")).toString(), QString()};
            QCOMPARE(catalogue::Departments::save(db, vitamins), catalogue::Departments::SaveResult::Saved);
            catalogue::ProductInput paper = newProduct(db, QStringLiteral("Copy Paper A4"), QStringLiteral("6009990003338"), "40.00", "52.00", "59.80");
            paper.supplierCode = centralSupplier;
            paper.departmentId = centralDepartment;
            QVERIFY(catalogue::Products::write(db, paper, 1));
            centralProduct = paper.productCode;
            second = written(exchange::createExportFile(db, {comms, kCentral, exchange::loadExportFlags(db), today}));
            QVERIFY(second.contains("Harbour Paper Mills"));
        }

        test::TestEnv branch({}, newDatabase());
        DbConnection& db = branch.db();
        db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Hill Road', 1)"), {kNewBranch});
        exchange::runConsoleStatement(db, QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = 1"), {1, 1});
        const QString comms = QDir(branch.folder()).filePath(QStringLiteral("Comms"));
        QDir().mkpath(comms);
        const auto receive = [&](const QByteArray& bytes, int fileNo) {
            QFile f(QDir(comms).filePath(exchange::exchangeFileName(QLatin1Char('A'), kCentral, kNewBranch, fileNo)));
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
            f.close();
            return exchange::runImport(db, {comms, kNewBranch, 1, today}, {});
        };
        const QList<exchange::ImportedFile> one = receive(first, 0);
        QCOMPARE(one.size(), 1);
        QVERIFY2(!one[0].error, qPrintable(one[0].error ? one[0].error->text() : QString()));
        QVERIFY(one[0].moved.isEmpty());

        // The branch's own supplier, owed 120.00 by a credit journal, and
        // its own department, each under the code its window gives; a
        // product of both.
        catalogue::SupplierFields dune{QString(), QStringLiteral("Dune Wholesale"), QStringLiteral("9 Dune Road"), QStringLiteral("Sandy Bay"),
                                       QStringLiteral("Port Town"), QStringLiteral("555 0700"), QString()};
        const auto creditors = catalogue::Suppliers::creditorSettings(db).value_or(catalogue::CreditorAccountSettings{});
        QCOMPARE(catalogue::Suppliers::save(db, dune, creditors), catalogue::Suppliers::SaveResult::Created);
        const int ownSupplier = dune.code.toInt();
        QCOMPARE(ownSupplier, centralSupplier);
        const auto journal = creditors::CreditorJournals::store(db, {Money(120), ownSupplier, QStringLiteral("CREDITOR CREDIT JOURNAL")},
                                                                {1, 1, QStringLiteral("3")}, QDateTime(today, QTime(11, 0)));
        QVERIFY(std::holds_alternative<creditors::JournalStored>(journal));
        const int ownDepartment = int(*catalogue::Departments::takeNumber(db));
        QCOMPARE(ownDepartment, centralDepartment);
        // Its section first: sections do not travel.
        QVERIFY(catalogue::ShopSections::save(db, QString::number(*catalogue::ShopSections::takeNumber(db)), QStringLiteral("Front Shop"), 1));
        catalogue::Departments::Fields garden{QString::number(ownDepartment), QStringLiteral("Garden"),
                                              db.scalar(QStringLiteral("SELECT MIN(SECTIONID) FROM SHOPSECTIONS WHERE SECTIONID > 0")).toString(),
                                              QString()};
        QCOMPARE(catalogue::Departments::save(db, garden), catalogue::Departments::SaveResult::Saved);
        catalogue::ProductInput hose = newProduct(db, QStringLiteral("Garden Hose 15m"), QStringLiteral("6009990004441"), "80.00", "104.00", "119.60");
        hose.supplierCode = ownSupplier;
        hose.departmentId = ownDepartment;
        QVERIFY(catalogue::Products::write(db, hose, 1));
        const QVariant ledgerAccount = db.scalar(QStringLiteral("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {ownSupplier});
        QVERIFY(ledgerAccount.toInt() > 0);

        const QList<exchange::ImportedFile> two = receive(second, 1);
        QCOMPARE(two.size(), 1);
        QVERIFY2(!two[0].error, qPrintable(two[0].error ? two[0].error->text() : QString()));
        const int supplierNow = db.scalar(QStringLiteral("SELECT SUPPLIERCODE FROM SUPPLIERS WHERE SUPPLIERNAME = 'Dune Wholesale'")).toInt();
        const int departmentNow = db.scalar(QStringLiteral("SELECT DEPTID FROM DEPARTMENTS WHERE DEPTNAME = 'Garden'")).toInt();
        const int hoseNow = db.scalar(QStringLiteral("SELECT PRODUCTCODE FROM PRODUCTS WHERE PRODUCTNAME = 'Garden Hose 15m'")).toInt();
        // The product the branch added, under the code the central branch
        // gave its own next product, moves too.
        QCOMPARE(hose.productCode, centralProduct);
        QCOMPARE(two[0].moved,
                 (QStringList{QStringLiteral("Supplier %1 \"Dune Wholesale\", made here, is now supplier %2: %1 is the central branch's "
                                             "\"Harbour Paper Mills\"")
                                  .arg(ownSupplier)
                                  .arg(supplierNow),
                              QStringLiteral("Department %1 \"Garden\", made here, is now department %2: %1 is the central branch's \"Vitamins\"")
                                  .arg(ownDepartment)
                                  .arg(departmentNow),
                              QStringLiteral("Product %1 \"Garden Hose 15m\", made here, is now product %2: %1 is the central branch's "
                                             "\"Copy Paper A4\"")
                                  .arg(centralProduct)
                                  .arg(hoseNow)}));
        // The branch's supplier whole under its new code.
        const auto dunes = db.firstRow(QStringLiteral("SELECT S.SUPPLIERSTREET, S.SUPPLIERAREA, S.TELEPHONE, S.GLACCOUNTID, B.CURRENT_BALANCE "
                                                      "FROM SUPPLIERS S INNER JOIN CREDITOR_BALS B ON B.SUPPLIERCODE = S.SUPPLIERCODE "
                                                      "WHERE S.SUPPLIERCODE = ?"),
                                       {supplierNow});
        QVERIFY(dunes);
        QCOMPARE(dunes->value(0).toString(), QStringLiteral("9 Dune Road"));
        QCOMPARE(dunes->value(1).toString(), QStringLiteral("Sandy Bay"));
        QCOMPARE(dunes->value(2).toString(), QStringLiteral("555 0700"));
        QCOMPARE(dunes->value(3).toInt(), ledgerAccount.toInt());
        QCOMPARE(Money::fromVariant(dunes->value(4)), Money(120));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE SUPPLIERCODE = ?"), {supplierNow}).toInt(), 1);
        // The central branch's under the codes sent, owing nothing here.
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {centralSupplier}).toString(),
                 QStringLiteral("Harbour Paper Mills"));
        QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {centralSupplier})),
                 Money(0));
        QVERIFY(db.scalar(QStringLiteral("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {centralSupplier}).toInt() != ledgerAccount.toInt());
        QCOMPARE(db.scalar(QStringLiteral("SELECT DEPTNAME FROM DEPARTMENTS WHERE DEPTID = ?"), {centralDepartment}).toString(),
                 QStringLiteral("Vitamins"));
        // Each product names its own branch's records.
        const auto named = [&db](int product) {
            const auto r = db.firstRow(QStringLiteral("SELECT SUPPLIERCODE, DEPTID FROM PRODUCTS WHERE PRODUCTCODE = ?"), {product});
            return r ? QStringLiteral("%1/%2").arg(r->value(0).toInt()).arg(r->value(1).toInt()) : QString();
        };
        QCOMPARE(named(hoseNow), QStringLiteral("%1/%2").arg(supplierNow).arg(departmentNow));
        QCOMPARE(named(centralProduct), QStringLiteral("%1/%2").arg(centralSupplier).arg(centralDepartment));
        // Add proposes neither department's number.
        const qint64 next = *catalogue::Departments::takeNumber(db);
        QVERIFY(next != centralDepartment && next != departmentNow);
    }

    // The new branch 3 with the demo shop as the central branch: its
    // own supplier "Hilltop Fresh Farms" (code 7, a delivery of 120.00) and
    // product (276, sold twice) reach the central branch with its file; the
    // central branch then adds "Coastline Packaging" and "Central Notebook
    // A5", which take the next codes. Creditor transactions management there
    // shows Hilltop owing the branch's 120.00 and Coastline nothing, and so
    // do the year-end's balance rows; the branch's lines name its honey.
    void aBranchsOwnSupplierAndProductAtTheCentralBranch()
    {
        const QDate today = Clock::today();
        test::TestEnv shop({}, test::demoShopSeed());
        const std::shared_ptr<DbConnection> centralDb = shop.openSecond();
        DbConnection& central = *centralDb;
        const QString centralComms = QDir(shop.folder()).filePath(QStringLiteral("Comms"));
        QDir().mkpath(centralComms);
        central.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Hill Road', 0)"), {kNewBranch});
        exchange::resetUploadDate(central, QDate(2000, 1, 1));
        const auto written = [](const QString& comms, int from, int to, const exchange::ExportResult& r) {
            QFile f(QDir(comms).filePath(exchange::exchangeFileName(QLatin1Char('R'), from, to, r.fileNo)));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray first = written(centralComms, kCentral, kNewBranch,
                                         exchange::createExportFile(central, {centralComms, kCentral, exchange::loadExportFlags(central), today}));
        QVERIFY(!first.isEmpty());

        test::TestEnv branchEnv({}, newDatabase());
        const std::shared_ptr<DbConnection> branchDb = branchEnv.openSecond();
        DbConnection& branch = *branchDb;
        branch.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Hill Road', 1)"), {kNewBranch});
        exchange::runConsoleStatement(branch, QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = 1"), {1, 1});
        const QString branchComms = QDir(branchEnv.folder()).filePath(QStringLiteral("Comms"));
        QDir().mkpath(branchComms);
        const auto receive = [](DbConnection& db, const QString& comms, int from, int to, const QByteArray& bytes, int fileNo) {
            QFile f(QDir(comms).filePath(exchange::exchangeFileName(QLatin1Char('A'), from, to, fileNo)));
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
            f.close();
            return exchange::findImportFiles(db, {comms, to, 1, Clock::today()});
        };
        QList<exchange::ImportedFile> done = receive(branch, branchComms, kCentral, kNewBranch, first, 0);
        QVERIFY2(done.size() == 1 && !done[0].error, qPrintable(done.value(0).error ? done[0].error->text() : QString()));

        // The branch's supplier, as its window saves a new one, and its honey
        // under the code Add gives; 10 jars received at 12.00 (120.00), two sold.
        const int centralHighest = central.scalar(QStringLiteral("SELECT MAX(SUPPLIERCODE) FROM SUPPLIERS")).toInt();
        catalogue::SupplierFields hilltop = hilltopFields();
        const auto creditors = catalogue::Suppliers::creditorSettings(branch).value_or(catalogue::CreditorAccountSettings{});
        QCOMPARE(catalogue::Suppliers::save(branch, hilltop, creditors), catalogue::Suppliers::SaveResult::Created);
        QCOMPARE(hilltop.code.toInt(), centralHighest + 1);
        catalogue::ProductInput honey = newProduct(branch, QStringLiteral("Mountain Honey 500g"), QStringLiteral("6009990005556"), "12.00", "15.00", "17.25");
        honey.supplierCode = hilltop.code.toInt();
        QVERIFY(catalogue::Products::write(branch, honey, 1));
        deliveredAndSoldTwice(branch, hilltop.code.toInt(), honey.productCode);
        exchange::saveUploadSettings(branch, {false, false, false, false, true, true});
        const QByteArray sent = written(branchComms, kNewBranch, kCentral,
                                        exchange::createExportFile(branch, {branchComms, kNewBranch, exchange::loadExportFlags(branch), today}));
        QVERIFY(sent.contains("11:1,3-") && sent.contains("11:6,3-"));

        // The central branch: Process File, then its own supplier and product.
        done = receive(central, centralComms, kNewBranch, kCentral, sent, 0);
        QVERIFY2(done.size() == 1 && !done[0].error, qPrintable(done.value(0).error ? done[0].error->text() : QString()));
        QCOMPARE(done[0].taken.size(), 2);
        catalogue::SupplierFields coastline{QString(), QStringLiteral("Coastline Packaging"), QStringLiteral("8 Wharf St"), QStringLiteral("Docks"),
                                            QStringLiteral("Port Town"), QStringLiteral("555 0808"), QString()};
        QCOMPARE(catalogue::Suppliers::save(central, coastline, *catalogue::Suppliers::creditorSettings(central)), catalogue::Suppliers::SaveResult::Created);
        const catalogue::ProductInput notebook =
            newProduct(central, QStringLiteral("Central Notebook A5"), QStringLiteral("6009990006663"), "5.00", "6.50", "7.48");
        QVERIFY(catalogue::Products::write(central, notebook, 1));
        const int hilltopHere = central.scalar(QStringLiteral("SELECT SUPPLIERCODE FROM SUPPLIERS WHERE SUPPLIERNAME = 'Hilltop Fresh Farms'")).toInt();
        const int honeyHere = central.scalar(QStringLiteral("SELECT PRODUCTCODE FROM PRODUCTS WHERE PRODUCTNAME = 'Mountain Honey 500g'")).toInt();
        QCOMPARE(hilltopHere, hilltop.code.toInt());
        QCOMPARE(honeyHere, honey.productCode);
        QCOMPARE(coastline.code.toInt(), hilltopHere + 1);
        QCOMPARE(notebook.productCode, honeyHere + 1);

        // Creditor transactions management: the branch's delivery is
        // Hilltop's, Coastline owes nothing.
        g().DbConnection = centralDb;
        const creditors::CreditorListing ofHilltop = creditors::CreditorLedger::totals(central, hilltopHere, today);
        const creditors::CreditorListing ofCoastline = creditors::CreditorLedger::totals(central, coastline.code.toInt(), today);
        QCOMPARE(ofHilltop.owing, Money(120));
        QCOMPARE(ofCoastline.owing, Money(0));
        QCOMPARE(central.scalar(QStringLiteral("SELECT SUM(QUANTITY) FROM TRANSACTIONS WHERE BRANCHNO = '3' AND PRODUCTCODE = ?"), {honeyHere})
                     .toDouble(),
                 8.0);
        QCOMPARE(central.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = ? OR SUPPLIERCODE = ?"),
                                {notebook.productCode, coastline.code.toInt()})
                     .toInt(),
                 0);
        // The year-end's balance rows.
        const debtors::YearEndSetup year = debtors::loadYearEnd(central, today);
        QVERIFY(year.runnable);
        QVERIFY(debtors::runYearEnd(central, {year.from, year.to, year.nextFrom, year.nextTo, year.nextPeriods, 3, 3, today},
                                    [](const debtors::RunMessage&) { return true; }, {})
                    .completed);
        const auto balance = [&central](int code) {
            const auto r = central.firstRow(QStringLiteral("SELECT OPENING_BALANCE, CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?"), {code});
            return r ? QStringLiteral("%1/%2").arg(Money::fromVariant(r->value(0)).toString(), Money::fromVariant(r->value(1)).toString()) : QString();
        };
        QCOMPARE(balance(hilltopHere), QStringLiteral("120.0000/120.0000"));
        QCOMPARE(balance(coastline.code.toInt()), QStringLiteral("0.0000/0.0000"));

        // The central branch's next file: the branch's records are the
        // central branch's there, each code names one record at both.
        const QByteArray back = written(centralComms, kCentral, kNewBranch,
                                        exchange::createExportFile(central, {centralComms, kCentral, exchange::loadExportFlags(central), today}));
        QVERIFY(back.contains("12:1,3-") && back.contains("Coastline Packaging"));
        done = receive(branch, branchComms, kCentral, kNewBranch, back, 1);
        QVERIFY2(done.size() == 1 && !done[0].error, qPrintable(done.value(0).error ? done[0].error->text() : QString()));
        for (const auto& [sql, code] : std::vector<std::pair<QString, int>>{
                 {QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), hilltopHere},
                 {QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), coastline.code.toInt()},
                 {QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), honeyHere},
                 {QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), notebook.productCode}})
            QCOMPARE(branch.scalar(sql, {code}).toString().trimmed(), central.scalar(sql, {code}).toString().trimmed());
        QCOMPARE(branch.scalar(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS WHERE MADEHERE <> 0 AND OWNKEY IS NOT NULL")).toInt(), 0);
    }

    // The central branch's own new records through its windows once Process
    // File took the branch's file in through its window: the new branch 3
    // made a department, a supplier (a delivery of 120.00) and a product
    // (sold twice) under the codes the central branch's Add gives next. The
    // central branch then saves a new supplier in the Supplier window, adds
    // a product in the Products window (its supplier from the pick list) and
    // a department in the Departments window: each takes a code that names
    // nothing of the branch's, owes and holds nothing of it, and the
    // central branch's next file gives the branch its records' codes.
    // (No menu item opens the stock locations window.)
    void theCentralBranchsWindowsAddBesideTheBranchsRecords()
    {
        const QDate today = Clock::today();
        // The branch first: the session then is the central branch's.
        test::TestEnv branchEnv({}, newDatabase());
        const std::shared_ptr<DbConnection> branchDb = branchEnv.openSecond();
        DbConnection& branch = *branchDb;
        test::TestEnv shop({}, test::demoShopSeed());
        DbConnection& central = shop.db();
        const QString centralComms = QDir(shop.folder()).filePath(QStringLiteral("Comms"));
        const QString branchComms = QDir(branchEnv.folder()).filePath(QStringLiteral("Comms"));
        QDir().mkpath(centralComms);
        QDir().mkpath(branchComms);
        const auto written = [](const QString& comms, int from, int to, const exchange::ExportResult& r) {
            QFile f(QDir(comms).filePath(exchange::exchangeFileName(QLatin1Char('R'), from, to, r.fileNo)));
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            f.remove();
            return bytes;
        };
        const auto put = [](const QString& comms, int from, int to, const QByteArray& bytes, int fileNo) {
            QFile f(QDir(comms).filePath(exchange::exchangeFileName(QLatin1Char('A'), from, to, fileNo)));
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        };

        // The central branch's catalogue to the new branch.
        central.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Hill Road', 0)"), {kNewBranch});
        exchange::resetUploadDate(central, QDate(2000, 1, 1));
        const QByteArray catalogue = written(centralComms, kCentral, kNewBranch,
                                             exchange::createExportFile(central, {centralComms, kCentral, exchange::loadExportFlags(central), today}));
        branch.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Hill Road', 1)"), {kNewBranch});
        exchange::runConsoleStatement(branch, QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = 1"), {1, 1});
        put(branchComms, kCentral, kNewBranch, catalogue, 0);
        QList<exchange::ImportedFile> done = exchange::findImportFiles(branch, {branchComms, kNewBranch, 1, today});
        QVERIFY2(done.size() == 1 && !done[0].error, qPrintable(done.value(0).error ? done[0].error->text() : QString()));

        // The branch's own department (in a section of its own), supplier and
        // product, under the codes the central branch's own Add gives next.
        const int nextDepartment = int(Counters::peek(central, QStringLiteral("NEXTDEPTNO")));
        const int nextProduct = int(Counters::peek(central, QStringLiteral("NEXTPRODUCTNO")));
        const int nextSupplier = central.scalar(QStringLiteral("SELECT MAX(SUPPLIERCODE) FROM SUPPLIERS")).toInt() + 1;
        const QString section = QString::number(*catalogue::ShopSections::takeNumber(branch));
        QVERIFY(catalogue::ShopSections::save(branch, section, QStringLiteral("Front Shop"), 1));
        const int farm = int(*catalogue::Departments::takeNumber(branch));
        catalogue::Departments::Fields farmFields{QString::number(farm), QStringLiteral("Farm Produce"), section, QString(), false};
        QCOMPARE(catalogue::Departments::save(branch, farmFields), catalogue::Departments::SaveResult::Saved);
        catalogue::SupplierFields hilltop = hilltopFields();
        QCOMPARE(catalogue::Suppliers::save(branch, hilltop, catalogue::Suppliers::creditorSettings(branch).value_or(catalogue::CreditorAccountSettings{})),
                 catalogue::Suppliers::SaveResult::Created);
        catalogue::ProductInput honey = newProduct(branch, QStringLiteral("Mountain Honey 500g"), QStringLiteral("6009990005556"), "12.00", "15.00", "17.25");
        honey.supplierCode = hilltop.code.toInt();
        honey.departmentId = farm;
        QVERIFY(catalogue::Products::write(branch, honey, 1));
        QCOMPARE(QList<int>({farm, hilltop.code.toInt(), honey.productCode}), QList<int>({nextDepartment, nextSupplier, nextProduct}));
        deliveredAndSoldTwice(branch, hilltop.code.toInt(), honey.productCode);
        exchange::saveUploadSettings(branch, {false, false, false, false, true, true});
        put(centralComms, kNewBranch, kCentral,
            written(branchComms, kNewBranch, kCentral, exchange::createExportFile(branch, {branchComms, kNewBranch, exchange::loadExportFlags(branch), today})), 0);

        // The central branch's workstation: the administrator processes the file.
        CentralWorkstation station;
        frmMenu* menu = station.login(QStringLiteral("admin"), QStringLiteral("admin"));
        QVERIFY2(menu, qPrintable(shop.messages().texts().join(QStringLiteral(" | "))));
        QWidget* processing = station.open(menu, "menuProcessFile", "frmFileDownLoad");
        QVERIFY(processing);
        shop.messages().clear();
        click(processing, "cmdProcess");
        QVERIFY2(shop.messages().boxes.isEmpty(), qPrintable(shop.messages().texts().join(QStringLiteral(" | "))));
        const auto codeOf = [&central](const char* sql, const QString& name) { return central.scalar(QString::fromLatin1(sql), {name}).toInt(); };
        const int farmHere = codeOf("SELECT DEPTID FROM DEPARTMENTS WHERE DEPTNAME = ?", QStringLiteral("Farm Produce"));
        const int hilltopHere = codeOf("SELECT SUPPLIERCODE FROM SUPPLIERS WHERE SUPPLIERNAME = ?", QStringLiteral("Hilltop Fresh Farms"));
        const int honeyHere = codeOf("SELECT PRODUCTCODE FROM PRODUCTS WHERE PRODUCTNAME = ?", QStringLiteral("Mountain Honey 500g"));
        auto* taken = child<QListWidget>(processing, "lstTaken");
        QVERIFY(taken->isVisible());
        QStringList listed;
        for (int i = 0; i < taken->count(); ++i) listed << taken->item(i)->text();
        QCOMPARE(listed, (QStringList{QStringLiteral("A003001.000: Branch 3's department %1 \"Farm Produce\" is department %2 here").arg(farm).arg(farmHere),
                                      QStringLiteral("A003001.000: Branch 3's supplier %1 \"Hilltop Fresh Farms\" is supplier %2 here")
                                          .arg(hilltop.code)
                                          .arg(hilltopHere),
                                      QStringLiteral("A003001.000: Branch 3's product %1 \"Mountain Honey 500g\" is product %2 here")
                                          .arg(honey.productCode)
                                          .arg(honeyHere)}));
        QCOMPARE(QList<int>({farmHere, hilltopHere, honeyHere}), QList<int>({nextDepartment, nextSupplier, nextProduct}));

        // The Supplier window: a new name (the pick list finds nobody, Esc
        // keeps a new supplier), its address, Save.
        QWidget* suppliers = station.open(menu, "menuSuppliers", "frmSupplier");
        QVERIFY(suppliers);
        {
            ModalStep none("frmSupplierNames", [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
            typeInto(child(suppliers, "TxtSupName"), QStringLiteral("Coastline Packaging"));
            QTest::keyClick(child(suppliers, "TxtSupName"), Qt::Key_Tab);
            QTRY_COMPARE(none.ran(), 1);
        }
        QApplication::setActiveWindow(suppliers->window());
        typeInto(child(suppliers, "TxtStreet"), QStringLiteral("8 Wharf St"));
        typeInto(child(suppliers, "TxtCity"), QStringLiteral("Port Town"));
        shop.messages().clear();
        click(suppliers, "CmdSave");
        QCOMPARE(shop.messages().texts(), QStringList{QStringLiteral("New Supplier Created")});
        const int coastline = codeOf("SELECT SUPPLIERCODE FROM SUPPLIERS WHERE SUPPLIERNAME = ?", QStringLiteral("Coastline Packaging"));

        // The Products window (a supervisor authorises): Add, the product,
        // its supplier from the pick list, Save (authorised again).
        QWidget* products = nullptr;
        {
            const auto authorised = station.authoriseWith(QStringLiteral("super"), QStringLiteral("super"));
            products = station.open(menu, "menuProducts", "frmProducts");
            QCOMPARE(authorised->ran(), 1);
        }
        QVERIFY(products);
        click(products, "cmdAdd");
        const int proposed = child(products, "TxtProductCode")->text().toInt();
        typeInto(child(products, "txtProduct"), QStringLiteral("Central Notebook A5"));
        typeInto(child(products, "txtBarCode"), QStringLiteral("6009990006663"));
        {
            ModalStep pick("frmSupplierNames", [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
            typeInto(child(products, "txtSupplier"), QStringLiteral("Coastline"));
            auto* department = child<QComboBox>(products, "cboDeptName");
            department->setFocus(Qt::TabFocusReason);  // leaving the supplier opens the pick list
            QTRY_COMPARE(pick.ran(), 1);
            QApplication::setActiveWindow(products->window());
            QVERIFY(QTest::qWaitForWindowActive(products->window()));
            department->setCurrentIndex(department->findText(QStringLiteral("Beverages")));
        }
        QCOMPARE(child(products, "txtSuppCode")->text(), QString::number(coastline));
        typeInto(child<QComboBox>(products, "cboBinLocation"), QStringLiteral("Front Shelves"));
        typeInto(child(products, "txtReorderLevel"), QStringLiteral("4"));
        typeInto(child(products, "txtReorderQty"), QStringLiteral("12"));
        typeInto(child(products, "txtCost"), QStringLiteral("5"));
        typeInto(child(products, "txtSelling"), QStringLiteral("7.48"));
        child(products, "txtBatchNo")->setFocus(Qt::TabFocusReason);
        shop.messages().clear();
        {
            const auto authorised = station.authoriseWith(QStringLiteral("super"), QStringLiteral("super"));
            click(products, "cmdUpdate");
            QCOMPARE(authorised->ran(), 1);
        }
        QVERIFY2(shop.messages().boxes.isEmpty(), qPrintable(shop.messages().texts().join(QStringLiteral(" | "))));
        const int notebook = codeOf("SELECT PRODUCTCODE FROM PRODUCTS WHERE PRODUCTNAME = ?", QStringLiteral("Central Notebook A5"));
        QCOMPARE(notebook, proposed);

        // The Departments window: Add, the name, the section it shows, Save.
        QWidget* departments = station.open(menu, "cmdDepartment", "frmDepartments");
        QVERIFY(departments);
        click(departments, "cmdAdd");
        const int proposedDepartment = child(departments, "txtDeptID")->text().toInt();
        typeInto(child<QComboBox>(departments, "cboDeptName"), QStringLiteral("Central Stationery"));
        child<QComboBox>(departments, "cboSectName")->setFocus(Qt::TabFocusReason);
        child(departments, "txtMarkup")->setFocus(Qt::TabFocusReason);
        shop.messages().clear();
        click(departments, "cmdSave");
        QVERIFY2(shop.messages().boxes.isEmpty(), qPrintable(shop.messages().texts().join(QStringLiteral(" | "))));
        const int stationery = codeOf("SELECT DEPTID FROM DEPARTMENTS WHERE DEPTNAME = ?", QStringLiteral("Central Stationery"));
        QCOMPARE(stationery, proposedDepartment);

        // Each new code names nothing of the branch's; the branch's lines
        // name its records; Coastline owes nothing, Hilltop the delivery.
        QVERIFY(coastline != hilltopHere && notebook != honeyHere && stationery != farmHere);
        QCOMPARE(central.scalar(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {hilltopHere}).toString(),
                 QStringLiteral("Hilltop Fresh Farms"));
        QCOMPARE(central.scalar(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), {honeyHere}).toString().trimmed(),
                 QStringLiteral("Mountain Honey 500g"));
        QCOMPARE(central.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = ? OR SUPPLIERCODE = ?"), {notebook, coastline}).toInt(), 0);
        QCOMPARE(central.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE BRANCHNO = '3' AND PRODUCTCODE = ?"), {honeyHere}).toInt(), 3);
        QCOMPARE(central.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE DEPTID = ?"), {stationery}).toInt(), 0);
        QCOMPARE(central.scalar(QStringLiteral("SELECT DEPTID FROM PRODUCTS WHERE PRODUCTCODE = ?"), {honeyHere}).toInt(), farmHere);
        QCOMPARE(creditors::CreditorLedger::totals(central, hilltopHere, today).owing, Money(120));
        QCOMPARE(creditors::CreditorLedger::totals(central, coastline, today).owing, Money(0));

        // The central branch's next file: the branch's records keep their
        // codes there, and every code names one record at both.
        put(branchComms, kCentral, kNewBranch,
            written(centralComms, kCentral, kNewBranch, exchange::createExportFile(central, {centralComms, kCentral, exchange::loadExportFlags(central), today})),
            1);
        done = exchange::findImportFiles(branch, {branchComms, kNewBranch, 1, today});
        QVERIFY2(done.size() == 1 && !done[0].error, qPrintable(done.value(0).error ? done[0].error->text() : QString()));
        for (const auto& [sql, code] : std::vector<std::pair<QString, int>>{
                 {QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), hilltopHere},
                 {QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), coastline},
                 {QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), honeyHere},
                 {QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), notebook},
                 {QStringLiteral("SELECT DEPTNAME FROM DEPARTMENTS WHERE DEPTID = ?"), farmHere},
                 {QStringLiteral("SELECT DEPTNAME FROM DEPARTMENTS WHERE DEPTID = ?"), stationery}})
            QCOMPARE(branch.scalar(sql, {code}).toString().trimmed(), central.scalar(sql, {code}).toString().trimmed());
        QCOMPARE(branch.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = ? AND SUPPLIERCODE = ?"), {honeyHere, hilltopHere}).toInt(), 1);
    }
};

}  // namespace tst_branchjoins

QM_TEST_MAIN(tst_branchjoins::TstBranchJoins)
#include "tst_branchjoins.moc"
