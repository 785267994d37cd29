/*
 * Captures stock going to another branch line by line and posts the lines as one despatch. A
 * picked product is looked up into visible and hidden boxes, accept() hands their texts to
 * parseDespatchEntry, and the lines it returns gather in m_lines until SaveDespatch() builds the
 * document from them. The window keeps what the boxes cannot show: the stock on hand of the last
 * look-up and how its product was picked. The authorisation must arrive through takeInput() before
 * opened() runs, and opened() must load the setup before a line is accepted or saved. Printing
 * reads the destination from the boxes, so they have to stay filled after a save.
 */
#include "stock/ui/frmibtreturn.h"

#include "core/ui/frmprogress.h"

#include "core/dbconnection.h"
#include "core/figures.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <QTableView>

namespace qm::stock {

namespace {

// The category of despatches, the only documents the reprint accepts.
constexpr int kDespatchCategory = 9;

}  // namespace

// Builds the boxes before the rows, the entry checks and the tab order, since those are handed the
// widget pointers as they stand at that moment.
frmIBTReturn::frmIBTReturn(QWidget* parent) : ExitWindow(QStringLiteral("frmIBTReturn"), kDespatchTitle, QStringLiteral("document"), parent)
{
    setDesignSize(QSize(680, 520));
    txtFromBranch = ui::namedEdit(this, QStringLiteral("txtFromBranch"));
    lblBranchName = ui::namedLabel(this, QString(), QStringLiteral("lblBranchName"), false);
    // Despite its name, txtFromBranch holds the destination: the stock goes to the branch typed
    // here.
    addRow({{QStringLiteral("To Branch No "), QStringLiteral("lblFromBranch"), txtFromBranch, 10}, {{}, {}, lblBranchName, 38}});

    fmeDespatch = addFrame(QStringLiteral("fmeDespatch"));
    const auto box = [this](const char* name, int maxLength = 0) { return ui::namedEdit(fmeDespatch, QString::fromLatin1(name), maxLength); };
    txtProduct = box("txtProduct");
    txtPackSize = box("txtPackSize", 5);
    txtQtyFull = box("txtQtyFull", 15);
    txtQtyLoose = box("txtQtyLoose", 15);
    TxtCost = box("TxtCost");
    txtSelling = box("txtSelling", 20);
    txtTotal = box("txtTotal");
    // The hidden boxes carry what the look-up found, but not what the operator typed: accept()
    // reads the product code, tax code and warehouse back from them, and SaveDespatch() reads the
    // first authoriser.
    txtPCode = ui::hiddenEdit(fmeDespatch, QStringLiteral("txtPCode"));
    txtPCode->setEnabled(false);
    txtVATCode = ui::hiddenEdit(fmeDespatch, QStringLiteral("txtVATCode"));
    txtBinLocationId = ui::hiddenEdit(fmeDespatch, QStringLiteral("txtBinLocationId"));
    txtAuthorizedBy = ui::hiddenEdit(fmeDespatch, QStringLiteral("txtAuthorizedBy"));
    txtPackSize->setEnabled(false);
    for (QLineEdit* e : {txtPackSize, txtSelling, txtTotal}) ui::lockBox(e);
    for (QLineEdit* e : {TxtCost, txtSelling, txtTotal}) e->setAlignment(Qt::AlignRight);
    // The warehouse list is for display only. The warehouse that goes on the line is read from
    // txtBinLocationId, so changing the choice shown here would not move the stock's source.
    cboBinLocation = new QComboBox(fmeDespatch);
    cboBinLocation->setObjectName(QStringLiteral("cboBinLocation"));
    cboBinLocation->setEnabled(false);

    addRow({{QStringLiteral("Description "), QStringLiteral("lblProduct"), txtProduct, 52, 2}}, fmeDespatch);
    addRow({{QStringLiteral("Pack Size "), QStringLiteral("lblPackSize"), txtPackSize, 11},
            {QStringLiteral("Bin Name "), QStringLiteral("lblBinName"), cboBinLocation, 26}},
           fmeDespatch);
    addRow({{QStringLiteral("Qty -Full "), QStringLiteral("lblQtyFull"), txtQtyFull, 11},
            {QStringLiteral("Qty -Loose "), QStringLiteral("lblQtyLoose"), txtQtyLoose, 11}},
           fmeDespatch);
    addPriceRows(fmeDespatch, [this] { accept(); }, [this] { reprint(); });

    static constexpr int kWidths[] = {800, 2500, 1000, 1800, 1800, 0};
    dgCode = addDocumentLines(&m_lines, kWidths, {"lblCode", "lblDescription", "lblQty", "lblUnitCost", "lblLineTotal"});

    addFootKeys([this] { SaveDespatch(); }, [this] { cancel(); });

    ui::onLeaving(txtFromBranch, [this] { return branchLookUp(); });
    // Enter on the product as it stands moves on to the full quantity.
    m_entry = std::make_unique<ui::LineEntry>(ui::LineEntrySetup{
        .code = txtProduct,
        .lookUp = [this] { productEntry(); },
        .lookUpLeaving = [this] { return productEntry() ? ui::Leave::Taken : ui::refusedMovingOn(); },
        .full = txtQtyFull,
        .checkFull = [this] { return fullQuantityCheck(); },
        .loose = txtQtyLoose,
    });
    m_entry->check(TxtCost, [this] { return costCheck() ? ui::Leave::Taken : ui::Leave::Refused; });
    // A selling price that is a number is rewritten in money form on leaving; other text stays as
    // it is.
    ui::onFocusOut(txtSelling, [this] {
        if (const auto s = numberOf(txtSelling->text())) txtSelling->setText(fmt::money(*s));
    });
    addLineKeys(m_lines, kDespatchErrorTitle);
    limitEntryFigures(kDespatchErrorTitle);

    // The tab order takes the buttons by position, so adding, removing or reordering a command in
    // either row changes which button each index means.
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
    // Kept twice: m_opening lets opened() write the authoriser again, while SaveDespatch() reads
    // only the hidden box.
    m_opening = a;
    txtAuthorizedBy->setText(QString::number(a.by));
}

void frmIBTReturn::opened()
{
    // Loaded first, because the reprint button, the transaction type check and the warehouse list
    // below all depend on it.
    m_setup = loadDespatchSetup(db());
    // While exits wait for confirmation nothing prints here.
    m_frameCommands->button(QStringLiteral("cmdReprint"))->setEnabled(!m_setup.reauthorize);
    // A type of 0 is how the setup says that none was found. The message does not stop the window
    // from opening.
    if (m_setup.tranType == 0)
        msgBox(QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance "), QStringLiteral("IBT Receipt Error"), MsgIcon::Stop);
    // Emptied before filling, so opening again does not list the warehouses twice. The first one
    // shows until a product is picked.
    cboBinLocation->clear();
    for (const Warehouse& w : m_setup.warehouses) cboBinLocation->addItem(w.name);
    if (!m_setup.warehouses.isEmpty()) cboBinLocation->setCurrentIndex(0);
    txtAuthorizedBy->setText(QString::number(m_opening.by));
    // Takes off one override pointer; Qt ignores the call when none is set.
    QApplication::restoreOverrideCursor();
    txtFromBranch->setFocus();
}

void frmIBTReturn::resetEntry()
{
    // The stock on hand goes back to zero with the boxes, so an earlier product's figure cannot be
    // carried into the next entry.
    ExitWindow::resetEntry();
    m_lineStock = Quantity();
}

void frmIBTReturn::showWarehouse(int id)
{
    // An id that is not in the setup leaves the list showing what it showed before.
    for (const Warehouse& w : m_setup.warehouses)
        if (w.id == id) cboBinLocation->setCurrentText(w.name);
}

bool frmIBTReturn::fullPacksCost(std::optional<Money>& total)
{
    // Two results leave the total empty and must be told apart: true means a box held no number,
    // so there was nothing to work out, and false means the product was too large. Loose units
    // take no part: 3 full packs at 12.50 give 37.50, whatever the loose box holds.
    total.reset();
    const auto full = numberOf(txtQtyFull->text());
    const auto cost = numberOf(TxtCost->text());
    if (!full || !cost) return true;
    // Two figures within their limits may make a line cost beyond an
    // amount's: refused in its words, never shown.
    total = workedOutWithin(Figure::Amount, [&] { return *full * *cost; });
    if (total) return true;
    msgBox(beyondLimitText(QStringLiteral("Line Cost"), Figure::Amount), kDespatchErrorTitle, MsgIcon::Warning);
    return false;
}

bool frmIBTReturn::showFullPacksCost()
{
    // When either box holds no number, Line Cost keeps its earlier text and the check still
    // passes, leaving the bad figure to be judged elsewhere.
    std::optional<Money> total;
    if (!fullPacksCost(total)) return false;
    if (total) txtTotal->setText(fmt::money(*total));
    return true;
}

ui::Leave frmIBTReturn::branchLookUp()
{
    // An empty branch is let through, so the operator can leave the box before deciding; the
    // document then carries an empty destination until one is typed.
    if (txtFromBranch->text().isEmpty()) return ui::Leave::Taken;
    if (const auto name = otherBranchName(db(), txtFromBranch->text())) {
        lblBranchName->setText(*name);
        return ui::Leave::Taken;
    }
    msgBox(QStringLiteral("       Branch not found\nLocal Branch is not accepted"), kDespatchErrorTitle, MsgIcon::Warning);
    txtFromBranch->clear();
    lblBranchName->clear();
    return ui::refusedTo(txtFromBranch);
}

bool frmIBTReturn::productEntry()
{
    // This setting narrows what may be typed: it must be a number of more than 6 characters, so 6
    // digits are refused and 7 go on to the search.
    if (SettingsRow::setupSwitch(db(), QStringLiteral("SEARCHBYBARCODE"))) {
        const QString text = txtProduct->text().trimmed();
        if (!numberOf(text) || text.size() <= 6) {
            msgBox(QStringLiteral("Barcode not valid. Search Using Supplier's Barcode"), QStringLiteral("Search Error"), MsgIcon::Warning);
            return false;
        }
        // An in-store barcode carries the product code in its characters 6 to 12.
        if (text.size() == 15) txtProduct->setText(QString::number(text.mid(5, 7).toLongLong()));
    }
    // Nothing picked: the keys stay in the product box, where the name is
    // typed again.
    if (SearchProduct() && txtProduct->hasFocus()) txtQtyFull->setFocus();
    // A search that ends without a pick also returns true; only a text refused above counts as a
    // failure to the callers.
    return true;
}

bool frmIBTReturn::SearchProduct()
{
    const auto picked = pickProduct(QStringLiteral("IBT Receipt"));
    if (!picked) return false;
    // productLookUp() takes no arguments: it reads the code, pack size and warehouse from the
    // boxes, which must hold the picked product by now. The result is true even if that look-up
    // then finds no stock line.
    showWarehouse(picked->warehouseId);
    productLookUp();
    return true;
}

void frmIBTReturn::productLookUp()
{
    // Without a product code there is nothing to look up, and the boxes stay untouched.
    if (txtPCode->text().isEmpty()) return;
    const auto pack = numberOf(txtPackSize->text());
    // A warehouse box that holds no whole number falls back to warehouse 1.
    const auto line = lookUpDespatchStockLine(db(), txtPCode->text(), pack, wholeNumberOf(txtBinLocationId->text()).value_or(1));
    txtQtyFull->setFocus();
    if (!line) {
        msgBox(QStringLiteral("Product not found"), kDespatchTitle, MsgIcon::Warning);
        // The emptied code keeps a product that was not found from being looked up again, and the
        // other boxes return to neutral figures with a quantity of 1.
        txtPCode->clear();
        txtProduct->clear();
        txtVATCode->setText(QStringLiteral("1"));
        TxtCost->setText(QStringLiteral("0.0000"));
        txtSelling->setText(QStringLiteral("0.00"));
        txtQtyFull->setText(QStringLiteral("1"));
        txtTotal->setText(QStringLiteral("0.00"));
        return;
    }
    showProduct(line->productCode, line->packSize, line->name, line->taxCode);
    // The way of picking is stored beside its code, so accept() can tell whether it still belongs
    // to the product being entered.
    m_picked = {txtPCode->text(), line->picked};
    m_lineStock = line->onHand;
    // The setup chooses between two costs: with a supplier cost of 9.40 and a cost price of 9.10,
    // the switch on gives 9.40 and off gives 9.10.
    const Money cost = m_setup.useLatestSupplierCost ? line->supplierCost : line->costPrice;
    txtSelling->setText(fmt::money(line->sellingPrice));
    txtQtyFull->setText(QStringLiteral("1"));
    // The quantity has just become 1, so the line's cost equals the cost of one pack.
    txtTotal->setText(fmt::money(cost));
    // From here the cost is held with two decimals, and the line takes it so.
    TxtCost->setText(fmt::money(cost));
    txtQtyFull->selectAll();
}

ui::Leave frmIBTReturn::fullQuantityCheck()
{
    // A full quantity that is no number becomes 1 as the operator moves on,
    // the focus kept; Accept refuses it as typed.
    const auto full = numberOf(txtQtyFull->text());
    if (!full)
        return ui::commandJudges([this] {
            txtQtyFull->setText(QStringLiteral("1"));
            return ui::Leave::Refused;
        });
    // Only a quantity above zero is costed here. Zero passes, and Line Cost stays as it was.
    if (*full > Money() && !showFullPacksCost()) return ui::Leave::Refused;
    return ui::Leave::Taken;
}

bool frmIBTReturn::costCheck()
{
    // Refused as typed, before the box shows the cost as it is held.
    std::optional<Money> total;
    if (!fullPacksCost(total)) return false;
    if (!costTaken(kDespatchErrorTitle, fmt::money)) return false;
    // Worked out a second time because costTaken may have rewritten the cost; Line Cost then
    // agrees with the figure now in the box.
    return showFullPacksCost();
}

void frmIBTReturn::accept()
{
    // The texts go over as typed, so parseDespatchEntry judges them all in one place and a refusal
    // leaves the boxes for correction.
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
    // Passed on only when the code still matches the last look-up; otherwise the entry keeps its
    // default.
    if (m_picked.first == e.productCode) e.picked = m_picked.second;
    const auto out = parseDespatchEntry(e, m_setup.disableSaleIntoNegative, m_lines.count());
    if (const auto* r = std::get_if<DespatchRefusal>(&out)) {
        r->show();
        // After its message, a refusal may supply a replacement for either quantity; a box without
        // one keeps what was typed.
        if (r->qtyFullAfter) txtQtyFull->setText(*r->qtyFullAfter);
        if (r->qtyLooseAfter) txtQtyLoose->setText(*r->qtyLooseAfter);
        return;
    }
    m_lines.append(std::get<DespatchLine>(out));
    // Rows count from 0, so with 3 lines the new one is row 2.
    dgCode->setCurrentIndex(m_lines.index(m_lines.count() - 1, 0));
    dgCode->scrollToBottom();
    resetEntry();
    txtProduct->clear();
    txtProduct->setFocus();
}

void frmIBTReturn::cancel()
{
    // The half-entered line is dropped whatever the answer; the question decides only about the
    // lines already captured.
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
    // A box without a whole number gives 0 as the first authoriser.
    doc.authorisedBy = wholeNumberOf(txtAuthorizedBy->text()).value_or(0);
    stamp(doc);
    std::variant<SavedDespatch, DespatchRefusal> out;
    {
        // The inner block ends the busy pointer and the progress window before the outcome is
        // examined, so neither is still up behind a message box.
        ui::BusyPointer busy;
        // Shown once the authorisations are given, while the despatch is
        // written; put away before any message.
        std::optional<ui::ProgressWindow> progress;
        // The namespace must be written out: inside the class the plain name finds this member
        // function instead. The gate is passed as a callback, leaving stock::SaveDespatch to
        // decide when to ask.
        out = stock::SaveDespatch(db(), doc, [&progress] {
            // The second authoriser of this save (0 when nobody was asked),
            // never one left by an earlier authorisation.
            const GateGrant grant = passGateNamingAuthoriser(Gate::CheckAuthorisationWhenByTwo);
            if (grant.granted) {
                progress.emplace();
                progress->report(QStringLiteral("Writing IBT Despatch"), 30);
            }
            // Nothing returned means the gate refused, whereas 0 means it was granted with nobody
            // named; merging the two would turn a refusal into a grant or the reverse.
            return grant.granted ? std::optional<int>(grant.authoriserId) : std::nullopt;
        });
    }
    // A refused save keeps the captured lines, so the operator can correct the cause and save
    // again. The destination is cleared only when it was itself the cause.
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
    // Missing items are reported one message each, after the despatch has been saved; they do not
    // undo it.
    for (int i = 0; i < saved.missingLines.size(); ++i) msgBox(QStringLiteral("Item not found"), kDespatchTitle, MsgIcon::Warning);
    // Emptied so that a second Save does not send the same lines again. The branch number and name
    // stay, because printDespatch() takes them from the boxes.
    m_lines.clear();
    txtProduct->clear();
    m_savedWhat = QStringLiteral("IBT despatch %1 saved").arg(saved.docNo);
    // Stock that has not left yet prints nothing now: the operator is told that the despatch waits
    // for confirmation, and the method ends here.
    if (!saved.stockLeft) {
        m_status->say(m_savedWhat + QStringLiteral("; it waits for the stock exit confirmation"));
        msgBox(QStringLiteral("IBT Despatched Successfully"), kDespatchTitle, MsgIcon::Information);
        return;
    }
    m_status->say(m_savedWhat + QStringLiteral("; its document prints in a moment"));
    printDespatch(saved.transNo, false);
}

void frmIBTReturn::reprint()
{
    // Repeats the rule behind the disabled button, so a call that does not come through the button
    // prints nothing either.
    if (m_setup.reauthorize) return;
    const auto found = WindowRegistry::instance().openModal(pos::kTransNo, pos::ReprintSearch{kDespatchCategory});
    if (!found) return;
    // The found despatch's destination must be in the boxes before printing, since the print
    // request is filled from them. A transaction number of 0 still shows the branch but prints
    // nothing.
    txtFromBranch->setText(found->branchNo);
    lblBranchName->setText(found->branchName);
    if (found->transNo != 0) printDespatch(found->transNo, true);
}

void frmIBTReturn::printDespatch(qint64 transNo, bool reprint)
{
    StockPrintRequest r;
    r.kind = StockDocumentKind::Despatch;
    r.transNo = transNo;
    r.branchNo = sessionOrNobody().branch.branchNo;
    r.ratedValues = m_setup.printRatedValues;
    // The names run opposite to the contents: the fields called from-branch receive the
    // destination, while branchNo above is the branch of the current session.
    r.fromBranchName = lblBranchName->text();
    r.fromBranchNo = txtFromBranch->text();
    armPrint(r, reprint);
}

}  // namespace qm::stock
