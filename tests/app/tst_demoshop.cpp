// The demo shop as a newcomer meets it: the database is built with its demo
// rows in one piece, the people the README names log in and authorise, every
// built window is reachable from the menu, and no refusal ends silently.
#include "controls.h"
#include "app/modules.h"
#include "catalogue/stockview.h"
#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/counters.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/workstation.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include "core/schema.h"
#include "core/ui/frmmenu.h"
#include "core/ui/frmprogress.h"
#include "core/ui/qtmessageservice.h"
#include "core/ui/windowregistry.h"
#include "cod/codpayment.h"
#include "creditors/creditorledger.h"
#include "customers/loyaltyfunding.h"
#include "ledger/journalsetup.h"
#include "creditors/expensejournal.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtorpostings.h"
#include "debtors/ageing.h"
#include "debtors/periods.h"
#include "debtors/demodata.h"
#include "debtorwindows.h"
#include "documents/receiptprint.h"
#include "documents/sliptext.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscalsimulator.h"
#include "core/formats.h"
#include "debtors/periodruns.h"
#include "demoseed.h"
#include "saleskeys.h"
#include "../pos/ptypeer.h"
#include "reference/demodata.h"
#include "pharmacy/claimexport.h"
#include "reports/accountexport.h"
#include "reports/demotrading.h"
#include "reports/reportlauncher.h"
#include "reports/tradingcharts.h"
#include "reports/ui/saleschartview.h"
#include "reports/stockmovements.h"
#include "sale/productfinder.h"
#include "sale/ui/frmsales.h"
#include "core/dbsettings.h"
#include "core/session.h"
#include "catalogue/lookups.h"
#include "security/demodata.h"
#include "reports/deliveredcatalogue.h"
#include "security/password.h"
#include "testsupport.h"
#include "tillcash/cashpickup.h"
#include "tillcash/cashup.h"
#include "tillcash/nosaledrawer.h"
#include "tillcash/tillfloat.h"
#include "tillcash/zread.h"
#include "tillcash/tilltakings.h"
#include "stock/compounds.h"
#include "stock/cyclecount.h"
#include "stock/manufacture.h"
#include "stock/mnuorders.h"
#include "progresswatch.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <optional>
#include <QFile>
#include <QLocale>
#include <QTimer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include "reports/ageinganalysis.h"

#include <QToolButton>
#include <functional>
#include <QtTest>

namespace tst_demoshop {

using namespace qm;

using namespace qm::test::controls;

// A ledger account's balance: its debits less its credits.
Money accountBalance(DbConnection& db, int accountId)
{
    return Money::fromVariant(db.scalar(
        "SELECT COALESCE(SUM(DR_AMOUNT), 0) - COALESCE(SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?", {accountId}));
}

// The boxes shown while `act` runs come up as the program shows them (the
// Qt message service, not the tests' scripted one), each answered by Enter
// once it is active; the scripted service is back once `expected` boxes
// came (or two seconds went by: a key's button may be pressed a moment
// after the key). What each said, and whether the progress window was on
// view as it came up.
struct RealBox {
    QString text;
    bool progressShown = false;
};
QList<RealBox> withRealBoxes(test::ScriptedMessages& scripted, const std::function<void()>& act, int expected = 1)
{
    QList<RealBox> seen;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool() || !box->isActiveWindow()) return;
        box->setProperty("answered", true);
        const QWidget* progress = WindowRegistry::instance().loaded(QStringLiteral("frmProgress"));
        seen << RealBox{box->text(), progress && progress->isVisible()};
        QTest::keyClick(box, Qt::Key_Return);
    });
    watch.start();
    setMessageService(std::make_shared<QtMessageService>());
    const auto back = qScopeGuard([&scripted] { setMessageService(std::shared_ptr<MessageService>(&scripted, [](MessageService*) {})); });
    act();
    const bool came = QTest::qWaitFor([&seen, expected] { return seen.size() >= expected; }, 30000);
    Q_UNUSED(came);  // the caller compares what came
    return seen;
}

// A new demo database as the program makes it on first use (a copy of the
// one the run built), a workstation folder, and the program's windows.
class DemoShop {
public:
    explicit DemoShop(const test::Seed& seed = test::demoShopSeed()) : env{{}, seed}
    {
        writeDemoWorkstationFiles();
        auto& registry = WindowRegistry::instance();
        registry.installAsOpener();
        registerWindows();
    }
    ~DemoShop()
    {
        WindowRegistry::instance().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Logs in through the login window; the main window it shows.
    frmMenu* login(const QString& user, const QString& password)
    {
        auto& registry = WindowRegistry::instance();
        if (registry.loaded("frmMenu")) {
            registry.unloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        showWindow("frmLogin");
        QWidget* w = registry.loaded("frmLogin");
        typeInto(child(w, "txtUserName"), user);
        typeInto(child(w, "txtPassword"), password);
        click(w, "cmdOK");
        auto* menu = qobject_cast<frmMenu*>(registry.loaded("frmMenu"));
        // The windows inside it take the focus only when it is active.
        if (menu) {
            QApplication::setActiveWindow(menu);
            if (!QTest::qWaitForWindowActive(menu)) return nullptr;
        }
        return menu;
    }

    // The next authorisation dialog is answered with these credentials, or
    // cancelled when the user is empty. Counts the dialogs answered.
    void authoriseWith(const QString& user, const QString& password)
    {
        QTimer::singleShot(0, [this, user, password] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != QLatin1String("frmAuthorise")) return;
            ++dialogs;
            if (user.isEmpty()) {
                click(w, "cmdCancel");
                return;
            }
            typeInto(child(w, "txtUserName"), user);
            typeInto(child(w, "txtPassword"), password);
            click(w, "cmdOK");
        });
    }

    // A window opened from the menu, made active so that its boxes take
    // the focus (an authorisation dialog took it away meanwhile).
    QWidget* active(const char* name) const
    {
        QWidget* w = loaded(name);
        if (!w) return nullptr;
        QApplication::setActiveWindow(w->window());
        if (!QTest::qWaitForWindowActive(w->window())) return nullptr;
        return w;
    }
    // The till operator's sale screen, opened from the main window after
    // the login, no box shown on the way; null when it did not open.
    QWidget* tillSaleScreen()
    {
        frmMenu* menu = login("till", "till1");
        if (!menu) return nullptr;
        env.messages().clear();
        menu->action("cmdSales")->trigger();
        return active("frmSales");
    }
    QWidget* loaded(const char* name) const { return WindowRegistry::instance().loaded(QLatin1String(name)); }
    bool opened(const char* name) const { return loaded(name) && loaded(name)->isVisible(); }
    int count(const char* sql) { return env.db().scalar(QLatin1String(sql)).toInt(); }

    test::TestEnv env;
    int dialogs = 0;
};

// A new shop's database as the program makes it, with the demo's people to
// log in, before and after its first step (its own branch).
test::Seed newShopSeed(bool withBranch)
{
    return {withBranch ? QStringLiteral("new shop and its people, with its branch") : QStringLiteral("new shop and its people"), [withBranch](DbConnection& db) {
                SchemaRegistry schema;
                registerSchemas(schema);
                schema.upgrade(db);
                security::addDemoRows(db);
                if (withBranch)
                    db.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, ?, ?)", {4, QStringLiteral("Hill Road"), 1});
            }};
}

// The report menu items, each opening its window.
const QList<QPair<const char*, const char*>> kReportMenuItems{
    {"mnuShop2Reports", "frmReportsAll"},    {"menuPOSReps", "frmReportsAll"},      {"mnuPosOperations", "frmReportsAll"},
    {"menuStockingReps", "frmReportsAll"},   {"menuStockTakeReps", "frmReportsAll"}, {"mnuProductHistory", "frmReportsAll"},
    {"mnuSysLogs", "frmReportsAll"},         {"mnuProfitAndLoss", "frmReportsAll"},  {"menuDebtorReps", "frmAccDebtorCreditorReports"},
    {"menuCreditorReps", "frmAccDebtorCreditorReports"}, {"mnuCashBookReports", "frmAccReports"}, {"menuTradingCharts", "frmCharts"}};

const QStringList kHiddenLedgerItems{"mnuAccountsSetup", "menuEmailStatements", "mnuJournals", "mnuInterestCharge", "mnuDebtorDiscounts", "mnuMonthEndPrepare"};

// A key, or text, typed into the focused control as a user types it.
void pressKey(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { test::userpace::press(k, m); }
void typeKeys(const QString& t) { test::userpace::type(t); }
// The offscreen platform gives the activation to no window when a modal one
// closes; a desktop gives it back.
bool activateAgain(QWidget* w)
{
    QApplication::setActiveWindow(w->window());
    return QTest::qWaitForWindowActive(w->window());
}

// The sale screen takes a lay-by account by the keys alone, from its code
// box: F5, the party menu's Layby button, the surname, the pick list's
// account and Continue.
void chooseLaybyByKeys(QWidget* sales, const char* surname)
{
    const auto press = [](Qt::Key k) { pressKey(k); };
    QCOMPARE(QApplication::focusWidget(), child(sales, "txtCode"));
    press(Qt::Key_F5);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(sales, "cmdLayBy"));
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child(sales, "txtLayByAccount"));
    typeKeys(QLatin1String(surname));
    ModalStep list("", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    press(Qt::Key_Return);
    QVERIFY(list.ran());
    // The offscreen platform gives the activation to no window when a modal
    // one closes; a desktop gives it back.
    QApplication::setActiveWindow(sales->window());
    QVERIFY(QTest::qWaitForWindowActive(sales->window()));
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(sales, "cmdLaybyContinue"));
    press(Qt::Key_Return);
}


// F5, the party menu's first button: the account chooser, the account
// typed and taken with F2.
void chooseAccountByKeys(QWidget* sales, const char* accountNo)
{
    pressKey(Qt::Key_F5);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(sales, "cmdDebtorAcc"));
    ModalStep chooser("frmAccountSearch", [accountNo](QWidget* w) {
        typeInto(child(w, "txtAccountNo"), QLatin1String(accountNo));
        QTest::keyClick(child(w, "txtAccountNo"), Qt::Key_Tab);
        pressKey(Qt::Key_F2);
    });
    pressKey(Qt::Key_Return);
    QVERIFY(chooser.ran());
    QVERIFY(activateAgain(sales));
}

// F5, Tab to the party menu's Customer button, Enter, the surname, Enter,
// the pick list's Enter and Continue: the cash customer on the sale.
// `listed`, when given, gets the points the pick list showed beside her.
void chooseCustomerByKeys(QWidget* sales, const char* surname, QString* listed = nullptr)
{
    const auto press = [](Qt::Key k) { pressKey(k); };
    press(Qt::Key_F5);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(sales, "cmdCustomer"));
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child(sales, "txtCustomer"));
    typeKeys(QLatin1String(surname));
    ModalStep list("", [listed](QWidget* w) {
        auto* grid = w->findChild<QTableWidget*>();
        for (int c = 0; listed && grid && c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == QLatin1String("Loyalty Points") && grid->item(0, c))
                *listed = grid->item(0, c)->text();
        QTest::keyClick(w, Qt::Key_Return);
    });
    press(Qt::Key_Return);
    QVERIFY(list.ran());
    QVERIFY(activateAgain(sales));
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(sales, "cmdContinue"));
    press(Qt::Key_Return);
}

// The amount tendered left short: Tab opens the split window, where the
// rest of the sale is paid in `tender` (the balance it proposes taken as it
// stands) and OK closes it; the sale screen active again.
void restPaidInSplitWindow(QWidget* sales, const char* tender)
{
    ModalStep tenders("frmSalesTenders", [tender](QWidget* w) {
        auto* grid = child<QTableWidget>(w, "dgBanking");
        QCOMPARE(QApplication::focusWidget(), grid);
        while (grid->item(grid->currentRow(), 2)->text() != QLatin1String(tender)) QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        pressKey(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child<QPushButton>(w, "cmdOK"));
        QCOMPARE(child(w, "txtBalance")->text(), QStringLiteral("0.00"));
        pressKey(Qt::Key_Return);
    });
    pressKey(Qt::Key_Tab);
    QVERIFY(tenders.ran());
    QVERIFY(activateAgain(sales));
}

// The cash the readings expect in the drawer: the day's documents in the
// till's cash tender (8), those after the past days' cash-ups.
Money cashExpectedInTheDrawer(DbConnection& db)
{
    const auto takings =
        tillcash::tillTakings(db, {session().branch.branchNo, *tillcash::CashUp::firstOfDay(db), 1000, std::nullopt}, IsCashPickupReported());
    Money drawer;
    for (const auto& t : takings)
        if (t.tenderId == 8) drawer += t.total;
    return drawer;
}

// What the sale screen shows while the supervisor authorises a return: the
// caption of its total and the figure.
struct ShownAtReturn {
    QString caption;
    QString figure;
    QString beside;  // lblOtherChange: money in another tender's currency
    bool picked = false;
    bool authorised = false;
};

// A return at the till by the keys alone, from the code box: F10, the
// sale's number and Tab, the reason and Tab (the first line selected); for
// each line of the picker in turn the units typed, Enter and Enter on the
// price (an empty text leaves the line out: Down); F2, and the supervisor
// authorises.
ShownAtReturn returnByTheKeys(QWidget* sales, qint64 sale, const QStringList& units)
{
    ShownAtReturn shown;
    const auto press = [](Qt::Key k) { pressKey(k); };
    ModalStep picker("frmSalesReturn", [&](QWidget* w) {
        QCOMPARE(QApplication::focusWidget(), child(w, "txtTransno"));
        typeKeys(QString::number(sale));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child(w, "txtReturnReason"));
        typeKeys(QStringLiteral("Not wanted"));
        press(Qt::Key_Tab);
        auto* grid = child<QTableView>(w, "dgReturns");
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->model()->rowCount(), int(units.size()));
        for (const QString& u : units) {
            if (u.isEmpty()) {
                press(Qt::Key_Down);
                continue;
            }
            press(Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), child(w, "txtReturnQty"));
            typeKeys(u);
            press(Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), child(w, "txtReturnPrice"));
            press(Qt::Key_Return);
        }
        shown.picked = true;
        press(Qt::Key_F2);
    });
    ModalStep authorise("frmAuthorise", [&](QWidget* w) {
        shown.caption = child<QLabel>(sales, "lblTotal")->text();
        shown.figure = child(sales, "txtSum")->text();
        shown.beside = child<QLabel>(sales, "lblOtherChange")->text();
        shown.authorised = true;
        authoriseAsSupervisor(w);
    });
    press(Qt::Key_F10);
    (void)test::pointerBack();
    QApplication::setActiveWindow(sales->window());
    (void)QTest::qWaitForWindowActive(sales->window());
    return shown;
}

// The drawer kicks the till's receipt printer (the demo's slips file) has had.
int drawerKicks()
{
    QFile f(demoSlipFile());
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return int(f.readAll().count(documents::codes::drawerKick()));
}

// The pole display of the till on the pseudo-terminal.
bool poleOn(DbConnection& db, PtyPeer& pty)
{
    if (!pty.isValid()) return false;
    db.execute("UPDATE SETUP SET USEPOLEDISPLAY = 1");
    QFile ini(Workstation::path("Tillno.ini"));
    if (!ini.open(QIODevice::Append)) return false;
    ini.write(("POLEDISPLAYPORT=" + pty.slaveName() + "\r\n").toLatin1());
    return true;
}

// The pole display's messages since the last look, each after its clear.
QStringList poleMessages(PtyPeer& pty)
{
    QStringList out;
    for (const QByteArray& m : pty.readAll().split(0x0C)) out << QString::fromLatin1(m);
    out.removeFirst();
    return out;
}

class TstDemoShop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The demo users' passwords are hashed with the smallest work factors (a
    // login verifies with the factors its hash was made with): the
    // interactive ones cost a tenth of a second and 64 MB each time.
    void initTestCase() { security::useFastPasswordHashing(true); }
    void init() { test::resetTestSession(); }

    void aStopBetweenSchemaAndDemoRowsLeavesNothingHalfMade()
    {
        test::TestEnv env;
        SchemaRegistry schema;
        registerSchemas(schema);
        // The program stops after the first subsystems' rows went in.
        bool stopped = false;
        try {
            makeDemoDatabase(env.db(), schema, [](DbConnection& db) {
                reference::addDemoRows(db);
                security::addDemoRows(db);
                throw AppError(5, QStringLiteral("stopped"));
            });
        } catch (const AppError&) {
            stopped = true;
        }
        QVERIFY(stopped);
        QCOMPARE(env.db().transactionDepth(), 0);
        // No tables without users: the next start sees a new database.
        QVERIFY(!env.db().tableExists("SETUP"));
        QVERIFY(!env.db().tableExists("SYSTEMUSERS"));
        QVERIFY(!env.db().tableExists("PRODUCTS"));
        QCOMPARE(SchemaRegistry::installedVersion(env.db(), "reference"), 0);

        // The next start makes it whole, and a later one adds nothing twice.
        QVERIFY(makeDemoDatabase(env.db(), schema));
        QVERIFY(!makeDemoDatabase(env.db(), schema));
        auto count = [&](const char* sql) { return env.db().scalar(QLatin1String(sql)).toInt(); };
        QCOMPARE(count("SELECT COUNT(*) FROM SYSTEMUSERS"), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM SYSTEMACCESS"), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM SYSTEMUSERS WHERE USERRANKING = 1"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM SHOPSECTIONS"), 4);
        QCOMPARE(count("SELECT COUNT(*) FROM SHOPSECTIONS S INNER JOIN SETUP T ON T.DISPENSARYSECTIONID = S.SECTIONID "
                       "WHERE S.SECTIONNAME = 'Dispensary'"),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM DEPARTMENTS"), 10);
        QVERIFY(count("SELECT COUNT(*) FROM PRODUCTS WHERE PRODUCTCODE >= 12") >= 200);
        // Every product has its own bar code (but the compounds' own, which
        // are made without one), a supplier that exists and stock lines.
        QCOMPARE(count("SELECT COUNT(DISTINCT BARCODE) FROM PRODUCTS WHERE PRODUCTCODE >= 12 AND PRODUCTCODE NOT IN "
                       "(SELECT COMPOUNDPRODUCTCODE FROM COMPOUNDS WHERE COMPOUNDPRODUCTCODE IS NOT NULL)"),
                 count("SELECT COUNT(*) FROM PRODUCTS WHERE PRODUCTCODE >= 12 AND PRODUCTCODE NOT IN "
                       "(SELECT COMPOUNDPRODUCTCODE FROM COMPOUNDS WHERE COMPOUNDPRODUCTCODE IS NOT NULL)"));
        QCOMPARE(count("SELECT COUNT(*) FROM COMPOUNDS WHERE COMPOUNDLINENO = 1"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM PRODUCTS P WHERE P.PRODUCTCODE >= 12 AND NOT EXISTS "
                       "(SELECT 1 FROM SUPPLIERS S WHERE S.SUPPLIERCODE = P.SUPPLIERCODE)"),
                 0);
        QCOMPARE(count("SELECT COUNT(*) FROM PRODUCTS P WHERE P.PRODUCTCODE >= 12 AND NOT EXISTS "
                       "(SELECT 1 FROM STOCKMAST M WHERE M.PRODUCTCODE = P.PRODUCTCODE)"),
                 0);
        QVERIFY(count("SELECT COUNT(*) FROM STOCKMAST WHERE PACKSIZE > 1") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM STOCKMAST WHERE QUANTITY > 0") > 100);
        QCOMPARE(count("SELECT COUNT(*) FROM SUPPLIERS WHERE GLACCOUNTID > 0"), 5);
        QCOMPARE(count("SELECT COUNT(*) FROM CREDITOR_BALS"), 5);
        // The demo's creditor journal (75.00 on the second supplier) is a
        // credit journal: it raises that supplier's total owing and its
        // balance alike, credits its own ledger account and debits the
        // supplier adjustments account.
        const int journalSupplier = count("SELECT SUPPLIERCODE FROM TRANSACTIONS WHERE TRANTYPE = 35 AND LINETOTAL = 75 AND PRODUCTCODE = 5");
        QVERIFY(journalSupplier > 0);
        const creditors::CreditorListing owed = creditors::CreditorLedger::totals(env.db(), journalSupplier, Clock::today());
        QCOMPARE(owed.owing - owed.opening, Money(75));
        QCOMPARE(Money::fromVariant(env.db().scalar("SELECT CURRENT_BALANCE FROM CREDITOR_BALS WHERE SUPPLIERCODE = ?", {journalSupplier})),
                 owed.owing);
        QCOMPARE(count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS G INNER JOIN TRANSACTIONS X ON X.TRANSNO = G.TRANSNO "
                       "INNER JOIN SUPPLIERS S ON S.SUPPLIERCODE = X.SUPPLIERCODE WHERE X.TRANTYPE = 35 AND G.ACCOUNTID = S.GLACCOUNTID "
                       "AND G.CR_AMOUNT = 75"),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS G INNER JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID "
                       "WHERE G.REF LIKE 'Creditor Journal -%' AND A.MAINACCOUNTNO = '4200' AND G.DR_AMOUNT = 75"),
                 1);
        // Two expense journals, last week's and today's, each listed by its
        // effective date and both by today's capturing date.
        QCOMPARE(count("SELECT COUNT(DISTINCT EXPENSEJOURNALID) FROM EXPENSEJOURNALS"), 2);
        const QDate today = Clock::today();
        const auto expenses = [&](const QDate& from, const QDate& to, bool captured) {
            return creditors::ExpenseJournal::LoadExpenses(env.db(), creditors::ExpenseRange{from, to, captured});
        };
        QCOMPARE(expenses(today.addDays(-7), today.addDays(-7), false).lines.size(), 2);
        QCOMPARE(expenses(today, today, false).lines.size(), 2);
        QCOMPARE(expenses(today, today, true).lines.size(), 4);
        QCOMPARE(expenses(today.addDays(-7), today, false).total, Money(1950));
        QCOMPARE(count("SELECT COUNT(*) FROM DEBTOR_CLASSES"), 3);
        // Six customers' accounts and the medical aid's.
        QCOMPARE(count("SELECT COUNT(*) FROM DEBTORS WHERE GLACCOUNTID > 0"), 7);
        QCOMPARE(count("SELECT COUNT(*) FROM TAXCODES"), 3);
        // A changed cost revalues the stock on hand in either direction; a few
        // lines have a price history.
        QCOMPARE(count("SELECT COUNT(*) FROM ACC_JOURNALSETUP J INNER JOIN TRANTYPE T ON T.TRANTYPE = J.TRANTYPE "
                       "WHERE T.DESCRIPTION IN ('PRICECHANGEUP', 'PRICECHANGEDOWN') AND J.COSTTYPEID = 1"), 4);
        QCOMPARE(count("SELECT COUNT(*) FROM PRICEHISTORY WHERE NEWCOST > OLDCOST AND OLDCOST > 0"), 3);
        // Two deliveries of the first supplier were received: five lines on
        // two notes, posted to stock, the VAT account and the supplier's own
        // account, seen in the stock lines' history.
        QCOMPARE(count("SELECT COUNT(DISTINCT X.TRANSNO) FROM TRANSACTIONS X INNER JOIN TRANTYPE T ON T.TRANTYPE = X.TRANTYPE "
                       "WHERE T.MODULE = 'Receiving'"),
                 2);
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS X INNER JOIN TRANTYPE T ON T.TRANTYPE = X.TRANTYPE WHERE T.MODULE = 'Receiving'"), 5);
        QCOMPARE(count("SELECT COUNT(*) FROM ACC_JOURNALSETUP J INNER JOIN TRANTYPE T ON T.TRANTYPE = J.TRANTYPE WHERE T.MODULE = 'Receiving'"),
                 3);
        QCOMPARE(count("SELECT COUNT(*) FROM (SELECT TRANSNO FROM ACC_GLTRANSACTIONS WHERE REF LIKE 'PURCH/RECP-%' GROUP BY TRANSNO "
                       "HAVING SUM(DR_AMOUNT) = SUM(CR_AMOUNT) AND SUM(DR_AMOUNT) > 0) X"),
                 2);
        QCOMPARE(count("SELECT COUNT(*) FROM STOCKMAST WHERE WAREHOUSEID = 2"), 1);
        // One pack returned to a supplier yesterday: its stock left at once
        // (confirmed by its saver), its journal balanced under its number,
        // the supplier's own ledger account debited with its value.
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS X INNER JOIN TRANTYPE T ON T.TRANTYPE = X.TRANTYPE "
                       "WHERE T.MODULE = 'Returns' AND X.CONFIRMEDBY = X.USERID AND X.ACC_PAYMENT > 0 AND X.QUANTITY = X.PACKSIZE"),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ACC_JOURNALSETUP J INNER JOIN TRANTYPE T ON T.TRANTYPE = J.TRANTYPE WHERE T.MODULE = 'Returns'"), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS G INNER JOIN TRANSACTIONS X ON X.TRANSNO = G.TRANSNO AND X.TRANSLINENO = 1 "
                       "INNER JOIN TRANTYPE T ON T.TRANTYPE = X.TRANTYPE INNER JOIN SUPPLIERS S ON S.SUPPLIERCODE = X.SUPPLIERCODE "
                       "WHERE T.MODULE = 'Returns' AND G.ACCOUNTID = S.GLACCOUNTID AND G.DR_AMOUNT = X.ACC_PAYMENT AND G.CR_AMOUNT = 0"),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM (SELECT TRANSNO FROM ACC_GLTRANSACTIONS WHERE REF LIKE 'PURCH/RTN-%' GROUP BY TRANSNO "
                       "HAVING SUM(DR_AMOUNT) = SUM(CR_AMOUNT) AND SUM(DR_AMOUNT) > 0) X"),
                 1);
        {
            // The last delivery's first line (the demo's past sales came later).
            const auto received = env.db().firstRow("SELECT PRODUCTCODE, PACKSIZE, QTYLEFT FROM TRANSACTIONS WHERE TRANSLINENO = 1 AND "
                                                    "TRANTYPE IN (SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = 'Receiving') "
                                                    "ORDER BY TRANSNO DESC");
            QVERIFY(received);
            const auto history = catalogue::StockList::history(env.db(), received->value(0).toInt(), Quantity::fromVariant(received->value(1)));
            QCOMPARE(history.size(), 2);
            QCOMPARE(history.last().qtyLeft, Quantity::fromVariant(received->value(2)));
        }
        QVERIFY(count("SELECT COUNT(*) FROM TRANTYPE WHERE TRANTYPE = 3 AND TENDEREXCHANGE > 1") == 1);
        // A transfer receipt from the second branch: one line naming it,
        // its journal balanced.
        QCOMPARE(count("SELECT COUNT(*) FROM BRANCHES WHERE BRANCHNO = 2 AND LOCAL = 0"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS X INNER JOIN TRANTYPE T ON T.TRANTYPE = X.TRANTYPE "
                       "WHERE T.MODULE = 'IBT Receipt' AND X.IBT_BRANCH = 2 AND X.GRNO = X.TRANSNO"),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM (SELECT TRANSNO FROM ACC_GLTRANSACTIONS WHERE REF LIKE 'IBT/RECP-%' GROUP BY TRANSNO "
                       "HAVING SUM(DR_AMOUNT) = SUM(CR_AMOUNT) AND SUM(DR_AMOUNT) > 0) X"),
                 1);
        // A closed stocktake of one bin: a loss and a gain line, each in its
        // document; no bin open, no stocktake running.
        QVERIFY(count("SELECT COUNT(*) FROM STOCKTAKES") > 10);
        QCOMPARE(count("SELECT COUNT(*) FROM STOCKTAKELOGS WHERE CLOSEDBY <> 0"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM STOCKTAKELOGS WHERE CLOSEDBY = 0"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                       "WHERE Y.MODULE IN ('StocktakeReturns', 'StocktakeReceiving')"),
                 2);
        QCOMPARE(count("SELECT COUNT(DISTINCT TRANSNO) FROM STOCKTAKELOGS L INNER JOIN TRANSACTIONS T "
                       "ON T.TRANSNO IN (L.RETURNSTRANSNO, L.RECEIPTTRANSNO)"),
                 2);
        QCOMPARE(count("SELECT COUNT(*) FROM SETUP WHERE STOCKTAKERUNNING <> 0"), 0);
        // Two cycle counts: one posted (a loss and a gain, each journal
        // balanced), one of two lines waiting with its authoriser.
        QCOMPARE(count("SELECT COUNT(DISTINCT CYCLECOUNTID) FROM STOCKCYCLECOUNT"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM STOCKCYCLECOUNT WHERE CONFIRMEDBY <> 0"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                       "WHERE Y.MODULE IN ('CycleCountReturns', 'CycleCountReceiving')"),
                 2);
        QCOMPARE(count("SELECT COUNT(*) FROM (SELECT TRANSNO FROM ACC_GLTRANSACTIONS WHERE REF LIKE 'Stock Adjust - %' GROUP BY TRANSNO "
                       "HAVING SUM(DR_AMOUNT) = SUM(CR_AMOUNT) AND SUM(DR_AMOUNT) > 0) X"),
                 2);
        {
            const QList<stock::WaitingCount> waiting = stock::waitingCycleCounts(env.db());
            QCOMPARE(waiting.size(), 1);
            QCOMPARE(waiting.first().doneBy, QStringLiteral("Till Operator"));
            QCOMPARE(waiting.first().authorisedBy, QStringLiteral("Shift Supervisor"));
            QCOMPARE(stock::cycleCountDetail(env.db(), waiting.first().cycleCountId).size(), 2);
        }
        // Three manufacturing orders on demo debtors: two open, the oldest closed.
        QCOMPARE(count("SELECT COUNT(*) FROM VIEW_MNU_ORDERS V INNER JOIN DEBTORS D ON D.ACCOUNTID = (SELECT ACCOUNTID FROM MNU_ORDERS O "
                       "WHERE O.ORDERNO = V.ORDERNO AND O.ORDERLINENO = 1)"),
                 3);
        QCOMPARE(stock::openMnuOrders(env.db(), std::nullopt, 10).size(), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM MNU_ORDERSCLOSED"), 1);
        // One open order has the materials of its first line posted.
        QVERIFY(count("SELECT COUNT(*) FROM TRANSACTIONS T INNER JOIN MNU_ORDERS O ON O.ORDERNO = T.DOCNO AND O.ORDERLINENO = 1 "
                      "WHERE T.REFERENCE = '1' AND T.CONFIRMEDBY <> 0") > 0);
        QVERIFY(count("SELECT NEXTMNUORDERNO FROM CONTROLS") > count("SELECT MAX(ORDERNO) FROM MNU_ORDERS"));
        // One of the open ones part handed over: one issue of its first line in full.
        QCOMPARE(count("SELECT COUNT(DISTINCT ORDERISSUEID) FROM MNU_ORDERSISSUED"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM MNU_ORDERS O INNER JOIN MNU_ORDERSISSUED I ON I.ORDERNO = O.ORDERNO "
                       "AND I.ORDERLINENO = O.ORDERLINENO WHERE O.ORDERLINENO = 1 AND O.QTYGIVEN = O.QUANTITY AND O.QTYGIVEN = I.QTYGIVEN "
                       "AND O.ORDERNO NOT IN (SELECT ORDERNO FROM MNU_ORDERSCLOSED)"),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM MNU_ORDERS WHERE QTYGIVEN <> 0"), 1);
        // The counters run on past the demo rows.
        QVERIFY(count("SELECT NEXTPRODUCTNO FROM CONTROLS") > count("SELECT MAX(PRODUCTCODE) FROM PRODUCTS"));
        QCOMPARE(count("SELECT NEXTUSERID FROM CONTROLS"), 4);
        QCOMPARE(count("SELECT NEXTACCCLASSNO FROM CONTROLS"), 4);
        // The delivered modules all carry a class, so they can be granted.
        QVERIFY(count("SELECT COUNT(*) FROM POS_SYSTEMMODULES") >= 13);
        QCOMPARE(count("SELECT COUNT(*) FROM POS_SYSTEMMODULES WHERE FRIENDINDEX IS NULL"), 0);

        // Every debtor and supplier balance ages at today, each debtor's at
        // what it owes; ACC003's ageing in the debtor reports fills every
        // column.
        QCOMPARE(reports::runAgeing(env.db(), reports::AgeingLedger::Creditors, 9, Clock::today()), 5);
        QCOMPARE(reports::runAgeing(env.db(), reports::AgeingLedger::Debtors, 9, Clock::today()), 7);
        {
            QStringList differ;
            QSqlQuery q = env.db().exec("SELECT A.ACCOUNTID, A.CLOSINGBALANCE, B.CURRENT_BALANCE FROM TEMP_ACCAGEING A INNER JOIN "
                                        "DEBTOR_BALS B ON B.ACCOUNTID = A.ACCOUNTID WHERE A.TILLNO = 9");
            while (q.next())
                if (Money::fromVariant(q.value(1)) != Money::fromVariant(q.value(2)))
                    differ << QString("%1: %2 against %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
            QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));
        }
        debtors::AgeingPeriods periods;
        debtors::BuildAgeingPeriods(Clock::today().toString("dd/MM/yyyy"), periods);
        const auto start = [&periods](int row) { return debtors::readDateText(periods[row][0]); };
        debtors::RecalcDebtorAgeing(env.db(), "ACC003", "ACC003", start(0), Clock::today(), start(1), start(2), start(3), start(4), true);
        const auto aged = env.db().firstRow(
            "SELECT B.ARREARS_CURRENT, B.ARREARS_30DAYS, B.ARREARS_60DAYS, B.ARREARS_90DAYS, B.ARREARS_120DAYS, B.REP_CLBAL "
            "FROM DEBTOR_BALS B INNER JOIN DEBTORS D ON D.ACCOUNTID = B.ACCOUNTID WHERE D.ACCOUNTNO = 'ACC003'");
        QVERIFY(aged.has_value());
        QStringList columns;
        for (int i = 0; i < 6; ++i) columns << Money::fromVariant(aged->value(i)).toString(2);
        for (int i = 0; i < 5; ++i) QVERIFY2(Money::fromVariant(aged->value(i)) > Money(), qPrintable(columns.join(" ")));
    }

    // On the demo, every debtor's and supplier's age columns add up to its
    // balance (to 0 where the balance is below 0), whatever day the
    // analysis is run for: the day the demo was made, the days after it,
    // the month's end.
    void theDemoAgeingAddsUpInEveryRow_data()
    {
        QTest::addColumn<int>("daysLater");  // -1: the ageing window's opening date, 31/01/2013
        QTest::addColumn<bool>("monthEnd");
        QTest::newRow("the window's opening date") << -1 << false;
        QTest::newRow("the day it was made") << 0 << false;
        QTest::newRow("the day after") << 1 << false;
        QTest::newRow("a week later") << 7 << false;
        QTest::newRow("the month's end") << 0 << true;
        QTest::newRow("the next month's end") << 31 << true;
    }
    void theDemoAgeingAddsUpInEveryRow()
    {
        QFETCH(int, daysLater);
        QFETCH(bool, monthEnd);
        test::TestEnv env{{}, test::demoShopSeed()};
        QDate day = daysLater < 0 ? QDate(2013, 1, 31) : Clock::today().addDays(daysLater);
        if (monthEnd) day = QDate(day.year(), day.month(), day.daysInMonth());
        for (const auto ledger : {reports::AgeingLedger::Debtors, reports::AgeingLedger::Creditors}) {
            QVERIFY(reports::runAgeing(env.db(), ledger, 9, day) > 0);
            Rows rows = env.db().rows(
                "SELECT COALESCE(D.ACCOUNTNO, CAST(A.SUPPLIERCODE AS VARCHAR(20))), A.CLOSINGBALANCE, A.ARREARSCURRENT, A.ARREARS30DAYS, "
                "A.ARREARS60DAYS, A.ARREARS90DAYS, A.ARREARS120DAYS FROM TEMP_ACCAGEING A LEFT JOIN DEBTORS D ON D.ACCOUNTID = A.ACCOUNTID "
                "WHERE A.TILLNO = 9 ORDER BY A.ROWNO");
            bool owing = false;
            while (rows.next()) {
                const Money balance = Money::fromVariant(rows.value(1));
                Money sum;
                QStringList shown{rows.value(0).toString(), balance.toString(2)};
                for (int c = 2; c <= 6; ++c) {
                    sum += Money::fromVariant(rows.value(c));
                    shown << Money::fromVariant(rows.value(c)).toString(2);
                }
                QVERIFY2(sum == (balance < Money() ? Money() : balance), qPrintable(shown.join(" ")));
                owing = owing || balance > Money();
            }
            if (daysLater >= 0) QVERIFY(owing);
        }
    }

    void adminLogsInSuperAuthorisesAndAProductSaves()
    {
        DemoShop shop;
        frmMenu* menu = shop.login("admin", "admin");
        QVERIFY2(menu, qPrintable(shop.env.messages().texts().join(" | ")));
        // The administrator may not authorise himself; the supervisor does.
        shop.authoriseWith("super", "super");
        menu->action("menuProducts")->trigger();
        QCOMPARE(shop.dialogs, 1);
        QVERIFY2(shop.opened("frmProducts"), qPrintable(shop.env.messages().texts().join(" | ")));
        QWidget* w = shop.active("frmProducts");
        QVERIFY(w);
        // The demo's departments are there (the dispensary's are not offered).
        auto* dept = child<QComboBox>(w, "cboDeptName");
        QVERIFY(dept->count() >= 8);
        QCOMPARE(dept->findText("Prescription Meds"), -1);

        const int next = shop.count("SELECT NEXTPRODUCTNO FROM CONTROLS");
        click(w, "cmdAdd");
        QCOMPARE(child(w, "TxtProductCode")->text(), QString::number(next));
        typeInto(child(w, "txtProduct"), "Rooibos Tea 40 Bags");
        typeInto(child(w, "txtBarCode"), "2009999999994");
        child(w, "txtSuppCode")->setText(shop.env.db().scalar("SELECT MIN(SUPPLIERCODE) FROM SUPPLIERS").toString());
        dept->setFocus(Qt::TabFocusReason);
        dept->setCurrentIndex(dept->findText("Beverages"));
        typeInto(child<QComboBox>(w, "cboBinLocation"), "Front Shelves");
        typeInto(child(w, "txtReorderLevel"), "4");
        typeInto(child(w, "txtReorderQty"), "12");
        typeInto(child(w, "txtCost"), "20");
        typeInto(child(w, "txtSelling"), "27.60");
        child(w, "txtBatchNo")->setFocus(Qt::TabFocusReason);
        QCOMPARE(child(w, "txtSelling")->text(), QStringLiteral("27.60"));
        shop.env.messages().clear();
        shop.authoriseWith("super", "super");
        click(w, "cmdUpdate");
        QVERIFY2(shop.env.messages().boxes.isEmpty(), qPrintable(shop.env.messages().texts().join(" | ")));
        QCOMPARE(shop.dialogs, 2);
        QCOMPARE(shop.env.db().scalar("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?", {next}).toString(),
                 QStringLiteral("Rooibos Tea 40 Bags"));
        QCOMPARE(shop.env.db().scalar("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE = ?", {next}).toInt(), 1);
    }

    void adminGrantsHimselfTheHiddenLedgerWindowsAndOpensThem()
    {
        DemoShop shop;
        frmMenu* menu = shop.login("admin", "admin");
        QVERIFY(menu);
        for (const QString& item : kHiddenLedgerItems) QVERIFY2(!menu->action(item)->isVisible(), qPrintable(item));

        shop.authoriseWith("super", "super");
        menu->action("cmdPermissions")->trigger();
        QWidget* w = shop.active("frmUserPermissions");
        QVERIFY(w && w->isVisible());
        auto* group = child<QComboBox>(w, "autoUserGroup");
        typeInto(group, "Administrators");
        QTest::keyClick(group, Qt::Key_Tab);
        auto* modules = child<QTableWidget>(w, "dgModules");
        QStringList offered;
        for (int r = 0; r < modules->rowCount(); ++r) offered << modules->item(r, 1)->text();
        for (const char* name : {"Accounts Setup", "Email Statements", "General Ledger Reports"})
            QVERIFY2(offered.contains(QLatin1String(name)), qPrintable(offered.join(", ")));
        click(w, "cmdGiveAll");
        shop.env.messages().clear();
        shop.authoriseWith("super", "super");
        click(w, "cmdSave");
        QCOMPARE(shop.env.messages().texts(), QStringList{"User permissions updated successfully"});
        QCOMPARE(shop.count("SELECT COUNT(*) FROM POS_USERPERMISSIONS WHERE GROUPID = 1"), offered.size());

        // At the next login the items show, and each opens its window.
        menu = shop.login("admin", "admin");
        QVERIFY(menu);
        for (const QString& item : kHiddenLedgerItems) {
            QVERIFY2(menu->action(item)->isVisible(), qPrintable(item));
            QVERIFY2(menu->action(item)->isEnabled(), qPrintable(item));
        }
        const QList<QPair<const char*, const char*>> items{{"mnuAccTypes", "frmAccAccountTypes"},
                                                           {"mnuAccounts", "frmAccAccountNames"},
                                                           {"mnuAutoJnlSetup", "frmAccJournalSetup"},
                                                           {"mnuAutoJournalSetup", "frmAccJournalSetUpTenders"},
                                                           {"menuEmailStatements", "frmEmailing"},
                                                           {"mnuJournals", "frmAccJournals"},
                                                           {"mnuMonthEndPrepare", "frmMonthEndPrepare"}};
        for (const auto& [item, window] : items) {
            menu->action(QLatin1String(item))->trigger();
            QVERIFY2(shop.opened(window), window);
        }
        // Business expenses: an administrator's authorisation opens them.
        shop.authoriseWith("super", "super");
        menu->action(QStringLiteral("mnuBusinessExpenses"))->trigger();
        QVERIFY(shop.opened("frmExpenses"));
        // The demo ledger's journals: one posted, one waiting, and as many
        // of the petty-cash book.
        QCOMPARE(shop.count("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_JOURNALS WHERE POSTEDBY = 0"), 2);
        QCOMPARE(shop.count("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_JOURNALS WHERE POSTEDBY <> 0"), 2);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE REF = 'DEMO'"), 2);
        QCOMPARE(shop.count("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_JOURNALS WHERE POSTEDBY = 0 AND CASHACCOUNTID <> 0"), 1);
        // The float's rows: the sales account, the cash control and the petty cash.
        QCOMPARE(shop.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE REF = 'PC-DEMO'"), 3);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM ACC_JOURNALSETUP_TENDERS WHERE TENDERTYPE = 3"), 1);
        // Three months of takings, cost of goods sold, rent and electricity,
        // two rows a journal, on the sales, cost of sales and expense accounts
        // the statement reads.
        QCOMPARE(shop.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE REF LIKE 'DEMO-%'"), 24);
        QCOMPARE(shop.count("SELECT COUNT(DISTINCT A.ACCOUNTYPEID) FROM ACC_GLTRANSACTIONS T INNER JOIN ACC_ACCOUNTNAMES A ON "
                            "A.ACCOUNTID = T.ACCOUNTID WHERE T.REF LIKE 'DEMO-%' AND A.ACCOUNTYPEID IN (1, 4, 11)"),
                 3);
    }

    void toolbarButtonsPassTheMenuItemsGate()
    {
        DemoShop shop;
        frmMenu* menu = shop.login("till", "till1");
        QVERIFY(menu);
        auto* products = child<QToolButton>(menu, "cmdToolProducts");
        // Cancelled: nothing opens.
        shop.authoriseWith(QString(), QString());
        QTest::mouseClick(products, Qt::LeftButton);
        QCOMPARE(shop.dialogs, 1);
        QVERIFY(!shop.opened("frmProducts"));
        // The supervisor authorises: the product window opens, as from the menu.
        shop.authoriseWith("super", "super");
        QTest::mouseClick(products, Qt::LeftButton);
        QCOMPARE(shop.dialogs, 2);
        QVERIFY(shop.opened("frmProducts"));
    }

    // The README's first sale, by the keys alone, as the till operator: the
    // screen opens on an open trading day; a scanned barcode and Enter open
    // the item, F3 takes it; Alt+T takes the tender list (Cash first), Tab
    // the amount tendered, F2 saves. No box on the way, and the slip lands
    // in the demo's slip file with the shop, the date, each line with its
    // VAT mark, the tender and the change. Then the cashier's guide's other
    // cash: a pick-up, a delivery paid at COD IN and loyalty points bought;
    // the till's cash book holds what the drawer holds, and the day ends.
    void aFirstSaleByTheKeysPrintsItsSlip()
    {
        DemoShop shop;
        // The till's cash book: the cash tender's, as its setup names it.
        const QVector<ledger::SetupLine> cashBook = ledger::loadTenderSetup(shop.env.db(), 8);
        QCOMPARE(cashBook.size(), 1);
        const auto book = [&] { return accountBalance(shop.env.db(), cashBook.first().accountId); };
        const Money bookBefore = book();
        QWidget* sales = shop.tillSaleScreen();
        QVERIFY2(sales, qPrintable(shop.env.messages().texts().join(" | ")));
        auto* code = child(sales, "txtCode");
        QCOMPARE(QApplication::focusWidget(), code);
        auto scan = [&](const char* barcode) {
            const bool scanned = test::scanIntoBasket(sales, barcode);
            QVERIFY2(scanned, qPrintable(shop.env.messages().texts().join(" | ")));
        };
        scan("2000000000268");  // Paracetamol Tabs Regular, 5.59, VAT
        scan("2000000001784");  // White Rice 1kg, 2.64, zero-rated
        QCOMPARE(child(sales, "txtSum")->text(), QStringLiteral("8.23"));
        QCOMPARE(QApplication::focusWidget(), code);
        pressKey(Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));  // the button's press shows first
        QCOMPARE(child<QComboBox>(sales, "cmbTType")->currentText(), QStringLiteral("Cash"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child(sales, "txtTendered"));
        typeKeys("10");
        pressKey(Qt::Key_F2);
        QVERIFY(test::pointerBack());
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        QCOMPARE(shop.count("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE IN (37, 189)"), 2);
        QCOMPARE(child(sales, "txtChange")->text(), QStringLiteral("1.77"));
        QVERIFY(child(sales, "txtChange")->isVisible());
        QCOMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
        QCOMPARE(sales->focusWidget(), code);  // the next customer's first scan

        QFile slip(demoSlipFile());
        QVERIFY2(slip.open(QIODevice::ReadOnly), qPrintable(demoSlipFile()));
        const QString text = QString::fromLatin1(slip.readAll().replace('\0', ' '));
        const QStringList expected{
            "Demo Branch",
            "1 Market Street",
            QLocale::c().toString(Clock::today(), "dd/MM/yyyy"),
            "Time: ",
            "Paracetamol Tabs Regula             5.59 VT",  // the name cut to its column
            "White Rice 1kg                      2.64 EX",
            "Cash                               10.00",  // the tender
            "Change:",
            "Cash                                1.77",
            "Thank you for shopping with us",
        };
        for (const QString& e : expected) QVERIFY2(text.contains(e), qPrintable(e + "\n" + text.mid(text.indexOf("Invoice Total"))));

        // A pick-up of 5.00 cash saves without a box and lowers the cash
        // the readings expect in the drawer: 8.23 sold, 3.23 left.
        DbConnection& db = shop.env.db();
        tillcash::PickUpTender cash;
        QVERIFY(tillcash::CashPickUp::resolveTender(db, "Cash", 0, cash));
        tillcash::PickUpForm form;
        form.tenderText = "Cash";
        form.amount = "5.00";
        form.docNo = "1";
        form.controlAccountId = tillcash::CashPickUp::controlAccountId(db);
        QVERIFY(tillcash::CashPickUp::save(db, form, cash, {[] {}, {}}));
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        const auto inTheDrawer = [&] { return cashExpectedInTheDrawer(db); };
        QCOMPARE(inTheDrawer(), *Money::parse("3.23"));
        QCOMPARE(book() - bookBefore, *Money::parse("3.23"));

        // A delivery of the rice (COD OUT), paid in cash at COD IN: 5.00
        // handed over, 2.64 paid, 2.36 change.
        const auto press = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { pressKey(k, m); };
        QVERIFY(test::scanIntoBasket(sales, "2000000001784"));
        press(Qt::Key_T, Qt::AltModifier);
        auto* tenders = child<QComboBox>(sales, "cmbTType");
        QTRY_COMPARE(QApplication::focusWidget(), tenders);
        while (tenders->currentText() != QLatin1String("COD OUT") && tenders->currentIndex() < tenders->count() - 1) press(Qt::Key_Down);
        QCOMPARE(tenders->currentText(), QStringLiteral("COD OUT"));
        press(Qt::Key_Tab);
        ModalStep address("frmDeliveryAddress", [&](QWidget* w) {
            for (const char* box : {"txtFirstName", "txtSurname", "txtCellPhoneNo", "txtStreet", "txtArea", "txtCity"})
                QTest::keyClicks(child(w, box), QStringLiteral("Moyo"));
            QTest::keyClick(child(w, "txtCity"), Qt::Key_Return);
        });
        press(Qt::Key_F2);
        QVERIFY(address.ran());
        QVERIFY(test::pointerBack());
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        pos::CodPaymentForm cod;
        cod.tender = "Cash";
        cod.tenderType = 8;
        cod.codType = pos::codPaymentType(db);
        cod.transNo = db.scalar("SELECT MAX(TRANSNO) FROM CODTRANS").toString();
        cod.paying = "2.64";
        cod.tendered = "5.00";
        QVERIFY(pos::ProcessCodPayment(db, cod, *Money::parse("2.64")));
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        // Loyalty points bought with 10.00 in cash.
        pos::Funding funding;
        funding.customerId = 1;
        funding.clientId = db.scalar("SELECT CLIENTID FROM BRANCHES WHERE LOCAL = 1").toInt();
        funding.tenderId = 8;
        funding.prefund = Money(10);
        QCOMPARE(pos::fundLoyaltyPoints(db, funding).outcome, pos::FundingOutcome::Funded);
        QCOMPARE(shop.env.messages().texts(), QStringList{"Loyalty Points Credited"});
        shop.env.messages().clear();
        const Money drawer = inTheDrawer();
        QCOMPARE(drawer, *Money::parse("15.87"));
        QCOMPARE(book() - bookBefore, drawer);

        // The till's cash-up of what is in the drawer, then the Z reading:
        // its question and its outcome are the only boxes; it closes the day,
        // and the next scan is told so.
        const auto first = tillcash::CashUp::firstOfDay(db);
        QVERIFY(first);
        QList<tillcash::CashUpTender> banked = tillcash::CashUp::operatorTenders(db, 2, *first, tillcash::CashUpMode::DayEnd);
        QVERIFY(!banked.isEmpty());
        for (auto& t : banked) t.banked = t.tenderId == 8 ? drawer : Money();
        const tillcash::CashUp::Stamp stamp{session().branch.branchNo, 3, 3};
        QCOMPARE(tillcash::CashUp::save(db, {tillcash::CashUpMode::DayEnd, 2, banked, Clock::today(), {}}, stamp),
                 tillcash::CashUp::SaveResult::Saved);
        shop.env.messages().clear();
        shop.env.messages().answer(MsgAnswer::Yes);
        tillcash::ZRead::SaveInput z;
        z.stamp = {session().branch.branchNo, 3, 3};
        QCOMPARE(tillcash::ZRead::save(db, z), tillcash::ZRead::SaveResult::Saved);
        QCOMPARE(shop.env.messages().texts(), (QStringList{"Do you want to save the Z-Read", "Z-Read Till balances saved successfully"}));
        QCOMPARE(shop.count("SELECT COUNT(*) FROM WORKPLANLOGS WHERE ZREADID = 0"), 0);
        shop.env.messages().clear();
        QApplication::setActiveWindow(sales->window());
        QVERIFY(QTest::qWaitForWindowActive(sales->window()));
        code->setFocus();
        QTest::keyClicks(code, "2000000001784");
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(shop.env.messages().texts(), QStringList{"Invalid Transaction Date. Your Date is outside the trading day(s) range"});
        QCOMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
    }

    // A stored quotation becomes a sale and is tendered by the keys alone:
    // "Sale" in the quotation window fills the basket, closes the quotation
    // window and brings the sale screen forward over the quotation list with
    // the keys in its code box; the tender and F2 save it, the list drops the
    // quotation, and F7 then closes the sale screen, not the list.
    void aQuotationBecomesASaleTenderedByTheKeys()
    {
        DemoShop shop;
        DbConnection& db = shop.env.db();
        QCOMPARE(shop.count("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE IN (37, 189) AND PACKSIZE = 1"), 2);
        // Paracetamol 2 at 5.59 and rice 3 at 2.64: 19.10.
        for (const auto& [line, code, qty, price] : {std::tuple{1, 37, 2, "5.59"}, std::tuple{2, 189, 3, "2.64"}})
            db.execute("INSERT INTO QUOTATIONS (QUOTATIONID, QUOTLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, COSTPRICE, "
                       "CUSTOMERNAME, PHONE, TIMETRANS, SALESTRANSNO) VALUES (900, ?, ?, 1, ?, ?, 1, 'Mr Smith', '0772', ?, 0)",
                       {line, code, qty, QString::fromLatin1(price), Clock::today()});
        frmMenu* menu = shop.login("super", "super");
        QVERIFY(menu);
        shop.env.messages().clear();
        shop.authoriseWith("admin", "admin");
        menu->action("menuQuation")->trigger();
        QWidget* list = shop.active("frmQuotationMain");
        QVERIFY2(list, qPrintable(shop.env.messages().texts().join(" | ")));
        auto* grid = child<QTableView>(list, "dgQuotation");
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("900"));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        ModalStep sell("frmQuatation", [](QWidget* d) {
            QVERIFY(QTest::qWaitForWindowActive(d));
            QCOMPARE(child(d, "txtQuoteId")->text(), QStringLiteral("900"));
            click(d, "cmdSaleQuotation");
        });
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(sell.ran());
        QVERIFY(!shop.opened("frmQuatation"));
        auto* sales = qobject_cast<pos::frmSales*>(shop.loaded("frmSales"));
        QVERIFY(sales && sales->isVisible());
        QCOMPARE(child(sales, "txtSum")->text(), QStringLiteral("19.10"));
        QCOMPARE(sales->state().quoteId, 900);
        // In front of the list, with the keys: the work area's active window
        // and the box the focus goes to when the main window is active (the
        // offscreen platform hands the activation back to no window).
        QCOMPARE(menu->mdiArea()->activeSubWindow(), sales->parentWidget());
        QApplication::setActiveWindow(menu);
        QVERIFY(QTest::qWaitForWindowActive(menu));
        QCOMPARE(QApplication::focusWidget(), child(sales, "txtCode"));

        const auto press = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { pressKey(k, m); };
        press(Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
        QCOMPARE(child<QComboBox>(sales, "cmbTType")->currentText(), QStringLiteral("Cash"));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child(sales, "txtTendered"));
        typeKeys("20");
        press(Qt::Key_F2);
        QVERIFY(test::pointerBack());
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        QCOMPARE(child(sales, "txtChange")->text(), QStringLiteral("0.90"));
        QVERIFY(shop.count("SELECT MIN(SALESTRANSNO) FROM QUOTATIONS WHERE QUOTATIONID = 900") > 0);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QString());  // sold: gone from the list
        QCOMPARE(QApplication::focusWidget(), child(sales, "txtCode"));
        press(Qt::Key_F7);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shop.opened("frmSales"));
        QVERIFY(shop.opened("frmQuotationMain"));
    }

    // Sales in a row at a cashier's speed: each next code is typed while the
    // last sale's progress window is still on view. The window is only seen:
    // the main window keeps the activation and the code box the keys, so
    // each scan opens its item. Then F2 on the emptied screen: the box comes
    // with the progress window put away, Enter takes it down, and the next
    // scan rings up without Esc.
    void salesInARowKeepTheirKeysWhileTheProgressIsOnView()
    {
        DemoShop shop;
        QWidget* sales = shop.tillSaleScreen();
        QVERIFY2(sales, qPrintable(shop.env.messages().texts().join(" | ")));
        auto* code = child(sales, "txtCode");
        auto* basket = child<QTableView>(sales, "dgCode");
        const auto press = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { pressKey(k, m); };
        const auto soldBefore = shop.count("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS WHERE PRODUCTCODE = 189");
        for (int sale = 1; sale <= 6; ++sale) {
            const QByteArray what = "sale " + QByteArray::number(sale);
            QVERIFY2(test::scanIntoBasket(sales, "2000000001784"), what.constData());  // White Rice 1kg, 2.64
            QCOMPARE(basket->model()->rowCount(), 1);
            press(Qt::Key_T, Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
            press(Qt::Key_Tab);
            typeKeys("20");
            press(Qt::Key_F2);
            QCOMPARE(basket->model()->rowCount(), 0);
            // The saved sale's progress window stays up a second; the keys
            // are the sale screen's all the while.
            const QWidget* progress = shop.loaded("frmProgress");
            QVERIFY2(progress && progress->isVisible(), what.constData());
            QTRY_VERIFY2(QApplication::activeWindow() == sales->window(), what.constData());
            QTRY_VERIFY2(QGuiApplication::focusWindow() == sales->window()->windowHandle(), what.constData());
            QVERIFY2(progress->isVisible(), what.constData());
            QVERIFY2(QApplication::focusWidget() == code, what.constData());
        }
        QCOMPARE(shop.count("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS WHERE PRODUCTCODE = 189") - soldBefore, 6);
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());

        // F2 on the screen emptied by F6 (after a sale its total stays on
        // view, and F2 says that nothing was tendered), the last sale's
        // progress window still up.
        press(Qt::Key_F6);
        QVERIFY(shop.loaded("frmProgress")->isVisible());
        const QList<RealBox> boxes = withRealBoxes(shop.env.messages(), [&] { press(Qt::Key_F2); });
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("No products have been selected for the sale"));
        QVERIFY(!boxes.first().progressShown);
        QVERIFY(!shop.loaded("frmProgress")->isVisible());
        QCOMPARE(QApplication::activeWindow(), sales->window());
        QCOMPARE(QApplication::focusWidget(), code);
        QVERIFY(test::scanIntoBasket(sales, "2000000001784"));
        QCOMPARE(basket->model()->rowCount(), 1);
        QVERIFY(test::pointerBack());
    }

    // A day opened and not traded, through the supervisor's login and the
    // main menu: the till operator is given a float, the drawer is opened
    // for it, no customer comes and the operator cashes the float up. The
    // Z reading finds no transaction; the next morning Start Of Day asks,
    // naming the old period and the operator, and Yes opens the new day, in
    // which the till sells at once.
    void aDayOpenedAndNotTradedDoesNotStopTheShop()
    {
        DemoShop shop;
        DbConnection& db = shop.env.db();
        const QDate openedOn = Clock::today();
        QCOMPARE(shop.count("SELECT COUNT(*) FROM WORKPLANLOGS WHERE ZREADID = 0"), 1);
        frmMenu* menu = shop.login("super", "super");
        QVERIFY2(menu, qPrintable(shop.env.messages().texts().join(" | ")));
        const int till = db.scalar("SELECT USERID FROM SYSTEMUSERS WHERE USERNAME = 'till'").toInt();
        QCOMPARE(tillcash::TillFloat::save(db, {till, "Till Operator", "50.00"}), tillcash::TillFloat::Refusal::None);
        QCOMPARE(tillcash::NoSaleDrawer::open(db, "super", "super", {[] {}}), tillcash::NoSaleOutcome::Opened);
        const tillcash::CashUp::Stamp stamp{session().branch.branchNo, session().user.id, session().user.id};
        QCOMPARE(tillcash::CashUp::save(db, {tillcash::CashUpMode::DayEnd, till, {{8, "Cash", Rate(1), Money(50)}}, openedOn, {}}, stamp),
                 tillcash::CashUp::SaveResult::Saved);

        // The evening's Z reading: nothing to close.
        shop.env.messages().clear();
        shop.env.messages().answer(MsgAnswer::Yes);
        shop.authoriseWith("super", "super");
        menu->action("mnuZread")->trigger();
        QWidget* zread = shop.active("frmZRead");
        QVERIFY2(zread, qPrintable(shop.env.messages().texts().join(" | ")));
        click(zread, "cmdSave");
        QCOMPARE(shop.env.messages().texts(), (QStringList{"Do you want to save the Z-Read", "Not transactions found"}));
        click(zread, "cmdClose");

        // The next morning.
        struct ClockBack {
            ~ClockBack() { Clock::setFixed(QDateTime()); }
        } clockBack;
        Clock::setFixed(QDateTime(openedOn.addDays(1), QTime(8, 30)));
        shop.env.messages().clear();
        shop.env.messages().answer(MsgAnswer::Yes);
        shop.authoriseWith("super", "super");
        menu->action("mnuStartOfDay")->trigger();
        QWidget* startOfDay = shop.active("frmStartOfDay");
        QVERIFY2(startOfDay, qPrintable(shop.env.messages().texts().join(" | ")));
        click(startOfDay, "cmdSave");
        const QString day = QLocale::c().toString(openedOn, "dd/MM/yyyy");
        QCOMPARE(shop.env.messages().texts(),
                 (QStringList{QStringLiteral("The trading period from %1 to %1 was never closed by a Z reading and holds no till "
                                             "transaction.\r\nThe cash-ups made in it are closed with it and count in no Z reading:\r\n"
                                             "Till Operator\r\nDo you want the new period to replace it?")
                                  .arg(day),
                              "Start of day prepared successfully"}));
        QCOMPARE(shop.count("SELECT COUNT(*) FROM DAYENDTOTALS WHERE ZREADID = 0"), 0);
        click(startOfDay, "cmdClose");

        // The trading-day check lets the sale through.
        shop.env.messages().clear();
        menu->action("cmdSales")->trigger();
        QWidget* sales = shop.active("frmSales");
        QVERIFY2(sales, qPrintable(shop.env.messages().texts().join(" | ")));
        const bool scanned = test::scanIntoBasket(sales, "2000000001784");
        QVERIFY2(scanned, qPrintable(shop.env.messages().texts().join(" | ")));
        pressKey(Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
        pressKey(Qt::Key_Tab);
        typeKeys("10");
        pressKey(Qt::Key_F2);
        QVERIFY(test::pointerBack());
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        QCOMPARE(shop.count("SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = 189 AND TIMETRANS >= (SELECT MAX(VALIDDAYFROM) FROM WORKPLANLOGS)"),
                 1);
    }

    // A lay-by taken and paid off at the till by the keys alone: the lay-by
    // sale that opens it, a cash sale with change, then three payments into
    // it: one straight after that sale, split over cash and dollars in the
    // split window; one after another cash sale, with change; one paying it
    // off. No box is shown, each receipt closes on the balance stored, the
    // progress window goes by itself and hands the keys back to the sale
    // screen, so the next scan rings up, and the balance paid off is stored
    // as 0.
    void aLaybyIsPaidOffByTheKeysAlone()
    {
        DemoShop shop;
        DbConnection& db = shop.env.db();
        db.execute("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONENO, ACTIVE, CURRENTBALANCE) "
                   "VALUES (1, 'Dube', 'Tendai', '4 Kopje Rd', 'Avondale', 'Harare', '0772000111', 1, 0)");
        auto* sales = qobject_cast<pos::frmSales*>(shop.tillSaleScreen());
        QVERIFY(sales);
        auto* code = child(sales, "txtCode");
        shop.env.messages().clear();
        const auto backTo = [&] { QVERIFY(activateAgain(sales)); };
        const auto balance = [&] { return Money::fromVariant(db.scalar("SELECT CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 1")); };
        const auto boxes = [&] { return shop.env.messages().texts().join(" | "); };
        const auto chooseLayby = [&] { chooseLaybyByKeys(sales, "Dube"); };
        // The tender list by its Alt key, then the amount tendered.
        const auto tender = [&](const char* amount) {
            pressKey(Qt::Key_T, Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
            pressKey(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child(sales, "txtTendered"));
            typeKeys(amount);
        };
        // F2 saves; the progress window goes by itself, and the keys are the
        // sale screen's again, in its code box.
        const auto save = [&](const char* what) {
            test::ProgressWatch progress;
            pressKey(Qt::Key_F2);
            QVERIFY2(progress.percents.contains(100), what);
            QTRY_VERIFY2_WITH_TIMEOUT(!progress.shown(), what, 30000);
            QVERIFY2(test::pointerBack(), what);
            QVERIFY2(QApplication::activeWindow() == sales->window(), what);
            QVERIFY2(QApplication::focusWidget() == code, what);
        };
        const auto cashSale = [&](const char* change) {
            QVERIFY(test::scanIntoBasket(sales, "2000000001784"));  // White Rice 1kg, 2.64
            tender("5");
            save("a cash sale");
            QCOMPARE(child(sales, "txtChange")->text(), QLatin1String(change));
        };
        // A payment into the lay-by, then the next scan, which rings up.
        const auto pay = [&](const char* paid, const char* tendered, bool split) {
            chooseLayby();
            QCOMPARE(child(sales, "txtToSpend")->text(), fmt::money(balance()));
            QCOMPARE(QApplication::focusWidget(), code);
            pressKey(Qt::Key_Return);  // an empty basket takes a payment into the account
            QCOMPARE(QApplication::focusWidget(), child(sales, "txtAccAmountPaid"));
            typeKeys(paid);
            pressKey(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child<QPushButton>(sales, "cmdTenderedType"));
            pressKey(Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
            pressKey(Qt::Key_Tab);
            typeKeys(tendered);
            if (split) {
                // Short: leaving the amount opens the split window, where the
                // rest is paid in dollars.
                restPaidInSplitWindow(sales, "US Dollar");
                if (QTest::currentTestFailed()) return;
                QVERIFY2(shop.env.messages().boxes.isEmpty(), qPrintable(boxes()));
            }
            const Money before = balance();
            save("a payment");
            QVERIFY2(shop.env.messages().boxes.isEmpty(), qPrintable(boxes()));
            QCOMPARE(balance(), before - *Money::parse(QLatin1String(paid)));
            QFile receipt(documents::receiptFilePath());
            QVERIFY(receipt.open(QIODevice::ReadOnly));
            const QByteArray text = receipt.readAll();
            QVERIFY(text.contains("Layby Payment Receipt"));
            const QByteArray closing = "\r\nClosing Bal: " + fmt::money(balance()).rightJustified(27).toLatin1() + "\r\n";
            QVERIFY2(text.contains(closing), text.constData());
        };

        // The lay-by sale: its balance of 0 asks a supervisor to open it again.
        {
            ModalStep authorise("frmAuthorise", authoriseAsSupervisor);
            chooseLayby();
            QVERIFY(authorise.ran());
            backTo();
        }
        QCOMPARE(shop.env.messages().texts(), QStringList{"Layby account has a balance of zero.\r\nAuthorize in order to re-open it"});
        shop.env.messages().clear();
        QCOMPARE(child(sales, "txtToSpend")->text(), QStringLiteral("0.00"));
        QVERIFY(test::scanIntoBasket(sales, "2000000000268"));  // Paracetamol Tabs Regular, 5.59
        QVERIFY(test::scanIntoBasket(sales, "2000000001784"));
        save("the lay-by sale");
        QVERIFY2(shop.env.messages().boxes.isEmpty(), qPrintable(boxes()));
        QCOMPARE(balance(), *Money::parse("8.23"));

        // A cash sale of 2.64, whose total stays on the panel; the payment
        // after it is checked against its own 2.00, which the split covers.
        cashSale("2.36");
        pay("2", "1", true);
        cashSale("2.36");
        pay("3", "5", false);
        QCOMPARE(child(sales, "txtChange")->text(), QStringLiteral("2.00"));
        QVERIFY(test::scanIntoBasket(sales, "2000000001784"));
        pressKey(Qt::Key_F6);
        pay("3.23", "3.23", false);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 1 AND CURRENTBALANCE = 0").toInt(), 1);
        QVERIFY(test::scanIntoBasket(sales, "2000000001784"));
        QCOMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 1);
        QVERIFY2(shop.env.messages().boxes.isEmpty(), qPrintable(boxes()));
    }

    // The cashier's guide's loyalty steps on the demo, by the keys: the demo
    // customer is offered her points, earns the demo's percent on a sale she
    // pays in cash, and a claim, cut to the sale, pays it with the loyalty
    // tender, which the claim selects. No error box on the way.
    void theLoyaltyStepsOfTheCashiersGuide()
    {
        DemoShop shop;
        DbConnection& db = shop.env.db();
        QWidget* sales = shop.tillSaleScreen();
        QVERIFY(sales);
        shop.env.messages().clear();
        // Step 1: F5, Tab to Customer, Enter, the surname, Enter, the pick
        // list's Enter, Continue.
        const auto chooseCustomer = [&] {
            chooseCustomerByKeys(sales, "Mutasa");
            if (QTest::currentTestFailed()) return;
            QCOMPARE(child<QLabel>(sales, "lblDebtor")->text(), QStringLiteral("Mutasa Grace"));
        };
        // From the tender list, at the tender: Tab, the amount, F2; no box.
        const auto payIn = [&](const char* tender, const char* amount) {
            QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
            QCOMPARE(child<QComboBox>(sales, "cmbTType")->currentText(), QLatin1String(tender));
            pressKey(Qt::Key_Tab);
            typeKeys(amount);
            pressKey(Qt::Key_F2);
            QVERIFY(test::pointerBack());
            QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        };
        const auto points = [&](const char* column) {
            const QVariant v = db.scalar(QString("SELECT %1 FROM CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = 1 AND TRANSNO = "
                                                 "(SELECT MAX(TRANSNO) FROM CUSTOMERLOYALTYPOINTS)")
                                             .arg(QLatin1String(column)));
            return v.isNull() ? QStringLiteral("empty") : Money::fromVariant(v).toString(2);
        };
        // The customer on a sale of one line, then Enter on the empty code
        // box: her balance offered, answered.
        const auto offered = [&](const char* barcode, MsgAnswer answer, const char* balance) {
            chooseCustomer();
            QVERIFY(test::scanIntoBasket(sales, barcode));
            shop.env.messages().answer(answer);
            pressKey(Qt::Key_Return);
            QCOMPARE(shop.env.messages().texts(),
                     QStringList{QString("Customer has $%1 worth of Loyalty points. Redeem them?").arg(QLatin1String(balance))});
            shop.env.messages().clear();
        };

        // Steps 2 and 3: offered, answered No, paid in cash: 5 % earned.
        offered("2000000000268", MsgAnswer::No, "40.00");  // Paracetamol Tabs Regular, 5.59
        pressKey(Qt::Key_T, Qt::AltModifier);
        payIn("Cash", "10");
        QCOMPARE(points("POINTSEARNED"), QStringLiteral("0.28"));
        QCOMPARE(points("POINTSUSED"), QStringLiteral("empty"));

        // Step 4: the claim, cut to the sale, on the loyalty tender.
        offered("2000000001784", MsgAnswer::Yes, "40.28");  // White Rice 1kg, 2.64
        auto* claim = child<QLineEdit>(sales, "txtLoyaltyPointsClaimed");
        QCOMPARE(QApplication::focusWidget(), claim);
        QCOMPARE(claim->text(), QStringLiteral("40.28"));
        pressKey(Qt::Key_Return);
        QCOMPARE(claim->text(), QStringLiteral("2.64"));
        QCOMPARE(child<QComboBox>(sales, "cmbTType")->currentText(), QStringLiteral("Loyalty Points"));
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(sales, "cmdTenderedType"));
        pressKey(Qt::Key_Return);
        payIn("Loyalty Points", "2.64");
        QCOMPARE(points("POINTSUSED"), QStringLiteral("2.64"));
        QCOMPARE(points("POINTSEARNED"), QStringLiteral("0.00"));
        QCOMPARE(Money::fromVariant(db.scalar("SELECT LOYALTYPOINTS FROM VIEW_CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = 1")).toString(2),
                 QStringLiteral("37.64"));
    }

    // The demo's loyalty customer's sales, each returned whole at once
    // through F10 and the picker by the keys: Paracetamol (5.59) paid
    // wholly in points, and Paracetamol and White Rice (8.23) paid 5.00 in
    // points and 3.23 in cash through the split window. What was paid in
    // points goes back as points, the money as cash: while the supervisor
    // authorises the screen shows "Refund" 0.00 and 3.23, the drawer opens
    // for the cash alone, and the slip says "Points back" and "Paid back".
    // The points the split sale earned (0.16) come off again, so her
    // balance is 40.00 after each return, the same in the customer list and
    // in the redeem prompt; the till's cash book and the cash the readings
    // expect in the drawer are as before each sale. After a return the next
    // sale takes a customer again.
    void aLoyaltyCustomersSalesReturnedGiveThePointsBack()
    {
        DemoShop shop;
        DbConnection& db = shop.env.db();
        QWidget* sales = shop.tillSaleScreen();
        QVERIFY(sales);
        shop.env.messages().clear();
        const QVector<ledger::SetupLine> cashBook = ledger::loadTenderSetup(db, 8);
        QCOMPARE(cashBook.size(), 1);
        const auto book = [&] { return accountBalance(db, cashBook.first().accountId); };
        const auto balance = [&] {
            return Money::fromVariant(db.scalar("SELECT LOYALTYPOINTS FROM VIEW_CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = 1 AND CLIENTID = 1"));
        };
        struct Sale {
            QStringList codes;
            const char* claim;     // typed over the balance offered; "" keeps it (cut to the sale)
            const char* inPoints;  // tendered in "Loyalty Points"; the rest in cash through the split window
            const char* refund;    // the money the screen shows
            const char* back;      // the points back on the slip
        };
        const QList<Sale> saleList{{{"2000000000268"}, "", "5.59", "0.00", "5.59"},
                                   {{"2000000000268", "2000000001784"}, "5", "5", "3.23", "5.00"}};
        for (const Sale& one : saleList) {
            const Money bookBefore = book(), drawerBefore = cashExpectedInTheDrawer(db);
            QString listed;
            chooseCustomerByKeys(sales, "Mutasa", &listed);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(listed, QStringLiteral("40"));
            for (const QString& code : one.codes) QVERIFY(test::scanIntoBasket(sales, code.toLatin1().constData()));
            shop.env.messages().answer(MsgAnswer::Yes);
            pressKey(Qt::Key_Return);
            QCOMPARE(shop.env.messages().texts(), QStringList{"Customer has $40.00 worth of Loyalty points. Redeem them?"});
            shop.env.messages().clear();
            typeKeys(one.claim);
            pressKey(Qt::Key_Return);
            QCOMPARE(child<QComboBox>(sales, "cmbTType")->currentText(), QStringLiteral("Loyalty Points"));
            pressKey(Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
            pressKey(Qt::Key_Tab);
            typeKeys(one.inPoints);
            if (one.codes.size() > 1) {
                // Short: leaving the amount opens the split window, where the
                // rest is paid in cash.
                restPaidInSplitWindow(sales, "Cash");
                if (QTest::currentTestFailed()) return;
            }
            const qint64 sale = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
            pressKey(Qt::Key_F2);
            QTRY_COMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
            QVERIFY(test::pointerBack());
            QVERIFY(activateAgain(sales));
            QCOMPARE(shop.env.messages().texts().join(" | "), QString());
            QVERIFY(balance() < Money(40));

            const int kicks = drawerKicks();
            QStringList units;
            for (int i = 0; i < one.codes.size(); ++i) units << QStringLiteral("1");
            const ShownAtReturn shown = returnByTheKeys(sales, sale, units);
            QVERIFY(shown.picked && shown.authorised);
            QCOMPARE(shop.env.messages().texts().join(" | "), QString());
            QCOMPARE(shown.caption, QStringLiteral(" Refund"));
            QCOMPARE(shown.figure, QLatin1String(one.refund));
            const Money money = *Money::parse(QLatin1String(one.refund));
            QCOMPARE(drawerKicks() > kicks, money > Money());
            QFile slip(documents::receiptFilePath());
            QVERIFY(slip.open(QIODevice::ReadOnly));
            const QByteArray text = slip.readAll();
            for (const QByteArray& line : {"\r\nPoints back:" + QByteArray(one.back).rightJustified(28) + "\r\n",
                                           "\r\nPaid back:" + QByteArray(one.refund).rightJustified(30) + "\r\n"})
                QVERIFY2(text.contains(line), text.constData());
            QCOMPARE(balance(), Money(40));
            QCOMPARE(book(), bookBefore);
            QCOMPARE(cashExpectedInTheDrawer(db), drawerBefore);
        }
        // The customer list agrees.
        QString listed;
        chooseCustomerByKeys(sales, "Mutasa", &listed);
        QCOMPARE(listed, QStringLiteral("40"));
    }

    // A loyalty tender pays exactly the points the save takes from the
    // sale's customer, by the keys on the demo: Grace Mutasa's 40 points
    // claimed, then more tendered in points than claimed (10 on a claim of
    // 5.59: no change in cash for points), the customer taken off after the
    // claim (F7 in the Customer box), another customer taken after it (Bo
    // Ncube, no points), and a claim typed above her points (44.72 on a
    // sale of 44.72). Each F2 is refused in words with nothing written: no
    // sale, no points row, no cash out of the drawer or the cash book, no
    // customer's points below zero. The over-tender then tendered as
    // claimed is saved with the points taken equal to the loyalty tender.
    void aLoyaltyTenderPaysExactlyThePointsTaken_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal");
        const QString directly = QStringLiteral("This tender cannot be used DIRECTLY\r\nFirst specify how much the customer is claiming\r\nFROM "
                                                "LOYALTY POINTS");
        QTest::newRow("more tendered in points than claimed")
            << "over" << "10.00 is tendered in loyalty points, but the customer claims 5.59 points. Tender the points claimed, and the rest "
                         "in another tender.";
        QTest::newRow("the customer taken off after the claim") << "removed" << directly;
        QTest::newRow("another customer taken after the claim") << "changed" << directly;
        QTest::newRow("a claim above her points")
            << "above" << "Mutasa Grace has 40.00 points: 44.72 cannot be claimed. Claim at most 40.00 points. The sale has not been saved.";
    }
    void aLoyaltyTenderPaysExactlyThePointsTaken()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        DemoShop shop;
        DbConnection& db = shop.env.db();
        db.execute("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME, STREET, AREA) "
                   "SELECT CLIENTID, 2, '600100201', 'Ncube', 'Bo', '3 Msasa Rd', 'Hillside' FROM CUSTOMERS WHERE CUSTOMERID = 1");
        db.execute("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, POINTSEARNED, POINTSUSED) "
                   "SELECT CLIENTID, 2, 0, 0 FROM CUSTOMERS WHERE CUSTOMERID = 1");
        QWidget* sales = shop.tillSaleScreen();
        QVERIFY(sales);
        shop.env.messages().clear();
        const auto points = [&](int customer) {
            return Money::fromVariant(db.scalar("SELECT LOYALTYPOINTS FROM VIEW_CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = ?", {customer}));
        };
        const QVector<ledger::SetupLine> cashBook = ledger::loadTenderSetup(db, 8);
        QCOMPARE(cashBook.size(), 1);
        const auto book = [&] { return accountBalance(db, cashBook.first().accountId); };
        auto* claim = child<QLineEdit>(sales, "txtLoyaltyPointsClaimed");
        auto* tendered = child<QLineEdit>(sales, "txtTendered");

        // Her claim on the sale, the loyalty tender chosen by it, the amount.
        chooseCustomerByKeys(sales, "Mutasa");
        if (QTest::currentTestFailed()) return;
        const char* paracetamol = "2000000000268";  // 5.59
        const int scans = kind == "above" ? 8 : 1;
        for (int i = 0; i < scans; ++i) QVERIFY(test::scanIntoBasket(sales, kind == "over" || kind == "above" ? paracetamol : "2000000001784"));
        shop.env.messages().answer(MsgAnswer::Yes);
        pressKey(Qt::Key_Return);
        QCOMPARE(shop.env.messages().texts(), QStringList{"Customer has $40.00 worth of Loyalty points. Redeem them?"});
        shop.env.messages().clear();
        QCOMPARE(QApplication::focusWidget(), claim);
        if (kind == "above") typeKeys("44.72");
        pressKey(Qt::Key_Return);
        QCOMPARE(child<QComboBox>(sales, "cmbTType")->currentText(), QStringLiteral("Loyalty Points"));
        pressKey(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tendered);
        typeKeys(kind == "over" ? "10" : kind == "above" ? "44.72" : "2.64");
        if (kind == "removed") {
            // F5, the party menu's Customer, and F7 in its box.
            pressKey(Qt::Key_F5);
            pressKey(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child<QPushButton>(sales, "cmdCustomer"));
            pressKey(Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), child(sales, "txtCustomer"));
            pressKey(Qt::Key_F7);
            QCOMPARE(child<QLabel>(sales, "lblDebtor")->text(), QString());
        } else if (kind == "changed") {
            chooseCustomerByKeys(sales, "Ncube");
            if (QTest::currentTestFailed()) return;
            QCOMPARE(child<QLabel>(sales, "lblDebtor")->text(), QStringLiteral("Ncube Bo"));
        }
        // The claim goes with the customer it was made for.
        QCOMPARE(claim->isVisible(), kind == "over" || kind == "above");
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());

        const qint64 next = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
        const int tenderRows = shop.count("SELECT COUNT(*) FROM TRANSACTIONTOTALS"),
                  pointRows = shop.count("SELECT COUNT(*) FROM CUSTOMERLOYALTYPOINTS");
        const int kicks = drawerKicks();
        const Money bookBefore = book(), drawerBefore = cashExpectedInTheDrawer(db);
        pressKey(Qt::Key_F2);
        QVERIFY(test::pointerBack());
        QCOMPARE(shop.env.messages().texts().join(" | "), refusal);
        shop.env.messages().clear();
        QCOMPARE(Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO")), next);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM TRANSACTIONTOTALS"), tenderRows);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM CUSTOMERLOYALTYPOINTS"), pointRows);
        QCOMPARE(drawerKicks(), kicks);
        QCOMPARE(book(), bookBefore);
        QCOMPARE(cashExpectedInTheDrawer(db), drawerBefore);
        QCOMPARE(points(1), Money(40));
        QCOMPARE(points(2), Money());
        QCOMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), scans);
        // No change is shown for points.
        QVERIFY(!child(sales, "txtChange")->isVisible());
        if (kind != "over" && kind != "above") return;

        // Tendered as claimed, the sale is saved: the points taken are what
        // the loyalty tender paid, and no cash moves for them. Above her
        // points, the claim is typed again, selected, and the rest paid in
        // cash in the split window.
        QVERIFY(activateAgain(sales));
        const char* inPoints = kind == "over" ? "5.59" : "40.00";
        if (kind == "above") {
            QCOMPARE(QApplication::focusWidget(), claim);
            QCOMPARE(claim->selectedText(), QStringLiteral("44.72"));
            typeKeys("40");
            pressKey(Qt::Key_Return);
            pressKey(Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
            pressKey(Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), tendered);
        tendered->selectAll();
        typeKeys(inPoints);
        if (kind == "above") {
            restPaidInSplitWindow(sales, "Cash");
            if (QTest::currentTestFailed()) return;
        }
        pressKey(Qt::Key_F2);
        QTRY_COMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
        QVERIFY(test::pointerBack());
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        const Money taken = *Money::parse(QLatin1String(inPoints));
        QCOMPARE(Money::fromVariant(db.scalar("SELECT POINTSUSED FROM CUSTOMERLOYALTYPOINTS WHERE TRANSNO = ?", {next})), taken);
        const auto record = db.firstRow("SELECT AMOUNTTENDERED, CHANGEAMOUNT FROM TRANSACTIONTOTALS WHERE TRANSNO = ? AND TENDERTYPE = 5", {next});
        QVERIFY(record);
        QCOMPARE(Money::fromVariant(record->value(0)), taken);
        QCOMPARE(Money::fromVariant(record->value(1)), Money());
        // What was paid in cash earns her 5 % (4.72: 0.24).
        const Money earned = kind == "above" ? *Money::parse("0.24") : Money();
        QCOMPARE(Money::fromVariant(db.scalar("SELECT POINTSEARNED FROM CUSTOMERLOYALTYPOINTS WHERE TRANSNO = ?", {next})), earned);
        QCOMPARE(points(1), Money(40) - taken + earned);
        // The cash book and the drawer take in the cash paid, no more.
        const Money cash = kind == "above" ? *Money::parse("4.72") : Money();
        QCOMPARE(book(), bookBefore + cash);
        QCOMPARE(cashExpectedInTheDrawer(db), drawerBefore + cash);
    }

    // The tender reference typed at the tender is the one stored: the save
    // asks for none again (the next keys would answer it), so the next
    // customer's scan, typed at once after F2, rings up instead of becoming
    // the reference. The same for a card sale, an account payment by card
    // and a cheque sale, whose cheque the save does not ask for again.
    void theTenderReferenceTypedAtTheTenderIsKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a card sale") << "card";
        QTest::newRow("an account payment by card") << "payment";
        QTest::newRow("a cheque sale") << "cheque";
    }
    void theTenderReferenceTypedAtTheTenderIsKept()
    {
        QFETCH(QString, kind);
        DemoShop shop;
        DbConnection& db = shop.env.db();
        QWidget* sales = shop.tillSaleScreen();
        QVERIFY(sales);
        shop.env.messages().clear();
        auto* tenders = child<QComboBox>(sales, "cmbTType");
        const char* scan = "2000000000268";  // Paracetamol, the next customer's
        const char* amount = "2.64";
        if (kind == "payment") {
            chooseAccountByKeys(sales, "ACC001");
            if (QTest::currentTestFailed()) return;
            pressKey(Qt::Key_Return);  // an empty basket takes a payment into the account
            QCOMPARE(QApplication::focusWidget(), child(sales, "txtAccAmountPaid"));
            amount = "12.34";
            typeKeys(amount);
            pressKey(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child<QPushButton>(sales, "cmdTenderedType"));
            pressKey(Qt::Key_Return);
        } else {
            QVERIFY(test::scanIntoBasket(sales, "2000000001784"));  // White Rice 1kg, 2.64
            pressKey(Qt::Key_T, Qt::AltModifier);
        }
        QTRY_COMPARE(QApplication::focusWidget(), tenders);
        const QString tender = kind == "cheque" ? QStringLiteral("Cheque") : QStringLiteral("Credit Card");
        while (tenders->currentText() != tender && tenders->currentIndex() < tenders->count() - 1) pressKey(Qt::Key_Down);
        QCOMPARE(tenders->currentText(), tender);
        // Leaving the tender asks its reference, or the cheque's details.
        {
            ModalStep asked(kind == "cheque" ? "frmSalesCheques" : "frmSalesTenderRef", [&kind](QWidget* w) {
                if (kind == "cheque") {
                    const QStringList texts{"Tendai Dube", "0772 111 222", "100234", "Harbour Bank", "4455"};
                    const char* boxes[] = {"txtName", "txtContact", "txtChequeNo", "txtBank", "txtBankAccountNo"};
                    for (int i = 0; i < texts.size(); ++i) typeInto(child(w, boxes[i]), texts.at(i));
                    pressKey(Qt::Key_F2);
                } else {
                    typeKeys(kind == "payment" ? QStringLiteral("REF1") : QStringLiteral("CARDREF1"));
                    pressKey(Qt::Key_Return);
                }
            });
            pressKey(Qt::Key_Tab);
            QVERIFY(asked.ran());
        }
        QVERIFY(activateAgain(sales));
        QTRY_COMPARE(QApplication::focusWidget(), child(sales, "txtTendered"));
        child(sales, "txtTendered")->selectAll();
        typeKeys(amount);
        const qint64 next = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
        bool askedAgainAtTheSave = false;
        {
            // The cheque asks for a supervisor at the save; a question asked
            // again would take the next customer's keys.
            ModalStep authorise("frmAuthorise", authoriseAsSupervisor);
            ModalStep askedAgain(kind == "cheque" ? "frmSalesCheques" : "frmSalesTenderRef", [scan](QWidget* w) {
                typeKeys(QLatin1String(scan));
                pressKey(Qt::Key_Return);
                if (QApplication::activeModalWidget() == w) pressKey(Qt::Key_Escape);
            });
            pressKey(Qt::Key_F2);
            QVERIFY(test::pointerBack());
            askedAgainAtTheSave = askedAgain.ran();
            QCOMPARE(authorise.ran(), kind == "cheque");
        }
        QVERIFY(activateAgain(sales));
        QTRY_COMPARE(QApplication::focusWidget(), child(sales, "txtCode"));
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        // The next customer's scan rings up.
        QVERIFY(test::scanIntoBasket(sales, scan));
        QCOMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 1);
        if (kind == "cheque") {
            QCOMPARE(db.scalar("SELECT CHEQUENUMBER FROM TRANSACTIONS WHERE TRANSNO = ? AND TRANSLINENO = 1", {next}).toString(),
                     QStringLiteral("100234"));
        } else {
            QCOMPARE(db.scalar("SELECT TENDERREF FROM TRANSACTIONTOTALS WHERE TRANSNO = ?", {next}).toString(),
                     kind == "payment" ? QStringLiteral("REF1") : QStringLiteral("CARDREF1"));
        }
        QVERIFY(!askedAgainAtTheSave);
    }

    // A lay-by sale on an account that already owes: its slip closes on
    // what the account owes after the sale, the balance stored, on the 40-
    // and on the 32-column printer, not on the sale alone.
    void aLaybySaleClosesOnWhatTheAccountOwes_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::newRow("40 columns") << false;
        QTest::newRow("32 columns") << true;
    }
    void aLaybySaleClosesOnWhatTheAccountOwes()
    {
        QFETCH(bool, narrow);
        DemoShop shop;
        DbConnection& db = shop.env.db();
        db.execute("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONENO, ACTIVE, CURRENTBALANCE) "
                   "VALUES (1, 'Dube', 'Tendai', '4 Kopje Rd', 'Avondale', 'Harare', '0772000111', 1, 8.23)");
        frmMenu* menu = shop.login("till", "till1");
        QVERIFY(menu);
        test::editSession([&](Session& edited) { edited.printers.is32Columns = narrow; });
        menu->action("cmdSales")->trigger();
        QWidget* sales = shop.active("frmSales");
        QVERIFY(sales);
        shop.env.messages().clear();
        chooseLaybyByKeys(sales, "Dube");
        if (QTest::currentTestFailed()) return;
        QCOMPARE(child(sales, "txtToSpend")->text(), QStringLiteral("8.23"));
        QVERIFY(test::scanIntoBasket(sales, "2000000000268"));  // Paracetamol Tabs Regular, 5.59
        QVERIFY(test::scanIntoBasket(sales, "2000000001784"));  // White Rice 1kg, 2.64
        pressKey(Qt::Key_F2);
        QVERIFY(test::pointerBack());
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        const Money stored = Money::fromVariant(db.scalar("SELECT CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 1"));
        QCOMPARE(stored, *Money::parse("16.46"));
        QFile slip(documents::receiptFilePath());
        QVERIFY(slip.open(QIODevice::ReadOnly));
        const QByteArray text = slip.readAll();
        QVERIFY2(text.contains("Layby Sale"), text.constData());
        const QByteArray closing = "\r\nClosing Bal: " + fmt::money(stored).rightJustified(narrow ? 19 : 27).toLatin1() + "\r\n";
        QVERIFY2(text.contains(closing), text.constData());
    }

    // A discount given by hand on a sale to a debtor's account or to a
    // lay-by, by the cashier's keys: F5 and the account, Paracetamol 3 at
    // 5.59, F12 with a supervisor's authorisation and 10 %: the screen shows
    // "1.68" and "15.09", and F2 saves the sale as shown: its lines carry the
    // discount, the account owes 15.09 more, the slip gives the sale less
    // its discount and closes on that balance, the ledger keeps its balance.
    void aDiscountByHandOnAnAccountIsChargedAsShown_data()
    {
        QTest::addColumn<bool>("layby");
        QTest::newRow("ACC001") << false;
        QTest::newRow("lay-by") << true;
    }
    void aDiscountByHandOnAnAccountIsChargedAsShown()
    {
        QFETCH(bool, layby);
        DemoShop shop;
        DbConnection& db = shop.env.db();
        db.execute("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONENO, ACTIVE, CURRENTBALANCE) "
                   "VALUES (1, 'Dube', 'Tendai', '4 Kopje Rd', 'Avondale', 'Harare', '0772000111', 1, 8.23)");
        const auto balance = [&] {
            return Money::fromVariant(layby ? db.scalar("SELECT CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 1")
                                            : db.scalar("SELECT COALESCE(SUM(B.CURRENT_BALANCE), 0) FROM DEBTOR_BALS B INNER JOIN DEBTORS D "
                                                        "ON D.ACCOUNTID = B.ACCOUNTID WHERE D.ACCOUNTNO = 'ACC001'"));
        };
        const auto ledgerOff = [&] {
            return Money::fromVariant(db.scalar("SELECT COALESCE(SUM(G.DR_AMOUNT), 0) - COALESCE(SUM(G.CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS G "
                                                "LEFT JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID WHERE COALESCE(A.ISCASHACC, 0) = 0"));
        };
        const Money before = balance();
        const Money ledgerBefore = ledgerOff();
        frmMenu* menu = shop.login("till", "till1");
        QVERIFY(menu);
        menu->action("cmdSales")->trigger();
        auto* sales = qobject_cast<pos::frmSales*>(shop.active("frmSales"));
        QVERIFY(sales);
        shop.env.messages().clear();
        if (layby) {
            chooseLaybyByKeys(sales, "Dube");
            if (QTest::currentTestFailed()) return;
        } else {
            chooseAccountByKeys(sales, "ACC001");
            if (QTest::currentTestFailed()) return;
            QCOMPARE(child(sales, "txtAccountNo")->text(), QStringLiteral("ACC001"));
        }
        for (int i = 0; i < 3; ++i) QVERIFY(test::scanIntoBasket(sales, "2000000000268"));  // Paracetamol Tabs Regular, 5.59
        QCOMPARE(child(sales, "txtSum")->text(), QStringLiteral("16.77"));
        {
            ModalStep authorise("frmAuthorise", authoriseAsSupervisor);
            ModalStep percent("frmDiscount", [](QWidget* w) {
                typeInto(child(w, "txtDiscount"), "10");
                QTest::keyClick(child(w, "txtDiscount"), Qt::Key_Return);
            });
            QTest::keyClick(child(sales, "txtCode"), Qt::Key_F12);
            QVERIFY(authorise.ran());
            QVERIFY(percent.ran());
        }
        QVERIFY(activateAgain(sales));
        QCOMPARE(child(sales, "txtDiscount")->text(), QStringLiteral("1.68"));
        QCOMPARE(child(sales, "txtNetTotal")->text(), QStringLiteral("15.09"));
        const qint64 transNo = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
        // A debtor class that asks for a supervisor at the save is answered.
        ModalStep classAuthorisation("frmAuthorise", authoriseAsSupervisor);
        pressKey(Qt::Key_F2);
        QTRY_COMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
        QVERIFY(test::pointerBack());
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        QCOMPARE(Money::fromVariant(db.scalar("SELECT SUM(DISCOUNTAMOUNT) FROM TRANSACTIONS WHERE TRANSNO = ?", {transNo})), *Money::parse("1.68"));
        QCOMPARE(balance() - before, *Money::parse("15.09"));
        QCOMPARE(ledgerOff(), ledgerBefore);
        QFile slip(documents::receiptFilePath());
        QVERIFY(slip.open(QIODevice::ReadOnly));
        const QByteArray text = slip.readAll();
        for (const QByteArray& line : {QByteArray("\r\nInvoice Total:                     16.77\r\n"), QByteArray("\r\nDiscount @ 10 %\r\n"),
                                       QByteArray("\r\nNet Total:                         15.09\r\n"),
                                       "\r\nClosing Bal: " + fmt::money(balance()).rightJustified(27).toLatin1() + "\r\n"})
            QVERIFY2(text.contains(line), text.constData());
    }

    // A lay-by sale returned at the till, all by the keys, as the cashier's
    // guide has it: F5, Layby, Phiri (a new lay-by, opened again by a
    // supervisor), Paracetamol twice and product 198, a discount of 10 % by
    // hand where the row says ("Net Total 12.93"), F2; then F10, the sale's
    // number, a reason, the lines, F2, a supervisor. The picker hands the
    // lay-by over and the return is the lay-by's: its rows and tender record
    // of the "LAYBY RETURN" type on the lay-by, the screen showing the
    // figure as the lay-by's credit, no drawer opened and no refund on the
    // slip, which names the lay-by. Returned whole, at once or line by line,
    // the lay-by, every ledger account and the stock are as before the sale.
    // Paid into since, what was paid stays on the lay-by as its credit: the
    // balance ends below 0 by the payment, and no money goes out.
    // returns: the returns in turn, each the units typed on the picker's
    // lines ("" leaves a line out); paid: paid into the lay-by by the keys
    // between the sale and the returns.
    void aLaybyReturnedAtTheTillGoesBackToTheLayby_data()
    {
        QTest::addColumn<bool>("discount");
        QTest::addColumn<QStringList>("returns");
        QTest::addColumn<QString>("paid");
        QTest::newRow("whole") << false << QStringList{"1,1,1"} << "0";
        QTest::newRow("whole, 10 % by hand") << true << QStringList{"1,1,1"} << "0";
        QTest::newRow("line by line, 10 % by hand") << true << QStringList{",1,", "1,", "1"} << "0";
        QTest::newRow("whole, 10 % by hand, 5.00 paid in since") << true << QStringList{"1,1,1"} << "5";
        QTest::newRow("line by line, paid off since") << false << QStringList{",,1", "1,1"} << "14.37";
    }
    void aLaybyReturnedAtTheTillGoesBackToTheLayby()
    {
        QFETCH(bool, discount);
        QFETCH(QStringList, returns);
        QFETCH(QString, paid);
        DemoShop shop;
        DbConnection& db = shop.env.db();
        db.execute("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONENO, ACTIVE, CURRENTBALANCE) "
                   "VALUES (1, 'Phiri', 'Grace', '7 Jacaranda Ave', 'Avondale', 'Harare', '0772000222', 1, 0)");
        const auto balance = [&] { return Money::fromVariant(db.scalar("SELECT CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 1")); };
        // Every ledger account's balance, those at 0 left out, but for the
        // documents named; the trial balance of the ledger's own accounts.
        const auto ledger = [&](const QList<qint64>& leftOut) {
            QString sql = "SELECT ACCOUNTID, SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS";
            QStringList numbers;
            for (qint64 n : leftOut) numbers << QString::number(n);
            if (!numbers.isEmpty()) sql += " WHERE TRANSNO NOT IN (" + numbers.join(',') + ")";
            QSqlQuery q = db.exec(sql + " GROUP BY ACCOUNTID ORDER BY ACCOUNTID");
            QStringList out;
            while (q.next())
                if (const Money b = Money::fromVariant(q.value(1)); !b.isZero()) out << q.value(0).toString() + ':' + b.toString(4);
            return out.join(' ');
        };
        const auto trialBalance = [&] {
            return Money::fromVariant(db.scalar("SELECT COALESCE(SUM(G.DR_AMOUNT), 0) - COALESCE(SUM(G.CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS G "
                                                "LEFT JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID WHERE COALESCE(A.ISCASHACC, 0) = 0"));
        };
        const auto stock = [&] {
            return db.scalar("SELECT SUM(QUANTITY) FROM STOCKMAST WHERE PRODUCTCODE = 37").toString() + '/' +
                   db.scalar("SELECT SUM(QUANTITY) FROM STOCKMAST WHERE PRODUCTCODE = 198").toString();
        };
        const QString ledgerBefore = ledger({});
        const Money trialBefore = trialBalance();
        const QString stockBefore = stock();
        const int laybyReturn = db.scalar("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = 'LAYBY RETURN'").toInt();
        QVERIFY(laybyReturn != 0);

        auto* sales = qobject_cast<pos::frmSales*>(shop.tillSaleScreen());
        QVERIFY(sales);
        shop.env.messages().clear();
        const auto boxes = [&] { return shop.env.messages().texts().join(" | "); };
        // The lay-by: its balance of 0 asks a supervisor to open it again.
        {
            ModalStep authorise("frmAuthorise", authoriseAsSupervisor);
            chooseLaybyByKeys(sales, "Phiri");
            if (QTest::currentTestFailed()) return;
            QVERIFY(authorise.ran());
            QVERIFY(activateAgain(sales));
        }
        QCOMPARE(shop.env.messages().texts(), QStringList{"Layby account has a balance of zero.\r\nAuthorize in order to re-open it"});
        shop.env.messages().clear();
        for (const char* code : {"37", "37", "198"}) QVERIFY2(test::scanIntoBasket(sales, code), code);
        QCOMPARE(child(sales, "txtSum")->text(), QStringLiteral("14.37"));
        if (discount) {
            ModalStep authorise("frmAuthorise", authoriseAsSupervisor);
            ModalStep percent("frmDiscount", [](QWidget* w) {
                typeInto(child(w, "txtDiscount"), "10");
                QTest::keyClick(child(w, "txtDiscount"), Qt::Key_Return);
            });
            pressKey(Qt::Key_F12);
            QVERIFY(authorise.ran());
            QVERIFY(percent.ran());
            QVERIFY(activateAgain(sales));
            QCOMPARE(child(sales, "txtNetTotal")->text(), QStringLiteral("12.93"));
        }
        const qint64 sale = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
        pressKey(Qt::Key_F2);
        QTRY_COMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
        QVERIFY(test::pointerBack());
        QVERIFY(activateAgain(sales));
        QCOMPARE(boxes(), QString());
        const Money owed = *Money::parse(discount ? "12.93" : "14.37");
        QCOMPARE(balance(), owed);

        // Paid into since, by the keys: the lay-by, Enter on the empty
        // basket, the amount, the tender and what is handed over, F2.
        QList<qint64> payments;
        const Money paidIn = *Money::parse(paid);
        if (paidIn > Money()) {
            chooseLaybyByKeys(sales, "Phiri");
            if (QTest::currentTestFailed()) return;
            pressKey(Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), child(sales, "txtAccAmountPaid"));
            typeKeys(paid.toLatin1().constData());
            pressKey(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child<QPushButton>(sales, "cmdTenderedType"));
            pressKey(Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
            pressKey(Qt::Key_Tab);
            typeKeys("20");
            payments << Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
            pressKey(Qt::Key_F2);
            QVERIFY(test::pointerBack());
            QVERIFY(activateAgain(sales));
            QCOMPARE(boxes(), QString());
            QCOMPARE(balance(), owed - paidIn);
        }

        Money credited;
        for (const QString& one : returns) {
            const int kicks = drawerKicks();
            const qint64 t = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
            const ShownAtReturn shown = returnByTheKeys(sales, sale, one.split(','));
            QVERIFY(shown.picked && shown.authorised);
            QCOMPARE(boxes(), QString());
            // The lay-by's return: its rows and tender record, on the lay-by.
            QCOMPARE(shop.count(qPrintable(QString("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = %1 AND (TRANTYPE <> %2 "
                                                   "OR LAYBYACCOUNTID <> 1 OR ACCOUNTID <> 0)")
                                               .arg(t)
                                               .arg(laybyReturn))),
                     0);
            QVERIFY(shop.count(qPrintable(QString("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = %1").arg(t))) > 0);
            const auto record = db.firstRow("SELECT TENDERTYPE, TRANSTOTAL FROM TRANSACTIONTOTALS WHERE TRANSNO = ?", {t});
            QVERIFY(record);
            QCOMPARE(record->value(0).toInt(), laybyReturn);
            const Money credit = Money::fromVariant(record->value(1));
            // What the screen showed: the lay-by's credit, not a refund.
            QCOMPARE(shown.caption, QStringLiteral(" Credit"));
            QCOMPARE(shown.figure, fmt::money(credit));
            // No money: the drawer shut, no refund on the slip, the lay-by named.
            QCOMPARE(drawerKicks(), kicks);
            QFile slip(documents::receiptFilePath());
            QVERIFY(slip.open(QIODevice::ReadOnly));
            const QByteArray text = slip.readAll();
            QVERIFY2(text.contains("Layby Sale Return") && text.contains("Layby Account: 1") && text.contains(" Grace Phiri"), text.constData());
            QVERIFY2(!text.contains("REFUND"), text.constData());
            credited += credit;
            QCOMPARE(trialBalance(), trialBefore);
        }
        QCOMPARE(credited, owed);
        QCOMPARE(balance(), -paidIn);
        QCOMPARE(stock(), stockBefore);
        QCOMPARE(ledger(payments), ledgerBefore);
        QCOMPARE(trialBalance(), trialBefore);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = " + QByteArray::number(sale) + " AND RETURNID = 0"), 0);
    }

    // Each kind of sale returned through the same picker, by the keys, is
    // returned as its own kind: White Rice twice (5.28) sold in cash, on
    // ACC001's account, as a delivery (COD OUT) with nothing or 1.00 paid at
    // COD IN, and on a lay-by, then both lines returned. The return's type,
    // the party its rows name, the caption and figure the screen shows while
    // the supervisor authorises (money handed back is the "Refund"; an
    // account's or a lay-by's credit is the "Credit"), the same figure on
    // the pole display when the return is done (not an amount to pay), the
    // drawer, and the balance the sale moved, back where it was.
    void eachKindOfSaleReturnsAsItsOwnKindAtTheTill_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");     // the return's TRANTYPE, by description
        QTest::addColumn<QString>("caption");  // shown while the supervisor authorises
        QTest::addColumn<QString>("figure");
        QTest::addColumn<bool>("drawer");
        QTest::newRow("cash") << "cash" << "POS RETURN" << " Refund" << "5.28" << true;
        QTest::newRow("account") << "account" << "ACCOUNT RETURN" << " Credit" << "5.28" << false;
        QTest::newRow("delivery, nothing paid") << "delivery" << "POS RETURN" << " Refund" << "0.00" << false;
        QTest::newRow("delivery, 1.00 paid") << "delivery 1" << "POS RETURN" << " Refund" << "1.00" << true;
        QTest::newRow("lay-by") << "layby" << "LAYBY RETURN" << " Credit" << "5.28" << false;
    }
    void eachKindOfSaleReturnsAsItsOwnKindAtTheTill()
    {
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(QString, caption);
        QFETCH(QString, figure);
        QFETCH(bool, drawer);
        DemoShop shop;
        DbConnection& db = shop.env.db();
        db.execute("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONENO, ACTIVE, CURRENTBALANCE) "
                   "VALUES (1, 'Phiri', 'Grace', '7 Jacaranda Ave', 'Avondale', 'Harare', '0772000222', 1, 8.23)");
        const auto balances = [&] {
            return Money::fromVariant(db.scalar("SELECT CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 1")).toString(2) + '/' +
                   Money::fromVariant(db.scalar("SELECT COALESCE(SUM(B.CURRENT_BALANCE), 0) FROM DEBTOR_BALS B INNER JOIN DEBTORS D "
                                                "ON D.ACCOUNTID = B.ACCOUNTID WHERE D.ACCOUNTNO = 'ACC001'"))
                       .toString(2);
        };
        const QString balancesBefore = balances();
        PtyPeer pty;
        QVERIFY(poleOn(db, pty));
        auto* sales = qobject_cast<pos::frmSales*>(shop.tillSaleScreen());
        QVERIFY(sales);
        shop.env.messages().clear();
        auto* tenders = child<QComboBox>(sales, "cmbTType");
        const auto tender = [&](const QString& name) {
            pressKey(Qt::Key_T, Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget(), tenders);
            while (tenders->currentText() != name && tenders->currentIndex() < tenders->count() - 1) pressKey(Qt::Key_Down);
            QCOMPARE(tenders->currentText(), name);
            pressKey(Qt::Key_Tab);
        };
        if (kind == "layby") {
            chooseLaybyByKeys(sales, "Phiri");
            if (QTest::currentTestFailed()) return;
        } else if (kind == "account") {
            chooseAccountByKeys(sales, "ACC001");
            if (QTest::currentTestFailed()) return;
        }
        for (int i = 0; i < 2; ++i) QVERIFY(test::scanIntoBasket(sales, "2000000001784"));  // White Rice 1kg, 2.64
        if (kind == "cash") {
            tender("Cash");
            typeKeys("10");
        }
        std::optional<ModalStep> address;
        if (kind.startsWith("delivery")) {
            tender("COD OUT");
            address.emplace("frmDeliveryAddress", [](QWidget* w) {
                for (const char* box : {"txtFirstName", "txtSurname", "txtCellPhoneNo", "txtStreet", "txtArea", "txtCity"})
                    QTest::keyClicks(child(w, box), QStringLiteral("Moyo"));
                QTest::keyClick(child(w, "txtCity"), Qt::Key_Return);
            });
        }
        const qint64 sale = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
        {
            // A debtor class that asks for a supervisor at the save is answered.
            ModalStep classAuthorisation("frmAuthorise", authoriseAsSupervisor);
            pressKey(Qt::Key_F2);
        }
        QTRY_COMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
        QVERIFY(test::pointerBack());
        QVERIFY(activateAgain(sales));
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        QCOMPARE(shop.count(qPrintable(QString("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = %1").arg(sale))), 2);
        if (kind == "delivery 1") {
            pos::CodPaymentForm cod;
            cod.tender = "Cash";
            cod.tenderType = 8;
            cod.codType = pos::codPaymentType(db);
            cod.transNo = QString::number(sale);
            cod.paying = "1.00";
            cod.tendered = "1.00";
            QVERIFY(pos::ProcessCodPayment(db, cod, *Money::parse("5.28")));
            QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        }

        const int kicks = drawerKicks();
        const qint64 t = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
        const ShownAtReturn shown = returnByTheKeys(sales, sale, {"1", "1"});
        QVERIFY(shown.picked && shown.authorised);
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        QCOMPARE(db.scalar("SELECT MIN(Y.DESCRIPTION) FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE WHERE T.TRANSNO = ?",
                           {t})
                     .toString(),
                 type);
        QCOMPARE(shop.count(qPrintable(QString("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = %1 AND LAYBYACCOUNTID %2 0")
                                           .arg(t)
                                           .arg(kind == "layby" ? "<>" : "="))),
                 2);
        QCOMPARE(shop.count(qPrintable(QString("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = %1 AND ACCOUNTID %2 0")
                                           .arg(t)
                                           .arg(kind == "account" ? "<>" : "="))),
                 2);
        QCOMPARE(shown.caption, caption);
        QCOMPARE(shown.figure, figure);
        QCOMPARE(shown.beside, QString());
        const QStringList pole = poleMessages(pty);
        QCOMPARE(pole.value(pole.size() - 1), pos::PoleDisplay::totalText(*Money::parse(figure)));
        QCOMPARE(drawerKicks() > kicks, drawer);
        QCOMPARE(balances(), balancesBefore);
    }

    // What the customer reads on the pole and the cashier in the screen's
    // total is what is being paid. After a cash sale of 5.28: a payment into
    // the lay-by (5.00) or the debtor's account (10.00), its amount typed in
    // To Acc, shows that amount as the total and "PAY:" from Alt+T on, and
    // the sale's 5.28 is said nowhere; a sale put on the account or sent out
    // cash on delivery takes no money then: "TOTAL:", never "PAY:".
    void whatIsShownToPayIsWhatIsPaid_data()
    {
        QTest::addColumn<QString>("kind");      // "layby", "account": payments; "account sale", "delivery", "cash": sales
        QTest::addColumn<QString>("paid");      // typed in To Acc
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QStringList>("pole");  // what the pole shows from the tender list on, in turn
        using pos::PoleDisplay;
        const auto pay = [](const char* a) { return PoleDisplay::payText(QLatin1String(a)); };
        const auto change = [](const char* a) { return PoleDisplay::changeText(*Money::parse(QLatin1String(a))); };
        const QString total = PoleDisplay::totalText(*Money::parse("2.64"));
        // A payment: at Alt+T and as the tender is left; the change as the
        // amount tendered is left; the save's tender again and its checks.
        QTest::newRow("lay-by payment") << "layby" << "5" << "10"
                                        << QStringList{pay("5.00"), pay("5.00"), change("5"), pay("5.00"), change("5"), change("5")};
        QTest::newRow("account payment") << "account" << "10" << "20"
                                         << QStringList{pay("10.00"), pay("10.00"), change("10"), pay("10.00"), change("10"), change("10")};
        QTest::newRow("account sale") << "account sale" << "" << "" << QStringList{total};
        QTest::newRow("delivery") << "delivery" << "" << "" << QStringList{total, total, change("0"), change("0")};
        QTest::newRow("cash sale") << "cash" << "" << "5"
                                   << QStringList{pay("2.64"), change("2.36"), pay("2.64"), change("2.36"), change("2.36"), change("2.36")};
    }
    void whatIsShownToPayIsWhatIsPaid()
    {
        QFETCH(QString, kind);
        QFETCH(QString, paid);
        QFETCH(QString, tendered);
        QFETCH(QStringList, pole);
        DemoShop shop;
        DbConnection& db = shop.env.db();
        db.execute("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONENO, ACTIVE, CURRENTBALANCE) "
                   "VALUES (1, 'Dube', 'Tendai', '4 Kopje Rd', 'Avondale', 'Harare', '0772000111', 1, 20)");
        PtyPeer pty;
        QVERIFY(poleOn(db, pty));
        auto* sales = qobject_cast<pos::frmSales*>(shop.tillSaleScreen());
        QVERIFY(sales);
        auto* tenders = child<QComboBox>(sales, "cmbTType");
        const auto tenderList = [&] {
            pressKey(Qt::Key_T, Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget(), tenders);
        };
        // The sale before: two bags of rice, 5.28, in cash.
        for (int i = 0; i < 2; ++i) QVERIFY(test::scanIntoBasket(sales, "2000000001784"));
        tenderList();
        pressKey(Qt::Key_Tab);
        typeKeys("10");
        pressKey(Qt::Key_F2);
        QTRY_COMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
        QVERIFY(test::pointerBack());
        QVERIFY(activateAgain(sales));
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        (void)pty.readAll();

        if (kind == "layby") chooseLaybyByKeys(sales, "Dube");
        else if (kind.startsWith("account")) chooseAccountByKeys(sales, "ACC001");
        if (QTest::currentTestFailed()) return;
        if (!paid.isEmpty()) {
            pressKey(Qt::Key_Return);  // an empty basket takes a payment into the account
            QCOMPARE(QApplication::focusWidget(), child(sales, "txtAccAmountPaid"));
            typeKeys(qPrintable(paid));
            tenderList();
            // The screen's total is the payment's, as the pole's.
            QVERIFY(child(sales, "txtSum")->isVisible());
            QCOMPARE(child<QLabel>(sales, "lblTotal")->text(), QStringLiteral(" Total"));
            QCOMPARE(child(sales, "txtSum")->text(), fmt::money(*Money::parse(paid)));
            QCOMPARE(poleMessages(pty), QStringList{pole.first()});
            pole.removeFirst();
            pressKey(Qt::Key_Tab);
            QCOMPARE(child(sales, "txtSum")->text(), fmt::money(*Money::parse(paid)));
            typeKeys(qPrintable(tendered));
        } else {
            QVERIFY(test::scanIntoBasket(sales, "2000000001784"));
            (void)pty.readAll();
            if (kind != "account sale") {
                tenderList();
                while (tenders->currentText() != (kind == "delivery" ? "COD OUT" : "Cash") && tenders->currentIndex() < tenders->count() - 1)
                    pressKey(Qt::Key_Down);
                pressKey(Qt::Key_Tab);
                typeKeys(qPrintable(tendered));
            }
        }
        std::optional<ModalStep> address;
        if (kind == "delivery")
            address.emplace("frmDeliveryAddress", [](QWidget* w) {
                for (const char* box : {"txtFirstName", "txtSurname", "txtCellPhoneNo", "txtStreet", "txtArea", "txtCity"})
                    QTest::keyClicks(child(w, box), QStringLiteral("Moyo"));
                QTest::keyClick(child(w, "txtCity"), Qt::Key_Return);
            });
        {
            // A debtor class that asks for a supervisor at the save is answered.
            ModalStep classAuthorisation("frmAuthorise", authoriseAsSupervisor);
            pressKey(Qt::Key_F2);
        }
        QVERIFY(test::pointerBack());
        QVERIFY(activateAgain(sales));
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        QCOMPARE(poleMessages(pty).join(" | "), pole.join(" | "));
    }

    // A delivery of White Rice twice (5.28), nothing paid, one bag back at
    // the till by the keys: the screen's "Refund" while the supervisor
    // authorises is 0.00 (the 2.64 comes off the delivery, no money moves),
    // and the delivery, put on ACC001's account from COD IN by the keys (F8,
    // the delivery, F4, the account, F2), is refused for what happened: its
    // goods came back. Nothing paid shows as paid nowhere.
    void aDeliveryWithGoodsBackIsNotPutOnAnAccount()
    {
        DemoShop shop;
        DbConnection& db = shop.env.db();
        auto* sales = qobject_cast<pos::frmSales*>(shop.tillSaleScreen());
        QVERIFY(sales);
        shop.env.messages().clear();
        for (int i = 0; i < 2; ++i) QVERIFY(test::scanIntoBasket(sales, "2000000001784"));
        auto* tenders = child<QComboBox>(sales, "cmbTType");
        pressKey(Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), tenders);
        while (tenders->currentText() != QLatin1String("COD OUT") && tenders->currentIndex() < tenders->count() - 1) pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Tab);
        ModalStep address("frmDeliveryAddress", [](QWidget* w) {
            for (const char* box : {"txtFirstName", "txtSurname", "txtCellPhoneNo", "txtStreet", "txtArea", "txtCity"})
                QTest::keyClicks(child(w, box), QStringLiteral("Zulu"));
            QTest::keyClick(child(w, "txtCity"), Qt::Key_Return);
        });
        const qint64 sale = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
        pressKey(Qt::Key_F2);
        QVERIFY(address.ran());
        QVERIFY(test::pointerBack());
        QVERIFY(activateAgain(sales));
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        QCOMPARE(Money::fromVariant(db.scalar("SELECT TRANSTOTAL FROM CODTRANS WHERE TRANSNO = ?", {sale})), *Money::parse("5.28"));

        const ShownAtReturn shown = returnByTheKeys(sales, sale, {"1", ""});
        QVERIFY(shown.picked && shown.authorised);
        QCOMPARE(shown.caption, QStringLiteral(" Refund"));
        QCOMPARE(shown.figure, QStringLiteral("0.00"));
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        QCOMPARE(Money::fromVariant(db.scalar("SELECT TRANSTOTAL - AMOUNTPAID FROM CODTRANS WHERE TRANSNO = ?", {sale})), *Money::parse("2.64"));

        // COD IN: the delivery, Enter, F4, the account, Tab, F2; F7 closes
        // each window.
        QString left;
        ModalStep conversion("frmCOD_TO_Acc", [&](QWidget* m) {
            QCOMPARE(child(m, "txtTransNo")->text(), QString::number(sale));
            typeKeys(QStringLiteral("ACC001"));
            pressKey(Qt::Key_Tab);
            pressKey(Qt::Key_F2);
            left = child(m, "txtTransNo")->text();
            pressKey(Qt::Key_F7);
        });
        ModalStep codIn("frmCOD", [&](QWidget* w) {
            auto* grid = child<QTableView>(w, "dgCOD");
            grid->setFocus();
            int row = 0;
            while (row < grid->model()->rowCount() && grid->model()->index(row, 1).data().toString() != QString::number(sale)) ++row;
            QVERIFY(row < grid->model()->rowCount());
            for (int i = 0; i < row; ++i) QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
            pressKey(Qt::Key_F4);
            QApplication::setActiveWindow(w);
            pressKey(Qt::Key_F7);
        });
        pressKey(Qt::Key_F8);
        QVERIFY(codIn.ran());
        QVERIFY(conversion.ran());
        QCOMPARE(shop.env.messages().texts(), QStringList{"This delivery cannot be converted: goods of its sale have been returned."});
        QCOMPARE(left, QString::number(sale));
        QCOMPARE(shop.count(qPrintable(QString("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = %1 AND ACCOUNTID <> 0").arg(sale))), 0);
        QCOMPARE(Money::fromVariant(db.scalar("SELECT TRANSTOTAL - AMOUNTPAID FROM CODTRANS WHERE TRANSNO = ?", {sale})), *Money::parse("2.64"));
    }

    // A COD OUT sale after a cash sale that gave change: nothing is
    // tendered, and the panel shows a change of 0.00, from the recipient's
    // address on and after the save, not the last customer's.
    void aCodOutSaleShowsNoChangeOfTheSaleBefore()
    {
        DemoShop shop;
        QWidget* sales = shop.tillSaleScreen();
        QVERIFY(sales);
        auto* change = child(sales, "txtChange");
        const auto press = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { pressKey(k, m); };
        auto* tenders = child<QComboBox>(sales, "cmbTType");
        const auto tender = [&](const QString& name, const char* amount) {
            press(Qt::Key_T, Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget(), tenders);
            while (tenders->currentText() != name) press(Qt::Key_Down);
            press(Qt::Key_Tab);
            typeKeys(QLatin1String(amount));
        };
        shop.env.messages().clear();
        const int deliveries = shop.count("SELECT COUNT(*) FROM CODTRANS");
        QVERIFY(test::scanIntoBasket(sales, "2000000001784"));  // 2.64
        tender("Cash", "5");
        press(Qt::Key_F2);
        QVERIFY(test::pointerBack());
        QCOMPARE(change->text(), QStringLiteral("2.36"));

        QVERIFY(test::scanIntoBasket(sales, "2000000001784"));
        tender("COD OUT", "");
        press(Qt::Key_Tab);  // nothing tendered: the change is shown
        QVERIFY(change->isVisible());
        QCOMPARE(change->text(), QStringLiteral("0.00"));
        QString atTheAddress;
        ModalStep address("frmDeliveryAddress", [&](QWidget* w) {
            atTheAddress = change->text();
            for (const char* box : {"txtFirstName", "txtSurname", "txtCellPhoneNo", "txtStreet", "txtArea", "txtCity"})
                QTest::keyClicks(child(w, box), QStringLiteral("Moyo"));
            QTest::keyClick(child(w, "txtCity"), Qt::Key_Return);
        });
        press(Qt::Key_F2);
        QVERIFY(address.ran());
        QVERIFY(test::pointerBack());
        QCOMPARE(atTheAddress, QStringLiteral("0.00"));
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        QCOMPARE(shop.count("SELECT COUNT(*) FROM CODTRANS"), deliveries + 1);
        QVERIFY(change->isVisible());
        QCOMPARE(change->text(), QStringLiteral("0.00"));
    }

    // A cash sale's change, as the sale screen shows it when the amount
    // tendered is left, is said on the pole display in the money handed
    // back, kept by the tender record that gives it and printed so, on the
    // fiscal printer (from the screen) and on the slip (from the records):
    // change in a tender at a rate other than 1 is that tender's money under
    // its name, change in the shop's money stays "CHANGE:". Paracetamol and
    // Spaghetti (8.78; 10.975 dollars at the demo's 1.25, taken as 10.98) by
    // the keys, each sale made twice, on a fiscal printer and on the slip
    // printer. A short amount goes to the split window, where the rest is
    // paid in the other tender; what an amount tendered and taken back
    // showed goes with it.
    void aSalesChangeIsSaidRecordedAndPrintedInItsTender_data()
    {
        QTest::addColumn<QString>("tender");     // the sale's tender
        QTest::addColumn<QString>("first");      // an amount tendered first and taken back, "" for none
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("rest");       // the split row that pays the rest, "" for none
        QTest::addColumn<QString>("restAmount");
        QTest::addColumn<QString>("change");     // txtChange, in the shop's money
        QTest::addColumn<QString>("beside");     // lblOtherChange
        QTest::addColumn<QString>("pole");
        QTest::addColumn<QString>("giver");      // the tender record that gives the change, "" for none
        QTest::addColumn<QString>("given");      // its change, in its money
        QTest::addColumn<QString>("dollarsKept");
        using pos::PoleDisplay;
        const Money m902(*Money::parse("9.02")), m527(*Money::parse("5.27")), m522(*Money::parse("5.22")), m1122(*Money::parse("11.22"));
        // The pole said the change in the shop's money ("CHANGE: 7.22") and
        // the fiscal receipt printed 7.22 under "US Dollar".
        QTest::newRow("dollars, change in dollars")
            << "US Dollar" << "" << "20" << "" << "" << "7.22" << "US Dollar : 9.02" << PoleDisplay::inTenderText("US Dollar", m902)
            << "US Dollar" << "9.02" << "10.98";
        // Cash 5, the rest in dollars (4.73 of them): the dollars' change is
        // dollars, 4.22 in the shop's money. The pole said "CHANGE: 4.22"
        // and the fiscal receipt printed 4.22 under "US Dollar".
        QTest::newRow("split, the dollars give change")
            << "Cash" << "" << "5" << "US Dollar" << "10" << "4.22" << "US Dollar : 5.27" << PoleDisplay::inTenderText("US Dollar", m527)
            << "US Dollar" << "5.27" << "4.73";
        // 5 dollars (4.00), the rest in cash: the change is cash, said and
        // printed as such although the sale's tender is the dollar.
        QTest::newRow("split from dollars, the cash gives change")
            << "US Dollar" << "" << "5" << "Cash" << "10" << "5.22" << "Cash : 5.22" << PoleDisplay::changeText(m522) << "Cash" << "5.22"
            << "5.00";
        // 20 dollars shown 9.02 back, then 5 dollars and the rest in cash to
        // the cent: nothing is given back, and the 9.02 dollars of the amount
        // taken back are neither beside the totals nor on the pole.
        QTest::newRow("dollars taken back, the rest in cash exactly")
            << "US Dollar" << "20" << "5" << "Cash" << "" << "0.00" << "" << PoleDisplay::changeText(Money()) << "" << "" << "5.00";
        QTest::newRow("cash, change in the shop's money")
            << "Cash" << "" << "20" << "" << "" << "11.22" << "" << PoleDisplay::changeText(m1122) << "Cash" << "11.22" << "0.00";
    }
    void aSalesChangeIsSaidRecordedAndPrintedInItsTender()
    {
        QFETCH(QString, tender);
        QFETCH(QString, first);
        QFETCH(QString, tendered);
        QFETCH(QString, rest);
        QFETCH(QString, restAmount);
        QFETCH(QString, change);
        QFETCH(QString, beside);
        QFETCH(QString, pole);
        QFETCH(QString, giver);
        QFETCH(QString, given);
        QFETCH(QString, dollarsKept);
        DemoShop shop;
        DbConnection& db = shop.env.db();
        PtyPeer pty;
        QVERIFY(poleOn(db, pty));
        // The till's fiscal printers, both of driver type 3 (whose tax
        // groups are digits): the first for the shop's money, the second for
        // a foreign tender.
        db.execute("UPDATE TAXCODES SET FISCALVATCODE = CASE WHEN TAXAMOUNT = 0 THEN '0' ELSE '1' END");
        {
            QFile ini(Workstation::path("Tillno.ini"));
            QVERIFY(ini.open(QIODevice::Append));
            ini.write("FISCALPORT=1\r\nFISCALPORT2=2\r\nBAUDRATE=9600\r\nPRINTERTYPEID=3\r\nPRINTER2TYPEID=3\r\n");
        }
        db.execute("UPDATE SETUP SET ISFISCALPRINTER = 1");
        fiscal::FiscalSimulator::shared().reset();
        fiscal::FiscalLayer::instance().reset();
        const auto noDevice = qScopeGuard([] {
            fiscal::FiscalSimulator::shared().reset();
            fiscal::FiscalLayer::instance().reset();
        });
        const QVector<ledger::SetupLine> dollarBook = ledger::loadTenderSetup(db, 3);
        QCOMPARE(dollarBook.size(), 1);
        const auto book = [&] { return accountBalance(db, dollarBook.first().accountId); };
        QWidget* sales = shop.tillSaleScreen();
        QVERIFY(sales);
        auto* tenders = child<QComboBox>(sales, "cmbTType");
        for (const bool fiscalPrinter : {true, false}) {
            const char* printer = fiscalPrinter ? "fiscal printer" : "slip printer";
            if (!fiscalPrinter) {
                db.execute("UPDATE SETUP SET ISFISCALPRINTER = 0");
                forgetBranchSettings();
            }
            fiscal::FiscalSimulator::shared().reset();
            QVERIFY(activateAgain(sales));
            shop.env.messages().clear();
            const Money bookBefore = book();
            for (const char* code : {"37", "198"}) QVERIFY2(test::scanIntoBasket(sales, code), code);
            (void)pty.readAll();
            pressKey(Qt::Key_T, Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget(), tenders);
            while (tenders->currentText() != tender && tenders->currentIndex() < tenders->count() - 1) pressKey(Qt::Key_Down);
            QCOMPARE(tenders->currentText(), tender);
            pressKey(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child(sales, "txtTendered"));
            if (!first.isEmpty()) {
                typeKeys(qPrintable(first));
                pressKey(Qt::Key_Tab);
                QVERIFY(!child<QLabel>(sales, "lblOtherChange")->text().isEmpty());
                pressKey(Qt::Key_Tab, Qt::ShiftModifier);
                QCOMPARE(QApplication::focusWidget(), child(sales, "txtTendered"));
            }
            typeKeys(qPrintable(tendered));
            ModalStep split("frmSalesTenders", [&](QWidget* w) {
                auto* grid = child<QTableWidget>(w, "dgBanking");
                QCOMPARE(QApplication::focusWidget(), grid);
                while (grid->item(grid->currentRow(), 2)->text() != rest && grid->currentRow() < grid->rowCount() - 1)
                    QTest::keyClick(grid, Qt::Key_Down);
                QTest::keyClick(grid, Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), child(w, "txtTenderAmount"));
                typeKeys(qPrintable(restAmount));
                pressKey(Qt::Key_Return);
                QTRY_COMPARE(QApplication::focusWidget(), child<QPushButton>(w, "cmdOK"));
                pressKey(Qt::Key_Return);
            });
            pressKey(Qt::Key_Tab);
            QCOMPARE(split.ran(), !rest.isEmpty());
            QVERIFY(activateAgain(sales));
            QCOMPARE(shop.env.messages().texts().join(" | "), QString());
            QCOMPARE(child(sales, "txtChange")->text(), change);
            QCOMPARE(child<QLabel>(sales, "lblOtherChange")->text(), beside);
            const QStringList said = poleMessages(pty);
            QCOMPARE(said.value(said.size() - 1), pole);

            const qint64 sale = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
            pressKey(Qt::Key_F2);
            QTRY_COMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
            QVERIFY(test::pointerBack());
            QCOMPARE(shop.env.messages().texts().join(" | "), QString());
            // The change stays on the screen and on the pole after the save
            // (which may say it again as it checks the amount tendered).
            QCOMPARE(child(sales, "txtChange")->text(), change);
            QCOMPARE(child<QLabel>(sales, "lblOtherChange")->text(), beside);
            const QStringList showing = said + poleMessages(pty);
            QCOMPARE(showing.value(showing.size() - 1), pole);
            const auto record = db.firstRow("SELECT Y.TENDERTYPE, T.CHANGEAMOUNT FROM TRANSACTIONTOTALS T INNER JOIN TRANTYPE Y "
                                            "ON Y.TRANTYPE = T.TENDERTYPE WHERE T.TRANSNO = ? AND T.CHANGEAMOUNT > 0",
                                            {sale});
            QVERIFY2(bool(record) == !giver.isEmpty(), printer);
            if (record) {
                QCOMPARE(record->value(0).toString(), giver);
                QCOMPARE(Money::fromVariant(record->value(1)), *Money::parse(given));
            }
            QCOMPARE(book() - bookBefore, *Money::parse(dollarsKept));
            // The printed change: under the heading, the giver's name and its
            // change; none where nothing is given back (an exact split of
            // dollars and cash adds up to more than the sale, but gives
            // nothing). The fiscal receipt prints from the screen, the slip
            // from the records.
            QStringList printed;
            if (fiscalPrinter) {
                // The receipt of the sale's own tender's printer.
                const int port = tender == QLatin1String("US Dollar") ? 2 : 1;
                const QStringList log = fiscal::FiscalSimulator::shared().device(port).log;
                QVERIFY2(log.contains("CloseFiscalBon()"), qPrintable(log.join('\n')));
                if (const qsizetype at = log.indexOf(QStringLiteral("PrintText(Change:|0)")); at >= 0) printed << log.value(at + 1);
                QCOMPARE(printed, giver.isEmpty() ? QStringList()
                                                  : QStringList{"PrintText(" + giver.left(13).leftJustified(14) + given.rightJustified(22) + "|0)"});
            } else {
                QFile slip(documents::receiptFilePath());
                QVERIFY(slip.open(QIODevice::ReadOnly));
                const QStringList lines = QString::fromLatin1(slip.readAll()).split(QStringLiteral("\r\n"));
                if (const qsizetype at = lines.indexOf(QStringLiteral("Change:")); at >= 0) printed << lines.value(at + 1);
                QVERIFY(lines.filter(QStringLiteral("Change :")).isEmpty());
                QCOMPARE(printed, giver.isEmpty() ? QStringList() : QStringList{giver.left(14).leftJustified(15) + given.rightJustified(25)});
            }
        }
    }

    // A dollar sale's goods back at the till by the keys, refunded in
    // dollars (the tender the sale was paid in, the picker's only one):
    // beside the "Refund" (its value in the shop's money) the screen names
    // the dollars handed back, while the supervisor authorises and after the
    // save, and the pole display shows them; each is the amount the refund's
    // tender record keeps and the dollar cash book gives out: the refund at
    // the demo's 1.25, to the cent, halves to even. Paracetamol and
    // Spaghetti (8.78) back whole: 10.975 dollars, 10.98; Paracetamol and a
    // travel shampoo (8.01), the shampoo back (2.42): 3.025 dollars, 3.02
    // (3.03 rounded away from zero); the Paracetamol of the first alone
    // (5.59): 6.9875 dollars, 6.99.
    void aDollarRefundShowsTheDollarsHandedBack_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("units");  // per picker line; "" leaves it out
        QTest::addColumn<QString>("refund");
        QTest::addColumn<QString>("dollars");
        QTest::newRow("whole, half a cent up to the even cent") << QStringList{"37", "198"} << QStringList{"1", "1"} << "8.78" << "10.98";
        QTest::newRow("in part, half a cent down to the even cent") << QStringList{"37", "84"} << QStringList{"", "1"} << "2.42" << "3.02";
        QTest::newRow("in part") << QStringList{"37", "198"} << QStringList{"1", ""} << "5.59" << "6.99";
    }
    void aDollarRefundShowsTheDollarsHandedBack()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, units);
        QFETCH(QString, refund);
        QFETCH(QString, dollars);
        DemoShop shop;
        DbConnection& db = shop.env.db();
        PtyPeer pty;
        QVERIFY(poleOn(db, pty));
        const QVector<ledger::SetupLine> dollarBook = ledger::loadTenderSetup(db, 3);
        QCOMPARE(dollarBook.size(), 1);
        const auto book = [&] { return accountBalance(db, dollarBook.first().accountId); };
        QWidget* sales = shop.tillSaleScreen();
        QVERIFY(sales);
        shop.env.messages().clear();
        for (const QString& code : codes) QVERIFY2(test::scanIntoBasket(sales, code.toLatin1().constData()), qPrintable(code));
        auto* tenders = child<QComboBox>(sales, "cmbTType");
        pressKey(Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), tenders);
        while (tenders->currentText() != QLatin1String("US Dollar") && tenders->currentIndex() < tenders->count() - 1) pressKey(Qt::Key_Down);
        QCOMPARE(tenders->currentText(), QStringLiteral("US Dollar"));
        pressKey(Qt::Key_Tab);
        typeKeys("20");
        const qint64 sale = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
        pressKey(Qt::Key_F2);
        QTRY_COMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
        QVERIFY(test::pointerBack());
        QVERIFY(activateAgain(sales));
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        const Money bookBefore = book();
        (void)pty.readAll();

        const qint64 t = Counters::peek(db, QStringLiteral("NEXTTRANSACTIONNO"));
        const ShownAtReturn shown = returnByTheKeys(sales, sale, units);
        QVERIFY(shown.picked && shown.authorised);
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        const auto record = db.firstRow("SELECT Y.TENDERTYPE, T.TRANSTOTAL, T.AMOUNTTENDERED FROM TRANSACTIONTOTALS T "
                                        "INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TENDERTYPE WHERE T.TRANSNO = ?",
                                        {t});
        QVERIFY(record);
        QCOMPARE(shop.count(qPrintable(QString("SELECT COUNT(*) FROM TRANSACTIONTOTALS WHERE TRANSNO = %1").arg(t))), 1);
        QCOMPARE(record->value(0).toString(), QStringLiteral("US Dollar"));
        QCOMPARE(Money::fromVariant(record->value(1)), *Money::parse(refund));
        const Money kept = Money::fromVariant(record->value(2));
        QCOMPARE(kept, *Money::parse(dollars));
        QCOMPARE(book() - bookBefore, -kept);
        // While the supervisor authorises: the refund, and the dollars.
        QCOMPARE(shown.caption, QStringLiteral(" Refund"));
        QCOMPARE(shown.figure, refund);
        QCOMPARE(shown.beside, "US Dollar : " + fmt::money(kept));
        // After the save, with the drawer open.
        QCOMPARE(child<QLabel>(sales, "lblOtherChange")->text(), "US Dollar : " + fmt::money(kept));
        // The pole display, from the picker to the end: the dollars, and
        // never the refund in the shop's money (a total or an amount to pay).
        const QStringList pole = poleMessages(pty);
        QCOMPARE(pole.value(pole.size() - 1), pos::PoleDisplay::inTenderText("US Dollar", kept));
        for (const QString& m : pole) QVERIFY2(!m.contains(refund), qPrintable(pole.join(" | ")));
    }

    // A sale belongs to one session of the till. With a customer chosen, a
    // product picked in the finder and a discount a supervisor authorised on
    // the screen, each way the session ends or changes hands leaves nothing
    // of that sale behind: a log off and the next login, the operator change
    // a sale's save asks for, and a switch to another branch's server. The
    // next sale shows no customer (and Continue in the customer frame, with
    // nothing searched, takes none), no product, no authoriser, and the
    // discount asks a supervisor again; the operator change's sales carry
    // each one's own operator and nobody else's customer or authoriser.
    void nothingOfASaleOutlivesItsSession()
    {
        DemoShop shop;
        DbConnection& db = shop.env.db();
        db.execute("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME, STREET, AREA) "
                   "VALUES (1, 901, '600100', 'Moyo', 'Ann', 'Main St', 'Avondale')");
        db.execute("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, POINTSEARNED, POINTSUSED) VALUES (1, 901, 60, 0)");
        db.execute("UPDATE SETUP SET GETUSERFOREACHPOSTRANS = 1");
        shop.env.writeFile("BranchServerSetup.ini", "WINDOWSVERSION=11\r\nAirport=AIRPORT-SRV\r\n");
        // Log off and the next start reconnect through the workstation's
        // settings. A log off closes the program's connection and the login
        // opens a new one: after the first log off the test reads through the
        // program's connection.
        shop.env.settings().save();
        const auto userId = [&](const char* name) {
            return db.scalar("SELECT USERID FROM SYSTEMUSERS WHERE USERNAME = ?", {QString::fromLatin1(name)}).toInt();
        };
        const int tillUser = userId("till"), superUser = userId("super"), adminUser = userId("admin");
        QVERIFY(tillUser && superUser && adminUser);

        const auto openSales = [&](frmMenu* menu) -> pos::frmSales* {
            if (!menu) return nullptr;
            menu->action("cmdSales")->trigger();
            return qobject_cast<pos::frmSales*>(shop.active("frmSales"));
        };
        const auto backTo = [](QWidget* sales) {
            QApplication::setActiveWindow(sales->window());
            QVERIFY(QTest::qWaitForWindowActive(sales->window()));
        };
        // The party menu (F5), then its Customer button.
        const auto customerFrame = [&](pos::frmSales* sales) {
            backTo(sales);
            QTest::keyClick(child(sales, "txtCode"), Qt::Key_F5);
            QVERIFY(child<QWidget>(sales, "fmeAcc")->isVisible());
            child<QPushButton>(sales, "cmdCustomer")->click();
            QVERIFY(child<QWidget>(sales, "fmeCustomer")->isVisible());
        };
        const auto chooseCustomer = [&](pos::frmSales* sales) {
            customerFrame(sales);
            auto* box = child(sales, "txtCustomer");
            QTest::keyClicks(box, "600100");  // her scanned card
            ModalStep list("", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY(list.ran());
            QCOMPARE(box->text(), QStringLiteral("Moyo Ann"));
            child<QPushButton>(sales, "cmdContinue")->click();
            QCOMPARE(sales->state().party.customerId, 901);
            QCOMPARE(child<QLabel>(sales, "lblDebtor")->text(), QStringLiteral("Moyo Ann"));
        };
        // A word in the code box opens the finder; Enter picks its first line
        // and F3 takes the item.
        const auto pickInFinder = [&](pos::frmSales* sales, const char* word) {
            backTo(sales);
            auto* code = child(sales, "txtCode");
            code->setFocus();
            QTest::keyClicks(code, QLatin1String(word));
            ModalStep finder("frmProdFind", [](QWidget* w) { QTest::keyClick(w->findChild<QTableView*>(), Qt::Key_Return); });
            ModalStep item("frmItemDetail", [](QWidget* w) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F3);
            });
            QTest::keyClick(code, Qt::Key_Return);
            QVERIFY(finder.ran());
            QVERIFY(item.ran());
            backTo(sales);
        };
        // F12: the supervisor authorises a discount of 5%.
        const auto discount = [&](pos::frmSales* sales) {
            backTo(sales);
            ModalStep authorise("frmAuthorise", authoriseAsSupervisor);
            ModalStep percent("frmDiscount", [](QWidget* w) {
                typeInto(child(w, "txtDiscount"), "5");
                QTest::keyClick(child(w, "txtDiscount"), Qt::Key_Return);
            });
            QTest::keyClick(child(sales, "txtCode"), Qt::Key_F12);
            QVERIFY(authorise.ran());
            QVERIFY(percent.ran());
            QCOMPARE(sales->state().authorizedBy, superUser);
            QVERIFY(!sales->state().totals.discount.isZero());
            backTo(sales);
        };
        // A sale of the product `word` names, for the customer, discounted.
        const auto fullSale = [&](pos::frmSales* sales, const char* word) {
            chooseCustomer(sales);
            pickInFinder(sales, word);
            QCOMPARE(sales->screen().lineCount(), 1);
            QVERIFY(sales->screen().basket().line(0).description.startsWith(QLatin1String(word)));
            discount(sales);
        };
        // The sale screen as a new sale finds it.
        const auto verifyFresh = [&](pos::frmSales* sales, const char* after) {
            QVERIFY2(sales, after);
            const pos::SaleState& s = sales->state();
            QVERIFY2(child(sales, "txtCode")->text().isEmpty(), after);
            QVERIFY2(s.code.isEmpty(), after);
            QVERIFY2(!s.scannedItem, after);
            QCOMPARE(sales->screen().lineCount(), 0);
            QCOMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
            QCOMPARE(s.party.customerId, 0);
            QVERIFY2(s.party.loyaltyBarcode.isEmpty(), after);
            QVERIFY2(child<QLabel>(sales, "lblDebtor")->text().isEmpty(), after);
            QCOMPARE(s.authorizedBy, 0);
            QVERIFY2(s.totals.discount.isZero(), after);
            // Continue with nothing searched takes nobody.
            customerFrame(sales);
            QVERIFY2(child(sales, "txtCustomer")->text().isEmpty(), after);
            child<QPushButton>(sales, "cmdContinue")->click();
            QVERIFY2(sales->state().party.customerId == 0, after);
            QVERIFY2(child<QLabel>(sales, "lblDebtor")->text().isEmpty(), after);
            QTest::keyClick(child(sales, "txtCustomer"), Qt::Key_Escape);
            QVERIFY2(!child<QWidget>(sales, "fmeCustomer")->isVisible(), after);
            // The discount asks a supervisor again; refused, nobody stands as
            // the sale's authoriser.
            backTo(sales);
            ModalStep refuse("frmAuthorise", [](QWidget* w) { click(w, "cmdCancel"); });
            QTest::keyClick(child(sales, "txtCode"), Qt::Key_F12);
            QVERIFY2(refuse.ran(), after);
            QCOMPARE(sales->state().authorizedBy, 0);
            QVERIFY2(shop.loaded("frmDiscount") == nullptr || !shop.opened("frmDiscount"), after);
            backTo(sales);
        };
        // Alt+T takes Cash, Tab the amount tendered, F2 saves; the operator
        // change the branch asks for signs in `user`. The saved document in
        // `doc` (0 for none).
        const auto save = [&](pos::frmSales* sales, const char* user, const char* password, qint64& doc) {
            doc = 0;
            backTo(sales);
            auto* code = child(sales, "txtCode");
            code->setFocus();
            QTest::keyClick(code, Qt::Key_T, Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
            pressKey(Qt::Key_Tab);
            typeKeys("20");
            ModalStep login("frmPOSLogin", [user, password](QWidget* w) {
                typeInto(child(w, "txtUserName"), QLatin1String(user));
                typeInto(child(w, "txtPassword"), QLatin1String(password));
                click(w, "cmdOK");
            });
            const qint64 before = qm::db().scalar("SELECT COALESCE(MAX(TRANSNO), 0) FROM TRANSACTIONTOTALS").toLongLong();
            pressKey(Qt::Key_F2);
            QVERIFY(test::pointerBack());
            const qint64 after = qm::db().scalar("SELECT COALESCE(MAX(TRANSNO), 0) FROM TRANSACTIONTOTALS").toLongLong();
            if (login.ran() && after > before) doc = after;
        };

        // 1. Log off, and another operator logs in.
        {
            pos::frmSales* sales = openSales(shop.login("till", "till1"));
            QVERIFY(sales);
            fullSale(sales, "Sugar");
            QVERIFY(!QTest::currentTestFailed());
            // The sale screen closes (its unprocessed line given up) and the
            // main window with it.
            shop.env.messages().answer(MsgAnswer::Yes);
            child<QPushButton>(sales, "cmdClose")->click();
            QTRY_VERIFY(!shop.opened("frmSales"));
            auto* menu = qobject_cast<frmMenu*>(shop.loaded("frmMenu"));
            menu->action("menuLogOff")->trigger();
            QTRY_VERIFY(!shop.loaded("frmMenu"));
            QVERIFY(shop.opened("frmLogin"));
            QVERIFY(!hasSession());
            verifyFresh(openSales(shop.login("admin", "admin")), "log off");
            QCOMPARE(session().user.id, adminUser);
        }
        QVERIFY(!QTest::currentTestFailed());

        // 2. The operator change at the save: the sale is the new operator's,
        // and the next one starts without the customer, the product and the
        // authoriser of the one before.
        {
            pos::frmSales* sales = openSales(shop.login("till", "till1"));
            QVERIFY(sales);
            fullSale(sales, "Sugar");
            QVERIFY(!QTest::currentTestFailed());
            shop.env.messages().clear();
            qint64 first = 0;
            save(sales, "admin", "admin", first);
            QVERIFY2(first, qPrintable(shop.env.messages().texts().join(" | ")));
            QCOMPARE(session().user.id, adminUser);
            QCOMPARE(qm::db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND USERID = ?", {first, adminUser}).toInt(),
                     1);
            QCOMPARE(qm::db().scalar("SELECT USERID FROM TRANSACTIONTOTALS WHERE TRANSNO = ?", {first}).toInt(), adminUser);
            QCOMPARE(qm::db().scalar("SELECT AUTHORIZEDBY FROM TRANSACTIONTOTALS WHERE TRANSNO = ?", {first}).toInt(), superUser);
            QCOMPARE(qm::db().scalar("SELECT CUSTOMERID FROM CUSTOMERLOYALTYPOINTS WHERE TRANSNO = ?", {first}).toInt(), 901);
            verifyFresh(sales, "operator change");
            QVERIFY(!QTest::currentTestFailed());
            // A sale given up (F6) leaves no more behind than a saved one.
            chooseCustomer(sales);
            pickInFinder(sales, "Sugar");
            QCOMPARE(sales->screen().lineCount(), 1);
            shop.env.messages().clear();
            QTest::keyClick(child(sales, "txtCode"), Qt::Key_F6);
            QCOMPARE(shop.env.messages().texts(), QStringList());
            verifyFresh(sales, "void");
            QVERIFY(!QTest::currentTestFailed());

            // The next sale, scanned, saved by the till operator again.
            auto* code = child(sales, "txtCode");
            code->setFocus();
            QTest::keyClicks(code, "2000000001784");  // White Rice 1kg
            ModalStep item("frmItemDetail", [](QWidget* w) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F3);
            });
            QTest::keyClick(code, Qt::Key_Return);
            QVERIFY(item.ran());
            QCOMPARE(sales->screen().lineCount(), 1);
            qint64 second = 0;
            save(sales, "till", "till1", second);
            QVERIFY2(second > first, qPrintable(shop.env.messages().texts().join(" | ")));
            QCOMPARE(qm::db().scalar("SELECT USERID FROM TRANSACTIONTOTALS WHERE TRANSNO = ?", {second}).toInt(), tillUser);
            QCOMPARE(qm::db().scalar("SELECT AUTHORIZEDBY FROM TRANSACTIONTOTALS WHERE TRANSNO = ?", {second}).toInt(), 0);
            QCOMPARE(qm::db().scalar("SELECT DISCOUNT FROM TRANSACTIONTOTALS WHERE TRANSNO = ?", {second}).toDouble(), 0.0);
            QCOMPARE(qm::db().scalar("SELECT COUNT(*) FROM CUSTOMERLOYALTYPOINTS WHERE TRANSNO = ?", {second}).toInt(), 0);
            QCOMPARE(qm::db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND USERID = ?", {second, tillUser}).toInt(),
                     1);
        }
        QVERIFY(!QTest::currentTestFailed());

        // 3. The branch switch: the main window closes with the sale screen
        // in it; the next start is on the other branch's server (here its
        // database is this one, with the other branch as the local one).
        {
            // The branch change is the administrators' (with a branch list).
            pos::frmSales* sales = openSales(shop.login("admin", "admin"));
            QVERIFY(sales);
            fullSale(sales, "Sugar");
            QVERIFY(!QTest::currentTestFailed());
            auto* menu = qobject_cast<frmMenu*>(shop.loaded("frmMenu"));
            shop.env.messages().clear();
            ModalStep authorise("frmAuthorise", authoriseAsSupervisor);
            menu->action("mnuUserBranch")->trigger();
            QVERIFY(authorise.ran());
            QWidget* branches = shop.active("frmUserBranch");
            QVERIFY2(branches, qPrintable(shop.env.messages().texts().join(" | ")));
            auto* grid = branches->findChild<QTableWidget*>("dgBranches");
            QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("AIRPORT"));  // as the key file reads it
            shop.env.messages().clear();
            shop.env.messages().answer(MsgAnswer::Yes);  // other windows are open: exit all the same
            QTest::keyClick(grid, Qt::Key_Return);
            QTRY_VERIFY(!shop.loaded("frmMenu"));
            QVERIFY(!shop.loaded("frmSales"));
            QVERIFY(!hasSession());
            QCOMPARE(shop.env.messages().texts(), QStringList{"Other module(s) are still open. Do you want to exit"});
            QVERIFY(shop.env.readFile(DbSettings::fileName()).contains("AIRPORT-SRV"));
            // The other server's database.
            shop.env.settings().save();
            qm::db().execute("UPDATE BRANCHES SET LOCAL = 0");
            qm::db().execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL, CLIENTID) VALUES (8, 'Airport', 1, 2)");
            frmMenu* next = shop.login("till", "till1");
            QVERIFY(next);
            QCOMPARE(session().branch.branchNo, QStringLiteral("8"));
            QCOMPARE(session().branch.name, QStringLiteral("Airport"));
            QVERIFY2(next->windowTitle().contains("Branch: 8 - Airport"), qPrintable(next->windowTitle()));
            verifyFresh(openSales(next), "branch switch");
        }
    }

    // On a small screen (1024 x 700 less the title bar) the windows of the
    // menu open whole inside the work area, the trading charts at its top
    // left, the others centred; none collapsed to its title (a window laid
    // out by the kit, the breakages write-off, among them). A document
    // window whose design is taller than the area (Receive Stock, the
    // general journal) takes the area's height, its lines giving way, its
    // key row whole inside the area.
    void menuWindowsOpenWholeInsideTheWorkArea()
    {
        DemoShop shop;
        // The supervisors may post journals.
        shop.env.db().execute("INSERT INTO POS_USERPERMISSIONS (GROUPID, MODULEID, USERID) SELECT GROUPID, MODULEID, 1 FROM "
                              "POS_USERGROUPS, POS_SYSTEMMODULES WHERE GROUPNAME = 'Supervisors' AND MENUNAME = 'mnuJournals'");
        frmMenu* menu = shop.login("super", "super");
        QVERIFY(menu);
        menu->setWindowState(Qt::WindowNoState);
        menu->resize(1024, 670);
        QApplication::processEvents();
        const QRect area = menu->mdiArea()->viewport()->rect();
        const QList<QPair<const char*, const char*>> items{{"menuCashPickUp", "frmCashOut"},
                                                           {"menuBanking", "frmDayEndBanking"},
                                                           {"mnuManuCustomerOrders", "frmMNUOrderMain"},
                                                           {"mnuPrintZread", "frmZreadReprint"},
                                                           {"menuTradingCharts", "frmCharts"},
                                                           {"menuBreakages", "frmBreakages"},
                                                           {"cmdReceive", "frmReceive"},
                                                           {"mnuJournals", "frmAccJournals"}};
        for (const auto& [item, window] : items) {
            shop.authoriseWith("admin", "admin");
            menu->action(QLatin1String(item))->trigger();
            QApplication::processEvents();
            QWidget* w = shop.loaded(window);
            QVERIFY2(w && w->isVisible(), qPrintable(QLatin1String(window) + shop.env.messages().texts().join('|')));
            auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
            QVERIFY2(sub, window);
            QVERIFY2(area.contains(sub->geometry()), window);
            QVERIFY2(w->height() > 150 && w->width() > 300, window);
            if (QLatin1String(window) == QLatin1String("frmCharts")) QCOMPARE(sub->pos(), QPoint(0, 0));
            else QVERIFY2((sub->geometry().center() - area.center()).manhattanLength() <= 2, window);
            for (QPushButton* b : w->findChildren<QPushButton*>()) {
                if (!b->isVisible()) continue;
                const QRect inArea(b->mapTo(menu->mdiArea()->viewport(), QPoint()), b->size());
                QVERIFY2(area.contains(inArea), qPrintable(QLatin1String(window) + QLatin1Char(' ') + b->objectName()));
            }
            WindowRegistry::instance().unload(QLatin1String(window));
            QApplication::processEvents();
        }
    }

    // The windows that a design centres on the screen, opened from the menu
    // into the work area: the frame is centred there and every control of
    // the window shows inside it, none moved out of sight (the IT person's
    // windows, the linked-account export, the branch change).
    void centredWindowsShowTheirControlsInsideTheirFrames()
    {
        DemoShop shop;
        shop.env.writeFile("BranchServerSetup.ini", "WINDOWSVERSION=11\r\nAirport=AIRPORT-SRV\r\n");
        frmMenu* menu = shop.login("admin", "admin");
        QVERIFY(menu);
        menu->setWindowState(Qt::WindowNoState);
        menu->resize(1024, 670);
        QApplication::processEvents();
        QWidget* viewport = menu->mdiArea()->viewport();
        const QRect area = viewport->rect();
        const QList<QPair<const char*, const char*>> items{{"menuUploadDataSettings", "frmUploadDataSettings"},
                                                           {"menuResetUploadDate", "frmResetUploadDate"},
                                                           {"menuImpExpFiles", "frmCopyFiles"},
                                                           {"menuCreateFile", "frmFileCreation"},
                                                           {"menuProcessFile", "frmFileDownLoad"},
                                                           {"mnuBackup", "frmBackUp"},
                                                           {"mnuConvert", "frmConvertVersion4"},
                                                           {"mnuSystemConsole", "frmQueryConsole"},
                                                           {"cmdExportTranToAcc", "frmExportLinkedAccountTrans"},
                                                           {"mnuUserBranch", "frmUserBranch"}};
        for (const auto& [item, window] : items) {
            // The administrator's own windows, and another's authorisation
            // for the rest.
            if (QLatin1String(window) == QLatin1String("frmExportLinkedAccountTrans")) shop.authoriseWith("super", "super");
            else shop.authoriseWith("admin", "admin");
            menu->action(QLatin1String(item))->trigger();
            QApplication::processEvents();
            QWidget* w = shop.loaded(window);
            QVERIFY2(w && w->isVisible(), qPrintable(QLatin1String(window) + shop.env.messages().texts().join('|')));
            auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
            QVERIFY2(sub, window);
            QVERIFY2(area.contains(sub->geometry()), window);
            QVERIFY2((sub->geometry().center() - area.center()).manhattanLength() <= 2, window);
            const QRect inside = sub->contentsRect();
            QVERIFY2(inside.contains(w->geometry()), qPrintable(QStringLiteral("%1 at %2,%3").arg(QLatin1String(window)).arg(w->x()).arg(w->y())));
            int shown = 0;
            for (QWidget* c : w->findChildren<QWidget*>()) {
                if (!c->isVisible() || c->isWindow()) continue;
                ++shown;
                const QRect seen(c->mapTo(sub, QPoint()), c->size());
                const QString what = QLatin1String(window) + QLatin1Char(' ') + c->metaObject()->className() + QLatin1Char(' ') + c->objectName();
                QVERIFY2(inside.contains(seen), qPrintable(what));
                // Its caption whole.
                if (auto* l = qobject_cast<QLabel*>(c); l && !l->wordWrap() && !l->text().isEmpty())
                    QVERIFY2(l->fontMetrics().horizontalAdvance(QString(l->text()).remove(QLatin1Char('&'))) <= l->contentsRect().width(), qPrintable(what));
                if (auto* b = qobject_cast<QPushButton*>(c); b && !b->text().isEmpty())
                    QVERIFY2(b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))) + 4 <= b->width(), qPrintable(what));
                if (auto* box = qobject_cast<QCheckBox*>(c)) QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(what));
            }
            QVERIFY2(shown > 0, window);
            WindowRegistry::instance().unload(QLatin1String(window));
            QApplication::processEvents();
        }
    }

    // In a window of the work area its own Alt letters press its buttons:
    // Debtor Payments' Alt+S saves (here: refused for want of an account)
    // and the Stocktake menu stays shut.
    void aWindowsOwnLettersComeBeforeTheMenus()
    {
        DemoShop shop;
        frmMenu* menu = shop.login("super", "super");
        QVERIFY(menu);
        int stocktakeOpened = 0;
        for (QAction* a : menu->menuBar()->actions())
            if (a->menu() && a->text() == QLatin1String("&Stocktake"))
                QObject::connect(a->menu(), &QMenu::aboutToShow, [&] { ++stocktakeOpened; });
        // Opened by the keys: Alt+L, D (Debtors), down to Debtor Payments, Enter.
        QTest::keyClick(menu, Qt::Key_L, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_D);
        const auto debtorsOpen = [] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return m && m->title() == QLatin1String("&Debtors");
        };
        QTRY_VERIFY(debtorsOpen());
        QWidget* debtors = QApplication::activePopupWidget();
        auto* debtorsMenu = qobject_cast<QMenu*>(debtors);
        while (debtorsMenu->activeAction() != menu->action("mnuDebtorPayments")) QTest::keyClick(debtors, Qt::Key_Down);
        QTest::keyClick(debtors, Qt::Key_Return);
        QTRY_VERIFY(shop.opened("frmDebtorPayments"));
        QApplication::processEvents();
        QWidget* w = shop.loaded("frmDebtorPayments");
        QVERIFY(QApplication::focusWidget());
        QVERIFY2(w->isAncestorOf(QApplication::focusWidget()), qPrintable(QApplication::focusWidget()->objectName()));
        shop.env.messages().clear();
        typeKeys("A001");
        pressKey(Qt::Key_S, Qt::AltModifier);
        QApplication::processEvents();
        QTRY_VERIFY(!shop.env.messages().texts().isEmpty());
        QCOMPARE(stocktakeOpened, 0);
    }

    // The X reading is on the demo's menu for those who may read it.
    void theXReadingIsOnTheMenu()
    {
        DemoShop shop;
        frmMenu* menu = shop.login("super", "super");
        QVERIFY(menu);
        QVERIFY(menu->action("mnuXread")->isVisible());
    }

    // Every refusal or empty outcome says so, and changes nothing.
    void outcomesThatChangeNothingSaySo()
    {
        struct Case {
            const char* name;
            std::function<void(DemoShop&, frmMenu*)> act;
            QStringList texts;
            std::function<void(DemoShop&)> check;
        };
        const QList<Case> cases{
            {"authorisation by a user whose ranking authorises nothing",
             [](DemoShop& shop, frmMenu* menu) {
                 shop.authoriseWith("till", "till1");
                 menu->action("menuProducts")->trigger();
             },
             {"No Access right"}, [](DemoShop& shop) { QVERIFY(!shop.opened("frmProducts")); }},
            {"a group class that is no whole number",
             [](DemoShop& shop, frmMenu* menu) {
                 shop.authoriseWith("super", "super");
                 menu->action("cmdUserGroups")->trigger();
                 QWidget* w = shop.active("frmUserGroups");
                 QVERIFY(w);
                 shop.env.messages().clear();
                 typeInto(child<QComboBox>(w, "cboGroupName"), "Pharmacists");
                 QTest::keyClick(child<QComboBox>(w, "cboGroupName"), Qt::Key_Tab);
                 typeInto(child(w, "txtGroupClassID"), "x");
                 QTest::keyClick(child(w, "txtGroupClassID"), Qt::Key_Tab);
                 QCOMPARE(child(w, "txtGroupClassID")->text(), QStringLiteral("x"));
                 click(w, "cmdSave");
                 QCOMPARE(child(w, "txtGroupClassID")->text(), QStringLiteral("x"));
             },
             {"Invalid class. Enter numeric values."},
             [](DemoShop& shop) { QCOMPARE(shop.count("SELECT COUNT(*) FROM POS_USERGROUPS WHERE GROUPNAME = 'Pharmacists'"), 0); }},
            {"a permission save with nothing to save",
             [](DemoShop& shop, frmMenu* menu) {
                 shop.authoriseWith("super", "super");
                 menu->action("cmdPermissions")->trigger();
                 QWidget* w = shop.active("frmUserPermissions");
                 QVERIFY(w);
                 shop.env.messages().clear();
                 typeInto(child<QComboBox>(w, "autoUserGroup"), "Till Operators");
                 QTest::keyClick(child<QComboBox>(w, "autoUserGroup"), Qt::Key_Tab);
                 shop.dialogs = 0;
                 shop.authoriseWith("super", "super");  // must not be asked for
                 click(w, "cmdSave");
                 QCOMPARE(shop.dialogs, 0);
                 QCoreApplication::processEvents();  // the unused answer goes
             },
             {"There are no permission changes to save"},
             [](DemoShop& shop) { QCOMPARE(shop.count("SELECT COUNT(*) FROM POS_USERPERMISSIONS"), 0); }},
            {"a stock search that finds nothing",
             [](DemoShop& shop, frmMenu* menu) {
                 menu->action("menuStockView")->trigger();
                 QWidget* w = shop.active("frmStockView");
                 QVERIFY(w);
                 QVERIFY(child<QTableWidget>(w, "dgStkView")->rowCount() > 0);
                 QCOMPARE(child<QLabel>(w, "lblStatus")->text(), QString());
                 typeInto(child(w, "txtProduct"), "Unicorn");
                 QTest::keyClick(child(w, "txtProduct"), Qt::Key_Tab);
             },
             {},
             [](DemoShop& shop) {
                 QWidget* w = shop.loaded("frmStockView");
                 QCOMPARE(child<QTableWidget>(w, "dgStkView")->rowCount(), 0);
                 QCOMPARE(child<QLabel>(w, "lblStatus")->text(), QStringLiteral("No stock items match \"Unicorn\""));
             }},
            {"the trading charts open on their year and chart list",
             [](DemoShop&, frmMenu* menu) { menu->action("menuTradingCharts")->trigger(); },
             {},
             [](DemoShop& shop) {
                 QWidget* w = shop.loaded("frmCharts");
                 QVERIFY(w && w->isVisible());
                 QVERIFY(!w->findChild<QLabel*>("lblPlaceholder"));
                 QVERIFY(child<QWidget>(w, "txtYear")->isVisible());
                 QVERIFY(child<QWidget>(w, "cboChatName")->isVisible());
             }},
            {"the import / export window opens on its main buttons",
             [](DemoShop&, frmMenu* menu) { menu->action("menuImpExpFiles")->trigger(); },
             {},
             [](DemoShop& shop) {
                 QWidget* w = shop.loaded("frmCopyFiles");
                 QVERIFY(w && w->isVisible());
                 QCOMPARE(w->windowTitle(), QStringLiteral("Import / Export Files"));
                 QVERIFY(child<QPushButton>(w, "cmdSendfiles")->isVisible());
                 QVERIFY(!child<QWidget>(w, "fmeSendTo")->isVisible());
             }},
            {"the central branch's export writes a file for the other branch",
             [](DemoShop& shop, frmMenu* menu) {
                 menu->action("menuCreateFile")->trigger();
                 QWidget* w = shop.active("frmFileCreation");
                 QVERIFY(w);
                 click(w, "cmdCreate");
             },
             {},
             [](DemoShop&) {
                 const QStringList files = QDir(Workstation::path(QStringLiteral("Comms"))).entryList({QStringLiteral("R001002.*")}, QDir::Files);
                 QCOMPARE(files.size(), 1);
                 QFile f(QDir(Workstation::path(QStringLiteral("Comms"))).filePath(files.first()));
                 QVERIFY(f.open(QIODevice::ReadOnly));
                 const QByteArray bytes = f.readAll();
                 QVERIFY(bytes.startsWith("0: 1,Demo Branch,DEMO,1 Market Street,Centre,Harbour City,555 0100\r\n"));
                 // This morning's price change goes out, after the products;
                 // the VAT codes they name end the file.
                 const QByteArray day = QLocale::c().toString(Clock::today(), QStringLiteral("dd-MMM-yyyy")).toLatin1();
                 const QByteArray change = bytes.mid(bytes.indexOf("\r\n10:") + 2);
                 QVERIFY2(bytes.contains("\r\n10:") && change.left(change.indexOf("\r\n")).endsWith("," + day), bytes.right(200).constData());
                 QVERIFY2(bytes.endsWith("\r\n14:2,5,VT,B\r\n"), bytes.right(200).constData());
             }},
            {"the export's file goes onto the medium for the other branch",
             [](DemoShop& shop, frmMenu* menu) {
                 menu->action("menuCreateFile")->trigger();
                 QWidget* create = shop.active("frmFileCreation");
                 QVERIFY(create);
                 click(create, "cmdCreate");
                 menu->action("menuImpExpFiles")->trigger();
                 QWidget* w = shop.loaded("frmCopyFiles");
                 QVERIFY(w);
                 click(w, "cmdSendfiles");
                 auto* list = child<QComboBox>(w, "cboBranchName");
                 list->showPopup();
                 list->hidePopup();
                 list->setCurrentIndex(list->findText(QStringLiteral("Riverside Branch")));
                 list->setFocus();
                 QTest::keyClick(list, Qt::Key_Tab);
                 click(w, "cmdOK");
             },
             {"1 Files copied for Riverside Branch"},
             [](DemoShop&) {
                 QCOMPARE(QDir(Workstation::path(QStringLiteral("Removable"))).entryList({QStringLiteral("R001002.*")}, QDir::Files).size(), 1);
                 QCOMPARE(QDir(Workstation::path(QStringLiteral("Comms"))).entryList({QStringLiteral("S001002.*")}, QDir::Files).size(), 1);
                 QVERIFY(QDir(Workstation::path(QStringLiteral("Comms"))).entryList({QStringLiteral("R001002.*")}, QDir::Files).isEmpty());
             }},
            {"this week's promotion in the promotion window and the till's finder",
             [](DemoShop&, frmMenu* menu) { menu->action("mnuPromoMass")->trigger(); },
             {},
             [](DemoShop& shop) {
                 QWidget* w = shop.loaded("frmSalesPromotions");
                 QVERIFY(w && w->isVisible());
                 QCOMPARE(w->windowTitle(), QStringLiteral("Sales Promotions"));
                 QVERIFY(child<QComboBox>(w, "cboDeptName")->findText("Snacks") > 0);
                 // The snacks are 10% off all week, as the till prices them.
                 const auto row = shop.env.db().firstRow(QStringLiteral(
                     "SELECT P.PRODUCTCODE, S.PACKSIZE, S.SELLINGPRICE, PP.PROMOSELLINGPRICE, P.PRODUCTNAME FROM PRODUCTPROMOTIONPRICES PP "
                     "INNER JOIN STOCKMAST S ON S.PRODUCTCODE = PP.PRODUCTCODE AND S.PACKSIZE = PP.PACKSIZE "
                     "INNER JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE INNER JOIN DEPARTMENTS D ON D.DEPTID = P.DEPTID "
                     "WHERE D.DEPTNAME = 'Snacks' ORDER BY P.PRODUCTCODE"));
                 QVERIFY(row);
                 const Money promotion = Money::fromVariant(row->value(3));
                 QCOMPARE(promotion, (Money::fromVariant(row->value(2)) * Money(9) / Money(10)).rounded(2));
                 QCOMPARE(GetPromotionPrice(row->value(0), row->value(1)), promotion);
                 const pos::FinderSettings settings = pos::loadFinderSettings(shop.env.db());
                 QVERIFY(settings.tradingDayOpen);
                 bool listed = false;
                 const pos::ProductFinder finder(shop.env.db(), settings, pos::FinderSearch::parse(row->value(4).toString()));
                 for (const pos::FinderRow& r : finder.page(nullptr, 50)) {
                     if (r.productCode != row->value(0).toInt() || r.packSize != Quantity::fromVariant(row->value(1))) continue;
                     QCOMPARE(pos::ProductFinder::shownPrice(r, settings), promotion);
                     listed = true;
                 }
                 QVERIFY(listed);
                 QCOMPARE(shop.count("SELECT COUNT(*) FROM PRODUCTPROMOTIONPRICES P INNER JOIN PRODUCTS R ON R.PRODUCTCODE = "
                                     "P.PRODUCTCODE INNER JOIN DEPARTMENTS D ON D.DEPTID = R.DEPTID WHERE D.DEPTNAME <> 'Snacks'"),
                          0);
             }},
            {"the stock enquiry on another branch lists the other branches",
             [](DemoShop&, frmMenu* menu) { menu->action("mnuFindRemoteStocks")->trigger(); },
             {},
             [](DemoShop& shop) {
                 QWidget* w = shop.loaded("frmStockEnquiryOtherBranch");
                 QVERIFY(w && w->isVisible());
                 QCOMPARE(child<QComboBox>(w, "cboBranchName")->count(),
                          shop.env.db()
                              .scalar(QStringLiteral("SELECT COUNT(*) FROM BRANCHES WHERE BRANCHNO <> ?"), {session().branch.branchNo.toInt()})
                              .toInt());
                 QCOMPARE(w->windowTitle(), QStringLiteral("Stock Enquiry Other Branch"));
             }},
        };
        for (const Case& c : cases) {
            test::resetTestSession();
            DemoShop shop;
            frmMenu* menu = shop.login("admin", "admin");
            QVERIFY(menu);
            shop.env.messages().clear();
            c.act(shop, menu);
            QVERIFY2(!QTest::currentTestFailed(), c.name);
            QVERIFY2(shop.env.messages().texts() == c.texts,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), shop.env.messages().texts().join(" | "))));
            c.check(shop);
            QVERIFY2(!QTest::currentTestFailed(), c.name);
        }
    }
    // Every report menu item opens its window with no error box, on the demo
    // and on a new shop's database once its branch is on file; before that,
    // the report launcher says in words what to set up first.
    void everyReportMenuItemOpens_data()
    {
        QTest::addColumn<int>("shop");  // 0 the demo, 1 a new shop with its branch, 2 a new shop without
        QTest::newRow("demo") << 0;
        QTest::newRow("new shop") << 1;
        QTest::newRow("new shop before its branch") << 2;
    }
    void everyReportMenuItemOpens()
    {
        QFETCH(int, shop);
        DemoShop s(shop == 0 ? test::demoShopSeed() : newShopSeed(shop == 1));
        reports::writeDeliveredCatalogue();
        frmMenu* menu = s.login("admin", "admin");
        QVERIFY2(menu, qPrintable(s.env.messages().texts().join(" | ")));
        s.env.messages().clear();
        int opened = 0;
        for (const auto& [item, window] : kReportMenuItems) {
            // Items the administrator's group is not granted stay shut.
            QAction* action = menu->action(QLatin1String(item));
            if (!action->isVisible() || !action->isEnabled()) continue;
            ++opened;
            const bool launcher = QLatin1String(window) == QLatin1String("frmReportsAll") ||
                                  QLatin1String(window) == QLatin1String("frmAccDebtorCreditorReports");
            // The management reports ask for an administrator.
            if (QLatin1String(item) == QLatin1String("mnuShop2Reports")) s.authoriseWith("admin", "admin");
            action->trigger();
            QVERIFY2(s.opened(window), qPrintable(QLatin1String(item) + QLatin1String(": ") + s.env.messages().texts().join(" | ")));
            const QStringList boxes = s.env.messages().texts();
            if (shop == 2 && launcher) {
                QCOMPARE(boxes, QStringList{"This branch is not set up yet. Add it first under Administration, Branches, then log in again."});
            } else {
                QVERIFY2(boxes.isEmpty(), qPrintable(QLatin1String(item) + QLatin1String(": ") + boxes.join(" | ")));
            }
            if (QLatin1String(window) == QLatin1String("frmReportsAll") && shop != 2) {
                auto* branch = child<QComboBox>(s.loaded(window), "cboBranchName");
                QVERIFY2(branch->count() >= 2, item);
            }
            s.env.messages().clear();
            WindowRegistry::instance().unload(QLatin1String(window));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(opened >= 10);
    }

    // The demo's past trading gives the trading reports figures: a build of
    // the stock movements over the last month shows lines sold, a line both
    // sold and received, and the prices the changes left; dispensing label
    // printings are there for the label passes.
    void theStockMovementsOfTheLastMonthHaveFigures()
    {
        test::TestEnv env{{}, test::demoShopSeed()};
        DbConnection& db = env.db();
        const QDate today = Clock::today();
        const QString branch = db.scalar("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO").toString();
        reports::StockMovementsBuilder({today.addMonths(-1), today, branch, 1}).build(db);
        auto count = [&](const char* where) {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = 1 AND ") + QLatin1String(where)).toInt();
        };
        QVERIFY(count("QTYSOLD > 0") >= 5);
        QVERIFY(count("PURCHASEQUANTITY > 0") >= 1);
        // A sold line had more at the start of the month than at its end.
        QVERIFY(count("QTYSOLD > 0 AND STARTQTY > ENDQTY") >= 1);
        // The past sales were rung up on their own till, dated on their days.
        QVERIFY(db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS WHERE TILLNO = ?", {reports::kDemoTradingTill}).toInt() >= 30);
        QVERIFY(db.exists("SELECT 1 FROM TRANSACTIONS WHERE TILLNO = ? AND TIMETRANS < ?",
                          {reports::kDemoTradingTill, QDateTime(today.addDays(-60), QTime(0, 0))}));
        QVERIFY(db.scalar("SELECT COUNT(*) FROM PRICEHISTORY WHERE TIMETRANS >= ?", {today.addMonths(-1)}).toInt() >= 2);
        QVERIFY(db.scalar("SELECT COUNT(*) FROM VIEW_LABELSPRINTED WHERE TRANSDATE >= ?", {QDateTime(today.addMonths(-1), QTime(0, 0))})
                    .toInt() >= 3);
    }

    // The demo stocks every compound's ingredients: one unit of each compound
    // on the list can be made from the main warehouse as the demo leaves it.
    void eachDemoCompoundCanBeMade()
    {
        test::TestEnv env{{}, test::demoShopSeed()};
        DbConnection& db = env.db();
        const QList<stock::CompoundRow> compounds = stock::activeCompounds(db);
        QVERIFY(compounds.size() >= 2);
        const auto types = stock::manufactureTypes(db);
        QVERIFY(types);
        for (const stock::CompoundRow& c : compounds) {
            const stock::Recipe recipe = stock::openRecipe(db, c);
            stock::ProductionRun run;
            run.kind = stock::RunKind::Manufacture;
            run.units = Quantity(1);
            run.compound = {c.name, c.productCode, c.packSize, c.cost, c.selling};
            run.lines = recipe.lines;
            run.types = *types;
            run.branchNo = db.scalar("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0").toString();
            run.userId = 1;
            run.today = Clock::today();
            run.time = QTime(12, 0);
            const stock::RunResult made = stock::runProduction(db, run);
            QVERIFY2(made.outcome == stock::RunOutcome::Done, qPrintable(c.name + ": short of " + made.shortNames.join(", ") + made.missingName));
        }
    }

    // The demo backs up to a folder of its own, named in its settings.
    void theDemoHasABackupFolder()
    {
        test::TestEnv env{{}, test::demoShopSeed()};
        const QString folder = env.db().scalar("SELECT BUP_PATH FROM SETUP").toString();
        QVERIFY2(folder.endsWith(QLatin1String("/Backups")), qPrintable(folder));
    }

    // The demo's year of sales: the charts of the last twelve months have
    // cash sales in each and account sales in some; the last month's trading
    // figures show sales and the stock values of this workstation's rows.
    void theTradingChartsAndReportHaveFigures()
    {
        test::TestEnv env{{}, test::demoShopSeed()};
        DbConnection& db = env.db();
        const QDate today = Clock::today();
        int cashMonths = 0;
        int accountMonths = 0;
        for (int back = 0; back < 12; ++back) {
            const QDate month = today.addMonths(-back);
            const auto cash = reports::monthlySales(db, reports::SalesChart::Cash, month.year());
            const auto account = reports::monthlySales(db, reports::SalesChart::Account, month.year());
            if (cash[size_t(month.month() - 1)] > Money()) ++cashMonths;
            if (account[size_t(month.month() - 1)] > Money()) ++accountMonths;
        }
        QVERIFY2(cashMonths >= 11, qPrintable(QString::number(cashMonths)));
        QVERIFY2(accountMonths >= 3, qPrintable(QString::number(accountMonths)));
        const QString branch = db.scalar("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO").toString();
        reports::StockMovementsBuilder({today.addMonths(-1), today, branch, 5}).build(db);
        const reports::GrossProfit g = reports::grossProfit(db, today.addMonths(-1), today, 5);
        QVERIFY(g.sales > Money());
        QVERIFY(g.openingStock > Money());
        QVERIFY(g.closingStock > Money());
    }

    // The demo's parked delivery fetched into Receive Stock and saved, as the
    // program runs it: the progress window is on the screen, drawn, at each
    // step before the save goes on ("Updating Stock" at 30, 80 through the
    // lines, 100), and stays up at 100 until the tick has said the note was
    // saved.
    void aSavesProgressWindowIsSeenAtEachStep()
    {
        DemoShop shop;
        frmMenu* menu = shop.login("admin", "admin");
        QVERIFY(menu);
        menu->action("cmdReceive")->trigger();
        QWidget* w = shop.loaded("frmReceive");
        QVERIFY(w && w->isVisible());
        click(w, "cmdFindAutoSaved");
        QTest::keyClick(child<QTableView>(w, "dgTempSave"), Qt::Key_Return);
        QVERIFY(child<QLineEdit>(w, "TxtReceivedTot")->text() != QStringLiteral("0.00"));
        shop.env.messages().clear();
        test::ProgressWatch progress;
        QTest::keyClick(child<QLineEdit>(w, "txtProduct"), Qt::Key_F2);
        QVERIFY2(shop.env.messages().boxes.isEmpty(), qPrintable(shop.env.messages().texts().join(" | ")));
        QCOMPARE(progress.messages, QStringList{"Updating Stock"});
        QCOMPARE(progress.percents, (QList<int>{30, 80, 100}));
        QVERIFY2(progress.unseenStep().isEmpty(), qPrintable(progress.unseenStep()));
        QTRY_VERIFY_WITH_TIMEOUT(!progress.shown(), 30000);
        QCOMPARE(shop.env.messages().texts(), QStringList{"Goods Received Successfully.\rSystem is not configured to print GRNs."});
        QVERIFY2(progress.unseenStep().isEmpty(), qPrintable(progress.unseenStep()));
    }

    // Every demo stock line holds its supplier's cost, which the receiving
    // window brings as the stock manager's guide has it: a product picked
    // from the drug list by its bar code shows that cost, F3 takes it, and
    // the note saved at it leaves the line's average cost where it was.
    void aDeliveryKeyedAtTheBroughtCostKeepsTheAverage()
    {
        DemoShop shop;
        QCOMPARE(shop.count("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE >= 10 AND (SUPPLIERCOST IS NULL OR SUPPLIERCOST <= 0)"), 0);
        const char* const line = "FROM STOCKMAST S INNER JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE "
                                 "WHERE P.BARCODE = '2000000000268' AND S.PACKSIZE = 1 AND S.WAREHOUSEID = 1";
        const auto before = shop.env.db().firstRow(QStringLiteral("SELECT S.SUPPLIERCOST, S.COSTPRICE, S.QUANTITY ") + QLatin1String(line));
        QVERIFY(before);
        const Money supplierCost = Money::fromVariant(before->value(0));
        QCOMPARE(Money::fromVariant(before->value(1)), supplierCost);
        frmMenu* menu = shop.login("admin", "admin");
        QVERIFY(menu);
        menu->action("cmdReceive")->trigger();
        QWidget* w = shop.active("frmReceive");
        QVERIFY(w);
        QCOMPARE(QApplication::focusWidget(), child(w, "txtProduct"));
        typeKeys("2000000000268");
        ModalStep pick("frmDrugDetails", [](QWidget* list) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : list, Qt::Key_Return); });
        pressKey(Qt::Key_Return);
        QVERIFY(pick.ran());
        QVERIFY(activateAgain(w));
        QCOMPARE(child(w, "txtProduct")->text(), QStringLiteral("Paracetamol Tabs Regular"));
        QCOMPARE(child(w, "TxtCost")->text(), fmt::cost(supplierCost));
        typeInto(child(w, "txtQtyFull"), "12");
        pressKey(Qt::Key_F3);
        QVERIFY2(shop.env.messages().boxes.isEmpty(), qPrintable(shop.env.messages().texts().join(" | ")));
        QCOMPARE(child<QTableWidget>(w, "dgCode")->rowCount(), 1);
        pressKey(Qt::Key_F2);
        QTRY_COMPARE_WITH_TIMEOUT(shop.env.messages().texts(),
                                  QStringList{"Goods Received Successfully.\rSystem is not configured to print GRNs."}, 30000);
        const auto after = shop.env.db().firstRow(QStringLiteral("SELECT S.COSTPRICE, S.QUANTITY ") + QLatin1String(line));
        QVERIFY(after);
        QCOMPARE(Quantity::fromVariant(after->value(1)), Quantity::fromVariant(before->value(2)) + Quantity(12));
        QCOMPARE(Money::fromVariant(after->value(0)), supplierCost);
    }

    // Each trading chart of the demo's current year draws a month (a row of
    // the contribution chart) above 0 as Preview loads it, whatever the day
    // the demo was made: today, or a year's first day, when its last three
    // months of sales lie in the year before.
    void eachTradingChartOfTheYearDrawsSales_data()
    {
        QTest::addColumn<QDate>("madeOn");  // null: today
        QTest::newRow("made today") << QDate();
        QTest::newRow("made on a year's first day") << QDate(Clock::today().year() + 1, 1, 1);
    }
    void eachTradingChartOfTheYearDrawsSales()
    {
        QFETCH(QDate, madeOn);
        std::optional<ScopedClock> clock;
        if (madeOn.isValid()) clock.emplace(QDateTime(madeOn, QTime(9, 0)));
        DemoShop shop(madeOn.isValid() ? test::seedOn(madeOn, QStringLiteral("demo shop"), test::demoShopSeed().fill) : test::demoShopSeed());
        frmMenu* menu = shop.login("admin", "admin");
        QVERIFY(menu);
        menu->action("menuTradingCharts")->trigger();
        QWidget* w = shop.loaded("frmCharts");
        QVERIFY(w && w->isVisible());
        QCOMPARE(child<QLineEdit>(w, "txtYear")->text(), QString::number(Clock::today().year()));
        auto* list = child<QComboBox>(w, "cboChatName");
        QCOMPARE(list->count(), 4);
        for (int i = 0; i < list->count(); ++i) {
            list->setCurrentIndex(i);
            click(w, "cmdLoad");
            const QList<reports::SalesChartView*> charts = w->findChildren<reports::SalesChartView*>();
            const auto shown = std::find_if(charts.cbegin(), charts.cend(), [](const reports::SalesChartView* c) { return c->isVisible(); });
            QVERIFY(shown != charts.cend());
            const QVector<double>& values = (*shown)->values();
            QVERIFY2(std::any_of(values.cbegin(), values.cend(), [](double v) { return v > 0; }),
                     qPrintable(list->currentText() + QStringLiteral(": nothing above 0")));
        }
    }

    // The accounts of the class that earns both owe at the last period's
    // end and paid a part since: the interest run charges each of them on
    // what is left, and the settlement discount credits each on its sales
    // since; the interest percent is the control value's.
    void theDemoAccountsEarnInterestAndDiscount()
    {
        test::TestEnv env{{}, test::demoShopSeed()};
        DbConnection& db = env.db();
        const QDate today = Clock::today();
        const int classCode =
            db.scalar("SELECT CLASSCODE FROM DEBTOR_CLASSES WHERE DISCOUNTPERCENT > 0 AND INTERESTPERCENT > 0 ORDER BY CLASSCODE").toInt();
        QVERIFY(classCode > 0);
        const debtors::InterestSetup setup = debtors::loadInterestSetup(db, today);
        QCOMPARE(setup.percent, QStringLiteral("2"));
        QVERIFY(setup.from <= today);
        QVERIFY(setup.cutOff >= today);
        const debtors::PostingClerk clerk{3, 1, db.scalar("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0").toString()};
        const debtors::RunResult interest =
            debtors::runInterest(db, {setup.percent, setup.cutOff, setup.tranType, setup.exchangeRate}, clerk, {}, {});
        QVERIFY(interest.completed);
        // Every account that owed at the period's end is charged; those of
        // the class paid a part since.
        int ofClass = 0;
        for (const debtors::RunRow& r : interest.rows) {
            const Money opening = Money::fromVariant(db.scalar("SELECT OPENING_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {r.accountId}));
            QVERIFY(r.base > Money() && r.base <= opening);
            QVERIFY(r.amount > Money());
            if (db.scalar("SELECT CLASSCODE FROM DEBTORS WHERE ACCOUNTID = ?", {r.accountId}).toInt() != classCode) continue;
            ++ofClass;
            QVERIFY(r.base < opening);  // a part was paid after the period's end
        }
        QCOMPARE(ofClass, 2);
        QCOMPARE(int(interest.rows.size()), db.scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE OPENING_BALANCE > 0").toInt());

        const auto form = debtors::parseDiscount({QString::number(classCode), "2.5", setup.from, setup.cutOff});
        QVERIFY(std::holds_alternative<debtors::DiscountInput>(form));
        const debtors::RunResult discount = debtors::runDiscount(db, std::get<debtors::DiscountInput>(form), clerk, {}, {});
        QVERIFY(discount.completed);
        QVERIFY(discount.rows.size() >= 2);
        for (const debtors::RunRow& r : discount.rows) QVERIFY(r.amount > Money());
    }

    // The demo's linked account has sales waiting for the accounting export,
    // the contra account is set, and the demo workstation names an export
    // folder that exists.
    void theLinkedAccountsSalesExport()
    {
        test::TestEnv env{{}, test::demoShopSeed()};
        DbConnection& db = env.db();
        // At the demo's branch, whose own documents the export takes.
        test::editSession([](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
        QCOMPARE(reports::debtorContraAccount(db), QString("8400"));
        QTemporaryDir out;
        const auto r = reports::ExportLinkedAccountTrans(db, {Clock::today().addYears(-1), Clock::today(), "8400", out.path()});
        QVERIFY(r.found);
        QVERIFY(r.lines >= 3);
        QFile f(r.file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains(",D,DEB001,"));

        QTemporaryDir home;
        Workstation::setProgramFolder(home.path());
        writeDemoWorkstationFiles();
        const QString folder = Workstation::tillSetting("EXPORTFOLDER");
        Workstation::setProgramFolder(env.folder());
        QVERIFY(!folder.isEmpty());
        QVERIFY(QDir(folder).exists());
    }

    // The pharmacy of the supervisor's guide, tried as written on the demo:
    // the till sells a patient's shortfall (Script, Shortfall) and a medical
    // aid's part on the society's account (Script, Med Aid), each slip with
    // the VAT of the medicines sold; the day end charges the part left; the
    // claim export claims both authorised scripts; and a remittance pays one
    // in full and one in part. The society's account starts as the demo
    // makes it: nothing on it, its balance its opening balance.
    void thePharmacyOfTheGuide()
    {
        DemoShop shop;
        DbConnection& db = shop.env.db();
        const int society = shop.count("SELECT ACCOUNTID FROM DEBTORS WHERE ACCOUNTNO = 'MED001'");
        QVERIFY(society > 0);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = (SELECT ACCOUNTID FROM DEBTORS WHERE ACCOUNTNO = 'MED001')"), 0);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM DEBTOR_BALS B INNER JOIN DEBTORS D ON D.ACCOUNTID = B.ACCOUNTID "
                            "WHERE D.ACCOUNTNO = 'MED001' AND B.OPENING_BALANCE = 0 AND B.CURRENT_BALANCE = 0"),
                 1);
        QCOMPARE(shop.count("SELECT COUNT(DISTINCT SCRIPTNO) FROM SCRIPT"), 3);
        QCOMPARE(shop.count("SELECT COUNT(DISTINCT SCRIPTNO) FROM SCRIPT WHERE AUTHCODE IS NOT NULL"), 2);

        frmMenu* menu = shop.login("till", "till1");
        QVERIFY2(menu, qPrintable(shop.env.messages().texts().join(" | ")));
        menu->action("cmdSales")->trigger();
        QWidget* sales = shop.active("frmSales");
        QVERIFY(sales);
        auto* basket = child<QTableView>(sales, "dgCode");
        const auto slip = [&shop] { return QString::fromLatin1(shop.env.readFile("Receipt.txt").replace('\0', ' ')); };
        // Picks the list's second row (the first script is the newest).
        const auto pickSecond = [](QStringList* listed) {
            return [listed](QWidget* w) {
                auto* grid = child<QTableView>(w, "dgScripts");
                for (int r = 0; r < grid->model()->rowCount(); ++r) *listed << grid->model()->index(r, 1).data().toString();
                QTest::keyClick(grid, Qt::Key_Down);
                QTest::keyClick(grid, Qt::Key_Return);
            };
        };

        // Script (F11) from the code box, then the list's Shortfall (Alt+O)
        // or Med Aid (Alt+M) key: the list's second script goes into the
        // basket. The scripts the list showed, and a note of a step that
        // did not happen; the sale screen has the activation again after it.
        const auto takeScript = [&](Qt::Key kind) {
            QStringList listed;
            // (a save's progress window may have had the activation)
            QApplication::setActiveWindow(sales->window());
            if (!QTest::qWaitForWindowActive(sales->window())) return QStringList{"(the sale screen was not active)"};
            {
                ModalStep pick("frmScriptsInterface", pickSecond(&listed));
                QTest::keyClick(child(sales, "txtCode"), Qt::Key_F11);
                pressKey(kind, Qt::AltModifier);
                if (!QTest::qWaitFor([&pick] { return pick.ran(); })) listed << QStringLiteral("(no script picked)");
            }
            QApplication::setActiveWindow(sales->window());
            return listed;
        };

        // Script (F11), Shortfall: Farai's script, paid in cash.
        QCOMPARE(takeScript(Qt::Key_O), (QStringList{"2", "1"}));
        QVERIFY(QTest::qWaitForWindowActive(sales->window()));
        QTRY_COMPARE(basket->model()->rowCount(), 2);
        QCOMPARE(child(sales, "txtSum")->text(), QStringLiteral("23.51"));
        pressKey(Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
        pressKey(Qt::Key_Tab);
        typeKeys("30");
        pressKey(Qt::Key_F2);
        QTRY_COMPARE(basket->model()->rowCount(), 0);
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        for (const char* line : {"Cough Syrup Regular                 6.75 VT", "Salbutamol Inhaler 500m            16.76 EX",
                                 "Tax Total 15.0%                     0.88"})
            QVERIFY2(slip().contains(QLatin1String(line)), qPrintable(slip()));

        // Script (F11), Med Aid: Tendai's script on the society's account.
        QCOMPARE(takeScript(Qt::Key_M), (QStringList{"3", "2"}));
        QVERIFY(QTest::qWaitForWindowActive(sales->window()));
        QTRY_COMPARE(basket->model()->rowCount(), 1);
        QCOMPARE(child(sales, "txtAccountNo")->text(), QStringLiteral("MED001"));
        // A shortfall is refused in a medical-aid sale. Once its box is
        // answered by Enter, the main window is active and the code box has
        // the keys (not the toolbar), and F2 saves the sale.
        QApplication::setActiveWindow(sales->window());
        QVERIFY(QTest::qWaitForWindowActive(sales->window()));
        const QList<RealBox> refused = withRealBoxes(shop.env.messages(), [&] {
            pressKey(Qt::Key_F11);
            pressKey(Qt::Key_O, Qt::AltModifier);
        });
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().text, QStringLiteral("You already have sold Medical Aid Scripts.\r\nYou cannot process patient shortfall sales"));
        QVERIFY(!child<QWidget>(sales, "fmeScript")->isVisible());
        QCOMPARE(QApplication::activeWindow(), sales->window());
        QCOMPARE(QApplication::focusWidget(), child(sales, "txtCode"));
        QTRY_COMPARE(QGuiApplication::focusWindow(), sales->window()->windowHandle());
        QCOMPARE(basket->model()->rowCount(), 1);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F2);
        QTRY_COMPARE(basket->model()->rowCount(), 0);
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        for (const char* line : {"Account No: MED001", "Amoxicillin 500mg x28               9.00 EX", "Tax Total 15.0%                     0.00"})
            QVERIFY2(slip().contains(QLatin1String(line)), qPrintable(slip()));
        QCOMPARE(Money::fromVariant(db.scalar("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {society})), Money(9));

        // The till's cash-up and the Z reading: Rudo's script, left for the
        // medical aid, is charged to the society's account, zero-rated.
        const auto first = tillcash::CashUp::firstOfDay(db);
        QVERIFY(first);
        QList<tillcash::CashUpTender> banked = tillcash::CashUp::operatorTenders(db, 2, *first, tillcash::CashUpMode::DayEnd);
        for (auto& t : banked) t.banked = t.tenderId == 8 ? *Money::parse("23.51") : Money();
        const tillcash::CashUp::Stamp stamp{session().branch.branchNo, 3, 3};
        QCOMPARE(tillcash::CashUp::save(db, {tillcash::CashUpMode::DayEnd, 2, banked, Clock::today(), {}}, stamp),
                 tillcash::CashUp::SaveResult::Saved);
        shop.env.messages().clear();
        shop.env.messages().answer(MsgAnswer::Yes);
        tillcash::ZRead::SaveInput z;
        z.stamp = {session().branch.branchNo, 3, 3};
        z.medAidTranType = tillcash::medAidSalesTranType(db);
        QCOMPARE(tillcash::ZRead::save(db, z), tillcash::ZRead::SaveResult::Saved);
        QCOMPARE(shop.count("SELECT COUNT(*) FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                            "WHERE Y.MODULE = 'MedAidSales' AND T.SCRIPTNO = 3 AND T.TAXCODE = 0 AND T.PRICEB4TAX = T.LINETOTAL"),
                 2);
        // The society now owes Tendai's 9.00 and Rudo's 25.25, in every
        // balance window and on its own ledger account.
        QCOMPARE(test::balanceWindows(db, "MED001"), test::everyWindowShowing("34.25"));
        const auto societyLedger = [&db] {
            return Money::fromVariant(db.scalar("SELECT SUM(G.DR_AMOUNT) - SUM(G.CR_AMOUNT) FROM ACC_GLTRANSACTIONS G INNER JOIN DEBTORS D "
                                                "ON D.GLACCOUNTID = G.ACCOUNTID WHERE D.ACCOUNTNO = 'MED001'"));
        };
        QCOMPARE(societyLedger(), *Money::parse("34.25"));

        // The claim export of the society's account for the month so far.
        pharmacy::ClaimRunInput claim;
        claim.societyCode = 1;
        claim.societyName = QStringLiteral("Coastline Medical Aid");
        claim.accountId = society;
        claim.claimCode = QStringLiteral("402871");
        claim.folder = shop.env.folder() + QStringLiteral("/EDI/");
        claim.from = db.scalar("SELECT LASTAGEINGDAY FROM CONTROLS").toDate().addDays(1);
        claim.to = Clock::today();
        claim.runDate = Clock::today();
        const pharmacy::ClaimRunResult claimed = pharmacy::ExportClaims(db, claim);
        QCOMPARE(claimed.outcome, pharmacy::ClaimRunResult::Outcome::Exported);
        QCOMPARE(claimed.claims, 2);
        QVERIFY(QFileInfo(claimed.headerFile).fileName().startsWith("COAST402871_000001"));

        // The remittance: Tendai's claim paid in full, Rudo's in part.
        shop.env.messages().clear();
        menu->action("mnuMedicalAPayments")->trigger();
        QWidget* remit = shop.active("frmAccPayments");
        QVERIFY(remit);
        typeInto(child(remit, "txtAccountNo"), "MED001");
        pressKey(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child(remit, "txtScriptNo"));
        for (const auto& [script, award] : {std::pair{"2", ""}, std::pair{"3", "20"}}) {
            typeKeys(QLatin1String(script));
            pressKey(Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), child(remit, "txtAwarded"));
            if (*award) typeInto(child(remit, "txtAwarded"), QLatin1String(award));
            pressKey(Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), child(remit, "txtScriptNo"));
        }
        QCOMPARE(child(remit, "txtTotal")->text(), QStringLiteral("29.00"));
        typeInto(child(remit, "txtReference"), "COAST EFT 4471");
        pressKey(Qt::Key_F2);
        QTRY_COMPARE(child(remit, "txtTotal")->text(), QStringLiteral("0.00"));
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        QCOMPARE(Money::fromVariant(db.scalar("SELECT MEDAIDAWARD FROM SCRIPT WHERE SCRIPTNO = 2 AND SCRIPTLINENO = 1")), Money(9));
        QCOMPARE(Money::fromVariant(db.scalar("SELECT MEDAIDAWARD FROM SCRIPT WHERE SCRIPTNO = 3 AND SCRIPTLINENO = 1")), Money(20));
        QCOMPARE(Money::fromVariant(db.scalar("SELECT UNPAIDSCRIPTS FROM PATIENTDEPENDENTS WHERE DEPENDENTFIRSTNAME = 'Rudo'")),
                 *Money::parse("5.25"));
        QVERIFY(slip().contains(QLatin1String("REF: COAST EFT 4471")));
        // The 29.00 paid leaves the 5.25 not awarded still owed by the
        // society: its kept balance is what its lines say, in every window
        // and on its ledger account, and every document's postings balance.
        QCOMPARE(test::balanceWindows(db, "MED001"), test::everyWindowShowing("5.25"));
        QCOMPARE(societyLedger(), *Money::parse("5.25"));
        QStringList unbalanced;
        QSqlQuery documents = db.exec("SELECT G.TRANSNO, SUM(G.DR_AMOUNT), SUM(G.CR_AMOUNT) FROM ACC_GLTRANSACTIONS G "
                                      "INNER JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID "
                                      "WHERE COALESCE(A.ISCASHACC, 0) = 0 AND G.TRANSNO <> 0 GROUP BY G.TRANSNO");
        while (documents.next())
            if (Money::fromVariant(documents.value(1)) != Money::fromVariant(documents.value(2)))
                unbalanced << documents.value(0).toString();
        QVERIFY2(unbalanced.isEmpty(), qPrintable(unbalanced.join(", ")));
        // And the trial balance, the cash books left aside, is still zero.
        QCOMPARE(Money::fromVariant(db.scalar("SELECT SUM(G.DR_AMOUNT) - SUM(G.CR_AMOUNT) FROM ACC_GLTRANSACTIONS G INNER JOIN ACC_ACCOUNTNAMES A "
                                              "ON A.ACCOUNTID = G.ACCOUNTID WHERE COALESCE(A.ISCASHACC, 0) = 0")),
                 Money());
    }

    // The demo's medical aid, Coastline Medical Aid on MED001, owes nothing
    // while scripts 2 (Tendai, 9.00) and 3 (Rudo, 25.25) are still to be
    // charged to it at the day end. Account Info's Delete (F8) of MED001,
    // by the keys, is refused and names them: the account stays. Then the
    // till sells, cashes up and the supervisor saves the Z reading through
    // its window. With the society's record there, the day end charges it
    // the 34.25 and posts both sides of the charge; with its record gone
    // (deleted by an older version, its balance row left at 0.00) the day
    // end charges nothing to it, leaves both scripts due and names them.
    // Either way the trial balance stays exactly as it was (zero).
    void aSocietyGoneIsChargedNothingAtTheDayEnd_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::newRow("the society's record there") << false;
        QTest::newRow("the society's record gone by an older version") << true;
    }
    void aSocietyGoneIsChargedNothingAtTheDayEnd()
    {
        QFETCH(bool, gone);
        DemoShop shop;
        DbConnection& db = shop.env.db();
        const int society = shop.count("SELECT ACCOUNTID FROM DEBTORS WHERE ACCOUNTNO = 'MED001'");
        QVERIFY(society > 0);
        const qint64 societyLedger = db.scalar("SELECT GLACCOUNTID FROM DEBTORS WHERE ACCOUNTID = ?", {society}).toLongLong();
        const auto balance = [&] {
            return Money::fromVariant(db.scalar("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {society})).toString(2);
        };
        const auto trialBalance = [&] {
            return Money::fromVariant(db.scalar("SELECT COALESCE(SUM(G.DR_AMOUNT), 0) - COALESCE(SUM(G.CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS G "
                                                "LEFT JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID WHERE COALESCE(A.ISCASHACC, 0) = 0"))
                .toString(2);
        };
        const auto onSocietyLedger = [&] {
            return Money::fromVariant(db.scalar("SELECT COALESCE(SUM(DR_AMOUNT), 0) - COALESCE(SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS "
                                                "WHERE ACCOUNTID = ?",
                                                {societyLedger}))
                .toString(2);
        };
        const auto scriptsDue = [&] {
            QStringList due;
            for (const int n : debtors::scriptsDueOn(db, society)) due << QString::number(n);
            return due.join(QLatin1Char(' '));
        };
        QCOMPARE(balance(), QStringLiteral("0.00"));
        QCOMPARE(scriptsDue(), QStringLiteral("2 3"));
        QCOMPARE(trialBalance(), QStringLiteral("0.00"));

        // Ledgers, Debtors, Account Info: MED001, Tab, Delete (F8).
        frmMenu* menu = shop.login("super", "super");
        QVERIFY2(menu, qPrintable(shop.env.messages().texts().join(" | ")));
        shop.env.messages().clear();
        menu->action("menuAccounts")->trigger();
        QWidget* accounts = shop.active("frmDebtorAccount");
        QVERIFY2(accounts, qPrintable(shop.env.messages().texts().join(" | ")));
        typeInto(child(accounts, "txtAccountNo"), "MED001");
        pressKey(Qt::Key_Tab);
        QCOMPARE(child(accounts, "txtSurname")->text(), QStringLiteral("Coastline Medical"));
        pressKey(Qt::Key_F8);
        QCOMPARE(shop.env.messages().texts(),
                 QStringList{"Medical-aid scripts are still to be charged to this account at the day end:\rScript No 2, 3\r"
                             "The Account cannot be deleted"});
        QCOMPARE(shop.env.messages().titles(), QStringList{"Delete debtor"});
        QCOMPARE(shop.count("SELECT COUNT(*) FROM DEBTORS WHERE ACCOUNTNO = 'MED001'"), 1);
        click(accounts, "cmdClose");
        if (gone) db.execute("DELETE FROM DEBTORS WHERE ACCOUNTID = ?", {society});

        // A sale of the rice in cash at the till, its cash-up.
        QWidget* sales = shop.tillSaleScreen();
        QVERIFY2(sales, qPrintable(shop.env.messages().texts().join(" | ")));
        QVERIFY(test::scanIntoBasket(sales, "2000000001784"));
        pressKey(Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(sales, "cmbTType"));
        pressKey(Qt::Key_Tab);
        typeKeys("5");
        pressKey(Qt::Key_F2);
        QTRY_COMPARE(child<QTableView>(sales, "dgCode")->model()->rowCount(), 0);
        QCOMPARE(shop.env.messages().texts().join(" | "), QString());
        const auto first = tillcash::CashUp::firstOfDay(db);
        QVERIFY(first);
        QList<tillcash::CashUpTender> banked = tillcash::CashUp::operatorTenders(db, 2, *first, tillcash::CashUpMode::DayEnd);
        for (auto& t : banked) t.banked = t.tenderId == 8 ? *Money::parse("2.64") : Money();
        QCOMPARE(tillcash::CashUp::save(db, {tillcash::CashUpMode::DayEnd, 2, banked, Clock::today(), {}},
                                        tillcash::CashUp::Stamp{session().branch.branchNo, 3, 3}),
                 tillcash::CashUp::SaveResult::Saved);
        const QString trialBefore = trialBalance();
        QCOMPARE(trialBefore, QStringLiteral("0.00"));

        // The supervisor's Z reading (End Of Day), Save (F2), Yes.
        menu = shop.login("super", "super");
        QVERIFY(menu);
        shop.env.messages().clear();
        shop.env.messages().answer(MsgAnswer::Yes);
        shop.authoriseWith("super", "super");
        menu->action("mnuZread")->trigger();
        QWidget* zread = shop.active("frmZRead");
        QVERIFY2(zread, qPrintable(shop.env.messages().texts().join(" | ")));
        click(zread, "cmdSave");
        QStringList told{"Do you want to save the Z-Read"};
        if (gone)
            told << "These medical-aid scripts were not charged: the debtor account of their medical aid no longer exists.\r\n"
                    "Script No 2, 3\r\nThey stay due until their medical aid is given an account.";
        told << "Z-Read Till balances saved successfully";
        QCOMPARE(trialBalance(), trialBefore);
        QCOMPARE(shop.env.messages().texts(), told);
        click(zread, "cmdClose");
        if (gone) {
            // Nothing charged to the gone account: its balance row, ledger
            // account and rows as they were; both scripts still due.
            QCOMPARE(balance(), QStringLiteral("0.00"));
            QCOMPARE(shop.count("SELECT COUNT(*) FROM TRANSACTIONS WHERE SCRIPTNO IN (2, 3) AND ACCOUNTID IS NOT NULL AND ACCOUNTID <> 0"), 0);
            QCOMPARE(onSocietyLedger(), QStringLiteral("0.00"));
            QCOMPARE(scriptsDue(), QStringLiteral("2 3"));
        } else {
            // Both scripts charged to the society, on its balance and on its
            // ledger account alike.
            QCOMPARE(balance(), QStringLiteral("34.25"));
            QCOMPARE(test::balanceWindows(db, "MED001"), test::everyWindowShowing("34.25"));
            QCOMPARE(onSocietyLedger(), QStringLiteral("34.25"));
            QCOMPARE(scriptsDue(), QString());
        }
    }

    // Making the demo database leaves the clock and the till's stamp as
    // they were: fixed at its time, or running.
    void makingTheDemoPutsTheClockAndTheStampBack()
    {
        for (const QDateTime& fixed : {QDateTime(QDate::currentDate(), QTime(6, 45)), QDateTime()}) {
            test::resetTestSession();
            test::TestEnv env;
            Clock::setFixed(fixed);
            test::editSession([&](Session& edited) {
                edited.tillNo = 7;
                edited.user.id = 9;
                edited.branch.branchNo = "42";
            });
            SchemaRegistry schema;
            registerSchemas(schema);
            QVERIFY(makeDemoDatabase(env.db(), schema));
            QCOMPARE(Clock::fixed(), fixed);
            QCOMPARE(session().tillNo, 7);
            QCOMPARE(session().user.id, 9);
            QCOMPARE(session().branch.branchNo, QStringLiteral("42"));
            QVERIFY(env.db().exists("SELECT 1 FROM TRANSACTIONS WHERE TILLNO = ?", {reports::kDemoTradingTill}));
            Clock::setFixed({});
        }
    }
};

}  // namespace tst_demoshop

QM_TEST_MAIN(tst_demoshop::TstDemoShop)
#include "tst_demoshop.moc"
