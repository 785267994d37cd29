/*
 * Describes the stock folder to the program as data and callbacks: its folder name, its two schema
 * parts, its windows and its demo rows. Calling module() opens no window and adds no table. The
 * schema callback writes into the registry it is handed, while the windows callback fills the one
 * shared WindowRegistry with pairs of a name and a factory. Other code then opens a window by its
 * name, so a name registered here has to match the one its callers use.
 */
#include "stock/ui/module.h"

#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "stock/demodata.h"
#include "stock/pricechangeopening.h"
#include "stock/stockschema.h"
#include "stock/ui/frmcostpricechange.h"
#include "stock/ui/frmpricingstructure.h"
#include "stock/ui/frmreceive.h"
#include "core/gatedwindows.h"
#include "stock/ui/frmstocktakecapture.h"
#include "stock/ui/frmstocktakeclose.h"
#include "stock/ui/frmstocktakeprepare.h"
#include "stock/ui/frmmanufacture.h"
#include "stock/ui/frmmanufacturemain.h"
#include "stock/ui/frmwriteoff.h"
#include "stock/ui/frmstockmoveconfirmation.h"
#include "stock/ui/frmcyclecountcapture.h"
#include "stock/ui/frmcyclecountconfirm.h"
#include "stock/ui/frmbarcodepreview.h"
#include "stock/ui/frmbarcodesettings.h"
#include "stock/ui/frmlabels.h"
#include "stock/ui/frmshelftalker.h"
#include "stock/ui/frmmasspricechange.h"
#include "stock/ui/frmibtreceipt.h"
#include "stock/ui/frmibtreturn.h"
#include "stock/ui/frmibtsetoff.h"
#include "stock/ui/frmpurchasereturn.h"
#include "stock/ui/frmmnuorderfullfillment.h"
#include "stock/ui/frmmnuordermain.h"
#include "stock/ui/frmmnuordermanufacturing.h"
#include "stock/ui/frmmnuorderno.h"
#include "stock/ui/frmmnuorders.h"
#include "stock/ui/frmmnutypes.h"

namespace qm::stock {

// The two lambdas capture nothing, so they stay valid after m is returned and can be run at a
// later time. Whatever they need has to come from their argument or from a global such as
// WindowRegistry::instance().
ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("stock");
    m.schema = [](SchemaRegistry& s) {
        s.add(schemaModule());
        s.add(mnuOrdersSchemaModule());
    };
    m.windows = [] {
        // Taken by reference, so the registrations land in the shared registry. Each factory
        // builds a new window when it is called and hands over a bare pointer without passing a
        // parent, so ownership goes to the caller.
        auto& r = WindowRegistry::instance();
        r.registerWindow(kCostPriceChange, [] { return new frmCostPriceChange; });
        r.registerWindow(QStringLiteral("frmPricingStructure"), [] { return new frmPricingStructure; });
        r.registerWindow(kReceive, [] { return new frmReceive; });
        r.registerWindow(kStockTakePrepare, [] { return new frmStockTakePrepare; });
        r.registerWindow(QStringLiteral("frmStockTakeCapture"), [] { return new frmStockTakeCapture; });
        r.registerWindow(QStringLiteral("frmStocktakeClose"), [] { return new frmStocktakeClose; });
        r.registerWindow(QStringLiteral("frmManufactureMain"), [] { return new frmManufactureMain; });
        r.registerWindow(kManufacture, [] { return new frmManufacture; });
        // One class serves two names. The name is looked up by the same WriteOffKind that the
        // factory passes to the constructor; if the two kinds on a line differed, the breakages
        // name would open the expired stock window.
        r.registerWindow(writeOffTexts(WriteOffKind::Breakages).window, [] { return new frmWriteOff(WriteOffKind::Breakages); });
        r.registerWindow(writeOffTexts(WriteOffKind::ExpiredStock).window, [] { return new frmWriteOff(WriteOffKind::ExpiredStock); });
        r.registerWindow(QStringLiteral("frmStockMoveConfirmation"), [] { return new frmStockMoveConfirmation; });
        r.registerWindow(kCycleCountCapture, [] { return new frmCycleCountCapture; });
        r.registerWindow(QStringLiteral("frmCycleCountConfirm"), [] { return new frmCycleCountConfirm; });
        r.registerWindow(QStringLiteral("frmLabels"), [] { return new frmLabels; });
        // ReceiptWindow::talker() opens this window through the same constant, handing it the last
        // receipt's number.
        r.registerWindow(kShelfTalker, [] { return new frmShelfTalker; });
        r.registerWindow(QStringLiteral("frmBarcodeSettings"), [] { return new frmBarcodeSettings; });
        r.registerWindow(QStringLiteral("frmBarcodePreview"), [] { return new frmBarcodePreview; });
        r.registerWindow(QStringLiteral("frmMassPriceChange"), [] { return new frmMassPriceChange; });
        r.registerWindow(QStringLiteral("frmMassCostChange"), [] { return new frmMassCostChange; });
        r.registerWindow(QStringLiteral("frmSalesPromotions"), [] { return new frmSalesPromotions; });
        r.registerWindow(kIBTReceipt, [] { return new frmIBTReceipt; });
        r.registerWindow(kIBTReturn, [] { return new frmIBTReturn; });
        r.registerWindow(QStringLiteral("frmIbtSetOff"), [] { return new frmIbtSetOff; });
        r.registerWindow(kPurchaseReturn, [] { return new frmPurchaseReturn; });
        r.registerWindow(QStringLiteral("frmMNUOrderMain"), [] { return new frmMNUOrderMain; });
        r.registerWindow(kMnuOrders, [] { return new frmMnuOrders; });
        r.registerWindow(kMnuOrderNo, [] { return new frmMnuOrderNo; });
        r.registerWindow(kMnuOrderFullFillMent, [] { return new frmMnuOrderFullFillMent; });
        r.registerWindow(kMNUOrderManufacturing, [] { return new frmMNUOrderManufacturing; });
        r.registerWindow(QStringLiteral("frmMNUMaterials"), [] { return new frmMNUMaterials; });
        r.registerWindow(QStringLiteral("frmMNUOrderItems"), [] { return new frmMNUOrderItems; });
    };
    // Stored as a function pointer, so no demo rows are added until the holder of the description
    // calls it.
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::stock
