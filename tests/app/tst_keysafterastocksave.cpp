// Every registered window of the stock, its prices and its suppliers that
// saves a document and stays open, on the demo shop: one document made by the
// keys, then at once, in the window left open, what the next user or a
// scanner types (keysafterasave.h). Nothing more is written: no second
// document, no count, price or stock nobody typed.
#include "app/modules.h"
#include "core/workstation.h"
#include "keysafterasave.h"
#include "stock/compounds.h"
#include "stock/stocktake.h"
#include "testmain.h"

namespace tst_keysafterastocksave {

using namespace qm;
using test::keysafterasave::Document;

// The compound of the demo shop the manufacture runs, its recipe handed to
// the editor as the compound list hands it.
void openCompound(DbConnection& db)
{
    for (const stock::CompoundRow& row : stock::activeCompounds(db))
        if (row.name == QLatin1String("Vitamin Gift Box")) showWindow(stock::kManufacture, stock::RecipeOpening{stock::openRecipe(db, row)});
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
        // keys' own: the change alone is written, with its history row and,
        // for a cost, the stock's revaluation journal; the prices the mark-up
        // works out from a cost typed are the window's.)
        {"frmCostPriceChange", {"@txtProductCode", "2000000001784", "<Return>", "@TxtSelling", "2.99", "<F2>"}, {}, {}, true,
         {"STOCKMAST", "PRICEHISTORY", "ACC_GLTRANSACTIONS"},
         "SELECT PRODUCTCODE || '/' || PACKSIZE || '/' || WAREHOUSEID, COSTPRICE, COSTINFOREX, PRICEB4TAX, SELLINGPRICE FROM STOCKMAST", 2},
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
        // Supplier 5 merged into supplier 2.
        {"frmSupplierMerge", {"@txtSourceSupName", "Little", "<Tab>", "~*", "<Return>", "!", "@txtDestinSupName", "Green", "<Tab>", "~*", "<Return>", "!", "<F2>"},
         {}},
    };
    return all;
}

class TstKeysAfterAStockSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingTypedAtOnceAfterASaveWritesAnything_data() { test::keysafterasave::addRows(documents()); }
    void nothingTypedAtOnceAfterASaveWritesAnything() { test::keysafterasave::typeTheRow(documents()); }
};

}  // namespace tst_keysafterastocksave

QM_TEST_MAIN(tst_keysafterastocksave::TstKeysAfterAStockSave)
#include "tst_keysafterastocksave.moc"
