// The session: begun at login, replaced whole by an operator change, ended by
// log off and by a branch switch (both close the main window); at each step
// nothing of the session before survives, down to the parts the new one has
// none of (a user without a group, a till without Printers.ini, a database
// without a local branch).
#include "answering.h"
#include "core/apperror.h"
#include "core/branchservers.h"
#include "core/gates.h"
#include "core/windows.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/sessionwriter.h"
#include "core/startup.h"
#include "security/access.h"
#include "securityfixture.h"
#include "testsupport.h"
#include "testmain.h"

#include <QtTest>

namespace tst_session {

using namespace qm;
using namespace qm::security;

class TstSession : public QObject {
    Q_OBJECT

    test::FakeMainWindow m_main;

    static void logIn(const QString& user, const QString& password)
    {
        QCOMPARE(Login::run(user, password, LoginHooks{}), LoginOutcome::LoggedIn);
        Login::startSession();
    }

    static void verifyNoSession()
    {
        QVERIFY(!hasSession());
        try {
            (void)session();
            QFAIL("a session was read after it ended");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), QStringLiteral("424 Object required"));
        }
    }

private Q_SLOTS:
    void initTestCase() { useFastPasswordHashing(true); }
    void init() { setMainWindowAccessor([this](bool) { return &m_main; }); }
    void cleanup() { setMainWindowAccessor(nullptr); }

    void eachStepReplacesTheWholeSession()
    {
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        db.execute(QStringLiteral("UPDATE BRANCHES SET LOCAL = 0"));
        db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, ORGANIZATIONNAME, LOCAL, STREET, AREA, CITY, "
                                  "PHONENO, EMAILADDRESS, CLIENTID) VALUES (7, 'Harbour', 'Quillo Ltd', 1, 'Quay 1', 'Docks', "
                                  "'Port', '555', 'harbour@example.com', 5)"));
        env.writeFile(QStringLiteral("Printers.ini"), "POSPRINTER=TM-T20\r\nLABELPRINTER=Zebra\r\nIS80COLPRN=1\r\n");
        // Tillno.ini as the program reads it at start.
        env.writeFile(QStringLiteral("Tillno.ini"), "TILLNO=3\r\nQEL-EFT-TERMINALID=TID-3\r\nSTOCKLOCATIONID=2\r\n");
        Startup::readTillSettings();
        endSession();  // the program starts without one
        verifyNoSession();

        // Login.
        logIn(QStringLiteral("admin"), QStringLiteral("secret1"));
        QVERIFY(hasSession());
        const Session first = session();
        QCOMPARE(first.user.id, 1);
        QCOMPARE(first.user.fullName, QStringLiteral("Ada Admin"));
        QCOMPARE(first.user.groupId, 1);
        QCOMPARE(first.tillNo, 3);
        QCOMPARE(first.eftTerminalId, QStringLiteral("TID-3"));
        QCOMPARE(first.stocktakeWarehouse, 2);
        QCOMPARE(Login::mainCaption(), QStringLiteral("Quillomart  - Branch: 7 - Harbour  Operator: Ada Admin  Till No: 3"));
        QCOMPARE(first.printers.pos, QStringLiteral("TM-T20"));
        QCOMPARE(first.printers.label, QStringLiteral("Zebra"));
        QVERIFY(first.printers.is80Columns);
        QCOMPARE(first.branch.branchNo, QStringLiteral("7"));
        QCOMPARE(first.branch.name, QStringLiteral("Harbour"));
        QCOMPARE(first.branch.clientId, 5);

        // Operator change to a user with no group in this program: the till,
        // printers and branch stay; the user is all new, his group too.
        QCOMPARE(PosLogin::onOk(QStringLiteral("other"), QStringLiteral("other1")), PosLoginOutcome::Changed);
        const Session second = session();
        QVERIFY(second.number != first.number);
        QCOMPARE(second.user.id, 6);
        QCOMPARE(second.user.fullName, QStringLiteral("Otto Other"));
        QCOMPARE(second.user.groupId, 0);
        QCOMPARE(second.tillNo, 3);
        QCOMPARE(second.eftTerminalId, first.eftTerminalId);
        QCOMPARE(second.printers.pos, first.printers.pos);
        QCOMPARE(PosLogin::mainCaption(), QStringLiteral("Quillomart         Branch:  7 - Harbour  Operator: Otto Other  Till No: 3"));
        QCOMPARE(second.branch.name, first.branch.name);
        // A refused change leaves the session as it was.
        QCOMPARE(PosLogin::onOk(QStringLiteral("clerk"), QStringLiteral("wrong1")), PosLoginOutcome::WrongPassword);
        QCOMPARE(session().number, second.number);
        QCOMPARE(session().user.id, 6);

        // Log off (the main window closes) ends it.
        QVERIFY(MainWindow::closeProcedure(1));
        verifyNoSession();

        // A login that was refused after one that was let in begins nobody's
        // session: not the one let in before it.
        g().DbConnection = env.openSecond();
        QCOMPARE(Login::run(QStringLiteral("admin"), QStringLiteral("secret1"), LoginHooks{}), LoginOutcome::LoggedIn);
        QCOMPARE(Login::run(QStringLiteral("clerk"), QStringLiteral("wrong1"), LoginHooks{}), LoginOutcome::Refused);
        QVERIFY_THROWS_EXCEPTION(AppError, Login::startSession());
        verifyNoSession();

        // The next login on a till whose Printers.ini has gone: no printers,
        // not the ones of the session before.
        QFile::remove(env.file(QStringLiteral("Printers.ini")));
        env.messages().clear();
        logIn(QStringLiteral("clerk"), QStringLiteral("clerk1"));
        QCOMPARE(env.messages().texts(), QStringList{QStringLiteral("Failed to load Printer")});
        const Session third = session();
        QVERIFY(third.number != second.number && third.number != first.number);
        QCOMPARE(third.user.id, 3);
        QCOMPARE(third.user.groupId, 3);
        QCOMPARE(third.printers.pos, QString());
        QCOMPARE(third.printers.label, QString());
        QVERIFY(!third.printers.is80Columns);
        QCOMPARE(third.branch.branchNo, QStringLiteral("7"));

        // Closing the main window with other windows open, answered No, keeps
        // the session (the program goes on).
        env.messages().answer(MsgAnswer::No);
        QVERIFY(!MainWindow::closeProcedure(2));
        QCOMPARE(session().number, third.number);

        // Branch switch: the new server is set and the main window closes;
        // the session ends with it.
        setBranchServer(QStringLiteral("AIRPORT-SRV"));
        env.messages().answer(MsgAnswer::Yes);
        QVERIFY(MainWindow::closeProcedure(2));
        verifyNoSession();

        // The other server's database, whose local branch row is missing:
        // the next session has no branch, not the one switched away from.
        qm::db().execute(QStringLiteral("UPDATE BRANCHES SET LOCAL = 0"));
        logIn(QStringLiteral("admin"), QStringLiteral("secret1"));
        QCOMPARE(session().user.id, 1);
        QCOMPARE(session().branch.branchNo, QString());
        QCOMPARE(session().branch.name, QString());
        QCOMPARE(session().branch.clientId, 0);
        // And with one: that branch, whole.
        qm::db().execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL, CLIENTID) VALUES (8, 'Airport', 1, 0)"));
        QVERIFY(MainWindow::closeProcedure(1));
        g().DbConnection = env.openSecond();
        logIn(QStringLiteral("admin"), QStringLiteral("secret1"));
        QCOMPARE(session().branch.branchNo, QStringLiteral("8"));
        QCOMPARE(session().branch.name, QStringLiteral("Airport"));
        QCOMPARE(session().branch.street, QString());
        QCOMPARE(session().branch.organisation, QString());
        g().DbConnection.reset();
    }

    // The local branch row changed under a running session (the database
    // upgrade): the session's branch is read again, the user and till stay;
    // without a local row, or without a session, nothing changes.
    void reloadedBranchReplacesTheSessionsBranch()
    {
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        db.execute(QStringLiteral("UPDATE BRANCHES SET LOCAL = 0"));
        test::editSession([&](Session& edited) {
            edited.user.id = 3;
            edited.tillNo = 4;
            edited.branch.branchNo = QStringLiteral("1");
            edited.branch.name = QStringLiteral("Old");
        });
        const quint64 before = session().number;
        Login::reloadLocalBranch();
        QCOMPARE(session().number, before);
        QCOMPARE(session().branch.name, QStringLiteral("Old"));

        db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL, CITY, CLIENTID) VALUES (9, 'Upgraded', 1, 'Port', 2)"));
        Login::reloadLocalBranch();
        QCOMPARE(session().branch.branchNo, QStringLiteral("9"));
        QCOMPARE(session().branch.name, QStringLiteral("Upgraded"));
        QCOMPARE(session().branch.city, QStringLiteral("Port"));
        QCOMPARE(session().branch.clientId, 2);
        QCOMPARE(session().user.id, 3);
        QCOMPARE(session().tillNo, 4);

        endSession();
        Login::reloadLocalBranch();
        verifyNoSession();
    }

    // An authorisation given in one session counts in no later one: after an
    // operator change, a log off and a branch switch the last authoriser is
    // nobody, so the rule that the operator may not authorise himself does
    // not refuse the new operator for an answer given before he came.
    void noAuthoriserOutlivesItsSession()
    {
        test::TestEnv env(test::securityModules());
        auto& db = env.db();
        test::standardUsers(db);
        test::editSession([&](Session& edited) { edited.tillNo = 3; });
        // The dialog's answer: user 6 (Otto Other), an administrator.
        int dialogs = 0;
        test::setAnsweringOpener([&](const QString& name, WindowMode) {
            if (name != QLatin1String("frmAuthorise")) return;
            ++dialogs;
            test::answerAuthorisation(6, true, true, 1);
        });
        const auto back = qScopeGuard([] { setWindowOpener({}); });
        const auto authoriseAtTheTill = [] {
            // Authorisation asked elsewhere, but not sought at this branch:
            // only an authoriser of this session could refuse the operator.
            test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
            test::setBranchSetting(&BranchSettings::authoriseElsewhere, true);
            return authorise(Gate::Authorisation);
        };
        const auto verifyNobodyAuthorised = [] {
            const Authorisation standing = givenWithoutAsking();
            QCOMPARE(standing.by, 0);
            QCOMPARE(standing.groupId, 0);
        };

        struct Step {
            const char* name;
            std::function<void()> run;  // ends or replaces the session of user 1
        };
        const QList<Step> steps{
            {"operator change", [] { QCOMPARE(PosLogin::onOk(QStringLiteral("other"), QStringLiteral("other1")), PosLoginOutcome::Changed); }},
            {"log off",
             [&env] {
                 QVERIFY(MainWindow::closeProcedure(1));
                 g().DbConnection = env.openSecond();
                 logIn(QStringLiteral("other"), QStringLiteral("other1"));
             }},
            {"branch switch",
             [&env] {
                 setBranchServer(QStringLiteral("AIRPORT-SRV"));
                 env.messages().answer(MsgAnswer::Yes);
                 QVERIFY(MainWindow::closeProcedure(2));
                 logIn(QStringLiteral("other"), QStringLiteral("other1"));
             }},
        };
        for (const Step& step : steps) {
            logIn(QStringLiteral("admin"), QStringLiteral("secret1"));
            test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
            const std::optional<Authorisation> given = authorise(Gate::Supervisor);
            QVERIFY2(given && given->by == 6, step.name);
            step.run();
            QVERIFY2(!QTest::currentTestFailed(), step.name);
            QCOMPARE(session().user.id, 6);
            verifyNobodyAuthorised();
            env.messages().clear();
            const std::optional<Authorisation> next = authoriseAtTheTill();
            QVERIFY2(next, qPrintable(QString::fromLatin1(step.name) + QLatin1Char(' ') + env.messages().texts().join('|')));
            QCOMPARE(next->by, 0);
            QVERIFY(env.messages().boxes.isEmpty());
            QVERIFY(MainWindow::closeProcedure(1));
            g().DbConnection = env.openSecond();
        }
        QCOMPARE(dialogs, steps.size());
        g().DbConnection.reset();
    }
};

}  // namespace tst_session

QM_TEST_MAIN(tst_session::TstSession)
#include "tst_session.moc"
