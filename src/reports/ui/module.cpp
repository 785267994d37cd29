#include "reports/ui/module.h"

#include "core/ui/windowregistry.h"
#include "reports/accountrange.h"
#include "reports/ui/frmaccrange.h"

namespace qm::reports {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("reports");
    m.windows = [] {
        // Opened by name only: no menu item leads to it.
        WindowRegistry::instance().registerWindow(kAccRange, [] { return new frmAccRange; });
    };
    return m;
}

}  // namespace qm::reports
