#include "core/ui/programapplication.h"

#include "core/messages.h"
#include "core/ui/kit.h"

#include <QTimer>
#include <cstdio>

namespace qm::ui {

namespace {

bool g_boxDue = false;  // an escaped error's box waits or shows

}  // namespace

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ProgramApplication::notify(QObject* receiver, QEvent* event)
{
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void showEscapedError(const QString& number, const QString& description)
{
    fprintf(stderr, "Application Error: %s %s\n", qPrintable(number), qPrintable(description));
    fflush(stderr);
    // The wait pointer the failed step left on comes off.
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (g_boxDue) return;
    g_boxDue = true;
    QTimer::singleShot(0, qApp, [number, description] {
        showStandardError(number, description);
        g_boxDue = false;
    });
}

}  // namespace qm::ui
