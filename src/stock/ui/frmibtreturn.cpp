#include "stock/ui/frmibtreturn.h"

#include "core/ui/frmprogress.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "pos/productlists.h"
#include "sale/quantityrule.h"
#include "stock/receiptrules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <QTableView>

namespace qm::stock {

namespace {

// The category of despatches, the only documents the reprint accepts.
constexpr int kDespatchCategory = 9;

std::optional<int> despatchWindowWhole(const QString& text)
{
    const auto n = numberOf(text);
    if (!n || n->units() % Money::factor != 0 || n->units() / Money::factor > INT32_MAX || n->units() / Money::factor < INT32_MIN)
        return std::nullopt;
    return int(n->units() / Money::factor);
}

}  // namespace

frmIBTReturn::frmIBTReturn(QWidget* parent) : FormWindow(QStringLiteral("frmIBTReturn"), kDespatchTitle, parent)
{
    setMaximisable(false);
    setFixedSize(680, 520);
    txtFromBranch = ui::namedEdit(this, QStringLiteral("txtFromBranch"));
    ui::labelled(this, QStringLiteral("To Branch No "), QStringLiteral("lblFromBranch"), txtFromBranch, 8, 8, 100, 80);
    lblBranchName = ui::namedLabel(this, QString(), QStringLiteral("lblBranchName"), false);
    lblBranchName->setGeometry(200, 8, 300, 22);

    fmeDespatch = new QGroupBox(this);
    fmeDespatch->setObjectName(QStringLiteral("fmeDespatch"));
    fmeDespatch->setGeometry(8, 36, 664, 186);
    const auto box = [this](const char* name, int maxLength = 0) { return ui::namedEdit(fmeDespatch, QString::fromLatin1(name), maxLength); };
    txtProduct = box("txtProduct");
    txtPackSize = box("txtPackSize", 5);
    txtQtyFull = box("txtQtyFull", 15);
    txtQtyLoose = box("txtQtyLoose", 15);
    TxtCost = box("TxtCost");
    txtSelling = box("txtSelling", 20);
    txtTotal = box("txtTotal");
    txtPCode = ui::hiddenEdit(fmeDespatch, QStringLiteral("txtPCode"));
    txtPCode->setEnabled(false);
    txtVATCode = ui::hiddenEdit(fmeDespatch, QStringLiteral("txtVATCode"));
    txtBinLocationId = ui::hiddenEdit(fmeDespatch, QStringLiteral("txtBinLocationId"));
    txtAuthorizedBy = ui::hiddenEdit(fmeDespatch, QStringLiteral("txtAuthorizedBy"));
    txtPackSize->setEnabled(false);
    for (QLineEdit* e : {txtPackSize, txtSelling, txtTotal}) ui::lockBox(e);
    for (QLineEdit* e : {TxtCost, txtSelling, txtTotal}) e->setAlignment(Qt::AlignRight);
    cboBinLocation = new QComboBox(fmeDespatch);
    cboBinLocation->setObjectName(QStringLiteral("cboBinLocation"));
    cboBinLocation->setEnabled(false);

    const auto place = [this](const char* caption, const char* label, QWidget* w, int x, int y, int width) {
        ui::labelled(fmeDespatch, QString::fromLatin1(caption), QString::fromLatin1(label), w, x, y, 90, width);
    };
    place("Description ", "lblProduct", txtProduct, 4, 14, 420);
    place("Pack Size ", "lblPackSize", txtPackSize, 4, 42, 80);
    place("Bin Name ", "lblBinName", cboBinLocation, 240, 42, 200);
    place("Qty -Full ", "lblQtyFull", txtQtyFull, 4, 70, 80);
    place("Qty -Loose ", "lblQtyLoose", txtQtyLoose, 240, 70, 80);
    place("Cost Price ", "lblCost", TxtCost, 4, 98, 110);
    place("Selling Price ", "lblSelling", txtSelling, 240, 98, 110);
    place("Line Cost ", "lblTotal", txtTotal, 4, 126, 110);

    m_frameCommands = std::make_unique<ui::CommandRow>(
        this, fmeDespatch,
        std::initializer_list<ui::Command>{
            {QStringLiteral("&Accept (F3)"), QStringLiteral("CmdAccept"), [this] { accept(); }, Qt::Key_F3},
            {QStringLiteral("&Reprint (F9)"), QStringLiteral("cmdReprint"), [this] { reprint(); }, Qt::Key_F9},
        });
    m_frameCommands->place(240, 150, 120, 30, 8);

    int x = 8;
    for (const auto& [caption, name, width] : std::initializer_list<std::tuple<QString, const char*, int>>{
             {QStringLiteral(" Code"), "lblCode", 53},
             {QStringLiteral(" Description"), "lblDescription", 167},
             {QStringLiteral(" Quantity"), "lblQty", 67},
             {QStringLiteral("Unit Cost "), "lblUnitCost", 120},
             {QStringLiteral("Total "), "lblLineTotal", 120}}) {
        ui::namedLabel(this, caption, QString::fromLatin1(name), false)->setGeometry(x, 228, width, 18);
        x += width;
    }
    dgCode = new QTableView(this);
    dgCode->setObjectName(QStringLiteral("dgCode"));
    dgCode->setModel(&m_lines);
    dgCode->horizontalHeader()->hide();
    dgCode->verticalHeader()->hide();
    dgCode->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgCode->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgCode->setSelectionMode(QAbstractItemView::SingleSelection);
    dgCode->setGeometry(8, 246, 664, 220);
    static constexpr int kWidths[] = {800, 2500, 1000, 1800, 1800, 0};
    ui::setColumnTwips(dgCode, kWidths, ui::ZeroWidth::Hides);

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Save (F2)"), QStringLiteral("CmdSave"), [this] { SaveDespatch(); }, Qt::Key_F2},
                  {QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), [this] { cancel(); }, Qt::Key_F6},
                  {QStringLiteral("&Close (F7)"), QStringLiteral("CmdClose"), [this] { close(); }, Qt::Key_F7},
              });
    m_commands->place(8, 478, 120, 30, 8);
    m_status = std::make_unique<ui::StatusLine>(this);

    // The print two seconds after a save or a reprint: once, for the despatch
    // it was armed for, and never after the window has closed.
    m_printTimer = new StockPrintTimer([this](const StockPrintTimer::Armed& a) { ui::runGuarded([this, a] { tick(a); }); }, this);

    ui::onFocusOut(txtFromBranch, [this] { branchLookUp(); });
    ui::onFocusIn(txtProduct, [this] { m_productTextAtFocus = txtProduct->text(); });
    ui::onKey(txtProduct, Qt::Key_Return, [this] { productEntry(); });
    ui::lookUpOnLeaving(txtProduct, [this] { return m_productTextAtFocus; }, [this] { productEntry(); });
    ui::onFocusIn(txtQtyFull, [this] { txtQtyFull->selectAll(); });
    ui::onFocusOut(txtQtyFull, [this] { fullQuantityCheck(); });
    ui::onFocusIn(txtQtyLoose, [this] {
        if (!numberOf(txtQtyLoose->text())) txtQtyLoose->setText(QStringLiteral("0"));
        txtQtyLoose->selectAll();
    });
    ui::onFocusOut(TxtCost, [this] { costCheck(); });
    ui::onFocusOut(txtSelling, [this] {
        if (const auto s = numberOf(txtSelling->text())) txtSelling->setText(fmt::money(*s));
    });
    ui::onKey(dgCode, Qt::Key_Delete, [this] { deleteLine(); });
    ui::onKey(dgCode, Qt::Key_Return, [this] { changeLineQuantity(); });

    const auto& f = m_frameCommands->buttons();
    const auto& b = m_commands->buttons();
    ui::tabOrder({txtFromBranch, txtProduct, txtQtyFull, txtQtyLoose, TxtCost, f[0], f[1], b[0], b[1], b[2], dgCode});
    resetEntry();
    txtProduct->clear();
    // The loose units stay empty until the box is first entered.
    txtQtyLoose->clear();
}

void frmIBTReturn::takeInput(const Authorisation& a)
{
    m_opening = a;
    txtAuthorizedBy->setText(QString::number(a.by));
}

void frmIBTReturn::opened()
{
    m_setup = loadDespatchSetup(db());
    // While exits wait for confirmation nothing prints here.
    m_frameCommands->button(QStringLiteral("cmdReprint"))->setEnabled(!m_setup.reauthorize);
    if (m_setup.tranType == 0)
        msgBox(QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance "), QStringLiteral("IBT Receipt Error"), MsgIcon::Stop);
    cboBinLocation->clear();
    for (const Warehouse& w : m_setup.warehouses) cboBinLocation->addItem(w.name);
    if (!m_setup.warehouses.isEmpty()) cboBinLocation->setCurrentIndex(0);
    txtAuthorizedBy->setText(QString::number(m_opening.by));
    QApplication::restoreOverrideCursor();
    txtFromBranch->setFocus();
}

void frmIBTReturn::closeEvent(QCloseEvent* e)
{
    if (m_lines.count() != 0 &&
        !askYesNo(QStringLiteral("The you have unprocessed items. Do still want to exit"), QStringLiteral("Stoking Operations"),
                  MsgIcon::Question, true)) {
        e->ignore();
        return;
    }
    // A despatch waiting for its tick is not printed: Reprint prints it later.
    if (m_printTimer->isArmed()) {
        m_printTimer->cancel();
        QApplication::restoreOverrideCursor();
    }
    FormWindow::closeEvent(e);
}

void frmIBTReturn::resetEntry()
{
    txtPCode->clear();
    txtPackSize->clear();
    txtVATCode->setText(QStringLiteral("1"));
    txtQtyFull->setText(QStringLiteral("1"));
    txtQtyLoose->setText(QStringLiteral("0"));
    TxtCost->setText(QStringLiteral("0.0000"));
    txtSelling->setText(QStringLiteral("0.00"));
    txtTotal->setText(QStringLiteral("0.00"));
    m_lineStock = Quantity();
}

void frmIBTReturn::showWarehouse(int id)
{
    for (const Warehouse& w : m_setup.warehouses)
        if (w.id == id) cboBinLocation->setCurrentText(w.name);
}

void frmIBTReturn::showFullPacksCost()
{
    const auto full = numberOf(txtQtyFull->text());
    const auto cost = numberOf(TxtCost->text());
    if (!full || !cost) return;
    txtTotal->setText(fmt::money(*full * *cost));
}

void frmIBTReturn::branchLookUp()
{
    if (txtFromBranch->text().isEmpty()) return;
    if (const auto name = otherBranchName(db(), txtFromBranch->text())) {
        lblBranchName->setText(*name);
        return;
    }
    msgBox(QStringLiteral("       Branch not found\nLocal Branch is not accepted"), kDespatchErrorTitle, MsgIcon::Warning);
    txtFromBranch->clear();
    lblBranchName->clear();
    txtFromBranch->setFocus();
}

void frmIBTReturn::productEntry()
{
    if (txtProduct->text().compare(m_productTextAtFocus, Qt::CaseInsensitive) == 0) {
        txtQtyFull->setFocus();
        return;
    }
    if (SettingsRow::setupSwitch(db(), QStringLiteral("SEARCHBYBARCODE"))) {
        const QString text = txtProduct->text().trimmed();
        if (!numberOf(text) || text.size() <= 6) {
            msgBox(QStringLiteral("Barcode not valid. Search Using Supplier's Barcode"), QStringLiteral("Search Error"), MsgIcon::Warning);
            return;
        }
        // An in-store barcode carries the product code in its characters 6 to 12.
        if (text.size() == 15) txtProduct->setText(QString::number(text.mid(5, 7).toLongLong()));
    }
    SearchProduct();
    if (txtProduct->hasFocus()) txtQtyFull->setFocus();
}

void frmIBTReturn::SearchProduct()
{
    m_productTextAtFocus = txtProduct->text();
    const auto picked = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text()});
    if (!picked) {
        if (askYesNo(QStringLiteral("Do you want to add a new product"), QStringLiteral("IBT Receipt"), MsgIcon::Question, true))
            showWindow(QStringLiteral("frmProducts"));
        return;
    }
    txtPCode->setText(QString::number(picked->productCode));
    txtPackSize->setText(fmt::plain(picked->packSize));
    txtBinLocationId->setText(QString::number(picked->warehouseId));
    showWarehouse(picked->warehouseId);
    productLookUp();
}

void frmIBTReturn::productLookUp()
{
    if (txtPCode->text().isEmpty()) return;
    const auto pack = numberOf(txtPackSize->text());
    const auto line = lookUpDespatchStockLine(db(), txtPCode->text(), pack, despatchWindowWhole(txtBinLocationId->text()).value_or(1));
    txtQtyFull->setFocus();
    if (!line) {
        msgBox(QStringLiteral("Product not found"), kDespatchTitle, MsgIcon::Warning);
        txtPCode->clear();
        txtProduct->clear();
        txtVATCode->setText(QStringLiteral("1"));
        TxtCost->setText(QStringLiteral("0.0000"));
        txtSelling->setText(QStringLiteral("0.00"));
        txtQtyFull->setText(QStringLiteral("1"));
        txtTotal->setText(QStringLiteral("0.00"));
        return;
    }
    txtPCode->setText(QString::number(line->productCode));
    txtPackSize->setText(fmt::plain(line->packSize));
    txtProduct->setText(line->name);
    m_productTextAtFocus = line->name;
    txtVATCode->setText(QString::number(line->taxCode));
    m_lineStock = line->onHand;
    const Money cost = m_setup.useLatestSupplierCost ? line->supplierCost : line->costPrice;
    txtSelling->setText(fmt::money(line->sellingPrice));
    txtQtyFull->setText(QStringLiteral("1"));
    txtTotal->setText(fmt::money(cost));
    // From here the cost is held with two decimals, and the line takes it so.
    TxtCost->setText(fmt::money(cost));
    txtQtyFull->selectAll();
}

void frmIBTReturn::fullQuantityCheck()
{
    const auto full = numberOf(txtQtyFull->text());
    if (!full) {
        txtQtyFull->setText(QStringLiteral("1"));
        txtQtyFull->setFocus();
        return;
    }
    if (*full > Money()) showFullPacksCost();
}

void frmIBTReturn::costCheck()
{
    txtQtyFull->selectAll();
    const auto cost = numberOf(TxtCost->text());
    if (!cost) {
        msgBox(QStringLiteral("Enter Numeric Value for Cost"), kDespatchErrorTitle, MsgIcon::Warning);
        TxtCost->setFocus();
        return;
    }
    TxtCost->setText(fmt::money(*cost));
    showFullPacksCost();
}

void frmIBTReturn::accept()
{
    DespatchEntry e;
    e.productCode = txtPCode->text();
    e.description = txtProduct->text();
    e.qtyFull = txtQtyFull->text();
    e.qtyLoose = txtQtyLoose->text();
    e.cost = TxtCost->text();
    e.selling = txtSelling->text();
    e.packSize = txtPackSize->text();
    e.taxCode = txtVATCode->text();
    e.warehouse = txtBinLocationId->text();
    e.lineStock = m_lineStock;
    const auto out = parseDespatchEntry(e, m_setup.disableSaleIntoNegative, m_lines.count());
    if (const auto* r = std::get_if<DespatchRefusal>(&out)) {
        r->show();
        if (r->qtyFullAfter) txtQtyFull->setText(*r->qtyFullAfter);
        if (r->qtyLooseAfter) txtQtyLoose->setText(*r->qtyLooseAfter);
        return;
    }
    m_lines.append(std::get<DespatchLine>(out));
    dgCode->setCurrentIndex(m_lines.index(m_lines.count() - 1, 0));
    dgCode->scrollToBottom();
    resetEntry();
    txtProduct->clear();
    txtProduct->setFocus();
}

void frmIBTReturn::deleteLine()
{
    if (m_lines.count() == 0) return;
    m_lines.removeAt(dgCode->currentIndex().row());
}

void frmIBTReturn::changeLineQuantity()
{
    const int row = dgCode->currentIndex().row();
    if (m_lines.count() == 0 || row < 0 || row >= m_lines.count()) return;
    const auto units = WindowRegistry::instance().openModal(pos::kReQty, m_lines.at(row).units);
    if (units) m_lines.changeUnits(row, *units);
    dgCode->setCurrentIndex(m_lines.index(row, 0));
    txtProduct->setFocus();
}

void frmIBTReturn::cancel()
{
    resetEntry();
    txtProduct->clear();
    if (askYesNo(QStringLiteral("Do you want to delete all items already returned"), kDespatchTitle, MsgIcon::Question)) {
        m_lines.clear();
        txtFromBranch->setFocus();
    } else {
        txtProduct->setFocus();
    }
}

void frmIBTReturn::SaveDespatch()
{
    DespatchDocument doc;
    doc.tranType = m_setup.tranType;
    doc.destination = txtFromBranch->text();
    doc.reauthorize = m_setup.reauthorize;
    doc.refuseNegative = m_setup.disableSaleIntoNegative;
    doc.lines = m_lines.lines();
    doc.authorisedBy = despatchWindowWhole(txtAuthorizedBy->text()).value_or(0);
    if (hasSession()) {
        doc.userId = session().user.id;
        doc.tillNo = session().tillNo;
        doc.branchNo = session().branch.branchNo;
    }
    doc.at = Clock::now();
    std::variant<SavedDespatch, DespatchRefusal> out;
    {
        ui::BusyPointer busy;
        // Shown once the authorisations are given, while the despatch is
        // written; put away before any message.
        std::optional<ui::ProgressWindow> progress;
        out = stock::SaveDespatch(db(), doc, [&progress] {
            // The second authoriser of this save (0 when nobody was asked),
            // never one left by an earlier authorisation.
            const GateGrant grant = passGateNamingAuthoriser(Gate::CheckAuthorisationWhenByTwo);
            if (grant.granted) {
                progress.emplace();
                progress->report(QStringLiteral("Writing IBT Despatch"), 30);
            }
            return grant.granted ? std::optional<int>(grant.authoriserId) : std::nullopt;
        });
    }
    if (const auto* r = std::get_if<DespatchRefusal>(&out)) {
        r->show();
        if (r->field == DespatchField::Branch) {
            txtFromBranch->clear();
            lblBranchName->clear();
            txtFromBranch->setFocus();
        }
        return;
    }
    const SavedDespatch& saved = std::get<SavedDespatch>(out);
    for (int i = 0; i < saved.missingLines.size(); ++i) msgBox(QStringLiteral("Item not found"), kDespatchTitle, MsgIcon::Warning);
    m_lines.clear();
    txtProduct->clear();
    m_savedWhat = QStringLiteral("IBT despatch %1 saved").arg(saved.docNo);
    if (!saved.stockLeft) {
        m_status->say(m_savedWhat + QStringLiteral("; it waits for the stock exit confirmation"));
        msgBox(QStringLiteral("IBT Despatched Successfully"), kDespatchTitle, MsgIcon::Information);
        return;
    }
    m_status->say(m_savedWhat + QStringLiteral("; its document prints in a moment"));
    armPrint(saved.transNo, false);
}

void frmIBTReturn::reprint()
{
    if (m_setup.reauthorize) return;
    const auto found = WindowRegistry::instance().openModal(pos::kTransNo, pos::ReprintSearch{kDespatchCategory});
    if (!found) return;
    txtFromBranch->setText(found->branchNo);
    lblBranchName->setText(found->branchName);
    if (found->transNo != 0) armPrint(found->transNo, true);
}

void frmIBTReturn::armPrint(qint64 transNo, bool reprint)
{
    StockPrintRequest r;
    r.kind = StockDocumentKind::Despatch;
    r.transNo = transNo;
    if (hasSession()) r.branchNo = session().branch.branchNo;
    r.ratedValues = m_setup.printRatedValues;
    r.fromBranchName = lblBranchName->text();
    r.fromBranchNo = txtFromBranch->text();
    if (!m_printTimer->isArmed()) QApplication::setOverrideCursor(Qt::WaitCursor);
    m_printTimer->arm({r, reprint});
}

void frmIBTReturn::tick(const StockPrintTimer::Armed& armed)
{
    QApplication::restoreOverrideCursor();
    QString file;
    if (ui::runGuarded([&] { file = printStockDocument(db(), armed.request); }, ui::ErrorBox::TwoBlanks))
        m_status->say(QStringLiteral("%1; document %2")
                          .arg(armed.reprint ? QStringLiteral("Transaction %1 reprinted").arg(armed.request.transNo) : m_savedWhat,
                               ui::printedTo(file)));
}

}  // namespace qm::stock
