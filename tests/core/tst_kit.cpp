// The window kit, with the windows inside a main window's work area as the
// program shows them: guarded handlers, command-row keys, Enter as Tab, focus
// hooks, the window's own mnemonics, closing, typed results, modal windows
// above the window that opened them and the count of open windows.
#include "core/apperror.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/formwindow.h"
#include "core/ui/frmmenu.h"
#include "core/ui/frmprogress.h"
#include "core/ui/picklistwindow.h"
#include "core/ui/qtmessageservice.h"
#include "core/ui/windowregistry.h"
#include "answeredboxes.h"
#include "testsupport.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <type_traits>

namespace tst_kit {

using namespace qm;

struct Chosen {
    int id = 0;
    QString name;
};

// A small window as every frm... window is declared: controls, a command row
// with function keys, a focus-out hook, and a typed result.
class frmKitSample : public ui::FormWindow, public ui::ResultOf<Chosen>, public ui::InputOf<int> {
    Q_OBJECT
public:
    int saves = 0, finds = 0, leaves = 0;
    QLineEdit* code;
    QLineEdit* other;
    std::unique_ptr<ui::CommandRow> commands;

    frmKitSample() : FormWindow(QStringLiteral("frmKitSample"), QStringLiteral("Kit Sample"))
    {
        code = ui::namedEdit(this, QStringLiteral("txtCode"), 10);
        other = ui::namedEdit(this, QStringLiteral("txtOther"));
        code->setGeometry(8, 8, 100, 21);
        other->setGeometry(8, 36, 100, 21);
        commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
            {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { ++saves; }, Qt::Key_F2},
            {QStringLiteral("&Find"), QStringLiteral("cmdFind"), [this] { ++finds; }, Qt::Key_F5},
            {QStringLiteral("&Choose"), QStringLiteral("cmdChoose"),
             [this] {
                 setResult({code->text().toInt(), other->text()});
                 close();
             }},
            {QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7},
        });
        commands->place(8, 64, 70, 25, 4);
        ui::onFocusOut(code, [this] { ++leaves; });
        ui::tabOrder({code, other});
        resize(320, 100);
    }
    void takeInput(const int& id) override { code->setText(QString::number(id)); }
};

// The sample as its callers open it: with no input, or handed an id first.
constexpr WindowRef<Chosen> kSample{"frmKitSample"};
constexpr WindowRef<Chosen, int> kSampleForId{"frmKitSample"};

QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QLatin1String(name)); }

// The kit's small pick list, handed the text to search for: two rows named
// after it, the one picked handed back.
class frmKitPick : public ui::PickListWindow, public ui::ResultOf<Chosen>, public ui::InputOf<QString> {
    Q_OBJECT
public:
    frmKitPick() : PickListWindow(QStringLiteral("frmKitPick"), QStringLiteral("Kit Pick"))
    {
        setColumns({{QString(), 7}, {QString(), 0}, {QStringLiteral("Name"), 160}});
        resize(200, 120);
    }
    void takeInput(const QString& search) override { m_search = search; }

protected:
    void fill() override { setRows({{QStringLiteral("1"), m_search + QStringLiteral(" One")}, {QStringLiteral("2"), m_search + QStringLiteral(" Two")}}); }
    bool pick(const QStringList& cells) override
    {
        setResult({cells.value(0).toInt(), cells.value(1)});
        return true;
    }
    void cancel() override {}

private:
    QString m_search;
};
constexpr WindowRef<Chosen, QString> kPick{"frmKitPick"};

// What a modal window looked like to the operator while it showed.
struct ModalSeen {
    bool shown = false;
    bool active = false;       // the active window, with the focus inside it
    bool aboveOpener = false;  // a dialog tied to the given window
};

// Runs the steps in the modal window of type T once it shows (looked for
// every 10 ms, for 2 s at most) and records how it showed.
template <class T>
void inModal(QWidget* opener, ModalSeen* seen, std::function<void(T*)> steps, int tries = 200)
{
    QTimer::singleShot(10, [=] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w) {
            if (tries > 0) inModal<T>(opener, seen, steps, tries - 1);
            return;
        }
        seen->shown = true;
        // A window on the kit is active as it shows; a dialog once the
        // platform has activated it.
        const auto active = [w] { return QApplication::activeWindow() == w && w->isAncestorOf(QApplication::focusWidget()); };
        seen->active = std::is_base_of_v<QDialog, T> ? QTest::qWaitFor(active, 2000) : active();
        seen->aboveOpener = w->windowType() == Qt::Dialog && w->windowHandle() && opener->windowHandle()
                            && w->windowHandle()->transientParent() == opener->windowHandle();
        steps(w);
        if (w->isVisible()) w->close();
    });
}

// A window whose letters sit on a tab strip ("&Stock" as the main menu's
// "&Stocktake", "&Notes") and on frames (a frame that ticks, "&Group"; one
// that holds a box, "&Frame"); the box on the first page refuses "bad" as
// it is left.
class frmKitLetters : public ui::FormWindow {
public:
    QTabWidget* tabs;
    QLineEdit* first;
    QLineEdit* notes;
    QGroupBox* ticks;
    QLineEdit* inFrame;
    frmKitLetters() : FormWindow(QStringLiteral("frmKitLetters"), QStringLiteral("Kit Letters"))
    {
        tabs = new QTabWidget(this);
        tabs->setGeometry(8, 8, 300, 90);
        auto* stock = new QWidget;
        first = ui::namedEdit(stock, QStringLiteral("txtFirst"));
        first->setGeometry(8, 8, 100, 21);
        auto* other = new QWidget;
        notes = ui::namedEdit(other, QStringLiteral("txtNotes"));
        notes->setGeometry(8, 8, 100, 21);
        tabs->addTab(stock, QStringLiteral("&Stock"));
        tabs->addTab(other, QStringLiteral("&Notes"));
        ticks = new QGroupBox(QStringLiteral("&Group"), this);
        ticks->setCheckable(true);
        ticks->setChecked(false);
        ticks->setGeometry(8, 104, 140, 50);
        auto* frame = new QGroupBox(QStringLiteral("&Frame"), this);
        frame->setGeometry(156, 104, 150, 50);
        inFrame = ui::namedEdit(frame, QStringLiteral("txtInFrame"));
        inFrame->setGeometry(8, 20, 100, 21);
        ui::onLeaving(first, [this] {
            if (first->text() != QLatin1String("bad")) return ui::Leave::Taken;
            msgBox(QStringLiteral("Not a stock"), QStringLiteral("Letters"), MsgIcon::Warning);
            return ui::Leave::Refused;
        });
        resize(320, 170);
    }
};

// A window with a home control (its code box) and a pop-up frame of two
// buttons, as the sale screen's Script key shows one; the other box comes
// first in the tab order.
class frmKitPopup : public ui::FormWindow {
public:
    QLineEdit* other;
    QLineEdit* code;
    QFrame* frame;
    QPushButton* first;
    QPushButton* second;
    frmKitPopup() : FormWindow(QStringLiteral("frmKitPopup"), QStringLiteral("Kit Popup"))
    {
        other = ui::namedEdit(this, QStringLiteral("txtOther"));
        code = ui::namedEdit(this, QStringLiteral("txtCode"));
        frame = new QFrame(this);
        first = ui::namedButton(frame, QStringLiteral("&First"), QStringLiteral("cmdFirst"));
        second = ui::namedButton(frame, QStringLiteral("S&econd"), QStringLiteral("cmdSecond"));
        other->setGeometry(8, 8, 100, 21);
        code->setGeometry(8, 36, 100, 21);
        frame->setGeometry(120, 8, 100, 60);
        first->setGeometry(2, 2, 90, 25);
        second->setGeometry(2, 30, 90, 25);
        ui::tabOrder({other, code, first, second});
        setHomeControl(code);
        resize(260, 90);
    }
};

// A window of boxes and commands for the gate: the entry box's leave check
// refuses "bad" (with its box), sends the focus to the other box for "far",
// refuses "on" leaving the focus where the operator moved it, puts "0" back
// for "back" (with its box), empties the entry for "gone" as a look-up that
// finds nothing does (its box said to a command alone), refuses "silent" in
// silence and puts "0" back for "zero" (with its box) leaving both to the
// command, and takes anything else; "next" is taken and the entry emptied,
// the focus moved on.
// Its commands: Take (F11, Alt+T, a button), a bound key (F9), the entry's
// own command key (F8), and Close (F7, Alt+C, a button), abandoning; a date
// box. A dialog's keys make Take the default button.
class frmGateSample : public ui::FormWindow {
public:
    QLineEdit* entry;
    QLineEdit* other;
    ui::DateBox* date;
    std::unique_ptr<ui::CommandRow> commands;
    QStringList log;
    explicit frmGateSample(bool dialog = false) : FormWindow(QStringLiteral("frmGateSample"), QStringLiteral("Gate Sample"))
    {
        entry = ui::namedEdit(this, QStringLiteral("txtEntry"));
        other = ui::namedEdit(this, QStringLiteral("txtOther"));
        date = ui::namedDateEdit(this, QStringLiteral("dtpDate"));
        entry->setGeometry(8, 8, 100, 21);
        other->setGeometry(8, 36, 100, 21);
        date->setGeometry(8, 64, 120, 24);
        date->setDate(QDate(2026, 11, 30));
        commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
            {QStringLiteral("&Take"), QStringLiteral("cmdTake"), [this] { ran(QStringLiteral("take")); }, Qt::Key_F11},
            ui::closeCommand(QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { ran(QStringLiteral("close")); }, Qt::Key_F7),
        });
        commands->place(150, 8, 80, 25, 4);
        keys()->bindKey(Qt::Key_F9, [this] { ran(QStringLiteral("bound")); });
        ui::onCommandKey(entry, Qt::Key_F8, [this] { ran(QStringLiteral("control")); });
        ui::onLeaving(entry, [this] {
            const QString t = entry->text();
            log << QStringLiteral("check ") + t;
            if (t == QLatin1String("bad")) {
                msgBox(QStringLiteral("The entry must be a number"), QStringLiteral("Gate"), MsgIcon::Warning);
                return ui::Leave::Refused;
            }
            if (t == QLatin1String("far")) {
                msgBox(QStringLiteral("Fill the other box first"), QStringLiteral("Gate"), MsgIcon::Warning);
                return ui::refusedTo(other);
            }
            if (t == QLatin1String("on")) {
                msgBox(QStringLiteral("Not taken"), QStringLiteral("Gate"), MsgIcon::Warning);
                return ui::refusedMovingOn();
            }
            if (t == QLatin1String("back")) {
                msgBox(QStringLiteral("Not that one"), QStringLiteral("Gate"), MsgIcon::Warning);
                return ui::putBack(entry, QStringLiteral("0"));
            }
            if (t == QLatin1String("gone")) {
                entry->clear();
                return ui::putBack(entry, QString(), [] { msgBox(QStringLiteral("No such entry"), QStringLiteral("Gate"), MsgIcon::Warning); });
            }
            if (t == QLatin1String("silent")) return ui::commandJudges([] { return ui::Leave::Refused; });
            if (t == QLatin1String("zero"))
                return ui::commandJudges([this] {
                    msgBox(QStringLiteral("The entry must be a number"), QStringLiteral("Gate"), MsgIcon::Warning);
                    return ui::putBack(entry, QStringLiteral("0"));
                });
            if (t == QLatin1String("next")) {
                entry->clear();
                other->setFocus();
            }
            // A question answered that lets the operator on (an authorisation
            // given, a list chosen from).
            if (t == QLatin1String("asked")) msgBox(QStringLiteral("Go on"), QStringLiteral("Gate"), MsgIcon::Information);
            // The same on a busy desktop, which hands the activation back to
            // the window a while after the box has gone.
            if (t == QLatin1String("asked late")) {
                msgBox(QStringLiteral("Go on"), QStringLiteral("Gate"), MsgIcon::Information);
                QPointer<QWidget> top = entry->window();
                QApplication::setActiveWindow(nullptr);
                QTimer::singleShot(50, top, [top] { QApplication::setActiveWindow(top); });
            }
            return ui::Leave::Taken;
        });
        ui::tabOrder({entry, other, date});
        if (dialog) setDialogKeys(commands->button(QStringLiteral("cmdTake")), {});
        resize(300, 110);
    }
    QPushButton* button(const char* name) const { return commands->button(QLatin1String(name)); }

private:
    void ran(const QString& what)
    {
        log << what + QLatin1Char(' ') + entry->text();
        // A command that empties the entry and moves the focus away: its own
        // move checks nothing.
        if (what == QLatin1String("take")) {
            entry->clear();
            date->setFocus();
        }
    }
};

// The ways of giving a command the gate answers to.
enum class Way { Key, AltLetter, Click, DefaultButton, ControlKey, BoundKey };

// The windows of the work area's placement, one shape each.
enum class Shape { Fixed, Resized, ControlsOnly, LargerThanTheArea, Placed, CentredAsItOpens, CentredAsItIsMade };

// A window whose design opens it centred on the screen: placed as it opens
// (the IT person's windows) or as it is made (the pick lists, the prompts).
class frmCentred : public ui::FormWindow {
public:
    explicit frmCentred(bool asItOpens) : FormWindow(QStringLiteral("frmShaped"), QStringLiteral("Centred")), m_asItOpens(asItOpens)
    {
        setFixedSize(300, 170);
        ui::namedEdit(this, QStringLiteral("txtA"))->setGeometry(10, 10, 100, 21);
        ui::namedButton(this, QStringLiteral("&Go"), QStringLiteral("cmdGo"))->setGeometry(200, 130, 80, 25);
        if (!asItOpens) ui::openCentredOnScreen(this);
    }

protected:
    void opened() override
    {
        if (m_asItOpens) ui::openCentredOnScreen(this);
    }

private:
    bool m_asItOpens;
};

QWidget* shapedWindow(Shape shape)
{
    if (shape == Shape::CentredAsItOpens || shape == Shape::CentredAsItIsMade) return new frmCentred(shape == Shape::CentredAsItOpens);
    auto* w = new ui::FormWindow(QStringLiteral("frmShaped"), QStringLiteral("Shaped"));
    switch (shape) {
    case Shape::Fixed: w->setFixedSize(400, 190); break;
    case Shape::Resized: w->resize(560, 380); break;
    case Shape::ControlsOnly:
        ui::namedEdit(w, QStringLiteral("txtA"))->setGeometry(10, 10, 100, 21);
        ui::namedButton(w, QStringLiteral("&Go"), QStringLiteral("cmdGo"))->setGeometry(300, 200, 80, 25);
        break;
    case Shape::LargerThanTheArea: w->resize(1500, 1100); break;
    case Shape::Placed:
        w->resize(300, 200);
        w->setWorkAreaPlace(QPoint(0, 0));
        break;
    case Shape::CentredAsItOpens:
    case Shape::CentredAsItIsMade: break;
    }
    return w;
}

// A key typed to a window of the window system, press and release.
void typedTo(QWindow* to, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QCoreApplication::sendEvent(to, &release);
}
// The program waiting for the operator, as its event loop does (QTest's
// waits never block, so keys held for the program's wait stay held).
void waitForTheOperator(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class TstKit : public QObject {
    Q_OBJECT
    std::shared_ptr<test::ScriptedMessages> m_boxes;
    QMainWindow* m_main = nullptr;
    QMdiArea* m_mdi = nullptr;
    int m_menuOpened = 0;

    frmKitSample* openSample()
    {
        auto& r = WindowRegistry::instance();
        r.show(QStringLiteral("frmKitSample"));
        auto* w = qobject_cast<frmKitSample*>(r.loaded(QStringLiteral("frmKitSample")));
        if (!w) return nullptr;
        w->code->setFocus();
        QApplication::processEvents();
        return w;
    }

    // A window of its own shown and gone again (a prompt that had the keys),
    // the main window active again and the keys in the sample's code box,
    // emptied: the gone window's handle, for the keys the window system
    // still addresses to it; null when the keys did not come back.
    QWindow* keysBackAfter(QWidget& gone, frmKitSample* w)
    {
        w->code->clear();
        gone.show();
        if (!QTest::qWaitForWindowExposed(&gone)) return nullptr;
        QWindow* handle = gone.windowHandle();
        gone.hide();
        m_main->activateWindow();
        if (!QTest::qWaitFor([this, w] {
                return QGuiApplication::focusWindow() == m_main->windowHandle() && QApplication::focusWidget() == w->code;
            }))
            return nullptr;
        return handle;
    }

    // The pop-up sample in a frame of the work area, its first button
    // focused; it goes with the frame.
    std::unique_ptr<QMdiSubWindow> openPopupSample(frmKitPopup*& w)
    {
        w = new frmKitPopup;
        std::unique_ptr<QMdiSubWindow> frame(m_mdi->addSubWindow(w));
        frame->show();
        m_mdi->setActiveSubWindow(frame.get());
        w->first->setFocus();
        return frame;
    }

    // The gate sample in a frame of the work area (as a dialog: a window of
    // its own), shown and active, the focus in its entry.
    std::unique_ptr<QMdiSubWindow> m_gateFrame;
    std::unique_ptr<frmGateSample> m_gateDialog;
    frmGateSample* openGateSample(bool dialog)
    {
        m_gateFrame.reset();
        m_gateDialog.reset();
        QApplication::processEvents();
        auto* w = new frmGateSample(dialog);
        if (dialog) {
            m_gateDialog.reset(w);
            w->show();
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w)) return nullptr;
        } else {
            m_gateFrame.reset(m_mdi->addSubWindow(w));
            m_gateFrame->show();
            QApplication::setActiveWindow(m_main);
            m_main->activateWindow();
            m_mdi->setActiveSubWindow(m_gateFrame.get());
            if (!QTest::qWaitForWindowActive(m_main)) return nullptr;
        }
        w->entry->setFocus();
        QApplication::processEvents();
        if (QApplication::focusWidget() != w->entry) return nullptr;
        m_boxes->clear();
        return w;
    }

    // Gives the sample's command (Take, or the key's own) the way told.
    static void give(frmGateSample* w, Way way)
    {
        QWidget* focus = QApplication::focusWidget();
        switch (way) {
        case Way::Key: QTest::keyClick(focus, Qt::Key_F11); break;
        case Way::AltLetter: QTest::keyClick(focus, Qt::Key_T, Qt::AltModifier); break;
        case Way::Click: QTest::mouseClick(w->button("cmdTake"), Qt::LeftButton); break;
        case Way::DefaultButton: QTest::keyClick(focus, Qt::Key_Return); break;
        case Way::ControlKey: QTest::keyClick(focus, Qt::Key_F8); break;
        case Way::BoundKey: QTest::keyClick(focus, Qt::Key_F9); break;
        }
        QApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_boxes = std::make_shared<test::ScriptedMessages>();
        setMessageService(m_boxes);
        m_main = new QMainWindow;
        m_main->setObjectName(QStringLiteral("frmMenu"));
        // The menu bar holds an Alt+S of its own, as the real one does.
        QMenu* stock = m_main->menuBar()->addMenu(QStringLiteral("&Stocktake"));
        QAction* a = stock->addAction(QStringLiteral("Anything"));
        Q_UNUSED(a);
        connect(stock, &QMenu::aboutToShow, this, [this] { ++m_menuOpened; });
        m_mdi = new QMdiArea(m_main);
        m_main->setCentralWidget(m_mdi);
        m_main->resize(800, 600);
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmMenu"), [this] { return m_main; });
        r.registerWindow(kSampleForId, [] { return new frmKitSample; });
        r.setMdiArea(m_mdi);
        r.show(QStringLiteral("frmMenu"));
        QVERIFY(QTest::qWaitForWindowActive(m_main));
    }

    void init() { m_boxes->clear(); }
    void cleanup()
    {
        WindowRegistry::instance().unload(QStringLiteral("frmKitSample"));
        m_gateFrame.reset();
        m_gateDialog.reset();
        QApplication::processEvents();
    }

    void guardedRunnerShowsTheBoxAndRestoresThePointer_data()
    {
        QTest::addColumn<bool>("appError");
        QTest::newRow("application error") << true;
        QTest::newRow("standard exception") << false;
    }
    void guardedRunnerShowsTheBoxAndRestoresThePointer()
    {
        QFETCH(bool, appError);
        const bool ran = ui::runGuarded([appError] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (appError) throw AppError::invalidArgument();
            throw std::runtime_error("disk full");
        });
        QVERIFY(!ran);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->titles().first(), QStringLiteral("Application Error"));
        if (!appError) QVERIFY(m_boxes->texts().first().contains(QStringLiteral("disk full")));
        // A pointer set before the handler stays on.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ui::runGuarded([] { throw AppError::invalidArgument(); });
        QVERIFY(QApplication::overrideCursor());
        QApplication::restoreOverrideCursor();
    }

    // An overflow offers Retry and Cancel: Retry runs the handler again told
    // so, Cancel ends; other errors show the standard box and are not retried.
    void overflowRunnerRetriesTheHandler_data()
    {
        QTest::addColumn<int>("overflows");     // times the handler overflows before it runs through
        QTest::addColumn<bool>("otherError");   // the handler fails otherwise instead
        QTest::addColumn<QList<int>>("answers"); // 1: Retry, 0: Cancel
        QTest::addColumn<QString>("calls");     // the handler's again flags, in order
        QTest::addColumn<bool>("ran");
        QTest::newRow("no error") << 0 << false << QList<int>{} << "f" << true;
        QTest::newRow("retry once") << 1 << false << QList<int>{1} << "ft" << true;
        QTest::newRow("retry twice") << 2 << false << QList<int>{1, 1} << "ftt" << true;
        QTest::newRow("cancel") << 1 << false << QList<int>{0} << "f" << false;
        QTest::newRow("retry then cancel") << 5 << false << QList<int>{1, 0} << "ft" << false;
        QTest::newRow("other error") << 0 << true << QList<int>{} << "f" << false;
    }
    void overflowRunnerRetriesTheHandler()
    {
        QFETCH(int, overflows);
        QFETCH(bool, otherError);
        QFETCH(QList<int>, answers);
        QFETCH(QString, calls);
        QFETCH(bool, ran);
        for (int a : answers) m_boxes->answer(a ? MsgAnswer::Retry : MsgAnswer::Cancel);
        QString seen;
        int left = overflows;
        QCOMPARE(ui::runRetryingOverflow([&](bool again) {
                     seen += again ? QLatin1Char('t') : QLatin1Char('f');
                     if (otherError) throw AppError::invalidArgument();
                     if (left-- > 0) throw AppError::overflow();
                 }),
                 ran);
        QCOMPARE(seen, calls);
        if (otherError) {
            QCOMPARE(m_boxes->boxes.size(), 1);
            QCOMPARE(m_boxes->boxes[0].icon, MsgIcon::Stop);
            return;
        }
        QCOMPARE(m_boxes->boxes.size(), answers.size());
        for (const Message& m : m_boxes->boxes) {
            QCOMPARE(m.text, QStringLiteral("6 Overflow"));
            QCOMPARE(m.title, QStringLiteral("Application Error"));
            QCOMPARE(m.icon, MsgIcon::None);
            QCOMPARE(m.buttons, MsgButtons::RetryCancel);
        }
    }

    // A window opens in the work area whole and inside it: at its own size
    // (fixed, resized, or room for its controls), centred unless it names
    // its place, shrunk to the area when larger; never collapsed to a title.
    void windowsOpenWholeInsideTheWorkArea_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QSize>("size");  // the window's own size; empty: as large as the area lets it
        QTest::addColumn<bool>("centred");
        QTest::newRow("fixed") << int(Shape::Fixed) << QSize(400, 190) << true;
        QTest::newRow("resized, no layout") << int(Shape::Resized) << QSize(560, 380) << true;
        QTest::newRow("controls only") << int(Shape::ControlsOnly) << QSize(388, 233) << true;
        QTest::newRow("larger than the area") << int(Shape::LargerThanTheArea) << QSize() << false;
        QTest::newRow("at its place") << int(Shape::Placed) << QSize(300, 200) << false;
        // Centred on the screen by its design: in the work area its frame is
        // what is centred, and the window fills the frame.
        QTest::newRow("centred on the screen as it opens") << int(Shape::CentredAsItOpens) << QSize(300, 170) << true;
        QTest::newRow("centred on the screen as it is made") << int(Shape::CentredAsItIsMade) << QSize(300, 170) << true;
    }
    void windowsOpenWholeInsideTheWorkArea()
    {
        QFETCH(int, shape);
        QFETCH(QSize, size);
        QFETCH(bool, centred);
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmShaped"), [shape] { return shapedWindow(Shape(shape)); });
        r.show(QStringLiteral("frmShaped"));
        const auto unload = qScopeGuard([&r] {
            r.unload(QStringLiteral("frmShaped"));
            QApplication::processEvents();
        });
        QWidget* w = r.loaded(QStringLiteral("frmShaped"));
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sub);
        QApplication::processEvents();
        const QRect area = m_mdi->viewport()->rect();
        QVERIFY2(area.contains(sub->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())));
        QVERIFY(w->isVisible());
        if (size.isValid()) QCOMPARE(w->size(), size);
        else QVERIFY(sub->width() == area.width() || sub->height() == area.height());
        QVERIFY(w->height() > 150);
        if (centred) QVERIFY((sub->geometry().center() - area.center()).manhattanLength() <= 2);
        else QCOMPARE(sub->pos(), QPoint(0, 0));
        // The window and each of its controls inside the frame's inside,
        // where the operator sees them.
        QVERIFY2(sub->contentsRect().contains(w->geometry()),
                 qPrintable(QStringLiteral("%1,%2 in %3x%4").arg(w->x()).arg(w->y()).arg(sub->width()).arg(sub->height())));
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisible()) continue;
            QVERIFY2(sub->contentsRect().contains(QRect(c->mapTo(sub, QPoint()), c->size())), qPrintable(c->objectName()));
        }
    }

    // A window of its own centred by its design opens centred on the
    // screen, as it opens or as it is made.
    void aWindowOfItsOwnOpensCentredOnTheScreen_data()
    {
        QTest::addColumn<bool>("asItOpens");
        QTest::newRow("as it opens") << true;
        QTest::newRow("as it is made") << false;
    }
    void aWindowOfItsOwnOpensCentredOnTheScreen()
    {
        QFETCH(bool, asItOpens);
        frmCentred w(asItOpens);
        w.setOwnFrame(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect screen = w.screen()->availableGeometry();
        QVERIFY2((w.frameGeometry().center() - screen.center()).manhattanLength() <= 40,
                 qPrintable(QStringLiteral("%1,%2").arg(w.frameGeometry().center().x()).arg(w.frameGeometry().center().y())));
    }

    void commandKeysAndEnterWorkInsideTheWorkArea()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        QVERIFY(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QCOMPARE(w->window(), m_main);  // the top-level window is the main window
        QTest::keyClick(w->code, Qt::Key_F2);
        QTest::keyClick(w->other, Qt::Key_F5);
        QCOMPARE(w->saves, 1);
        QCOMPARE(w->finds, 1);
        w->code->setFocus();
        QTest::keyClick(w->code, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->other);
        // A handler that fails through its key shows the box, nothing escapes.
        w->keys()->bindKey(Qt::Key_F9, [] { throw AppError::invalidArgument(); });
        QTest::keyClick(w->code, Qt::Key_F9);
        QCOMPARE(m_boxes->boxes.size(), 1);
    }

    void enterPressesAButtonAndAControlsOwnKeyStaysInIt()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        int picks = 0;
        ui::onKey(w->other, Qt::Key_Return, [&picks] { ++picks; });
        // Enter in the control the key is bound to runs its handler instead of moving on.
        w->other->setFocus();
        QTest::keyClick(w->other, Qt::Key_Return);
        QCOMPARE(picks, 1);
        QCOMPARE(QApplication::focusWidget(), w->other);
        // Elsewhere Enter still moves on as Tab does.
        w->code->setFocus();
        QTest::keyClick(w->code, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->other);
        QCOMPARE(picks, 1);
        // Enter on a button presses it.
        QPushButton* save = button(w, "cmdSave");
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Return);
        QCOMPARE(w->saves, 1);
        // A handler may ask for the box with two blanks after the number.
        const AppError e = AppError::invalidArgument();
        ui::runGuarded([] { throw AppError::invalidArgument(); }, ui::ErrorBox::TwoBlanks);
        QCOMPARE(m_boxes->texts(), QStringList{e.number() + QStringLiteral("  ") + e.description()});
    }

    // A command's key does what a click could do: nothing while its button
    // is hidden (on a page not shown) or disabled, unless the command says
    // its key runs whatever the button's state.
    void commandKeyFollowsItsButtonUnlessAlways_data()
    {
        QTest::addColumn<bool>("always");
        QTest::addColumn<bool>("pageHidden");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<int>("runs");
        QTest::newRow("shown") << false << false << false << 1;
        QTest::newRow("page hidden") << false << true << false << 0;
        QTest::newRow("disabled") << false << false << true << 0;
        QTest::newRow("always, page hidden") << true << true << false << 1;
        QTest::newRow("always, disabled") << true << false << true << 1;
    }
    void commandKeyFollowsItsButtonUnlessAlways()
    {
        QFETCH(bool, always);
        QFETCH(bool, pageHidden);
        QFETCH(bool, disabled);
        QFETCH(int, runs);
        frmKitSample* w = openSample();
        QVERIFY(w);
        auto* page = new QWidget(w);
        page->setGeometry(160, 8, 150, 40);
        int ran = 0;
        ui::CommandRow row(w, page, {{QStringLiteral("&Refresh"), QStringLiteral("cmdRefresh"), [&ran] { ++ran; }, Qt::Key_F11, always}});
        row.place(4, 4, 80, 25, 4);
        QPushButton* refresh = row.button(QStringLiteral("cmdRefresh"));
        QCOMPARE(refresh->parentWidget(), page);
        page->setVisible(!pageHidden);
        refresh->setEnabled(!disabled);
        QTest::keyClick(w->code, Qt::Key_F11);
        QCOMPARE(ran, runs);
    }

    // A command leaves the box first, through the gate: the box's leave
    // check runs on what the box holds before the command; a check that
    // refuses stops the command; the command's own move of the focus runs
    // no check of the box again; a check that takes what was typed and moves
    // the focus on (to the next row) lets the command run. An abandoning
    // command runs first, and nothing checks the box.
    void commandKeyThatLeavesTheBoxFirst_data()
    {
        QTest::addColumn<bool>("abandons");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("commandMovesOn");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("focus");
        QTest::newRow("left first") << false << "12" << true << QStringList{"leave 12", "run 12"} << "txtOther";
        QTest::newRow("refused") << false << "bad" << true << QStringList{"leave bad"} << "txtEntry";
        // A check that takes what was typed and moves on (to the next row).
        QTest::newRow("taken, the focus moved on") << false << "on" << false << QStringList{"leave on", "run "} << "txtOther";
        QTest::newRow("the focus stays in the box") << false << "12" << false << QStringList{"leave 12", "run 12"} << "txtEntry";
        QTest::newRow("abandoning") << true << "bad" << true << QStringList{"run bad"} << "txtOther";
    }
    void commandKeyThatLeavesTheBoxFirst()
    {
        QFETCH(bool, abandons);
        QFETCH(QString, typed);
        QFETCH(bool, commandMovesOn);
        QFETCH(QStringList, log);
        QFETCH(QString, focus);
        frmKitSample* w = openSample();
        QVERIFY(w);
        QStringList seen;
        // A box of the test's own, gone with its hook when the test ends.
        const std::unique_ptr<QLineEdit> entry(ui::namedEdit(w, QStringLiteral("txtEntry")));
        entry->setGeometry(120, 36, 60, 21);
        entry->show();
        QLineEdit* box = entry.get();
        // However the test ends, the box is left, emptied, before it goes.
        const auto leave = qScopeGuard([box, w] {
            box->clear();
            w->code->setFocus();
        });
        ui::onLeaving(box, [&seen, box, w] {
            seen << QStringLiteral("leave ") + box->text();
            if (box->text() == QLatin1String("bad")) return ui::Leave::Refused;
            if (box->text() == QLatin1String("on")) {
                box->clear();
                w->other->setFocus();
            }
            return ui::Leave::Taken;
        });
        ui::Command take{QStringLiteral("&Take"), QStringLiteral("cmdTake"),
                         [&seen, w, box, commandMovesOn] {
                             seen << QStringLiteral("run ") + box->text();
                             box->clear();
                             if (commandMovesOn) w->other->setFocus();
                         },
                         Qt::Key_F11};
        take.abandons = abandons;
        ui::CommandRow row(w, {take});
        row.place(200, 8, 80, 25, 4);
        row.button(QStringLiteral("cmdTake"))->show();
        box->setFocus();
        box->setText(typed);
        QTest::keyClick(box, Qt::Key_F11);
        QCOMPARE(seen, log);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    // Every way of giving a command goes through the gate: the box with the
    // focus is left once, its check runs on what it holds, and a refusal
    // stops the command, its box shown once, the entry as typed, the focus
    // back in the box with the text selected; taken, the command runs, and
    // its own moves of the focus check nothing again.
    void everyWayGoesThroughTheGate_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("focus");
        const struct {
            const char* name;
            Way way;
            const char* command;
        } ways[] = {{"key", Way::Key, "take"},
                    {"Alt letter", Way::AltLetter, "take"},
                    {"click", Way::Click, "take"},
                    {"Enter on the default button", Way::DefaultButton, "take"},
                    {"the control's command key", Way::ControlKey, "control"},
                    {"a bound key", Way::BoundKey, "bound"}};
        for (const auto& w : ways) {
            const QString command = QString::fromLatin1(w.command);
            QTest::addRow("%s, refused", w.name) << w.way << "bad" << QStringList{"check bad"} << 1 << "txtEntry";
            // Taken: the command runs once, on what was typed; the emptied
            // box is not checked again as the command moves the focus.
            QTest::addRow("%s, taken", w.name) << w.way << "12" << QStringList{"check 12", command + " 12"} << 0
                                               << (command == QLatin1String("take") ? "dtpDate" : w.way == Way::AltLetter ? "cmdTake" : "txtEntry");
            // Taken, the check moving the focus on (to the next row).
            QTest::addRow("%s, taken, moved on", w.name) << w.way << "next" << QStringList{"check next", command + " "} << 0
                                                         << (command == QLatin1String("take") ? "dtpDate" : w.way == Way::AltLetter ? "cmdTake" : "txtOther");
            QTest::addRow("%s, refused to another box", w.name) << w.way << "far" << QStringList{"check far"} << 1 << "txtOther";
        }
    }
    void everyWayGoesThroughTheGate()
    {
        QFETCH(Way, way);
        QFETCH(QString, typed);
        QFETCH(QStringList, log);
        QFETCH(int, boxes);
        QFETCH(QString, focus);
        frmGateSample* w = openGateSample(way == Way::DefaultButton);
        QVERIFY(w);
        w->entry->setText(typed);
        give(w, way);
        QCOMPARE(w->log, log);
        QCOMPARE(m_boxes->boxes.size(), boxes);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        if (focus == QLatin1String("txtEntry") && boxes > 0) {
            QCOMPARE(w->entry->text(), typed);
            QTRY_COMPARE(w->entry->selectedText(), typed);
        }
        if (way == Way::Click) QVERIFY(!w->button("cmdTake")->isDown());
    }

    // A box that takes a figure refuses one beyond its kind's limit (a
    // scan) in its caption's words, before any other check of the box works
    // on it, whichever was added first; the keys stay in the box with the
    // scan selected, its focus-in handler leaving it as typed, and a command
    // stops with no second box. A figure within the limit goes on to the
    // box's own check.
    void aFigureBeyondItsLimitIsRefusedFirst()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        QStringList seen;
        const std::unique_ptr<QLineEdit> amount(ui::namedEdit(w, QStringLiteral("txtAmountOut")));
        const std::unique_ptr<QLabel> caption(ui::namedLabel(w, QStringLiteral("Amount &Out "), QStringLiteral("lblAmountOut")));
        caption->setBuddy(amount.get());
        amount->setGeometry(120, 36, 60, 21);
        amount->show();
        QLineEdit* box = amount.get();
        const auto leave = qScopeGuard([box, w] {
            box->clear();
            ui::testing::forgetRefusals(w);
            w->code->setFocus();
        });
        ui::onLeaving(box, [&seen, box] {
            seen << QStringLiteral("check ") + box->text();
            return ui::Leave::Taken;
        });
        ui::onFocusIn(box, [box] { box->setText(QStringLiteral("0.00")); });
        ui::limitFigure(box, Figure::Amount, QStringLiteral("Cash Pick Up Error"));
        QCOMPARE(ui::figureOf(box), std::optional<Figure>(Figure::Amount));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("2000000000268"));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(m_boxes->texts(), QStringList{"Amount Out must not be above 999,999,999.99"});
        QCOMPARE(m_boxes->titles(), QStringList{"Cash Pick Up Error"});
        QCOMPARE(seen, QStringList{});
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->text(), QStringLiteral("2000000000268"));
        QTRY_COMPARE(box->selectedText(), QStringLiteral("2000000000268"));
        QTest::keyClick(box, Qt::Key_F2);
        QCOMPARE(w->saves, 0);
        QCOMPARE(m_boxes->boxes.size(), 1);
        // The next figure typed over the scan, within the limit.
        QTest::keyClicks(box, QStringLiteral("999999999.99"));
        QTest::keyClick(box, Qt::Key_F2);
        QCOMPARE(seen, QStringList{"check 999999999.99"});
        QCOMPARE(w->saves, 1);
        QCOMPARE(m_boxes->boxes.size(), 1);
    }

    // A box that refused its text holds it: every command given stops with
    // no second box and no second check, Tab and a click elsewhere keep the
    // focus there, until the text changes; then it is checked afresh.
    void aRefusalIsShownOnce()
    {
        frmGateSample* w = openGateSample(false);
        QVERIFY(w);
        w->entry->setText(QStringLiteral("bad"));
        QTest::keyClick(w->entry, Qt::Key_F11);
        QCOMPARE(m_boxes->boxes.size(), 1);
        for (const Way way : {Way::Key, Way::AltLetter, Way::Click, Way::ControlKey, Way::BoundKey}) give(w, way);
        QTest::keyClick(w->entry, Qt::Key_Tab);
        QTest::mouseClick(w->other, Qt::LeftButton);
        QCOMPARE(w->log, QStringList{"check bad"});
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(QApplication::focusWidget(), w->entry);
        QVERIFY(ui::refusedStill(w->entry));
        // Put right, the entry is checked again and the command runs.
        w->entry->setText(QStringLiteral("12"));
        QVERIFY(!ui::refusedStill(w->entry));
        QTest::keyClick(w->entry, Qt::Key_F11);
        QCOMPARE(w->log, (QStringList{"check bad", "check 12", "take 12"}));
    }

    // A value a check puts back as the operator moves on is never what a
    // command runs on: Tab takes it and goes on; a command by any way stops,
    // the entry as typed (given back where the check emptied it on its
    // way), the check's box once, and a second command gives no second box.
    void aValuePutBackStopsEveryCommand_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("putBack");
        QTest::addColumn<QStringList>("saidMovingOn");
        const struct {
            const char* typed;
            const char* word;
            const char* putBack;
            QStringList saidMovingOn;
        } checks[] = {{"back", "Not that one", "0", {"Not that one"}}, {"gone", "No such entry", "", {}}};
        for (const auto& c : checks) {
            const auto row = [&](const char* way, Way w) {
                QTest::addRow("%s, %s", way, c.typed) << w << c.typed << c.word << c.putBack << c.saidMovingOn;
            };
            row("key", Way::Key);
            row("Alt letter", Way::AltLetter);
            row("click", Way::Click);
            row("Enter on the default button", Way::DefaultButton);
            row("the control's command key", Way::ControlKey);
            row("a bound key", Way::BoundKey);
        }
    }
    void aValuePutBackStopsEveryCommand()
    {
        QFETCH(Way, way);
        QFETCH(QString, typed);
        QFETCH(QString, word);
        QFETCH(QString, putBack);
        QFETCH(QStringList, saidMovingOn);
        frmGateSample* w = openGateSample(way == Way::DefaultButton);
        QVERIFY(w);
        w->entry->setText(typed);
        give(w, way);
        give(w, way);
        QCOMPARE(w->log, QStringList{"check " + typed});
        QCOMPARE(m_boxes->texts(), QStringList{word});
        QCOMPARE(QApplication::focusWidget(), w->entry);
        QCOMPARE(w->entry->text(), typed);
        if (way == Way::Click) QVERIFY(!w->button("cmdTake")->isDown());
        // Left by Tab: the value goes back, the focus on.
        w = openGateSample(way == Way::DefaultButton);
        QVERIFY(w);
        w->entry->setText(typed);
        QTest::keyClick(w->entry, Qt::Key_Tab);
        QCOMPARE(w->entry->text(), putBack);
        QCOMPARE(QApplication::focusWidget(), w->other);
        QCOMPARE(m_boxes->texts(), saidMovingOn);
    }

    // A check whose rule is Tab's alone leaves the text to the command: by
    // any way, from the box or after Tab refused it, the command runs once on
    // what was typed, with no word of the check's (the command says its
    // own); Tab keeps the check's rule (a refusal in silence holds the box,
    // a value put back with its box).
    void aCheckLeftToTheCommandLetsItJudge_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("typed");
        for (const char* typed : {"silent", "zero"}) {
            QTest::addRow("key, %s", typed) << Way::Key << typed;
            QTest::addRow("Alt letter, %s", typed) << Way::AltLetter << typed;
            QTest::addRow("click, %s", typed) << Way::Click << typed;
            QTest::addRow("Enter on the default button, %s", typed) << Way::DefaultButton << typed;
            QTest::addRow("the control's command key, %s", typed) << Way::ControlKey << typed;
            QTest::addRow("a bound key, %s", typed) << Way::BoundKey << typed;
        }
    }
    void aCheckLeftToTheCommandLetsItJudge()
    {
        QFETCH(Way, way);
        QFETCH(QString, typed);
        const QString command = way == Way::ControlKey ? QStringLiteral("control") : way == Way::BoundKey ? QStringLiteral("bound") : QStringLiteral("take");
        frmGateSample* w = openGateSample(way == Way::DefaultButton);
        QVERIFY(w);
        w->entry->setText(typed);
        give(w, way);
        QCOMPARE(w->log, (QStringList{"check " + typed, command + ' ' + typed}));
        QCOMPARE(m_boxes->boxes.size(), 0);
        // Tab: the check's own rule.
        w = openGateSample(way == Way::DefaultButton);
        QVERIFY(w);
        w->entry->setText(typed);
        QTest::keyClick(w->entry, Qt::Key_Tab);
        if (typed == QLatin1String("silent")) {
            QCOMPARE(QApplication::focusWidget(), w->entry);
            QCOMPARE(m_boxes->boxes.size(), 0);
            QVERIFY(ui::refusedStill(w->entry));
            // Held against Tab alone: a command still judges it.
            QTest::keyClick(w->entry, Qt::Key_Tab);
            give(w, way);
            QCOMPARE(w->log, (QStringList{"check silent", "check silent", command + " silent"}));
        } else {
            QCOMPARE(w->entry->text(), QStringLiteral("0"));
            QCOMPARE(QApplication::focusWidget(), w->other);
            QCOMPARE(m_boxes->texts(), QStringList{"The entry must be a number"});
        }
    }

    // A refusal that leaves the focus where the operator moved it stops the
    // command and holds nothing: Tab goes on, the next command checks again.
    void aRefusalMovingOnHoldsNothing()
    {
        frmGateSample* w = openGateSample(false);
        QVERIFY(w);
        w->entry->setText(QStringLiteral("on"));
        QTest::keyClick(w->entry, Qt::Key_F11);
        QCOMPARE(w->log, QStringList{"check on"});
        QCOMPARE(QApplication::focusWidget(), w->entry);
        QVERIFY(!ui::refusedStill(w->entry));
        QTest::keyClick(w->entry, Qt::Key_F11);
        QCOMPARE(m_boxes->boxes.size(), 2);
        QTest::keyClick(w->entry, Qt::Key_Tab);
        QCOMPARE(m_boxes->boxes.size(), 3);
        QCOMPARE(QApplication::focusWidget(), w->other);
        QCOMPARE(w->log, (QStringList{"check on", "check on", "check on"}));
    }

    // Commands that abandon (Close by its key, its letter, a click; the
    // window's F7 and Esc) check nothing: no box, no check, the command
    // runs; a click on its button leaves the focus where it is; a date half
    // typed goes back to the box's date.
    void abandoningCommandsCheckNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("its key") << "key";
        QTest::newRow("its letter") << "letter";
        QTest::newRow("a click") << "click";
        QTest::newRow("Esc") << "esc";
    }
    void abandoningCommandsCheckNothing()
    {
        QFETCH(QString, how);
        for (const bool dateBox : {false, true}) {
            frmGateSample* w = openGateSample(false);
            QVERIFY(w);
            QWidget* box = w->entry;
            if (dateBox) {
                w->date->setFocus();
                QTest::keyClicks(w->date, QStringLiteral("31/11"));
                box = w->date;
                w->log.clear();  // the entry was left for the date
            } else {
                w->entry->setText(QStringLiteral("bad"));
            }
            if (how == QLatin1String("key")) QTest::keyClick(box, Qt::Key_F7);
            else if (how == QLatin1String("letter")) QTest::keyClick(box, Qt::Key_C, Qt::AltModifier);
            else if (how == QLatin1String("click")) QTest::mouseClick(w->button("cmdClose"), Qt::LeftButton);
            else QTest::keyClick(box, Qt::Key_Escape);
            QCOMPARE(m_boxes->boxes.size(), 0);
            if (how == QLatin1String("esc")) {
                // The window's own close key: the window goes.
                QVERIFY(!w->isVisible());
                continue;
            }
            QCOMPARE(w->log, QStringList{QStringLiteral("close ") + w->entry->text()});
            // A click on an abandoning button takes no focus from the box.
            QCOMPARE(QApplication::focusWidget(), box);
            if (dateBox) QCOMPARE(w->date->date(), QDate(2026, 11, 30));
        }
    }

    // A click on the window where nothing takes the focus (its background)
    // hands the focus to the window's frame in the work area: no leaving,
    // nothing checked, the box keeps the focus and what was typed.
    void aClickOnTheWindowKeepsTheBox()
    {
        frmGateSample* w = openGateSample(false);
        QVERIFY(w);
        w->entry->setText(QStringLiteral("bad"));
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 4, w->height() - 4));
        QApplication::processEvents();
        QCOMPARE(w->log, QStringList{});
        QCOMPARE(m_boxes->boxes.size(), 0);
        QCOMPARE(QApplication::focusWidget(), w->entry);
        QCOMPARE(w->entry->text(), QStringLiteral("bad"));
    }

    // An abandoning command that moves the focus on (a Cancel that empties
    // the entry and goes to the first box) checks nothing as it does, and
    // a date box half typed and left that way goes back to its date.
    void abandoningMovesCheckNothing()
    {
        frmGateSample* w = openGateSample(false);
        QVERIFY(w);
        w->date->setFocus();
        w->log.clear();  // the entry was left for the date
        QTest::keyClicks(w->date, QStringLiteral("31/11"));
        ui::giveCommand(w, [w] { w->other->setFocus(); }, ui::Gate::Abandons);
        QCOMPARE(m_boxes->boxes.size(), 0);
        QCOMPARE(QApplication::focusWidget(), w->other);
        QCOMPARE(w->date->date(), QDate(2026, 11, 30));
        QCOMPARE(w->date->findChild<QLineEdit*>()->text(), QStringLiteral("30/11/2026"));
        w->entry->setText(QStringLiteral("bad"));
        w->entry->setFocus();
        ui::giveCommand(w, [w] { w->other->setFocus(); }, ui::Gate::Abandons);
        QCOMPARE(w->log, QStringList{});
        QCOMPARE(m_boxes->boxes.size(), 0);
    }

    // The date box refuses a date that does not exist through the gate, by
    // every way of giving a command, once.
    void aDateBoxRefusesThroughTheGate_data()
    {
        QTest::addColumn<Way>("way");
        QTest::newRow("key") << Way::Key;
        QTest::newRow("Alt letter") << Way::AltLetter;
        QTest::newRow("click") << Way::Click;
        QTest::newRow("bound key") << Way::BoundKey;
    }
    void aDateBoxRefusesThroughTheGate()
    {
        QFETCH(Way, way);
        frmGateSample* w = openGateSample(false);
        QVERIFY(w);
        w->date->setFocus();
        w->log.clear();  // the entry was left for the date
        QTest::keyClicks(w->date, QStringLiteral("31/11/2026"));
        give(w, way);
        give(w, way);
        QCOMPARE(w->log, QStringList{});
        QCOMPARE(m_boxes->titles(), QStringList{"Date"});
        QCOMPARE(QApplication::focusWidget(), w->date);
        QCOMPARE(w->date->findChild<QLineEdit*>()->text(), QStringLiteral("31/11/2026"));
        QCOMPARE(w->date->date(), QDate(2026, 11, 30));
        QTest::keyClicks(w->date, QStringLiteral("30/12/2026"));
        give(w, way);
        QCOMPARE(w->log.size(), 1);
        QCOMPARE(w->date->date(), QDate(2026, 12, 30));
    }

    // The test switches: every checked box refuses with no box and no check
    // run, and the commands' work is replaced by a recorder; abandoning
    // commands still run.
    void theTestSwitchesRefuseAndRecord()
    {
        frmGateSample* w = openGateSample(false);
        QVERIFY(w);
        QStringList recorded;
        ui::testing::refuseEveryLeave(true);
        ui::testing::recordCommands([&recorded](const QString& name, ui::Gate) { recorded << name; });
        const auto off = qScopeGuard([] {
            ui::testing::refuseEveryLeave(false);
            ui::testing::recordCommands({});
        });
        QCOMPARE(ui::testing::checkedBoxes(w), (QList<QWidget*>{w->entry, w->date}));
        w->entry->setText(QStringLiteral("12"));
        for (const Way way : {Way::Key, Way::AltLetter, Way::Click, Way::ControlKey, Way::BoundKey}) give(w, way);
        QTest::keyClick(w->entry, Qt::Key_F7);
        QTest::keyClick(w->entry, Qt::Key_C, Qt::AltModifier);
        QTest::mouseClick(w->button("cmdClose"), Qt::LeftButton);
        QCOMPARE(recorded, (QStringList{"cmdClose", "cmdClose", "cmdClose"}));
        QCOMPARE(w->log, QStringList{});
        QCOMPARE(m_boxes->boxes.size(), 0);
        QCOMPARE(QApplication::focusWidget(), w->entry);
        // What the kit knows of the window's commands.
        QStringList names;
        for (const auto& c : ui::testing::commandsOf(w)) names << c.name + (c.gate == ui::Gate::Abandons ? QStringLiteral(" abandons") : QString());
        QVERIFY2(names.contains(QStringLiteral("cmdTake")) && names.contains(QStringLiteral("cmdClose abandons")) && names.contains(QStringLiteral("F9"))
                     && names.contains(QStringLiteral("F8")) && names.contains(QStringLiteral("Esc abandons")),
                 qPrintable(names.join(QLatin1Char(','))));
    }

    // A design's column widths in twips: fifteen make a pixel; a width of 0
    // hides its column only where the design says so, and shows the others
    // again.
    void columnWidthsFromTwips_data()
    {
        QTest::addColumn<bool>("zeroHides");
        QTest::newRow("narrow") << false;
        QTest::newRow("hides") << true;
    }
    void columnWidthsFromTwips()
    {
        QFETCH(bool, zeroHides);
        QTableWidget grid(1, 4);
        grid.setColumnHidden(2, true);
        const int twips[] = {600, 0, 1500, 1205};
        ui::setColumnTwips(&grid, twips, zeroHides ? ui::ZeroWidth::Hides : ui::ZeroWidth::Narrow);
        QCOMPARE(grid.columnWidth(0), 40);
        QCOMPARE(grid.columnWidth(3), 80);
        if (zeroHides) {
            QCOMPARE(grid.columnWidth(2), 100);
            QVERIFY(grid.isColumnHidden(1));
            QVERIFY(!grid.isColumnHidden(2));
        } else {
            QVERIFY(!grid.isColumnHidden(1));
            QVERIFY(grid.isColumnHidden(2));  // left as it was
        }
        QVERIFY(!grid.isColumnHidden(0) && !grid.isColumnHidden(3));
    }

    // A fixed grid keeps every caption and cell whole inside its width: the
    // amounts and dates at their widest, the name giving way or taking what
    // is left; followed as rows come in after it shows, with the vertical
    // scroll bar they bring and at a larger font.
    void keptColumnsShowEveryCellWhole_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("points");  // the grid's font; 0: the program's
        QTest::newRow("a few rows") << 330 << 3 << 0;
        QTest::newRow("rows enough for a scroll bar") << 330 << 40 << 0;
        QTest::newRow("a larger font") << 450 << 40 << 14;
        QTest::newRow("room to spare: the name takes it") << 600 << 3 << 0;
    }
    void keptColumnsShowEveryCellWhole()
    {
        QFETCH(int, gridWidth);
        QFETCH(int, rows);
        QFETCH(int, points);
        QTableWidget grid(0, 4);
        grid.setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Amount")});
        if (points > 0) {
            QFont f = grid.font();
            f.setPointSize(points);
            grid.setFont(f);
        }
        grid.setFixedSize(gridWidth, 200);
        const int design[] = {40, 150, 60, 70};
        for (int c = 0; c < 4; ++c) grid.setColumnWidth(c, design[c]);
        ui::keepColumnsWhole(&grid, 1);
        const auto add = [&grid, rows](int r) {
            grid.insertRow(r);
            grid.setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
            grid.setItem(r, 1, new QTableWidgetItem(QStringLiteral("Patient with a rather long name %1").arg(r)));
            grid.setItem(r, 2, new QTableWidgetItem(QStringLiteral("16/12/2025")));
            grid.setItem(r, 3, new QTableWidgetItem(r == rows - 1 ? QStringLiteral("123,456,789.00") : QStringLiteral("60.00")));
        };
        add(0);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        for (int r = 1; r < rows; ++r) add(r);  // the widest amount comes last
        QApplication::processEvents();
        QCOMPARE(test::cutColumns(&grid, 1), QString());
        for (int c = 0; c < 4; ++c) QVERIFY(grid.columnWidth(c) >= design[c] || c == 1);
        int total = 0;
        for (int c = 0; c < 4; ++c) total += grid.columnWidth(c);
        QTRY_VERIFY(!grid.horizontalScrollBar()->isVisible());
        QCOMPARE(grid.verticalScrollBar()->isVisible(), rows > 10);
        if (gridWidth == 600) QCOMPARE(total, grid.viewport()->width());
    }

    // A kept grid bound to its model after the call, and given its widths
    // by the window after each load (a list reloaded into a new record set):
    // the widths the window gives are the least, every value and caption
    // whole inside the grid, with and without the vertical scroll bar.
    void keptColumnsFollowTheWindowsWidthsAndModels_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("a few rows") << 3;
        QTest::newRow("rows enough for a scroll bar") << 40;
    }
    void keptColumnsFollowTheWindowsWidthsAndModels()
    {
        QFETCH(int, rows);
        QTableView grid;
        grid.setFixedSize(620, 200);
        ui::keepColumnsWhole(&grid, 3);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        for (int load = 0; load < 2; ++load) {
            auto* model = new QStandardItemModel(0, 6, &grid);
            model->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Trans No"), QStringLiteral("Doc No"), QStringLiteral("Description"),
                                              QStringLiteral("Purchase Cost"), QStringLiteral("Creditor Payment")});
            for (int r = 0; r < rows; ++r)
                model->appendRow({new QStandardItem(QStringLiteral("16/12/2026")), new QStandardItem(QString::number(1000 + r)),
                                  new QStandardItem(QString::number(r)), new QStandardItem(QStringLiteral("Creditor Payment to a supplier")),
                                  new QStandardItem(QStringLiteral("1,227.40")), new QStandardItem(r == rows - 1 ? QStringLiteral("250,000.00") : QStringLiteral("40.00"))});
            QAbstractItemModel* before = grid.model();
            grid.setModel(model);
            delete before;
            // The window's widths, set after the model: the doc number 60 wide.
            grid.setColumnWidth(2, 60);
            QApplication::processEvents();
            QCOMPARE(test::cutColumns(&grid, 3), QString());
            QVERIFY(grid.columnWidth(2) >= 60);
            QTRY_VERIFY(!grid.horizontalScrollBar()->isVisible());
            QCOMPARE(grid.verticalScrollBar()->isVisible(), rows > 10);
        }
    }

    // A kept grid of values: the dates and amounts whole, a name longer
    // than its column keeps the width it was given (ending in "..."), so the
    // giving column keeps at least its own.
    void keptValuesLeaveNamesTheirWidths()
    {
        QTableWidget grid(0, 4);
        grid.setFixedSize(460, 200);
        grid.setHorizontalHeaderLabels({QStringLiteral("Effective"), QStringLiteral("Supplier"), QStringLiteral("Description"), QStringLiteral("Amount")});
        const int design[] = {40, 90, 120, 40};
        for (int c = 0; c < 4; ++c) grid.setColumnWidth(c, design[c]);
        ui::keepColumnsWhole(&grid, 2, ui::Whole::Values);
        grid.setRowCount(30);
        for (int r = 0; r < 30; ++r) {
            const QStringList cells{QStringLiteral("16/12/2026"), QStringLiteral("Coastal Pharma Wholesale and Distribution"),
                                    QStringLiteral("Floor polish and mops for the shop"), r == 29 ? QStringLiteral("123,456,789.00") : QStringLiteral("1,227.40")};
            for (int c = 0; c < 4; ++c) grid.setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QApplication::processEvents();
        QCOMPARE(test::cutValues(&grid), QString());
        QCOMPARE(grid.columnWidth(1), 90);
        QVERIFY(grid.columnWidth(2) >= 120);
        QTRY_VERIFY(!grid.horizontalScrollBar()->isVisible());
        QVERIFY(grid.verticalScrollBar()->isVisible());
    }

    // Every grid of a window on the kit shows its values whole, whatever
    // widths the window gave: dates, amounts and numbers at their widest and
    // captions whole, a column the window made 0 wide left so, other text
    // left to end in "..."; followed as the window gives its widths again or
    // binds its grid to a model after it shows.
    void everyGridOfAWindowKeepsItsValuesWhole()
    {
        ui::FormWindow w(QStringLiteral("frmValues"), QStringLiteral("Values"));
        w.resize(520, 420);
        auto* grid = new QTableWidget(0, 5, &w);
        grid->setGeometry(5, 5, 300, 200);
        grid->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Amount"), QString(),
                                         QStringLiteral("Authorized By")});
        const int widths[] = {30, 60, 30, 0, 30};
        for (int c = 0; c < 5; ++c) grid->setColumnWidth(c, widths[c]);
        grid->setRowCount(30);
        for (int r = 0; r < 30; ++r) {
            const QStringList cells{QStringLiteral("16/12/2026"), QStringLiteral("A description longer than its column"),
                                    r == 29 ? QStringLiteral("123,456,789.00") : QStringLiteral("1,227.40"), QStringLiteral("99999"),
                                    QStringLiteral("Tendai")};
            for (int c = 0; c < 5; ++c) grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
        auto* view = new QTableView(&w);
        view->setGeometry(5, 210, 300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::processEvents();
        QCOMPARE(test::cutValues(grid), QString());
        QCOMPARE(grid->columnWidth(1), 60);
        QCOMPARE(grid->columnWidth(3), 0);
        // The window gives its widths again, as a reload does.
        grid->setColumnWidth(0, 20);
        grid->setColumnWidth(2, 20);
        QApplication::processEvents();
        QCOMPARE(test::cutValues(grid), QString());
        // A grid bound to its model once the window shows.
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("Effective"), QStringLiteral("Amount")});
        view->setModel(&model);
        view->setColumnWidth(0, 20);
        view->setColumnWidth(1, 20);
        model.appendRow({new QStandardItem(QStringLiteral("16/12/2026 09:30")), new QStandardItem(QStringLiteral("-1,227.40"))});
        QApplication::processEvents();
        QCOMPARE(test::cutValues(view), QString());
        QVERIFY(view->columnWidth(0) > 20 && view->columnWidth(1) > 20);
    }

    void commandColumnStacksTheButtons()
    {
        QWidget w;
        ui::CommandRow row(&w, {{QStringLiteral("&Process"), QStringLiteral("cmdProcess"), [] {}},
                                {QStringLiteral("&Close"), QStringLiteral("cmdClose"), [] {}}});
        row.placeColumn(330, 10, 80, 27, 8);
        QCOMPARE(row.buttons()[0]->geometry(), QRect(330, 10, 80, 27));
        QCOMPARE(row.buttons()[1]->geometry(), QRect(330, 45, 80, 27));
    }

    void windowMnemonicBeatsTheMenuBar()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        m_menuOpened = 0;
        QTest::keyClick(w->code, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(w->saves, 1);
        QCOMPARE(m_menuOpened, 0);
        QVERIFY(!QApplication::activePopupWidget());
    }

    // The focus left outside every window (on the main window, after a menu
    // or a box) while the window's frame is the active one: its Alt letters
    // still press its buttons before the menu bar's; with another frame
    // active they are not its.
    void activeWindowsMnemonicWithTheFocusOutside()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        m_menuOpened = 0;
        m_mdi->setFocus();
        QCOMPARE(QApplication::focusWidget(), m_mdi);
        QTest::keyClick(m_mdi, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(w->saves, 1);
        QCOMPARE(m_menuOpened, 0);
        QVERIFY(!QApplication::activePopupWidget());

        auto* other = new QWidget;
        QMdiSubWindow* otherFrame = m_mdi->addSubWindow(other);
        otherFrame->show();
        m_mdi->setActiveSubWindow(otherFrame);
        m_mdi->setFocus();
        QTest::keyClick(m_mdi, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(m_menuOpened, 1);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QCOMPARE(w->saves, 1);
        delete otherFrame;
    }

    void leaveHookSkipsAMessageBox()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        QTRY_COMPARE(QApplication::focusWidget(), w->code);
        QMessageBox box(QMessageBox::Information, QStringLiteral("Note"), QStringLiteral("Stock is low"), QMessageBox::Ok, m_main);
        box.open();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QCOMPARE(w->leaves, 0);
        box.accept();
        QTRY_VERIFY(m_main->isActiveWindow());
        // Tab is the operator leaving the box: the hook runs.
        w->code->setFocus();
        QTest::keyClick(w->code, Qt::Key_Tab);
        QCOMPARE(w->leaves, 1);
    }

    void closeRemovesTheFrameAndStartsAfresh()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        w->code->setText(QStringLiteral("half typed"));
        QTest::keyClick(w->code, Qt::Key_F7);
        QApplication::processEvents();
        QTRY_VERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmKitSample")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(m_mdi->subWindowList().size(), 0);
        frmKitSample* again = openSample();
        QVERIFY(again);
        QCOMPARE(again->code->text(), QString());
        QCOMPARE(m_mdi->subWindowList().size(), 1);
    }

    void aClosedWindowDoesNotBlockLogOff()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        QCOMPARE(frmMenu::openWindowCount(), 2);
        QTest::mouseClick(button(w, "cmdClose"), Qt::LeftButton);
        QTRY_COMPARE(frmMenu::openWindowCount(), 1);
        // A window merely hidden (not through the kit) does not count either.
        QWidget* plain = WindowRegistry::instance().window(QStringLiteral("frmNotYetBuilt"));
        WindowRegistry::instance().show(QStringLiteral("frmNotYetBuilt"));
        QCOMPARE(frmMenu::openWindowCount(), 2);
        plain->close();
        QCOMPARE(frmMenu::openWindowCount(), 1);
        QTRY_VERIFY(!plain->parentWidget()->isVisible());  // its frame went with it
        WindowRegistry::instance().unload(QStringLiteral("frmNotYetBuilt"));
    }

    // A window in the work area opens a modal window as the operator leaves
    // a box: a pick list for its result, or a dialog by name. It shows as a
    // dialog of the main window, above it, active with the focus in it. Once
    // it closes, picked from or left, the window that opened it is the active
    // one again (not the other window in the area), with the focus in the box
    // the operator was going to; so leaving the box again opens it again.
    void modalWindowOpensAboveItsWindowAndGivesTheFocusBack_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("key");  // pressed in the modal window
        QTest::addColumn<int>("picked");  // 0: nothing handed back
        QTest::newRow("pick list, a row picked") << false << int(Qt::Key_Down) << 2;
        QTest::newRow("pick list, left") << false << int(Qt::Key_Escape) << 0;
        QTest::newRow("dialog") << true << int(Qt::Key_Escape) << 0;
    }
    void modalWindowOpensAboveItsWindowAndGivesTheFocusBack()
    {
        QFETCH(bool, dialog);
        QFETCH(int, key);
        QFETCH(int, picked);
        auto& r = WindowRegistry::instance();
        r.registerWindow(kPick, [] { return new frmKitPick; });
        r.registerWindow(QStringLiteral("frmKitDialog"), [] {
            auto* d = new QDialog;
            d->setObjectName(QStringLiteral("frmKitDialog"));
            ui::namedEdit(d, QStringLiteral("txtAnswer"))->setGeometry(8, 8, 100, 21);
            return d;
        });
        r.registerWindow(QStringLiteral("frmKitOther"), [] {
            auto* other = new ui::FormWindow(QStringLiteral("frmKitOther"), QStringLiteral("Other"));
            ui::namedEdit(other, QStringLiteral("txtElse"))->setGeometry(8, 8, 100, 21);
            other->resize(200, 80);
            return other;
        });
        r.show(QStringLiteral("frmKitOther"));
        const auto unload = qScopeGuard([&r] {
            r.unload(QStringLiteral("frmKitOther"));
            r.unload(QStringLiteral("frmKitDialog"));
            QApplication::processEvents();
        });
        frmKitSample* w = openSample();
        QVERIFY(w);
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QCOMPARE(m_mdi->activeSubWindow(), frame);
        std::optional<Chosen> chosen;
        ui::onFocusOut(w->code, [&r, w, &chosen, dialog] {
            if (dialog) r.show(QStringLiteral("frmKitDialog"), WindowMode::Modal);
            else chosen = r.openModal(kPick, w->code->text());
        });

        for (const QString& typed : {QStringLiteral("Ac"), QStringLiteral("Bo")}) {
            QTRY_COMPARE(QApplication::activeWindow(), m_main);
            w->code->setFocus();
            w->code->clear();
            QTest::keyClicks(w->code, typed);
            ModalSeen seen;
            const auto steps = [key](QWidget* modal) {
                QWidget* in = modal->focusWidget() ? modal->focusWidget() : modal;
                QTest::keyClick(in, Qt::Key(key));
                if (key == Qt::Key_Down) QTest::keyClick(in, Qt::Key_Return);
            };
            if (dialog) inModal<QDialog>(m_main, &seen, std::function<void(QDialog*)>(steps));
            else inModal<frmKitPick>(m_main, &seen, std::function<void(frmKitPick*)>(steps));
            QTest::keyClick(w->code, Qt::Key_Tab);
            QVERIFY2(seen.shown, qPrintable(typed));
            QVERIFY(seen.active);
            QVERIFY(seen.aboveOpener);
            QCOMPARE(chosen ? chosen->id : 0, picked);
            QTRY_COMPARE(QGuiApplication::focusWindow(), m_main->windowHandle());
            QCOMPARE(QApplication::activeWindow(), m_main);
            QCOMPARE(m_mdi->activeSubWindow(), frame);
            QCOMPARE(QApplication::focusWidget(), w->other);
        }
    }

    // A modal window that brings another window forward and closes (a
    // quotation handed on to the sale screen) leaves that window the active
    // one, in front in the work area with the focus inside it; not the
    // window that opened the modal one. One brought forward and closed again
    // while the modal window showed leaves the opener active as before.
    void aWindowBroughtForwardByAModalOneKeepsTheActivation_data()
    {
        QTest::addColumn<bool>("closedAgain");
        QTest::newRow("handed on") << false;
        QTest::newRow("closed again") << true;
    }
    void aWindowBroughtForwardByAModalOneKeepsTheActivation()
    {
        QFETCH(bool, closedAgain);
        auto& r = WindowRegistry::instance();
        r.registerWindow(kPick, [] { return new frmKitPick; });
        r.registerWindow(QStringLiteral("frmKitOther"), [] {
            auto* other = new ui::FormWindow(QStringLiteral("frmKitOther"), QStringLiteral("Other"));
            ui::namedEdit(other, QStringLiteral("txtElse"))->setGeometry(8, 8, 100, 21);
            other->resize(200, 80);
            return other;
        });
        const auto unload = qScopeGuard([&r] {
            r.unload(QStringLiteral("frmKitOther"));
            QApplication::processEvents();
        });
        frmKitSample* w = openSample();
        QVERIFY(w);
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QTRY_COMPARE(QApplication::activeWindow(), m_main);
        w->code->setFocus();
        ModalSeen seen;
        inModal<frmKitPick>(m_main, &seen, std::function<void(frmKitPick*)>([&r, closedAgain](frmKitPick*) {
                                r.show(QStringLiteral("frmKitOther"));
                                if (closedAgain) r.loaded(QStringLiteral("frmKitOther"))->close();
                            }));
        r.openModal(kPick, QStringLiteral("x"));
        QVERIFY(seen.shown);
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_main->windowHandle());
        if (closedAgain) {
            QCOMPARE(m_mdi->activeSubWindow(), frame);
            QCOMPARE(QApplication::focusWidget(), w->code);
            return;
        }
        QWidget* other = r.loaded(QStringLiteral("frmKitOther"));
        QVERIFY(other && other->isVisible());
        QCOMPARE(m_mdi->activeSubWindow(), other->parentWidget());
        QTRY_VERIFY(other->isAncestorOf(QApplication::focusWidget()));
    }

    // A busy desktop may hand the activation back to the opener while the
    // modal window is still closing. Nothing typed meanwhile, the box that
    // had the keys has them with the code left in it selected whole, so the
    // next scan replaces it; typed on meanwhile, it stays as typed.
    void theCodeLeftIsSelectedWhenTheActivationComesEarly_data()
    {
        QTest::addColumn<QString>("typedOn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::newRow("nothing typed") << QString() << QStringLiteral("189") << QStringLiteral("189");
        QTest::newRow("typed on") << QStringLiteral("2") << QStringLiteral("1892") << QString();
    }
    void theCodeLeftIsSelectedWhenTheActivationComesEarly()
    {
        QFETCH(QString, typedOn);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        auto& r = WindowRegistry::instance();
        r.registerWindow(kPick, [] { return new frmKitPick; });
        frmKitSample* w = openSample();
        QVERIFY(w);
        w->setHomeControl(w->code);
        const auto noHome = qScopeGuard([w] { w->setHomeControl(nullptr); });
        QTRY_COMPARE(QApplication::activeWindow(), m_main);
        w->code->setFocus();
        w->code->setText(QStringLiteral("189"));
        w->code->deselect();
        ModalSeen seen;
        inModal<frmKitPick>(m_main, &seen, std::function<void(frmKitPick*)>([this, w, typedOn](frmKitPick* pick) {
                                // Hidden, its loop not yet through: the opener active at once.
                                pick->close();
                                QApplication::setActiveWindow(m_main);
                                if (!typedOn.isEmpty()) QTest::keyClicks(w->code, typedOn);
                            }));
        r.openModal(kPick, QStringLiteral("x"));
        QVERIFY(seen.shown);
        // The window system hands the focus back in its own time, and the
        // work area's activation that follows it selects the code a turn later.
        QTRY_COMPARE(QApplication::focusWidget(), w->code);
        QCOMPARE(w->code->text(), text);
        QTRY_COMPARE(w->code->selectedText(), selected);
        // And so it stays once what the focus coming back set off has come
        // (typed on, nothing selects the box a turn later).
        QVERIFY(qm::test::userpace::letTheKeyLand());
        QCOMPARE(w->code->text(), text);
        QCOMPARE(w->code->selectedText(), selected);
    }

    void modalOpenHandsBackATypedResult()
    {
        auto& r = WindowRegistry::instance();
        QTimer::singleShot(0, this, [&r] {
            auto* w = qobject_cast<frmKitSample*>(r.loaded(QStringLiteral("frmKitSample")));
            QVERIFY(w);
            w->code->setText(QStringLiteral("42"));
            w->other->setText(QStringLiteral("Cash sale"));
            QTest::mouseClick(button(w, "cmdChoose"), Qt::LeftButton);
        });
        const std::optional<Chosen> chosen = r.openModal(kSample);
        QVERIFY(chosen);
        QCOMPARE(chosen->id, 42);
        QCOMPARE(chosen->name, QStringLiteral("Cash sale"));
        // Closed without choosing: nothing.
        QTimer::singleShot(0, this, [&r] {
            auto* w = qobject_cast<frmKitSample*>(r.loaded(QStringLiteral("frmKitSample")));
            QVERIFY(w);
            QTest::mouseClick(button(w, "cmdClose"), Qt::LeftButton);
        });
        QVERIFY(!r.openModal(kSample));
    }

    // The input goes in before the window shows; shown modally by name, a
    // window on the kit waits until it closes, as a dialog does.
    void modalOpenTakesATypedInput()
    {
        auto& r = WindowRegistry::instance();
        QString seen;
        QTimer::singleShot(0, this, [&r, &seen] {
            auto* w = qobject_cast<frmKitSample*>(r.loaded(QStringLiteral("frmKitSample")));
            QVERIFY(w);
            seen = w->code->text();
            QTest::mouseClick(button(w, "cmdChoose"), Qt::LeftButton);
        });
        const std::optional<Chosen> chosen = r.openModal(kSampleForId, 17);
        QCOMPARE(seen, QStringLiteral("17"));
        QVERIFY(chosen);
        QCOMPARE(chosen->id, 17);

        bool shownWhileWaiting = false;
        QTimer::singleShot(0, this, [&r, &shownWhileWaiting] {
            QWidget* w = r.loaded(QStringLiteral("frmKitSample"));
            shownWhileWaiting = w && w->isVisible();
            if (w) w->close();
        });
        r.show(QStringLiteral("frmKitSample"), WindowMode::Modal);
        QVERIFY(shownWhileWaiting);
        QVERIFY(!r.openNames().contains(QStringLiteral("frmKitSample")));
    }

    // Headless code (a menu command) opens a window for its result through
    // the same reference: the registry, installed as the opener, hands the
    // input over and the typed result back.
    void headlessOpenHandsBackATypedResult()
    {
        auto& r = WindowRegistry::instance();
        r.installAsOpener();
        QString seen;
        QTimer::singleShot(0, this, [&r, &seen] {
            auto* w = qobject_cast<frmKitSample*>(r.loaded(QStringLiteral("frmKitSample")));
            QVERIFY(w);
            seen = w->code->text();
            w->other->setText(QStringLiteral("Till 3"));
            QTest::mouseClick(button(w, "cmdChoose"), Qt::LeftButton);
        });
        const std::optional<Chosen> chosen = qm::openModal(kSampleForId, 23);
        QCOMPARE(seen, QStringLiteral("23"));
        QVERIFY(chosen);
        QCOMPARE(chosen->id, 23);
        QCOMPARE(chosen->name, QStringLiteral("Till 3"));
        QTimer::singleShot(0, this, [&r] {
            if (QWidget* w = r.loaded(QStringLiteral("frmKitSample"))) w->close();
        });
        QVERIFY(!qm::openModal(kSample));
        // Without an opener the window is only named, and hands nothing back.
        setWindowOpener(nullptr);
        QVERIFY(!qm::openModal(kSample));
    }

    // A control's own key runs its handler before Enter-as-Tab sees it.
    // A window registered by name alone cannot be checked when the program
    // builds: opened through a reference whose result or input it does not
    // hand over, it is refused with "13 Type mismatch" and not shown, instead
    // of quietly handing back nothing. The old open by name gives nothing, as
    // before; a window not built yet shows its placeholder and gives nothing.
    void mismatchedHandOverIsRefusedLoudly()
    {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmKitSampleByName"), [] { return new frmKitSample; });
        struct Other {};
        const struct {
            const char* name;
            std::function<void()> open;
        } cases[] = {
            {"another result", [&r] { r.openModal(WindowRef<Other>{"frmKitSampleByName"}); }},
            {"another input", [&r] { r.openModal(WindowRef<Chosen, QString>{"frmKitSampleByName"}, QStringLiteral("17")); }},
            {"a result for a window that hands none",
             [&r] { r.openModal(WindowRef<Other, int>{"frmKitSampleByName"}, 17); }},
        };
        for (const auto& c : cases) {
            bool refused = false;
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("frmKitSampleByName was opened with")));
            try {
                c.open();
            } catch (const AppError& e) {
                refused = true;
                QCOMPARE(e.text(), QStringLiteral("13 Type mismatch"));
            }
            QVERIFY2(refused, c.name);
            QVERIFY2(!r.openNames().contains(QStringLiteral("frmKitSampleByName")), c.name);
        }

        QTimer::singleShot(0, this, [&r] { r.loaded(QStringLiteral("frmKitSampleByName"))->close(); });
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("frmKitSampleByName was opened with a result")));
        QVERIFY(!r.openModal<Other>(QStringLiteral("frmKitSampleByName")));

        QTimer::singleShot(0, this, [&r] { r.loaded(QStringLiteral("frmKitNotBuilt"))->close(); });
        QVERIFY(!r.openModal(WindowRef<Chosen>{"frmKitNotBuilt"}));
        r.unload(QStringLiteral("frmKitSampleByName"));
        r.unload(QStringLiteral("frmKitNotBuilt"));
    }

    void controlKeyComesFirst()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        int taken = 0;
        ui::onKey(w->other, Qt::Key_Return, [&taken] { ++taken; });
        w->other->setFocus();
        QTest::keyClick(w->other, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(taken, 1);
        QCOMPARE(QApplication::focusWidget(), w->other);
        QTest::keyClick(w->code, Qt::Key_Return);  // other boxes keep Enter as Tab
        QCOMPARE(taken, 1);
        ui::onKey(w->code, Qt::Key_Delete, [] { throw AppError::invalidArgument(); });
        QTest::keyClick(w->code, Qt::Key_Delete);  // guarded: the box, nothing escapes
        QCOMPARE(m_boxes->boxes.size(), 1);
    }

    // A box checked before every key it gets sees itself as it was before
    // the key; the window's bound keys go first and leave it unchecked.
    void checkBeforeEveryKey()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        QStringList seen;
        ui::beforeEveryKey(w->code, [&seen, w] { seen << w->code->text(); });
        w->code->setFocus();
        w->code->clear();
        QTest::keyClicks(w->code, "ab");
        QCOMPARE(seen, (QStringList{"", "a"}));
        const int saves = w->saves;
        QTest::keyClick(w->code, Qt::Key_F2);
        QCOMPARE(w->saves, saves + 1);
        QCOMPARE(seen.size(), 2);
        QTest::keyClick(w->code, Qt::Key_Return);  // checked, then on as Tab
        QCOMPARE(seen, (QStringList{"", "a", "ab"}));
        QCOMPARE(QApplication::focusWidget(), w->other);
    }

    // The progress window is only seen: shown while a job runs, it takes
    // neither the activation nor the keys of the window worked in, and what
    // is typed while it is on view reaches the box that had the focus.
    void progressWindowLeavesTheKeysWhereTheyAre()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        w->code->clear();
        QTRY_COMPARE(QApplication::focusWidget(), w->code);
        ui::ProgressWindow progress;
        progress.report(QStringLiteral("Writing Transaction"), 10);
        auto* p = qobject_cast<frmProgress*>(WindowRegistry::instance().loaded(QStringLiteral("frmProgress")));
        QVERIFY(p && p->isVisible());
        QVERIFY(p->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(p->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        // The offscreen platform activates every window it shows: the
        // activation is handed straight back, the window still on view.
        QTRY_COMPARE(QApplication::activeWindow(), m_main);
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_main->windowHandle());
        QVERIFY(p->isVisible());
        QCOMPARE(QApplication::focusWidget(), w->code);
        progress.report(QString(), 100);
        // Typed to whichever window has the keys, as a keyboard types.
        QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("6001"));
        QCOMPARE(w->code->text(), QStringLiteral("6001"));
        QVERIFY(p->isVisible());
        progress.hide();
        QCOMPARE(QApplication::activeWindow(), m_main);
        QCOMPARE(QApplication::focusWidget(), w->code);
    }

    // Keys the window system addressed to a window that has gone (typed
    // while its OK worked): a box that came up after them never takes them,
    // whichever way they come to it: held as it comes up and a key then
    // typed into it (that key alone is its answer), or first seen while it
    // is up; a held Return never presses its default button. When it is
    // still up 10 s later they are dropped, never typed where the keys are
    // once it has gone.
    void keysForAWindowGoneNeverAnswerALaterBox_data()
    {
        QTest::addColumn<bool>("heldFirst");
        QTest::newRow("held as the box comes up, a key then typed into it") << true;
        QTest::newRow("first seen while the box is up") << false;
    }
    void keysForAWindowGoneNeverAnswerALaterBox()
    {
        QFETCH(bool, heldFirst);
        frmKitSample* w = openSample();
        QVERIFY(w);
        QWidget gone;
        QWindow* handle = keysBackAfter(gone, w);
        QVERIFY(handle);
        if (heldFirst) {
            typedTo(handle, Qt::Key_8, QStringLiteral("8"));
            typedTo(handle, Qt::Key_Return, QStringLiteral("\r"));
        }
        QDialog box;
        auto* answer = new QLineEdit(&box);
        auto* ok = new QPushButton(QStringLiteral("OK"), &box);
        ok->setGeometry(0, 30, 60, 24);
        ok->setDefault(true);
        int pressed = 0;
        connect(ok, &QPushButton::clicked, &box, [&pressed] { ++pressed; });
        box.setModal(true);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        answer->setFocus();
        if (!heldFirst) {
            typedTo(handle, Qt::Key_8, QStringLiteral("8"));
            typedTo(handle, Qt::Key_Return, QStringLiteral("\r"));
        }
        waitForTheOperator(100);
        QCOMPARE(answer->text(), QString());
        QCOMPARE(pressed, 0);
        // The operator's own key into the box, as the keyboard types it.
        QTest::keyClick(box.windowHandle(), Qt::Key_5);
        QCOMPARE(answer->text(), QStringLiteral("5"));
        QCOMPARE(pressed, 0);

        waitForTheOperator(10500);
        QVERIFY(box.isVisible());
        QCOMPARE(answer->text(), QStringLiteral("5"));
        QCOMPARE(pressed, 0);
        box.hide();
        m_main->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_main->windowHandle());
        waitForTheOperator(100);
        QCOMPARE(w->code->text(), QString());
    }

    // Keys held for a window gone go to the window that has the keys once
    // the program waits for the operator again; while a box that came up
    // after them is up they wait, and once it has gone (within the wait)
    // they go there, in order, never into the box.
    void keysForAWindowGoneFollowOnceTheProgramWaits()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        QWidget gone;
        QWindow* handle = keysBackAfter(gone, w);
        QVERIFY(handle);
        typedTo(handle, Qt::Key_7, QStringLiteral("7"));
        QCOMPARE(w->code->text(), QString());  // held
        waitForTheOperator(100);
        QCOMPARE(w->code->text(), QStringLiteral("7"));

        typedTo(handle, Qt::Key_4, QStringLiteral("4"));
        typedTo(handle, Qt::Key_2, QStringLiteral("2"));
        QDialog box;
        auto* answer = new QLineEdit(&box);
        box.setModal(true);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        answer->setFocus();
        QTest::keyClick(box.windowHandle(), Qt::Key_5);
        waitForTheOperator(100);
        box.hide();
        m_main->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_main->windowHandle());
        waitForTheOperator(100);
        QCOMPARE(w->code->text(), QStringLiteral("742"));
        QCOMPARE(answer->text(), QStringLiteral("5"));
    }

    // A window's letters on its tab strip and its frames come before the
    // main menu's, in the work area: Alt+N brings its page up and the keys
    // into it, Alt+S (the menu's "&Stocktake" too) the first page again,
    // not the menu; the box on the page that goes is left as by a letter,
    // and one that refuses keeps its page and the keys. A frame that ticks
    // is ticked by its letter; another takes the keys to its box.
    void aWindowsTabAndFrameLettersComeBeforeTheMenu()
    {
        auto* w = new frmKitLetters;
        std::unique_ptr<QMdiSubWindow> frame(m_mdi->addSubWindow(w));
        frame->show();
        QApplication::setActiveWindow(m_main);
        m_mdi->setActiveSubWindow(frame.get());
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        w->first->setFocus();
        m_menuOpened = 0;
        const auto letter = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); };
        letter(Qt::Key_N);
        QCOMPARE(w->tabs->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), w->notes);
        letter(Qt::Key_S);
        QCOMPARE(w->tabs->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), w->first);
        QCOMPARE(m_menuOpened, 0);
        QVERIFY(!QApplication::activePopupWidget());
        w->first->setText(QStringLiteral("bad"));
        letter(Qt::Key_N);
        QCOMPARE(m_boxes->texts(), QStringList{"Not a stock"});
        QCOMPARE(w->tabs->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), w->first);
        w->first->setText(QStringLiteral("good"));
        letter(Qt::Key_G);
        QVERIFY(w->ticks->isChecked());
        letter(Qt::Key_F);
        QCOMPARE(QApplication::focusWidget(), w->inFrame);
        QCOMPARE(m_menuOpened, 0);
    }

    // The menu bar takes the keys for a moment and gives them back (Alt
    // alone, then Esc; Alt, Down into its menu, Esc, Esc): the box that had
    // them has its text selected as it was, so a scan typed next replaces a
    // code left there.
    void aMenuBackedOutLeavesTheSelectionAsItWas()
    {
        frmKitSample* w = openSample();
        QVERIFY(w);
        w->code->setText(QStringLiteral("189"));
        w->code->selectAll();
        // As the keyboard gives them: to an open menu, else where the keys are.
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), key, mods);
        };
        const auto noMenuLeft = qScopeGuard([] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
        press(Qt::Key_Alt, Qt::AltModifier);
        QVERIFY(qobject_cast<QMenuBar*>(QApplication::focusWidget()));
        press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), w->code);
        QCOMPARE(w->code->selectedText(), QStringLiteral("189"));
        m_menuOpened = 0;
        press(Qt::Key_Alt, Qt::AltModifier);
        press(Qt::Key_Down);
        QTRY_COMPARE(m_menuOpened, 1);
        press(Qt::Key_Escape);
        press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), w->code);
        QCOMPARE(w->code->selectedText(), QStringLiteral("189"));
        QTest::keyClicks(w->code, QStringLiteral("862"));
        QCOMPARE(w->code->text(), QStringLiteral("862"));
    }

    // No box stands over the progress window: every box puts it away first
    // (a refusal's, an error's, a job's closing message), and the job's
    // next report shows it again.
    void aBoxPutsTheProgressWindowAway()
    {
        ui::ProgressWindow progress;
        progress.report(QStringLiteral("X-Read"), 40);
        auto* p = qobject_cast<frmProgress*>(WindowRegistry::instance().loaded(QStringLiteral("frmProgress")));
        QVERIFY(p && p->isVisible());
        QList<bool> shownAtBox;
        m_boxes->onShow = [&](const Message&) { shownAtBox << p->isVisible(); };
        const auto noHook = qScopeGuard([this] { m_boxes->onShow = nullptr; });
        msgBox(QStringLiteral("Printer not ready"), QStringLiteral("X Read Error"), MsgIcon::Warning);
        showStandardError(AppError::invalidArgument());
        QCOMPARE(shownAtBox, (QList<bool>{false, false}));
        progress.report(QString(), 60);
        QVERIFY(p->isVisible());
        QCOMPARE(p->lblMSG->text(), QStringLiteral("X-Read"));
        QCOMPARE(p->Progress->value(), 60);
    }

    // A control that hides or is disabled with the focus on it (a pop-up
    // frame put away after its button's box) sends the keys to the window's
    // home control, never on to the next control or out of the window; Tab
    // from a control still there moves on as ever.
    void theKeysGoHomeWhenTheirControlGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("its frame hides") << "hide frame" << "txtCode";
        QTest::newRow("it hides") << "hide button" << "txtCode";
        QTest::newRow("it is disabled") << "disable button" << "txtCode";
        QTest::newRow("Tab moves on") << "tab" << "cmdSecond";
    }
    void theKeysGoHomeWhenTheirControlGoes()
    {
        QFETCH(QString, how);
        QFETCH(QString, focusAfter);
        frmKitPopup* w = nullptr;
        const std::unique_ptr<QMdiSubWindow> frame = openPopupSample(w);
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QCOMPARE(QApplication::focusWidget(), w->first);
        if (how == QLatin1String("hide frame")) w->frame->hide();
        else if (how == QLatin1String("hide button")) w->first->hide();
        else if (how == QLatin1String("disable button")) w->first->setEnabled(false);
        else QTest::keyClick(w->first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    }

    // After a box the Qt message service shows, the window that was active
    // is active again and the control that had the keys has them; when the
    // control went meanwhile (its frame put away after the box), the keys
    // go to the window's home control. (The offscreen platform, as some
    // window managers, gives the activation to no window when a box closes.)
    void theKeysComeBackAfterABox_data()
    {
        QTest::addColumn<bool>("frameHidesAfter");
        QTest::newRow("the control is still there") << false;
        QTest::newRow("its frame hides after the box") << true;
    }
    void theKeysComeBackAfterABox()
    {
        QFETCH(bool, frameHidesAfter);
        frmKitPopup* w = nullptr;
        const std::unique_ptr<QMdiSubWindow> frame = openPopupSample(w);
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        auto qtBoxes = std::make_shared<QtMessageService>();
        setMessageService(qtBoxes);
        const auto scripted = qScopeGuard([this] { setMessageService(m_boxes); });
        bool boxShown = false;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            boxShown = QTest::qWaitForWindowActive(box);
            box->accept();
        });
        msgBox(QStringLiteral("You already have sold Medical Aid Scripts.\r\nYou cannot process patient shortfall sales"),
               QStringLiteral("Med Aid Sales Error"), MsgIcon::Warning);
        QVERIFY(boxShown);
        if (frameHidesAfter) w->frame->hide();
        QCOMPARE(QApplication::activeWindow(), m_main);
        QCOMPARE(QApplication::focusWidget(), frameHidesAfter ? static_cast<QWidget*>(w->code) : w->first);
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_main->windowHandle());
        QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("42"));
        QCOMPARE(w->code->text(), frameHidesAfter ? QStringLiteral("42") : QString());
    }

    // A box left with Tab that refuses what it holds, in a box the program
    // shows, answered with Enter or Esc: the keys come back to the box, its
    // text selected, and the box Tab had moved on to (which the closing box
    // hands the keys to first) is not left: its own hooks, which would work
    // on the refused figure, never run. The next keys go into the box.
    void aRefusalsBoxLeavesTheNextBoxAlone_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("answer");
        for (const bool dialog : {false, true})
            for (const int answer : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
                const QString where = QLatin1String(dialog ? "a window of its own, " : "a frame of the work area, ") +
                                      QLatin1String(answer == Qt::Key_Return ? "Enter" : "Esc");
                QTest::newRow(qPrintable(where + QStringLiteral(": its own check"))) << dialog << "bad"
                                                                                   << "The entry must be a number" << answer;
                QTest::newRow(qPrintable(where + QStringLiteral(": a figure beyond its limit")))
                    << dialog << "2000000001234" << beyondLimitText(QStringLiteral("Entry"), Figure::Quantity) << answer;
            }
    }
    void aRefusalsBoxLeavesTheNextBoxAlone()
    {
        QFETCH(bool, dialog);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(int, answer);
        frmGateSample* w = openGateSample(dialog);
        QVERIFY(w);
        ui::limitFigure(w->entry, Figure::Quantity, QStringLiteral("Gate"), QStringLiteral("Entry"));
        QStringList left;  // what the next box's hook saw of the entry
        ui::onFocusOut(w->other, [&left, w] { left << w->entry->text(); });
        auto boxes = std::make_shared<test::AnsweredBoxes>(Qt::Key(answer));
        setMessageService(boxes);
        const auto scripted = qScopeGuard([this] { setMessageService(m_boxes); });
        QTest::keyClicks(w->entry, typed);
        QTest::keyClick(w->entry, Qt::Key_Tab);
        QVERIFY(QTest::qWaitFor([] { return !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 5000));
        QApplication::processEvents();
        QCOMPARE(boxes->shown, QStringList{QStringLiteral("Gate|") + said});
        QCOMPARE(left, QStringList());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->entry));
        QCOMPARE(w->entry->selectedText(), typed);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QCOMPARE(w->entry->text(), QStringLiteral("7"));
        QCOMPARE(w->other->text(), QString());
    }

    // A box left with Tab or Enter whose check shows a box and lets the
    // operator on: the box the keys were going to has them once the box has
    // gone, its figure selected as Tab selects it, so the figure typed next
    // replaces it (the quotation's quantity of 1 became 12 after an
    // authorisation on the price).
    void theNextBoxIsSelectedAfterABoxOnTheWay_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        for (const QString& typed : {QStringLiteral("asked"), QStringLiteral("asked late")}) {
            const QString when = typed == QLatin1String("asked") ? QString() : QStringLiteral(", the activation back late");
            QTest::newRow(qPrintable(QStringLiteral("a frame of the work area, Tab") + when)) << false << int(Qt::Key_Tab) << typed;
            QTest::newRow(qPrintable(QStringLiteral("a frame of the work area, Enter") + when)) << false << int(Qt::Key_Return) << typed;
            QTest::newRow(qPrintable(QStringLiteral("a window of its own, Tab") + when)) << true << int(Qt::Key_Tab) << typed;
        }
    }
    void theNextBoxIsSelectedAfterABoxOnTheWay()
    {
        QFETCH(bool, dialog);
        QFETCH(int, key);
        QFETCH(QString, typed);
        frmGateSample* w = openGateSample(dialog);
        QVERIFY(w);
        w->other->setText(QStringLiteral("1"));
        auto boxes = std::make_shared<test::AnsweredBoxes>(Qt::Key_Return);
        setMessageService(boxes);
        const auto scripted = qScopeGuard([this] { setMessageService(m_boxes); });
        QTest::keyClicks(w->entry, typed);
        QTest::keyClick(w->entry, Qt::Key(key));
        QVERIFY(QTest::qWaitFor([] { return !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 5000));
        QCOMPARE(boxes->shown, QStringList{QStringLiteral("Gate|Go on")});
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->other));
        QVERIFY(qm::test::userpace::letTheKeyLand());
        QTRY_COMPARE(w->other->selectedText(), QStringLiteral("1"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        QCOMPARE(w->other->text(), QStringLiteral("2"));
    }

    void progressWindowShowsAndHides()
    {
        {
            ui::ProgressWindow progress;
            progress.report(QStringLiteral("Merging suppliers"), 40);
            auto* p = qobject_cast<frmProgress*>(WindowRegistry::instance().loaded(QStringLiteral("frmProgress")));
            QVERIFY(p);
            QVERIFY(p->isVisible());
            QCOMPARE(p->lblMSG->text(), QStringLiteral("Merging suppliers"));
            QCOMPARE(p->Progress->value(), 40);
            progress.reporter()(QString(), 150);  // an empty message keeps the last; the bar stops at 100
            QCOMPARE(p->lblMSG->text(), QStringLiteral("Merging suppliers"));
            QCOMPARE(p->Progress->value(), 100);
        }
        auto* p = qobject_cast<frmProgress*>(WindowRegistry::instance().loaded(QStringLiteral("frmProgress")));
        QVERIFY(p);
        QVERIFY(!p->isVisible());
        QCOMPARE(p->Progress->value(), 0);
        QCOMPARE(p->lblMSG->text(), QString());
    }

    // A long job the operator may stop: its window shows once the job has
    // run a while, and Cancel pressed there makes the next step say stop.
    void cancellableProgressStops()
    {
        QWidget owner;
        owner.show();
        ui::CancellableProgress progress(&owner, QStringLiteral("Remittance Import"), QStringLiteral("Importing"));
        const auto step = progress.stepper();
        QVERIFY(step(10));
        QTest::qWait(600);
        QVERIFY(step(20));
        QProgressDialog* d = progress.dialog();
        QTRY_VERIFY(d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("Remittance Import"));
        QCOMPARE(d->value(), 20);
        auto* cancel = d->findChild<QPushButton*>();
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!step(30));
    }

    // A finished job's window goes: one already up is hidden, and one whose
    // half second has not come yet never comes up over what the job shows
    // next (its closing message).
    void cancellableProgressFinishes_data()
    {
        QTest::addColumn<int>("runFor");
        QTest::newRow("shown") << 600;
        QTest::newRow("not shown yet") << 0;
    }
    void cancellableProgressFinishes()
    {
        QFETCH(int, runFor);
        QWidget owner;
        owner.show();
        ui::CancellableProgress progress(&owner, QStringLiteral("Remittance Import"), QStringLiteral("Importing"));
        QVERIFY(progress.step(10));
        if (runFor > 0) {
            QTest::qWait(runFor);
            QVERIFY(progress.step(100));
            QTRY_VERIFY(progress.dialog()->isVisible());
        }
        progress.finish();
        QVERIFY(!progress.dialog()->isVisible());
        QTest::qWait(800);
        QVERIFY(!progress.dialog()->isVisible());
    }
};

}  // namespace tst_kit

QM_TEST_MAIN(tst_kit::TstKit)
#include "tst_kit.moc"
