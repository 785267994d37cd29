// The backup: the weekday's file name and where it goes, the copy restored
// and compared on the engine of the run, a document being saved meanwhile
// left out whole, the file for the owner only, last week's file replaced
// only by a whole copy, the Backup button's questions and messages, and a
// backup killed while its dump runs.
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/runfiles.h"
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

#include <csignal>
#include <unistd.h>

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

// The id of a process `parent` started under the name `name`; 0 when none.
qint64 childNamed(qint64 parent, const QByteArray& name)
{
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (comm) state ppid ...
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < 0) continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == name && rest.size() > 1 && rest[1].toLongLong() == parent) return entry.toLongLong();
    }
    return 0;
}

// Whether a process is still running (a zombie has ended).
bool running(qint64 pid)
{
    QFile stat("/proc/" + QString::number(pid) + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) != "Z";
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

    // A backup killed while pg_dump runs: the dump ends with it, and what it
    // left (the partial copy, the password file) goes at the next backup;
    // another workstation's files and a running backup's stay.
    void aKilledBackupsDumpEndsAndItsLeftoversGo()
    {
        if (!test::onPostgres()) QSKIP("pg_dump backs up PostgreSQL only");
        Env f;
        const QString backups = f.env.folder() + "/backups";
        const QString ownTag = RunFiles::tag();
        const QString host = ownTag.left(ownTag.lastIndexOf('-'));
        // The dump waits on a table another session holds.
        test::LockHolder holder(f.env);
        holder.db->execute("LOCK TABLE TRANSACTIONS IN ACCESS EXCLUSIVE MODE");
        QProcess worker;
        QProcessEnvironment pe = f.env.processEnvironment();
        pe.insert("QUILLOMART_DB_PWD", "s3cret:pass");
        worker.setProcessEnvironment(pe);
        worker.start(QM_BACKUP_WORKER, {backups + "/Monday.bak"});
        QVERIFY(worker.waitForStarted());
        QVERIFY(test::waitForLockWaiters(f.db(), 1));
        const qint64 dump = tst_backup::childNamed(worker.processId(), "pg_dump");
        QVERIFY(dump > 0);
        const QString tag = host + '-' + QString::number(worker.processId());
        const QStringList left{backups + "/.Monday.bak." + tag + ".part", f.env.folder() + "/.backup." + tag + ".pgpass",
                               RunFiles::recordPath("backup", tag)};
        for (const QString& file : left) QVERIFY2(QFile::exists(file), qPrintable(file));

        ::kill(pid_t(worker.processId()), SIGKILL);
        QVERIFY(worker.waitForFinished());
        QVERIFY(QTest::qWaitFor([&] { return !tst_backup::running(dump); }, 10000));
        QVERIFY(QTest::qWaitFor([&] {
            return f.db().scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = 'pg_dump'").toInt() == 0;
        }, 10000));
        holder.release();
        for (const QString& file : left) QVERIFY2(QFile::exists(file), qPrintable(file));

        // Files that are not this workstation's to remove: another host's,
        // a backup of this host still running (this test's parent stands
        // for it), and a file listed without the tag of its record.
        const QString otherTag = "another-host-" + QString::number(worker.processId());
        const QString runningTag = host + '-' + QString::number(::getppid());
        const QStringList kept{backups + "/.Monday.bak." + otherTag + ".part", backups + "/.Sunday.bak." + runningTag + ".part",
                               backups + "/Sunday.bak"};
        for (const QString& file : kept) f.env.writeFile(file.mid(f.env.folder().size() + 1), "copy");
        f.env.writeFile(RunFiles::recordPath("backup", otherTag).mid(f.env.folder().size() + 1), (kept[0] + "\n").toUtf8());
        f.env.writeFile(RunFiles::recordPath("backup", runningTag).mid(f.env.folder().size() + 1), (kept[1] + "\n").toUtf8());
        QFile record(left[2]);
        QVERIFY(record.open(QIODevice::Append));
        record.write((kept[2] + "\n").toUtf8());
        record.close();

        backupDatabase(f.db(), backups + "/Monday.bak");
        for (const QString& file : left) QVERIFY2(!QFile::exists(file), qPrintable(file));
        for (const QString& file : kept) QVERIFY2(QFile::exists(file), qPrintable(file));
        QVERIFY(QFile::exists(RunFiles::recordPath("backup", otherTag)));
        QVERIFY(QFile::exists(RunFiles::recordPath("backup", runningTag)));
        Restored r(f.env.folder(), backups + "/Monday.bak");
        QVERIFY(r.ok());
        QCOMPARE(documents(r.db()), (QStringList{"1:3:15", "2:2:7.5"}));
    }
};

}  // namespace tst_backup

QM_TEST_MAIN(tst_backup::TstBackup)
#include "tst_backup.moc"
