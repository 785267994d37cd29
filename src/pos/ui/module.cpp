#include "pos/ui/module.h"

#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "pos/branchstock.h"
#include "pos/cashondeliveryschema.h"
#include "pos/customersschema.h"
#include "pos/demodata.h"
#include "pos/itemdetail.h"
#include "pos/loyaltyexchange.h"
#include "pos/otherbranchenquiry.h"
#include "pos/paymentsschema.h"
#include "pos/quotationsschema.h"
#include "pos/transactionsschema.h"
#include "pos/ui/customerwindows.h"
#include "pos/ui/frmcod.h"
#include "pos/ui/frmcodtoacc.h"
#include "pos/ui/fmezympay.h"
#include "pos/ui/frmdeliveryaddress.h"
#include "pos/ui/frmdiscount.h"
#include "pos/ui/frmitemdetail.h"
#include "pos/ui/frmotherbranchstock.h"
#include "pos/ui/frmsalesreturn.h"
#include "pos/ui/frmprodfind.h"
#include "pos/ui/frmquatation.h"
#include "pos/ui/frmquotationmain.h"
#include "pos/ui/frmreqty.h"
#include "pos/ui/frmsales.h"
#include "pos/ui/frmsalespricepreview.h"
#include "pos/ui/frmsalestenderref.h"
#include "pos/ui/frmeft.h"
#include "pos/ui/frmsalescheques.h"
#include "pos/ui/frmsalestenders.h"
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
        r.registerWindow(QStringLiteral("frmReQTY"), [] { return new frmReQTY; });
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
        r.registerWindow(QStringLiteral("frmQuotationMain"), [] { return new frmQuotationMain; });
        r.registerWindow(QStringLiteral("frmStockEnquiryOtherBranch"), [] { return new frmStockEnquiryOtherBranch; });
        r.registerWindow(QStringLiteral("frmDrugFormList"), [] { return new frmDrugFormList; });
        r.registerWindow(QStringLiteral("frmTransNO"), [] { return new frmTransNO; });
        r.registerWindow(QStringLiteral("frmProdSearch"), [] { return new frmProdSearch; });
        r.registerWindow(QStringLiteral("frmDrugDetails"), [] { return new frmDrugDetails; });
        r.registerWindow(QStringLiteral("frmCOD"), [] { return new frmCOD; });
        r.registerWindow(QStringLiteral("frmCOD_TO_Acc"), [] { return new frmCOD_TO_Acc; });
        registerZymPayFrame();
        r.registerWindow(QStringLiteral("frmDeliveryAddress"), [] { return new frmDeliveryAddress; });
    };
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::pos
