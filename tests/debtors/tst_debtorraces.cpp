// One account per debtor number and one user per name, whatever the case they
// were typed in: the keys, the upgrade that adds them to an older database,
// and tills opening the same new number at the same moment.
#include "core/apperror.h"
#include "core/globals.h"
#include "debtorfixture.h"
#include "debtors/debtoraccounts.h"
#include "security/securityschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QProcess>
#include <QtTest>

namespace tst_debtorraces {

using namespace qm;
using namespace qm::debtors;

QList<SchemaModule> withUsers() { return fixture::modules() << security::schemaModule(); }

// The modules as an older program left them: the debtors and security
// modules without the steps that add the case-insensitive keys and after.
QList<SchemaModule> olderModules()
{
    QList<SchemaModule> m = withUsers();
    for (SchemaModule& module : m) {
        const int before = module.name == QLatin1String("debtors") ? 2 : module.name == QLatin1String("security") ? 3 : 0;
        module = test::stepsBefore(module, before);
    }
    return m;
}

int startWorkers(test::TestEnv& env, int workers, int numbers, std::vector<std::unique_ptr<QProcess>>& procs)
{
    for (int i = 0; i < workers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env.processEnvironment());
        p->start(QStringLiteral(QM_DEBTOR_WORKER), {QString::number(i), QString::number(numbers)});
        procs.push_back(std::move(p));
    }
    return workers;
}

// Every worker ended well; the accounts other than the system one are the
// given numbers once each, each with its balance row.
void checkAccounts(test::TestEnv& env, std::vector<std::unique_ptr<QProcess>>& procs, int numbers)
{
    for (auto& p : procs) {
        QVERIFY(p->waitForFinished(300000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    DbConnection& db = env.db();
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS WHERE ACCOUNTID > 1").toInt(), numbers);
    QCOMPARE(db.scalar("SELECT COUNT(DISTINCT LOWER(ACCOUNTNO)) FROM DEBTORS WHERE ACCOUNTID > 1").toInt(), numbers);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID > 1").toInt(), numbers);
    QCOMPARE(db.scalar("SELECT COUNT(DISTINCT GLACCOUNTID) FROM DEBTORS WHERE ACCOUNTID > 1").toInt(), numbers);
}

class TstDebtorRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysIgnoreCase_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("debtor number") << "INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO) VALUES (2, 'Ab12')"
                                       << "INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO) VALUES (3, 'aB12')";
        QTest::newRow("user name") << "INSERT INTO SYSTEMUSERS (USERID, USERNAME) VALUES (50, 'Mary')"
                                   << "INSERT INTO SYSTEMUSERS (USERID, USERNAME) VALUES (51, 'MARY')";
    }
    void keysIgnoreCase()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        test::TestEnv env(withUsers());
        env.db().execute(first);
        try {
            env.db().execute(second);
            QFAIL("the second row went in");
        } catch (const AppError& e) {
            QVERIFY2(isKeyConflict(e), qPrintable(e.text()));
        }
    }

    // An older database with a number or name twice: the upgrade stops and
    // names them, leaving the rows and the version as they were.
    void upgradeNamesDuplicates()
    {
        test::TestEnv env(olderModules());
        DbConnection& db = env.db();
        db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO) VALUES (2, 'Ab12')");
        db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO) VALUES (3, 'AB12')");
        SchemaRegistry current;
        for (const SchemaModule& m : withUsers()) current.add(m);
        try {
            current.upgrade(db);
            QFAIL("the upgrade went through");
        } catch (const AppError& e) {
            QVERIFY2(e.description().contains(QLatin1String("debtor account numbers")), qPrintable(e.text()));
            QVERIFY2(e.description().contains(QLatin1String("AB12"), Qt::CaseInsensitive), qPrintable(e.text()));
        }
        QCOMPARE(SchemaRegistry::installedVersion(db, QStringLiteral("debtors")), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS").toInt(), 3);
        db.execute("UPDATE DEBTORS SET ACCOUNTNO = 'AB13' WHERE ACCOUNTID = 3");
        current.upgrade(db);
        QVERIFY(SchemaRegistry::installedVersion(db, QStringLiteral("debtors")) >= 2);
    }

    // Two tills open the same new number (typed in different case) while a
    // third holds the next account id: one account, the other till told it
    // already exists.
    void twoTillsOneNewNumber()
    {
        test::TestEnv env(withUsers());
        fixture::addDebtorChart(env.db());
        test::LockHolder h(env);
        h.db->execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO) VALUES (2, 'HELD')");
        std::vector<std::unique_ptr<QProcess>> procs;
        startWorkers(env, 2, 1, procs);
        QVERIFY(test::waitForLockWaiters(env.db(), 2));
        h.tx.reset();  // rolled back: the id is free again
        checkAccounts(env, procs, 1);
    }

    // Eight tills opening the same ten numbers with nothing holding them back.
    void eightTillsFreeRunning()
    {
        test::TestEnv env(withUsers());
        fixture::addDebtorChart(env.db());
        std::vector<std::unique_ptr<QProcess>> procs;
        startWorkers(env, 8, 10, procs);
        checkAccounts(env, procs, 10);
    }
};

}  // namespace tst_debtorraces

QM_TEST_GUILESS_MAIN(tst_debtorraces::TstDebtorRaces)
#include "tst_debtorraces.moc"
