/*
 * Captures a manufacturing order line by line, saves it and prints it after a short wait. A
 * product search fills the entry boxes, some of them hidden, which hold the working figures as
 * text; accept() turns them into a line of m_lines, the model behind the grid. save() joins those
 * lines with the customer and the date into one document and clears the list once it is stored.
 * save() and reprint() both leave an order number in m_printOrderNo and call arm(), whose timer
 * leads to tick(). The wait cursor arm() sets comes off in tick() or on closing, whichever is
 * first.
 */
#include "stock/ui/frmmnuorders.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/ui/capturewindow.h"
#include "core/ui/figurebox.h"
#include "core/ui/keys.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "debtors/chosenaccount.h"
#include "pos/productlists.h"
#include "sale/quantityrule.h"
#include "stock/labels.h"
#include "stock/receiptrules.h"
#include "stock/ui/productbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qm::stock {

namespace {

const QString kMnuOrdersTitle = QStringLiteral("Order Processing");

QString mnuOrdersBranch() { return sessionOrNobody().branch.branchNo; }

}  // namespace

frmMnuOrders::frmMnuOrders(QWidget* parent) : FormWindow(QStringLiteral("frmMnuOrders"), QStringLiteral("Manufacturing Orders"), parent)
{
    setMaximisable(false);
    setFixedSize(640, 520);
    installHelpKey(this, QStringLiteral("Stock"));

    m_customer = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("Customer "), QStringLiteral("cmdGetCustomer"), [this] { chooseCustomer(); }},
              });
    m_customer->place(8, 10, 90, 24, 0);
    txtAccountNo = ui::namedEdit(this, QStringLiteral("txtAccountNo"));
    txtAccountNo->setEnabled(false);
    txtAccountNo->setGeometry(104, 10, 100, 24);
    txtAccountName = ui::namedEdit(this, QStringLiteral("txtAccountName"));
    txtAccountName->setEnabled(false);
    txtAccountName->setGeometry(210, 10, 300, 24);
    txtAccountId = ui::hiddenEdit(this, QStringLiteral("txtAccountId"));

    const auto place = [this](const char* caption, const char* label, QWidget* w, int x, int y, int width) {
        ui::labelled(this, QString::fromLatin1(caption), QString::fromLatin1(label), w, x, y, 96, width);
    };
    txtProduct = ui::namedEdit(this, QStringLiteral("txtProduct"));
    txtPCode = ui::hiddenEdit(this, QStringLiteral("txtPCode"));
    txtPCode->setMaxLength(50);
    txtPackSize = ui::namedEdit(this, QStringLiteral("txtPackSize"), 5);
    txtVATCode = ui::namedEdit(this, QStringLiteral("txtVATCode"));
    txtTaxPecent = ui::namedEdit(this, QStringLiteral("txtTaxPecent"), 5);
    lblVATCode = ui::namedLabel(this, QStringLiteral("%"), QStringLiteral("lblVATCode"), false);
    dtpInvDate = ui::namedDateEdit(this, QStringLiteral("dtpInvDate"));
    txtQtyLoose = ui::namedEdit(this, QStringLiteral("txtQtyLoose"), 15);
    txtQtyFull = ui::hiddenEdit(this, QStringLiteral("txtQtyFull"));
    txtQtyFull->setEnabled(false);
    txtSelling = ui::namedEdit(this, QStringLiteral("txtSelling"));
    txtSelling->setAlignment(Qt::AlignRight);
    TxtCost = ui::hiddenEdit(this, QStringLiteral("TxtCost"));
    TxtPriceB4Tax = ui::hiddenEdit(this, QStringLiteral("TxtPriceB4Tax"));
    TxtMarkUp = ui::hiddenEdit(this, QStringLiteral("TxtMarkUp"));
    // Pack size and tax percent are filled by the look-ups, not typed. With click focus only, the
    // Tab key passes them by.
    for (QLineEdit* e : {txtPackSize, txtTaxPecent}) {
        ui::lockBox(e);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    place("Description ", "lblProduct", txtProduct, 4, 44, 400);
    place("Pack Size ", "lblPackSize", txtPackSize, 4, 72, 80);
    place("VAT Code ", "lblVAT", txtVATCode, 200, 72, 50);
    txtTaxPecent->setGeometry(356, 72, 50, 24);
    lblVATCode->setGeometry(410, 72, 20, 24);
    place("Order Date ", "lblOrderDate", dtpInvDate, 4, 100, 120);
    place("Quantity ", "lblQuantity", txtQtyLoose, 4, 128, 100);
    place("Selling Price ", "lblSelling", txtSelling, 200, 128, 110);

    // F3 from a box of the line leaves it first, as a click on Accept does:
    // the selling price is checked on the line Accept takes, never on the
    // emptied boxes after it.
    m_lineCommands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  ui::acceptCommand([this] { accept(); }),
                  {QStringLiteral("&Reprint (F9)"), QStringLiteral("cmdReprint"), [this] { reprint(); }, Qt::Key_F9},
              });
    m_lineCommands->place(104, 160, 120, 30, 8);

    int x = 8;
    // These labels replace the grid's hidden header. The first starts at 8 like the grid, the
    // fifth at 8 + 50 + 177 + 87 + 120 = 442, which is also where the order total box begins.
    for (const auto& [caption, name, width] : std::initializer_list<std::tuple<QString, const char*, int>>{
             {QStringLiteral(" Code"), "lblCode", 50},
             {QStringLiteral(" Description"), "lblDescription", 177},
             {QStringLiteral(" Quantity"), "lblQty", 87},
             {QStringLiteral("Unit Price "), "lblUnitPrice", 120},
             {QStringLiteral("Total "), "lblLineTotal", 120}}) {
        ui::namedLabel(this, caption, QString::fromLatin1(name), false)->setGeometry(x, 198, width, 18);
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
    dgCode->setGeometry(8, 216, 624, 220);
    // At 15 twips to the pixel these are the heading widths above: 750 gives 50, 2650 about 177,
    // 1300 about 87 and 1800 gives 120. The last two columns are hidden by their zero width.
    static constexpr int kWidths[] = {750, 2650, 1300, 1800, 1800, 0, 0};
    ui::setColumnTwips(dgCode, kWidths, ui::ZeroWidth::Hides);
    txtOrderTot = ui::namedEdit(this, QStringLiteral("txtOrderTot"));
    ui::lockBox(txtOrderTot);
    txtOrderTot->setFocusPolicy(Qt::ClickFocus);
    txtOrderTot->setAlignment(Qt::AlignRight);
    txtOrderTot->setGeometry(442, 440, 120, 24);

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Save (F2)"), QStringLiteral("CmdSave"), [this] { save(); }, Qt::Key_F2},
                  // From the selling price too: its check runs on the price
                  // typed, never on the emptied line.
                  ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("CmdClose"), [this] { close(); }, Qt::Key_F7}),
              });
    m_commands->place(8, 476, 120, 30, 8);
    keys()->bindKey(Qt::Key_F4, [this] { OpenShelfTalkers(); });

    // The print two seconds after a save or a reprint: once, and never after
    // the window has closed (the timer goes with it).
    Timer.setSingleShot(true);
    Timer.setInterval(2000);
    connect(&Timer, &QTimer::timeout, this, ui::guarded([this] { tick(); }));

    // productEntry compares the box with this text to tell an Enter that only moves on from one
    // that follows a new name.
    ui::onFocusIn(txtProduct, [this] { m_productTextOnEntry = txtProduct->text(); });
    ui::onKey(txtProduct, Qt::Key_Return, [this] { productEntry(); });
    ui::onFocusIn(txtVATCode, [this] { txtVATCode->selectAll(); });
    ui::onKey(txtVATCode, Qt::Key_Return, [this] { vatCodeEntered(); });
    ui::onFocusIn(txtSelling, [this] { m_sellingOnEntry = txtSelling->text(); });
    ui::onLeaving(txtSelling, [this] { return sellingCheck(); });
    // A quantity that is no number becomes 1, and the text is selected so that typing replaces it.
    // The 0 left after accept() is a number and stays.
    ui::onFocusIn(txtQtyLoose, [this] {
        if (!numberOf(txtQtyLoose->text())) txtQtyLoose->setText(QStringLiteral("1"));
        txtQtyLoose->selectAll();
    });
    ui::onKey(dgCode, Qt::Key_Delete, [this] { deleteLine(); });
    ui::onKey(dgCode, Qt::Key_Return, [this] { changeLineQuantity(); });
    ui::limitFigure(txtQtyLoose, Figure::Quantity, kMnuOrderErrorTitle);
    ui::limitFigure(txtSelling, Figure::Cost, kMnuOrderErrorTitle);

    const auto& l = m_lineCommands->buttons();
    const auto& b = m_commands->buttons();
    ui::tabOrder({m_customer->buttons()[0], txtProduct, txtVATCode, dtpInvDate, txtQtyLoose, txtSelling, l[0], l[1], dgCode, b[0], b[1],
                  b[2]});
    // The boxes start with figures and not blank, so code that reads them before a product is
    // chosen finds numbers.
    txtQtyFull->setText(QStringLiteral("0"));
    TxtCost->setText(QStringLiteral("0.0000"));
    txtSelling->setText(QStringLiteral("0.00"));
    TxtPriceB4Tax->setText(QStringLiteral("0.00"));
    txtOrderTot->setText(QStringLiteral("0.00"));
}

// The settings are read once per opening. Pricing, the exchange rate and the decision to print all
// use this copy, so a setting changed meanwhile has no effect until the window is opened again.
void frmMnuOrders::opened()
{
    m_settings = loadMnuOrderSettings(db());
    const QDateTime now = Clock::now();
    dtpInvDate->setDate(now.date());
    // The date box supplies only the day. The time of opening is kept to complete it when save()
    // builds the order date.
    m_pickerTime = now.time();
    QApplication::restoreOverrideCursor();
}

// The question about unsaved lines comes first. If the operator stays, the window keeps its lines
// and a waiting print still goes ahead.
void frmMnuOrders::closeEvent(QCloseEvent* e)
{
    if (!ui::mayLeaveLines(m_lines.count())) {
        e->ignore();
        return;
    }
    // A print still waiting does not happen.
    Timer.stop();
    // Qt stacks override cursors. The flag tells whether one of them was set by this window, so
    // that closing does not take off a cursor set elsewhere.
    if (m_waitCursor) {
        m_waitCursor = false;
        QApplication::restoreOverrideCursor();
    }
    FormWindow::closeEvent(e);
}

void frmMnuOrders::chooseCustomer()
{
    const auto chosen = WindowRegistry::instance().openModal(debtors::kAccountSearch, debtors::ChooserMode::DebtorAccount);
    if (!chosen || chosen->none()) return;
    LookupAccount(chosen->accountNo);
    txtProduct->setFocus();
}

// An empty number leaves the customer alone. A number no account has clears all three boxes, so
// the order does not stay under the customer chosen before.
void frmMnuOrders::LookupAccount(const QString& accountNo)
{
    if (accountNo.isEmpty()) return;
    const auto account = lookUpMnuOrderAccount(db(), accountNo);
    if (!account) {
        txtAccountNo->clear();
        txtAccountId->clear();
        txtAccountName->clear();
        msgBox(QStringLiteral("Supplier not found"), kMnuOrderErrorTitle, MsgIcon::Information);
        return;
    }
    txtAccountNo->setText(account->accountNo);
    txtAccountId->setText(QString::number(account->accountId));
    txtAccountName->setText(account->name);
}

// Decides what Enter means in the product box: unchanged text moves on, changed text starts a
// search. With the barcode setting on, only text of at least seven characters, all digits, gets as
// far as the search.
void frmMnuOrders::productEntry()
{
    if (txtProduct->text().compare(m_productTextOnEntry, Qt::CaseInsensitive) == 0) {
        focusNextChild();
        return;
    }
    if (SettingsRow::setupSwitch(db(), QStringLiteral("SEARCHBYBARCODE"))) {
        // The tests use the trimmed text. A barcode of 15 digits such as 123450006789012 is cut to
        // 0006789 and searched as 6789, since turning it into a number drops the leading zeros.
        // Other lengths are searched as they stand in the box.
        const QString text = txtProduct->text().trimmed();
        // Blank text has to start as false: the loop would not run for it, and it would pass as
        // all digits.
        bool digits = !text.isEmpty();
        for (const QChar c : text) digits = digits && c.isDigit();
        if (!digits || text.size() <= 6) {
            msgBox(QStringLiteral("Barcode not valid. Search Using Supplier's Barcode"), QStringLiteral("Search Error"), MsgIcon::Warning);
            return;
        }
        // An in-store barcode carries the product code in its characters 6 to 12.
        if (text.size() == 15) txtProduct->setText(QString::number(text.mid(5, 7).toLongLong()));
    }
    FindProduct();
}

// The text is noted before the search, so after a search without a pick another Enter on the same
// text moves on and does not open the finder again.
void frmMnuOrders::FindProduct()
{
    m_productTextOnEntry = txtProduct->text();
    const auto picked = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text()});
    if (!picked) {
        offerNewProduct(kMnuOrdersTitle);
        return;
    }
    txtPCode->setText(QString::number(picked->productCode));
    txtPackSize->setText(fmt::plain(picked->packSize));
    LookupProduct();
}

// Fills the entry from the stock line that matches the code and pack size in the boxes. The order
// of steps counts: cost, tax percent and markup must be in their boxes before PriceFromCost runs,
// because it reads them from there.
void frmMnuOrders::LookupProduct()
{
    if (txtPCode->text().isEmpty()) return;
    const auto pack = numberOf(txtPackSize->text());
    const auto line = lookUpMnuOrderStockLine(db(), txtPCode->text(), pack, m_settings.useForexFactor);
    if (!line) {
        msgBox(QStringLiteral("Product not found"), kMnuOrdersTitle, MsgIcon::Warning);
        txtPCode->clear();
        txtPackSize->clear();
        txtTaxPecent->clear();
        TxtMarkUp->clear();
        TxtCost->setText(QStringLiteral("0.0000"));
        return;
    }
    txtPCode->setText(QString::number(line->productCode));
    // The pick is kept with its code, and accept() uses it only if the code box still holds the
    // same one.
    m_picked = {txtPCode->text(), line->picked};
    txtPackSize->setText(fmt::plain(line->packSize));
    txtProduct->setText(line->name);
    // The box now shows the stock line's name in place of the typed text. Noting it as the entry
    // text keeps the next Enter from searching for it.
    m_productTextOnEntry = line->name;
    txtVATCode->setText(QString::number(line->taxCode));
    txtVATCode->selectAll();
    TxtCost->setText(mnuOrderCostText(line->cost));
    txtTaxPecent->setText(fmt::plain(mnuOrderTaxPercent(db(), line->taxCode).value_or(Money())));
    lblVATCode->setText(QStringLiteral("%"));
    TxtMarkUp->setText(fmt::plain(line->markup));
    // A stock line with a selling price brings its own figures. At zero the price is worked out
    // from cost, markup and tax.
    if (line->sellingPrice.isZero()) {
        PriceFromCost();
    } else {
        TxtPriceB4Tax->setText(fmt::money(line->priceB4Tax));
        txtSelling->setText(fmt::money(line->sellingPrice));
    }
    txtVATCode->setFocus();
}

// Shows the rate of the typed VAT code and moves on whatever the result. Text that is neither a
// number nor beyond the limit leaves the percent shown as it was.
void frmMnuOrders::vatCodeEntered()
{
    // A code beyond a type's number (a scan, however long) has no rate.
    const QString typed = txtVATCode->text();
    const bool beyond = typedBeyondLimit(Figure::TypeNo, typed);
    const std::optional<Money> code = beyond ? std::nullopt : numberOf(typed);
    if (beyond || code) {
        // Money counts in fixed fractions, so a remainder means decimals: 2 is looked up as code
        // 2, while 2.5 gets no rate. Without this test the whole-number division would turn 2.5
        // into code 2.
        const bool whole = code && code->units() % Money::factor == 0;
        const auto percent = whole ? mnuOrderTaxPercent(db(), int(code->units() / Money::factor)) : std::nullopt;
        if (percent) {
            txtTaxPecent->setText(fmt::plain(*percent));
            lblVATCode->setText(QStringLiteral("%"));
        } else {
            txtTaxPecent->clear();
            lblVATCode->clear();
        }
    }
    focusNextChild();
}

// Works out both prices from the cost, markup and tax percent in the boxes. If one of these is no
// number, no product is chosen or the calculation gives nothing, the prices stay as they were.
void frmMnuOrders::PriceFromCost()
{
    const auto cost = numberOf(TxtCost->text());
    if (!cost) {
        msgBox(QStringLiteral("Enter Numeric Value for Cost"), kMnuOrderErrorTitle, MsgIcon::Warning);
        return;
    }
    TxtCost->setText(mnuOrderCostText(*cost));
    const auto markup = numberOf(TxtMarkUp->text());
    const auto vat = numberOf(txtTaxPecent->text());
    if (!txtProduct->text().isEmpty() && !txtPCode->text().isEmpty() && markup && vat) {
        const MnuOrderPricing pricing{m_settings.roundOffPrice, m_settings.useForexFactor, m_settings.roundOffFactor};
        // The stock:: is needed. Inside the class the bare name finds this method and not the free
        // function that does the calculation.
        if (const auto p = stock::PriceFromCost(*cost, *markup, *vat, numberOf(txtSelling->text()).value_or(Money()), pricing)) {
            TxtPriceB4Tax->setText(fmt::money(p->priceB4Tax));
            txtSelling->setText(fmt::money(p->selling));
        }
    }
    if (txtProduct->text().isEmpty() || txtTaxPecent->text().isEmpty())
        msgBox(QStringLiteral("First select product to Order"), kMnuOrderErrorTitle, MsgIcon::Information);
}

// Checks the typed price against the cost and tax percent as the box is left; either of them
// counts as zero if it is no number. An accepted price renews the price before tax as well,
// because accept() reads both.
ui::Leave frmMnuOrders::sellingCheck()
{
    const auto out = checkMnuOrderSelling(txtSelling->text(), numberOf(TxtCost->text()).value_or(Money()),
                                          numberOf(txtTaxPecent->text()).value_or(Money()));
    if (const auto* r = std::get_if<MnuOrderRefusal>(&out)) {
        // Refused: the price on entry put back as the operator moves on; a
        // command given from the box stops on it, as typed.
        r->show();
        return ui::putBack(txtSelling, fmt::money(numberOf(m_sellingOnEntry).value_or(Money())));
    }
    const MnuOrderPrices& p = std::get<MnuOrderPrices>(out);
    TxtPriceB4Tax->setText(fmt::money(p.priceB4Tax));
    txtSelling->setText(fmt::money(p.selling));
    txtSelling->selectAll();
    return ui::Leave::Taken;
}

// Clears the line's boxes for the next product. Only the units differ: accept() passes 0 and
// cancel() passes 1. The customer, the date and the accepted lines are not touched.
void frmMnuOrders::resetEntry(const QString& units)
{
    txtPackSize->clear();
    txtPCode->clear();
    TxtMarkUp->setText(QStringLiteral("0"));
    txtTaxPecent->setText(QStringLiteral("0"));
    txtVATCode->setText(QStringLiteral("1"));
    txtQtyFull->setText(QStringLiteral("0"));
    txtQtyLoose->setText(units);
    TxtCost->setText(QStringLiteral("0.00"));
    txtSelling->setText(QStringLiteral("0.00"));
    TxtPriceB4Tax->setText(QStringLiteral("0.00"));
    txtProduct->clear();
}

// The total box does not follow the model by itself, so a change to m_lines has to be followed by
// this call.
void frmMnuOrders::showTotal() { txtOrderTot->setText(fmt::money(m_lines.total())); }

// Passes the boxes on as raw text; parseMnuOrderEntry gives back a line or a refusal. After a
// refusal the boxes keep what was typed, and the focus goes to the VAT code if that is the field
// at fault.
void frmMnuOrders::accept()
{
    MnuOrderEntry e;
    e.accountId = txtAccountId->text();
    e.productCode = txtPCode->text();
    e.description = txtProduct->text();
    e.packSize = txtPackSize->text();
    e.vatCode = txtVATCode->text();
    e.vatPercent = txtTaxPecent->text();
    e.cost = TxtCost->text();
    e.selling = txtSelling->text();
    e.priceB4Tax = TxtPriceB4Tax->text();
    e.units = txtQtyLoose->text();
    e.fullPacks = txtQtyFull->text();
    if (m_picked.first == e.productCode) e.picked = m_picked.second;
    const auto out = parseMnuOrderEntry(e, m_lines.count());
    if (const auto* r = std::get_if<MnuOrderRefusal>(&out)) {
        r->show();
        if (r->field == MnuOrderField::VatCode) txtVATCode->setFocus();
        return;
    }
    m_lines.append(std::get<MnuOrderLine>(out));
    showTotal();
    // Rows count from 0, so the new line is count - 1. With 12 lines the scroll below puts row 2
    // at the top, and rows 2 to 11 are in view.
    dgCode->setCurrentIndex(m_lines.index(m_lines.count() - 1, 0));
    // From ten lines on, the last ten show.
    if (m_lines.count() >= 10) dgCode->scrollTo(m_lines.index(m_lines.count() - 10, 0), QAbstractItemView::PositionAtTop);
    resetEntry(QStringLiteral("0"));
    txtProduct->setFocus();
}

void frmMnuOrders::deleteLine()
{
    if (m_lines.count() == 0) return;
    m_lines.removeAt(dgCode->currentIndex().row());
    showTotal();
}

// No answer from the quantity window changes nothing. An answer is tested by quantityRefused first
// and reaches changeQuantity only when there is no objection. In each case the same row is made
// current again.
void frmMnuOrders::changeLineQuantity()
{
    const int row = dgCode->currentIndex().row();
    if (m_lines.count() == 0 || row < 0 || row >= m_lines.count()) return;
    const auto units = WindowRegistry::instance().openModal(pos::kReQty, m_lines.at(row).quantity);
    if (const auto refused = units ? m_lines.quantityRefused(row, *units) : std::nullopt)
        msgBox(*refused, kMnuOrderErrorTitle, MsgIcon::Warning);
    else if (units && m_lines.changeQuantity(row, *units))
        showTotal();
    dgCode->setCurrentIndex(m_lines.index(row, 0));
    txtProduct->setFocus();
}

// The entry boxes are reset before the question, so a line still being typed is gone even after a
// No. Only a Yes removes the accepted lines and the customer.
void frmMnuOrders::cancel()
{
    resetEntry(QStringLiteral("1"));
    if (askYesNo(QStringLiteral("Do you want to delete all items already Ordered"), kMnuOrdersTitle, MsgIcon::Question)) {
        m_lines.clear();
        showTotal();
        txtAccountNo->clear();
        txtAccountName->clear();
        txtAccountId->clear();
    }
    txtProduct->setFocus();
}

// Saves the whole order in one call. The lines and the customer are cleared only after the refusal
// check, so a refused order is still on the screen to be changed and saved again.
void frmMnuOrders::save()
{
    MnuOrderDocument doc;
    doc.accountId = txtAccountId->text();
    doc.accountNo = txtAccountNo->text();
    // Every row takes the order date the box shows now, also when it
    // changed after lines were accepted.
    doc.orderDate = QDateTime(dtpInvDate->date(), m_pickerTime);
    doc.lines = m_lines.lines();
    doc.useForexFactor = m_settings.useForexFactor;
    doc.exchangeRate = m_settings.exchangeRate;
    if (hasSession()) doc.userId = session().user.id;
    doc.branchNo = mnuOrdersBranch();
    doc.at = Clock::now();
    std::variant<qint32, MnuOrderRefusal> out;
    {
        // The pointer object lives only in this block, so it is gone before a refusal shows its
        // message.
        ui::BusyPointer busy;
        out = SaveMnuOrder(db(), doc);
    }
    if (const auto* r = std::get_if<MnuOrderRefusal>(&out)) {
        r->show();
        return;
    }
    m_printOrderNo = std::get<qint32>(out);
    m_lines.clear();
    showTotal();
    txtProduct->clear();
    txtAccountName->clear();
    txtAccountId->clear();
    txtAccountNo->clear();
    // An earlier reprint leaves the flag true, and tick() would then print this order even with
    // the printing of orders switched off.
    m_isReprint = false;
    arm();
}

// No choice, or the number 0, ends the reprint before any waiting starts. Otherwise the flag makes
// tick() print whatever the setting says.
void frmMnuOrders::reprint()
{
    const auto chosen = WindowRegistry::instance().openModal(kMnuOrderNo);
    if (!chosen || *chosen == 0) return;
    m_printOrderNo = *chosen;
    m_isReprint = true;
    arm();
}

// While a print is waiting the cursor is not set again: a second one would go on Qt's stack, and
// tick() takes off only one. Starting a running timer begins its two seconds anew.
void frmMnuOrders::arm()
{
    if (!m_waitCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    m_waitCursor = true;
    Timer.start();
}

void frmMnuOrders::OpenShelfTalkers()
{
    // The order has no document number for the labels window to take.
    WindowRegistry::instance().showHandingOver(kShelfTalker, LabelDocument{});
}

// Prints when the setting asks for it or when the order is a reprint; otherwise a message takes
// the place of the print.
void frmMnuOrders::tick()
{
    Timer.stop();
    if (m_settings.printOrders || m_isReprint)
        ui::runGuarded([this] { PrintOrder(db(), m_printOrderNo, mnuOrdersBranch()); }, ui::ErrorBox::TwoBlanks);
    else
        msgBox(mnuOrderNotPrintedText(), kMnuOrdersTitle, MsgIcon::Information);
    // The cursor comes off last, so it covers the time the print takes. Clearing the flag keeps a
    // later close from taking off another one.
    if (m_waitCursor) {
        m_waitCursor = false;
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace qm::stock
