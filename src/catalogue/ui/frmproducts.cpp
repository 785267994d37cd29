/*
 * Builds the product window and carries one product between its boxes and the database. A product
 * arrives by code, through the search list, or as a new number from Add; loading spreads the row
 * over the boxes, and leaving a box turns a chosen name into the code kept in a hidden box. Price
 * boxes run through PriceChain as a text snapshot that is written back after each step. Saving
 * gathers the boxes into one ProductFields value and passes the department id beside it.
 * Discontinue, restore and a successful save end in cancel(), which readies the window for the
 * next code.
 */
#include "catalogue/ui/frmproducts.h"

#include "catalogue/chosensupplier.h"
#include "catalogue/departments.h"
#include "catalogue/dosageform.h"
#include "catalogue/pricechain.h"
#include "catalogue/productsearch.h"
#include "catalogue/productlookups.h"
#include "catalogue/products.h"
#include "core/apperror.h"
#include "core/ui/figurebox.h"
#include "core/ui/keys.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/ui/maskeddatebox.h"
#include "core/ui/nextdocument.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace qm::catalogue {

namespace {
const QString kEmptyExpiry = QStringLiteral("__/__/____");

// Stock-line prices are shown through the money format, while mark-up, reorder figures and pack
// sizes go through the plain one.
QString loadedMoney(const QVariant& v) { return fmt::money(Money::fromVariant(v)); }
QString plainNumber(const QVariant& v) { return fmt::plain(Money::fromVariant(v)); }

}  // namespace

// The order matters: boxes first, then commands, layout and tab order, then the handlers, and last
// the opening load, which writes to the boxes and may hide some of them.
frmProducts::frmProducts(QWidget* parent) : FormWindow(QStringLiteral("frmProducts"), QStringLiteral("Products"), parent)
{
    installHelpKey(this, QStringLiteral("Products"));
    setFixedSize(870, 330);
    auto edit = [this](const char* name, int maxLength = 0) { return ui::namedEdit(this, QString::fromLatin1(name), maxLength); };
    // Wide enough for a scanned bar code: cut to ten characters, a bar code
    // could name another product.
    TxtProductCode = edit("TxtProductCode", 50);
    txtProduct = edit("txtProduct", 40);
    txtBarCode = edit("txtBarCode", 50);
    txtPackSize = edit("txtPackSize", 15);
    txtStrength = edit("txtStrength", 20);
    txtFormDesc = edit("txtFormDesc");
    txtDrugForm = edit("txtDrugForm");
    txtDrugSchedule = edit("txtDrugSchedule");
    txtSupplier = edit("txtSupplier");
    txtSuppCode = edit("txtSuppCode");
    txtVatCode = edit("txtVatCode");
    txtLinkCode = edit("txtLinkCode", 10);
    txtBinLocationId = edit("txtBinLocationId");
    txtMarkUp = edit("txtMarkUp");
    txtUnitSize = edit("txtUnitSize", 20);
    txtReorderLevel = edit("txtReorderLevel", 6);
    txtReorderQty = edit("txtReorderQty", 6);
    txtForexCost = edit("txtForexCost", 20);
    txtCost = edit("txtCost", 20);
    txtPriceB4Tax = edit("txtPriceB4Tax");
    txtSelling = edit("txtSelling", 20);
    txtMainProduct = edit("txtMainProduct", 20);
    txtMainProductId = edit("txtMainProductId");
    txtMainProductPacksize = edit("txtMainProductPacksize");
    mskExpiryDate = ui::namedMaskedDate(this, QStringLiteral("mskExpiryDate"));
    txtBatchNo = edit("txtBatchNo", 30);
    ui::limitToColumns(QStringLiteral("PRODUCTS"), {{txtProduct, "PRODUCTNAME"}, {txtBarCode, "BARCODE"}, {txtStrength, "STRENGTH"},
                                                    {txtUnitSize, "UNITOFMEASURE"}, {txtLinkCode, "ITEMLINKCODE"}});
    ui::limitToColumns(QStringLiteral("STOCKMAST"), {{txtBatchNo, "BATCHNO"}});
    // These boxes hold what belongs to a name shown elsewhere, such as the supplier code behind
    // txtSupplier. They stay real edits because fields() reads them on saving, so a lookup that
    // changes a visible name has to keep its hidden partner in step.
    for (QLineEdit* hidden : {txtDrugForm, txtDrugSchedule, txtSuppCode, txtBinLocationId, txtMainProductId, txtMainProductPacksize}) {
        hidden->hide();
        hidden->setFocusPolicy(Qt::NoFocus);
    }
    txtSuppCode->setReadOnly(true);
    txtMainProductPacksize->setReadOnly(true);
    // The code cannot be typed over until cancel() opens the box; add() closes it again. setText()
    // still works on a read-only box, so search() and add() can fill it at any time. Click focus
    // keeps it out of tabbing, which is why the tab order below starts at Add.
    TxtProductCode->setReadOnly(true);
    TxtProductCode->setFocusPolicy(Qt::ClickFocus);
    // The VAT percentage comes from vatLookup() and the price before tax from the price steps, so
    // neither is typed here.
    txtVatCode->setReadOnly(true);
    txtVatCode->setFocusPolicy(Qt::NoFocus);
    txtPriceB4Tax->setReadOnly(true);
    txtPriceB4Tax->setFocusPolicy(Qt::NoFocus);

    // An editable combo accepts text that is not in its list, so the handlers for schedule and bin
    // must cope with an unknown name. Department and tax can only be picked.
    auto combo = [this](const char* name, bool editable) {
        QComboBox* c = editable ? new ui::PopupComboBox(this) : new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    cboDrugSchedule = combo("cboDrugSchedule", true);
    cboDeptName = combo("cboDeptName", false);
    cboTax = combo("cboTax", false);
    cboBinLocation = combo("cboBinLocation", true);
    lblVATCode = ui::namedLabel(this, QString(), QStringLiteral("lblVATCode"), false);

    // Add has a row of its own because it sits beside the product code, away from the other
    // commands. The button is kept in cmdAdd so that its enabled state can show whether a new
    // number may be taken.
    m_add = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Add (F4)"), QStringLiteral("cmdAdd"), [this] { add(); }, Qt::Key_F4},
    });
    cmdAdd = m_add->buttons()[0];
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save  (F2)"), QStringLiteral("cmdUpdate"), [this] { SaveProduct(); }, Qt::Key_F2},
        {QStringLiteral("&Restore (F3)"), QStringLiteral("cmdRestore"), [this] { restore(); }, Qt::Key_F3},
        {QStringLiteral("Search (F5)"), QStringLiteral("cmdSearch"), [this] { search(); }, Qt::Key_F5},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
        {QStringLiteral("&Discontinue (F8)"), QStringLiteral("cmdDelete"), [this] { discontinue(); }, Qt::Key_F8},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("CmdClose"), [this] { close(); }}),
    });

    // Four label and box pairs a row: labels 96 wide, boxes as wide as given;
    // those of the right-hand column wide enough to show a bin's name whole.
    constexpr int kRow = 28, kTop = 10, kLabelW = 96, kH = 21;
    // A box starts 100 to the right of its column's label. The right-hand box therefore runs from
    // 712 to 858, and a long box from column 412 starts at 512 and, being 200 + 146 = 346 wide,
    // also ends at 858, inside the fixed width of 870.
    constexpr int kCol[] = {8, 208, 412, 612};
    // The right-hand boxes, and the long ones of the right half that end with them.
    constexpr int kRightW = 146, kRightHalfW = kCol[3] - kCol[2] + kRightW;
    // Puts a caption and its box on one grid row and returns the label, so that pairs which may be
    // hidden later can be collected. Row 3, for example, has its top at 10 + 3 * 28 = 94.
    auto place = [&](int row, int col, const char* name, const char* caption, QWidget* box, int width) {
        QLabel* l = label(QString::fromLatin1(caption), QString::fromLatin1(name));
        l->setGeometry(kCol[col], kTop + row * kRow, kLabelW, kH);
        box->setGeometry(kCol[col] + kLabelW + 4, kTop + row * kRow, width, kH);
        return l;
    };
    place(0, 0, "lblProdCode", "Product Code ", TxtProductCode, 96);
    m_add->place(kCol[1], kTop - 2, 96, 25, 0);
    place(0, 2, "lblProductName", "Product Name ", txtProduct, kRightHalfW);
    place(1, 0, "lblBarCode", "Bar Code ", txtBarCode, 200);
    place(1, 2, "lblPackSize", "Pack Size ", txtPackSize, 96);
    QLabel* lblStrength = place(1, 3, "lblStrength", "Strength ", txtStrength, kRightW);
    QLabel* lblForm = place(2, 0, "lblForm", "Form ", txtFormDesc, 200);
    QLabel* lblDrugSchedule = place(2, 2, "lblDrugSchedule", "Schedule ", cboDrugSchedule, kRightHalfW);
    // Labels and boxes are gathered together so that the compact layout hides no box while leaving
    // its caption behind. This must be filled before the opening load, which may call
    // useCompactLayout().
    m_formRow = {lblStrength, txtStrength, lblForm, txtFormDesc, lblDrugSchedule, cboDrugSchedule};
    place(3, 0, "lblSupplier", "Supplier ", txtSupplier, 200);
    place(3, 2, "lblDept", "Department ", cboDeptName, kRightHalfW);
    place(4, 0, "lblVAT", "VAT Code ", cboTax, 60);
    // Three pieces share this cell: the tax combo covers 108 to 168, the percentage 172 to 232,
    // and the sign follows at 236.
    txtVatCode->setGeometry(kCol[0] + kLabelW + 68, kTop + 4 * kRow, 60, kH);
    lblVATCode->setGeometry(kCol[0] + kLabelW + 132, kTop + 4 * kRow, 20, kH);
    place(4, 2, "lblLinkCode", "Link Code ", txtLinkCode, 96);
    place(4, 3, "lblLocation", "Bin Location ", cboBinLocation, kRightW);
    place(5, 0, "lblMarkup", "Mark Up % ", txtMarkUp, 96);
    place(5, 1, "lblUnitSize", "Unit Size ", txtUnitSize, 96);
    place(5, 2, "lblReorder", "Reorder Level ", txtReorderLevel, 96);
    place(5, 3, "LblReorderQty", "Reorder Qty ", txtReorderQty, kRightW);
    place(6, 0, "lblForexCost", "Forex Cost ", txtForexCost, 96);
    place(6, 2, "lblCostPrice", "Cost Price ", txtCost, 96);
    place(7, 0, "lblB4VAT", "Price B4 VAT ", txtPriceB4Tax, 96);
    place(7, 2, "lblSelling", "Selling Price ", txtSelling, 96);
    place(8, 0, "lblMainProduct", "Main Product ", txtMainProduct, 200);
    place(8, 2, "lblBatchExpiry", "Batch Expiry ", mskExpiryDate, 96);
    place(8, 3, "lblBatchNo", "Batch No ", txtBatchNo, kRightW);
    // The last grid row ends at 10 + 8 * 28 + 21 = 255, so the commands at 280 stay clear of it.
    m_commands->place(8, 10 * kRow, 136, 30, 6);

    const auto& b = m_commands->buttons();
    // The buttons are taken by position, so adding or removing a command above means changing this
    // list too.
    ui::tabOrder({cmdAdd, txtProduct, txtBarCode, txtPackSize, txtStrength, txtFormDesc, cboDrugSchedule, txtSupplier,
                  cboDeptName, cboTax, txtLinkCode, cboBinLocation, txtMarkUp, txtUnitSize, txtReorderLevel, txtReorderQty,
                  txtForexCost, txtCost, txtSelling, txtMainProduct, mskExpiryDate, txtBatchNo, b[0], b[1], b[2], b[3], b[4], b[5]});

    // Also fires when code changes the selection, not only when the operator does; filling the
    // list therefore has to block the signal.
    on(cboTax, &QComboBox::currentIndexChanged, [this] { vatLookup(); });
    ui::onKey(txtFormDesc, Qt::Key_Return, [this] { formDescEnter(); });
    // Main product and supplier share m_textOnEntry, which works because only one box has the
    // focus at a time. Their leaving handlers compare against it to avoid opening a list for text
    // that was not changed.
    ui::onFocusIn(txtMainProduct, [this] { m_textOnEntry = txtMainProduct->text(); });
    ui::onFocusIn(txtSupplier, [this] { m_textOnEntry = txtSupplier->text(); });
    ui::onFocusIn(txtFormDesc, [this] { txtFormDesc->selectAll(); });
    ui::onFocusIn(TxtProductCode, [this] { unsetCursor(); });
    // Handlers attached with onLeaving answer whether the box may be left; those attached with
    // onFocusOut only react and cannot hold the operator back.
    ui::onLeaving(TxtProductCode, [this] { return LoadProduct(); });
    ui::onLeaving(txtMainProduct, [this] { return leaveMainProduct(); });
    ui::onFocusOut(txtSupplier, [this] { leaveSupplier(); });
    ui::onFocusOut(txtForexCost, [this] { forexStep(); });
    ui::onLeaving(txtCost, [this] { return costStep(); });
    ui::onLeaving(txtSelling, [this] { return sellingStep(); });
    // A scan in a quantity, a price, a mark-up or a pack size box is none.
    ui::limitFigure(txtReorderLevel, Figure::Quantity, QStringLiteral("Products Error"), QStringLiteral("Reorder Level"));
    ui::limitFigure(txtReorderQty, Figure::Quantity, QStringLiteral("Products Error"), QStringLiteral("Reorder Qty"));
    ui::limitFigure(txtForexCost, Figure::Cost, QStringLiteral("Products Error"), QStringLiteral("Forex Cost"));
    ui::limitFigure(txtCost, Figure::Cost, QStringLiteral("Products Error"), QStringLiteral("Cost Price"));
    ui::limitFigure(txtSelling, Figure::Cost, QStringLiteral("Products Error"), QStringLiteral("Selling Price"));
    ui::limitFigure(txtMarkUp, Figure::MarkUp, QStringLiteral("Products Error"), QStringLiteral("Mark Up %"));
    ui::limitFigure(txtPackSize, Figure::PackSize, QStringLiteral("Products Error"), QStringLiteral("Pack Size"));
    ui::onFocusOut(cboBinLocation, [this] { binLookup(); });
    ui::onLeaving(cboDeptName, [this] { return departmentLookup(); });
    ui::onFocusOut(cboDrugSchedule, [this] { scheduleLookup(); });
    ui::onFocusOut(cboTax, [this] { txtMarkUp->selectAll(); });
    // Runs last since it needs every box, the collected form row and the tax handler to exist.
    ui::runGuarded([this] { ShowProductMaintenance(); });
}

// Reads the settings first, because the dispensary section decides which departments are listed
// and the default mark-up is what cancel() goes back to. The lists are then refilled from empty,
// so running it again does not double their entries.
void frmProducts::ShowProductMaintenance()
{
    DbConnection& c = db();
    const ProductWindowSettings settings = ProductLookups::openingSettings(c);
    m_dispensarySection = settings.dispensarySection;
    // The layout is only ever switched to compact, never back, and m_compact keeps the switch from
    // being repeated.
    if (settings.compactLayout && !m_compact) useCompactLayout();
    m_defaultMarkup = settings.defaultMarkup;
    txtMarkUp->setText(fmt::plain(m_defaultMarkup));
    {
        // Without the block, clearing and filling the list would each set off a VAT lookup for a
        // passing selection.
        QSignalBlocker block(cboTax);
        cboTax->clear();
        cboTax->addItems(ProductLookups::taxCodes(c));
    }
    if (cboTax->count() > 0) {
        // Filling an empty list already selects its first entry, so this call may change nothing
        // and send no signal. The explicit lookup makes sure the percentage is shown.
        cboTax->setCurrentIndex(0);
        vatLookup();
    }
    cboDrugSchedule->clear();
    cboDrugSchedule->addItems(ProductLookups::drugSchedules(c));
    // Filling the combo selects its first entry; dropping the selection and the text lets a new
    // product start without a schedule. The bin box below is treated the same way.
    cboDrugSchedule->setCurrentIndex(-1);
    cboDrugSchedule->setEditText(QString());
    cboDeptName->clear();
    cboDeptName->addItems(ProductLookups::departmentNames(c, m_dispensarySection));
    if (cboDeptName->count() > 0) cboDeptName->setCurrentIndex(0);
    cboBinLocation->clear();
    cboBinLocation->addItems(ProductLookups::binLocations(c));
    cboBinLocation->setCurrentIndex(-1);
    cboBinLocation->setEditText(QString());
    // An empty remembered name alone does not make binLookup() skip its work: it also wants a bin
    // id, so a fresh window still gets one when the bin box is left.
    m_binShown.clear();
    m_deptId = 0;
    txtReorderLevel->setText(QStringLiteral("1"));
    txtReorderLevel->selectAll();
    mskExpiryDate->setText(QString());
}

// Hides the strength, form and schedule pairs and locks the pack size. Since the operator can no
// longer type a pack size, cancel() supplies 1 in this layout.
void frmProducts::useCompactLayout()
{
    txtPackSize->setEnabled(false);
    txtPackSize->setBackgroundRole(QPalette::Button);
    for (QWidget* w : m_formRow) {
        w->hide();
        w->setEnabled(false);
    }
    m_compact = true;
}

// Runs when the code box is left and again from search(), which ignores the answer. Blank or
// non-numeric text loads nothing and lets the focus go; a code that is not found is reported and
// answered as a refusal. The base row is spread first, then the first stock line, and the form and
// schedule names last.
ui::Leave frmProducts::LoadProduct()
{
    const QString text = TxtProductCode->text();
    if (text.trimmed().isEmpty() || !isNumeric(text)) return ui::Leave::Taken;
    DbConnection& c = db();
    const auto row = Products::find(c, text, m_dispensarySection);
    if (!row) {
        msgBox(QStringLiteral("Product not found"), QStringLiteral("Product Search"), MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    // A null column writes nothing, so the box keeps the text it had.
    auto set = [&](QLineEdit* e, const char* col, bool select = false) {
        const QVariant v = row->value(QString::fromLatin1(col));
        if (v.isNull()) return;
        e->setText(v.toString());
        if (select) e->selectAll();
    };
    set(TxtProductCode, "PRODUCTCODE");
    // Remembers which product the boxes were loaded from, separately from the code box. It travels
    // to the save in fields(); zero stands for a product that was not loaded.
    m_loadedCode = row->value(QStringLiteral("PRODUCTCODE")).toInt();
    set(txtProduct, "PRODUCTNAME");
    set(txtStrength, "STRENGTH", true);
    set(txtDrugForm, "FORMCODE");
    set(txtDrugSchedule, "DRUGSCHEDULE");
    set(txtSuppCode, "SUPPLIERCODE");
    set(txtSupplier, "SUPPLIERNAME", true);
    // Written even when the column is null, which empties the box, unlike the boxes filled through
    // set().
    txtUnitSize->setText(row->value(QStringLiteral("UNITOFMEASURE")).toString());
    // The id is taken from the row and not from the list, so a department whose name is not listed
    // still keeps its id.
    if (!row->value(QStringLiteral("DEPTID")).isNull()) m_deptId = row->value(QStringLiteral("DEPTID")).toInt();
    if (!row->value(QStringLiteral("DEPTNAME")).isNull()) {
        // MatchFixedString ignores case, so a name stored in other capitals still finds its entry.
        // The tax code further down uses the default match, which is exact and case-sensitive.
        const int i = cboDeptName->findText(row->value(QStringLiteral("DEPTNAME")).toString(), Qt::MatchFixedString);
        if (i >= 0) cboDeptName->setCurrentIndex(i);
    }
    set(txtBinLocationId, "LOCATIONID");
    // The bin box shows the product's bin, so that leaving it untouched keeps it.
    if (!row->value(QStringLiteral("LOCATIONID")).isNull()) {
        const QString bin = ProductLookups::binLocationName(c, row->value(QStringLiteral("LOCATIONID")).toInt()).value_or(QString());
        const int i = cboBinLocation->findText(bin, Qt::MatchFixedString);
        if (i >= 0) cboBinLocation->setCurrentIndex(i);
        else cboBinLocation->setEditText(bin);
        // Recorded after the box is filled, from the box itself, so that binLookup() compares like
        // with like even where the list's capitals differ from the stored name.
        m_binShown = cboBinLocation->currentText();
    }
    if (!row->value(QStringLiteral("MARKUP")).isNull()) txtMarkUp->setText(plainNumber(row->value(QStringLiteral("MARKUP"))));
    if (!row->value(QStringLiteral("TAXCODE")).isNull()) {
        const int i = cboTax->findText(row->value(QStringLiteral("TAXCODE")).toString());
        if (i >= 0) cboTax->setCurrentIndex(i);
        // Selecting the entry that is already current sends no signal, so the lookup is called
        // directly as well.
        vatLookup();
    }
    if (!row->value(QStringLiteral("REORDERLEVEL")).isNull())
        txtReorderLevel->setText(plainNumber(row->value(QStringLiteral("REORDERLEVEL"))));
    if (!row->value(QStringLiteral("REORDERQUANTITY")).isNull()) {
        txtReorderQty->setText(plainNumber(row->value(QStringLiteral("REORDERQUANTITY"))));
        txtReorderQty->selectAll();
    }
    set(txtBarCode, "BARCODE");
    set(txtLinkCode, "ITEMLINKCODE");
    set(txtMainProductId, "MAINPRODUCTCODE");
    if (!row->value(QStringLiteral("MAINPRODUCTPACKSIZE")).isNull())
        txtMainProductPacksize->setText(plainNumber(row->value(QStringLiteral("MAINPRODUCTPACKSIZE"))));
    // Needs the main product's code in its hidden box, which was filled just above; the row
    // supplies only the code and pack size, and the name is looked up.
    mainProductNameLookup();
    txtBarCode->setFocus();
    cmdAdd->setEnabled(false);

    // Batch, expiry, pack size and prices come from the first stock line. A product without one
    // leaves those boxes as they were.
    if (const auto line = Products::firstStockLine(c, row->value(QStringLiteral("PRODUCTCODE")).toInt())) {
        if (!line->value(QStringLiteral("BATCHNO")).isNull()) txtBatchNo->setText(line->value(QStringLiteral("BATCHNO")).toString());
        const QDate expiry = line->value(QStringLiteral("BATCHEXPIRY")).toDate();
        if (expiry.isValid()) mskExpiryDate->setText(expiry.toString(QStringLiteral("dd/MM/yyyy")));
        txtPackSize->setText(plainNumber(line->value(QStringLiteral("PACKSIZE"))));
        txtCost->setText(loadedMoney(line->value(QStringLiteral("COSTPRICE"))));
        txtSelling->setText(loadedMoney(line->value(QStringLiteral("SELLINGPRICE"))));
        txtPriceB4Tax->setText(loadedMoney(line->value(QStringLiteral("PRICEB4TAX"))));
        txtForexCost->setText(loadedMoney(line->value(QStringLiteral("COSTINFOREX"))));
        // Must follow the price boxes and also the mark-up and VAT set earlier, because
        // priceFields() takes its figures from what the boxes show.
        if (branchSettings(db()).useForexFactor) forexStep();
    }
    // These turn the loaded codes into names. A code that is not known brings up a message and is
    // emptied, so it does not go back with the next save.
    drugFormCodeLookup();
    drugScheduleCodeLookup();
    return ui::Leave::Taken;
}

// Takes a snapshot of the boxes as text, leaving conversion to the receiver. The tax code comes
// from the combo, since txtVatCode holds the percentage and not the code. The department is left
// out because its id lives in m_deptId.
ProductFields frmProducts::fields() const
{
    ProductFields f;
    f.productCode = TxtProductCode->text();
    f.barCode = txtBarCode->text();
    f.productName = txtProduct->text();
    f.suppCode = txtSuppCode->text();
    f.taxCode = cboTax->currentText();
    f.markUp = txtMarkUp->text();
    f.reorderLevel = txtReorderLevel->text();
    f.reorderQty = txtReorderQty->text();
    f.cost = txtCost->text();
    f.priceB4Tax = txtPriceB4Tax->text();
    f.selling = txtSelling->text();
    f.forexCost = txtForexCost->text();
    f.packSize = txtPackSize->text();
    f.binLocationId = txtBinLocationId->text();
    f.unitSize = txtUnitSize->text();
    f.linkCode = txtLinkCode->text();
    f.strength = txtStrength->text();
    f.drugForm = txtDrugForm->text();
    f.drugSchedule = txtDrugSchedule->text();
    f.mainProductId = txtMainProductId->text();
    f.mainProductPacksize = txtMainProductPacksize->text();
    f.batchNo = txtBatchNo->text();
    f.expiry = mskExpiryDate->displayText();
    f.loadedCode = m_loadedCode;
    return f;
}

// A refusal keeps everything typed, and the focus moves only for the two fields handled here; any
// other refusal leaves it where it is.
void frmProducts::SaveProduct()
{
    std::optional<SaveRefusal> refusal;
    const SaveResult result = Products::save(db(), fields(), m_deptId, &refusal);
    if (result == SaveResult::Refused) {
        if (refusal && refusal->focus == ProductField::ReorderLevel) txtReorderLevel->setFocus();
        if (refusal && refusal->focus == ProductField::ProductCode) {
            // Another product holds the code: Add takes a free one and keeps
            // what was typed.
            cmdAdd->setEnabled(true);
            cmdAdd->setFocus();
        }
        return;
    }
    // An outcome that is neither refused nor saved also leaves the boxes untouched, so the
    // operator can try again.
    if (result != SaveResult::Saved) return;
    // The next product starts at the code: an Enter carried on from the
    // empty box to Add takes no number until something is typed.
    cancel();
    ui::nextDocument(TxtProductCode);
}

// Takes a free number for a new product and keeps what has been typed, apart from the code and the
// pack size, which becomes 1. If no number comes back nothing changes. The enabled check comes
// first so that no number is taken while the button is off, whatever called this.
void frmProducts::add()
{
    if (!cmdAdd->isEnabled()) return;
    const auto n = Products::takeNumber(db());
    if (!n) return;
    // The boxes now describe a new product, even when they were filled from a loaded one, so the
    // link to the loaded code is cut.
    m_loadedCode = 0;
    TxtProductCode->setText(QString::number(*n));
    txtPackSize->setText(QStringLiteral("1"));
    TxtProductCode->setReadOnly(true);
    txtProduct->setFocus();
    // Stops a second number being taken for the same product; cancel() turns the button on again,
    // and so does a save refused over its code.
    cmdAdd->setEnabled(false);
}

// Drops the loaded product's identity, opens the code box for typing and allows Add again. Reorder
// level, reorder quantity and mark-up return to starting values instead of blanks.
void frmProducts::cancel()
{
    m_deptId = 0;
    m_loadedCode = 0;
    TxtProductCode->clear();
    TxtProductCode->setReadOnly(false);
    for (QLineEdit* e : {txtDrugForm, txtFormDesc, txtDrugSchedule, txtStrength, txtProduct, txtBarCode, txtSupplier, txtPackSize,
                         txtLinkCode, txtSuppCode, txtUnitSize, txtCost, txtPriceB4Tax, txtSelling, txtForexCost, txtMainProduct,
                         txtMainProductId, txtMainProductPacksize, txtBatchNo})
        e->clear();
    cboDrugSchedule->setEditText(QString());
    // No selection gives an empty name, which departmentLookup() lets pass, and this agrees with
    // the department id of 0 set above.
    cboDeptName->setCurrentIndex(-1);
    txtReorderLevel->setText(QStringLiteral("1"));
    txtReorderLevel->selectAll();
    txtReorderQty->setText(QStringLiteral("0"));
    txtReorderQty->selectAll();
    txtMarkUp->setText(fmt::plain(m_defaultMarkup));
    mskExpiryDate->setText(QString());
    TxtProductCode->setFocus();
    cmdAdd->setEnabled(true);
    // The loop above emptied the pack size, which is disabled in this layout, so 1 has to be put
    // in here.
    if (m_compact) {
        txtFormDesc->clear();
        cboDrugSchedule->setEditText(QString());
        txtStrength->clear();
        txtPackSize->setText(QStringLiteral("1"));
    }
}

// Needs a numeric code and a confirmation. The window is reset after every outcome, including the
// two where the product was not discontinued; answering no leaves it as it was.
void frmProducts::discontinue()
{
    if (!isNumeric(TxtProductCode->text())) {
        msgBox(QStringLiteral("Select a product to discontinue first"), QStringLiteral("Discontinue Products Error"), MsgIcon::Stop);
        return;
    }
    if (!askYesNo(QStringLiteral("Are you sure you want to discontinue this product"), QStringLiteral("Discontinue Products"),
                  MsgIcon::Question, true))
        return;
    switch (Products::discontinue(db(), toInt32(TxtProductCode->text()), session().user.id)) {
    case Products::DiscontinueResult::NoStockLine:
        msgBox(QStringLiteral("Product Not Found"), QStringLiteral("Discontinue Products Error"), MsgIcon::Warning);
        break;
    case Products::DiscontinueResult::StockNotZero:
        msgBox(QStringLiteral("Product can not be discontinued. Stock is not zero"), QStringLiteral("Products Error"), MsgIcon::Warning);
        break;
    case Products::DiscontinueResult::Discontinued:
        msgBox(QStringLiteral("Product Discontinued"), QStringLiteral("Discontinue Products"), MsgIcon::Information);
        break;
    }
    cancel();
}

// Follows the same path as discontinue(): numeric code, confirmation, one message, then a reset
// whether or not the product was found.
void frmProducts::restore()
{
    if (!isNumeric(TxtProductCode->text())) {
        msgBox(QStringLiteral("Select product to restore"), QStringLiteral("Restore Products"), MsgIcon::Stop);
        return;
    }
    if (!askYesNo(QStringLiteral("Are you sure you want to Restore this product"), QStringLiteral("Restore Products"),
                  MsgIcon::Question, true))
        return;
    if (Products::restore(db(), toInt32(TxtProductCode->text()), session().user.id))
        msgBox(QStringLiteral("Product Restored"), QStringLiteral("Restore Products"), MsgIcon::Information);
    else
        msgBox(QStringLiteral("Product Not Found"), QStringLiteral("Restore Products"), MsgIcon::Warning);
    cancel();
}

// Searches by the text in the product name box, and an empty one opens no list. Closing the list
// without a choice changes nothing.
void frmProducts::search()
{
    const QString text = txtProduct->text().trimmed();
    if (text.isEmpty()) return;
    if (const auto line = WindowRegistry::instance().openModal(kProductSearch, ProductSearch{text, true})) {
        TxtProductCode->setText(QString::number(line->productCode));
        // The chosen pack size goes in before the load, which replaces it with that of the first
        // stock line if there is one. It therefore lasts only for a product without a stock line.
        txtPackSize->setText(line->packSize);
        LoadProduct();
    }
}

// Turns the bin's name into the id that is saved. If a product has bin 7 and its name is gone, the
// box and m_binShown are both empty while the id is "7", so the early return keeps 7.
void frmProducts::binLookup()
{
    // A box left as it was shown keeps the bin it shows (a loaded product's
    // own bin, even one whose name is gone).
    if (cboBinLocation->currentText() == m_binShown && !txtBinLocationId->text().isEmpty()) return;
    // A name with no bin behind it, including an emptied box, falls back to id "1", so the id is
    // never left blank here.
    txtBinLocationId->setText(ProductLookups::binLocationId(db(), cboBinLocation->currentText()).value_or(QStringLiteral("1")));
    m_binShown = cboBinLocation->currentText();
}

// Sets m_deptId from the name, as saving uses the id and not the combo's text. An empty name
// passes without touching the id.
ui::Leave frmProducts::departmentLookup()
{
    const QString name = cboDeptName->currentText();
    if (name.isEmpty()) return ui::Leave::Taken;
    if (const auto row = Departments::byName(db(), name)) {
        m_deptId = row->value(0).toInt();
        return ui::Leave::Taken;
    }
    // No such department (said so): the list's first one as the operator
    // moves on; a command given from the box stops on it, as typed.
    msgBox(QStringLiteral("Department Not Found"), QStringLiteral("Products"), MsgIcon::Information);
    // With nothing in the list there is no entry to fall back on, so the answer is a refusal.
    if (cboDeptName->count() == 0) return ui::refusedMovingOn();
    if (ui::putBack(cboDeptName, cboDeptName->itemText(0)) == ui::Leave::Refused) return ui::Leave::Refused;
    cboDeptName->setCurrentIndex(0);
    return ui::Leave::Taken;
}

// Text that matches no schedule empties the code, so a product is not saved with the code of a
// schedule no longer shown.
void frmProducts::scheduleLookup()
{
    txtDrugSchedule->setText(ProductLookups::scheduleCode(db(), cboDrugSchedule->currentText()).value_or(QString()));
}

// The percentage written here is also the rate the price steps receive through priceFields(), so
// it has to follow each change of tax code. An unknown code clears the figure and its sign
// together.
void frmProducts::vatLookup()
{
    if (const auto vat = ProductLookups::vatPercent(db(), cboTax->currentText())) {
        txtVatCode->setText(fmt::plain(*vat));
        lblVATCode->setText(QStringLiteral("%"));
    } else {
        txtVatCode->clear();
        lblVATCode->clear();
    }
}

// Replaces the text typed for the supplier with the name held for the chosen code; leaveSupplier()
// fills the code first.
void frmProducts::supplierCodeLookup()
{
    const QString code = txtSuppCode->text().trimmed();
    if (code.isEmpty()) return;
    if (const auto supplier = ProductLookups::supplier(db(), code)) {
        txtSupplier->setText(supplier->name);
        txtSupplier->selectAll();
    } else {
        txtSupplier->clear();
        msgBox(QStringLiteral("Supplier not found"), QStringLiteral("Receiving Error"), MsgIcon::Information);
    }
}

// A code that names no product leaves the box empty, without a message.
void frmProducts::mainProductNameLookup()
{
    txtMainProduct->setText(ProductLookups::productName(db(), txtMainProductId->text()).value_or(QString()));
}

// Fills the visible form name from the hidden code. An unknown code clears both, so the two boxes
// do not disagree.
void frmProducts::drugFormCodeLookup()
{
    const QString code = txtDrugForm->text();
    if (code.isEmpty()) {
        txtFormDesc->clear();
        return;
    }
    if (const auto name = ProductLookups::drugFormName(db(), code)) {
        txtFormDesc->setText(*name);
        txtFormDesc->selectAll();
    } else {
        txtFormDesc->clear();
        msgBox(QStringLiteral("Invalid drug form"), QStringLiteral("Products Error"), MsgIcon::Warning);
        txtDrugForm->clear();
    }
}

// The counterpart of scheduleLookup(), going from code to description when a product is loaded.
void frmProducts::drugScheduleCodeLookup()
{
    const QString code = txtDrugSchedule->text();
    if (code.isEmpty()) {
        cboDrugSchedule->setEditText(QString());
        return;
    }
    if (const auto description = ProductLookups::scheduleDescription(db(), code)) {
        cboDrugSchedule->setEditText(*description);
    } else {
        txtDrugSchedule->clear();
        cboDrugSchedule->setEditText(QString());
        msgBox(QStringLiteral("Drug Schedule not found"), QStringLiteral("Products Error"), MsgIcon::Warning);
    }
}

PriceFields frmProducts::priceFields() const
{
    // The values are given by position and all are text, so a swapped pair would still compile;
    // keep them in the order PriceFields expects.
    return PriceFields{TxtProductCode->text(), txtProduct->text(), txtForexCost->text(), txtCost->text(),
                       txtMarkUp->text(),      txtVatCode->text(), txtPriceB4Tax->text(), txtSelling->text()};
}

// Only the four prices go back. Code, name, mark-up and VAT are inputs to the price steps, and
// their boxes stay as the operator left them.
void frmProducts::setPriceFields(const PriceFields& p)
{
    txtForexCost->setText(p.forexCost);
    txtCost->setText(p.cost);
    txtPriceB4Tax->setText(p.priceB4Tax);
    txtSelling->setText(p.selling);
}

// Unlike the cost and selling steps, this one catches nothing itself: an error passes on to the
// caller. The scope guard is declared after p, so it runs while p still exists, on a normal return
// and on an exception alike.
void frmProducts::forexStep()
{
    PriceFields p = priceFields();
    // The fields show what the step reached before the error box.
    const auto shown = qScopeGuard([&] { setPriceFields(p); });
    PriceChain::forexStep(p, branchSettings(db()).useForexFactor, db());
    txtForexCost->selectAll();
}

ui::Leave frmProducts::costStep()
{
    PriceFields p = priceFields();
    // The fields show what the step reached, also when it refuses; a refusal
    // stops any command.
    const bool taken = ui::runGuarded([&] { PriceChain::costStep(p); });
    setPriceFields(p);
    return taken ? ui::Leave::Taken : ui::refusedMovingOn();
}

// Works like costStep(), but also hands over the default mark-up read when the window opened.
ui::Leave frmProducts::sellingStep()
{
    PriceFields p = priceFields();
    const bool taken = ui::runGuarded([&] { PriceChain::sellingStep(p, m_defaultMarkup); });
    setPriceFields(p);
    // Comes after the boxes are rewritten, since setText() drops a selection.
    txtSelling->selectAll();
    return taken ? ui::Leave::Taken : ui::refusedMovingOn();
}

// Opens the product list only for text that differs from what the box held on entry, ignoring
// case. Code, name and pack size of the main product are set together, whether one was chosen or
// not.
ui::Leave frmProducts::leaveMainProduct()
{
    const QString text = txtMainProduct->text().trimmed();
    if (text.isEmpty() || text.toUpper() == m_textOnEntry.toUpper()) return ui::Leave::Taken;
    if (const auto line = WindowRegistry::instance().openModal(kProductSearch, ProductSearch{text, true})) {
        txtMainProductId->setText(QString::number(line->productCode));
        txtMainProduct->setText(line->productName);
        txtMainProductPacksize->setText(line->packSize);
        // Remembers the chosen name as the new starting text, so leaving the box again does not
        // reopen the list.
        m_textOnEntry = txtMainProduct->text();
        return ui::Leave::Taken;
    }
    // No product chosen from the list: no main product, the box emptied as
    // the operator moves on; a command given from the box stops on it, as
    // typed (the list was its word).
    txtMainProductId->setText(QStringLiteral("0"));
    txtMainProductPacksize->setText(QStringLiteral("0"));
    const ui::Leave answer = ui::putBack(txtMainProduct, {});
    // After a refusal the typed text stays and still differs from the remembered one, so the next
    // attempt to leave searches again.
    if (answer == ui::Leave::Taken) m_textOnEntry = txtMainProduct->text();
    return answer;
}

// Compares exactly, so a change of capitals alone does open the list, unlike in
// leaveMainProduct().
void frmProducts::leaveSupplier()
{
    if (txtSupplier->text() == m_textOnEntry) return;
    // Cleared before the list opens: once the text has changed the old code no longer belongs to
    // it, and closing the list without a choice leaves no supplier code.
    txtSuppCode->clear();
    const auto chosen =
        WindowRegistry::instance().openModal(kSupplierNames, SupplierSearch{txtSupplier->text()});
    if (chosen) {
        txtSuppCode->setText(QString::number(chosen->code));
        supplierCodeLookup();
    }
    m_textOnEntry = txtSupplier->text();
}

// Bound to the Return key only, so leaving the box any other way looks nothing up. An empty text
// removes the form by clearing its hidden code too.
void frmProducts::formDescEnter()
{
    // However the list ends, the focus moves on.
    const auto after = qScopeGuard([this] { focusNextChild(); });
    const QString text = txtFormDesc->text();
    if (text.isEmpty()) {
        txtDrugForm->clear();
        txtFormDesc->clear();
        return;
    }
    const std::optional<DosageForm> form = WindowRegistry::instance().openModal(kDrugForms, DosageFormSearch{text});
    // A choice replaces code and name together. If the list is closed without one, a code already
    // held is kept, and the text is emptied only when there is no code.
    if (form) {
        txtDrugForm->setText(form->code);
        txtFormDesc->setText(form->name);
    } else if (txtDrugForm->text().isEmpty()) {
        // Nothing chosen for a product without a form: no form.
        txtFormDesc->clear();
    }
}

}  // namespace qm::catalogue
