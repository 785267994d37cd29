// A change made at one end of the exchange is never undone by an older copy
// from the other: the central branch and a branch, each its own database,
// change an account through Account Info's save at given moments and send
// their files in either order, the same day and over days. A line older
// than the change here is passed over and named; the change reaches the
// other end; the same copy back changes nothing and names nothing. A VAT
// code or debtor class of other values at the two ends is named, and stays.
#include "core/dbconnection.h"
#include "core/money.h"
#include "core/workstation.h"
#include "debtors/debtoraccounts.h"
#include "exchange/branchexchange.h"
#include "branchfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

namespace tst_laterchanges {

using namespace qm;
using namespace qm::exchange;

using branchfixture::Branch;
using branchfixture::kToday;

const QDate kNextDay = kToday.addDays(1);

void at(const QDate& day, int hour) { Clock::setFixed(QDateTime(day, QTime(hour, 0))); }

// An account saved as Account Info's F2 saves it (added, or changed by its
// number): its id.
int saveAccount(Branch& b, const char* number, const char* surname, int limit, bool blocked)
{
    debtors::DebtorRecord r;
    r.accountNo = QString::fromLatin1(number);
    r.firstName = QStringLiteral("Ann");
    r.surname = QString::fromLatin1(surname);
    r.street = QStringLiteral("4 Hill Road");
    r.creditLimit = Money(limit);
    r.onHold = blocked;
    return debtors::saveDebtor(b.db(), debtors::readDebtorLedgerSetup(b.db()), r, 4);
}

// Create File with the upload date reset to the day before the first
// change (every account changed since then travels).
QByteArray fileOf(Branch& b)
{
    b.db().execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, INFOPRODUCT = 0, INFODEBTORS = 1"), {kToday.addDays(-1)});
    return b.exportRun();
}

ImportedFile received(Branch& b, int source, const QByteArray& bytes)
{
    const ImportedFile done = b.receive(source, bytes);
    if (done.error) qWarning("%s", qPrintable(done.error->text()));
    return done;
}

// Each account but the system one: number, blocked (not 0), credit limit.
QStringList accounts(const Branch& b)
{
    return b.rows(QStringLiteral("SELECT ACCOUNTNO, CASE WHEN ONHOLD <> 0 THEN 1 ELSE 0 END, CREDITLIMIT FROM DEBTORS WHERE ACCOUNTID > 1 "
                                 "ORDER BY ACCOUNTNO"),
                  "tin");
}

// A file taken in: its error or what it names as kept, then the accounts.
QStringList takenIn(Branch& b, int source, const QByteArray& bytes)
{
    const ImportedFile done = received(b, source, bytes);
    return (done.error ? QStringList{done.error->text()} : done.kept) + accounts(b);
}

class TstLaterChanges : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::setFixed({}); }

    // The central branch raises ACC005's limit and sends it; the branch
    // takes it in and writes its own file, carrying its copies of ACC005
    // and ACC006. The central branch then blocks ACC005 and raises ACC006's
    // limit, and reads the branch's file: both changes stand, the two lines
    // are named, and the central branch's next file brings the block and
    // the limit to the branch. The branch's file back changes nothing.
    void theCentralsChangeStandsOverTheBranchsCopy_data()
    {
        QTest::addColumn<QDateTime>("branchFileAt");
        QTest::addColumn<QDateTime>("centralChangeAt");
        QTest::newRow("the branch's file the same day") << QDateTime(kToday, QTime(11, 0)) << QDateTime(kToday, QTime(15, 0));
        QTest::newRow("the branch's file the next day") << QDateTime(kNextDay, QTime(10, 0)) << QDateTime(kNextDay, QTime(9, 0));
    }
    void theCentralsChangeStandsOverTheBranchsCopy()
    {
        QFETCH(QDateTime, branchFileAt);
        QFETCH(QDateTime, centralChangeAt);
        Branch central(1, 1, {2});
        Branch branch(2, 1, {1});
        at(kToday, 9);
        saveAccount(central, "ACC005", "Moyo", 12000, false);
        saveAccount(central, "ACC006", "Dube", 20000, false);
        QVERIFY(!received(branch, 1, fileOf(central)).error);
        QCOMPARE(accounts(branch), (QStringList{QStringLiteral("ACC005|0|12000"), QStringLiteral("ACC006|0|20000")}));

        Clock::setFixed(std::min(branchFileAt, centralChangeAt));
        QByteArray copies;
        const auto branchFile = [&] { copies = fileOf(branch); };
        const auto centralChange = [&] {
            saveAccount(central, "ACC005", "Moyo", 12000, true);
            saveAccount(central, "ACC006", "Dube", 25000, false);
        };
        if (branchFileAt < centralChangeAt) {
            branchFile();
            Clock::setFixed(centralChangeAt);
            centralChange();
        } else {
            centralChange();
            Clock::setFixed(branchFileAt);
            branchFile();
        }
        QVERIFY(copies.contains("8: 2,1,Ann,Moyo,,,4 Hill Road,,,,12000,,0,,"));

        const ImportedFile atCentral = received(central, 2, copies);
        QVERIFY(!atCentral.error);
        const QString changed = centralChangeAt.date().toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(atCentral.kept,
                 (QStringList{QStringLiteral("ACC005: kept as changed here on %1; the branch's copy of 14/12/2026 not applied").arg(changed),
                              QStringLiteral("ACC006: kept as changed here on %1; the branch's copy of 14/12/2026 not applied").arg(changed)}));
        const QStringList changes{QStringLiteral("ACC005|1|12000"), QStringLiteral("ACC006|0|25000")};
        QCOMPARE(accounts(central), changes);
        // The day of the change stays the central branch's own, so its next
        // file carries the accounts as changed there.
        QCOMPARE(central.rows(QStringLiteral("SELECT TIMETRANS FROM DEBTORS WHERE ACCOUNTNO = 'ACC005'"), "d"),
                 QStringList{centralChangeAt.date().toString(Qt::ISODate)});

        QCOMPARE(takenIn(branch, 1, fileOf(central)), changes);
        // Its copies back, and the same the other way: nothing changes, and
        // nothing is named.
        QCOMPARE(takenIn(central, 2, fileOf(branch)), changes);
        QCOMPARE(takenIn(branch, 1, fileOf(central)), changes);
    }

    // The central branch writes a file carrying ACC002; the branch then
    // blocks ACC002 and, in either order, reads that file and writes its
    // own. The block stands at the branch, the older line is named, and the
    // block reaches the central branch.
    void theBranchsBlockStandsAndReachesTheCentral_data()
    {
        QTest::addColumn<bool>("createFirst");
        QTest::addColumn<QDate>("blockedOn");
        QTest::newRow("Process File, then Create File") << false << kToday;
        QTest::newRow("Create File, then Process File") << true << kToday;
        QTest::newRow("Process File, then Create File, the next day") << false << kNextDay;
        QTest::newRow("Create File, then Process File, the next day") << true << kNextDay;
    }
    void theBranchsBlockStandsAndReachesTheCentral()
    {
        QFETCH(bool, createFirst);
        QFETCH(QDate, blockedOn);
        Branch central(1, 1, {2});
        Branch branch(2, 1, {1});
        at(kToday, 9);
        saveAccount(central, "ACC002", "Otieno", 5000, false);
        QVERIFY(!received(branch, 1, fileOf(central)).error);
        // Its next file (another account opened since) carries ACC002 too.
        at(kToday, 10);
        saveAccount(central, "ACC003", "Banda", 900, false);
        const QByteArray older = fileOf(central);
        QVERIFY(older.contains("8: 2,"));

        at(blockedOn, 12);
        saveAccount(branch, "ACC002", "Otieno", 5000, true);
        QByteArray toCentral;
        if (createFirst) toCentral = fileOf(branch);
        const ImportedFile atBranch = received(branch, 1, older);
        if (!createFirst) toCentral = fileOf(branch);
        QVERIFY(!atBranch.error);
        QCOMPARE(atBranch.kept, QStringList{QStringLiteral("ACC002: kept as changed here on %1; the central branch's copy of 14/12/2026 not applied")
                                                .arg(blockedOn.toString(QStringLiteral("dd/MM/yyyy")))});
        const QStringList blocked{QStringLiteral("ACC002|1|5000"), QStringLiteral("ACC003|0|900")};
        QCOMPARE(accounts(branch), blocked);

        QCOMPARE(takenIn(central, 2, toCentral), blocked);
        // Back to the branch: the same change, nothing named.
        QCOMPARE(takenIn(branch, 1, fileOf(central)), blocked);
    }

    // A file of an earlier version carries no stamps: its account line is
    // older than a change made here on its day or after, and applied over
    // an older one.
    void anEarlierVersionsLineYieldsToAChangeHereOfItsDay_data()
    {
        QTest::addColumn<int>("changedAt");  // the branch of the change the account carries
        QTest::addColumn<QByteArray>("day");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("a line of the day before") << 2 << QByteArray("13-Dec-2026") << QStringLiteral("ACC002|1|5000") << QStringList{
            QStringLiteral("ACC002: kept as changed here on 14/12/2026; the central branch's copy of 13/12/2026 not applied")};
        QTest::newRow("a line of the same day") << 2 << QByteArray("14-Dec-2026") << QStringLiteral("ACC002|1|5000") << QStringList{
            QStringLiteral("ACC002: kept as changed here on 14/12/2026; the central branch's copy of 14/12/2026 not applied")};
        QTest::newRow("a line of the next day") << 2 << QByteArray("15-Dec-2026") << QStringLiteral("ACC002|0|7000") << QStringList();
        // A change another branch made, brought with its moment.
        QTest::newRow("a line of the same day as another branch's change")
            << 3 << QByteArray("14-Dec-2026") << QStringLiteral("ACC002|1|5000")
            << QStringList{QStringLiteral("ACC002: kept as changed at branch 3 on 14/12/2026; the central branch's copy of 14/12/2026 not applied")};
    }
    void anEarlierVersionsLineYieldsToAChangeHereOfItsDay()
    {
        QFETCH(int, changedAt);
        QFETCH(QByteArray, day);
        QFETCH(QString, account);
        QFETCH(QStringList, kept);
        Branch branch(2, 1, {1});
        at(kToday, 12);
        const int id = saveAccount(branch, "ACC002", "Otieno", 5000, true);
        branch.db().execute(QStringLiteral("UPDATE DEBTORS SET MADEHERE = 0, CHANGEDBRANCH = ? WHERE ACCOUNTID = ?"), {changedAt, id});
        const ImportedFile done =
            received(branch, 1, "13:" + QByteArray::number(id) + ",ACC002\r\n8: " + QByteArray::number(id) + ",1,Ann,Otieno,,,4 Hill Road,,,,7000,,0,," + day + "\r\n");
        QVERIFY(!done.error);
        QCOMPARE(done.kept, kept);
        QCOMPARE(accounts(branch), QStringList{account});
    }

    // A VAT code or a debtor class that both ends have with other values
    // stays as it is here and is named; one of the same values is not.
    void aCodeOfOtherValuesHereIsNamed()
    {
        Branch branch(2, 1, {1});
        DbConnection& b = branch.db();
        b.execute(QStringLiteral("DELETE FROM TAXCODES"));
        b.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE) VALUES (1, 15, 'V', 'A'), (2, 16, 'V', 'B')"));
        b.execute(QStringLiteral("INSERT INTO DEBTOR_CLASSES (CLASSCODE, CLASSNAME, ACCOUNTPERIODDAYS, DISCOUNTPERCENT, INTERESTPERCENT, "
                                 "SEEKAUTHORIZATION) VALUES (1, 'Retail', 30, 0, 0, 0), (2, 'Staff', 30, 5, 0, 0)"));
        const ImportedFile done = received(branch, 1,
                                           "14:1,15,V,A\r\n14:2,5,V,B\r\n"
                                           "15:1,Retail,30,0,0,0\r\n15:2,Staff,60,10,0,1\r\n");
        QVERIFY(!done.error);
        QCOMPARE(done.kept,
                 (QStringList{QStringLiteral("Branch 1's VAT code 2 is 5.00 % there and 16.00 % here: kept as it is here; change it at one of the two "
                                             "branches (Administration, V.A.T Codes) so that they charge the same"),
                              QStringLiteral("Branch 1's debtor class 2 is a payment period of 60 days there and 30 here, discount 10.00 % there and "
                                             "5.00 % here, sales on account authorised there and not here: kept as it is here; change it at one of "
                                             "the two branches (Debtors, Account Classes) so that they agree")}));
        QCOMPARE(branch.rows(QStringLiteral("SELECT TAXCODE, TAXAMOUNT FROM TAXCODES ORDER BY TAXCODE"), "in"),
                 (QStringList{QStringLiteral("1|15"), QStringLiteral("2|16")}));
        QCOMPARE(branch.rows(QStringLiteral("SELECT CLASSCODE, ACCOUNTPERIODDAYS, DISCOUNTPERCENT, SEEKAUTHORIZATION FROM DEBTOR_CLASSES "
                                            "ORDER BY CLASSCODE"),
                             "iini"),
                 (QStringList{QStringLiteral("1|30|0|0"), QStringLiteral("2|30|5|0")}));
    }
};

}  // namespace tst_laterchanges

QM_TEST_GUILESS_MAIN(tst_laterchanges::TstLaterChanges)
#include "tst_laterchanges.moc"
