// The login and authorisation windows driven through their widgets: the
// order of checks as the operator sees it, the exact boxes, and a real login
// that opens the main window with its caption and login log row.
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/ui/frmmenu.h"
#include "core/ui/windowregistry.h"
#include "security/access.h"
#include "security/ui/frmauthorise.h"
#include "security/ui/frmchangepassword.h"
#include "security/ui/frmlogin.h"
#include "security/ui/frmlock.h"
#include "security/ui/frmposlogin.h"
#include "core/session.h"
#include "core/workstation.h"
#include "security/ui/frmusernames.h"
#include <QTableWidget>
#include "securityfixture.h"
#include "testsupport.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QPointer>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

namespace tst_securitywindows {

using namespace qm;
using namespace qm::security;

// Lays down what a login reads in a fresh TestEnv: the standard users, saved settings, branch 1,
// the two ini files and the till number. Each test calls it straight after building its
// environment, before a window is loaded. The values come back in later checks, so branch 1, "Test
// Branch" and till 3 must stay in step with the caption expected in loginOpensMainWindowAndLogs.
void setUpWorkstation(test::TestEnv& env)
{
    test::standardUsers(env.db());
    // Log off reconnects through the workstation's database settings.
    env.settings().save();
    env.db().execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL, STREET, AREA, CITY, PHONENO, EMAILADDRESS, CLIENTID) "
                                    "VALUES (1, 'Test Branch', 1, 's', 'a', 'c', 'p', 'e', 1)"));
    env.writeFile(QStringLiteral("Tillno.ini"), "Tillno=3\r\nSTOCKLOCATIONID=1\r\n");
    env.writeFile(QStringLiteral("Printers.ini"), "POSPRINTER=\r\nIS80COLPRN=False\r\nIS32COLPRN=False\r\nLABELPRINTER=\r\n");
    // Writing the file alone does not change the global, so the same number is set in both places.
    g().TillNo = 3;  // Tillno.ini as the program read it at start
}

// Empties the box and then sends one key event per character, so the widget's own key handling
// runs, which setText would bypass. Clearing first makes a second call replace the text instead of
// adding to it, and an empty text leaves an empty box. A failing QVERIFY returns from this helper
// only: the test is marked as failed, but the caller carries on.
void type(QWidget* w, const char* box, const QString& text)
{
    auto* e = w->findChild<QLineEdit*>(QLatin1String(box));
    QVERIFY(e);
    e->clear();
    QTest::keyClicks(e, text);
}

// Works on any window whose accept button has the object name cmdOK, which the login and
// authorisation windows share.
void clickOk(QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton); }

// A key as the operator presses it: the window active, the control focused.
void press(QWidget* w, const char* control, Qt::Key key)
{
    // A null control aims the key at the window itself.
    QWidget* target = control ? w->findChild<QWidget*>(QLatin1String(control)) : w;
    QVERIFY(target);
    w->activateWindow();
    // Activation is asynchronous. Until the window is active, setFocus only records which child
    // would get the focus, and the key could be handled differently from a real press.
    QVERIFY(QTest::qWaitForWindowActive(w));
    target->setFocus();
    QTest::keyClick(target, key);
}

// The private slots are run by Qt Test, and a slot ending in _data feeds rows to the test of the
// same name. Every test builds its own TestEnv, but the window registry is one instance for the
// whole process, so windows left in it would carry over from one test to the next. That is why
// cleanup empties it.
class TstSecurityWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests and gives the registry a factory for every window they open. A
    // factory makes a new object on each call, so a window that was unloaded comes back with fresh
    // state. Some windows are registered through constants and later looked up by plain text, such
    // as kAuthoriseWindow and "frmAuthorise"; the two have to name the same entry.
    void initTestCase()
    {
        useFastPasswordHashing(true);
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmMenu"), [] { return new frmMenu; });
        r.registerWindow(QStringLiteral("frmLogin"), [] { return new frmLogin; });
        r.registerWindow(kAuthoriseWindow, [] { return new frmAuthorise; });
        r.registerWindow(kChangePassword, [] { return new frmChangePassword; });
        r.registerWindow(QStringLiteral("frmLock"), [] { return new frmLock; });
        r.registerWindow(kUserNames, [] { return new frmUserNames; });
        r.registerWindow(kPosLoginWindow, [] { return new frmPOSLogin; });
        r.installAsOpener();
        frmMenu::install();
    }
    // Runs after each test function and each data row, also when one has failed. The test's local
    // TestEnv is already destroyed by then.
    void cleanup()
    {
        WindowRegistry::instance().unloadAll();
        // Deferred deletes wait for an event loop, and none is running between tests. Sending them
        // by hand destroys the unloaded windows now instead of during the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Follows one session from typed name to exit: the login replaces itself with the main window,
    // writes a SYSTEMLOGS row, and Exit stamps that row and closes the connection.
    void loginOpensMainWindowAndLogs()
    {
        test::TestEnv env(test::securityModules());
        setUpWorkstation(env);
        auto& reg = WindowRegistry::instance();
        reg.show(QStringLiteral("frmLogin"));
        auto* login = reg.window<frmLogin>(QStringLiteral("frmLogin"));
        QCOMPARE(login->windowTitle(), QStringLiteral("Quillomart Login"));
        QCOMPARE(login->size(), QSize(354, 233));
        type(login, "txtUserName", QStringLiteral("Admin"));
        type(login, "txtPassword", QStringLiteral("secret1"));
        // The boxes show a '0' for each character while text() keeps what was typed: "secret1"
        // gives seven zeros and "Admin" gives five.
        QCOMPARE(login->passwordBox()->displayText(), QStringLiteral("0000000"));
        QCOMPARE(login->userNameBox()->displayText(), QStringLiteral("00000"));
        clickOk(login);
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the text of the unexpected box.
        QCOMPARE(env.messages().texts(), QStringList());
        QVERIFY(!reg.loaded(QStringLiteral("frmLogin")));
        auto* menu = qobject_cast<frmMenu*>(reg.loaded(QStringLiteral("frmMenu")));
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        // Branch and till come from setUpWorkstation, and the operator appears by full name, not
        // by the typed "Admin". The comparison is exact, so the doubled spaces count.
        QCOMPARE(menu->windowTitle(), QStringLiteral("Quillomart  - Branch: 1 - Test Branch  Operator: Ada Admin  Till No: 3"));
        // Values are read by position in this SELECT: 0 is LOGINID, 2 is USERID, 4 is LOGOUTTIME.
        // A null LOGOUTTIME marks a session that is still open.
        const auto row = env.db().firstRow(QStringLiteral("SELECT LOGINID, SYSTEMID, USERID, LOGINTIME, LOGOUTTIME FROM SYSTEMLOGS"));
        QVERIFY(row);
        QCOMPARE(row->value(1).toInt(), 1);
        QCOMPARE(row->value(2).toInt(), 1);
        QVERIFY(!row->value(3).isNull());
        QVERIFY(row->value(4).isNull());
        // The session keeps the key of its own log row, which is what lets Exit pick that row out
        // from others of the same operator.
        QCOMPARE(MainWindow::sessionLoginId(), row->value(0).toLongLong());
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM VIEW_SYSTEMLOGS WHERE USERID = 1")).toInt(), 1);
        // The same operator logs in at another till afterwards.
        auto other = env.openSecond();
        // This second row has the same user and also no logout time. Stamping by user instead of
        // by login id would close both, and the count at the end would be 0 instead of 1.
        other->execute(QStringLiteral("INSERT INTO SYSTEMLOGS (SYSTEMID, USERID, LOGINTIME) VALUES (1, 1, ?)"),
                       {QDateTime::currentDateTime()});
        // Exit with only the main window open: no question, this session's
        // row is stamped, the connection is closed.
        menu->action(QStringLiteral("cmdExit"))->trigger();
        QVERIFY(env.messages().boxes.isEmpty());
        QVERIFY(!g().DbConnection->isOpen());
        // The program's connection is closed by now, so the outcome is read through the second
        // one.
        QVERIFY(!other->scalar(QStringLiteral("SELECT LOGOUTTIME FROM SYSTEMLOGS WHERE LOGINID = ?"), {row->value(0)}).isNull());
        QCOMPARE(other->scalar(QStringLiteral("SELECT COUNT(*) FROM SYSTEMLOGS WHERE LOGOUTTIME IS NULL")).toInt(), 1);
    }

    // An expired password: the login closes and the change-password window
    // opens handed the name that was typed, not the last operator's.
    void expiredPasswordOpensChangePasswordForTheUser()
    {
        test::TestEnv env(test::securityModules());
        setUpWorkstation(env);
        // User 3 is clerk. With the expiry set to yesterday, even the right password must not
        // reach the main window.
        env.db().execute(QStringLiteral("UPDATE SYSTEMUSERS SET PASSWORDEXPIRY = ? WHERE USERID = 3"), {Clock::today().addDays(-1)});
        test::editSession([&](Session& edited) { edited.user.id = 1; });  // the operator before: the window would show his name
        auto& reg = WindowRegistry::instance();
        auto* login = reg.window<frmLogin>(QStringLiteral("frmLogin"));
        type(login, "txtUserName", QStringLiteral("clerk"));
        type(login, "txtPassword", QStringLiteral("clerk1"));
        clickOk(login);
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("Your password is expired. please set a new one before you proceed")});
        QVERIFY(!reg.loaded(QStringLiteral("frmLogin")));
        auto* change = qobject_cast<frmChangePassword*>(reg.loaded(QStringLiteral("frmChangePassword")));
        QVERIFY(change);
        QVERIFY(change->isVisible());
        QCOMPARE(change->box(QStringLiteral("txtUserName"))->text(), QStringLiteral("clerk"));
        // The expired login stops at the change of password; the main window is not loaded behind
        // it.
        QVERIFY(!reg.loaded(QStringLiteral("frmMenu")));
        // A dialog of one size, its layout's: no resize handle for a window
        // manager to draw under the buttons, every caption and box whole
        // with the layout's margin below the buttons.
        QCOMPARE(change->minimumSize(), change->maximumSize());
        QCOMPARE(change->size(), change->layout()->totalSizeHint());
        // An empty string means that no caption is cut; on failure the comparison prints what the
        // helper returned.
        QCOMPARE(test::cutCaptions(*change), QString());
        auto* ok = change->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        QVERIFY(ok->geometry().bottom() + change->layout()->contentsMargins().bottom() <= change->height());
    }

    // Tries to log off twice: first with the change-password window open, which is refused, then
    // with it unloaded, which ends the session and brings the login back.
    void logOffReturnsToLogin()
    {
        test::TestEnv env(test::securityModules());
        setUpWorkstation(env);
        auto& reg = WindowRegistry::instance();
        auto* login = reg.window<frmLogin>(QStringLiteral("frmLogin"));
        type(login, "txtUserName", QStringLiteral("clerk"));
        type(login, "txtPassword", QStringLiteral("clerk1"));
        clickOk(login);
        auto* menu = qobject_cast<frmMenu*>(reg.loaded(QStringLiteral("frmMenu")));
        QVERIFY(menu);
        // Another window open: log off refuses.
        reg.show(QStringLiteral("frmChangePassword"));
        menu->action(QStringLiteral("menuLogOff"))->trigger();
        QCOMPARE(env.messages().texts(), QStringList{"Other module(s) are still open"});
        QCOMPARE(env.messages().titles(), QStringList{"Error"});
        QVERIFY(reg.loaded(QStringLiteral("frmMenu")));
        reg.unload(QStringLiteral("frmChangePassword"));
        // Drops the refusal recorded by the first attempt, so that the emptiness check below
        // speaks for the second attempt alone.
        env.messages().clear();
        menu->action(QStringLiteral("menuLogOff"))->trigger();
        QVERIFY(env.messages().boxes.isEmpty());
        QVERIFY(!reg.loaded(QStringLiteral("frmMenu")));
        auto* again = qobject_cast<frmLogin*>(reg.loaded(QStringLiteral("frmLogin")));
        QVERIFY(again);
        QVERIFY(again->isVisible());
        // The login window opened a fresh connection.
        QVERIFY(g().DbConnection && g().DbConnection->isOpen());
        // Only one login took place in this database, so the table holds one row and the query
        // needs no WHERE. It goes through the global connection, the one the new login window
        // opened.
        QVERIFY(!g().DbConnection->scalar(QStringLiteral("SELECT LOGOUTTIME FROM SYSTEMLOGS")).isNull());
    }

    // Each row is a refused login, and together they fix the order of the checks. With both boxes
    // empty the focus lands on the password, so that box is tested before the name. With only the
    // name missing it lands on the name. Neither case shows a box.
    void loginBoxes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("passwordAfter");
        QTest::newRow("both empty") << "" << "" << QStringList() << QStringList() << "txtPassword" << "";
        QTest::newRow("no name") << "" << "secret1" << QStringList() << QStringList() << "txtUserName" << "secret1";
        QTest::newRow("unknown") << "nobody" << "secret1" << QStringList{"User Name Not Found"} << QStringList{"Quillomart Login"}
                                 << "txtUserName" << "secret1";
        // A wrong password is wiped and gets the focus, whereas an unknown name leaves the typed
        // password in place.
        QTest::newRow("wrong password") << "admin" << "secret2" << QStringList{"Invalid Password, try again"}
                                        << QStringList{"Quillomart Login"} << "txtPassword" << "";
    }
    // Whatever the reason for the refusal, the login stays open, the typed name is kept, no main
    // window appears and no row is logged.
    void loginBoxes()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, titles);
        QFETCH(QString, focus);
        QFETCH(QString, passwordAfter);
        test::TestEnv env(test::securityModules());
        setUpWorkstation(env);
        auto& reg = WindowRegistry::instance();
        reg.show(QStringLiteral("frmLogin"));
        auto* login = reg.window<frmLogin>(QStringLiteral("frmLogin"));
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus check further down depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(login));
        type(login, "txtUserName", user);
        type(login, "txtPassword", password);
        clickOk(login);
        QCOMPARE(env.messages().texts(), texts);
        QCOMPARE(env.messages().titles(), titles);
        // The expected icon is derived from the text: "User Name Not Found" begins with "User" and
        // takes Information, "Invalid Password, try again" takes Warning. Rows without a box skip
        // the loop.
        for (const auto& b : env.messages().boxes)
            QCOMPARE(b.icon, b.text.startsWith(QLatin1String("User")) ? MsgIcon::Information : MsgIcon::Warning);
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QCOMPARE(login->passwordBox()->text(), passwordAfter);
        QCOMPARE(login->userNameBox()->text(), user);
        QVERIFY(reg.loaded(QStringLiteral("frmLogin")));
        QVERIFY(!reg.loaded(QStringLiteral("frmMenu")));
        // The log row belongs to a successful login only; a refused one must leave the table
        // empty.
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM SYSTEMLOGS")).toInt(), 0);
    }

    // authoriserId is the user the window is expected to report, with 0 for no answer at all. The
    // supervisor row is the mixed case: user 2 is reported as a supervisor, yet the request is not
    // authorised and the box says "No Access right". The last row shows the same box but reports
    // nobody.
    void authoriseWindow_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<bool>("supervisor");
        QTest::addColumn<int>("authoriserId");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("administrator") << "admin" << "secret1" << true << false << 1 << QStringList() << QStringList();
        QTest::newRow("supervisor") << "SUPER" << "super1" << false << true << 2 << QStringList{"No Access right"}
                                    << QStringList{"Quillomart Authorisation"};
        QTest::newRow("wrong password") << "admin" << "nope123" << false << false << 0 << QStringList{"Invalid Password"}
                                        << QStringList{"Quillomart Authorisation"};
        QTest::newRow("no access") << "rank0" << "rank01" << false << false << 0 << QStringList{"No Access right"}
                                   << QStringList{"Quillomart Authorisation"};
    }
    // CheckAuthorisation blocks in a modal loop, so the typing is queued beforehand and runs
    // inside that call. The checks after it compare three views of the same outcome: the return
    // value, the window's own answer and the authoriser remembered afterwards.
    void authoriseWindow()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, authorised);
        QFETCH(bool, supervisor);
        QFETCH(int, authoriserId);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, titles);
        test::TestEnv env(test::securityModules());
        setUpWorkstation(env);
        // With these two values the request is put to the operator in the modal window here; the
        // check on driven confirms that it opened.
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        test::setBranchSetting(&BranchSettings::authoriseElsewhere, false);
        // Set only once the timer has found the expected window. Without it, a request that never
        // opened one would skip all the checks inside the lambda unnoticed.
        bool driven = false;
        std::optional<AuthoriserAnswer> answered;
        // The window is modal: type into it once it is up.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<frmAuthorise*>(QApplication::activeModalWidget());
            if (!w) return;
            driven = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("Authorise"));
            // An empty password box keeps the window open.
            type(w, "txtUserName", user);
            clickOk(w);
            QVERIFY(w->isVisible());
            type(w, "txtPassword", password);
            QCOMPARE(w->passwordBox()->displayText(), QString(password.size(), QLatin1Char('0')));
            clickOk(w);
            // Read while still inside the timer call, as the pointer must not be used once the
            // request has ended and the window may be gone. A wrong password also closes the
            // window: nothing more is typed after this, and the modal call still returns.
            answered = w->result();
        });
        const bool result = CheckAuthorisation().has_value();
        QVERIFY(driven);
        QCOMPARE(result, authorised);
        // It hands back an answer only when the password matched.
        QCOMPARE(answered.has_value(), authoriserId != 0);
        // A missing answer is replaced by a default one, so rows without an authoriser go through
        // the same comparisons and expect false, false, false and 0.
        const AuthoriserAnswer a = answered.value_or(AuthoriserAnswer{});
        QCOMPARE(a.authorised, authorised);
        QCOMPARE(a.admin, authorised);
        QCOMPARE(a.supervisor, supervisor);
        QCOMPARE(a.by, authoriserId);
        // The authoriser kept for later must match this request, which means 0 after a refusal
        // without an answer.
        QCOMPARE(givenWithoutAsking().by, authoriserId);
        QCOMPARE(env.messages().texts(), texts);
        QCOMPARE(env.messages().titles(), titles);
        // Every request loads the window afresh.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmAuthorise")));
    }

    // Cancels the window twice, once opened directly through the registry and once through
    // askAuthoriser.
    void authoriseCancel()
    {
        test::TestEnv env(test::securityModules());
        setUpWorkstation(env);
        // Puts user 4 in place first. Without an earlier authoriser, the zeros at the end would
        // also hold if cancelling cleared nothing.
        nameAuthoriser(4, 1);
        QTimer::singleShot(0, [] {
            if (auto* w = QApplication::activeModalWidget())
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        // Cancel hands back nothing, and nobody stands as authoriser.
        QVERIFY(!WindowRegistry::instance().openModal(kAuthoriseWindow));
        // A single-shot timer fires once, so the second modal call needs a click of its own queued
        // before it starts. Without one, nothing would close the window and the call would not
        // return.
        QTimer::singleShot(0, [] {
            if (auto* w = QApplication::activeModalWidget())
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        QCOMPARE(askAuthoriser().by, 0);
        QCOMPARE(givenWithoutAsking().by, 0);
    }

    // Locks the till as user 3 and works the lock from a timer while the modal call blocks: a
    // wrong password, then Esc, then the right one.
    void tillLockWindow()
    {
        test::TestEnv env(test::securityModules());
        setUpWorkstation(env);
        test::editSession([&](Session& edited) { edited.user.id = 3; });
        auto* menu = dynamic_cast<frmMenu*>(mainWindow());
        QVERIFY(menu);
        // A recognisable caption, compared again at the end to show that the main window comes out
        // of the lock as it went in.
        menu->setCaption(QStringLiteral("before"));
        bool driven = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<frmLock*>(QApplication::activeModalWidget());
            if (!w) return;
            driven = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("SECURE MODE"));
            // The main window is disabled for as long as the lock is up and enabled again once it
            // closes.
            QVERIFY(!menu->isEnabled());
            QTest::keyClicks(w->passwordBox(), QStringLiteral("secret1"));  // another user's password
            QTest::keyClick(w->passwordBox(), Qt::Key_Return);
            // A rejected password is wiped, so the next attempt starts from an empty box and is
            // not added to the old text.
            QCOMPARE(w->passwordBox()->text(), QString());
            QTest::keyClick(w, Qt::Key_Escape);  // no way out but the password
            QVERIFY(w->isVisible());
            // The clerk logs in elsewhere with "clerk1"; the lock accepts the capitals as well, so
            // letter case does not matter here.
            QTest::keyClicks(w->passwordBox(), QStringLiteral("CLERK1"));
            QTest::keyClick(w->passwordBox(), Qt::Key_Return);
        });
        // Modal mode returns only when the lock has closed, so everything below sees the state
        // after unlocking.
        WindowRegistry::instance().show(QStringLiteral("frmLock"), WindowMode::Modal);
        QVERIFY(driven);
        // Exactly one box: the wrong password raised it, and Esc added none.
        QCOMPARE(env.messages().texts(), QStringList{"Wrong Password"});
        QCOMPARE(env.messages().titles(), QStringList{"Error"});
        QVERIFY(menu->isEnabled());
        QCOMPARE(menu->caption(), QStringLiteral("before"));
    }

    // The keys of the sign-in windows, each as it was as a dialog: Enter
    // presses the default button from a box, Esc does the window's cancel,
    // F7 does nothing; the change-password window moves on with Enter and
    // closes with Esc and F7; the lock lets nothing but the password out.
    void windowKeys()
    {
        auto& reg = WindowRegistry::instance();
        // Shows a window without blocking, waits until it is on screen and returns it, or null if
        // the registry did not keep it loaded.
        auto shown = [&reg](const char* name) {
            reg.show(QLatin1String(name));
            QWidget* w = reg.loaded(QLatin1String(name));
            if (w) (void)QTest::qWaitForWindowExposed(w);
            return w;
        };
        auto loaded = [&reg](const char* name) { return reg.loaded(QLatin1String(name)) != nullptr; };
        // A failing QVERIFY inside run leaves only that lambda, so the loop below has to ask Qt
        // Test whether the case failed.
        const struct {
            const char* name;
            std::function<void()> run;
        } cases[] = {
            {"login: Enter in the password box signs in",
             [&] {
                 QWidget* w = shown("frmLogin");
                 type(w, "txtUserName", QStringLiteral("clerk"));
                 type(w, "txtPassword", QStringLiteral("clerk1"));
                 press(w, "txtPassword", Qt::Key_Return);
                 QVERIFY(!loaded("frmLogin"));
                 QVERIFY(loaded("frmMenu"));
                 QCOMPARE(session().user.id, 3);
             }},
            {"login: Enter in the user box signs in too",
             [&] {
                 QWidget* w = shown("frmLogin");
                 type(w, "txtUserName", QStringLiteral("clerk"));
                 type(w, "txtPassword", QStringLiteral("clerk1"));
                 // Key_Enter is the key on the numeric pad and Key_Return the main one; this case
                 // covers the pad.
                 press(w, "txtUserName", Qt::Key_Enter);
                 QVERIFY(!loaded("frmLogin"));
             }},
            {"login: Enter on Cancel cancels",
             [&] {
                 QWidget* w = shown("frmLogin");
                 type(w, "txtUserName", QStringLiteral("clerk"));
                 type(w, "txtPassword", QStringLiteral("clerk1"));
                 // Valid credentials are typed on purpose. If Return pressed the default button
                 // instead of the focused Cancel, the login would succeed and the main window
                 // would be loaded.
                 press(w, "cmdCancel", Qt::Key_Return);
                 QVERIFY(!loaded("frmLogin"));
                 QVERIFY(!loaded("frmMenu"));
                 // Cancelling the login also closes the database connection, unlike F7 further
                 // down, which leaves it open.
                 QVERIFY(!g().DbConnection->isOpen());
             }},
            {"login: Esc cancels",
             [&] {
                 press(shown("frmLogin"), "txtUserName", Qt::Key_Escape);
                 QVERIFY(!loaded("frmLogin"));
                 QVERIFY(!g().DbConnection->isOpen());
             }},
            {"login: the close box cancels",
             [&] {
                 shown("frmLogin")->close();
                 QVERIFY(!loaded("frmLogin"));
                 QVERIFY(!g().DbConnection->isOpen());
             }},
            {"login: F7 does nothing; a frame of its own beside a work area",
             [&] {
                 QMdiArea mdi;
                 reg.setMdiArea(&mdi);
                 QWidget* w = shown("frmLogin");
                 // The work area is a local object, so the registry has to let go of it before the
                 // case ends. Doing so ahead of the checks covers an early return from a failing
                 // QVERIFY too.
                 reg.setMdiArea(nullptr);
                 // An empty list shows that the login opened as a window of its own and was not
                 // placed inside the work area.
                 QVERIFY(mdi.subWindowList().isEmpty());
                 press(w, "txtUserName", Qt::Key_F7);
                 QVERIFY(loaded("frmLogin"));
                 QVERIFY(g().DbConnection->isOpen());
             }},
            {"POS login: Enter in the password box changes the operator",
             [&] {
                 // Starts as user 1, so that the change to user 3 can be seen.
                 test::editSession([&](Session& edited) { edited.user.id = 1; });
                 QWidget* w = shown("frmPOSLogin");
                 // Unloading takes the window out of the registry, but the object lives until its
                 // deferred delete is processed. The result can therefore still be read after the
                 // close, and QPointer turns null should the object already be gone.
                 QPointer<frmPOSLogin> dialog = qobject_cast<frmPOSLogin*>(w);
                 type(w, "txtUserName", QStringLiteral("clerk"));
                 type(w, "txtPassword", QStringLiteral("clerk1"));
                 press(w, "txtPassword", Qt::Key_Return);
                 QVERIFY(!loaded("frmPOSLogin"));
                 QCOMPARE(session().user.id, 3);
                 // It hands back the session it began.
                 QVERIFY(dialog && dialog->result());
                 QCOMPARE(dialog->result()->session, session().number);
             }},
            {"POS login: Esc and the close box keep the operator",
             [&] {
                 test::editSession([&](Session& edited) { edited.user.id = 1; });
                 QWidget* w = shown("frmPOSLogin");
                 type(w, "txtUserName", QStringLiteral("clerk"));
                 type(w, "txtPassword", QStringLiteral("clerk1"));
                 QPointer<frmPOSLogin> dialog = qobject_cast<frmPOSLogin*>(w);
                 // The right name and password are in the boxes, so an Esc that accepted them
                 // would switch the operator to 3.
                 press(w, "txtPassword", Qt::Key_Escape);
                 QVERIFY(!loaded("frmPOSLogin"));
                 QCOMPARE(session().user.id, 1);
                 QVERIFY(dialog && !dialog->result());
                 // The first dialog is unloaded, so this opens a new one for the close box.
                 shown("frmPOSLogin")->close();
                 QVERIFY(!loaded("frmPOSLogin"));
                 QCOMPARE(session().user.id, 1);
             }},
            {"authorise: Enter in the password box authorises",
             [&] {
                 QWidget* w = shown("frmAuthorise");
                 QPointer<frmAuthorise> dialog = qobject_cast<frmAuthorise*>(w);
                 type(w, "txtUserName", QStringLiteral("admin"));
                 type(w, "txtPassword", QStringLiteral("secret1"));
                 press(w, "txtPassword", Qt::Key_Return);
                 QVERIFY(!loaded("frmAuthorise"));
                 QVERIFY(dialog && dialog->result());
                 QVERIFY(dialog->result()->authorised);
                 QCOMPARE(dialog->result()->by, 1);
             }},
            {"authorise: Esc leaves without an answer, F7 does nothing",
             [&] {
                 QWidget* w = shown("frmAuthorise");
                 QPointer<frmAuthorise> dialog = qobject_cast<frmAuthorise*>(w);
                 // F7 is pressed first while the window is still open; after Esc there would be
                 // nothing left to test.
                 press(w, "txtUserName", Qt::Key_F7);
                 QVERIFY(loaded("frmAuthorise"));
                 press(w, "txtUserName", Qt::Key_Escape);
                 QVERIFY(!loaded("frmAuthorise"));
                 QVERIFY(dialog && !dialog->result());
             }},
            {"lock: F7, Esc and the close box do nothing; Enter tries the password",
             [&] {
                 test::editSession([&](Session& edited) { edited.user.id = 3; });
                 QWidget* w = shown("frmLock");
                 press(w, "txtPassword", Qt::Key_F7);
                 press(w, "txtPassword", Qt::Key_Escape);
                 // The lock refuses the close request, so it must still be loaded and visible
                 // afterwards.
                 w->close();
                 QVERIFY(loaded("frmLock") && w->isVisible());
                 type(w, "txtPassword", QStringLiteral("clerk1"));
                 press(w, "txtPassword", Qt::Key_Return);
                 QVERIFY(!loaded("frmLock"));
             }},
            {"change password: Enter moves on, Esc closes; a frame of its own",
             [&] {
                 QMdiArea mdi;
                 reg.setMdiArea(&mdi);
                 QWidget* w = shown("frmChangePassword");
                 reg.setMdiArea(nullptr);
                 QVERIFY(mdi.subWindowList().isEmpty());
                 press(w, "txtOldPassword", Qt::Key_Return);
                 QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtNewPassword"));
                 // press moves the focus back to the old-password box first, so Esc is tested from
                 // there and not from the box Return moved to.
                 press(w, "txtOldPassword", Qt::Key_Escape);
                 QVERIFY(!loaded("frmChangePassword"));
             }},
            {"change password: F7 closes",
             [&] {
                 press(shown("frmChangePassword"), "txtOldPassword", Qt::Key_F7);
                 QVERIFY(!loaded("frmChangePassword"));
             }},
            {"user names: the close box hands nothing back",
             [&] {
                 bool driven = false;
                 QTimer::singleShot(0, [&] {
                     auto* w = qobject_cast<frmUserNames*>(QApplication::activeModalWidget());
                     if (!w) return;
                     driven = true;
                     // The search finds one user, so there was something to choose; closing must
                     // still return nothing.
                     QCOMPARE(w->grid()->rowCount(), 1);
                     w->close();
                 });
                 const auto chosen = WindowRegistry::instance().openModal(kUserNames, UserSearch{QStringLiteral("cleo")});
                 QVERIFY(driven);
                 QVERIFY(!chosen);
                 QVERIFY(!loaded("frmUserNames"));
             }},
        };
        // Every case gets a new database and users, so a login or operator change in one does not
        // reach the next. The first failing case ends the test.
        for (const auto& c : cases) {
            test::TestEnv env(test::securityModules());
            setUpWorkstation(env);
            c.run();
            // The failure message points at a line inside a lambda; the case name tells which
            // scenario was running.
            if (QTest::currentTestFailed()) qWarning() << "case:" << c.name;
            // Windows are unloaded and destroyed while this case's environment still exists, and
            // before QVERIFY2 can return.
            reg.unloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(!QTest::currentTestFailed(), c.name);
        }
    }

    // The keys are stored as int and turned back into Qt::Key in the test. "cleo" is not the start
    // of the user name "clerk" but of the full name "Cleo Clerk", whatever the case of the
    // letters. An empty result stands for no choice.
    void userPickerWindow_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("result");
        QTest::newRow("full name begins with it") << "cleo" << int(Qt::Key_Return) << 1 << "clerk";
        QTest::newRow("Esc") << "cleo" << int(Qt::Key_Escape) << 1 << "";
        QTest::newRow("nobody: Enter does nothing, Esc empties") << "zz" << int(Qt::Key_Escape) << 0 << "";
    }
    // The picker is modal, so a timer checks the grid and presses the key while openModal waits
    // for the window to close.
    void userPickerWindow()
    {
        QFETCH(QString, search);
        QFETCH(int, key);
        QFETCH(int, rows);
        QFETCH(QString, result);
        test::TestEnv env(test::securityModules());
        setUpWorkstation(env);
        bool driven = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<frmUserNames*>(QApplication::activeModalWidget());
            if (!w) return;
            driven = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("Users"));
            QCOMPARE(w->grid()->rowCount(), rows);
            // An empty grid has no item to read at row 0, so this branch tests Enter instead: with
            // nothing to choose, the window must stay open until the key below ends it.
            if (rows == 0) {
                QTest::keyClick(w->grid(), Qt::Key_Return);
                QVERIFY(w->isVisible());
            } else {
                // Column 3 holds the full name; column 2 is filled in the grid but hidden from the
                // operator.
                QCOMPARE(w->grid()->item(0, 3)->text(), QStringLiteral("Cleo Clerk"));
                QVERIFY(w->grid()->isColumnHidden(2));
            }
            QTest::keyClick(w->grid(), Qt::Key(key));
        });
        const std::optional<UserEntry> chosen = WindowRegistry::instance().openModal(kUserNames, UserSearch{search});
        QVERIFY(driven);
        // No choice is compared as an empty string, which lets the Esc rows and the Enter row
        // share one check.
        QCOMPARE(chosen ? chosen->userName : QString(), result);
        if (chosen) QCOMPARE(chosen->fullName, QStringLiteral("Cleo Clerk"));
    }
};

}  // namespace tst_securitywindows

// The macro stands outside the namespace and so needs the qualified class name. The .moc include
// after it is required because a class with Q_OBJECT is defined in this .cpp and not in a header.
QM_TEST_MAIN(tst_securitywindows::TstSecurityWindows)
#include "tst_securitywindows.moc"
