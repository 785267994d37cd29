#include "app/modules.h"

#include "catalogue/ui/module.h"
#include "core/dbconnection.h"
#include "core/schema.h"
#include "core/ui/frmabout.h"
#include "core/ui/frmprogress.h"
#include "core/ui/frmuserbranch.h"
#include "core/ui/registrycontrols.h"
#include "core/ui/windowregistry.h"
#include "ledger/demodata.h"
#include "ledger/ledgerschema.h"
#include "ledger/ui/frmaccaccountnames.h"
#include "ledger/ui/frmaccaccounttypes.h"
#include "ledger/ui/frmaccglsearch.h"
#include "ledger/ui/journalsetupwindow.h"
#include "reference/demodata.h"
#include "reference/referenceschema.h"
#include "reference/ui/frmaddbranch.h"
#include "reference/ui/frmcontrolvariables.h"
#include "core/ui/frmmenu.h"
#include "core/workstation.h"
#include "platform/companion.h"
#include "security/access.h"
#include "security/demodata.h"
#include "security/securityschema.h"
#include "security/users.h"
#include "security/ui/frmauthorise.h"
#include "security/ui/frmchangepassword.h"
#include "security/ui/frmlock.h"
#include "security/ui/frmlogin.h"
#include "security/ui/frmposlogin.h"
#include "security/ui/frmusernames.h"
#include "reference/ui/frmforexechangerates.h"
#include "reference/ui/frmlocations.h"
#include "reference/ui/frmsystemsetup.h"
#include "reference/ui/frmtenderexchange.h"
#include "reference/ui/frmtrantype.h"
#include "reference/ui/frmvatcodes.h"
#include "security/ui/frmmodules.h"
#include "security/ui/frmuseraccounts.h"
#include "security/ui/frmusergroups.h"
#include "security/ui/frmuserpermissions.h"
#include "catalogue/catalogueschema.h"
#include "suppliers/demodata.h"
#include "catalogue/ui/frmdepartments.h"
#include "catalogue/ui/frmproducts.h"
#include "catalogue/ui/frmstockview.h"
#include "suppliers/suppliersschema.h"
#include "suppliers/ui/frmproductmerge.h"
#include "suppliers/ui/frmsupplier.h"
#include "suppliers/ui/frmsuppliermerge.h"
#include "suppliers/ui/frmsuppliernames.h"
#include "pos/itemdetail.h"
#include "pos/transactionsschema.h"
#include "pos/ui/frmdiscount.h"
#include "pos/ui/frmitemdetail.h"
#include "pos/ui/frmsalespricepreview.h"
#include "pos/ui/frmsalestenderref.h"
#include "pos/branchstock.h"
#include "pos/transactionsschema.h"
#include "pos/ui/frmdiscount.h"
#include "pos/ui/frmotherbranchstock.h"
#include "pos/ui/frmprodfind.h"
#include "pos/ui/frmreqty.h"
#include "pos/ui/frmsales.h"
#include "debtors/debtorsschema.h"
#include "debtors/demodata.h"
#include "debtors/debtormessagingschema.h"
#include "debtors/ui/frmacchistory.h"
#include "debtors/ui/frmdebtormanagement.h"
#include "debtors/ui/frmemailing.h"
#include "debtors/ui/frmsms.h"
#include "debtors/ui/frmaccountclasses.h"
#include "debtors/ui/frmaccountsearch.h"
#include "debtors/ui/frmdebtoraccount.h"
#include "debtors/ui/frmdebtornames.h"
#include "documents/documentsschema.h"
#include "core/ui/module.h"
#include "debtors/ui/module.h"
#include "documents/module.h"
#include "ledger/ui/module.h"
#include "pos/ui/module.h"
#include "reference/ui/module.h"
#include "security/ui/module.h"
#include "suppliers/ui/module.h"

namespace qm {

const QList<ModuleDescription>& modules()
{
    // Building order: a folder's tables and demo rows come after those of
    // the folders it builds on (the ledger's control accounts before the
    // suppliers and debtors whose sub-accounts hang under them).
    static const QList<ModuleDescription> list{
        core::module(),
        reference::module(),
        security::module(),
        pos::module(),
        catalogue::module(),
        ledger::module(),
        catalogue::suppliers::module(),
        debtors::module(),
        documents::module(),
    };
    return list;
}

void registerSchemas(SchemaRegistry& registry)
{
    registry.add(reference::schemaModule());
    registry.add(security::schemaModule());
    registry.add(pos::transactionsSchemaModule());
    registry.add(catalogue::schemaModule());
    registry.add(ledger::schemaModule());
    registry.add(catalogue::suppliers::schemaModule());
    registry.add(pos::itemEntrySchemaModule());
    registry.add(debtors::schemaModule());
    registry.add(debtors::messagingSchemaModule());
    registry.add(documents::schemaModule());
    registry.add(pos::branchStockSchemaModule());
    for (const ModuleDescription& m : modules())
        if (m.schema) m.schema(registry);
}

void registerWindows()
{
    auto& r = WindowRegistry::instance();
    r.registerWindow(QStringLiteral("frmControlVariables"), [] { return new reference::frmControlVariables; });
    r.registerWindow(QStringLiteral("frmMenu"), [] { return new frmMenu; });
    frmMenu::install();
    platform::installCompanionStarter();
    r.registerWindow(QStringLiteral("frmLogin"), [] { return new security::frmLogin; });
    r.registerWindow(QStringLiteral("frmAuthorise"), [] { return new security::frmAuthorise; });
    r.registerWindow(QStringLiteral("frmChangePassword"), [] { return new security::frmChangePassword; });
    r.registerWindow(QStringLiteral("frmLock"), [] { return new security::frmLock; });
    r.registerWindow(QStringLiteral("frmPOSLogin"), [] { return new security::frmPOSLogin; });
    r.registerWindow(QStringLiteral("frmUserNames"), [] { return new security::frmUserNames; });
    r.registerWindow(QStringLiteral("frmSystemSetup"), [] { return new reference::frmSystemSetup; });
    r.registerWindow(QStringLiteral("frmTranType"), [] { return new reference::frmTranType; });
    r.registerWindow(QStringLiteral("frmTenderExchange"), [] { return new reference::frmTenderExchange; });
    r.registerWindow(QStringLiteral("frmForexEchangeRates"), [] { return new reference::frmForexEchangeRates; });
    r.registerWindow(QStringLiteral("frmVATCodes"), [] { return new reference::frmVATCodes; });
    r.registerWindow(QStringLiteral("frmAddBranch"), [] { return new reference::frmAddBranch; });
    r.registerWindow(QStringLiteral("frmLocations"), [] { return new reference::frmLocations; });
    r.registerWindow(QStringLiteral("frmAccAccountNames"), [] { return new ledger::frmAccAccountNames; });
    r.registerWindow(QStringLiteral("frmAccAccountTypes"), [] { return new ledger::frmAccAccountTypes; });
    r.registerWindow(QStringLiteral("frmAccJournalSetup"), [] { return new ledger::frmAccJournalSetup; });
    r.registerWindow(QStringLiteral("frmAccJournalSetUpTenders"), [] { return new ledger::frmAccJournalSetUpTenders; });
    r.registerWindow(QStringLiteral("frmAccGLSearch"), [] { return new ledger::frmAccGLSearch; });
    r.registerWindow(QStringLiteral("frmUserBranch"), [] { return new frmUserBranch; });
    r.registerWindow(QStringLiteral("frmAbout"), [] { return new frmAbout; });
    r.registerWindow(QStringLiteral("frmProgress"), [] { return new frmProgress; });
    installRegistryWindowControls();
    setCheckAuthorisation(&security::CheckAuthorisation);
    setOperatorClass(&security::GetUserGroupClass);
    r.registerWindow(QStringLiteral("frmUserAccounts"), [] { return new security::frmUserAccounts; });
    r.registerWindow(QStringLiteral("frmUserGroups"), [] { return new security::frmUserGroups; });
    r.registerWindow(QStringLiteral("frmModules"), [] { return new security::frmModules; });
    r.registerWindow(QStringLiteral("frmUserPermissions"), [] { return new security::frmUserPermissions; });
    r.registerWindow(QStringLiteral("frmProducts"), [] { return new catalogue::frmProducts; });
    r.registerWindow(QStringLiteral("frmDepartments"), [] { return new catalogue::frmDepartments; });
    r.registerWindow(QStringLiteral("frmShopSection"), [] { return new catalogue::frmShopSection; });
    r.registerWindow(QStringLiteral("frmStockView"), [] { return new catalogue::frmStockView; });
    r.registerWindow(QStringLiteral("frmSupplier"), [] { return new catalogue::frmSupplier; });
    r.registerWindow(QStringLiteral("frmSupplierNames"), [] { return new catalogue::frmSupplierNames; });
    r.registerWindow(QStringLiteral("frmSupplierMerge"), [] { return new catalogue::frmSupplierMerge; });
    r.registerWindow(QStringLiteral("frmProductMerge"), [] { return new catalogue::frmProductMerge; });
    r.registerWindow(QStringLiteral("frmAccountClasses"), [] { return new debtors::frmAccountClasses; });
    r.registerWindow(QStringLiteral("frmDebtorAccount"), [] { return new debtors::frmDebtorAccount; });
    r.registerWindow(QStringLiteral("frmAccountSearch"), [] { return new debtors::frmAccountSearch; });
    r.registerWindow(QStringLiteral("frmDebtorNames"), [] { return new debtors::frmDebtorNames; });
    r.registerWindow(QStringLiteral("frmDebtorManagement"), [] { return new debtors::frmDebtorManagement; });
    r.registerWindow(QStringLiteral("frmAccHistory"), [] { return new debtors::frmAccHistory; });
    r.registerWindow(QStringLiteral("frmSMS"), [] { return new debtors::frmSMS; });
    r.registerWindow(QStringLiteral("frmEmailing"), [] { return new debtors::frmEmailing; });
    r.registerWindow(QStringLiteral("frmSales"), [] { return new pos::frmSales; });
    r.registerWindow(QStringLiteral("frmItemDetail"), [] { return new pos::frmItemDetail; });
    r.registerWindow(QStringLiteral("frmReQTY"), [] { return new pos::frmReQTY; });
    r.registerWindow(QStringLiteral("frmDiscount"), [] { return new pos::frmDiscount; });
    r.registerWindow(QStringLiteral("frmSalesTenderRef"), [] { return new pos::frmSalesTenderRef; });
    r.registerWindow(QStringLiteral("frmSalesPricePreview"), [] { return new pos::frmSalesPricePreview; });
    r.registerWindow(QStringLiteral("frmProdFind"), [] { return new pos::frmProdFind; });
    r.registerWindow(QStringLiteral("frmOtherBranchStock"), [] { return new pos::frmOtherBranchStock; });
    for (const ModuleDescription& m : modules())
        if (m.windows) m.windows();
}

void seedDemoData(DbConnection& db)
{
    // Each folder's rows through its own save paths, as one unit.
    Transaction tx(db);
    for (const ModuleDescription& m : modules())
        if (m.demoRows) m.demoRows(db);
    tx.commit();
}

bool makeDemoDatabase(DbConnection& db, const SchemaRegistry& schema, const std::function<void(DbConnection&)>& demoRows)
{
    // The tables and the demo rows are one unit: a stop between them must not
    // leave a database that is built but has nobody who can log in, since the
    // next start would take it for a finished one.
    Transaction tx(db);
    const bool fresh = SchemaRegistry::installedVersion(db, QStringLiteral("reference")) == 0;
    schema.upgrade(db);
    if (fresh) demoRows(db);
    tx.commit();
    return fresh;
}

}  // namespace qm
