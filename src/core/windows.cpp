#include "core/windows.h"

#include <QDebug>

namespace qm {

namespace {
WindowOpener& opener()
{
    static WindowOpener o;
    return o;
}
}  // namespace

void setWindowOpener(WindowOpener o) { opener() = std::move(o); }

void showWindow(const QString& name, WindowMode mode)
{
    if (opener()) opener()(name, mode);
    else qInfo().noquote() << "[window]" << name;
}

}  // namespace qm
