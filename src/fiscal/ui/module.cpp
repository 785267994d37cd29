#include "fiscal/ui/module.h"

#include "core/ui/windowregistry.h"
#include "fiscal/ui/frmrevmaxwait.h"
#include "fiscal/ui/frmuserfiscal.h"

namespace qm::fiscal {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("fiscal");
    m.windows = [] {
        WindowRegistry::instance().registerWindow(QStringLiteral("frmUserFiscal"), [] { return new frmUserFiscal; });
        // The fiscal device's waiting screens, which the sale save and the
        // return wait on.
        installWaitScreens();
    };
    return m;
}

}  // namespace qm::fiscal
