// Every registered window, on the demo shop, with each of its checked boxes
// made to refuse and the work of its commands replaced by a recorder (the
// kit's test switches): every command given from a box that refused (by its
// key, its Alt letter, a click on its button, Enter on a dialog's default
// button) stops if it takes what the boxes hold and runs if it abandons
// (Close, Cancel, Exit, Esc, F7), with no box either way; every button of
// every window is a command of the kit, and every command named or captioned
// to close, cancel or exit abandons.
#include "app/modules.h"
#include "core/messages.h"
#include "core/ui/formwindow.h"
#include "core/ui/windowregistry.h"
#include "demoseed.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace tst_everycommand {

using namespace qm;

// A command whose name or caption says it closes, cancels or exits.
bool readsAsClosing(const QString& name, const QString& caption)
{
    static const QRegularExpression captionWords(QStringLiteral("^\\s*(close|cancel|exit)\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nameWords(QStringLiteral("^cmd(close|cancel|exit)"), QRegularExpression::CaseInsensitiveOption);
    QString plain = caption;
    plain.remove(QLatin1Char('&'));
    return captionWords.match(plain).hasMatch() || nameWords.match(name).hasMatch();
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

class tst_EveryCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noRefusedBoxLetsATakingCommandRun();
};

void tst_EveryCommand::noRefusedBoxLetsATakingCommandRun()
{
    test::TestEnv env{{}, test::demoShopSeed()};
    writeDemoWorkstationFiles();
    registerWindows();
    test::editSession([](Session& edited) {
        edited.user.id = 1;
        edited.tillNo = 1;
        edited.branch.branchNo = QStringLiteral("1");
    });
    const auto boxes = std::make_shared<test::ScriptedMessages>();
    setMessageService(boxes);
    // A window that asks for something as it opens (a chooser, a prompt)
    // is answered with nothing.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        else modal->hide();
    });
    closer.start();

    QStringList recorded;
    ui::testing::refuseEveryLeave(true);
    ui::testing::recordCommands([&recorded](const QString& name, ui::Gate) { recorded << name; });
    const auto off = qScopeGuard([] {
        ui::testing::refuseEveryLeave(false);
        ui::testing::recordCommands({});
    });

    auto& registry = WindowRegistry::instance();
    QStringList names = registry.registeredNames();
    names.removeAll(QStringLiteral("frmMenu"));
    QVERIFY2(names.size() > 100, qPrintable(QString::number(names.size())));
    QStringList faults;
    int fired = 0, windowsWithABox = 0;
    for (const QString& name : names) {
        QWidget* w = registry.window(name);
        w->show();
        QApplication::setActiveWindow(w->window());
        QApplication::processEvents();
        if (!w->isVisible()) {
            registry.unloadAll();
            continue;
        }
        const std::vector<ui::testing::CommandInfo> commands = ui::testing::commandsOf(w);
        // Every button of the window is a command of the kit.
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            const bool known = std::any_of(commands.begin(), commands.end(), [b](const auto& c) { return c.button == b; });
            if (!known) faults << name + QLatin1Char(' ') + b->objectName() + QStringLiteral(": a button past the gate");
        }
        for (const auto& c : commands)
            if (c.button && readsAsClosing(c.name, c.button->text()) && c.gate != ui::Gate::Abandons)
                faults << name + QLatin1Char(' ') + c.name + QStringLiteral(": closes but does not abandon");
        QWidget* box = nullptr;
        for (QWidget* b : ui::testing::checkedBoxes(w))
            if (usable(b) && b->focusPolicy() != Qt::NoFocus) {
                box = b;
                break;
            }
        if (box) {
            ++windowsWithABox;
            box->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
        }
        QWidget* focus = box ? box : QApplication::focusWidget();
        auto* keys = w->findChild<ui::WindowKeys*>(QStringLiteral("qm_windowKeys"), Qt::FindDirectChildrenOnly);
        // Fires the command one way and sees what ran.
        const auto expect = [&](const ui::testing::CommandInfo& c, const QString& way, const std::function<void()>& fire) {
            if (!w->isVisible()) return;
            const bool abandons = c.gate == ui::Gate::Abandons;
            // With no refusing box there is nothing to stop a taking command.
            if (!abandons && !box) return;
            // The window may move the focus as it settles after opening.
            if (box && QApplication::focusWidget() != box) {
                box->setFocus(Qt::OtherFocusReason);
                QApplication::processEvents();
            }
            recorded.clear();
            boxes->clear();
            fire();
            QApplication::processEvents();
            ++fired;
            const QString where = name + QLatin1Char(' ') + c.name + QLatin1Char(' ') + way;
            if (abandons && recorded != QStringList{c.name}) faults << where + QStringLiteral(": abandoning, not run once (") + recorded.join(QLatin1Char(',')) + QLatin1Char(')');
            if (!abandons && !recorded.isEmpty()) faults << where + QStringLiteral(": ran past a refusal (") + recorded.join(QLatin1Char(',')) + QLatin1Char(')');
            if (!boxes->boxes.isEmpty()) faults << where + QStringLiteral(": a box: ") + boxes->texts().join(QLatin1Char('|'));
            if (box && QApplication::focusWidget() != box) {
                faults << where + QStringLiteral(": the focus left the refusing box for ") +
                              (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none"));
                box->setFocus(Qt::OtherFocusReason);
                QApplication::processEvents();
            }
        };
        for (const auto& c : commands) {
            if (c.gate == ui::Gate::Own) continue;
            const bool buttonUsable = c.button && usable(c.button);
            if (!c.key.isEmpty() && (c.keyAlways || buttonUsable) && (!c.control || c.control == focus) && focus) {
                // A key of the window's own close pair does nothing where the
                // window gave that key to a command too.
                if (c.key.count() == 1) expect(c, QStringLiteral("by its key"), [&] {
                        QTest::keyClick(focus, Qt::Key(c.key[0].key()), c.key[0].keyboardModifiers());
                    });
            }
            if (!buttonUsable) continue;
            const QKeySequence letter = QKeySequence::mnemonic(c.button->text());
            if (!letter.isEmpty() && focus && letterTarget(w, letter) == c.button)
                expect(c, QStringLiteral("by its letter"), [&] { QTest::keyClick(focus, letter[0].key(), Qt::AltModifier); });
            expect(c, QStringLiteral("by a click"), [&] { QTest::mouseClick(c.button, Qt::LeftButton); });
            if (keys && keys->defaultButton() == c.button && focus)
                expect(c, QStringLiteral("by Enter on the default button"), [&] { QTest::keyClick(focus, Qt::Key_Return); });
        }
        registry.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closer.stop();
    qInfo("%d windows, %d with a checked box; %d commands given", int(names.size()), windowsWithABox, fired);
    QVERIFY2(windowsWithABox > 30, qPrintable(QString::number(windowsWithABox)));
    QVERIFY2(fired > 300, qPrintable(QString::number(fired)));
    if (!faults.isEmpty()) qWarning().noquote() << faults.join(QLatin1Char('\n'));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

}  // namespace tst_everycommand

QM_TEST_MAIN(tst_everycommand::tst_EveryCommand)
#include "tst_everycommand.moc"
