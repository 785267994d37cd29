#include "fiscal/ui/module.h"

#include "fiscal/ui/frmrevmaxwait.h"

namespace qm::fiscal {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("fiscal");
    // The fiscal device's waiting screens, which the sale save and the
    // return wait on.
    m.windows = [] { installWaitScreens(); };
    return m;
}

}  // namespace qm::fiscal
