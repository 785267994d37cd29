#include "stock/ui/frmibtreceipt.h"

#include "catalogue/productsearch.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "pos/productlists.h"
#include "sale/quantityrule.h"
#include "stock/goodsreceived.h"
#include "stock/labels.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qm::stock {

namespace {

const QString kIbtWindowTitle = QStringLiteral("IBT Receipt");
const QString kIbtWindowError = QStringLiteral("IBT Receipt Error");

std::optional<int> ibtWholeText(const QString& text)
{
    const auto n = numberOf(text);
    if (!n || n->units() % Money::factor != 0 || n->units() / Money::factor > INT32_MAX || n->units() / Money::factor < INT32_MIN)
        return std::nullopt;
    return int(n->units() / Money::factor);
}

void refuseIbtBranch()
{
    msgBox(QStringLiteral("       Branch not found\nLocal Branch is not accepted"), kIbtWindowError, MsgIcon::Warning);
}

}  // namespace

frmIBTReceipt::frmIBTReceipt(QWidget* parent) : FormWindow(QStringLiteral("frmIBTReceipt"), QStringLiteral("IBT Receipt"), parent)
{
    setMaximisable(false);
    setFixedSize(800, 560);
    const auto box = [this](const char* name, int maxLength = 0) { return ui::namedEdit(this, QString::fromLatin1(name), maxLength); };
    txtFromBranch = box("txtFromBranch");
    lblBranchName = ui::namedLabel(this, QString(), QStringLiteral("lblBranchName"), false);
    txtProduct = box("txtProduct");
    txtPackSize = box("txtPackSize", 5);
    txtTaxPecent = box("txtTaxPecent", 2);
    TxtMarkUp = box("TxtMarkUp", 3);
    cboBinLocation = new QComboBox(this);
    cboBinLocation->setObjectName(QStringLiteral("cboBinLocation"));
    cboBinLocation->setEnabled(false);  // the warehouse comes from the product pick list
    TxtInvNo = box("TxtInvNo", 10);
    txtCurrencyExchangeRate = box("txtCurrencyExchangeRate");
    txtCurrencyExchangeRate->setText(QStringLiteral("1"));
    dtpInvDate = ui::namedDateEdit(this, QStringLiteral("dtpInvDate"));
    txtBatchNo = box("txtBatchNo", 30);
    mskExpiryDate = box("mskExpiryDate");
    mskExpiryDate->setInputMask(QStringLiteral("99/99/9999;_"));
    txtQtyFull = box("txtQtyFull", 15);
    txtQtyLoose = box("txtQtyLoose", 15);
    TxtCost = box("TxtCost", 20);
    TxtSelling = box("TxtSelling", 20);
    TxtPriceB4Tax = box("TxtPriceB4Tax");
    TxtReceivedTot = box("TxtReceivedTot");
    for (QLineEdit* e : {txtPackSize, txtTaxPecent, TxtMarkUp}) {
        ui::lockBox(e);
        e->setEnabled(false);
    }
    for (QLineEdit* e : {TxtPriceB4Tax, TxtReceivedTot}) ui::lockBox(e);
    for (QLineEdit* e : {TxtCost, TxtSelling, TxtPriceB4Tax, TxtReceivedTot}) e->setAlignment(Qt::AlignRight);
    TxtPCode = ui::hiddenEdit(this, QStringLiteral("TxtPCode"));
    TxtPCode->setEnabled(false);
    txtVATCode = ui::hiddenEdit(this, QStringLiteral("txtVATCode"));
    txtBinLocationId = ui::hiddenEdit(this, QStringLiteral("txtBinLocationId"));
    txtAuthorizedBy = ui::hiddenEdit(this, QStringLiteral("txtAuthorizedBy"));
    txtDocNo = ui::hiddenEdit(this, QStringLiteral("txtDocNo"));

    const auto place = [this](const char* caption, const char* label, QWidget* w, int x, int y, int width) {
        ui::labelled(this, QString::fromLatin1(caption), QString::fromLatin1(label), w, x, y, 110, width);
    };
    place("From Branch No ", "lblFromBranch", txtFromBranch, 8, 10, 80);
    lblBranchName->setGeometry(210, 10, 300, 21);
    place("Description ", "lblProduct", txtProduct, 8, 40, 400);
    place("Pack Size ", "lblPackSize", txtPackSize, 8, 70, 70);
    place("Tax % ", "lblTaxPercent", txtTaxPecent, 200, 70, 50);
    place("Mark Up % ", "lblMarkUp", TxtMarkUp, 370, 70, 60);
    place("Warehouse ", "lblWarehouse", cboBinLocation, 8, 100, 160);
    place("IBT Desp No ", "lblDespNo", TxtInvNo, 290, 100, 110);
    place("Exch Rate ", "lblExchRate", txtCurrencyExchangeRate, 520, 100, 80);
    place("Desp Date ", "lblDespDate", dtpInvDate, 8, 130, 130);
    place("Batch No ", "lblBatchNo", txtBatchNo, 290, 130, 160);
    place("Batch Expiry ", "lblExpiry", mskExpiryDate, 8, 160, 100);
    place("Qty -Full ", "lblQtyFull", txtQtyFull, 240, 160, 80);
    place("Qty -Loose ", "lblQtyLoose", txtQtyLoose, 440, 160, 80);
    place("Cost Price ", "lblCost", TxtCost, 8, 190, 110);
    place("Selling Price ", "lblSelling", TxtSelling, 240, 190, 110);
    place("Price Before Tax ", "lblPriceB4Tax", TxtPriceB4Tax, 8, 220, 110);

    int x = 8;
    for (const auto& [caption, name, width] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {" Code", "lblPCode", 53}, {" Description", "lblDesc", 167}, {" Quantity", "lblQuantity", 67}, {"Unit Cost ", "lblcost", 120},
             {"Total ", "lbltotal", 120}}) {
        ui::namedLabel(this, QString::fromLatin1(caption), QString::fromLatin1(name), false)->setGeometry(x, 290, width, 18);
        x += width;
    }
    dgCode = new QTableWidget(0, 7, this);
    dgCode->setObjectName(QStringLiteral("dgCode"));
    dgCode->horizontalHeader()->hide();
    dgCode->verticalHeader()->hide();
    dgCode->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgCode->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgCode->setGeometry(8, 310, 560, 190);
    static constexpr int kWidths[] = {800, 2500, 1000, 1800, 1800, 1, 1};
    ui::setColumnTwips(dgCode, kWidths);
    TxtReceivedTot->setGeometry(580, 310, 120, 21);

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Accept (F3)"), QStringLiteral("CmdAccept"), [this] { accept(); }, Qt::Key_F3},
                  {QStringLiteral("&Talker (F4)"), QStringLiteral("CmdPrintShelfTalker"), [this] { talker(); }, Qt::Key_F4},
                  {QStringLiteral("&Reprint (F9)"), QStringLiteral("cmdReprint"), [this] { reprint(); }, Qt::Key_F9},
                  {QStringLiteral("&Save (F2)"), QStringLiteral("CmdSave"), [this] { save(); }, Qt::Key_F2},
                  {QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), [this] { cancel(); }, Qt::Key_F6},
                  {QStringLiteral("&Close (F7)"), QStringLiteral("CmdClose"), [this] { close(); }, Qt::Key_F7},
              });
    m_commands->place(8, 515, 120, 30, 6);
    keys()->bindKey(Qt::Key_F5, [this] { FindProductExtended(); });

    m_printTimer = new StockPrintTimer([this](const StockPrintTimer::Armed& a) { ui::runGuarded([this, a] { tick(a); }); }, this);

    ui::onFocusOut(txtFromBranch, [this] { branchCheck(); });
    ui::onFocusIn(txtProduct, [this] { m_savedFieldText = txtProduct->text(); });
    ui::onKey(txtProduct, Qt::Key_Return, [this] { FindProduct(); });
    ui::onFocusOut(TxtInvNo, [this] { TxtCost->selectAll(); });
    ui::onFocusIn(txtCurrencyExchangeRate, [this] {
        m_savedFieldText = txtCurrencyExchangeRate->text();
        txtCurrencyExchangeRate->selectAll();
    });
    ui::onFocusOut(txtCurrencyExchangeRate, [this] { rateCheck(); });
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
    ui::onFocusIn(TxtSelling, [this] {
        m_savedSellingPrice = numberOf(TxtSelling->text()).value_or(Money());
        TxtSelling->selectAll();
    });
    ui::onFocusOut(TxtSelling, [this] { sellingPriceCheck(); });
    ui::onKey(dgCode, Qt::Key_Delete, [this] { deleteLine(); });
    ui::onKey(dgCode, Qt::Key_Return, [this] { changeLineQuantity(); });

    const auto& b = m_commands->buttons();
    ui::tabOrder({txtFromBranch, txtProduct, cboBinLocation, TxtInvNo, txtCurrencyExchangeRate, dtpInvDate, txtBatchNo, mskExpiryDate,
                  txtQtyFull, txtQtyLoose, TxtCost, TxtSelling, b[0], b[1], b[2], b[3], b[4], b[5], dgCode});
    resetLineFields();
    dtpInvDate->setDate(Clock::today());
    TxtReceivedTot->setText(QStringLiteral("0.00"));
}

void frmIBTReceipt::opened()
{
    m_settings = loadTransferReceiptSettings(db());
    if (m_settings.tranType == 0)
        msgBox(QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance "), kIbtWindowError, MsgIcon::Stop);
    // The first authoriser is whoever the opening gate's dialog named.
    const int first = m_settings.authorisedByTwo && m_opening && m_opening->asked ? m_opening->by : 0;
    txtAuthorizedBy->setText(QString::number(first));
    m_warehouses = warehouses(db());
    for (const Warehouse& w : m_warehouses) cboBinLocation->addItem(w.name);
    if (!m_warehouses.isEmpty()) cboBinLocation->setCurrentIndex(0);
    txtCurrencyExchangeRate->setText(fmt::plain(m_settings.defaultTenderRate));
    QApplication::restoreOverrideCursor();
    txtFromBranch->setFocus();
}

void frmIBTReceipt::closeEvent(QCloseEvent* e)
{
    if (m_table.count() != 0 &&
        !askYesNo(QStringLiteral("The you have unprocessed items. Do still want to exit"), QStringLiteral("Stoking Operations"),
                  MsgIcon::Question, true)) {
        e->ignore();
        return;
    }
    // A receipt waiting for its tick is not printed: Reprint prints it later.
    if (m_printTimer->isArmed()) {
        m_printTimer->cancel();
        m_progress.hide();
        QApplication::restoreOverrideCursor();
    }
    FormWindow::closeEvent(e);
}

QString frmIBTReceipt::branchNo() const { return sessionOrNobody().branch.branchNo; }

void frmIBTReceipt::branchCheck()
{
    if (txtFromBranch->text().isEmpty()) return;
    if (const auto name = sendingBranchName(db(), txtFromBranch->text())) {
        lblBranchName->setText(*name);
        return;
    }
    refuseIbtBranch();
    txtFromBranch->clear();
    lblBranchName->clear();
    txtFromBranch->setFocus();
}

void frmIBTReceipt::rateCheck()
{
    const QString now = txtCurrencyExchangeRate->text();
    if (now == m_savedFieldText) return;
    if (!numberOf(now)) {
        txtCurrencyExchangeRate->setText(m_savedFieldText);
        return;
    }
    if (!passGate(Gate::CheckAuthorisation)) txtCurrencyExchangeRate->setText(m_savedFieldText);
}

void frmIBTReceipt::FindProduct()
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
    const auto picked = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text(), std::nullopt});
    if (picked) {
        TxtPCode->setText(QString::number(picked->productCode));
        txtPackSize->setText(fmt::plain(picked->packSize));
        txtBinLocationId->setText(QString::number(picked->warehouseId));
        showWarehouse();
        LookUpProduct();
    } else if (askYesNo(QStringLiteral("Do you want to add a new product"), kIbtWindowTitle, MsgIcon::Question, true)) {
        showWindow(QStringLiteral("frmProducts"));
    }
    focusNextChild();
}

void frmIBTReceipt::FindProductExtended()
{
    const QString text = txtProduct->text().trimmed();
    if (text.isEmpty()) return;
    const auto chosen = WindowRegistry::instance().openModal(catalogue::kProductSearch, catalogue::ProductSearch{text});
    if (!chosen || chosen->productCode == 0) {
        if (askYesNo(QStringLiteral("Do you want to add a new product"), kIbtWindowTitle, MsgIcon::Question, true))
            showWindow(QStringLiteral("frmProducts"));
        return;
    }
    // The warehouse stays as it was; only the pack size comes with the line.
    TxtPCode->setText(QString::number(chosen->productCode));
    txtPackSize->setText(chosen->packSize);
    LookUpProduct();
}

void frmIBTReceipt::showWarehouse()
{
    const int id = ibtWholeText(txtBinLocationId->text()).value_or(0);
    for (const Warehouse& w : m_warehouses)
        if (w.id == id) cboBinLocation->setCurrentText(w.name);
}

void frmIBTReceipt::LookUpProduct()
{
    if (TxtPCode->text().isEmpty()) return;
    const auto p = lookUpReceiptProduct(db(), TxtPCode->text(), numberOf(txtPackSize->text()));
    if (!p) {
        msgBox(QStringLiteral("Product not found"), QStringLiteral("IBT Receipts"), MsgIcon::Warning);
        for (QLineEdit* e : {TxtPCode, txtTaxPecent, TxtMarkUp}) e->clear();
        return;
    }
    TxtPCode->setText(QString::number(p->productCode));
    txtProduct->setText(p->name);
    txtProduct->selectAll();
    txtVATCode->setText(QString::number(p->taxCode));
    TxtCost->setText(fmt::money(m_settings.useForexFactor ? p->costInForex : p->supplierCost));
    const auto tax = taxPercentOf(db(), p->taxCode);
    txtTaxPecent->setText(tax ? fmt::plain(*tax) : QStringLiteral("0"));
    TxtMarkUp->setText(p->markup ? fmt::plain(*p->markup) : QString());
    if (p->selling.isZero()) {
        DeriveSellingPrice();
    } else {
        TxtPriceB4Tax->setText(fmt::money(p->priceB4Tax));
        TxtSelling->setText(fmt::money(p->selling));
    }
    TxtCost->selectAll();
    TxtSelling->selectAll();
}

void frmIBTReceipt::DeriveSellingPrice()
{
    txtQtyFull->selectAll();
    const auto keyed = numberOf(TxtCost->text());
    if (!keyed) {
        msgBox(QStringLiteral("Enter Numeric Value for Cost"), kIbtWindowError, MsgIcon::Warning);
        TxtCost->setFocus();
        return;
    }
    TxtCost->setText(fmt::money(*keyed));
    const Money cost = numberOf(TxtCost->text()).value_or(Money());  // as shown
    const auto markup = numberOf(TxtMarkUp->text());
    const auto vat = numberOf(txtTaxPecent->text());
    if (!txtProduct->text().isEmpty() && !TxtPCode->text().isEmpty() && markup && vat) {
        const auto prices = transferMarkupPrices(cost, *markup, *vat, numberOf(TxtSelling->text()).value_or(Money()), m_settings);
        if (prices) {
            TxtPriceB4Tax->setText(fmt::money(prices->priceB4Tax));
            TxtSelling->setText(fmt::money(prices->selling));
        }
    }
    if (txtProduct->text().isEmpty() || txtTaxPecent->text().isEmpty())
        msgBox(QStringLiteral("First select product to receive"), kIbtWindowError, MsgIcon::Information);
}

void frmIBTReceipt::sellingPriceCheck()
{
    const auto selling = numberOf(TxtSelling->text());
    if (!selling) return;
    if (*selling <= numberOf(TxtCost->text()).value_or(Money())) {
        TxtSelling->setText(fmt::money(m_savedSellingPrice));
        msgBox(QStringLiteral("Selling price cannot be less than the cost price"), kIbtWindowError, MsgIcon::Warning);
        return;
    }
    TxtPriceB4Tax->setText(fmt::money(ReceiptPrices::priceB4Tax(*selling, numberOf(txtTaxPecent->text()).value_or(Money()))));
    TxtSelling->setText(fmt::money(*selling));
    TxtSelling->selectAll();
}

void frmIBTReceipt::accept()
{
    const TransferEntry entry{TxtPCode->text(),    txtProduct->text(),    txtPackSize->text(), txtQtyFull->text(),
                              txtQtyLoose->text(), TxtCost->text(),       TxtSelling->text(),  TxtPriceB4Tax->text(),
                              TxtInvNo->text(),    txtTaxPecent->text(),  txtVATCode->text(),  dtpInvDate->date(),
                              txtBatchNo->text(),  mskExpiryDate->text(), ibtWholeText(txtBinLocationId->text()).value_or(1)};
    const AcceptOutcome out = parseTransferEntry(entry);
    if (const auto* r = std::get_if<ReceiptRefusal>(&out)) {
        r->show();
        return;
    }
    TxtInvNo->setText(despatchNumberOf(TxtInvNo->text()));
    const auto* line = std::get_if<ReceiptLine>(&out);
    if (!line) return;
    if (!m_table.accept(*line)) {
        tableFullRefusal().show();
        return;
    }
    addGridRow(*line);
    showTotal();
    resetLineFields();
    txtProduct->setFocus();
}

void frmIBTReceipt::addGridRow(const ReceiptLine& l)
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

void frmIBTReceipt::showTotal() { TxtReceivedTot->setText(fmt::money(m_table.totals().total)); }

void frmIBTReceipt::resetLineFields()
{
    for (QLineEdit* e : {txtPackSize, TxtPCode, txtBatchNo, txtProduct}) e->clear();
    TxtMarkUp->setText(QStringLiteral("0"));
    txtTaxPecent->setText(QStringLiteral("0"));
    txtVATCode->setText(QStringLiteral("1"));
    txtQtyFull->setText(QStringLiteral("1"));
    txtQtyLoose->setText(QStringLiteral("0"));
    TxtCost->setText(QStringLiteral("0.0000"));
    TxtSelling->setText(QStringLiteral("0.00"));
    TxtPriceB4Tax->setText(QStringLiteral("0.00"));
    mskExpiryDate->setText(QString());
}

void frmIBTReceipt::deleteLine()
{
    const int row = dgCode->currentRow();
    if (m_table.isEmpty() || row < 0 || row >= m_table.count()) return;
    m_table.removeAt(row);
    dgCode->removeRow(row);
    showTotal();
}

void frmIBTReceipt::changeLineQuantity()
{
    const int row = dgCode->currentRow();
    if (dgCode->rowCount() == 0 || row < 0 || row >= m_table.count()) {
        focusNextChild();  // Enter moves on as anywhere else
        return;
    }
    const auto units = WindowRegistry::instance().openModal(pos::kReQty, m_table.at(row).units);
    if (units && m_table.changeUnits(row, *units)) {
        const ReceiptLine& l = m_table.at(row);
        dgCode->item(row, 2)->setText(fmt::plain(l.units));
        dgCode->item(row, 4)->setText(fmt::money(l.value()));
        showTotal();
    }
    dgCode->setCurrentCell(row, 0);
    txtProduct->setFocus();
    // The Enter that asked for the quantity moves on from the description
    // once the change is done.
    focusNextChild();
}

void frmIBTReceipt::cancel()
{
    resetLineFields();
    if (askYesNo(QStringLiteral("Do you want to delete all items already received"), kIbtWindowTitle, MsgIcon::Question, false)) {
        m_table.clear();
        dgCode->setRowCount(0);
        TxtReceivedTot->setText(QStringLiteral("0.00"));
        txtFromBranch->clear();
        lblBranchName->clear();
        txtFromBranch->setFocus();
    } else {
        txtProduct->setFocus();
    }
    // The transaction type stays the one the window loaded.
    txtCurrencyExchangeRate->setText(QStringLiteral("1"));
}

void frmIBTReceipt::save()
{
    const auto checked =
        checkTransferSave(m_table.count(), IsTradingDayOpen(), m_settings.tranType, txtFromBranch->text(), txtCurrencyExchangeRate->text());
    if (const auto* r = std::get_if<ReceiptRefusal>(&checked)) {
        r->show();
        if (r->field == ReceiptField::ExchangeRate) txtCurrencyExchangeRate->setFocus();
        return;
    }
    // The branch as it stands now, also when Save is keyed before the box
    // was left: another branch's, never this one's.
    const auto fromBranch = ibtWholeText(txtFromBranch->text());
    const auto fromName = sendingBranchName(db(), txtFromBranch->text());
    if (!fromBranch || !fromName) {
        refuseIbtBranch();
        txtFromBranch->setFocus();
        return;
    }
    lblBranchName->setText(*fromName);
    int first = ibtWholeText(txtAuthorizedBy->text()).value_or(0);
    int second = 0;
    if (m_settings.enforceReceivingSecurity || m_settings.authorisedByTwo) {
        const GateGrant grant = passGateNamingAuthoriser(Gate::CheckAuthorisation);
        if (!grant.granted) return;
        if (m_settings.authorisedByTwo) {
            if (first == grant.authoriserId) {
                msgBox(QStringLiteral("First Authorizer cannot not be the same as second authorizer"), QStringLiteral("Receiving Error"),
                       MsgIcon::Warning);
                return;
            }
            second = grant.authoriserId;
        } else {
            first = grant.authoriserId;
            txtAuthorizedBy->setText(QString::number(first));
        }
    }
    TransferReceipt receipt;
    receipt.tranType = m_settings.tranType;
    receipt.fromBranch = *fromBranch;
    receipt.rate = std::get<Rate>(checked);
    receipt.exchangeRate = m_settings.exchangeRate;
    receipt.baseCurrencyRate = GetDefaultTenderRate();
    receipt.useForexFactor = m_settings.useForexFactor;
    receipt.adoptNewPrices = m_settings.adoptNewPrices;
    receipt.authorisedBy = first;
    receipt.authoriserTwo = second;
    receipt.lines = m_table.lines();
    if (hasSession()) {
        receipt.userId = session().user.id;
        receipt.tillNo = session().tillNo;
        receipt.branchNo = session().branch.branchNo;
    }
    receipt.at = Clock::now();
    // A receipt that is not saved takes the progress window down with it.
    ui::ProgressUntilKept shown{m_progress};
    m_progress.report(QStringLiteral("Writing IBT Receipt"), 30);
    std::variant<TransferReceived, ReceiptRefusal> out;
    {
        ui::BusyPointer busy;
        out = postTransferReceipt(db(), receipt);
    }
    if (const auto* r = std::get_if<ReceiptRefusal>(&out)) {
        r->show();
        return;
    }
    shown.keep();
    m_progress.report(QString(), 100);
    const qint64 transNo = std::get<TransferReceived>(out).transNo;
    txtDocNo->setText(QString::number(transNo));
    m_table.clear();
    dgCode->setRowCount(0);
    TxtReceivedTot->setText(QStringLiteral("0.00"));
    txtProduct->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_printTimer->arm({printRequest(transNo), false});
}

StockPrintRequest frmIBTReceipt::printRequest(qint64 transNo) const
{
    StockPrintRequest r;
    r.kind = StockDocumentKind::TransferReceipt;
    r.transNo = transNo;
    r.branchNo = branchNo();
    r.ratedValues = m_settings.printRatedValues;
    r.fromBranchName = lblBranchName->text();
    r.fromBranchNo = txtFromBranch->text();
    return r;
}

void frmIBTReceipt::tick(const StockPrintTimer::Armed& armed)
{
    QApplication::restoreOverrideCursor();
    if (m_settings.printGrns || armed.reprint)
        ui::runGuarded([&armed] { printStockDocument(db(), armed.request); }, ui::ErrorBox::TwoBlanks);
    else
        msgBox(QStringLiteral("Goods Received Successfully.\rSystem is not configured to print IBT Receipts."), kIbtWindowTitle,
               MsgIcon::Information);
    m_progress.hide();
}

void frmIBTReceipt::talker()
{
    LabelDocument doc;
    if (const auto n = ibtWholeText(txtDocNo->text())) doc.transNo = *n;
    WindowRegistry::instance().showHandingOver(kShelfTalker, doc);
}

void frmIBTReceipt::reprint()
{
    const auto found =
        WindowRegistry::instance().openModal(pos::kTransNo, pos::ReprintSearch{reprintCategory(StockDocumentKind::TransferReceipt)});
    // Whatever the prompt found (nothing: an empty branch) heads the window.
    txtFromBranch->setText(found ? found->branchNo : QString());
    lblBranchName->setText(found ? found->branchName : QString());
    if (!found || found->transNo == 0) return;
    m_printTimer->arm({printRequest(found->transNo), true});
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

}  // namespace qm::stock
