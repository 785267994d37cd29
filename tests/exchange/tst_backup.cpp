// The backup: the weekday's file name and where it goes, the copy restored
// and compared on the engine of the run, a document being saved meanwhile
// left out whole, the file for the owner only, last week's file replaced
// only by a whole copy, and the Backup button's questions and messages.
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "exchange/backup.h"
#include "exchange/ui/frmbackup.h"
#include "exchange/ui/module.h"
#include "exchangefixture.h"
#include "testmain.h"
#include "testsupport.h"
#include "windowtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace tst_backup {

using namespace qm;
using namespace qm::exchange;

const QDate kMonday(2026, 12, 14);

struct Env {
    test::TestEnv env{exchangefixture::modules()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        addDocument(db(), 1, 3);
        addDocument(db(), 2, 2);
        db().execute("UPDATE SETUP SET BUP_PATH = ?", {env.folder() + "/backups"});
        QDir(env.folder()).mkpath("backups");
    }
    // A document of `lines` rows, as one transaction.
    static void addDocument(DbConnection& db, int transNo, int lines)
    {
        Transaction tx(db);
        for (int i = 1; i <= lines; ++i)
            db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, QUANTITY, LINETOTAL, TIMETRANS, TTIME) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {transNo, i, 100 + i, i, QString::number(i * 2.5, 'f', 2), QDate(2026, 12, 1), QTime(9, i)});
        tx.commit();
    }
};

// The document rows of a database: "transno:lines:total" per document.
QStringList documents(DbConnection& db)
{
    QStringList out;
    QSqlQuery q = db.exec("SELECT TRANSNO, COUNT(*), SUM(LINETOTAL) FROM TRANSACTIONS GROUP BY TRANSNO ORDER BY TRANSNO");
    while (q.next()) out << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString()).arg(q.value(2).toDouble());
    return out;
}

// The backup restored into a database of its own, read by `check`.
class Restored {
public:
    Restored(const QString& folder, const QString& file) : m_fresh(folder)
    {
        DbSettings s = m_fresh.settings();
        if (test::onPostgres()) {
            QProcess restore;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (!s.server.isEmpty()) env.insert("PGHOST", s.server);
            if (s.port > 0) env.insert("PGPORT", QString::number(s.port));
            if (!s.user.isEmpty()) env.insert("PGUSER", s.user);
            if (!s.password.isEmpty()) env.insert("PGPASSWORD", s.password);
            restore.setProcessEnvironment(env);
            restore.start("pg_restore", {"--no-owner", "--clean", "--if-exists", "--exit-on-error", "--dbname", s.database, file});
            restore.waitForFinished(-1);
            if (restore.exitCode() != 0) qWarning() << restore.readAllStandardError();
            m_ok = restore.exitStatus() == QProcess::NormalExit && restore.exitCode() == 0;
        } else {
            s.database = file;
            m_ok = true;
        }
        if (m_ok) m_db = DbConnection::open(s);
    }
    ~Restored()
    {
        if (m_db) m_db->close();
    }
    bool ok() const { return m_ok; }
    DbConnection& db() { return *m_db; }

private:
    test::FreshDatabase m_fresh;
    std::shared_ptr<DbConnection> m_db;
    bool m_ok = false;
};

class TstBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        module().windows();
    }

    void fileNames_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("a Monday in English") << kMonday << "en_GB" << "Monday.bak";
        QTest::newRow("a Sunday in English") << QDate(2026, 12, 20) << "en_GB" << "Sunday.bak";
        QTest::newRow("the system's language spells it") << kMonday << "fr_FR" << "lundi.bak";
    }
    void fileNames()
    {
        QFETCH(QDate, day);
        QFETCH(QString, language);
        QFETCH(QString, name);
        QCOMPARE(backupFileName(day, QLocale(language)), name);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("chosen");  // empty: the folder's file
        QTest::addColumn<QString>("path");
        QTest::newRow("a folder without a closing separator gets one") << "/srv/backups" << "" << "/srv/backups/Monday.bak";
        QTest::newRow("a folder with one keeps it single") << "/srv/backups/" << "" << "/srv/backups/Monday.bak";
        QTest::newRow("a chosen name gets the suffix") << "" << "/srv/x/shop" << "/srv/x/shop.bak";
        QTest::newRow("a chosen name with the suffix gets no second one") << "" << "/srv/x/shop.bak" << "/srv/x/shop.bak";
        QTest::newRow("in any case") << "" << "/srv/x/shop.BAK" << "/srv/x/shop.BAK";
    }
    void paths()
    {
        QFETCH(QString, folder);
        QFETCH(QString, chosen);
        QFETCH(QString, path);
        QCOMPARE(chosen.isEmpty() ? backupPathInFolder(folder, backupFileName(kMonday)) : withBackupSuffix(chosen), path);
    }

    // The copy restored holds the committed documents whole; a document
    // another workstation is saving meanwhile is not in it at all. The file
    // is for the owner only.
    void restoredCopyHoldsWholeDocuments()
    {
        Env f;
        auto other = f.env.openSecond();
        {
            Transaction saving(*other);
            Env::addDocument(*other, 3, 4);
            backupDatabase(f.db(), f.env.folder() + "/backups/Monday.bak");
            saving.commit();
        }
        const QString file = f.env.folder() + "/backups/Monday.bak";
        QVERIFY(QFile::exists(file));
        QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(QDir(f.env.folder() + "/backups").entryList(QDir::Files | QDir::Hidden).size() == 1);
        Restored r(f.env.folder(), file);
        QVERIFY(r.ok());
        QCOMPARE(documents(r.db()), (QStringList{"1:3:15", "2:2:7.5"}));
        QCOMPARE(r.db().scalar("SELECT BUP_PATH FROM SETUP").toString(), f.env.folder() + "/backups");
        QCOMPARE(documents(f.db()), (QStringList{"1:3:15", "2:2:7.5", "3:4:25"}));
    }

    // Last week's file is replaced by the new copy; a backup that cannot be
    // written leaves it as it was.
    void lastWeeksFileReplacedOnlyByAWholeCopy()
    {
        Env f;
        const QString file = f.env.folder() + "/backups/Monday.bak";
        f.env.writeFile("backups/Monday.bak", "last week");
        backupDatabase(f.db(), file);
        QVERIFY(f.env.readFile("backups/Monday.bak") != "last week");
        {
            Restored r(f.env.folder(), file);
            QVERIFY(r.ok());
            QCOMPARE(documents(r.db()), (QStringList{"1:3:15", "2:2:7.5"}));
        }
        f.env.writeFile("backups/Monday.bak", "last week");
        try {
            backupDatabase(f.db(), f.env.folder() + "/no such folder/Monday.bak");
            QFAIL("a backup into a missing folder went ahead");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), QStringLiteral("76 Path not found"));
        }
        QCOMPARE(f.env.readFile("backups/Monday.bak"), QByteArray("last week"));
    }

    // The Backup button: the question, then the folder of the settings, the
    // save dialog or nothing; the messages it shows.
    void backupButton_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("setupFolder");  // "-": no SETUP row
        QTest::addColumn<QString>("chosen");       // the save dialog's answer
        QTest::addColumn<QString>("written");      // the file written, under the test's folder; empty: none
        QTest::addColumn<QStringList>("boxes");
        const QString asked = "Backup to default location";
        // Without a folder the box says where it is set.
        const QString noFolder = "Invalid backup path\nThe backup folder is set in System Setup (Backup Location).";
        QTest::newRow("yes: the settings' folder") << int(MsgAnswer::Yes) << "backups" << "" << "backups/Monday.bak"
                                                   << QStringList{asked, "Backup completed successfully"};
        QTest::newRow("yes without a settings row") << int(MsgAnswer::Yes) << "-" << "" << ""
                                                    << QStringList{asked, noFolder};
        QTest::newRow("yes with no folder set") << int(MsgAnswer::Yes) << "" << "" << "" << QStringList{asked, noFolder};
        QTest::newRow("no: the chosen file, with the suffix") << int(MsgAnswer::No) << "backups" << "mine" << "mine.bak"
                                                              << QStringList{asked, "Backup completed successfully"};
        QTest::newRow("no: a chosen .bak keeps one suffix") << int(MsgAnswer::No) << "backups" << "mine.bak" << "mine.bak"
                                                            << QStringList{asked, "Backup completed successfully"};
        QTest::newRow("no, the dialog cancelled") << int(MsgAnswer::No) << "backups" << "" << "" << QStringList{asked};
        QTest::newRow("cancel") << int(MsgAnswer::Cancel) << "backups" << "" << "" << QStringList{asked};
    }
    void backupButton()
    {
        QFETCH(int, answer);
        QFETCH(QString, setupFolder);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QStringList, boxes);
        Env f;
        Clock::setFixed(QDateTime(kMonday, QTime(18, 0)));
        if (setupFolder == "-") f.db().execute("DELETE FROM SETUP");
        else f.db().execute("UPDATE SETUP SET BUP_PATH = ?", {setupFolder.isEmpty() ? QString() : f.env.folder() + "/" + setupFolder});
        f.env.messages().answer(MsgAnswer(answer));
        auto& reg = WindowRegistry::instance();
        auto* w = reg.window<frmBackUp>("frmBackUp");
        w->chooseFile = [&] { return chosen.isEmpty() ? QString() : f.env.folder() + "/" + chosen; };
        w->show();
        QTest::mouseClick(test::control<QPushButton>(*w, "cmdBackup"), Qt::LeftButton);
        reg.unload("frmBackUp");
        Clock::setFixed({});
        QCOMPARE(f.env.messages().texts(), boxes);
        QStringList files;
        for (const QString& sub : {QString(), QStringLiteral("backups")})
            for (const QString& name : QDir(f.env.folder() + "/" + sub).entryList({"*.bak", ".*.part"}, QDir::Files | QDir::Hidden))
                files << (sub.isEmpty() ? name : sub + "/" + name);
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
    }
};

}  // namespace tst_backup

QM_TEST_MAIN(tst_backup::TstBackup)
#include "tst_backup.moc"
