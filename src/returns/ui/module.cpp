/*
 * Names the returns folder and supplies a callback that, when run, registers a factory for the
 * sales return window.
 */
#include "returns/ui/module.h"

#include "core/ui/windowregistry.h"
#include "returns/ui/frmsalesreturn.h"

namespace qm::pos {

ModuleDescription returnsModule()
{
    ModuleDescription m;
    m.folder = QStringLiteral("returns");
    m.windows = [] { WindowRegistry::instance().registerWindow(kSalesReturn, [] { return new frmSalesReturn; }); };
    return m;
}

}  // namespace qm::pos
