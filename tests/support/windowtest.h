#pragma once
// What window tests do to a window's controls.

#include <QDir>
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

// With QM_TEST_SHOTS naming a folder, saves the window's picture there as
// <name>.png, to look at what a test left on the screen (a larger font, a
// prompt laid over a window); otherwise nothing.
inline void saveShot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("QM_TEST_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace qm::test
