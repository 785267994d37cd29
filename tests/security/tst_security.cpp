// Users and security without windows: look-ups, passwords, the login's order
// of checks, the authorisation results, the menu permissions, the password
// change, the till lock, the operator change and the user picker.
#include "answering.h"
#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "security/access.h"
#include "security/users.h"
#include "securityfixture.h"
#include "testsupport.h"
#include "testmain.h"

#include <QtTest>

// The outcome travels through a column of test data, which keeps it in a QVariant. The macro has
// to stand at global scope and before the first use.
Q_DECLARE_METATYPE(qm::security::LoginOutcome)

namespace tst_security {

using namespace qm;
using namespace qm::security;

// Makes the authorisation dialog run its logic with the given entry and hand
// back its answer (kept in answered too).
void authoriseWith(const QString& user, const QString& password, int* shown = nullptr, AuthoriserAnswer* answered = nullptr)
{
    // The opener outlives this call, so it copies the entry and the two pointers. The variables
    // behind shown and answered must therefore live until the opener is replaced or cleanup
    // removes it. A window of another name is ignored.
    test::setAnsweringOpener([=](const QString& name, WindowMode) {
        if (name != QLatin1String("frmAuthorise")) return;
        if (shown) ++*shown;
        AuthoriserAnswer a;
        // A complete entry closes the dialog even when the password is wrong; the refusal shows in
        // the answer, not in the outcome.
        QCOMPARE(Authorise::onOk(user, password, a), AuthoriseOutcome::Close);
        if (answered) *answered = a;
        // An answer that names nobody is not handed back, so the caller sees the same as for a
        // dialog that was closed without one.
        if (a.by != 0) test::handBack(a);
    });
}

// Each database test builds its own TestEnv, so rows do not carry over. The window opener and the
// main window accessor are set for the whole process and are reset in cleanup. A slot with a twin
// ending in _data runs once for each of its rows.
class TstSecurity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Has to come before the first hash. standardUsers hashes six passwords whenever it runs, and
    // login, authorisation and changePassword run it anew for each data row, so the cost adds up.
    void initTestCase() { useFastPasswordHashing(true); }
    // Qt Test calls this after each test function and data row, also after a failure. The
    // accessors set by the tests return the address of a local window, which is gone by then.
    void cleanup()
    {
        setWindowOpener(nullptr);
        setMainWindowAccessor(nullptr);
    }

    void passwordHashing()
    {
        const QString stored = ScramblePassword(QStringLiteral("Secret1"));
        // The stored text names its own algorithm at the front, which tells a hash from any other
        // value in the column.
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!stored.contains(QStringLiteral("SECRET1"), Qt::CaseInsensitive));
        // Two hashes of one password differ, so a stored value can only be checked through
        // PasswordMatches, not by hashing the entry again and comparing the texts.
        QVERIFY(stored != ScramblePassword(QStringLiteral("Secret1")));  // salted
        // Capitals do not count: the hash was made from a mixed spelling, and both the small and
        // the capital one match it.
        QVERIFY(PasswordMatches(QStringLiteral("secret1"), stored));
        QVERIFY(PasswordMatches(QStringLiteral("SECRET1"), stored));
        QVERIFY(!PasswordMatches(QStringLiteral("secret2"), stored));
        // Fewer than five characters never match, even the stored text itself.
        QVERIFY(!PasswordMatches(QStringLiteral("abcd"), ScramblePassword(QStringLiteral("abcd"))));
        // Nothing stored never verifies; nor does a value that is no hash (a
        // deactivated account's fixed value).
        QVERIFY(!PasswordMatches(QStringLiteral("whatever"), QString()));
        // A null variant is what an empty column gives; it has to count as no match and not as an
        // error.
        QVERIFY(!PasswordMatches(QStringLiteral("whatever"), QVariant()));
        // Entry and stored value are the same text here, so a plain comparison would let it
        // through.
        QVERIFY(!PasswordMatches(QStringLiteral("@5MQWRT$9K"), QStringLiteral("@5MQWRT$9K")));
    }

    void lookups()
    {
        // The look-ups take no connection; they work on the database that this TestEnv sets up, so
        // it has to exist first.
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        QCOMPARE(GetUserIdByName(QStringLiteral("CLERK")), 3);
        // In a LIKE comparison this would find clerk by its first two letters, and the next entry
        // would find it through the one free letter.
        QCOMPARE(GetUserIdByName(QStringLiteral("cl%")), 0);   // no pattern
        QCOMPARE(GetUserIdByName(QStringLiteral("c_erk")), 0);
        QCOMPARE(GetUserIdByName(QStringLiteral("o'brien")), 0);  // a quote is only a character
        // A name that is not found is answered with 0 alone; telling the user is left to the
        // caller.
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(GetUserFullName(2), QStringLiteral("Sam Super"));
        QCOMPARE(GetUserFullName(0), QString());
        QCOMPARE(GetSystemId(QStringLiteral("QUILLOMART")), 1);
        QCOMPARE(GetSystemId(QStringLiteral("NOPE")), 0);
        QCOMPARE(GetUserGroupId(3), 3);
        QCOMPARE(GetUserGroupId(6), 0);  // only the sibling program
        // GetUserGroupClass takes no argument: it reads the group from the session, so the session
        // is edited before each call.
        test::editSession([&](Session& edited) { edited.user.groupId = 2; });
        QCOMPARE(GetUserGroupClass(), 2);
        test::editSession([&](Session& edited) { edited.user.groupId = 0; });
        // A session without a group gets class 3, the same as the Clerks.
        QCOMPARE(GetUserGroupClass(), 3);
    }

    void login_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // The expiry is written to user 1 only, so the number has an effect just in the rows that
        // log in as admin.
        QTest::addColumn<int>("expiresIn");  // days from today; 999: no expiry
        QTest::addColumn<LoginOutcome>("outcome");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("changeWindow");  // "", "modal", "modeless"
        // The texts are compared in full, so the CR LF between the two sentences is part of what
        // is expected.
        const QString q0 = QStringLiteral("Your Password Will expire in 0 Day(s)\r\nDo you want to set a new on?");
        const QString q1 = QStringLiteral("Your Password Will expire in 1 Day(s)\r\nDo you want to set a new on?");
        const QString q3 = QStringLiteral("Your Password Will expire in 3 Day(s)\r\nDo you want to set a new on?");
        const QString invalid = QStringLiteral("Invalid Password, try again");
        const QString login = QStringLiteral("Quillomart Login");
        // With both boxes empty the focus goes to the password, so that box is looked at first;
        // the name box gets it in the next row, where it alone is empty.
        QTest::newRow("both empty") << "" << "" << 999 << LoginOutcome::FocusPassword << QStringList() << QStringList() << "";
        QTest::newRow("name empty") << "" << "secret1" << 999 << LoginOutcome::FocusUserName << QStringList() << QStringList() << "";
        QTest::newRow("unknown user") << "nobody" << "secret1" << 999 << LoginOutcome::FocusUserName
                                      << QStringList{"User Name Not Found"} << QStringList{login} << "";
        QTest::newRow("pattern is no wildcard") << "adm%" << "secret1" << 999 << LoginOutcome::FocusUserName
                                                << QStringList{"User Name Not Found"} << QStringList{login} << "";
        // A wrong password is Refused, while an unknown name sends the focus back to the name box.
        QTest::newRow("wrong password") << "admin" << "secret2" << 999 << LoginOutcome::Refused << QStringList{invalid}
                                        << QStringList{login} << "";
        // The stored hash was made from these same four characters, so the refusal comes from the
        // minimum length and not from a mismatch.
        QTest::newRow("short entry") << "shorty" << "abcd" << 999 << LoginOutcome::Refused << QStringList{invalid}
                                     << QStringList{login} << "";
        QTest::newRow("no stored password") << "empty" << "anything" << 999 << LoginOutcome::Refused << QStringList{invalid}
                                            << QStringList{login} << "";
        QTest::newRow("other capitals") << "ADMIN" << "SECRET1" << 999 << LoginOutcome::LoggedIn << QStringList() << QStringList() << "";
        // The day of expiry itself still counts as valid: 0 days left asks the question, and the
        // login goes on after the answer No.
        QTest::newRow("expires today") << "admin" << "secret1" << 0 << LoginOutcome::LoggedIn << QStringList{q0} << QStringList{""} << "";
        QTest::newRow("expires in 3 days") << "admin" << "secret1" << 3 << LoginOutcome::LoggedIn << QStringList{q3} << QStringList{""} << "";
        // Both texts appear, the question first: the expiry is looked at before the password is
        // checked.
        QTest::newRow("expires in 1 day, wrong password") << "admin" << "wrong12" << 1 << LoginOutcome::Refused
                                                          << QStringList{q1, invalid} << QStringList{"", login} << "";
        // The edge of the warning: 3 days left asks, 4 days left does not.
        QTest::newRow("expires in 4 days") << "admin" << "secret1" << 4 << LoginOutcome::LoggedIn << QStringList() << QStringList() << "";
        // The password is wrong as well, yet the outcome is Expired and no text speaks of the
        // password. An expired account is sent to the change window before its password is
        // compared.
        QTest::newRow("expired yesterday") << "admin" << "wrong12" << -1 << LoginOutcome::Expired
                                           << QStringList{"Your password is expired. please set a new one before you proceed"}
                                           << QStringList{"Login Error"} << "modeless";
        // The password is the right one, so the refusal can only come from the deactivation.
        QTest::newRow("deactivated") << "ghost" << "ghost1" << 999 << LoginOutcome::Refused
                                     << QStringList{"This user account is deactivated"} << QStringList{login} << "";
    }
    void login()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, expiresIn);
        QFETCH(LoginOutcome, outcome);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, titles);
        QFETCH(QString, changeWindow);
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        test::addUser(db, 10, QStringLiteral("shorty"), QStringLiteral("Short"), QString());
        db.execute(QStringLiteral("UPDATE SYSTEMUSERS SET PASSWORD = ? WHERE USERID = 10"), {ScramblePassword(QStringLiteral("abcd"))});
        test::addUser(db, 11, QStringLiteral("empty"), QStringLiteral("Empty"), QString());
        // Takes the mark from the delivered branches, so that branch 7 below is the only local one
        // and the session has a single branch to find.
        db.execute(QStringLiteral("UPDATE BRANCHES SET LOCAL = 0"));
        db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL, STREET, AREA, CITY, PHONENO, EMAILADDRESS, CLIENTID) "
                                  "VALUES (7, 'Harbour', 1, 's', 'a', 'c', 'p', 'e', 5)"));
        // With the day fixed the counts are exact and cannot shift at midnight: expiresIn 3 puts
        // the expiry three days after this day, and the text must say 3 Day(s).
        Clock::setFixed(QDateTime(QDate(2026, 6, 10), QTime(9, 0)));
        if (expiresIn != 999)
            db.execute(QStringLiteral("UPDATE SYSTEMUSERS SET PASSWORDEXPIRY = ? WHERE USERID = 1"), {QDate(2026, 6, 10).addDays(expiresIn)});
        test::FakeMainWindow w;
        setMainWindowAccessor([&w](bool) { return &w; });
        // Values that no user of the fixture has, so that a refused login which touched the
        // session would show.
        test::editSession([&](Session& edited) {
            edited.user.id = 42;
            edited.user.fullName = QStringLiteral("Before");
            edited.user.groupId = 9;
        });
        // Answers the expiry question where one is asked. With No the change window is not opened,
        // which is why those rows expect an empty changeWindow.
        env.messages().answer(MsgAnswer::No);
        QString opened;
        LoginHooks hooks;
        // When the hook is not called, opened stays a null string, which compares equal to the
        // empty text in the row.
        hooks.openChangePassword = [&](const QString& name, bool modal) {
            QCOMPARE(name, user);
            opened = modal ? QStringLiteral("modal") : QStringLiteral("modeless");
        };
        // The run checks the entry and reports an outcome, but leaves the session alone; taking
        // the session over is the separate step of startSession.
        QCOMPARE(Login::run(user, password, hooks), outcome);
        QCOMPARE(env.messages().texts(), texts);
        QStringList gotTitles = env.messages().titles();
        QCOMPARE(gotTitles, titles);
        QCOMPARE(opened, changeWindow);
        if (outcome == LoginOutcome::LoggedIn) {
            if (!texts.isEmpty()) QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Question);
            // The session begins with what the login read.
            g().TillNo = 3;  // Tillno.ini as the program read it at start
            // Takes over what the successful run found: the user, his group and the local branch.
            // The till number has to be in the globals by now, as the caption below shows it.
            Login::startSession();
            // Fixed values are enough here, because each row that ends in LoggedIn enters admin,
            // in small letters or capitals.
            QCOMPARE(session().user.id, 1);
            QCOMPARE(session().user.fullName, QStringLiteral("Ada Admin"));
            QCOMPARE(session().user.groupId, 1);
            // The branch number is kept as text in the session, though the row above was inserted
            // with a number.
            QCOMPARE(session().branch.branchNo, QStringLiteral("7"));
            QCOMPARE(session().branch.clientId, 5);
            QCOMPARE(Login::mainCaption(), QStringLiteral("Quillomart  - Branch: 7 - Harbour  Operator: Ada Admin  Till No: 3"));
        } else {
            // Any other outcome leaves the session as it was, and begins none.
            QCOMPARE(session().user.groupId, 9);
            QCOMPARE(session().user.id, 42);
            QCOMPARE(session().user.fullName, QStringLiteral("Before"));
            // A refused run leaves nothing to begin a session with, so startSession throws. The id
            // is compared once more afterwards to show that it did not change the session before
            // throwing.
            QVERIFY_THROWS_EXCEPTION(AppError, Login::startSession());
            QCOMPARE(session().user.id, 42);
        }
        // The login itself writes nothing.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SYSTEMLOGS")).toInt(), 0);
    }

    void loginExpiringYesOpensChangeModally()
    {
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        // Two days left lies within the range that asks, which runs from 0 to 3.
        env.db().execute(QStringLiteral("UPDATE SYSTEMUSERS SET PASSWORDEXPIRY = ? WHERE USERID = 1"), {Clock::today().addDays(2)});
        test::FakeMainWindow w;
        setMainWindowAccessor([&w](bool) { return &w; });
        env.messages().answer(MsgAnswer::Yes);
        QString opened;
        LoginHooks hooks;
        // The hook only notes how it was called and changes no password. The login still ends in
        // LoggedIn, so a Yes does not depend on a new password being set.
        hooks.openChangePassword = [&](const QString&, bool modal) { opened = modal ? "modal" : "modeless"; };
        QCOMPARE(Login::run(QStringLiteral("admin"), QStringLiteral("secret1"), hooks), LoginOutcome::LoggedIn);
        QCOMPARE(opened, QStringLiteral("modal"));
        QCOMPARE(env.messages().boxes.first().defaultButton, 1);  // No is the default
    }

    // A database of the previous version: its old user tables wait for the upgrade.
    void loginWithoutUsersWaitsForUpgrade()
    {
        test::TestEnv env(test::securityModules());
        // No users are added in this test, and the two old tables stay without rows: it is their
        // presence, together with the lack of users, that makes the login wait.
        env.db().ddl(QStringLiteral("CREATE TABLE DISP_USERS (USERID INTEGER, USERNAME VARCHAR(30))"));
        env.db().ddl(QStringLiteral("CREATE TABLE POS_USERS (USERID INTEGER, USERNAME VARCHAR(30))"));
        bool upgrade = false;
        LoginHooks hooks;
        hooks.openUpgrade = [&] { upgrade = true; };
        // The name is unknown, yet the outcome is not FocusUserName, so the upgrade is looked for
        // before the name is refused.
        QCOMPARE(Login::run(QStringLiteral("x"), QStringLiteral("y"), hooks), LoginOutcome::UpgradePending);
        QVERIFY(upgrade);
        QCOMPARE(env.messages().texts(), QStringList{"The system is in the process of an upgrade to version 6"});
        QCOMPARE(env.messages().titles(), QStringList{"Login Error"});
    }

    void authorisation_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("operatorId");
        // The branch's rule that the authoriser must be someone other than the operator; false
        // lets the operator authorise himself.
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("supervisor");
        QTest::addColumn<int>("authoriserId");
        QTest::addColumn<int>("groupId");
        // What CheckAuthorisation decides. It can differ from the authorised column, which is only
        // what the dialog answered.
        QTest::addColumn<bool>("check");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("titles");
        const QString qa = QStringLiteral("Quillomart Authorisation");
        const QStringList noAccess{"No Access right"};
        const QStringList invalid{"Invalid Password"};
        // Ranking 1 is what authorises: the answer carries the admin flag and names user 1 of
        // group 1.
        QTest::newRow("administrator") << "admin" << "secret1" << 3 << true << true << true << false << 1 << 1 << true
                                       << QStringList() << QStringList();
        QTest::newRow("administrator, other capitals") << "ADMIN" << "SeCrEt1" << 3 << true << true << true << false << 1 << 1 << true
                                                       << QStringList() << QStringList();
        // A matched password whose ranking authorises nothing is told so.
        QTest::newRow("supervisor") << "super" << "super1" << 3 << true << false << false << true << 2 << 2 << false
                                    << noAccess << QStringList{qa};
        // The password matches, so the clerk is named as user 3 of group 3 even though his ranking
        // 2 authorises nothing.
        QTest::newRow("neither") << "clerk" << "clerk1" << 1 << true << false << false << false << 3 << 3 << false
                                 << noAccess << QStringList{qa};
        // Without the supervisor flag, ranking 0 leaves the answer naming nobody, unlike super,
        // who has the same ranking and the flag.
        QTest::newRow("ranking 0") << "rank0" << "rank01" << 1 << true << false << false << false << 0 << 0 << false << noAccess
                                   << QStringList{qa};
        QTest::newRow("sibling program only") << "other" << "other1" << 1 << true << false << false << false << 0 << 0 << false
                                              << noAccess << QStringList{qa};
        // The dialog does not say that the account is deactivated, as the login does; he gets the
        // same text as someone without access.
        QTest::newRow("deactivated") << "ghost" << "ghost1" << 1 << true << false << false << false << 0 << 0 << false << noAccess
                                     << QStringList{qa};
        // A name that is not found is told No Access right too. Invalid Password is kept for a
        // known user whose password fails.
        QTest::newRow("wildcard") << "adm%" << "secret1" << 3 << true << false << false << false << 0 << 0 << false << noAccess
                                  << QStringList{qa};
        QTest::newRow("wrong password") << "admin" << "secret2" << 3 << true << false << false << false << 0 << 0 << false << invalid
                                        << QStringList{qa};
        QTest::newRow("short password") << "admin" << "secr" << 3 << true << false << false << false << 0 << 0 << false << invalid
                                        << QStringList{qa};
        // The dialog's answer is a full authorisation by user 1. It is the operator rule in
        // CheckAuthorisation that turns it down afterwards, so authorised is true and check is
        // false.
        QTest::newRow("operator himself, rule on") << "admin" << "secret1" << 1 << true << true << true << false << 1 << 1 << false
                                                   << QStringList{"Authorization cannot be done by the logged in operator"}
                                                   << QStringList{"Authorization Error"};
        QTest::newRow("operator himself, rule off") << "admin" << "secret1" << 1 << false << true << true << false << 1 << 1 << true
                                                    << QStringList() << QStringList();
    }
    void authorisation()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, operatorId);
        QFETCH(bool, elsewhere);
        QFETCH(bool, authorised);
        QFETCH(bool, admin);
        QFETCH(bool, supervisor);
        QFETCH(int, authoriserId);
        QFETCH(int, groupId);
        QFETCH(bool, check);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, titles);
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        test::editSession([&](Session& edited) { edited.user.id = operatorId; });
        // Without this setting no dialog is opened and the entry of the row would not be used.
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        test::setBranchSetting(&BranchSettings::authoriseElsewhere, elsewhere);
        // The request has to replace this name, also with 0 when the new answer names nobody.
        nameAuthoriser(4, 2);  // left from an earlier request
        int shown = 0;
        // No row expects the id -1, so an answer that was never filled in makes the comparisons
        // below fail.
        AuthoriserAnswer answered{-1, -1, true, true, true};
        authoriseWith(user, password, &shown, &answered);
        // The result holds a value only when the request is granted, so has_value is the decision
        // itself.
        QCOMPARE(CheckAuthorisation().has_value(), check);
        // One request opens the dialog once; a refusal does not ask again.
        QCOMPARE(shown, 1);
        QCOMPARE(answered.authorised, authorised);
        QCOMPARE(answered.admin, admin);
        QCOMPARE(answered.supervisor, supervisor);
        QCOMPARE(answered.by, authoriserId);
        QCOMPARE(answered.groupId, groupId);
        // The one who answered is the session's last authoriser now.
        QCOMPARE(givenWithoutAsking().by, authoriserId);
        QCOMPARE(env.messages().texts(), texts);
        QCOMPARE(env.messages().titles(), titles);
    }

    void authorisationWithoutSeeking()
    {
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        // The last request was the operator authorising himself; without a
        // window that old result must not refuse.
        test::editSession([&](Session& edited) { edited.user.id = 1; });
        // With the operator rule on, this name taken as the answer would refuse the request,
        // because the operator is user 1 as well.
        nameAuthoriser(1, 0);
        test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
        // The operator rule has to make no difference once no authorisation is sought, so both
        // settings must pass.
        for (bool elsewhere : {true, false}) {
            test::setBranchSetting(&BranchSettings::authoriseElsewhere, elsewhere);
            int shown = 0;
            // The opener is there only to count: shown stays 0 if the dialog is not asked for.
            authoriseWith(QStringLiteral("admin"), QStringLiteral("secret1"), &shown);
            QVERIFY(CheckAuthorisation());
            QCOMPARE(shown, 0);
        }
        QVERIFY(env.messages().boxes.isEmpty());
    }

    // An empty box keeps the dialog open with no answer; a dialog that
    // hands back nothing names nobody, whoever the session named before.
    void emptyBoxesAndNoAnswer()
    {
        test::TestEnv env(test::securityModules());
        // Filled with an old authorisation on purpose: onOk has to clear it even when it stops at
        // an empty box, or the caller could take it for a new one.
        AuthoriserAnswer a{5, 1, true, true, true};
        // The database has no users from the fixture here; an empty box is noticed without any
        // being needed.
        QCOMPARE(Authorise::onOk(QStringLiteral("admin"), QString(), a), AuthoriseOutcome::FocusPassword);
        QCOMPARE(a.by, 0);
        QVERIFY(!a.admin && !a.supervisor);
        QCOMPARE(Authorise::onOk(QString(), QStringLiteral("x"), a), AuthoriseOutcome::FocusUserName);
        QCOMPARE(a.by, 0);
        // A name from before, which the unanswered dialog below has to wipe from the session.
        nameAuthoriser(5, 1);
        setWindowOpener([](const QString&, WindowMode) {});  // closed without an answer
        const AuthoriserAnswer none = askAuthoriser();
        setWindowOpener({});
        QCOMPARE(none.by, 0);
        QVERIFY(!none.authorised && !none.admin && !none.supervisor);
        // The old name 5 is gone, so a later step that reads the last authoriser cannot credit the
        // wrong person.
        QCOMPARE(givenWithoutAsking().by, 0);
    }

    void gates()
    {
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        test::editSession([&](Session& edited) { edited.user.id = 1; });
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        test::setBranchSetting(&BranchSettings::authoriseElsewhere, true);
        // The opener stays in place for the gates that follow, so each of them that asks gets the
        // same entry.
        authoriseWith(QStringLiteral("super"), QStringLiteral("super1"));
        QVERIFY(gates::supervisor());
        QVERIFY(!gates::authorisation());
        // Three gates have run by now, yet only two messages are expected: passing one adds no
        // text.
        QVERIFY(!gates::administrator());
        // A supervisor's ranking authorises nothing: he is told so.
        QCOMPARE(env.messages().texts(), (QStringList{"No Access right", "User account does not have administrative rights"}));
        // Empties the list so that the next comparison sees just the texts of the second half.
        env.messages().clear();
        authoriseWith(QStringLiteral("admin"), QStringLiteral("secret1"));
        // The operator is user 1 and so is the authoriser. This gate and the next apply the
        // operator rule and refuse, which gives the two equal messages; the three after them let
        // the same person pass.
        QVERIFY(!gates::administratorWithOperatorRule());
        QVERIFY(!gates::authorisation());
        QVERIFY(gates::plainAuthorisation());
        QVERIFY(gates::unconditionalAuthorisation());
        QVERIFY(gates::administrator());
        QCOMPARE(env.messages().texts(), QStringList({"Authorization cannot be done by the logged in operator",
                                                      "Authorization cannot be done by the logged in operator"}));
        // The entry is unchanged and only the operator is another one, so the two gates that
        // refused now pass.
        test::editSession([&](Session& edited) { edited.user.id = 3; });
        QVERIFY(gates::administratorWithOperatorRule());
        QVERIFY(gates::authorisation());
    }

    void menuPermissions_data()
    {
        QTest::addColumn<int>("group");
        // Whether the branch server's set-up file is there; it matters for mnuUserBranch alone.
        QTest::addColumn<bool>("branchFile");
        // control: enabled/visible, "E"/"e" enabled or not, "V"/"v" visible or not
        QTest::addColumn<QStringList>("expected");
        // A missing grant disables a control but leaves it visible, as with cmdSales. The tool
        // buttons follow their main button: cmdToolReceiveStock is enabled along with cmdReceive.
        // mnuXread starts disabled and hidden and must stay so.
        QTest::newRow("administrators with branch file")
            << 1 << true
            << QStringList{"cmdSales:eV", "cmdReceive:EV", "menuProducts:eV", "cmdUserGroups:EV", "cmdToolSales:eV",
                           "cmdToolReceiveStock:EV", "cmdToolProducts:eV", "mnuUserBranch:EV", "mnuHelp:EV", "mnuXread:ev"};
        // mnuUserBranch keeps the disabled and hidden state it starts with, although the group is
        // the same as in the row before.
        QTest::newRow("administrators without branch file")
            << 1 << false << QStringList{"cmdReceive:EV", "cmdUserGroups:EV", "mnuUserBranch:ev"};
        // Two modules name cmdSales and the clerks hold just one of them, which is enough to
        // enable it. The branch file is there, but mnuUserBranch stays hidden for this group.
        QTest::newRow("clerks: a module in other capitals")
            << 3 << true
            << QStringList{"cmdSales:EV", "cmdReceive:eV", "cmdUserGroups:ev", "cmdToolSales:EV", "cmdToolReceiveStock:eV",
                           "mnuUserBranch:ev"};
        // Group 0 has no grants, so the controls that a module names are disabled; mnuHelp has no
        // module and is left as it was.
        QTest::newRow("no group")
            << 0 << true
            << QStringList{"cmdSales:eV", "cmdReceive:eV", "menuProducts:eV", "cmdToolSales:eV", "cmdToolProducts:eV",
                           "mnuHelp:EV", "mnuXread:ev"};
    }
    void menuPermissions()
    {
        QFETCH(int, group);
        QFETCH(bool, branchFile);
        QFETCH(QStringList, expected);
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::addGroup(db, 1, QStringLiteral("Administrators"), 1);
        test::addGroup(db, 3, QStringLiteral("Clerks"), 3);
        // The menu name is in capitals while the window says cmdSales, so the two must be matched
        // without regard to case.
        const int sales = test::addModule(db, QStringLiteral("Sales"), QStringLiteral("CMDSALES"));
        const int receive = test::addModule(db, QStringLiteral("Receive"), QStringLiteral("cmdReceive"));
        test::addModule(db, QStringLiteral("Products"), QStringLiteral("menuProducts"));
        const int groups = test::addModule(db, QStringLiteral("Groups"), QStringLiteral("cmdusergroups"));
        // A module without a menu name, and after it one whose control the window does not have.
        // Both are granted to group 1, so they are met on the way and have to be passed over
        // without a message.
        const int nothing = test::addModule(db, QStringLiteral("Nothing"), QVariant(QMetaType::fromType<QString>()));
        const int nowhere = test::addModule(db, QStringLiteral("Nowhere"), QStringLiteral("noSuchControl"));
        // A second module for the same control, granted to the clerks only. The first one is
        // granted to nobody, so an order in which the last module wins would show in one group or
        // the other.
        const int salesAgain = test::addModule(db, QStringLiteral("Sales again"), QStringLiteral("cmdsales"));
        test::grant(db, 1, receive);
        test::grant(db, 1, groups);
        test::grant(db, 1, nothing);
        test::grant(db, 1, nowhere);
        test::grant(db, 3, salesAgain);
        Q_UNUSED(sales);
        if (branchFile) env.writeFile(QStringLiteral("BranchServerSetup.ini"), "SERVER=x\r\n");
        test::FakeMainWindow w;
        for (const char* n : {"cmdSales", "cmdReceive", "menuProducts", "cmdToolSales", "cmdToolReceiveStock", "cmdToolProducts",
                              "cmdToolClose", "mnuHelp"})
            w.add(QLatin1String(n));
        // Hidden at the start, so a visible state afterwards can only have come from the
        // permissions.
        w.add(QStringLiteral("cmdUserGroups"), true, false);
        w.add(QStringLiteral("mnuUserBranch"), false, false);
        w.add(QStringLiteral("mnuXread"), false, false);
        setMainWindowAccessor([&w](bool) { return &w; });
        // The group is passed in and the window is reached through the accessor, so the accessor
        // has to be set before this call.
        ApplyMenuPermissions(group);
        QVERIFY(env.messages().boxes.isEmpty());
        for (const QString& e : expected) {
            // The entry "cmdSales:eV" splits into the name cmdSales and the state eV: the small e
            // means disabled, the capital V visible.
            const QString name = e.section(':', 0, 0);
            const QString state = e.section(':', 1);
            QVERIFY2(w.find(name), qPrintable(name));
            QCOMPARE(w.find(name)->enabled ? "E" : "e", state.left(1));
            QCOMPARE(w.find(name)->visible ? "V" : "v", state.mid(1, 1));
        }
        // No module names this button, so it stays usable whatever the group may do.
        QVERIFY(w.find(QStringLiteral("cmdToolClose"))->enabled);
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("changed");
        // Capitals do not count when a password is checked, but the confirmation has to repeat the
        // new one letter by letter.
        QTest::newRow("differs in capitals") << "secret1" << "newpass" << "NEWPASS" << "Password does not tally its confirmation"
                                             << "Change password" << false;
        // Four characters are refused here and five are accepted in the last row, so 5 is the
        // smallest length.
        QTest::newRow("too short") << "secret1" << "abcd" << "abcd" << "Password length must be at least 5 Characters long"
                                   << "Change password" << false;
        // The new password is compared with the old one without regard to capitals, since another
        // spelling would open the same account.
        QTest::newRow("same as old") << "secret1" << "SECRET1" << "SECRET1" << "New password must be different from old password"
                                     << "Change Password Error" << false;
        QTest::newRow("wrong old") << "secret9" << "newpass" << "newpass" << "Old Password is Incorrect" << "Change Password" << false;
        QTest::newRow("five characters") << "secret1" << "abcde" << "abcde" << "New Password Set" << "Change Password" << true;
    }
    void changePassword()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(bool, changed);
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        // Written to the table itself, so that the comparison of passwordExpiryDays below shows
        // the setting being read from there.
        env.db().execute(QStringLiteral("UPDATE SETUP SET PASSWORDEXPIRYDAYS = 30"));
        test::editSession([&](Session& edited) { edited.user.id = 1; });
        // Loading gives the name of the session's user, so the session has to hold the id first.
        QCOMPARE(ChangePassword::onLoad(), QStringLiteral("admin"));
        QCOMPARE(branchSettings(env.db()).passwordExpiryDays, 30);
        // Each hash has its own salt, so even setting the same password again would alter this
        // text. If it is unchanged afterwards, nothing was written.
        const QString before = env.db().scalar(QStringLiteral("SELECT PASSWORD FROM SYSTEMUSERS WHERE USERID = 1")).toString();
        ChangePassword::onOk(QStringLiteral("admin"), oldPassword, newPassword, confirmation);
        QCOMPARE(env.messages().texts(), QStringList{text});
        QCOMPARE(env.messages().titles(), QStringList{title});
        const auto row = env.db().firstRow(QStringLiteral("SELECT PASSWORD, PASSWORDEXPIRY FROM SYSTEMUSERS WHERE USERID = 1"));
        QCOMPARE(row->value(0).toString() != before, changed);
        if (changed) {
            // The new password is tried in capitals, so the stored hash must have been made
            // without regard to case.
            QVERIFY(PasswordMatches(newPassword.toUpper(), row->value(0)));
            // The expiry counts from today and not from the old date: 30 days in the settings give
            // today plus 30.
            QCOMPARE(row->value(1).toDate(), Clock::today().addDays(30));
        }
    }

    void newPasswordWithoutExpiry()
    {
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        // A date long past, so that the change has something to remove; it also shows that an
        // expired password can still be replaced.
        env.db().execute(QStringLiteral("UPDATE SYSTEMUSERS SET PASSWORDEXPIRY = ? WHERE USERID = 3"), {QDate(2020, 1, 1)});
        test::setBranchSetting(&BranchSettings::passwordExpiryDays, 0);
        // No session user is set in this test: the name in the entry decides whose password is
        // changed, whatever its capitals.
        QCOMPARE(ChangePassword::onOk(QStringLiteral("CLERK"), QStringLiteral("clerk1"), QStringLiteral("fresh1"), QStringLiteral("fresh1")),
                 ChangePasswordOutcome::Changed);
        // With 0 days in the settings the date becomes null, which means no expiry, and not today.
        QVERIFY(env.db().scalar(QStringLiteral("SELECT PASSWORDEXPIRY FROM SYSTEMUSERS WHERE USERID = 3")).isNull());
        // The pattern would fit clerk and the old password was his, but the name is taken as it is
        // written and nobody is found.
        QCOMPARE(ChangePassword::onOk(QStringLiteral("cl%"), QStringLiteral("clerk1"), QStringLiteral("fresh2"), QStringLiteral("fresh2")),
                 ChangePasswordOutcome::NotFound);
    }

    void tillLock()
    {
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        test::editSession([&](Session& edited) { edited.user.id = 3; });
        // There is no user name here: the lock takes the user from the session, so only the
        // password of user 3 opens it.
        QVERIFY(TillLock::unlock(QStringLiteral("CLERK1")));
        QVERIFY(!TillLock::unlock(QStringLiteral("super1")));  // another user's password
        // Too short to match anything, and answered with the same text as a wrong password.
        QVERIFY(!TillLock::unlock(QStringLiteral("cler")));
        // Two texts for three calls, because the one that opened the lock says nothing.
        QCOMPARE(env.messages().texts(), QStringList({"Wrong Password", "Wrong Password"}));
        QCOMPARE(env.messages().titles(), QStringList({"Error", "Error"}));
        // The password tried below is the right one for user 4, so it is his deactivation that
        // keeps the lock closed.
        test::editSession([&](Session& edited) { edited.user.id = 4; });  // deactivated meanwhile
        QVERIFY(!TillLock::unlock(QStringLiteral("ghost1")));
        env.messages().clear();
        test::editSession([&](Session& edited) { edited.user.id = 99; });  // no row: the lock stays, silently
        QVERIFY(!TillLock::unlock(QStringLiteral("ghost1")));
        QVERIFY(env.messages().boxes.isEmpty());
    }

    void operatorChange()
    {
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        test::FakeMainWindow w;
        setMainWindowAccessor([&w](bool) { return &w; });
        // The branch and the till are set along with the operator, because the change must carry
        // them over into the new caption.
        test::editSession([&](Session& edited) {
            edited.user.id = 1;
            edited.branch.branchNo = QStringLiteral("2");
            edited.branch.name = QStringLiteral("North");
            edited.tillNo = 4;
        });
        // Disables the main window while the operator is being changed; a successful onOk or
        // onCancel has to enable it again.
        PosLogin::onLoad();
        QVERIFY(!w.windowEnabled);
        // A wrong password has an outcome of its own, while an unknown name and a deactivated user
        // both give Stay.
        QCOMPARE(PosLogin::onOk(QStringLiteral("clerk"), QStringLiteral("wrong1")), PosLoginOutcome::WrongPassword);
        QCOMPARE(PosLogin::onOk(QStringLiteral("nobody"), QStringLiteral("wrong1")), PosLoginOutcome::Stay);
        QCOMPARE(PosLogin::onOk(QStringLiteral("ghost"), QStringLiteral("ghost1")), PosLoginOutcome::Stay);
        QCOMPARE(env.messages().texts(), QStringList({"Invalid Password, try again", "Username not found", "This user account is deactivated"}));
        QCOMPARE(env.messages().titles(), QStringList({"POS Login", "POS Login Error", "POS Login Error"}));
        // After three refusals the former operator is still the one in the session.
        QCOMPARE(session().user.id, 1);
        QCOMPARE(PosLogin::onOk(QStringLiteral("Clerk"), QStringLiteral("clerk1")), PosLoginOutcome::Changed);
        QVERIFY(w.windowEnabled);
        QCOMPARE(session().user.id, 3);
        QCOMPARE(session().user.groupId, 3);
        // Only the user part of the session is replaced; the branch stays as it was.
        QCOMPARE(session().branch.name, QStringLiteral("North"));
        // The caption is written anew with the full name of the operator who took over, next to
        // the unchanged branch and till.
        QCOMPARE(w.title, QStringLiteral("Quillomart         Branch:  2 - North  Operator: Cleo Clerk  Till No: 4"));
        PosLogin::onLoad();
        // Cancelling keeps the clerk as operator and only gives the main window back.
        PosLogin::onCancel();
        QCOMPARE(session().user.id, 3);
        QVERIFY(w.windowEnabled);
    }

    void userPicker()
    {
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        // The same full name as user 2 but another user name, so a search by full name has to
        // bring both.
        test::addUser(env.db(), 12, QStringLiteral("sam2"), QStringLiteral("Sam Super"), QStringLiteral("sam222"));
        test::addUser(env.db(), 13, QStringLiteral("pct"), QStringLiteral("100% Sam"), QStringLiteral("pct111"));
        // Reduces the entries to their user names and keeps their order, so the comparisons below
        // test the order as well.
        auto names = [](const QList<UserEntry>& l) {
            QStringList n;
            for (const auto& e : l) n << e.userName;
            return n;
        };
        // super is found by his full name, which starts with Sam. The user pct has Sam at the end
        // of his and is not found, so the text must stand at the start. super comes before sam2,
        // which is not the order of the user names.
        QCOMPARE(names(findUsersForPicker(QStringLiteral("sam"))), QStringList({"super", "sam2"}));
        // Found by the user name: the full name Cleo Clerk does not start with this text.
        QCOMPARE(names(findUsersForPicker(QStringLiteral("CLERK"))), QStringList({"clerk"}));
        // As a pattern this would bring everyone; as a plain character it starts no name.
        QCOMPARE(names(findUsersForPicker(QStringLiteral("%"))), QStringList());
        // The percent sign is part of the text looked for, and pct has it in his full name.
        QCOMPARE(names(findUsersForPicker(QStringLiteral("100%"))), QStringList({"pct"}));
        // The quote must not break the statement: the search runs and finds nobody.
        QCOMPARE(names(findUsersForPicker(QStringLiteral("o'neil"))), QStringList());
    }
};

}  // namespace tst_security

// The include after it is needed because the Q_OBJECT class is defined in this source and not in a
// header, so its generated code has to be compiled here.
QM_TEST_MAIN(tst_security::TstSecurity)
#include "tst_security.moc"
