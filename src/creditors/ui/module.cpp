#include "creditors/ui/module.h"

#include "core/ui/windowregistry.h"
#include "creditors/demodata.h"
#include "creditors/ui/frmcreditormanagement.h"
#include "creditors/ui/frmcreditorpay.h"

namespace qm::creditors {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("creditors");
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmCreditorPay"), [] { return new frmCreditorPay; });
        r.registerWindow(QStringLiteral("frmCreditorJournals"), [] { return new frmCreditorJournals; });
        r.registerWindow(QStringLiteral("frmCreditorManagement"), [] { return new frmCreditorManagement; });
    };
    // The supplier-payment journal setup, a payment and a journal.
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::creditors
