// Every registered window that saves a document and stays open, on the
// demo shop: one document made by the keys, then at once, in the window left
// open, what the next user or a scanner types (keysafterasave.h). Nothing
// more is written: no second document, no figure nobody typed.
#include "app/modules.h"
#include "core/workstation.h"
#include "customers/ui/frmloyaltyprefund.h"
#include "keysafterasave.h"
#include "stock/compounds.h"
#include "stock/stocktake.h"
#include "testmain.h"
#include "transactions/cashondelivery.h"

namespace tst_keysafterasave {

using namespace qm;
using test::keysafterasave::Document;

// The compound of the demo shop the manufacture runs, its recipe handed to
// the editor as the compound list hands it.
void openCompound(DbConnection& db)
{
    for (const stock::CompoundRow& row : stock::activeCompounds(db))
        if (row.name == QLatin1String("Vitamin Gift Box")) showWindow(stock::kManufacture, stock::RecipeOpening{stock::openRecipe(db, row)});
}

// COD IN with a delivery to pay.
void openWithADelivery(DbConnection& db)
{
    pos::CashOnDelivery::create(db, 900001, 3,
                                {QStringLiteral("Dube"), QStringLiteral("Ann"), QStringLiteral("0772 111"), QStringLiteral("4 Hill Rd"),
                                 QStringLiteral("Northend"), QStringLiteral("Harare")},
                                Money(50), Clock::today().addDays(-1));
    showWindow(QStringLiteral("frmCOD"));
}

// The loyalty funding of the demo's loyalty customer, handed over as the
// customer window hands it.
void openFunding(DbConnection&)
{
    auto* w = WindowRegistry::instance().window<pos::frmLoyaltyPrefund>(QStringLiteral("frmLoyaltyPrefund"));
    w->takeInput(pos::FundingCustomer{1, 1, QStringLiteral("Mutasa Grace"), QStringLiteral("Main St")});
    showWindow(QStringLiteral("frmLoyaltyPrefund"));
}

// A stocktake running with one bin taken in (the second, of Paracetamol
// and others), as the preparation leaves it.
void openWithABinToCount(DbConnection& db)
{
    stock::Preparation p;
    p.stocktakeId = stock::takeStocktakeId(db).value_or(0);
    p.newStocktake = true;
    p.warehouse = 1;
    p.bins = {2};
    p.branchNo = QStringLiteral("1");
    p.userId = 1;
    p.today = Clock::today();
    stock::prepareStocktake(db, p);
    showWindow(QStringLiteral("frmStockTakeCapture"));
}

const QList<Document>& documents()
{
    static const QString stock = QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE FROM STOCKMAST "
                                                "ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID");
    static const QList<Document> all{
        // A pick-up of 40 cash, document 7.
        {"frmCashOut", {"@cboTType", "Cash", "<Tab>", "40", "<Tab>", "7", "<Tab>", "To bank", "<Alt+G>"},
         {}},
        // A float of 50 for the till operator.
        {"frmTillFloat", {"@cboOperator", "till", "<Tab>", "<Tab>", "50", "<Alt+S>"},
         {"SELECT TILLOPERATOR, AMOUNT, USERID FROM TILLFLOAT ORDER BY TILLOPERATOR"}},
        // White Rice counted 68 and saved; the next keys come while the
        // count waits for its posting.
        {"frmCycleCountCapture", {"@txtProduct", "2000000001784", "<Return>", "~frmDrugDetails", "<Return>", "~frmCycleCountCapture", "<Return>", "68", "<Return>", "<F2>"},
         {"SELECT CYCLECOUNTID, PRODUCTCODE, PACKSIZE, ACTUALQTY, COMMENT FROM STOCKCYCLECOUNT ORDER BY CYCLECOUNTID, PRODUCTCODE"}, {}, false},
        // Supplier 3's costs up 5 %, after the question.
        {"frmMassCostChange", {"@txtSuppCode", "3", "<Tab>", "@txtMarkUp", "5", "<Alt+P>", "<Tab>", "<Return>"}, {stock}},
        // Supplier 3's selling prices up 5 %, after the question.
        {"frmMassPriceChange", {"@txtSuppCode", "3", "<Tab>", "@txtMarkUp", "5", "<Alt+P>", "<Tab>", "<Return>"}, {stock}},
        // One Vitamin Gift Box made.
        {"frmManufacture", {"<F2>", "1", "<Return>"},
         {"SELECT COMPOUNDID, COMPOUNDNAME, COMPOUNDLINENO, COMPOUNDPRODUCTCODE, PRODUCTCODE FROM COMPOUNDS ORDER BY 1, 3", stock},
         openCompound},
        // White Rice's selling price typed anew.
        // (A product's code and a price typed and saved are a change of the
        // keys' own: the change alone is written, with its history row.)
        {"frmCostPriceChange", {"@txtProductCode", "2000000001784", "<Return>", "@TxtSelling", "2.99", "<F2>"}, {}, {}, true, {"STOCKMAST", "PRICEHISTORY"},
         "SELECT PRODUCTCODE || '/' || PACKSIZE || '/' || WAREHOUSEID, COSTPRICE, PRICEB4TAX, SELLINGPRICE, COSTINFOREX FROM STOCKMAST"},
        // A delivery paid in part, in cash.
        {"frmCOD", {"@cboTType", "Cash", "@dgCOD", "<Down>", "<Return>", "10", "<Tab>", "10", "<F2>"}, {}, openWithADelivery},
        // A prefund of 5 in cash for the demo's loyalty customer.
        {"frmLoyaltyPrefund", {"@txtTransno", "<Return>", "c", "<Tab>", "5", "<F2>"}, {}, openFunding},
        // An account payment of 5.
        {"frmDebtorPayments", {"@txtAccountNo", "ACC001", "<Return>", "<Return>", "~frmAccountSearch", "<Escape>", "!", "@txtRef", "R1", "@txtAmount", "5", "<Alt+S>"}, {}},
        // A debit journal of 5.
        {"frmDebtorJournals", {"@txtAccountNo", "ACC001", "<Return>", "@txtAmount", "5", "<F2>"}, {}},
        // A payment of 5 to supplier 3.
        {"frmCreditorPay", {"@txtSuppName", "Bright", "<Tab>", "~frmSupplierNames", "<Return>", "~frmCreditorPay", "@txtPayment", "5", "<F2>"}, {}},
        // A journal of 5 for supplier 3.
        {"frmCreditorJournals", {"@txtSuppName", "Bright", "<Tab>", "~frmSupplierNames", "<Return>", "~frmCreditorJournals", "@txtPayment", "5", "<F2>"}, {}},
        // An IBT setoff of 5 from branch 2.
        {"frmIbtSetOff", {"@txtFromBranch", "2", "<Tab>", "@txtAmount", "5", "<F2>"}, {}},
        // The US Dollar's rate set anew.
        {"frmTenderExchange", {"@dgBanking", "U", "<Return>", "1.3", "<Tab>", "<Tab>", "<F2>"},
         {"SELECT TRANTYPE, TENDEREXCHANGE FROM TRANTYPE ORDER BY TRANTYPE"}},
        // Supplier 3's promotion of 5 %, authorised by super.
        {"frmSalesPromotions", {"@txtSuppCode", "3", "<Tab>", "@txtMarkUp", "5", "<Alt+P>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>", "<Tab>", "<Return>"},
         {}},
        // One White Rice written off as broken, authorised by super.
        {"frmBreakages", {"@txtProduct", "189", "<Return>", "~*", "<Return>", "!", "@TxtQty", "1", "<F3>", "<F2>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>"}, {}},
        // One White Rice written off as expired, authorised by super.
        {"frmExpireProducts", {"@txtProduct", "189", "<Return>", "~*", "<Return>", "!", "@TxtQty", "1", "<F3>", "<F2>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>"}, {}},
        // Two White Rice received from supplier 3 on invoice INV7.
        {"frmReceive", {"@txtSupplier", "Bright", "<Tab>", "~frmSupplierNames", "<Return>", "~frmReceive", "@TxtInvNo", "INV7", "@txtProduct", "189", "<Return>", "~*", "<Return>", "!",
                        "@txtQtyFull", "2", "@TxtCost", "1.5", "<F3>", "<F2>"},
         {stock}},
        // One White Rice returned to supplier 3.
        {"frmPurchaseReturn", {"@txtSupplier", "Bright", "<Tab>", "~frmSupplierNames", "<Return>", "~frmPurchaseReturn", "@txtInvNo", "INV7", "@txtProduct", "189", "<Return>", "~*", "<Return>", "!",
                               "@txtQtyFull", "1", "<F3>", "<F2>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>"},
         {stock}},
        // One White Rice despatched to branch 2.
        {"frmIBTReturn", {"@txtFromBranch", "2", "<Tab>", "@txtProduct", "189", "<Return>", "~*", "<Return>", "!", "@txtQtyFull", "1", "@txtQtyLoose", "0", "<F3>", "<F2>"}, {stock}},
        // Two White Rice received from branch 2.
        {"frmIBTReceipt", {"@txtFromBranch", "2", "<Tab>", "@TxtInvNo", "IBT7", "@txtProduct", "189", "<Return>", "~*", "<Return>", "!", "@txtQtyFull", "2", "@TxtCost", "1.5", "<F3>", "<F2>"},
         {stock}},
        // The default markup set to 30.
        {"frmPricingStructure", {"@txtDefaultMarkup", "30", "<Tab>", "<Alt+S>"}, {}},
        // A quotation of two White Rice for Mr Jones.
        {"frmQuatation", {"@txtProduct", "189", "<Return>", "~*", "<Return>", "!", "@txtQty", "2", "<F3>", "@txtCustomerName", "Jones", "<F2>"}, {}},
        // An expense of 5 paid to supplier 3.
        {"frmExpenses", {"@TxtSupName", "Bright", "<Tab>", "~*", "<Return>", "!", "@cboExpense", "B", "<Tab>", "@txtDescription", "Fuel", "@txtAmountPaid", "5",
                         "<Return>", "<F2>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>"},
         {}},
        // A cash customer, Jones Tom of 4 Hill Rd.
        {"frmCashCustomer", {"@txtSurname", "Jones", "<Tab>", "Tom", "<Tab>", "4 Hill Rd", "<Tab>", "Northend", "<Tab>", "Harare", "@txtCellPhone", "0772123",
                             "@txtBarcode", "9990001", "<F2>"},
         {}},
        // A lay-by account, Jones Tom of 4 Hill Rd.
        {"frmLayByAccount", {"@txtSurname", "Jones", "<Tab>", "Tom", "<Tab>", "4 Hill Rd", "<Tab>", "Northend", "<Tab>", "Harare", "@txtCellPhone", "0772123",
                             "<F2>"},
         {}},
        // A user, jt, of the till group.
        {"frmUserAccounts", {"@txtUserName", "jt", "<Tab>", "Tom Jones", "<Tab>", "Cashier", "<Tab>", "secret12", "<Tab>", "secret12", "@cboGroupName", "Till",
                             "<Tab>", "~frmAuthorise", "admin", "<Tab>", "admin", "<Return>", "!", "@txtRanking", "3", "<Alt+S>"},
         {}},
        // The till group given every module.
        {"frmUserPermissions", {"@autoUserGroup", "Till", "<Tab>", "!", "@dgModules", "<Down>", "@cmdGiveOne", "<Space>", "<Alt+S>", "~frmAuthorise", "admin", "<Tab>", "admin",
                                "<Return>"}, {"SELECT * FROM POS_USERPERMISSIONS ORDER BY 1, 2"}},
        // White Rice counted 5 full packs in the running stocktake.
        {"frmStockTakeCapture", {"@txtDesc_0", "36", "<Return>", "@txtFullPacks_0", "5", "<F2>"}, {"SELECT PRODUCTCODE, ACTUALQTY FROM STOCKTAKES ORDER BY 1, 2"},
         openWithABinToCount},
        // A stocktake of the first free bin prepared, after its question.
        {"frmStockTakePrepare", {"@dgSections", "<Down>", "@cmdGiveOne", "<Space>", "<F2>", "~*", "<Alt+Y>"}, {}},
        // A new product, Rooibos Tea, authorised by super.
        {"frmProducts", {"<F4>", "@txtProduct", "Rooibos Tea 40 Bags", "@txtBarCode", "2009999999994", "@txtSupplier", "Bright", "<Tab>", "~*", "<Return>", "!",
                         "@cboDeptName", "Bev", "<Tab>", "@cboBinLocation", "Front Shelves", "<Tab>", "@txtReorderLevel", "4", "@txtReorderQty", "12", "@txtCost", "20",
                         "@txtSelling", "27.60", "<Tab>", "<F2>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>"},
         {}},
        // A journal of 5 from the bank to operating expenses, saved and not
        // posted.
        {"frmAccJournals", {"@cboJNLTypes", "GL", "@txtAccountNo", "1200-001", "@txtDetails", "Float", "@txtDRAmount", "5", "@txtCRAmount", "@dgClaims",
                            "@cboJNLTypes", "GL", "@txtAccountNo", "6000-001", "@txtDetails", "Float", "@txtCRAmount", "5", "@dgClaims", "<Alt+S>", "~*", "<Alt+N>"},
         {}},
        // Supplier 5 merged into supplier 2.
        {"frmSupplierMerge", {"@txtSourceSupName", "Little", "<Tab>", "~*", "<Return>", "!", "@txtDestinSupName", "Green", "<Tab>", "~*", "<Return>", "!", "<F2>"},
         {}},
    };
    return all;
}

class TstKeysAfterASave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingTypedAtOnceAfterASaveWritesAnything_data() { test::keysafterasave::addRows(documents()); }
    void nothingTypedAtOnceAfterASaveWritesAnything()
    {
        QFETCH(int, document);
        QFETCH(QStringList, keys);
        test::keysafterasave::typeAfterASave(documents()[document], keys);
    }
};

}  // namespace tst_keysafterasave

QM_TEST_MAIN(tst_keysafterasave::TstKeysAfterASave)
#include "tst_keysafterasave.moc"
