#pragma once
// Steps run inside a modal window of the sale's dialogs, and its controls by
// name, for the window tests of this folder.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>

namespace qm::test {

// Runs the steps inside the modal window that opens next.
inline void inNextModal(std::function<void(QWidget*)> steps)
{
    QTimer::singleShot(0, [steps = std::move(steps)] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY2(modal, "no modal window");
        steps(modal);
    });
}

template <class T = QWidget>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qWarning("no control %s", name);
    return c;
}

}  // namespace qm::test
