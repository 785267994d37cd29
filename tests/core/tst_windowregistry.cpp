// One instance per window, created on first use; placeholders for windows
// not built yet; showing an open window keeps its state.
#include "core/ui/windowregistry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QtTest>

using namespace qm;

class TstWindowRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneInstanceCreatedOnFirstUse()
    {
        auto& r = WindowRegistry::instance();
        int created = 0;
        r.registerWindow("frmTest", [&] {
            ++created;
            auto* w = new QLineEdit;
            return w;
        });
        QVERIFY(!r.loaded("frmTest"));
        QMdiArea mdi;
        r.setMdiArea(&mdi);
        r.installAsOpener();
        showWindow("frmTest");
        auto* edit = r.window<QLineEdit>("frmTest");
        QVERIFY(edit);
        edit->setText("typed");
        showWindow("frmTest");
        QCOMPARE(created, 1);
        QCOMPARE(r.window<QLineEdit>("frmTest")->text(), QStringLiteral("typed"));
        QCOMPARE(mdi.subWindowList().size(), 1);
        r.unload("frmTest");
        QVERIFY(!r.loaded("frmTest"));
        QVERIFY(r.window("frmTest"));
        QCOMPARE(created, 2);
        r.unloadAll();
        QCOMPARE(r.loadedCount(), 0);
        r.setMdiArea(nullptr);
    }

    void placeholderForWindowsNotBuilt()
    {
        auto& r = WindowRegistry::instance();
        QWidget* w = r.window("frmNotYetBuilt");
        QVERIFY(w);
        auto* label = w->findChild<QLabel*>("lblPlaceholder");
        QVERIFY(label);
        QVERIFY(label->text().contains("frmNotYetBuilt"));
        r.unloadAll();
    }
};

QTEST_MAIN(TstWindowRegistry)
#include "tst_windowregistry.moc"
