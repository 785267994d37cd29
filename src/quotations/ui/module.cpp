/*
 * Bundles the quotations folder's schema and its two windows into one description whose callbacks
 * do the registering when they are called.
 */
#include "quotations/ui/module.h"

#include "core/schema.h"
#include "core/gatedwindows.h"
#include "core/ui/windowregistry.h"
#include "quotations/quotationsschema.h"
#include "quotations/ui/frmquatation.h"
#include "quotations/ui/frmquotationmain.h"

namespace qm::pos {

ModuleDescription quotationsModule()
{
    ModuleDescription m;
    m.folder = QStringLiteral("quotations");
    m.schema = [](SchemaRegistry& s) { s.add(quotationsSchemaModule()); };
    // Registers factories, so registering builds no window; each factory call makes a new one
    // without a parent.
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        r.registerWindow(kQuotationWindow, [] { return new frmQuatation; });
        r.registerWindow(kQuotations, [] { return new frmQuotationMain; });
    };
    return m;
}

}  // namespace qm::pos
