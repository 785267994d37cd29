// The exchange windows on the real widgets: File Creation writes the run's
// files, File Processing reads them with its record counter and its error
// box, Upload Data Settings shows and saves the six flags, Reset Upload Date
// the export's since-date.
#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "exchange/exchangefile.h"
#include "exchange/exchangeschema.h"
#include "exchange/ui/frmexchangewindows.h"
#include "exchange/ui/module.h"
#include "reference/referenceschema.h"
#include "suppliers/suppliersschema.h"
#include "testmain.h"
#include "testsupport.h"
#include "windowtest.h"
#include "workarea.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <functional>

namespace tst_exchangewindows {

using namespace qm;
using namespace qm::exchange;

struct Env {
    test::TestEnv env{{reference::schemaModule(), catalogue::schemaModule(), catalogue::suppliers::schemaModule(), exchange::schemaModule()}};
    Env(int local, int central)
    {
        DbConnection& d = env.db();
        d.execute(QStringLiteral("DELETE FROM BRANCHES"));
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'Here', 1)"), {local});
        d.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (?, 'There', 0)"), {local == central ? 7 : central});
        d.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = ?"), {central});
        d.execute(QStringLiteral("UPDATE CONTROLS SET UPLOADDATE = ?, FILENO = 3, INFOSUPPLIER = 1, INFODEPT = NULL, INFOPRODUCT = 0, "
                                 "INFOSTOCKS = 1, INFODEBTORS = 0, INFOSALES = 1"),
                  {QDate(2026, 11, 2)});
        QDir(env.folder()).mkdir(QStringLiteral("Comms"));
    }
    QString comms() const { return QDir(env.folder()).filePath(QStringLiteral("Comms")); }
    QStringList files() const { return QDir(comms()).entryList(QDir::Files | QDir::Hidden); }
    QString flags() const
    {
        const auto r = env.db().firstRow(QStringLiteral("SELECT INFOSUPPLIER, INFODEPT, INFOPRODUCT, INFOSTOCKS, INFODEBTORS, INFOSALES FROM CONTROLS"));
        QStringList out;
        for (int i = 0; i < 6; ++i) out << r->value(i).toString();
        return out.join(QLatin1Char(','));
    }
};

template <class W>
W* openWindow(const char* name)
{
    auto* w = WindowRegistry::instance().window<W>(QString::fromLatin1(name));
    w->show();
    return w;
}

// Calls `seen` with the object for each event of the type the watched
// objects get, before they act on it.
class EventWatch : public QObject {
public:
    EventWatch(std::initializer_list<QObject*> watched, QEvent::Type type, std::function<void(QObject*)> seen)
        : m_type(type), m_seen(std::move(seen))
    {
        for (QObject* o : watched) o->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == m_type) m_seen(o);
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QObject*)> m_seen;
};

void click(QWidget& w, const char* button) { QTest::mouseClick(test::control<QPushButton>(w, button), Qt::LeftButton); }

class TstExchangeWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { module().windows(); }
    void cleanup()
    {
        for (const char* n : {"frmFileCreation", "frmFileDownLoad", "frmUploadDataSettings", "frmResetUploadDate"})
            WindowRegistry::instance().unload(QString::fromLatin1(n));
        Clock::setFixed({});
    }

    void fileCreationWritesTheRunsFile()
    {
        Env f(1, 1);
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        auto* w = openWindow<frmFileCreation>("frmFileCreation");
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("File Creation"));
        QVERIFY(test::control<QCheckBox>(*w, "cheSupplier")->isChecked());
        QVERIFY(!test::control<QCheckBox>(*w, "cheDepartment")->isChecked());  // Null
        QVERIFY(test::control<QCheckBox>(*w, "cheSupplier")->isHidden());
        // Alt+C, the button's own letter, runs it: the window has the keys
        // as it opens.
        QVERIFY(w->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(f.files(), QStringList{QStringLiteral("R001007.003")});
        QVERIFY(test::control<QPushButton>(*w, "cmdCreate")->isEnabled());
        QVERIFY(f.env.messages().texts().isEmpty());  // a run ends without a message
        // The status line names the file and the branch it is for.
        QCOMPARE(w->statusText(),
                 QStringLiteral("File R001007.003 for branch 7 written to %1").arg(QDir::toNativeSeparators(f.comms())));

        // Without the Comms folder: the standard box, nothing moved.
        QDir(f.comms()).removeRecursively();
        click(*w, "cmdCreate");
        QCOMPARE(f.env.messages().titles(), QStringList{QStringLiteral("Application Error")});
        QVERIFY(f.env.messages().texts().first().startsWith(QStringLiteral("76 ")));
        QCOMPARE(f.env.db().scalar(QStringLiteral("SELECT FILENO FROM CONTROLS")).toInt(), 4);
    }

    void fileProcessingCountsAndKeepsAFailingFile()
    {
        Env f(5, 1);
        auto* w = openWindow<QWidget>("frmFileDownLoad");
        QCOMPARE(w->windowTitle(), QStringLiteral("File Processing"));
        QVERIFY(test::control<QFrame>(*w, "picProgress")->isHidden());
        QFile good(QDir(f.comms()).filePath(exchangeFileName(QLatin1Char('A'), 1, 5, 0)));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write("0: 8,Eight,E,a,b,c,d\r\n0: 9,Nine,N,a,b,c,d\r\n17: passed over\r\n");
        good.close();
        QFile bad(QDir(f.comms()).filePath(exchangeFileName(QLatin1Char('A'), 1, 5, 1)));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("0: 10,Ten,T,a,b,c,d\r\nno colon here\r\n");
        bad.close();
        click(*w, "cmdProcess");
        QCOMPARE(test::control<QLineEdit>(*w, "txtRecNo")->text(), QStringLiteral("1"));  // the last file's count
        QVERIFY(!test::control<QFrame>(*w, "picProgress")->isHidden());
        QVERIFY(test::control<QLabel>(*w, "lblRecNo")->isHidden());  // the caption goes, the last count stays
        QCOMPARE(f.env.messages().titles(), QStringList{QStringLiteral("Application Error")});
        QCOMPARE(f.files(), QStringList{QStringLiteral("A001005.001")});
        QCOMPARE(f.env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BRANCHES WHERE BRANCHNO IN (8, 9, 10)")).toInt(), 2);
        // The file left in the folder is listed with the line that stopped it.
        auto* list = test::control<QListWidget>(*w, "lstNotImported");
        QVERIFY(!list->isHidden());
        QVERIFY(!test::control<QLabel>(*w, "lblNotImported")->isHidden());
        QCOMPARE(list->count(), 1);
        QVERIFY2(list->item(0)->text().startsWith(QStringLiteral("5 A001005.001, line 2: ")), qPrintable(list->item(0)->text()));

        // Mended and read again: nothing left to list.
        QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write("0: 10,Ten,T,a,b,c,d\r\n");
        bad.close();
        click(*w, "cmdProcess");
        QVERIFY(f.files().isEmpty());
        QVERIFY(list->isHidden());
        QCOMPARE(list->count(), 0);
    }

    // A file that brings the central branch's supplier under the code of a
    // supplier this branch made: the run's warning names the move, and once
    // it is closed (OK) the window lists it below the buttons, where it stays
    // until the next run, which lists what that run did.
    void fileProcessingListsTheRecordsItMovedAfterItsWarning()
    {
        Env f(5, 1);
        DbConnection& db = f.env.db();
        db.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID, MADEHERE) VALUES (7, 'Dune Wholesale', 31, 1)"));
        db.execute(QStringLiteral("INSERT INTO CREDITOR_BALS (SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE) VALUES (7, 0, 120)"));
        QFile file(QDir(f.comms()).filePath(exchangeFileName(QLatin1Char('A'), 1, 5, 0)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1: 7,Harbour Paper Mills,2 Mill Lane,Riverside,Port Town,555 0007,05-Dec-2026\r\n");
        file.close();
        test::WorkArea area;
        QVERIFY(area.active);
        QWidget* w = area.open("frmFileDownLoad", "cmdProcess");
        QVERIFY(w);
        auto* list = test::control<QListWidget>(*w, "lstMoved");
        auto* label = test::control<QLabel>(*w, "lblMoved");
        QVERIFY(list->isHidden());
        // The list is still hidden while the warning is up.
        bool hiddenDuringTheWarning = false;
        f.env.messages().onShow = [&](const Message&) { hiddenDuringTheWarning = list->isHidden(); };
        click(*w, "cmdProcess");
        const QString moved = QStringLiteral("Supplier 7 \"Dune Wholesale\", made here, is now supplier 8: 7 is the central branch's "
                                             "\"Harbour Paper Mills\"");
        QCOMPARE(f.env.messages().titles(), QStringList{QStringLiteral("File Processing")});
        QVERIFY(f.env.messages().texts().first().endsWith(moved));
        QVERIFY(hiddenDuringTheWarning);
        QApplication::processEvents();
        QVERIFY(list->isVisible() && label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Records of this branch moved to new codes:"));
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("A001005.000: ") + moved);
        QVERIFY(test::control<QListWidget>(*w, "lstNotImported")->isHidden());
        // Read whole, inside the window.
        const QRect r = list->visualItemRect(list->item(0));
        QVERIFY(r.left() >= 0 && r.right() <= list->viewport()->width());
        QVERIFY(w->rect().contains(QRect(list->mapTo(w, QPoint()), list->size())));
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = 8")).toString(), QStringLiteral("Dune Wholesale"));

        // The next run finds nothing to do: nothing more to list.
        f.env.messages().clear();
        click(*w, "cmdProcess");
        QVERIFY(f.env.messages().boxes.isEmpty());
        QVERIFY(list->isHidden() && label->isHidden());
    }

    // A line older than the change here passes over, listed under a
    // caption of its own, read whole in the window, with no box; the next
    // run lists nothing.
    void fileProcessingListsTheRecordsKeptAsTheyAreHere()
    {
        Env f(5, 1);
        DbConnection& db = f.env.db();
        db.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, GLACCOUNTID, MADEHERE, CHANGEDAT, "
                                  "CHANGEDBRANCH) VALUES (7, 'Harbour Paper Mills', '9 Quay', 31, 0, ?, 5)"),
                   {QDateTime(QDate(2026, 12, 6), QTime(9, 0))});
        QFile file(QDir(f.comms()).filePath(exchangeFileName(QLatin1Char('A'), 1, 5, 0)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("16:1,7,1,2026-12-05 10:00:00\r\n1: 7,Harbour Paper Mills,2 Mill Lane,Riverside,Port Town,555 0007,05-Dec-2026\r\n");
        file.close();
        test::WorkArea area;
        QVERIFY(area.active);
        QWidget* w = area.open("frmFileDownLoad", "cmdProcess");
        QVERIFY(w);
        auto* list = test::control<QListWidget>(*w, "lstKept");
        auto* label = test::control<QLabel>(*w, "lblKept");
        QVERIFY(list->isHidden());
        click(*w, "cmdProcess");
        QApplication::processEvents();
        QVERIFY(f.env.messages().boxes.isEmpty());
        QVERIFY(list->isVisible() && label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Records kept as they are here:"));
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("A001005.000: Supplier 7 \"Harbour Paper Mills\": kept as changed here on 06/12/2026; "
                                                       "the central branch's copy of 05/12/2026 not applied"));
        const QRect r = list->visualItemRect(list->item(0));
        QVERIFY(r.left() >= 0 && r.right() <= list->viewport()->width());
        QVERIFY(w->rect().contains(QRect(list->mapTo(w, QPoint()), list->size())));
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUPPLIERSTREET FROM SUPPLIERS WHERE SUPPLIERCODE = 7")).toString(), QStringLiteral("9 Quay"));

        click(*w, "cmdProcess");
        QVERIFY(list->isHidden() && label->isHidden());
    }

    // The import holds the window's thread while it runs: the counter is
    // drawn as it goes, the caption "Rec No:" beside the count, the two side
    // by side in the middle of the window, on the first run (the counter
    // shown as the first record is counted) and on the next one (the
    // counter on view from the run before, the caption shown again).
    void fileProcessingDrawsItsCaptionAsItRuns()
    {
        Env f(5, 1);
        test::WorkArea area;
        QVERIFY(area.active);
        QWidget* w = area.open("frmFileDownLoad", "cmdProcess");
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        auto* caption = test::control<QLabel>(*w, "lblRecNo");
        auto* count = test::control<QLineEdit>(*w, "txtRecNo");
        struct Drawn {
            QStringList counts;  // the count each time it was drawn
            int captions = 0;    // the caption drawn, laid out beside the count in the middle
            QStringList wrong;
        } drawn;
        bool running = false;
        const auto middle = [w](const QWidget* first, const QWidget* last) {
            return (first->mapTo(w, QPoint()).x() + last->mapTo(w, QPoint(last->width(), 0)).x()) / 2;
        };
        EventWatch watch({caption, count}, QEvent::Paint, [&](QObject* o) {
            if (!running) return;
            if (o == count) {
                drawn.counts << count->text();
                return;
            }
            const QRect c = caption->geometry();
            const QString text = caption->text();
            if (c.isEmpty() || caption->fontMetrics().horizontalAdvance(text) > caption->contentsRect().width())
                drawn.wrong << QStringLiteral("the caption is %1 wide").arg(c.width());
            else if (c.right() >= count->geometry().left() || qAbs(c.center().y() - count->geometry().center().y()) > 2)
                drawn.wrong << QStringLiteral("the caption is not beside the count");
            else if (qAbs(middle(caption, count) - w->width() / 2) > 2)
                drawn.wrong << QStringLiteral("the caption and the count are off the middle");
            else
                ++drawn.captions;
        });
        for (int run = 0; run < 2; ++run) {
            QFile file(QDir(f.comms()).filePath(exchangeFileName(QLatin1Char('A'), 1, 5, run)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("17: passed over\r\n17: passed over\r\n17: passed over\r\n");
            file.close();
            drawn = {};
            running = true;
            click(*w, "cmdProcess");
            running = false;
            QCOMPARE(drawn.wrong, QStringList());
            QVERIFY2(drawn.captions > 0, qPrintable(QStringLiteral("run %1: the caption never drawn").arg(run + 1)));
            QCOMPARE(drawn.counts.value(drawn.counts.size() - 1), QStringLiteral("3"));
            QVERIFY(f.files().isEmpty());
            QApplication::processEvents();
            QVERIFY(caption->isHidden());  // the caption goes after the run, the count stays
            QVERIFY(count->isVisible());
        }
    }

    // In the main window's work area the files not imported are listed
    // whole: the window and its frame grow to the list, inside the area,
    // about their centre (not to the right only, off the middle), and each
    // reason can be read to its end without scrolling sideways. The last count
    // (its caption gone after the run) and the buttons stay in the middle of the window.
    void fileProcessingShowsTheReasonsWholeInTheWorkArea()
    {
        Env f(5, 1);
        test::WorkArea area;
        QVERIFY(area.active);
        // A line too long for the window as it opened, in two files, the
        // second after two lines it counts.
        for (int n : {0, 1}) {
            QFile bad(QDir(f.comms()).filePath(exchangeFileName(QLatin1Char('A'), 1, 5, n)));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write(n == 0 ? QByteArray("0: 10,T\x01en,T,a,b,c,d\r\n") : QByteArray("17: passed over\r\n17: passed over\r\nno colon here\r\n"));
            bad.close();
        }
        const auto near = [](QPoint a, QPoint b) { return qAbs(a.x() - b.x()) <= 1 && qAbs(a.y() - b.y()) <= 1; };
        const auto middle = [](const QWidget* w, const QWidget* first, const QWidget* last) {
            return (first->mapTo(w, QPoint()).x() + last->mapTo(w, QPoint(last->width(), 0)).x()) / 2;
        };
        QWidget* w = area.open("frmFileDownLoad", "cmdProcess");
        QVERIFY(w);
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        const QSize opened = frame->size();
        auto* list = test::control<QListWidget>(*w, "lstNotImported");
        // On a wide work area, and again (the files are still there) on a
        // narrow one, where the reasons go on to more lines.
        for (const int width : {1000, 560}) {
            area.main.resize(width, 560);
            QApplication::processEvents();
            const QPoint centre = frame->geometry().center();
            click(*w, "cmdProcess");
            QApplication::processEvents();
            QCOMPARE(list->count(), 2);
            // On the wide area the frame has room to grow about its centre.
            if (width > 600) QVERIFY2(near(frame->geometry().center(), centre), "grown about its centre");
            auto* count = test::control<QLineEdit>(*w, "txtRecNo");
            const auto* caption = test::control<QLabel>(*w, "lblRecNo");
            QCOMPARE(count->text(), QStringLiteral("2"));
            QVERIFY(count->isVisible() && !caption->isVisible());
            QVERIFY(qAbs(middle(w, count, count) - w->width() / 2) <= 2);
            QVERIFY(qAbs(middle(w, test::control<QPushButton>(*w, "cmdProcess"), test::control<QPushButton>(*w, "cmdExit")) - w->width() / 2) <= 2);
            QVERIFY2(list->item(0)->text().contains(QStringLiteral("control character")), qPrintable(list->item(0)->text()));
            const QRect room = area.mdi->viewport()->rect();
            QVERIFY2(room.contains(frame->geometry()), qPrintable(QString::number(width)));
            const QRect inside = frame->contentsRect();
            for (QWidget* c : {static_cast<QWidget*>(list), static_cast<QWidget*>(test::control<QLabel>(*w, "lblNotImported")),
                               static_cast<QWidget*>(test::control<QPushButton>(*w, "cmdProcess")),
                               static_cast<QWidget*>(test::control<QPushButton>(*w, "cmdExit"))})
                QVERIFY2(inside.contains(QRect(c->mapTo(frame, QPoint()), c->size())), qPrintable(c->objectName()));
            QVERIFY(frame->width() > opened.width());
            const QWidget* viewport = list->viewport();
            for (int i = 0; i < list->count(); ++i) {
                const QRect r = list->visualItemRect(list->item(i));
                QVERIFY2(r.left() >= 0 && r.right() <= viewport->width(), qPrintable(QStringLiteral("item %1").arg(i)));
                const QRect needed = list->fontMetrics().boundingRect(QRect(0, 0, r.width() - 6, 10000), Qt::TextWordWrap, list->item(i)->text());
                QVERIFY2(needed.height() <= r.height(),
                         qPrintable(QStringLiteral("%1 wide, item %2: %3 high, %4 needed").arg(width).arg(i).arg(r.height()).arg(needed.height())));
            }
            QVERIFY(!list->horizontalScrollBar()->isVisible());
            // The narrow area has the long reason on more than one line.
            if (width < 600) QVERIFY(list->visualItemRect(list->item(0)).height() >= 2 * list->fontMetrics().lineSpacing());
        }

        // Mended and read again: back to the size it opened at, about the
        // same centre.
        for (int n : {0, 1}) QFile::remove(QDir(f.comms()).filePath(exchangeFileName(QLatin1Char('A'), 1, 5, n)));
        area.main.resize(1000, 700);
        QApplication::processEvents();
        const QPoint centre = frame->geometry().center();
        click(*w, "cmdProcess");
        QApplication::processEvents();
        QVERIFY(list->isHidden());
        QCOMPARE(frame->size(), opened);
        QVERIFY(near(frame->geometry().center(), centre));
    }

    void uploadSettingsShowAndSaveTheSixFlags()
    {
        Env f(1, 1);
        auto* w = openWindow<QWidget>("frmUploadDataSettings");
        QCOMPARE(w->windowTitle(), QStringLiteral("Upload Data Settings"));
        const char* boxes[6] = {"cheSuppliers", "cheDepartments", "cheProducts", "cheStocks", "cheDebtors", "cheSales"};
        QString shown;
        for (const char* b : boxes) shown += test::control<QCheckBox>(*w, b)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(shown, QStringLiteral("100101"));
        test::control<QCheckBox>(*w, "cheSuppliers")->setChecked(false);
        test::control<QCheckBox>(*w, "cheSales")->setChecked(false);
        click(*w, "cmdSave");
        QCOMPARE(f.flags(), QStringLiteral("0,0,0,1,0,0"));  // the Null flag written as 0
        QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("Settings Saved")});

        // Without a controls row: nothing written, nothing said.
        f.env.messages().clear();
        f.env.db().execute(QStringLiteral("DELETE FROM CONTROLS"));
        click(*w, "cmdSave");
        QVERIFY(f.env.messages().texts().isEmpty());
    }

    void resetUploadDate()
    {
        Env f(1, 1);
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        auto* w = openWindow<QWidget>("frmResetUploadDate");
        auto* picker = test::control<QDateEdit>(*w, "dtpResetDate");
        QCOMPARE(picker->date(), QDate(2026, 11, 2));
        picker->setDate(QDate(2026, 10, 1));
        click(*w, "cmdOK");
        QCOMPARE(f.env.db().scalar(QStringLiteral("SELECT UPLOADDATE FROM CONTROLS")).toDate(), QDate(2026, 10, 1));
        QCOMPARE(f.env.messages().texts(), QStringList{QStringLiteral("Upload Date Reset")});
        QCOMPARE(f.env.messages().titles(), QStringList{QStringLiteral("Reset Upload Date")});
        QCOMPARE(picker->date(), QDate(2026, 12, 14));  // today, not the day saved
    }
};

}  // namespace tst_exchangewindows

QM_TEST_MAIN(tst_exchangewindows::TstExchangeWindows)
#include "tst_exchangewindows.moc"
