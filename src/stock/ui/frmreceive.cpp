#include "stock/ui/frmreceive.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/ui/pagedtablemodel.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "catalogue/chosensupplier.h"
#include "core/workstation.h"
#include "pos/productlists.h"
#include "sale/quantityrule.h"
#include "stock/labels.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace qm::stock {

namespace {

const QString kReceiveTitle = QStringLiteral("Receiving");
const QString kReceiveError = QStringLiteral("Receiving Error");

bool isWholeText(const QString& text)
{
    const auto n = numberOf(text);
    return n && n->units() % Money::factor == 0 && n->units() / Money::factor <= INT32_MAX && n->units() / Money::factor >= INT32_MIN;
}

int wholeTextOr(const QString& text, int otherwise) { return isWholeText(text) ? int(numberOf(text)->units() / Money::factor) : otherwise; }

}  // namespace

frmReceive::frmReceive(QWidget* parent) : FormWindow(QStringLiteral("frmReceive"), QStringLiteral("Receive"), parent)
{
    setMaximisable(false);
    setFixedSize(860, 600);
    const auto box = [this](const char* name, int maxLength = 0) { return ui::namedEdit(this, QString::fromLatin1(name), maxLength); };
    txtProduct = box("txtProduct");
    txtVATCode = box("txtVATCode");
    txtSupplier = box("txtSupplier");
    TxtInvNo = box("TxtInvNo", 10);
    TxtGrnNo = box("TxtGrnNo", 10);
    dtpInvDate = ui::namedDateEdit(this, QStringLiteral("dtpInvDate"));
    txtCurrencyExchangeRate = box("txtCurrencyExchangeRate", 25);
    txtDiscount = box("txtDiscount", 10);
    txtBatchNo = box("txtBatchNo", 30);
    mskExpiryDate = box("mskExpiryDate");
    mskExpiryDate->setInputMask(QStringLiteral("99/99/9999;_"));
    txtQtyFull = box("txtQtyFull", 15);
    txtQtyLoose = box("txtQtyLoose", 15);
    TxtCost = box("TxtCost");
    txtSelling = box("txtSelling");
    txtPackSize = box("txtPackSize");
    txtTaxPecent = box("txtTaxPecent");
    TxtMarkUp = box("TxtMarkUp");
    TxtPriceB4Tax = box("TxtPriceB4Tax");
    TxtReceivedTot = box("TxtReceivedTot");
    txtVatTot = box("txtVatTot");
    txtExcluciveTot = box("txtExcluciveTot");
    for (QLineEdit* e : {txtPackSize, txtTaxPecent, TxtMarkUp, TxtPriceB4Tax, TxtReceivedTot, txtVatTot, txtExcluciveTot})
        ui::lockBox(e);
    for (QLineEdit* e : {TxtCost, txtSelling, TxtPriceB4Tax, TxtReceivedTot, txtVatTot, txtExcluciveTot}) e->setAlignment(Qt::AlignRight);
    TxtPCode = ui::hiddenEdit(this, QStringLiteral("TxtPCode"));
    TxtPCode->setEnabled(false);
    txtSuppCode = ui::hiddenEdit(this, QStringLiteral("txtSuppCode"));
    txtBinLocationId = ui::hiddenEdit(this, QStringLiteral("txtBinLocationId"));
    txtCurrencyId = ui::hiddenEdit(this, QStringLiteral("txtCurrencyId"));
    txtAuthorizedBy = ui::hiddenEdit(this, QStringLiteral("txtAuthorizedBy"));
    txtDocNo = ui::hiddenEdit(this, QStringLiteral("txtDocNo"));
    txtTempTransNo = ui::hiddenEdit(this, QStringLiteral("txtTempTransNo"));
    chkIsVatIncluded = new QCheckBox(QStringLiteral("VAT Inclusive"), this);
    chkIsVatIncluded->setObjectName(QStringLiteral("chkIsVatIncluded"));
    chkIsVatIncluded->setFocusPolicy(Qt::ClickFocus);
    cboBinLocation = new QComboBox(this);
    cboBinLocation->setObjectName(QStringLiteral("cboBinLocation"));
    cboBinLocation->setFocusPolicy(Qt::ClickFocus);
    cboBinLocation->setEnabled(false);

    // The header and the line being keyed, in rows of two.
    const auto place = [this](const char* caption, const char* label, QWidget* w, int x, int y, int width) {
        ui::labelled(this, QString::fromLatin1(caption), QString::fromLatin1(label), w, x, y, 100, width);
    };
    place("Supplier ", "lblSupplier", txtSupplier, 8, 10, 300);
    place("Invoice No ", "lblInvNo", TxtInvNo, 430, 10, 120);
    place("GRN No ", "lblGrnNo", TxtGrnNo, 640, 10, 110);
    place("Invoice Date ", "lblInvDate", dtpInvDate, 8, 40, 130);
    place("Exch Rate ", "lblExchRate", txtCurrencyExchangeRate, 250, 40, 90);
    place("Discount ", "lblDiscount", txtDiscount, 450, 40, 70);
    chkIsVatIncluded->setGeometry(640, 40, 130, 21);
    place("Warehouse ", "lblWarehouse", cboBinLocation, 8, 70, 200);
    place("Batch No ", "lblBatchNo", txtBatchNo, 320, 70, 150);
    place("Expiry ", "lblExpiry", mskExpiryDate, 580, 70, 100);
    place("Product ", "lblProduct", txtProduct, 8, 110, 400);
    place("Pack Size ", "lblPackSize", txtPackSize, 520, 110, 70);
    place("VAT ", "lblVAT", txtVATCode, 8, 140, 50);
    txtTaxPecent->setGeometry(170, 140, 50, 21);
    lblVATCode = ui::namedLabel(this, QString(), QStringLiteral("lblVATCode"), false);
    lblVATCode->setGeometry(224, 140, 20, 21);
    place("Mark Up % ", "lblMarkUp", TxtMarkUp, 260, 140, 70);
    place("Qty -Full ", "lblQtyFull", txtQtyFull, 8, 170, 80);
    place("Qty-Loose ", "lblQtyLoose", txtQtyLoose, 200, 170, 80);
    place("Cost Price ", "lblCost", TxtCost, 8, 200, 110);
    place("Price B4Tax ", "lblPriceB4Tax", TxtPriceB4Tax, 230, 200, 100);
    place("Selling Price ", "lblSelling", txtSelling, 450, 200, 100);

    int x = 8;
    for (const auto& [caption, name, width] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {" Code", "lblPCode", 50}, {" Description", "lblDesc", 177}, {" Quantity", "lblQuantity", 87}, {"Unit Cost ", "lblcost", 120},
             {"Total ", "lbltotal", 144}}) {
        ui::namedLabel(this, QString::fromLatin1(caption), QString::fromLatin1(name), false)->setGeometry(x, 268, width, 18);
        x += width;
    }
    dgCode = new QTableWidget(0, 7, this);
    dgCode->setObjectName(QStringLiteral("dgCode"));
    dgCode->horizontalHeader()->hide();
    dgCode->verticalHeader()->hide();
    dgCode->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgCode->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgCode->setGeometry(8, 288, 600, 240);
    static constexpr int kWidths[] = {750, 2650, 1300, 1800, 2160, 0, 0};
    ui::setColumnTwips(dgCode, kWidths, ui::ZeroWidth::Hides);
    place(" Total ", "lblTotal", TxtReceivedTot, 620, 300, 120);
    place(" VAT ", "lblVatTot", txtVatTot, 620, 330, 120);
    place(" Sub ", "lblSub", txtExcluciveTot, 620, 360, 120);

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Accept (F3)"), QStringLiteral("CmdAccept"), [this] { accept(); }, Qt::Key_F3},
                  {QStringLiteral("&Talker (F4)"), QStringLiteral("CmdPrintShelfTalker"), [this] { talker(); }, Qt::Key_F4},
                  {QStringLiteral("&Reprint (F9)"), QStringLiteral("cmdReprint"), [this] { reprint(); }, Qt::Key_F9},
                  {QStringLiteral("&Save (F2)"), QStringLiteral("CmdSave"), [this] { save(); }, Qt::Key_F2},
                  {QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), [this] { cancel(); }, Qt::Key_F6},
                  {QStringLiteral("&Close (F7)"), QStringLiteral("CmdClose"), [this] { close(); }, Qt::Key_F7},
                  // "F10" on its caption: no key opens it.
                  {QStringLiteral("Fetch (F10)"), QStringLiteral("cmdFindAutoSaved"), [this] { fetch(); }},
              });
    m_commands->place(8, 540, 114, 30, 6);
    m_commands->buttons()[1]->setFocusPolicy(Qt::ClickFocus);  // Tab passes over Talker

    // The auto-saved receipts, laid over the entry area while Fetch shows them.
    fmeTempSave = new QFrame(this);
    fmeTempSave->setObjectName(QStringLiteral("fmeTempSave"));
    fmeTempSave->setFrameShape(QFrame::Box);
    fmeTempSave->setAutoFillBackground(true);
    fmeTempSave->setGeometry(4, 4, 852, 260);
    m_parked = new PagedTableModel({QStringLiteral("Trans No")}, this);
    dgTempSave = new QTableView(fmeTempSave);
    dgTempSave->setObjectName(QStringLiteral("dgTempSave"));
    dgTempSave->setModel(m_parked);
    dgTempSave->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgTempSave->setSelectionMode(QAbstractItemView::SingleSelection);
    dgTempSave->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgTempSave->setGeometry(4, 4, 110, 252);
    static constexpr int kListWidths[] = {1000};
    ui::setColumnTwips(dgTempSave, kListWidths);
    m_parkedLines = new PagedTableModel({QStringLiteral("Supplier"), QStringLiteral("Product"), QStringLiteral("Strength"),
                                         QStringLiteral("Form"), QStringLiteral("Pack Size"), QStringLiteral("Quantity"), QString()},
                                        this);
    dgTempSaveLines = new QTableView(fmeTempSave);
    dgTempSaveLines->setObjectName(QStringLiteral("dgTempSaveLines"));
    dgTempSaveLines->setModel(m_parkedLines);
    dgTempSaveLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgTempSaveLines->setFocusPolicy(Qt::NoFocus);
    dgTempSaveLines->setGeometry(120, 4, 728, 252);
    static constexpr int kLineWidths[] = {2000, 4000, 1000, 800, 1500, 1000, 0};
    ui::setColumnTwips(dgTempSaveLines, kLineWidths, ui::ZeroWidth::Hides);
    for (QTableView* v : {dgTempSave, dgTempSaveLines})
        v->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fmeTempSave->hide();
    // The lines shown follow the receipt selected.
    connect(dgTempSave->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid()) ui::runGuarded([this, row = current.row()] { TempLoadReceiptLines(m_parked->row(row).key.toLongLong()); });
    });
    connect(dgTempSave, &QTableView::doubleClicked, this, ui::guarded([this] { chooseParked(); }));
    ui::onKey(dgTempSave, Qt::Key_Return, [this] { chooseParked(); });
    ui::onKey(dgTempSave, Qt::Key_Escape, [this] { closeParkedList(); });

    m_printTimer = new StockPrintTimer([this](const StockPrintTimer::Armed& a) { ui::runGuarded([this, a] { tick(a); }); }, this);

    ui::onFocusIn(txtProduct, [this] { m_savedFieldText = txtProduct->text(); });
    ui::onKey(txtProduct, Qt::Key_Return, [this] { productSearch(); });
    ui::onFocusIn(txtVATCode, [this] { txtVATCode->selectAll(); });
    ui::onFocusOut(txtVATCode, [this] { vatCodeLookUp(); });
    ui::onFocusIn(txtSupplier, [this] { m_savedSupplierName = txtSupplier->text(); });
    ui::onFocusOut(txtSupplier, [this] { supplierByName(); });
    for (QLineEdit* e : {txtCurrencyExchangeRate, txtDiscount})
        ui::onFocusIn(e, [this, e] {
            m_savedFieldText = e->text();
            e->selectAll();
        });
    ui::onFocusOut(txtCurrencyExchangeRate, [this] {
        if (txtCurrencyExchangeRate->text() != m_savedFieldText && !numberOf(txtCurrencyExchangeRate->text()))
            txtCurrencyExchangeRate->setText(m_savedFieldText);
    });
    ui::onFocusOut(txtDiscount, [this] {
        const auto d = numberOf(txtDiscount->text());
        if (!d || *d > Money(100)) txtDiscount->setText(m_savedFieldText);
    });
    ui::onFocusOut(TxtGrnNo, [this] { TxtCost->selectAll(); });
    ui::onFocusIn(txtQtyFull, [this] { txtQtyFull->selectAll(); });
    ui::onFocusOut(txtQtyFull, [this] {
        if (numberOf(txtQtyFull->text())) return;
        txtQtyFull->setText(QStringLiteral("1"));
        txtQtyFull->setFocus();
    });
    ui::onFocusIn(txtQtyLoose, [this] {
        if (!numberOf(txtQtyLoose->text())) txtQtyLoose->setText(QStringLiteral("0"));
        txtQtyLoose->selectAll();
    });
    ui::onFocusOut(TxtCost, [this] { DeriveSellingPrice(); });
    ui::onFocusIn(txtSelling, [this] {
        m_savedSellingPrice = numberOf(txtSelling->text()).value_or(Money());
        txtSelling->selectAll();
    });
    ui::onFocusOut(txtSelling, [this] { sellingPriceCheck(); });
    ui::onKey(dgCode, Qt::Key_Delete, [this] { deleteLine(); });
    ui::onKey(dgCode, Qt::Key_Return, [this] { changeLineQuantity(); });

    const auto& b = m_commands->buttons();
    ui::tabOrder({txtProduct, txtVATCode, txtSupplier, TxtInvNo, TxtGrnNo, dtpInvDate, txtCurrencyExchangeRate, txtDiscount, txtBatchNo,
                  mskExpiryDate, txtQtyFull, txtQtyLoose, TxtCost, txtSelling, b[0], b[2], b[3], b[4], b[5], dgCode, b[6]});
    resetLineFields();
    TxtInvNo->setText(QStringLiteral("1"));
    TxtGrnNo->setText(QStringLiteral("0"));
    TxtPriceB4Tax->setText(QStringLiteral("0.00"));
    dtpInvDate->setDate(Clock::today());
    txtDiscount->setText(QStringLiteral("0"));
    showTotals();
}

void frmReceive::opened()
{
    m_settings = loadReceivingSettings(db());
    chkIsVatIncluded->setChecked(m_settings.vatInclusive);
    // The first authoriser is whoever the opening gate's dialog named.
    const int first = m_settings.authorisedByTwo && m_opening && m_opening->asked ? m_opening->by : 0;
    txtAuthorizedBy->setText(QString::number(first));
    if (m_settings.tranType == 0)
        msgBox(QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance "), kReceiveError, MsgIcon::Stop);
    m_warehouses = warehouses(db());
    for (const Warehouse& w : m_warehouses) cboBinLocation->addItem(w.name);
    if (!m_warehouses.isEmpty()) cboBinLocation->setCurrentIndex(0);
    txtCurrencyId->setText(m_settings.currencyId ? QString::number(*m_settings.currencyId) : QString());
    txtCurrencyExchangeRate->setText(m_settings.currencyId ? QStringLiteral("1") : QString());
    txtCurrencyExchangeRate->setEnabled(m_settings.receiveInSupplierCurrency);
    QApplication::restoreOverrideCursor();
    txtProduct->setFocus();
}

void frmReceive::closeEvent(QCloseEvent* e)
{
    if (m_table.count() != 0 &&
        !askYesNo(QStringLiteral("The you have unprocessed items. Do still want to exit"), QStringLiteral("Stoking Operations"),
                  MsgIcon::Question, true)) {
        e->ignore();
        return;
    }
    // A document waiting for its tick is not printed: Reprint prints it later.
    if (m_printTimer->isArmed()) {
        m_printTimer->cancel();
        m_progress.hide();
        QApplication::restoreOverrideCursor();
    }
    FormWindow::closeEvent(e);
}

QString frmReceive::branchNo() const { return sessionOrNobody().branch.branchNo; }

std::optional<qint64> frmReceive::tempTransNo() const
{
    if (!isWholeText(txtTempTransNo->text())) return std::nullopt;
    return numberOf(txtTempTransNo->text())->units() / Money::factor;
}

std::optional<Money> frmReceive::fieldNumber(const QLineEdit* e) const { return numberOf(e->text()); }

void frmReceive::productSearch()
{
    if (txtProduct->text().compare(m_savedFieldText, Qt::CaseInsensitive) == 0) {
        focusNextChild();
        return;
    }
    if (SettingsRow::setupSwitch(db(), QStringLiteral("SEARCHBYBARCODE"))) {
        const QString text = txtProduct->text().trimmed();
        bool digits = !text.isEmpty();
        for (const QChar c : text) digits = digits && c.isDigit();
        if (!digits || text.size() <= 6) {
            msgBox(QStringLiteral("Barcode not valid. Search Using Supplier's Barcode"), QStringLiteral("Search Error"), MsgIcon::Warning);
            return;
        }
        // An in-store barcode carries the product code in its characters 6 to 12.
        if (text.size() == 15) txtProduct->setText(QString::number(text.mid(5, 7).toLongLong()));
    }
    m_savedFieldText = txtProduct->text();
    const auto picked = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text()});
    if (!picked) {
        if (askYesNo(QStringLiteral("Do you want to add a new product"), kReceiveTitle, MsgIcon::Question, true))
            showWindow(QStringLiteral("frmProducts"));
        return;
    }
    TxtPCode->setText(QString::number(picked->productCode));
    txtPackSize->setText(fmt::plain(picked->packSize));
    txtBinLocationId->setText(QString::number(picked->warehouseId));
    LookUpProduct();
}

void frmReceive::LookUpProduct()
{
    if (TxtPCode->text().isEmpty()) return;
    const std::optional<Quantity> pack = numberOf(txtPackSize->text());
    const auto p = lookUpReceiptProduct(db(), TxtPCode->text(), pack);
    if (!p) {
        msgBox(QStringLiteral("Product not found"), kReceiveTitle, MsgIcon::Warning);
        for (QLineEdit* e : {TxtPCode, txtPackSize, txtTaxPecent, TxtMarkUp}) e->clear();
        TxtCost->setText(QStringLiteral("0.0000"));
        return;
    }
    TxtPCode->setText(QString::number(p->productCode));
    txtPackSize->setText(fmt::plain(p->packSize));
    txtProduct->setText(p->name);
    m_savedFieldText = p->name;
    txtVATCode->setText(QString::number(p->taxCode));
    if (m_table.isEmpty()) {
        txtSuppCode->setText(QString::number(p->supplierCode));
        txtSupplier->setText(p->supplierName);
        m_savedSupplierName = p->supplierName;
    }
    TxtCost->setText(fmt::cost(m_settings.useForexFactor ? p->costInForex : p->supplierCost));
    const auto tax = taxPercentOf(db(), p->taxCode);
    txtTaxPecent->setText(tax ? fmt::plain(*tax) : QStringLiteral("0"));
    lblVATCode->setText(QStringLiteral("%"));
    TxtMarkUp->setText(p->markup ? fmt::plain(*p->markup) : QString());
    if (p->selling.isZero()) {
        m_costDerived.clear();
        DeriveSellingPrice();
    } else {
        TxtPriceB4Tax->setText(fmt::money(p->priceB4Tax));
        txtSelling->setText(fmt::money(p->selling));
        m_costDerived = TxtCost->text();
    }
    showWarehouse();
    txtVATCode->setFocus();
}

void frmReceive::showWarehouse()
{
    const int id = wholeTextOr(txtBinLocationId->text(), 0);
    for (const Warehouse& w : m_warehouses)
        if (w.id == id) cboBinLocation->setCurrentText(w.name);
}

void frmReceive::vatCodeLookUp()
{
    if (!isWholeText(txtVATCode->text())) txtVATCode->setText(QStringLiteral("1"));
    const auto tax = taxPercentOf(db(), wholeTextOr(txtVATCode->text(), 1));
    txtTaxPecent->setText(tax ? fmt::plain(*tax) : QString());
    lblVATCode->setText(tax ? QStringLiteral("%") : QString());
}

void frmReceive::DeriveSellingPrice()
{
    txtQtyFull->selectAll();
    const auto discount = fieldNumber(txtDiscount);
    if (!discount) txtDiscount->setText(QStringLiteral("0"));
    const auto cost = fieldNumber(TxtCost);
    if (!cost) {
        msgBox(QStringLiteral("Enter Numeric Value for Cost"), kReceiveError, MsgIcon::Warning);
        TxtCost->setFocus();
        return;
    }
    // The cost is derived once from what was keyed: leaving the box with the
    // derived figure in it adds no VAT and takes no discount again.
    if (TxtCost->text() == m_costDerived) return;
    const std::optional<Money> vat = fieldNumber(txtTaxPecent);
    const Money kept = ReceiptPrices::receivedCost(*cost, vat, chkIsVatIncluded->isChecked(), discount.value_or(Money()));
    TxtCost->setText(fmt::cost(kept));
    m_costDerived = TxtCost->text();
    const auto markup = fieldNumber(TxtMarkUp);
    if (!txtProduct->text().isEmpty() && !TxtPCode->text().isEmpty() && markup && vat) {
        const bool rounding = m_settings.roundOffFactor > Money() && m_settings.roundOffPrice && !m_settings.useForexFactor;
        const auto prices = ReceiptPrices::markupPrices(kept, *markup, *vat, fieldNumber(txtSelling).value_or(Money()),
                                                        rounding ? m_settings.roundOffFactor : Money());
        if (prices) {
            TxtPriceB4Tax->setText(fmt::money(prices->priceB4Tax));
            txtSelling->setText(fmt::money(prices->selling));
        }
    }
    if (txtProduct->text().isEmpty() || txtTaxPecent->text().isEmpty())
        msgBox(QStringLiteral("First select product to receive"), kReceiveError, MsgIcon::Information);
}

void frmReceive::sellingPriceCheck()
{
    const auto selling = fieldNumber(txtSelling);
    if (!selling) {
        txtSelling->setText(fmt::money(m_savedSellingPrice));
        msgBox(QStringLiteral("Selling price must be numeric"), kReceiveError, MsgIcon::Warning);
        return;
    }
    if (*selling <= fieldNumber(TxtCost).value_or(Money())) {
        txtSelling->setText(fmt::money(m_savedSellingPrice));
        msgBox(QStringLiteral("Selling price cannot be less than the cost price"), kReceiveError, MsgIcon::Warning);
        return;
    }
    if (const auto vat = fieldNumber(txtTaxPecent)) TxtPriceB4Tax->setText(fmt::money(ReceiptPrices::priceB4Tax(*selling, *vat)));
    txtSelling->setText(fmt::money(*selling));
    txtSelling->selectAll();
}

void frmReceive::supplierByName()
{
    if (txtSupplier->text() == m_savedSupplierName) return;
    txtSuppCode->clear();
    const auto chosen = WindowRegistry::instance().openModal(catalogue::kSupplierNames, catalogue::SupplierSearch{txtSupplier->text()});
    m_savedSupplierName = txtSupplier->text();
    if (!chosen) return;
    txtSuppCode->setText(QString::number(chosen->code));
    supplierByCode();
}

void frmReceive::supplierByCode()
{
    if (txtSuppCode->text().isEmpty()) return;
    const auto s = isWholeText(txtSuppCode->text()) ? receivingSupplier(db(), wholeTextOr(txtSuppCode->text(), 0)) : std::nullopt;
    if (!s) {
        txtSupplier->clear();
        msgBox(QStringLiteral("Supplier not found"), kReceiveError, MsgIcon::Information);
    } else {
        txtSupplier->setText(s->name);
        txtSupplier->selectAll();
    }
    m_savedSupplierName = txtSupplier->text();
}

void frmReceive::accept()
{
    const ReceiptEntry entry{TxtPCode->text(),   txtProduct->text(), txtPackSize->text(),  txtQtyFull->text(),
                             txtQtyLoose->text(), TxtCost->text(),    txtSelling->text(),   TxtPriceB4Tax->text(),
                             txtSuppCode->text(), TxtInvNo->text(),   txtTaxPecent->text(), txtVATCode->text(),
                             TxtGrnNo->text(),    dtpInvDate->date(), txtBatchNo->text(),   mskExpiryDate->text(),
                             wholeTextOr(txtBinLocationId->text(), 1)};
    const AcceptOutcome out = parseReceiptEntry(entry);
    if (const auto* r = std::get_if<ReceiptRefusal>(&out)) {
        r->show();
        if (r->field == ReceiptField::VatCode) txtVATCode->setFocus();
        return;
    }
    if (!isWholeText(TxtGrnNo->text())) TxtGrnNo->setText(QStringLiteral("0"));
    const auto* line = std::get_if<ReceiptLine>(&out);
    if (!line) return;
    if (!m_table.accept(*line)) {
        tableFullRefusal().show();
        return;
    }
    addGridRow(*line);
    showTotals();
    if (!autoSave(m_table.count() - 1)) return;
    resetLineFields();
    txtProduct->setFocus();
}

bool frmReceive::autoSave(int row)
{
    if (AutoSaveSuspended) return true;
    if (m_table.count() == 1) {
        const auto number = TakeTempTransNo(db());
        if (!number) {
            msgBox(QStringLiteral("System Error. Failed To Find Next Trans No. Call Helpdesk"), kReceiveError, MsgIcon::Warning);
            return false;
        }
        txtTempTransNo->setText(QString::number(*number));
    }
    const auto temp = tempTransNo();
    if (!temp) return true;
    // A line the store cannot take stays in the table without its copy.
    ui::runGuarded([&] {
        TempLineStamp stamp{branchNo(), sessionOrNobody().user.id, Clock::now()};
        const int lineNo = TempSaveReceiptLine(db(), *temp, wholeTextOr(txtSuppCode->text(), 0), m_settings.tranType, m_table.at(row), stamp);
        m_table.setStored(row, *temp, lineNo);
    });
    return true;
}

void frmReceive::addGridRow(const ReceiptLine& l)
{
    const int row = dgCode->rowCount();
    dgCode->setRowCount(row + 1);
    const QStringList cells{QString::number(l.productCode), l.description, fmt::plain(l.units), fmt::cost(l.cost), fmt::money(l.value()),
                            fmt::plain(l.packSize), QString::number(l.productCode)};
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment((c == 3 || c == 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        dgCode->setItem(row, c, item);
    }
    dgCode->setCurrentCell(row, 0);
    dgCode->scrollToBottom();
}

void frmReceive::showTotals()
{
    TxtReceivedTot->setText(fmt::money(m_table.totals().total));
    txtVatTot->setText(fmt::money(m_table.totals().vat));
    txtExcluciveTot->setText(fmt::money(m_table.totals().exclusive));
}

void frmReceive::resetLineFields()
{
    for (QLineEdit* e : {txtPackSize, TxtPCode, txtBatchNo, txtProduct}) e->clear();
    TxtMarkUp->setText(QStringLiteral("0"));
    txtTaxPecent->setText(QStringLiteral("0"));
    txtVATCode->setText(QStringLiteral("1"));
    txtQtyFull->setText(QStringLiteral("1"));
    txtQtyLoose->setText(QStringLiteral("0"));
    TxtCost->setText(QStringLiteral("0.0000"));
    txtSelling->setText(QStringLiteral("0.00"));
    TxtPriceB4Tax->setText(QStringLiteral("0.00"));
    mskExpiryDate->setText(QString());
    m_costDerived.clear();
}

void frmReceive::deleteLine()
{
    const int row = dgCode->currentRow();
    if (m_table.isEmpty() || row < 0 || row >= m_table.count()) return;
    const ReceiptLine gone = m_table.at(row);
    m_table.removeAt(row);
    dgCode->removeRow(row);
    txtVATCode->setText(QString::number(gone.taxCode));
    vatCodeLookUp();
    showTotals();
    if (gone.storedLineNo != 0) TempRemoveReceiptLine(db(), gone.storedTransNo, gone.storedLineNo, branchNo());
}

void frmReceive::changeLineQuantity()
{
    const int row = dgCode->currentRow();
    if (dgCode->rowCount() == 0 || row < 0 || row >= m_table.count()) return;
    const auto units = WindowRegistry::instance().openModal(pos::kReQty, m_table.at(row).units);
    if (units && m_table.changeUnits(row, *units)) {
        const ReceiptLine& l = m_table.at(row);
        dgCode->item(row, 2)->setText(fmt::plain(l.units));
        dgCode->item(row, 4)->setText(fmt::money(l.value()));
        txtVATCode->setText(QString::number(l.taxCode));
        vatCodeLookUp();
        showTotals();
        if (l.storedLineNo != 0) TempChangeReceiptLineQuantity(db(), l.storedTransNo, l.storedLineNo, l.units);
    }
    dgCode->setCurrentCell(row, 0);
    txtProduct->setFocus();
}

void frmReceive::cancel()
{
    resetLineFields();
    if (askYesNo(QStringLiteral("Do you want to delete all items already received"), kReceiveTitle, MsgIcon::Question, false)) {
        QList<qint64> parked = storedReceipts();
        m_table.clear();
        dgCode->setRowCount(0);
        showTotals();
        txtSupplier->clear();
        txtSuppCode->clear();
        m_savedSupplierName.clear();
        txtTempTransNo->clear();
        for (const qint64 n : parked) TempRemoveReceiptAllLines(db(), n, branchNo());
    }
    txtProduct->setFocus();
}

QList<qint64> frmReceive::storedReceipts() const
{
    QList<qint64> out;
    if (const auto temp = tempTransNo()) out << *temp;
    for (const ReceiptLine& l : m_table.lines())
        if (l.storedTransNo != 0 && !out.contains(l.storedTransNo)) out << l.storedTransNo;
    return out;
}

void frmReceive::save()
{
    const auto checked = checkReceiptSave(m_table.count(), m_settings.tranType, txtCurrencyExchangeRate->text(), IsTradingDayOpen());
    if (const auto* r = std::get_if<ReceiptRefusal>(&checked)) {
        r->show();
        if (r->field == ReceiptField::ExchangeRate && txtCurrencyExchangeRate->isEnabled()) txtCurrencyExchangeRate->setFocus();
        return;
    }
    int first = 0, second = 0;
    if (m_settings.enforceReceivingSecurity || m_settings.authorisedByTwo) {
        const GateGrant grant = passGateNamingAuthoriser(Gate::CheckAuthorisation);
        if (!grant.granted) return;
        if (m_settings.authorisedByTwo) {
            if (wholeTextOr(txtAuthorizedBy->text(), 0) == grant.authoriserId) {
                msgBox(QStringLiteral("First Authorizer cannot not be the same as second authorizer"), kReceiveError, MsgIcon::Warning);
                return;
            }
            first = wholeTextOr(txtAuthorizedBy->text(), 0);
            second = grant.authoriserId;
        } else {
            first = grant.authoriserId;
            txtAuthorizedBy->setText(QString::number(first));
        }
    }
    if (!isWholeText(txtSuppCode->text())) {
        msgBox(QStringLiteral("Invalid supplier code"), kReceiveError, MsgIcon::Warning);
        return;
    }
    GoodsReceivedNote note;
    note.tranType = m_settings.tranType;
    note.supplierCode = wholeTextOr(txtSuppCode->text(), 0);
    note.currencyId = wholeTextOr(txtCurrencyId->text(), 0);
    note.rate = std::get<Rate>(checked);
    note.exchangeRate = m_settings.exchangeRate;
    note.baseCurrencyRate = GetDefaultTenderRate();
    note.useForexFactor = m_settings.useForexFactor;
    note.adoptNewPrices = m_settings.adoptNewPrices;
    note.authorisedBy = first;
    note.authoriserTwo = second;
    note.lines = m_table.lines();
    if (hasSession()) {
        note.userId = session().user.id;
        note.tillNo = session().tillNo;
        note.branchNo = session().branch.branchNo;
    }
    note.at = Clock::now();
    note.parkedReceipts = storedReceipts();
    // A note that is not saved takes the progress window down with it.
    ui::ProgressUntilKept shown{m_progress};
    m_progress.report(QStringLiteral("Updating Stock"), 30);
    note.lineWritten = [this] { m_progress.report(QString(), 80); };
    std::variant<GoodsReceived, ReceiptRefusal> out;
    {
        ui::BusyPointer busy;
        out = postGoodsReceived(db(), note);
    }
    if (const auto* r = std::get_if<ReceiptRefusal>(&out)) {
        m_progress.hide();
        r->show();
        return;
    }
    shown.keep();
    m_progress.report(QString(), 100);
    const qint64 transNo = std::get<GoodsReceived>(out).transNo;
    txtDocNo->setText(QString::number(transNo));
    txtTempTransNo->clear();
    m_table.clear();
    dgCode->setRowCount(0);
    showTotals();
    txtProduct->clear();
    txtSupplier->clear();
    txtSuppCode->clear();
    m_savedSupplierName.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_printTimer->arm({printRequest(transNo), false});
}

StockPrintRequest frmReceive::printRequest(qint64 transNo) const
{
    StockPrintRequest r;
    r.kind = StockDocumentKind::GoodsReceived;
    r.transNo = transNo;
    r.branchNo = branchNo();
    r.ratedValues = m_settings.printRatedValues;
    return r;
}

void frmReceive::tick(const StockPrintTimer::Armed& armed)
{
    if (m_settings.printGrns || armed.reprint)
        ui::runGuarded([&armed] { printStockDocument(db(), armed.request); }, ui::ErrorBox::TwoBlanks);
    else
        msgBox(QStringLiteral("Goods Received Successfully.\rSystem is not configured to print GRNs."), kReceiveTitle, MsgIcon::Information);
    QApplication::restoreOverrideCursor();
    m_progress.hide();
}

void frmReceive::talker()
{
    LabelDocument doc;
    if (isWholeText(txtDocNo->text())) doc.transNo = static_cast<qint32>(numberOf(txtDocNo->text())->units() / Money::factor);
    WindowRegistry::instance().showHandingOver(kShelfTalker, doc);
}

void frmReceive::reprint()
{
    const auto found = WindowRegistry::instance().openModal(pos::kTransNo, pos::ReprintSearch{reprintCategory(StockDocumentKind::GoodsReceived)});
    if (!found || found->transNo == 0) return;
    m_printTimer->arm({printRequest(found->transNo), true});
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void frmReceive::fetch()
{
    AutoSaveSuspended = true;
    m_parked->reset([](const PagedTableModel::Row* after, int rows) {
        QList<PagedTableModel::Row> out;
        for (const qint64 n : parkedReceipts(db(), after ? std::optional<qint64>(after->key.toLongLong()) : std::nullopt, rows))
            out.append({{QString::number(n)}, n, QColor()});
        return out;
    });
    if (m_parked->rowCount() == 0) {
        // Nothing to choose: the list never shows, and lines go on being stored.
        AutoSaveSuspended = false;
        return;
    }
    fmeTempSave->show();
    fmeTempSave->raise();
    dgTempSave->setCurrentIndex(m_parked->index(0, 0));
    TempLoadReceiptLines(m_parked->row(0).key.toLongLong());
    dgTempSave->setFocus();
}

void frmReceive::TempLoadReceiptLines(qint64 tempTransNo)
{
    m_parkedLines->reset([tempTransNo](const PagedTableModel::Row* after, int rows) {
        QList<PagedTableModel::Row> out;
        for (const ParkedLineView& l : parkedReceiptLines(db(), tempTransNo, after ? std::optional<int>(after->key.toInt()) : std::nullopt, rows))
            out.append({{l.supplierName, l.productName, l.strength, l.formCode, fmt::plain(l.packSize), fmt::plain(l.quantity),
                         QString::number(l.supplierCode)},
                        l.lineNo, QColor()});
        return out;
    });
}

void frmReceive::closeParkedList()
{
    fmeTempSave->hide();
    AutoSaveSuspended = false;
    txtProduct->setFocus();
}

void frmReceive::chooseParked()
{
    const QModelIndex current = dgTempSave->currentIndex();
    if (!current.isValid()) return;
    const qint64 chosen = m_parked->row(current.row()).key.toLongLong();
    fmeTempSave->hide();
    txtProduct->setFocus();
    // However the reload ends, lines are stored again afterwards.
    struct Resume {
        bool& suspended;
        ~Resume() { suspended = false; }
    } resume{AutoSaveSuspended};
    const auto claimed = claimParkedReceipt(db(), chosen);
    if (!claimed) {
        receiptTakenRefusal().show();
        return;
    }
    TempReloadReceipt(*claimed);
    txtProduct->setFocus();
}

void frmReceive::TempReloadReceipt(const ClaimedReceipt& receipt)
{
    // A receipt none of whose lines can come back leaves the window's own
    // temporary number in place.
    if (receipt.lines.isEmpty()) return;
    txtTempTransNo->setText(QString::number(receipt.tempTransNo));
    txtSupplier->setText(receipt.lines.first().supplierName);
    m_savedSupplierName = txtSupplier->text();
    for (const ParkedLine& l : receipt.lines) {
        TxtInvNo->setText(l.invoiceNo);
        if (l.invoiceDate.isValid()) dtpInvDate->setDate(l.invoiceDate);
        TxtGrnNo->setText(l.grnNo);
        txtSuppCode->setText(QString::number(l.supplierCode));
        txtBatchNo->setText(l.batchNo);
        mskExpiryDate->setText(l.expiry.isValid() ? l.expiry.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        txtVATCode->setText(QString::number(l.taxCode));
        vatCodeLookUp();
        TxtPCode->setText(QString::number(l.productCode));
        txtProduct->setText(l.productName);
        txtPackSize->setText(fmt::plain(l.packSize));
        txtBinLocationId->setText(QString::number(l.warehouse));
        TxtCost->setText(fmt::cost(l.cost));
        TxtPriceB4Tax->setText(fmt::money(l.priceB4Tax));
        txtSelling->setText(fmt::money(l.selling));
        txtQtyLoose->setText(fmt::plain(l.quantity));
        txtQtyFull->setText(QStringLiteral("0"));
        const int before = m_table.count();
        accept();
        if (m_table.count() > before) m_table.setStored(before, receipt.tempTransNo, l.lineNo);
    }
    txtProduct->setFocus();
}

}  // namespace qm::stock
