/*
 * Carries a stock receipt from the keyed line to the printed document, leaving prices, totals and
 * the save itself to the derived window. A product search fills the visible and hidden boxes, the
 * derived window prices the line, and takeLine() puts it in m_table and in the grid, whose rows
 * must keep the same order. post() writes the document, empties the lines and arms the print
 * timer, and tick() prints. The wait pointer set on arming is taken off again by tick() or by
 * closing the window. A derived window has to call addLines() before it takes or clears lines,
 * because dgCode is null until then.
 */
#include "stock/ui/receiptwindow.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/ui/figurebox.h"
#include "core/ui/maskeddatebox.h"
#include "core/ui/windowregistry.h"
#include "sale/quantityrule.h"
#include "stock/goodsreceived.h"
#include "stock/labels.h"
#include "stock/ui/productbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>

namespace qm::stock {

// Creates the boxes and wires their checks. The handlers reach virtual methods, some of them pure,
// such as DeriveSellingPrice(), so they may run only once the derived window is built; here they
// are just stored for later events.
ReceiptWindow::ReceiptWindow(const QString& name, const QString& caption, Texts texts, QWidget* parent)
    : CaptureWindow(name, caption, parent), m_texts(std::move(texts))
{
    setMaximisable(false);
    const auto box = [this](const QString& boxName, int maxLength = 0) { return ui::namedEdit(this, boxName, maxLength); };
    txtProduct = box(QStringLiteral("txtProduct"));
    txtVATCode = box(QStringLiteral("txtVATCode"));
    txtPackSize = box(QStringLiteral("txtPackSize"));
    txtTaxPecent = box(QStringLiteral("txtTaxPecent"));
    TxtMarkUp = box(QStringLiteral("TxtMarkUp"));
    cboBinLocation = new QComboBox(this);
    cboBinLocation->setObjectName(QStringLiteral("cboBinLocation"));
    cboBinLocation->setEnabled(false);  // the warehouse comes from the product pick list
    TxtInvNo = box(QStringLiteral("TxtInvNo"), 10);
    txtCurrencyExchangeRate = box(QStringLiteral("txtCurrencyExchangeRate"));
    dtpInvDate = ui::namedDateEdit(this, QStringLiteral("dtpInvDate"));
    txtBatchNo = box(QStringLiteral("txtBatchNo"), 30);
    mskExpiryDate = ui::namedMaskedDate(this, QStringLiteral("mskExpiryDate"));
    txtQtyFull = box(QStringLiteral("txtQtyFull"), 15);
    txtQtyLoose = box(QStringLiteral("txtQtyLoose"), 15);
    TxtCost = box(QStringLiteral("TxtCost"));
    txtSelling = box(m_texts.sellingName);
    TxtPriceB4Tax = box(QStringLiteral("TxtPriceB4Tax"));
    TxtReceivedTot = box(QStringLiteral("TxtReceivedTot"));
    for (QLineEdit* e : {txtPackSize, txtTaxPecent, TxtMarkUp, TxtPriceB4Tax, TxtReceivedTot}) ui::lockBox(e);
    for (QLineEdit* e : {TxtCost, txtSelling, TxtPriceB4Tax, TxtReceivedTot}) e->setAlignment(Qt::AlignRight);
    // These hidden boxes are the window's working state, kept as text: product code, warehouse id,
    // first authoriser and last document number. Readers turn them back with wholeNumberOf() and
    // choose for themselves what an empty box means.
    TxtPCode = ui::hiddenEdit(this, QStringLiteral("TxtPCode"));
    TxtPCode->setEnabled(false);
    txtBinLocationId = ui::hiddenEdit(this, QStringLiteral("txtBinLocationId"));
    txtAuthorizedBy = ui::hiddenEdit(this, QStringLiteral("txtAuthorizedBy"));
    txtDocNo = ui::hiddenEdit(this, QStringLiteral("txtDocNo"));

    m_printTimer = new StockPrintTimer([this](const StockPrintTimer::Armed& a) { ui::runGuarded([this, a] { tick(a); }); }, this);

    // Enter on a changed product searches; Enter on the product as it stands
    // moves on. A full quantity that is no number becomes 1 as the operator
    // moves on, the focus kept; Accept refuses it as typed ("Enter valid
    // quantity figures").
    m_entry = std::make_unique<ui::LineEntry>(ui::LineEntrySetup{
        .code = txtProduct,
        .lookUp = [this] { productEntered(); },
        .lookUpOnLeaving = false,
        .enterUnchanged = [this] { focusNextChild(); },
        .full = txtQtyFull,
        .checkFull =
            [this] {
                // The test is whether the text is a number at all, not how large it is, so a
                // quantity of 0 passes here.
                if (numberOf(txtQtyFull->text())) return ui::Leave::Taken;
                return ui::commandJudges([this] {
                    txtQtyFull->setText(QStringLiteral("1"));
                    return ui::Leave::Refused;
                });
            },
        .loose = txtQtyLoose,
    });
    m_entry->check(TxtCost, [this] { return DeriveSellingPrice() ? ui::Leave::Taken : ui::Leave::Refused; });
    ui::onFocusIn(txtSelling, [this] {
        // Remembers the price on entering the box, for putSellingBack() to restore. Text that is
        // no number is remembered as zero.
        m_savedSellingPrice = numberOf(txtSelling->text()).value_or(Money());
        txtSelling->selectAll();
    });
    ui::onLeaving(txtSelling, [this] { return sellingPriceCheck(); });
    ui::limitFigures({txtQtyFull, txtQtyLoose}, Figure::Quantity, m_texts.error);
    ui::limitFigures({TxtCost, txtSelling}, Figure::Cost, m_texts.error);
}

// The grid has seven columns but five labels: columns 5 and 6 carry the pack size and the product
// code again. The order has to agree with the cells built in addGridRow() and with columns 2 and
// 4, which changeLineQuantity() rewrites.
void ReceiptWindow::addLines(std::span<const int> twips, ui::ZeroWidth zero)
{
    dgCode = new QTableWidget(0, 7, this);
    dgCode->setObjectName(QStringLiteral("dgCode"));
    ui::setColumnTwips(dgCode, twips, zero);
    setLines(dgCode, {{0, QStringLiteral(" Code"), QStringLiteral("lblPCode")},
                      {1, QStringLiteral(" Description"), QStringLiteral("lblDesc")},
                      {2, QStringLiteral(" Quantity"), QStringLiteral("lblQuantity")},
                      {3, QStringLiteral("Unit Cost "), QStringLiteral("lblcost"), Qt::AlignRight},
                      {4, QStringLiteral("Total "), QStringLiteral("lbltotal"), Qt::AlignRight}});
    ui::onKey(dgCode, Qt::Key_Delete, [this] { deleteLine(); });
}

void ReceiptWindow::addReceiptKeys(std::optional<ui::Command> own)
{
    // F3 from a box of the line leaves it first, as a click on Accept does:
    // the cost and the selling price are checked on the line Accept takes.
    const ui::Command accept = ui::acceptCommand([this] { this->accept(); });
    // The this-> is needed: the local variable is already in scope inside its own initialiser and
    // hides the method of the same name. The same goes for the commands below.
    const ui::Command talker{QStringLiteral("&Talker (F4)"), QStringLiteral("CmdPrintShelfTalker"), [this] { this->talker(); }, Qt::Key_F4};
    const ui::Command reprint{QStringLiteral("&Reprint (F9)"), QStringLiteral("cmdReprint"), [this] { this->reprint(); }, Qt::Key_F9};
    const ui::Command save{QStringLiteral("&Save (F2)"), QStringLiteral("CmdSave"), [this] { this->save(); }, Qt::Key_F2};
    const ui::Command cancel = ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), [this] { this->cancel(); }, Qt::Key_F6});
    const ui::Command close = ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("CmdClose"), [this] { this->close(); }, Qt::Key_F7});
    m_commands = own ? addKeys({accept, talker, reprint, save, cancel, close, *own}, nullptr, QSize(114, 30))
                     : addKeys({accept, talker, reprint, save, cancel, close}, nullptr, QSize(114, 30));
}

QString ReceiptWindow::branchNo() const { return sessionOrNobody().branch.branchNo; }

// Keeps the list for showWarehouse(), which finds a name by its id. The names are appended to the
// combo box, so a second call would list them twice.
void ReceiptWindow::loadWarehouses()
{
    m_warehouses = warehouses(db());
    for (const Warehouse& w : m_warehouses) cboBinLocation->addItem(w.name);
    if (!m_warehouses.isEmpty()) cboBinLocation->setCurrentIndex(0);
}

// The first authoriser is stored as 0 when two are not wanted, when there was no opening gate, or
// when that gate asked nobody. authorisers() later compares the second person with this value.
void ReceiptWindow::takeFirstAuthoriser(bool authorisedByTwo, const std::optional<Authorisation>& opening)
{
    const int first = authorisedByTwo && opening && opening->asked ? opening->by : 0;
    txtAuthorizedBy->setText(QString::number(first));
}

// An empty or unknown id matches no warehouse and leaves the combo box showing what it showed
// before.
void ReceiptWindow::showWarehouse()
{
    const int id = wholeNumberOf(txtBinLocationId->text()).value_or(0);
    for (const Warehouse& w : m_warehouses)
        if (w.id == id) cboBinLocation->setCurrentText(w.name);
}

// The question about unsaved lines comes first, so a refused close leaves an armed print still
// waiting. The pointer is restored only for an armed timer, which pairs it with the one set in
// post() or armReprint().
void ReceiptWindow::closeEvent(QCloseEvent* e)
{
    if (!ui::mayLeaveLines(m_table.count())) {
        e->ignore();
        return;
    }
    // A document waiting for its tick is not printed: Reprint prints it later.
    if (m_printTimer->isArmed()) {
        m_printTimer->cancel();
        m_progress.hide();
        QApplication::restoreOverrideCursor();
    }
    CaptureWindow::closeEvent(e);
}

bool ReceiptWindow::productSearch()
{
    if (!takeBarcodeSearch(txtProduct)) return false;
    // Must follow the barcode check, which may have replaced the text with a product code.
    // Recording the replaced text lets the next Enter count the product as unchanged and move on
    // instead of searching again.
    m_entry->setLookedUp(txtProduct->text());
    const auto picked = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text()});
    if (!picked) {
        offerNewProduct(m_texts.title);
        return false;
    }
    TxtPCode->setText(QString::number(picked->productCode));
    txtPackSize->setText(fmt::plain(picked->packSize));
    txtBinLocationId->setText(QString::number(picked->warehouseId));
    // Runs last, so the derived window finds the code, pack size and warehouse id of the new pick
    // already in their boxes.
    productPicked();
    return true;
}

std::optional<Money> ReceiptWindow::keyedCost()
{
    txtQtyFull->selectAll();
    const auto cost = numberOf(TxtCost->text());
    if (!cost) msgBox(QStringLiteral("Enter Numeric Value for Cost"), m_texts.error, MsgIcon::Warning);
    return cost;
}

void ReceiptWindow::raiseToMarkup(const MarkupPrices& prices)
{
    const auto markup = numberOf(TxtMarkUp->text());
    const auto vat = numberOf(txtTaxPecent->text());
    if (!txtProduct->text().isEmpty() && !TxtPCode->text().isEmpty() && markup && vat) {
        // When the calculation returns nothing, both prices stay as they are. A selling price that
        // is no number goes into it as zero.
        if (const auto p = prices(*markup, *vat, numberOf(txtSelling->text()).value_or(Money()))) {
            TxtPriceB4Tax->setText(fmt::money(p->priceB4Tax));
            txtSelling->setText(fmt::money(p->selling));
        }
    }
    // This looks for empty boxes, whereas the test above wants numbers. A mark-up that is no
    // number therefore leaves the prices alone without a message.
    if (txtProduct->text().isEmpty() || txtTaxPecent->text().isEmpty())
        msgBox(QStringLiteral("First select product to receive"), m_texts.error, MsgIcon::Information);
}

// Equal is not above: cost 10 with selling 10 gives false. A cost that cannot be read counts as
// zero, so a selling price above zero then passes.
bool ReceiptWindow::sellingAboveCost(Money selling) const { return selling > numberOf(TxtCost->text()).value_or(Money()); }

ui::Leave ReceiptWindow::putSellingBack(const QString& why)
{
    msgBox(why, m_texts.error, MsgIcon::Warning);
    return ui::putBack(txtSelling, fmt::money(m_savedSellingPrice));
}

// A VAT of 0 is still a known rate and recalculates the price before tax; only a missing one
// leaves that box unchanged.
void ReceiptWindow::showSelling(Money selling, std::optional<Money> vat)
{
    if (vat) TxtPriceB4Tax->setText(fmt::money(ReceiptPrices::priceB4Tax(selling, *vat)));
    txtSelling->setText(fmt::money(selling));
    txtSelling->selectAll();
}

// The table decides first, and a refused line reaches neither grid nor totals. This keeps grid row
// n standing for line n of m_table, which deleteLine() and changeLineQuantity() rely on when they
// use the row as an index.
bool ReceiptWindow::takeLine(const ReceiptLine& line)
{
    if (!m_table.accept(line)) {
        tableFullRefusal().show();
        return false;
    }
    addGridRow(line);
    showTotals();
    return true;
}

void ReceiptWindow::nextLine()
{
    resetLineFields();
    txtProduct->setFocus();
}

void ReceiptWindow::addGridRow(const ReceiptLine& l)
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
    // Makes the new row the current one, so Delete or a quantity change acts on the line just
    // taken.
    dgCode->setCurrentCell(row, 0);
    dgCode->scrollToBottom();
}

void ReceiptWindow::resetLineFields()
{
    // An empty product code is how raiseToMarkup() knows that the line has no product yet. The
    // hidden warehouse id is not cleared here, so it keeps the last pick until another replaces
    // it.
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
}

void ReceiptWindow::deleteLine()
{
    const int row = dgCode->currentRow();
    // Qt gives -1 as the current row when none is selected, hence the lower bound.
    if (m_table.isEmpty() || row < 0 || row >= m_table.count()) return;
    // A copy, because lineDeleted() receives the line after it has left the table, when a
    // reference to it would no longer hold.
    const ReceiptLine gone = m_table.at(row);
    m_table.removeAt(row);
    dgCode->removeRow(row);
    showTotals();
    lineDeleted(gone);
}

bool ReceiptWindow::changeLineQuantity()
{
    const int row = dgCode->currentRow();
    if (dgCode->rowCount() == 0 || row < 0 || row >= m_table.count()) return false;
    const auto units = WindowRegistry::instance().openModal(pos::kReQty, m_table.at(row).units);
    if (units) {
        // The new units are tried on a copy, so the limit message can be shown while the table
        // still holds the old quantity. The table itself changes only through changeUnits(), and
        // the cells are rewritten only when that succeeds.
        ReceiptLine changed = m_table.at(row);
        changed.units = *units;
        if (const auto refused = firstBeyondLimit(changed.figures())) msgBox(*refused, m_texts.error, MsgIcon::Warning);
    }
    if (units && m_table.changeUnits(row, *units)) {
        const ReceiptLine& l = m_table.at(row);
        dgCode->item(row, 2)->setText(fmt::plain(l.units));
        dgCode->item(row, 4)->setText(fmt::money(l.value()));
        showTotals();
        quantityChanged(l);
    }
    dgCode->setCurrentCell(row, 0);
    txtProduct->setFocus();
    // True says that there was a line to work on, even when the quantity dialog was cancelled or
    // the new figure was not taken.
    return true;
}

void ReceiptWindow::clearLines()
{
    m_table.clear();
    dgCode->setRowCount(0);
    showTotals();
}

// With neither setting the gate is skipped and `first` is returned with 0 as the second. With
// enforce alone, whoever passes the gate becomes the first authoriser. With byTwo, the first comes
// from txtAuthorizedBy and the gate supplies the second: 7 in the box and 9 at the gate give 7 and
// 9, while 7 at both is refused. An empty box counts as 0.
std::optional<ReceiptWindow::Authorisers> ReceiptWindow::authorisers(bool enforce, bool byTwo, int first)
{
    if (!enforce && !byTwo) return Authorisers{first, 0};
    const GateGrant grant = passGateNamingAuthoriser(Gate::CheckAuthorisation);
    if (!grant.granted) return std::nullopt;
    if (!byTwo) {
        txtAuthorizedBy->setText(QString::number(grant.authoriserId));
        return Authorisers{grant.authoriserId, 0};
    }
    const int named = wholeNumberOf(txtAuthorizedBy->text()).value_or(0);
    if (named == grant.authoriserId) {
        msgBox(QStringLiteral("First Authorizer cannot not be the same as second authorizer"), QStringLiteral("Receiving Error"),
               MsgIcon::Warning);
        return std::nullopt;
    }
    return Authorisers{named, grant.authoriserId};
}

bool ReceiptWindow::post(const QString& step, const std::function<std::variant<qint64, ReceiptRefusal>()>& write)
{
    // A document that is not saved takes the progress window down with it.
    ui::ProgressUntilKept shown{m_progress};
    m_progress.report(step, 30);
    std::variant<qint64, ReceiptRefusal> out;
    {
        // The inner block ends the busy pointer as soon as the write returns, before a refusal
        // puts up its message.
        ui::BusyPointer busy;
        out = write();
    }
    if (const auto* r = std::get_if<ReceiptRefusal>(&out)) {
        m_progress.hide();
        r->show();
        return false;
    }
    // From here the progress window outlives this function and stays up until tick() or
    // closeEvent() hides it.
    shown.keep();
    m_progress.report(QString(), 100);
    const qint64 transNo = std::get<qint64>(out);
    // Set before the lines are emptied and kept afterwards, since talker() uses it to open the
    // labels of this document.
    txtDocNo->setText(QString::number(transNo));
    clearLines();
    txtProduct->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The request is built now, so the tick works from this document's number whatever is keyed
    // meanwhile. The false marks a fresh save, for which tick() obeys m_printDocuments.
    m_printTimer->arm({printRequest(transNo), false});
    return true;
}

// Until this is called both switches are false, so a save ends in the "not printed" message.
// Reprints print regardless of the first switch.
void ReceiptWindow::setPrinting(bool printDocuments, bool ratedValues)
{
    m_printDocuments = printDocuments;
    m_ratedValues = ratedValues;
}

StockPrintRequest ReceiptWindow::printRequest(qint64 transNo) const
{
    StockPrintRequest r;
    r.kind = m_texts.kind;
    r.transNo = transNo;
    r.branchNo = branchNo();
    r.ratedValues = m_ratedValues;
    return r;
}

// An armed reprint prints even where documents are switched off, because the operator asked for
// it; a save there shows the message instead. The printing has its own guard, so an error in it is
// reported here and the pointer and progress window are still put right afterwards.
void ReceiptWindow::tick(const StockPrintTimer::Armed& armed)
{
    if (m_texts.pointerFirst) QApplication::restoreOverrideCursor();
    if (m_printDocuments || armed.reprint)
        ui::runGuarded([&armed] { printStockDocument(db(), armed.request); }, ui::ErrorBox::TwoBlanks);
    else
        msgBox(m_texts.notPrinted, m_texts.title, MsgIcon::Information);
    if (!m_texts.pointerFirst) QApplication::restoreOverrideCursor();
    m_progress.hide();
}

// Without a document number, as before the first save, the window still opens, with the document's
// number left at its default.
void ReceiptWindow::talker()
{
    LabelDocument doc;
    if (const auto n = wholeNumberOf(txtDocNo->text())) doc.transNo = *n;
    WindowRegistry::instance().showHandingOver(kShelfTalker, doc);
}

std::optional<pos::ReprintDocument> ReceiptWindow::askReprint() const
{
    return WindowRegistry::instance().openModal(pos::kTransNo, pos::ReprintSearch{reprintCategory(m_texts.kind)});
}

// Nothing is set when no document was chosen, so the wait pointer cannot be left on without a tick
// to remove it. The true marks a reprint, and the lines being keyed are left alone.
void ReceiptWindow::armReprint(const std::optional<pos::ReprintDocument>& found)
{
    if (!found || found->transNo == 0) return;
    m_printTimer->arm({printRequest(found->transNo), true});
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void ReceiptWindow::reprint() { armReprint(askReprint()); }

}  // namespace qm::stock
