#include "cod/ui/module.h"

#include "cod/ui/fmezympay.h"
#include "cod/ui/frmcod.h"
#include "cod/ui/frmcodtoacc.h"
#include "cod/ui/frmdeliveryaddress.h"
#include "core/ui/windowregistry.h"
#include "sale/salesscreen.h"

namespace qm::pos {

ModuleDescription codModule()
{
    ModuleDescription m;
    m.folder = QStringLiteral("cod");
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        r.registerWindow(kCashOnDelivery, [] { return new frmCOD; });
        r.registerWindow(kCodToAccount, [] { return new frmCOD_TO_Acc; });
        registerZymPayFrame();
        r.registerWindow(kDeliveryPrompt, [] { return new frmDeliveryAddress; });
    };
    return m;
}

}  // namespace qm::pos
