#pragma once
// Every window has exactly one instance, created and loaded on its first use.
// Showing a window that is open brings it to the front with its state
// unchanged. Subsystems register their windows by name (frmLogin,
// frmControlVariables, ...); a name nobody registered yet opens a placeholder
// that says so plainly.

#include "core/ui/formwindow.h"
#include "core/windowref.h"
#include "core/windows.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <type_traits>
#include <typeinfo>

#include <QMdiArea>

namespace qm {

class WindowRegistry {
public:
    using Factory = std::function<QWidget*()>;
    static WindowRegistry& instance();

    void registerWindow(const QString& name, Factory factory);
    bool isRegistered(const QString& name) const { return m_factories.contains(name); }
    // The names of every window registered, in order.
    QStringList registeredNames() const
    {
        QStringList names = m_factories.keys();
        names.sort();
        return names;
    }

    // The window, created (and loaded) when it is not yet.
    QWidget* window(const QString& name);
    template <class T>
    T* window(const QString& name) { return qobject_cast<T*>(window(name)); }
    // The window when it is loaded, else null.
    QWidget* loaded(const QString& name) const;
    int loadedCount() const;
    QStringList loadedNames() const;
    // Windows unloaded that are not deleted yet: each goes a moment after its
    // unload (after the keys queued to it, see unload).
    QList<QWidget*> going() const;
    // The windows the operator can see now (loaded but closed ones do not
    // count): log off, operator change and exit ask about these.
    QStringList openNames() const;

    // Registers the window a typed reference opens (see core/windowref.h).
    // The window the factory makes must hand back the reference's result and
    // take its input, or this does not build.
    template <class Out, class In, class F>
    void registerWindow(const WindowRef<Out, In>& ref, F factory)
    {
        using W = std::remove_pointer_t<std::invoke_result_t<F&>>;
        static_assert(std::is_void_v<Out> || std::is_base_of_v<ui::ResultOf<Out>, W>,
                      "the window does not hand back the result type of its reference");
        static_assert(std::is_same_v<In, NoInput> || std::is_base_of_v<ui::InputOf<In>, W>,
                      "the window does not take the input type of its reference");
        registerWindow(ref.name(), Factory([f = std::move(factory)]() -> QWidget* { return f(); }));
    }

    // Opens the window modally and returns, when it closes, the result it
    // handed back (see ResultOf<T> in formwindow.h), or nothing when it closed
    // without one. A window that takes an input is handed it first, typed as
    // its reference says; an input or a result of another type does not
    // build. A window registered by name alone that does not hand back (or
    // take) the reference's type is refused loudly: "13 Type mismatch", and
    // the window is not shown.
    template <class Out>
    auto openModal(const WindowRef<Out, NoInput>& ref)
    {
        return openTyped<Out, NoInput>(ref.name(), nullptr);
    }
    template <class Out, class In>
    auto openModal(const WindowRef<Out, In>& ref, const std::type_identity_t<In>& input)
    {
        return openTyped<Out, In>(ref.name(), &input);
    }

    // By name alone: the old way, kept until the till's last callers open
    // through a WindowRef. A window that hands back no T gives nothing, and
    // the mismatch is logged as critical. Open a window only to wait for it
    // with show(name, WindowMode::Modal).
    template <class T>
    std::optional<T> openModal(const QString& name)
    {
        QWidget* w = window(name);
        if (isRegistered(name) && !dynamic_cast<ui::ResultOf<T>*>(w)) logMismatch(name, "result", typeid(T).name());
        std::optional<T> out;
        runModal(w, [&out](QWidget* closing) {
            if (auto* r = dynamic_cast<ui::ResultOf<T>*>(closing)) out = r->result();
        });
        return out;
    }
    template <class T, class In>
    std::optional<T> openModal(const QString& name, const In& input)
    {
        if (auto* in = dynamic_cast<ui::InputOf<In>*>(window(name))) in->takeInput(input);
        else if (isRegistered(name)) logMismatch(name, "input", typeid(In).name());
        return openModal<T>(name);
    }

    // Shows the window: modeless (inside the main window's MDI area when one
    // is set and the window is no dialog) or modal (returns when it closes).
    void show(const QString& name, WindowMode mode = WindowMode::Modeless);
    // Shows the window modeless with its input handed over also when the
    // operator sees it already: it comes forward with the new input (a window
    // that is told which document to work on each time it is asked for).
    template <class In>
    void showHandingOver(const WindowRef<void, In>& ref, const std::type_identity_t<In>& input)
    {
        QWidget* w = window(ref.name());
        auto* in = dynamic_cast<ui::InputOf<In>*>(w);
        if (!in && isRegistered(ref.name())) refuseMismatch(ref.name(), "input", typeid(In).name());
        if (in) in->takeInput(input);
        show(ref.name());
    }
    // Closes and destroys a window; the next use creates it anew.
    void unload(const QString& name);
    void unloadAll();

    // The main window's work area. A window there that opens maximised stays
    // so: another window opening normal beside it, or closing, leaves it
    // maximised when it is active again.
    void setMdiArea(QMdiArea* area);
    QMdiArea* mdiArea() const { return m_mdi; }

    // The caption a window that is not built yet shows on its placeholder
    // (the menu item's caption that opens it); the first one given stays.
    void setPlaceholderCaption(const QString& name, const QString& caption);

    // Makes showWindow() of the headless code use this registry.
    void installAsOpener();

private:
    template <class Out, class In>
    std::conditional_t<std::is_void_v<Out>, void, std::optional<Out>> openTyped(const QString& name, const In* input)
    {
        QWidget* w = window(name);
        // A window not built yet shows its placeholder and hands nothing back.
        const bool built = isRegistered(name);
        if constexpr (!std::is_same_v<In, NoInput>) {
            auto* in = dynamic_cast<ui::InputOf<In>*>(w);
            if (!in && built) refuseMismatch(name, "input", typeid(In).name());
            if (in) in->takeInput(*input);
        }
        if constexpr (std::is_void_v<Out>) {
            runModal(w, [](QWidget*) {});
        } else {
            if (built && !dynamic_cast<ui::ResultOf<Out>*>(w)) refuseMismatch(name, "result", typeid(Out).name());
            std::optional<Out> out;
            runModal(w, [&out](QWidget* closing) {
                if (auto* r = dynamic_cast<ui::ResultOf<Out>*>(closing)) out = r->result();
            });
            return out;
        }
    }
    static void logMismatch(const QString& name, const char* what, const char* type);
    [[noreturn]] static void refuseMismatch(const QString& name, const char* what, const char* type);

    // Shows the window modally and waits until it is hidden or gone; calls
    // finished with the window while it still exists.
    void runModal(QWidget* w, const std::function<void(QWidget*)>& finished);

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
    QHash<QString, QString> m_captions;
    QPointer<QMdiArea> m_mdi;
    bool m_unloadingAll = false;
    QList<QPointer<QWidget>> m_going;
};

}  // namespace qm
