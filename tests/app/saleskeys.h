#pragma once
// The sale screen driven by the keys, as the README's first sale is rung up.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace qm::test {

// Types the bar code into the box that has the focus and presses Enter; the
// item dialog that opens takes the item with F3. The sale screen is then
// made active again (the offscreen platform gives the focus back to no
// window). False when no item dialog opened or the screen stayed inactive.
inline bool scanIntoBasket(QWidget* sales, const char* barcode)
{
    QTest::keyClicks(QApplication::focusWidget(), QLatin1String(barcode));
    bool accepted = false;
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d || d->objectName() != QLatin1String("frmItemDetail")) return;
        QApplication::setActiveWindow(d);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_F3);
        accepted = true;
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::setActiveWindow(sales->window());
    return QTest::qWaitForWindowActive(sales->window()) && accepted;
}

}  // namespace qm::test
