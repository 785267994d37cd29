#include "catalogue/ui/frmproducts.h"

#include "catalogue/departments.h"
#include "catalogue/pricechain.h"
#include "catalogue/productlookups.h"
#include "catalogue/products.h"
#include "core/apperror.h"
#include "core/ui/keys.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/windows.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::catalogue {

namespace {
const QString kEmptyExpiry = QStringLiteral("__/__/____");

QString loadedMoney(const QVariant& v) { return fmt::money(Money::fromVariant(v)); }
QString plainNumber(const QVariant& v) { return fmt::plain(Money::fromVariant(v)); }

template <class F>
void trapped(F&& f)
{
    try {
        f();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}
}  // namespace

QLineEdit* frmProducts::edit(const char* name, int maxLength)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

frmProducts::frmProducts(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmProducts"));
    setWindowTitle(QStringLiteral("Products"));
    installHelpKey(this, QStringLiteral("Products"));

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
    mskExpiryDate = edit("mskExpiryDate");
    mskExpiryDate->setInputMask(QStringLiteral("99/99/9999;_"));
    txtBatchNo = edit("txtBatchNo", 30);
    for (QLineEdit* hidden : {txtDrugForm, txtDrugSchedule, txtSuppCode, txtBinLocationId, txtMainProductId, txtMainProductPacksize}) {
        hidden->hide();
        hidden->setFocusPolicy(Qt::NoFocus);
    }
    txtSuppCode->setReadOnly(true);
    txtMainProductPacksize->setReadOnly(true);
    TxtProductCode->setReadOnly(true);
    TxtProductCode->setFocusPolicy(Qt::ClickFocus);
    txtVatCode->setReadOnly(true);
    txtVatCode->setFocusPolicy(Qt::NoFocus);
    txtPriceB4Tax->setReadOnly(true);
    txtPriceB4Tax->setFocusPolicy(Qt::NoFocus);

    auto combo = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        if (editable) {
            c->setInsertPolicy(QComboBox::NoInsert);
            c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
            c->completer()->setCompletionMode(QCompleter::InlineCompletion);
        }
        return c;
    };
    cboDrugSchedule = combo("cboDrugSchedule", true);
    cboDeptName = combo("cboDeptName", false);
    cboTax = combo("cboTax", false);
    cboBinLocation = combo("cboBinLocation", true);
    lblVATCode = new QLabel(this);
    lblVATCode->setObjectName(QStringLiteral("lblVATCode"));

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdAdd = button("cmdAdd", "&Add (F4)");
    cmdUpdate = button("cmdUpdate", "&Save  (F2)");
    cmdRestore = button("cmdRestore", "&Restore (F3)");
    cmdSearch = button("cmdSearch", "Search (F5)");
    CmdCancel = button("CmdCancel", "Cance&l (F6)");
    cmdDelete = button("cmdDelete", "&Discontinue (F8)");
    CmdClose = button("CmdClose", "&Close (F7)");

    auto* grid = new QGridLayout;
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    int r = 0;
    grid->addWidget(label("lblProdCode", "Product Code "), r, 0);
    grid->addWidget(TxtProductCode, r, 1);
    grid->addWidget(cmdAdd, r, 2);
    grid->addWidget(label("lblProductName", "Product Name "), r, 3);
    grid->addWidget(txtProduct, r, 4, 1, 3);
    ++r;
    grid->addWidget(label("lblBarCode", "Bar Code "), r, 0);
    grid->addWidget(txtBarCode, r, 1, 1, 2);
    grid->addWidget(label("lblPackSize", "Pack Size "), r, 3);
    grid->addWidget(txtPackSize, r, 4);
    auto* lblStrength = label("lblStrength", "Strength ");
    grid->addWidget(lblStrength, r, 5);
    grid->addWidget(txtStrength, r, 6);
    ++r;
    auto* lblForm = label("lblForm", "Form ");
    auto* lblDrugSchedule = label("lblDrugSchedule", "Schedule ");
    grid->addWidget(lblForm, r, 0);
    grid->addWidget(txtFormDesc, r, 1, 1, 2);
    grid->addWidget(lblDrugSchedule, r, 3);
    grid->addWidget(cboDrugSchedule, r, 4, 1, 3);
    m_formRow = {lblStrength, txtStrength, lblForm, txtFormDesc, lblDrugSchedule, cboDrugSchedule};
    ++r;
    grid->addWidget(label("lblSupplier", "Supplier "), r, 0);
    grid->addWidget(txtSupplier, r, 1, 1, 2);
    grid->addWidget(label("lblDept", "Department "), r, 3);
    grid->addWidget(cboDeptName, r, 4, 1, 3);
    ++r;
    grid->addWidget(label("lblVAT", "VAT Code "), r, 0);
    auto* vat = new QHBoxLayout;
    vat->addWidget(cboTax);
    vat->addWidget(txtVatCode);
    vat->addWidget(lblVATCode);
    grid->addLayout(vat, r, 1, 1, 2);
    grid->addWidget(label("lblLinkCode", "Link Code "), r, 3);
    grid->addWidget(txtLinkCode, r, 4);
    grid->addWidget(label("lblLocation", "Bin Location "), r, 5);
    grid->addWidget(cboBinLocation, r, 6);
    ++r;
    grid->addWidget(label("lblMarkup", "Mark Up % "), r, 0);
    grid->addWidget(txtMarkUp, r, 1);
    grid->addWidget(label("lblUnitSize", "Unit Size "), r, 2);
    grid->addWidget(txtUnitSize, r, 3);
    grid->addWidget(label("lblReorder", "Reorder Level "), r, 4);
    grid->addWidget(txtReorderLevel, r, 5);
    grid->addWidget(label("LblReorderQty", "Reorder Qty "), r, 6);
    grid->addWidget(txtReorderQty, r, 7);
    ++r;
    grid->addWidget(label("lblForexCost", "Forex Cost "), r, 0);
    grid->addWidget(txtForexCost, r, 1);
    grid->addWidget(label("lblCostPrice", "Cost Price "), r, 3);
    grid->addWidget(txtCost, r, 4);
    ++r;
    grid->addWidget(label("lblB4VAT", "Price B4 VAT "), r, 0);
    grid->addWidget(txtPriceB4Tax, r, 1);
    grid->addWidget(label("lblSelling", "Selling Price "), r, 3);
    grid->addWidget(txtSelling, r, 4);
    ++r;
    grid->addWidget(label("lblMainProduct", "Main Product "), r, 0);
    grid->addWidget(txtMainProduct, r, 1, 1, 2);
    grid->addWidget(label("lblBatchExpiry", "Batch Expiry "), r, 3);
    grid->addWidget(mskExpiryDate, r, 4);
    grid->addWidget(label("lblBatchNo", "Batch No "), r, 5);
    grid->addWidget(txtBatchNo, r, 6);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdUpdate, cmdRestore, cmdSearch, CmdCancel, cmdDelete, CmdClose}) buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    QWidget* order[] = {cmdAdd, txtProduct, txtBarCode, txtPackSize, txtStrength, txtFormDesc, cboDrugSchedule, txtSupplier,
                        cboDeptName, cboTax, txtLinkCode, cboBinLocation, txtMarkUp, txtUnitSize, txtReorderLevel, txtReorderQty,
                        txtForexCost, txtCost, txtSelling, txtMainProduct, mskExpiryDate, txtBatchNo, cmdUpdate, cmdRestore,
                        cmdSearch, CmdCancel, cmdDelete, CmdClose};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(cmdAdd, &QPushButton::clicked, this, &frmProducts::add);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmProducts::SaveProduct);
    connect(cmdRestore, &QPushButton::clicked, this, &frmProducts::restore);
    connect(cmdSearch, &QPushButton::clicked, this, &frmProducts::search);
    connect(CmdCancel, &QPushButton::clicked, this, &frmProducts::cancel);
    connect(cmdDelete, &QPushButton::clicked, this, &frmProducts::discontinue);
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cboTax, &QComboBox::currentIndexChanged, this, [this] { vatLookup(); });

    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    ShowProductMaintenance();
}

void frmProducts::ShowProductMaintenance()
{
    trapped([&] {
        DbConnection& c = db();
        const ProductWindowSettings settings = ProductLookups::openingSettings(c);
        m_dispensarySection = settings.dispensarySection;
        if (settings.compactLayout && !m_compact) useCompactLayout();
        m_defaultMarkup = settings.defaultMarkup;
        txtMarkUp->setText(fmt::plain(m_defaultMarkup));
        {
            QSignalBlocker block(cboTax);
            cboTax->clear();
            cboTax->addItems(ProductLookups::taxCodes(c));
        }
        if (cboTax->count() > 0) {
            cboTax->setCurrentIndex(0);
            vatLookup();
        }
        cboDrugSchedule->clear();
        cboDrugSchedule->addItems(ProductLookups::drugSchedules(c));
        cboDrugSchedule->setCurrentIndex(-1);
        cboDrugSchedule->setEditText(QString());
        cboDeptName->clear();
        cboDeptName->addItems(ProductLookups::departmentNames(c, m_dispensarySection));
        if (cboDeptName->count() > 0) cboDeptName->setCurrentIndex(0);
        cboBinLocation->clear();
        cboBinLocation->addItems(ProductLookups::binLocations(c));
        cboBinLocation->setCurrentIndex(-1);
        cboBinLocation->setEditText(QString());
        m_deptId = 0;
        txtReorderLevel->setText(QStringLiteral("1"));
        txtReorderLevel->selectAll();
        mskExpiryDate->setText(QString());
    });
}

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

void frmProducts::LoadProduct()
{
    trapped([&] {
        const QString text = TxtProductCode->text();
        if (text.trimmed().isEmpty() || !isNumeric(text)) return;
        DbConnection& c = db();
        const auto row = Products::find(c, text, m_dispensarySection);
        if (!row) {
            msgBox(QStringLiteral("Product not found"), QStringLiteral("Product Search"), MsgIcon::Warning);
            return;
        }
        auto set = [&](QLineEdit* e, const char* col, bool select = false) {
            const QVariant v = row->value(QString::fromLatin1(col));
            if (v.isNull()) return;
            e->setText(v.toString());
            if (select) e->selectAll();
        };
        set(TxtProductCode, "PRODUCTCODE");
        set(txtProduct, "PRODUCTNAME");
        set(txtStrength, "STRENGTH", true);
        set(txtDrugForm, "FORMCODE");
        set(txtDrugSchedule, "DRUGSCHEDULE");
        set(txtSuppCode, "SUPPLIERCODE");
        set(txtSupplier, "SUPPLIERNAME", true);
        txtUnitSize->setText(row->value(QStringLiteral("UNITOFMEASURE")).toString());
        if (!row->value(QStringLiteral("DEPTID")).isNull()) m_deptId = row->value(QStringLiteral("DEPTID")).toInt();
        if (!row->value(QStringLiteral("DEPTNAME")).isNull()) {
            const int i = cboDeptName->findText(row->value(QStringLiteral("DEPTNAME")).toString(), Qt::MatchFixedString);
            if (i >= 0) cboDeptName->setCurrentIndex(i);
        }
        set(txtBinLocationId, "LOCATIONID");
        if (!row->value(QStringLiteral("MARKUP")).isNull()) txtMarkUp->setText(plainNumber(row->value(QStringLiteral("MARKUP"))));
        if (!row->value(QStringLiteral("TAXCODE")).isNull()) {
            const int i = cboTax->findText(row->value(QStringLiteral("TAXCODE")).toString());
            if (i >= 0) cboTax->setCurrentIndex(i);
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
        mainProductNameLookup();
        txtBarCode->setFocus();
        cmdAdd->setEnabled(false);

        if (const auto line = Products::firstStockLine(c, row->value(QStringLiteral("PRODUCTCODE")).toInt())) {
            if (!line->value(QStringLiteral("BATCHNO")).isNull()) txtBatchNo->setText(line->value(QStringLiteral("BATCHNO")).toString());
            const QDate expiry = line->value(QStringLiteral("BATCHEXPIRY")).toDate();
            if (expiry.isValid()) mskExpiryDate->setText(expiry.toString(QStringLiteral("dd/MM/yyyy")));
            txtPackSize->setText(plainNumber(line->value(QStringLiteral("PACKSIZE"))));
            txtCost->setText(loadedMoney(line->value(QStringLiteral("COSTPRICE"))));
            txtSelling->setText(loadedMoney(line->value(QStringLiteral("SELLINGPRICE"))));
            txtPriceB4Tax->setText(loadedMoney(line->value(QStringLiteral("PRICEB4TAX"))));
            txtForexCost->setText(loadedMoney(line->value(QStringLiteral("COSTINFOREX"))));
            if (g().UseForexFactor) forexStep();
        }
        drugFormCodeLookup();
        drugScheduleCodeLookup();
    });
}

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
    return f;
}

void frmProducts::SaveProduct()
{
    trapped([&] {
        std::optional<SaveRefusal> refusal;
        const SaveResult result = Products::save(db(), fields(), m_deptId, &refusal);
        if (result == SaveResult::Refused) {
            if (refusal && !refusal->focusField.isEmpty())
                if (auto* w = findChild<QWidget*>(refusal->focusField)) w->setFocus();
            return;
        }
        if (result == SaveResult::Saved) cancel();
    });
}

void frmProducts::add()
{
    if (!cmdAdd->isEnabled()) return;
    trapped([&] {
        const auto n = Products::takeNumber(db());
        if (!n) return;
        TxtProductCode->setText(QString::number(*n));
        txtPackSize->setText(QStringLiteral("1"));
        TxtProductCode->setReadOnly(true);
        txtProduct->setFocus();
        cmdAdd->setEnabled(false);
    });
}

void frmProducts::cancel()
{
    m_deptId = 0;
    TxtProductCode->clear();
    TxtProductCode->setReadOnly(false);
    for (QLineEdit* e : {txtDrugForm, txtFormDesc, txtDrugSchedule, txtStrength, txtProduct, txtBarCode, txtSupplier, txtPackSize,
                         txtLinkCode, txtSuppCode, txtUnitSize, txtCost, txtPriceB4Tax, txtSelling, txtForexCost, txtMainProduct,
                         txtMainProductId, txtMainProductPacksize, txtBatchNo})
        e->clear();
    cboDrugSchedule->setEditText(QString());
    cboDeptName->setCurrentIndex(-1);
    txtReorderLevel->setText(QStringLiteral("1"));
    txtReorderLevel->selectAll();
    txtReorderQty->setText(QStringLiteral("0"));
    txtReorderQty->selectAll();
    txtMarkUp->setText(fmt::plain(m_defaultMarkup));
    mskExpiryDate->setText(QString());
    TxtProductCode->setFocus();
    cmdAdd->setEnabled(true);
    if (m_compact) {
        txtFormDesc->clear();
        cboDrugSchedule->setEditText(QString());
        txtStrength->clear();
        txtPackSize->setText(QStringLiteral("1"));
    }
}

void frmProducts::discontinue()
{
    trapped([&] {
        if (!isNumeric(TxtProductCode->text())) {
            msgBox(QStringLiteral("Select a product to discontinue first"), QStringLiteral("Discontinue Products Error"), MsgIcon::Stop);
            return;
        }
        if (!askYesNo(QStringLiteral("Are you sure you want to discontinue this product"), QStringLiteral("Discontinue Products"),
                      MsgIcon::Question, true))
            return;
        switch (Products::discontinue(db(), toInt32(TxtProductCode->text()), g().UserId)) {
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
    });
}

void frmProducts::restore()
{
    trapped([&] {
        if (!isNumeric(TxtProductCode->text())) {
            msgBox(QStringLiteral("Select product to restore"), QStringLiteral("Restore Products"), MsgIcon::Stop);
            return;
        }
        if (!askYesNo(QStringLiteral("Are you sure you want to Restore this product"), QStringLiteral("Restore Products"),
                      MsgIcon::Question, true))
            return;
        if (Products::restore(db(), toInt32(TxtProductCode->text()), g().UserId))
            msgBox(QStringLiteral("Product Restored"), QStringLiteral("Restore Products"), MsgIcon::Information);
        else
            msgBox(QStringLiteral("Product Not Found"), QStringLiteral("Restore Products"), MsgIcon::Warning);
        cancel();
    });
}

void frmProducts::search()
{
    trapped([&] {
        const QString text = txtProduct->text().trimmed();
        if (text.isEmpty()) return;
        g().SearchString = text;
        g().SearchIncludesDiscontinued = true;
        showWindow(QStringLiteral("frmProdSearch"), WindowMode::Modal);
        g().SearchIncludesDiscontinued = false;
        if (isNumeric(g().SearchString)) {
            TxtProductCode->setText(g().SearchString);
            txtPackSize->setText(g().SelectedPackSize);
            LoadProduct();
        }
    });
}

void frmProducts::binLookup()
{
    trapped([&] {
        txtBinLocationId->setText(ProductLookups::binLocationId(db(), cboBinLocation->currentText()).value_or(QStringLiteral("1")));
    });
}

void frmProducts::departmentLookup()
{
    trapped([&] {
        const QString name = cboDeptName->currentText();
        if (name.isEmpty()) return;
        if (const auto row = Departments::byName(db(), name)) {
            m_deptId = row->value(0).toInt();
        } else {
            msgBox(QStringLiteral("Department Not Found"), QStringLiteral("Products"), MsgIcon::Information);
            if (cboDeptName->count() > 0) cboDeptName->setCurrentIndex(0);
        }
    });
}

void frmProducts::scheduleLookup()
{
    trapped([&] {
        txtDrugSchedule->setText(ProductLookups::scheduleCode(db(), cboDrugSchedule->currentText()).value_or(QString()));
    });
}

void frmProducts::vatLookup()
{
    trapped([&] {
        if (const auto vat = ProductLookups::vatPercent(db(), cboTax->currentText())) {
            txtVatCode->setText(fmt::plain(*vat));
            lblVATCode->setText(QStringLiteral("%"));
        } else {
            txtVatCode->clear();
            lblVATCode->clear();
        }
    });
}

void frmProducts::supplierCodeLookup()
{
    trapped([&] {
        const QString code = txtSuppCode->text().trimmed();
        if (code.isEmpty()) return;
        if (const auto supplier = ProductLookups::supplier(db(), code)) {
            g().ProductSupplierCode = supplier->code;
            txtSupplier->setText(supplier->name);
            txtSupplier->selectAll();
        } else {
            txtSupplier->clear();
            g().ProductSupplierCode.clear();
            msgBox(QStringLiteral("Supplier not found"), QStringLiteral("Receiving Error"), MsgIcon::Information);
        }
    });
}

void frmProducts::mainProductNameLookup()
{
    trapped([&] {
        txtMainProduct->setText(ProductLookups::productName(db(), txtMainProductId->text()).value_or(QString()));
    });
}

void frmProducts::drugFormCodeLookup()
{
    trapped([&] {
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
    });
}

void frmProducts::drugScheduleCodeLookup()
{
    trapped([&] {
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
    });
}

PriceFields frmProducts::priceFields() const
{
    return PriceFields{TxtProductCode->text(), txtProduct->text(), txtForexCost->text(), txtCost->text(),
                       txtMarkUp->text(),      txtVatCode->text(), txtPriceB4Tax->text(), txtSelling->text()};
}

void frmProducts::setPriceFields(const PriceFields& p)
{
    txtForexCost->setText(p.forexCost);
    txtCost->setText(p.cost);
    txtPriceB4Tax->setText(p.priceB4Tax);
    txtSelling->setText(p.selling);
}

void frmProducts::forexStep()
{
    PriceFields p = priceFields();
    try {
        PriceChain::forexStep(p, g().UseForexFactor, db());
    } catch (const AppError& e) {
        setPriceFields(p);
        showStandardError(e);
        return;
    }
    setPriceFields(p);
    txtForexCost->selectAll();
}

void frmProducts::costStep()
{
    PriceFields p = priceFields();
    trapped([&] { PriceChain::costStep(p); });
    setPriceFields(p);
}

void frmProducts::sellingStep()
{
    PriceFields p = priceFields();
    trapped([&] { PriceChain::sellingStep(p, m_defaultMarkup); });
    setPriceFields(p);
    txtSelling->selectAll();
}

void frmProducts::leaveMainProduct()
{
    const QString text = txtMainProduct->text().trimmed();
    if (text.isEmpty() || text.toUpper() == m_textOnEntry.toUpper()) return;
    trapped([&] {
        g().SearchString = text;
        g().SearchIncludesDiscontinued = true;
        showWindow(QStringLiteral("frmProdSearch"), WindowMode::Modal);
        g().SearchIncludesDiscontinued = false;
        if (isNumeric(g().SearchString)) {
            txtMainProductId->setText(g().SearchString);
            txtMainProduct->setText(g().SelectedProductName);
            txtMainProductPacksize->setText(g().SelectedPackSize);
        } else {
            txtMainProductId->setText(QStringLiteral("0"));
            txtMainProduct->clear();
            txtMainProductPacksize->setText(QStringLiteral("0"));
        }
        m_textOnEntry = txtMainProduct->text();
    });
}

void frmProducts::leaveSupplier()
{
    if (txtSupplier->text() == m_textOnEntry) return;
    trapped([&] {
        txtSuppCode->clear();
        g().SearchString = txtSupplier->text();
        showWindow(QStringLiteral("frmSupplierNames"), WindowMode::Modal);
        if (!g().SearchString.isEmpty()) {
            txtSuppCode->setText(g().SearchString);
            supplierCodeLookup();
            g().SearchString.clear();
        }
        m_textOnEntry = txtSupplier->text();
    });
}

void frmProducts::formDescEnter()
{
    trapped([&] {
        const QString text = txtFormDesc->text();
        if (text.isEmpty()) {
            txtDrugForm->clear();
            txtFormDesc->clear();
        } else if (text != g().SearchString) {
            g().SearchString = text;
            showWindow(QStringLiteral("frmDrugFormList"), WindowMode::Modal);
            if (!g().SearchString.isEmpty() || txtDrugForm->text().isEmpty()) {
                txtDrugForm->setText(g().SearchString);
                txtFormDesc->setText(g().SelectedFormCode);
            }
        }
    });
    g().SearchString.clear();
    g().SelectedFormCode.clear();
    focusNextChild();
}

bool frmProducts::handleKey(int key)
{
    switch (key) {
    case Qt::Key_F2: SaveProduct(); return true;
    case Qt::Key_F3: restore(); return true;
    case Qt::Key_F4: add(); return true;
    case Qt::Key_F5: search(); return true;
    case Qt::Key_F6: cancel(); return true;
    case Qt::Key_F7:
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_F8: discontinue(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return true;
    default: return false;
    }
}

bool frmProducts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched != txtVatCode) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == txtFormDesc && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            formDescEnter();
            return true;
        }
        if (handleKey(key)) return true;
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == txtMainProduct) m_textOnEntry = txtMainProduct->text();
        else if (watched == txtSupplier) m_textOnEntry = txtSupplier->text();
        else if (watched == txtFormDesc) {
            txtFormDesc->selectAll();
            g().SearchString = txtFormDesc->text();
        } else if (watched == TxtProductCode) unsetCursor();
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        if (watched == TxtProductCode) LoadProduct();
        else if (watched == txtMainProduct) leaveMainProduct();
        else if (watched == txtSupplier) leaveSupplier();
        else if (watched == txtForexCost) forexStep();
        else if (watched == txtCost) costStep();
        else if (watched == txtSelling) sellingStep();
        else if (watched == cboBinLocation) binLookup();
        else if (watched == cboDeptName) departmentLookup();
        else if (watched == cboDrugSchedule) scheduleLookup();
        else if (watched == cboTax) txtMarkUp->selectAll();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qm::catalogue
