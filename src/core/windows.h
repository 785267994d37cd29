#pragma once
// Opening a window by its name from code that must not depend on widgets (or
// on a subsystem built later). The user interface installs the real opener,
// backed by the window registry; tests install one that records the calls.

#include "core/windowref.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace qm {

// Restored: modeless, and back at its normal size when the operator had
// minimised or maximised it (the menu's suppliers and products).
enum class WindowMode { Modeless, Modal, Restored };

using WindowOpener = std::function<void(const QString& name, WindowMode mode)>;

void setWindowOpener(WindowOpener opener);
// Shows the named window (creating it on first use). Without an opener the
// request is only logged.
void showWindow(const QString& name, WindowMode mode = WindowMode::Modeless);

// A window handed a typed input before it shows (core/windowref.h): the
// input goes to the window unless the operator sees it already, when it
// comes to the front as it is. The user interface installs the opener
// that hands it over (with its window opener); without one the window is
// only shown by name.
using InputHandOver = std::function<void(QObject* window)>;
using WindowInputOpener = std::function<void(const QString& name, WindowMode mode, const InputHandOver& handOver)>;
// Installed after setWindowOpener, which drops it.
void setWindowInputOpener(WindowInputOpener opener);
void showWindow(const QString& name, WindowMode mode, const InputHandOver& handOver);
// A window handed nothing and handing nothing back, named by its reference.
inline void showWindow(const WindowRef<void, NoInput>& ref, WindowMode mode = WindowMode::Modeless) { showWindow(ref.name(), mode); }
template <class In>
void showWindow(const WindowRef<void, In>& ref, const std::type_identity_t<In>& input, WindowMode mode = WindowMode::Modeless)
{
    showWindow(ref.name(), mode, [input](QObject* w) {
        if (auto* in = dynamic_cast<ui::InputOf<In>*>(w)) in->takeInput(input);
    });
}

// The same, but the input goes to the window also when the operator sees it
// already: it comes to the front with the new input (a window told each time
// it is asked for on whose authority it works). Without an opener of its own
// it goes through the input opener above.
void setWindowHandingOverOpener(WindowInputOpener opener);
void showWindowHandingOver(const QString& name, const InputHandOver& handOver);
template <class In>
void showWindowHandingOver(const WindowRef<void, In>& ref, const std::type_identity_t<In>& input)
{
    showWindowHandingOver(ref.name(), [input](QObject* w) {
        if (auto* in = dynamic_cast<ui::InputOf<In>*>(w)) in->takeInput(input);
    });
}

// A window opened modally for the typed result it hands back when it closes
// (core/windowref.h: ResultOf<Out>), from headless code: handOver gives it its
// input, handBack takes its result while the window still exists. The user
// interface installs the opener (the window registry); without one the window
// is only shown by name, modally, and hands nothing back.
using ResultHandBack = std::function<void(QObject* window)>;
using WindowResultOpener = std::function<void(const QString& name, const InputHandOver& handOver, const ResultHandBack& handBack)>;
// Installed after setWindowOpener, which drops it.
void setWindowResultOpener(WindowResultOpener opener);
void openForResult(const QString& name, const InputHandOver& handOver, const ResultHandBack& handBack);
// The result the window handed back, or nothing when it closed without one
// (or hands back another type). An input or a result of another type than
// the reference's does not build.
template <class Out, class In>
std::optional<Out> openModal(const WindowRef<Out, In>& ref, const std::type_identity_t<In>& input)
{
    std::optional<Out> out;
    openForResult(
        ref.name(),
        [&input](QObject* w) {
            if (auto* in = dynamic_cast<ui::InputOf<In>*>(w)) in->takeInput(input);
        },
        [&out](QObject* w) {
            if (auto* r = dynamic_cast<ui::ResultOf<Out>*>(w)) out = r->result();
        });
    return out;
}
template <class Out>
std::optional<Out> openModal(const WindowRef<Out, NoInput>& ref)
{
    std::optional<Out> out;
    openForResult(ref.name(), {}, [&out](QObject* w) {
        if (auto* r = dynamic_cast<ui::ResultOf<Out>*>(w)) out = r->result();
    });
    return out;
}

}  // namespace qm
