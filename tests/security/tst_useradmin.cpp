// User administration without windows: saving, loading and deactivating
// users with their guards, groups with their class rules and ids, system
// modules, and the grants of modules to groups.
#include "answering.h"
#include "core/counters.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "security/groupadmin.h"
#include "security/password.h"
#include "security/useraccounts.h"
#include "securityfixture.h"
#include "testsupport.h"
#include "testmain.h"

#include <QtTest>
#include <chrono>
#include <future>
#include <thread>

// The macro specialises a Qt template, so it has to stand at global scope, outside both this
// test's namespace and qm::security. The userSave and userLoad tables carry these two outcomes as
// typed columns, which QFETCH reads back by the same type.
Q_DECLARE_METATYPE(qm::security::UserAccounts::SaveOutcome)
Q_DECLARE_METATYPE(qm::security::UserAccounts::LoadOutcome)

namespace tst_useradmin {

using namespace qm;
using namespace qm::security;

// Answers every authorisation request with the given result; counts them.
struct FakeAuthoriser {
    // False does not keep the dialog from being opened: the opener still counts it but gives no
    // answer, and the code under test must take that as a refusal.
    bool authorised = true;
    // The group the authoriser belongs to, not the operator's. chooseGroup tells an authoriser of
    // group 1 from one of group 2 when the Administrators group is chosen.
    int groupId = 1;
    // Counts refused requests as well as granted ones, so a test can tell "asked and refused" from
    // "never asked".
    int shown = 0;
    // The opener keeps a pointer to this object, so the object has to live as long as windows can
    // still be opened through it. The tests hold it in a local variable, and cleanup() takes the
    // opener away after the test function has returned.
    void install()
    {
        test::setAnsweringOpener([this](const QString& name, WindowMode) {
            // Another window passes through unanswered and uncounted, so shown stays a count of
            // authorisation dialogs alone.
            if (name != QLatin1String("frmAuthorise")) return;
            ++shown;
            // The authoriser is user 1 whoever the operator is; only the group varies from test to
            // test.
            if (authorised) test::answerAuthorisation(1, true, false, groupId);
        });
    }
};

// The operator logged in: user id and group in this program.
void logIn(int userId, int groupId)
{
    // The session is edited directly, without Login and its password check. That lets a test put
    // in an operator who has no account at all, as userLoadGroupList does with user 55.
    test::editSession([&](Session& edited) {
        edited.user.id = userId;
        edited.user.groupId = groupId;
    });
    // The class rules count only while authorisations are sought: with this setting off, load()
    // gives the operator class 1. It is set at each login here, so a test that switches it off
    // gets it back with its next logIn().
    test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
    // userSave expects the expiry date 30 days from today because of this value. A test that wants
    // another value has to set it after logIn(), or it is overwritten here.
    test::setBranchSetting(&BranchSettings::passwordExpiryDays, 30);
}

// Gives the stored text itself, not a yes or no on a password. An argon2id hash carries its own
// salt, so comparing this text before and after a call shows a rewrite even where the same
// password was saved again.
QString storedPassword(DbConnection& db, int userId)
{
    return db.scalar(QStringLiteral("SELECT PASSWORD FROM SYSTEMUSERS WHERE USERID = ?"), {userId}).toString();
}

// Returns the first value of the query as a number, so it also serves to read a single column,
// such as the USERGROUPID of one access row, and not only a COUNT.
int count(DbConnection& db, const QString& sql, const QVariantList& binds = {}) { return db.scalar(sql, binds).toInt(); }

// Fills the form as typed, with nothing trimmed: the name " newbie " gives a full name with its
// spaces kept, and userSave expects exactly that text in FULLNAME. The group is given by its id
// only; the group name stays empty.
UserAccountForm userForm(const QString& name, const QString& password, const QString& conPass, const QString& groupId,
                         const QString& ranking)
{
    UserAccountForm f;
    f.userName = name;
    f.fullName = QStringLiteral("Full ") + name;
    f.position = QStringLiteral("Cashier");
    f.password = password;
    f.conPass = conPass;
    f.groupId = groupId;
    f.ranking = ranking;
    return f;
}

// The tests share no data: those that need a database make their own TestEnv, put in the operator,
// let UserAccounts load, queue the answers to the questions to come and only then call the method
// under test. What does outlive a test is global (the clock, the window opener, the hashing speed)
// and is handled by the first three slots.
class TstUserAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Many rows below create users or check passwords, and a full-strength hash for each would
    // make the run slow. The format stays the same: userSave still finds the argon2id prefix.
    void initTestCase() { useFastPasswordHashing(true); }
    // Saved dates are compared with Clock::today() taken later in the test. With the clock held at
    // nine o'clock, a run over midnight cannot put the two on different days.
    void init() { Clock::setFixed(QDateTime(Clock::today(), QTime(9, 0))); }
    void cleanup()
    {
        // An opener left behind would point to a FakeAuthoriser that went out of scope with the
        // test that made it.
        setWindowOpener(nullptr);
        Clock::setFixed(QDateTime());
    }

    // ---- User accounts ------------------------------------------------------

    void userSave_data()
    {
        // The values of each row below follow the order of these columns, and their types must
        // match, or QTest stops the test on an assertion. A new column therefore needs a value in
        // each row and a QFETCH in userSave().
        QTest::addColumn<int>("operatorId");
        QTest::addColumn<int>("operatorGroup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("conPass");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("ranking");
        QTest::addColumn<UserAccounts::SaveOutcome>("outcome");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("userId");             // the row saved (0: none)
        QTest::addColumn<QString>("validPassword");  // what then logs in ("" : the old password)
        using O = UserAccounts::SaveOutcome;
        const QString err = QStringLiteral("User Accounts Error");
        const QString records = QStringLiteral("User Records");
        // The spaces around the name are dropped in USERNAME. The id 10 is the value that
        // userSave() puts into the counter NEXTUSERID beforehand.
        QTest::newRow("new user") << 1 << 1 << " newbie " << "newbie1" << "newbie1" << "3" << "2" << O::Created
                                  << QStringList{"User Created"} << QStringList{records} << 10 << "newbie1";
        QTest::newRow("passwords differ") << 1 << 1 << "newbie" << "newbie1" << "newbie2" << "3" << "2" << O::Refused
                                          << QStringList{"Passwords Do Not Tally"} << QStringList{err} << 0 << "";
        // Four characters, one below the minimum of five. Both boxes agree, so it is the length
        // and not the comparison that refuses.
        QTest::newRow("new user, short password") << 1 << 1 << "abcd" << "abcd" << "abcd" << "3" << "2" << O::Refused
                                                  << QStringList{"The minimum password size is 5 characters."} << QStringList{err} << 0 << "";
        // Empty boxes mean "keep the password" only for a user who has one; for a new name they
        // count as a password that is too short. Compare the row for an existing user below.
        QTest::newRow("new user, no password") << 1 << 1 << "newbie" << "" << "" << "3" << "2" << O::Refused
                                               << QStringList{"The minimum password size is 5 characters."} << QStringList{err} << 0 << "";
        // Three kinds of bad group follow: 0, an id no group has, and an empty text. They end in
        // the same refusal, so the id is looked up among the groups and not merely checked for
        // being a number.
        QTest::newRow("group 0") << 1 << 1 << "newbie" << "newbie1" << "newbie1" << "0" << "2" << O::Refused
                                 << QStringList{"Invalid user group. Select group"} << QStringList{err} << 0 << "";
        QTest::newRow("group that does not exist") << 1 << 1 << "newbie" << "newbie1" << "newbie1" << "9" << "2" << O::Refused
                                                   << QStringList{"Invalid user group. Select group"} << QStringList{err} << 0 << "";
        QTest::newRow("no group") << 1 << 1 << "newbie" << "newbie1" << "newbie1" << "" << "2" << O::Refused
                                  << QStringList{"Invalid user group. Select group"} << QStringList{err} << 0 << "";
        // A bad ranking is the one wrong entry in this table that does not stop the save: it is
        // reported first, the default 2 is stored, and the user is then created. Hence two
        // messages, each with its own title.
        QTest::newRow("ranking not a number") << 1 << 1 << "newbie" << "newbie1" << "newbie1" << "3" << "x" << O::Created
                                              << QStringList{"Invalid user ranking. The ranking has been set to default", "User Created"}
                                              << QStringList{"User Accounts", records} << 10 << "newbie1";
        QTest::newRow("no name") << 1 << 1 << "" << "newbie1" << "newbie1" << "3" << "2" << O::Refused
                                 << QStringList{"Enter User name"} << QStringList{"New User Error"} << 0 << "";
        // The name is found whatever its case, so this updates user 3 instead of creating a second
        // clerk. The old password clerk1 goes on working, while the group changes to 2 and the
        // ranking to 1.
        QTest::newRow("existing, password boxes empty") << 1 << 1 << "CLERK" << "" << "" << "2" << "1" << O::Updated
                                                        << QStringList{"User details updated"} << QStringList{records} << 3 << "clerk1";
        // Typed as Changed1 and checked as changed1: the case of letters does not count in a
        // password.
        QTest::newRow("existing, new password") << 1 << 1 << "clerk" << "Changed1" << "Changed1" << "3" << "2" << O::Updated
                                                << QStringList{"User details updated"} << QStringList{records} << 3 << "changed1";
        // One filled box is already a wish to change the password, so the pair is compared and the
        // empty second box refuses the save instead of being ignored.
        QTest::newRow("existing, only one box typed") << 1 << 1 << "clerk" << "Changed1" << "" << "3" << "2" << O::Refused
                                                      << QStringList{"Passwords Do Not Tally"} << QStringList{err} << 0 << "";
        QTest::newRow("existing, short password") << 1 << 1 << "clerk" << "abc" << "abc" << "3" << "2" << O::Refused
                                                   << QStringList{"The minimum password size is 5 characters."} << QStringList{err} << 0 << "";
        // Used as a LIKE pattern, cl% would find clerk and overwrite user 3. Compared as plain
        // text it matches nobody, so a new user with that very name is created under id 10.
        QTest::newRow("name is no pattern") << 1 << 1 << "cl%" << "pattern1" << "pattern1" << "3" << "2" << O::Created
                                            << QStringList{"User Created"} << QStringList{records} << 10 << "pattern1";
        // Only user 1 may change the account of user 1. The message has the title "User Account
        // Error", in the singular, unlike the title the other refusals of this table share.
        QTest::newRow("user 1 by another operator") << 3 << 3 << "admin" << "hacked1" << "hacked1" << "3" << "2" << O::Refused
                                                    << QStringList{"Account Higher than that of Logged on User"}
                                                    << QStringList{"User Account Error"} << 0 << "";
        // The operator is of class 2 and the account belongs to a higher class, which means a
        // lower number. The group asked for, 2, would be within his reach; it is the account's
        // present class that refuses.
        QTest::newRow("higher class than the operator's") << 2 << 2 << "ghost" << "hacked1" << "hacked1" << "2" << "2" << O::Refused
                                                          << QStringList{"You are not allowed to edit user accounts in this class"}
                                                          << QStringList{err} << 0 << "";
    }
    void userSave()
    {
        QFETCH(int, operatorId);
        QFETCH(int, operatorGroup);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, conPass);
        QFETCH(QString, groupId);
        QFETCH(QString, ranking);
        QFETCH(UserAccounts::SaveOutcome, outcome);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, titles);
        QFETCH(int, userId);
        QFETCH(QString, validPassword);
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        // Gives the clerk fiscal credentials of his own, so that the update rows can show that a
        // save leaves them as they were.
        db.execute(QStringLiteral("UPDATE SYSTEMUSERS SET FISCALUSERID = '7', FISCALPASSWORD = '4321' WHERE USERID = 3"));
        // A known start for the counter: a created user gets id 10 and leaves 11 behind, while an
        // update or a refusal leaves 10.
        db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTUSERID = 10"));
        // Taken before the save, for users 3 and 1, because these are the accounts that the
        // refused rows try to reach by name.
        const QString before3 = storedPassword(db, 3);
        const QString before1 = storedPassword(db, 1);
        const int users = count(db, QStringLiteral("SELECT COUNT(*) FROM SYSTEMUSERS"));
        // Has to come before load(), which works out the operator's class from the session and the
        // branch settings of that moment. A later logIn() without a new load() would leave the old
        // class in force.
        logIn(operatorId, operatorGroup);
        UserAccounts ua;
        ua.load();
        // Drops whatever load() may have reported, so that the texts and titles compared below are
        // those of save() alone.
        env.messages().clear();
        // Not const: save() empties the form when it succeeds and leaves it as typed when it
        // refuses, and both are checked below.
        UserAccountForm f = userForm(name, password, conPass, groupId, ranking);
        QCOMPARE(ua.save(f), outcome);
        QCOMPARE(env.messages().texts(), texts);
        QCOMPARE(env.messages().titles(), titles);
        if (userId == 0) {
            // Nothing written, and the form keeps what was typed.
            QCOMPARE(Counters::peek(db, QStringLiteral("NEXTUSERID")), 10);
            QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SYSTEMUSERS")), users);
            QCOMPARE(storedPassword(db, 3), before3);
            QCOMPARE(storedPassword(db, 1), before1);
            QCOMPARE(f.password, password);
            QCOMPARE(f.groupId, groupId);
            return;
        }
        QCOMPARE(f.userName, QString());  // cleared
        const auto row = db.firstRow(QStringLiteral("SELECT * FROM SYSTEMUSERS WHERE USERID = ?"), {userId});
        QVERIFY(row);
        // For the update with empty boxes validPassword is the old clerk1, so this also shows that
        // the old password was kept and not replaced by an empty one.
        QVERIFY(PasswordMatches(validPassword, row->value(QStringLiteral("PASSWORD"))));
        QVERIFY(row->value(QStringLiteral("PASSWORD")).toString().startsWith(QLatin1String("$argon2id$")));
        QCOMPARE(row->value(QStringLiteral("FULLNAME")).toString(), QStringLiteral("Full ") + name);
        // Holds the operator of the latest save, not only of the creation: the rows that update
        // the clerk expect their operator here too.
        QCOMPARE(row->value(QStringLiteral("CREATEDBY")).toInt(), operatorId);
        QCOMPARE(row->value(QStringLiteral("PASSWORDEXPIRY")).toDate(), Clock::today().addDays(30));
        QCOMPARE(row->value(QStringLiteral("TIMETRANS")).toDate(), Clock::today());
        QCOMPARE(row->value(QStringLiteral("DEACTIVATED")).toInt(), 0);
        const bool created = outcome == UserAccounts::SaveOutcome::Created;
        // An update must not use up an id. Only the created rows move the counter, from 10 to 11.
        QCOMPARE(Counters::peek(db, QStringLiteral("NEXTUSERID")), created ? 11 : 10);
        if (created) {
            QCOMPARE(row->value(QStringLiteral("USERNAME")).toString(), name.trimmed());
            QCOMPARE(row->value(QStringLiteral("FISCALUSERID")).toString(), QStringLiteral("1"));
            // No fiscal password is given: the user sets one of their own.
            QVERIFY(row->value(QStringLiteral("FISCALPASSWORD")).isNull());
        } else {
            // A save leaves the fiscal credentials alone.
            QCOMPARE(row->value(QStringLiteral("USERNAME")).toString(), QStringLiteral("clerk"));
            QCOMPARE(row->value(QStringLiteral("FISCALUSERID")).toString(), QStringLiteral("7"));
            QCOMPARE(row->value(QStringLiteral("FISCALPASSWORD")).toString(), QStringLiteral("4321"));
        }
        // The access row ties the user to a program, and SYSTEMID 1 is this one. Group and ranking
        // are stored here and not in SYSTEMUSERS.
        const auto access = db.firstRow(QStringLiteral("SELECT SYSTEMID, USERGROUPID, USERRANKING FROM SYSTEMACCESS WHERE USERID = ?"), {userId});
        QVERIFY(access);
        QCOMPARE(access->value(0).toInt(), 1);
        QCOMPARE(access->value(1).toInt(), groupId.toInt());
        // The text x is the one ranking in the table that is no number; the default 2 stands in
        // for it.
        QCOMPARE(access->value(2).toInt(), ranking == QLatin1String("x") ? 2 : ranking.toInt());
        // Saving an existing user changes his access row in place. A second row for the same
        // program would leave it open which group counts.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SYSTEMACCESS WHERE USERID = ?"), {userId}), 1);
    }

    // Two users are saved in turn: one known only to the sibling program, whose account is
    // updated, and a new one. The update takes no id from the counter, so the new user still gets
    // 20.
    void userSaveAddsAccessRowAndNoSharedFiscalPassword()
    {
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTUSERID = 20"));
        // A branch-wide fiscal password is put in place on purpose, so that a new user left
        // without one shows that this value is not handed on.
        db.execute(QStringLiteral("UPDATE SETUP SET DEFAULTFISCALPASSWORD = '5555'"));
        logIn(1, 1);
        // Stands after logIn(), which sets 30 days. With 0 days no expiry date is stored at all,
        // as the null PASSWORDEXPIRY below shows.
        test::setBranchSetting(&BranchSettings::passwordExpiryDays, 0);
        UserAccounts ua;
        ua.load();
        // A user of the sibling program only gets an access row for this program.
        UserAccountForm f = userForm(QStringLiteral("other"), QStringLiteral("other22"), QStringLiteral("other22"),
                                     QStringLiteral("2"), QStringLiteral("1"));
        QCOMPARE(ua.save(f), UserAccounts::SaveOutcome::Updated);
        // Two rows, one for each program: the new one has group 2 under SYSTEMID 1, and the
        // sibling's row keeps its group 1 under SYSTEMID 2. An update that looked for the user id
        // alone would have overwritten the sibling's group.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SYSTEMACCESS WHERE USERID = 6")), 2);
        QCOMPARE(count(db, QStringLiteral("SELECT USERGROUPID FROM SYSTEMACCESS WHERE USERID = 6 AND SYSTEMID = 1")), 2);
        QCOMPARE(count(db, QStringLiteral("SELECT USERGROUPID FROM SYSTEMACCESS WHERE USERID = 6 AND SYSTEMID = 2")), 1);
        QVERIFY(db.scalar(QStringLiteral("SELECT PASSWORDEXPIRY FROM SYSTEMUSERS WHERE USERID = 6")).isNull());
        // A new user is given no fiscal password, not even one a branch
        // once kept as everybody's.
        f = userForm(QStringLiteral("fresh"), QStringLiteral("fresh1"), QStringLiteral("fresh1"), QStringLiteral("3"), QStringLiteral("2"));
        QCOMPARE(ua.save(f), UserAccounts::SaveOutcome::Created);
        QVERIFY(db.scalar(QStringLiteral("SELECT FISCALPASSWORD FROM SYSTEMUSERS WHERE USERID = 20")).isNull());
    }

    // A database of the program before: the branch's fiscal password column
    // with its default "9846", that value in the settings row and a user's
    // own fiscal password. The upgrade takes the default away and leaves
    // every stored value as it was.
    void upgradeDropsTheSharedFiscalPasswordDefault()
    {
        // Builds a database as it stood before step 6 of the security module; the other modules
        // keep all their steps. The environment is then made from this list, so the later upgrade
        // has only the missing steps to run.
        QList<SchemaModule> older = test::securityModules();
        for (SchemaModule& m : older)
            if (m.name == QLatin1String("security")) m = test::stepsBefore(m, 6);
        test::TestEnv env(older);
        auto& db = env.db();
        // The default is set and looked up on PostgreSQL alone: SQLite has neither ALTER COLUMN
        // nor an information_schema. On SQLite the test still checks the version and the stored
        // values.
        const bool pg = db.engine() == Engine::PostgreSQL;
        if (pg) db.execute(QStringLiteral("ALTER TABLE SETUP ALTER COLUMN DEFAULTFISCALPASSWORD SET DEFAULT '9846'"));
        db.execute(QStringLiteral("UPDATE SETUP SET DEFAULTFISCALPASSWORD = '9846'"));
        test::addUser(db, 5, QStringLiteral("kept"), QStringLiteral("Kept User"), QStringLiteral("kept12"));
        db.execute(QStringLiteral("UPDATE SYSTEMUSERS SET FISCALUSERID = '5', FISCALPASSWORD = '9846' WHERE USERID = 5"));
        // The names are in lower case because PostgreSQL folds unquoted identifiers that way, and
        // information_schema compares them as plain text. current_schema() keeps a table of the
        // same name in another schema out of the answer.
        const auto columnDefault = [&] {
            return db.scalar(QStringLiteral("SELECT column_default FROM information_schema.columns WHERE table_schema = current_schema() "
                                            "AND table_name = 'setup' AND column_name = 'defaultfiscalpassword'"));
        };
        // Checks the starting point: if the default were not there now, finding none at the end
        // would prove nothing about the upgrade.
        if (pg) QVERIFY(columnDefault().toString().contains(QLatin1String("9846")));

        // A second registry with the full list of steps, run against the older database. It works
        // from the version recorded there, which must afterwards equal that of the module's last
        // step.
        SchemaRegistry current;
        for (const SchemaModule& m : test::securityModules()) current.add(m);
        current.upgrade(db);
        QCOMPARE(SchemaRegistry::installedVersion(db, QStringLiteral("security")), security::schemaModule().steps.last().version);
        QCOMPARE(db.scalar(QStringLiteral("SELECT DEFAULTFISCALPASSWORD FROM SETUP")).toString(), QStringLiteral("9846"));
        // User 5 happens to have the same value as the shared default, set as his own. It stays,
        // so the upgrade does not clear passwords by comparing their value.
        QCOMPARE(db.scalar(QStringLiteral("SELECT FISCALUSERID || '/' || FISCALPASSWORD FROM SYSTEMUSERS WHERE USERID = 5")).toString(),
                 QStringLiteral("5/9846"));
        // SQLite cannot take a column's default away; only the settings row
        // is ever inserted without the column, when a database is made.
        if (pg) QVERIFY(columnDefault().isNull());
    }

    // The id is drawn before the overflow is noticed, so the save fails halfway. Counter and user
    // row belong to one transaction, and the failure undoes both.
    void userSaveIsOneTransaction()
    {
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        // A counter beyond the 16-bit user ids: nothing is kept, not even the counter.
        db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTUSERID = 32768"));
        logIn(1, 1);
        UserAccounts ua;
        ua.load();
        UserAccountForm f = userForm(QStringLiteral("late"), QStringLiteral("late12"), QStringLiteral("late12"), QStringLiteral("3"),
                                     QStringLiteral("2"));
        // The overflow does not leave save() as an exception: it is shown as a message and
        // reported as Failed, which keeps it apart from Refused, the outcome for entries the user
        // can correct.
        QCOMPARE(ua.save(f), UserAccounts::SaveOutcome::Failed);
        QCOMPARE(env.messages().texts(), QStringList{"6 Overflow"});
        QCOMPARE(env.messages().titles(), QStringList{"Application Error"});
        // Still 32768, one more than the largest 16-bit id, 32767. Had the counter been stored on
        // its own, it would now stand at 32769.
        QCOMPARE(Counters::peek(db, QStringLiteral("NEXTUSERID")), 32768);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SYSTEMUSERS WHERE USERNAME = 'late'")), 0);
    }

    // Another till creates the same name (in another case) while this one
    // saves: its insert waits for the other till, then is told the name exists.
    void userCreatedMeanwhileByAnotherTill()
    {
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTUSERID = 10"));
        logIn(1, 1);
        UserAccounts ua;
        ua.load();
        // Tells the main thread when the other till's row is inserted but not yet committed, which
        // is the moment the save has to begin.
        std::promise<void> inserted;
        std::thread other([&] {
            // The other till needs a connection of its own: a transaction belongs to its
            // connection, and on a shared one the two inserts would not compete.
            auto c = DbConnection::open(env.settings());
            {
                Transaction tx(*c);
                c->execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (40, 'Mary', 'Mary Other')"));
                inserted.set_value();
                // Keeps the transaction open for a second after the signal, giving the save below
                // time to reach its insert while the name is still uncommitted.
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                tx.commit();
            }
            c->close();
        });
        // Without this wait the save could run before the other insert and create MARY itself, so
        // the outcome would depend on how the threads are scheduled.
        inserted.get_future().wait();
        UserAccountForm f = userForm(QStringLiteral("MARY"), QStringLiteral("mary12"), QStringLiteral("mary12"), QStringLiteral("3"),
                                     QStringLiteral("2"));
        const auto outcome = ua.save(f);
        // Joined before the first comparison: a failing QCOMPARE returns from the function at
        // once, and destroying a thread that is still joinable ends the whole program.
        other.join();
        QCOMPARE(outcome, UserAccounts::SaveOutcome::Refused);
        QCOMPARE(env.messages().texts(), QStringList{"User name already exists"});
        // Compared in lower case, so Mary and MARY would count as two. One row means that only the
        // other till's user was kept.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SYSTEMUSERS WHERE LOWER(USERNAME) = 'mary'")), 1);
    }

    void userLoad_data()
    {
        QTest::addColumn<int>("operatorId");
        QTest::addColumn<int>("operatorGroup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<UserAccounts::LoadOutcome>("outcome");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<QString>("ranking");
        using O = UserAccounts::LoadOutcome;
        // For an unknown name the form is made ready for a new user: the trimmed name is proposed
        // as the password, the group is empty and the ranking is 2.
        QTest::newRow("new name") << 1 << 1 << " newbie " << O::NewUser << QStringList() << "" << "newbie" << "" << "" << "2";
        // The password box comes back empty. That fits save(), where empty boxes leave the stored
        // password alone, so loading and saving at once changes no password.
        QTest::newRow("existing, any case") << 1 << 1 << "CLERK" << O::Loaded << QStringList() << "Cleo Clerk" << "" << "3" << "Clerks" << "2";
        QTest::newRow("pattern is no wildcard") << 1 << 1 << "cl%" << O::NewUser << QStringList() << "" << "cl%" << "" << "" << "2";
        // This refusal leaves the form exactly as it was; the expected values are the ones
        // userLoad() put there before the call.
        QTest::newRow("user 1 by another operator") << 3 << 3 << "admin" << O::Refused
                                                    << QStringList{"Account Higher than that of Logged on User"} << "before" << "typed"
                                                    << "7" << "before" << "5";
        QTest::newRow("user 1 by itself") << 1 << 1 << "admin" << O::Loaded << QStringList() << "Ada Admin" << "" << "1"
                                          << "Administrators" << "1";
        // Here the form is emptied instead, with group 0 and ranking 2, so nothing of the account
        // or of the earlier entries stays on show. Refused and ClassRefused differ in this.
        QTest::newRow("class above the operator's") << 2 << 2 << "ghost" << O::ClassRefused
                                                    << QStringList{"You are not allowed to edit user accounts in this class"} << ""
                                                    << "" << "0" << "" << "2";
        // The account exists but has no access row for this program: the name is loaded, the group
        // stays empty and the ranking is the default 2. An administrator can then give him a group
        // by saving.
        QTest::newRow("no group in this program") << 1 << 1 << "other" << O::Loaded << QStringList() << "Otto Other" << "" << ""
                                                  << "" << "2";
    }
    void userLoad()
    {
        QFETCH(int, operatorId);
        QFETCH(int, operatorGroup);
        QFETCH(QString, name);
        QFETCH(UserAccounts::LoadOutcome, outcome);
        QFETCH(QStringList, texts);
        QFETCH(QString, fullName);
        QFETCH(QString, password);
        QFETCH(QString, groupId);
        QFETCH(QString, groupName);
        QFETCH(QString, ranking);
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        logIn(operatorId, operatorGroup);
        UserAccounts ua;
        ua.load();
        // The comparison holds because the three operators of this table belong to groups whose
        // class equals their id. It is no general rule: the group Auditors in the next test has id
        // 4 and class 1.
        QCOMPARE(ua.operatorClass(), operatorGroup);
        UserAccountForm f;
        f.userName = name;
        // Marks the form with values that the accounts do not have, so that a field left alone, a
        // field cleared and a field loaded can be told apart.
        f.fullName = QStringLiteral("before");
        f.password = QStringLiteral("typed");
        f.conPass = QStringLiteral("typed");
        f.groupId = QStringLiteral("7");
        f.groupName = QStringLiteral("before");
        f.ranking = QStringLiteral("5");
        QCOMPARE(ua.loadUser(f), outcome);
        QCOMPARE(env.messages().texts(), texts);
        QCOMPARE(f.fullName, fullName);
        QCOMPARE(f.password, password);
        QCOMPARE(f.groupId, groupId);
        QCOMPARE(f.groupName, groupName);
        QCOMPARE(f.ranking, ranking);
        // The stored password is never handed out.
        if (outcome == UserAccounts::LoadOutcome::Loaded) QCOMPARE(f.conPass, QString());
    }

    void userLoadGroupList()
    {
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        test::addGroup(env.db(), 4, QStringLiteral("Auditors"), 1);
        logIn(1, 1);
        UserAccounts ua;
        ua.load();
        // Sorted by name, not by id: Auditors, added last with id 4, comes second.
        QCOMPARE(ua.groupNames(), (QStringList{"Administrators", "Auditors", "Clerks", "Supervisors"}));
        // Only user 1 is offered group 1.
        test::addUser(env.db(), 9, QStringLiteral("boss"), QStringLiteral("Bo Boss"), QStringLiteral("boss12"));
        test::addAccess(env.db(), 9, 1, 4, 1);
        logIn(9, 4);
        ua.load();
        // User 9 is of class 1 through the group Auditors, the same class as user 1. The missing
        // Administrators in his list below is therefore due to his user id and not to his class.
        QCOMPARE(ua.operatorClass(), 1);
        QCOMPARE(ua.groupNames(), (QStringList{"Auditors", "Clerks", "Supervisors"}));
        // An operator of class 2 sees classes 2 and up.
        logIn(2, 2);
        ua.load();
        QCOMPARE(ua.groupNames(), (QStringList{"Clerks", "Supervisors"}));
        // Without authorisations sought every class may be edited.
        test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
        ua.load();
        // The session still has operator 2 of group 2. Only the branch setting has changed, and
        // load() had to run again to take it in.
        QCOMPARE(ua.operatorClass(), 1);
        // An operator without an account gets the fewest rights.
        logIn(55, 1);
        ua.load();
        QCOMPARE(env.messages().texts(), QStringList{"Administrator's user account not found"});
        QCOMPARE(env.messages().titles(), QStringList{"User Account Error"});
        // The session says group 1, yet the class is 3: without an account row the group in the
        // session is not believed. The logIn() before it has also turned the seeking of
        // authorisations on again.
        QCOMPARE(ua.operatorClass(), 3);
    }

    void userDelete_data()
    {
        QTest::addColumn<int>("operatorId");
        QTest::addColumn<int>("operatorGroup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("deactivated");  // the user id deactivated, 0: none
        // The name is typed in another case than it is stored, and the question shows the full
        // name from the account, so the operator can see whose record it is.
        QTest::newRow("confirmed") << 1 << 1 << "Clerk" << true << QStringList{"Are You Sure You Want To Delete Cleo Clerk's Record"}
                                   << QStringList{"Delete User Account"} << 3;
        QTest::newRow("not confirmed") << 1 << 1 << "clerk" << false << QStringList{"Are You Sure You Want To Delete Cleo Clerk's Record"}
                                       << QStringList{"Delete User Account"} << 0;
        // No question is asked for a name that finds nobody, although an answer Yes is waiting.
        QTest::newRow("no such user") << 1 << 1 << "nobody" << true << QStringList() << QStringList() << 0;
        // In a LIKE pattern the underscore stands for one character, so cl_rk would have found
        // clerk and deactivated him.
        QTest::newRow("pattern is no wildcard") << 1 << 1 << "cl_rk" << true << QStringList() << QStringList() << 0;
        QTest::newRow("user 1 by another operator") << 3 << 3 << "admin" << true
                                                    << QStringList{"Account Higher than that of Logged on User"}
                                                    << QStringList{"User Account Error"} << 0;
        QTest::newRow("class above the operator's") << 2 << 2 << "ghost" << true
                                                    << QStringList{"You are not allowed to edit user accounts in this class"}
                                                    << QStringList{"User Accounts Error"} << 0;
    }
    void userDelete()
    {
        QFETCH(int, operatorId);
        QFETCH(int, operatorGroup);
        QFETCH(QString, name);
        QFETCH(bool, yes);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, titles);
        QFETCH(int, deactivated);
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        logIn(operatorId, operatorGroup);
        UserAccounts ua;
        ua.load();
        // The answer is queued before the call because remove() asks its question while it runs.
        // In the rows that are refused beforehand it is simply not used.
        env.messages().answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        UserAccountForm f;
        f.userName = name;
        QCOMPARE(ua.remove(f), deactivated != 0);
        QCOMPARE(env.messages().texts(), texts);
        QCOMPARE(env.messages().titles(), titles);
        // One of the standard users is deactivated from the start, so the count is 1 when nothing
        // happens and 2 after a deletion.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SYSTEMUSERS WHERE DEACTIVATED <> 0")), deactivated ? 2 : 1);
        // Deleting a user only deactivates the account: the six access rows stay, including his.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM SYSTEMACCESS")), 6);
        if (deactivated) {
            const auto row = db.firstRow(QStringLiteral("SELECT PASSWORD, CREATEDBY FROM SYSTEMUSERS WHERE USERID = ?"), {deactivated});
            // The hash is replaced by a fixed text that is no argon2id hash, so the old password
            // clerk1 stops matching. The deactivated account could not be entered with it even
            // where only the password was looked at.
            QCOMPARE(row->value(0).toString(), QStringLiteral("@5MQWRT$9K"));
            QCOMPARE(row->value(1).toInt(), operatorId);
            QVERIFY(!PasswordMatches(QStringLiteral("clerk1"), row->value(0)));
            QCOMPARE(f.userName, QString());
        }
    }

    void chooseGroup_data()
    {
        QTest::addColumn<QString>("onEntry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<int>("authoriserGroup");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<UserAccounts::Choice>("choice");
        using C = UserAccounts::Choice;
        // The fake would refuse here, but it is never asked: the name is the same as on entry, so
        // nothing needs authorising.
        QTest::newRow("unchanged: no authorisation") << "Clerks" << "Clerks" << false << 2 << 0 << "3" << "Clerks" << QStringList() << C::Taken;
        // Typed in lower case and found all the same; the form then shows the stored spelling,
        // Supervisors, and the id 2.
        QTest::newRow("changed, authorised") << "Clerks" << "supervisors" << true << 2 << 1 << "2" << "Supervisors" << QStringList()
                                             << C::Taken;
        // A refusal empties both id and name instead of putting Clerks back. An empty group is
        // refused by save(), so the operator has to choose again.
        QTest::newRow("changed, refused") << "Clerks" << "Supervisors" << false << 2 << 1 << "" << ""
                                          << QStringList{"User account does not have administrative rights"} << C::Refused;
        // Authorisation is asked once although no such group exists: the request comes before the
        // search. The pattern Cl% does not find Clerks.
        QTest::newRow("no such group") << "Clerks" << "Cl%" << true << 2 << 1 << "" << "" << QStringList() << C::NotFound;
        QTest::newRow("administrators by group 1") << "Clerks" << "Administrators" << true << 1 << 1 << "1" << "Administrators"
                                                   << QStringList() << C::Taken;
        // The authorisation itself succeeds, but the group Administrators takes an authoriser of
        // group 1. This refusal puts back the group held on entry, 3 and Clerks, unlike the plain
        // refusal above, which empties the form.
        QTest::newRow("administrators by group 2") << "Clerks" << "Administrators" << true << 2 << 1 << "3" << "Clerks"
                                                   << QStringList{"User not an administrator"} << C::Refused;
    }
    void chooseGroup()
    {
        QFETCH(QString, onEntry);
        QFETCH(QString, typed);
        QFETCH(bool, authorised);
        QFETCH(int, authoriserGroup);
        QFETCH(int, asked);
        QFETCH(QString, groupId);
        QFETCH(QString, groupName);
        QFETCH(QStringList, texts);
        QFETCH(UserAccounts::Choice, choice);
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        logIn(1, 1);
        FakeAuthoriser auth{authorised, authoriserGroup};
        auth.install();
        UserAccounts ua;
        ua.load();
        UserAccountForm f;
        f.groupId = QStringLiteral("3");
        f.groupName = onEntry;
        // Notes the group as it is on entry, for chooseGroup() to compare with and, in one case,
        // to put back. The typed name must be set only afterwards, or the two would be equal and
        // nothing would be asked.
        ua.enterGroup(f);
        f.groupName = typed;
        QCOMPARE(ua.chooseGroup(f), choice);
        QCOMPARE(auth.shown, asked);
        QCOMPARE(f.groupId, groupId);
        QCOMPARE(f.groupName, groupName);
        QCOMPARE(env.messages().texts(), texts);
    }

    void rankingChange_data()
    {
        QTest::addColumn<QString>("onEntry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("result");
        QTest::addColumn<UserAccounts::Choice>("choice");
        using C = UserAccounts::Choice;
        // A lower number is a higher rank, so going from 2 to 1 needs authorisation and going from
        // 2 to 3 does not.
        QTest::newRow("higher rank, authorised") << "2" << "1" << true << 1 << "1" << C::Taken;
        QTest::newRow("higher rank, refused") << "2" << "1" << false << 1 << "2" << C::Refused;
        QTest::newRow("lower rank") << "2" << "3" << false << 0 << "3" << C::Taken;
        // A text that is no number is put back to the ranking on entry, without a question and
        // without a message.
        QTest::newRow("not a number") << "2" << "x" << true << 0 << "2" << C::NotFound;
        // An empty ranking on entry counts as the default 2. Typing 1 is then a rise and is asked
        // for, and the refusal leaves 2 in the form, not the empty text.
        QTest::newRow("entry not a number") << "" << "1" << false << 1 << "2" << C::Refused;
    }
    void rankingChange()
    {
        QFETCH(QString, onEntry);
        QFETCH(QString, typed);
        QFETCH(bool, authorised);
        QFETCH(int, asked);
        QFETCH(QString, result);
        QFETCH(UserAccounts::Choice, choice);
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        logIn(1, 1);
        FakeAuthoriser auth{authorised, 1};
        auth.install();
        UserAccounts ua;
        UserAccountForm f;
        f.ranking = onEntry;
        // Remembers the ranking on entry, and so has to run before the typed value goes into the
        // form. The ranking check needs no load() first: it compares two numbers and asks for an
        // authorisation.
        ua.enterRanking(f);
        f.ranking = typed;
        QCOMPARE(ua.validateRanking(f), choice);
        QCOMPARE(auth.shown, asked);
        QCOMPARE(f.ranking, result);
        QCOMPARE(env.messages().texts(), asked && !authorised ? QStringList{"User account does not have administrative rights"}
                                                              : QStringList());
    }

    // ---- User groups ----------------------------------------------------------

    void groupSave_data()
    {
        QTest::addColumn<int>("operatorClass");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("classText");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("outcome");  // UserGroups::SaveOutcome
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("classAfter");
        QTest::addColumn<int>("savedId");
        using O = UserGroups::SaveOutcome;
        // The id 0 stands for a new group, which gets 4, the next after the three standard groups.
        // After the save the form is ready for another new one: empty name, class 0, id 0.
        QTest::newRow("new group") << 2 << "Stock Clerks" << "3" << "0" << int(O::Saved) << QStringList() << "0" << 4;
        // Stored as "A very long group na", the first 20 characters. The cut is made without a
        // message.
        QTest::newRow("name cut to 20") << 2 << "A very long group name indeed" << "4" << "0" << int(O::Saved) << QStringList() << "0" << 4;
        QTest::newRow("no name") << 2 << "" << "3" << "0" << int(O::Refused) << QStringList{"Enter Group Name"} << "3" << 0;
        // The text x stays in the box for the user to correct. The two rows after this one put the
        // lowest class allowed there instead.
        QTest::newRow("class not a number") << 2 << "Stock" << "x" << "0" << int(O::FocusClass)
                                            << QStringList{"Invalid class. Enter numeric values."} << "x" << 0;
        QTest::newRow("class 0 of a new group") << 1 << "Stock" << "0" << "0" << int(O::FocusClass)
                                                << QStringList{"Invalid class. The class cannot be below 1."} << "1" << 0;
        // Class 1 has more rights than the operator's class 2. The box is corrected to 2, but the
        // save still stops, so the user sees the changed value before it is stored.
        QTest::newRow("class above the operator's rights") << 2 << "Stock" << "1" << "0" << int(O::FocusClass)
                                                           << QStringList{"Invalid class. The class cannot be below 2."} << "2" << 0;
        QTest::newRow("existing group") << 2 << "Clerks" << "4" << "3" << int(O::Saved) << QStringList() << "0" << 3;
    }
    void groupSave()
    {
        QFETCH(int, operatorClass);
        QFETCH(QString, name);
        QFETCH(QString, classText);
        QFETCH(QString, id);
        QFETCH(int, outcome);
        QFETCH(QStringList, texts);
        QFETCH(QString, classAfter);
        QFETCH(int, savedId);
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        logIn(1, 1);
        GroupForm f{name, classText, id};
        QCOMPARE(int(UserGroups::save(f, operatorClass)), outcome);
        QCOMPARE(env.messages().texts(), texts);
        for (const auto& b : env.messages().boxes) QCOMPARE(b.title, QStringLiteral("Group Error"));
        QCOMPARE(f.classText, classAfter);
        // Four groups only where a new one was created; the row that changes group 3 must leave
        // the count at three.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM POS_USERGROUPS")), savedId == 4 ? 4 : 3);
        if (savedId) {
            const auto row = db.firstRow(QStringLiteral("SELECT GROUPNAME, GROUPCLASSID, USERID, TIMETRANS FROM POS_USERGROUPS WHERE GROUPID = ?"),
                                         {savedId});
            QVERIFY(row);
            QCOMPARE(row->value(0).toString(), name.left(20));
            QCOMPARE(row->value(1).toInt(), classText.toInt());
            // The operator's user id, taken from the session. It is 1 in all rows, whatever class
            // is passed to save().
            QCOMPARE(row->value(2).toInt(), 1);
            QCOMPARE(row->value(3).toDate(), Clock::today());
            QCOMPARE(f.id, QStringLiteral("0"));
            QCOMPARE(f.name, QString());
        }
    }

    void groupIdsAreNeverReused()
    {
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        logIn(1, 1);
        GroupForm f{QStringLiteral("Temps"), QStringLiteral("3"), QStringLiteral("0")};
        QCOMPARE(UserGroups::save(f, 1), UserGroups::SaveOutcome::Saved);
        QCOMPARE(db.scalar(QStringLiteral("SELECT GROUPID FROM POS_USERGROUPS WHERE GROUPNAME = 'Temps'")).toInt(), 4);
        // The highest group goes; the next one still takes a new id.
        f = {QStringLiteral("Temps"), QString(), QString()};
        // Deleting goes by the id in the form, so the name has to be looked up first to bring it
        // there.
        UserGroups::lookUp(f);
        QCOMPARE(f.id, QStringLiteral("4"));
        env.messages().answer(MsgAnswer::Yes);
        QVERIFY(UserGroups::remove(f));
        f = {QStringLiteral("Casuals"), QStringLiteral("3"), QStringLiteral("0")};
        QCOMPARE(UserGroups::save(f, 1), UserGroups::SaveOutcome::Saved);
        // The highest id left is 3 again, so an id worked out from the table alone would be 4. The
        // 5 shows that a counter keeps the ids already given out, and the new group cannot inherit
        // anything recorded under the old id.
        QCOMPARE(db.scalar(QStringLiteral("SELECT GROUPID FROM POS_USERGROUPS WHERE GROUPNAME = 'Casuals'")).toInt(), 5);
        // Another workstation takes the next one.
        auto other = env.openSecond();
        {
            // The id is drawn inside a transaction and committed, so the counter has moved on for
            // the first connection too, though no group 6 is ever stored.
            Transaction tx(*other);
            QCOMPARE(UserGroups::NextGroupId(*other), 6);
            tx.commit();
        }
        // A group added outside the window lifts the counter past it.
        test::addGroup(db, 40, QStringLiteral("Imported"), 3);
        Transaction tx(db);
        // The counter alone would give 7 after the 6 taken above. The imported group 40 is higher,
        // so the next id is 41.
        QCOMPARE(UserGroups::NextGroupId(db), 41);
        // No group 41 has been stored in between, so it is the counter itself that has been lifted
        // to give 42.
        QCOMPARE(UserGroups::NextGroupId(db), 42);
    }

    void groupLookUpAndClass_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("classText");
        QTest::newRow("any case") << "cLERKS" << "3" << "3";
        // Not found gives id 0 and class 0, the state of a new group, without a message: typing an
        // unknown name is how a group is begun.
        QTest::newRow("no such group") << "Cashiers" << "0" << "0";
        QTest::newRow("pattern is no wildcard") << "Cl%" << "0" << "0";
        // The quotes must reach the database as part of the name. Put into the statement as text,
        // they would end the string early and the query would fail.
        QTest::newRow("a quote is a character") << "O'Neil's" << "0" << "0";
        // An empty name leaves the form untouched: the id stays empty instead of becoming 0, and
        // remove() takes an empty id as no group in hand.
        QTest::newRow("empty: nothing") << "" << "" << "";
    }
    void groupLookUpAndClass()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, classText);
        test::TestEnv env(test::securityModules());
        test::standardUsers(env.db());
        GroupForm f{name, QString(), QString()};
        UserGroups::lookUp(f);
        QCOMPARE(f.id, id);
        QCOMPARE(f.classText, classText);
        QVERIFY(env.messages().boxes.isEmpty());
    }

    void correctClass_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("operatorClass");
        QTest::addColumn<QString>("result");
        // Not a whole number: left as typed for the save to refuse.
        QTest::newRow("letter") << "x" << 1 << "x";
        QTest::newRow("letter, operator of class 4") << "x" << 4 << "x";
        // The class becomes the largest of three numbers: the one typed, the operator's class and
        // 1. Here 0 with operator class 1 gives 1; in the rows below, 1 with class 2 gives 2, and
        // 5 with class 2 stays 5.
        QTest::newRow("zero") << "0" << 1 << "1";
        QTest::newRow("below the operator") << "1" << 2 << "2";
        QTest::newRow("above the operator") << "5" << 2 << "5";
        // Even an operator class of 0 does not let a class 0 through; the floor of 1 holds by
        // itself.
        QTest::newRow("operator class 0") << "0" << 0 << "1";
    }
    void correctClass()
    {
        QFETCH(QString, typed);
        QFETCH(int, operatorClass);
        QFETCH(QString, result);
        GroupForm f{QStringLiteral("g"), typed, QStringLiteral("0")};
        UserGroups::correctClass(f, operatorClass);
        QCOMPARE(f.classText, result);
    }

    void groupDelete_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("no group in hand") << "" << true << QStringList() << false;
        // The users are looked for before the question, so the only message is the refusal and the
        // waiting Yes is not used.
        QTest::newRow("group with users") << "3" << true << QStringList{"This User Group cannot be deleted: users belong to it"} << false;
        QTest::newRow("group without users") << "5" << true << QStringList{"Are you sure you want to delete this User Group"} << true;
        QTest::newRow("not confirmed") << "5" << false << QStringList{"Are you sure you want to delete this User Group"} << false;
        // The id 0 of a new group is not caught beforehand: the question is asked, the deletion
        // finds no row, and that is reported.
        QTest::newRow("new group") << "0" << true << QStringList{"Are you sure you want to delete this User Group", "Group Not Found"} << false;
    }
    void groupDelete()
    {
        QFETCH(QString, id);
        QFETCH(bool, yes);
        QFETCH(QStringList, texts);
        QFETCH(bool, deleted);
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        test::addGroup(db, 5, QStringLiteral("Empty"), 3);
        // A user of the sibling program in group 5 there does not belong to ours.
        test::addAccess(db, 6, 2, 5, 1);
        // One module is granted both to group 5, which is to go, and to group 3, which stays. So
        // the test sees that the grants of the deleted group go with it and that no others do.
        const int m = test::addModule(db, QStringLiteral("Sales"), QStringLiteral("cmdSales"));
        test::grant(db, 5, m);
        test::grant(db, 3, m);
        env.messages().answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        // The name x belongs to no group, which shows that remove() works by the id alone.
        GroupForm f{QStringLiteral("x"), QStringLiteral("3"), id};
        QCOMPARE(UserGroups::remove(f), deleted);
        QCOMPARE(env.messages().texts(), texts);
        for (const auto& b : env.messages().boxes) QCOMPARE(b.title, QStringLiteral("Groups"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM POS_USERGROUPS WHERE GROUPID = 5")), deleted ? 0 : 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM POS_USERPERMISSIONS WHERE GROUPID = 5")), deleted ? 0 : 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM POS_USERPERMISSIONS WHERE GROUPID = 3")), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM POS_USERGROUPS")), deleted ? 3 : 4);
    }

    // ---- System modules -------------------------------------------------------

    void modules()
    {
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        logIn(1, 1);
        const int sales = test::addModule(db, QStringLiteral("Sales"), QStringLiteral("cmdSales"));
        ModuleForm f{QStringLiteral("sALES"), QString(), QString()};
        // The lookup fills in id and menu name but leaves the name as typed. The save below then
        // stores sALES as the new name, so looking up and saving can change the case of a name.
        SystemModules::lookUp(f);
        QCOMPARE(f.id, QString::number(sales));
        QCOMPARE(f.menuName, QStringLiteral("cmdSales"));
        f.menuName.clear();
        // The menu name has been cleared after the lookup; an existing module is refused without
        // one just like a new one.
        QCOMPARE(SystemModules::save(f), SystemModules::SaveOutcome::Refused);
        QCOMPARE(env.messages().texts(), QStringList{"Enter the associated menu name"});
        QCOMPARE(env.messages().titles(), QStringList{"Module Error"});
        f.menuName = QStringLiteral("cmdToolSales");
        QCOMPARE(SystemModules::save(f), SystemModules::SaveOutcome::Saved);
        QCOMPARE(db.scalar(QStringLiteral("SELECT MENUNAME FROM POS_SYSTEMMODULES WHERE MODULEID = ?"), {sales}).toString(),
                 QStringLiteral("cmdToolSales"));
        // The typed text becomes the name.
        QCOMPARE(db.scalar(QStringLiteral("SELECT MODULENAME FROM POS_SYSTEMMODULES WHERE MODULEID = ?"), {sales}).toString(),
                 QStringLiteral("sALES"));
        QCOMPARE(f.id, QStringLiteral("0"));
        env.messages().clear();
        f = {QString(), QStringLiteral("x"), QStringLiteral("0")};
        QCOMPARE(SystemModules::save(f), SystemModules::SaveOutcome::Refused);
        QCOMPARE(env.messages().texts(), QStringList{"Enter Module Name"});
        // A new module: the name cut to 50, no FRIENDINDEX of ours.
        const QString longName = QString(60, QLatin1Char('m'));
        f = {longName, QStringLiteral("typed before"), QString()};
        SystemModules::lookUp(f);
        // An unknown name gives id 0, and the menu name typed before is dropped, so a new module
        // cannot take over the menu name of the entry before it.
        QCOMPARE(f.id, QStringLiteral("0"));
        QCOMPARE(f.menuName, QString());
        f.menuName = QStringLiteral("cmdReceive");
        QCOMPARE(SystemModules::save(f), SystemModules::SaveOutcome::Saved);
        const auto row = db.firstRow(QStringLiteral("SELECT MODULENAME, FRIENDINDEX, USERID, TIMETRANS FROM POS_SYSTEMMODULES WHERE MENUNAME = 'cmdReceive'"));
        QVERIFY(row);
        QCOMPARE(row->value(0).toString(), longName.left(50));
        QVERIFY(row->value(1).isNull());
        QCOMPARE(row->value(2).toInt(), 1);
        QCOMPARE(SystemModules::moduleNames(), (QStringList{longName.left(50), "sALES"}));
        // Delete: asked first; a module gone meanwhile is reported.
        env.messages().clear();
        f = {QStringLiteral("sales"), QString(), QString()};
        SystemModules::lookUp(f);
        // Takes the row away behind the form, which still holds the id. The question is asked all
        // the same, and only the deletion itself finds that nothing is left.
        db.execute(QStringLiteral("DELETE FROM POS_SYSTEMMODULES WHERE MODULEID = ?"), {sales});
        env.messages().answer(MsgAnswer::Yes);
        QVERIFY(!SystemModules::remove(f));
        QCOMPARE(env.messages().texts(), (QStringList{"Are you sure you want to delete this Module", "Module Not Found"}));
        QCOMPARE(env.messages().titles(), (QStringList{"Modules", "Modules"}));
        f = {longName.left(50), QString(), QString()};
        SystemModules::lookUp(f);
        env.messages().answer(MsgAnswer::Yes);
        QVERIFY(SystemModules::remove(f));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM POS_SYSTEMMODULES")), 0);
        f = {QString(), QString(), QString()};
        QVERIFY(!SystemModules::remove(f));  // nothing in hand
    }

    // ---- Group permissions ------------------------------------------------------

    void permissions()
    {
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        logIn(1, 1);
        // Adds a module and then sets its FRIENDINDEX by a separate update. That index decides
        // which groups may hold the module: it must not be below the group's class.
        auto module = [&](const QString& name, const QVariant& friendIndex) {
            const int id = test::addModule(db, name, QStringLiteral("cmd") + name);
            db.execute(QStringLiteral("UPDATE POS_SYSTEMMODULES SET FRIENDINDEX = ? WHERE MODULEID = ?"), {friendIndex, id});
            return id;
        };
        const int sales = module(QStringLiteral("Sales"), 3);
        const int receive = module(QStringLiteral("Receive"), 3);
        const int users = module(QStringLiteral("Users"), 1);
        // A null of type int, which is bound as NULL. A module without an index is offered to no
        // group, since a comparison with NULL is never true in SQL.
        const int noIndex = module(QStringLiteral("Loose"), QVariant(QMetaType::fromType<int>()));
        const int prices = module(QStringLiteral("Prices"), 2);
        test::grant(db, 3, users);  // held although its index is below the class
        GroupGrants gg = UserPermissions::load(QStringLiteral("CLERKS"), 1);
        QCOMPARE(gg.groupId, 3);
        QCOMPARE(gg.groupClass, 3);
        // Clerks are of class 3, so of the indexes 3, 3, 1, none and 2 only the two threes are
        // offered. They come sorted by name, Receive before Sales, although Sales was added first.
        QCOMPARE(gg.available, (QList<ModuleRow>{{receive, "Receive"}, {sales, "Sales"}}));
        // A grant already held is listed even where the index forbids a new one, so that it can be
        // seen and taken away.
        QCOMPARE(gg.granted, (QList<ModuleRow>{{users, "Users"}}));
        // No group of that name: nothing can be saved for it.
        gg = UserPermissions::load(QStringLiteral("Clerk%"), 1);
        QCOMPARE(gg.groupId, 0);
        QCOMPARE(gg.groupClass, 3);
        FakeAuthoriser auth{true, 1};
        auth.install();
        QVERIFY(!UserPermissions::save(0, {}, {sales}, 1));
        QCOMPARE(env.messages().texts(), QStringList{"Group Not Found"});
        QCOMPARE(env.messages().titles(), QStringList{"User Permissions"});
        // The group is checked before the authorisation, so nobody is called to authorise a save
        // that cannot succeed.
        QCOMPARE(auth.shown, 0);
        QVERIFY(!UserPermissions::save(77, {}, {sales}, 1));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM POS_USERPERMISSIONS WHERE GROUPID IN (0, 77)")), 0);
        // A refused authorisation writes nothing and says nothing more.
        env.messages().clear();
        auth.authorised = false;
        // The second argument lists the modules to take away, the third those to grant. The one
        // grant present beforehand, Users, is still there afterwards, so neither half was carried
        // out.
        QVERIFY(!UserPermissions::save(3, {receive, users}, {sales}, 1));
        QCOMPARE(auth.shown, 1);
        QVERIFY(env.messages().boxes.isEmpty());
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM POS_USERPERMISSIONS WHERE GROUPID = 3")), 1);
        // Granted: sales and receive; users taken away; a module the group
        // may not hold is not granted even when asked for.
        auth.authorised = true;
        QVERIFY(UserPermissions::save(3, {users}, {sales, receive, prices, noIndex}, 1));
        QCOMPARE(env.messages().texts(), QStringList{"User permissions updated successfully"});
        QCOMPARE(env.messages().boxes.first().icon, MsgIcon::Information);
        const QString grants = QStringLiteral("SELECT COUNT(*) FROM POS_USERPERMISSIONS WHERE GROUPID = 3 AND MODULEID = ?");
        QCOMPARE(count(db, grants, {sales}), 1);
        QCOMPARE(count(db, grants, {receive}), 1);
        QCOMPARE(count(db, grants, {users}), 0);
        // Prices has index 2, below the class 3 of the group. The lists passed in are checked
        // again against the rule and not taken as they come, and the rest of the save goes through
        // without a word about it.
        QCOMPARE(count(db, grants, {prices}), 0);
        QCOMPARE(count(db, grants, {noIndex}), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT USERID FROM POS_USERPERMISSIONS WHERE GROUPID = 3 AND MODULEID = ?"), {sales}).toInt(), 1);
        // Saving again has nothing to save: it says so, asks nobody and
        // writes nothing; the removed module shows in neither list.
        env.messages().clear();
        const int asked = auth.shown;
        // Both modules are already held, so the request contains no change. The result is false
        // although nothing went wrong; a caller learns the difference only from the message.
        QVERIFY(!UserPermissions::save(3, {}, {sales, receive}, 1));
        QCOMPARE(env.messages().texts(), QStringList{"There are no permission changes to save"});
        QCOMPARE(env.messages().titles(), QStringList{"User Permissions"});
        QCOMPARE(auth.shown, asked);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM POS_USERPERMISSIONS")), 2);
        gg = UserPermissions::load(QStringLiteral("clerks"), 1);
        QCOMPARE(gg.available, QList<ModuleRow>());
        // Users is gone from both lists: its grant was taken away, and its index 1 is below class
        // 3, so it cannot be offered again.
        QCOMPARE(gg.granted, (QList<ModuleRow>{{receive, "Receive"}, {sales, "Sales"}}));
        // An operator of class 2 sees the groups of class 2 and up.
        QCOMPARE(UserPermissions::groupNames(2), (QStringList{"Clerks", "Supervisors"}));
        gg = UserPermissions::load(QStringLiteral("Supervisors"), 2);
        // The class of Supervisors is 2, so Prices with index 2 is now offered along with the two
        // modules of index 3. Users with 1 and the module without an index stay out.
        QCOMPARE(gg.available, (QList<ModuleRow>{{prices, "Prices"}, {receive, "Receive"}, {sales, "Sales"}}));
    }

    void schemaSettings()
    {
        test::TestEnv env(test::securityModules());
        // The delivered database: no fiscal password shared by everybody, and
        // the group counter.
        QVERIFY(env.db().scalar(QStringLiteral("SELECT DEFAULTFISCALPASSWORD FROM SETUP")).isNull());
        // The counter starts at 1 in a database that has no groups yet.
        QCOMPARE(Counters::peek(env.db(), QStringLiteral("NEXTGROUPID")), 1);
    }
};

}  // namespace tst_useradmin

// No real window is opened here: the authorisation dialog is answered by the opener and the
// message boxes take their queued answers, so the tests can run without a GUI application.
QM_TEST_GUILESS_MAIN(tst_useradmin::TstUserAdmin)
#include "tst_useradmin.moc"
