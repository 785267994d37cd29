#pragma once
// The sale screen driven by the keys, as the README's first sale is rung up,
// and the wait pointer after its save.
#include "controls.h"
#include "userpace.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace qm::test {

// Types the bar code into the box that has the focus, a key at a time, and
// presses Enter; the item dialog that opens takes the item with F3 once it
// is up with the keys. The sale screen is then made active again (the
// offscreen platform gives the focus back to no window). False when no item
// dialog opened or the screen stayed inactive.
inline bool scanIntoBasket(QWidget* sales, const char* barcode)
{
    userpace::type(QLatin1String(barcode));
    controls::ModalStep take("frmItemDetail", [](QWidget* d) {
        (void)QTest::qWaitFor([d] { return QApplication::focusWidget() && d->isAncestorOf(QApplication::focusWidget()); }, 10000);
        userpace::letTheKeyLand();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_F3);
    });
    userpace::press(Qt::Key_Return);
    const bool accepted = QTest::qWaitFor([&take] { return take.ran() && !QApplication::activeModalWidget(); }, 10000);
    QApplication::setActiveWindow(sales->window());
    return QTest::qWaitForWindowActive(sales->window()) && accepted;
}

// The wait pointer gone. After a save the sale screen puts its progress
// away and the pointer back on a tick a second later, whatever the keys do
// meanwhile: that tick is given at once (nothing a test checks comes in the
// second), then waited for.
inline bool pointerBack()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QTimer* tick : top->findChildren<QTimer*>(QStringLiteral("Timer2")))
            (void)userpace::runTimerNow(tick, 5000);
    return QTest::qWaitFor([] { return !QApplication::overrideCursor(); }, 5000);
}

}  // namespace qm::test
