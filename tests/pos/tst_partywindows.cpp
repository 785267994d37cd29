// The sale screen's party frames driven through their widgets, and the
// back-office lists and prompt: the dosage form list, the document number
// prompt, the extended product search and the stock enquiry on another
// branch (against a second database the test makes).
#include "answering.h"
#include "catalogue/catalogueschema.h"
#include "stock/pricechangeopening.h"
#include "stock/stockschema.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "modalsteps.h"
#include "customers/customersschema.h"
#include "exchange/exchangeschema.h"
#include "sale/loyaltyexchange.h"
#include "sale/paymentsschema.h"
#include "transactions/transactionsschema.h"
#include "customers/ui/customerwindows.h"
#include "pos/ui/frmdrugdetails.h"
#include "pos/ui/frmdrugformlist.h"
#include "pos/ui/frmprodsearch.h"
#include "sale/ui/frmreqty.h"
#include "sale/ui/frmsales.h"
#include "sale/quantityrule.h"
#include "pos/ui/frmstockenquiryotherbranch.h"
#include "pos/ui/frmtransno.h"
#include "sale/ui/salepartyframes.h"
#include "reference/referenceschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"
#include "core/ui/qtmessageservice.h"
#include "workarea.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QScopeGuard>
#include <QtTest>

namespace tst_partywindows {

using namespace qm;
using namespace qm::pos;
using qm::test::child;
using qm::test::inNextModal;

// Resets the session in its constructor, so it has to come before the database and windows.
// SaleScreenFixture gets this order by deriving from it, because a base is built ahead of the
// members; the other tests declare it as their first local.
struct FreshGlobals {
    FreshGlobals() { test::resetTestSession(); }
};

// Every window opens through the registry; the authorisation dialog grants.
void routeWindows()
{
    // Takes window names as the program asks for them. The authorisation dialog is caught first,
    // so it is answered and not shown. A name that is not registered is dropped without a word, so
    // a test must register the windows it expects. The opener stays installed until
    // setWindowOpener(nullptr) is called.
    test::setAnsweringOpener([](const QString& name, WindowMode mode) {
        if (name == QLatin1String("frmAuthorise")) test::answerAuthorisation(1, true);
        else if (WindowRegistry::instance().isRegistered(name)) WindowRegistry::instance().show(name, mode);
    });
}

// A main window whose price-change item is enabled.
// Stands in for the price change window: records the line handed over and
// runs `change` on it (the test's stand-in for a saved price).
class FakePriceChange : public ui::FormWindow, public ui::ResultOf<Money>, public ui::InputOf<stock::PriceChangeOpening> {
public:
    FakePriceChange() : FormWindow(QStringLiteral("frmCostPriceChange"), QString()) {}
    void takeInput(const stock::PriceChangeOpening& o) override
    {
        // The change runs at once, while the input is being handed over, so the new price is in
        // the database before this window shows or closes. Without a line or a change set, nothing
        // happens.
        if (o.line && change) change(*o.line);
    }
    // Static, because the registry makes the window itself and the test never holds the instance.
    // The function set in extendedProductSearch refers to that test's locals, so it may run only
    // while that test is running.
    static inline std::function<void(const catalogue::StockLineKey&)> change;

protected:
    void showEvent(QShowEvent* e) override
    {
        FormWindow::showEvent(e);
        // The zero timer puts the close off until the event loop runs again, after the show has
        // finished. A modal opening therefore gets its loop started and then ended without a key
        // from the test. Tying the timer to this window drops it if the window goes first.
        QTimer::singleShot(0, this, [this] { close(); });
    }
};

// Answers the questions a window puts to the main window. The setters report success and keep
// nothing, so the answers cannot change during a test.
class PriceChangeAllowed : public MainWindowControls {
public:
    bool setControlEnabled(const QString&, bool) override { return true; }
    bool setControlVisible(const QString&, bool) override { return true; }
    // The one answer that depends on the name: menuCostChange is enabled and other controls are
    // not, which lets F3 in the product search through to the price change.
    bool isControlEnabled(const QString& name) const override { return name == QLatin1String("menuCostChange"); }
    bool isControlVisible(const QString&) const override { return true; }
    void setCaption(const QString&) override {}
    QString caption() const override { return {}; }
    void setWindowEnabled(bool) override {}
    bool isWindowEnabled() const override { return true; }
};

// A sale screen with one customer, one lay-by account and one sales person on record. The session
// is reset by the base, then the database is made, then the constructor body fills it and opens
// the window; the destructor takes the windows down while the database still exists.
struct SaleScreenFixture : FreshGlobals {
    SaleScreenFixture()
        : env({reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), paymentsSchemaModule(), customersSchemaModule(),
               loyaltyRequestsSchemaModule()})
    {
        // Client 7 is the CLIENTID of the customer and points rows inserted below; with another
        // number in the session those rows would belong to a different client.
        test::editSession([&](Session& edited) {
            edited.user.id = 2;
            edited.branch.clientId = 7;
        });
        DbConnection& d = env.db();
        d.execute(QStringLiteral("UPDATE SETUP SET MIXTUREPRODCODE = 0, SEEKAUTHORIZATION = 0, LOYALTYAWARDPOINTS = 10"));
        d.execute(QStringLiteral("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME, STREET, AREA, VATREGNO) "
                                 "VALUES (7, 17, '600100', 'Moyo', 'Ann', 'Main St', 'Avondale', 'V-9')"));
        // 60 earned less 0 used leaves the 60 points that customerAndLoyaltyClaim sees offered as
        // $60.00.
        d.execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, POINTSEARNED, POINTSUSED) VALUES (7, 17, 60, 0)"));
        // The balance of 150 comes back as 150.00 in the amount to spend once the lay-by is
        // accepted, and the id 21 as the account in the party state.
        d.execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, ACTIVE, CURRENTBALANCE) "
                                 "VALUES (21, 'Moyo', 'Ann', 'Main St', 'Avondale', 1, 150)"));
        d.execute(QStringLiteral("INSERT INTO SALESPERSONS (SALESPERSONID, SURNAME, FIRSTNAME, ACTIVE) VALUES (8, 'Phiri', 'Joe', 1)"));
        // The till files are written before the sale screen is made, so they are in place whenever
        // it first reads them.
        env.writeFile(QStringLiteral("Tillno.ini"), "TILLNO=1\r\n");
        env.writeFile(QStringLiteral("Printers.ini"), "IS80COLPRN=0\r\n");
        // Registering has to come before window() is asked for frmSales, since the registry makes
        // the window from the function given here. The opener is set before the screen is used, so
        // the choosers it asks for can appear.
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmSales"), [] { return new frmSales; });
        registerCustomerWindows();
        routeWindows();
        sales = r.window<frmSales>(QStringLiteral("frmSales"));
        sales->show();
        // A failed QVERIFY returns from the constructor alone: the failure is recorded, but the
        // body of the test still runs.
        QVERIFY(QTest::qWaitForWindowExposed(sales));
    }
    ~SaleScreenFixture()
    {
        // The opener goes first, so a window that is closing cannot bring up another. This body
        // runs before the members are destroyed, so the windows are gone before env takes the
        // database away.
        setWindowOpener(nullptr);
        test::unloadAllAndWait();
    }
    QWidget* w(const char* name) { return child(sales, name); }
    QString text(const char* name) { return child<QLineEdit>(sales, name)->text(); }
    QString labelText(const char* name) { return child<QLabel>(sales, name)->text(); }
    // The party menu, then one of its buttons.
    void menu(const char* button)
    {
        // F5 on the code box brings up the menu frame. The frame is checked before the button is
        // pressed; if it is not visible the method returns without the click, and the checks in
        // the calling test then fail as well.
        QTest::keyClick(child(sales, "txtCode"), Qt::Key_F5);
        QVERIFY(w("fmeAcc")->isVisible());
        child<QPushButton>(sales, button)->click();
    }
    // Types into a search box and picks the list's first row.
    void search(const char* box, const QString& typed)
    {
        auto* e = child<QLineEdit>(sales, box);
        QTest::keyClicks(e, typed);
        // The step is set up before the Return that opens the list, because the modal list holds
        // up that key press until it closes. The Return inside the step goes to the list and takes
        // its current row, the first.
        inNextModal([](QWidget* list) { QTest::keyClick(list, Qt::Key_Return); });
        QTest::keyClick(e, Qt::Key_Return);
    }
    // Destroyed after the destructor body has run, which is what lets the windows use the database
    // to their end.
    test::TestEnv env;
    // Made through the registry and taken down with its other windows, so the fixture does not
    // delete it.
    frmSales* sales = nullptr;
};

// The tests share no data: they reset the session and build their own database, and those that
// install an opener clear it before they end. Q_OBJECT in a source file needs the moc include at
// the end of the file.
class tst_PartyWindows : public QObject {
    Q_OBJECT
private slots:
    void laybyThroughTheFrame();
    void salesPersonAndCancelKeys();
    void customerAndLoyaltyClaim();
    void dosageFormList();
    void documentNumberPrompt();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that one once
    // for each row added here.
    void promptsShowTheirCaptionsWhole_data();
    void promptsShowTheirCaptionsWhole();
    void accountMenuGoesAsTheChooserOpens();
    void extendedProductSearch();
    void dispensaryDrugList();
    void stockEnquiryOnAnotherBranch();
};

void tst_PartyWindows::laybyThroughTheFrame()
{
    SaleScreenFixture f;
    f.menu("cmdLayBy");
    QVERIFY(f.w("fmeLayBy")->isVisible());
    QVERIFY(!f.w("fmeAcc")->isVisible());
    QCOMPARE(f.sales->focusWidget(), f.w("txtLayByAccount"));
    // "mo" finds Moyo whatever the case. Picking fills the box and moves the focus to Continue;
    // the frame stays up until Continue accepts the account.
    f.search("txtLayByAccount", QStringLiteral("mo"));
    QCOMPARE(f.text("txtLayByAccount"), QStringLiteral("Moyo Ann"));
    QCOMPARE(f.sales->focusWidget(), f.w("cmdLaybyContinue"));
    QCOMPARE(f.sales->state().party.laybyAccountId, QStringLiteral("21"));  // picked, not yet checked
    // Continue is what carries the account over to the sale: the name goes to the debtor label,
    // the balance of 150 to the amount to spend, and the focus back to the code box for scanning.
    QTest::keyClick(f.w("cmdLaybyContinue"), Qt::Key_Return);
    QVERIFY(!f.w("fmeLayBy")->isVisible());
    QCOMPARE(f.labelText("lblDebtor"), QStringLiteral("Moyo Ann"));
    QCOMPARE(f.labelText("lblToSpend"), QStringLiteral("Layby Bal"));
    QCOMPARE(f.text("txtToSpend"), QStringLiteral("150.00"));
    QCOMPARE(f.sales->focusWidget(), f.w("txtCode"));
    QVERIFY(f.env.messages().texts().isEmpty());
    // With the basket empty, Enter on the code box opens the amount paid into
    // the lay-by; leaving it shows the amount.
    auto* toAccount = child<QLineEdit>(f.sales, "txtAccAmountPaid");
    // Checked first, so that finding the box enabled after Enter shows that Enter did it.
    QVERIFY(!toAccount->isEnabled());
    // Qt delivers focus events in the active window. Without activation, moving to txtCode below
    // would not tell the amount box that it has been left, and 1250.5 would stay as typed.
    f.sales->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.sales));
    QTest::keyClick(f.w("txtCode"), Qt::Key_Return);
    QVERIFY(toAccount->isEnabled());
    QCOMPARE(toAccount->text(), QStringLiteral("0.00"));
    QCOMPARE(f.sales->focusWidget(), toAccount);
    // The box holds 0.00 when typing starts. Ending with 1,250.50 means the typed figure took the
    // place of the old text and was not added to it.
    QTest::keyClicks(toAccount, QStringLiteral("1250.5"));
    f.w("txtCode")->setFocus();
    QCOMPARE(toAccount->text(), QStringLiteral("1,250.50"));
    // The state holds the amount as the formatted text, thousands comma included, so code that
    // reads it has to parse that form.
    QCOMPARE(f.sales->state().accAmountPaid, QStringLiteral("1,250.50"));
}

void tst_PartyWindows::salesPersonAndCancelKeys()
{
    SaleScreenFixture f;
    f.menu("cmdSaleRep");
    // Unlike the lay-by, a sales person is taken as soon as the row is picked: there is no
    // Continue, and the frame closes by itself.
    f.search("txtSalesPerson", QStringLiteral("Ph"));
    QVERIFY(!f.w("fmeSalesRep")->isVisible());
    QCOMPARE(f.sales->state().party.salesRepId, 8);
    QCOMPARE(f.labelText("lblDebtor"), QStringLiteral("Phiri Joe"));
    // Esc in the search box forgets the sales person (and F7 does not close the sale).
    f.menu("cmdSaleRep");
    // The key sent here is F7. It shuts the frame and clears the sales person, id back to 0 and
    // label empty, while the sale window stays open.
    QTest::keyClick(f.w("txtSalesPerson"), Qt::Key_F7);
    QVERIFY(f.sales->isVisible());
    QVERIFY(!f.w("fmeSalesRep")->isVisible());
    QCOMPARE(f.sales->state().party.salesRepId, 0);
    QCOMPARE(f.labelText("lblDebtor"), QString());
    f.menu("cmdLayBy");
    // Escape is sent to a button in the frame and not to the search box, so the frame must take
    // the key from there too and return the focus to the code box.
    QTest::keyClick(f.w("cmdNewLaybyAccount"), Qt::Key_Escape);
    QVERIFY(!f.w("fmeLayBy")->isVisible());
    QCOMPARE(f.sales->focusWidget(), f.w("txtCode"));
}

void tst_PartyWindows::customerAndLoyaltyClaim()
{
    SaleScreenFixture f;
    f.menu("cmdCustomer");
    QVERIFY(f.w("fmeCustomer")->isVisible());
    f.search("txtCustomer", QStringLiteral("600100"));  // a scanned loyalty card
    QCOMPARE(f.text("txtCustomer"), QStringLiteral("Moyo Ann"));
    // Continue carries the customer into the party of the sale. The id, card number and VAT number
    // compared below are the values of the CUSTOMERS row the fixture inserted.
    child<QPushButton>(f.sales, "cmdContinue")->click();
    QVERIFY(!f.w("fmeCustomer")->isVisible());
    const SaleParty& p = f.sales->state().party;
    QCOMPARE(p.customerId, 17);
    QCOMPARE(p.loyaltyBarcode, QStringLiteral("600100"));
    QCOMPARE(p.vatRegNo, QStringLiteral("V-9"));
    // A complete basket: Enter on the empty code box offers the points.
    SaleLine line;
    line.productCode = 101;
    line.description = QStringLiteral("Soap");
    // One line at 100 makes the net total 100, the limit that the claim of 250 is cut down to at
    // the end.
    line.price = Money(100);
    f.sales->addLine(line);
    // The answer is given beforehand because the question comes up during the key press that
    // follows, with no chance to reply in between.
    f.env.messages().answer(MsgAnswer::Yes);
    QTest::keyClick(f.w("txtCode"), Qt::Key_Return);
    QCOMPARE(f.env.messages().texts(), QStringList{"Customer has $60.00 worth of Loyalty points. Redeem them?"});
    QVERIFY(f.w("txtLoyaltyPointsClaimed")->isVisible());
    // The claim box is shown while the amount paid into an account stays hidden, so the same Enter
    // on an empty code box leads elsewhere once the basket has a line.
    QVERIFY(!f.w("txtAccAmountPaid")->isVisible());
    QCOMPARE(f.text("txtLoyaltyPointsClaimed"), QStringLiteral("60.00"));
    QCOMPARE(f.sales->focusWidget(), f.w("txtLoyaltyPointsClaimed"));
    // A claim above the net total is cut at the next key.
    auto* claim = child<QLineEdit>(f.sales, "txtLoyaltyPointsClaimed");
    // Selecting the offered 60.00 lets the typed digits replace it. End then changes no text
    // itself; it is merely the next key, at which 250 is compared with the total of 100 and
    // becomes 100.00.
    claim->selectAll();
    QTest::keyClicks(claim, QStringLiteral("250"));
    QTest::keyClick(claim, Qt::Key_End);
    QCOMPARE(claim->text(), QStringLiteral("100.00"));
}

void tst_PartyWindows::dosageFormList()
{
    FreshGlobals fresh;
    test::TestEnv env({reference::schemaModule(), catalogue::schemaModule(), stock::schemaModule(), exchange::schemaModule()});
    // The doubled quote stores the name Talc's, so the search for Talc' below carries a quote
    // character into the query.
    env.db().execute(QStringLiteral("INSERT INTO FORM (FORMCODE, FORMNAME, USAGE) VALUES ('TAB', 'Tablet', 'Oral'), ('CAP', 'Capsule', 'Oral'), "
                                    "('TAL', 'Talc''s', 'Skin')"));
    WindowRegistry::instance().registerWindow(catalogue::kDrugForms, [] { return new frmDrugFormList; });
    // The text goes in typed and the form comes back typed.
    auto open = [](const QString& typed, int key) {
        // The step is set before openModal, which does not return until the list has closed. Down
        // and the closing key therefore have to be sent from inside the step.
        inNextModal([key](QWidget* list) {
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key(key));
        });
        return WindowRegistry::instance().openModal(catalogue::kDrugForms, catalogue::DosageFormSearch{typed});
    };
    routeWindows();
    const auto tablet = open(QStringLiteral("ta"), Qt::Key_Return);  // Talc's, Tablet: the second after Down
    QVERIFY(tablet);
    QCOMPARE(QStringList({tablet->code, tablet->name, tablet->usage}).join('|'), QStringLiteral("TAB|Tablet|Oral"));
    // The text matches a form, so the empty result comes from Escape and not from an empty list.
    QVERIFY(!open(QStringLiteral("Talc'"), Qt::Key_Escape));
    // Enter in a list without forms picks nothing: the captions never come back.
    inNextModal([](QWidget* list) {
        // Return leaves an empty list open, so the step has to close it itself for openModal to
        // return.
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(list->isVisible());
        list->close();
    });
    QVERIFY(!WindowRegistry::instance().openModal(catalogue::kDrugForms, catalogue::DosageFormSearch{QStringLiteral("Zz")}));
    // Opener first, then the windows, then env at the end of the scope: no window is left that
    // could use a database already gone.
    setWindowOpener(nullptr);
    test::unloadAllAndWait();
}

void tst_PartyWindows::documentNumberPrompt()
{
    FreshGlobals fresh;
    test::TestEnv env({reference::schemaModule(), transactionsSchemaModule()});
    DbConnection& d = env.db();
    // The branches that came with the schema are removed so that branch 4 is the only one on
    // record. The case of document 71, sent to branch 9, relies on 9 having no name.
    d.execute(QStringLiteral("DELETE FROM BRANCHES"));
    d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME) VALUES (4, 'Mutare')"));
    // The types are looked up by category, so the test does not depend on the numbers the schema
    // gives them. MIN over no rows is null and reads as 0, which the check below catches before a
    // wrong type is inserted.
    const int despatchType = d.scalar(QStringLiteral("SELECT MIN(TRANTYPE) FROM TRANTYPE WHERE CATEGORYID = 9")).toInt();
    const int saleType = d.scalar(QStringLiteral("SELECT MIN(TRANTYPE) FROM TRANTYPE WHERE CATEGORYID = 1")).toInt();
    QVERIFY(despatchType > 0 && saleType > 0);
    // 70 goes to a known branch, 71 to an unknown one, and 72 is a sale that a search in category
    // 9 must pass over.
    d.execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, TRANTYPE, IBT_BRANCH) VALUES (70, 1, 101, ?, 4), "
                             "(71, 1, 101, ?, 9), (72, 1, 101, ?, 0)"),
              {despatchType, despatchType, saleType});
    WindowRegistry::instance().registerWindow(kTransNo, [] { return new frmTransNO; });
    routeWindows();
    // What one typed number should lead to. A transNo of 0 with empty branch texts means that
    // nothing was handed back.
    struct Case {
        QString typed;
        qint64 transNo;
        QString branchNo, branchName;
        QStringList messages;
    };
    // Document 71 is still found and keeps its branch number, with the name left empty. 12.7
    // counts as a number, so it gets the not-found message and not the refusal for text that is
    // not numeric.
    const QList<Case> cases{
        {QStringLiteral("70"), 70, QStringLiteral("4"), QStringLiteral("Mutare"), {}},
        {QStringLiteral("71"), 71, QStringLiteral("9"), QString(), {}},  // the other branch is not on record
        {QStringLiteral("72"), 0, QString(), QString(), {QStringLiteral("Transaction NOT FOUND")}},  // a sale, not a despatch
        {QStringLiteral("12.7"), 0, QString(), QString(), {QStringLiteral("Transaction NOT FOUND")}},
    };
    for (const Case& c : cases) {
        // The messages add up over the test, so they are cleared for the exact comparison at the
        // end of each case.
        env.messages().clear();
        inNextModal([&](QWidget* prompt) {
            auto* box = child<QLineEdit>(prompt, "txtTransNo");
            // Return on the empty box must neither close the prompt nor give a message; a message
            // here would spoil the comparison of texts below.
            QTest::keyClick(box, Qt::Key_Return);  // empty: nothing
            QVERIFY(prompt->isVisible());
            QTest::keyClicks(box, c.typed);
            QTest::keyClick(box, Qt::Key_Return);
        });
        // The 9 is the category searched, the same one despatchType was taken from. The result is
        // empty when nothing was found, hence the fallbacks in the comparisons.
        const std::optional<ReprintDocument> found = WindowRegistry::instance().openModal(kTransNo, ReprintSearch{9});
        QCOMPARE(found ? found->transNo : 0, c.transNo);
        QCOMPARE(found ? found->branchNo : QString(), c.branchNo);
        QCOMPARE(found ? found->branchName : QString(), c.branchName);
        QCOMPARE(env.messages().texts(), c.messages);
    }
    // Not a number: refused in words, the entry selected for typing again,
    // and the prompt stays open until Esc.
    env.messages().clear();
    inNextModal([](QWidget* prompt) {
        auto* box = child<QLineEdit>(prompt, "txtTransNo");
        QTest::keyClicks(box, QStringLiteral("7x"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(prompt->isVisible());
        // With the whole entry selected, the next number typed replaces 7x without any deleting.
        QCOMPARE(box->selectedText(), QStringLiteral("7x"));
        prompt->close();  // no close box: refused
        QVERIFY(prompt->isVisible());
        // Escape is the way out once close() has been refused; without it the prompt would hold
        // openModal.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QVERIFY(!WindowRegistry::instance().openModal(kTransNo, ReprintSearch{9}));
    QCOMPARE(env.messages().texts(), QStringList{"Trans No must be numeric"});
    QCOMPARE(env.messages().titles(), QStringList{"Reprint Error"});
    setWindowOpener(nullptr);
    test::unloadAllAndWait();
}

void tst_PartyWindows::promptsShowTheirCaptionsWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("box");
    // The spaces at the front are part of the window title and are compared exactly; the width
    // check trims them off. The first column is the object name of the window and the last the
    // name of its entry box.
    QTest::newRow("document number") << QStringLiteral("frmTransNO") << QStringLiteral("  Trans No") << QStringLiteral("txtTransNo");
    QTest::newRow("new quantity") << QStringLiteral("frmReQTY") << QStringLiteral("     New Quantity") << QStringLiteral("txtQTY");
}

// The small prompts are as wide as their captions need in a window
// manager's title bar, their boxes across them, and their frames carry
// neither a minimise, a maximise nor a close button.
void tst_PartyWindows::promptsShowTheirCaptionsWhole()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, box);
    FreshGlobals fresh;
    test::TestEnv env({reference::schemaModule(), transactionsSchemaModule()});
    auto& r = WindowRegistry::instance();
    r.registerWindow(kTransNo, [] { return new frmTransNO; });
    r.registerWindow(kReQty, [] { return new frmReQTY; });
    routeWindows();
    // The checks sit inside the step, so a prompt that did not open would skip them and the test
    // would pass. This flag, checked after the window has closed, prevents that.
    bool seen = false;
    inNextModal([&](QWidget* prompt) {
        seen = true;
        QCOMPARE(prompt->objectName(), name);
        QCOMPARE(prompt->windowTitle(), caption);
        // The width is passed along as the message, so a failure shows the actual number of
        // pixels.
        QVERIFY2(prompt->width() >= titleBarWidth(caption.trimmed()), qPrintable(QString::number(prompt->width())));
        const Qt::WindowFlags flags = prompt->windowFlags();
        // Masking the three button hints together makes one bit enough to fail. The title hint is
        // checked separately, since the frame must still have a title bar to show the caption.
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)));
        QVERIFY(flags & Qt::WindowTitleHint);
        auto* entry = child<QLineEdit>(prompt, box.toLatin1().constData());
        QVERIFY(entry->width() >= prompt->width() / 2);
        QVERIFY(prompt->rect().contains(entry->geometry()));
        QTest::keyClick(entry, Qt::Key_Escape);
    });
    // The two keys take different input types, a ReprintSearch and a Quantity, so the calls are
    // written out separately. Both block until the step above has sent Escape.
    if (name == QLatin1String("frmTransNO")) r.openModal(kTransNo, ReprintSearch{9});
    else r.openModal(kReQty, Quantity());
    QVERIFY(seen);
    setWindowOpener(nullptr);
    test::unloadAllAndWait();
}

// Account on the party menu: the menu goes before the account chooser shows,
// so nothing of it stays drawn behind the chooser.
void tst_PartyWindows::accountMenuGoesAsTheChooserOpens()
{
    SaleScreenFixture f;
    // Starts as true, so the test fails if the step is not reached. The value is read while the
    // chooser is open; checking only afterwards would miss a menu that goes once the chooser has
    // closed.
    bool menuShown = true;
    bool chooserSeen = false;
    // Set up before f.menu(), because the click in there opens the chooser and does not return
    // until it closes.
    inNextModal([&](QWidget* chooser) {
        chooserSeen = true;
        menuShown = f.w("fmeAcc")->isVisible();
        chooser->close();
    });
    f.menu("cmdDebtorAcc");
    QVERIFY(chooserSeen);
    QVERIFY(!menuShown);
    QVERIFY(!f.w("fmeAcc")->isVisible());
}

void tst_PartyWindows::extendedProductSearch()
{
    FreshGlobals fresh;
    test::TestEnv env({reference::schemaModule(), catalogue::schemaModule(), stock::schemaModule()});
    DbConnection& d = env.db();
    d.execute(QStringLiteral("UPDATE SETUP SET DISPENSARYSECTIONID = 5, USEFOREXFACTOR = 0, HIDEQUANTITY = 0"));
    // Section 5 is the one SETUP names as the dispensary, so product 102 in department 2 must stay
    // out of this list.
    d.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID) VALUES (1, 'Shop', 2), (2, 'Dispensary', 5)"));
    // Each product covers a case: 1234567 is an ordinary one, 101 is discontinued, 102 belongs to
    // the dispensary, and 103 has the digits 1234567 in its name, which must not bring it up when
    // the text is searched as a code.
    d.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, UNITOFMEASURE, DEPTID, REORDERLEVEL, DISCONTINUEDON) VALUES "
                             "(1234567, '600700', 'Soap bar', 'EACH', 1, 2, NULL), (101, NULL, 'Soap old', 'EACH', 1, 2, ?), "
                             "(102, NULL, 'Soap pills', 'EACH', 2, 2, NULL), (103, NULL, '1234567 Cream', 'TUB', 1, 2, NULL)"),
              {QDateTime(QDate(2026, 1, 1), QTime(8, 0))});
    // Soap bar has two packs at different prices, giving two lines for one product. Pack 1 is
    // listed before pack 12, and the row numbers used further down rest on that.
    d.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE) VALUES "
                             "(1234567, 12, 1, 30.5, 1500), (1234567, 1, 1, 1, 2.5), (101, 1, 1, 3, 1), (102, 1, 1, 3, 1), (103, 1, 1, 3, 4)"));
    WindowRegistry::instance().registerWindow(catalogue::kProductSearch, [] { return new frmProdSearch; });
    routeWindows();
    Globals& gl = g();
    // The search goes in typed and the line comes back typed; the till's
    // stock location is neither read nor written.
    gl.StockLocationId = QStringLiteral("9");
    // Holds the rows of the list opened last; run() empties it and fills it again each time.
    QList<QStringList> shown;
    // Opens the search, copies its rows and then lets act close it. The copy comes first because
    // the grid is gone once the window has closed. Cells 1 to 8 are taken, so position 6 in a
    // copied row is grid column 7, the price; a missing cell becomes an empty text.
    auto run = [&](const QString& typed, std::function<void(QWidget*)> act, bool discontinued = false) {
        inNextModal([&shown, act](QWidget* list) {
            auto* grid = child<QTableWidget>(list, "dgProducts");
            shown.clear();
            for (int r = 0; r < grid->rowCount(); ++r) {
                QStringList cells;
                for (int c = 1; c <= 8; ++c) cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
                shown << cells;
            }
            act(list);
        });
        return WindowRegistry::instance().openModal(catalogue::kProductSearch, catalogue::ProductSearch{typed, discontinued});
    };
    // An eight-digit text compares the code with its first seven digits.
    const auto line = run(QStringLiteral("12345678"), [](QWidget* list) { QTest::keyClick(list, Qt::Key_Return); });
    QCOMPARE(shown, (QList<QStringList>{{"1234567", "Soap bar", "EACH", "1", "", "", "2.50", "1"},
                                        {"1234567", "Soap bar", "EACH", "12", "", "", "1,500.00", "30.5"}}));
    QVERIFY(line);
    QCOMPARE(QStringList({QString::number(line->productCode), line->productName, line->unitOfMeasure, line->packSize,
                          QString::number(line->warehouseId)})
                 .join('|'),
             QStringLiteral("1234567|Soap bar|EACH|1|1"));
    // Esc: nothing. Each stock line takes one line of the list, its bin's
    // name ("Main Warehouse") whole on it, never wrapped onto a second line.
    QVERIFY(!run(QStringLiteral("soap"), [](QWidget* list) {
        // A failed check returns from the step early. The guard sends Escape on that path too, so
        // the list still closes and openModal returns.
        auto closeAnyway = qScopeGuard([list] { QTest::keyClick(list, Qt::Key_Escape); });
        auto* grid = child<QTableWidget>(list, "dgProducts");
        QCOMPARE(grid->item(0, 13)->text(), QStringLiteral("Main Warehouse"));
        QVERIFY(!grid->wordWrap());
        // The row must be lower than one and a half lines of text. With a font height of 16 it has
        // to stay under 24, while two wrapped lines would need 32. Multiplying both sides keeps
        // the sum in whole numbers.
        QVERIFY2(grid->rowHeight(0) * 2 < grid->fontMetrics().height() * 3, qPrintable(QString::number(grid->rowHeight(0))));
        // The column is at least as wide as its text asks for, and the next check puts its right
        // edge inside the visible area, so the name can be read without scrolling.
        QVERIFY(grid->columnWidth(13) >= grid->sizeHintForIndex(grid->model()->index(0, 13)).width());
        QVERIFY(grid->columnViewportPosition(13) + grid->columnWidth(13) <= grid->viewport()->width());
    }));
    QCOMPARE(shown.size(), 2);  // neither the discontinued nor the dispensary product
    // Discontinued products when the caller asks; the close box hands
    // nothing back, even for a text that reads as a code.
    QVERIFY(!run(QStringLiteral("Soap"), [](QWidget* list) { list->close(); }, true));
    // The third line is Soap old; Soap pills is still left out, as the flag concerns discontinued
    // products and not the dispensary.
    QCOMPARE(shown.size(), 3);
    QVERIFY(!run(QStringLiteral("1234567"), [](QWidget* list) { list->close(); }));
    QCOMPARE(gl.StockLocationId, QStringLiteral("9"));

    // F3 where price changes are allowed: the change window on the line, then
    // the list again with the new price and the highlight on the same row.
    PriceChangeAllowed mainWindow;
    // The accessor refers to the local mainWindow, so it must be cleared before this test returns,
    // as is done at the end.
    setMainWindowAccessor([&mainWindow](bool) { return &mainWindow; });
    test::setBranchSetting(&BranchSettings::seekAuthorisation, false);  // the branch asks nobody
    QStringList changed;
    WindowRegistry::instance().registerWindow(stock::kCostPriceChange, [] { return new FakePriceChange; });
    // Notes which line was handed over and then saves the new price. The pack size in the WHERE
    // keeps pack 1 of the same product at its old price.
    FakePriceChange::change = [&](const catalogue::StockLineKey& line) {
        changed << QStringLiteral("%1/%2/%3").arg(line.productCode).arg(line.packSize.toString(0)).arg(line.warehouse);
        env.db().execute(QStringLiteral("UPDATE STOCKMAST SET SELLINGPRICE = 1600 WHERE PRODUCTCODE = ? AND PACKSIZE = ?"),
                         {line.productCode, line.packSize.toVariant()});
    };
    // Replaces the opener of routeWindows with one that does not answer the authorisation dialog,
    // in keeping with the setting above that no one is asked.
    setWindowOpener([&](const QString& name, WindowMode mode) { WindowRegistry::instance().show(name, mode); });
    QString priceAfter;
    int rowAfter = -1;
    run(QStringLiteral("Soap"), [&](QWidget* list) {
        auto* grid = child<QTableWidget>(list, "dgProducts");
        QVERIFY(child(list, "lblCmd")->isVisible());
        // Down moves from row 0, pack 1, to row 1, pack 12. The row and price are read directly
        // after F3, so by then the change window must have closed and the list been filled again.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_F3);
        rowAfter = grid->currentRow();
        priceAfter = grid->item(1, 7)->text();
        QTest::keyClick(list, Qt::Key_Escape);
    });
    QCOMPARE(changed, QStringList{"1234567/12/1"});
    QCOMPARE(priceAfter, QStringLiteral("1,600.00"));
    QCOMPARE(rowAfter, 1);

    // Many matches come a page at a time: the first page at once, the next
    // when the cursor reaches the last row, in the order of the whole search
    // and without a line twice.
    for (int i = 0; i < 450; ++i) {
        // Names run against the codes: 2000 is Soap 449 and 2449 is Soap 000, so a list in code
        // order cannot pass for one in name order. Padding to three digits makes the order of the
        // texts follow the numbers.
        d.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, UNITOFMEASURE, DEPTID, REORDERLEVEL) VALUES (?, ?, 'EACH', 1, 2)"),
                  {2000 + i, QStringLiteral("Soap %1").arg(449 - i, 3, 10, QLatin1Char('0'))});
        d.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE) VALUES (?, 1, 1, 2, 3)"),
                  {2000 + i});
    }
    QStringList whole;
    // The same search without paging gives the expected order. Code and pack size identify a line
    // here; cells 0 and 3 are grid columns 1 and 4. The 450 new products and the two packs of Soap
    // bar make 452.
    for (const StockLineRow& r : pos::extendedProductSearch(d, QStringLiteral("soap")).rows) whole << r.cells.value(0) + '/' + r.cells.value(3);
    QCOMPARE(whole.size(), 452);
    QList<int> pages;
    QStringList listed;
    run(QStringLiteral("soap"), [&](QWidget* list) {
        auto* grid = child<QTableWidget>(list, "dgProducts");
        pages << grid->rowCount();
        // Moving to the last row loads the next page. From row 199 the list grows to 400; the loop
        // moves to 399, which brings the last 52, then to 451, where nothing is added and it ends.
        // The test is repeated because a move to the last row may push the end further down.
        grid->setCurrentCell(grid->rowCount() - 1, 1);
        pages << grid->rowCount();
        while (grid->currentRow() < grid->rowCount() - 1) grid->setCurrentCell(grid->rowCount() - 1, 1);
        pages << grid->rowCount();
        for (int r = 0; r < grid->rowCount(); ++r) listed << grid->item(r, 1)->text() + '/' + grid->item(r, 4)->text();
        QTest::keyClick(list, Qt::Key_Escape);
    });
    QCOMPARE(env.messages().texts().join("|"), QString());
    QCOMPARE(pages, (QList<int>{200, 400, 452}));
    // Comparing the whole lists catches a line repeated, lost or out of order where two pages
    // meet.
    QCOMPARE(listed, whole);
    setMainWindowAccessor(nullptr);
    setWindowOpener(nullptr);
    test::unloadAllAndWait();
}

void tst_PartyWindows::dispensaryDrugList()
{
    FreshGlobals fresh;
    test::TestEnv env({reference::schemaModule(), catalogue::schemaModule(), stock::schemaModule()});
    DbConnection& d = env.db();
    d.execute(QStringLiteral("UPDATE SETUP SET USEFOREXFACTOR = 0"));
    d.execute(QStringLiteral("DELETE FROM TAXCODES"));
    d.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'V')"));
    d.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, STRENGTH, FORMCODE, TAXCODE) VALUES "
                             "(201, 'Amoxil 250', '250mg', 'CAP', 1), (202, 'Amoxil 500', '500mg', 'CAP', 1)"));
    // The pack of 2.5 and the price above a thousand are there for the pick: the fraction must
    // come through whole, and the comma in the listed price must not cut the amount.
    d.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE, COSTPRICE) VALUES "
                             "(201, 2.5, 1, 3, 1310, 200), (202, 1, 1, 4, 3, 2)"));
    WindowRegistry::instance().registerWindow(kDrugDetails, [] { return new frmDrugDetails; });
    routeWindows();
    Globals& gl = g();
    // The search goes in typed and the line comes back typed: the till's
    // stock location is neither read nor written.
    gl.StockLocationId = QStringLiteral("3");
    // The close box hands nothing back.
    inNextModal([](QWidget* list) { list->close(); });
    // 202 is a product's own code, yet closing the list must give an empty result and not that
    // product.
    QVERIFY(!WindowRegistry::instance().openModal(kDrugDetails, DrugSearch{QStringLiteral("202")}));
    // The caller gets the line's numbers as numbers: the listed price
    // "1,310.00" as an amount.
    inNextModal([](QWidget* list) { QTest::keyClick(list, Qt::Key_Return); });
    const std::optional<DrugPick> picked = WindowRegistry::instance().openModal(kDrugDetails, DrugSearch{QStringLiteral("amox")});
    QVERIFY(picked);
    QCOMPARE(QStringList({QString::number(picked->productCode), picked->productName, picked->strength, picked->formCode,
                          QString::number(picked->warehouseId)})
                 .join('|'),
             QStringLiteral("201|Amoxil 250|250mg|CAP|1"));
    // parse() returns an optional, which is dereferenced here because 2.5 is known to be readable.
    QCOMPARE(picked->packSize, *Quantity::parse(QStringLiteral("2.5")));
    QCOMPARE(picked->sellingPrice, Money(1310));
    QCOMPARE(picked->costPrice, Money(200));
    QCOMPARE(picked->quantity, Quantity(3));
    inNextModal([](QWidget* list) { QTest::keyClick(list, Qt::Key_Escape); });
    QVERIFY(!WindowRegistry::instance().openModal(kDrugDetails, DrugSearch{QStringLiteral("amox")}));
    QCOMPARE(gl.StockLocationId, QStringLiteral("3"));
    setWindowOpener(nullptr);
    test::unloadAllAndWait();
}

void tst_PartyWindows::stockEnquiryOnAnotherBranch()
{
    FreshGlobals fresh;
    test::TestEnv env({reference::schemaModule(), catalogue::schemaModule(), stock::schemaModule()});
    // The folder has to exist before the second database is made in it.
    QDir().mkpath(env.file(QStringLiteral("branch2")));
    test::FreshDatabase other(env.file(QStringLiteral("branch2")), {reference::schemaModule(), catalogue::schemaModule(), stock::schemaModule()});
    Workstation::setProgramFolder(env.folder());
    {
        // The block ends this test's own use of the second database before the window connects to
        // it.
        const auto b = DbConnection::open(other.settings());
        b->execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID) VALUES (1, 'Shop', 2)"));
        b->execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, UNITOFMEASURE, DEPTID, REORDERLEVEL) VALUES "
                                  "(101, 'Soap bar', 'EACH', 1, 9)"));
        // A quantity of 4 against the reorder level of 9 is what gives the row its icon in the
        // check further down.
        b->execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SELLINGPRICE) VALUES (101, 1, 1, 4, 2.5)"));
    }
    const DbSettings& o = other.settings();
    // Builds the connection text as the branch record keeps it, for whichever driver the tests run
    // on. The password is not part of it; if there is one it goes into BranchLogins.ini under the
    // branch number, 2.
    const QString settings = o.driver == QLatin1String("QSQLITE")
                                 ? QStringLiteral("DRIVER=QSQLITE;DATABASE=%1").arg(o.sqlitePath())
                                 : QStringLiteral("DRIVER=QPSQL;HOST=%1;PORT=%2;DATABASE=%3;USER=%4").arg(o.server).arg(o.port).arg(o.database, o.user);
    if (!o.password.isEmpty()) env.writeFile(QStringLiteral("BranchLogins.ini"), "2=" + o.password.toLatin1() + "\r\n");
    DbConnection& d = env.db();
    d.execute(QStringLiteral("DELETE FROM BRANCHES"));
    // Home is the branch of this session and has no settings, so the list of branches to ask holds
    // Mutare alone.
    d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, CONSETTINGS) VALUES (1, 'Home', NULL), (2, 'Mutare', ?)"), {settings});
    d.execute(QStringLiteral("UPDATE SETUP SET DISPENSARYSECTIONID = 5, USEFOREXFACTOR = 0"));
    test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
    // Made directly and not through the registry, so it needs no unloading. As the last of these
    // locals it is destroyed first, ahead of both databases.
    frmStockEnquiryOtherBranch w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* branches = child<QComboBox>(&w, "cboBranchName");
    QCOMPARE(branches->count(), 1);
    QCOMPARE(branches->currentText(), QStringLiteral("Mutare"));
    branches->setFocus();
    QTest::keyClick(branches, Qt::Key_Return);  // moves on as Tab: the settings are taken
    // The focus may move only after the key press has returned, so the comparison is retried while
    // events are processed.
    QTRY_COMPARE(w.focusWidget(), child(&w, "txtProduct"));
    QVERIFY(w.chosenBranch());
    QTest::keyClicks(child(&w, "txtProduct"), QStringLiteral("soap"));
    // F5 runs the search on the other database. Soap bar was inserted only there, so finding it
    // shows that the row did not come from the home branch.
    QTest::keyClick(child(&w, "txtProduct"), Qt::Key_F5);
    auto* grid = child<QTableWidget>(&w, "dgProducts");
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("Soap bar"));
    QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("4"));
    QCOMPARE(grid->item(0, 6)->text(), QStringLiteral("2.50"));
    QVERIFY(!grid->item(0, 0)->icon().isNull());  // at or under the reorder level
    QVERIFY(env.messages().texts().isEmpty());
    // The settings text itself is never on the window.
    for (QLineEdit* e : w.findChildren<QLineEdit*>()) QVERIFY(!e->text().contains(QLatin1String("DRIVER")));
}

}  // namespace tst_partywindows

QM_TEST_MAIN(tst_partywindows::tst_PartyWindows)
#include "tst_partywindows.moc"
