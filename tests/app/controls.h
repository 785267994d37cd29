// A window's controls as a user reaches them in the window tests of this
// folder: a control by name, text typed over a box, a button clicked, and a
// step run inside a modal window once it is up.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>

#include "userpace.h"

namespace qm::test::controls {

template <class T = QLineEdit>
T* child(QWidget* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!c) qFatal("no control %s", name);
    return c;
}

inline void typeInto(QWidget* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->clear();
    if (auto* c = qobject_cast<QComboBox*>(field); c && c->isEditable()) c->lineEdit()->clear();
    // A key at a time, each once the box has taken the one before.
    for (const QChar c : text) {
        QTest::keyClicks(field, QString(c));
        userpace::letTheKeyLand();
    }
}

inline void click(QWidget* w, const char* button)
{
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
    userpace::letTheKeyLand();
}

// Answers an authorisation window as the demo's supervisor.
inline void authoriseAsSupervisor(QWidget* w)
{
    typeInto(child(w, "txtUserName"), QStringLiteral("super"));
    typeInto(child(w, "txtPassword"), QStringLiteral("super"));
    click(w, "cmdOK");
}

// Runs `act` on the modal window of that name (any, for none) once it is up,
// watched while the object lives: it may open after other modal windows.
class ModalStep {
public:
    ModalStep(const char* name, std::function<void(QWidget*)> act) : m_name(QLatin1String(name)), m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || (!m_name.isEmpty() && w->objectName() != m_name)) return;
            m_timer.stop();
            m_ran = true;
            QApplication::setActiveWindow(w);
            QPointer<QWidget> modal(w);
            m_act(w);
            // A check that failed inside the step left the window up: close
            // it, so the test reports the failure instead of waiting on a
            // window nobody answers until the run is killed.
            if (QTest::currentTestFailed() && modal && modal == QApplication::activeModalWidget()) {
                if (auto* d = qobject_cast<QDialog*>(modal.data()))
                    d->reject();
                else
                    modal->close();
            }
        });
        m_timer.start();
    }
    bool ran() const { return m_ran; }

private:
    QString m_name;
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
    bool m_ran = false;
};

}  // namespace qm::test::controls
