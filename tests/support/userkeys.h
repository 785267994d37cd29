#pragma once
// Keys typed as a user types them, into the program's own message boxes
// (QtMessageService) and windows: each key goes to whatever has the keys
// once the window has taken the key before (its handling over, or a box it
// raised up with the keys), one after another. Steps:
//   "<Alt+S>", "<Return>", "<F2>"  a key
//   "@cmdSave", "@No"              a click on that button of the window, or
//                                  on the box's button of that caption
//   any other text                 typed, a character at a time
// The driver runs from a timer, so it goes on while a box waits for its
// answer. The offscreen platform activates no window as one opens or
// closes: the driver does, as a desktop does.

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace qm::test {

class UserKeys {
public:
    // A box as it came up: its text and whether No was its default.
    struct Box {
        QString text;
        bool noByDefault = false;
    };

    UserKeys(QWidget* window, QStringList steps) : m_window(window), m_steps(std::move(steps))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        // The program waits for input again (in a box it shows): what a key
        // set going has run.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &m_timer, [this] { m_idle = true; });
        m_since.start();
        m_timer.start();
    }
    // A test that failed halfway leaves no box up for the next one.
    ~UserKeys()
    {
        for (int i = 0; i < 20; ++i) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) break;
            box->done(QMessageBox::Cancel);
            QCoreApplication::processEvents();
        }
    }
    // Every key typed and taken, no box left up.
    bool done() const { return m_steps.isEmpty() && m_pending.isEmpty() && *m_taken && !QApplication::activeModalWidget(); }
    // Types the steps and waits for them all to be taken.
    bool run(int ms = 30000)
    {
        // Checked from the test's own wait: nothing the keys set going is
        // still running beneath it.
        const bool typed = QTest::qWaitFor(
                               [this] {
                                   m_idle = true;
                                   return done() || m_since.elapsed() > 15000;
                               },
                               ms)
                           && done();
        // Done: the boxes that come up next are the next keys' own.
        m_timer.stop();
        return typed;
    }
    QList<Box> boxes;
    QStringList texts() const
    {
        QStringList t;
        for (const Box& b : boxes) t << b.text;
        return t;
    }

private:
    void tick()
    {
        QWidget* active = QApplication::activeWindow();
        QWidget* modal = QApplication::activeModalWidget();
        // A window came or went: the key is taken once the program that
        // showed or closed it waits for input again (or has the keys in the
        // window it raised).
        if (modal != m_lastModal) {
            m_lastModal = modal;
            m_idle = false;
            return;
        }
        if (modal && modal != active) {
            QApplication::setActiveWindow(modal);
            return;
        }
        if (!active) {
            if (m_window) QApplication::setActiveWindow(m_window->window());
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(active); box && !box->property("qmSeen").toBool()) {
            box->setProperty("qmSeen", true);
            boxes << Box{box->text(), box->defaultButton() && box->defaultButton() == box->button(QMessageBox::No)};
        }
        // The key before is taken: its handling is over, or it raised a
        // window that now has the keys.
        const bool raised = modal && modal != m_modalAtKey && QApplication::focusWidget() && modal->isAncestorOf(QApplication::focusWidget());
        if (!raised && !(*m_taken && m_idle)) return;
        // A button pressed by its letter goes down and clicks a moment later:
        // the key is taken once it has clicked.
        for (QAbstractButton* b : active->findChildren<QAbstractButton*>())
            if (b->isDown()) return;
        if (m_steps.isEmpty() && m_pending.isEmpty()) return;
        QWidget* to = QApplication::focusWidget();
        if (!to) to = active;
        if (!m_pending.isEmpty()) {
            const QChar c = m_pending.front();
            m_pending.remove(0, 1);
            give(to, [c](QWidget* w) { QTest::keyClick(w, c.toLatin1()); });
            return;
        }
        const QString step = m_steps.first();
        if (step.startsWith(QLatin1Char('@'))) {
            // A button of the box up (by its caption), else of the window (by its name).
            QAbstractButton* button = nullptr;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove(QLatin1Char('&')) == step.mid(1)) button = b;
            if (!button && m_window) button = m_window->findChild<QAbstractButton*>(step.mid(1));
            if (!button || !button->isVisible()) return;  // not there yet
            give(button, [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); });
        } else if (step.startsWith(QLatin1Char('<')) && step.endsWith(QLatin1Char('>'))) {
            const QKeyCombination k = QKeySequence::fromString(step.mid(1, step.size() - 2))[0];
            give(to, [k](QWidget* w) { QTest::keyClick(w, k.key(), k.keyboardModifiers()); });
        } else {
            m_pending = step;
        }
        m_steps.removeFirst();
    }
    // The key given from a timer of its own: a box it raises waits for its
    // answer while the next keys come.
    void give(QWidget* to, std::function<void(QWidget*)> key)
    {
        m_since.restart();
        m_idle = false;
        m_modalAtKey = QApplication::activeModalWidget();
        m_taken = std::make_shared<bool>(false);
        QPointer<QWidget> target(to);
        QTimer::singleShot(0, [target, key = std::move(key), taken = m_taken] {
            if (target) key(target);
            *taken = true;
        });
    }

    QPointer<QWidget> m_window;
    QStringList m_steps;
    QString m_pending;
    QPointer<QWidget> m_modalAtKey;
    QPointer<QWidget> m_lastModal;
    bool m_idle = false;
    std::shared_ptr<bool> m_taken = std::make_shared<bool>(true);
    QElapsedTimer m_since;
    QTimer m_timer;
};

}  // namespace qm::test
