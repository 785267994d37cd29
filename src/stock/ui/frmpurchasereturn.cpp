/*
 * Collects the goods of one return to a supplier, saves them as one document and arms the print of
 * its voucher. A product search fills the entry boxes, accept() has parseReturnEntry turn their
 * texts into a line of m_lines, and save() builds the document from those lines and the header
 * boxes. opened() has to run first, because the settings in m_setup steer the authorisation, the
 * stock limit, the reprint and the print. m_picked and m_supplierPicked pair a code with what its
 * look-up read, and are used only while the code in the box is still the same. m_stockOnHand
 * belongs to the product last looked up.
 */
#include "stock/ui/frmpurchasereturn.h"

#include "core/globals.h"

#include "catalogue/chosensupplier.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "pos/productlists.h"
#include "sale/quantityrule.h"
#include "stock/receiptrules.h"
#include "stock/ui/productbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qm::stock {

namespace {

const QString kPurchaseReturnError = QStringLiteral("Purchase Return Error");

}  // namespace

frmPurchaseReturn::frmPurchaseReturn(QWidget* parent)
    : ExitWindow(QStringLiteral("frmPurchaseReturn"), QStringLiteral("Purchase Return"), QStringLiteral("voucher"), parent)
{
    setDesignSize(QSize(700, 560));
    fmeReturn = addFrame(QStringLiteral("fmeReturn"));
    const auto box = [this](const char* name, int maxLength = 0) { return ui::namedEdit(fmeReturn, QString::fromLatin1(name), maxLength); };
    txtProduct = box("txtProduct");
    txtPackSize = box("txtPackSize", 5);
    txtVATCode = box("txtVATCode");
    txtTaxPecent = box("txtTaxPecent", 5);
    txtSupplier = box("txtSupplier");
    txtInvNo = box("txtInvNo", 10);
    txtGrnNo = box("txtGrnNo", 8);
    txtQtyFull = box("txtQtyFull", 15);
    txtQtyLoose = box("txtQtyLoose", 15);
    TxtCost = box("TxtCost", 20);
    txtSelling = box("txtSelling", 20);
    txtTotal = box("txtTotal");
    for (QLineEdit* e : {txtPackSize, txtTaxPecent, txtTotal}) ui::lockBox(e);
    // The price comes from the product look-up and is not keyed. Click focus lets the mouse select
    // it while Tab passes it by.
    txtSelling->setReadOnly(true);
    txtSelling->setFocusPolicy(Qt::ClickFocus);
    for (QLineEdit* e : {TxtCost, txtSelling, txtTotal}) e->setAlignment(Qt::AlignRight);
    dtpInvDate = ui::namedDateEdit(fmeReturn, QStringLiteral("dtpInvDate"));
    cboBinLocation = new QComboBox(fmeReturn);
    cboBinLocation->setObjectName(QStringLiteral("cboBinLocation"));
    // The operator cannot choose here while the box is disabled; the look-up sets the warehouse
    // and showWarehouse() displays it.
    cboBinLocation->setEnabled(false);
    // These boxes hold the codes behind the names on show, as text. Their readers supply a value
    // for an empty or unreadable one: the product look-up takes warehouse 1, save() takes 0 for
    // the supplier and the authoriser.
    txtSuppCode = ui::hiddenEdit(this, QStringLiteral("txtSuppCode"));
    txtBinLocationId = ui::hiddenEdit(this, QStringLiteral("txtBinLocationId"));
    txtPCode = ui::hiddenEdit(this, QStringLiteral("txtPCode"));
    txtPCode->setMaxLength(50);
    txtPCode->setEnabled(false);
    txtAuthorizedBy = ui::hiddenEdit(this, QStringLiteral("txtAuthorizedBy"));

    // The tax code, its rate and the sign after it share one place of the row.
    lblVATCode = ui::namedLabel(fmeReturn, QString(), QStringLiteral("lblVATCode"), false);
    QWidget* vat = ui::fieldGroup(fmeReturn, {{txtVATCode, 5}, {txtTaxPecent, 5}, {lblVATCode, 2}});
    // The entry fields in six rows.
    addRow({{QStringLiteral("Description "), QStringLiteral("lblProduct"), txtProduct, 70, 3}}, fmeReturn);
    addRow({{QStringLiteral("Pack Size "), QStringLiteral("lblPackSize"), txtPackSize, 8},
            {QStringLiteral("VAT Code"), QStringLiteral("lblVATCodeCaption"), vat},
            {QStringLiteral("Supplier "), QStringLiteral("lblSupplier"), txtSupplier, 26}},
           fmeReturn);
    addRow({{QStringLiteral("Warehouse "), QStringLiteral("lblWarehouse"), cboBinLocation, 20},
            {QStringLiteral("Invoice No "), QStringLiteral("lblInvNo"), txtInvNo, 13},
            {QStringLiteral("GRV No "), QStringLiteral("lblGrnNo"), txtGrnNo, 11}},
           fmeReturn);
    addRow({{QStringLiteral("Invoice Date "), QStringLiteral("lblInvDate"), dtpInvDate, 15},
            {QStringLiteral("Qty -Full "), QStringLiteral("lblQtyFull"), txtQtyFull, 11},
            {QStringLiteral("Qty -Loose "), QStringLiteral("lblQtyLoose"), txtQtyLoose, 11}},
           fmeReturn);
    addPriceRows(fmeReturn, [this] { accept(); }, [this] { reprint(); });

    static constexpr int kWidths[] = {750, 2650, 1300, 1800, 1800, 0, 0};
    dgCode = addDocumentLines(&m_lines, kWidths, {"lblPCode", "lblDesc", "lblQuantity", "lblcost", "lbltotal"});

    addFootKeys([this] { save(); }, [this] { cancel(); });

    // Enter checks the barcode first, looks a new text up and moves on.
    m_entry = std::make_unique<ui::LineEntry>(ui::LineEntrySetup{
        .code = txtProduct,
        .lookUp = [this] {
            if (takeBarcodeSearch(txtProduct)) SearchProduct();
        },
        .lookUpLeaving = [this] {
            // Only a false from takeBarcodeSearch holds the operator in the box. A search in which
            // nothing was picked still counts as Taken, unlike in productEntry(), where the focus
            // then stays.
            if (!takeBarcodeSearch(txtProduct)) return ui::refusedMovingOn();
            SearchProduct();
            return ui::Leave::Taken;
        },
        .enter = [this] { productEntry(); },
        .full = txtQtyFull,
        // A full quantity that is no number becomes 1 as the operator moves
        // on, the focus kept; Accept refuses it as typed.
        .checkFull = [this] {
            if (numberOf(txtQtyFull->text())) return ui::Leave::Taken;
            return ui::commandJudges([this] {
                txtQtyFull->setText(QStringLiteral("1"));
                return ui::Leave::Refused;
            });
        },
        .loose = txtQtyLoose,
    });
    m_entry->check(TxtCost, [this] { return costCheck() ? ui::Leave::Taken : ui::Leave::Refused; });
    ui::onFocusIn(txtVATCode, [this] { txtVATCode->selectAll(); });
    ui::onKey(txtVATCode, Qt::Key_Return, [this] { vatCodeEntry(); });
    // The name is remembered on the way in and compared by supplierByName() on the way out, so
    // passing through the box does not open the supplier list.
    ui::onFocusIn(txtSupplier, [this] { m_focusSupplierName = txtSupplier->text(); });
    ui::onFocusOut(txtSupplier, [this] { supplierByName(); });
    ui::onFocusOut(cboBinLocation, [this] { SetWarehouseId(); });
    ui::onFocusOut(txtSelling, [this] {
        // Text that is no number is left as it stands.
        if (const auto s = numberOf(txtSelling->text())) txtSelling->setText(fmt::money(*s));
    });
    ui::onFocusOut(txtGrnNo, [this] { TxtCost->selectAll(); });
    addLineKeys(m_lines, kPurchaseReturnError);
    limitEntryFigures(kPurchaseReturnError);

    const auto& f = m_frameCommands->buttons();
    const auto& b = m_commands->buttons();
    // The indexes need two buttons in the frame row and three in the foot row. Qt passes over the
    // warehouse box while it is disabled.
    ui::tabOrder({txtProduct, txtVATCode, txtSupplier, cboBinLocation, txtInvNo, dtpInvDate, txtGrnNo, txtQtyFull, txtQtyLoose, TxtCost,
                  f[0], f[1], b[0], b[1], b[2], dgCode});
    // No loose units until the operator keys some, as after every accepted
    // line; no tax code until a product is looked up.
    resetEntry();
    txtVATCode->clear();
    // Both document numbers start at 1 and are selected, so the first key typed replaces them.
    txtInvNo->setText(QStringLiteral("1"));
    txtInvNo->selectAll();
    txtGrnNo->setText(QStringLiteral("1"));
    txtGrnNo->selectAll();
    dtpInvDate->setDate(Clock::today());
}

void frmPurchaseReturn::opened()
{
    // Loaded before anything else, since the steps below read it.
    m_setup = loadPurchaseReturnSetup(db());
    // Returns that wait for a confirmation are not reprinted from here; reprint() tests the same
    // flag again.
    m_frameCommands->button(QStringLiteral("cmdReprint"))->setEnabled(!m_setup.reauthorize);
    // The first authoriser is whoever the opening check's dialog named.
    const int first = m_setup.authorisedByTwo && m_opening && m_opening->asked ? m_opening->by : 0;
    txtAuthorizedBy->setText(QString::number(first));
    if (m_setup.tranType == 0)
        msgBox(QStringLiteral("Transaction Type Not Found\rCall Helpdesk For Assistance "), QStringLiteral("Receiving Error"), MsgIcon::Stop);
    for (const Warehouse& w : m_setup.warehouses) cboBinLocation->addItem(w.name);
    if (!m_setup.warehouses.isEmpty()) cboBinLocation->setCurrentIndex(0);
    // Removes one override cursor; Qt ignores the call when none is set.
    QApplication::restoreOverrideCursor();
    txtProduct->setFocus();
}

void frmPurchaseReturn::showWarehouse()
{
    // An unreadable id counts as 0. When no warehouse has the id, the box keeps the name it shows.
    const int id = wholeNumberOf(txtBinLocationId->text()).value_or(0);
    for (const Warehouse& w : m_setup.warehouses)
        if (w.id == id) cboBinLocation->setCurrentText(w.name);
}

void frmPurchaseReturn::SetWarehouseId()
{
    // Warehouse 1 is the fallback when the name shown matches none. Where two warehouses share a
    // name, the first in the list wins.
    int id = 1;
    for (const Warehouse& w : m_setup.warehouses)
        if (w.name == cboBinLocation->currentText()) {
            id = w.id;
            break;
        }
    txtBinLocationId->setText(QString::number(id));
}

void frmPurchaseReturn::productEntry()
{
    // A false from the barcode check ends the entry with the focus kept. After it, a search opens
    // only if the text has changed, so Enter on a product already looked up just moves on.
    if (!takeBarcodeSearch(txtProduct)) return;
    // Nothing picked: the keys stay in the description, where the name is
    // typed again.
    if (m_entry->codeChanged() && !SearchProduct()) return;
    focusNextChild();
}

bool frmPurchaseReturn::SearchProduct()
{
    // True means that a product was picked, even when LookUpProduct() then reports it as not
    // found. The pick has to come first because the look-up reads the code from txtPCode.
    if (!pickProduct(QStringLiteral("Supplier Return"))) return false;
    LookUpProduct();
    return true;
}

void frmPurchaseReturn::LookUpProduct()
{
    if (txtPCode->text().isEmpty()) return;
    // A pack size that is no number goes to the look-up as no value, not as 0.
    const std::optional<Quantity> pack = numberOf(txtPackSize->text());
    const auto p = lookUpReturnProduct(db(), txtPCode->text(), pack, wholeNumberOf(txtBinLocationId->text()).value_or(1));
    if (!p) {
        msgBox(QStringLiteral("Product not found"), QStringLiteral("Supplier Returns"), MsgIcon::Warning);
        // The code and the stock are cleared together, so that accept() cannot work with those of
        // the product shown before.
        txtPCode->clear();
        txtVATCode->clear();
        m_stockOnHand = Quantity();
        return;
    }
    showProduct(p->productCode, p->packSize, p->name, p->taxCode);
    // The code is read back from the box after showProduct(), because accept() compares the pair
    // with that same text.
    m_picked = {txtPCode->text(), p->picked};
    m_stockOnHand = p->onHand;
    const auto tax = returnTaxPercent(db(), p->taxCode);
    // A tax code without a rate shows 0 here, whereas vatCodeEntry() blanks the rate and its sign.
    txtTaxPecent->setText(tax ? fmt::plain(*tax) : QStringLiteral("0"));
    lblVATCode->setText(QStringLiteral("%"));
    // Only the first line proposes a supplier, because one return goes to one supplier. If the
    // first product belongs to supplier 12 and the next to 30, the return stays with 12. The
    // remembered name is set too, so that leaving the box does not take the proposal for a typed
    // change.
    if (m_lines.count() == 0) {
        txtSupplier->setText(p->supplierName);
        txtSupplier->selectAll();
        txtSuppCode->setText(QString::number(p->supplierCode));
        m_supplierPicked = {txtSuppCode->text(), p->supplierPicked};
        m_focusSupplierName = p->supplierName;
    }
    txtSelling->setText(fmt::money(p->selling));
    // The quantity has to be in its box before showLineCost() runs, which multiplies the two
    // boxes: a cost of 12.50 gives a total of 12.50.
    txtQtyFull->setText(QStringLiteral("1"));
    // From here the cost is held with two decimals, and the line takes it so.
    TxtCost->setText(fmt::money(p->cost));
    showLineCost();
    txtBinLocationId->setText(QString::number(p->warehouse));
    showWarehouse();
    txtVATCode->setFocus();
}

void frmPurchaseReturn::vatCodeEntry()
{
    // Text that is no number leaves the rate as it was, and a number without a rate blanks it. The
    // focus moves on either way.
    if (const auto code = wholeNumberOf(txtVATCode->text())) {
        const auto tax = returnTaxPercent(db(), *code);
        txtTaxPecent->setText(tax ? fmt::plain(*tax) : QString());
        lblVATCode->setText(tax ? QStringLiteral("%") : QString());
    }
    focusNextChild();
}

void frmPurchaseReturn::supplierByName()
{
    if (txtSupplier->text() == m_focusSupplierName) return;
    // The old code goes before the list opens. If the operator then picks nothing, no code is
    // left, rather than the former supplier's code under a new name.
    txtSuppCode->clear();
    const auto chosen = WindowRegistry::instance().openModal(catalogue::kSupplierNames, catalogue::SupplierSearch{txtSupplier->text()});
    // Remembered even when nothing was picked, so that leaving the box again with the same text
    // does not reopen the list.
    m_focusSupplierName = txtSupplier->text();
    if (!chosen) return;
    txtSuppCode->setText(QString::number(chosen->code));
    LookUpSupplierByCode();
}

void frmPurchaseReturn::LookUpSupplierByCode()
{
    // The supplier shown is the one every row of the return carries, also
    // when it is chosen after lines were accepted.
    if (txtSuppCode->text().isEmpty()) return;
    const auto code = wholeNumberOf(txtSuppCode->text());
    // A code that is no number takes the same path as one that is not on file: both boxes are
    // cleared and the message shows.
    const auto s = code ? returnSupplier(db(), *code) : std::nullopt;
    if (!s) {
        txtSupplier->clear();
        txtSuppCode->clear();
        msgBox(QStringLiteral("Supplier not found"), kPurchaseReturnError, MsgIcon::Information);
    } else {
        txtSuppCode->setText(QString::number(s->code));
        m_supplierPicked = {txtSuppCode->text(), s->picked};
        txtSupplier->setText(s->name);
        txtSupplier->selectAll();
    }
    // Taken after the box has its final text, so the name set here does not count as a change by
    // the operator.
    m_focusSupplierName = txtSupplier->text();
}

void frmPurchaseReturn::showLineCost()
{
    const auto cost = numberOf(TxtCost->text());
    const auto full = numberOf(txtQtyFull->text());
    // With either figure unreadable the total keeps its last value. Loose units are not part of
    // it: a cost of 2.35 and 3 full units show 7.05 whatever the loose box holds.
    if (!cost || !full) return;
    txtTotal->setText(fmt::money(cost->mul(*full, Rounding::HalfAwayFromZero)));
}

bool frmPurchaseReturn::costCheck()
{
    // A refused cost leaves the total untouched, and the false keeps the focus in the box through
    // the check set in the constructor.
    if (!costTaken(kPurchaseReturnError, fmt::cost)) return false;
    showLineCost();
    return true;
}

void frmPurchaseReturn::accept()
{
    // The texts go over unparsed and parseReturnEntry decides what is valid. What the look-up read
    // goes along only if the code in the box is the one it was read for.
    const ReturnEntry entry{txtPCode->text(), txtProduct->text(), txtQtyFull->text(),  txtQtyLoose->text(), txtPackSize->text(),
                            TxtCost->text(),  txtSelling->text(), txtVATCode->text(),  txtSuppCode->text(), txtInvNo->text(),
                            txtBinLocationId->text(), m_picked.first == txtPCode->text() ? m_picked.second : std::nullopt};
    const auto out = parseReturnEntry(entry, m_setup.disableSaleIntoNegative, m_stockOnHand, m_lines.count());
    if (const auto* r = std::get_if<ReturnRefusal>(&out)) {
        r->show();
        if (r->field == ReturnField::InvoiceNo) txtInvNo->setFocus();
        // Beyond the stock, the boxes are set to what can be returned, all as loose units: with 7
        // on hand they show 0 full and 7 loose, with none or less 0 and 0. No line is added until
        // the operator accepts again.
        if (r->beyondStock) {
            txtQtyFull->setText(QStringLiteral("0"));
            txtQtyLoose->setText(m_stockOnHand > Quantity() ? fmt::plain(m_stockOnHand) : QStringLiteral("0"));
        }
        return;
    }
    if (!numberOf(txtGrnNo->text())) txtGrnNo->setText(QStringLiteral("0"));
    m_lines.append(std::get<ReturnLine>(out));
    // Rows count from 0, so after the third line row 2 becomes current.
    dgCode->setCurrentIndex(m_lines.index(m_lines.count() - 1, 0));
    dgCode->scrollToBottom();
    resetEntry();
    // The figure belonged to the product just accepted; it stays at zero until the next look-up
    // sets it.
    m_stockOnHand = Quantity();
    txtProduct->clear();
    txtProduct->setFocus();
}

void frmPurchaseReturn::cancel()
{
    // The entry boxes are reset whatever the answer. The accepted lines and the supplier go only
    // on a Yes.
    resetEntry();
    if (askYesNo(QStringLiteral("Do you want to void the return"), QStringLiteral("Purchase Return"), MsgIcon::Question, true)) {
        m_lines.clear();
        txtSupplier->clear();
        txtSuppCode->clear();
        m_focusSupplierName.clear();
    }
    txtProduct->clear();
    txtProduct->setFocus();
}

void frmPurchaseReturn::save()
{
    PurchaseReturnDocument doc;
    doc.tranType = m_setup.tranType;
    doc.supplierCode = wholeNumberOf(txtSuppCode->text()).value_or(0);
    // After a change of supplier code the earlier look-up no longer belongs to it, so the field is
    // left unset.
    if (m_supplierPicked.first == txtSuppCode->text()) doc.supplierPicked = m_supplierPicked.second;
    // Every row takes the invoice the header shows now, also when its boxes
    // changed after lines were accepted.
    if (!numberOf(txtGrnNo->text())) txtGrnNo->setText(QStringLiteral("0"));
    doc.invoice = returnInvoice(txtInvNo->text(), dtpInvDate->date(), txtGrnNo->text());
    doc.reauthorize = m_setup.reauthorize;
    doc.refuseBeyondStock = m_setup.disableSaleIntoNegative;
    doc.lines = m_lines.lines();
    doc.authoriserTwo = wholeNumberOf(txtAuthorizedBy->text()).value_or(0);
    stamp(doc);
    doc.lineWritten = [this] { m_progress.report(QString(), 80); };
    // A return that is not saved takes the progress window down with it.
    ui::ProgressUntilKept shown{m_progress};
    // Declared outside the block so that the result outlives the busy pointer, which ends with the
    // block, before a refusal shows its message.
    std::variant<SavedPurchaseReturn, ReturnRefusal> out;
    {
        ui::BusyPointer busy;
        out = SavePurchaseReturn(db(), doc, m_setup.authorisedByTwo, [this] {
            // The authoriser of this save (0 when nobody was asked), never one
            // left by an earlier authorisation.
            const GateGrant grant = passGateNamingAuthoriser(Gate::CheckAuthorisation);
            if (grant.granted) m_progress.report(QStringLiteral("Writing Returns"), 30);
            // The two kinds of nothing differ: 0 is a granted authorisation for which nobody was
            // asked, while an empty optional is a refusal.
            return grant.granted ? std::optional<int>(grant.authoriserId) : std::nullopt;
        });
    }
    if (const auto* r = std::get_if<ReturnRefusal>(&out)) {
        // Hidden by hand because the guard acts only at the end of the function, after the message
        // has been answered. The lines and header boxes stay as they are, so the return can be
        // corrected and saved again.
        m_progress.hide();
        r->show();
        if (r->field == ReturnField::InvoiceNo) txtInvNo->setFocus();
        return;
    }
    const SavedPurchaseReturn& saved = std::get<SavedPurchaseReturn>(out);
    m_progress.report(QString(), 100);
    // Cleared only once the return is saved.
    m_lines.clear();
    txtProduct->clear();
    txtSupplier->clear();
    txtSuppCode->clear();
    m_focusSupplierName.clear();
    // Waiting for its confirmation the return prints nothing: the window goes
    // at once; otherwise it stays at 100 until the tick has printed.
    m_savedWhat = QStringLiteral("Purchase return %1 saved").arg(saved.docNo);
    m_status->say(saved.stockLeft ? m_savedWhat + QStringLiteral("; its voucher prints in a moment")
                                  : m_savedWhat + QStringLiteral("; it waits for the stock exit confirmation"));
    // Without keep() the guard takes the progress window down as the function ends, which is what
    // a return awaiting confirmation needs.
    if (saved.stockLeft) {
        shown.keep();
        armPrint(printRequest(saved.transNo), false);
    }
}

StockPrintRequest frmPurchaseReturn::printRequest(qint64 transNo) const
{
    // Shared by save() and reprint(), so both print under the same settings. The document is
    // identified by transNo, not by the docNo shown in the status line.
    StockPrintRequest r;
    r.kind = StockDocumentKind::PurchaseReturn;
    r.transNo = transNo;
    r.branchNo = sessionOrNobody().branch.branchNo;
    r.ratedValues = m_setup.printRatedValues;
    return r;
}

void frmPurchaseReturn::reprint()
{
    if (m_setup.reauthorize) return;
    const auto found = WindowRegistry::instance().openModal(pos::kTransNo, pos::ReprintSearch{reprintCategory(StockDocumentKind::PurchaseReturn)});
    // A closed search and a transaction number of 0 both mean that nothing was chosen.
    if (!found || found->transNo == 0) return;
    // The second argument is true for an earlier return and false for the one just saved.
    armPrint(printRequest(found->transNo), true);
}

}  // namespace qm::stock
