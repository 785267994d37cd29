#pragma once
// What window tests do to a window's controls.

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

namespace qm::test {

// The window's control of that object name; a missing one stops the test
// program (a renamed control is the test's fault, not a failing check).
template <class W>
W* control(QWidget& w, const char* name)
{
    W* c = w.findChild<W*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// Types over what the box holds, as a user who selected it all.
inline void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

}  // namespace qm::test
