#pragma once
// Every window has exactly one instance, created and loaded on its first use.
// Showing a window that is open brings it to the front with its state
// unchanged. Subsystems register their windows by name (frmLogin,
// frmControlVariables, ...); a name nobody registered yet opens a placeholder
// that says so plainly.

#include "core/ui/formwindow.h"
#include "core/windows.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <QMdiArea>

namespace qm {

class WindowRegistry {
public:
    using Factory = std::function<QWidget*()>;
    static WindowRegistry& instance();

    void registerWindow(const QString& name, Factory factory);
    bool isRegistered(const QString& name) const { return m_factories.contains(name); }

    // The window, created (and loaded) when it is not yet.
    QWidget* window(const QString& name);
    template <class T>
    T* window(const QString& name) { return qobject_cast<T*>(window(name)); }
    // The window when it is loaded, else null.
    QWidget* loaded(const QString& name) const;
    int loadedCount() const;
    QStringList loadedNames() const;
    // The windows the operator can see now (loaded but closed ones do not
    // count): log off, operator change and exit ask about these.
    QStringList openNames() const;

    // Opens the window modally and returns, when it closes, the result it
    // handed back (see ResultOf<T> in formwindow.h); nothing when it closed
    // without one, or when the window hands back no T.
    template <class T>
    std::optional<T> openModal(const QString& name)
    {
        QWidget* w = window(name);
        std::optional<T> out;
        runModal(w, [&out](QWidget* closing) {
            if (auto* r = dynamic_cast<ui::ResultOf<T>*>(closing)) out = r->result();
        });
        return out;
    }

    // The same, handing the window its input first (see InputOf<In> in
    // formwindow.h; a window that takes no In is opened as it is).
    template <class T, class In>
    std::optional<T> openModal(const QString& name, const In& input)
    {
        if (auto* in = dynamic_cast<ui::InputOf<In>*>(window(name))) in->takeInput(input);
        return openModal<T>(name);
    }

    // Shows the window: modeless (inside the main window's MDI area when one
    // is set and the window is no dialog) or modal (returns when it closes).
    void show(const QString& name, WindowMode mode = WindowMode::Modeless);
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
    // Shows the window modally and waits until it is hidden or gone; calls
    // finished with the window while it still exists.
    void runModal(QWidget* w, const std::function<void(QWidget*)>& finished);

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
    QHash<QString, QString> m_captions;
    QPointer<QMdiArea> m_mdi;
};

}  // namespace qm
