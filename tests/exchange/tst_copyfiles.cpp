// "Import / Export Files" on the real widgets: Send copies this branch's R
// files for the chosen branch onto the medium, under their R names, and
// renames those in Comms S; Receive copies the files addressed here into
// Comms and renames them A; the medium is the folder REMOVABLEDRIVE of
// Tillno.ini names. Every file either run leaves is the program's account's
// alone.
#include "core/dbconnection.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "exchange/exchangeschema.h"
#include "exchange/ui/module.h"
#include "reference/referenceschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_copyfiles {

using namespace qm;

struct Env {
    test::TestEnv env{{reference::schemaModule(), exchange::schemaModule()}};
    QTemporaryDir medium;
    explicit Env(bool driveSet = true)
    {
        DbConnection& d = env.db();
        d.execute(QStringLiteral("DELETE FROM BRANCHES"));
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (3, 'North', 1)"));
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (1, 'Head Office', 0)"));
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (7, 'West''s Corner', 0)"));
        d.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = 1"));
        QDir(env.folder()).mkdir(QStringLiteral("Comms"));
        env.writeFile(QStringLiteral("Tillno.ini"),
                      driveSet ? QStringLiteral("Tillno=1\r\nREMOVABLEDRIVE=%1\r\n").arg(medium.path()).toUtf8() : QByteArray("Tillno=1\r\n"));
    }
    QString comms() const { return QDir(env.folder()).filePath(QStringLiteral("Comms")); }
    static void put(const QString& folder, const char* name, const QByteArray& bytes = "9: x\r\n")
    {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& folder, const char* name)
    {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }
    static QStringList files(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    QStringList boxes() const
    {
        QStringList out;
        for (const Message& m : const_cast<test::TestEnv&>(env).messages().boxes)
            out << QStringLiteral("%1|%2|%3").arg(m.title, m.text).arg(int(m.icon));
        return out;
    }
};

QWidget* openCopyFiles()
{
    QWidget* w = WindowRegistry::instance().window(QStringLiteral("frmCopyFiles"));
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) qWarning("the window did not become active");
    return w;
}

void click(QWidget& w, const char* button) { QTest::mouseClick(test::control<QPushButton>(w, button), Qt::LeftButton); }

// Drops the destination list down, picks the name and leaves the list.
void chooseBranch(QWidget& w, const QString& name)
{
    auto* list = test::control<QComboBox>(w, "cboBranchName");
    list->showPopup();
    list->hidePopup();
    list->setCurrentIndex(list->findText(name));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Tab);
}

const QString kInfo = QString::number(int(MsgIcon::Information));

class TstCopyFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { exchange::module().windows(); }
    void cleanup() { WindowRegistry::instance().unload(QStringLiteral("frmCopyFiles")); }

    void sendCopiesAndMarksTheFilesOfOneBranch()
    {
        Env f;
        Env::put(f.comms(), "R003001.017", "new 17");
        Env::put(f.comms(), "R003001.018", "new 18");
        Env::put(f.comms(), "R003007.005");
        Env::put(f.comms(), "S003001.017", "sent 1000 files ago");
        Env::put(f.medium.path(), "R003001.018", "an older copy");
        QWidget* w = openCopyFiles();
        QVERIFY(test::control<QWidget>(*w, "fmeAll")->isVisible());
        QVERIFY(!test::control<QWidget>(*w, "fmeSendTo")->isVisible());
        click(*w, "cmdSendfiles");
        QVERIFY(!test::control<QWidget>(*w, "fmeAll")->isVisible());
        QVERIFY(test::control<QWidget>(*w, "fmeSendTo")->isVisible());
        chooseBranch(*w, QStringLiteral("Head Office"));
        auto* list = test::control<QComboBox>(*w, "cboBranchName");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(0), QStringLiteral("Head Office"));
        QCOMPARE(list->itemText(1), QStringLiteral("West's Corner"));
        QCOMPARE(test::control<QLineEdit>(*w, "txtBrTo")->text(), QStringLiteral("1"));
        click(*w, "cmdOK");
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Export Files|2 Files copied for Head Office|") + kInfo});
        QCOMPARE(Env::files(f.medium.path()), (QStringList{QStringLiteral("R003001.017"), QStringLiteral("R003001.018")}));
        QCOMPARE(Env::read(f.medium.path(), "R003001.018"), QByteArray("new 18"));
        // The S file left from the wrapped number gives way to the new one.
        QCOMPARE(Env::files(f.comms()),
                 (QStringList{QStringLiteral("R003007.005"), QStringLiteral("S003001.017"), QStringLiteral("S003001.018")}));
        QCOMPARE(Env::read(f.comms(), "S003001.017"), QByteArray("new 17"));
        QCOMPARE(test::control<QListWidget>(*w, "fileSent")->count(), 0);
        // The main buttons shown again beneath the Send To frame, which still
        // covers them whole: none of them shows through it.
        auto* sendTo = test::control<QFrame>(*w, "fmeSendTo");
        QVERIFY(sendTo->isVisible() && sendTo->autoFillBackground());
        for (const char* hidden : {"cmdSendfiles", "cmdReceiveFiles", "cmdClose"}) {
            auto* b = test::control<QPushButton>(*w, hidden);
            QVERIFY(b->isVisible());
            const QWidget* atIt = w->childAt(b->mapTo(w, b->rect().center()));
            QVERIFY2(atIt == sendTo || sendTo->isAncestorOf(atIt), hidden);
        }

        // Sent once: the same files cannot go again.
        f.env.messages().clear();
        click(*w, "cmdOK");
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Export Files|No files to send for Head Office|") + kInfo});

        // The other branch, by a name with an apostrophe.
        f.env.messages().clear();
        chooseBranch(*w, QStringLiteral("West's Corner"));
        QCOMPARE(test::control<QLineEdit>(*w, "txtBrTo")->text(), QStringLiteral("7"));
        click(*w, "cmdOK");
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Export Files|1 Files copied for West's Corner|") + kInfo});
        click(*w, "cmdCancel");
        QVERIFY(test::control<QWidget>(*w, "fmeAll")->isVisible());
        QVERIFY(!test::control<QWidget>(*w, "fmeSendTo")->isVisible());
    }

    void sendWithoutADestinationFindsNothing()
    {
        Env f;
        Env::put(f.comms(), "R003001.017");
        QWidget* w = openCopyFiles();
        click(*w, "cmdSendfiles");
        click(*w, "cmdOK");
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Export Files|No files to send for |") + kInfo});
        QCOMPARE(Env::files(f.comms()), QStringList{QStringLiteral("R003001.017")});
        QVERIFY(Env::files(f.medium.path()).isEmpty());
    }

    // By the keys alone, as the IT person's guide goes: Send File(s) shows
    // the branches at once, so a name typed or the arrow keys choose one
    // without the list dropped down, and OK sends for the name chosen,
    // pressed by its Alt letter or reached by Tab.
    void theKeysChooseTheBranch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("downs");
        QTest::addColumn<bool>("tabToOk");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("number");
        QTest::newRow("a first letter, Alt+O") << QStringLiteral("w") << 0 << false << QStringLiteral("West's Corner") << QStringLiteral("7");
        QTest::newRow("its first letters, Tab and Enter") << QStringLiteral("hea") << 0 << true << QStringLiteral("Head Office")
                                                      << QStringLiteral("1");
        QTest::newRow("Down, Alt+O") << QString() << 1 << false << QStringLiteral("Head Office") << QStringLiteral("1");
        QTest::newRow("Down twice, Tab and Enter") << QString() << 2 << true << QStringLiteral("West's Corner") << QStringLiteral("7");
    }
    void theKeysChooseTheBranch()
    {
        QFETCH(QString, typed);
        QFETCH(int, downs);
        QFETCH(bool, tabToOk);
        QFETCH(QString, chosen);
        QFETCH(QString, number);
        Env f;
        Env::put(f.comms(), "R003001.017");
        Env::put(f.comms(), "R003007.005");
        QWidget* w = openCopyFiles();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_S, Qt::AltModifier);
        auto* list = test::control<QComboBox>(*w, "cboBranchName");
        QTRY_VERIFY(test::control<QWidget>(*w, "fmeSendTo")->isVisible());  // the button's press shows first
        QVERIFY(list->hasFocus());
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentIndex(), -1);  // nothing chosen until the operator chooses
        if (!typed.isEmpty()) QTest::keyClicks(list, typed);
        for (int i = 0; i < downs; ++i) QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentText(), chosen);
        if (tabToOk) {
            QTest::keyClick(list, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), test::control<QPushButton>(*w, "cmdOK"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            QTest::keyClick(list, Qt::Key_O, Qt::AltModifier);
        }
        QTRY_COMPARE(f.boxes(), QStringList{QStringLiteral("Export Files|1 Files copied for %1|").arg(chosen) + kInfo});
        QCOMPARE(test::control<QLineEdit>(*w, "txtBrTo")->text(), number);
        const QString sent = QStringLiteral("R003%1.%2").arg(number.toInt(), 3, 10, QLatin1Char('0')).arg(number == QLatin1String("1") ? "017" : "005");
        QCOMPARE(Env::files(f.medium.path()), QStringList{sent});
    }

    void anEmptyBranchListKeepsTheNamesItHeld()
    {
        Env f;
        QWidget* w = openCopyFiles();
        click(*w, "cmdSendfiles");
        chooseBranch(*w, QStringLiteral("Head Office"));
        f.env.db().execute(QStringLiteral("UPDATE BRANCHES SET LOCAL = 1"));
        chooseBranch(*w, QStringLiteral("West's Corner"));
        QCOMPARE(test::control<QComboBox>(*w, "cboBranchName")->count(), 2);
        // No such name any more: the number stays the one looked up last.
        QCOMPARE(test::control<QLineEdit>(*w, "txtBrTo")->text(), QStringLiteral("7"));
    }

    void receiveTakesTheFilesAddressedHere()
    {
        Env f;
        Env::put(f.medium.path(), "R001003.020", "from head office");
        Env::put(f.medium.path(), "R001009.001");  // for another branch
        Env::put(f.comms(), "R002003.004");        // copied here by hand before
        Env::put(f.comms(), "R003001.017");        // this branch's own, to send
        QWidget* w = openCopyFiles();
        click(*w, "cmdReceiveFiles");
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Import Files|2 File(s) received|") + kInfo});
        QCOMPARE(Env::files(f.comms()),
                 (QStringList{QStringLiteral("A001003.020"), QStringLiteral("A002003.004"), QStringLiteral("R003001.017")}));
        QCOMPARE(Env::read(f.comms(), "A001003.020"), QByteArray("from head office"));
        QCOMPARE(Env::files(f.medium.path()), (QStringList{QStringLiteral("R001003.020"), QStringLiteral("R001009.001")}));

        // The same medium again while the first copy waits to be read (a
        // file Process File refused stays so; the medium keeps its copy),
        // with the central branch's next file: the waiting file is not
        // received twice, the next one is.
        Env::put(f.medium.path(), "R001003.021", "the next one");
        f.env.messages().clear();
        click(*w, "cmdReceiveFiles");
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Import Files|2 File(s) received|") + kInfo});
        QCOMPARE(Env::files(f.comms()),
                 (QStringList{QStringLiteral("A001003.020"), QStringLiteral("A001003.021"), QStringLiteral("A002003.004"),
                              QStringLiteral("R003001.017")}));
        QCOMPARE(Env::read(f.comms(), "A001003.020"), QByteArray("from head office"));
        QCOMPARE(Env::read(f.comms(), "A001003.021"), QByteArray("the next one"));

        // Another file of a waiting file's name (the sender's numbers came
        // round again): it keeps its R name, named, until the waiting one is
        // read; the next Receive then takes it.
        Env::put(f.medium.path(), "R001003.020", "a thousand files later");
        f.env.messages().clear();
        click(*w, "cmdReceiveFiles");
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Import Files|2 File(s) received\nR001003.020 keeps its name: A001003.020, another file "
                                                       "of that name, waits for Process File; Receive File(s) again once it is read|")
                                        + kInfo});
        QCOMPARE(Env::read(f.comms(), "A001003.020"), QByteArray("from head office"));
        QCOMPARE(Env::read(f.comms(), "R001003.020"), QByteArray("a thousand files later"));
        QFile::remove(QDir(f.comms()).filePath(QStringLiteral("A001003.020")));
        QFile::remove(QDir(f.medium.path()).filePath(QStringLiteral("R001003.021")));
        QFile::remove(QDir(f.comms()).filePath(QStringLiteral("A001003.021")));
        f.env.messages().clear();
        click(*w, "cmdReceiveFiles");
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Import Files|1 File(s) received|") + kInfo});
        QCOMPARE(Env::read(f.comms(), "A001003.020"), QByteArray("a thousand files later"));

        // Nothing on the medium or in Comms.
        QFile::remove(QDir(f.medium.path()).filePath(QStringLiteral("R001003.020")));
        QFile::remove(QDir(f.comms()).filePath(QStringLiteral("R001003.020")));
        f.env.messages().clear();
        click(*w, "cmdReceiveFiles");
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Import Files|No files received|") + kInfo});
    }

    // A medium's files carry the modes it gave them (anyone may read them):
    // what Receive and Send leave, on the workstation and on the medium, is
    // readable and writable by the program's account alone, an R file laid
    // into Comms by hand too.
    void everyFileCarriedIsTheOwnersAlone()
    {
        Env f;
        const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
                              QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        for (const auto& [folder, name] : {std::pair{f.medium.path(), "R001003.020"}, {f.comms(), "R002003.004"}, {f.comms(), "R003001.017"}}) {
            Env::put(folder, name, "debtor lines");
            QVERIFY(QFile::setPermissions(QDir(folder).filePath(QString::fromLatin1(name)), readable));
        }
        QWidget* w = openCopyFiles();
        click(*w, "cmdReceiveFiles");
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Import Files|2 File(s) received|") + kInfo});
        click(*w, "cmdSendfiles");
        chooseBranch(*w, QStringLiteral("Head Office"));
        click(*w, "cmdOK");
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("1 Files copied for Head Office"));
        const QList<QPair<QString, const char*>> carried{
            {f.comms(), "A001003.020"}, {f.comms(), "A002003.004"}, {f.comms(), "S003001.017"}, {f.medium.path(), "R003001.017"}};
        for (const auto& [folder, name] : carried) {
            QCOMPARE(Env::read(folder, name), QByteArray("debtor lines"));
            QCOMPARE(QFile::permissions(QDir(folder).filePath(QString::fromLatin1(name))), ownerOnly);
        }
    }

    void withoutTheMediumNothingMoves_data()
    {
        QTest::addColumn<bool>("driveSet");
        QTest::addColumn<QString>("named");
        QTest::newRow("setting missing") << false << QStringLiteral("REMOVABLEDRIVE");
        QTest::newRow("no medium in the drive") << true << QStringLiteral("REMOVABLEDRIVE ");
    }
    void withoutTheMediumNothingMoves()
    {
        QFETCH(bool, driveSet);
        QFETCH(QString, named);
        Env f(driveSet);
        if (driveSet) QVERIFY(f.medium.remove());
        Env::put(f.comms(), "R003001.017");
        Env::put(f.comms(), "R001003.002");
        QWidget* w = openCopyFiles();
        click(*w, "cmdReceiveFiles");
        click(*w, "cmdSendfiles");
        chooseBranch(*w, QStringLiteral("Head Office"));
        click(*w, "cmdOK");
        QCOMPARE(f.env.messages().titles(), (QStringList{QStringLiteral("Application Error"), QStringLiteral("Application Error")}));
        for (const QString& text : f.env.messages().texts())
            QVERIFY2(text.startsWith(QStringLiteral("76 ")) && text.contains(named), qPrintable(text));
        QCOMPARE(Env::files(f.comms()), (QStringList{QStringLiteral("R001003.002"), QStringLiteral("R003001.017")}));
    }
};

}  // namespace tst_copyfiles

QM_TEST_MAIN(tst_copyfiles::TstCopyFiles)
#include "tst_copyfiles.moc"
