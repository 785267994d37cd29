// Two branches, each its own database and program folder, sharing one
// removable medium: the branch sells, exports and sends its file; the
// central branch receives and imports it. The lines arrive whole and once,
// and the central branch's stock, balances and waiting exits do not move.
// On PostgreSQL a sale held open with its number while the branch exports
// is waited for, and free-running sales beside repeated exports reach the
// central branch exactly once.
#include "catalogue/catalogueschema.h"
#include "catalogue/chosensupplier.h"
#include "catalogue/ui/frmproducts.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/pickedrecord.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "customers/customersschema.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "exchange/branchexchange.h"
#include "exchange/exchangefile.h"
#include "exchange/exchangeschema.h"
#include "exchange/ui/module.h"
#include "ledger/ledgerschema.h"
#include "quotations/quotationsschema.h"
#include "reference/referenceschema.h"
#include "sale/salesave.h"
#include "security/securityschema.h"
#include "stock/exitconfirmation.h"
#include "stock/stockschema.h"
#include "tillcash/cashup.h"
#include "tillcash/readingoutput.h"
#include "tillcash/tillcashschema.h"
#include "tillcash/xreading.h"
#include "tillcash/zread.h"
#include "transactions/cashondeliveryschema.h"
#include "transactions/documentrows.h"
#include "transactions/transactionsschema.h"
#include "../pos/shopseed.h"
#include "testmain.h"
#include "testsupport.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <thread>

namespace tst_branchsales {

using namespace qm;
using namespace qm::exchange;
namespace shop = qm::test::shop;

constexpr int kCentral = 1;
constexpr int kBranch = 3;  // the shop's tills stamp their rows with branch 3
constexpr int kWriteOff = 40;

// One branch's shop: the sale shop's rows, this branch and the other one,
// the exchange's counters and switches, Comms and the medium in Tillno.ini.
struct Shop {
    std::unique_ptr<test::TestEnv> env;
    int number;
    QString comms;
    Shop(int local, int other, const QString& medium) : number(local)
    {
        test::resetTestSession();
        env = std::make_unique<test::TestEnv>(
            QList<SchemaModule>{reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), pos::transactionsSchemaModule(),
                                catalogue::schemaModule(), stock::schemaModule(), debtors::schemaModule(), ledger::schemaModule(),
                                documents::schemaModule(), security::schemaModule(), pos::cashOnDeliverySchemaModule(),
                                pos::quotationsSchemaModule(), pos::customersSchemaModule(), exchange::schemaModule(), tillcash::schemaModule()},
            test::seedOn(shop::kShopDay, QStringLiteral("shop"), shop::seed));
        Clock::setFixed(QDateTime(shop::kShopDay, QTime(10, 30, 0)));
        shop::tillGlobals();
        // This installation's own branch, as its login reads it.
        test::editSession([&](Session& edited) { edited.branch.branchNo = QString::number(local); });
        DbConnection& d = db();
        d.execute(QStringLiteral("DELETE FROM BRANCHES"));
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, ?, 1)"),
                  {local, local == kCentral ? QStringLiteral("Head Office") : QStringLiteral("North")});
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, ?, 0)"),
                  {other, other == kCentral ? QStringLiteral("Head Office") : QStringLiteral("North")});
        d.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = ?"), {kCentral});
        d.execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 17, LASTTRANSNOSENT = 0, INFOSALES = 1, INFODEBTORS = 0, "
                                 "INFOPRODUCT = 0, INFOSUPPLIER = 0, INFODEPT = 0"),
                  {shop::kShopDay});
        d.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID) VALUES (?, 'WRITE OFF', 'Stock', 10)"),
                  {kWriteOff});
        for (const auto& [id, name] : {std::pair{2, "Till Two"}, {9, "Importer"}})
            d.execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, DEACTIVATED) VALUES (?, ?, ?, 0)"),
                      {id, QString::fromLatin1(name), QString::fromLatin1(name)});
        comms = QDir(env->folder()).filePath(QStringLiteral("Comms"));
        QDir().mkpath(comms);
        env->writeFile(QStringLiteral("Tillno.ini"), QStringLiteral("Tillno=1\r\nREMOVABLEDRIVE=%1\r\n").arg(medium).toUtf8());
    }
    ~Shop() { Clock::setFixed({}); }
    DbConnection& db() const { return env->db(); }
    ExportResult exportRun(DbConnection& on) const { return createExportFile(on, {comms, number, loadExportFlags(on), shop::kShopDay}); }
    QStringList rows(DbConnection& on, const QString& sql) const
    {
        QStringList out;
        QSqlQuery q = on.exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                cells << (v.isNull() ? QStringLiteral("-") : FieldReader::parseNumber(v.toString()) ? plainNumber(v) : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList rows(const QString& sql) const { return rows(db(), sql); }
};

// The columns that travel, of the branch's rows, in one order.
const QString kLines = QStringLiteral(
    "SELECT TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, TRANTYPE, TENDER_TYPE, ACCOUNTID, QUANTITY, COSTPRICE, SELLINGPRICE, "
    "LINETOTAL, DISCOUNTAMOUNT, TILLNO FROM TRANSACTIONS WHERE BRANCHNO = '3' ORDER BY TRANSNO, TRANSLINENO");
const QString kStock = QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY FROM STOCKMAST ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID");
const QString kBalances = QStringLiteral("SELECT ACCOUNTID, CURRENT_BALANCE FROM DEBTOR_BALS ORDER BY ACCOUNTID");

QWidget* openCopyFiles()
{
    WindowRegistry::instance().unload(QStringLiteral("frmCopyFiles"));
    QWidget* w = WindowRegistry::instance().window(QStringLiteral("frmCopyFiles"));
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) qWarning("the window did not become active");
    return w;
}

void click(QWidget& w, const char* button) { QTest::mouseClick(test::control<QPushButton>(w, button), Qt::LeftButton); }

// A sale saved as the till saves it; a refusal fails the test with its text.
bool sell(DbConnection& db, const pos::SaleState& s, const QList<pos::SaleLine>& lines)
{
    try {
        pos::writeSale(db, s, lines);
        return true;
    } catch (const pos::SaveRefused& r) {
        qWarning("sale refused: %s", qPrintable(r.refusal.text));
        return false;
    }
}

// The central branch's file of `lines` taken in at the branch by Process
// File: whether it was taken in whole and moved one record made here aside.
bool movesOneRecordAside(const Shop& branch, const QByteArray& lines)
{
    QFile file(QDir(branch.comms).filePath(exchangeFileName(QLatin1Char('A'), kCentral, kBranch, 1)));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(lines);
    file.close();
    const QList<ImportedFile> done = findImportFiles(branch.db(), {branch.comms, kBranch, 9, shop::kShopDay});
    if (done.size() == 1 && done.first().error) qWarning("%s", qPrintable(done.first().error->text()));
    return done.size() == 1 && !done.first().error && done.first().moved.size() == 1;
}

// A write-off of one unit waiting for its second person.
void writeWaitingWriteOff(DbConnection& db)
{
    Transaction tx(db);
    pos::DocumentRow r;
    r.branchNo = QStringLiteral("3");
    r.transNo = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"));
    r.transLineNo = 1;
    r.productCode = 104;
    r.packSize = Quantity(1);
    r.warehouse = 1;
    r.tranType = kWriteOff;
    r.tenderType = kWriteOff;
    r.quantity = Quantity(-1);
    r.costPrice = Money(8);
    r.sellingPrice = Money(12);
    r.taxCode = 1;
    r.tillNo = 1;
    r.userId = 2;
    r.timeTrans = shop::kShopDay;
    r.tTime = QTime(10, 31);
    r.confirmedBy = 0;
    r.disconfirmedBy = 0;
    pos::writeDocumentRow(db, r);
    tx.commit();
}

// The type-9 lines of the files, as "document|line".
QStringList sentLines(const QStringList& files)
{
    QStringList out;
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("unreadable ") + path};
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (!line.startsWith("9: ")) continue;
            const QList<QByteArray> fields = line.mid(3).split(',');
            out << QString::fromLatin1(fields.value(1) + '|' + fields.value(21));
        }
    }
    return out;
}

// A reading's lines as written, the rules and empty lines left out.
class ReadingLines : public tillcash::ReadingOutput {
public:
    void text(const QString& line) override { lines << line; }
    void empty() override {}
    void rule() override {}
    QStringList lines;
};

// Stands in for the supplier pick list (the suppliers' window): hands back
// supplier 3 for whatever was typed.
class FakeSupplierPick : public ui::FormWindow, public ui::ResultOf<catalogue::ChosenSupplier>, public ui::InputOf<catalogue::SupplierSearch> {
public:
    FakeSupplierPick() : FormWindow(QStringLiteral("frmSupplierNames"), QString()) {}
    void takeInput(const catalogue::SupplierSearch&) override {}

protected:
    void showEvent(QShowEvent* e) override
    {
        FormWindow::showEvent(e);
        setResult({3, QStringLiteral("Acme Wholesale")});
        QTimer::singleShot(0, this, [this] { close(); });
    }
};

// Types into a box as the operator does, Tab and all.
void typeInto(QWidget& w, const char* box, const QString& text)
{
    auto* e = test::control<QLineEdit>(w, box);
    e->setFocus(Qt::TabFocusReason);
    e->clear();
    QTest::keyClicks(e, text);
}

class TstBranchSales : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { exchange::module().windows(); }

    // The central branch adds a product in the Products window, as its
    // staff do, leaving what that window leaves empty (the stock line's
    // supplier cost); its file reaches a branch to which the product is new,
    // which takes the whole file: the product, its stock line with no units
    // and no supplier cost, and the lines after it.
    void aProductAddedAtTheCentralBranchArrivesWhole()
    {
        QTemporaryDir medium;
        QByteArray sent;
        const QString prices = QStringLiteral("SELECT PACKSIZE, COSTINFOREX, COSTPRICE, PRICEB4TAX, SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = 700");
        QStringList centralPrices;
        {
            Shop central(kCentral, kBranch, medium.path());
            DbConnection& c = central.db();
            c.execute(QStringLiteral("UPDATE CONTROLS SET INFOPRODUCT = 1, INFODEBTORS = 1, NEXTPRODUCTNO = 700"));
            c.execute(QStringLiteral("INSERT INTO SHOPSECTIONS (SECTIONID, SECTIONNAME) VALUES (1, 'Front Shop')"));
            c.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, MARKUPPERCENT, ITEMSFOREXRATED) VALUES (5, 'Toiletries', 1, 30, 0)"));
            c.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (3, 'Acme Wholesale')"));
            c.execute(QStringLiteral("UPDATE SETUP SET AUTHORIZEDSTELSEWHERE = 0, DISPENSARYSECTIONID = 2"));
            c.execute(QStringLiteral("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME) VALUES (4, 'Aisle 4')"));
            // A debtor changed the same day: its line follows the products'.
            c.execute(QStringLiteral("UPDATE DEBTORS SET TIMETRANS = ?"), {QDate(2000, 1, 1)});
            c.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, CLASSCODE, FIRSTNAME, SURNAME, CREDITLIMIT, ONHOLD, TIMETRANS) "
                                     "VALUES (77, 1, 'Ann', 'Lee', 100, 0, ?)"),
                      {shop::kShopDay});
            WindowRegistry::instance().registerWindow(QStringLiteral("frmSupplierNames"), [] { return new FakeSupplierPick; });
            catalogue::frmProducts w;
            w.show();
            QApplication::setActiveWindow(&w);
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::mouseClick(test::control<QPushButton>(w, "cmdAdd"), Qt::LeftButton);
            QCOMPARE(test::control<QLineEdit>(w, "TxtProductCode")->text(), QStringLiteral("700"));
            typeInto(w, "txtProduct", QStringLiteral("Bath Soap"));
            typeInto(w, "txtSupplier", QStringLiteral("Acme"));
            auto* dept = test::control<QComboBox>(w, "cboDeptName");
            dept->setFocus(Qt::TabFocusReason);  // leaving the supplier opens the pick list
            QApplication::setActiveWindow(&w);
            QVERIFY(QTest::qWaitForWindowActive(&w));
            dept->setCurrentIndex(dept->findText(QStringLiteral("Toiletries")));
            auto* bin = test::control<QComboBox>(w, "cboBinLocation");
            bin->setFocus(Qt::TabFocusReason);  // leaving the department takes it
            bin->lineEdit()->clear();
            QTest::keyClicks(bin, QStringLiteral("Aisle 4"));
            typeInto(w, "txtReorderLevel", QStringLiteral("3"));
            typeInto(w, "txtReorderQty", QStringLiteral("6"));
            typeInto(w, "txtCost", QStringLiteral("10"));
            test::control<QLineEdit>(w, "txtSelling")->setFocus(Qt::TabFocusReason);  // the cost step prices it
            QCOMPARE(test::control<QLineEdit>(w, "txtSuppCode")->text(), QStringLiteral("3"));
            QCOMPARE(test::control<QLineEdit>(w, "txtBinLocationId")->text(), QStringLiteral("4"));
            QCOMPARE(w.chosenDepartment(), 5);
            QTest::mouseClick(test::control<QPushButton>(w, "cmdUpdate"), Qt::LeftButton);
            QVERIFY2(central.env->messages().boxes.isEmpty(), qPrintable(central.env->messages().texts().join('|')));
            QCOMPARE(central.rows(QStringLiteral("SELECT SUPPLIERCOST FROM STOCKMAST WHERE PRODUCTCODE = 700")), QStringList{QStringLiteral("-")});
            centralPrices = central.rows(prices);
            QCOMPARE(centralPrices.size(), 1);
            w.close();
            WindowRegistry::instance().unload(QStringLiteral("frmSupplierNames"));

            const ExportResult r = central.exportRun(central.db());
            QCOMPARE(r.files.size(), 1);
            QFile f(r.files.first());
            QVERIFY(f.open(QIODevice::ReadOnly));
            sent = f.readAll();
            QVERIFY2(sent.contains("\r\n7: 700,1,,"), sent.constData());  // the empty supplier cost
            QVERIFY(QFile::copy(r.files.first(), QDir(medium.path()).filePath(QFileInfo(r.files.first()).fileName())));
        }

        Shop north(kBranch, kCentral, medium.path());
        QCOMPARE(north.rows(QStringLiteral("SELECT COUNT(*) FROM PRODUCTS WHERE PRODUCTCODE = 700")), QStringList{QStringLiteral("0")});
        QWidget* w = openCopyFiles();
        click(*w, "cmdReceiveFiles");
        QCOMPARE(north.env->messages().texts(), QStringList{QStringLiteral("1 File(s) received")});
        const QList<ImportedFile> done = findImportFiles(north.db(), {north.comms, kBranch, 9, shop::kShopDay});
        QCOMPARE(done.size(), 1);
        QVERIFY2(!done.first().error, qPrintable(done.first().error ? done.first().error->text() : QString()));
        QCOMPARE(done.first().records, int(sent.count('\n')));
        QVERIFY(QDir(north.comms).entryList(QDir::Files).isEmpty());
        QCOMPARE(north.rows(QStringLiteral("SELECT PRODUCTNAME, SUPPLIERCODE, DEPTID, LOCATIONID FROM PRODUCTS WHERE PRODUCTCODE = 700")),
                 QStringList{QStringLiteral("Bath Soap|3|5|4")});
        QCOMPARE(north.rows(prices), centralPrices);
        QCOMPARE(north.rows(QStringLiteral("SELECT QUANTITY, SUPPLIERCOST, COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = 700")),
                 QStringList{QStringLiteral("0|0|10")});
        QCOMPARE(north.rows(QStringLiteral("SELECT SURNAME FROM DEBTORS WHERE ACCOUNTID = 77")), QStringList{QStringLiteral("Lee")});
    }
    void cleanup() { WindowRegistry::instance().unload(QStringLiteral("frmCopyFiles")); }

    void aBranchsSalesReachTheCentralBranchByMedium()
    {
        QTemporaryDir medium;
        QStringList branchLines;
        {
            Shop north(kBranch, kCentral, medium.path());
            // Two lines of one product on one sale, and a sale on account.
            const QList<pos::SaleLine> cash{shop::line(101, "10.00"), shop::line(101, "10.00", "2"), shop::line(102, "4.50")};
            QVERIFY(sell(north.db(), shop::cashSale(cash), cash));
            const QList<pos::SaleLine> onAccount{shop::line(103, "25.00")};
            pos::SaleState account = shop::cashSale(onAccount);
            shop::makeAccountSale(account);
            QVERIFY(sell(north.db(), account, onAccount));
            writeWaitingWriteOff(north.db());
            QCOMPARE(stock::WaitingExits(north.db()).size(), 1);
            branchLines = north.rows(kLines);
            QCOMPARE(branchLines.size(), 5);

            const ExportResult r = north.exportRun(north.db());
            QCOMPARE(r.files, QStringList{QDir(north.comms).filePath(QStringLiteral("R003001.017"))});
            QCOMPARE(north.rows(QStringLiteral("SELECT LASTTRANSNOSENT FROM CONTROLS")), QStringList{QStringLiteral("1002")});

            QWidget* w = openCopyFiles();
            click(*w, "cmdSendfiles");
            auto* list = test::control<QComboBox>(*w, "cboBranchName");
            list->showPopup();
            list->hidePopup();
            list->setCurrentIndex(list->findText(QStringLiteral("Head Office")));
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Tab);
            click(*w, "cmdOK");
            QCOMPARE(north.env->messages().texts(), QStringList{QStringLiteral("1 Files copied for Head Office")});
            QCOMPARE(QDir(north.comms).entryList(QDir::Files), QStringList{QStringLiteral("S003001.017")});
            QCOMPARE(QDir(medium.path()).entryList(QDir::Files), QStringList{QStringLiteral("R003001.017")});
            WindowRegistry::instance().unload(QStringLiteral("frmCopyFiles"));
        }

        Shop central(kCentral, kBranch, medium.path());
        const QStringList stockBefore = central.rows(kStock);
        const QStringList balancesBefore = central.rows(kBalances);
        QWidget* w = openCopyFiles();
        click(*w, "cmdReceiveFiles");
        QCOMPARE(central.env->messages().texts(), QStringList{QStringLiteral("1 File(s) received")});
        QCOMPARE(QDir(central.comms).entryList(QDir::Files), QStringList{QStringLiteral("A003001.017")});
        const QList<ImportedFile> done = findImportFiles(central.db(), {central.comms, kCentral, 9, shop::kShopDay});
        QCOMPARE(done.size(), 1);
        QVERIFY2(!done.first().error, qPrintable(done.first().error ? done.first().error->text() : QString()));
        QCOMPARE(done.first().records, 7);  // and the two VAT codes the lines name
        QVERIFY(QDir(central.comms).entryList(QDir::Files).isEmpty());

        QCOMPARE(central.rows(kLines), branchLines);
        QCOMPARE(central.rows(kStock), stockBefore);
        QCOMPARE(central.rows(kBalances), balancesBefore);
        QVERIFY(stock::WaitingExits(central.db()).isEmpty());
        QCOMPARE(central.rows(QStringLiteral("SELECT DISTINCT USERID FROM TRANSACTIONS")), QStringList{QStringLiteral("9")});
    }

    // A sale open at the branch's till on an account opened here (A100, id
    // 5) while Process File brings the central branch's account of id 5:
    // the account opened here moves to a free id, its number and balance
    // with it. The sale, saved, is refused in words with nothing written;
    // chosen again, it is charged to A100 under its new id, never to the
    // account that arrived.
    void aSaleOnAnAccountProcessFileMovedIsChargedToTheAccountChosen()
    {
        QTemporaryDir medium;
        Shop north(kBranch, kCentral, medium.path());
        DbConnection& db = north.db();
        db.execute(QStringLiteral("UPDATE DEBTORS SET MADEHERE = 1, OWNKEY = '3-till' WHERE ACCOUNTID = ?"), {shop::kDebtorId});
        const QList<pos::SaleLine> onAccount{shop::line(103, "25.00")};
        pos::SaleState sale = shop::cashSale(onAccount);
        shop::makeAccountSale(sale);
        // Each account's balance ("-": no balance row yet).
        const QString balances = QStringLiteral("SELECT D.ACCOUNTNO, B.CURRENT_BALANCE FROM DEBTORS D LEFT JOIN DEBTOR_BALS B "
                                                "ON B.ACCOUNTID = D.ACCOUNTID WHERE D.ACCOUNTNO IN ('A100', 'C100') ORDER BY D.ACCOUNTNO");
        QCOMPARE(north.rows(balances), QStringList{QStringLiteral("A100|-")});
        const QStringList linesBefore = north.rows(kLines);

        QVERIFY(movesOneRecordAside(north, "13:5,C100\r\n8: 5,1,Cy,Central,,,Rd,,,,500,,0,," + dayText(shop::kShopDay).toLatin1() + "\r\n"));
        const int movedTo = db.scalar(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE ACCOUNTNO = 'A100'")).toInt();
        QVERIFY(movedTo != shop::kDebtorId);
        QCOMPARE(north.rows(QStringLiteral("SELECT ACCOUNTNO, SURNAME FROM DEBTORS WHERE ACCOUNTID = 5")), QStringList{QStringLiteral("C100|Central")});
        const QStringList arrived{QStringLiteral("A100|-"), QStringLiteral("C100|0")};
        QCOMPARE(north.rows(balances), arrived);

        try {
            pos::writeSale(db, sale, onAccount);
            QFAIL("the sale was saved on the account's old id");
        } catch (const pos::SaveRefused& r) {
            QCOMPARE(r.refusal.text, QStringLiteral("Account A100 was given a new number by Process File: choose it again"));
        }
        QCOMPARE(north.rows(kLines), linesBefore);
        QCOMPARE(north.rows(balances), arrived);

        // Chosen again: A100 under its new id.
        sale.party.accountId = movedTo;
        QVERIFY(sell(db, sale, onAccount));
        QCOMPARE(north.rows(QStringLiteral("SELECT DISTINCT ACCOUNTID FROM TRANSACTIONS WHERE ACCOUNTID <> 0")), QStringList{QString::number(movedTo)});
        QCOMPARE(north.rows(balances), (QStringList{QStringLiteral("A100|25"), QStringLiteral("C100|0")}));
    }

    // A sale open at the branch's till with a line of a product made here
    // (103) while Process File brings the central branch's product of code
    // 103: the product made here moves to a free code, its stock line with
    // it. The sale, saved, is refused in words with nothing written; the
    // product picked again, the sale sells it under its new code, never the
    // product that arrived.
    void aSaleLineOnAProductProcessFileMovedSellsTheProductChosen()
    {
        QTemporaryDir medium;
        Shop north(kBranch, kCentral, medium.path());
        DbConnection& db = north.db();
        db.execute(QStringLiteral("UPDATE PRODUCTS SET MADEHERE = 1, OWNKEY = '3-lamp' WHERE PRODUCTCODE = 103"));
        QList<pos::SaleLine> basket{shop::line(103, "25.00")};
        basket.first().picked = pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), 103);
        QVERIFY(basket.first().picked);
        const pos::SaleState sale = shop::cashSale(basket);
        const QStringList linesBefore = north.rows(kLines);
        const QStringList stockBefore = north.rows(kStock);

        QVERIFY(movesOneRecordAside(north, "6: 103,6009103,Central Lamp,,,,,0,0,1,1,,,,1,0,0,0,,," + dayText(shop::kShopDay).toLatin1() + "\r\n"));
        const int movedTo = db.scalar(QStringLiteral("SELECT PRODUCTCODE FROM PRODUCTS WHERE PRODUCTNAME = 'Product 103'")).toInt();
        QVERIFY(movedTo != 103 && movedTo > 0);
        QCOMPARE(north.rows(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = 103")), QStringList{QStringLiteral("Central Lamp")});
        const QStringList stockArrived = north.rows(kStock);

        try {
            pos::writeSale(db, sale, basket);
            QFAIL("the sale was saved on the product's old code");
        } catch (const pos::SaveRefused& r) {
            QCOMPARE(r.refusal.text, QStringLiteral("Product 103 was given a new number by Process File: choose it again"));
        }
        QCOMPARE(north.rows(kLines), linesBefore);
        QCOMPARE(north.rows(kStock), stockArrived);

        // Picked again: the product made here, under its new code.
        basket.first().productCode = movedTo;
        basket.first().picked = pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), movedTo);
        QVERIFY(sell(db, shop::cashSale(basket), basket));
        QCOMPARE(north.rows(QStringLiteral("SELECT DISTINCT PRODUCTCODE FROM TRANSACTIONS WHERE BRANCHNO = '3' AND PRODUCTCODE > 10")),
                 QStringList{QString::number(movedTo)});
        QCOMPARE(north.rows(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = %1").arg(movedTo)),
                 QStringList{QString::number(stockBefore.filter(QRegularExpression(QStringLiteral("^103\\|"))).first().split(QLatin1Char('|')).last().toInt() - 1)});
    }

    // At the central branch a branch's sales taken in stand under the
    // branch's number, its own document numbers (both ends count from
    // 1000 here) and the operator who ran Process File: they are that
    // branch's drawer's, cashed up there. The central's operator sold a
    // cash sale of 25.00 (its own 1000) and cashed it up; its Importer sold
    // nothing here. Every reading and check of the central's till counts its
    // own sale alone, as though no file had come.
    void theCentralsTillCountsItsOwnSalesAlone_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("who has not cashed up") << "not cashed up" << QStringList{};
        QTest::newRow("the Z reading saves") << "z reading"
                                             << QStringList{QStringLiteral("Do you want to save the Z-Read"),
                                                            QStringLiteral("Z-Read Till balances saved successfully")};
        QTest::newRow("the Z reading's totals") << "z totals" << QStringList{QStringLiteral("2|1|25|25")};
        QTest::newRow("the cash-up's system totals") << "cash-up totals" << QStringList{QStringLiteral("2|1|25|25")};
        QTest::newRow("the X reading") << "x reading"
                                       << QStringList{QStringLiteral("Operator: Till Two"), QStringLiteral("Cash:") + QString(30, ' ') + "25.00",
                                                      QStringLiteral("Operator Total:") + QString(20, ' ') + "25.00",
                                                      QStringLiteral("Grand Total:") + QString(23, ' ') + "25.00"};
    }
    void theCentralsTillCountsItsOwnSalesAlone()
    {
        QFETCH(QString, reading);
        QFETCH(QStringList, expected);
        QTemporaryDir medium;
        QString file;
        {
            Shop north(kBranch, kCentral, medium.path());
            const QList<pos::SaleLine> cash{shop::line(101, "10.00", "3"), shop::line(102, "4.50")};
            QVERIFY(sell(north.db(), shop::cashSale(cash), cash));
            const ExportResult r = north.exportRun(north.db());
            QCOMPARE(r.files.size(), 1);
            file = QDir(medium.path()).filePath(QStringLiteral("A") + QFileInfo(r.files.first()).fileName().mid(1));
            QVERIFY(QFile::copy(r.files.first(), file));
        }

        Shop central(kCentral, kBranch, medium.path());
        DbConnection& db = central.db();
        db.execute(QStringLiteral("UPDATE TENDERS SET TENDERNAME = 'Cash' WHERE TENDERTYPE = ?"), {int(shop::Cash)});
        const QList<pos::SaleLine> own{shop::line(103, "25.00")};
        QVERIFY(sell(db, shop::cashSale(own), own));
        QVERIFY(QFile::copy(file, QDir(central.comms).filePath(QFileInfo(file).fileName())));
        const QList<ImportedFile> done = findImportFiles(db, {central.comms, kCentral, 9, shop::kShopDay});
        QCOMPARE(done.size(), 1);
        QVERIFY2(!done.first().error, qPrintable(done.first().error ? done.first().error->text() : QString()));
        // The branch's sale stands beside the central's of the same number.
        QCOMPARE(central.rows(QStringLiteral("SELECT BRANCHNO, TRANSNO, USERID, SUM(LINETOTAL) FROM TRANSACTIONS "
                                             "GROUP BY BRANCHNO, TRANSNO, USERID ORDER BY BRANCHNO")),
                 (QStringList{QStringLiteral("1|1000|2|25"), QStringLiteral("3|1000|9|34.5")}));

        // The central's operator cashes up what the drawer holds.
        const qint64 first = *tillcash::CashUp::firstOfDay(db);
        const tillcash::CashUp::Stamp stamp{QString::number(kCentral), 1, 1};
        QList<tillcash::CashUpTender> tenders = tillcash::CashUp::operatorTenders(db, 2, first, tillcash::CashUpMode::DayEnd);
        QCOMPARE(tenders.size(), 1);
        tenders.first().banked = Money(25);
        QCOMPARE(tillcash::CashUp::save(db, {tillcash::CashUpMode::DayEnd, 2, tenders, shop::kShopDay, {}}, stamp),
                 tillcash::CashUp::SaveResult::Saved);
        const QString totals = QStringLiteral("SELECT OPERATORID, TENDERTYPEID, ACTUALTOTAL, SYSTEMTOTAL FROM DAYENDTOTALS "
                                              "ORDER BY OPERATORID, TENDERTYPEID");
        central.env->messages().clear();

        QStringList got;
        if (reading == "not cashed up") {
            for (const int id : tillcash::operatorsNotCashedUp(db, first, tillcash::CashUp::shiftRange(db, first).to, QString::number(kCentral))) got << QString::number(id);
        } else if (reading == "z reading" || reading == "z totals") {
            central.env->messages().answer(MsgAnswer::Yes);
            tillcash::ZRead::SaveInput in;
            in.stamp = {QString::number(kCentral), 1, 1};
            const tillcash::ZRead::SaveResult saved = tillcash::ZRead::save(db, in);
            if (reading == "z reading") got = central.env->messages().texts();
            else if (saved == tillcash::ZRead::SaveResult::Saved) got = central.rows(totals);
        } else if (reading == "cash-up totals") {
            QCOMPARE(tillcash::ComputeCashUpTotals(db, QStringLiteral("Till Two"), 1, QString::number(kCentral)),
                     tillcash::ComputeResult::Stored);
            got = central.rows(totals);
        } else if (reading == "x reading") {
            tillcash::XReadRequest r;
            r.from = shop::kShopDay;
            r.to = shop::kShopDay;
            r.operatorText = QStringLiteral("ALL");
            r.reportType = QStringLiteral("Summary");
            r.branchName = QStringLiteral("Head Office");
            tillcash::XReadHooks hooks;
            hooks.fullName = tillcash::operatorFullNames(db);
            tillcash::XReadRows rows(db, r);
            ReadingLines out;
            tillcash::writeXRead(tillcash::ReadingForm::Slip40, r, [&] { return rows.next(); }, hooks, out);
            got = out.lines.filter(QRegularExpression(QStringLiteral("^(Operator|Cash|Grand)")));
        }
        QCOMPARE(got, expected);
    }

    void salesBesideExportsArriveOnce()
    {
        if (!test::onPostgres()) QSKIP("A sale saved while another workstation exports is a branch server's case (PostgreSQL)");
        QTemporaryDir medium;
        QStringList branchLines;
        QStringList files;
        {
            Shop north(kBranch, kCentral, medium.path());
            // Another till's sale holds its number (and the counters' row)
            // while the export starts: the export waits for it.
            test::LockHolder held(*north.env);
            const QList<pos::SaleLine> lines = shop::basket(3);
            QVERIFY(sell(*held.db, shop::cashSale(lines), lines));
            ExportResult first;
            std::optional<AppError> failed;
            // The export runs as another workstation: a connection of its
            // own, opened and used on its own thread.
            const DbSettings settings = north.env->settings();
            std::thread exporter([&] {
                try {
                    auto own = DbConnection::open(settings);
                    first = north.exportRun(*own);
                    own->close();
                } catch (const AppError& e) {
                    failed = e;
                }
            });
            const bool waited = test::waitForLockWaiters(north.db(), 1);
            held.release();
            exporter.join();
            QVERIFY2(!failed, failed ? qPrintable(failed->text()) : "");
            QVERIFY(waited);
            files << first.files;
            QCOMPARE(sentLines(first.files), (QStringList{QStringLiteral("1000|1"), QStringLiteral("1000|2"), QStringLiteral("1000|3")}));

            // Free-running: two tills sell while the branch exports again and again.
            QObject parent;
            QList<QProcess*> tills;
            for (int till = 1; till <= 2; ++till) {
                auto* p = new QProcess(&parent);
                p->setProcessEnvironment(north.env->processEnvironment());
                p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                p->start(QStringLiteral(QM_SALESAVE_WORKER), {QStringLiteral("save"), QString::number(till), QStringLiteral("30")});
                tills << p;
            }
            int rounds = 0;
            const auto running = [&] {
                for (QProcess* p : tills)
                    if (p->state() != QProcess::NotRunning) return true;
                return false;
            };
            while (running() && rounds < 200) {
                files << north.exportRun(north.db()).files;
                ++rounds;
                QThread::msleep(5);
            }
            for (QProcess* p : tills) {
                QVERIFY(p->waitForFinished(120000));
                QCOMPARE(p->exitCode(), 0);
            }
            files << north.exportRun(north.db()).files;
            QVERIFY2(rounds >= 2, qPrintable(QString::number(rounds)));
            branchLines = north.rows(QStringLiteral("SELECT TRANSNO, TRANSLINENO FROM TRANSACTIONS ORDER BY TRANSNO, TRANSLINENO"));
            QCOMPARE(branchLines.size(), 3 + 60 * 5);
            // Every line in exactly one file.
            QStringList sent = sentLines(files);
            QCOMPARE(QSet<QString>(sent.begin(), sent.end()).size(), sent.size());
            sent.sort();
            QStringList expected = branchLines;
            expected.sort();
            QCOMPARE(sent, expected);
            // Carried to the central branch as the medium would.
            for (const QString& path : files) {
                const QString name = QFileInfo(path).fileName();
                QVERIFY(QFile::copy(path, QDir(medium.path()).filePath(QLatin1Char('A') + name.mid(1))));
            }
        }

        Shop central(kCentral, kBranch, medium.path());
        for (const QString& name : QDir(medium.path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(QDir(medium.path()).filePath(name), QDir(central.comms).filePath(name)));
        const QList<ImportedFile> done = findImportFiles(central.db(), {central.comms, kCentral, 9, shop::kShopDay});
        QCOMPARE(done.size(), files.size());
        for (const ImportedFile& f : done) QVERIFY2(!f.error, qPrintable(f.error ? f.error->text() : QString()));
        QCOMPARE(central.rows(QStringLiteral("SELECT TRANSNO, TRANSLINENO FROM TRANSACTIONS ORDER BY TRANSNO, TRANSLINENO")), branchLines);
    }
};

}  // namespace tst_branchsales

QM_TEST_MAIN(tst_branchsales::TstBranchSales)
#include "tst_branchsales.moc"
