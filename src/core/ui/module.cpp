/*
 * Describes the core folder to the program: its folder name and a callback that registers its four
 * windows by name. Each registration hands over a factory, so no window is built here.
 */
#include "core/ui/module.h"

#include "core/ui/frmabout.h"
#include "core/ui/frmmenu.h"
#include "core/ui/frmprogress.h"
#include "core/ui/frmuserbranch.h"
#include "core/ui/registrycontrols.h"
#include "core/ui/windowregistry.h"
#include "platform/companion.h"

namespace qm::core {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("core");
    // Registration waits until this callback is run; calling module() alone changes nothing in the
    // registry.
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmMenu"), [] { return new frmMenu; });
        frmMenu::install();
        platform::installCompanionStarter();
        r.registerWindow(QStringLiteral("frmUserBranch"), [] { return new frmUserBranch; });
        r.registerWindow(QStringLiteral("frmAbout"), [] { return new frmAbout; });
        r.registerWindow(QStringLiteral("frmProgress"), [] { return new frmProgress; });
        installRegistryWindowControls();
    };
    return m;
}

}  // namespace qm::core
