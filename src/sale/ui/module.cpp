/*
 * Describes the sale's folder, schema and windows to the program. saleModule itself registers
 * nothing: it hands back two functions, and the schema parts and window factories are added when
 * those are called.
 */
#include "sale/ui/module.h"

#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "sale/branchstock.h"
#include "sale/itemdetail.h"
#include "sale/loyaltyexchange.h"
#include "sale/paymentsschema.h"
#include "sale/quantityrule.h"
#include "sale/ui/frmdiscount.h"
#include "sale/ui/frmeft.h"
#include "sale/ui/frmitemdetail.h"
#include "sale/ui/frmotherbranchstock.h"
#include "sale/ui/frmprodfind.h"
#include "sale/ui/frmreqty.h"
#include "sale/ui/frmsales.h"
#include "sale/ui/frmsalescheques.h"
#include "sale/ui/frmsalespricepreview.h"
#include "sale/ui/frmsalestenderref.h"
#include "sale/ui/frmsalestenders.h"

namespace qm::pos {

ModuleDescription saleModule()
{
    ModuleDescription m;
    m.folder = QStringLiteral("sale");
    m.schema = [](SchemaRegistry& s) {
        s.add(itemEntrySchemaModule());
        s.add(branchStockSchemaModule());
        s.add(paymentsSchemaModule());
        s.add(loyaltyRequestsSchemaModule());
    };
    // Captures nothing, like the schema function above, so both can still run after saleModule has
    // returned.
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        // The registry gets a function that makes the window, so none is built at registration.
        // Openers must use the same key.
        r.registerWindow(kSellQuotation, [] { return new frmSales; });
        r.registerWindow(kReQty, [] { return new frmReQTY; });
        r.registerWindow(kDiscount, [] { return new frmDiscount; });
        // This key is a plain text and not a shared constant, so a change here must be repeated
        // wherever the window is opened by name.
        r.registerWindow(QStringLiteral("frmItemDetail"), [] { return new frmItemDetail; });
        r.registerWindow(kProductFinder, [] { return new frmProdFind; });
        r.registerWindow(kOtherBranchStock, [] { return new frmOtherBranchStock; });
        r.registerWindow(kTenderRef, [] { return new frmSalesTenderRef; });
        r.registerWindow(kPricePreview, [] { return new frmSalesPricePreview; });
        r.registerWindow(kSplitTenders, [] { return new frmSalesTenders; });
        r.registerWindow(kEftWindow, [] { return new frmEft; });
        r.registerWindow(kChequesWindow, [] { return new frmSalesCheques; });
    };
    return m;
}

}  // namespace qm::pos
