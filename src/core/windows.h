#pragma once
// Opening a window by its name from code that must not depend on widgets (or
// on a subsystem built later). The user interface installs the real opener,
// backed by the window registry; tests install one that records the calls.

#include <QString>
#include <functional>

namespace qm {

enum class WindowMode { Modeless, Modal };

using WindowOpener = std::function<void(const QString& name, WindowMode mode)>;

void setWindowOpener(WindowOpener opener);
// Shows the named window (creating it on first use). Without an opener the
// request is only logged.
void showWindow(const QString& name, WindowMode mode = WindowMode::Modeless);

}  // namespace qm
