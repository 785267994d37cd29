#pragma once
// Every window has exactly one instance, created and loaded on its first use.
// Showing a window that is open brings it to the front with its state
// unchanged. Subsystems register their windows by name (frmLogin,
// frmControlVariables, ...); a name nobody registered yet opens a placeholder
// that says so plainly.

#include "core/windows.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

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

    // Shows the window: modeless (inside the main window's MDI area when one
    // is set and the window is no dialog) or modal (returns when it closes).
    void show(const QString& name, WindowMode mode = WindowMode::Modeless);
    // Closes and destroys a window; the next use creates it anew.
    void unload(const QString& name);
    void unloadAll();

    void setMdiArea(QMdiArea* area) { m_mdi = area; }
    QMdiArea* mdiArea() const { return m_mdi; }

    // The caption a window that is not built yet shows on its placeholder
    // (the menu item's caption that opens it); the first one given stays.
    void setPlaceholderCaption(const QString& name, const QString& caption);

    // Makes showWindow() of the headless code use this registry.
    void installAsOpener();

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
    QHash<QString, QString> m_captions;
    QPointer<QMdiArea> m_mdi;
};

}  // namespace qm
