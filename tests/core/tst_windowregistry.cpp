// One instance per window, created on first use; placeholders for windows
// not built yet; showing an open window keeps its state, a typed input goes
// to an open window only when it is handed over.
#include "core/ui/windowregistry.h"
#include "core/windowref.h"
#include "testmain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace tst_windowregistry {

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

    // Opened restored (the menu's suppliers and products), a window the
    // operator had minimised or maximised in the work area comes back at its
    // normal size; opened plainly, it stays as it was.
    void restoredComesBackAtItsNormalSize_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("normal");
        QTest::newRow("minimised, restored") << int(Qt::WindowMinimized) << int(WindowMode::Restored) << true;
        QTest::newRow("maximised, restored") << int(Qt::WindowMaximized) << int(WindowMode::Restored) << true;
        QTest::newRow("minimised, shown plainly") << int(Qt::WindowMinimized) << int(WindowMode::Modeless) << false;
        QTest::newRow("maximised, shown plainly") << int(Qt::WindowMaximized) << int(WindowMode::Modeless) << false;
    }
    void restoredComesBackAtItsNormalSize()
    {
        QFETCH(int, before);
        QFETCH(int, mode);
        QFETCH(bool, normal);
        auto& r = WindowRegistry::instance();
        r.registerWindow("frmRestored", [] { return new ui::FormWindow("frmRestored", "Restored"); });
        QMdiArea mdi;
        mdi.resize(800, 600);
        mdi.show();
        r.setMdiArea(&mdi);
        r.installAsOpener();
        showWindow("frmRestored");
        QWidget* sub = r.window("frmRestored")->parentWidget();
        QVERIFY(qobject_cast<QMdiSubWindow*>(sub));
        sub->setWindowState(Qt::WindowStates(before));
        QVERIFY(sub->windowState() & Qt::WindowStates(before));
        showWindow("frmRestored", WindowMode(mode));
        QCOMPARE(r.window("frmRestored")->parentWidget(), sub);
        QCOMPARE(!(sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)), normal);
        r.unloadAll();
        r.setMdiArea(nullptr);
        setWindowOpener(nullptr);
    }

    // A typed input reaches a window as it opens; a window the operator sees
    // already keeps its input, unless the input is handed over (asked for
    // again, it works for the new one).
    void typedInputToAnOpenWindow()
    {
        struct Box : QLineEdit, ui::InputOf<int> {
            void takeInput(const int& n) override { setText(QString::number(n)); }
        };
        static constexpr WindowRef<void, int> kBox{"frmTypedBox"};
        auto& r = WindowRegistry::instance();
        r.registerWindow(kBox, [] { return new Box; });
        r.installAsOpener();
        showWindow(kBox, 7);
        auto* box = r.window<QLineEdit>("frmTypedBox");
        QCOMPARE(box->text(), QStringLiteral("7"));
        showWindow(kBox, 8);
        QCOMPARE(box->text(), QStringLiteral("7"));
        showWindowHandingOver(kBox, 9);
        QCOMPARE(r.window<QLineEdit>("frmTypedBox"), box);
        QCOMPARE(box->text(), QStringLiteral("9"));
        r.unloadAll();
        // Not open yet: handed over as it opens.
        showWindowHandingOver(kBox, 10);
        QCOMPARE(r.window<QLineEdit>("frmTypedBox")->text(), QStringLiteral("10"));
        r.unloadAll();
    }

    // A placeholder names the window by the caption of the item that opens
    // it, never by its internal name.
    void placeholderForWindowsNotBuilt()
    {
        auto& r = WindowRegistry::instance();
        r.setPlaceholderCaption("frmNotYetBuilt", "Stock Ageing");
        r.setPlaceholderCaption("frmNotYetBuilt", "Another Item");  // the first caption stays
        for (const char* name : {"frmNotYetBuilt", "frmNobodyNamed"}) {
            QWidget* w = r.window(name);
            QVERIFY(w);
            QCOMPARE(w->objectName(), QLatin1String(name));
            auto* label = w->findChild<QLabel*>("lblPlaceholder");
            QVERIFY(label);
            QVERIFY2(!label->text().contains(QLatin1String(name)), qPrintable(label->text()));
        }
        QCOMPARE(r.window("frmNotYetBuilt")->windowTitle(), QStringLiteral("Stock Ageing"));
        QVERIFY(r.window("frmNotYetBuilt")->findChild<QLabel*>("lblPlaceholder")->text().contains("Stock Ageing"));
        QCOMPARE(r.window("frmNobodyNamed")->windowTitle(), QStringLiteral("Quillomart"));
        r.unloadAll();
    }
};

}  // namespace tst_windowregistry

QM_TEST_MAIN(tst_windowregistry::TstWindowRegistry)
#include "tst_windowregistry.moc"
