/*
 * Runs the quotation window as a thin layer over the QuotationCapture m_q, which holds the header,
 * the entry line and the quoted lines. A handler that depends on typed text calls readBoxes, lets
 * the capture do one step and then calls showState; the reading must come first, because showState
 * overwrites the boxes with what the capture holds. Saving and reprinting do not print by
 * themselves: they note a number in m_printNo and start a timer, whose tick previews the report
 * and clears the window. The product finder and the account search are modal, and their picks go
 * into the capture before the boxes show them.
 */
#include "quotations/ui/frmquatation.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/figurebox.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "debtors/chosenaccount.h"
#include "platform/helpviewer.h"
#include "platform/reporttemplate.h"
#include "sale/productfinder.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace qm::pos {

namespace {

// The qualified call is needed: inside this namespace a plain db() would find this function again
// and recurse without end.
DbConnection& db() { return qm::db(); }

// Grid column widths in 1/1440 inch, shown at 15 to the pixel.
constexpr int kLineColumnTwips[QuotationLinesModel::ColumnCount] = {1000, 3120, 1195, 835, 2155, 2875, 0};

}  // namespace

frmQuatation::frmQuatation(QWidget* parent) : FormWindow(QStringLiteral("frmQuatation"), QStringLiteral("Print Quotation"), parent)
{
    // The boxes are created first, since showState writes into them.
    build();
    // Load: an empty quotation, the negative-stock switch; the list that
    // opens it names the authoriser (setOpeningAuthoriser).
    m_q.open(db(), 0);
    showState();
}

void frmQuatation::build()
{
    setFixedSize(776, 560);
    const auto box = [this](const QString& name, int maxLength) { return ui::namedEdit(this, name, maxLength); };
    txtCustomerName = box(QStringLiteral("txtCustomerName"), 50);
    txtStreet = box(QStringLiteral("txtStreet"), 40);
    txtArea = box(QStringLiteral("txtArea"), 40);
    txtCity = box(QStringLiteral("txtCity"), 40);
    txtContact = box(QStringLiteral("txtContact"), 40);
    txtEmail = box(QStringLiteral("txtEmail"), 50);
    txtPhone = box(QStringLiteral("txtPhone"), 40);
    ui::labelled(this, QStringLiteral("Customer Name "), QStringLiteral("lblCustomerName"), txtCustomerName, 8, 8, 104, 260);
    ui::labelled(this, QStringLiteral("Street "), QStringLiteral("lblStreet"), txtStreet, 8, 34, 104, 260);
    ui::labelled(this, QStringLiteral("Area "), QStringLiteral("lblArea"), txtArea, 8, 60, 104, 260);
    ui::labelled(this, QStringLiteral("City "), QStringLiteral("lblCity"), txtCity, 8, 86, 104, 260);
    ui::labelled(this, QStringLiteral("Contact Person "), QStringLiteral("lblContact"), txtContact, 396, 8, 104, 260);
    ui::labelled(this, QStringLiteral("Email "), QStringLiteral("lblEmail"), txtEmail, 396, 34, 104, 260);
    ui::labelled(this, QStringLiteral("Phone "), QStringLiteral("lblPhone"), txtPhone, 396, 60, 104, 260);
    // Hidden but in use: showState puts the quotation's number here and saleQuotation reads it
    // back to say which quotation is to be sold. readBoxes leaves it out, so the capture stays the
    // source of the number.
    txtQuoteId = box(QStringLiteral("txtQuoteId"), 0);
    txtQuoteId->setEnabled(false);
    txtQuoteId->hide();

    fmeProducts = new QFrame(this);
    fmeProducts->setObjectName(QStringLiteral("fmeProducts"));
    fmeProducts->setFrameShape(QFrame::StyledPanel);
    fmeProducts->setGeometry(8, 118, 760, 70);
    txtPCode = ui::namedEdit(fmeProducts, QStringLiteral("txtPCode"));
    // Code and pack size are disabled because they come from a product pick through the capture,
    // not from typing. For the same reason neither can take the focus, which afterLookUp has to
    // allow for.
    txtPCode->setEnabled(false);
    txtPackSize = ui::namedEdit(fmeProducts, QStringLiteral("txtPackSize"));
    txtPackSize->setEnabled(false);
    txtProduct = ui::namedEdit(fmeProducts, QStringLiteral("txtProduct"));
    txtPrice = ui::namedEdit(fmeProducts, QStringLiteral("txtPrice"));
    txtPrice->setAlignment(Qt::AlignRight);
    txtQty = ui::namedEdit(fmeProducts, QStringLiteral("txtQty"));
    txtTotal = ui::namedEdit(fmeProducts, QStringLiteral("txtTotal"));
    txtTotal->setReadOnly(true);
    txtTotal->setAlignment(Qt::AlignRight);
    txtCost = ui::namedEdit(fmeProducts, QStringLiteral("txtCost"));
    txtCost->setReadOnly(true);
    txtCost->setEnabled(false);
    // The cost is never seen, yet it travels through readBoxes and showState with the rest of the
    // entry line, so the box has to stay.
    txtCost->hide();
    ui::labelled(fmeProducts, QStringLiteral("Code "), QStringLiteral("lblPCode"), txtPCode, 4, 8, 60, 80);
    ui::labelled(fmeProducts, QStringLiteral("Pack Size "), QStringLiteral("lblPackSize"), txtPackSize, 150, 8, 70, 60);
    ui::labelled(fmeProducts, QStringLiteral("Product "), QStringLiteral("lblProduct"), txtProduct, 286, 8, 60, 400);
    ui::labelled(fmeProducts, QStringLiteral("Price "), QStringLiteral("lblPrice"), txtPrice, 4, 38, 60, 110);
    ui::labelled(fmeProducts, QStringLiteral("Quantity "), QStringLiteral("lblQty"), txtQty, 180, 38, 70, 80);
    ui::labelled(fmeProducts, QStringLiteral("Total "), QStringLiteral("lblTotal"), txtTotal, 336, 38, 60, 130);

    // The grid has no heading row: labels above it serve.
    const QStringList headings = {QStringLiteral(" Code"), QStringLiteral(" Description"), QStringLiteral(" Packsize"),
                                  QStringLiteral(" QTY"), QStringLiteral("Unit Price "), QStringLiteral("Total ")};
    // Each heading starts where the one before it ends, in whole pixels: the first at 9 with 1000
    // / 15 = 66, the second at 75 with 3120 / 15 = 208, the third at 283. The widths are those
    // given to the grid, so a changed column moves its heading too.
    int x = 9;
    for (int c = 0; c < headings.size(); ++c) {
        QLabel* l = ui::namedLabel(this, headings[c], QStringLiteral("lblHeading_%1").arg(c), c >= 4);
        l->setGeometry(x, 194, kLineColumnTwips[c] / 15, 18);
        x += kLineColumnTwips[c] / 15;
    }
    dgCode = new QTableView(this);
    dgCode->setObjectName(QStringLiteral("dgCode"));
    // The grid reads the capture's own model, which is why showState copies the boxes only.
    dgCode->setModel(&m_q.model());
    dgCode->horizontalHeader()->hide();
    dgCode->verticalHeader()->hide();
    dgCode->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dgCode->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    dgCode->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgCode->setSelectionMode(QAbstractItemView::SingleSelection);
    dgCode->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The seventh width is 0 and that column is hidden, which leaves six visible columns under the
    // six headings.
    ui::setColumnTwips(dgCode, kLineColumnTwips, ui::ZeroWidth::Hides);
    dgCode->setGeometry(8, 214, 760, 240);

    fmeControls = new QFrame(this);
    fmeControls->setObjectName(QStringLiteral("fmeControls"));
    fmeControls->setGeometry(500, 458, 268, 32);
    txtSum = ui::namedEdit(fmeControls, QStringLiteral("txtSum"));
    txtSum->setReadOnly(true);
    txtSum->setAlignment(Qt::AlignRight);
    ui::labelled(fmeControls, QStringLiteral("Total "), QStringLiteral("lblSum"), txtSum, 4, 5, 60, 190);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
        {QStringLiteral("&Accept (F3)"), QStringLiteral("cmdAccept"), [this] { accept(); }, Qt::Key_F3},
        {QStringLiteral("Acc (F4)"), QStringLiteral("cmdAccount"), [this] { account(); }, Qt::Key_F4},
        {QStringLiteral("Search (F5)"), QStringLiteral("cmdSearch"), [this] { search(); }, Qt::Key_F5},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
        {QStringLiteral("&Reprint (F9)"), QStringLiteral("cmdReprint"), [this] { reprint(); }},
        {QStringLiteral("Sale"), QStringLiteral("cmdSaleQuotation"), [this] { saleQuotation(); }},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 500, 90, 40, 4);
    keys()->bindKey(QKeySequence(Qt::Key_F1), [] { ShowHelpTopic(QStringLiteral("Quotation")); }, ui::Gate::Own);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(1500);
    // One start gives one tick. Starting the timer while it runs begins the 1.5 s again, so two
    // requests in quick succession print once, with the number noted last.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { printTick(); });

    // The capture is given the current texts before it is told that the box was entered, so it
    // works from what the operator sees.
    ui::onFocusIn(txtProduct, [this] {
        readBoxes();
        m_q.productEntered();
    });
    ui::onFocusOut(txtProduct, [this] { productLeft(); });
    ui::onFocusIn(txtPrice, [this] {
        readBoxes();
        m_q.priceEntered();
    });
    ui::onLeaving(txtPrice, [this] { return priceLeft(); });
    ui::limitFigure(txtPrice, Figure::Cost, QStringLiteral("Print Quotation Error"));
    // A quantity past the till's limit keeps the operator in its box,
    // refused in its words; any other gives the line's total.
    ui::onLeaving(txtQty, [this] { return qtyLeft() ? ui::Leave::Taken : ui::Leave::Refused; });
    ui::onKey(dgCode, Qt::Key_Delete, [this] { gridDelete(); });

    // Buttons are picked by their position in the command list above: b[1] is Accept, which
    // follows the quantity so that a line can be entered with Tab alone, and b[0] is Save, after
    // the customer boxes. Reordering the commands means renumbering here.
    const auto& b = m_commands->buttons();
    ui::tabOrder({txtProduct, txtPrice, txtQty, b[1], txtCustomerName, txtStreet, txtArea, txtCity, txtContact, txtEmail, txtPhone,
                  b[0], b[2], b[3], b[4], b[5], b[6], b[7], dgCode});
    txtProduct->setFocus();
}

// Calls the capture's open again, after the constructor's call with 0, and does not redraw the
// boxes. It belongs before LoadQuotation, as in takeInput, so that a loaded quotation is not
// opened over.
void frmQuatation::setOpeningAuthoriser(int id) { m_q.open(db(), id); }

void frmQuatation::takeInput(const QuotationOpening& opening)
{
    setOpeningAuthoriser(opening.authoriser);
    if (opening.quoteId) LoadQuotation(*opening.quoteId);
}

// Copies the typed texts into the capture. The quotation number and the sum are left out, as they
// are only ever shown from it.
void frmQuatation::readBoxes()
{
    QuotationHeader& h = m_q.header();
    // The texts are matched to the header's fields by position, so this order must follow the
    // order in which QuotationHeader declares them.
    h = {txtCustomerName->text(), txtStreet->text(), txtArea->text(), txtCity->text(), txtContact->text(), txtEmail->text(),
         txtPhone->text()};
    QuotationEntry& e = m_q.entry();
    e.product = txtProduct->text();
    e.code = txtPCode->text();
    e.packSize = txtPackSize->text();
    e.price = txtPrice->text();
    e.qty = txtQty->text();
    e.total = txtTotal->text();
    e.cost = txtCost->text();
}

void frmQuatation::showState()
{
    const QuotationHeader& h = m_q.header();
    const QuotationEntry& e = m_q.entry();
    const std::pair<QLineEdit*, QString> texts[] = {
        {txtCustomerName, h.customerName}, {txtStreet, h.street}, {txtArea, h.area},        {txtCity, h.city},
        {txtContact, h.contact},           {txtEmail, h.email},   {txtPhone, h.phone},      {txtQuoteId, m_q.quoteIdText()},
        {txtProduct, e.product},           {txtPCode, e.code},    {txtPackSize, e.packSize}, {txtPrice, e.price},
        {txtQty, e.qty},                   {txtTotal, e.total},   {txtCost, e.cost},        {txtSum, m_q.sumText()},
    };
    // Only a box whose text differs is written, because setText moves the cursor to the end and
    // drops the selection, which would disturb the box the operator is working in.
    for (const auto& [edit, text] : texts)
        if (edit->text() != text) edit->setText(text);
}

void frmQuatation::productLeft()
{
    readBoxes();
    const ProductSearch s = m_q.productLeft();
    // The boxes are brought up to date before the search, since the finder is modal and holds this
    // method until it closes.
    showState();
    runSearch(s);
}

void frmQuatation::search()
{
    readBoxes();
    runSearch(m_q.search());
}

void frmQuatation::runSearch(const ProductSearch& s)
{
    // The capture decides whether a pick is needed; with any other action nothing is opened and
    // the focus is left alone.
    if (s.action != ProductSearch::PickList) return;
    const auto chosen = WindowRegistry::instance().openModal(kProductFinder, FinderQuery{s.text});
    // Leaving the finder without a pick keeps the entry line as it was.
    if (!chosen) return;
    // The pick goes into the entry, not the boxes: lookUp works from the entry, and afterLookUp
    // then shows the result. Calling readBoxes in between would replace the pick with the old
    // texts.
    m_q.entry().code = QString::number(chosen->productCode);
    m_q.entry().packSize = fmt::plain(chosen->packSize);
    afterLookUp(m_q.lookUp(db()));
}

void frmQuatation::afterLookUp(bool found)
{
    showState();
    // Not found: the code box cannot take the focus, so the product box does.
    QLineEdit* next = found ? txtPrice : txtProduct;
    next->setFocus();
    next->selectAll();
    // The focus handlers make the same calls, but setFocus sends no event to a box that already
    // has the focus, so the capture is told here as well.
    if (found) m_q.priceEntered();
    else m_q.productEntered();
}

ui::Leave frmQuatation::priceLeft()
{
    readBoxes();
    // Kept for the comparison below, which tells the two refusals apart. If "abc" is still in the
    // box after the check, it was no number; if 12.00 was typed and the box now shows the earlier
    // 10.00, the change was not authorised.
    const QString typed = txtPrice->text();
    const bool keep = m_q.priceCheck(db());
    showState();
    if (keep) return ui::Leave::Taken;
    // A price that is no number keeps the operator in the box until it is
    // put right. One whose change was not authorised is put back as the
    // operator moves on, the focus kept in the box; a command given from the
    // box stops on it, as typed. Either way Accept waits.
    if (txtPrice->text() == typed) return ui::Leave::Refused;
    if (ui::putBack(txtPrice, txtPrice->text()) == ui::Leave::Refused) return ui::Leave::Refused;
    return ui::refusedTo(txtPrice);
}

bool frmQuatation::qtyLeft()
{
    readBoxes();
    const bool taken = m_q.qtyLeft();
    // Shown for a refused quantity too, so the box and the total match the capture before the
    // focus is settled.
    showState();
    return taken;
}

void frmQuatation::accept()
{
    readBoxes();
    const auto result = m_q.accept(db());
    showState();
    // A line that was not added stays in the boxes to be corrected. The price is selected only
    // when the operator is already in it, so the focus does not move.
    if (result != QuotationCapture::AcceptResult::Added) {
        if (!m_q.entry().price.isEmpty() && txtPrice->hasFocus()) txtPrice->selectAll();
        return;
    }
    // Selecting does not move the focus; each box keeps its own selection.
    txtPrice->selectAll();
    txtQty->selectAll();
    txtTotal->selectAll();
    dgCode->setCurrentIndex(m_q.model().index(0, 0));
    // A new quotation goes on to its next product, while a loaded one leaves the focus where it
    // was.
    if (!m_q.quotationLoaded()) {
        txtProduct->setFocus();
        m_q.productEntered();
    }
}

void frmQuatation::gridDelete()
{
    // The grid shows the model without a sorting layer, so its row number is the line number
    // deleteLine expects. With no current row the value is -1 and nothing is deleted.
    const int row = dgCode->currentIndex().isValid() ? dgCode->currentIndex().row() : -1;
    if (m_q.lineCount() == 0 || row < 0) return;
    ui::runGuarded([&] {
        m_q.deleteLine(row);
        // Brings the sum into line with the remaining lines.
        showState();
    });
}

void frmQuatation::LoadQuotation(qint32 quoteId)
{
    // An error passes straight to the caller and skips showState. When the list opens the window,
    // its openQuotation catches the error and unloads the window.
    m_q.LoadQuotation(db(), quoteId);
    showState();
}

void frmQuatation::save()
{
    readBoxes();
    const auto result = m_q.save(db());
    showState();
    if (result != QuotationCapture::SaveResult::Saved) return;
    // Noted apart from the capture because the tick comes later and prints from this number alone.
    m_printNo = m_q.quoteNo();
    // Until it is printed and cleared the quotation stays on screen, and the
    // save is not given again (a second one would store its lines again).
    m_saving.emplace(this);
    m_timer->start();
}

void frmQuatation::reprint()
{
    // Unlike save, this leaves m_saving empty, so the tick prints without moving on to a next
    // document.
    const auto number = m_q.reprintNumber();
    if (!number) {
        msgBox(QStringLiteral("There is no quotation to print"), QStringLiteral("Quotation Error"), MsgIcon::Warning);
        return;
    }
    m_printNo = *number;
    m_timer->start();
}

void frmQuatation::printTick()
{
    // Has no effect when the timer itself brought us here, but a direct call while a tick is
    // pending would otherwise print twice.
    m_timer->stop();
    // Read before the reset, which ends the save's hold whether or not the printing succeeds.
    const bool saved = m_saving.has_value();
    m_saving.reset();
    ui::runGuarded(
        [this] {
            const QuotationReport r = quotationReport(m_printNo, session().branch.name);
            // A folder without the standard template prints the layout the
            // program carries.
            const ReportTemplate report = ReportTemplate::fromFileOr(r.templatePath, standardQuotationTemplate());
            report.preview(db(), r.parameters, this);
            // Reached only when the preview did not throw; after an error the quotation stays on
            // screen.
            cancel();
        },
        ui::ErrorBox::TwoBlanks);
    // The next quotation starts at its first product.
    if (saved) ui::nextDocument(txtProduct);
}

void frmQuatation::cancel()
{
    // The timer and m_printNo are not touched, so a print already waiting still runs with its
    // number.
    m_q.clear();
    showState();
    txtPrice->selectAll();
}

void frmQuatation::account()
{
    // Without this, showState below would put back older texts over what was typed in the entry
    // line and the header.
    readBoxes();
    const auto chosen = WindowRegistry::instance().openModal(debtors::kAccountSearch, debtors::ChooserMode::Quotation);
    // Both closing the search and choosing no account leave the header unchanged.
    if (!chosen || chosen->none()) return;
    m_q.takeAccount(chosen->nameLine(), chosen->addressLine(), chosen->city, chosen->accountNo, chosen->email);
    showState();
}

// Hands the quotation on by its number and the negative-stock switch alone. The boxes are not read
// into the capture, so changes typed but not saved do not go with it.
void frmQuatation::saleQuotation()
{
    // The window closes whatever the transfer did, unless it failed.
    const bool ran = ui::runGuarded(
        [this] {
            ui::BusyPointer busy;
            // The refusals are told here; the sale screen comes forward only
            // with a quotation it can sell.
            if (checkQuotationSale(db(), txtQuoteId->text()) == TransferResult::Transferred)
                WindowRegistry::instance().showHandingOver(kSellQuotation,
                                                           QuotationToSell{txtQuoteId->text(), m_q.disableSaleIntoNegative()});
        },
        ui::ErrorBox::TwoBlanks);
    if (ran) close();
}

}  // namespace qm::pos
