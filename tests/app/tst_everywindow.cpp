// Every registered window, on the demo shop: each of its grids is kept by
// the kit, and the dates and amounts it lists, the demo's own rows and sample
// rows put in its date and amount columns, show whole; each, opened as the
// menu opens it, has its keys as it opens, whatever its controls' state, and
// never on a tab strip; its own Alt letters come before the main menu's; and
// it shows its captions whole on a large screen and on a small one.
#include "app/modules.h"
#include "core/messages.h"
#include "core/ui/kit.h"
#include "core/ui/mainmenu.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "everywindow.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"
#include "columnscheck.h"
#include "windowtest.h"
#include "workarea.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_everywindow {

using namespace qm;


// A column that holds dates or amounts, by its caption.
bool valueColumn(const QString& caption)
{
    static const QRegularExpression words(QStringLiteral("date|amount|total|price|cost|balance|value|paid|payment|tendered|invoice|receipt"),
                                          QRegularExpression::CaseInsensitiveOption);
    return words.match(caption).hasMatch();
}

// Sample rows in a list the window fills itself: a date or an amount in each
// of its date and amount columns.
void addSampleRows(QTableWidget* grid)
{
    const int first = grid->rowCount();
    grid->setRowCount(first + 3);
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* heading = grid->horizontalHeaderItem(c);
        const QString caption = heading ? heading->text() : QString();
        if (!valueColumn(caption)) continue;
        const bool date = caption.contains(QStringLiteral("date"), Qt::CaseInsensitive);
        const QStringList samples = date ? QStringList{"16/12/2026", "28/02/2027", "31/12/2026"} : QStringList{"1,227.40", "40.00", "123,456,789.00"};
        for (int r = 0; r < 3; ++r) grid->setItem(first + r, c, new QTableWidgetItem(samples.at(r)));
    }
}

class tst_EveryWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyListShowsItsDatesAndAmountsWhole();
    void everyWindowHasItsKeysAsItOpens_data();
    void everyWindowHasItsKeysAsItOpens();
    void everyWindowShowsItsCaptionsWhole_data();
    void everyWindowShowsItsCaptionsWhole();
    void everyWindowsLettersComeBeforeTheMainMenus();
};

void tst_EveryWindow::everyListShowsItsDatesAndAmountsWhole()
{
    test::EveryWindowShop shop;
    // A window that asks for something as it opens (a chooser, a prompt)
    // is answered with nothing.
    test::AnswerNothing closer;
    auto& registry = WindowRegistry::instance();
    // The main window holds no list of its own.
    const QStringList names = test::registeredWindowNames();
    QVERIFY2(names.size() > 100, qPrintable(QString::number(names.size())));
    QStringList cuts;
    int grids = 0;
    for (const QString& name : names) {
        QWidget* w = registry.window(name);
        w->show();
        QApplication::processEvents();
        for (QTableView* grid : w->findChildren<QTableView*>()) {
            ++grids;
            const QString where = name + QLatin1Char(' ') + grid->objectName();
            if (!grid->findChild<QObject*>(QStringLiteral("qmWholeColumns"), Qt::FindDirectChildrenOnly)) cuts << where + QStringLiteral(": not kept");
            if (auto* table = qobject_cast<QTableWidget*>(grid); table && table->horizontalHeader()->isVisible()) addSampleRows(table);
            // The fit after the rows came in runs from the event loop: on a
            // busy machine give it time before calling a column cut.
            QString cut;
            (void)QTest::qWaitFor([&] { return (cut = test::cutValues(grid)).isEmpty(); }, 30000);
            if (!cut.isEmpty()) cuts << where + QStringLiteral(": ") + cut;
        }
        registry.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closer.stop();
    QVERIFY2(grids > 60, qPrintable(QString::number(grids)));
    QCOMPARE(cuts.join(QLatin1Char('\n')), QString());
}

// Every registered window opened as the menu opens it (in the main window's
// work area, or in a frame of its own where it has one), then a key pressed
// as the keyboard sends it, to whichever control has the keys: the window's
// keys take it at once, without a click into the window, whatever state its
// controls are in as it opens: as they are, with its first control disabled
// (the report launcher's branch list for the stocktake reports), or with
// every control disabled (the window itself, or its frame in the work area,
// holds the keys then). The keys were on the main window's own control
// before. A window that is seen and never worked in (the progress window)
// leaves the keys where they were, as it should.
enum class Disabled { None, First, Every };

// Disables the first control of the window the Tab key reaches, or every
// control of it.
void disable(QWidget* w, Disabled which)
{
    if (which == Disabled::Every) {
        for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) c->setEnabled(false);
        return;
    }
    if (which != Disabled::First) return;
    for (QWidget* c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain())
        if ((c->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !c->focusProxy() && w->isAncestorOf(c) && !c->isHidden() && c->isEnabled()) {
            c->setEnabled(false);
            return;
        }
}

void tst_EveryWindow::everyWindowHasItsKeysAsItOpens_data()
{
    QTest::addColumn<int>("disabledAs");  // Disabled
    QTest::addColumn<int>("points");      // the font; 0: the usual one
    QTest::newRow("controls as they open") << int(Disabled::None) << 0;
    QTest::newRow("controls as they open, 16 points") << int(Disabled::None) << 16;
    QTest::newRow("first control disabled") << int(Disabled::First) << 0;
    QTest::newRow("every control disabled") << int(Disabled::Every) << 0;
}

void tst_EveryWindow::everyWindowHasItsKeysAsItOpens()
{
    QFETCH(int, disabledAs);
    QFETCH(int, points);
    test::AppFont font(points);
    test::EveryWindowShop shop;
    test::WorkArea area;
    QVERIFY(area.active);
    auto& registry = WindowRegistry::instance();
    registry.installAsOpener();
    // A window that asks for something as it opens (a chooser, a prompt)
    // is answered with nothing.
    test::AnswerNothing closer;
    // The main window's own control, where the keys are before the window
    // opens (as after a click on the tool bar).
    auto* mainsOwn = new QPushButton(QStringLiteral("Tool"), &area.main);
    mainsOwn->setObjectName(QStringLiteral("mainsOwn"));
    area.main.setMenuWidget(mainsOwn);
    const QStringList names = test::registeredWindowNames({"frmMenu", "frmProgress"});
    QStringList without;
    QStringList cut;
    QStringList onTabs;
    int tried = 0;
    for (const QString& name : names) {
        QApplication::setActiveWindow(&area.main);
        mainsOwn->setFocus(Qt::OtherFocusReason);
        disable(registry.window(name), Disabled(disabledAs));
        showWindow(name);
        QApplication::processEvents();
        QWidget* w = registry.loaded(name);
        if (w && w->isVisible() && !QApplication::activeModalWidget()) {
            ++tried;
            bool took = false;
            ui::WindowKeys::of(w)->bindKey(QKeySequence(Qt::Key_F24), [&took] { took = true; });
            // Where a real keyboard's key goes: the control with the keys,
            // else the active window.
            QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            if (keys) QTest::keyClick(keys, Qt::Key_F24);
            // A tab strip is no place to start: the first step is on a page.
            if (Disabled(disabledAs) == Disabled::None && qobject_cast<QTabBar*>(keys)) onTabs << name;
            if (!took)
                without << QStringLiteral("%1: the keys at %2%3")
                               .arg(name,
                                    keys ? QString::fromLatin1(keys->metaObject()->className()) + QLatin1Char(' ') + keys->objectName()
                                         : QStringLiteral("nothing"),
                                    qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? QStringLiteral(" (in the work area)") : QString());
        }
        // Opened whole in its frame: as large as its layout needs at least,
        // and the frame round all of it.
        if (w && w->isVisible() && Disabled(disabledAs) == Disabled::None) {
            QApplication::processEvents();
            const auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
            const QSize needs = w->layout() ? w->layout()->totalMinimumSize() : QSize();
            if (w->width() < needs.width() || w->height() < needs.height())
                cut << QStringLiteral("%1: %2x%3, needs %4x%5").arg(name).arg(w->width()).arg(w->height()).arg(needs.width()).arg(needs.height());
            else if (frame && !frame->isMaximized() && !QRect(QPoint(), frame->contentsRect().size()).contains(QRect(QPoint(), w->size())))
                cut << QStringLiteral("%1: %2x%3 in a frame of %4x%5").arg(name).arg(w->width()).arg(w->height()).arg(frame->contentsRect().width()).arg(frame->contentsRect().height());
        }
        // (a window that closed itself as it opened had nothing to show)
        registry.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closer.stop();
    setWindowOpener(nullptr);
    QVERIFY2(tried > 100, qPrintable(QString::number(tried)));
    QCOMPARE(without.join(QLatin1Char('\n')), QString());
    QCOMPARE(cut.join(QLatin1Char('\n')), QString());
    QCOMPARE(onTabs.join(QLatin1Char('\n')), QString());
}

// Every registered window opened in the work area of a main window with the
// program's own menu bar, and each of its Alt letters that is also a menu's
// (its buttons', its labels' boxes', its tab strips' tabs', its frames'),
// pressed where the keys are: the window's control takes it (a tab's page
// comes up), and no menu of the main window opens.
void tst_EveryWindow::everyWindowsLettersComeBeforeTheMainMenus()
{
    test::EveryWindowShop shop;
    QStringList menus;
    for (const MainMenuEntry& e : mainMenuDesign())
        if (e.kind == MainMenuEntry::TopMenu) menus << e.caption;
    QSet<int> menuLetters;
    for (const QString& caption : menus)
        if (const QKeySequence letter = QKeySequence::mnemonic(caption); !letter.isEmpty()) menuLetters << letter[0].toCombined();
    QVERIFY2(menuLetters.size() > 5, qPrintable(menus.join(QLatin1Char(','))));
    test::WorkArea area(menus);
    QVERIFY(area.active);
    auto& registry = WindowRegistry::instance();
    registry.installAsOpener();
    const auto boxes = std::make_shared<test::ScriptedMessages>();
    setMessageService(boxes);
    test::AnswerNothing closer;
    // The commands' work is not done.
    ui::testing::recordCommands([](const QString&, ui::Gate) {});
    const auto off = qScopeGuard([] { ui::testing::recordCommands({}); });
    const auto usable = [](const QWidget* c) { return c && c->isVisible() && c->isEnabled(); };
    QStringList faults;
    int pressed = 0;
    for (const QString& name : test::registeredWindowNames({"frmMenu", "frmProgress"})) {
        QApplication::setActiveWindow(&area.main);
        showWindow(name);
        QApplication::processEvents();
        QWidget* w = registry.loaded(name);
        if (w && w->isVisible() && !QApplication::activeModalWidget() && w->window() == &area.main) {
            // The window's letters the main menu has too, and what each is
            // on (the first found, as the window's keys look): a control, or
            // a tab of a tab strip.
            struct Target {
                QPointer<QWidget> control;
                int tab = -1;
            };
            QMap<int, Target> letters;
            const auto add = [&](const QString& caption, QWidget* control, int tab = -1) {
                const QKeySequence letter = QKeySequence::mnemonic(caption);
                if (!letter.isEmpty() && menuLetters.contains(letter[0].toCombined()) && !letters.contains(letter[0].toCombined()))
                    letters.insert(letter[0].toCombined(), Target{control, tab});
            };
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (usable(b)) add(b->text(), b);
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->buddy() && usable(l) && l->buddy()->isEnabled()) add(l->text(), l);
            for (QTabBar* bar : w->findChildren<QTabBar*>())
                for (int i = 0; usable(bar) && i < bar->count(); ++i)
                    if (bar->isTabEnabled(i)) add(bar->tabText(i), bar, i);
            for (QGroupBox* g : w->findChildren<QGroupBox*>())
                if (usable(g)) add(g->title(), g);
            for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
                if (!w->isVisible() || QApplication::activeModalWidget()) break;
                const QKeyCombination letter = QKeyCombination::fromCombined(it.key());
                const Target& target = it.value();
                // (On a page another letter put away meanwhile.)
                QWidget* keys = QApplication::focusWidget();
                if (!usable(target.control) || !keys || !w->isAncestorOf(keys)) continue;
                const int before = area.menusOpened;
                QTest::keyClick(keys, letter.key(), letter.keyboardModifiers() | Qt::AltModifier);
                QApplication::processEvents();
                ++pressed;
                const QString where = QStringLiteral("%1 Alt+%2 (%3%4)")
                                          .arg(name, QKeySequence(letter.key()).toString(), target.control ? target.control->objectName() : QString(),
                                               target.tab >= 0 ? QStringLiteral(" tab %1").arg(target.tab) : QString());
                if (area.menusOpened != before || QApplication::activePopupWidget()) faults << where + QStringLiteral(": the main menu opened");
                if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                if (auto* bar = qobject_cast<QTabBar*>(target.control.data()); bar && target.tab >= 0 && bar->currentIndex() != target.tab)
                    faults << where + QStringLiteral(": its page did not come up");
            }
        }
        registry.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closer.stop();
    setWindowOpener(nullptr);
    qInfo("%d letters pressed", pressed);
    QVERIFY2(pressed > 20, qPrintable(QString::number(pressed)));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

// Every registered window opened as the menu opens it, in the work area of
// the main window on a large screen and on a small one (1024 x 700 less the
// title bar): no caption of it is cut (a label, a button, a tick box, the
// choice a list box shows), whether the window opens at its own size or is
// shrunk to the area.
void tst_EveryWindow::everyWindowShowsItsCaptionsWhole_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1600x1000") << QSize(1600, 970);
    QTest::newRow("1024x700") << QSize(1024, 670);
}

void tst_EveryWindow::everyWindowShowsItsCaptionsWhole()
{
    QFETCH(QSize, screen);
    test::EveryWindowShop shop;
    test::WorkArea area;
    QVERIFY(area.active);
    area.main.resize(screen);
    QApplication::processEvents();
    auto& registry = WindowRegistry::instance();
    registry.installAsOpener();
    // A window that asks for something as it opens (a chooser, a prompt)
    // is answered with nothing.
    test::AnswerNothing closer;
    QStringList cut;
    int seen = 0;
    for (const QString& name : test::registeredWindowNames({"frmMenu", "frmProgress"})) {
        showWindow(name);
        QApplication::processEvents();
        if (QWidget* w = registry.loaded(name); w && w->isVisible()) {
            ++seen;
            if (const QString captions = test::cutCaptions(*w); !captions.isEmpty()) cut << name + QStringLiteral(": ") + captions;
            // The other pages of its tabs.
            for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
                if (!tabs->isVisible()) continue;
                const int shown = tabs->currentIndex();
                for (int page = 0; page < tabs->count(); ++page) {
                    if (page == shown || !tabs->isTabEnabled(page)) continue;
                    tabs->setCurrentIndex(page);
                    QApplication::processEvents();
                    if (const QString captions = test::cutCaptions(*w); !captions.isEmpty())
                        cut << QStringLiteral("%1 (page %2): %3").arg(name, tabs->tabText(page), captions);
                }
            }
        }
        registry.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closer.stop();
    setWindowOpener(nullptr);
    QVERIFY2(seen > 100, qPrintable(QString::number(seen)));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

}  // namespace tst_everywindow

QM_TEST_MAIN(tst_everywindow::tst_EveryWindow)
#include "tst_everywindow.moc"
