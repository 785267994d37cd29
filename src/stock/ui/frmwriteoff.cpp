/*
 * Captures lines of stock to write off, saves them as one document and prints it after a short
 * delay. A product picked in the search fills the entry boxes, accept() turns the boxes into a
 * line of m_lines, and SaveWriteOff() turns m_lines into the document. The kind given at
 * construction chooses the texts and goes along to the setup, the parsing, the save and the print.
 * SaveWriteOff() and reprint() both leave their transaction in m_printTransNo and start Timer,
 * whose tick() prints it. opened() has to run first, as it loads the m_setup they read.
 */
#include "stock/ui/frmwriteoff.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/ui/figurebox.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "pos/productlists.h"
#include "stock/exitdocuments.h"
#include "stock/receiptrules.h"
#include "stock/ui/productbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qm::stock {

namespace {

// The category of write-off documents, the only ones the reprint accepts.
constexpr int kWriteOffCategory = 10;

}  // namespace

// The base class is built before m_texts exists, so its name and caption come from their own calls
// of writeOffTexts(). m_texts then serves the body and the later messages.
frmWriteOff::frmWriteOff(WriteOffKind kind, QWidget* parent)
    : CaptureWindow(writeOffTexts(kind).window, writeOffTexts(kind).caption, parent), m_kind(kind), m_texts(writeOffTexts(kind))
{
    setMaximisable(false);
    setDesignSize(QSize(640, 500));
    fmeWriteOff = addFrame(QStringLiteral("fmeWriteOff"));
    const auto box = [this](const char* name, int maxLength = 0) { return ui::namedEdit(fmeWriteOff, QString::fromLatin1(name), maxLength); };
    txtProduct = box("txtProduct");
    // This and txtBinLocationId are hidden boxes that carry the product code and the warehouse id,
    // as text, from the search to the look-up and on to accept().
    txtPCode = ui::hiddenEdit(fmeWriteOff, QStringLiteral("txtPCode"));
    txtPCode->setEnabled(false);
    txtPackSize = box("txtPackSize");
    TxtQty = box("TxtQty", 15);
    TxtCost = box("TxtCost");
    txtSelling = box("txtSelling");
    txtTotal = box("txtTotal");
    txtBinLocationId = ui::hiddenEdit(fmeWriteOff, QStringLiteral("txtBinLocationId"));
    // Filled by code: the first three from the stock line, the total by showLineCost(). accept()
    // reads those three back as text, so what is shown is what the line is parsed from.
    for (QLineEdit* e : {txtPackSize, TxtCost, txtSelling, txtTotal}) ui::lockBox(e);
    for (QLineEdit* e : {TxtCost, txtSelling, txtTotal}) e->setAlignment(Qt::AlignRight);
    cboBinLocation = new QComboBox(fmeWriteOff);
    cboBinLocation->setObjectName(QStringLiteral("cboBinLocation"));
    // Display only: the look-up and accept() take the warehouse from txtBinLocationId, not from
    // this box.
    cboBinLocation->setEnabled(false);

    addRow({{QStringLiteral("Product "), QStringLiteral("lblProduct"), txtProduct, 52, 2}}, fmeWriteOff);
    addRow({{QStringLiteral("Pack Size "), QStringLiteral("lblPackSize"), txtPackSize, 11},
            {QStringLiteral("Bin Name "), QStringLiteral("lblBinName"), cboBinLocation, 26}},
           fmeWriteOff);
    addRow({{QStringLiteral("Quantity "), QStringLiteral("lblQuantity"), TxtQty, 11},
            {QStringLiteral("Cost Price "), QStringLiteral("lblCost"), TxtCost, 15}},
           fmeWriteOff);
    addRow({{QStringLiteral("Selling Price "), QStringLiteral("lblSelling"), txtSelling, 15},
            {QStringLiteral("Line Cost "), QStringLiteral("lblTotal"), txtTotal, 15}},
           fmeWriteOff);
    // F3 from the quantity or the cost leaves the box first, as a click on
    // Accept does: the box is checked on the line Accept takes.
    m_frameCommands = addKeys({ui::acceptCommand([this] { accept(); }),
                               {QStringLiteral("&Reprint (F9)"), QStringLiteral("cmdReprint"), [this] { reprint(); }, Qt::Key_F9}},
                              fmeWriteOff);

    dgCode = new QTableView(this);
    dgCode->setObjectName(QStringLiteral("dgCode"));
    dgCode->setModel(&m_lines);
    static constexpr int kWidths[] = {800, 2500, 1000, 1800, 1800};
    ui::setColumnTwips(dgCode, kWidths);
    setLines(dgCode, {{0, QStringLiteral(" Code"), QStringLiteral("lblCode")},
                      {1, QStringLiteral(" Description"), QStringLiteral("lblDescription")},
                      {2, QStringLiteral(" Quantity"), QStringLiteral("lblQty")},
                      {3, m_texts.unitCostHeading, QStringLiteral("lblUnitCost")},
                      {4, QStringLiteral("Total "), QStringLiteral("lblLineTotal")}});

    m_commands = addKeys({{QStringLiteral("&Save (F2)"), QStringLiteral("CmdSave"), [this] { SaveWriteOff(); }, Qt::Key_F2},
                          ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
                          ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("CmdClose"), [this] { close(); }, Qt::Key_F7})});
    m_status = addStatusLine();

    // The print 2.5 s after a save or a reprint: once, and never after the
    // window has closed (the timer goes with it).
    Timer.setSingleShot(true);
    Timer.setInterval(2500);
    connect(&Timer, &QTimer::timeout, this, ui::guarded([this] { tick(); }));

    // Enter on the product as it stands moves on to the quantity.
    m_entry = std::make_unique<ui::LineEntry>(ui::LineEntrySetup{
        .code = txtProduct,
        .lookUp = [this] { productEntry(); },
        .lookUpLeaving = [this] { return productEntry() ? ui::Leave::Taken : ui::refusedMovingOn(); },
        .full = TxtQty,
        .checkFull = [this] { return quantityCheck(); },
        .selectFullOnEntry = false,
    });
    // The cost box is checked as it is left; a cost that is no number is refused there, before the
    // line is accepted.
    m_entry->check(TxtCost, [this] { return costCheck() ? ui::Leave::Taken : ui::Leave::Refused; });
    ui::onFocusOut(txtSelling, [this] {
        // Text that is no number stays as it is.
        if (const auto s = numberOf(txtSelling->text())) txtSelling->setText(fmt::money(*s));
    });
    ui::onKey(dgCode, Qt::Key_Delete, [this] { deleteLine(); });
    ui::limitFigure(TxtQty, Figure::Quantity, m_texts.errorTitle);

    const auto& f = m_frameCommands->buttons();
    const auto& b = m_commands->buttons();
    // The indexes follow the order the commands were listed in: f[0] Accept, f[1] Reprint, b[0]
    // Save, b[1] Cancel, b[2] Close. A command added in between shifts them.
    ui::tabOrder({txtProduct, TxtQty, f[0], f[1], b[0], b[1], b[2], dgCode});
    resetEntry();
    // Overwrites what resetEntry() has just set: plain zeros show until the first product, while
    // 0.0000 and 0.00 show after an accept or a cancel.
    TxtCost->setText(QStringLiteral("0"));
    txtTotal->setText(QStringLiteral("0"));
    txtSelling->setText(QStringLiteral("0"));
}

void frmWriteOff::opened()
{
    // Read once per opening. The save takes tranType and reauthorize from it, showWarehouse() the
    // names and PrintFile() the forex setting, so a change in the database shows only at the next
    // opening.
    m_setup = loadWriteOffSetup(db(), m_kind);
    if (m_setup.tranType == 0)
        msgBox(QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance"), m_texts.errorTitle, MsgIcon::Stop);
    for (const Warehouse& w : m_setup.warehouses) cboBinLocation->addItem(w.name);
    if (!m_setup.warehouses.isEmpty()) cboBinLocation->setCurrentIndex(0);
    QApplication::restoreOverrideCursor();
    // While exits wait for confirmation nothing prints here.
    m_frameCommands->button(QStringLiteral("cmdReprint"))->setEnabled(!m_setup.reauthorize);
    txtProduct->setFocus();
}

void frmWriteOff::closeEvent(QCloseEvent* e)
{
    // Lines not saved go without a question; a print still waiting does not happen.
    Timer.stop();
    // The override cursor belongs to the whole application, so one left on would outlast this
    // window. m_waitCursor tells whether this window still has one to give back.
    if (m_waitCursor) {
        m_waitCursor = false;
        QApplication::restoreOverrideCursor();
    }
    FormWindow::closeEvent(e);
}

// Leaves the product's text, the warehouse id, m_picked and m_supplierCode alone; accept() and
// cancel() clear the product box themselves. With txtPCode empty, stockLineLookUp() returns at
// once.
void frmWriteOff::resetEntry()
{
    txtPCode->clear();
    txtPackSize->clear();
    TxtQty->setText(QStringLiteral("1"));
    TxtQty->selectAll();
    TxtCost->setText(QStringLiteral("0.0000"));
    txtTotal->setText(QStringLiteral("0.00"));
    txtSelling->setText(QStringLiteral("0.00"));
}

// An id that is not among the loaded warehouses leaves the shown name as it was.
void frmWriteOff::showWarehouse(int id)
{
    for (const Warehouse& w : m_setup.warehouses)
        if (w.id == id) cboBinLocation->setCurrentText(w.name);
}

// True says that the search was run, not that a product was found; false comes only from
// takeBarcodeSearch() and makes the leaving check refuse.
bool frmWriteOff::productEntry()
{
    if (!takeBarcodeSearch(txtProduct)) return false;
    SearchWriteOffProduct();
    return true;
}

// Passes its result on through the boxes: code, pack size and warehouse id have to be set before
// stockLineLookUp(), which reads all three.
void frmWriteOff::SearchWriteOffProduct()
{
    m_entry->setLookedUp(txtProduct->text());
    const auto picked = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text()});
    if (!picked) {
        offerNewProduct(m_texts.newProductTitle);
        return;
    }
    txtPCode->setText(QString::number(picked->productCode));
    txtPackSize->setText(fmt::plain(picked->packSize));
    txtBinLocationId->setText(QString::number(picked->warehouseId));
    showWarehouse(picked->warehouseId);
    stockLineLookUp();
}

void frmWriteOff::stockLineLookUp()
{
    if (txtPCode->text().isEmpty()) return;
    // The dereference below relies on this: a pack size that is no number becomes 1 first.
    if (!numberOf(txtPackSize->text())) txtPackSize->setText(QStringLiteral("1"));
    const Quantity pack = *numberOf(txtPackSize->text());
    // A warehouse id that is blank or no whole number counts as warehouse 1.
    const auto line = lookUpWriteOffStockLine(db(), txtPCode->text(), pack, wholeNumberOf(txtBinLocationId->text()).value_or(1));
    if (line) {
        // From here the code, pack size and name of the stock line found replace those of the
        // search.
        txtPCode->setText(QString::number(line->productCode));
        txtPackSize->setText(fmt::plain(line->packSize));
        txtProduct->setText(line->name);
        // The box now holds the full name instead of the typed text, so the name is what has to be
        // marked as looked up.
        m_entry->setLookedUp(line->name);
        txtSelling->setText(fmt::money(line->selling));
        TxtQty->setText(QStringLiteral("1"));
        // From here the cost is held with two decimals, and the line takes it so.
        TxtCost->setText(fmt::money(line->cost));
        showLineCost();
        // Kept together with its product code, so that accept() can tell whether it still belongs
        // to the code in the box.
        m_picked = {txtPCode->text(), line->picked};
    }
    // Read after the code box took the found line's code, so the supplier belongs to the product
    // being entered. A code that is no whole number gives none.
    m_supplierCode = wholeNumberOf(txtPCode->text()) ? productSupplierCode(db(), *wholeNumberOf(txtPCode->text())) : std::nullopt;
    if (!line) {
        msgBox(QStringLiteral("Product not found"), m_texts.itemTitle, MsgIcon::Warning);
        // Emptied so that accept() does not carry the code of a product that was not found.
        txtPCode->clear();
        return;
    }
    TxtQty->setFocus();
    TxtQty->selectAll();
}

void frmWriteOff::showLineCost()
{
    const auto units = numberOf(TxtQty->text());
    const auto pack = numberOf(txtPackSize->text());
    const auto cost = numberOf(TxtCost->text());
    if (!units || !pack || !cost || pack->isZero()) return;
    txtTotal->setText(fmt::money(packValue(*units, *pack, *cost, 2, Rounding::HalfAwayFromZero)));
}

ui::Leave frmWriteOff::quantityCheck()
{
    // A quantity that is no number, or not above 0, becomes 1 as the
    // operator moves on, the focus kept; Accept refuses it as typed with its
    // own word ("Quantity must be numeric", "Quantity must be above zero").
    const auto units = numberOf(TxtQty->text());
    // "abc" becomes 1 without a message, "-2" or "0" becomes 1 after one, and "3" is taken and the
    // line cost worked out again. Whether a number was typed is noted now, so the message goes by
    // the text as it was checked.
    if (!units || *units <= Money())
        return ui::commandJudges([this, said = units.has_value()] {
            if (said) msgBox(QStringLiteral("Enter a Value > 0 for Qty"), m_texts.errorTitle, MsgIcon::Warning);
            TxtQty->setText(QStringLiteral("1"));
            return ui::Leave::Refused;
        });
    showLineCost();
    return ui::Leave::Taken;
}

bool frmWriteOff::costCheck()
{
    // Without a usable pack size showLineCost() would give up and leave the old total.
    if (!numberOf(txtPackSize->text())) txtPackSize->setText(QStringLiteral("1"));
    TxtQty->selectAll();
    const auto cost = numberOf(TxtCost->text());
    if (!cost) {
        msgBox(QStringLiteral("Enter Numeric Value for Cost"), m_texts.errorTitle, MsgIcon::Warning);
        return false;
    }
    // Rewritten before the sum, so that the line cost is worked from the same figure accept() will
    // read.
    TxtCost->setText(fmt::money(*cost));
    showLineCost();
    return true;
}

// Hands the boxes over as typed and leaves the judging to parseWriteOffEntry(), which also gets
// the number of lines already there. A refusal changes no box, so the operator can correct the
// entry and accept again.
void frmWriteOff::accept()
{
    WriteOffEntry entry{txtPCode->text(),  txtProduct->text(),  TxtQty->text(),           TxtCost->text(),
                        txtSelling->text(), txtPackSize->text(), txtBinLocationId->text(), m_supplierCode};
    // If the last stock line found was for code 417 and the box holds 417, its pick goes along;
    // with another code in the box it is left out.
    if (m_picked.first == entry.productCode) entry.picked = m_picked.second;
    const auto out = parseWriteOffEntry(m_kind, entry, m_lines.count());
    if (const auto* r = std::get_if<WriteOffRefusal>(&out)) {
        r->show();
        return;
    }
    m_lines.append(std::get<WriteOffLine>(out));
    // The new line is the last one: after the first append the count is 1 and row 0 becomes
    // current. Delete then takes away the newest line unless another is selected.
    dgCode->setCurrentIndex(m_lines.index(m_lines.count() - 1, 0));
    dgCode->scrollToBottom();
    resetEntry();
    txtProduct->clear();
    txtProduct->setFocus();
}

// Works on the grid alone and asks nothing; a line reaches the database only through
// SaveWriteOff().
void frmWriteOff::deleteLine()
{
    if (m_lines.count() == 0) return;
    const int row = dgCode->currentIndex().row();
    m_lines.removeAt(row);
}

// The entry boxes are emptied whatever the answer; only the captured lines depend on the yes.
void frmWriteOff::cancel()
{
    resetEntry();
    if (askYesNo(m_texts.cancelQuestion, m_texts.itemTitle, MsgIcon::Question, false)) {
        m_lines.clear();
        if (m_texts.focusProductAfterCancel) txtProduct->setFocus();
    }
    txtProduct->clear();
}

void frmWriteOff::SaveWriteOff()
{
    WriteOffDocument doc;
    doc.kind = m_kind;
    doc.tranType = m_setup.tranType;
    doc.reauthorize = m_setup.reauthorize;
    doc.lines = m_lines.lines();
    // Without a session the user, till and branch keep the document's defaults.
    if (hasSession()) {
        doc.userId = session().user.id;
        doc.tillNo = session().tillNo;
        doc.branchNo = session().branch.branchNo;
    }
    doc.at = Clock::now();
    // Declared outside the block so that the busy pointer is gone before a refusal is shown.
    std::variant<SavedWriteOff, WriteOffRefusal> out;
    {
        ui::BusyPointer busy;
        // The qualifier is needed: inside this method the bare name would find the window's own
        // SaveWriteOff().
        out = stock::SaveWriteOff(db(), doc, [] {
            // The authoriser of this save (0 when nobody was asked), never one
            // left by an earlier authorisation.
            const GateGrant grant = passGateNamingAuthoriser(Gate::CheckAuthorisation);
            // A grant with authoriser 0 and a refusal are different answers: the first passes 0,
            // the second no value.
            return grant.granted ? std::optional<int>(grant.authoriserId) : std::nullopt;
        });
    }
    if (const auto* r = std::get_if<WriteOffRefusal>(&out)) {
        r->show();
        return;
    }
    const SavedWriteOff& saved = std::get<SavedWriteOff>(out);
    // Emptied only once the save went through; after a refusal the lines are still there to be
    // saved again.
    m_lines.clear();
    txtProduct->clear();
    // Kept in a member because tick() repeats it in front of the document's name.
    m_savedWhat = QStringLiteral("%1 %2 saved")
                      .arg(m_kind == WriteOffKind::Breakages ? QStringLiteral("Breakage write-off") : QStringLiteral("Expired stock write-off"))
                      .arg(saved.docNo);
    m_status->say(saved.stockLeft ? m_savedWhat + QStringLiteral("; its document prints in a moment")
                                  : m_savedWhat + QStringLiteral("; it waits for the stock exit confirmation"));
    // Stock that has not left yet starts no print: its document waits for the confirmation the
    // status line speaks of.
    if (saved.stockLeft) {
        m_printTransNo = saved.transNo;
        // Each setOverrideCursor() needs its own restore. Two saves before the print set the
        // cursor once, and the single restore in tick() is enough.
        if (!m_waitCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
        Timer.start();
    }
}

void frmWriteOff::reprint()
{
    // The button is already off in this case; the test holds for direct calls as well.
    if (m_setup.reauthorize) return;
    const auto chosen = WindowRegistry::instance().openModal(pos::kTransNo, pos::ReprintSearch{kWriteOffCategory});
    // A transaction number of 0 counts as nothing chosen.
    if (!chosen || chosen->transNo == 0) return;
    m_printTransNo = chosen->transNo;
    m_savedWhat = QStringLiteral("Transaction %1 reprinted").arg(chosen->transNo);
    if (!m_waitCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    m_waitCursor = true;
    Timer.start();
}

// Prints whatever m_printTransNo names, so a saved and a reprinted document take the same way. The
// result is what tick() shows in the status line.
QString frmWriteOff::PrintFile()
{
    ExitDocumentContext c;
    if (hasSession()) c.branchNo = session().branch.branchNo;
    c.useForexFactor = m_setup.useForexFactor;
    return printExitDocument(db(), writeOffDocument(m_kind, m_printTransNo, c));
}

void frmWriteOff::tick()
{
    // Matters when tick() is called directly: a timeout still waiting would print the document a
    // second time.
    Timer.stop();
    QString file;
    if (ui::runGuarded([&] { file = PrintFile(); }, ui::ErrorBox::TwoBlanks))
        m_status->say(QStringLiteral("%1; document %2").arg(m_savedWhat, ui::printedTo(file)), file);
    // Outside the test above, so the pointer comes back whether or not the print went through.
    if (m_waitCursor) {
        m_waitCursor = false;
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace qm::stock
