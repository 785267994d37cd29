/*
 * Takes in a delivery from a supplier: each line is keyed, priced, put into m_table and finally
 * posted with the others as one goods received note. A product look-up fills the boxes, accept()
 * turns their text into a line, and save() posts the table under the header as it then stands.
 * Unless AutoSaveSuspended is set, accepted lines are also stored under a temporary number, so an
 * unfinished receipt can be fetched and replayed through accept(). The boxes, hidden ones
 * included, carry the state from step to step, so they must be filled before the method that reads
 * them runs.
 */
#include "stock/ui/frmreceive.h"

#include "catalogue/chosensupplier.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/pagedtablemodel.h"
#include "core/ui/windowregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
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

}  // namespace

frmReceive::frmReceive(QWidget* parent)
    : ReceiptWindow(QStringLiteral("frmReceive"), QStringLiteral("Receive"),
                    {kReceiveTitle, kReceiveError, QStringLiteral("txtSelling"), StockDocumentKind::GoodsReceived,
                     QStringLiteral("Goods Received Successfully.\rSystem is not configured to print GRNs."), false},
                    parent)
{
    setDesignSize(QSize(860, 600));
    txtSupplier = ui::namedEdit(this, QStringLiteral("txtSupplier"));
    TxtGrnNo = ui::namedEdit(this, QStringLiteral("TxtGrnNo"), 10);
    txtCurrencyExchangeRate->setMaxLength(25);
    txtDiscount = ui::namedEdit(this, QStringLiteral("txtDiscount"), 10);
    txtVatTot = ui::namedEdit(this, QStringLiteral("txtVatTot"));
    txtExcluciveTot = ui::namedEdit(this, QStringLiteral("txtExcluciveTot"));
    for (QLineEdit* e : {txtVatTot, txtExcluciveTot}) {
        ui::lockBox(e);
        e->setAlignment(Qt::AlignRight);
    }
    // These hidden boxes hold the supplier code, the currency and the temporary number as text. An
    // empty box means there is none: tempTransNo() then yields nothing, and save() refuses an
    // empty supplier code.
    txtSuppCode = ui::hiddenEdit(this, QStringLiteral("txtSuppCode"));
    txtCurrencyId = ui::hiddenEdit(this, QStringLiteral("txtCurrencyId"));
    txtTempTransNo = ui::hiddenEdit(this, QStringLiteral("txtTempTransNo"));
    chkIsVatIncluded = new QCheckBox(QStringLiteral("VAT Inclusive"), this);
    chkIsVatIncluded->setObjectName(QStringLiteral("chkIsVatIncluded"));
    chkIsVatIncluded->setFocusPolicy(Qt::ClickFocus);
    cboBinLocation->setFocusPolicy(Qt::ClickFocus);
    lblVATCode = ui::namedLabel(this, QString(), QStringLiteral("lblVATCode"), false);
    // The width of the percent sign is reserved up front, because vatCodeLookUp() blanks and
    // refills this label and the row would otherwise shift.
    lblVATCode->setMinimumWidth(lblVATCode->fontMetrics().horizontalAdvance(QStringLiteral("%")));

    // The delivery's header, then the line being keyed.
    addRow({{QStringLiteral("Supplier "), QStringLiteral("lblSupplier"), txtSupplier, 38},
            {QStringLiteral("Invoice No "), QStringLiteral("lblInvNo"), TxtInvNo, 15},
            {QStringLiteral("GRN No "), QStringLiteral("lblGrnNo"), TxtGrnNo, 14}});
    addRow({{QStringLiteral("Invoice Date "), QStringLiteral("lblInvDate"), dtpInvDate, 16},
            {QStringLiteral("Exch Rate "), QStringLiteral("lblExchRate"), txtCurrencyExchangeRate, 12},
            {QStringLiteral("Discount "), QStringLiteral("lblDiscount"), txtDiscount, 9},
            {QString(), QString(), chkIsVatIncluded}});
    addRow({{QStringLiteral("Warehouse "), QStringLiteral("lblWarehouse"), cboBinLocation, 26},
            {QStringLiteral("Batch No "), QStringLiteral("lblBatchNo"), txtBatchNo, 20},
            {QStringLiteral("Expiry "), QStringLiteral("lblExpiry"), mskExpiryDate, 13}});
    addRow({{QStringLiteral("Product "), QStringLiteral("lblProduct"), txtProduct, 52, 2},
            {QStringLiteral("Pack Size "), QStringLiteral("lblPackSize"), txtPackSize, 9}});
    addRow({{QStringLiteral("VAT "), QStringLiteral("lblVAT"), ui::fieldGroup(this, {{txtVATCode, 6}, {txtTaxPecent, 6}, {lblVATCode, 0}})},
            {QStringLiteral("Mark Up % "), QStringLiteral("lblMarkUp"), TxtMarkUp, 9}});
    addRow({{QStringLiteral("Qty -Full "), QStringLiteral("lblQtyFull"), txtQtyFull, 10},
            {QStringLiteral("Qty-Loose "), QStringLiteral("lblQtyLoose"), txtQtyLoose, 10}});
    addRow({{QStringLiteral("Cost Price "), QStringLiteral("lblCost"), TxtCost, 14},
            {QStringLiteral("Price B4Tax "), QStringLiteral("lblPriceB4Tax"), TxtPriceB4Tax, 14},
            {QStringLiteral("Selling Price "), QStringLiteral("lblSelling"), txtSelling, 14}});
    static constexpr int kWidths[] = {750, 2650, 1300, 1800, 2160, 0, 0};
    addLines(kWidths, ui::ZeroWidth::Hides);
    addTotal({QStringLiteral(" Total "), QStringLiteral("lblTotal"), TxtReceivedTot, 15});
    addTotal({QStringLiteral(" VAT "), QStringLiteral("lblVatTot"), txtVatTot, 15});
    addTotal({QStringLiteral(" Sub "), QStringLiteral("lblSub"), txtExcluciveTot, 15});
    // "F10" on its caption: no key opens it.
    addReceiptKeys(ui::Command{QStringLiteral("Fetch (F10)"), QStringLiteral("cmdFindAutoSaved"), [this] { fetch(); }});
    m_commands->buttons()[1]->setFocusPolicy(Qt::ClickFocus);  // Tab passes over Talker
    makeParkedList();

    ui::onFocusIn(txtVATCode, [this] { txtVATCode->selectAll(); });
    // A VAT code that is no number becomes 1 as the operator moves on (its
    // rate looked up); a command given from the box stops on it, as typed,
    // with Accept's word.
    ui::onLeaving(txtVATCode, [this] {
        if (!wholeNumberOf(txtVATCode->text())
            && ui::putBack(txtVATCode, QStringLiteral("1"), [] { msgBox(QStringLiteral("Invalid VAT code"), kReceiveError, MsgIcon::Warning); })
                   == ui::Leave::Refused)
            return ui::Leave::Refused;
        // Runs after the 1 has been put back, so the percentage shown belongs to the code now in
        // the box and not to what was typed.
        vatCodeLookUp();
        return ui::Leave::Taken;
    });
    // The name on entry is what supplierByName() compares with on leaving; an unchanged name opens
    // no search.
    ui::onFocusIn(txtSupplier, [this] { m_savedSupplierName = txtSupplier->text(); });
    ui::onFocusOut(txtSupplier, [this] { supplierByName(); });
    for (QLineEdit* e : {txtCurrencyExchangeRate, txtDiscount})
        ui::onFocusIn(e, [this, e] {
            // One field serves both boxes, since only one has the focus at a time and entering
            // either overwrites it with that box's own text.
            m_savedFieldText = e->text();
            e->selectAll();
        });
    // A rate that is no number, or a discount that is none or above 100,
    // gets back what the box had as the operator moves on; a command takes
    // it as typed (the save refuses a rate that is no number; no command
    // reads the discount, which the cost takes as it is left).
    ui::onLeaving(txtCurrencyExchangeRate, [this] {
        // Unchanged text passes even when it is no number. That matters when no currency is
        // configured, as opened() then leaves this box empty and the operator must still be able
        // to move on.
        if (txtCurrencyExchangeRate->text() == m_savedFieldText || numberOf(txtCurrencyExchangeRate->text())) return ui::Leave::Taken;
        return ui::commandJudges([this] { return ui::putBack(txtCurrencyExchangeRate, m_savedFieldText); });
    });
    ui::onLeaving(txtDiscount, [this] {
        const auto d = numberOf(txtDiscount->text());
        // The limit itself is allowed: 100 is taken, 100.01 is not.
        if (d && *d <= Money(100)) return ui::Leave::Taken;
        return ui::commandJudges([this] { return ui::putBack(txtDiscount, m_savedFieldText); });
    });
    // A scan in the rate box is none.
    ui::limitFigure(txtCurrencyExchangeRate, Figure::Rate, kReceiveError);
    ui::onFocusOut(TxtGrnNo, [this] { TxtCost->selectAll(); });
    ui::onKey(dgCode, Qt::Key_Return, [this] { changeLineQuantity(); });

    const auto& b = m_commands->buttons();
    ui::tabOrder({txtProduct, txtVATCode, txtSupplier, TxtInvNo, TxtGrnNo, dtpInvDate, txtCurrencyExchangeRate, txtDiscount, txtBatchNo,
                  mskExpiryDate, txtQtyFull, txtQtyLoose, TxtCost, txtSelling, b[0], b[2], b[3], b[4], b[5], dgCode, b[6]});
    // The starting values come last because they write to boxes that must exist by now, and
    // showTotals() fills the two total boxes made above.
    resetLineFields();
    TxtInvNo->setText(QStringLiteral("1"));
    TxtGrnNo->setText(QStringLiteral("0"));
    TxtPriceB4Tax->setText(QStringLiteral("0.00"));
    dtpInvDate->setDate(Clock::today());
    txtDiscount->setText(QStringLiteral("0"));
    showTotals();
}

// The auto-saved receipts, laid over the header while Fetch shows them.
void frmReceive::makeParkedList()
{
    fmeTempSave = new QFrame(this);
    fmeTempSave->setObjectName(QStringLiteral("fmeTempSave"));
    fmeTempSave->setFrameShape(QFrame::Box);
    fmeTempSave->setAutoFillBackground(true);
    auto* side = new QHBoxLayout(fmeTempSave);
    side->setContentsMargins(4, 4, 4, 4);
    m_parked = new PagedTableModel({QStringLiteral("Trans No")}, this);
    dgTempSave = new QTableView(fmeTempSave);
    dgTempSave->setObjectName(QStringLiteral("dgTempSave"));
    dgTempSave->setModel(m_parked);
    dgTempSave->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgTempSave->setSelectionMode(QAbstractItemView::SingleSelection);
    dgTempSave->setEditTriggers(QAbstractItemView::NoEditTriggers);
    static constexpr int kListWidths[] = {1000};
    ui::setColumnTwips(dgTempSave, kListWidths);
    // The seventh column has no heading: it carries the supplier code and is hidden by the zero at
    // the end of kLineWidths. Headings, widths and the values built in TempLoadReceiptLines() must
    // keep the same order and number.
    m_parkedLines = new PagedTableModel({QStringLiteral("Supplier"), QStringLiteral("Product"), QStringLiteral("Strength"),
                                         QStringLiteral("Form"), QStringLiteral("Pack Size"), QStringLiteral("Quantity"), QString()},
                                        this);
    dgTempSaveLines = new QTableView(fmeTempSave);
    dgTempSaveLines->setObjectName(QStringLiteral("dgTempSaveLines"));
    dgTempSaveLines->setModel(m_parkedLines);
    dgTempSaveLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The keyboard stays on the list of receipts, which is where Return and Escape are handled.
    dgTempSaveLines->setFocusPolicy(Qt::NoFocus);
    static constexpr int kLineWidths[] = {2000, 4000, 1000, 800, 1500, 1000, 0};
    ui::setColumnTwips(dgTempSaveLines, kLineWidths, ui::ZeroWidth::Hides);
    for (QTableView* v : {dgTempSave, dgTempSaveLines}) {
        v->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        ui::holdColumnsInView(v);
    }
    side->addWidget(dgTempSave);
    side->addWidget(dgTempSaveLines, 1);
    setCover(fmeTempSave, Covers::Header);
    // The lines shown follow the receipt selected.
    connect(dgTempSave->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // An invalid index means no receipt is current, so there is no number to load. The row's
        // key is the temporary number that fetch() put there.
        if (current.isValid()) ui::runGuarded([this, row = current.row()] { TempLoadReceiptLines(m_parked->row(row).key.toLongLong()); });
    });
    connect(dgTempSave, &QTableView::doubleClicked, this, ui::guarded([this] { chooseParked(); }));
    ui::onKey(dgTempSave, Qt::Key_Return, [this] { chooseParked(); });
    ui::onCommandKey(dgTempSave, Qt::Key_Escape, [this] { closeParkedList(); }, ui::Gate::Abandons);
}

void frmReceive::opened()
{
    // Read before anything else: printing, the VAT box, the authorisers and the currency boxes
    // below depend on these settings, as do pricing and saving later.
    m_settings = loadReceivingSettings(db());
    setPrinting(m_settings.printGrns, m_settings.printRatedValues);
    chkIsVatIncluded->setChecked(m_settings.vatInclusive);
    takeFirstAuthoriser(m_settings.authorisedByTwo, m_opening);
    if (m_settings.tranType == 0)
        msgBox(QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance "), kReceiveError, MsgIcon::Stop);
    loadWarehouses();
    txtCurrencyId->setText(m_settings.currencyId ? QString::number(*m_settings.currencyId) : QString());
    // A configured currency starts at a rate of 1. Without one the box stays empty, and so holds
    // no number until the operator types a rate.
    txtCurrencyExchangeRate->setText(m_settings.currencyId ? QStringLiteral("1") : QString());
    txtCurrencyExchangeRate->setEnabled(m_settings.receiveInSupplierCurrency);
    QApplication::restoreOverrideCursor();
    txtProduct->setFocus();
}

// Built from the boxes at the moment of the call: autoSave() stamps a line with the header as it
// is then, while save() reads it afresh for the whole note.
DocumentInvoice frmReceive::headerInvoice() const { return receiptInvoice(TxtInvNo->text(), dtpInvDate->date(), TxtGrnNo->text()); }

std::optional<qint64> frmReceive::tempTransNo() const
{
    if (!wholeNumberOf(txtTempTransNo->text())) return std::nullopt;
    // The figure is held in fixed point, so its units are divided by the factor to get the whole
    // number back: were the factor 10000, 57 would be held as 570000 and return as 57. The result
    // of numberOf() is used unchecked and relies on the test above.
    return numberOf(txtTempTransNo->text())->units() / Money::factor;
}

// Fills the line's boxes from the product code and pack size. Cost and tax percentage go into
// their boxes before DeriveSellingPrice() is called, because it reads them back from there.
void frmReceive::LookUpProduct()
{
    if (TxtPCode->text().isEmpty()) return;
    const auto p = lookUpReceiptProduct(db(), TxtPCode->text(), numberOf(txtPackSize->text()));
    if (!p) {
        msgBox(QStringLiteral("Product not found"), kReceiveTitle, MsgIcon::Warning);
        // The code is cleared along with the figures, so that nothing of an earlier product can be
        // accepted under the name now typed.
        for (QLineEdit* e : {TxtPCode, txtPackSize, txtTaxPecent, TxtMarkUp}) e->clear();
        TxtCost->setText(QStringLiteral("0.0000"));
        return;
    }
    TxtPCode->setText(QString::number(p->productCode));
    // The picked value is kept with the code as the box now shows it, and accept() passes it on
    // only while the two still match. The code is written back first for that reason: if 0042 was
    // typed and the product's code is 42, both sides hold 42.
    m_picked = {TxtPCode->text(), p->picked};
    txtPackSize->setText(fmt::plain(p->packSize));
    txtProduct->setText(p->name);
    m_entry->setLookedUp(p->name);
    txtVATCode->setText(QString::number(p->taxCode));
    // The note carries a single supplier, so only a product looked up while the table is empty may
    // set it. Later products leave the supplier alone.
    if (m_table.isEmpty()) {
        txtSuppCode->setText(QString::number(p->supplierCode));
        m_supplierPicked = {txtSuppCode->text(), p->supplierPicked};
        txtSupplier->setText(p->supplierName);
        m_savedSupplierName = p->supplierName;
    }
    TxtCost->setText(fmt::cost(m_settings.useForexFactor ? p->costInForex : p->supplierCost));
    const auto tax = taxPercentOf(db(), p->taxCode);
    txtTaxPecent->setText(tax ? fmt::plain(*tax) : QStringLiteral("0"));
    lblVATCode->setText(QStringLiteral("%"));
    TxtMarkUp->setText(p->markup ? fmt::plain(*p->markup) : QString());
    if (p->selling.isZero()) {
        // Without a stored selling price the prices must be worked out. Clearing the remembered
        // cost forces this even when the new cost reads the same as the last one derived.
        m_costDerived.clear();
        DeriveSellingPrice();
    } else {
        TxtPriceB4Tax->setText(fmt::money(p->priceB4Tax));
        txtSelling->setText(fmt::money(p->selling));
        // The stored prices stand, so the cost counts as already derived: passing through the cost
        // box without changing it adds no VAT and takes no discount.
        m_costDerived = TxtCost->text();
    }
    showWarehouse();
    txtVATCode->setFocus();
}

// Text that is no whole number is replaced by 1 before the look-up. A code without a rate leaves
// both the percentage and its sign blank.
void frmReceive::vatCodeLookUp()
{
    if (!wholeNumberOf(txtVATCode->text())) txtVATCode->setText(QStringLiteral("1"));
    const auto tax = taxPercentOf(db(), wholeNumberOf(txtVATCode->text()).value_or(1));
    txtTaxPecent->setText(tax ? fmt::plain(*tax) : QString());
    lblVATCode->setText(tax ? QStringLiteral("%") : QString());
}

// Returns false when there is no usable cost, and true when the cost box holds a settled figure,
// whether worked out now or earlier.
bool frmReceive::DeriveSellingPrice()
{
    const auto discount = numberOf(txtDiscount->text());
    if (!discount) txtDiscount->setText(QStringLiteral("0"));
    const auto cost = keyedCost();
    if (!cost) return false;
    // The cost is derived once from what was keyed: leaving the box with the
    // derived figure in it adds no VAT and takes no discount again.
    if (TxtCost->text() == m_costDerived) return true;
    const Money kept =
        ReceiptPrices::receivedCost(*cost, numberOf(txtTaxPecent->text()), chkIsVatIncluded->isChecked(), discount.value_or(Money()));
    // The markup below works from the computed cost itself, not from this formatted text.
    TxtCost->setText(fmt::cost(kept));
    // Read back from the box because the test above compares text, not value: a cost retyped in
    // another form, such as 10 for 10.0000, counts as newly keyed and is derived again.
    m_costDerived = TxtCost->text();
    // Rounding needs a factor above zero, the setting switched on and no forex factor in use. If
    // any of the three fails, a factor of zero is passed.
    const bool rounding = m_settings.roundOffFactor > Money() && m_settings.roundOffPrice && !m_settings.useForexFactor;
    raiseToMarkup([&](Money markup, Money vat, Money selling) {
        return ReceiptPrices::markupPrices(kept, markup, vat, selling, rounding ? m_settings.roundOffFactor : Money());
    });
    return true;
}

ui::Leave frmReceive::sellingPriceCheck()
{
    // The number is tested before it is compared with the cost, as the comparison needs a value.
    const auto selling = numberOf(txtSelling->text());
    // A price that is no number, or not above the cost, is refused.
    if (!selling) return putSellingBack(QStringLiteral("Selling price must be numeric"));
    if (!sellingAboveCost(*selling)) return putSellingBack(QStringLiteral("Selling price cannot be less than the cost price"));
    showSelling(*selling, numberOf(txtTaxPecent->text()));
    return ui::Leave::Taken;
}

void frmReceive::supplierByName()
{
    if (txtSupplier->text() == m_savedSupplierName) return;
    // The code goes before the search opens. If the operator then chooses nothing, save() finds no
    // supplier code and refuses, instead of posting the earlier supplier under a newly typed name.
    txtSuppCode->clear();
    const auto chosen = WindowRegistry::instance().openModal(catalogue::kSupplierNames, catalogue::SupplierSearch{txtSupplier->text()});
    // Remembered even when nothing was chosen, so that the same text does not open the search a
    // second time.
    m_savedSupplierName = txtSupplier->text();
    if (!chosen) return;
    txtSuppCode->setText(QString::number(chosen->code));
    supplierByCode();
}

void frmReceive::supplierByCode()
{
    if (txtSuppCode->text().isEmpty()) return;
    const auto code = wholeNumberOf(txtSuppCode->text());
    // A code that is no number is treated like one that is not found, without asking the database.
    const auto s = code ? receivingSupplier(db(), *code) : std::nullopt;
    if (!s) {
        txtSupplier->clear();
        msgBox(QStringLiteral("Supplier not found"), kReceiveError, MsgIcon::Information);
    } else {
        txtSupplier->setText(s->name);
        txtSupplier->selectAll();
        m_supplierPicked = {txtSuppCode->text(), s->picked};
    }
    // Both outcomes rewrote the box, so its new text is remembered; otherwise supplierByName()
    // would take it for a name the operator typed.
    m_savedSupplierName = txtSupplier->text();
}

void frmReceive::accept()
{
    // The boxes go in as text, by position, so this list must keep the field order of
    // ReceiptEntry. A warehouse that is no number becomes 1, and the picked value is dropped when
    // the code box has changed since the look-up.
    const ReceiptEntry entry{TxtPCode->text(),   txtProduct->text(), txtPackSize->text(),  txtQtyFull->text(),
                             txtQtyLoose->text(), TxtCost->text(),    txtSelling->text(),   TxtPriceB4Tax->text(),
                             txtSuppCode->text(), TxtInvNo->text(),   txtTaxPecent->text(), txtVATCode->text(),
                             txtBatchNo->text(),  mskExpiryDate->text(), wholeNumberOf(txtBinLocationId->text()).value_or(1),
                             m_picked.first == TxtPCode->text() ? m_picked.second : std::nullopt};
    const AcceptOutcome out = parseReceiptEntry(entry);
    if (const auto* r = std::get_if<ReceiptRefusal>(&out)) {
        r->show();
        if (r->field == ReceiptField::VatCode) txtVATCode->setFocus();
        return;
    }
    // Done before the line is stored, because autoSave() reads the GRN number through
    // headerInvoice().
    if (!wholeNumberOf(TxtGrnNo->text())) TxtGrnNo->setText(QStringLiteral("0"));
    const auto* line = std::get_if<ReceiptLine>(&out);
    // The order matters: the line must be in the table before autoSave() can store its last row.
    // If no temporary number is to be had, the line stays in the table but the window does not
    // move on to the next one.
    if (line && takeLine(*line) && autoSave(m_table.count() - 1)) nextLine();
}

// Returns false only when no new temporary number can be taken. True does not mean that a copy
// exists: storing may be suspended, the number box may be empty, or the store may have failed.
bool frmReceive::autoSave(int row)
{
    if (AutoSaveSuspended) return true;
    // A table of one line means a receipt has just begun, so a fresh number is taken. This also
    // happens when every line was deleted and a new one accepted.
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
        const int lineNo = TempSaveReceiptLine(db(), *temp, wholeNumberOf(txtSuppCode->text()).value_or(0), m_settings.tranType,
                                               m_table.at(row), headerInvoice(), stamp);
        // Marks the row with its copy's number and line, which deleting or changing the quantity
        // later needs. A row that never gets here keeps a stored line number of 0, meaning it has
        // no copy.
        m_table.setStored(row, *temp, lineNo);
    });
    return true;
}

void frmReceive::showTotals()
{
    TxtReceivedTot->setText(fmt::money(m_table.totals().total));
    txtVatTot->setText(fmt::money(m_table.totals().vat));
    txtExcluciveTot->setText(fmt::money(m_table.totals().exclusive));
}

void frmReceive::resetLineFields()
{
    ReceiptWindow::resetLineFields();
    // Without this, the next line would skip its calculation whenever its cost read the same as
    // the last derived one.
    m_costDerived.clear();
}

void frmReceive::lineDeleted(const ReceiptLine& gone)
{
    txtVATCode->setText(QString::number(gone.taxCode));
    vatCodeLookUp();
    // The copy is found by the line's own stored number and not by the window's current one, since
    // lines from a fetched receipt may stand beside lines stored under another number.
    if (gone.storedLineNo != 0) TempRemoveReceiptLine(db(), gone.storedTransNo, gone.storedLineNo, branchNo());
}

void frmReceive::quantityChanged(const ReceiptLine& l)
{
    txtVATCode->setText(QString::number(l.taxCode));
    vatCodeLookUp();
    if (l.storedLineNo != 0) TempChangeReceiptLineQuantity(db(), l.storedTransNo, l.storedLineNo, l.units);
}

void frmReceive::cancel()
{
    // The line being keyed is dropped whatever the answer; the accepted lines go only on a yes.
    resetLineFields();
    if (askYesNo(QStringLiteral("Do you want to delete all items already received"), kReceiveTitle, MsgIcon::Question, false)) {
        // Collected before anything is cleared, because the number box and the table lines are the
        // two places the numbers come from. The stored copies are removed last.
        QList<qint64> parked = storedReceipts();
        clearLines();
        txtSupplier->clear();
        txtSuppCode->clear();
        m_savedSupplierName.clear();
        txtTempTransNo->clear();
        for (const qint64 n : parked) TempRemoveReceiptAllLines(db(), n, branchNo());
    }
    txtProduct->setFocus();
}

// Gathers each temporary number once. If two lines are stored under 12 and receipt 15 is then
// fetched, the box holds 15 and the lines hold 12, 12 and 15, so the result is 15, 12.
QList<qint64> frmReceive::storedReceipts() const
{
    QList<qint64> out;
    if (const auto temp = tempTransNo()) out << *temp;
    for (const ReceiptLine& l : m_table.lines())
        if (l.storedTransNo != 0 && !out.contains(l.storedTransNo)) out << l.storedTransNo;
    return out;
}

// Every refusal returns before post() is reached, leaving the accepted lines in place for the
// operator to correct and save again. The authorisers are asked after the receipt and period
// checks, so a note those refuse troubles nobody.
void frmReceive::save()
{
    const auto checked =
        checkReceiptSave(m_table.count(), m_settings.tranType, txtCurrencyExchangeRate->text(), IsTradingDayOpen(), TxtInvNo->text());
    if (const auto* r = std::get_if<ReceiptRefusal>(&checked)) {
        r->show();
        // The box is disabled unless receipts are taken in the supplier's currency, and a disabled
        // box cannot take the focus.
        if (r->field == ReceiptField::ExchangeRate && txtCurrencyExchangeRate->isEnabled()) txtCurrencyExchangeRate->setFocus();
        if (r->field == ReceiptField::InvoiceNo) TxtInvNo->setFocus();
        return;
    }
    // A note the closed creditors period refuses asks no authoriser.
    if (const auto closed = closedCreditorsPeriod(db(), Clock::today())) {
        closed->show();
        return;
    }
    const auto by = authorisers(m_settings.enforceReceivingSecurity, m_settings.authorisedByTwo, 0);
    if (!by) return;
    const auto supplier = wholeNumberOf(txtSuppCode->text());
    if (!supplier) {
        msgBox(QStringLiteral("Invalid supplier code"), kReceiveError, MsgIcon::Warning);
        return;
    }
    GoodsReceivedNote note;
    // The refusal has already returned above, and std::get relies on that: it throws if the
    // variant holds anything but the rate.
    fillDocument(note, m_settings, std::get<Rate>(checked), *by);
    note.supplierCode = *supplier;
    // Sent only while the code is still the one the supplier was picked with; otherwise the field
    // keeps its default.
    if (m_supplierPicked.first == txtSuppCode->text()) note.supplierPicked = m_supplierPicked.second;
    // Every row takes the invoice the header shows now, also when its boxes
    // changed after lines were accepted.
    if (!wholeNumberOf(TxtGrnNo->text())) TxtGrnNo->setText(QStringLiteral("0"));
    note.invoice = headerInvoice();
    note.currencyId = wholeNumberOf(txtCurrencyId->text()).value_or(0);
    note.parkedReceipts = storedReceipts();
    note.lineWritten = [this] { m_progress.report(QString(), 80); };
    // When the post does not succeed, the supplier and the temporary number stay, so the same
    // receipt can be tried again.
    if (!post(QStringLiteral("Updating Stock"), [&] { return savedNumber(postGoodsReceived(db(), note)); })) return;
    // A number left here would still be listed by storedReceipts() for the next receipt. With the
    // supplier cleared too, the first product looked up into an empty table supplies a new one.
    txtTempTransNo->clear();
    txtSupplier->clear();
    txtSuppCode->clear();
    m_savedSupplierName.clear();
}

void frmReceive::fetch()
{
    // Storing stops while the list is open. Each way out must lift this again: the empty list
    // below, closeParkedList() on Escape, or the end of chooseParked().
    AutoSaveSuspended = true;
    // Rows are read page by page. The key of the last row already held tells the query where to go
    // on, and a null row asks for the first page.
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
    // Loaded directly, so that the first receipt's lines show without depending on the row change
    // signal.
    TempLoadReceiptLines(m_parked->row(0).key.toLongLong());
    dgTempSave->setFocus();
}

void frmReceive::TempLoadReceiptLines(qint64 tempTransNo)
{
    // The number is captured by value because the model may ask for further pages after this
    // method has returned. Here the paging key is the line number.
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
    // The number is read from the list before the claim, which is the step that decides whether
    // this window gets the receipt.
    const qint64 chosen = m_parked->row(current.row()).key.toLongLong();
    fmeTempSave->hide();
    txtProduct->setFocus();
    // However the reload ends, lines are stored again afterwards.
    struct Resume {
        // A reference to the window's own flag, so the destructor resets it on the early return as
        // well as when an exception passes through.
        bool& suspended;
        ~Resume() { suspended = false; }
    } resume{AutoSaveSuspended};
    // Claimed before any box is touched: if the claim yields nothing, the refusal is shown and the
    // lines already in the table stay as they were.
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
    // Lines keyed afterwards join the fetched receipt under this number, as autoSave() takes a new
    // one only when the table holds a single line.
    txtTempTransNo->setText(QString::number(receipt.tempTransNo));
    txtSupplier->setText(receipt.lines.first().supplierName);
    m_savedSupplierName = txtSupplier->text();
    // Each stored line is put back into the boxes and accepted as if keyed. LookUpProduct() is not
    // called, so the stored cost and prices are used and not the product's present ones. Header
    // values are rewritten for every line, so those of the last line remain.
    for (const ParkedLine& l : receipt.lines) {
        TxtInvNo->setText(l.invoiceNo);
        // A line stored without a valid date leaves the date already in the box.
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
        // The whole quantity returns as loose units with no full packs: 30 units of a pack of 10
        // come back as 0 full and 30 loose, not as 3 full.
        txtQtyLoose->setText(fmt::plain(l.quantity));
        txtQtyFull->setText(QStringLiteral("0"));
        // The count before accepting is also the row the new line will get: with 4 lines, it lands
        // at index 4. A refused line leaves the count at 4, and nothing is marked.
        const int before = m_table.count();
        // Storing is still suspended here, so autoSave() returns at once and no second copy is
        // written. The line is tied to its existing copy just below.
        accept();
        if (m_table.count() > before) m_table.setStored(before, receipt.tempTransNo, l.lineNo);
    }
    txtProduct->setFocus();
}

}  // namespace qm::stock
