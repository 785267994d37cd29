// The windows of the till's people on the offscreen platform: the pick
// lists' hand-back (Enter, double-click, Escape, F7, the close box, a row
// without an id), each record window's save checks in order and its search
// through the pick list, the lay-by account's Active box behind an
// authorisation, and the loyalty funding window's two modes.
#include "core/counters.h"
#include "core/globals.h"
#include "core/branchsettings.h"
#include "core/mainwindow.h"
#include "core/gates.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "customersfixture.h"
#include "modalsteps.h"
#include "customers/ui/customerwindows.h"
#include "customers/ui/frmcashcustomer.h"
#include "customers/ui/frmcustomersearch.h"
#include "customers/ui/frmlaybyaccount.h"
#include "customers/ui/frmloyaltyprefund.h"
#include "customers/ui/frmsalesrep.h"
#include "testmain.h"
#include "windowtest.h"
#include "workarea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_customerwindows {

using namespace qm;
using namespace qm::pos;
using qm::test::child;
using qm::test::inNextModal;

// Stands in for the authorisation dialog: each showing grants or refuses,
// counts itself and closes.
class FakeAuthorise : public QDialog, public ui::ResultOf<AuthoriserAnswer> {
public:
    // Takes addresses, not values, so a test can change its grant after the window is registered
    // and the next showing follows it. Both targets must outlive the dialog.
    FakeAuthorise(const bool* grant, int* shown) : m_grant(grant), m_shown(shown) { setObjectName(QStringLiteral("frmAuthorise")); }

protected:
    void showEvent(QShowEvent* e) override
    {
        // Counts showings, not grants, so a test can tell a refusal from a dialog that was never
        // asked for.
        ++*m_shown;
        // A refusal leaves the result unset. The dialog is accepted either way, so the missing
        // answer is the only thing that marks it.
        if (*m_grant) ui::ResultOf<AuthoriserAnswer>::setResult(AuthoriserAnswer{1, 1, true, true, false});
        // The show event arrives before a modal exec() has started its event loop, so the close is
        // queued with a zero timer and runs once that loop is turning.
        QTimer::singleShot(0, this, &QDialog::accept);
        QDialog::showEvent(e);
    }

private:
    // Read anew at each showing; it points at the grant field of the Windows fixture.
    const bool* m_grant;
    int* m_shown;
};

// Adds to the customers fixture the registered windows, a fake authorisation, a recorder for
// companion starts and one known row per pick list: customer 17 of client 7, lay-by account 21 and
// sales person 8. The tests compare against these numbers and texts, so a change to a row here has
// to be followed through them.
struct Windows : test::CustomersFixture {
    Windows()
    {
        registerCustomerWindows();
        auto& r = WindowRegistry::instance();
        // The factory captures this and passes the addresses of two members, so it can be used
        // only while this fixture lives.
        r.registerWindow(kAuthoriseWindow, [this] { return new FakeAuthorise(&grant, &authorisations); });
        r.installAsOpener();
        // Records a start instead of running anything and reports success. Only the last two parts
        // of the path are kept, so the install folder does not matter: a program ending in
        // /Yonderlink/QelYonderlink.exe with the argument 4 is noted as
        // "Yonderlink/QelYonderlink.exe 4".
        setCompanionStarter([this](const QString& program, const QStringList& args) {
            started << program.section(QLatin1Char('/'), -2) + QLatin1Char(' ') + args.join(QLatin1Char(' '));
            return true;
        });
        db().execute(QStringLiteral("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME, STREET, AREA, CITY, "
                                    "CELLPHONENO, EMAIL, VATREGNO, TINNO) VALUES (7, 17, '600123', 'Moyo', 'Ann', 'Main St', 'Avondale', "
                                    "'Harare', '0772', 'a@b.zw', 'V9', 'T9')"));
        // 12 points earned less 2 used leaves the 10 that the customer pick list shows under
        // Loyalty Points.
        db().execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, POINTSEARNED, POINTSUSED) VALUES (7, 17, 12, 2)"));
        db().execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, CELLPHONENO, ACTIVE, CURRENTBALANCE) "
                                    "VALUES (21, 'Moyo', 'Bo', '0733', 1, 1500)"));
        db().execute(QStringLiteral("INSERT INTO SALESPERSONS (SALESPERSONID, SURNAME, FIRSTNAME, CELLPHONE) VALUES (8, 'Sibanda', 'Jo', '0711')"));
    }
    // The two hooks go first, since the starter's lambda writes into this object. The windows are
    // then unloaded inside the destructor body, while the members and the base fixture still
    // exist.
    ~Windows()
    {
        setWindowOpener(nullptr);
        setCompanionStarter(nullptr);
        test::unloadAllAndWait();
    }
    // The funding window handed the customer as the Fund button hands her
    // over, shown and active; null when it did not become active.
    frmLoyaltyPrefund* funding(const QString& address)
    {
        // The window gets its customer before it is shown. In FundingCustomer the customer id (17)
        // comes before the client id (7), the reverse of the column order in the inserts above.
        auto* w = WindowRegistry::instance().window<frmLoyaltyPrefund>(QStringLiteral("frmLoyaltyPrefund"));
        w->takeInput(FundingCustomer{17, 7, QStringLiteral("Moyo Ann"), address});
        w->show();
        w->activateWindow();
        // Real keyboard focus exists only in an active window, and the funding tests send keys to
        // the focus and read QApplication::focusWidget(). Hence the null return, which those tests
        // check before going on.
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }
    // Opens a registered window by name, typed as the caller asks; QWidget will do where only the
    // child boxes matter. Unlike funding() it merely warns when the window does not become active
    // and still returns it.
    template <class T>
    T* open(const QString& name)
    {
        auto* w = WindowRegistry::instance().window<T>(name);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w)) qWarning("window not active");
        return w;
    }
    // False by default, so a test that does not set it gets refusals.
    bool grant = false;
    int authorisations = 0;
    QStringList started;
};

// The three pick lists share this grid name, so one helper serves them all. It gives null for a
// window without such a grid.
QTableWidget* gridOf(QWidget* w) { return w->findChild<QTableWidget*>(QStringLiteral("dgCustomer")); }

// Asks the window for its own focus child, which Qt remembers even while the window is inactive.
// This is weaker than QApplication::focusWidget(), which tells where the keys really go.
QString focusName(QWidget* w) { return w->focusWidget() ? w->focusWidget()->objectName() : QString(); }

// Each test builds its own Windows fixture, so none depends on rows, messages or open windows left
// by another. The pairs ending in _data feed their namesake one row at a time.
class tst_CustomerWindows : public QObject {
    Q_OBJECT
private slots:
    void pickListHandBack_data();
    void pickListHandBack();
    void pickListsShowTheirColumns();
    void recordSaveChecks_data();
    void recordSaveChecks();
    void cashCustomerSavesSearchesAndCloses_data();
    void cashCustomerSavesSearchesAndCloses();
    void laybyAccountSearchAndSave();
    void laybyActiveNeedsAuthorisation_data();
    void laybyActiveNeedsAuthorisation();
    void salesRepSearchAndSave();
    void theFundButtonHandsOverTheChosenCustomer();
    void fundingAPrefund();
    void fundingASaleChange();
    void theNextCustomersKeysFundNothing_data();
    void theNextCustomersKeysFundNothing();
    void fundingTakesTheTenderItsListShows();
    void onlyMoneyFundsPoints();
};

// Every row is expected to show a list of exactly one line, so the cases differ only in how the
// list is left. The scanned card and the close box use the same text, 600123: Enter must give id
// 17 for it and closing must give nothing.
void tst_CustomerWindows::pickListHandBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("pickedId");  // "" when nothing is handed back
    QTest::addColumn<QString>("surname");
    QTest::addColumn<bool>("stayedOpen");
    QTest::newRow("Enter picks the current row") << "Mo" << "enter" << "17" << "Moyo" << false;
    QTest::newRow("a double-click picks the row") << "Mo" << "double-click" << "17" << "Moyo" << false;
    QTest::newRow("a scanned card, Enter") << "600123" << "enter" << "17" << "Moyo" << false;
    QTest::newRow("Escape gives up") << "Mo" << "escape" << "" << "" << false;
    QTest::newRow("F7 as Escape") << "Mo" << "f7" << "" << "" << false;
    QTest::newRow("the close box as Escape: the numeric text is no id") << "600123" << "close box" << "" << "" << false;
    // No customer matches Zulu, yet the grid still holds one blank row and that row is current.
    // Enter there must neither hand anything back nor close the list.
    QTest::newRow("Enter on the empty row of an empty list") << "Zulu" << "enter" << "" << "" << true;
}

// Searching blocks until the pick list closes, so the keys and clicks are prepared beforehand as a
// step that runs inside the modal window. What the step sees is carried out in local variables and
// compared after the search has returned.
void tst_CustomerWindows::pickListHandBack()
{
    QFETCH(QString, text);
    QFETCH(QString, action);
    QFETCH(QString, pickedId);
    QFETCH(QString, surname);
    QFETCH(bool, stayedOpen);
    Windows t;
    bool open = false;
    // Minus one is no possible row count, so a step that never ran fails the comparison with 1
    // below.
    int rows = -1;
    inNextModal([&](QWidget* w) {
        QTableWidget* grid = gridOf(w);
        rows = grid->rowCount();
        QCOMPARE(grid->currentRow(), 0);
        if (action == QLatin1String("enter")) QTest::keyClick(grid, Qt::Key_Return);
        if (action == QLatin1String("double-click")) {
            // The first click selects the row, the second makes it a double-click.
            const QRect cell = grid->visualRect(grid->model()->index(0, 2));
            // visualRect() answers in viewport coordinates, so the clicks go to the viewport and
            // not to the grid around it.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        if (action == QLatin1String("escape")) QTest::keyClick(grid, Qt::Key_Escape);
        if (action == QLatin1String("f7")) QTest::keyClick(grid, Qt::Key_F7);
        if (action == QLatin1String("close box")) w->close();
        // Read before the Escape on the next line, which would hide the difference between a list
        // that closed itself and one that stayed.
        open = w->isVisible();
        // A list still open here would keep searchPickList() from returning, so the step closes it
        // itself.
        if (open) QTest::keyClick(grid, Qt::Key_Escape);
    });
    const std::optional<PickedPerson> picked = searchPickList(PickListKind::Customers, text);
    QCOMPARE(rows, 1);
    QCOMPARE(open, stayedOpen);
    // An absent choice is written as empty text, which lets one data column cover both outcomes.
    QCOMPARE(picked ? QString::number(picked->id) : QString(), pickedId);
    QCOMPARE(picked ? picked->surname : QString(), surname);
    if (picked) {
        QCOMPARE(picked->loyaltyBarcode, QStringLiteral("600123"));
        QCOMPARE(picked->clientId, 7);
        QCOMPARE(picked->cellPhoneNo, QStringLiteral("0772"));
    }
}

// Turns what a user sees of each list into one line of text: the title, a colon, then
// caption=value of the first row for each visible column. Hidden columns are left out, so showing
// or hiding one changes the line as surely as a new caption does.
void tst_CustomerWindows::pickListsShowTheirColumns()
{
    Windows t;
    QStringList seen;
    for (PickListKind kind : {PickListKind::Customers, PickListKind::SalesPersons, PickListKind::LaybyAccounts}) {
        inNextModal([&](QWidget* w) {
            QTableWidget* grid = gridOf(w);
            QStringList shown;
            for (int c = 0; c < grid->columnCount(); ++c)
                if (!grid->isColumnHidden(c)) {
                    const auto* head = grid->horizontalHeaderItem(c);
                    const QString caption = head ? head->text() : QString();
                    // A cell or a header without an item gives a null pointer; it is written as
                    // empty text, as in "Street=".
                    const auto* cell = grid->item(0, c);
                    shown << caption + QLatin1Char('=') + (cell ? cell->text() : QString());
                }
            seen << w->windowTitle() + QLatin1Char(':') + shown.join(QLatin1Char(','));
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        // The search text has to match the seeded surname of its list: S for Sibanda, M for the
        // two Moyos.
        searchPickList(kind, kind == PickListKind::SalesPersons ? QStringLiteral("S") : QStringLiteral("M"));
    }
    QCOMPARE(seen.size(), 3);
    // The leading ":=," is a visible first column with neither caption nor text.
    QCOMPARE(seen[0], QStringLiteral("Cash Customer:=,Surname=Moyo,Firstname=Ann,Street=Main St,Area=Avondale,City=Harare,"
                                     "Loyalty Points=10"));
    // The space before "Sales Person" is part of the window title and is compared as it stands.
    QCOMPARE(seen[1], QStringLiteral(" Sales Person Search:=,Surname=Sibanda,Firstname=Jo,Street=,Area=,City=,Cellphone=0711"));
    // The comma in 1,500.00 belongs to the balance and does not separate columns.
    QCOMPARE(seen[2], QStringLiteral("Layby Accounts:=,Surname=Moyo,Firstname=Bo,Street=,Area=,City=,Balance=1,500.00,Active=True"));
}

// The early rows leave later boxes wrong as well, so the one message expected also fixes the order
// of the checks. With a blank surname, no first name and the barcode "x", for instance, only the
// surname may be complained of.
void tst_CustomerWindows::recordSaveChecks_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("typed");  // surname, first name, cellphone, barcode
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The surname is a single space, not empty text: blanks alone do not count as a name.
    QTest::newRow("customer: surname first") << "frmCashCustomer" << QStringList{" ", "", "", "x"} << "Enter Customer Surname" << "txtSurname";
    QTest::newRow("customer: first name") << "frmCashCustomer" << QStringList{"Dube", "", "", "x"} << "Enter Customer firstname"
                                          << "txtFirstName";
    // A barcode complaint moves the focus to the first name, not to the barcode box; the next row
    // expects the same.
    QTest::newRow("customer: barcode needed") << "frmCashCustomer" << QStringList{"Dube", "Ann", "", ""}
                                              << "Barcode is needed for each Loyalty Customer" << "txtFirstName";
    // 12.5 is a number but holds a point, so a check that merely converted the text to a number
    // would let it through.
    QTest::newRow("customer: digits only") << "frmCashCustomer" << QStringList{"Dube", "Ann", "", "12.5"}
                                           << "Invalid Barcode. Barcode must consist on only digits" << "txtFirstName";
    QTest::newRow("lay-by: surname first") << "frmLayByAccount" << QStringList{"", "Ann", "", ""} << "Enter Customer Surname" << "txtSurname";
    QTest::newRow("lay-by: first name") << "frmLayByAccount" << QStringList{"Dube", " ", "", ""} << "Enter Customer firstname"
                                        << "txtFirstName";
    QTest::newRow("lay-by: cellphone") << "frmLayByAccount" << QStringList{"Dube", "Ann", " ", ""} << "Cellphone is needed for each Customer"
                                       << "txtFirstName";
    QTest::newRow("sales rep: surname first") << "frmSalesRep" << QStringList{"", "", "", ""} << "Enter Sales Rep Surname" << "txtSurname";
    QTest::newRow("sales rep: first name") << "frmSalesRep" << QStringList{"Dube", "", "", ""} << "Enter Sales Rep Firstname"
                                           << "txtFirstName";
    // A text its column cannot keep sends the focus to its own box.
    const QString nul = QStringLiteral(" holds a control character (such as a NUL or a line break) that cannot be stored. "
                                       "Type it again without it");
    // The names and the barcode 123 would pass, which leaves the cellphone as the only thing to
    // refuse. The message opens with the name of the box at fault.
    QTest::newRow("customer: a NUL in the cellphone") << "frmCashCustomer" << QStringList{"Dube", "Ann", QStringLiteral("07") + QChar(0), "123"}
                                                      << "Cellphone" + nul << "txtCellPhone";
    QTest::newRow("lay-by: a line break in the cellphone") << "frmLayByAccount" << QStringList{"Dube", "Ann", "0772\n1", ""}
                                                           << "Cellphone" + nul << "txtCellPhone";
    QTest::newRow("sales rep: a NUL in the first name") << "frmSalesRep" << QStringList{"Dube", QStringLiteral("A") + QChar(0), "", ""}
                                                        << "First name" + nul << "txtFirstName";
}

// Fills the boxes, saves with F2 and expects exactly one message, the focus where the row says and
// no record added.
void tst_CustomerWindows::recordSaveChecks()
{
    QFETCH(QString, window);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Windows t;
    auto* w = t.open<QWidget>(window);
    const char* names[] = {"txtSurname", "txtFirstName", "txtCellPhone", "txtBarcode"};
    // The typed texts follow the order of the names array. A window without one of these boxes,
    // such as a barcode, simply skips it.
    for (int i = 0; i < 4; ++i)
        if (auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(names[i]))) e->setText(typed[i]);
    // The save starts from the cellphone box, so a focus found on the surname or first name
    // afterwards was moved there by the refusal.
    child<QLineEdit>(w, "txtCellPhone")->setFocus();
    QTest::keyClick(w->focusWidget(), Qt::Key_F2);
    QCOMPARE(t.env.messages().texts(), QStringList{message});
    QCOMPARE(focusName(w), focus);
    // One row in each table is what the fixture seeded; a second would mean that the refused save
    // wrote something.
    QCOMPARE(t.count(QStringLiteral("CUSTOMERS")), 1);
    QCOMPARE(t.count(QStringLiteral("LAYBYACCOUNTS")), 1);
    QCOMPARE(t.count(QStringLiteral("SALESPERSONS")), 1);
}

void tst_CustomerWindows::cashCustomerSavesSearchesAndCloses_data()
{
    QTest::addColumn<bool>("centralised");
    QTest::addColumn<QStringList>("started");
    QTest::newRow("centralised loyalty: the companion with 4") << true << QStringList{"Yonderlink/QelYonderlink.exe 4"};
    QTest::newRow("no centralised loyalty: nothing started") << false << QStringList{};
}

// One window is taken through its whole life: a new customer saved, a search with a choice, a
// search given up, then the close. The order matters, as each stage starts from the state the one
// before left in the boxes.
void tst_CustomerWindows::cashCustomerSavesSearchesAndCloses()
{
    QFETCH(bool, centralised);
    QFETCH(QStringList, started);
    Windows t;
    db().execute(QStringLiteral("UPDATE SETUP SET CentralizedLoyalty = ?"), {centralised ? 1 : 0});
    // The flag has just been changed behind the settings' back, so they are forgotten before the
    // window opens and the new value is the one read.
    forgetBranchSettings();
    auto* w = t.open<frmCashCustomer>(QStringLiteral("frmCashCustomer"));
    QCOMPARE(child<QLineEdit>(w, "txtInitPoints")->text(), QStringLiteral("25.00"));
    QVERIFY(!child<QLineEdit>(w, "txtInitPoints")->isEnabled());
    child<QLineEdit>(w, "txtSurname")->setText(QStringLiteral("Dube"));
    child<QLineEdit>(w, "txtFirstName")->setText(QStringLiteral("Ann"));
    child<QLineEdit>(w, "txtBarcode")->setText(QStringLiteral("0099"));
    child<QLineEdit>(w, "txtTinNo")->setText(QStringLiteral("T1"));
    child<QLineEdit>(w, "txtBarcode")->setFocus();
    QTest::keyClick(w->focusWidget(), Qt::Key_F2);
    QCOMPARE(t.env.messages().texts(), QStringList{"Customer saved successfully"});
    // The seeded customer is 17, so the new one is expected under 18, with a loyalty points row of
    // its own.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT SURNAME FROM CUSTOMERS WHERE CUSTOMERID = 18")).toString(), QStringLiteral("Dube"));
    QCOMPARE(t.count(QStringLiteral("CUSTOMERLOYALTYPOINTS"), QStringLiteral("CUSTOMERID = 18")), 1);
    // The window is empty again, the initial points kept, the focus in the surname.
    QCOMPARE(child<QLineEdit>(w, "txtTinNo")->text(), QString());
    // After a save the id box reads 0, while after a search given up, further down, it is empty.
    // The two cleared states differ and both are checked.
    QCOMPARE(child<QLineEdit>(w, "txtCustomerID")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>(w, "txtInitPoints")->text(), QStringLiteral("25.00"));
    QCOMPARE(focusName(w), QStringLiteral("txtSurname"));

    // Search: the pick list's choice fills the window, VAT and TIN from the table.
    QTest::keyClicks(child<QLineEdit>(w, "txtSurname"), QStringLiteral("moy"));
    // Has to be set up before F5, because the key click does not return until the pick list has
    // closed.
    inNextModal([](QWidget* list) { QTest::keyClick(gridOf(list), Qt::Key_Return); });
    QTest::keyClick(w->focusWidget(), Qt::Key_F5);
    QCOMPARE(child<QLineEdit>(w, "txtCustomerID")->text(), QStringLiteral("17"));
    QCOMPARE(child<QLineEdit>(w, "txtSurname")->text(), QStringLiteral("Moyo"));
    QCOMPARE(child<QLineEdit>(w, "txtBarcode")->text(), QStringLiteral("600123"));
    QCOMPARE(child<QLineEdit>(w, "txtVatRegNo")->text(), QStringLiteral("V9"));
    QCOMPARE(child<QLineEdit>(w, "txtTinNo")->text(), QStringLiteral("T9"));
    // A search closed without a choice empties the customer boxes.
    inNextModal([](QWidget* list) { QTest::keyClick(gridOf(list), Qt::Key_Escape); });
    QTest::keyClick(w->focusWidget(), Qt::Key_F5);
    QCOMPARE(child<QLineEdit>(w, "txtCustomerID")->text(), QString());
    QCOMPARE(child<QLineEdit>(w, "txtBarcode")->text(), QString());
    QCOMPARE(child<QLineEdit>(w, "txtInitPoints")->text(), QStringLiteral("25.00"));

    // F7 does nothing; Esc closes and tells the companion when loyalty is central.
    QTest::keyClick(w->focusWidget(), Qt::Key_F7);
    QVERIFY(w->isVisible());
    // Neither the save nor the searches nor F7 may start the companion; the start belongs to the
    // close that follows.
    QVERIFY(t.started.isEmpty());
    QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    // Escape must unload the window, not just hide it, so w may not be used from here on.
    QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmCashCustomer")));
    QCOMPARE(t.started, started);
}

// Calls Search() and Save() directly rather than through keys. It edits one field of an existing
// account and checks that the fields left alone survive the save.
void tst_CustomerWindows::laybyAccountSearchAndSave()
{
    Windows t;
    auto* w = t.open<frmLayByAccount>(QStringLiteral("frmLayByAccount"));
    child<QLineEdit>(w, "txtSurname")->setText(QStringLiteral("Mo"));
    inNextModal([](QWidget* list) { QTest::keyClick(gridOf(list), Qt::Key_Return); });
    w->Search();
    QCOMPARE(child<QLineEdit>(w, "txtLayByAccountID")->text(), QStringLiteral("21"));
    QCOMPARE(child<QLineEdit>(w, "txtCellPhone")->text(), QStringLiteral("0733"));
    QVERIFY(w->activeBox()->isChecked());
    child<QLineEdit>(w, "txtCity")->setText(QStringLiteral("Gweru"));
    w->Save();
    QCOMPARE(t.env.messages().texts(), QStringList{"Customer saved successfully"});
    // Only the city was typed. The Active flag and the balance of 1500 must come through
    // unchanged, so a save that rewrote the balance from an empty value would fail here.
    auto a = t.db().firstRow(QStringLiteral("SELECT CITY, ACTIVE, CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 21"));
    QCOMPARE(a->value(0).toString(), QStringLiteral("Gweru"));
    QCOMPARE(a->value(1).toInt(), 1);
    QCOMPARE(Money::fromVariant(a->value(2)), Money::fromWhole(1500));
    // Unticked and 0 show the window emptied for a new account, not still holding account 21.
    QVERIFY(!w->activeBox()->isChecked());
    QCOMPARE(child<QLineEdit>(w, "txtLayByAccountID")->text(), QStringLiteral("0"));
}

// The box starts unticked, so the expected tick equals the grant in every row. The refused rows
// prove that nothing sticks, the granted ones that the change goes through.
void tst_CustomerWindows::laybyActiveNeedsAuthorisation_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("grant");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ticked and refused: unticked again") << "click" << false << false;
    QTest::newRow("ticked and authorised: stays") << "click" << true << true;
    QTest::newRow("tabbed through unchanged still asks") << "tab" << false << false;
    QTest::newRow("the label, authorised, flips the box") << "label" << true << true;
    QTest::newRow("the label, refused, changes nothing") << "label" << false << false;
}

// Reaches the Active box in three ways: a click on it, the Tab key through it, and a click on its
// label. Each must show the authorisation exactly once.
void tst_CustomerWindows::laybyActiveNeedsAuthorisation()
{
    QFETCH(QString, how);
    QFETCH(bool, grant);
    QFETCH(bool, ticked);
    Windows t;
    t.grant = grant;
    auto* w = t.open<frmLayByAccount>(QStringLiteral("frmLayByAccount"));
    QCheckBox* box = w->activeBox();
    if (how == QLatin1String("click")) {
        // A check box reacts only to clicks on its indicator or text, so the point lies near the
        // left edge; the default centre of a wide box could miss both.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    } else if (how == QLatin1String("tab")) {
        child<QLineEdit>(w, "txtEmail")->setFocus();
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(w), QStringLiteral("cheActive"));
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);  // the box takes no window keys: Enter stays
        QCOMPARE(focusName(w), QStringLiteral("cheActive"));
        // This second Tab takes the focus off the box again. The whole passage, with the Enter in
        // between, may ask only once.
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
    } else {
        QTest::mouseClick(w->activeLabel(), Qt::LeftButton);
    }
    QCOMPARE(t.authorisations, 1);
    QCOMPARE(box->isChecked(), ticked);
    // The new value reaches the table only with a save.
    QCOMPARE(t.count(QStringLiteral("LAYBYACCOUNTS"), QStringLiteral("LAYBYACCOUNTID <> 21")), 0);
}

void tst_CustomerWindows::salesRepSearchAndSave()
{
    Windows t;
    // The save is expected to stamp the signed-in user on the record; 5 is set here so that USERID
    // can be recognised below.
    test::editSession([&](Session& edited) { edited.user.id = 5; });
    auto* w = t.open<frmSalesRep>(QStringLiteral("frmSalesRep"));
    child<QLineEdit>(w, "txtSurname")->setText(QStringLiteral("sib"));
    inNextModal([](QWidget* list) { QTest::keyClick(gridOf(list), Qt::Key_Return); });
    w->Search();
    QCOMPARE(child<QLineEdit>(w, "txtSalesRepId")->text(), QStringLiteral("8"));
    QCOMPARE(child<QLineEdit>(w, "txtCellPhone")->text(), QStringLiteral("0711"));
    child<QLineEdit>(w, "txtStreet")->setText(QStringLiteral("2 Side"));
    w->Save();
    QCOMPARE(t.env.messages().texts(), QStringList{"Sales Rep saved successfully"});
    // The seeded row was inserted without ACTIVE or USERID, so the 1 and the 5 come from this
    // save.
    auto p = t.db().firstRow(QStringLiteral("SELECT STREET, ACTIVE, USERID FROM SALESPERSONS WHERE SALESPERSONID = 8"));
    QCOMPARE(p->value(0).toString(), QStringLiteral("2 Side"));
    QCOMPARE(p->value(1).toInt(), 1);
    QCOMPARE(p->value(2).toInt(), 5);
    // Still one row: the picked sales person was updated, not stored a second time.
    QCOMPARE(t.count(QStringLiteral("SALESPERSONS")), 1);
}

// Covers the step between choosing a customer and the funding window: without a customer nothing
// opens, and with one the window shows the customer's data and the companion is started with 3.
void tst_CustomerWindows::theFundButtonHandsOverTheChosenCustomer()
{
    Windows t;
    QVERIFY(!openLoyaltyFunding(std::nullopt));  // no customer chosen: nothing opens
    QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmLoyaltyPrefund")));
    PickedPerson customer;
    customer.id = 17;
    customer.clientId = 7;
    customer.surname = QStringLiteral("Moyo");
    customer.firstName = QStringLiteral("Ann");
    customer.street = QStringLiteral("Main St");
    customer.area = QStringLiteral("Avondale");
    QStringList shown;
    // Reads the boxes while the window is open and then closes it, since openLoyaltyFunding()
    // returns only after that.
    inNextModal([&](QWidget* w) {
        for (const char* name : {"txtCustomerID", "txtClientId", "txtCustomerName", "txtAddress"}) shown << child<QLineEdit>(w, name)->text();
        w->close();
    });
    QVERIFY(openLoyaltyFunding(customer));
    // The name is joined surname first, the address from street and area, each with one space
    // between.
    QCOMPARE(shown, (QStringList{"17", "7", "Moyo Ann", "Main St Avondale"}));
    QCOMPARE(t.env.messages().texts(), QStringList{});
    QCOMPARE(t.started, QStringList{"Yonderlink/QelYonderlink.exe 3"});
}

// Funds points from money paid in, with no sale behind it. Enter on the empty Trans No shuts the
// change box and moves to the tenders; the amount then becomes points at the rate of the tender.
void tst_CustomerWindows::fundingAPrefund()
{
    Windows t;
    auto* w = t.funding(QStringLiteral("Main St Avondale"));
    QVERIFY(w);
    QCOMPARE(focusName(w), QStringLiteral("txtTransno"));
    // Enter on an empty Trans No: the prefund mode.
    QTest::keyClick(child<QLineEdit>(w, "txtTransno"), Qt::Key_Return);
    QVERIFY(!child<QLineEdit>(w, "txtChangeAmount")->isEnabled());
    QCOMPARE(focusName(w), QStringLiteral("cmbTType"));
    auto* tenders = child<QComboBox>(w, "cmbTType");
    QVERIFY(tenders->count() > 2);
    tenders->setCurrentIndex(tenders->findText(QStringLiteral("US Dollar")));
    QLineEdit* prefund = child<QLineEdit>(w, "txtPrefundAmount");
    prefund->setFocus();  // leaving the list takes the tender and its rate
    prefund->selectAll();
    QTest::keyClicks(prefund, QStringLiteral("100"));
    // Leaving the amount box is what formats 100 as 100.00 and works out the points. At this
    // tender's rate 100 gives 50.00, so points and amount cannot be mistaken for each other below.
    child<QLineEdit>(w, "txtPointsEarned")->setFocus();
    QCOMPARE(prefund->text(), QStringLiteral("100.00"));
    QCOMPARE(child<QLineEdit>(w, "txtPointsEarned")->text(), QStringLiteral("50.00"));
    QVERIFY(child<QLineEdit>(w, "txtPointsEarned")->isReadOnly());
    QTest::keyClick(w->focusWidget(), Qt::Key_F2);
    QCOMPARE(t.env.messages().texts(), QStringList{"Loyalty Points Credited"});
    // The join shows that the points row and the tender row carry the same document number, 900
    // here. The points are stored as 50 while the tender keeps the 100 as paid.
    auto row = t.db().firstRow(QStringLiteral("SELECT P.POINTSEARNED, T.AMOUNTTENDERED, T.TENDERTYPE FROM CUSTOMERLOYALTYPOINTS P "
                                              "INNER JOIN TRANSACTIONTOTALS T ON T.TRANSNO = P.TRANSNO WHERE P.TRANSNO = 900"));
    QVERIFY(row);
    QCOMPARE(Money::fromVariant(row->value(0)), Money::fromWhole(50));
    QCOMPARE(Money::fromVariant(row->value(1)), Money::fromWhole(100));
    QCOMPARE(row->value(2).toInt(), test::CustomersFixture::UsDollar);
    // Back to the start: amounts 0.00, Trans No empty and in focus.
    QCOMPARE(prefund->text(), QStringLiteral("0.00"));
    QVERIFY(prefund->isEnabled());
    QCOMPARE(focusName(w), QStringLiteral("txtTransno"));
    QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    QCOMPARE(t.started, QStringList{"Yonderlink/QelYonderlink.exe 3"});
}

// Funds points from the change of sale 500. Here the prefund box is shut, the tenders are those of
// the sale, and the change of 3.50 gives 3.50 points.
void tst_CustomerWindows::fundingASaleChange()
{
    Windows t;
    auto* w = t.funding(QString());
    QVERIFY(w);
    QLineEdit* transNo = child<QLineEdit>(w, "txtTransno");
    QLineEdit* change = child<QLineEdit>(w, "txtChangeAmount");
    QLineEdit* points = child<QLineEdit>(w, "txtPointsEarned");
    QTest::keyClicks(transNo, QStringLiteral("500"));
    QTest::keyClick(transNo, Qt::Key_Return);
    QCOMPARE(child<QLineEdit>(w, "txtTransDate")->text(), QStringLiteral("14/06/2026"));
    QCOMPARE(child<QLineEdit>(w, "txtTillOperator")->text(), QStringLiteral("Tendai Moyo"));
    QCOMPARE(change->text(), QStringLiteral("3.50"));
    QCOMPARE(points->text(), QStringLiteral("3.50"));
    QVERIFY(!child<QLineEdit>(w, "txtPrefundAmount")->isEnabled());
    auto* tenders = child<QComboBox>(w, "cmbTType");
    QCOMPARE(tenders->count(), 2);  // the sale's tenders
    // The change can be lowered, never raised; a higher amount puts back the old one.
    change->setFocus();
    // setText() alone does not run the check; it happens when the focus leaves the box. 9.00 is
    // above the 3.50 available, so the old amount returns, while 2 further down is accepted and
    // becomes 2.00.
    change->setText(QStringLiteral("9.00"));
    points->setFocus();
    QCOMPARE(change->text(), QStringLiteral("3.50"));
    change->setFocus();
    change->setText(QStringLiteral("2"));
    points->setFocus();
    QCOMPARE(change->text(), QStringLiteral("2.00"));
    QCOMPARE(points->text(), QStringLiteral("2.00"));
    QTest::keyClick(w->focusWidget(), Qt::Key_F2);
    QCOMPARE(t.env.messages().texts(), QStringList{"Loyalty Points Credited"});
    // Both tender rows of sale 500 are marked with the funding's number, 900. Although only 2.00
    // of the 3.50 was funded, the sale then counts as used: the second try is refused outright and
    // does not offer the remaining 1.50.
    QCOMPARE(t.count(QStringLiteral("TRANSACTIONTOTALS"), QStringLiteral("TRANSNO = 500 AND LOYALTYCHANGETRANSNO = 900")), 2);
    // The same sale again: not offered, said so, the window back at its
    // start with the keys in Trans No.
    t.env.messages().clear();
    QTest::keyClicks(transNo, QStringLiteral("500"));
    QTest::keyClick(transNo, Qt::Key_Return);
    QCOMPARE(t.env.messages().texts(), QStringList{"Transaction 500 has no change of this customer's left to fund"});
    QCOMPARE(change->text(), QStringLiteral("0.00"));
    QCOMPARE(transNo->text(), QString());
    QCOMPARE(QApplication::focusWidget(), transNo);
    w->close();
    // close() starts the companion just as Escape does, and once only for the window's whole life.
    QCOMPARE(t.started, QStringList{"Yonderlink/QelYonderlink.exe 3"});
}

// A prefund saved by the keys, then, straight after it, what the next
// customer's keys type into the window left open: no second funding; a
// number that finds no change to fund is said so and the keys stay in
// Trans No, never going on to the amounts.
void tst_CustomerWindows::theNextCustomersKeysFundNothing_data()
{
    // The rows come from a shared helper and must fill the column keys that the test fetches. The
    // test treats sequences containing <Escape> and those beginning with 72 apart from the rest.
    test::addNextCustomersKeys();
}

void tst_CustomerWindows::theNextCustomersKeysFundNothing()
{
    QFETCH(QStringList, keys);
    Windows t;
    auto* w = t.funding(QString());
    QVERIFY(w);
    QLineEdit* transNo = child<QLineEdit>(w, "txtTransno");
    // Enter on the empty Trans No (a prefund), the tender chosen (Cash, by
    // its first letter), Tab to the amount, 5, F2.
    test::keysAtTheFocus({"<Return>", "c", "<Tab>", "5", "<F2>"});
    QCOMPARE(t.env.messages().texts(), QStringList{"Loyalty Points Credited"});
    const auto count = [&](const char* table) { return t.count(QLatin1String(table)); };
    // Taken after the first funding, so these counts include it and anything the next customer's
    // keys write shows up as a difference.
    const int points = count("CUSTOMERLOYALTYPOINTS"), documents = count("TRANSACTIONS"), ledgerRows = count("ACC_GLTRANSACTIONS");
    QCOMPARE(QApplication::focusWidget(), transNo);
    t.env.messages().clear();

    test::keysAtTheFocus(keys);

    QCOMPARE(count("CUSTOMERLOYALTYPOINTS"), points);
    QCOMPARE(count("TRANSACTIONS"), documents);
    QCOMPARE(count("ACC_GLTRANSACTIONS"), ledgerRows);
    // Esc closed the window: nothing more of it to see.
    if (keys.contains(QStringLiteral("<Escape>"))) return;
    if (keys.first() == QLatin1String("72")) {
        // Looks for the message among the others instead of comparing the whole list, since the
        // keys after 72 may bring up more.
        QVERIFY(t.env.messages().texts().contains("Transaction 72 has no change of this customer's left to fund"));
        QCOMPARE(QApplication::focusWidget(), transNo);
    }
    w->close();
}

// The tender the list shows is the one a save takes, also when the keys
// never went through the list (it once failed "13 Type mismatch"); with
// none shown the save asks for one in words and funds nothing. A scan in
// Trans No is refused in its words, the keys staying there.
void tst_CustomerWindows::fundingTakesTheTenderItsListShows()
{
    Windows t;
    auto* w = t.funding(QString());
    QVERIFY(w);
    QLineEdit* transNo = child<QLineEdit>(w, "txtTransno");
    // Thirteen digits, as a scanner would type them, far above the limit of 999,999,999 for a
    // transaction number.
    QTest::keyClicks(transNo, QStringLiteral("2000000000268"));
    QTest::keyClick(transNo, Qt::Key_Return);
    QCOMPARE(t.env.messages().texts(), QStringList{"Trans No must not be above 999,999,999"});
    QCOMPARE(QApplication::focusWidget(), transNo);
    // The refused text stays selected, so whatever is typed next replaces it.
    QCOMPARE(transNo->selectedText(), QStringLiteral("2000000000268"));
    transNo->clear();
    t.env.messages().clear();

    auto* tenders = child<QComboBox>(w, "cmbTType");
    // Cash is already shown before any key has reached the list; the save below has to take it
    // although the list never had the focus.
    QCOMPARE(tenders->currentText(), QStringLiteral("Cash"));
    QLineEdit* prefund = child<QLineEdit>(w, "txtPrefundAmount");
    // Going straight to the amount by mouse skips the Enter on Trans No, so the prefund mode,
    // which empties the tender, is never entered.
    QTest::mouseClick(prefund, Qt::LeftButton);
    // A click's focus change may need the event loop to run, so this waits for it instead of
    // comparing at once.
    QTRY_COMPARE(QApplication::focusWidget(), prefund);
    prefund->selectAll();
    QTest::keyClicks(prefund, QStringLiteral("5"));
    // F2 is pressed with the cursor still in the amount box: the save has to take the 5 without
    // the focus leaving first.
    QTest::keyClick(prefund, Qt::Key_F2);
    QCOMPARE(t.env.messages().texts(), QStringList{"Loyalty Points Credited"});
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT T.TENDERTYPE FROM TRANSACTIONTOTALS T INNER JOIN CUSTOMERLOYALTYPOINTS P "
                                          "ON T.TRANSNO = P.TRANSNO")).toInt(),
             test::CustomersFixture::Cash);

    // The prefund mode shows no tender: Save says so and funds nothing.
    t.env.messages().clear();
    const int funded = t.count(QStringLiteral("CUSTOMERLOYALTYPOINTS"));
    // Enter on the empty Trans No switches to the prefund mode, which leaves the tender list
    // without a choice. The same amount and the same F2 as above now lead to "Select Tender".
    QTest::keyClick(transNo, Qt::Key_Return);
    QCOMPARE(tenders->currentText(), QString());
    QTest::mouseClick(prefund, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), prefund);
    prefund->selectAll();
    QTest::keyClicks(prefund, QStringLiteral("5"));
    QTest::keyClick(prefund, Qt::Key_F2);
    QCOMPARE(t.env.messages().texts(), QStringList{"Select Tender"});
    QCOMPARE(t.count(QStringLiteral("CUSTOMERLOYALTYPOINTS")), funded);
    w->close();
}

// Only money turns into points: the funding window offers the till's money
// tenders only, so the keys of a prefund in points (Enter on the empty
// Trans No, "l" for Loyalty Points, Tab, 10, F2) choose no tender, and the
// save says so in words with nothing written: no points, no tender record,
// no money line, no ledger row, no number taken.
void tst_CustomerWindows::onlyMoneyFundsPoints()
{
    Windows t;
    auto* w = t.funding(QString());
    QVERIFY(w);
    const auto count = [&](const char* table) { return t.count(QLatin1String(table)); };
    // Counts of the four tables before any key is pressed; the refused save must leave each as it
    // was.
    const int points = count("CUSTOMERLOYALTYPOINTS"), documents = count("TRANSACTIONS"), records = count("TRANSACTIONTOTALS"),
              ledgerRows = count("ACC_GLTRANSACTIONS");
    // peek() reads the next transaction number without taking it, so comparing it again at the end
    // shows whether the refused save used one up.
    const qint64 next = Counters::peek(t.db(), QStringLiteral("NEXTTRANSACTIONNO"));
    // Enter is sent alone so that the list can be read in the prefund mode before the remaining
    // keys arrive.
    test::keysAtTheFocus({"<Return>"});
    auto* tenders = child<QComboBox>(w, "cmbTType");
    QStringList listed;
    for (int i = 0; i < tenders->count(); ++i) listed << tenders->itemText(i);
    // None of these names begins with an l, so the letter typed next finds no entry and the list
    // stays without a choice.
    QCOMPARE(listed, (QStringList{"Cash", "Cheque", "Credit Card", "Mobile Money", "US Dollar"}));
    test::keysAtTheFocus({"l", "<Tab>", "10", "<F2>"});
    QCOMPARE(t.env.messages().texts(), QStringList{"Select Tender"});
    QCOMPARE(count("CUSTOMERLOYALTYPOINTS"), points);
    QCOMPARE(count("TRANSACTIONS"), documents);
    QCOMPARE(count("TRANSACTIONTOTALS"), records);
    QCOMPARE(count("ACC_GLTRANSACTIONS"), ledgerRows);
    QCOMPARE(Counters::peek(t.db(), QStringLiteral("NEXTTRANSACTIONNO")), next);
    w->close();
}

}  // namespace tst_customerwindows

// The test class with its Q_OBJECT is declared in this .cpp, so the generated .moc has to be
// included here, after the class, for its meta-object code to be compiled.
QM_TEST_MAIN(tst_customerwindows::tst_CustomerWindows)
#include "tst_customerwindows.moc"
