#include "core/windows.h"

#include <QDebug>

namespace qm {

namespace {
WindowOpener& opener()
{
    static WindowOpener o;
    return o;
}
WindowInputOpener& inputOpener()
{
    static WindowInputOpener o;
    return o;
}
}  // namespace

void setWindowOpener(WindowOpener o)
{
    opener() = std::move(o);
    inputOpener() = nullptr;
}

void setWindowInputOpener(WindowInputOpener o) { inputOpener() = std::move(o); }

void showWindow(const QString& name, WindowMode mode, const InputHandOver& handOver)
{
    if (inputOpener()) inputOpener()(name, mode, handOver);
    else showWindow(name, mode);
}

void showWindow(const QString& name, WindowMode mode)
{
    if (opener()) opener()(name, mode);
    else qInfo().noquote() << "[window]" << name;
}

}  // namespace qm
