// The payment windows on the offscreen platform: the split tenders dialog
// (a row chosen by Enter, the amount applied on leaving the box, OK handing
// the tenders to the caller, the close box counting as Cancel), the cheque
// details dialog (the checks, a new holder, a barred holder refused, Close
// clearing the details) and the electronic payment dialog's buttons for a
// mobile-money request.
#include "core/globals.h"
#include "core/gates.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "platform/companion.h"
#include "sale/paymentsschema.h"
#include "sale/salestate.h"
#include "sale/ui/frmeft.h"
#include "sale/ui/frmsalescheques.h"
#include "sale/ui/frmsalestenders.h"
#include "reference/referenceschema.h"
#include "modalsteps.h"
#include "testsupport.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_paymentwindows {

using namespace qm;
using namespace qm::pos;
using qm::test::child;
using qm::test::inNextModal;

// Drives the tender, cheque and electronic payment dialogs from opening to closing with simulated
// keys and clicks. Each test builds a Fixture, which seeds a database and registers the windows,
// then arms a step function with inNextModal and makes the call that opens the dialog. That call
// blocks until the dialog closes, so the steps have to be armed first and have to end by closing
// the window. What the dialog hands back, and what it left in the database or on disk, is checked
// afterwards. The window registry, the opener and tenderingServices() outlive a single test, so
// the Fixture sets them on entry and its destructor takes the opener, the windows and the services
// down again.
struct Fixture {
    test::TestEnv env{{reference::schemaModule(), paymentsSchemaModule()}};
    Fixture()
    {
        test::editSession([&](Session& edited) { edited.user.id = 2; });
        DbConnection& db = env.db();
        // Both tables are emptied first so that the tenders the tests see are exactly the ones
        // inserted here.
        db.execute(QStringLiteral("DELETE FROM TRANTYPE"));
        db.execute(QStringLiteral("DELETE FROM TENDERS"));
        db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE) VALUES "
                                  "(1, 'CASH SALE', 'POS', 1, 'Cash', 1), (3, 'CARD SALE', 'POS', 1, 'Card', 1), "
                                  "(6, 'ECO SALE', 'POS', 1, 'EcoCash', 1)"));
        // Only Cash is changeable. The split tenders test relies on this: a Card amount above the
        // balance has to show its change against the Cash row.
        db.execute(QStringLiteral("INSERT INTO TENDERS (TENDERTYPE, TENDERNAME, ISCHANGEABLE) VALUES (1, 'Cash', 1), (3, 'Card', 0)"));
        // EcoCash is the one electronic tender set up for all tests. The tests that pay by Card
        // insert their own row for tender 3, with request method 1 instead of 2.
        db.execute(QStringLiteral("INSERT INTO ELECTRONICFUNDS (TENDERTYPE, REQUESTMEDTHODID, NEXTETRANSNO, MERCHANTNO) VALUES (6, 2, 1, '2637')"));
        auto& r = WindowRegistry::instance();
        r.registerWindow(kSplitTenders, [] { return new frmSalesTenders; });
        r.registerWindow(kChequesWindow, [] { return new frmSalesCheques; });
        r.registerWindow(kEftWindow, [] { return new frmEft; });
        r.installAsOpener();
        // Services are reset to their default-built state so that nothing an earlier test put
        // there is used by the dialogs.
        tenderingServices() = TenderingServices{};
    }
    ~Fixture()
    {
        // This body runs before the env member is destroyed, so the windows are unloaded while
        // their database still exists. The opener is cleared first, so nothing can be opened
        // through the registry while it is being emptied.
        setWindowOpener(nullptr);
        WindowRegistry::instance().unloadAll();
        tenderingServices() = TenderingServices{};
    }
};

// Stands in for the authorisation dialog: each showing grants administrator
// rights or not, and closes.
class FakeAuthorise : public QDialog, public ui::ResultOf<AuthoriserAnswer> {
public:
    // Keeps a pointer to the caller's flag instead of its value, so a test can change the answer
    // between two showings. The flag has to outlive every showing of the dialog.
    explicit FakeAuthorise(const bool* grant) : m_grant(grant) { setObjectName(QStringLiteral("frmAuthorise")); }

protected:
    void showEvent(QShowEvent* e) override
    {
        // Without a grant no result is set at all, so the caller sees a dialog that closed with no
        // authoriser. The base is named explicitly because QDialog has a setResult of its own and
        // the plain name would be ambiguous.
        if (*m_grant) ui::ResultOf<AuthoriserAnswer>::setResult(AuthoriserAnswer{1, 1, true, true, false});
        // The zero timer puts accept off until the event loop runs. Accepting here directly would
        // end the dialog while it is still being shown.
        QTimer::singleShot(0, this, &QDialog::accept);
        QDialog::showEvent(e);
    }

private:
    const bool* m_grant;
};

// Finds a tender's row by the name in column 2, so the tests do not depend on the order of the
// grid. The first match wins and -1 means no such row. Callers use the result directly as a row
// index, so they pass only names seeded by the Fixture.
int rowNamed(QTableWidget* grid, const QString& name)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 2)->text() == name) return r;
    return -1;
}

class TstPaymentWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pays 95.00 with 50.00 in cash and 55.00 by card. Balance before the card: 95 - 50 = 45.00;
    // after it: 95 - 105 = -10.00, which comes back as 10.00 change in cash.
    void splitTendersDialog()
    {
        Fixture f;
        SplitHandoff h;
        h.tenderId = 1;
        h.tendered = *Money::parse("50");
        h.salesTotal = *Money::parse("95");
        inNextModal([](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Tenders"));
            auto* grid = child<QTableWidget>(w, "dgBanking");
            QCOMPARE(child<QLineEdit>(w, "txtSalesTotal")->text(), QStringLiteral("95.00"));
            QCOMPARE(child<QLineEdit>(w, "txtBalance")->text(), QStringLiteral("45.00"));
            // A widget reports focus only while its window is the active one, and the offscreen
            // platform has no window manager to activate it. The focus check below depends on this
            // call.
            QApplication::setActiveWindow(w);
            grid->setFocus();
            grid->setCurrentCell(rowNamed(grid, "Card"), 2);
            QTest::keyClick(grid, Qt::Key_Return);
            auto* amount = child<QLineEdit>(w, "txtTenderAmount");
            QCOMPARE(child<QLineEdit>(w, "txtTender")->text(), QStringLiteral("Card"));
            // QFAIL returns from the step function, so the window is closed beforehand; otherwise
            // the modal call would go on waiting for a dialog nobody closes.
            if (!amount->hasFocus()) {
                w->close();
                QFAIL("the amount box has no focus");
            }
            // Choosing a tender offers the outstanding balance as its amount.
            QCOMPARE(amount->text(), QStringLiteral("45.00"));
            // The offered 45.00 is selected so that the typed 55 replaces it instead of being
            // added to it.
            amount->selectAll();
            QTest::keyClicks(amount, "55");
            child<QPushButton>(w, "cmdOK")->setFocus();  // leaving the box applies the amount
            // Balance and change are read before OK, while the dialog still shows them, but
            // compared only after the click. A failed comparison returns at once and would
            // otherwise leave the dialog open.
            const QString balance = child<QLineEdit>(w, "txtBalance")->text();
            const QString change = grid->item(rowNamed(grid, "Cash"), 6)->text();
            QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
            QCOMPARE(balance, QStringLiteral("-10.00"));
            QCOMPARE(change, QStringLiteral("10.00"));
        });
        auto out = WindowRegistry::instance().openModal(kSplitTenders, SplitTendersInput{h, {}});
        QVERIFY(out && out->okPressed);
        // The outcome is applied to a blank sale, so the two tenders, the 105.00 and the change
        // text can only have come from the dialog.
        SaleState s;
        QVERIFY(out->split.ok(s));
        QCOMPARE(s.splitTenders.size(), 2);
        QCOMPARE(s.tendered, QStringLiteral("105.00"));
        QCOMPARE(s.totals.otherChange, QStringLiteral("Cash : 10.00"));

        // The close box is Cancel: an outcome without OK.
        inNextModal([](QWidget* w) { w->close(); });
        out = WindowRegistry::instance().openModal(kSplitTenders, SplitTendersInput{h, {}});
        // The outcome exists but has okPressed false, unlike the cheque dialog, whose close box
        // returns no value.
        QVERIFY(out && !out->okPressed);
    }

    // Opens the cheque window four times on one database, so the holder numbers and rows left by
    // one showing carry over to the next.
    void chequeDialog()
    {
        Fixture f;
        // Fixes the numbering for new holders. The first save below takes 8, which is why Good
        // Payer later comes back as holder 9.
        f.env.db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTCHEQUEHOLDERNO = 8"));
        f.env.db().execute(QStringLiteral("INSERT INTO CHEQUEHOLDER (HOLDERID, FULLNAME, CONTACT, BADACCOUNT) VALUES (3, 'Bad Payer', 'x', 1)"));
        // A barred holder cannot be taken; the save then leaves no details.
        inNextModal([&f](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Cheques"));
            QTest::keyClicks(child<QLineEdit>(w, "txtName"), "Bad");
            // F5 looks up the typed start of a name and shows the matches in the holders frame;
            // Enter in its grid then picks the current row.
            QTest::keyClick(w, Qt::Key_F5);
            QVERIFY(child<QFrame>(w, "fmeHolders")->isVisible());
            QTest::keyClick(child<QTableWidget>(w, "dgChequeHolder"), Qt::Key_Return);
            // The whole message list is compared, so this also proves that no other message came
            // up before the refusal.
            QCOMPARE(f.env.messages().texts(), QStringList{"Cheque holder has had dishonoured cheques before"});
            QVERIFY(child<QCheckBox>(w, "cheBlocked")->isChecked());
            QVERIFY(child<QLineEdit>(w, "txtName")->text().isEmpty());
            // The refusal emptied the name box, so saving now stops at the missing name and the
            // dialog stays open for the entries that follow.
            QTest::keyClick(w, Qt::Key_F2);
            QCOMPARE(f.env.messages().texts().last(), QStringLiteral("Enter the name of the cheque holder"));
            QTest::keyClicks(child<QLineEdit>(w, "txtName"), "Other Name");
            QTest::keyClicks(child<QLineEdit>(w, "txtContact"), "0771");
            QTest::keyClicks(child<QLineEdit>(w, "txtChequeNo"), "0001");
            QTest::keyClicks(child<QLineEdit>(w, "txtBank"), "Bank A");
            QTest::keyClicks(child<QLineEdit>(w, "txtBankAccountNo"), "99");
            QTest::keyClick(w, Qt::Key_F2);
        });
        std::optional<ChequeDetails> cheque = WindowRegistry::instance().openModal(kChequesWindow);
        // Although every box was filled in before the second F2, the earlier barred pick still
        // costs the sale its cheque: a value comes back, but with nothing captured.
        QVERIFY(cheque && !cheque->captured());
        QCOMPARE(*cheque, ChequeDetails{});
        // The two rows are Bad Payer and Other Name: the save still records the new holder even
        // though the sale receives no details.
        QCOMPARE(f.env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM CHEQUEHOLDER")).toInt(), 2);

        // A new holder: the details go to the sale.
        inNextModal([](QWidget* w) {
            QCOMPARE(child<QLineEdit>(w, "txtName")->maxLength(), 40);
            QCOMPARE(child<QLineEdit>(w, "txtChequeNo")->maxLength(), 20);
            QTest::keyClicks(child<QLineEdit>(w, "txtName"), "Good Payer");
            QTest::keyClicks(child<QLineEdit>(w, "txtContact"), "0772");
            QTest::keyClicks(child<QLineEdit>(w, "txtChequeNo"), "0002");
            QTest::keyClicks(child<QLineEdit>(w, "txtBank"), "Bank B");
            QTest::keyClicks(child<QLineEdit>(w, "txtBankAccountNo"), "77");
            QTest::keyClick(w, Qt::Key_F2);
        });
        cheque = WindowRegistry::instance().openModal(kChequesWindow);
        QVERIFY(cheque && cheque->captured());
        // The expected fields run holder number, name, cheque number, bank, account number and,
        // last, contact. The extra parentheses keep the commas inside the braces from being read
        // as separate macro arguments.
        QCOMPARE(*cheque, (ChequeDetails{9, "Good Payer", "0002", "Bank B", "77", "0772"}));

        // Close (F7) hands back an empty cheque; the close box hands back
        // nothing (the caller keeps the cheque it had).
        inNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_F7); });
        cheque = WindowRegistry::instance().openModal(kChequesWindow);
        QVERIFY(cheque && !cheque->captured());
        inNextModal([](QWidget* w) { w->close(); });
        // An empty optional here differs from the empty cheque F7 returns: the first leaves the
        // caller's cheque alone, the second replaces it with a blank one.
        QVERIFY(!WindowRegistry::instance().openModal(kChequesWindow));
    }

    // The mode is handed to the fake terminal, the outcome is the exact text expected in the
    // dialog's txtError box, and approved selects which buttons and which answer are expected.
    void cardTerminalThroughTheDialog_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("approved");
        QTest::newRow("approve") << "approve" << "Approved" << true;
        QTest::newRow("decline") << "decline" << "Declined : Insufficient funds" << false;
    }

    // The fake terminal answers the request the dialog writes; after an
    // approval only OK is left, after a decline Request and Cancel.
    void cardTerminalThroughTheDialog()
    {
        QFETCH(QString, mode);
        QFETCH(QString, outcome);
        QFETCH(bool, approved);
        Fixture f;
        // The next transaction number 5 is what the request and the response are expected to carry
        // further down.
        f.env.db().execute(QStringLiteral("INSERT INTO ELECTRONICFUNDS (TENDERTYPE, REQUESTMEDTHODID, NEXTETRANSNO, TERMINALID) VALUES (3, 1, 5, 'T1')"));
        // Supplies the wording of the decline: the dialog shows the description stored for the
        // response code after "Declined : ".
        f.env.db().execute(QStringLiteral("INSERT INTO EFTRESPONSES (EFTRESPONSECODE, EFTRESPONSEDESCRIPTION) VALUES ('51', 'Insufficient funds')"));
        // The till's ini file names the program to start as the companion. The macro
        // QM_FAKE_TERMINAL holds that program's path, while the environment variable of the same
        // name, set below, tells it how to answer.
        f.env.writeFile(QStringLiteral("Tillno.ini"), "TILLNO=1\r\nEFTCOMPANION=" + QByteArray(QM_FAKE_TERMINAL) + "\r\n");
        platform::installCompanionStarter();
        // Set before the request is made so that the terminal process finds the mode in the
        // environment it inherits.
        qputenv("QM_FAKE_TERMINAL", mode.toLatin1());
        EftHandoff h;
        h.tenderId = 3;
        h.tenderName = QStringLiteral("Card");
        h.amount = QStringLiteral("30.00");
        h.currencyCode = QStringLiteral("932");
        inNextModal([&](QWidget* w) {
            QVERIFY(!child(w, "txtCellPhoneNo")->isVisible());
            // OK hands back only this dialog's own approval: none before a request.
            QVERIFY(!child<QPushButton>(w, "cmdOk")->isEnabled());
            QTest::mouseClick(child<QPushButton>(w, "cmdRequest"), Qt::LeftButton);
            auto* ok = child<QPushButton>(w, "cmdOk");
            auto* cancel = child<QPushButton>(w, "cmdCancel");
            auto* request = child<QPushButton>(w, "cmdRequest");
            // While the terminal is working none of the buttons can be used, Cancel included. This
            // is where a card request differs from the mobile-money wait, which can be cancelled.
            QVERIFY(!ok->isEnabled() && !cancel->isEnabled() && !request->isEnabled());
            // The answer comes from another process, so the check keeps the event loop running and
            // retries for up to 15 seconds until the outcome text appears.
            QTRY_VERIFY_WITH_TIMEOUT(!child<QLineEdit>(w, "txtError")->text().isEmpty(), 15000);
            const QString shown = child<QLineEdit>(w, "txtError")->text();
            // The button states are captured before the click that closes the dialog and judged
            // after it, so a wrong state fails the test without leaving the modal call waiting.
            const bool okOnly = ok->isEnabled() && !cancel->isEnabled() && !request->isEnabled();
            const bool retry = !ok->isEnabled() && cancel->isEnabled() && request->isEnabled();
            QTest::mouseClick(approved ? ok : cancel, Qt::LeftButton);
            // A click on a disabled button does nothing, so if the expected button was not
            // available the window is closed here instead.
            if (w->isVisible()) w->close();
            QCOMPARE(shown, outcome);
            QVERIFY(approved ? okOnly : retry);
        });
        const EftAnswer a = frmEft::request(h);
        // Removed before the first comparison, since a failed QCOMPARE leaves the function and the
        // mode would stay set for later tests.
        qunsetenv("QM_FAKE_TERMINAL");
        QCOMPARE(a.approved, approved);
        if (approved) {
            // The amount travels in hundredths without a decimal point: 30.00 becomes 3000.
            QVERIFY(a.request.contains(QStringLiteral("transactionId=5#transactionAmount=3000")));
            QVERIFY(a.response.contains(QStringLiteral("TransactionId='5'")));
        }
        // The response file must be gone after either outcome, so that it cannot be read as the
        // answer to a later request.
        QVERIFY(!QFile::exists(eft::exchangePath(QStringLiteral("EFTResponse.xml"))));
        // overrideCursor returns null when no override is active, so this proves that a wait
        // cursor set during the request was restored.
        QVERIFY(!QApplication::overrideCursor());
    }

    // After a till was killed with a card payment approved, the request and
    // the terminal's approval are still on disk: the next sale's dialog
    // deletes them as it opens, and closing it hands back no approval.
    void staleApprovalIsNotTheNextSales()
    {
        Fixture f;
        f.env.db().execute(QStringLiteral("INSERT INTO ELECTRONICFUNDS (TENDERTYPE, REQUESTMEDTHODID, NEXTETRANSNO, TERMINALID) VALUES (3, 1, 5, 'T1')"));
        // Points the program folder at the test's own folder, so the exchange folder the dialog
        // works in is the one the two files below are written to.
        Workstation::setProgramFolder(f.env.folder());
        eft::exchangeFolder();
        // The leftovers have the same terminal and the same amount, 3000, as the sale below. Only
        // the transaction number differs, 4 against the next number 5, so the old approval would
        // otherwise look like a fit.
        f.env.writeFile(QStringLiteral("EftExchange/EftRequest.xml"),
                        "choice=3#terminalId=T1#transactionId=4#transactionAmount=3000#init=0#CurrencyCode=932\r\n");
        f.env.writeFile(QStringLiteral("EftExchange/EFTResponse.xml"), "ResponseCode=\"00\" TransactionId='4' Status='APPROVED' \r\n");
        EftHandoff h;
        h.tenderId = 3;
        h.tenderName = QStringLiteral("Card");
        h.amount = QStringLiteral("30.00");
        h.currencyCode = QStringLiteral("932");
        // Starts as true so that the later check fails if the steps never ran.
        bool okEnabled = true;
        inNextModal([&](QWidget* w) {
            okEnabled = child<QPushButton>(w, "cmdOk")->isEnabled();
            QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
        });
        const EftAnswer a = frmEft::request(h);
        QVERIFY(!okEnabled);
        QVERIFY(!a.approved);
        QVERIFY(a.response.isEmpty());
        // Neither of the planted files may remain, and cancelling without a request must not have
        // written a new one.
        QVERIFY(QDir(eft::exchangeFolder()).entryList(QDir::Files).isEmpty());
    }

    // Delete in the holder list bars the holder at once; F3 clears the bar
    // only when the authoriser has administrator rights.
    void chequeHolderBarredAndCleared()
    {
        Fixture f;
        f.env.db().execute(QStringLiteral("INSERT INTO CHEQUEHOLDER (HOLDERID, FULLNAME, CONTACT, BADACCOUNT) VALUES (10, 'Tariro', 'x', 0)"));
        bool grantAdmin = false;
        // The authorisation dialog stands in as a window that grants or not.
        WindowRegistry::instance().registerWindow(kAuthoriseWindow, [&grantAdmin] { return new FakeAuthorise(&grantAdmin); });
        // Reads the flag from the database each time, so the checks see what was stored and not
        // what the grid shows.
        const auto barred = [&] { return f.env.db().scalar(QStringLiteral("SELECT BADACCOUNT FROM CHEQUEHOLDER WHERE HOLDERID = 10")).toInt(); };
        inNextModal([&](QWidget* w) {
            QApplication::setActiveWindow(w);
            QTest::keyClicks(child<QLineEdit>(w, "txtName"), "Tar");
            QTest::keyClick(w, Qt::Key_F5);
            auto* grid = child<QTableWidget>(w, "dgChequeHolder");
            QTest::keyClick(grid, Qt::Key_Delete);
            QCOMPARE(barred(), 1);
            // The reply is lined up before the key press because F3 asks for confirmation before
            // it goes on to the authoriser. The second attempt needs its own reply.
            f.env.messages().answer(MsgAnswer::Yes);
            QTest::keyClick(grid, Qt::Key_F3);
            QCOMPARE(f.env.messages().texts().last(), QStringLiteral("User account does not have administrative rights"));
            // Confirming is not enough: without administrator rights the holder stays barred.
            QCOMPARE(barred(), 1);
            // The registered dialog holds the address of this flag, so its next showing grants the
            // rights without being registered again.
            grantAdmin = true;
            f.env.messages().answer(MsgAnswer::Yes);
            QTest::keyClick(grid, Qt::Key_F3);
            QCOMPARE(barred(), 0);
            // Escape in the grid closes only the holders frame. The dialog itself stays open and
            // is closed by F7 below.
            QTest::keyClick(grid, Qt::Key_Escape);
            QVERIFY(!child(w, "fmeHolders")->isVisible());
            QTest::keyClick(w, Qt::Key_F7);
        });
        // Opened by its name and without taking a result, since this test is about the holder's
        // stored flag and not about the cheque.
        showWindow(QStringLiteral("frmSalesCheques"), WindowMode::Modal);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Checks that a mobile-money request can be abandoned while it is pending: after Request only
    // Cancel is usable, and pressing it ends the dialog without an approval and without a leftover
    // wait cursor.
    void mobileMoneyWaitCanBeCancelled()
    {
        Fixture f;
        EftHandoff h;
        h.tenderId = 6;
        h.tenderName = QStringLiteral("EcoCash");
        h.amount = QStringLiteral("5.00");
        // This flag makes the dialog show the phone number box, which stays hidden for the card
        // request above.
        h.mobileMoney = true;
        inNextModal([](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Electronic Funds"));
            auto* phone = child<QLineEdit>(w, "txtCellPhoneNo");
            QVERIFY(phone->isVisible() && phone->isEnabled());
            QTest::keyClicks(phone, "0771234567");
            QTest::mouseClick(child<QPushButton>(w, "cmdRequest"), Qt::LeftButton);
            QVERIFY(!child<QPushButton>(w, "cmdRequest")->isEnabled());
            QVERIFY(!child<QPushButton>(w, "cmdOk")->isEnabled());
            QVERIFY(child<QPushButton>(w, "cmdCancel")->isEnabled());
            QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
        });
        const EftAnswer a = frmEft::request(h);
        QVERIFY(!a.approved);
        QVERIFY(!QApplication::overrideCursor());
    }
};

}  // namespace tst_paymentwindows

// The tests create widgets, so they need a main with a full QApplication. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QM_TEST_MAIN(tst_paymentwindows::TstPaymentWindows)
#include "tst_paymentwindows.moc"
