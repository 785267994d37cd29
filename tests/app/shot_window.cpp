// Renders one window of the demo shop to a PNG (offscreen platform), at a
// given size and font, to see that nothing in it is cut: a new demo
// workstation in a temporary folder, the administrator signed in on till 1,
// the window opened by its registered name as the menu opens it.
//   shot_window <window name> <file.png> [width height [font points]]
// Message boxes the window shows while it opens are written to the log and
// answered with their first button.
#include "core/apperror.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "demoshop.h"
#include "testsession.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace qm;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: shot_window <window name> <file.png> [width height [font points]]\n");
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QSize size = argc > 4 ? QSize(atoi(argv[3]), atoi(argv[4])) : QSize();
    if (argc > 5) {
        QFont f = QApplication::font();
        f.setPointSize(atoi(argv[5]));
        QApplication::setFont(f);
    }
    QTemporaryDir folder;
    Workstation::setProgramFolder(folder.path());
    try {
        test::openDemoShop();
        test::editSession([&](Session& edited) {
            edited.user.id = 1;
            edited.tillNo = 1;
            edited.branch.branchNo = QStringLiteral("1");
        });
        QWidget* w = WindowRegistry::instance().window(name);
        if (!w) throw AppError(-1, QStringLiteral("no window %1").arg(name));
        if (size.isValid()) w->resize(size.expandedTo(w->minimumSize()));
        w->show();
        app.processEvents();
        std::fprintf(stderr, "%s: %dx%d (minimum %dx%d)\n", qPrintable(out), w->width(), w->height(), w->minimumWidth(),
                     w->minimumHeight());
        return test::savePictureAndClose(w, out) ? 0 : 1;
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
}
