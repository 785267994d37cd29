// The kit's status line: its text whole at the window's size, however long
// (on the lines it needs: a fixed window and its frame in the work area grow
// for them, a window laid out by a layout gives them room), and a file named
// by its name alone, the full path in the line's tool tip.
#include "core/ui/capturewindow.h"
#include "core/ui/formwindow.h"
#include "core/ui/statusline.h"
#include "statuslines.h"
#include "testmain.h"
#include "workarea.h"

#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTableView>
#include <QtTest>

namespace tst_statusline {

using namespace qm;

// A window of fixed size with its status line, as the mass price change's.
class FixedWindow : public ui::FormWindow {
public:
    FixedWindow() : FormWindow(QStringLiteral("frmFixed"), QStringLiteral("Fixed"))
    {
        setFixedSize(420, 190);
        line = std::make_unique<ui::StatusLine>(this);
    }
    std::unique_ptr<ui::StatusLine> line;
};

// A document window laid out by layouts, at its design size.
class LaidOutWindow : public ui::CaptureWindow {
public:
    LaidOutWindow() : CaptureWindow(QStringLiteral("frmLaidOut"), QStringLiteral("Laid Out"))
    {
        setDesignSize(QSize(480, 360));
        auto* grid = new QTableView(this);
        grid->setObjectName(QStringLiteral("dgCode"));
        setLines(grid, {});
        line = addStatusLine();
    }
    ui::StatusLine* line = nullptr;
};

class TstStatusLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeAtTheWindowsSize_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("inWorkArea");
        QTest::newRow("a fixed window") << "frmFixed" << false;
        QTest::newRow("a fixed window in the work area") << "frmFixed" << true;
        QTest::newRow("a laid-out window in the work area") << "frmLaidOut" << true;
    }
    void wholeAtTheWindowsSize()
    {
        QFETCH(QString, window);
        QFETCH(bool, inWorkArea);
        auto& registry = WindowRegistry::instance();
        registry.registerWindow(QStringLiteral("frmFixed"), [] { return new FixedWindow; });
        registry.registerWindow(QStringLiteral("frmLaidOut"), [] { return new LaidOutWindow; });
        std::optional<test::WorkArea> area;
        if (inWorkArea) area.emplace();
        registry.show(window);
        QWidget* w = registry.loaded(window);
        QVERIFY(w);
        QCOMPARE(qobject_cast<QMdiSubWindow*>(w->parentWidget()) != nullptr, inWorkArea);
        QVERIFY(QTest::qWaitForWindowExposed(w->window()));
        ui::StatusLine* line = window == QLatin1String("frmFixed") ? static_cast<FixedWindow*>(w)->line.get() : static_cast<LaidOutWindow*>(w)->line;
        const QString file = QDir::temp().filePath(
            QStringLiteral("a workstation folder of a rather long name/Slips/Goods Returned Voucher 20261216-093010-123.pdf"));
        const QString text =
            QStringLiteral("Purchase return 2026121 saved for the supplier of a rather long name; voucher %1").arg(ui::printedTo(file));
        line->say(text, file);
        QCOMPARE(line->text(), QStringLiteral("Purchase return 2026121 saved for the supplier of a rather long name; voucher written to "
                                              "Goods Returned Voucher 20261216-093010-123.pdf"));
        QCOMPARE(line->label()->toolTip(), QDir::toNativeSeparators(file));
        QVERIFY2(test::cutText(line->label()).isEmpty(), qPrintable(test::cutText(line->label())));
        // A short text again takes one line; nothing is said, no tool tip.
        const int tall = w->height();
        line->say(QStringLiteral("ready"));
        QVERIFY(line->label()->toolTip().isEmpty());
        QVERIFY2(test::cutText(line->label()).isEmpty(), qPrintable(test::cutText(line->label())));
        if (window == QLatin1String("frmFixed")) QVERIFY(w->height() < tall);
        test::unloadAllAndWait();
    }
};

}  // namespace tst_statusline

QM_TEST_MAIN(tst_statusline::TstStatusLine)
#include "tst_statusline.moc"
