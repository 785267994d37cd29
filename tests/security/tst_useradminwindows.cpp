// The user administration windows driven through their widgets on the
// offscreen platform: what leaving a box does, what each button writes and
// the exact boxes shown.
#include "answering.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "security/password.h"
#include "security/ui/frmauthorise.h"
#include "security/ui/frmmodules.h"
#include "security/ui/frmuseraccounts.h"
#include "security/ui/frmusergroups.h"
#include "security/ui/frmuserpermissions.h"
#include "securityfixture.h"
#include "testsupport.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_useradminwindows {

using namespace qm;
using namespace qm::security;

// Counts the authorisation requests answered by the opener set in installAuthoriser. That function
// also puts it back to 0, so each test that calls setUp starts its count afresh. Requests met by
// any other opener, such as AuthoriseByKeys or a test's own refusing opener, are not counted here.
int g_authorisations = 0;

// Every authorisation request is answered by an administrator of group 1.
void installAuthoriser()
{
    g_authorisations = 0;
    // The lambda captures nothing and touches only the global counter, so it can outlive this
    // call. Every other window name is ignored, which means that a request to open one through
    // this opener opens nothing.
    test::setAnsweringOpener([](const QString& name, WindowMode) {
        if (name != QLatin1String("frmAuthorise")) return;
        ++g_authorisations;
        test::answerAuthorisation(1, true, false, 1);
    });
}

// Puts the database, session, branch settings and opener into the state the tests start from. Call
// it straight after building the TestEnv and before opening a window. A test that needs another
// session user or another opener must change it after this call, or this call overwrites the
// change.
void setUp(test::TestEnv& env)
{
    test::standardUsers(env.db());
    // Fixes the id of the next user created, so userAccountsWindow can expect USERID 10 for its
    // new user.
    env.db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTUSERID = 10"));
    test::editSession([&](Session& edited) {
        edited.user.id = 1;
        edited.user.groupId = 1;
    });
    // Authorisation is switched on here, and the tests rely on it when they count requests, even
    // though the session user is already in group 1.
    test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
    test::setBranchSetting(&BranchSettings::passwordExpiryDays, 0);
    installAuthoriser();
}

// Shows the window through the registry, then asks the registry for the instance it holds. The
// result is null when nothing is loaded under that name, when the window is of another class, or
// when it does not become active in time. Callers check it with QVERIFY before use. Activation
// matters because the tests read QApplication::focusWidget() and send keys to it.
template <class W>
W* open(const char* name)
{
    auto& reg = WindowRegistry::instance();
    reg.show(QLatin1String(name));
    auto* w = qobject_cast<W*>(reg.loaded(QLatin1String(name)));
    if (w && !QTest::qWaitForWindowActive(w)) return nullptr;
    return w;
}

// Replaces the text of a line edit or an editable combo box by typing. Taking the focus first
// makes the box left behind run its leaving checks before any key arrives. The new text is only
// typed, not committed: the caller must still leave the box, with tab() or a click, for the window
// to act on it.
void typeInto(QWidget* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->clear();
    // Only the edit text is emptied, so the combo box keeps its list of entries.
    if (auto* c = qobject_cast<QComboBox*>(box)) c->setEditText(QString());
    QTest::keyClicks(box, text);
}

void tab(QWidget* box) { QTest::keyClick(box, Qt::Key_Tab); }

// The button is found by object name among the window's children, so the name must match exactly.
void click(QWidget* w, const char* button) { QTest::mouseClick(w->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton); }

// The real authorisation box, answered by keys as an administrator types
// into it once it is up: the box takes the keys from the window while it
// shows, as it does on a desktop. Counts the boxes answered.
class AuthoriseByKeys {
public:
    // Build this after setUp, since setUp installs the opener that answers without a window. Here
    // that opener is dropped and the registry takes its place, so a request opens the real
    // frmAuthorise.
    AuthoriseByKeys(QString user, QString password) : m_user(std::move(user)), m_password(std::move(password))
    {
        setWindowOpener(nullptr);
        WindowRegistry::instance().installAsOpener();
        m_poll.setInterval(5);
        // The key press that causes a request does not return until the box is answered, so the
        // answer has to come from a timer that fires in the event loop running meanwhile. The
        // connection ends with m_poll, a member, so the captured this cannot be used after the
        // object is gone.
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<frmAuthorise*>(QApplication::activeModalWidget());
            if (!box || box == m_answering) return;
            // Remembered before the first key is sent, so a further timer tick while the same box
            // is still up does not type into it a second time.
            m_answering = box;
            ++asked;
            QTest::keyClicks(box->userNameBox(), m_user);
            QTest::keyClick(box->userNameBox(), Qt::Key_Tab);
            QTest::keyClicks(box->passwordBox(), m_password);
            QTest::keyClick(box->passwordBox(), Qt::Key_Return);
        });
        m_poll.start();
    }
    // The number of boxes answered since construction. It is a running total, so a test compares
    // it with 1 after the first request and 2 after the second.
    int asked = 0;

private:
    QString m_user;
    QString m_password;
    QTimer m_poll;
    // A QPointer turns null when the box is destroyed, so a later box that happens to get the same
    // address is still taken as a new one.
    QPointer<QWidget> m_answering;
};

// A key where the operator's keys are now.
void press(int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); }

// Reads the names from top to bottom, so comparisons check the order of the rows as well as their
// content. Every row must have an item in column 1, because item() returns null for a cell that
// was never set.
QStringList column1(QTableWidget* grid)
{
    QStringList names;
    for (int i = 0; i < grid->rowCount(); ++i) names << grid->item(i, 1)->text();
    return names;
}

// Each test builds its own TestEnv, calls setUp and opens its window, so no test depends on rows
// written by another. A failed QCOMPARE or QVERIFY returns from the slot at once, and cleanup
// still runs after it.
class TstUserAdminWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. The registry is a single shared instance, so these factories
    // serve every test, and a window is built only when it is shown. The fast hashing is switched
    // on before any test adds its users.
    void initTestCase()
    {
        useFastPasswordHashing(true);
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmUserAccounts"), [] { return new frmUserAccounts; });
        r.registerWindow(QStringLiteral("frmUserGroups"), [] { return new frmUserGroups; });
        r.registerWindow(QStringLiteral("frmModules"), [] { return new frmModules; });
        r.registerWindow(QStringLiteral("frmUserPermissions"), [] { return new frmUserPermissions; });
        // This factory is reached only when the registry itself is the opener, as AuthoriseByKeys
        // arranges. The answering openers deal with the same window name without building a
        // window.
        r.registerWindow(kAuthoriseWindow, [] { return new frmAuthorise; });
    }
    // Runs after each test and each data row. The slot's TestEnv is a local and has already been
    // destroyed by now, while a window left open is still loaded until the first line here.
    void cleanup()
    {
        WindowRegistry::instance().unloadAll();
        // deleteLater only posts an event, so the posted deletions are delivered here to destroy
        // the unloaded windows before the next test opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setWindowOpener(nullptr);
    }

    void userAccountsWindow()
    {
        test::TestEnv env(test::securityModules());
        setUp(env);
        auto* w = open<frmUserAccounts>("frmUserAccounts");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("User Accounts"));
        QCOMPARE(w->groupBox()->currentText(), QStringLiteral("Administrators"));
        QCOMPARE(w->groupBox()->count(), 3);
        QLineEdit* user = w->box(QStringLiteral("txtUserName"));
        QLineEdit* password = w->box(QStringLiteral("txtPassword"));
        QLineEdit* conPass = w->box(QStringLiteral("txtConPass"));
        QLineEdit* ranking = w->box(QStringLiteral("txtRanking"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(user->maxLength(), 9);

        // A new name: the name is offered as the password, to be typed again.
        typeInto(user, QStringLiteral("newbie"));
        // Leaving the user name box is what looks the name up. Until then the other boxes do not
        // reflect the name typed.
        tab(user);
        QCOMPARE(password->text(), QStringLiteral("newbie"));
        QCOMPARE(conPass->text(), QString());
        QCOMPARE(ranking->text(), QStringLiteral("2"));
        // The group box showed Administrators when the window opened. A new user starts with no
        // group, so the operator has to choose one.
        QCOMPARE(w->groupBox()->currentText(), QString());
        // After the Tab the keys are in the full name box, which the FULLNAME read back further
        // down confirms.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Nora Newbie"));
        typeInto(conPass, QStringLiteral("newbiX"));
        tab(conPass);
        QCOMPARE(env.messages().texts(), QStringList{"Passwords Do Not Tally"});
        QCOMPARE(env.messages().titles(), QStringList{"User Accounts Error"});
        // Leaving the confirmation with a mismatch by Tab empties it. A save from the same box
        // keeps the text instead, as userAccountsSaysARefusalOnce checks.
        QCOMPARE(conPass->text(), QString());
        // The recorded messages add up until cleared, and the checks compare the whole list.
        // Clearing here lets the later check prove that the save shows exactly one box.
        env.messages().clear();
        typeInto(conPass, QStringLiteral("newbie"));
        tab(conPass);
        // The check box by keys: Space ticks it, Enter moves on as Tab does,
        // and the group typed next goes into the group box.
        QCOMPARE(QApplication::focusWidget(), w->supervisorBox());
        QTest::keyClick(w->supervisorBox(), Qt::Key_Space);
        QVERIFY(w->supervisorBox()->isChecked());
        QTest::keyClick(w->supervisorBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->groupBox());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("clerks"));
        tab(w->groupBox());
        // The typed group cost one request, made on leaving the box. The match ignores case:
        // clerks becomes the stored name Clerks, with group id 3.
        QCOMPARE(g_authorisations, 1);
        QCOMPARE(w->groupBox()->currentText(), QStringLiteral("Clerks"));
        QCOMPARE(w->box(QStringLiteral("txtGroupId"))->text(), QStringLiteral("3"));
        click(w, "cmdSave");
        QCOMPARE(env.messages().texts(), QStringList{"User Created"});
        QCOMPARE(env.messages().titles(), QStringList{"User Records"});
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Information);
        QCOMPARE(user->text(), QString());
        // Column order matters below: value(0) is USERID, value(1) FULLNAME, value(2) PASSWORD,
        // value(3) FISCALPASSWORD and value(4) SUPERVISOR.
        auto row = env.db().firstRow(
            QStringLiteral("SELECT USERID, FULLNAME, PASSWORD, FISCALPASSWORD, SUPERVISOR FROM SYSTEMUSERS WHERE USERNAME = 'newbie'"));
        QVERIFY(row);
        QCOMPARE(row->value(4).toInt(), 1);
        QCOMPARE(row->value(0).toInt(), 10);
        QCOMPARE(row->value(1).toString(), QStringLiteral("Nora Newbie"));
        // The stored value is checked through PasswordMatches rather than by comparing text. The
        // password is the one the window offered, since the password box itself was never typed
        // into.
        QVERIFY(PasswordMatches(QStringLiteral("newbie"), row->value(2)));
        QVERIFY(row->value(3).isNull());  // no fiscal password until the user sets one

        // An existing user: the stored password is not shown; Delete asks first.
        env.messages().clear();
        typeInto(user, QStringLiteral("CLERK"));
        tab(user);
        QCOMPARE(w->box(QStringLiteral("txtFullName"))->text(), QStringLiteral("Cleo Clerk"));
        QCOMPARE(password->text(), QString());
        QCOMPARE(conPass->text(), QString());
        QCOMPARE(w->groupBox()->currentText(), QStringLiteral("Clerks"));
        QCOMPARE(ranking->text(), QStringLiteral("2"));
        // The answer has to be set before the click, because the question is asked and answered
        // while the click is still being handled.
        env.messages().answer(MsgAnswer::Yes);
        click(w, "cmdDelete");
        QCOMPARE(env.messages().texts(), QStringList{"Are You Sure You Want To Delete Cleo Clerk's Record"});
        QCOMPARE(env.messages().titles(), QStringList{"Delete User Account"});
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Question);
        // Deleting an account keeps its row and sets DEACTIVATED to 1, so the record can still be
        // read by USERID afterwards.
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT DEACTIVATED FROM SYSTEMUSERS WHERE USERID = 3")).toInt(), 1);
        QCOMPARE(user->text(), QString());

        // Esc closes and unloads the window.
        QTest::keyClick(user, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmUserAccounts")));
    }

    // A confirmation that differs, then Save by Alt+S or a click straight
    // from it: "Passwords Do Not Tally" once (the save's), nothing written,
    // the confirmation as typed; typed again to match, the same way saves
    // once. A ranking refused by an authoriser is never what a save stores:
    // the save stops with the entry as typed.
    void userAccountsSaysARefusalOnce_data()
    {
        // QtTest runs the test once for each row, with cleanup after each, so both ways of saving
        // start from a fresh environment.
        QTest::addColumn<QString>("how");
        QTest::newRow("Alt+S") << "alt";
        QTest::newRow("a click") << "click";
    }
    void userAccountsSaysARefusalOnce()
    {
        QFETCH(QString, how);
        test::TestEnv env(test::securityModules());
        setUp(env);
        auto* w = open<frmUserAccounts>("frmUserAccounts");
        QVERIFY(w);
        QLineEdit* user = w->box(QStringLiteral("txtUserName"));
        QLineEdit* conPass = w->box(QStringLiteral("txtConPass"));
        // Alt+S goes to whichever widget has the keys, while the click goes straight to the
        // button. Events are processed afterwards so that anything the save has queued, such as a
        // second message, shows up before the checks.
        const auto save = [&] {
            if (how == QLatin1String("alt")) QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            else click(w, "cmdSave");
            QApplication::processEvents();
        };
        const auto users = [&] { return env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM SYSTEMUSERS")).toInt(); };
        const int before = users();
        typeInto(user, QStringLiteral("newbie"));
        tab(user);
        // The group is settled first, so the confirmation is the only thing wrong when the first
        // save is tried.
        typeInto(w->groupBox(), QStringLiteral("clerks"));
        tab(w->groupBox());
        env.messages().clear();
        typeInto(conPass, QStringLiteral("newbiX"));
        save();
        // Both leaving the confirmation and saving check that the passwords agree, so one bad
        // entry could be reported twice. Comparing the whole list proves that it is reported once.
        QCOMPARE(env.messages().texts(), QStringList{"Passwords Do Not Tally"});
        QCOMPARE(users(), before);
        QCOMPARE(conPass->text(), QStringLiteral("newbiX"));

        env.messages().clear();
        typeInto(conPass, QStringLiteral("newbie"));
        save();
        QCOMPARE(env.messages().texts(), QStringList{"User Created"});
        QCOMPARE(users(), before + 1);

        // A higher rank refused by the authoriser, then Save from the box.
        test::setAnsweringOpener([](const QString& name, WindowMode) {
            if (name == QLatin1String("frmAuthorise")) test::answerAuthorisation(0, false, false, 0);
        });
        typeInto(user, QStringLiteral("CLERK"));
        tab(user);
        QLineEdit* ranking = w->box(QStringLiteral("txtRanking"));
        env.messages().clear();
        // A lower number is a higher rank, so going from the clerk's 2 to 1 needs an authoriser.
        typeInto(ranking, QStringLiteral("1"));
        save();
        QCOMPARE(env.messages().texts(), QStringList{"User account does not have administrative rights"});
        QCOMPARE(ranking->text(), QStringLiteral("1"));
        // The box still shows 1 but the database holds 2, so the refusal stopped the save itself.
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT USERRANKING FROM SYSTEMACCESS WHERE USERID = 3")).toInt(), 2);
    }

    // A second user who may authorise, made by keys alone: Enter from box to
    // box, the group typed and authorised in the real authorisation box,
    // then 1 typed over the ranking the new user starts with.
    void userAccountsByKeysThroughTheAuthorisationBox()
    {
        test::TestEnv env(test::securityModules());
        setUp(env);
        AuthoriseByKeys authorise(QStringLiteral("admin"), QStringLiteral("secret1"));
        auto* w = open<frmUserAccounts>("frmUserAccounts");
        QVERIFY(w);
        QLineEdit* user = w->box(QStringLiteral("txtUserName"));
        QLineEdit* ranking = w->box(QStringLiteral("txtRanking"));
        // An administrator looked at first, through to his ranking of 1.
        user->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(user, QStringLiteral("admin"));
        // Seven steps lead from the user name to the ranking: full name, one further box,
        // password, confirmation, supervisor, group, ranking. The walk for the new user below
        // passes the same boxes in the same order.
        for (int i = 0; i < 7; ++i) press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ranking));
        QCOMPARE(ranking->text(), QStringLiteral("1"));
        click(w, "cmdCancel");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(user));

        // Typed without clearing first, so this relies on Cancel having emptied the box. Otherwise
        // the name would be added to admin.
        QTest::keyClicks(user, QStringLiteral("second"));
        press(Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Sam Second"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->box(QStringLiteral("txtPassword"))));
        // The window has offered second as the password. The typed text must replace it, not
        // follow it: secondsecond1 would not agree with the confirmation second1, and the save
        // would be refused.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("second1"));
        press(Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("second1"));
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->supervisorBox());
        press(Qt::Key_Space);
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->groupBox());
        QCOMPARE(w->groupBox()->currentText(), QString());
        QCOMPARE(ranking->text(), QStringLiteral("2"));
        // The group typed is asked for; the keys then are in the ranking,
        // and what is typed there replaces the 2.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("clerks"));
        press(Qt::Key_Return);
        // The total is 1, so stepping through the administrator's record earlier asked for no
        // authorisation.
        QCOMPARE(authorise.asked, 1);
        // The focus comes back to the window only after the authorisation box has closed, so the
        // check retries while events are processed.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ranking));
        QCOMPARE(w->groupBox()->currentText(), QStringLiteral("Clerks"));
        // No clearing here either. If the 2 were not replaced, the box would hold two digits
        // instead of 1.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
        QCOMPARE(ranking->text(), QStringLiteral("1"));
        // A higher rank than the new user's 2 is asked for, whatever ranking
        // the box showed the last time the keys were in it.
        press(Qt::Key_Return);
        QCOMPARE(authorise.asked, 2);
        QCOMPARE(ranking->text(), QStringLiteral("1"));
        QTRY_COMPARE(QApplication::focusWidget(), w->findChild<QWidget*>(QStringLiteral("cmdSave")));
        press(Qt::Key_Return);
        QCOMPARE(env.messages().texts(), QStringList{"User Created"});
        // The ranking and group are stored in SYSTEMACCESS and the name and supervisor flag in
        // SYSTEMUSERS, so the join also proves that the save wrote both rows.
        const auto row = env.db().firstRow(QStringLiteral("SELECT A.USERRANKING, A.USERGROUPID, U.SUPERVISOR, U.FULLNAME FROM SYSTEMUSERS U "
                                                          "JOIN SYSTEMACCESS A ON A.USERID = U.USERID WHERE U.USERNAME = 'second'"));
        QVERIFY(row);
        QCOMPARE(row->value(0).toInt(), 1);
        QCOMPARE(row->value(1).toInt(), 3);
        QCOMPARE(row->value(2).toInt(), 1);
        QCOMPARE(row->value(3).toString(), QStringLiteral("Sam Second"));
    }

    void userAccountsGuards()
    {
        test::TestEnv env(test::securityModules());
        setUp(env);
        // A supervisor (class 2) at the window.
        test::editSession([&](Session& edited) {
            edited.user.id = 2;
            edited.user.groupId = 2;
        });
        // Opened only after the session user has been changed. The group list then has 2 entries,
        // where user 1 sees 3.
        auto* w = open<frmUserAccounts>("frmUserAccounts");
        QVERIFY(w);
        QCOMPARE(w->groupBox()->count(), 2);  // no administrators' group
        QLineEdit* user = w->box(QStringLiteral("txtUserName"));
        // Enter moves on as Tab does, and leaving the box loads the user.
        typeInto(user, QStringLiteral("ghost"));
        QTest::keyClick(user, Qt::Key_Return);
        QCOMPARE(env.messages().texts(), QStringList{"You are not allowed to edit user accounts in this class"});
        QCOMPARE(env.messages().titles(), QStringList{"User Accounts Error"});
        // The refusal empties the name and sends the keys back to that box, so the operator can
        // type another name at once.
        QCOMPARE(user->text(), QString());
        QCOMPARE(w->box(QStringLiteral("txtGroupId"))->text(), QStringLiteral("0"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(user));
        // A higher rank needs an administrator.
        env.messages().clear();
        typeInto(user, QStringLiteral("clerk"));
        tab(user);
        QLineEdit* ranking = w->box(QStringLiteral("txtRanking"));
        ranking->setFocus(Qt::OtherFocusReason);
        // The ranking is a single digit, so one Backspace empties the box whether the digit is
        // selected or the cursor stands after it.
        QTest::keyClick(ranking, Qt::Key_Backspace);
        QTest::keyClicks(ranking, QStringLiteral("3"));
        tab(ranking);
        // Going from 2 to 3 lowers the rank, and nobody is asked. Going to 1 below raises it and
        // brings the count to 1.
        QCOMPARE(g_authorisations, 0);
        ranking->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(ranking, Qt::Key_Backspace);
        QTest::keyClicks(ranking, QStringLiteral("1"));
        tab(ranking);
        QCOMPARE(g_authorisations, 1);
        QCOMPARE(ranking->text(), QStringLiteral("1"));
        QVERIFY(env.messages().boxes.isEmpty());
        // Saved with the boxes of the password left empty: the password stays.
        click(w, "cmdSave");
        QCOMPARE(env.messages().texts(), QStringList{"User details updated"});
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT USERRANKING FROM SYSTEMACCESS WHERE USERID = 3")).toInt(), 1);
        // A save with empty password boxes must not store an empty password. The clerk's earlier
        // password still matches, although the ranking in the same save was written.
        QVERIFY(PasswordMatches(QStringLiteral("clerk1"), env.db().scalar(QStringLiteral("SELECT PASSWORD FROM SYSTEMUSERS WHERE USERID = 3"))));
    }

    void userGroupsWindow()
    {
        test::TestEnv env(test::securityModules());
        setUp(env);
        auto* w = open<frmUserGroups>("frmUserGroups");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("User Groups"));
        QCOMPARE(w->idBox()->text(), QString());
        QCOMPARE(w->classBox()->maxLength(), 1);
        // A new group: a letter in the class box is refused, not replaced.
        typeInto(w->nameBox(), QStringLiteral("Cashiers"));
        tab(w->nameBox());
        // Id 0 marks a name that has no stored group. The class also starts at 0, which is not a
        // value that can be saved.
        QCOMPARE(w->idBox()->text(), QStringLiteral("0"));
        QCOMPARE(w->classBox()->text(), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), w->classBox());
        typeInto(w->classBox(), QStringLiteral("x"));
        click(w, "cmdSave");
        QCOMPARE(env.messages().texts(), QStringList{"Invalid class. Enter numeric values."});
        // The box accepts the letter and only the save refuses it, leaving the entry in place for
        // the operator to correct.
        QCOMPARE(w->classBox()->text(), QStringLiteral("x"));
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM POS_USERGROUPS WHERE GROUPNAME = 'Cashiers'")).toInt(), 0);
        env.messages().clear();
        typeInto(w->classBox(), QStringLiteral("3"));
        click(w, "cmdSave");
        QVERIFY(env.messages().boxes.isEmpty());
        // The three groups already present make the new one number 4. A successful save of a group
        // shows no message, so the proof has to come from the table.
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT GROUPCLASSID FROM POS_USERGROUPS WHERE GROUPID = 4")).toInt(), 3);
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT GROUPNAME FROM POS_USERGROUPS WHERE GROUPID = 4")).toString(), QStringLiteral("Cashiers"));
        QCOMPARE(w->nameBox()->currentText(), QString());
        QCOMPARE(w->idBox()->text(), QStringLiteral("0"));
        QCOMPARE(w->classBox()->text(), QStringLiteral("0"));
        // The list is read again each time it opens.
        w->nameBox()->showPopup();
        QCOMPARE(w->nameBox()->count(), 4);
        w->nameBox()->hidePopup();
        // A new group saved straight from the name box: class 0 is refused.
        typeInto(w->nameBox(), QStringLiteral("Temps"));
        click(w, "cmdSave");
        QCOMPARE(env.messages().texts(), QStringList{"Invalid class. The class cannot be below 1."});
        QCOMPARE(env.messages().titles(), QStringList{"Group Error"});
        // The refused 0 is replaced by 1, the lowest class allowed, and the keys are put in the
        // class box. Nothing has been stored, so the count below stays at 4.
        QCOMPARE(w->classBox()->text(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), w->classBox());
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM POS_USERGROUPS")).toInt(), 4);
        // A group that users belong to stays.
        env.messages().clear();
        typeInto(w->nameBox(), QStringLiteral("clerks"));
        tab(w->nameBox());
        QCOMPARE(w->idBox()->text(), QStringLiteral("3"));
        QCOMPARE(w->classBox()->text(), QStringLiteral("3"));
        // No answer is prepared because the refusal comes without a question: the message list
        // holds only the reason.
        click(w, "cmdDelete");
        QCOMPARE(env.messages().texts(), QStringList{"This User Group cannot be deleted: users belong to it"});
        QCOMPARE(env.messages().titles(), QStringList{"Groups"});
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM POS_USERGROUPS WHERE GROUPID = 3")).toInt(), 1);
        click(w, "cmdClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmUserGroups")));
    }

    void modulesWindow()
    {
        test::TestEnv env(test::securityModules());
        setUp(env);
        auto* w = open<frmModules>("frmModules");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("System Modules"));
        typeInto(w->nameBox(), QStringLiteral("Stock"));
        tab(w->nameBox());
        QCOMPARE(w->idBox()->text(), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), w->menuBox());
        // The menu name is still empty, so the save stops with a warning. The module name is kept,
        // and the second save below needs only the menu name.
        click(w, "cmdSave");
        QCOMPARE(env.messages().texts(), QStringList{"Enter the associated menu name"});
        QCOMPARE(env.messages().titles(), QStringList{"Module Error"});
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Warning);
        env.messages().clear();
        typeInto(w->menuBox(), QStringLiteral("menuProducts"));
        click(w, "cmdSave");
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(w->nameBox()->currentText(), QString());
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT MENUNAME FROM POS_SYSTEMMODULES WHERE MODULENAME = 'Stock'")).toString(),
                 QStringLiteral("menuProducts"));
        w->nameBox()->showPopup();
        QCOMPARE(w->nameBox()->count(), 1);
        w->nameBox()->hidePopup();
        // Looked up again: the stored menu name comes back; Delete asks first.
        typeInto(w->nameBox(), QStringLiteral("STOCK"));
        tab(w->nameBox());
        QCOMPARE(w->menuBox()->text(), QStringLiteral("menuProducts"));
        env.messages().answer(MsgAnswer::Yes);
        click(w, "cmdDelete");
        QCOMPARE(env.messages().texts(), QStringList{"Are you sure you want to delete this Module"});
        QCOMPARE(env.messages().titles(), QStringList{"Modules"});
        // Unlike a user account, which is only marked, a deleted module leaves the table
        // altogether.
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM POS_SYSTEMMODULES")).toInt(), 0);
        QCOMPARE(w->menuBox()->text(), QString());
    }

    // By keys: Tab leaves each list (the module list for the access list,
    // that one for the arrow buttons) and never moves its current row; the
    // row chosen with the arrow keys is the one Give one moves, and Save
    // grants that module alone. Shift+Tab comes back the same way.
    void userPermissionsByKeys()
    {
        test::TestEnv env(test::securityModules());
        setUp(env);
        auto& db = env.db();
        for (const QString& name : {QStringLiteral("Receive"), QStringLiteral("Reports"), QStringLiteral("Sales")}) {
            const int id = test::addModule(db, name, QStringLiteral("cmd") + name);
            db.execute(QStringLiteral("UPDATE POS_SYSTEMMODULES SET FRIENDINDEX = 3 WHERE MODULEID = ?"), {id});
        }
        auto* w = open<frmUserPermissions>("frmUserPermissions");
        QVERIFY(w);
        // Hides the press() of the namespace inside this test, because Shift+Tab needs a modifier
        // as well as a key.
        const auto press = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(QApplication::focusWidget(), k, m); };
        typeInto(w->groupBox(), QStringLiteral("clerks"));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->moduleList());
        QCOMPARE(column1(w->moduleList()), (QStringList{"Receive", "Reports", "Sales"}));
        // The list starts on row 0, Receive, so one Down makes Reports, row 1, the current row.
        press(Qt::Key_Down);
        QCOMPARE(w->moduleList()->currentRow(), 1);
        // A table widget normally uses Tab to move between its own cells. These checks hold the
        // window to the other behaviour, where Tab leaves the list and row 1 stays current.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->accessList());
        QCOMPARE(w->moduleList()->currentRow(), 1);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdGiveOne"));
        // Qt reports Shift+Tab as Key_Backtab. Two of them go from the button through the access
        // list to the module list.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), w->moduleList());
        QCOMPARE(w->moduleList()->currentRow(), 1);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        press(Qt::Key_Return);  // Enter on Give one presses it
        QCOMPARE(column1(w->moduleList()), (QStringList{"Receive", "Sales"}));
        QCOMPARE(column1(w->accessList()), QStringList{"Reports"});
        click(w, "cmdSave");
        QCOMPARE(env.messages().texts(), QStringList{"User permissions updated successfully"});
        QCOMPARE(db.scalar(QStringLiteral("SELECT M.MODULENAME FROM POS_USERPERMISSIONS P INNER JOIN POS_SYSTEMMODULES M ON "
                                          "M.MODULEID = P.MODULEID WHERE P.GROUPID = 3"))
                     .toString(),
                 QStringLiteral("Reports"));
        // The query above gives one name and would not reveal a second grant, so the rows are
        // counted too.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM POS_USERPERMISSIONS WHERE GROUPID = 3")).toInt(), 1);
    }

    void userPermissionsWindow()
    {
        test::TestEnv env(test::securityModules());
        setUp(env);
        auto& db = env.db();
        // Adds a module, sets its FRIENDINDEX and returns its id, which lets the last call below
        // be passed straight to grant.
        auto module = [&](const QString& name, int friendIndex) {
            const int id = test::addModule(db, name, QStringLiteral("cmd") + name);
            db.execute(QStringLiteral("UPDATE POS_SYSTEMMODULES SET FRIENDINDEX = ? WHERE MODULEID = ?"), {friendIndex, id});
            return id;
        };
        module(QStringLiteral("Sales"), 3);
        module(QStringLiteral("Receive"), 3);
        test::grant(db, 3, module(QStringLiteral("Users"), 1));
        auto* w = open<frmUserPermissions>("frmUserPermissions");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("User Permissions"));
        QCOMPARE(w->groupBox()->count(), 3);
        QCOMPARE(w->moduleList()->rowCount(), 0);
        QVERIFY(w->moduleList()->isColumnHidden(0));
        typeInto(w->groupBox(), QStringLiteral("clerks"));
        tab(w->groupBox());
        QCOMPARE(w->idBox()->text(), QStringLiteral("3"));
        // Sales was added before Receive but is listed after it, so the list is loaded in name
        // order and not in the order of adding. Users, already granted to group 3, appears only in
        // the access list.
        QCOMPARE(column1(w->moduleList()), (QStringList{"Receive", "Sales"}));
        QCOMPARE(column1(w->accessList()), QStringList{"Users"});
        // Give one without a row clicked moves the first row to the end.
        click(w, "cmdGiveOne");
        QCOMPARE(column1(w->moduleList()), QStringList{"Sales"});
        QCOMPARE(column1(w->accessList()), (QStringList{"Users", "Receive"}));
        click(w, "cmdRemoveAll");
        QCOMPARE(column1(w->accessList()), QStringList());
        // Moved rows go to the end in the order they had, and the list is not sorted again: Sales
        // was there, then come Users and Receive.
        QCOMPARE(column1(w->moduleList()), (QStringList{"Sales", "Users", "Receive"}));
        click(w, "cmdGiveAll");
        QCOMPARE(w->moduleList()->rowCount(), 0);
        QCOMPARE(column1(w->accessList()), (QStringList{"Sales", "Users", "Receive"}));
        click(w, "cmdSave");
        // Giving and removing modules only moves rows between the lists. The three button presses
        // and the save together cost a single request.
        QCOMPARE(g_authorisations, 1);
        QCOMPARE(env.messages().texts(), QStringList{"User permissions updated successfully"});
        QCOMPARE(env.messages().titles(), QStringList{"User Permissions"});
        // Three rows for three modules: Users had a grant before the save and is not stored twice.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM POS_USERPERMISSIONS WHERE GROUPID = 3")).toInt(), 3);
        // A name that matches no group: nothing is saved, nobody is asked.
        env.messages().clear();
        typeInto(w->groupBox(), QStringLiteral("Nobody"));
        tab(w->groupBox());
        QCOMPARE(w->idBox()->text(), QStringLiteral("0"));
        click(w, "cmdGiveAll");
        click(w, "cmdSave");
        QCOMPARE(g_authorisations, 1);
        QCOMPARE(env.messages().texts(), QStringList{"Group Not Found"});
        QCOMPARE(env.messages().titles(), QStringList{"User Permissions"});
        // An unknown group has id 0 in the window, so this shows that no permissions were written
        // under that id.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM POS_USERPERMISSIONS WHERE GROUPID = 0")).toInt(), 0);
    }
};

}  // namespace tst_useradminwindows

// The class is named with its namespace because this line stands outside it. The moc file is
// included below because the Q_OBJECT class is defined in a source file rather than a header.
QM_TEST_MAIN(tst_useradminwindows::TstUserAdminWindows)
#include "tst_useradminwindows.moc"
