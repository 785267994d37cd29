#pragma once
// Setting and reading the controls of another window by name, from code that
// must not depend on widgets: a menu command sets a report window's caption
// and fills its list, ticks a box on the Z-read window, moves the charts
// window. Touching a window loads it when it is not loaded yet (its own load
// runs first). The user interface installs the real service, backed by the
// window registry; tests install one that records what was set.
//
// Properties are the widgets' own (windowTitle, text, checked, enabled,
// visible, value) plus a few that every window understands:
//   "items"        QStringList: clears a list or combo box, adds the entries
//                  in order and selects the first one when there is any
//   "windowState"  "normal": restores a minimised or maximised window
//   "geometryTwips" QRect in 1/1440 inch: places and sizes the window
//   "tabStop"      bool: whether Tab stops at the control
//   "buttonFaceBackground" true: background in the colour of button faces
// An empty control name means the window itself.

#include <QString>
#include <QVariant>
#include <memory>

namespace qm {

class WindowControls {
public:
    virtual ~WindowControls() = default;
    virtual void set(const QString& window, const QString& control, const QString& property, const QVariant& value) = 0;
    virtual QVariant get(const QString& window, const QString& control, const QString& property) = 0;
};

// Installs the service (the previous one is dropped). Without one, settings
// are only logged and reads answer an invalid value.
void setWindowControls(std::shared_ptr<WindowControls> service);
std::shared_ptr<WindowControls> windowControls();

void setControl(const QString& window, const QString& control, const QString& property, const QVariant& value);
QVariant controlValue(const QString& window, const QString& control, const QString& property);
// The window's caption.
inline void setCaption(const QString& window, const QString& caption)
{
    setControl(window, QString(), QStringLiteral("windowTitle"), caption);
}

}  // namespace qm
