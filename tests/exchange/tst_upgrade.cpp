// The upgrade from the previous version on a small old database: the users
// merged (the administrator logs in with the password typed for the run,
// the others wait for a new one), the year and its 13 periods, the debtor
// accounts renumbered with every row that names them, each document row's
// period by its date, all or nothing, once, and one run at a time.
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "exchange/ui/frmconvertversion4.h"
#include "exchange/ui/module.h"
#include "exchange/upgrade.h"
#include "exchangefixture.h"
#include "security/access.h"
#include "security/password.h"
#include "testmain.h"
#include "testsupport.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace tst_upgrade {

using namespace qm;
using namespace qm::exchange;

const QDate kToday(2024, 3, 10);  // a leap year

// The previous version's user tables, and what a database of it holds.
void makeOldDatabase(DbConnection& db, const QList<int>& debtorIds = {1, 5, 12, 30})
{
    db.execute("DELETE FROM SYSTEMUSERS");
    db.execute("DELETE FROM SYSTEMACCESS");
    db.execute("DELETE FROM DEBTORS");
    db.execute("DELETE FROM DEBTOR_BALS");
    db.execute("DELETE FROM ACC_FISCALPERIODS");
    db.execute("DELETE FROM ACC_ACCOUNTINGPERIODS");
    db.ddl("CREATE TABLE DISP_USERS (USERID INTEGER, USERNAME VARCHAR(30), FULLNAME VARCHAR(30), POSITION VARCHAR(30), "
           "PASSWORD VARCHAR(50), GROUPID INTEGER, USERRANKING INTEGER)");
    db.ddl("CREATE TABLE POS_USERS (USERID INTEGER, USERNAME VARCHAR(30), FULLNAME VARCHAR(30), POSITION VARCHAR(30), "
           "PASSWORD VARCHAR(50), GROUPID INTEGER, USERRANKING INTEGER, SUPERVISOR INTEGER)");
    const QString disp = "INSERT INTO DISP_USERS (USERID, USERNAME, FULLNAME, POSITION, PASSWORD, GROUPID, USERRANKING) VALUES (?, ?, ?, ?, ?, ?, ?)";
    db.execute(disp, {1, "admin", "Ann Admin", "Owner", "QXZY", 1, 1});
    db.execute(disp, {2, "disp", "Dan Disp", "Pharmacist", "QXZY", 3, 2});
    const QString pos = "INSERT INTO POS_USERS (USERID, USERNAME, FULLNAME, POSITION, PASSWORD, GROUPID, USERRANKING, SUPERVISOR) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    db.execute(pos, {1, "ADMIN", "Ann at the till", "Till", "ABCD", 2, 3, 1});
    db.execute(pos, {3, "till", "Tom Till", "Cashier", "ABCD", 1, 2, 0});
    for (int id : debtorIds) {
        const QVariant no = id == 30 ? QVariant("Sys00001") : id == 5 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QString("A%1").arg(id));
        db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, CLASSCODE) VALUES (?, ?, ?, 2)", {id, no, QString("Debtor %1").arg(id)});
        db.execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, ?, ?)",
                   {id, id * 10, id == 30 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(id * 11)});
    }
    if (debtorIds.contains(5)) {
        db.execute("INSERT INTO DEBTOR_BALSHISTORY (ACCOUNTID, PERIODEND, CLOSING_BALANCE) VALUES (5, ?, 50)", {QDate(2024, 1, 31)});
        db.execute("INSERT INTO DEBTOR_BALSHISTORY (ACCOUNTID, PERIODEND, CLOSING_BALANCE) VALUES (30, ?, 7)", {QDate(2024, 1, 31)});
        const QString line = "INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, ACCOUNTID, TIMETRANS, PERIODID) VALUES (?, 1, ?, ?, 99)";
        db.execute(line, {1, 5, QDate(2024, 2, 29)});
        db.execute(line, {2, 12, QDate(2023, 12, 31)});
        db.execute(line, {3, 30, QDate(2024, 7, 15)});
        db.execute(line, {4, 0, QDate(2025, 1, 5)});
        db.execute(line, {5, 1, QDate(2024, 1, 1)});
    }
}

struct Env {
    test::TestEnv env{exchangefixture::modules()};
    DbConnection& db() { return env.db(); }
    explicit Env(const QList<int>& debtorIds = {1, 5, 12, 30}) { makeOldDatabase(db(), debtorIds); }
    UpgradeInput input(const QString& importLines = {})
    {
        UpgradeInput in;
        in.adminPassword = "newpass1";
        in.operatorId = 9;
        in.today = kToday;
        if (!importLines.isNull()) {
            env.writeFile("users.txt", importLines.toUtf8());
            in.importFile = env.file("users.txt");
        }
        return in;
    }
    QStringList rows(const QString& sql)
    {
        QStringList out;
        QSqlQuery q = db().exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? "null" : q.value(i).typeId() == QMetaType::QDate || q.value(i).typeId() == QMetaType::QDateTime
                                                             ? q.value(i).toDate().toString(Qt::ISODate)
                                                             : q.value(i).toString());
            out << cells.join('|');
        }
        return out;
    }
    // What a run that changed nothing leaves as it was.
    void verifyUntouched()
    {
        QVERIFY(isPreviousVersion(db()));
        QCOMPARE(rows("SELECT COUNT(*) FROM SYSTEMUSERS"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM ACC_ACCOUNTINGPERIODS"), QStringList{"0"});
        QCOMPARE(rows("SELECT ACCOUNTID FROM DEBTORS ORDER BY ACCOUNTID"), (QStringList{"1", "5", "12", "30"}));
        QCOMPARE(rows("SELECT DISTINCT PERIODID FROM TRANSACTIONS"), QStringList{"99"});
    }
};

// The run, its error as the test's failure.
UpgradeReport upgrade(DbConnection& db, const UpgradeInput& in)
{
    try {
        return upgradeToVersion6(db, in);
    } catch (const AppError& e) {
        qWarning("%s", qPrintable(e.text()));
        throw;
    }
}

class TstUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        security::useFastPasswordHashing(true);
        module().windows();
    }

    void usersMerged()
    {
        Env f;
        const UpgradeReport r = upgrade(f.db(), f.input("disp,5\n\n   \n"));
        QCOMPARE(r.administrator, QStringLiteral("admin"));
        QCOMPARE(r.usersToReset, (QStringList{"disp", "till"}));
        // The dispensing side's name, names and ranking; the till's supervisor flag.
        QCOMPARE(f.rows("SELECT USERID, USERNAME, FULLNAME, POSITION, GROUPID, USERRANKING, SUPERVISOR, FISCALUSERID, FISCALPASSWORD, "
                        "DEACTIVATED, CREATEDBY, TIMETRANS FROM SYSTEMUSERS ORDER BY USERID"),
                 (QStringList{"1|admin|Ann Admin|Owner|1|1|1|1|null|0|9|2024-03-10",
                              "2|disp|Dan Disp|Pharmacist|5|2|0|1|null|0|9|2024-03-10",
                              "3|till|Tom Till|Cashier|1|2|0|1|null|0|9|2024-03-10"}));
        QCOMPARE(f.rows("SELECT SYSTEMID, SYSTEMNAME FROM SYSTEMS ORDER BY SYSTEMID"), (QStringList{"1|QUILLOMART", "2|CORVANTIX"}));
        // One access row per side a user came from; group 1 moved to 4 but for user 1.
        QCOMPARE(f.rows("SELECT USERID, SYSTEMID, USERGROUPID, USERRANKING FROM SYSTEMACCESS ORDER BY USERID, SYSTEMID"),
                 (QStringList{"1|1|2|3", "1|2|1|1", "2|2|5|2", "3|1|4|2"}));
        // The administrator logs in with the password typed for the run; the
        // others' passwords are unknown and already expired.
        const auto pw = [&](int id) { return f.db().scalar("SELECT PASSWORD FROM SYSTEMUSERS WHERE USERID = ?", {id}); };
        QVERIFY(security::PasswordMatches("NEWPASS1", pw(1)));
        for (int id : {2, 3}) {
            QVERIFY(!security::PasswordMatches("QXZY", pw(id)));
            QVERIFY(!security::PasswordMatches("ABCD", pw(id)));
            QVERIFY(!pw(id).toString().isEmpty());
        }
        QCOMPARE(f.rows("SELECT USERID, PASSWORDEXPIRY FROM SYSTEMUSERS ORDER BY USERID"),
                 (QStringList{"1|null", "2|2024-03-09", "3|2024-03-09"}));
        QVERIFY(!f.db().tableExists("DISP_USERS"));
        QVERIFY(!f.db().tableExists("POS_USERS"));
        // A user added later takes a free number.
        QCOMPARE(Counters::peek(f.db(), "NEXTUSERID"), qint64(4));
    }

    // The merged users log in: the administrator with the password typed
    // for the run; another is told his password has expired.
    void mergedUsersLogIn()
    {
        Env f;
        upgrade(f.db(), f.input());
        const security::LoginOutcome admin = security::Login::run("ADMIN", "newpass1", {});
        QVERIFY2(admin == security::LoginOutcome::LoggedIn, qPrintable(f.env.messages().texts().join("; ")));
        security::Login::startSession();
        QCOMPARE(session().user.id, 1);
        QCOMPARE(security::Login::run("till", "whatever1", {}), security::LoginOutcome::Expired);
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("Your password is expired. please set a new one before you proceed"));
    }

    // Without any dispensing user the two programs' rows are written all
    // the same (before, none were, and nobody could be authorised).
    void programsWrittenWithoutDispensingUsers()
    {
        Env f;
        f.db().execute("DELETE FROM DISP_USERS");
        upgrade(f.db(), f.input());
        QCOMPARE(f.rows("SELECT SYSTEMID, SYSTEMNAME FROM SYSTEMS ORDER BY SYSTEMID"), (QStringList{"1|QUILLOMART", "2|CORVANTIX"}));
        QCOMPARE(f.rows("SELECT USERID, USERNAME FROM SYSTEMUSERS ORDER BY USERID"), (QStringList{"1|ADMIN", "3|till"}));
    }

    void yearAndPeriods()
    {
        Env f;
        f.db().execute("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID) VALUES (13, ?, ?, 4)",
                       {QDate(2030, 1, 1), QDate(2030, 1, 31)});
        upgrade(f.db(), f.input());
        QCOMPARE(f.rows("SELECT FISCALSTART, FISCALEND, USERID, AUTHORIZEDBY, TIMETRANS FROM ACC_FISCALPERIODS"),
                 QStringList{"2024-01-01|2024-12-31|1|1|2024-03-10"});
        QStringList periods;
        for (int n = 1; n <= 12; ++n)
            periods << QStringLiteral("%1|%2|%3|1").arg(n).arg(QDate(2024, n, 1).toString(Qt::ISODate), QDate(2024, n, QDate(2024, n, 1).daysInMonth()).toString(Qt::ISODate));
        periods << "13|2030-01-01|2030-01-31|4";  // there already: kept
        QCOMPARE(f.rows("SELECT ACCPERIODID, STARTDATE, ENDDATE, USERID FROM ACC_ACCOUNTINGPERIODS ORDER BY ACCPERIODID"), periods);
        QCOMPARE(f.rows("SELECT ENDDATE FROM ACC_ACCOUNTINGPERIODS WHERE ACCPERIODID = 2"), QStringList{"2024-02-29"});
    }

    // The system account is 1, the others 2 on in the order of their old
    // ids (old 1 among them); balances, closed periods and document rows
    // follow; each document row takes the period holding its date. An
    // account without a number (the previous version's exchange took
    // accounts in so) gets a free one, as every look-up finds an account by
    // its number.
    void debtorsRenumberedAndRowsFollow()
    {
        Env f;
        const UpgradeReport r = upgrade(f.db(), f.input());
        QCOMPARE(r.accounts, 3);
        QCOMPARE(f.rows("SELECT ACCOUNTID, ACCOUNTNO, SURNAME, FIRSTNAME, CLASSCODE, ONHOLD FROM DEBTORS ORDER BY ACCOUNTID"),
                 (QStringList{"1|SYS00001|SYSTEM|SYSTEM|1|1", "2|A1|Debtor 1|null|2|0", "3|A00003|Debtor 5|null|2|0", "4|A12|Debtor 12|null|2|0"}));
        const auto money = [&](const QString& sql) {
            QStringList out;
            QSqlQuery q = f.db().exec(sql);
            while (q.next()) out << QStringLiteral("%1|%2|%3").arg(q.value(0).toInt()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble());
            return out;
        };
        QCOMPARE(money("SELECT ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE FROM DEBTOR_BALS ORDER BY ACCOUNTID"),
                 (QStringList{"1|300|0", "2|10|11", "3|50|55", "4|120|132"}));
        QCOMPARE(f.rows("SELECT ACCOUNTID FROM DEBTOR_BALSHISTORY ORDER BY ACCOUNTID"), (QStringList{"1", "3"}));
        QCOMPARE(f.rows("SELECT TRANSNO, ACCOUNTID, PERIODID FROM TRANSACTIONS ORDER BY TRANSNO"),
                 (QStringList{"1|3|2", "2|4|0", "3|1|7", "4|0|13", "5|2|1"}));
    }

    void aDatabaseWithoutASystemAccountGetsOne()
    {
        Env f({7, 8});
        upgrade(f.db(), f.input());
        QCOMPARE(f.rows("SELECT ACCOUNTID, ACCOUNTNO, SURNAME, ONHOLD FROM DEBTORS ORDER BY ACCOUNTID"),
                 (QStringList{"1|SYS00001|SYSTEM|1", "2|A7|Debtor 7|0", "3|A8|Debtor 8|0"}));
        QCOMPARE(f.rows("SELECT ACCOUNTID FROM DEBTOR_BALS ORDER BY ACCOUNTID"), (QStringList{"1", "2", "3"}));
    }

    // "Change Numeric Acc First": the order of the temporary text ids.
    void numericFirstOrder_data()
    {
        QTest::addColumn<bool>("numericFirst");
        QTest::addColumn<QStringList>("oldIdsByNewId");  // the old id of new ids 2, 3, ...
        QTest::newRow("by the old ids") << false
                                        << QStringList{"101", "102", "103", "104", "105", "106", "107", "108", "109", "110", "111", "112"};
        QTest::newRow("by the temporary ids' text") << true
                                                    << QStringList{"101", "110", "111", "112", "102", "103", "104", "105", "106", "107", "108", "109"};
    }
    void numericFirstOrder()
    {
        QFETCH(bool, numericFirst);
        QFETCH(QStringList, oldIdsByNewId);
        Env f({101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112});
        UpgradeInput in = f.input();
        in.numericFirst = numericFirst;
        upgrade(f.db(), in);
        QStringList got;
        for (const QString& surname : f.rows("SELECT SURNAME FROM DEBTORS WHERE ACCOUNTID > 1 ORDER BY ACCOUNTID")) got << surname.mid(7);
        QCOMPARE(got, oldIdsByNewId);
    }

    // A failure forced at the run's last step (an import line naming no
    // user) undoes every step before it.
    void aFailureChangesNothing()
    {
        Env f;
        QVERIFY(!runUpgrade(f.db(), f.input("disp,5\nnobody,2\n")));
        QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
        QCOMPARE(f.env.messages().texts(), QStringList{"5 User import file: there is no user \"nobody\""});
        f.verifyUntouched();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("a second run") << "again" << kAlreadyVersion6;
        QTest::newRow("a database of version 6") << "version6" << kAlreadyVersion6;
        QTest::newRow("from the login while users exist") << "login" << "The database has users: an administrator runs the upgrade from the menu";
        QTest::newRow("without the administrator's password") << "nopassword" << "Type the administrator's new password (at least 5 characters)";
        QTest::newRow("an import file that is not there") << "nofile" << "53 File not found";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Env f;
        UpgradeInput in = f.input();
        if (kind == "again") {
            QVERIFY(runUpgrade(f.db(), in));
            f.env.messages().clear();
        } else if (kind == "version6") {
            f.db().ddl("DROP TABLE DISP_USERS");
        } else if (kind == "login") {
            f.db().execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, DEACTIVATED) VALUES (4, 'early', 0)");
            in.fromLogin = true;
        } else if (kind == "nopassword") {
            in.adminPassword = "abc";
        } else if (kind == "nofile") {
            in.importFile = f.env.file("missing.txt");
        }
        const QStringList before = f.rows("SELECT ACCOUNTID FROM DEBTORS ORDER BY ACCOUNTID");
        QVERIFY(!runUpgrade(f.db(), in));
        QCOMPARE(f.env.messages().texts(), QStringList{message});
        QCOMPARE(f.rows("SELECT ACCOUNTID FROM DEBTORS ORDER BY ACCOUNTID"), before);
    }

    // Two upgrades at once: the second waits for the first and is refused.
    void oneOfTwoAtOnceRuns()
    {
        Env f;
        auto first = f.env.openSecond();
        std::unique_ptr<QProcess> second;
        {
            Transaction tx(*first);
            upgrade(*first, f.input());
            second.reset(test::startTill(f.env, "secondUpgrade", {{"QM_UPGRADE_HELPER", "1"}}, nullptr));
            QVERIFY(test::waitForLockWaiters(f.db(), 1));
            tx.commit();
        }
        QCOMPARE(test::tillResult(*second), QStringLiteral("refused: ") + kAlreadyVersion6);
        QCOMPARE(f.rows("SELECT COUNT(*) FROM ACC_FISCALPERIODS"), QStringList{"1"});
        QCOMPARE(f.rows("SELECT COUNT(*) FROM SYSTEMUSERS"), QStringList{"3"});
    }

    void secondUpgrade()
    {
        // Runs only as a helper process of the test above.
        if (qEnvironmentVariable("QM_UPGRADE_HELPER").isEmpty()) QSKIP("helper only");
        setMessageService(std::make_shared<test::ScriptedMessages>());
        security::useFastPasswordHashing(true);
        Workstation::setProgramFolder(qEnvironmentVariable("QUILLOMART_HOME"));
        auto db = DbConnection::open(DbSettings::load());
        UpgradeInput in;
        in.adminPassword = "other1";
        in.today = kToday;
        QString result;
        try {
            upgradeToVersion6(*db, in);
            result = "ran";
        } catch (const UpgradeRefused& r) {
            result = "refused: " + r.text;
        } catch (const AppError& e) {
            result = "error: " + e.text();
        }
        printf("RESULT %s\n", qPrintable(result));
        fflush(stdout);
        db->close();
    }

    // The login on a database of the previous version (its users still in
    // the old tables, its documents there) sends it to the upgrade, as soon
    // as both boxes hold text, and offers no first administrator.
    void theLoginSendsItToTheUpgrade()
    {
        Env f;
        QString opened;
        security::LoginHooks hooks;
        hooks.openUpgrade = [&] { opened += "upgrade"; };
        hooks.openFirstAdministrator = [&] { opened += "first administrator"; };
        QVERIFY(!security::Login::offerFirstAdministrator(hooks));
        QCOMPARE(security::Login::run("anyone", "secret1", hooks), security::LoginOutcome::UpgradePending);
        QCOMPARE(opened, QStringLiteral("upgrade"));
        QCOMPARE(f.env.messages().texts(), QStringList{"The system is in the process of an upgrade to version 6"});
    }

    // The window from the login: the file asked for, the run, the closing
    // messages and Convert disabled.
    void windowFromTheLogin()
    {
        Env f;
        f.env.writeFile("users.txt", "till,6\n");
        Clock::setFixed(QDateTime(kToday, QTime(8, 0)));
        auto& reg = WindowRegistry::instance();
        auto* w = reg.window<frmConvertVersion4>("frmConvertVersion4");
        w->chooseFile = [&] { return f.env.file("users.txt"); };
        w->show();
        test::control<QCheckBox>(*w, "chkNumericAcc")->setChecked(false);
        test::typeInto(test::control<QLineEdit>(*w, "txtAdminPassword"), "secret12");
        auto* convert = test::control<QPushButton>(*w, "cmdConvert");
        QTest::mouseClick(convert, Qt::LeftButton);
        Clock::setFixed({});
        QCOMPARE(f.env.messages().texts().mid(0, 2),
                 (QStringList{"Select User import details files", "System Upgrade Successfully completed. Enjoy version 6"}));
        QVERIFY(f.env.messages().texts().value(2).contains("disp, till"));
        QVERIFY(!convert->isEnabled());
        QVERIFY(test::control<QLineEdit>(*w, "txtAdminPassword")->text().isEmpty());
        QCOMPARE(f.rows("SELECT USERID, GROUPID, CREATEDBY FROM SYSTEMUSERS ORDER BY USERID"),
                 (QStringList{"1|1|0", "2|3|0", "3|6|0"}));
        reg.unload("frmConvertVersion4");
    }
};

}  // namespace tst_upgrade

QM_TEST_MAIN(tst_upgrade::TstUpgrade)
#include "tst_upgrade.moc"
