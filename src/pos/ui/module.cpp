#include "pos/ui/module.h"

#include "core/gatedwindows.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "sale/branchstock.h"
#include "transactions/cashondeliveryschema.h"
#include "customers/customersschema.h"
#include "transactions/demodata.h"
#include "sale/itemdetail.h"
#include "sale/loyaltyexchange.h"
#include "sale/quantityrule.h"
#include "pos/otherbranchenquiry.h"
#include "sale/paymentsschema.h"
#include "quotations/quotationsschema.h"
#include "transactions/transactionsschema.h"
#include "customers/ui/customerwindows.h"
#include "cod/ui/frmcod.h"
#include "cod/ui/frmcodtoacc.h"
#include "cod/ui/fmezympay.h"
#include "cod/ui/frmdeliveryaddress.h"
#include "sale/ui/frmdiscount.h"
#include "sale/ui/frmitemdetail.h"
#include "sale/ui/frmotherbranchstock.h"
#include "returns/ui/frmsalesreturn.h"
#include "sale/ui/frmprodfind.h"
#include "quotations/ui/frmquatation.h"
#include "quotations/ui/frmquotationmain.h"
#include "sale/ui/frmreqty.h"
#include "sale/ui/frmsales.h"
#include "sale/ui/frmsalespricepreview.h"
#include "sale/ui/frmsalestenderref.h"
#include "sale/ui/frmeft.h"
#include "sale/ui/frmsalescheques.h"
#include "sale/ui/frmsalestenders.h"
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
    m.schema = [](SchemaRegistry& s) {
        s.add(transactionsSchemaModule());
        s.add(itemEntrySchemaModule());
        s.add(branchStockSchemaModule());
        s.add(paymentsSchemaModule());
        s.add(cashOnDeliverySchemaModule());
        s.add(quotationsSchemaModule());
        s.add(customersSchemaModule());
        s.add(loyaltyRequestsSchemaModule());
        s.add(otherBranchSchemaModule());
    };
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmSales"), [] { return new frmSales; });
        r.registerWindow(kReQty, [] { return new frmReQTY; });
        r.registerWindow(QStringLiteral("frmDiscount"), [] { return new frmDiscount; });
        r.registerWindow(QStringLiteral("frmItemDetail"), [] { return new frmItemDetail; });
        r.registerWindow(QStringLiteral("frmProdFind"), [] { return new frmProdFind; });
        r.registerWindow(QStringLiteral("frmOtherBranchStock"), [] { return new frmOtherBranchStock; });
        r.registerWindow(QStringLiteral("frmSalesReturn"), [] { return new frmSalesReturn; });
        r.registerWindow(QStringLiteral("frmSalesTenderRef"), [] { return new frmSalesTenderRef; });
        r.registerWindow(QStringLiteral("frmSalesPricePreview"), [] { return new frmSalesPricePreview; });
        r.registerWindow(QStringLiteral("frmSalesTenders"), [] { return new frmSalesTenders; });
        r.registerWindow(QStringLiteral("frmEft"), [] { return new frmEft; });
        r.registerWindow(QStringLiteral("frmSalesCheques"), [] { return new frmSalesCheques; });
        registerCustomerWindows();
        r.registerWindow(QStringLiteral("frmQuatation"), [] { return new frmQuatation; });
        r.registerWindow(kQuotations, [] { return new frmQuotationMain; });
        r.registerWindow(QStringLiteral("frmStockEnquiryOtherBranch"), [] { return new frmStockEnquiryOtherBranch; });
        r.registerWindow(catalogue::kDrugForms, [] { return new frmDrugFormList; });
        r.registerWindow(QStringLiteral("frmTransNO"), [] { return new frmTransNO; });
        r.registerWindow(catalogue::kProductSearch, [] { return new frmProdSearch; });
        r.registerWindow(kDrugDetails, [] { return new frmDrugDetails; });
        r.registerWindow(QStringLiteral("frmCOD"), [] { return new frmCOD; });
        r.registerWindow(QStringLiteral("frmCOD_TO_Acc"), [] { return new frmCOD_TO_Acc; });
        registerZymPayFrame();
        r.registerWindow(QStringLiteral("frmDeliveryAddress"), [] { return new frmDeliveryAddress; });
    };
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::pos
