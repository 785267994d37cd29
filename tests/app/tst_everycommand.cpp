// Every registered window, on the demo shop.
//
// With each of its checked boxes made to answer one way and the work of its
// commands replaced by a recorder (the kit's test switches), every command
// is given from that box by every way (its key, its Alt letter, a click on
// its button, Enter on a dialog's default button): a refusal (held, or
// leaving the focus where the operator moved it) and a value put back stop
// every command that takes what the boxes hold, the entry as typed; a check
// that leaves the text to the command lets it run on what was typed, also
// from a box that refused it to Tab; commands that abandon (Close, Cancel,
// Exit, Esc, F7) run; no box either way.
//
// With the real checks, each box of every window is left with texts an
// operator might leave there, for a command and by Tab: no check puts a
// value back and lets the command go on, no command stops without a word or
// says it twice, and no focus-out handler shows a box (a refusal is a check).
//
// And every button of every window is a command of the kit; every command
// named or captioned to close, cancel or exit abandons; a command of its own
// (past the gate) is one of the few that touch no box; no function key is a
// control's plain key (past the gate). Every command that closes or cancels
// runs from every control of its window by its bound keys and by its letter.
#include "app/modules.h"
#include "core/messages.h"
#include "core/windows.h"
#include "core/ui/datebox.h"
#include "core/ui/formwindow.h"
#include "core/ui/maskeddatebox.h"
#include "core/ui/windowregistry.h"
#include "everywindow.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace tst_everycommand {

using namespace qm;
using Answer = ui::testing::Answer;

// A command whose name or caption says it closes, cancels or exits.
bool readsAsClosing(const QString& name, const QString& caption)
{
    static const QRegularExpression captionWords(QStringLiteral("^\\s*(close|cancel|exit)\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nameWords(QStringLiteral("^cmd(close|cancel|exit)"), QRegularExpression::CaseInsensitiveOption);
    QString plain = caption;
    plain.remove(QLatin1Char('&'));
    return captionWords.match(plain).hasMatch() || nameWords.match(name).hasMatch();
}

// The commands past the gate (Gate::Own) that touch no box, or judge what is
// typed themselves, and why; any other is a fault.
bool ownCommandAllowed(const QString& window, const QString& name)
{
    // The help key opens a topic.
    if (name == QLatin1String("F1")) return true;
    // The sale screen dispatches its own keys and frame buttons, each
    // deciding what it checks first.
    if (window == QLatin1String("frmSales")) return true;
    static const QStringList others{
        QStringLiteral("frmSalesTenders F2"),        // does nothing
        QStringLiteral("frmDiscount Return"),        // judges the percentage typed itself
        QStringLiteral("frmDiscount Num+Enter"),     // the same, from the keypad
        QStringLiteral("frmManufacture F7"),         // nothing in a units box
    };
    return others.contains(window + QLatin1Char(' ') + name);
}

bool usable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// The first of the window's shown buttons answering to the Alt letter, as
// the window's keys find it.
QAbstractButton* letterTarget(QWidget* window, const QKeySequence& letter)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (usable(b) && QKeySequence::mnemonic(b->text()) == letter) return b;
    return nullptr;
}

// The text of a box the operator types into: a line edit, an editable list.
QLineEdit* typedInto(QWidget* box)
{
    if (auto* e = qobject_cast<QLineEdit*>(box)) return e->isReadOnly() ? nullptr : e;
    if (auto* c = qobject_cast<QComboBox*>(box); c && c->isEditable()) return c->lineEdit();
    return nullptr;
}

// The same value: the text, letters' case aside, or the same number
// written otherwise ("0.5", "0.50", "1,000").
bool sameValue(const QString& a, const QString& b)
{
    if (a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0) return true;
    const auto number = [](QString t, bool* ok) {
        t.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
        return t.toDouble(ok);
    };
    bool okA = false, okB = false;
    const double x = number(a, &okA), y = number(b, &okB);
    return okA && okB && x == y;
}

QWidget* openWindow(const QString& name) { return test::openRegisteredWindow(name); }
void closeAll() { test::closeAllWindows(); }

class tst_EveryCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyCommandGoesThroughTheGate();
    void noAnswerOfABoxLetsATakingCommandRunOnWhatWasNotTyped_data();
    void noAnswerOfABoxLetsATakingCommandRunOnWhatWasNotTyped();
    void noCheckPutsBackForACommandOrStopsItWithoutAWord();
    void everyClosingKeyRunsFromEveryControl();
};

// Every button is a command of the kit; closing commands abandon; commands
// past the gate are the few that may be; no function key is a control's
// plain key.
void tst_EveryCommand::everyCommandGoesThroughTheGate()
{
    test::EveryWindowShop shop;
    const auto boxes = std::make_shared<test::ScriptedMessages>();
    setMessageService(boxes);
    test::AnswerNothing closer;
    const QStringList names = test::registeredWindowNames();
    QVERIFY2(names.size() > 100, qPrintable(QString::number(names.size())));
    QStringList faults;
    for (const QString& name : names) {
        QWidget* w = openWindow(name);
        if (!w) continue;
        const std::vector<ui::testing::CommandInfo> commands = ui::testing::commandsOf(w);
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            const bool known = std::any_of(commands.begin(), commands.end(), [b](const auto& c) { return c.button == b; });
            if (!known) faults << name + QLatin1Char(' ') + b->objectName() + QStringLiteral(": a button past the gate");
        }
        for (const auto& c : commands) {
            if (c.button && readsAsClosing(c.name, c.button->text()) && c.gate != ui::Gate::Abandons)
                faults << name + QLatin1Char(' ') + c.name + QStringLiteral(": closes but does not abandon");
            if (c.gate == ui::Gate::Own && !ownCommandAllowed(name, c.name))
                faults << name + QLatin1Char(' ') + c.name + QStringLiteral(": a command past the gate (Gate::Own)");
        }
        static const QRegularExpression functionKey(QStringLiteral(" F\\d+$"));
        for (const QString& key : ui::testing::controlKeys(w))
            if (functionKey.match(key).hasMatch()) faults << name + QLatin1Char(' ') + key + QStringLiteral(": a function key past the gate (onKey)");
        closeAll();
    }
    closer.stop();
    if (!faults.isEmpty()) qWarning().noquote() << faults.join(QLatin1Char('\n'));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

void tst_EveryCommand::noAnswerOfABoxLetsATakingCommandRunOnWhatWasNotTyped_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("refused") << Answer::Refused;
    QTest::newRow("refused, the focus moving on") << Answer::RefusedMovingOn;
    QTest::newRow("put back") << Answer::PutBack;
    QTest::newRow("left to the command") << Answer::CommandJudges;
}

void tst_EveryCommand::noAnswerOfABoxLetsATakingCommandRunOnWhatWasNotTyped()
{
    QFETCH(Answer, answer);
    test::EveryWindowShop shop;
    const auto boxes = std::make_shared<test::ScriptedMessages>();
    setMessageService(boxes);
    // A window that asks for something as it opens (a chooser, a prompt)
    // is answered with nothing.
    test::AnswerNothing closer;

    QStringList recorded;
    ui::testing::answerEveryLeave(answer);
    ui::testing::recordCommands([&recorded](const QString& name, ui::Gate) { recorded << name; });
    const auto off = qScopeGuard([] {
        ui::testing::answerEveryLeave(Answer::Taken);
        ui::testing::recordCommands({});
    });
    // The taking commands run (on what was typed) where the box leaves the
    // text to the command; otherwise they stop.
    const bool takingRuns = answer == Answer::CommandJudges;

    const QStringList names = test::registeredWindowNames();
    QStringList faults;
    int fired = 0, windowsWithABox = 0;
    for (const QString& name : names) {
        QWidget* w = openWindow(name);
        if (!w) continue;
        const std::vector<ui::testing::CommandInfo> commands = ui::testing::commandsOf(w);
        // A box the switch answers for: a date box answers for itself but
        // for a refusal.
        QWidget* box = nullptr;
        for (QWidget* b : ui::testing::checkedBoxes(w))
            if (usable(b) && b->focusPolicy() != Qt::NoFocus && (answer == Answer::Refused || typedInto(b))) {
                box = b;
                break;
            }
        QString typed;
        if (box) {
            ++windowsWithABox;
            box->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            if (QLineEdit* text = typedInto(box)) {
                text->setText(QStringLiteral("12x"));
                typed = text->text();
            }
        }
        QWidget* focus = box ? box : QApplication::focusWidget();
        auto* keys = w->findChild<ui::WindowKeys*>(QStringLiteral("qm_windowKeys"), Qt::FindDirectChildrenOnly);
        // Fires the command one way and sees what ran.
        const auto expect = [&](const ui::testing::CommandInfo& c, const QString& way, const std::function<void()>& fire) {
            if (!w->isVisible()) return;
            const bool abandons = c.gate == ui::Gate::Abandons;
            // With no box answering there is nothing to stop a taking command.
            if (!abandons && !box) return;
            // The window may move the focus as it settles after opening, or
            // a command that ran moved it on.
            if (box && QApplication::focusWidget() != box) {
                box->setFocus(Qt::OtherFocusReason);
                QApplication::processEvents();
            }
            if (QLineEdit* text = typedInto(box); text && text->text() != typed) text->setText(typed);
            // Left to the command, the box refused the text to Tab first.
            if (box && answer == Answer::CommandJudges) {
                QTest::keyClick(box, Qt::Key_Tab);
                if (QApplication::focusWidget() != box) faults << name + QLatin1Char(' ') + box->objectName() + QStringLiteral(": Tab left a box that refused");
            }
            recorded.clear();
            boxes->clear();
            fire();
            QApplication::processEvents();
            ++fired;
            const QString where = name + QLatin1Char(' ') + c.name + QLatin1Char(' ') + way;
            const bool shouldRun = abandons || takingRuns;
            if (shouldRun && recorded != QStringList{c.name})
                faults << where + QStringLiteral(": not run once (") + recorded.join(QLatin1Char(',')) + QLatin1Char(')');
            if (!shouldRun && !recorded.isEmpty()) faults << where + QStringLiteral(": ran past a refusal (") + recorded.join(QLatin1Char(',')) + QLatin1Char(')');
            if (!boxes->boxes.isEmpty()) faults << where + QStringLiteral(": a box: ") + boxes->texts().join(QLatin1Char('|'));
            if (QLineEdit* text = typedInto(box); text && text->text() != typed)
                faults << where + QStringLiteral(": the entry is not as typed (") + text->text() + QLatin1Char(')');
            // Held, or given by a key: the focus stays in the box; a click
            // refused moving on leaves it on the button the operator
            // pressed; a command that ran may move it anywhere.
            const bool focusKept = box && !shouldRun && (answer != Answer::RefusedMovingOn || way != QLatin1String("by a click"));
            if (focusKept && QApplication::focusWidget() != box) {
                faults << where + QStringLiteral(": the focus left the refusing box for ") +
                              (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none"));
            }
        };
        for (const auto& c : commands) {
            if (c.gate == ui::Gate::Own) continue;
            const bool buttonUsable = c.button && usable(c.button);
            if (!c.key.isEmpty() && (c.keyAlways || buttonUsable) && (!c.control || c.control == focus) && focus) {
                // A key of the window's own close pair does nothing where the
                // window gave that key to a command too.
                if (c.key.count() == 1) expect(c, QStringLiteral("by its key"), [&] {
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key[0].key()), c.key[0].keyboardModifiers());
                    });
            }
            if (!buttonUsable) continue;
            const QKeySequence letter = QKeySequence::mnemonic(c.button->text());
            if (!letter.isEmpty() && focus && letterTarget(w, letter) == c.button)
                expect(c, QStringLiteral("by its letter"), [&] { QTest::keyClick(QApplication::focusWidget(), letter[0].key(), Qt::AltModifier); });
            expect(c, QStringLiteral("by a click"), [&] { QTest::mouseClick(c.button, Qt::LeftButton); });
            if (keys && keys->defaultButton() == c.button && focus)
                expect(c, QStringLiteral("by Enter on the default button"), [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
        }
        closeAll();
    }
    closer.stop();
    qInfo("%d windows, %d with a checked box; %d commands given", int(names.size()), windowsWithABox, fired);
    QVERIFY2(windowsWithABox > 30, qPrintable(QString::number(windowsWithABox)));
    QVERIFY2(fired > 300, qPrintable(QString::number(fired)));
    if (!faults.isEmpty()) qWarning().noquote() << faults.join(QLatin1Char('\n'));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

// The real checks of every box of every window, on texts an operator may
// leave there: left for a command, a box that takes what it holds holds what
// was typed (nothing put back for the command to run on), one that stops the
// command has said why (a box, or a window of its own), once; left by Tab, no
// focus-out handler shows a box.
void tst_EveryCommand::noCheckPutsBackForACommandOrStopsItWithoutAWord()
{
    test::EveryWindowShop shop;
    const auto boxes = std::make_shared<test::ScriptedMessages>();
    setMessageService(boxes);
    test::AnswerNothing closer;
    // A window headless code opens (the authorisation asked for a change) is
    // a word too; it hands nothing back.
    int named = 0;
    setWindowOpener([&named](const QString&, WindowMode) { ++named; });
    setWindowResultOpener([&named](const QString&, const InputHandOver&, const ResultHandBack&) { ++named; });
    const auto noOpener = qScopeGuard([] { setWindowOpener({}); });
    QStringList fromHandlers;
    boxes->onShow = [&fromHandlers](const Message& m) {
        if (ui::testing::inFocusOutHandler()) fromHandlers << m.text;
    };
    const QStringList names = test::registeredWindowNames();
    QStringList faults;
    int left = 0;
    for (const QString& name : names) {
        QWidget* w = openWindow(name);
        if (!w) continue;
        for (QWidget* box : ui::testing::leftBoxes(w)) {
            for (const QString& text : {QStringLiteral("12x"), QStringLiteral("0.5"), QStringLiteral("-1")}) {
                QLineEdit* edit = typedInto(box);
                if (!edit || !w->isVisible() || !usable(box) || box->focusPolicy() == Qt::NoFocus) break;
                // Typed into the box as the operator types.
                const auto typeIn = [&] {
                    ui::testing::forgetRefusals(w);
                    box->setFocus(Qt::OtherFocusReason);
                    QApplication::processEvents();
                    edit->selectAll();
                    QTest::keyClicks(edit, text);
                    return edit->text();
                };
                const QString where = name + QLatin1Char(' ') + box->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
                // Left for a command.
                const QString typed = typeIn();
                if (QApplication::focusWidget() != edit && QApplication::focusWidget() != box) continue;
                boxes->clear();
                fromHandlers.clear();
                const int answeredBefore = closer.answered, namedBefore = named;
                const bool taken = ui::leaveForCommand(w);
                QApplication::processEvents();
                ++left;
                const bool said = !boxes->boxes.isEmpty() || closer.answered > answeredBefore || named > namedBefore;
                // An entry taken into a line empties its box and moves on.
                const bool intoALine = edit->text().isEmpty() && QApplication::focusWidget() != edit && QApplication::focusWidget() != box;
                if (taken && !sameValue(edit->text(), typed) && !intoALine)
                    faults << where + QStringLiteral(": put back \"") + edit->text() + QStringLiteral("\" and taken for a command");
                if (!taken && !said) faults << where + QStringLiteral(": a command stopped without a word");
                if (boxes->boxes.size() > 1) faults << where + QStringLiteral(": said more than once: ") + boxes->texts().join(QLatin1Char('|'));
                if (!w->isVisible() || !usable(box)) break;
                // Left by Tab.
                typeIn();
                boxes->clear();
                fromHandlers.clear();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QApplication::processEvents();
                if (!fromHandlers.isEmpty()) faults << where + QStringLiteral(": a focus-out handler refused: ") + fromHandlers.join(QLatin1Char('|'));
            }
        }
        closeAll();
    }
    closer.stop();
    boxes->onShow = {};
    qInfo("%d boxes left for a command", left);
    QVERIFY2(left > 200, qPrintable(QString::number(left)));
    if (!faults.isEmpty()) qWarning().noquote() << faults.join(QLatin1Char('\n'));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

// The controls of the window the operator may be in: shown, enabled, taking
// the focus by Tab (a box, a list, a grid, a button), not the text part of
// another control (a date box's, an editable list's).
QList<QWidget*> controlsOf(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (!usable(c) || !(c->focusPolicy() & Qt::TabFocus) || c->focusProxy()) continue;
        if (qobject_cast<QAbstractSpinBox*>(c->parentWidget()) || qobject_cast<QComboBox*>(c->parentWidget())) continue;
        out << c;
    }
    return out;
}

// Every command that closes or cancels runs from every control of the
// window (the date boxes of an entry row and of a header, the lists, the
// grid, the buttons), a date half typed in a date box: by every key bound
// to abandon (Esc and F7 where the window keeps them) and by its Alt letter;
// once, with no box. (A key a caption names but the window leaves unbound,
// as the journal windows leave F6 and F7 to their buttons, gives nothing.) The
// commands' own tests give each key from one box; here no control of any
// window may keep a closing key from its window.
void tst_EveryCommand::everyClosingKeyRunsFromEveryControl()
{
    test::EveryWindowShop shop;
    const auto boxes = std::make_shared<test::ScriptedMessages>();
    setMessageService(boxes);
    test::AnswerNothing closer;
    QStringList ran, taking;  // the commands that ran; those of them that take what the boxes hold
    QString window;
    ui::testing::recordCommands([&](const QString& name, ui::Gate gate) {
        ran << name;
        // The sale screen's own keys decide for themselves (its F6 voids).
        if (gate != ui::Gate::Abandons && !(gate == ui::Gate::Own && ownCommandAllowed(window, name))) taking << name;
    });
    const auto off = qScopeGuard([] { ui::testing::recordCommands({}); });
    QStringList faults;
    int given = 0, windows = 0;
    for (const QString& name : test::registeredWindowNames()) {
        window = name;
        QWidget* w = openWindow(name);
        if (!w) continue;
        // The keys and letters that abandon, each with the command it gives.
        std::vector<std::pair<QString, QKeyCombination>> ways;
        const auto add = [&ways](const QString& what, QKeyCombination key) {
            if (std::none_of(ways.begin(), ways.end(), [key](const auto& way) { return way.second == key; })) ways.emplace_back(what, key);
        };
        for (const auto& c : ui::testing::commandsOf(w)) {
            if (c.gate != ui::Gate::Abandons || c.control) continue;
            const bool buttonUsable = c.button && usable(c.button);
            if (c.key.count() == 1 && (c.keyAlways || buttonUsable)) add(c.name + QStringLiteral(" by its key"), c.key[0]);
            if (!buttonUsable) continue;
            const QKeySequence letter = QKeySequence::mnemonic(c.button->text());
            if (letter.count() == 1 && letterTarget(w, letter) == c.button) add(c.name + QStringLiteral(" by its letter"), letter[0]);
        }
        if (!ways.empty()) ++windows;
        for (QWidget* control : controlsOf(w)) {
            for (const auto& [what, key] : ways) {
                if (!w->isVisible() || !usable(control)) break;
                control->setFocus(Qt::OtherFocusReason);
                QApplication::processEvents();
                QWidget* from = QApplication::focusWidget();
                if (from != control) break;  // a control that keeps no focus (a box locked to the keys)
                // A date half typed, as the operator leaves one.
                if (qobject_cast<ui::DateBox*>(from) || qobject_cast<ui::MaskedDateBox*>(from)) {
                    QTest::keyClick(from, Qt::Key_End);
                    QTest::keyClick(from, Qt::Key_Backspace);
                }
                ran.clear();
                taking.clear();
                boxes->clear();
                QTest::keyClick(from, key.key(), key.keyboardModifiers());
                QApplication::processEvents();
                ++given;
                const QString where = name + QLatin1Char(' ') + what + QStringLiteral(" from ") + from->objectName();
                if (ran.size() != 1) faults << where + QStringLiteral(": ran (") + ran.join(QLatin1Char(',')) + QLatin1Char(')');
                if (!taking.isEmpty()) faults << where + QStringLiteral(": gave a command that takes (") + taking.join(QLatin1Char(',')) + QLatin1Char(')');
                if (!boxes->boxes.isEmpty()) faults << where + QStringLiteral(": a box: ") + boxes->texts().join(QLatin1Char('|'));
            }
        }
        closeAll();
    }
    closer.stop();
    qInfo("%d windows with a closing key, %d keys given", windows, given);
    QVERIFY2(windows > 100, qPrintable(QString::number(windows)));
    if (!faults.isEmpty()) qWarning().noquote() << faults.join(QLatin1Char('\n'));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

}  // namespace tst_everycommand

QM_TEST_MAIN(tst_everycommand::tst_EveryCommand)
#include "tst_everycommand.moc"
