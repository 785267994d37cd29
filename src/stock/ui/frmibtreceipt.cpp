/*
 * Receives stock sent by another branch, on top of ReceiptWindow, whose line table, product box
 * and posting steps it calls. The operator names the sending branch, a product found either way
 * ends in LookUpProduct, which fills the price boxes, and accept turns the boxes into a line. Save
 * checks the header again, asks for the authorisers and posts all lines as one receipt. The
 * settings read in opened steer the costs, the authorisation and the transaction type, so the
 * window must be opened before any of these run.
 */
#include "stock/ui/frmibtreceipt.h"

#include "catalogue/productsearch.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/windowregistry.h"
#include "stock/goodsreceived.h"
#include "stock/ui/productbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qm::stock {

namespace {

// These two must stay above kIbtTexts, which is built from them: objects in one file are
// initialised from top to bottom.
const QString kIbtWindowTitle = QStringLiteral("IBT Receipt");
const QString kIbtWindowError = QStringLiteral("IBT Receipt Error");

// Used when the branch box is left and again by save, so both refuse in the same words.
void refuseIbtBranch()
{
    msgBox(QStringLiteral("       Branch not found\nLocal Branch is not accepted"), kIbtWindowError, MsgIcon::Warning);
}

const ReceiptWindow::Texts kIbtTexts{
    .title = kIbtWindowTitle,
    .error = kIbtWindowError,
    .sellingName = QStringLiteral("TxtSelling"),
    .kind = StockDocumentKind::TransferReceipt,
    .notPrinted = QStringLiteral("Goods Received Successfully.\rSystem is not configured to print IBT Receipts."),
    .pointerFirst = true,
};

}  // namespace

frmIBTReceipt::frmIBTReceipt(QWidget* parent) : ReceiptWindow(QStringLiteral("frmIBTReceipt"), QStringLiteral("IBT Receipt"), kIbtTexts, parent)
{
    setDesignSize(QSize(800, 560));
    txtFromBranch = ui::namedEdit(this, QStringLiteral("txtFromBranch"));
    lblBranchName = ui::namedLabel(this, QString(), QStringLiteral("lblBranchName"), false);
    // Hidden but still in use: LookUpProduct puts the tax code here and accept reads it back for
    // the line.
    txtVATCode->hide();
    for (const auto& [e, maxLength] :
         std::initializer_list<std::pair<QLineEdit*, int>>{{txtPackSize, 5}, {txtTaxPecent, 2}, {TxtMarkUp, 3}, {TxtCost, 20}, {txtSelling, 20}})
        e->setMaxLength(maxLength);
    // These three cannot be typed in; the product lookup fills them.
    for (QLineEdit* e : {txtPackSize, txtTaxPecent, TxtMarkUp}) e->setEnabled(false);
    // Stands only until opened puts in the default rate from the settings.
    txtCurrencyExchangeRate->setText(QStringLiteral("1"));

    addRow({{QStringLiteral("From Branch No "), QStringLiteral("lblFromBranch"), ui::fieldGroup(this, {{txtFromBranch, 10}, {lblBranchName, 40}}),
             0, 3}});
    addRow({{QStringLiteral("Description "), QStringLiteral("lblProduct"), txtProduct, 52, 3}});
    addRow({{QStringLiteral("Pack Size "), QStringLiteral("lblPackSize"), txtPackSize, 9},
            {QStringLiteral("Tax % "), QStringLiteral("lblTaxPercent"), txtTaxPecent, 6},
            {QStringLiteral("Mark Up % "), QStringLiteral("lblMarkUp"), TxtMarkUp, 8}});
    addRow({{QStringLiteral("Warehouse "), QStringLiteral("lblWarehouse"), cboBinLocation, 20},
            {QStringLiteral("IBT Desp No "), QStringLiteral("lblDespNo"), TxtInvNo, 14},
            {QStringLiteral("Exch Rate "), QStringLiteral("lblExchRate"), txtCurrencyExchangeRate, 11}});
    addRow({{QStringLiteral("Desp Date "), QStringLiteral("lblDespDate"), dtpInvDate, 16},
            {QStringLiteral("Batch No "), QStringLiteral("lblBatchNo"), txtBatchNo, 20}});
    addRow({{QStringLiteral("Batch Expiry "), QStringLiteral("lblExpiry"), mskExpiryDate, 13},
            {QStringLiteral("Qty -Full "), QStringLiteral("lblQtyFull"), txtQtyFull, 10},
            {QStringLiteral("Qty -Loose "), QStringLiteral("lblQtyLoose"), txtQtyLoose, 10}});
    addRow({{QStringLiteral("Cost Price "), QStringLiteral("lblCost"), TxtCost, 14},
            {QStringLiteral("Selling Price "), QStringLiteral("lblSelling"), txtSelling, 14}});
    addRow({{QStringLiteral("Price Before Tax "), QStringLiteral("lblPriceB4Tax"), TxtPriceB4Tax, 14}});
    static constexpr int kWidths[] = {800, 2500, 1000, 1800, 1800, 1, 1};
    addLines(kWidths, ui::ZeroWidth::Narrow);
    addTotal({QString(), QString(), TxtReceivedTot, 15});
    addReceiptKeys();
    keys()->bindKey(Qt::Key_F5, [this] { FindProductExtended(); });

    ui::onLeaving(txtFromBranch, [this] { return branchCheck(); });
    // Leaving the despatch number selects the cost, so that typing there replaces the old figure.
    ui::onFocusOut(TxtInvNo, [this] { TxtCost->selectAll(); });
    // The text on entry is kept for rateCheck, which compares with it and puts it back if the
    // change is refused.
    ui::onFocusIn(txtCurrencyExchangeRate, [this] {
        m_savedFieldText = txtCurrencyExchangeRate->text();
        txtCurrencyExchangeRate->selectAll();
    });
    ui::limitFigure(txtCurrencyExchangeRate, Figure::Rate, kIbtWindowError);
    ui::onLeaving(txtCurrencyExchangeRate, [this] { return rateCheck(); });
    // Enter on the grid moves on as anywhere else, after any change.
    ui::onKey(dgCode, Qt::Key_Return, [this] {
        changeLineQuantity();
        focusNextChild();
    });

    const auto& b = m_commands->buttons();
    ui::tabOrder({txtFromBranch, txtProduct, cboBinLocation, TxtInvNo, txtCurrencyExchangeRate, dtpInvDate, txtBatchNo, mskExpiryDate,
                  txtQtyFull, txtQtyLoose, TxtCost, txtSelling, b[0], b[1], b[2], b[3], b[4], b[5], dgCode});
    resetLineFields();
    dtpInvDate->setDate(Clock::today());
    TxtReceivedTot->setText(QStringLiteral("0.00"));
}

// Loads the settings first, since the printing, the authoriser and the exchange rate below depend
// on them.
void frmIBTReceipt::opened()
{
    m_settings = loadTransferReceiptSettings(db());
    // A missing transaction type is reported but does not stop the opening; save passes the same
    // value to its own check.
    if (m_settings.tranType == 0)
        msgBox(QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance "), kIbtWindowError, MsgIcon::Stop);
    setPrinting(m_settings.printGrns, m_settings.printRatedValues);
    takeFirstAuthoriser(m_settings.authorisedByTwo, m_opening);
    loadWarehouses();
    txtCurrencyExchangeRate->setText(fmt::plain(m_settings.defaultTenderRate));
    QApplication::restoreOverrideCursor();
    txtFromBranch->setFocus();
}

// Shows the sending branch's name, or refuses the number and clears both, so that no earlier name
// stays beside a rejected number. An empty box may be left, because save looks the branch up
// again.
ui::Leave frmIBTReceipt::branchCheck()
{
    if (txtFromBranch->text().isEmpty()) return ui::Leave::Taken;
    if (const auto name = sendingBranchName(db(), txtFromBranch->text())) {
        lblBranchName->setText(*name);
        return ui::Leave::Taken;
    }
    refuseIbtBranch();
    txtFromBranch->clear();
    lblBranchName->clear();
    return ui::refusedTo(txtFromBranch);
}

ui::Leave frmIBTReceipt::rateCheck()
{
    const QString now = txtCurrencyExchangeRate->text();
    // The text is compared, not the value: 1 changed to 1.0 counts as a change and goes on to the
    // authorisation. A box passed through unchanged asks for nothing.
    if (now == m_savedFieldText) return ui::Leave::Taken;
    // A rate that is no number, or a change not authorised, gets back the
    // rate it had as the operator moves on; a command given from the box
    // stops on it, as typed.
    if (!numberOf(now))
        return ui::putBack(txtCurrencyExchangeRate, m_savedFieldText, [] {
            msgBox(QStringLiteral("Please Enter Receiving Exchange Rate"), kIbtWindowError, MsgIcon::Warning);
        });
    if (!passGate(Gate::CheckAuthorisation)) return ui::putBack(txtCurrencyExchangeRate, m_savedFieldText);
    return ui::Leave::Taken;
}

void frmIBTReceipt::productEntered()
{
    // A stock line picked moves on; none leaves the keys in the product box,
    // where the name is typed again.
    if (productSearch()) focusNextChild();
}

// The warehouse is shown as well as the product here, whereas the F5 search keeps the warehouse
// already chosen.
void frmIBTReceipt::productPicked()
{
    showWarehouse();
    LookUpProduct();
}

// The F5 search, by the text in the product box; with an empty box it does nothing.
void frmIBTReceipt::FindProductExtended()
{
    const QString text = txtProduct->text().trimmed();
    if (text.isEmpty()) return;
    const auto chosen = WindowRegistry::instance().openModal(catalogue::kProductSearch, catalogue::ProductSearch{text});
    // Closing the search and choosing a line with code 0 are treated alike: a new product is
    // offered.
    if (!chosen || chosen->productCode == 0) {
        offerNewProduct(kIbtWindowTitle);
        return;
    }
    // The warehouse stays as it was; only the pack size comes with the line.
    TxtPCode->setText(QString::number(chosen->productCode));
    txtPackSize->setText(chosen->packSize);
    LookUpProduct();
}

// Reads the product by the code and pack size in the boxes and fills in name, tax, markup, cost
// and prices. Without a code it does nothing. For a product not found only the code, tax and
// markup are cleared.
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
    // Stored with the code it belongs to: accept uses the second part only while the code box
    // still shows the same code, so it cannot pass to another product.
    m_picked = {TxtPCode->text(), p->picked};
    txtProduct->setText(p->name);
    txtProduct->selectAll();
    txtVATCode->setText(QString::number(p->taxCode));
    // The cost, tax and markup boxes are filled before the selling price is settled, because
    // DeriveSellingPrice reads the cost back from its box.
    TxtCost->setText(fmt::money(m_settings.useForexFactor ? p->costInForex : p->supplierCost));
    const auto tax = taxPercentOf(db(), p->taxCode);
    // A tax code with no percentage shows 0, while a product with no markup leaves that box blank.
    txtTaxPecent->setText(tax ? fmt::plain(*tax) : QStringLiteral("0"));
    TxtMarkUp->setText(p->markup ? fmt::plain(*p->markup) : QString());
    // A stored selling price of zero means none to show, so one is worked out from the cost;
    // otherwise the stored prices are shown as they are.
    if (p->selling.isZero()) {
        DeriveSellingPrice();
    } else {
        TxtPriceB4Tax->setText(fmt::money(p->priceB4Tax));
        txtSelling->setText(fmt::money(p->selling));
    }
    TxtCost->selectAll();
    txtSelling->selectAll();
}

// Works out the prices from the cost in its box. Returns false, changing nothing, when no cost can
// be read there.
bool frmIBTReceipt::DeriveSellingPrice()
{
    const auto keyed = keyedCost();
    if (!keyed) return false;
    // The cost is written back in money format and then read again, so the price rests on the
    // figure the operator sees and not on further decimals typed.
    TxtCost->setText(fmt::money(*keyed));
    const Money cost = numberOf(TxtCost->text()).value_or(Money());  // as shown
    raiseToMarkup([&](Money markup, Money vat, Money selling) { return transferMarkupPrices(cost, markup, vat, selling, m_settings); });
    return true;
}

ui::Leave frmIBTReceipt::sellingPriceCheck()
{
    // A price that is no number is left as keyed; one not above the cost
    // is refused.
    const auto selling = numberOf(txtSelling->text());
    if (!selling) return ui::Leave::Taken;
    if (!sellingAboveCost(*selling)) return putSellingBack(QStringLiteral("Selling price cannot be less than the cost price"));
    // A blank or unreadable tax box counts as zero tax.
    showSelling(*selling, numberOf(txtTaxPecent->text()).value_or(Money()));
    return ui::Leave::Taken;
}

// Turns the entry boxes into a receipt line. A refusal shows its message and leaves the boxes as
// they are, and the boxes move on to a new line only once takeLine has accepted this one.
void frmIBTReceipt::accept()
{
    // The values are given by position and most are text, so two in the wrong order would still
    // compile. A warehouse box that holds no whole number counts as warehouse 1.
    const TransferEntry entry{TxtPCode->text(),     txtProduct->text(),  txtPackSize->text(),   txtQtyFull->text(),
                              txtQtyLoose->text(),  TxtCost->text(),     txtSelling->text(),    TxtPriceB4Tax->text(),
                              txtTaxPecent->text(), txtVATCode->text(),  txtBatchNo->text(),    mskExpiryDate->text(),
                              wholeNumberOf(txtBinLocationId->text()).value_or(1),
                              m_picked.first == TxtPCode->text() ? m_picked.second : std::nullopt};
    const AcceptOutcome out = parseTransferEntry(entry);
    if (const auto* r = std::get_if<ReceiptRefusal>(&out)) {
        r->show();
        return;
    }
    TxtInvNo->setText(despatchNumberOf(TxtInvNo->text()));
    const auto* line = std::get_if<ReceiptLine>(&out);
    if (line && takeLine(*line)) nextLine();
}

void frmIBTReceipt::showTotals() { TxtReceivedTot->setText(fmt::money(m_table.totals().total)); }

// The entry boxes are cleared whatever the answer. Yes also removes the accepted lines and the
// sending branch and starts again at the branch box; No keeps them and goes to the product. The
// exchange rate becomes 1 either way.
void frmIBTReceipt::cancel()
{
    resetLineFields();
    if (askYesNo(QStringLiteral("Do you want to delete all items already received"), kIbtWindowTitle, MsgIcon::Question, false)) {
        clearLines();
        txtFromBranch->clear();
        lblBranchName->clear();
        txtFromBranch->setFocus();
    } else {
        txtProduct->setFocus();
    }
    // The transaction type stays the one the window loaded.
    txtCurrencyExchangeRate->setText(QStringLiteral("1"));
}

// Checks the document, the branch and the authorisation in that order, and returns at the first
// that fails with the accepted lines still in place. Only then is the receipt filled and posted.
void frmIBTReceipt::save()
{
    const auto checked =
        checkTransferSave(m_table.count(), IsTradingDayOpen(), m_settings.tranType, txtFromBranch->text(), txtCurrencyExchangeRate->text());
    if (const auto* r = std::get_if<ReceiptRefusal>(&checked)) {
        r->show();
        // Only a refusal about the exchange rate moves the focus.
        if (r->field == ReceiptField::ExchangeRate) txtCurrencyExchangeRate->setFocus();
        return;
    }
    // The branch as it stands now, also when Save is keyed before the box
    // was left: another branch's, never this one's.
    const auto fromBranch = wholeNumberOf(txtFromBranch->text());
    // Both are needed: the number goes into the receipt, and the name shows that it belongs to a
    // branch stock can come from.
    const auto fromName = sendingBranchName(db(), txtFromBranch->text());
    if (!fromBranch || !fromName) {
        refuseIbtBranch();
        txtFromBranch->setFocus();
        return;
    }
    lblBranchName->setText(*fromName);
    const auto by =
        authorisers(m_settings.enforceReceivingSecurity, m_settings.authorisedByTwo, wholeNumberOf(txtAuthorizedBy->text()).value_or(0));
    // No authorisers means that nothing has been written yet, and the operator can save again.
    if (!by) return;
    TransferReceipt receipt;
    // The rate can be taken from the check's result because a refusal has already returned above;
    // std::get throws if the result holds something else.
    fillDocument(receipt, m_settings, std::get<Rate>(checked), *by);
    receipt.fromBranch = *fromBranch;
    // Every row takes the despatch the header shows now, also when its
    // boxes changed after lines were accepted.
    TxtInvNo->setText(despatchNumberOf(TxtInvNo->text()));
    receipt.invoice = {TxtInvNo->text(), dtpInvDate->date()};
    receipt.lineWritten = [this] { m_progress.report(QString(), 80); };
    // The receipt is captured by reference and lives in this method, so the posting has to run
    // before save returns.
    post(QStringLiteral("Writing IBT Receipt"), [&] { return savedNumber(postTransferReceipt(db(), receipt)); });
}

// Adds the sending branch to the base window's request, taken from the boxes as they stand, so
// they must show the document's branch when this is called.
StockPrintRequest frmIBTReceipt::printRequest(qint64 transNo) const
{
    StockPrintRequest r = ReceiptWindow::printRequest(transNo);
    r.fromBranchName = lblBranchName->text();
    r.fromBranchNo = txtFromBranch->text();
    return r;
}

// The branch boxes are filled before the reprint is armed, because printRequest takes the branch
// from them.
void frmIBTReceipt::reprint()
{
    const auto found = askReprint();
    // Whatever the prompt found (nothing: an empty branch) heads the window.
    txtFromBranch->setText(found ? found->branchNo : QString());
    lblBranchName->setText(found ? found->branchName : QString());
    armReprint(found);
}

}  // namespace qm::stock
