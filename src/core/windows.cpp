/*
 * Holds four process-wide openers and sends each request to the most specific one installed. A
 * request that hands over input falls back step by step to the plain opener and at last to the
 * log.
 */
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
WindowInputOpener& handingOverOpener()
{
    static WindowInputOpener o;
    return o;
}
WindowResultOpener& resultOpener()
{
    static WindowResultOpener o;
    return o;
}
}  // namespace

void setWindowOpener(WindowOpener o)
{
    opener() = std::move(o);
    // The three special openers are cleared with the plain one, so each of them, the handing-over
    // one included, has to be installed after this call.
    inputOpener() = nullptr;
    handingOverOpener() = nullptr;
    resultOpener() = nullptr;
}

void setWindowInputOpener(WindowInputOpener o) { inputOpener() = std::move(o); }

void setWindowHandingOverOpener(WindowInputOpener o) { handingOverOpener() = std::move(o); }

void showWindowHandingOver(const QString& name, const InputHandOver& handOver)
{
    if (handingOverOpener()) handingOverOpener()(name, WindowMode::Modeless, handOver);
    else showWindow(name, WindowMode::Modeless, handOver);
}

void setWindowResultOpener(WindowResultOpener o) { resultOpener() = std::move(o); }

void openForResult(const QString& name, const InputHandOver& handOver, const ResultHandBack& handBack)
{
    // Without a result opener neither callback runs, so openModal() returns an empty optional.
    if (resultOpener()) resultOpener()(name, handOver, handBack);
    else showWindow(name, WindowMode::Modal);
}

void showWindow(const QString& name, WindowMode mode, const InputHandOver& handOver)
{
    // The fallback drops handOver: the window opens without its input.
    if (inputOpener()) inputOpener()(name, mode, handOver);
    else showWindow(name, mode);
}

void showWindow(const QString& name, WindowMode mode)
{
    if (opener()) opener()(name, mode);
    else qInfo().noquote() << "[window]" << name;
}

}  // namespace qm
