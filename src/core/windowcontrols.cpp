/*
 * Keeps one process-wide service and forwards each set or read of a control to it.
 */
#include "core/windowcontrols.h"

#include <QDebug>

namespace qm {

namespace {
std::shared_ptr<WindowControls>& service()
{
    static std::shared_ptr<WindowControls> s;
    return s;
}
}  // namespace

void setWindowControls(std::shared_ptr<WindowControls> s) { service() = std::move(s); }
std::shared_ptr<WindowControls> windowControls() { return service(); }

void setControl(const QString& window, const QString& control, const QString& property, const QVariant& value)
{
    // s is a copy of the pointer, so the service stays alive through the call even if set() leads
    // to another one being installed.
    if (auto s = service()) s->set(window, control, property, value);
    else qInfo().noquote() << "[window]" << window << control << property << value;
}

QVariant controlValue(const QString& window, const QString& control, const QString& property)
{
    if (auto s = service()) return s->get(window, control, property);
    return {};
}

}  // namespace qm
