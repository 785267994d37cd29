/*
 * Describes the pos module to the program: its folder, how its schema is added and how its windows
 * are registered. The two steps are stored as functions, so nothing is registered until the holder
 * of the description calls them.
 */
#include "pos/ui/module.h"

#include "catalogue/dosageform.h"
#include "catalogue/productsearch.h"
#include "core/gatedwindows.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "pos/otherbranchenquiry.h"
#include "pos/ui/frmdrugdetails.h"
#include "pos/ui/frmdrugformlist.h"
#include "pos/ui/frmprodsearch.h"
#include "pos/ui/frmstockenquiryotherbranch.h"
#include "pos/ui/frmtransno.h"

namespace qm::pos {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("pos");
    m.schema = [](SchemaRegistry& s) { s.add(otherBranchSchemaModule()); };
    // Some windows go under shared constants, so openers that use them cannot spell the name
    // differently.
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmStockEnquiryOtherBranch"), [] { return new frmStockEnquiryOtherBranch; });
        r.registerWindow(catalogue::kDrugForms, [] { return new frmDrugFormList; });
        r.registerWindow(kTransNO, [] { return new frmTransNO; });
        r.registerWindow(catalogue::kProductSearch, [] { return new frmProdSearch; });
        r.registerWindow(kDrugDetails, [] { return new frmDrugDetails; });
    };
    return m;
}

}  // namespace qm::pos
